/*
 * Runs a ring-target practice as a small state machine driven by the window's calls: Open, Start,
 * shots and timer ticks, Stop, Close, Destroy. Open keeps the tilt and muzzle offsets that the
 * later calls put back, so it has to come first. A shot count of 0 marks the next shot as the one
 * that fixes the reference; later shots are aimed against the current laser point, turned into
 * pixels and scored. Engine, window, random numbers and clock are all reached through interfaces.
 */
#include "modes/ring_practice.h"

#include <cmath>
#include <cstring>
#include <cwchar>

#include "data/random_source.h"
#include "foundation/app_data.h"
#include "modes/rifle_simulation.h"
#include "vkgraph.h"

namespace {

// Copied bytewise because the offset into the raw record need not be aligned for a 16-bit read.
std::int16_t Word(const std::uint8_t* record, int offset) {
  std::int16_t v = 0;
  std::memcpy(&v, record + offset, sizeof v);
  return v;
}

// Pixels of a distance, kept within what the scoring can square.
int Pixels(double v) {
  // Handled before the cast, since converting NaN or an out-of-range double to int is undefined.
  if (!std::isfinite(v)) return 1000000;
  return v > 1e6 ? 1000000 : v < -1e6 ? -1000000 : static_cast<int>(v);
}

// A whole number within 1 and the limit, else 0.
int WholeWithin(const CString& text, int limit) {
  const wchar_t* s = text.GetString();
  while (*s == L' ') ++s;
  // Demands a digit first, so signs and empty text give 0. Trailing text such as "20.5" fails the
  // end test below, and an overflowing number saturates in wcstol and exceeds the limit.
  if (*s < L'0' || *s > L'9') return 0;
  wchar_t* end = nullptr;
  const long v = std::wcstol(s, &end, 10);
  while (*end == L' ') ++end;
  return *end == 0 && v >= 1 && v <= limit ? static_cast<int>(v) : 0;
}

constexpr double kCentimetresPerInch = 2.54;

// A whole number of centimetres from 1 to 1000, else 0.
int Diameter(const CString& text) { return WholeWithin(text, kMaxDiameterCentimetres); }

}  // namespace

int ShownDiameter(int centimetres, bool imperial) {
  if (!imperial) return centimetres;
  const int inches = static_cast<int>(std::lround(centimetres / kCentimetresPerInch));
  // Both ends need the clamp: 1 cm rounds to 0 inches, and 1000 cm rounds to 394, which would
  // convert back to 1001 cm and be refused.
  return inches < 1 ? 1 : inches > kMaxDiameterInches ? kMaxDiameterInches : inches;
}

CString DiameterInCentimetres(const CString& shown, bool imperial) {
  if (!imperial) return shown;
  // Any whole number is converted (too many inches give too many centimetres, refused as such).
  const int inches = WholeWithin(shown, kMaxDiameterCentimetres * 1000);
  if (inches == 0) return shown;
  CString text;
  // 8 inches is 20.32 cm and gives "20". The cap of 1000000 inches keeps the product within an
  // int.
  text.Format(L"%d", static_cast<int>(std::lround(inches * kCentimetresPerInch)));
  return text;
}

RingPractice::RingPractice(Variant variant, CAppData& app, RingPracticeEngine& engine, RingPracticeWindow& window,
                           RandomSource& random, RifleClock& clock)
    : m_variant(variant), m_app(app), m_engine(engine), m_window(window), m_random(random), m_clock(clock) {}

// The tilt is zeroed before SendEnvironment so that the engine receives the level value.
void RingPractice::Open() {
  m_engine.ShowPracticeCaption(true);
  m_savedTilt = m_app.TiltAngle;
  m_app.TiltAngle = 0;
  m_engine.SendEnvironment();
  m_savedOffsets[0] = m_app.environment.muzzleAngles[0];
  m_savedOffsets[1] = m_app.environment.muzzleAngles[1];
}

