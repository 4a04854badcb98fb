// GunMotionLink: the frame's gun-motion client port over CRovAzovezClient. The step after the
// window's first display creates the client; the window thread runs every operation, the engine's
// thread marks shots, so the client pointer changes only under the link's lock.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "app/frame_gun_motion.h"
#include "gunmotion/rovazovez_client.h"

class GunMotionLink : public GunMotionClient {
 public:
  struct Ports {
    RovAzovezOwner* owner = nullptr;
    HubLauncher* launcher = nullptr;
    RecordingClock* clock = nullptr;
    FileSystem* files = nullptr;
    // The name the front-end registers under (the computer's name and the unit's serial number).
    std::function<CString()> deviceName;
    uint16_t hubPort = CRovAzovezClient::kHubPort;
    CRovAzovezClient::Timing timing;
  };
  GunMotionLink(CAppData& app, const Ports& ports);
  ~GunMotionLink() override;
  GunMotionLink(const GunMotionLink&) = delete;
  GunMotionLink& operator=(const GunMotionLink&) = delete;

  // The client itself (null before Create and after Shutdown); window thread.
  CRovAzovezClient* Client() { return client_.get(); }

  bool Exists() override;
  void Create(const CString& hubName) override;
  int StartHub() override;
  void SetHubAddress() override;
  CString HubName() override;
  int Connect() override;
  int StopRecording() override;
  void Shutdown() override;
  void TargetLaunched(bool suppress, unsigned flags) override;
  void TargetEnded() override;
  void MarkLaunch(int seconds) override;
  void CaptureReferenceAttitude() override;
  void TrimRecording() override;
  void MarkShotSample() override;
  bool IsRecording() override;
  void LabelRecording(int target, const CString& name) override;
  bool ExportRecording(const std::vector<RovAzovezShotRecord>& shots) override;
  std::unique_ptr<CRovAzovezRecording> DetachRecording() override;
  bool CurrentAim(double* horizontal, double* vertical) override;
  bool SetRealtime(bool on) override;
  bool IsConnected() override;
  int SensorCount() override;
  unsigned SensorTypes() override;
  void JoinEndedConnection() override;
  void SetSensorOrientation(int orientation) override;

 private:
  CAppData& app_;
  Ports ports_;
  std::mutex mutex_;  // client_ is replaced under it
  std::unique_ptr<CRovAzovezClient> client_;
};
