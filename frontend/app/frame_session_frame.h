// What a session, its timers and the score card read and ask of the frame beyond the target cycle
// (most of SessionFrame): the layout's records and names, the current shooter and gun, the frame's
// texts and boxes, and the session window's lists and panes. FrameCore answers SessionFrame with
// FrameSessionAnswers, which reaches the frame's selection through FrameForSessionAnswers.
#pragma once
#include <cstdint>
#include <vector>

#include "app/target_cycle.h"
#include "platform/core/cstring.h"
#include "sessions/session_frame.h"

class CAppData;
class CShootingSession;
class CUserDetails;
class CWorldDefinition;
class SessionWindowPort;

// What the answers read and change of the rest of the frame.
class FrameForSessionAnswers : public TargetCycleFrame {
 public:
  virtual CWorldDefinition& Layout() = 0;
  virtual CUserDetails* CurrentUser() = 0;
  virtual CShootingSession* Session() = 0;
  virtual CString& CurrentLayoutPath() = 0;
  // The layout kept while a mode borrows another, and its target.
  virtual CString& SavedLayoutPath() = 0;
  virtual int& SavedTarget() = 0;
  virtual void SetShooter(CUserDetails* user, CGunDetails* gun, int flags) = 0;
  // The main view builds the layout's world.
  virtual void LoadWorld(const CString& path) = 0;
  virtual void ClearViewMessages() = 0;
  // The layout file made current (FrameCore::LoadLayoutFile); false when it did not load.
  virtual bool OpenLayout(const CString& path, int flags) = 0;
};

class FrameSessionAnswers {
 public:
  FrameSessionAnswers(FrameForSessionAnswers& frame, CAppData& app, SessionWindowPort& window)
      : m_frame(frame), m_app(app), m_window(window) {}
  FrameSessionAnswers(const FrameSessionAnswers&) = delete;
  FrameSessionAnswers& operator=(const FrameSessionAnswers&) = delete;

  // ---- the layout ----
  static bool ReadTargetRecord(const LayoutTarget* record, TargetRecordValues& values);
  // A trap discipline's targets drawn anew for a session (the layout's table and marking kept).
  void BuildOlympicTrapTargets();
  void BuildRandomTrapTargets();
  // Word 0: the discipline flags; else the play options.
  int LayoutOptions(int word);
  CString LayoutDisplayName();
  // The layout's own name, else its file's name.
  CString LayoutName();
  int LayoutTargetCount();
  // Null outside 1 to the target count.
  const LayoutTarget* LayoutTargetRecord(int n);
  CString LayoutDisciplineCode();
  // The target list holds the rounds (at least one line) and a separator ahead of target 1.
  int TargetListOffset();
  static bool GetStationPosition(const CWorldDefinition* layout, int station, double position[3]);
  static bool GetTrapPosition(const CWorldDefinition* layout, int trap, double position[3]);
  // A layout file opened for a session; flags bit 2 keeps the current layout and target as the
  // saved layout unless one is kept already (given back when the file does not load).
  bool OpenLayoutFile(const CString& path, int flags);
  void LoadWorldInViews(const CString& path);

  // ---- the shooter and gun ----
  bool GetCurrentShooter(ShooterValues& shooter);
  bool GetCurrentGun(GunValues& gun);
  static void SetShooterOnlineScores(CUserDetails* user, const CString& email, int onlineScores);
  // The users list's shooter and gun by their numbers (a gun of neither him nor shared: his first).
  void SetShooter(int shooterId, int gunId, int flags);
  // The score card's entry to the session.

  // ---- texts and boxes ----
  CString RootMessage(int n, const std::vector<CString>& items);
  CString SectionMessage(const wchar_t* section, int n, const std::vector<CString>& items);
  int ShowMessageBox(const CString& text, const CString& caption, unsigned style);
  static RandomSource& Random();

  // ---- the session window's lists and panes ----
  WindowHandle MainFormWindow();
  void ShowTargetDistances(double first, double second);
  int GetTargetListSelection();
  std::intptr_t GetTargetListItemData(int index);
  void SelectTargetListItem(int index);
  void FillStandCombo();
  bool GetScoreString(int groupSize, CString& marks);
  // Nothing without a panel.
  void SendPanelNotification(WindowHandle panel, int code, int value);
  void SetTitle(const CString& title);
  WindowHandle SidePanelContainer();

 private:
  FrameForSessionAnswers& m_frame;
  CAppData& m_app;
  SessionWindowPort& m_window;
};
