/*
 * Shoots one round of a competition on that competition's own layout, with dialogs before and
 * after it. Attaching loads the layout and saves the release setting, the intro then fixes shooter
 * and gun, and an accepted start marks the round as running. Scoring fills two shot logs, the
 * inherited one and the competition's; finishing records the round and empties the latter.
 * Stopping brings back the former layout and the saved setting. The panel window is made on first
 * need and may be absent, so code that uses it tests for null.
 */
#include "sessions/competition_session.h"

#include "foundation/app_data.h"

namespace {

constexpr wchar_t kSection[] = L"Competitions";
constexpr int kCaptionMessage = 212;
constexpr int kConfirmAfterTargetsMessage = 213;
constexpr int kConfirmInRoundMessage = 214;
constexpr int kTitleMessage = 2;               // root
constexpr int kCompetitionNoHitMessage = 435;  // root
// Open the layout remembering the one before (4), as a borrowed layout (8).
constexpr int kBorrowLayout = 0xC;
constexpr int kShooterAndGun = 3;
// Trap disciplines group their marks by the stand's five targets.
constexpr int kTrapDisciplines = 0x206;

}  // namespace

CCompetitionShootingSession::CCompetitionShootingSession(const CCompetition& chosen, CompetitionUi ui)
    : m_competition(chosen.Clone()), m_ui(std::move(ui)) {}

// The explicit reset decides the order. Left to themselves the members would go in reverse order
// of declaration, the panel object first and the competition last.
CCompetitionShootingSession::~CCompetitionShootingSession() {
  m_competition.reset();  // stores a round broken off
  if (m_panel) m_panel->Destroy();
}

// A panel object whose window could not be created is reported as null, so callers need just one
// test.
CompetitionPanel* CCompetitionShootingSession::EnsurePanel() {
  GetPanelWindow();
  return m_panelWindow != nullptr ? m_panel.get() : nullptr;
}

// Keeps the handle once it has one. When Create gives null the panel object stays and the next
// call tries again with it; the same path makes a new window after OnStopped has cleared the
// handle.
WindowHandle CCompetitionShootingSession::GetPanelWindow() {
  if (m_panelWindow == nullptr && frame != nullptr && !m_layoutFailed && m_ui.makePanel) {
    if (!m_panel) m_panel = m_ui.makePanel();
    if (m_panel) m_panelWindow = m_panel->Create(frame->SidePanelContainer(), frame);
  }
  return m_panelWindow;
}

void CCompetitionShootingSession::Attach(SessionFrame* owner, int option) {
  frame = owner;
  // The layout path is held as ANSI text: the store's code page converts it, or Latin-1 when the
  // competition has no store.
  const CString path = m_competition->store != nullptr
                           ? m_competition->store->CodePage().FromAnsi(m_competition->layoutPath)
                           : Latin1CodePage().FromAnsi(m_competition->layoutPath);
  // The layout first: a round shot on the layout before, which the views no longer show, would
  // be recorded for this competition. The loader's box has said why it failed.
  m_layoutFailed = !owner->OpenLayoutFile(path, kBorrowLayout);
  // Leaving here on a first attach keeps m_savedAutoReleaseInterval at kNotAttached, so OnStopped
  // writes no setting back.
  if (m_layoutFailed) return;
  owner->LoadWorldInViews(path);

  // Automatic release is off for a competition; its value comes back when the session stops.
  CAppData& settings = owner->Settings();
  m_savedAutoReleaseInterval = settings.AutoReleaseInterval;
  // The sign alone switches it off, so the size survives: 4 becomes -4. A negative value must stay
  // as it is, since negating it would switch release on.
  if (settings.AutoReleaseInterval > 0) settings.AutoReleaseInterval = -settings.AutoReleaseInterval;

  owner->SetLayoutName(m_competition->name);
  CCompleteLayoutShootingSession::Attach(owner, option);
  owner->SetTitle(owner->RootMessage(kTitleMessage, {m_competition->name}));
  owner->OnTargetSelected(0);
  if (CompetitionPanel* panel = EnsurePanel()) panel->SetTarget(owner->Cycle().currentTarget);
  m_roundRunning = false;
  m_shotsCounted = 0;
}

