/*
 * Turns a target and a group of shots into drawing steps: the scaled picture first, then the aim
 * point, then the shots. LoadTarget finds the target through the group's layout when none was
 * given, and hands over to Draw, which can also be called directly. One scale factor, derived from
 * the picture's fitted width, places the aim point and the shots alike. Steps are appended to the
 * caller's list, which is not cleared here.
 */
#include "results/target_plot.h"

#include <algorithm>
#include <cmath>

#include "data/world_definition.h"
#include "modes/game_target.h"
#include "modes/target_history.h"

namespace {

void AddPlotMark(std::vector<PlotStep>& steps, float cx, float cy, std::uint32_t argb) {
  PlotStep step;
  step.kind = PlotStep::kFillCircle;
  // The box starts half a mark up and left, so the circle is centred on the point.
  step.x = cx - plot::kMarkSize / 2;
  step.y = cy - plot::kMarkSize / 2;
  step.w = step.h = plot::kMarkSize;
  step.argb = argb;
  steps.push_back(step);
}

}  // namespace

const CGameTarget* TargetPlot::FindLayoutTarget(const CWorldDefinition& layout, int targetNumber) {
  // GetTarget(0) would answer the first target: a group's number starts at 1.
  if (targetNumber < 1 || targetNumber > layout.GetTargetCount()) return nullptr;
  const LayoutTarget* target = layout.GetTarget(targetNumber);
  if (target == nullptr) return nullptr;
  GameRule* rule = layout.FindScoringRule(targetNumber, target->firstTrap);
  return rule != nullptr ? rule->AsGameTarget() : nullptr;
}

bool TargetPlot::LoadTarget(std::vector<PlotStep>& steps, const PlotRect& rect, ShotGroupLayouts& layouts) {
  if (m_target == nullptr && m_group != nullptr) {
    const CWorldDefinition* layout = layouts.FindGroupLayout(*m_group);
    // The found target is kept, so later calls skip the lookup; after a failed one the next call
    // tries again.
    if (layout != nullptr) m_target = FindLayoutTarget(*layout, m_group->targetNumber);
  }
  if (m_target == nullptr) return false;
  Draw(steps, rect, *m_target);
  return true;
}

void TargetPlot::Draw(std::vector<PlotStep>& steps, const PlotRect& rect, const CGameTarget& target) const {
  const GamePicture* picture = target.GetImage(0, 0);
  const double targetWidth = target.GetImageWidth();
  // Written as a negated comparison so that a NaN width is rejected as well as zero; the width is
  // a divisor below.
  if (picture == nullptr || picture->Width() <= 0 || picture->Height() <= 0 || !(targetWidth > 0)) return;
  if (!(rect.width > 0) || !(rect.height > 0)) return;
  const auto pw = static_cast<float>(picture->Width());
  const auto ph = static_cast<float>(picture->Height());
  // The larger ratio wins so that both sides fit: 800 x 600 in 200 x 200 gives max(4, 3) = 4, a
  // picture of 200 x 150.
  const float s = std::max(pw / rect.width, ph / rect.height);
  PlotStep image;
  image.kind = PlotStep::kPicture;
  image.picture = picture;
  image.x = rect.x;
  image.y = rect.y;
  image.w = std::trunc(pw / s);
  image.h = std::trunc(ph / s);
  steps.push_back(image);

  // Taken from the width before truncation: 200 units across a target 50 wide give k = 4, so a
  // shot at (2, 3) lands 8 right of the aim point and 12 above it.
  const auto k = static_cast<float>((pw / s) / targetWidth);  // drawing units per target unit
  double aimX = 0, aimY = 0;
  if (const CTargetShapeSet* zones = target.GetHitModel()) zones->GetAimPoint(aimX, aimY);
  const float ax = rect.x + static_cast<float>(aimX) * k;
  const float ay = rect.y + static_cast<float>(aimY) * k;
  AddPlotMark(steps, ax, ay, plot::kAimColour);
  if (m_group == nullptr) return;
  for (int i = 0; i < m_group->Count(); ++i) {
    const float* shot = m_group->Shot(i);
    // A damaged history file may hold anything: a shot that is no number is not drawn.
    if (shot == nullptr || !std::isfinite(shot[0]) || !std::isfinite(shot[1])) continue;
    // The group keeps y upward, the picture's y grows downward.
    AddPlotMark(steps, ax + shot[0] * k, ay - shot[1] * k, plot::kShotColour);
  }
}
