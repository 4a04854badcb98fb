// The frame's gun-motion part: what the hub's client posts (the connection's state in the side
// panel, a trigger pull), the trace of a target's recording after it ended (timer 44) and on the
// projector, the labels of the recordings and the sensor's orientation. It owns the last target's
// recording unless the side panel's gun-motion view listed it; the frame reaches it through
// FrameCore::GunMotionPart(), and it reaches the rest of the frame through GunMotionFrame.
//
//   part.ShowGunMotionTrace();          // timer 44: exported, listed by the view, drawn
//   part.OnRovAzovezReplayTime(1500);   // the view's slider moves the trace shown
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gunmotion/rovazovez_recording.h"
#include "platform/core/cstring.h"

class CAppData;
class ProjectorWindowPort;
class RecordingOnProjector;
class SessionWindowPort;
class TargetPanesPort;
struct ShotInfo;

// The gun-motion hub's client (CMainFrame's adapter runs CRovAzovezClient). Nothing exists until
// the step after the window's first display creates it; the frame asks Exists before any other call.
class GunMotionClient {
 public:
  virtual ~GunMotionClient() = default;
  virtual bool Exists() = 0;
  // The client for the unit (its serial number read by the adapter) under the hub name text.
  virtual void Create(const CString& hubName) = 0;
  // "VKMotion.exe" started hidden: 0, else -1.
  virtual int StartHub() = 0;
  // 127.0.0.1, the hub's port.
  virtual void SetHubAddress() = 0;
  virtual CString HubName() = 0;
  // The connection thread started (it retries while the hub starts): 0, else -1.
  virtual int Connect() = 0;
  // Stored samples of the target.
  virtual int StopRecording() = 0;
  // Tells the hub "shutdown" and deletes the client.
  virtual void Shutdown() = 0;
  // Without suppress the hub hears "targetlaunched"; a new recording starts either way.
  virtual void TargetLaunched(bool suppress, unsigned flags) = 0;
  virtual void TargetEnded() = 0;
  // The release: the store sized for the flight (whole seconds), the reference attitude taken
  // and the recording cut to its latest frames.
  virtual void MarkLaunch(int seconds) = 0;
  virtual void CaptureReferenceAttitude() = 0;
  virtual void TrimRecording() = 0;
  // A registered shot; called on the engine's thread.
  virtual void MarkShotSample() = 0;
  virtual bool IsRecording() = 0;
  // The recording is labelled with the target that ended.
  virtual void LabelRecording(int target, const CString& name) = 0;
  // "rovazovez.dat" in the data folder from the target's messages and its shots.
  virtual bool ExportRecording(const std::vector<RovAzovezShotRecord>& shots) = 0;
  // The recording, now the caller's (null when none).
  virtual std::unique_ptr<CRovAzovezRecording> DetachRecording() = 0;
  // The aim for automatic shots (radians), once the sensor was zeroed and moved since.
  virtual bool CurrentAim(double* horizontal, double* vertical) = 0;
  virtual bool SetRealtime(bool on) = 0;
  virtual bool IsConnected() = 0;
  virtual int SensorCount() = 0;
  virtual unsigned SensorTypes() = 0;
  // The thread of a connection that ended is joined.
  virtual void JoinEndedConnection() = 0;
  // The setting RovAzovezSensorOrientation changed: the client reads attitude messages by it from
  // the next one on.
  virtual void SetSensorOrientation(int orientation) = 0;
};

// The gun-motion view of the side panel (section 7). Window thread only.
class GunMotionViewPort {
 public:
  virtual ~GunMotionViewPort() = default;
  // The hub's sensor list (count negative: no answer, or the connection ended).
  virtual void ShowConnectionState(int count, int types) = 0;
  // The view lists the recording and owns it from now on; a recording it could not list comes
  // back (null when it was taken).
  virtual std::unique_ptr<CRovAzovezRecording> SetRecording(std::unique_ptr<CRovAzovezRecording> recording) = 0;
  // Every listed recording is deleted.
  virtual void ClearRecordings() = 0;
  virtual void LayoutOrientationButtons() = 0;
};

// What the gun-motion settings dialog answered: 1 (OK) with the chosen orientation, or 2.
struct GunMotionSettingsAnswer {
  int result = 2;
  int value = 0;
};

