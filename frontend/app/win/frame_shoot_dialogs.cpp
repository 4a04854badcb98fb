#include "app/win/frame_shoot_dialogs.h"

#include "app/win/main_frame.h"
#include "foundation/app_data.h"
#include "sessions/squad.h"

int FrameSquadEditor::Run(HWND owner, CSquad& squad, bool load, UserAccessFile& access) {
  return m_frame.RunSquadEditor(owner, squad, load, access);
}

CSquad* FrameShootDialogs::RunSelectSquad() {
  CSelectSquadDlg dlg(m_frame.App(), m_editor);
  dlg.m_user = m_frame.currentUser;
  dlg.m_squads = &Squads(m_frame.App());
  dlg.m_mode = SelectSquadCore::kChoosing;
  return dlg.DoModal(m_frame.m_hWnd) == IDOK ? dlg.m_chosen : nullptr;
}

int FrameShootDialogs::RunEditSquads() {
  CSelectSquadDlg dlg(m_frame.App(), m_editor);
  dlg.m_user = m_frame.currentUser;
  dlg.m_squads = &Squads(m_frame.App());
  dlg.m_mode = SelectSquadCore::kManaging;
  const int result = static_cast<int>(dlg.DoModal(m_frame.m_hWnd));
  if (result == IDOK) WriteSquadFile(m_frame.App());
  return result;
}
