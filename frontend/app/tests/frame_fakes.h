// Fakes of the frame's ports that several test programs share: each test derives from them and
// overrides only what it records.
#pragma once
#include <utility>
#include <string>
#include <vector>

#include "app/frame_core.h"
#include "app/frame_window_ops.h"
#include "app/target_panes.h"
#include "sessions/shooting_session.h"

// Views on an open unit that accept every world and do nothing else.
struct QuietViews : FrameViewsPort {
  int OpenSimulator(int) override { return 0; }
  bool IsSimulatorOpen() override { return true; }
  void GetSetup() override {}
  int SaveCalibrationImage(bool) override { return 1; }
  void ExerciseServos(int, int) override {}
  int ReadCalibration() override { return 0; }
  int SetEnvironment(View, CGunDetails*, double) override { return 0; }
  int SetV3Environment(int) override { return 0; }
  int ReadSimulatorCalibration() override { return 0; }
  bool LoadWorld(const CString&, int) override { return true; }
  void Render(View, int) override {}
  void SetSceneTime() override {}
  void SetStandView(View) override {}
  void SetTitleText(View, unsigned, unsigned) override {}
  bool EvaluateLastShot(View, unsigned, float*) override { return false; }
  void Look(View, const float*) override {}
  void ClearDisplayObjects() override {}
  void StartAimView() override {}
  void ParkLasers() override {}
  void StopSimulatorAndClose(int) override {}
};

// A session that answers ConfirmChange as told and counts its score uploads.
struct RefusingSession : CShootingSession {
  bool answer = false;
  int uploads = 0;
  bool ConfirmChange() override { return answer; }
  void UploadScore() override { ++uploads; }
};

// A recording's creation time: always the same.
struct FixedRecordingClock : RecordingClock {
  RecordingTime LocalNow() override { return RecordingTime{2026, 3, 1, 2, 10, 30, 0, 0}; }
};

// The gun-motion client: every call recorded; exists once created (or when the test says so).
struct FakeGunMotion : GunMotionClient {
  std::vector<std::string> calls;
  bool exists = false;
  bool recording = false;
  bool connected = false;
  int sensors = 0;
  unsigned types = 0;
  int stored = 0;
  bool aim = false;
  double aimH = 0, aimV = 0;
  std::vector<RovAzovezShotRecord> exported;
  bool Exists() override { return exists; }
  void Create(const CString& hubName) override {
    calls.push_back("create " + hubName.ToUtf8());
    exists = true;
  }
  int hubStart = 0;  // what starting the hub program answers
  int StartHub() override {
    calls.push_back("startHub");
    return hubStart;
  }
  void SetHubAddress() override { calls.push_back("address"); }
  CString HubName() override { return L"hub"; }
  int Connect() override {
    calls.push_back("connect");
    return 0;
  }
  int StopRecording() override {
    calls.push_back("stop");
    recording = false;
    return stored;
  }
  void Shutdown() override {
    calls.push_back("shutdown");
    exists = false;
  }
  void TargetLaunched(bool suppress, unsigned flags) override {
    calls.push_back(std::string(suppress ? "launched suppress " : "launched ") + std::to_string(flags));
    recording = true;
  }
  void TargetEnded() override { calls.push_back("ended"); }
  void MarkLaunch(int seconds) override { calls.push_back("markLaunch " + std::to_string(seconds)); }
  void CaptureReferenceAttitude() override { calls.push_back("reference"); }
  void TrimRecording() override { calls.push_back("trim"); }
  void MarkShotSample() override { calls.push_back("shotSample"); }
  bool IsRecording() override { return recording; }
  void LabelRecording(int target, const CString& name) override {
    calls.push_back("label " + std::to_string(target) + " " + name.ToUtf8());
  }
  bool ExportRecording(const std::vector<RovAzovezShotRecord>& shots) override {
    calls.push_back("export " + std::to_string(shots.size()));
    exported = shots;
    return true;
  }
  std::unique_ptr<CRovAzovezRecording> detached;  // handed over once
  std::unique_ptr<CRovAzovezRecording> DetachRecording() override {
    calls.push_back("detach");
    return std::move(detached);
  }
  bool CurrentAim(double* h, double* v) override {
    *h = aimH;
    *v = aimV;
    return aim;
  }
  bool SetRealtime(bool on) override {
    calls.push_back(on ? "realtime 1" : "realtime 0");
    return connected;
  }
  bool IsConnected() override { return connected; }
  int SensorCount() override { return sensors; }
  unsigned SensorTypes() override { return types; }
  void JoinEndedConnection() override { calls.push_back("join"); }
  void SetSensorOrientation(int orientation) override { calls.push_back("orientation " + std::to_string(orientation)); }
  bool Called(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }
};

