// Ring-target practice: the unit holds a still laser spot on the wall; the first shot calibrates
// the gun's muzzle to it and each later shot is scored on a ten-ring target by how far beside the
// spot the gun pointed. RingPractice is the cycle of the practice window (with its panel) and of
// the one-window practice view, over ports; the windows only read controls and draw.
#pragma once
#include <cstdint>

#include "platform/core/cstring.h"

class CAppData;
class RandomSource;
class RifleClock;
struct AimRequest;
struct MuzzleCalibrationEx;

// The panel's settings as read at Start.
struct RingPracticeSettings {
  bool exactRings = true;    // rings exactly the ring width wide, else widened by 0.4 pixel
  CString diameter = L"20";  // the target's diameter, whole centimetres
  double spread = 0.4;       // random points over this share of the wall's extents
  bool limitsOn = false;     // time and shot limits, random points
  bool randomPoints = true;  // a new point after each shot, and the shot limit
  int shotLimit = 10;
  int timeLimit = 20;  // seconds
};

// The diameter as the forms show it: whole centimetres, or whole inches with imperial measures
// (1 to 393 inches, the 1 to 1000 centimetres the practice takes).
inline constexpr int kMaxDiameterCentimetres = 1000;
inline constexpr int kMaxDiameterInches = 393;
int ShownDiameter(int centimetres, bool imperial);
// A form's diameter text as the practice reads it, in whole centimetres; a text that is not a
// whole number of inches stays as it is (the practice refuses it, as it refuses one too large).
CString DiameterInCentimetres(const CString& shown, bool imperial);

// The unit and the engine, through the main 3D view.
class RingPracticeEngine {
 public:
  virtual ~RingPracticeEngine() = default;
  virtual bool SimulatorReady() = 0;
  virtual void SendSimValues() = 0;
  // The environment again: the current gun, the user's eye height, the muzzle offsets in effect.
  virtual void SendEnvironment() = 0;
  // The laser spot held at (x, y) m on the wall from eye level, head 1; 0 or the engine's error.
  virtual int ShowStaticTarget(float x, float y) = 0;
  virtual int CalibrateMuzzle(MuzzleCalibrationEx& record) = 0;
  virtual int Aim(AimRequest& request) = 0;
  virtual void StopTarget() = 0;
  // The 3D view's caption: the practice's texts, or none.
  virtual void ShowPracticeCaption(bool shown) = 0;
  virtual void ReportError(int error, const wchar_t* context) = 0;
};

// What the practice shows.
class RingPracticeWindow {
 public:
  virtual ~RingPracticeWindow() = default;
  virtual int ControlWidth() = 0;  // the ring-target control's client width, pixels
  virtual void AddHit(int x, int y) = 0;
  virtual void ClearHits() = 0;
  virtual void ShowScore(int total, int shots) = 0;
  virtual void ShowElapsed(double seconds) = 0;
  virtual void SetRunning(bool running) = 0;  // Start disabled and Stop enabled while it runs
  virtual void StartTimer() = 0;              // every 100 ms
  virtual void StopTimer() = 0;
  virtual void PlayShotSound() = 0;
  virtual void ShowNotReady() = 0;    // the simulator is not ready (texts 22, 21)
  virtual void RefuseDiameter() = 0;  // not a whole number of centimetres from 1 to 1000
};

class RingPractice {
 public:
  enum class Variant {
    kPanel,  // the practice window run from its panel: muzzle calibration, timer, limits
    kView,   // the one-window view: the first shot only keeps the spot
  };
  static constexpr int kRings = 10;
  static constexpr int kBusyError = 13;  // the unit still moves to the last point
  static constexpr int kNewPointTries = 50;

  RingPractice(Variant variant, CAppData& app, RingPracticeEngine& engine, RingPracticeWindow& window,
               RandomSource& random, RifleClock& clock);

  // The window opened: caption, tilt angle 0 (kept to put back), muzzle offsets kept.
  void Open();
  // False when nothing started (not ready, a refused diameter, the engine refusing the point).
  bool Start(const RingPracticeSettings& settings);
  // The simulator's raw shot record (its spot at bytes 4 and 6, its head word at 16).
  void OnShot(const std::uint8_t* record);
  void OnTimer();
  void Stop();
  void Reset();
  // OK or Cancel: the timer killed, the muzzle offsets put back.
  void Close();
  // The window destroyed: no caption, the tilt angle put back.
  void Destroy();

  // 11 less the whole ring widths (widened by 0.4 when not exact) from the centre, 1 to 10.
  static int RingScore(int hitX, int hitY, int ringWidth, bool exactRings);
  // Pixels of the control a metre.
  double Scale() const { return m_scale; }
  int Total() const { return m_total; }
  int ShotCount() const { return m_shots; }
  bool Running() const { return m_running; }
  float PointX() const { return m_pointX; }
  float PointY() const { return m_pointY; }

 private:
  void ShowScore();
  void NextPoint();
  void RestoreOffsets();

  Variant m_variant;
  CAppData& m_app;
  RingPracticeEngine& m_engine;
  RingPracticeWindow& m_window;
  RandomSource& m_random;
  RifleClock& m_clock;

  int m_diameter = 20;
  float m_savedTilt = 0;
  float m_savedOffsets[2] = {0, 0};
  float m_pointX = 0, m_pointY = 0;
  double m_lowX = 0, m_highX = 0, m_lowY = 0, m_highY = 0;
  double m_scale = 0;
  bool m_exactRings = true;
  bool m_randomPoints = false;
  int m_shots = 0;
  int m_shotLimit = 0;
  int m_total = 0;
  std::uint32_t m_startTick = 0;
  int m_timeLimit = 0;
  bool m_running = false;
  bool m_timer = false;
};
