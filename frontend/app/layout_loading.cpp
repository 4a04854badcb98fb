#include "app/layout_loading.h"

#include "app/current_objects.h"
#include "app/frame_session.h"
#include "app/target_cycle.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "foundation/file_system.h"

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

bool IsInstalledLayoutName(const CString& name) {
  return !name.IsEmpty() && name.FindOneOf(L"\\/:") == -1 && name.Find(L"..") == -1;
}

// ---- the layout's discipline commands ------------------------------------------------------------

FrameLayoutTables::FrameLayoutTables(FrameForLayoutTables& frame, CAppData& app, LayoutLoadingPort& port,
                                     CurrentObjectsPort& objects)
    : m_frame(frame), m_app(app), m_port(port), m_objects(objects) {}

void FrameLayoutTables::OnATATrapSettings() {
  CWorldDefinition& world = m_frame.Layout();
  CString& path = m_frame.CurrentLayoutPath();
  if ((world.DisciplineFlags() & 0x1F0) == 0 || path.IsEmpty()) return;
  double values[layout::kDisciplineValueCount];
  for (int i = 0; i < layout::kDisciplineValueCount; ++i) values[i] = world.GetDisciplineValue(i);
  const AtaTrapAnswer answer = m_port.RunAtaTrapSettings(world, values);
  if (answer.result != 1) return;
  CAppData& app = m_app;
  const CString name = path.Mid(path.ReverseFind(L'\\') + 1);
  // The data folder's copy is the file RewriteLayoutSettings writes; the defaults drop it.
  const CString copy = app.dataFolder + name;
  CString chosen = copy;
  if (answer.installedDefaults) {
    if (!copy.IsEmpty() && app.Platform().Files().Exists(copy)) app.Platform().Files().Remove(copy);
    chosen = app.installFolder + L"Layouts4\\" + name;
  } else {
    const double* v = answer.values;
    if (!world.RewriteLayoutSettings(v[0], v[1], v[2], v[3], v[4], v[5], v[6])) return;
  }
  const bool squadRunning = m_frame.Session() != nullptr && m_frame.Cycle().sessionMode == kSessionSquad;
  if (squadRunning) {
    m_objects.SimStop(4);
  } else {
    m_frame.StopTarget();
  }
  const CString previous = path;
  const int target = m_frame.Cycle().currentTarget;
  path = chosen;
  // A file that does not read leaves the layout the frame and the views hold.
  if (m_frame.ReloadCurrentLayout(kReloadClearCaptions) != -1) {
    path = previous;
    return;
  }
  m_frame.LoadWorld(chosen);
  m_frame.SelectTarget(target, -1);
  if (squadRunning) {
    m_frame.PrepareTargets(m_frame.Cycle().trapA, m_frame.Cycle().trapB, 1, 0);
    m_frame.DrawFlightPaths();
    m_frame.RunTarget(0);
  }
}

// The discipline tables' commands pause the target cycle (its countdown stopped) while their
// dialog is up, and resume it after: a running target is prepared and run again, else an
// arcade set-up's lasers are armed again (after new targets, selecting target 0 arms them).
void FrameLayoutTables::ResumeAfterDisciplineTable(bool running, bool rebuilt) {
  if (rebuilt) m_frame.SelectTarget(0, -1);
  if (running)
    m_frame.RelaunchCurrentTarget();
  else if (!rebuilt)
    m_frame.ArmArcadeShooting(2);
}

void FrameLayoutTables::OnHandicapYardage() {
  CWorldDefinition& world = m_frame.Layout();
  const int flags = world.DisciplineFlags();
  if ((flags & 0x1F0) == 0) return;
  const bool running = m_frame.SessionRunning();
  m_frame.CycleSystem().KillTimer(kCountdownTimer);
  int yards = world.GetTrapStandDistance();
  const bool chosen = m_port.RunHandicapYardage(yards) == 1;
  if (chosen) {
    if ((flags & layout::kAtaFixed) != 0)
      world.BuildAmericanFixedTargets(yards);
    else if ((flags & layout::kAtaDouble) != 0)
      world.BuildAmericanDoubleTargets(yards);
    else
      world.BuildAmericanTargets(yards, (flags & layout::kAtaSingle50) != 0 ? 10 : 5, -1);
  }
  ResumeAfterDisciplineTable(running, chosen);
}

void FrameLayoutTables::OnOlympicTrapTable() {
  CWorldDefinition& world = m_frame.Layout();
  if ((world.DisciplineFlags() & layout::kOlympic) == 0) return;
  const bool running = m_frame.SessionRunning();
  m_frame.CycleSystem().KillTimer(kCountdownTimer);
  int table = world.GetTrenchTable();
  bool option = world.NoMarkedTrap();
  // A table the layout's traps cannot throw leaves the targets as they were.
  const bool rebuilt =
      m_port.RunOlympicTrapTable(table, option) == 1 && world.BuildOlympicTrapTargets(table, option, nullptr, 0);
  if (rebuilt) m_port.FillTargetList();
  ResumeAfterDisciplineTable(running, rebuilt);
}

void FrameLayoutTables::OnUniversalTrenchTable() {
  CWorldDefinition& world = m_frame.Layout();
  if ((world.DisciplineFlags() & layout::kTrench) == 0) return;
  const bool running = m_frame.SessionRunning();
  m_frame.CycleSystem().KillTimer(kCountdownTimer);
  int table = world.GetTrenchTable();
  bool noMarkedTrap = world.NoMarkedTrap();
  // A table beyond the layout's traps leaves the targets as they were.
  const bool rebuilt = m_port.RunUniversalTrenchTable(table, noMarkedTrap) == 1 &&
                       world.BuildUniversalTrenchTargets(table, noMarkedTrap, nullptr, 0);
  if (rebuilt) m_port.FillTargetList();
  ResumeAfterDisciplineTable(running, rebuilt);
}