int CCompetitionShootingSession::OnAttached() {
  if (m_layoutFailed) return -1;  // as a cancelled intro: nothing was borrowed
  ShooterValues shooter;
  GunValues gun;
  const bool haveShooter = frame->GetCurrentShooter(shooter);
  const bool haveGun = frame->GetCurrentGun(gun);
  // Scores still waiting go out first; a failure leaves them waiting.
  if (m_competition->store != nullptr) {
    m_competition->store->UploadScores(frame->GetUnitSerialNumber(), haveGun ? &gun : nullptr,
                                       haveShooter ? &shooter : nullptr);
  }
  // Zero stands for no current shooter or gun. RunIntro takes both ids by reference and may
  // replace them, so SetShooter has to come after it.
  int shooterId = haveShooter ? shooter.id : 0, gunId = haveGun ? gun.id : 0;
  const int answer = m_ui.dialogs != nullptr ? m_ui.dialogs->RunIntro(*frame, *m_competition, shooterId, gunId)
                                             : static_cast<int>(CompetitionDialogs::kCancel);
  if (answer == CompetitionDialogs::kCancel) {
    // Uses m_panel directly, because EnsurePanel would create a window merely to cancel it.
    if (m_panel) m_panel->Cancel();
    return -1;
  }
  frame->SetShooter(shooterId, gunId, kShooterAndGun);
  if (answer == CompetitionDialogs::kWalkToStand) {
    // StartRound is not called on this way; OnStepTimer is where the round is offered, with ask
    // set.
    frame->StartWalkCourse(kShooterAndGun);
  } else if (CompetitionPanel* panel = EnsurePanel()) {
    panel->StartRound(false);
  }
  return 0;
}

int CCompetitionShootingSession::Start(SessionFrame* owner) {
  // A refused start must not run targets whose round would never be recorded.
  if (CCompleteLayoutShootingSession::Start(owner) < 0) return -1;
  frame->PrepareLayoutSession(0);
  m_roundRunning = true;
  m_shotsCounted = 0;
  if (CompetitionPanel* panel = EnsurePanel()) panel->SetTarget(frame->Cycle().currentTarget);
  return 0;
}

int CCompetitionShootingSession::BeginTarget(CString* status) {
  if (CompetitionPanel* panel = EnsurePanel()) panel->SetTarget(frame->Cycle().currentTarget);
  return 0;
}

void CCompetitionShootingSession::ShowTargetDistances(const CWorldDefinition* layout, int station, int trapA,
                                                      int trapB) {
  CCompleteLayoutShootingSession::ShowTargetDistances(layout, station, trapA, trapB);
  if (CompetitionPanel* panel = EnsurePanel()) panel->SetDistance(distanceA, distanceB);
}

CString CCompetitionShootingSession::GetNoHitText() { return frame->RootMessage(kCompetitionNoHitMessage, {}); }

// With one shot at a pair, that shot goes to both logs, the second target gets an empty entry in
// the competition's log alone, and counted becomes 1. With no shot and counted given, a single
// target gets one empty entry and counted 1, a pair two entries and counted 2. With no shot and a
// null counted, no entry is made.
int CCompetitionShootingSession::ScoreTarget(int shotsFired, int kills, int* counted) {
  const TargetCycleState& cycle = frame->Cycle();
  CShotLog& own = m_competition->shotLog;
  int bonus = 0;
  if (shotsFired == 0 && counted != nullptr) {
    *counted = 1;
    bonus = 1;
    frame->AddEmptyShotToLog(0, own);
  }
  if (shotsFired >= 1) {
    frame->AddShotToLog(0, own, -1, true);
    frame->AddShotToLog(0, shotLog, 0, false);
  }
  if (shotsFired + bonus == 1 && cycle.trapA != 0 && cycle.trapB != 0) {
    if (counted != nullptr) *counted = bonus + 1;
    frame->AddEmptyShotToLog(1, own);
  }
  if (shotsFired >= 2) {
    frame->AddShotToLog(1, own, -1, true);
    frame->AddShotToLog(1, shotLog, 0, false);
  }
  // True for the first target of a round alone, because the next line adds at least 1 per target:
  // two shots add 2, none fired still adds 1.
  if (m_shotsCounted == 0) m_competition->MarkRoundUnderWay();
  m_shotsCounted += shotsFired > 0 ? shotsFired : 1;
  return 0;
}

