#include "app/layout_loading.h"
#include "app/frame_arcade.h"

#include "app/current_objects.h"
#include "app/frame_core.h"
#include "sessions/shooting_session.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "foundation/file_system.h"
#include "modes/game_target.h"

CString ResolveLayoutPath(const CString& path, int flags, const CString& dataFolder, const CString& layoutsFolder,
                          const std::function<bool(const CString&)>& exists) {
  if ((flags & (kLoadPreferLayoutsFolder | kLoadLookInCdLayouts)) == 0) return path;
  const CString name = path.Mid(path.ReverseFind(L'\\') + 1);
  if ((flags & kLoadLookInCdLayouts) != 0 && !exists(path)) {
    CString cd = dataFolder + L"CDLayouts\\" + name;
    if (exists(cd)) return cd;
  }
  CString inLayouts = layoutsFolder + name;
  if (!layoutsFolder.IsEmpty() && exists(inLayouts)) return inLayouts;
  return path;
}

std::vector<LayoutCommandState> LayoutCommandStates(const CWorldDefinition& layout) {
  const int flags = layout.DisciplineFlags();
  const bool trap = (flags & 0x1F0) != 0;
  return {
      {32800, trap},
      {32850, trap},
      {32802, (flags & 0x2) != 0},
      {32803, (flags & 0x4) != 0},
      {33009, (flags & 0x1000) != 0},
      {32908, layout.GetAnchorPointCount() > 0},
      {32791, !layout.HasScoringRules()},
      {32877, (flags & 0x80000) != 0},
      {33002, layout.IsCdLayout()},
  };
}

// ---- FrameCore: the current layout -------------------------------------------------------------

int FrameCore::ReloadCurrentLayout(int flags, const wchar_t* text) {
  CAppData& app = *m_app;
  LayoutLoadingPort& port = layoutLoading;
  port.ShowLayoutStatus(700);
  const bool fromText = (flags & kReloadFromText) != 0;
  if (!fromText && currentLayoutPath.IsEmpty()) return CWorldDefinition::kLoadNoFile;
  const wchar_t* source = fromText ? (text != nullptr ? text : L"") : currentLayoutPath.GetString();
  // Reading replaces the layout's tables: a file that does not read leaves the current layout as
  // it was, so it is read once aside first (its error box, when it has none, shows then).
  {
    CWorldDefinition probe(app);
    const int error =
        probe.Load(source, CWorldDefinition::kLoadKeepTilt | (fromText ? CWorldDefinition::kLoadText : 0));
    if (error != CWorldDefinition::kLoadOk) {
      port.ShowLayoutStatus(0);
      return error;
    }
  }
  // Reading frees the layout's rounds and game targets: whoever holds them lets go first (the
  // load's own boxes may let a projector view paint meanwhile).
  ForgetLayoutObjects();
  const int error = layout.Load(source, fromText ? CWorldDefinition::kLoadText
                                                 : CWorldDefinition::kLoadTiltMessage | CWorldDefinition::kLoadCustom);
  if (error != CWorldDefinition::kLoadOk) return error;
  // The sums start again with the layout; a file that does not read has kept them above.
  cycle.score = cycle.targetsScored = cycle.roundScore = 0;
  ShowScoreText();

  LoadUserLayoutSettings();
  // The room stands of a layout fitted to the room, placed for the unit's engine.
  if (layout.GetRoomStandCount() > 0) {
    if (LayoutEngine* engine = port.UnitLayoutEngine()) layout.GetRoomStandPosition(*engine, kRoomStandDistance);
  }
  if ((layout.DisciplineFlags() & 0x1F0) != 0 && currentUser != nullptr && currentUser->Handicap > 0)
    layout.BuildTrapStands(currentUser->Handicap);
  cycle.currentStation = 0;
  cycle.currentTarget = 0;
  cycle.roundOrder = layout.GetRoundCount() > 0 ? layout.GetSquadOrder(0) : nullptr;
  cycle.roundPosition = -1;
  UpdateScoreCard();
  // The views show the new layout's scene afresh (their extents came with the views' world), the
  // main view alone until the views are arranged for "UnifiedView" below.
  m_windowOps.RefreshViews(true);
  sessionWindow.ShowMainViewOnly();

  if ((flags & kReloadClearCaptions) != 0 || (flags & kReloadClearMessages) != 0)
    ClearViewMessages();
  else
    port.ShowLayoutCaptions(layout.GetInfoText(), layout.GetSecondInfoText());
  m_window->CheckCommand(32830, (flags & kReloadClearCaptions) == 0);
  if ((flags & kReloadKeepTitle) == 0) port.SetLayoutTitle(layout.GetDisplayName());
  port.SetScoringText(layout.HasScoringRules() ? 108 : 115);
  // The views as "UnifiedView" has them, and the layout's shot sound (a duck pond's own).
  sessionWindow.ArrangeViews();
  m_targetShots.LoadShotSound();
  m_targetPanes.UpdateLayoutSectionTitle();  // the kind of gun the layout is for
  m_views->SetEnvironment(FrameViewsPort::kSimulatorView, currentGun, currentUser ? currentUser->eyeHeight : 0.0);
  // The projector's views on the new layout: its caption, each view reset (with a projector
  // window) and given the new round's game targets and shot spread; the main form's mode buttons.
  projectorCycle.ShowLayoutCaption();
  projectorLaunch.ShowNewLayout();
  UpdateModeButtons();
  port.ShowLayoutStatus(0);
  for (const LayoutCommandState& state : LayoutCommandStates(layout)) port.EnableLayoutCommand(state.id, state.enabled);
  port.RefreshRoomLayout();
  port.FocusMainView();
  return -1;
}

