// The frame's current layout: which file a load takes (the layouts folder's copy, the
// "CDLayouts\" copy of a missing file), what reading it again resets, which commands the layout
// allows, and what the window side shows of it; and FrameLayoutTables, the frame's part that runs
// the trap disciplines' commands (the ATA trap values, the handicap yardage, the Olympic trap and
// universal trench tables), reaching the frame through FrameForLayoutTables, which FrameCore hands
// it. Loading the layout itself is FrameCore's selection (frame_core.cpp).
#pragma once
#include <functional>
#include <vector>

#include "platform/core/cstring.h"

class CAppData;
class CShootingSession;
class CWorldDefinition;
class CurrentObjectsPort;
class CycleSystemPort;
class LayoutEngine;
struct TargetCycleState;

// Flags of LoadLayoutFile.
enum LayoutLoadFlag : int {
  kLoadPreferLayoutsFolder = 1,
  kLoadStoreAsStart = 2,
  kLoadArcadeStart = 4,
  kLoadLookInCdLayouts = 8,
};
// The distance from the wall (metres) at which a reload places the layout's room stands.
inline constexpr double kRoomStandDistance = 5.0;

// Flags of ReloadCurrentLayout.
enum LayoutReloadFlag : int {
  kReloadClearCaptions = 1,
  kReloadKeepTitle = 2,
  kReloadClearMessages = 8,
  kReloadFromText = 0x10,
};

// A keyboard shortcut's choice with its layout: the target, and the shooter and his gun by id.
struct LayoutShortcut {
  int target = 0;
  int userId = 0;
  int gunId = 0;
};

// The file a load takes. Without bits 1 and 8 the path as given; else, by the file name (the
// text after the last '\', the whole path without one): with bit 8 and a missing file the data
// folder's "CDLayouts\" copy, then the layouts folder's copy, the first that exists; the given
// path when neither does.
CString ResolveLayoutPath(const CString& path, int flags, const CString& dataFolder, const CString& layoutsFolder,
                          const std::function<bool(const CString&)>& exists);

// An installed layout's name as a shortcut or a menu gives it: a plain file name, no path.
bool IsInstalledLayoutName(const CString& name);

// The commands the layout allows: trap distances and ATA settings for trap disciplines, the
// option commands by the layout's flags, anchor points, the score table without scoring rules,
// design mode, the disc layout's command.
struct LayoutCommandState {
  unsigned id;
  bool enabled;
};
std::vector<LayoutCommandState> LayoutCommandStates(const CWorldDefinition& layout);

// The ATA trap dialog's answer: the seven trap-discipline values ("sa=" ... "uh="), or the
// installed layout's own values asked for.
struct AtaTrapAnswer {
  int result = 2;  // 1 OK
  double values[7] = {};
  bool installedDefaults = false;
};

// What loading a layout shows on the window side.
class LayoutLoadingPort {
 public:
  virtual ~LayoutLoadingPort() = default;
  // Status pane 0 and the main view's status text: a root message (0: none).
  virtual void ShowLayoutStatus(unsigned message) = 0;
  // The layout's caption texts on the main view.
  virtual void ShowLayoutCaptions(const CString& text, const CString& title) = 0;
  // The frame's title: root message 2 with the layout's display name.
  virtual void SetLayoutTitle(const CString& displayName) = 0;
  // The main form's scoring text (item 1013): a root message.
  virtual void SetScoringText(unsigned message) = 0;
  virtual void EnableLayoutCommand(unsigned id, bool enable) = 0;
  // The load's end: the main view takes the keyboard and the status bar shows the states set.
  virtual void FocusMainView() = 0;
  // The main form's target list filled again from the layout.
  virtual void FillTargetList() = 0;
  // After a load: with "FlyAround" the new layout's fly-around, else the main view's front view.
  virtual void ShowNewLayout(bool flyAround) = 0;
  // The test-plate form in the form pane instead of the main form (its title with the plate
  // layout's name), or the main form back.
  virtual void ShowTestPlate(bool on, const CString& layoutName) = 0;
  // The course designer closed: the layout file it last held (empty when none); the main views
  // back in the view area; its windows destroyed, the frame's menu and the shooter figure back.
  virtual CString DesignerLayoutPath() = 0;
  virtual void ShowMainViews() = 0;
  virtual void CloseDesignerWindows() = 0;
  // The ATA trap dialog on the layout's seven values.
  virtual AtaTrapAnswer RunAtaTrapSettings(const CWorldDefinition& layout, const double values[7]) = 0;
  // The discipline tables' dialogs over the frame: 1 after OK with the chosen values written
  // back, else 2 with them untouched.
  virtual int RunHandicapYardage(int& yardage) = 0;
  virtual int RunOlympicTrapTable(int& table, bool& option) = 0;
  virtual int RunUniversalTrenchTable(int& table, bool& noMarkedTrap) = 0;
  // The simulator view's engine as the layout's room stands and the unit's saved laser
  // positions ask it; null without one.
  virtual LayoutEngine* UnitLayoutEngine() = 0;
  // The side panel's room plan drawn again from the layout's room stands and anchor points.
  virtual void RefreshRoomLayout() = 0;
};

// What the discipline commands ask of the rest of the frame.
class FrameForLayoutTables {
 public:
  virtual ~FrameForLayoutTables() = default;
  virtual CWorldDefinition& Layout() = 0;
  virtual CString& CurrentLayoutPath() = 0;
  virtual TargetCycleState& Cycle() = 0;
  virtual CycleSystemPort& CycleSystem() = 0;
  virtual CShootingSession* Session() = 0;
  // A session's targets run.
  virtual bool SessionRunning() = 0;
  virtual void StopTarget() = 0;
  // The current layout read again (ReloadCurrentLayout's flags); -1 when it was read.
  virtual int ReloadCurrentLayout(int flags) = 0;
  // The views' world built from a layout file.
  virtual void LoadWorld(const CString& path) = 0;
  virtual bool SelectTarget(int target, int refresh) = 0;
  virtual int PrepareTargets(int trapA, int trapB, int loadUnit, int flags) = 0;
  virtual int DrawFlightPaths() = 0;
  virtual void RunTarget(int speedPercent) = 0;
  virtual void RelaunchCurrentTarget() = 0;
  virtual void ArmArcadeShooting(int flags) = 0;
};

// Command 32850 (trap disciplines): the layout's seven trap values rewritten in the data folder's
// copy of its file, or that copy dropped for the installed file, then read again. Commands 32800,
// 32802 and 32803: the handicap yardage of an American trap layout and the table and option of an
// Olympic or universal trench layout, chosen in their dialogs; on OK the layout's targets are
// built again and target 0 selected. The target cycle pauses while the dialog is up.
class FrameLayoutTables {
 public:
  FrameLayoutTables(FrameForLayoutTables& frame, CAppData& app, LayoutLoadingPort& port, CurrentObjectsPort& objects);
  FrameLayoutTables(const FrameLayoutTables&) = delete;
  FrameLayoutTables& operator=(const FrameLayoutTables&) = delete;

  void OnATATrapSettings();
  void OnHandicapYardage();
  void OnOlympicTrapTable();
  void OnUniversalTrenchTable();

 private:
  void ResumeAfterDisciplineTable(bool running, bool rebuilt);

  FrameForLayoutTables& m_frame;
  CAppData& m_app;
  LayoutLoadingPort& m_port;
  CurrentObjectsPort& m_objects;
};
