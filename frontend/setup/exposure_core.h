// ExposureCore: the portable half of the imager exposure dialog (CExposureDlg, win/). While the
// dialog is open the unit's laser points at one of nine places of the usable wall, the dialog
// holds the simulator event window with the imager reports wanted, and the engine's environment
// uses the shooter's own eye height; every spot a head reports is kept here, aged by the dialog's
// timer and drawn into the head's box.
//
//   ExposureCore core(app, view, clock, user, gun);
//   core.Begin(dialogWindow);               // WM_INITDIALOG: the laser at the centre (1720)
//   core.LoadShotSound();
//   core.ChooseTarget(1716);                // a target button: the top left of the wall
//   core.SetPositions(gainPos, exposurePos) // a trackbar moved: each head's imager record
//   core.OnShotMessage(wParam, &record, checked)  // WM_USER+22
//   core.OnSpot(record, true, checked)      // WM_USER+23
//   core.OnTimer();                         // timer 5
//   core.End();                             // WM_DESTROY: everything put back
//
// The engine goes through the view's binding (GraphView::Engine); times come from the clock.
#pragma once
#include <cstdint>

#include "simulator/graph_view.h"
#include "simulator/sim_events.h"
#include "vkgraph.h"
#include "vkgraph_field.h"

class CAppData;
class CUserDetails;
class CGunDetails;

// Milliseconds of a monotonic clock (GetTickCount in the program).
class ExposureClock {
 public:
  virtual ~ExposureClock() = default;
  virtual std::uint32_t Milliseconds() = 0;
};

enum ExposureControls : int {
  kExposureFirstTarget = 1716,  // 1716..1724: the nine target buttons, row by row from the top left
  kExposureCentreTarget = 1720,
  kExposureLastTarget = 1724,
  kExposureGainBar = 1582,
  kExposureExposureBar = 1133,
  kExposureBox1 = 1001,
  kExposureBox2 = 1002,
  kExposureIndicator1 = 1725,
  kExposureIndicator2 = 1726,
  kExposureSoundCheck = 1444,
};

// A point of the usable wall, metres (single precision as the engine takes it).
struct WallPoint {
  float x = 0, y = 0;
};

// The room values the aim point is measured with.
struct ExposureRoom {
  float left = 0;    // UsableWallLeft
  float right = 0;   // UsableWallRight
  float height = 0;  // CeilingHeight
  float eye = 0;     // ShooterHeight
};

// The column (a) and row (b) of a target button: -95, 0 or 95; false for another id.
bool ExposureButtonPlace(int button, int& a, int& b);
// x = (R + L)·a / 200 + (R - L)·0.5, y = H·0.5 - E + H·b / 200.
WallPoint ExposureAimPoint(const ExposureRoom& room, int a, int b);
// The records sent to the engine.
ImagerRecordV4 ExposureImagerRecord(int gain, int exposure);
SimTargetRecord ExposureTargetRecord(const WallPoint& point, int head);
FieldOfViewRequest ExposureFieldRequest(const WallPoint& point);

// One head's spot as the dialog keeps it.
struct ExposureSpot {
  bool present = false;
  std::int32_t x = 0, y = 0;           // imager units (the record's doubled centre)
  std::int32_t width = 0, height = 0;  // the spot's size, imager units
  bool imagerReport = false;           // came with WM_USER+23 (too large for a shot)
  std::uint32_t time = 0;              // of the last spot
  bool indicator = false;              // the detection indicator shown
  std::uint32_t detectionTime = 0;
  WallPoint expected;  // where the imager should see the laser (VKFieldOfView's aim)
  bool expectedKnown = false;
};

// How a box is drawn: black, then (with a spot) the ellipse and a dot of one imager unit (at least a
// pixel) in its colour, in pixels of the box's client area; rectangles are left, top, right,
// bottom with right > left and bottom > top.
struct ExposureRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
struct ExposureBoxDrawing {
  bool spot = false;
  std::uint32_t colour = 0;  // 0x00BBGGRR: yellow for a raw shot, cyan for an imager report
  ExposureRect ellipse;
  ExposureRect dot;
};
inline constexpr std::uint32_t kExposureYellow = 0x0000FFFF;
inline constexpr std::uint32_t kExposureCyan = 0x00FFFF00;

class ExposureCore {
 public:
  static constexpr unsigned kTimer = 5;
  static constexpr unsigned kTimerMs = 100;
  static constexpr std::uint32_t kIndicatorMs = 600;
  static constexpr std::uint32_t kSpotMs = 1000;
  static constexpr int kImagerUnits = 640;

  ExposureCore(CAppData& app, GraphView& view, ExposureClock& clock, CUserDetails* user, CGunDetails* gun);
  ExposureCore(const ExposureCore&) = delete;
  ExposureCore& operator=(const ExposureCore&) = delete;

  // The trackbars' first positions: CameraGain / 4 and CameraExposure, in their ranges.
  int GainPosition() const;
  int ExposurePosition() const;
  int Gain() const { return m_gain; }
  int Exposure() const { return m_exposure; }
  int Heads() const { return m_heads; }
  int Target() const { return m_target; }
  const ExposureSpot& Spot(int head) const { return m_spots[head == 2 ? 1 : 0]; }

  // Initialisation: heads, override cleared and environment sent, reports wanted, event window
  // taken, the laser at the centre. Then (after the window's timer) the shot sound is loaded.
  void Begin(void* window);
  void LoadShotSound();
  // A target button: the spots cleared and the laser aimed there.
  void ChooseTarget(int button);
  // A trackbar moved: each head's imager gets gain (position × 4) and exposure, then the laser is
  // aimed again.
  void SetPositions(int gainPosition, int exposurePosition);
  // A spot of WM_USER+22 (wParam 1) or WM_USER+23: the head it names (1 or 2, and one the unit
  // has), else 0 and nothing kept. A raw shot shows the head's indicator and, with the sound
  // checked, plays the loaded shot sound.
  int OnSpot(const SimShotSlot& record, bool imagerReport, bool playSound);
  // WM_USER+22: only wParam 1 (the raw shot record, copied out of its slot) is a spot; the
  // announcement (0) and the evaluated shot (2) are ignored. The head, or 0.
  int OnShotMessage(std::uintptr_t wParam, const SimShotSlot* record, bool playSound);
  // Timer 5: bit 0 head 1's box, bit 1 head 2's to redraw (a spot cleared); indicators hidden.
  unsigned OnTimer();
  ExposureBoxDrawing Draw(int head, int width, int height) const;
  // Destruction: reports unwanted, the saved event window back, the lasers off, the override
  // and the environment back. Once only; Begin undone.
  void End();
  bool Begun() const { return m_begun; }
  // The engine's answer to loading "ShotSoundFile", and how many detections played it.
  std::uint16_t SoundLoadAnswer() const { return m_soundLoad; }
  int SoundsPlayed() const { return m_soundsPlayed; }

 private:
  CAppData& m_app;
  GraphView& m_view;
  ExposureClock& m_clock;
  CUserDetails* m_user;
  CGunDetails* m_gun;
  int m_heads = 1;
  int m_gain = 0, m_exposure = 0;
  int m_target = kExposureCentreTarget;
  ExposureSpot m_spots[2];
  void* m_savedEventWindow = nullptr;
  double m_savedOverride = 0;
  bool m_begun = false;
  std::uint16_t m_soundLoad = 0;
  int m_soundsPlayed = 0;

  void Aim();
  void SendEnvironment();
};