bool FrameCore::LoadLayoutFile(const CString& path, int flags, const LayoutShortcut* shortcut) {
  CAppData& app = *m_app;
  const CString resolved = ResolveLayoutPath(path, flags, app.dataFolder, app.layoutsFolder,
                                             [this](const CString& p) { return FileExists(p); });
  const CString previous = currentLayoutPath;
  // A file that does not load leaves the previous layout in the frame and in the views, and
  // nothing is stored: the views never show a layout the frame does not hold.
  auto restore = [&] {
    currentLayoutPath = previous;
    if (previous.IsEmpty()) return;
    m_views->LoadWorld(previous, 0);
    if (layout.GetPath() != previous) ReloadCurrentLayout(kReloadKeepTitle);
  };
  m_views->Render(FrameViewsPort::kMainView, 0);
  if (!m_views->LoadWorld(resolved, 0)) {
    restore();
    return false;
  }
  currentLayoutPath = resolved;
  if (ReloadCurrentLayout(0) != -1) {
    restore();
    return false;
  }
  if ((flags & kLoadStoreAsStart) != 0) app.WDFName = resolved;
  if (app.SimulatorHeadCount == 1) layout.ResetDisabledTargets();
  if (currentUser != nullptr) currentUser->LoadHoldPoints(layout);
  if (shortcut == nullptr) m_window->ShowShooter(currentUser, currentGun);
  layoutLoading.FillTargetList();
  cycle.sessionMode = 1;
  if (shortcut != nullptr) {
    // A target the layout does not have leaves none selected.
    if (!SelectTarget(shortcut->target, -1)) SelectTarget(0, -1);
    SetShooter(shortcut->userId, shortcut->gunId, 5);  // nothing when no such shooter
    m_window->ShowShooter(currentUser, currentGun);
  } else {
    SelectTarget(0, -1);
  }
  m_views->Render(FrameViewsPort::kMainView, 2);
  layoutLoading.ShowNewLayout(app.FlyAround != 0);
  m_roomCommands.SendLaserPositions();
  const bool arcadeStart = (flags & kLoadArcadeStart) != 0 && (app.ArcadeOptions & 1u) != 0;
  if (arcadeStart) {
    m_views->SetEnvironment(FrameViewsPort::kSimulatorView, currentGun, currentUser ? currentUser->eyeHeight : 0.0);
    m_engine.LoadDisplayOffsets();
  }
  RefreshProjectorTargets();  // of the target selected (the reload placed target 0's)
  // In arcade mode the game shows the new layout's start menu; otherwise the unit is armed.
  if (arcadeStart && m_arcade.GameMade() != nullptr)
    m_arcade.OpenStartMenu();
  else
    ArmArcadeShooting(2);
  layoutLoading.ShowLayoutStatus(452);
  return true;
}

