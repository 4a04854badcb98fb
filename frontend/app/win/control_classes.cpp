#include "app/win/control_classes.h"

#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/panels/win/message_window.h"
#include "modes/win/game_flight_control.h"
#include "modes/win/target_control.h"
#include "platform/win/control_impl.h"
#include "projector/win/room_layout_control_win.h"
#include "sessions/win/statistics_dlg.h"
#include "setup/win/camera_view_control.h"

ControlClassAtoms RegisterControlClasses() {
  ControlClassAtoms r;
  r.atoms[0] = CCameraViewControl::RegisterControlClass();
  r.atoms[1] = CInteractivePictureControl::RegisterControlClass();
  r.atoms[2] = CStatsGraphControl::RegisterControlClass();
  r.atoms[3] = CTargetControl::RegisterControlClass();
  r.atoms[4] = CRoomLayoutControlWindow::RegisterControlClass();
  r.atoms[5] = CGameFlightControl::RegisterControlClass();
  // The message pane is a window class of the side panels' own; registered here under its name,
  // global like the others, so a template naming it gets a working pane.
  WNDPROC unhandled = nullptr;
  r.atoms[6] = CMessageWindow::GetWndClassInfo().Register(&unhandled, true);
  return r;
}
