/*
 * Answers the room plan panel's questions from the frame, the application settings and the main 3D
 * view, and passes its commands on to them. It stores no copies: values are looked up at the time
 * of the call, so a changed setting or layout shows at the next one.
 */
#include "app/win/frame_room_layout.h"

#include "app/frame_core.h"
#include "app/win/frame_views.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "modes/rifle_session.h"

namespace {

// The projected picture's rectangle when the settings give none (left and right edges).
constexpr double kRoomDefaultProjectionLeft = -1.0, kRoomDefaultProjectionRight = 1.3;
constexpr unsigned kRoomUseProjectionRect = 0x1;

}  // namespace

bool FrameRoomLayout::IsRifleTarget() { return m_frame.CycleState().targetKind == rifle::kRifleTargetKind; }

CString FrameRoomLayout::RootText(int number) { return RootMessageSection.GetText(static_cast<UINT>(number)); }

void FrameRoomLayout::GetProjectionEdges(double& left, double& right) {
  const CAppData& app = TheAppData;
  // The configured edges count only with the flag set and the right edge beyond the left.
  // Otherwise both defaults apply, never one of each: with the flag set, left 0.5 and right 0.2
  // give -1.0 and 1.3.
  const bool configured =
      (app.ProjDisplayOptions & kRoomUseProjectionRect) != 0 && app.ProjScreenRight > app.ProjScreenLeft;
  left = configured ? app.ProjScreenLeft : kRoomDefaultProjectionLeft;
  right = configured ? app.ProjScreenRight : kRoomDefaultProjectionRight;
}

void FrameRoomLayout::OpenProjectionProperties() { m_frame.SettingsPart().OnProjectionProperties(); }

const CWorldDefinition& FrameRoomLayout::Layout() { return m_frame.CurrentLayout(); }

double FrameRoomLayout::SimulatorToWall() { return TheAppData.SimulatorToWall; }

bool FrameRoomLayout::RunAnchorPoints() { return m_frame.OnAnchorPoints() != 0; }

bool FrameRoomLayout::IsSimulatorReady() {
  // The handle is tested first because this host exists before the main view's window does.
  return m_views.mainView.m_hWnd != nullptr && m_views.mainView.IsSimulatorReady(false);
}

std::uint16_t FrameRoomLayout::SimStop(int heads) { return m_views.mainView.SimStop(heads); }

std::uint16_t FrameRoomLayout::SimTarget(const SimTargetRecord& record) { return m_views.mainView.SimTarget(&record); }

void FrameRoomLayout::ReportEngineError(int error, const wchar_t* place) {
  m_views.mainView.ReportEngineError(error, place);
}