// What the gun-motion part asks of the rest of the frame; FrameCore implements it.
class GunMotionFrame {
 public:
  virtual ~GunMotionFrame() = default;
  // A session's targets run: the trigger unit's pull is then an automatic shot.
  virtual bool SessionTargetsRun() = 0;
  virtual void FireAutoShot() = 0;
  // The current target's shots so far (read under the shot lock), and the shot the view (0 main,
  // 1 second) showed for it; false for none.
  virtual int TargetShotsFired() = 0;
  virtual bool GetViewShotInfo(int view, ShotInfo& info) const = 0;
  virtual int GetTargetViewAngle() = 0;
  // The current target's number, and its name (empty without a record).
  virtual int CurrentTargetLabel(CString& name) = 0;
  // The projector's pane: the trace is handed to its view there, which first takes the main pane
  // when it is hidden.
  virtual TargetPanesPort& TargetPanes() const = 0;
  virtual void ShowProjectorInMainPane() = 0;
  // The projector window, whose view shows the trace too.
  virtual ProjectorWindowPort& ProjectorWindow() = 0;
  // show runs with another target of the layout prepared in the current target's place (its
  // station and traps), the current target prepared again after it.
  virtual void ShowForTarget(int target, const std::function<void()>& show) = 0;
  // The notification bar's text, a root message.
  virtual void ShowNotification(const CString& text, const CString& link, int value1, int value2, int kind) = 0;
  virtual CString RootMessage(int n, const std::vector<CString>& items) = 0;
  virtual void PostToFrame(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

class FrameGunMotion {
 public:
  // view null: no side panel (a frame without windows), so the part keeps each last recording.
  FrameGunMotion(CAppData& app, GunMotionFrame& frame, GunMotionClient& client, GunMotionViewPort* view,
                 SessionWindowPort& sessionWindow);
  ~FrameGunMotion();
  FrameGunMotion(const FrameGunMotion&) = delete;
  FrameGunMotion& operator=(const FrameGunMotion&) = delete;

  // The last target's gun-motion recording, kept here when no view lists it (the gun-motion view
  // keeps the earlier ones with "Gun-motion view and its settings").
  const CRovAzovezRecording* KeptRecording() const { return m_gunMotionRecording.get(); }
  // The recording the projector shows (the view's or the kept one).
  const CRovAzovezRecording* ShownRecording() const { return m_shownGunMotionRecording; }
  // The side panel's view, which owns the recordings it lists (null: none).
  GunMotionViewPort* View() const { return m_view; }

  // "ZEB.VK2.RovAzovezData" from the gun-motion client (wParam 1 the connection ended, 2 its
  // sensor list, 3 the trigger pulled).
  void OnGunMotionData(int wParam);
  void OnRovAzovezConnection(int state, int value);
  // Timer 44: the target's gun-motion trace stopped, written to "rovazovez.dat" and marked.
  void ShowGunMotionTrace();
  // The recording aligned with the target's shots and drawn by the projector view in the main
  // pane (taking it when hidden) and by the projector window's; show draws it in strong colours.
  void ShowRovAzovezResult(CRovAzovezRecording* recording, bool show, int timeMs);
  // The gun-motion view's slider: the trace shown moved to the time, drawn from the traps and
  // station of the target it was recorded on.
  void OnRovAzovezReplayTime(int timeMs);
  // A session's start: the projector's trace goes, then the view's recordings.
  void ClearGunMotionRecordings();
  // The one way the sensor's orientation changes (the settings command, the gun-motion view's
  // buttons): the setting RovAzovezSensorOrientation, and the running client with it.
  void ChangeSensorOrientation(int orientation);
  // The view's orientation buttons laid out again (after the settings dialog).
  void LayoutOrientationButtons();
  // A target ended: the gun-motion recording, while one runs, is labelled with it.
  void LabelGunMotionRecording();
  bool SetRovAzovezRealtime(bool on);

 private:
  // The shots the two views kept, in view order.
  std::vector<RovAzovezShotRecord> ViewShots() const;
  void DropProjectorTrace();

  CAppData& m_app;
  GunMotionFrame& m_frame;
  GunMotionClient& m_client;
  GunMotionViewPort* const m_view;
  SessionWindowPort& m_sessionWindow;
  std::unique_ptr<CRovAzovezRecording> m_gunMotionRecording;
  // The shown recording's trace as the projector views read it.
  std::unique_ptr<RecordingOnProjector> m_projectorTrace;
  CRovAzovezRecording* m_shownGunMotionRecording = nullptr;
};
