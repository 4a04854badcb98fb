/*
 * Runs the modal dialogs behind the shoot commands and turns their outcome into plain results for
 * the caller. Each method fills a dialog from the frame's current data, runs it, and reads the
 * dialog's fields only after OK. Squads come from the program's shared list and competitions from
 * the process-wide store, so choosing a squad yields a pointer to an object, while choosing a
 * competition yields a clone.
 */
#include "app/win/frame_shoot_dialogs.h"

#include "app/win/layout_preview_view.h"
#include "app/win/main_frame.h"
#include "foundation/app_data.h"
#include "data/user_details.h"
#include "sessions/active_squad.h"
#include "sessions/competition_dialogs_core.h"
#include "sessions/squad.h"
#include "sessions/squad_dialogs_core.h"
#include "sessions/win/open_layout_dlg.h"
#include "sessions/win/report_card_outputs.h"

int FrameSquadEditor::Run(HWND owner, CSquad& squad, bool load, UserAccessFile& access) {
  return m_frame.RunSquadEditor(owner, squad, load, access);
}

CSquad* FrameShootDialogs::RunSelectSquad() {
  CSelectSquadDlg dlg(m_frame.App(), m_editor);
  dlg.m_user = m_frame.CurrentUser();
  dlg.m_squads = &Squads(m_frame.App());
  dlg.m_mode = SelectSquadCore::kChoosing;
  // Null stands for a cancel, and also for an OK without a chosen squad if the dialog leaves that
  // field null.
  return dlg.DoModal(m_frame.m_hWnd) == IDOK ? dlg.m_chosen : nullptr;
}

int FrameShootDialogs::RunEditSquads() {
  CSelectSquadDlg dlg(m_frame.App(), m_editor);
  dlg.m_user = m_frame.CurrentUser();
  dlg.m_squads = &Squads(m_frame.App());
  dlg.m_mode = SelectSquadCore::kManaging;
  const int result = static_cast<int>(dlg.DoModal(m_frame.m_hWnd));
  // The squad file is written only after OK; any other way of closing skips the write.
  if (result == IDOK) WriteSquadFile(m_frame.App());
  return result;
}

bool FrameLoginLayoutChooser::Choose(HWND owner, const CString& current, CString& chosen) {
  // Declared before the dialog that uses it, so it is destroyed after the dialog.
  CLayoutPreviewView preview(m_frame.App());
  COpenLayoutDlg dlg(m_frame.App(), preview);
  dlg.m_currentPath = current;
  // The value 1 is IDOK. On any other result the caller's chosen path is left untouched.
  if (dlg.DoModal(owner, false, 0) != 1) return false;
  chosen = dlg.m_chosenPath;
  return true;
}

// A layout without a folder is a squad record's layout name, looked for in the layout folders.
ShootDialogs::SquadLogin FrameShootDialogs::RunSquadLogin(CActiveSquad& squad, bool reused, const CString& layoutPath,
                                                          CSquad* record) {
  PagesReportOutputs outputs(m_frame.reportOutputs, m_frame.App().Platform());
  CSquadLoginDlg dlg(m_frame.App(), m_chooser, outputs);
  dlg.m_squad = &squad;
  dlg.m_repeat = reused;
  // "Trap" goes in as a name to be looked up, while a text with a backslash, such as
  // "Layouts\Trap", is taken as the path itself.
  if (layoutPath.Find(L'\\') < 0) {
    dlg.SetLayoutName(layoutPath);
  } else {
    dlg.m_layoutPath = layoutPath;
  }
  // The record's members are matched to the users the squad found, as they were before the
  // login rewrote the squad.
  const UserPointers opening = squad.GetMembers();
  SquadLogin login;
  if (dlg.DoModal(m_frame.m_hWnd) != IDOK) return login;
  // Needs both the opening members and the dialog's final row order, so it can run only after OK.
  // Without a record the login still succeeds and nothing is stored.
  if (record != nullptr) StoreSquadLogin(*record, opening, dlg.GetRowOrder(), dlg.m_layoutPath);
  login.ok = true;
  login.layoutPath = dlg.m_layoutPath;
  login.squadOrder = dlg.m_squadOrder;
  return login;
}

ShootDialogs::CompetitionChoice FrameShootDialogs::RunOpenCompetition() {
  CCompetitionStore& store = GetCompetitionStore();
  // Finished competitions are retired before the dialog is built over the same store.
  COpenCompetitionDlg::RetireFinished(m_frame.m_hWnd, store, m_frame.App().Platform().Files());
  COpenCompetitionDlg dlg(m_frame, store);
  CompetitionChoice choice;
  // An OK with nothing selected is treated like a cancel.
  if (dlg.DoModal(m_frame.m_hWnd) != IDOK || dlg.m_selected == nullptr) return choice;
  choice.ok = true;
  choice.competition = dlg.m_selected->Clone();
  // A selected index of 0 is a valid shooter; only a negative one means that there is none.
  choice.hasShooters = ChooseCompetitionShooters(Users(m_frame.App()), nullptr).selected >= 0;
  return choice;
}

bool FrameShootDialogs::ShowCompetitionText(CCompetition& competition, const CString& text) {
  competitionDialogs.ShowText(m_frame, competition, text);
  return true;
}
