// The window effects of the frame's session control (SessionWindowPort) on CMainFrame's windows:
// the main form's button and lists, the status bar, the side panel's sections and the score card,
// the view splitter and the 3D views, the timers and the session commands' states; and a squad's
// windows (SquadWindowPort): the exercise form, and the squad shooters window, whose anchor-points command
// comes back here (SquadShootersCommands).
#pragma once
#include <windows.h>

#include "app/frame_session.h"
#include "app/frame_session_squad.h"
#include "sessions/win/squad_shooters_window.h"

class CMainFrame;

class FrameSessionWindow : public SessionWindowPort, public SquadWindowPort, public SquadShootersCommands {
 public:
  explicit FrameSessionWindow(CMainFrame& frame) : m_frame(frame) {}

  bool IsSimulatorReady(bool showMessage) override;
  void RelayoutWithSidePanel() override;
  void ShowMainFormPanel() override;
  void ShowSessionPanel(WindowHandle panel) override;
  void OpenTargetPractice(bool formPane) override;
  void HideExerciseForm() override;
  void SetStartButtonText(int message) override;
  void SetExerciseButtonText(int message) override;
  void SetPaneText(int pane, int message) override;
  void SetMainViewStatus(int message) override;
  void ClearViewStatusTexts() override;
  void SelectTargetListEntry(int index) override;
  void ShowLayoutOnForm() override;
  void SetProgressLamps(unsigned colour) override;
  void ShowMainViewOnly() override;
  void ShowBothViews() override;
  void RefreshViewLayout() override;
  void ArrangeViews() override;
  void SetCameraToStand() override;
  void ResetMainView() override;
  void SetFrontView() override;
  void ResetTitle() override;
  void SimStop(int code) override;
  void ReloadShotSound(bool duck) override;
  void ShowRoomLayoutHint(bool show) override;
  void AllowRoomAnchorButton(bool allowed) override;
  void EnableAngleControls(bool enable) override;
  void EnableCommands(const std::vector<unsigned>& ids, bool enable) override;
  void StartTimer(int id, int milliseconds) override;
  void KillTimer(int id) override;
  void ShowPanelNotice(int message, int kind) override;
  void SetSectionState(int section, int state) override;
  void SetSectionButtons(int section, unsigned buttons) override;
  void ExpandSection(int section) override;
  int ExpandedSection() override;
  bool IsSidePanelHidden() override;
  bool HasConfigurationSection() override;
  void SetSidePanelSplit(int position) override;
  void ClearSquadWindow() override;
  bool HasScoreCard() override;
  void ScoreCardShowTarget(int target) override;
  void ScoreCardShowLayout(const CTargetRound* order) override;
  void ClearShotGroupText() override;
  bool ProjectorWindowExists() override;
  void ShowRestoredLayout() override;
  void ShowWarningBox(const CString& text) override;
  void ShowInformationBox(const CString& text) override;
  void AimHeadLaser(int head, double offset) override;
  void ArmShotDetection(int head, int mode) override;
  // The gun-motion client has a connection to the hub with at least one sensor.
  bool IsGunMotionConnected() override;
  WindowHandle FrameWindow() override;
  WindowHandle MainFormWindow() override;
  WindowHandle SidePanelContainer() override;
  void ShowTargetDistances(double first, double second) override;
  int GetTargetListSelection() override;
  std::intptr_t GetTargetListItemData(int index) override;
  void FillTargetList() override;
  bool GetScoreString(int groupSize, CString& marks) override;
  void SendPanelNotification(WindowHandle panel, int code, int value) override;
  void SetTitle(const CString& title) override;

  // ---- SquadWindowPort ----
  void SetSquadInWindow(CActiveSquad* squad) override;
  void ShowSquadScores(CActiveSquad* squad) override;
  void SelectSquadShooter(CUserDetails* shooter, int target) override;
  void ClearSquadSelection() override;
  WindowHandle ExerciseFormWindow() override;
  void ExerciseSetPlanMode(bool plan) override;
  void ExerciseSetShooter(CUserDetails* shooter, CGunDetails* gun) override;
  void ExerciseSetShotNumber(int number) override;
  void ExerciseSetItemText(int item, const CString& text) override;
  void ExerciseShowDistances(double first, double second) override;
  void ExerciseSelectTargetItem(int index) override;
  void ExerciseFillStandCombo() override;
  void ExerciseSelectStation(int station) override;
  // The results per target (346) of a squad on a layout that keeps them.
  void ShowSquadResults(int dialogTemplate) override;
  void ShowFirstViewPane() override;

  // ---- SquadShootersCommands ----
  void AnchorPointsAndRunTarget() override;
  // A section is being expanded by the program (ExpandSection), not by the user.
  bool ExpandingSection() const { return m_expanding; }

 private:
  CMainFrame& m_frame;
  bool m_expanding = false;
  CString Text(int message) const;
};
