// HeightSlider: the floating slider with which the selected object's height is set on the canvas.
// Every object with a height owns one; its window (win/HeightSliderDialog, template 308) shows
// while the object is the selection, follows the object and reports each value to it. The value
// is the trackbar's maximum less its position, so the top is the highest value.
#pragma once
#include <optional>

#include "designer/designer_ports.h"
#include "foundation/controls/designer_geometry.h"
#include "platform/core/cstring.h"

namespace designer {

class WorldObject;

// What one trackbar notification reports to the owner (WM_USER+9): the value and whether the
// change is complete.
struct SliderReport {
  int value = 0;
  bool complete = false;
};

class HeightSlider {
 public:
  // Trackbar notifications (TB_*) that end a change.
  static constexpr int kThumbPosition = 4;
  static constexpr int kEndTrack = 8;

  explicit HeightSlider(WorldObject& owner) : m_owner(owner) {}

  // The window, from the owner's window creation to its destruction; none otherwise.
  void Attach(HeightSliderWindow* window);
  HeightSliderWindow* GetWindow() const { return m_window; }

  // Mode 0: five pixels right of and below the point; 1: the point; others keep the anchor. The
  // window then moves to the anchor. Returns 1.
  int SetAnchor(float x, float y, int mode);
  PlanPoint GetAnchor() const { return {m_anchorX, m_anchorY}; }
  void SetRange(int minimum, int maximum);
  int GetMinimum() const { return m_minimum; }
  int GetMaximum() const { return m_maximum; }
  // Position = maximum - value, kept within the range as the trackbar keeps it.
  void SetValue(int value);
  int GetValue() const { return m_maximum - m_position; }
  void SetTipText(const CString& text);
  const CString& GetTipText() const { return m_tip; }
  void Show(bool show);
  bool IsShown() const { return m_shown; }

  // WM_VSCROLL with the notification code and the trackbar's position: the report to the owner,
  // none when the notification is the silent second end of a change. The end latch pairs
  // TB_THUMBPOSITION and TB_ENDTRACK: the first end reports, the second is silent.
  std::optional<SliderReport> OnScroll(int code, int position);
  // WM_USER+2: the anchor moves by the deltas given (either may be missing), the window follows;
  // it shows when the owner is the selection.
  void OnMoved(const float* dx, const float* dy);
  bool GetEndLatch() const { return m_endLatch; }

 private:
  void PlaceWindow();

  WorldObject& m_owner;
  HeightSliderWindow* m_window = nullptr;
  float m_anchorX = 0;
  float m_anchorY = 0;
  int m_minimum = 0;
  int m_maximum = 100;
  int m_position = 100;
  CString m_tip;
  bool m_shown = false;
  bool m_endLatch = false;
};

// Heights on the sliders: whole steps of 0.2 m above the lowest height, which is -2 m for a
// stand, a trap and a game point and 8 m for a tree.
constexpr float kSliderStep = 0.2F;
constexpr float kLowestGroundHeight = -2.0F;
// Trimmed towards zero; a file's height far beyond any slider gives the nearest end of an int (the
// slider then keeps to its own range).
int SliderValueOf(float height, float lowest);
float HeightOfSliderValue(int value, float lowest);

// The texts of heights and lengths: metres with "m", or with imperial display feet ("'"), yards
// ("yd") or inches ('"'), each "%0.2f".
CString HeightText(float metres, bool imperial);
CString LengthText(float metres, bool imperial);
CString ThicknessText(float metres, bool imperial);

}  // namespace designer