bool IsInstalledLayoutName(const CString& name) {
  return !name.IsEmpty() && name.FindOneOf(L"\\/:") == -1 && name.Find(L"..") == -1;
}

int FrameCore::LoadInstalledLayout(const CString& name, int flags, const LayoutShortcut* shortcut) {
  if (session != nullptr && !session->ConfirmChange()) return -1;
  StopTarget();
  // A name, not a path: a shortcut file cannot lead the load out of the installed layouts.
  if (!IsInstalledLayoutName(name)) return 0;
  LoadLayoutFile(m_app->installFolder + L"Layouts4\\" + name + L".wdf", flags, shortcut);
  return 0;
}

int FrameCore::LoadLayoutText(const CString& text, int flags) {
  const CString previousPath = currentLayoutPath;
  const CString previousSaved = savedLayoutPath;
  const int previousSavedTarget = savedTarget;
  if ((flags & 4) != 0) {
    savedLayoutPath = currentLayoutPath;
    savedTarget = cycle.currentTarget;
  }
  const bool fromText = (flags & kReloadFromText) != 0;
  currentLayoutPath = fromText ? CString() : text;
  const int result = ReloadCurrentLayout(flags, fromText ? text.GetString() : nullptr);
  if (result != -1) {
    // The layout was not read: the frame keeps the one it holds, and nothing is saved for a
    // restore that would then give back the wrong layout.
    currentLayoutPath = previousPath;
    savedLayoutPath = previousSaved;
    savedTarget = previousSavedTarget;
  }
  return result;
}

void FrameCore::OnCourseDesignerClosed(std::uintptr_t wParam) {
  layoutLoading.ShowMainViews();
  const CString designed = layoutLoading.DesignerLayoutPath();
  if (wParam != 1 && FileExists(designed)) {
    LoadLayoutFile(designed, kLoadStoreAsStart);
    m_app->AddRecentLayout(designed);
  } else {
    CString fallback = currentLayoutPath;
    if (const CString* recent = m_app->GetRecentLayout(0, true)) fallback = *recent;
    if (fallback.IsEmpty()) fallback = m_app->starterLayoutFile;
    LoadLayoutFile(fallback, kLoadStoreAsStart);
  }
  layoutLoading.CloseDesignerWindows();
}

int FrameCore::PrepareCurrentTargets(bool checkStart) {
  const int result = PrepareTargets(cycle.trapA, cycle.trapB, checkStart ? 1 : 0, 0);
  flightFileMissing = result == kFlightFileMissing;
  if (result == 0 && cycle.sessionMode != 2 && cycle.sessionMode != 5) DrawFlightPaths();
  if (!m_replay.Replaying()) UpdateModeButtons();
  return result;
}

void FrameCore::ForgetLayoutObjects() {
  projectorLaunch.ClearGameTargets();
  cycle.roundOrder = nullptr;
  cycle.gameTargetA = cycle.gameTargetB = nullptr;
}

void FrameCore::UpdateModeButtons() {
  const bool projectedTargets = afterShow.ProjectorWindowExists() && layout.CountUnsetScoringRules() > 0;
  const CGameTarget* first = cycle.gameTargetA != nullptr ? cycle.gameTargetA->AsGameTarget() : nullptr;
  afterShow.SetModeButtons(projectedTargets ? 2 : 1, first != nullptr && !first->HasMotion());
}

void FrameCore::SelectTargetTraps() {
  // The sessions rebuild a trap discipline's targets: the frame takes the current record's traps.
  const LayoutTarget* record = layout.GetTarget(cycle.currentTarget);
  cycle.trapA = record != nullptr ? record->firstTrap : 0;
  cycle.trapB = record != nullptr ? record->secondTrap : 0;
  PrepareCurrentTargets(false);
}

