// TargetPlot: a layout target's picture scaled into a rectangle, with the aim point and every
// shot of one stored group marked on it, as steps the window draws with GDI+. The target comes
// from the caller (the squad's results know their layout) or from the layout the group was shot
// on, which the target history finds.
//
//   TargetPlot plot(&entry);                      // the target history: the group alone
//   plot.LoadTarget(steps, rect, layouts);        // finds its layout's target, then draws
//   TargetPlot(gameTarget, result).Draw(steps, rect, *gameTarget);
//
// Shots are in the target's units (its picture's width is the target's width) from the aim
// point, y upward as the history keeps them; the picture's y grows downward, so a shot above the
// aim point is drawn above it. The aim point is in the same units from the picture's top-left
// corner.
#pragma once
#include <cstdint>
#include <vector>

class CGameTarget;
class CWorldDefinition;
class GamePicture;
class TargetHistoryEntry;

struct PlotRect {
  float x = 0, y = 0, width = 0, height = 0;
};

struct PlotStep {
  enum Kind { kPicture, kFillCircle };
  Kind kind = kFillCircle;
  const GamePicture* picture = nullptr;  // kPicture: stretched to x, y, w, h
  float x = 0, y = 0, w = 0, h = 0;      // kFillCircle: the circle's box
  std::uint32_t argb = 0;
};

namespace plot {
inline constexpr std::uint32_t kAimColour = 0x800000FF;   // half-transparent blue
inline constexpr std::uint32_t kShotColour = 0xFFFF0000;  // opaque red
inline constexpr float kMarkSize = 4;                     // across, in drawing units
}  // namespace plot

// Where LoadTarget finds the layout a group was shot on: the target history's layout record.
class ShotGroupLayouts {
 public:
  virtual ~ShotGroupLayouts() = default;
  // The layout named by the group's layout record, loaded; null when the record or the layout
  // cannot be read.
  virtual const CWorldDefinition* FindGroupLayout(const TargetHistoryEntry& group) = 0;
};

class TargetPlot {
 public:
  // Either may be null; neither is owned.
  explicit TargetPlot(const TargetHistoryEntry* group) : m_group(group) {}
  TargetPlot(const CGameTarget* target, const TargetHistoryEntry* group) : m_target(target), m_group(group) {}

  // Nothing to do: the plot owns neither its target nor its group.
  void Release() {}

  // The plot's steps in rect. Without a target it first takes the group's layout target (the
  // layout's target of the group's number and that target's first scoring rule). False when
  // there is no target to draw.
  bool LoadTarget(std::vector<PlotStep>& steps, const PlotRect& rect, ShotGroupLayouts& layouts);
  // The target's first picture at the rectangle's top-left corner, as large as fits with its
  // proportions kept, the aim point and the group's shots. Nothing without a picture of some
  // pixels, a target width above 0 or a rectangle of some size.
  void Draw(std::vector<PlotStep>& steps, const PlotRect& rect, const CGameTarget& target) const;

  // The game target of the layout's target number (from 1), or null.
  static const CGameTarget* FindLayoutTarget(const CWorldDefinition& layout, int targetNumber);

 private:
  const CGameTarget* m_target = nullptr;
  const TargetHistoryEntry* m_group = nullptr;
};
