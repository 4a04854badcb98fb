// Hill: an elliptical mound: a position, a direction, a length along it, a width across it and a
// height. While it is the selection, handles round its box resize it (symmetrically, at least
// 1 m) and a knob turns it; the height slider sets its height in quarter metres. Its window lies
// at the bottom of the z-order, so that what is drawn over a hill stays reachable.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "designer/height_slider.h"
#include "designer/plan_shapes.h"
#include "designer/world_object.h"

namespace designer {

class Hill : public WorldObject {
 public:
  static constexpr std::uint32_t kHillArgb = 0xE1007F46;
  static constexpr std::uint32_t kDragArgb = 0x80007F46;
  static constexpr std::uint32_t kHandleArgb = 0xFFC8C8C8;
  static constexpr std::uint32_t kHandlePenArgb = 0xFF646464;
  static constexpr int kKnob = 3;

  // A new hill (the hill tool): 20 m long, 5 m wide, 5 m high.
  Hill();
  // From the rest of a "Hill" line; the values not given stay 0.
  explicit Hill(const CString& rest);
  static std::unique_ptr<WorldObject> Make(const CString& rest);

  float GetLength() const { return m_length; }
  float GetWidth() const { return m_width; }
  float GetHeight() const { return m_height; }
  void SetLength(float length) { m_length = length; }
  void SetWidth(float width) { m_width = width; }
  int GetActiveHandle() const { return m_activeHandle; }
  const std::vector<PlanFigure>& GetOutline() const { return m_outline; }
  const std::vector<PlanFigure>& GetHitHandles() const { return m_hitHandles; }
  const std::vector<PlanFigure>& GetDrawnHandles() const { return m_drawnHandles; }
  // The centre of handle n (1 to 9) in world coordinates, on the hit path (or the drawn one).
  PlanPoint HandleCentre(int handle, bool drawn = false) const;
  const HeightSlider& Slider() const { return m_slider; }

  CString GetLayoutLine() const override;
  void Paint(DrawList& list) const override;
  void MoveTo(float x, float y, float z) override;
  void DrawPreviewAt(DrawList& list, PlanPoint at) const override;
  void DrawDragOutline(DrawList& list, float dx, float dy) const override;
  int HitTest(PlanPoint point) const override;
  void OnRestore(const UndoRestoreRecord& record) override;
  void OnDragOffset(float, float) override {}  // nothing to do: a hill shows no coordinates while dragged
  void OnDragEnd() override;
  void OnWindowCreated() override;
  void OnMoved(const float* dx, const float* dy) override;
  void OnSelectionChanged() override;
  void OnMouseDown() override;
  void OnMouseMove() override;
  void OnMouseUp() override;
  void OnSliderValue(int value, bool complete) override;
  HeightSlider* GetSlider() override { return &m_slider; }

  void RebuildPaths();

 private:
  std::vector<PlanFigure> Handles(float circlePixels, float stemPixels) const;
  float ResizedFrom(float startSize, float sideAngle) const;

  float m_length = 0;
  float m_width = 0;
  float m_height = 0;
  HeightSlider m_slider{*this};
  std::vector<PlanFigure> m_hitHandles;
  std::vector<PlanFigure> m_drawnHandles;
  std::vector<PlanFigure> m_outline;
  std::int32_t m_activeHandle = 0;
  struct DragStart {
    float x, y, width, length;
    PlanPoint point;
  };
  std::optional<DragStart> m_dragStart;
  std::optional<PlanPoint> m_dragPoint;
};

}  // namespace designer