void FrameCore::OnATATrapSettings() {
  if ((layout.DisciplineFlags() & 0x1F0) == 0 || currentLayoutPath.IsEmpty()) return;
  double values[layout::kDisciplineValueCount];
  for (int i = 0; i < layout::kDisciplineValueCount; ++i) values[i] = layout.GetDisciplineValue(i);
  const AtaTrapAnswer answer = layoutLoading.RunAtaTrapSettings(layout, values);
  if (answer.result != 1) return;
  CAppData& app = *m_app;
  const CString name = currentLayoutPath.Mid(currentLayoutPath.ReverseFind(L'\\') + 1);
  // The data folder's copy is the file RewriteLayoutSettings writes; the defaults drop it.
  const CString copy = app.dataFolder + name;
  CString chosen = copy;
  if (answer.installedDefaults) {
    if (FileExists(copy)) app.Platform().Files().Remove(copy);
    chosen = app.installFolder + L"Layouts4\\" + name;
  } else {
    const double* v = answer.values;
    if (!layout.RewriteLayoutSettings(v[0], v[1], v[2], v[3], v[4], v[5], v[6])) return;
  }
  const bool squadRunning = session != nullptr && cycle.sessionMode == kSessionSquad;
  if (squadRunning) {
    currentObjects.SimStop(4);
  } else {
    StopTarget();
  }
  const CString previous = currentLayoutPath;
  const int target = cycle.currentTarget;
  currentLayoutPath = chosen;
  // A file that does not read leaves the layout the frame and the views hold.
  if (ReloadCurrentLayout(kReloadClearCaptions) != -1) {
    currentLayoutPath = previous;
    return;
  }
  m_views->LoadWorld(chosen, 0);
  SelectTarget(target, -1);
  if (squadRunning) {
    PrepareTargets(cycle.trapA, cycle.trapB, 1, 0);
    DrawFlightPaths();
    RunTarget(0);
  }
}

// The discipline tables' commands pause the target cycle (its countdown stopped) while their
// dialog is up, and resume it after: a running target is prepared and run again, else an
// arcade set-up's lasers are armed again (after new targets, selecting target 0 arms them).
void FrameCore::ResumeAfterDisciplineTable(bool running, bool rebuilt) {
  if (rebuilt) SelectTarget(0, -1);
  if (running)
    RelaunchCurrentTarget();
  else if (!rebuilt)
    ArmArcadeShooting(2);
}

void FrameCore::OnHandicapYardage() {
  const int flags = layout.DisciplineFlags();
  if ((flags & 0x1F0) == 0) return;
  const bool running = run.sessionRunning;
  m_system.KillTimer(kCountdownTimer);
  int yards = layout.GetTrapStandDistance();
  const bool chosen = layoutLoading.RunHandicapYardage(yards) == 1;
  if (chosen) {
    if ((flags & layout::kAtaFixed) != 0)
      layout.BuildAmericanFixedTargets(yards);
    else if ((flags & layout::kAtaDouble) != 0)
      layout.BuildAmericanDoubleTargets(yards);
    else
      layout.BuildAmericanTargets(yards, (flags & layout::kAtaSingle50) != 0 ? 10 : 5, -1);
  }
  ResumeAfterDisciplineTable(running, chosen);
}

void FrameCore::OnOlympicTrapTable() {
  if ((layout.DisciplineFlags() & layout::kOlympic) == 0) return;
  const bool running = run.sessionRunning;
  m_system.KillTimer(kCountdownTimer);
  int table = layout.GetTrenchTable();
  bool option = layout.NoMarkedTrap();
  // A table the layout's traps cannot throw leaves the targets as they were.
  const bool rebuilt = layoutLoading.RunOlympicTrapTable(table, option) == 1 &&
                       layout.BuildOlympicTrapTargets(table, option, nullptr, 0);
  if (rebuilt) layoutLoading.FillTargetList();
  ResumeAfterDisciplineTable(running, rebuilt);
}

