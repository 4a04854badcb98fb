/*
 * Aims the unit's lasers at a chosen place on the wall, passes gain and exposure to each head's
 * imager and keeps the last spot each head reported. ChooseTarget and SetPositions both end in
 * Aim, while spot messages go through OnSpot into m_spots, which OnTimer ages and Draw turns into
 * pixel rectangles. Begin changes application and simulator state that End puts back, so the two
 * must be paired. The free functions build the engine's records and do the geometry without
 * touching that state.
 */
#include "setup/exposure_core.h"

#include <algorithm>
#include <cmath>

#include "data/user_details.h"
#include "foundation/app_data.h"

namespace {

// The field of view's margin: a twentieth of the field off each side.
constexpr float kFieldMargin = 0.05f;
// Offsets of the spot in the unit's record (the engine's SimEventBlock).
constexpr std::size_t kSpotX = 4, kSpotY = 6, kSpotWidth = 8, kSpotHeight = 10, kSpotHead = 16;

int Clamp(int v, int low, int high) { return std::min(std::max(v, low), high); }

// Multiplies in 64 bits before dividing, so the product cannot overflow an int; the fraction is
// dropped. 320 units in a 200 pixel box give 100.
int ScaleUnits(std::int64_t units, int pixels) { return static_cast<int>(units * pixels / ExposureCore::kImagerUnits); }

}  // namespace

// The ids run row by row, and the row is negated so that b grows upwards: 1716 gives a = -95 and b
// = 95, 1724 gives 95 and -95. For another id a and b are left alone.
bool ExposureButtonPlace(int button, int& a, int& b) {
  if (button < kExposureFirstTarget || button > kExposureLastTarget) return false;
  const int i = button - kExposureFirstTarget;
  const int places[3] = {-95, 0, 95};
  a = places[i % 3];
  b = -places[i / 3];
  return true;
}

// Left and right act as distances to either side of zero, so their sum is the width and half their
// difference the centre. With left 2, right 3 and a = -95, x is -2.375 + 0.5 = -1.875, just inside
// the left edge at -2. Heights count from the eye.
WallPoint ExposureAimPoint(const ExposureRoom& room, int a, int b) {
  WallPoint p;
  p.x = (room.right + room.left) * static_cast<float>(a) / 200.0f + (room.right - room.left) * 0.5f;
  p.y = room.height * 0.5f - room.eye + room.height * static_cast<float>(b) / 200.0f;
  return p;
}

ImagerRecordV4 ExposureImagerRecord(int gain, int exposure) {
  ImagerRecordV4 r{};
  r.size = sizeof(ImagerRecordV4);
  r.settings.gain = static_cast<std::int16_t>(gain);
  r.settings.exposure = static_cast<std::int16_t>(exposure);
  r.flags = 2;  // relative to the imager's defaults
  return r;
}

SimTargetRecord ExposureTargetRecord(const WallPoint& point, int head) {
  SimTargetRecord r{};
  r.x = point.x;
  r.y = point.y;
  r.reference = 0;
  r.laserMode = 1;
  r.head = static_cast<std::uint16_t>(head);
  r.flags = 0;
  r.options = 1;
  return r;
}

FieldOfViewRequest ExposureFieldRequest(const WallPoint& point) {
  FieldOfViewRequest r{};
  r.size = sizeof(FieldOfViewRequest);
  r.aim[0] = r.secondAim[0] = point.x;
  r.aim[1] = r.secondAim[1] = point.y;
  r.surface = 0;
  r.flags = 0;
  r.margin = kFieldMargin;
  return r;
}

ExposureCore::ExposureCore(CAppData& app, GraphView& view, ExposureClock& clock, CUserDetails* user, CGunDetails* gun)
    : m_app(app), m_view(view), m_clock(clock), m_user(user), m_gun(gun) {
  m_heads = m_app.SimulatorHeadCount >= 2 ? 2 : 1;
  // Positions are steps of four, so a CameraGain of 7 gives position 1 and a gain of 4.
  m_gain = GainPosition() * 4;
  m_exposure = ExposurePosition();
}

