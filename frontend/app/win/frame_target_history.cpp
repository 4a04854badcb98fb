// The target history's dialogs in the frame: the history (33011) and a squad's results per
// target at the end of its round (346).
#include "app/win/frame_session_window.h"
#include "app/win/main_frame.h"
#include "modes/history_pages.h"
#include "modes/rifle_history_file.h"
#include "modes/win/squad_results_dlg.h"
#include "modes/win/target_history_dlg.h"
#include "sessions/active_squad.h"
#include "sessions/squad_session.h"
#include "sessions/win/report_card_outputs.h"

void CMainFrame::OnTargetHistory() {
  PagesReportOutputs outputs(reportOutputs, App().Platform());
  CTargetShootingHistoryDlg dialog(App(), outputs, App().DataFilePath(kRifleHistoryFile));
  dialog.DoModal(::GetActiveWindow());
}

void FrameSessionWindow::ShowSquadResults(int dialogTemplate) {
  // 258, the squad session's own results, is the session results dialog's (sessions).
  if (dialogTemplate != kSquadResultsPerTarget || m_frame.ActiveSquad() == nullptr) return;
  PagesReportOutputs outputs(m_frame.reportOutputs, m_frame.App().Platform());
  UserSquadResults results;
  CTargetSquaddingResultsDlg dialog(m_frame.App(), outputs, results, m_frame.CurrentLayout(),
                                    m_frame.ActiveSquad()->GetMembers());
  dialog.DoModal(m_frame.m_hWnd);
}