bool RingPractice::Start(const RingPracticeSettings& s) {
  if (!m_engine.SimulatorReady()) {
    m_window.ShowNotReady();
    return false;
  }
  const int diameter = Diameter(s.diameter);
  if (diameter == 0) {
    m_window.RefuseDiameter();
    return false;
  }
  // The wall's extents from eye level: left and right of the shooter, below and above the eyes.
  const double left = m_app.SimulatorToRight + m_app.UsableWallLeft;
  const double right = m_app.UsableWallRight - m_app.SimulatorToRight;
  const double below = m_app.ShooterHeight;
  const double above = m_app.CeilingHeight - m_app.ShooterHeight;
  // With 2 m of wall to the left and a spread of 0.4, points reach 0.8 m left of the shooter.
  m_lowX = -left * s.spread;
  m_highX = right * s.spread;
  m_lowY = -below * s.spread;
  m_highY = above * s.spread;

  m_engine.SendSimValues();
  m_window.ClearHits();
  m_exactRings = m_variant == Variant::kView || s.exactRings;
  m_diameter = diameter;
  const int width = m_window.ControlWidth();
  // The panel's window counts whole pixels a metre; the view's keeps the fraction.
  const int wholePixels = (width * 100) / diameter;
  // For a 300 pixel control and a 70 cm target the panel gets 428 pixels a metre, the view 428.57.
  m_scale = m_variant == Variant::kPanel ? static_cast<double>(wholePixels) : 100.0 / diameter * width;
  const bool limits = m_variant == Variant::kPanel && s.limitsOn;
  m_timeLimit = limits ? s.timeLimit : 0;
  // The shot limit depends on both other options: without a time limit or random points it is 0,
  // meaning none.
  m_shotLimit = m_timeLimit != 0 && s.randomPoints ? s.shotLimit : 0;
  m_randomPoints = limits && s.randomPoints;
  // The point is the one last accepted, so a second run begins where the previous one ended.
  if (m_engine.ShowStaticTarget(m_pointX, m_pointY) != 0) return false;
  m_total = 0;
  m_shots = 0;
  ShowScore();
  m_running = true;
  m_window.SetRunning(true);
  return true;
}

// With exact rings 10 pixels wide, a hit at (30, 40) lies 50 pixels out, five whole widths, and
// scores 6; widened to 10.4 it is four widths and scores 7. Anything nearer than two widths scores
// 10, and however far out a hit lies it still scores 1.
int RingPractice::RingScore(int hitX, int hitY, int ringWidth, bool exactRings) {
  const double r =
      std::sqrt(static_cast<double>(static_cast<long long>(hitX) * hitX + static_cast<long long>(hitY) * hitY));
  const double width = ringWidth + (exactRings ? 0.0 : 0.4);
  // Reached with exact rings when the control is under 20 pixels wide, where the integer ring
  // width is 0.
  if (width <= 0) return r == 0 ? 10 : 1;
  const double rings = std::trunc(r / width);
  const double score = 11 - rings;
  return score > 10 ? 10 : score < 1 ? 1 : static_cast<int>(score);
}

