// How the score card draws: its entries, marks, ring discs and legend as a list of draw steps
// in pixels, which the window side only executes with GDI+.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/cstring.h"

struct ScoreCardEntry;

enum class DrawOp {
  kFillRect,     // x, y, w, h filled with colour
  kFrameRect,    // a rectangle's outline, pen width
  kLine,         // from (x, y) to (x + w, y + h), pen width
  kFillEllipse,  // the ellipse in x, y, w, h
  kFrameEllipse,
  kText,          // text in the box x, y, w, h with font and alignment
  kFramePolygon,  // the closed outline through points, pen width
  kFillPolygon,   // the polygon through points, filled
};

enum ScoreCardFont {
  kFontGui = 0,  // the system's GUI font (the legend's title)
  kFontNormal = 1,
  kFontLarge = 2,  // -22 pixels, weight 600
  kFontBold = 3,   // weight 700
};

enum DrawTextAlign {
  kAlignLeft = 0,
  kAlignCentre = 1,  // also centred vertically
  kAlignRight = 2,   // centred vertically
  kAlignTopCentre = 3,
};

struct DrawStep {
  DrawOp op = DrawOp::kFillRect;
  float x = 0, y = 0, w = 0, h = 0;
  std::uint32_t argb = 0;
  float width = 1;  // pen width of lines and frames
  CString text;
  int font = kFontNormal;
  int align = kAlignLeft;
  bool ellipsis = false;      // cut with "..." where the box ends (by character)
  bool wrap = false;          // text broken into lines at the box's width
  std::vector<float> points;  // the polygons' vertices, x and y in turn
  // Drawn only inside this rectangle when its width and height are above 0.
  float clipX = 0, clipY = 0, clipW = 0, clipH = 0;
  bool Clipped() const { return clipW > 0 && clipH > 0; }
};

// Colours (ARGB).
inline constexpr std::uint32_t kCardBackground = 0xFFC0C0C0;  // the stock light grey
inline constexpr std::uint32_t kCardBlack = 0xFF000000;
inline constexpr std::uint32_t kCardWhite = 0xFFFFFFFF;
inline constexpr std::uint32_t kMarkGreen = 0xFF00C018;
inline constexpr std::uint32_t kMarkRed = 0xFFC00000;
inline constexpr std::uint32_t kMarkFrame = 0xFF000080;
inline constexpr std::uint32_t kHighlightRed = 0xFFA5010D;
inline constexpr std::uint32_t kCurrentStationGrey = 0xFFE0E0E0;
inline constexpr std::uint32_t kEntryLine = 0xFF606060;
inline constexpr std::uint32_t kRingZeroRed = 0xFFFF0000;

// One mark in a 16 x 16 cell at (x, y) of the card.
void AddMarkSteps(std::vector<DrawStep>& steps, wchar_t mark, float x, float y, float w, float h);

// The same marks scaled to a square cell of width w, for the gun-motion view.
void AddPainterMarkSteps(std::vector<DrawStep>& steps, wchar_t mark, float x, float y, float w);

// What drawing one item of the list needs besides its entry.
struct CardItemContext {
  int index = 0;                                   // the item's place in the list
  float left = 0, top = 0, width = 0, bottom = 0;  // the item's rectangle
  bool legend = false;                             // the card's legend is on
  bool currentStation = false;                     // the entry's key is the frame's current station
  int listClientWidth = 0;                         // for the ring discs' cells
  int marksPerRow = 5;
  CString legendTitle;     // root message 750
  CString legendTexts[4];  // root messages 751 to 754
};

// The steps of one item (entry null: a blank item, which draws nothing but its background).
void AddEntrySteps(std::vector<DrawStep>& steps, const ScoreCardEntry* entry, const CardItemContext& context);