void FrameCore::OnUniversalTrenchTable() {
  if ((layout.DisciplineFlags() & layout::kTrench) == 0) return;
  const bool running = run.sessionRunning;
  m_system.KillTimer(kCountdownTimer);
  int table = layout.GetTrenchTable();
  bool noMarkedTrap = layout.NoMarkedTrap();
  // A table beyond the layout's traps leaves the targets as they were.
  const bool rebuilt = layoutLoading.RunUniversalTrenchTable(table, noMarkedTrap) == 1 &&
                       layout.BuildUniversalTrenchTargets(table, noMarkedTrap, nullptr, 0);
  if (rebuilt) layoutLoading.FillTargetList();
  ResumeAfterDisciplineTable(running, rebuilt);
}

int FrameCore::ChooseLayout() {
  const LayoutChooserPort::Result chosen = m_chooser->Run(currentLayoutPath, kLayoutChooserStartMode);
  if (chosen.answer != 1) {
    layoutChooserPath.Empty();
    return -1;
  }
  layoutChooserPath = chosen.path;
  m_sleep->Sleep(1000);
  return chosen.value;
}

void FrameCore::OnOpenLayout() {
  if (session != nullptr && !session->ConfirmChange()) return;
  // A squad shot before the choice is shot again on whatever layout is current after it.
  const bool squadWasShot = cycle.sessionMode == kSessionSquad;
  // The plate's layout is borrowed: it is given back before another is chosen, else the chosen
  // layout would replace the saved one and the user's layout be lost.
  if (testPlateOn) OnTestPlate();
  // A multi-shooter training belongs to its layout: it ends with the choice.
  if (multiShooterTraining)
    CloseSession();
  else
    StopTarget();
  DeleteSceneObjects();
  ClearViewMessages();
  savedLayoutPath = currentLayoutPath;
  savedTarget = cycle.currentTarget;
  const int result = ChooseLayout();
  if (result == 0 || result == 2) {
    savedLayoutPath.Empty();
    LoadLayoutFile(layoutChooserPath,
                   result == 0 ? kLoadPreferLayoutsFolder | kLoadStoreAsStart : kLoadPreferLayoutsFolder);
    if (result == 2) {
      m_window->PostCommand(32877);  // design mode
      return;
    }
  } else {
    RestorePreviousLayout();
    m_views->SetStandView(FrameViewsPort::kMainView);
  }
  if (squadWasShot && activeSquad != nullptr) m_window->PostCommand(32898);  // shoot the squad
}

void FrameCore::OnTestPlate() {
  if (cycle.sessionMode == 5 || (session != nullptr && !session->ConfirmChange())) return;
  StopTarget();
  static constexpr unsigned kPlateCommands[] = {32789, 32922, 32860};
  if (testPlateOn) {
    m_shotTestPart.EndPatternTest();  // a pattern test on the plate ends with it
    DeleteSceneObjects();
    m_views->Render(FrameViewsPort::kMainView, 0);
    testPlateOn = false;
    m_shotTestPart.state.shown = ShotTestState::Shown::kNone;  // the plate's shots went with it
    // The user's layout and target back; the commands enabled and the session-layout flag cleared.
    RestorePreviousLayout();
    ShowMainFormPanel(false);
    layoutLoading.ShowTestPlate(false, CString());
    return;
  }
  // A session is closed before the layout is saved: closing gives back a layout it borrowed, and
  // the plate must keep the user's own.
  if (session != nullptr) CloseSession();
  // A plate that cannot be loaded leaves the layout as it is.
  const CString plate = m_app->testPlateLayoutFile;
  if (!m_views->LoadWorld(plate, 0)) return;
  const CString previous = currentLayoutPath;
  const int previousTarget = cycle.currentTarget;
  currentLayoutPath = plate;
  ClearViewMessages();
  if (ReloadCurrentLayout(kReloadClearCaptions) != -1) {
    currentLayoutPath = previous;
    if (!previous.IsEmpty()) m_views->LoadWorld(previous, 0);
    return;
  }
  sessionLayout = true;
  savedLayoutPath = previous;
  savedTarget = previousTarget;
  testPlateOn = true;
  for (const unsigned id : kPlateCommands) layoutLoading.EnableLayoutCommand(id, false);
  layoutLoading.FillTargetList();
  // The plate's third distance; a plate layout of fewer targets shows its first.
  if (!SelectTarget(3, -1)) SelectTarget(1, -1);
  layoutLoading.ShowTestPlate(true, layout.GetDisplayName());
}
