/*
 * Checks the plate view in two stages. LayOutTargetPlate turns a view's width, height and dots per
 * inch into rectangles and a font height, and DrawTargetPlate appends drawing steps for that
 * layout, the texts and an optional shot group to a vector. The tests read that vector instead of
 * pixels, so they depend on step order for the background and on font and text for the rest.
 */
#include "modes/target_plate.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Compares the edges exactly, so the layout must yield whole pixel values; the label tells which
// of the five rectangles failed.
void ExpectRect(const rifle::DrawRect& r, float left, float top, float right, float bottom, const char* what) {
  EXPECT_EQ(r.left, left) << what;
  EXPECT_EQ(r.top, top) << what;
  EXPECT_EQ(r.right, right) << what;
  EXPECT_EQ(r.bottom, bottom) << what;
}

// Returns the first text step in the font, or in the font with exactly this text when one is
// given. The result points into the vector, so it is valid only until steps are added or the
// vector goes away.
const DrawStep* TextStep(const std::vector<DrawStep>& steps, int font, const wchar_t* text = nullptr) {
  for (const DrawStep& s : steps)
    if (s.op == DrawOp::kText && s.font == font && (text == nullptr || s.text == CString(text))) return &s;
  return nullptr;
}

TEST(TargetPlate, AViewSixHundredPixelsHighPlacesItsParts) {
  // The side is half the height: 600 / 2 = 300, centred at (800 - 300) / 2 = 250 and (600 - 300) /
  // 2 = 150. The caption starts one inch above the bottom, 600 - 96 = 504, and the countdown font
  // takes two thirds of the height.
  const TargetPlateLayout l = LayOutTargetPlate(800, 600, 96);
  ExpectRect(l.square, 250, 150, 550, 450, "the plate square, side 300");
  ExpectRect(l.score, 600, 20, 780, 60, "the score box");
  ExpectRect(l.status, 600, 70, 780, 110, "the status box");
  ExpectRect(l.statusStrip, 600, 70, 800, 110, "the strip the status repaints, 200 x 40 at 70");
  ExpectRect(l.caption, 0, 504, 800, 600, "the caption strip, an inch high");
  EXPECT_EQ(l.countdownFontHeight, -400);
  // Odd sizes: the side and the font height round toward zero.
  const TargetPlateLayout odd = LayOutTargetPlate(301, 301, 120);
  // 301 / 2 gives 150, and (301 - 150) / 2 = 75.5 gives 75. Two thirds of 301 is 200.67, cut to
  // 200, and the caption starts at 301 - 120 = 181.
  EXPECT_EQ(odd.square.right - odd.square.left, 150);
  EXPECT_EQ(odd.square.left, 75);
  EXPECT_EQ(odd.countdownFontHeight, -200);
  EXPECT_EQ(odd.caption.top, 181);
}

TEST(TargetPlate, WithoutAGroupOnlyTheFaceAndTheCaptionAreDrawn) {
  const TargetPlateLayout l = LayOutTargetPlate(800, 600, 96);
  TargetPlateTexts texts;
  texts.caption = L"Rifle target";
  texts.status = L"12.5";
  texts.countdown = 3;
  std::vector<DrawStep> steps;
  // The status and the countdown are filled in, yet the null group must keep both out of the
  // steps.
  DrawTargetPlate(steps, l, texts, nullptr, nullptr);
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(steps[0].op, DrawOp::kFillRect);
  EXPECT_EQ(steps[0].argb, plate::kBackground);
  EXPECT_EQ(steps[0].w, 800);
  EXPECT_EQ(steps[0].h, 600);
  // The face: its disc and ten rings inside the square.
  EXPECT_EQ(std::count_if(steps.begin(), steps.end(), [](const DrawStep& s) { return s.op == DrawOp::kFrameEllipse; }),
            10);
  const DrawStep* caption = TextStep(steps, plate::kCaptionFont, L"Rifle target");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->y, 504);
  EXPECT_EQ(caption->align, kAlignCentre);
  EXPECT_EQ(TextStep(steps, plate::kScoreFont), nullptr);
  EXPECT_EQ(TextStep(steps, plate::kCountdownFont), nullptr);
}

TEST(TargetPlate, AGroupsShotsScoreStatusAndCountdown) {
  const TargetPlateLayout l = LayOutTargetPlate(800, 600, 96);
  RifleTargetScore group(10, 0.2, 0, 0);
  const float centre[2] = {0, 0};
  // One shot at the exact centre scores the full 10, which gives the text "10 / 10" below.
  group.AddShot(nullptr, centre);
  struct Case {
    bool alarm;
    std::uint32_t brush;
  } cases[] = {{false, plate::kStatusBrush}, {true, plate::kAlarmBrush}};
  for (const Case& c : cases) {
    TargetPlateTexts texts;
    texts.status = L"12.5";
    texts.alarm = c.alarm;
    texts.countdown = 3;
    texts.countdownCellHeight = 460;
    std::vector<DrawStep> steps;
    DrawTargetPlate(steps, l, texts, &group, nullptr);
    // The shot at the centre: a mark of the last shot, centred in the square.
    const auto dot = std::find_if(steps.begin(), steps.end(), [](const DrawStep& s) {
      return s.op == DrawOp::kFillEllipse && s.argb == rifle::kLastShotMagenta;
    });
    ASSERT_NE(dot, steps.end());
    // A step holds the corner and size of its bounding box, so half the size is added to reach the
    // centre: (250 + 550) / 2 = 400 and (150 + 450) / 2 = 300.
    EXPECT_EQ(dot->x + dot->w / 2, 400);
    EXPECT_EQ(dot->y + dot->h / 2, 300);
    const DrawStep* score = TextStep(steps, plate::kScoreFont, L"10 / 10");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->align, kAlignRight);
    EXPECT_EQ(score->argb, plate::kScoreBrush);
    // The status is passed as "12.5" and drawn with the unit "s" added; the alarm flag changes
    // only its colour here.
    const DrawStep* status = TextStep(steps, plate::kScoreFont, L"12.5s");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->argb, c.brush);
    EXPECT_EQ(status->y, 70);
    const DrawStep* number = TextStep(steps, plate::kCountdownFont, L"3");
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->y, 70);  // (600 - 460) / 2
    EXPECT_EQ(number->argb, plate::kCountdownBrush);
    EXPECT_EQ(number->align, kAlignTopCentre);
  }
  // No countdown, no status: neither is drawn.
  std::vector<DrawStep> steps;
  DrawTargetPlate(steps, l, TargetPlateTexts{}, &group, nullptr);
  EXPECT_EQ(TextStep(steps, plate::kCountdownFont), nullptr);
  // A lone "s" would show that the unit was added to an empty status.
  EXPECT_EQ(TextStep(steps, plate::kScoreFont, L"s"), nullptr);
  EXPECT_NE(TextStep(steps, plate::kScoreFont, L"10 / 10"), nullptr);
}

}  // namespace
