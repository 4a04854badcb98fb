// The view commands' state: the 3D views' cameras mean nothing while the projector's picture or
// the rifle target takes the view area.
#include "app/win/main_frame.h"

void CMainFrame::UpdateViewCommands() {
  const bool viewsShown = !PanesPart().ProjectorInPane() && !(targetPlate.m_hWnd && targetPlate.IsWindowVisible());
  for (int id : {32785, 32787, 32824, 32788, 32789, 32830}) UIEnable(id, viewsShown);
}