int ExposureCore::GainPosition() const { return Clamp(m_app.CameraGain / 4, -2, 2); }
int ExposureCore::ExposurePosition() const { return Clamp(m_app.CameraExposure, -100, 100); }

void ExposureCore::SendEnvironment() { m_view.SetEnvironment(m_gun, m_user ? m_user->GetEyeHeight(false) : -1.0); }

void ExposureCore::Begin(void* window) {
  // A second Begin would save the changed override and the dialog's own window as the values to
  // restore.
  if (m_begun) return;
  m_begun = true;
  m_heads = m_app.SimulatorHeadCount >= 2 ? 2 : 1;
  // The override off (negative: each shooter's own eye height) while the dialog is open.
  m_savedOverride = m_app.HorizonHeight;
  // Zero has no negative, so it becomes -1; 1.6 becomes -1.6, and a negative value stays.
  if (m_app.HorizonHeight >= 0) m_app.HorizonHeight = m_app.HorizonHeight > 0 ? -m_app.HorizonHeight : -1.0;
  SendEnvironment();
  SimEventState& events = SimEventState::Instance();
  events.SetImagerReportsWanted(true);
  m_savedEventWindow = events.EventWindow();
  events.SetEventWindow(window);
  m_target = kExposureCentreTarget;
  Aim();
}

void ExposureCore::LoadShotSound() { m_soundLoad = m_view.Engine().LoadSoundFile(m_app.ShotSoundFile.GetString()); }

void ExposureCore::Aim() {
  int a = 0, b = 0;
  // m_target only ever holds a target button's id, so the result needs no check.
  ExposureButtonPlace(m_target, a, b);
  const ExposureRoom room{m_app.UsableWallLeft, m_app.UsableWallRight, m_app.CeilingHeight, m_app.ShooterHeight};
  const WallPoint point = ExposureAimPoint(room, a, b);
  for (int head = 1; head <= m_heads; ++head) {
    const SimTargetRecord target = ExposureTargetRecord(point, head);
    // A head that fails is passed over, keeping its earlier expected point, and the other head is
    // still aimed.
    if (m_view.SimTarget(&target) != 0) continue;
    FieldOfViewRequest request = ExposureFieldRequest(point);
    if (m_view.Engine().FieldOfView(static_cast<std::uint16_t>(head), &request) != 0) continue;
    ExposureSpot& spot = m_spots[head - 1];
    spot.expected = WallPoint{request.aim[0], request.aim[1]};
    spot.expectedKnown = true;
  }
}

void ExposureCore::ChooseTarget(int button) {
  int a = 0, b = 0;
  if (!ExposureButtonPlace(button, a, b)) return;
  m_target = button;
  // Spots seen at the old place go at once; the indicators are left to run out in OnTimer.
  for (ExposureSpot& spot : m_spots) {
    spot.present = false;
    spot.imagerReport = false;
  }
  Aim();
}

void ExposureCore::SetPositions(int gainPosition, int exposurePosition) {
  m_gain = Clamp(gainPosition, -2, 2) * 4;
  m_exposure = Clamp(exposurePosition, -100, 100);
  for (int head = 1; head <= m_heads; ++head) {
    ImagerRecordV4 record = ExposureImagerRecord(m_gain, m_exposure);
    m_view.Engine().SimImagerV4(static_cast<std::uint16_t>(head), &record);
  }
  Aim();
}

