// The target plate view's picture as draw steps: the background, the ring face in a square of
// half the view's height at its centre, the current group's shots, its score and the status time
// at the top right, the countdown number and the caption line in a strip one logical inch high
// at the bottom. The window only executes the steps (GDI+) with its fonts.
#pragma once
#include <cstdint>
#include <vector>

#include "modes/rifle_score.h"
#include "platform/core/cstring.h"
#include "sessions/score_card_draw.h"

namespace plate {
inline constexpr std::uint32_t kBackground = 0xFFE0F0FF;
inline constexpr std::uint32_t kScoreBrush = 0xFF404040;
inline constexpr std::uint32_t kAlarmBrush = 0xFFC04040;
inline constexpr std::uint32_t kStatusBrush = 0xFF40C040;
inline constexpr std::uint32_t kCountdownBrush = 0xE8FFFFFF;
inline constexpr std::uint32_t kCaptionBrush = 0xFF000000;
// The fonts of the plate's text steps (DrawStep::font).
enum Font : int {
  kScoreFont = 100,      // the GUI font, character height 32, weight 600: score and status
  kCountdownFont = 101,  // Arial, weight 700, character height two thirds of the view's height
  kCaptionFont = 102,    // the GUI font, character height 18, weight 600
};
inline constexpr int kScoreFontHeight = 32;
inline constexpr int kCaptionFontHeight = 18;
inline constexpr int kTextWeight = 600;
inline constexpr int kCountdownWeight = 700;
}  // namespace plate

// The places of the plate's parts in a view of a size, in pixels (y downward).
struct TargetPlateLayout {
  int width = 0;
  int height = 0;
  rifle::DrawRect square{};       // the face
  rifle::DrawRect score{};        // right-aligned score text
  rifle::DrawRect status{};       // right-aligned status time
  rifle::DrawRect statusStrip{};  // what SetStatus repaints: to the right edge
  rifle::DrawRect caption{};      // centred caption at the bottom
  int countdownFontHeight = 0;    // CreateFont's height: negative, a character height
};
TargetPlateLayout LayOutTargetPlate(int width, int height, int pixelsPerInch);

// What the view shows besides the group.
struct TargetPlateTexts {
  CString caption;  // empty: none
  CString status;   // empty: none; drawn followed by "s"
  bool alarm = false;
  int countdown = -1;  // -1: none
  // The countdown font's cell height at 96 dpi (the window measures it): the number's top is
  // (height - it) / 2.
  float countdownCellHeight = 0;
};

// The whole picture. Without a group only the face and the caption are drawn; the group's shots
// are placed by the simulation's target diameter when one is given.
void DrawTargetPlate(std::vector<DrawStep>& steps, const TargetPlateLayout& layout, const TargetPlateTexts& texts,
                     const RifleTargetScore* group, CRifleSimulation* simulation);
