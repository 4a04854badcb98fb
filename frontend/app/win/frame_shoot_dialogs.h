// The dialogs the frame's shoot commands run (ShootDialogs) over CMainFrame: the squad chosen in
// the select squad dialog; the competition and the squad login answer Cancel until their dialogs
// come. The squads' managing run and the squad editor it runs are here too.
#pragma once
#include <windows.h>

#include "app/frame_session.h"
#include "sessions/win/select_squad_dlg.h"

class CMainFrame;

// The squad editor as the frame's squad dialogs run it.
class FrameSquadEditor : public SquadEditorRunner {
 public:
  explicit FrameSquadEditor(CMainFrame& frame) : m_frame(frame) {}
  int Run(HWND owner, CSquad& squad, bool load, UserAccessFile& access) override;

 private:
  CMainFrame& m_frame;
};

class FrameShootDialogs : public CancelledShootDialogs {
 public:
  explicit FrameShootDialogs(CMainFrame& frame) : m_frame(frame) {}

  // Choosing mode, for the current shooter, over the program's squad list.
  CSquad* RunSelectSquad() override;
  // Managing mode; the squad file written after OK. The dialog's result.
  int RunEditSquads();

 private:
  CMainFrame& m_frame;
  FrameSquadEditor m_editor{m_frame};
};
