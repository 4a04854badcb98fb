// Fence: a straight fence: a centre, a direction from its first end to its second and a length.
// A brown line with a post at each end and one in the middle. Dragging an end post moves that end
// (with Ctrl: turns and stretches the fence about its centre); the change applies at the release.
// No height slider and no page: selecting a fence closes the side bar's page.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "designer/plan_shapes.h"
#include "designer/world_object.h"

namespace designer {

class Fence : public WorldObject {
 public:
  static constexpr std::uint32_t kPostArgb = 0xC889440F;
  static constexpr std::uint32_t kPenArgb = 0xFF89440F;
  static constexpr std::uint32_t kDragPenArgb = 0x8089440F;
  static constexpr std::uint32_t kPreviewArgb = 0xFF9E5012;

  // A new fence (the fence tool): 50 m long.
  Fence();
  // From the rest of a "Fence" line; the values not given stay 0.
  explicit Fence(const CString& rest);
  static std::unique_ptr<WorldObject> Make(const CString& rest);

  float GetLength() const { return m_length; }
  PlanPoint GetFirstEnd() const;
  PlanPoint GetSecondEnd() const;
  int GetHitPart() const { return m_hitPart; }
  int GetDragMode() const { return m_dragMode; }
  const std::vector<PlanFigure>& GetOutline() const { return m_outline; }

  CString GetLayoutLine() const override;
  void Paint(DrawList& list) const override;
  void MoveTo(float x, float y, float z) override;
  void DrawPreviewAt(DrawList& list, PlanPoint at) const override;
  void DrawDragOutline(DrawList& list, float dx, float dy) const override;
  int HitTest(PlanPoint point) const override;
  void OnWindowCreated() override;
  void OnMoved(const float* dx, const float* dy) override;
  void OnMouseDown() override;
  void OnMouseMove() override;
  void OnMouseUp() override;

  void RebuildOutline();

 private:
  void UpdateDrag();
  // The end that stays (plain drag) or the centre (Ctrl drag).
  PlanPoint DragOrigin() const;
  // The rubber band from the end that stays (or the mirror image of the cursor) to the cursor.
  void DrawEndDrag(DrawList& list) const;

  float m_length = 0;
  std::vector<PlanFigure> m_outline;
  mutable std::int32_t m_hitPart = 0;
  std::int32_t m_dragMode = 0;
  std::optional<PlanPoint> m_pressPoint;
  std::optional<PlanPoint> m_currentPoint;
  std::optional<BearingDistance> m_dragVector;
};

}  // namespace designer
