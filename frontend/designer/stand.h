// Stand: where the shooter stands: a name, a position, a height above the ground and the way the
// shooter faces. A blue square on the canvas; while it is the selection a stem and a knob behind
// it turn it, and the height slider sets its height. One layout line in two parts: the "Stand"
// record that names it and the "DrawStand" call the world script draws.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "designer/height_slider.h"
#include "designer/plan_shapes.h"
#include "designer/world_object.h"

namespace designer {

class Stand : public WorldObject {
 public:
  static constexpr std::uint32_t kSquareArgb = 0xE10000FF;
  static constexpr std::uint32_t kDragArgb = 0x800000FF;
  static constexpr std::uint32_t kKnobArgb = 0xFFC8C8C8;
  static constexpr std::uint32_t kKnobPenArgb = 0xFF646464;
  static constexpr std::uint32_t kArrowArgb = 0xFF0000FF;
  static constexpr std::uint32_t kLabelArgb = 0xFE000000;

  // A new stand (the stand tool): no name, draw option 0, everything at 0.
  Stand();
  // From the rest of a "Stand" line.
  explicit Stand(const CString& rest);
  static std::unique_ptr<WorldObject> Make(const CString& rest);

  // The name as the properties page keeps it: '"' becomes "''" and ':' becomes '-', so that the
  // written line reads back whole.
  static CString CleanName(const CString& typed);

  const CString& GetName() const { return m_name; }
  void SetName(const CString& typed) { m_name = CleanName(typed); }
  int GetDrawOption() const { return m_drawOption; }
  void SetDrawOption(int option) { m_drawOption = option; }
  // The page's check box: states 0 and 1 give the option 1 - state, then an undo step restoring
  // the slider and the 3D preview refreshed. Other states change nothing.
  void OnDrawOptionChecked(int state);
  // The name edit lost the focus after a change: an undo step, so that undo never drops the name.
  void OnNameEditEnded();
  int GetHoverPart() const { return m_hoverPart; }
  bool IsTurning() const { return m_pressPoint.has_value(); }
  const std::vector<PlanFigure>& GetOutline() const { return m_outline; }
  const HeightSlider& Slider() const { return m_slider; }

  CString GetLayoutLine() const override;
  void Paint(DrawList& list) const override;
  void MoveTo(float x, float y, float z) override;
  void DrawPreviewAt(DrawList& list, PlanPoint at) const override;
  void DrawDragOutline(DrawList& list, float dx, float dy) const override;
  int HitTest(PlanPoint point) const override;
  void OnRestore(const UndoRestoreRecord& record) override;
  void OnDragOffset(float dx, float dy) override;
  void OnDragEnd() override {}  // nothing to do: the stand keeps its page's values until it is selected again
  void OnWindowCreated() override;
  void OnMoved(const float* dx, const float* dy) override;
  void OnSelectionChanged() override;
  void OnMouseDown() override;
  void OnMouseMove() override;
  void OnMouseUp() override;
  void OnMouseLeave() override;
  void OnSliderValue(int value, bool complete) override;
  HeightSlider* GetSlider() override { return &m_slider; }

  void RebuildOutline();

 private:
  void PlaceWindow() const;

  CString m_name;
  HeightSlider m_slider{*this};
  std::int32_t m_drawOption = 0;
  mutable std::int32_t m_hoverPart = 0;
  std::vector<PlanFigure> m_outline;
  std::optional<PlanPoint> m_pressPoint;
  std::optional<PlanPoint> m_currentPoint;
};

}  // namespace designer
