// The target history's dialogs in the frame: the history (33011), a squad's results per target
// at the end of its round (346) and its members' results at its end (258).
#include "app/win/frame_session_window.h"
#include "app/win/main_frame.h"
#include "modes/history_pages.h"
#include "modes/rifle_history_file.h"
#include "modes/win/squad_results_dlg.h"
#include "modes/win/target_history_dlg.h"
#include "sessions/active_squad.h"
#include "sessions/squad_session.h"
#include "sessions/win/report_card_outputs.h"
#include "sessions/win/session_results_dlg.h"

void CMainFrame::OnTargetHistory() {
  PagesReportOutputs outputs(reportOutputs, App().Platform());
  CTargetShootingHistoryDlg dialog(App(), outputs, App().DataFilePath(kRifleHistoryFile));
  dialog.DoModal(::GetActiveWindow());
}

void FrameSessionWindow::ShowSquadResults(int dialogTemplate) {
  if (m_frame.ActiveSquad() == nullptr) return;
  PagesReportOutputs outputs(m_frame.reportOutputs, m_frame.App().Platform());
  if (dialogTemplate == kSquadResultsDialog) {
    ShowSquadSessionResults(m_frame.m_hWnd, outputs, &m_frame, m_frame.ActiveSquad()->GetMembers());
    return;
  }
  if (dialogTemplate != kSquadResultsPerTarget) return;
  UserSquadResults results;
  CTargetSquaddingResultsDlg dialog(m_frame.App(), outputs, results, m_frame.CurrentLayout(),
                                    m_frame.ActiveSquad()->GetMembers());
  dialog.DoModal(m_frame.m_hWnd);
}
