#include "app/frame_projector.h"

#include "app/frame_core.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "projector/projector_panel.h"

double FrameProjectorPort::EyeHeight() {
  return m_frame.currentUser != nullptr ? m_frame.currentUser->GetEyeHeight(false) : m_frame.App().ShooterHeight;
}

int FrameProjectorPort::CurrentTarget() { return m_frame.cycle.currentTarget; }
int FrameProjectorPort::TrapA() { return m_frame.cycle.trapA; }
int FrameProjectorPort::TrapB() { return m_frame.cycle.trapB; }

int FrameProjectorPort::ClayType(int trap) {
  const LayoutTrap* record = m_frame.layout.GetTrap(trap);
  // A rabbit trap rolls a round clay.
  return record != nullptr && record->kind == layout::kRabbitTrap ? 2 : 1;
}

const LayoutStand* FrameProjectorPort::Stand() {
  const LayoutStand* stand = m_frame.layout.GetTargetStand(m_frame.cycle.currentTarget);
  return stand != nullptr ? stand : m_frame.layout.GetStand(m_frame.cycle.currentStation);
}

bool FrameProjectorPort::CurrentStation(double position[3]) {
  const LayoutStand* stand = Stand();
  if (stand == nullptr) return false;
  position[0] = stand->x;
  position[1] = stand->y;
  position[2] = stand->z;
  return true;
}

double FrameProjectorPort::StationHeading() {
  const LayoutStand* stand = Stand();
  return stand != nullptr ? stand->direction : 0.0;
}

std::uint16_t FrameProjectorPort::Project(int trap, ProjectRecord& record) {
  return m_frame.Views().Project(trap, record);
}

void FrameProjectorPort::DisplayOffsets(float& horizontal, float& wall) {
  m_frame.Views().DisplayOffsets(horizontal, wall);
}

float FrameProjectorPort::SlotDuration(int slot) { return m_frame.Views().FlightTime(slot); }

int FrameProjectorPort::ProjectionMode() { return m_frame.layout.GetProjectionValue(0); }

bool FrameProjectorPort::SimulatorOpen() { return m_frame.simulatorOpen; }

int FrameProjectorPort::CountTraps() { return m_frame.layout.GetTrapCount(); }

bool FrameProjectorPort::TrapPosition(int index, double position[3]) {
  const LayoutTrap* trap = m_frame.layout.GetTrap(index + 1);
  if (trap == nullptr) return false;
  position[0] = trap->x;
  position[1] = trap->y;
  position[2] = trap->z;
  return true;
}

int FrameProjectorPort::CountPanels() { return m_frame.layout.CountDrawItems(); }

const ProjectorPanel* FrameProjectorPort::Panel(int index) {
  return dynamic_cast<const ProjectorPanel*>(m_frame.layout.GetDrawItem(index));
}