void RingPractice::OnShot(const std::uint8_t* record) {
  if (!m_running) return;
  const std::int16_t spotX = Word(record, 4), spotY = Word(record, 6);
  bool hit = true;
  int hitX = 0, hitY = 0;
  if (m_shots == 0) {
    if (m_variant == Variant::kPanel) {
      MuzzleCalibrationEx calibration{};
      calibration.spotX = spotX;
      calibration.spotY = spotY;
      calibration.head = 1;
      const int error = m_engine.CalibrateMuzzle(calibration);
      if (error != 0) {
        // Nothing to score against yet: the next shot calibrates again.
        m_engine.ReportError(error, L"TargetPractice: Function = VKCalibrateMuzzleEx");
        return;
      }
      // Stored before SendEnvironment, which passes on the offsets in effect. The clock starts
      // only now, so the time limit excludes the wait for the calibration shot.
      m_app.environment.muzzleAngles[0] = calibration.angle1;
      m_app.environment.muzzleAngles[1] = calibration.angle2;
      m_engine.SendEnvironment();
      m_startTick = m_clock.Now();
      m_window.StartTimer();
      m_timer = true;
      m_engine.ShowPracticeCaption(false);
    }
  } else {
    AimRequest request{};
    request.x = m_pointX;
    request.y = m_pointY;
    request.spotX = spotX;
    request.spotY = spotY;
    request.head = static_cast<std::uint16_t>(Word(record, 16));
    const int error = m_engine.Aim(request);
    if (error != 0) {
      // Counted as a shot without a score or a mark: a centre mark would read as a 10.
      m_engine.ReportError(error, L"TargetPractice: Function = VKAim");
      hit = false;
    } else {
      const int ringWidth = (m_window.ControlWidth() / 2) / kRings;
      hitX = Pixels(request.errorFirst * m_scale);
      // Rounded down and then negated, so 12.3 becomes -12 and -12.3 becomes 13, whereas the
      // horizontal value is cut toward zero.
      hitY = -Pixels(std::floor(request.errorSecond * m_scale));
      m_total += RingScore(hitX, hitY, ringWidth, m_exactRings);
      ShowScore();
    }
  }
  // The first shot arrives here with 0, 0 and so marks the centre.
  if (hit) m_window.AddHit(hitX, hitY);
  ++m_shots;
  m_window.PlayShotSound();
  // The first shot is not scored, so a limit of 10 stops after the eleventh. Returning here keeps
  // NextPoint from showing the laser again after Stop.
  if (m_shotLimit > 0 && m_shots > m_shotLimit) {
    Stop();
    return;
  }
  if (m_randomPoints) NextPoint();
}

void RingPractice::NextPoint() {
  // Each busy answer draws a fresh point rather than retrying the old one; another error, or the
  // fiftieth busy answer, ends the search.
  for (int i = 0; i < kNewPointTries; ++i) {
    const double rx = m_random.Next(), ry = m_random.Next();
    // A draw of 0 gives the low edge and 32767 the high edge.
    const float x = static_cast<float>((m_highX - m_lowX) * rx / 32767 + m_lowX);
    const float y = static_cast<float>((m_highY - m_lowY) * ry / 32767 + m_lowY);
    const int error = m_engine.ShowStaticTarget(x, y);
    if (error == 0) {
      // Kept only once the engine has accepted it, because OnShot aims against these members and
      // they must match the laser.
      m_pointX = x;
      m_pointY = y;
      return;
    }
    if (error != kBusyError || i + 1 == kNewPointTries) {
      // The practice goes on at the point the laser last showed.
      m_engine.ReportError(error, L"TargetPractice");
      return;
    }
  }
}

void RingPractice::OnTimer() {
  if (!m_timer) return;
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 512
  // ms.
  const std::uint32_t elapsed = m_clock.Now() - m_startTick;
  m_window.ShowElapsed(elapsed / 1000.0);
  if (m_timeLimit != 0 && elapsed > static_cast<std::uint32_t>(m_timeLimit) * 1000u) Stop();
}

void RingPractice::Stop() {
  m_engine.StopTarget();
  m_running = false;
  m_window.SetRunning(false);
  if (m_timer) m_window.StopTimer();
  m_timer = false;
  RestoreOffsets();
}

// Does not end a run: with the count at 0 the next shot is a first shot again, which in the panel
// variant recalibrates and restarts the clock.
void RingPractice::Reset() {
  m_total = 0;
  m_shots = 0;
  ShowScore();
}

// Also works after Stop: m_timer is then false, so the timer is not stopped twice, and the same
// offsets are simply sent again.
void RingPractice::Close() {
  if (m_timer) m_window.StopTimer();
  m_timer = false;
  m_running = false;
  RestoreOffsets();
}

void RingPractice::Destroy() {
  m_engine.ShowPracticeCaption(false);
  m_app.TiltAngle = m_savedTilt;
  m_engine.SendEnvironment();
}

// Puts back what Open kept, not the values before the last Start, so every run's calibration is
// discarded.
void RingPractice::RestoreOffsets() {
  m_app.environment.muzzleAngles[0] = m_savedOffsets[0];
  m_app.environment.muzzleAngles[1] = m_savedOffsets[1];
  m_engine.SendEnvironment();
}

// Shown before the shot is counted: the shots after the first (the calibration shot, or the
// view's spot), this one included.
void RingPractice::ShowScore() { m_window.ShowScore(m_total, m_shots); }
