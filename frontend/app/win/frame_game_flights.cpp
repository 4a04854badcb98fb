#include "app/win/main_frame.h"
#include "modes/win/edit_game_flight_dlg.h"
#include "simulator/win/game_flight_preview.h"

void CMainFrame::OnGameFlights() {
  // The session decides whether its targets may change under it.
  if (SessionRefusesChange()) return;
  CGameFlightPreview preview;
  CEditGameFlightDlg dialog(*GetLayout(), preview, App());
  if (dialog.DoModal(m_hWnd) != IDOK) return;
  TargetCyclePart().PrepareTargets(true, 0);
}