int ExposureCore::OnSpot(const SimShotSlot& record, bool imagerReport, bool playSound) {
  // The head indexes the kept spots: anything but a head the unit has is ignored.
  const int head = record.U16(kSpotHead);
  if (head < 1 || head > m_heads) return 0;
  ExposureSpot& spot = m_spots[head - 1];
  const std::uint32_t now = m_clock.Milliseconds();
  spot.present = true;
  spot.x = record.U16(kSpotX);
  spot.y = record.U16(kSpotY);
  spot.width = record.U16(kSpotWidth);
  spot.height = record.U16(kSpotHeight);
  spot.imagerReport = imagerReport;
  spot.time = now;
  // Only a raw shot restarts the indicator; an imager report refreshes just the spot and its time.
  if (!imagerReport) {
    spot.indicator = true;
    spot.detectionTime = now;
    if (playSound && m_view.Engine().PlayLoadedSound() == 0) ++m_soundsPlayed;
  }
  return head;
}

int ExposureCore::OnShotMessage(std::uintptr_t wParam, const SimShotSlot* record, bool playSound) {
  if (wParam != 1 || record == nullptr) return 0;
  return OnSpot(*record, false, playSound);
}

unsigned ExposureCore::OnTimer() {
  const std::uint32_t now = m_clock.Milliseconds();
  unsigned redraw = 0;
  for (int i = 0; i < 2; ++i) {
    ExposureSpot& spot = m_spots[i];
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x00000100 is 512
    // ms. A hidden indicator sets no redraw bit, so the caller has to look at Spot() for it.
    if (spot.indicator && now - spot.detectionTime > kIndicatorMs) spot.indicator = false;
    if (spot.present && now - spot.time > kSpotMs) {
      spot.present = false;
      redraw |= 1u << i;
    }
  }
  return redraw;
}

ExposureBoxDrawing ExposureCore::Draw(int head, int width, int height) const {
  ExposureBoxDrawing d;
  if (head < 1 || head > m_heads || width <= 0 || height <= 0) return d;
  const ExposureSpot& spot = m_spots[head - 1];
  if (!spot.present) return d;
  d.spot = true;
  d.colour = spot.imagerReport ? kExposureCyan : kExposureYellow;
  const int cx = ScaleUnits(spot.x, width), cy = ScaleUnits(spot.y, height);
  // The spot's size in pixels: at least one, and never beyond the box (clipped to it).
  const int w = std::max(1, ScaleUnits(spot.width, width)), h = std::max(1, ScaleUnits(spot.height, height));
  // The right edge is the left one plus the full w, which keeps odd sizes whole: cx 100 and w 5
  // give 98 to 103.
  d.ellipse.left = std::max(0, cx - w / 2);
  d.ellipse.top = std::max(0, cy - h / 2);
  d.ellipse.right = std::min(width, std::max(d.ellipse.left + 1, cx - w / 2 + w));
  d.ellipse.bottom = std::min(height, std::max(d.ellipse.top + 1, cy - h / 2 + h));
  // A spot beyond the right or bottom edge is drawn in the last pixel: left 220 in a 200 pixel box
  // becomes 199, with right at 200.
  if (d.ellipse.left >= width) d.ellipse.left = width - 1;
  if (d.ellipse.top >= height) d.ellipse.top = height - 1;
  if (d.ellipse.right <= d.ellipse.left) d.ellipse.right = d.ellipse.left + 1;
  if (d.ellipse.bottom <= d.ellipse.top) d.ellipse.bottom = d.ellipse.top + 1;
  // One imager unit at the spot, at least a pixel.
  const int dx = std::min(Clamp(cx, 0, width - 1), width - 1), dy = std::min(Clamp(cy, 0, height - 1), height - 1);
  d.dot = ExposureRect{dx, dy, dx + std::max(1, ScaleUnits(1, width)), dy + std::max(1, ScaleUnits(1, height))};
  return d;
}

void ExposureCore::End() {
  if (!m_begun) return;
  m_begun = false;
  SimEventState& events = SimEventState::Instance();
  events.SetImagerReportsWanted(false);
  events.SetEventWindow(m_savedEventWindow);
  m_view.SetLaserMode(0);
  // The override goes back first, so that the environment sent next belongs to the restored
  // setting.
  m_app.HorizonHeight = m_savedOverride;
  SendEnvironment();
}
