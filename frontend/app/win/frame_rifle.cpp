#include "app/win/frame_rifle.h"

#include <windows.h>

#include "app/win/main_frame.h"

FrameRifle::FrameRifle(CAppData& app, CMainFrame& frame) : m_app(app), m_frame(frame) {}

FrameRifle::~FrameRifle() = default;

bool FrameRifle::Create() {
  m_simulation = std::make_unique<CRifleSimulation>(m_loader, m_reporter, m_app, m_clock);
  return m_simulation->Bind();
}

void FrameRifle::Destroy() {
  if (!m_simulation) return;
  m_simulation->AttachAimSource(nullptr);
  if (m_simulation->IsReady()) m_simulation->Entries().RFClose();
  m_simulation.reset();
}

const LaunchRecord* FrameRifle::WindSource() { return &m_frame.MainView().Launch(); }

const CUserDetails* FrameRifle::CurrentShooter() { return m_frame.currentUser; }

const CGunDetails* FrameRifle::CurrentGun() { return m_frame.currentGun; }

int FrameRifle::TargetPosition(int trap, float time, float position[3]) {
  ClayPositionRecordEx clay{};
  clay.size = sizeof clay;
  clay.position.time = time;
  clay.position.mode = 0;
  const int error = m_frame.MainView().Engine().GetClayPositionEx(static_cast<uint32_t>(trap), &clay);
  if (error == 0) {
    for (int i = 0; i < 3; ++i) position[i] = clay.position.position[i];
  }
  return error;
}
