// The main window's rifle simulation on Windows: "Trajex.DLL" beside the program through the
// system's loader, its failure boxes through the box seam, the tick count, and what a rifle shot
// reads of the frame (the main view's target and launch wind, the current shooter and gun); the
// rifle session's engine and score card (the simulator view's target display, aim and loaded
// sound), the target plate view and the rifle panel in the frame's panes, and the rifle target
// dialog.
#pragma once
#include <atomic>
#include <functional>
#include <memory>

#include "app/frame_session_rifle.h"
#include "modes/rifle_simulation.h"
#include "modes/target_precision.h"
#include "modes/win/rifle_win.h"
#include "platform/win/frame.h"
#include "platform/win/splitter.h"

class CAppData;
class CMainFormView;
class CRiflePanelView;
class CScoreCardView;
class CTargetPlateView;
class FrameCore;
class FrameProjectorWindow;
class FrameViews;

// The main window's windows the rifle session shows in.
struct RifleWindows {
  CFrameWindowImplBase<>& frame;
  CSplitterWindow& viewSplitter;
  CHorSplitterWindow& formSplitter;
  CMainFormView& mainForm;
  FrameViews& views;
  CScoreCardView& scoreCard;
  CRiflePanelView& riflePanel;
  CTargetPlateView& targetPlate;
  FrameProjectorWindow& projector;
};

class FrameRifle : public RifleShotSource,
                   public RifleTargetTracker,
                   public RifleWindowPort,
                   public RifleTargetDialogPort,
                   public PrecisionEngine {
 public:
  // closeAuxiliaryViews: the frame's one way back to its own views.
  FrameRifle(CAppData& app, FrameCore& frame, std::function<void()> closeAuxiliaryViews, const RifleWindows& windows);
  ~FrameRifle() override;

  // Made and bound at the window's creation; true when the library is ready. The frame holds this
  // object from its construction: before Create and after Destroy the rifle session's windows,
  // engine, dialog and shots stand in doing nothing (no aim, the dialog cancelled, no wind).
  bool Create();
  // The window's destruction: the shooter's eye height given back, the library closed.
  void Destroy();
  CRifleSimulation* Simulation() override { return m_simulation.get(); }
  bool Bound() const { return m_simulation != nullptr && m_simulation->IsReady(); }

  RifleTargetTracker* EngineView() override { return this; }
  const LaunchRecord* WindSource() override;
  const CUserDetails* CurrentShooter() override;
  const CGunDetails* CurrentGun() override;
  int TargetPosition(int trap, float time, float position[3]) override;

  void ShowTargetDisplay(const RifleTargetDisplay& display) override;
  int Aim(AimRequest& request) override;
  void LoadRifleSound(const CString& file) override;
  // The engine's thread calls it: the sound loaded last is kept apart for it.
  void PlayLoadedSound() override;
  void AddRingScores(const CString& marks, bool newLine, int style, void* group) override;
  void ShowRifleWindows(CRifleShootingSession* session) override;
  // Through the frame's one way back from its other views, which closes the plate.
  void HideRifleWindows() override;
  // The plate and the rifle panel out of their panes, the main view and form back in them.
  void ClosePlate();
  // The plate or the rifle panel holds a pane of the frame.
  bool PlateInPanes();
  void RiflePanel(RiflePanelStage stage) override;
  WindowHandle RiflePanelWindow() override;
  void PlateText(const CString& text, bool alert) override;
  void RepaintPlate() override;
  void PlateCountdown(int number) override;
  // The projector views (win/frame_rifle_projector.cpp).
  bool PlateShown() override;
  void ProjectorSession(ProjectorRifleSession* session) override;
  void ProjectorMessage(const CString& text, int seconds, int style) override;
  void ProjectorAimPoint(const float* point) override;
  void ProjectorUnblank() override;
  // A view the group took after the session was attached (the projector window shown later)
  // gets it too.
  void ProjectorRedraw() override;
  bool HasProjector() override;
  bool Run(RifleTargetChoice& choice) override;
  // The precision controller's engine: the main view's projection and static target.
  std::uint16_t Project(ProjectRecord& record, int headOneTrap) override;
  int SimTarget(const SimTargetRecord& record) override;
  int HeadOneTrap() override;

 private:
  CAppData& m_app;
  FrameCore& m_frame;
  std::function<void()> m_closeAuxiliaryViews;
  RifleWindows m_windows;
  SystemTrajexLoader m_loader;
  SeamTrajexReporter m_reporter;
  TickRifleClock m_clock;
  std::unique_ptr<CRifleSimulation> m_simulation;
  std::atomic<uint32_t> m_loadedSound{0};
  ProjectorRifleSession* m_projectorSession = nullptr;  // attached to the projector views
  // Between Create and Destroy; read on the engine's thread too (the loaded sound).
  std::atomic<bool> m_made{false};
};
