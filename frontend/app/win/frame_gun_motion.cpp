#include "app/win/frame_gun_motion.h"

#include "app/win/main_frame.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "net/hub_socket.h"

namespace {
constexpr UINT kDeviceNameMessage = 495;
}  // namespace

FrameGunMotion::FrameGunMotion(CMainFrame& frame)
    : GunMotionLink(frame.App(), MakePorts()), m_frame(frame), m_launcher(frame.App().installFolder) {}

GunMotionLink::Ports FrameGunMotion::MakePorts() {
  Ports ports;
  ports.owner = &m_poster;
  ports.launcher = &m_launcher;
  ports.clock = &m_clock;
  ports.files = &m_files;
  ports.deviceName = [this] {
    RootMessageSection.SetStringItem(1, CString::FromUtf8(hubnet::ComputerName()).GetString());
    RootMessageSection.SetLongItem(2, static_cast<long>(m_frame.SimulatorBinding().GetUnitSerialNumber()));
    return RootMessageSection.GetTextWithItems(kDeviceNameMessage);
  };
  return ports;
}
