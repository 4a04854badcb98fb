// Tree: a tree on the ground, a position and a height. A green disc on the canvas, the crown seen
// from above (0.75 x the height across); while it is the selection the height slider sets its
// height (8 to 15 m). No direction and no page: selecting a tree closes the side bar's page.
#pragma once
#include <memory>

#include "designer/height_slider.h"
#include "designer/plan_shapes.h"
#include "designer/world_object.h"

namespace designer {

class Tree : public WorldObject {
 public:
  static constexpr std::uint32_t kCrownArgb = 0xE100AC5F;
  static constexpr std::uint32_t kDragArgb = 0x8000AC5F;
  static constexpr int kSliderMaximum = 35;

  // A new tree (the tree tool): 8 m high.
  Tree();
  // From the rest of a "Tree" line; the height starts at 0.
  explicit Tree(const CString& rest);
  static std::unique_ptr<WorldObject> Make(const CString& rest);

  // The height of the slider's value 0 (SliderValueOf).
  static constexpr float kLowestTree = 8.0F;

  float GetHeight() const { return m_height; }
  float GetCrownDiameter() const { return 0.75F * m_height; }
  PlanFigure Crown() const;
  const HeightSlider& Slider() const { return m_slider; }

  CString GetLayoutLine() const override;
  void Paint(DrawList& list) const override;
  void DrawPreviewAt(DrawList& list, PlanPoint at) const override;
  void DrawDragOutline(DrawList& list, float dx, float dy) const override;
  int HitTest(PlanPoint point) const override;
  void OnRestore(const UndoRestoreRecord& record) override;
  void OnDragOffset(float dx, float dy) override;
  void OnDragEnd() override;
  void OnWindowCreated() override;
  void OnMoved(const float* dx, const float* dy) override;
  void OnSelectionChanged() override;
  void OnMouseDown() override;
  void OnSliderValue(int value, bool complete) override;
  HeightSlider* GetSlider() override { return &m_slider; }

 private:
  void ShowSliderAtCursor();

  HeightSlider m_slider{*this};
  float m_height = 0;
};

}  // namespace designer
