// The muzzle alignment dialog as the main frame runs it (FrameCore::OnAlignMuzzle around it): on
// the main view's engine binding, with the frame's shot gate and its gun-motion client. The
// projector side waits for the projector view.
#include <cstring>
#include <mutex>

#include "app/win/main_frame.h"
#include "data/gun_details.h"
#include "data/user_details.h"
#include "setup/win/align_muzzle_dlg.h"

namespace {

class FrameAlignMuzzlePort : public AlignMuzzleFrame {
 public:
  explicit FrameAlignMuzzlePort(CMainFrame& frame) : m_frame(frame) {}

  bool PassShotGate() override {
    std::lock_guard<std::mutex> lock(m_frame.run.shotLock);
    if (!m_frame.ShotIntervalOK(1)) return false;
    ++m_frame.run.shotsHeard;
    return true;
  }
  void TargetLaunched(unsigned flags, void* notifyWindow) override {
    if (CRovAzovezClient* client = m_frame.GunMotionLinkOfFrame().Client())
      client->TargetLaunched(false, flags, reinterpret_cast<std::intptr_t>(notifyWindow));
  }
  void TargetEnded() override {
    if (CRovAzovezClient* client = m_frame.GunMotionLinkOfFrame().Client()) client->TargetEnded();
  }
  void ZeroSensor() override {
    if (CRovAzovezClient* client = m_frame.GunMotionLinkOfFrame().Client()) client->ZeroSensor();
  }

 private:
  CMainFrame& m_frame;
};

}  // namespace

MuzzleAlignmentAnswer CMainFrame::RunAlignMuzzle(CGunDetails& gun, bool) {
  FrameAlignMuzzlePort port(*this);
  const CString user = currentUser != nullptr ? currentUser->name : CString();
  CAlignMuzzleDlg dialog(App(), MainView(), port, nullptr, user, gun.name);
  dialog.Core().LoadGun(gun.muzzleAligned ? gun.muzzleCalibration : nullptr, gun.muzzleAdjustment[0],
                        gun.muzzleAdjustment[1]);
  dialog.Core().SetRifle(gun.GunType == gun::kRifle);
  MuzzleAlignmentAnswer answer;
  answer.result = static_cast<int>(dialog.DoModal(m_hWnd));
  if (answer.result != 1) return answer;
  const MuzzleCalibrationEx& record = dialog.Core().Record();
  answer.x = record.angle1;
  answer.y = record.angle2;
  std::memcpy(answer.alignment, &record, sizeof answer.alignment);
  return answer;
}
