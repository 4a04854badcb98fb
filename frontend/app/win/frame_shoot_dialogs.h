// The dialogs the frame's shoot commands run (ShootDialogs) over CMainFrame: the competition
// chosen in the open dialog (after the finished ones are given back), the squad chosen in the
// select squad dialog and its members' login. The squads' managing run and the squad editor it
// runs are here too, and the competition session's intro and end-of-round dialogs.
#pragma once
#include <windows.h>

#include "app/frame_session.h"
#include "sessions/win/competition_dialogs.h"
#include "sessions/win/select_squad_dlg.h"
#include "sessions/win/squad_login_dlg.h"

class CMainFrame;

// The squad editor as the frame's squad dialogs run it.
class FrameSquadEditor : public SquadEditorRunner {
 public:
  explicit FrameSquadEditor(CMainFrame& frame) : m_frame(frame) {}
  int Run(HWND owner, CSquad& squad, bool load, UserAccessFile& access) override;

 private:
  CMainFrame& m_frame;
};

// The layout chooser as the squad login runs it: without the frame's designer commands.
class FrameLoginLayoutChooser : public SquadLoginLayoutChooser {
 public:
  explicit FrameLoginLayoutChooser(CMainFrame& frame) : m_frame(frame) {}
  bool Choose(HWND owner, const CString& current, CString& chosen) override;

 private:
  CMainFrame& m_frame;
};

class FrameShootDialogs : public ShootDialogs {
 public:
  explicit FrameShootDialogs(CMainFrame& frame) : m_frame(frame) {}

  // The open dialog over the store of the process; OK gives a copy of the chosen competition,
  // which has shooters when a user owns a gun.
  CompetitionChoice RunOpenCompetition() override;
  bool ShowCompetitionText(CCompetition& competition, const CString& text) override;
  // The intro and end-of-round dialogs the competition session runs.
  WinCompetitionDialogs competitionDialogs;

  // Choosing mode, for the current shooter, over the program's squad list.
  CSquad* RunSelectSquad() override;
  // The login over the frame; on OK the result is stored in the record (when given): its
  // members in row order with their targets, handicaps and guns, and the layout's file name.
  SquadLogin RunSquadLogin(CActiveSquad& squad, bool reused, const CString& layoutPath, CSquad* record) override;
  // Managing mode; the squad file written after OK. The dialog's result.
  int RunEditSquads();

 private:
  CMainFrame& m_frame;
  FrameSquadEditor m_editor{m_frame};
  FrameLoginLayoutChooser m_chooser{m_frame};
};
