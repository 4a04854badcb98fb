// Wall: a straight wall, optionally lettered: a centre, a direction from its first end to its
// second, a length, a thickness, a height, a text and three lettering values. A yellow band with
// a round handle at each end; while it is the selection also two side triangles (thickness), the
// height slider and the side bar's wall page. Dragging an end moves that end; with Ctrl the wall
// turns and stretches about its centre. The change applies at the release.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "designer/height_slider.h"
#include "designer/plan_shapes.h"
#include "designer/world_object.h"

namespace designer {

// The lettering sizes of the size codes: 1 Small 0.75, 2 Medium 1.0, 3 Large 1.5; 0 otherwise.
float TextSizeScale(int code);
// The code of two sizes: theirs when they are equal and one of the three, else 0.
int TextSizeCode(float a, float b);
// "Small", "Medium", "Large" (double quotes removed) as a size; 0 for any other word.
float TextSizeFromName(CString name);

class Wall : public WorldObject {
 public:
  static constexpr std::uint32_t kBandArgb = 0xC8FFF050;
  static constexpr std::uint32_t kBandPenArgb = 0xFFE5BB00;
  static constexpr std::uint32_t kHandleArgb = 0xFFF1C80C;
  static constexpr std::uint32_t kHandlePenArgb = 0xFFE6B900;
  static constexpr std::uint32_t kDragPenArgb = 0xFAE6B900;

  // The result of an end drag, applied at the release.
  struct EndDrag {
    PlanPoint first, centre, second;
    float direction = 0;
    float length = 0;
  };

  // A new wall (the wall tool): 20 m long, 1 m thick, 3 m high, Medium lettering.
  Wall();
  // From the rest of a "Wall" line; the values not given stay 0.
  explicit Wall(const CString& rest);
  static std::unique_ptr<WorldObject> Make(const CString& rest);

  float GetLength() const { return m_length; }
  float GetThickness() const { return m_thickness; }
  float GetHeight() const { return m_height; }
  const CString& GetText() const { return m_text; }
  int GetSizeCode() const { return m_sizeCode; }
  float GetSizeA() const { return m_sizeA; }
  float GetSizeB() const { return m_sizeB; }
  PlanPoint GetFirstEnd() const { return m_first; }
  PlanPoint GetSecondEnd() const { return m_second; }
  int GetHitPart() const { return m_hitPart; }
  const std::optional<EndDrag>& GetEndDrag() const { return m_result; }
  const std::vector<PlanFigure>& GetOutline() const { return m_outline; }
  const HeightSlider& Slider() const { return m_slider; }

  // The page's text: '"' becomes "''"; the 3D preview is refreshed.
  void SetText(const CString& typed);
  // The text edit lost the focus: an undo step when the text changed.
  void OnTextEditEnded() { PushUndoIfChanged(); }
  void SetTextSize(int code);
  // A click on a size picture: the size and an undo step.
  void ChooseTextSize(int code);
  // The page's value texts.
  CString LengthValueText() const;
  CString ThicknessValueText() const;
  CString HeightValueText() const;

  CString GetLayoutLine() const override;
  void Paint(DrawList& list) const override;
  void MoveTo(float x, float y, float z) override;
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
  void OnMouseMove() override;
  void OnMouseUp() override;
  void OnSliderValue(int value, bool complete) override;
  HeightSlider* GetSlider() override { return &m_slider; }

  void ComputeEnds();
  void RebuildOutline();

 private:
  void SendValue(int control, const CString& text) const;
  void SendEndValues() const;

  HeightSlider m_slider{*this};
  float m_length = 0;
  float m_thickness = 0;
  float m_height = 0;
  CString m_text;
  std::int32_t m_sizeCode = 0;
  float m_sizeB = 0;
  float m_sizeA = 0;
  float m_letterValue = 0;
  std::vector<PlanFigure> m_outline;
  PlanPoint m_first, m_centre, m_second;
  mutable std::int32_t m_hitPart = 0;
  std::int32_t m_dragMode = 0;
  std::optional<PlanPoint> m_pressPoint;
  std::optional<PlanPoint> m_currentPoint;
  std::optional<EndDrag> m_result;
};

// The band of a segment widened to the thickness (square ends at the end points).
PlanFigure Band(PlanPoint a, PlanPoint b, float thickness);

}  // namespace designer
