// CCompetitionShootingSession: one round of a competition. It borrows the competition's layout,
// shows the competition panel in place of the main form, runs the intro dialog (shooter and
// gun), shoots the layout as a complete-layout session with automatic release off, keeps every
// shot in the competition's own log too, and at the end records the round in the store,
// uploads and shows the end-of-round dialog. The panel and the dialogs are interfaces here.
#pragma once
#include <functional>
#include <memory>

#include "sessions/competition.h"
#include "sessions/layout_sessions.h"

// The side panel of a competition.
class CompetitionPanel {
 public:
  virtual ~CompetitionPanel() = default;
  // Creates the panel's window under parent; null when it cannot be made.
  virtual WindowHandle Create(WindowHandle parent, SessionFrame* frame) = 0;
  virtual void Destroy() = 0;  // its window
  virtual void SetTarget(int target) = 0;
  virtual void SetDistance(double first, double second) = 0;
  // Offers the round (ask) or starts it; false when the shooter declined.
  virtual bool StartRound(bool ask) = 0;
  virtual void Cancel() = 0;
  virtual void Close(bool abandoned) = 0;
  virtual bool IsAbandoned() const = 0;
};

// The intro and end-of-round dialogs.
class CompetitionDialogs {
 public:
  // Intro button ids: start now, walk to the stand first, cancel.
  enum { kStartNow = 1, kCancel = 2, kWalkToStand = 1001 };
  virtual ~CompetitionDialogs() = default;
  // The shooter and gun chosen come back through the two ids.
  virtual int RunIntro(SessionFrame& frame, CCompetition& competition, int& shooterId, int& gunId) = 0;
  virtual void ShowAbandoned(SessionFrame& frame, CCompetition& competition) = 0;
  virtual void ShowResult(SessionFrame& frame, CCompetition& competition) = 0;
};

struct CompetitionUi {
  std::function<std::unique_ptr<CompetitionPanel>()> makePanel;
  CompetitionDialogs* dialogs = nullptr;  // never owned
};

class CCompetitionShootingSession : public CCompleteLayoutShootingSession {
 public:
  // Shoots a copy of the chosen competition.
  CCompetitionShootingSession(const CCompetition& chosen, CompetitionUi ui);
  ~CCompetitionShootingSession() override;

  void Attach(SessionFrame* frame, int option) override;
  WindowHandle GetPanelWindow() override;
  int OnAttached() override;
  // -1 when the complete-layout start refused (its box has been shown): no round runs.
  int Start(SessionFrame* frame) override;
  int BeginTarget(CString* status) override;
  void ShowTargetDistances(const CWorldDefinition* layout, int station, int trapA, int trapB) override;
  double GetTargetSpeed() override { return 1.0; }
  int FilterDisplayFlags(int flags) override { return flags & ~0x1000; }
  CString GetNoHitText() override;
  int ScoreTarget(int shotsFired, int kills, int* counted) override;
  bool ConfirmChange() override;
  void OnTargetAbort() override;
  void OnStopped(SessionFrame* frame) override;
  void OnStepTimer() override;
  void OnFinished(int score, int standScore, int flags) override;

  CCompetition* GetCompetition() const { return m_competition.get(); }
  CompetitionPanel* GetPanel() const { return m_panel.get(); }
  bool IsRoundRunning() const { return m_roundRunning; }
  int GetShotsCounted() const { return m_shotsCounted; }

 private:
  CompetitionPanel* EnsurePanel();

  std::unique_ptr<CCompetition> m_competition;
  CompetitionUi m_ui;
  std::unique_ptr<CompetitionPanel> m_panel;
  WindowHandle m_panelWindow = nullptr;
  bool m_roundRunning = false;
  bool m_layoutFailed = false;  // Attach stopped: the competition's layout did not load
  int m_shotsCounted = 0;
  double m_savedAutoReleaseInterval = kNotAttached;

  static constexpr double kNotAttached = -5.0;
};

// The frame's makers of sessions that its commands open.
class SquadSessionFrame;
struct SessionFactory {
  std::function<std::unique_ptr<CShootingSession>(const CCompetition& chosen)> competition;
  // Session type 5 (squad_session.h: RegisterSquadSession).
  std::function<std::unique_ptr<CShootingSession>(SquadSessionFrame& frame)> squad;
};
SessionFactory& GetSessionFactory();
// Installs the competition session's maker (the open-competition command uses it).
void RegisterCompetitionSession(const CompetitionUi& ui);
