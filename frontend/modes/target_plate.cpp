/*
 * Works out where the parts of a target view go and then lists them as draw steps.
 * LayOutTargetPlate depends only on the view's size and resolution, so its result holds until one
 * of these changes; DrawTargetPlate combines it with the current texts and group. Steps are added
 * from back to front, so the countdown covers the shots and the caption comes last.
 */
#include "modes/target_plate.h"

namespace {

// The score and status boxes: 200 pixels in from the right edge, 180 wide and 40 high, at 20 and
// 70 pixels below the top.
constexpr float kPlateBoxInset = 200;
constexpr float kPlateBoxWidth = 180;
constexpr float kPlateBoxHeight = 40;
constexpr float kPlateScoreTop = 20;
constexpr float kPlateStatusTop = 70;

DrawStep PlateText(const rifle::DrawRect& box, const CString& text, int font, int align, std::uint32_t argb) {
  DrawStep step;
  step.op = DrawOp::kText;
  step.x = box.left;
  step.y = box.top;
  step.w = box.right - box.left;
  step.h = box.bottom - box.top;
  step.text = text;
  step.font = font;
  step.align = align;
  step.argb = argb;
  return step;
}

}  // namespace

// In an 800 x 600 view the face is 300 pixels wide and starts at (250, 150), and the countdown
// font height is -400. The face's size follows the height alone, so in a view narrower than half
// its height left turns negative and the face runs over both sides.
TargetPlateLayout LayOutTargetPlate(int width, int height, int pixelsPerInch) {
  TargetPlateLayout l;
  l.width = width;
  l.height = height;
  const int side = height / 2;
  // Whole pixels, as the window places them.
  const int left = (width - side) / 2;
  const int top = (height - side) / 2;
  l.square = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + side),
              static_cast<float>(top + side)};
  // At a width of 800 the boxes run from 600 to 780, while the status strip goes on to 800 and so
  // takes in the margin beside the status text.
  const float boxLeft = static_cast<float>(width) - kPlateBoxInset;
  l.score = {boxLeft, kPlateScoreTop, boxLeft + kPlateBoxWidth, kPlateScoreTop + kPlateBoxHeight};
  l.status = {boxLeft, kPlateStatusTop, boxLeft + kPlateBoxWidth, kPlateStatusTop + kPlateBoxHeight};
  l.statusStrip = {boxLeft, kPlateStatusTop, static_cast<float>(width), kPlateStatusTop + kPlateBoxHeight};
  l.caption = {0, static_cast<float>(height - pixelsPerInch), static_cast<float>(width), static_cast<float>(height)};
  // Two thirds of the height, the division rounding toward zero.
  l.countdownFontHeight = -(2 * height / 3);
  return l;
}

void DrawTargetPlate(std::vector<DrawStep>& steps, const TargetPlateLayout& l, const TargetPlateTexts& texts,
                     const RifleTargetScore* group, CRifleSimulation* simulation) {
  DrawStep background;
  background.op = DrawOp::kFillRect;
  background.w = static_cast<float>(l.width);
  background.h = static_cast<float>(l.height);
  background.argb = plate::kBackground;
  steps.push_back(background);
  // The face is the same for every group.
  const RifleTargetScore face(0, rifle::kRifleGroupKind);
  // The rings come from an empty score object rather than from group, so the face is there even
  // when group is null.
  face.DrawRings(steps, l.square);
  if (group != nullptr) {
    group->DrawShots(steps, l.square, simulation, 1.0, rifle::kMarkLastShot);
    steps.push_back(PlateText(l.score, group->FormatScore(), plate::kScoreFont, kAlignRight, plate::kScoreBrush));
    if (!texts.status.IsEmpty()) {
      steps.push_back(PlateText(l.status, texts.status + L"s", plate::kScoreFont, kAlignRight,
                                texts.alarm ? plate::kAlarmBrush : plate::kStatusBrush));
    }
    // Zero is a countdown value that is drawn; only negative numbers hide it. Being inside the
    // group branch, the number also needs a group.
    if (texts.countdown >= 0) {
      CString number;
      number.Format(L"%d", texts.countdown);
      // The text is aligned to the top of its box, so the box is centred by the measured cell
      // height: a 600 high view and a cell of 460 put the top at 70.
      const float top = (static_cast<float>(l.height) - texts.countdownCellHeight) / 2;
      const rifle::DrawRect box{0, top, static_cast<float>(l.width), top + texts.countdownCellHeight};
      DrawStep step = PlateText(box, number, plate::kCountdownFont, kAlignTopCentre, plate::kCountdownBrush);
      steps.push_back(step);
    }
  }
  if (!texts.caption.IsEmpty())
    steps.push_back(PlateText(l.caption, texts.caption, plate::kCaptionFont, kAlignCentre, plate::kCaptionBrush));
}
