// Fakes of the frame's ports that several test programs share: each test derives from them and
// overrides only what it records.
#pragma once
#include <string>
#include <vector>

#include "app/frame_core.h"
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

struct FakeGunMotion : GunMotionClient {
  std::vector<std::string>* calls;
  explicit FakeGunMotion(std::vector<std::string>* c) : calls(c) {}
  int StopRecording() override {
    calls->push_back("stop");
    return 0;
  }
  void Shutdown() override { calls->push_back("shutdown"); }
};