// The frame's panes, views and status bar, each call recorded.
struct FakePanes : FramePanesPort {
  std::vector<std::string> calls;
  bool formWindow = true;
  bool rifle = false;
  FrameNotice notice;
  bool FormPaneHoldsWindow() override { return formWindow; }
  void SendNotice(const FrameNotice& n) override {
    notice = n;
    calls.push_back("notice");
  }
  void SetFormPaneHeight(int height) override { calls.push_back("form " + std::to_string(height)); }
  void SetPaneText(int pane, const CString& text) override {
    calls.push_back("pane " + std::to_string(pane) + " " + text.ToUtf8());
  }
  void SetPaneMessage(int pane, unsigned message) override {
    calls.push_back("pane " + std::to_string(pane) + " #" + std::to_string(message));
  }
  void SetViewFonts(int height) override { calls.push_back("fonts " + std::to_string(height)); }
  void DeleteSceneObjects(int id) override { calls.push_back("delete " + std::to_string(id)); }
  void ShowScene(int scene) override { calls.push_back("scene " + std::to_string(scene)); }
  void RepaintSideViews() override { calls.push_back("repaint"); }
  void CameraToStand(int stand, int target) override {
    calls.push_back("camera " + std::to_string(stand) + " " + std::to_string(target));
  }
  void PlaceShooter(int stand, int target, double eye) override {
    calls.push_back("shooter " + std::to_string(stand) + " " + std::to_string(target) + " " + std::to_string(eye));
  }
  void StopSimulator() override { calls.push_back("simstop"); }
  bool RifleSimulationExists() override { return rifle; }
  void RepaintRifleTargetPlate() override { calls.push_back("plate"); }
  void ClearProjectorBlankScreen() override { calls.push_back("unblank"); }
};

// The session window of a frame without windows (tests of other parts): nothing is shown.
struct QuietSessionWindow : SessionWindowPort {
  bool IsSimulatorReady(bool) override { return false; }
  void RelayoutWithSidePanel() override {}
  void ShowMainFormPanel() override {}
  void ShowSessionPanel(WindowHandle) override {}
  void OpenTargetPractice(bool) override {}  // the practice's windows are not part of these tests
  void HideExerciseForm() override {}
  void SetStartButtonText(int) override {}
  void SetExerciseButtonText(int) override {}
  void SetPaneText(int, int) override {}
  void SetMainViewStatus(int) override {}
  void ClearViewStatusTexts() override {}
  void SelectTargetListEntry(int) override {}
  void ShowLayoutOnForm() override {}
  void SetProgressLamps(unsigned) override {}
  void ShowMainViewOnly() override {}
  void ShowBothViews() override {}
  void RefreshViewLayout() override {}
  void ArrangeViews() override {}
  void SetCameraToStand() override {}
  void ResetMainView() override {}
  void SetFrontView() override {}
  void ResetTitle() override {}
  void SimStop(int) override {}
  void ReloadShotSound(bool) override {}
  void ShowRoomLayoutHint(bool) override {}
  void EnableAngleControls(bool) override {}
  void EnableCommands(const std::vector<unsigned>&, bool) override {}
  void StartTimer(int, int) override {}
  void KillTimer(int) override {}
  void ShowPanelNotice(int, int) override {}
  void SetSectionState(int, int) override {}
  // The side panel's sections, the one thing kept.
  std::vector<std::string> sections;
  void SetSectionButtons(int section, unsigned buttons) override {
    sections.push_back("buttons " + std::to_string(section) + " " + std::to_string(buttons));
  }
  void ExpandSection(int section) override { sections.push_back("expand " + std::to_string(section)); }
  int ExpandedSection() override { return -1; }
  bool IsSidePanelHidden() override { return false; }
  bool HasConfigurationSection() override { return false; }
  void SetSidePanelSplit(int) override {}
  void ClearSquadWindow() override {}
  bool HasScoreCard() override { return false; }
  void ScoreCardShowTarget(int) override {}
  void ScoreCardShowLayout(const CTargetRound*) override {}
  void ClearShotGroupText() override {}
  bool ProjectorWindowExists() override { return false; }
  void ShowRestoredLayout() override {}
  void ShowWarningBox(const CString&) override {}
  void ShowInformationBox(const CString&) override {}
  void AimHeadLaser(int, double) override {}
  void ArmShotDetection(int head, int mode) override { detections.push_back({head, mode}); }
  std::vector<std::pair<int, int>> detections;  // (head, on) as armed
  bool IsGunMotionConnected() override { return false; }
  WindowHandle FrameWindow() override { return nullptr; }
  WindowHandle MainFormWindow() override { return nullptr; }
  WindowHandle SidePanelContainer() override { return nullptr; }
  void ShowTargetDistances(double, double) override {}
  int GetTargetListSelection() override { return -1; }
  std::intptr_t GetTargetListItemData(int) override { return 0; }
  void FillTargetList() override {}  // no target list: the frame has no windows
  // The score card's marks a test gives (none: no card), and the group size last asked.
  CString scoreMarks;
  int scoreGroupSize = -1;
  bool GetScoreString(int groupSize, CString& marks) override {
    scoreGroupSize = groupSize;
    if (scoreMarks.IsEmpty()) return false;
    marks = scoreMarks;
    return true;
  }
  void SendPanelNotification(WindowHandle, int, int) override {}
  void SetTitle(const CString&) override {}
};
