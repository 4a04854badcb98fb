/*
 * Turns one item of the score card's list into draw steps appended to the caller's vector. Order
 * carries meaning: backgrounds are added before the marks and text that lie on them. AddEntrySteps
 * moves a y cursor down past legend, header and sub-header, then ends either in ring discs or in a
 * name with a grid of marks. Legend and entries share AddMarkSteps, so both show the same symbols.
 */
#include "sessions/score_card_draw.h"

#include "sessions/score_card.h"

namespace {

// Mark k is drawn beside legendTexts[k], so the order must match those texts.
constexpr wchar_t kLegendMarks[] = L"/x12";
constexpr float kNameWidth = 150;
constexpr float kMarkCell = 16;
constexpr float kMarkStep = 18;
constexpr float kDisc = 22;

void Fill(std::vector<DrawStep>& steps, float x, float y, float w, float h, std::uint32_t argb) {
  DrawStep s;
  s.op = DrawOp::kFillRect;
  s.x = x;
  s.y = y;
  s.w = w;
  s.h = h;
  s.argb = argb;
  steps.push_back(s);
}

// The end point is kept as an offset, so w or h can be negative: (3, 13) to (13, 3) is stored as w
// 10, h -10.
void Line(std::vector<DrawStep>& steps, float x1, float y1, float x2, float y2, std::uint32_t argb, float width) {
  DrawStep s;
  s.op = DrawOp::kLine;
  s.x = x1;
  s.y = y1;
  s.w = x2 - x1;
  s.h = y2 - y1;
  s.argb = argb;
  s.width = width;
  steps.push_back(s);
}

void Text(std::vector<DrawStep>& steps, const CString& text, float x, float y, float w, float h, int font,
          std::uint32_t argb, int align) {
  DrawStep s;
  s.op = DrawOp::kText;
  s.x = x;
  s.y = y;
  s.w = w;
  s.h = h;
  s.argb = argb;
  s.text = text;
  s.font = font;
  s.align = align;
  s.ellipsis = true;
  steps.push_back(s);
}

void Shape(std::vector<DrawStep>& steps, DrawOp op, float x, float y, float w, float h, std::uint32_t argb) {
  DrawStep s;
  s.op = op;
  s.x = x;
  s.y = y;
  s.w = w;
  s.h = h;
  s.argb = argb;
  steps.push_back(s);
}

// Cells are whole pixels wide; the division's remainder stays unused at the right. A cell of 41
// gives an inset of (41 - 22) / 2 = 9, centring the disc to within half a pixel.
void AddRingSteps(std::vector<DrawStep>& steps, const ScoreCardEntry& entry, const CardItemContext& c, float y) {
  const int k = c.listClientWidth / CScoreCard::kRingsPerRow;
  const float cell = static_cast<float>(k);
  for (int j = 0; j < entry.marks.GetLength(); ++j) {
    const wchar_t ch = entry.marks[j];
    // A '.' counts as zero and is shown as a red "0", whereas the character '0' gets a black one.
    // Values from 6 up take a black disc with white text; 5 still has a white disc.
    const int value = ch == L'.' ? 0 : ch - L'0';
    const float column = static_cast<float>(j % CScoreCard::kRingsPerRow);
    const int row = j / CScoreCard::kRingsPerRow;  // whole rows and whole pixels: the card's grid
    const int inset = (k - 22) / 2;
    const float top = y + 4 + static_cast<float>(CScoreCard::kRingRowHeight * row);
    const float discLeft = c.left + static_cast<float>(inset) + cell * column;
    const bool dark = value > 5;
    Shape(steps, DrawOp::kFillEllipse, discLeft, top, kDisc, kDisc, dark ? kCardBlack : kCardWhite);
    Shape(steps, DrawOp::kFrameEllipse, discLeft, top, kDisc, kDisc, kCardBlack);
    const std::uint32_t colour = ch == L'.' ? kRingZeroRed : (dark ? kCardWhite : kCardBlack);
    Text(steps, ch == L'.' ? CString(L"0") : CString(ch), c.left + cell * column, top, cell, kDisc, kFontNormal, colour,
         kAlignCentre);
  }
}

}  // namespace

// Glyph offsets are fixed for a 16-pixel cell; w and h size only the white ground and the frame.
// An unknown mark leaves an empty framed box.
void AddMarkSteps(std::vector<DrawStep>& steps, wchar_t mark, float x, float y, float w, float h) {
  Fill(steps, x, y, w, h, kCardWhite);
  switch (mark) {
    case L'/':
      Fill(steps, x + 3, y + 3, 11, 11, kMarkGreen);
      break;
    case L'0':
    case L'x':
      Line(steps, x + 3, y + 3, x + 13, y + 13, kMarkRed, 2);
      Line(steps, x + 3, y + 13, x + 13, y + 3, kMarkRed, 2);
      break;
    case L'1':
      Fill(steps, x + 3, y + 3, 5, 11, kMarkGreen);
      Fill(steps, x + 8, y + 3, 5, 11, kMarkRed);
      break;
    case L'2':
      Fill(steps, x + 3, y + 3, 5, 11, kMarkRed);
      Fill(steps, x + 8, y + 3, 5, 11, kMarkGreen);
      break;
    default:
      break;
  }
  DrawStep frame;
  frame.op = DrawOp::kFrameRect;
  frame.x = x;
  frame.y = y;
  frame.w = w;
  frame.h = h;
  frame.argb = kMarkFrame;
  frame.width = 1;
  steps.push_back(frame);
}

