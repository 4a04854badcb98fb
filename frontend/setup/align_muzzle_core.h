// AlignMuzzleCore: the portable half of the muzzle alignment dialog (CAlignMuzzleDlg, win/). The
// unit's laser holds a point at the centre of the front wall; the shooter aims at it and fires.
// In the align phase a shot's spot calibrates the gun's muzzle offsets (VKCalibrateMuzzleEx); in
// the check phase each shot is measured against the point (VKAim) and drawn on the ring target
// and, with the projector shown, on the projected screen.
//
//   AlignMuzzleCore core(app, view, window, frame, projector);   // projector may be null
//   core.Begin(dialogWindow);        // WM_INITDIALOG
//   core.OnShotMessage(wParam, lParam)  // WM_USER+22
//   core.OnTimer(16);  core.CheckPhase();  core.AlignPhase();
//   core.Ok();  core.Cancel();  core.End();   // OK, Escape, WM_DESTROY
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/cstring.h"
#include "simulator/graph_view.h"
#include "simulator/sim_events.h"
#include "vkgraph.h"

class CAppData;

enum AlignMuzzleControls : int {
  kAlignMuzzleCheck = 10,       // to the check phase
  kAlignMuzzleAlignAgain = 11,  // back to the align phase
  kAlignMuzzlePicture = 1242,
  kAlignMuzzleTarget = 1244,
  kAlignMuzzleError = 1250,
  kAlignMuzzleInstruction = 1252,
};

// What the dialog's window shows and does for the core.
class AlignMuzzleWindow {
 public:
  virtual ~AlignMuzzleWindow() = default;
  virtual void StartTimer(unsigned id, unsigned milliseconds) = 0;
  virtual void StopTimer(unsigned id) = 0;
  // Message n of section "AlignMuzzle", and of the root section.
  virtual CString Text(int n) = 0;
  virtual CString RootText(int n) = 0;
  virtual void SetItemText(int id, const CString& text) = 0;
  virtual void EnableItem(int id, bool enabled) = 0;
  // Phase 0: the barrel picture shown, the ring target hidden; phase 1 the other way round.
  virtual void ShowPhase(int phase) = 0;
  virtual void AddHit(int x, int y) = 0;
  virtual void ClearHits() = 0;
  virtual void PostCommand(int id) = 0;
  virtual void Close(int result) = 0;
};

// The main frame as the dialog needs it: the shot gate and sound, and the gun-motion client.
class AlignMuzzleFrame {
 public:
  virtual ~AlignMuzzleFrame() = default;
  // A shot is about to be evaluated: true when the frame's gate (the minimum interval between
  // shots) lets it through; the frame then counts it.
  virtual bool PassShotGate() = 0;
  // The gun-motion client: a target launched (flags 1, the dialog as notify window), ended, and
  // the sensor zeroed after a calibration.
  virtual void TargetLaunched(unsigned flags, void* notifyWindow) = 0;
  virtual void TargetEnded() = 0;
  virtual void ZeroSensor() = 0;
};

// What the dialog draws on the projected screen, in projector pixels.
struct AlignMuzzleDrawStep {
  enum Kind { kDisc, kRing } kind = kDisc;
  int x = 0, y = 0;
  int diameter = 0;
  std::uint32_t colour = 0;  // 0xAARRGGBB
  std::uint32_t fill = 0;    // a ring's fill, 0 for none
};

// The projector window (none until the projector view is there).
class AlignMuzzleProjector {
 public:
  virtual ~AlignMuzzleProjector() = default;
  virtual bool Shown() = 0;
  // The text in the projector's message panel (arguments 5 and 0x300); empty clears it.
  virtual void ShowMessage(const CString& text, int a, int b) = 0;
  virtual void ClearText(int block) = 0;
  virtual void ResetView() = 0;
  // A point of the front wall (metres) in projector pixels; false when it is off the screen.
  virtual bool AngleToScreen(double x, double y, int& px, int& py) = 0;
  virtual void SetPaintCallback(bool installed) = 0;
  virtual void Repaint() = 0;
};

class AlignMuzzleCore {
 public:
  static constexpr unsigned kAimTimer = 16;
  static constexpr unsigned kAutoTimer = 17;
  static constexpr unsigned kAimAfterOpenMs = 500;
  static constexpr unsigned kAimAfterShotMs = 200;
  static constexpr unsigned kAutoMs = 3000;
  static constexpr int kNoMark = -10000;

  AlignMuzzleCore(CAppData& app, GraphView& view, AlignMuzzleWindow& window, AlignMuzzleFrame& frame,
                  AlignMuzzleProjector* projector);
  AlignMuzzleCore(const AlignMuzzleCore&) = delete;
  AlignMuzzleCore& operator=(const AlignMuzzleCore&) = delete;

  // The gun's earlier alignment (its 16 calibration bytes) and its muzzle adjustment.
  void LoadGun(const std::uint8_t* calibration, double x, double y);
  // A rifle plays RifleShotSoundFile, any other gun ShotSoundFile.
  void SetRifle(bool rifle) { m_rifle = rifle; }

  void Begin(void* dialog);
  void OnTimer(unsigned id);
  // WM_USER+22: wParam 0 announces a shot, 1 carries the raw record (copied out of its slot).
  void OnShotMessage(std::uintptr_t wParam, std::intptr_t lParam);
  void OnShot(const SimShotSlot& record);
  void CheckPhase();
  void AlignPhase();
  void Ok();
  void Cancel();
  void End();

  // What the paint callback draws now.
  std::vector<AlignMuzzleDrawStep> DrawSteps();

  int Phase() const { return m_phase; }
  const MuzzleCalibrationEx& Record() const { return m_record; }
  bool GunDataPresent() const { return m_gunData; }
  double OffsetX() const { return m_record.angle1; }
  double OffsetY() const { return m_record.angle2; }
  const SimTargetRecord& AimRecord() const { return m_aim; }
  int MarkX() const { return m_markX; }
  int MarkY() const { return m_markY; }

 private:
  CAppData& m_app;
  GraphView& m_view;
  AlignMuzzleWindow& m_window;
  AlignMuzzleFrame& m_frame;
  AlignMuzzleProjector* m_projector;
  MuzzleCalibrationEx m_record{};
  bool m_gunData = false;
  float m_openingOffsets[2] = {};
  unsigned m_projectorOption = 0;
  SimTargetRecord m_aim{};
  int m_phase = 0;
  void* m_savedEventWindow = nullptr;
  bool m_eventWindowTaken = false;
  float m_savedTilt = 0;
  bool m_projectorShown = false;
  int m_markX = kNoMark, m_markY = kNoMark;
  bool m_begun = false;
  bool m_rifle = false;

  std::uint16_t ShownLaserState() const;
  // stopMotion: the unit stops whatever it still moves first (the dialog opening); aiming again
  // within the dialog keeps the unit's state, on which its next shot depends.
  void Aim(unsigned delayMs, bool stopMotion = false);
  void SendAim();
  void Calibrate(const SimShotSlot& record);
  void Check(const SimShotSlot& record);
  void ProjectorMessage(int n);
  void ShowProjectorInstruction(int n);
};