// Once a target is scored, No is the default button and just a Yes lets the change through;
// earlier in a running round, every answer but No does.
bool CCompetitionShootingSession::ConfirmChange() {
  const CString caption = frame->SectionMessage(kSection, kCaptionMessage, {});
  if (frame->Cycle().targetsScored > 0) {
    return frame->ShowMessageBox(frame->SectionMessage(kSection, kConfirmAfterTargetsMessage, {}), caption,
                                 msgbox::kYesNo | msgbox::kDefButton2 | msgbox::kIconQuestion) == msgbox::kIdYes;
  }
  if (m_roundRunning) {
    return frame->ShowMessageBox(frame->SectionMessage(kSection, kConfirmInRoundMessage, {}), caption,
                                 msgbox::kYesNo | msgbox::kIconQuestion) != msgbox::kIdNo;
  }
  return true;
}

// The flag makes a second abort do nothing, and keeps an abort before Start from restoring a
// layout.
void CCompetitionShootingSession::OnTargetAbort() {
  if (m_roundRunning) OnStopped(frame);
  m_roundRunning = false;
}

void CCompetitionShootingSession::OnStopped(SessionFrame* owner) {
  owner->RestorePreviousLayout();
  if (m_savedAutoReleaseInterval != kNotAttached) owner->Settings().AutoReleaseInterval = m_savedAutoReleaseInterval;
  if (m_panel && m_panelWindow != nullptr) {
    m_panel->Destroy();
    // The panel object stays for GetPanelWindow to use again; the null handle makes OnFinished
    // skip the recording.
    m_panelWindow = nullptr;
  }
}

void CCompetitionShootingSession::OnStepTimer() {
  CompetitionPanel* panel = EnsurePanel();
  if (panel != nullptr && !panel->StartRound(true)) OnAttached();  // declined: the intro again
}

void CCompetitionShootingSession::OnFinished(int score, int standScore, int flags) {
  // A competition never shows the closing notification.
  CCompleteLayoutShootingSession::OnFinished(score, standScore, flags | kFinishedNothingCounted);
  if (m_roundRunning && m_panel && m_panelWindow != nullptr) {
    // An abandoned round is recorded without marks or upload, after its dialog. A completed one is
    // recorded first, so ShowResult comes once the round is in.
    if (m_panel->IsAbandoned()) {
      if (m_ui.dialogs != nullptr) m_ui.dialogs->ShowAbandoned(*frame, *m_competition);
      m_competition->RecordRound();
    } else {
      CString marks;
      // One shared bit is enough: options 0x104 have 0x4 in common with 0x206 and pass 5, while
      // 0x100 has none and passes 0.
      frame->GetScoreString((frame->LayoutOptions(0) & kTrapDisciplines) != 0 ? 5 : 0, marks);
      ShooterValues shooter;
      GunValues gun;
      const bool haveShooter = frame->GetCurrentShooter(shooter);
      const bool haveGun = frame->GetCurrentGun(gun);
      m_competition->RecordRoundAndUpload(frame->GetUnitSerialNumber(), marks.GetString(), haveGun ? &gun : nullptr,
                                          haveShooter ? &shooter : nullptr);
      if (m_ui.dialogs != nullptr) m_ui.dialogs->ShowResult(*frame, *m_competition);
    }
  }
  m_competition->shotLog.Clear();  // recorded once
  if (m_panel && m_panelWindow != nullptr) m_panel->Close(m_panel->IsAbandoned());
}

SessionFactory& GetSessionFactory() {
  // Built on the first call, so it exists for any caller whatever the order in which static
  // objects are initialised.
  static SessionFactory factory;
  return factory;
}

void RegisterCompetitionSession(const CompetitionUi& ui) {
  // The maker holds its own copy of ui, but the dialogs pointer in it is shared, so the dialogs
  // must outlive the sessions made here. Registering again replaces the maker.
  GetSessionFactory().competition = [ui](const CCompetition& chosen) -> std::unique_ptr<CShootingSession> {
    return std::make_unique<CCompetitionShootingSession>(chosen, ui);
  };
}