// Unlike AddMarkSteps, this adds no ground or frame, and '0' draws nothing. At w = 16 the half is
// 8, giving bars 5 wide and 11 high, the same as the fixed marks.
void AddPainterMarkSteps(std::vector<DrawStep>& steps, wchar_t mark, float x, float y, float w) {
  const int halfPixels = static_cast<int>(w) / 2;  // whole pixels, as the marks are drawn
  const float half = static_cast<float>(halfPixels);
  switch (mark) {
    case L'x':
      Line(steps, x + 3, y + 3, x + w - 3, y + w - 3, kMarkRed, 1);
      Line(steps, x + 3, y + w - 3, x + w - 3, y + 3, kMarkRed, 1);
      break;
    case L'/':
      Fill(steps, x + 3, y + 3, w - 5, w - 5, kMarkGreen);
      break;
    case L'1':
      Fill(steps, x + 3, y + 3, half - 3, w - 5, kMarkGreen);
      Fill(steps, x + half, y + 3, half - 3, w - 5, kMarkRed);
      break;
    case L'2':
      Fill(steps, x + 3, y + 3, half - 3, w - 5, kMarkRed);
      Fill(steps, x + half, y + 3, half - 3, w - 5, kMarkGreen);
      break;
    default:
      break;
  }
}

// A null entry adds no steps at all, not even the background.
void AddEntrySteps(std::vector<DrawStep>& steps, const ScoreCardEntry* entry, const CardItemContext& c) {
  if (entry == nullptr) {
    return;
  }
  const float height = c.bottom - c.top;
  Fill(steps, c.left, c.top, c.width, height, kCardBackground);
  float y = c.top;
  // Only the first item carries the legend: rows at 0, 20, 40 and 60 pixels and a rule at 80. The
  // cursor then moves on so that the entry starts below it.
  if (c.index == 0 && c.legend) {
    Text(steps, c.legendTitle, c.left, c.top, c.width, 18, kFontGui, kCardBlack, kAlignLeft);
    for (int k = 0; k < 4; ++k) {
      const float row = c.top + static_cast<float>(20 * k);
      AddMarkSteps(steps, kLegendMarks[k], c.left + 70, row, kMarkCell, kMarkCell);
      Text(steps, c.legendTexts[k], c.left + 91, row, c.width - 91, kMarkCell, kFontNormal, kCardBlack, kAlignLeft);
    }
    Line(steps, c.left, c.top + 80, c.left + c.width, c.top + 80, kCurrentStationGrey, 2);
    y += CScoreCard::kLegendHeight;
  }
  const bool rings = (entry->flags & kEntryRingScores) != 0;
  if (entry->flags & kEntryHeader) {
    const std::uint32_t colour = entry->highlighted ? kCardWhite : kCardBlack;
    if (entry->highlighted) {
      Fill(steps, c.left, y, c.width, 31, kHighlightRed);
    }
    // A number takes the right 40 pixels from the header: at width 300 the header's box ends at
    // 260, where the number's begins.
    const bool number = (entry->flags & kEntryNumber) != 0;
    Text(steps, entry->header, c.left, y, number ? c.width - 40 : c.width, 31, kFontLarge, colour,
         rings ? kAlignCentre : kAlignLeft);
    if (number) {
      CString text;
      text.Format(L"%d", entry->number);
      Text(steps, text, c.left + c.width - 40, y, 40, 31, kFontLarge, colour, rings ? kAlignCentre : kAlignLeft);
    }
    y += CScoreCard::kHeaderHeight;
  }
  if (entry->flags & kEntrySubHeader) {
    Text(steps, entry->subHeader, c.left, y, c.width, 19, kFontBold, kCardBlack, rings ? kAlignCentre : kAlignLeft);
    y += CScoreCard::kSubHeaderHeight;
  }
  // Added before the name or discs so that they land on top of the band.
  if (c.currentStation) {
    Fill(steps, c.left, y, c.width, 20, kCurrentStationGrey);
  }
  // Ring entries end here, without a name or bottom rule.
  if (rings) {
    AddRingSteps(steps, *entry, c, (entry->flags & kEntryNoTopMargin) ? y : y + CScoreCard::kRingTopMargin);
    return;
  }
  Text(steps, entry->name, c.left, y, kNameWidth, 20, kFontNormal, kCardBlack, kAlignLeft);
  // Zero or less would break the modulo and division below. With 5 per row, mark 7 falls in column
  // 2 of row 1, at x = left + 150 + 36.
  const int perRow = c.marksPerRow > 0 ? c.marksPerRow : 5;
  for (int j = 0; j < entry->marks.GetLength(); ++j) {
    const float x = c.left + kNameWidth + kMarkStep * static_cast<float>(j % perRow);
    const int row = j / perRow;
    const float top = y + 2 + static_cast<float>(CScoreCard::kMarkRowHeight * row);
    AddMarkSteps(steps, entry->marks[j], x, top, kMarkCell, kMarkCell);
  }
  Line(steps, c.left, c.bottom - 1, c.left + c.width, c.bottom - 1, kEntryLine, 1);
}
