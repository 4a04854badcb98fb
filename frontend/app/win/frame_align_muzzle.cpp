// The muzzle alignment dialog as the main frame runs it (FrameCore::OnAlignMuzzle around it): on
// the main view's engine binding, with the frame's shot gate, its gun-motion client and its
// projector window.
#include <cstring>

#include "app/win/main_frame.h"
#include "app/win/frame_muzzle_projector.h"
#include "data/gun_details.h"
#include "data/user_details.h"
#include "setup/win/align_muzzle_dlg.h"

namespace {

class FrameAlignMuzzlePort : public AlignMuzzleFrame {
 public:
  explicit FrameAlignMuzzlePort(CMainFrame& frame) : m_frame(frame) {}

  bool PassShotGate() override { return m_frame.EndPart().AcceptAlignmentShot(); }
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
  const CString user = CurrentUser() != nullptr ? CurrentUser()->name : CString();
  // The projector window, when there is one, shows the dialog's message and marks.
  FrameMuzzleProjector projector(m_projectorWindow);
  projector.Prepare();
  CAlignMuzzleDlg dialog(App(), MainView(), port, m_projectorWindow.Exists() ? &projector.Port() : nullptr, user,
                         gun.name);
  projector.DrawFrom(&dialog.Core());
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
