/*
 * Keeps a height slider's range, position, tip, anchor and visibility, and passes each on to the
 * window while one is attached, so that the state can be set before a window exists. Positions
 * count down from the top, so values are turned round on the way in and out. OnScroll turns the
 * trackbar's notifications into reports for the owner.
 */
#include "designer/height_slider.h"

#include <algorithm>

#include "designer/world.h"
#include "designer/world_object.h"

namespace designer {

namespace {

CString UnitText(float value, const wchar_t* unit) {
  CString text;
  text.Format(L"%0.2f", static_cast<double>(value));
  return text + unit;
}

}  // namespace

// The range goes before the position, as a trackbar keeps its position within the range it has at
// that moment.
void HeightSlider::Attach(HeightSliderWindow* window) {
  m_window = window;
  if (m_window == nullptr) return;
  m_window->SetRange(m_minimum, m_maximum);
  m_window->SetPosition(m_position);
  m_window->SetTipText(m_tip);
  PlaceWindow();
  m_window->Show(m_shown);
}

int HeightSlider::SetAnchor(float x, float y, int mode) {
  const World* world = m_owner.GetWorld();
  if (mode == 0 && world != nullptr) {
    m_anchorX = x + world->PixelsToWorld(5);
    m_anchorY = y - world->PixelsToWorld(5);
  } else if (mode == 1) {
    m_anchorX = x;
    m_anchorY = y;
  }
  OnMoved(nullptr, nullptr);
  return 1;
}

// A maximum below the minimum is raised to it, since std::clamp needs ordered bounds. The position
// is kept, not the value: going from 0-100 to 0-200 at position 100 turns value 0 into 100, so the
// value is to be set after the range.
void HeightSlider::SetRange(int minimum, int maximum) {
  m_minimum = minimum;
  m_maximum = std::max(minimum, maximum);
  m_position = std::clamp(m_position, m_minimum, m_maximum);
  if (m_window != nullptr) m_window->SetRange(m_minimum, m_maximum);
}

// With a range of 0 to 100, value 30 gives position 70; value 120 gives -20, kept to 0, and reads
// back as 100.
void HeightSlider::SetValue(int value) {
  // In 64 bits: a far height's value lies at an end of the int's range.
  m_position = static_cast<int>(std::clamp<long long>(static_cast<long long>(m_maximum) - value, m_minimum, m_maximum));
  if (m_window != nullptr) m_window->SetPosition(m_position);
}

void HeightSlider::SetTipText(const CString& text) {
  m_tip = text;
  if (m_window != nullptr) m_window->SetTipText(text);
}

void HeightSlider::Show(bool show) {
  m_shown = show;
  if (m_window != nullptr) m_window->Show(show);
}

std::optional<SliderReport> HeightSlider::OnScroll(int code, int position) {
  m_position = std::clamp(position, m_minimum, m_maximum);
  SliderReport report{GetValue(), false};
  if (code == kThumbPosition || code == kEndTrack) {
    if (m_endLatch) {
      m_endLatch = false;
      return std::nullopt;
    }
    m_endLatch = true;
    report.complete = true;
  }
  return report;
}

void HeightSlider::OnMoved(const float* dx, const float* dy) {
  if (dx != nullptr) m_anchorX += *dx;
  if (dy != nullptr) m_anchorY += *dy;
  PlaceWindow();
  if (m_owner.GetSelectionState() == 2) {
    Show(true);
    if (World* world = m_owner.GetWorld()) world->GetView().InvalidateView();
  }
}

void HeightSlider::PlaceWindow() {
  const World* world = m_owner.GetWorld();
  if (m_window != nullptr && world != nullptr) m_window->MoveTo(world->WorldToClient(m_anchorX, m_anchorY));
}

CString HeightText(float metres, bool imperial) {
  return imperial ? UnitText(MetresToFeet(metres), L"'") : UnitText(metres, L"m");
}

CString LengthText(float metres, bool imperial) {
  return imperial ? UnitText(MetresToYards(metres), L"yd") : UnitText(metres, L"m");
}

CString ThicknessText(float metres, bool imperial) {
  return imperial ? UnitText(MetresToInches(metres), L"\"") : UnitText(metres, L"m");
}

// Heights between two steps fall to the lower one: 0.5 m above a lowest of -2 m is 12.5 steps, cut
// to 12, which reads back as 0.4 m.
int SliderValueOf(float height, float lowest) { return TruncatedToInt((height - lowest) / kSliderStep); }

float HeightOfSliderValue(int value, float lowest) { return static_cast<float>(value) * kSliderStep + lowest; }

}  // namespace designer
