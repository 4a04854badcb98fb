/*
 * Holds the frame's dispatch and menu data as tables, with small decision functions that touch no
 * window. A menu item, key or tool button yields a command id; FindFrameCommand looks it up in
 * FrameCommands and gives the row naming the handler and its owner, and FindFramePrivateMessage
 * does the same for window messages. The ids are plain numbers repeated across the route, menu,
 * accelerator and toolbar tables and in some functions, so a changed id has to be changed in each
 * of them. The functions work from their arguments alone and return their decisions for the caller
 * to carry out.
 */
#include "app/frame_routing.h"

#include <algorithm>

namespace {

using O = HandlerOwner;
// The same value as WM_USER, where Windows lets a window class number its own messages; kUser + 20
// is therefore 1044.
constexpr unsigned kUser = 0x400;

}  // namespace

// Messages have a table apart from the commands, because both are bare numbers looked up in the
// same way. The handler is stored as text, which the compiler does not check against any method,
// so a renamed handler has to be renamed here by hand.
const std::vector<FrameRoute>& FramePrivateMessages() {
  static const std::vector<FrameRoute> table = {
      {kUser + 15, kUser + 15, "OnCourseDesignerClosed", O::kLayout},
      {kUser + 20, kUser + 20, "OnContinueRelease", O::kTargetCycle},
      {kUser + 21, kUser + 21, "OnFlightEnded", O::kTargetCycle},
      {kUser + 22, kUser + 22, "OnEngineEvent", O::kTargetCycle},
      {kUser + 23, kUser + 23, "OnShotStatus", O::kTargetCycle},
      {kUser + 26, kUser + 26, "OnDing", O::kTargetCycle},
      {kUser + 27, kUser + 27, "OnLinkStatus", O::kTargetCycle},
      {kUser + 40, kUser + 40, "OnViewButton", O::kTable},
      {kUser + 41, kUser + 41, "OnViewHelp", O::kTable},
      {kUser + 42, kUser + 42, "OnPickedLine", O::kTable},
      {kUser + 50, kUser + 50, "ShotTestPart().StartPatternTest", O::kTargetCycle},
      {kUser + 51, kUser + 51, "OnShowFlightPath", O::kTargetCycle},
      {kUser + 52, kUser + 52, "ShotTestPart().OnPatternTestTimeout", O::kTargetCycle},
      {kUser + 53, kUser + 53, "ShowShotDisplay", O::kTargetCycle},
      {kUser + 55, kUser + 55, "OnSelectRoundTarget", O::kTargetCycle},
      {kUser + 56, kUser + 56, "OnServoExerciseDone", O::kTable},
      {kUser + 58, kUser + 58, "OnAfterShow", O::kAfterShow},
      {kUser + 59, kUser + 59, "OnTooFarWarning", O::kTable},
      {kUser + 70, kUser + 70, "OnLayoutStep", O::kTable},
      {kUser + 71, kUser + 71, "OnTestServerCommand", O::kTestServer},
      {kUser + 72, kUser + 72, "OnSessionState", O::kSessionControl},
      {kUser + 73, kUser + 73, "OnUploadScore", O::kTable},
      {kUser + 74, kUser + 74, "Coaching().OnCommand", O::kTargetCycle},
      {kUser + 75, kUser + 75, "OnGunMotionReply", O::kTable},
      {kUser + 90, kUser + 90, "OnVoiceRelease", O::kTargetCycle},
  };
  return table;
}

// A row covers the ids from first to last, both included. Usually they are equal, but 32929 to
// 32938 share OnRunShortcut, which can tell the shortcuts apart only by the id. Several ids may
// also lead to one handler through separate rows, as 32799 and 32911 do for OnTestPlate. No two
// ranges overlap, so the order of rows does not affect the result; a new row that overlapped
// another would make it matter, since the first match wins.
const std::vector<FrameRoute>& FrameCommands() {
  static const std::vector<FrameRoute> table = {
      {57665, 57665, "OnFileExit", O::kTable},
      {57600, 57600, "OnFileNew", O::kTable},
      {57601, 57601, "OnOpenLayout", O::kLayout},
      {32939, 32939, "OnSelectShortcut", O::kShortcuts},
      {32926, 32926, "OnSaveShortcut", O::kShortcuts},
      {32929, 32938, "OnRunShortcut", O::kShortcuts},
      {32975, 32975, "OnImportWorld", O::kCommandLine},
      {33002, 33002, "Replay().OnShareLayout", O::kReplay},
      {32775, 32775, "OnShootTarget", O::kShootCommands},
      {32776, 32776, "OnShootLayout", O::kShootCommands},
      {32852, 32852, "OnShootFromTarget", O::kShootCommands},
      {32896, 32896, "Training().OnMultiShooterTraining", O::kTraining},
      {32917, 32917, "OnOpenCompetition", O::kShootCommands},
      {32898, 32898, "OnShootSquad", O::kShootCommands},
      {32999, 32999, "OnRifleTarget", O::kShootCommands},
      {32782, 32782, "OnManageUsers", O::kShooterAndGun},
      {32848, 32848, "OnEditSquads", O::kShooterAndGun},
      {32783, 32783, "OnEditChokes", O::kShooterAndGun},
      {32784, 32784, "OnEditClays", O::kShooterAndGun},
      {32894, 32894, "Training().OnTrainingPlans", O::kTraining},
      {32877, 32877, "OnDesignLayout", O::kDesign},
      {32979, 32979, "OnRemovedItem", O::kTable},
      {32904, 32904, "Training().OnTrapExercises", O::kTraining},
      {32785, 32785, "OnFrontView", O::kSettingsAndViews},
      {32787, 32787, "OnStandView", O::kSettingsAndViews},
      {32824, 32824, "OnAboveView", O::kSettingsAndViews},
      {32921, 32921, "OnProjectorWindow", O::kSettingsAndViews},
      {32888, 32888, "Walk().OnWalkCommand", O::kSettingsAndViews},
      {32788, 32788, "OnFlightPath", O::kSettingsAndViews},
      {32789, 32789, "OnFlightView", O::kSettingsAndViews},
      {32790, 32790, "OnClayPositions", O::kSettingsAndViews},
      {32791, 32791, "OnTrapDetails", O::kSettingsAndViews},
      {32830, 32830, "OnCaptionPanel", O::kSettingsAndViews},
      {32856, 32856, "OnStandWindow", O::kSettingsAndViews},
      {32779, 32779, "OnAimView", O::kTable},
      {32860, 32860, "OnSidePanel", O::kSettingsAndViews},
      {59392, 59392, "OnFormPane", O::kSettingsAndViews},
      {59393, 59393, "OnStatusBar", O::kSettingsAndViews},
      {32793, 32793, "Replay().OnReplay", O::kReplay},
      {33011, 33011, "OnTargetHistory", O::kSettingsAndViews},
      {33030, 33030, "OnTargetPractice", O::kSettingsAndViews},
      {33031, 33031, "OnGameFlights", O::kSettingsAndViews},
      {32794, 32794, "Replay().OnClearReplayLog", O::kSettingsAndViews},
      {32795, 32795, "Replay().OnExportReplay", O::kReplay},
      {32913, 32913, "Replay().OnReplayReport", O::kReplay},
      {32991, 32991, "OnUnifiedView", O::kSettingsAndViews},
      {32881, 32881, "OnLargerFont", O::kSettingsAndViews},
      {32989, 32990, "OnLargerFont", O::kSettingsAndViews},
      {32882, 32882, "OnSmallerFont", O::kSettingsAndViews},
      {32987, 32987, "OnSmallerFont", O::kSettingsAndViews},
      {32883, 32883, "OnDefaultFont", O::kSettingsAndViews},
      {32796, 32796, "OnConfiguration", O::kDesign},
      {32919, 32919, "OnAutoReleaseSettings", O::kShooterAndGun},
      {33006, 33006, "OnVoiceReleaseSettings", O::kSettingsAndViews},
      {33013, 33013, "OnImagerExposure", O::kSettingsAndViews},
      {32797, 32797, "OnConnectSimulator", O::kSettingsAndViews},
      {32798, 32798, "OnImagerExposure", O::kSettingsAndViews},
      {32867, 32867, "OnAlignMuzzle", O::kShooterAndGun},
      {32799, 32799, "OnTestPlate", O::kLayout},
      {32911, 32911, "OnTestPlate", O::kLayout},
      {32948, 32948, "OnRemoteDisplay", O::kSettingsAndViews},
      {32950, 32950, "OnProjectorOptions", O::kSettingsAndViews},
      {33019, 33019, "OnTriggerApp", O::kTable},
      {33000, 33000, "OnGunMotionSettings", O::kSettingsAndViews},
      {32908, 32908, "OnAnchorPoints", O::kDesign},
      {32944, 32944, "OnLaserAnchorAdjust", O::kSettingsAndViews},
      {32850, 32850, "OnAtaTrapSettings", O::kLayout},
      {33009, 33009, "OnSkeetOptions", O::kSettingsAndViews},
      {32802, 32802, "OnOlympicTrapTable", O::kSettingsAndViews},
      {32803, 32803, "OnUniversalTrenchTable", O::kSettingsAndViews},
      {32800, 32800, "OnHandicapYardage", O::kSettingsAndViews},
      {32892, 32892, "OnSquadCredits", O::kSettingsAndViews},
      {32843, 32843, "OnCalibration", O::kSettingsAndViews},
      {32994, 32994, "OnDemonstration", O::kTable},
      {33003, 33003, "OnFixedCamera", O::kSettingsAndViews},
      {32982, 32982, "OnAutoRelease", O::kSettingsAndViews},
      {57664, 57664, "OnAbout", O::kSettingsAndViews},
      {32804, 32804, "OnHelpIndex", O::kSettingsAndViews},
      {57669, 57669, "OnContextHelp", O::kSettingsAndViews},
      {32872, 32872, "OnUpgradeFirmware", O::kSettingsAndViews},
      {32868, 32868, "OnReplayNextShot", O::kTable},
      {32869, 32869, "OnReplayPreviousShot", O::kTable},
      {32905, 32905, "OnNextSquadShooter", O::kSettingsAndViews},
      {32909, 32909, "OnReleaseCommand", O::kTargetCycle},
      {32958, 32958, "Arcade().OpenMenu", O::kTargetCycle},
      {32984, 32984, "OnRestartArcade", O::kSettingsAndViews},
      {33007, 33007, "OnViewMessages", O::kSettingsAndViews},
      {33015, 33015, "OnBackspace", O::kSettingsAndViews},
      {33014, 33014, "OnParkLasers", O::kTable},
      {33020, 33020, "OnGKey", O::kTable},
      {32855, 32855, "OnCtrlP", O::kTable},
      {32977, 32977, "OnRemovedItem", O::kTable},
      {32955, 32955, "OnCloseDesigner", O::kTable},
      {32957, 32957, "OnSwapDesignerPanes", O::kSettingsAndViews},
      {32961, 32961, "OnDesignerUndo", O::kTable},
      {32962, 32962, "OnDesignerRedo", O::kTable},
      {32965, 32965, "OnDesignerCopy", O::kTable},
      {32966, 32966, "OnDesignerPaste", O::kTable},
      {32968, 32968, "OnDesignerHelp", O::kTable},
  };
  return table;
}

namespace {
// Scans from the top and returns the first row whose range holds the id, or null. The pointer goes
// into the table passed in, so that table must outlive it; the function-local statics used here
// last until the program ends.
const FrameRoute* Find(const std::vector<FrameRoute>& table, unsigned id) {
  for (const FrameRoute& r : table)
    if (id >= r.first && id <= r.last) return &r;
  return nullptr;
}
}  // namespace

// Null means the id has no row, which happens for ids the accelerator and toolbar tables do send,
// such as 57634; callers must test before using the row.
const FrameRoute* FindFrameCommand(unsigned id) { return Find(FrameCommands(), id); }
const FrameRoute* FindFramePrivateMessage(unsigned message) { return Find(FramePrivateMessages(), message); }

// Collects the menu ids to take out for the given state. Seven go in whatever the state; the rest
// follow missing features, and a missing ballistics feature takes out two items. With demoMode 0
// and the three flags true, only the seven remain; with demoMode -1 and the flags false the list
// has 7 + 1 + 1 + 2 + 1 = 12 ids.
std::vector<unsigned> MenuPopupDeletions(const MenuPopupState& state) {
  std::vector<unsigned> ids = {32843, 32779, 32948, 32977, 32979, 32798, 33003};
  // Only a negative demoMode removes the item; 0 keeps it.
  if (state.demoMode < 0) ids.push_back(32994);
  if (!state.gunMotionClient) ids.push_back(32997);
  if (!state.ballistics) {
    ids.push_back(32999);
    ids.push_back(33011);
  }
  if (!state.bluetooth) ids.push_back(33019);
  return ids;
}

// The minimum is 1000 by 600 unless the maximised window is no larger than that, when a margin is
// taken off so the frame can still be made smaller. Each side is decided alone: 1024 by 768 keeps
// 1000 by 600, while 800 by 600 gives 600 by 450.
TrackSize MinimumTrackingSize(int maximisedWidth, int maximisedHeight) {
  TrackSize t{1000, 600};
  if (maximisedWidth <= 1000) t.width = maximisedWidth - 200;
  if (maximisedHeight <= 600) t.height = maximisedHeight - 150;
  return t;
}

// Turns a window size event into steps for the stand window. Minimising asks for its state to be
// remembered and the window hidden; a later maximise or restore asks for it back. With the test
// plate layout it is neither remembered nor restored, yet minimising still hides it. Fields a case
// does not set keep the defaults of SizeChange.
SizeChange SizeChangeFor(unsigned sizeType, bool testPlateLayout) {
  SizeChange c;
  switch (sizeType) {
    case kSizeMinimized:
      c.rememberStandWindow = !testPlateLayout;
      c.hideStandWindow = true;
      c.maximized = 0;
      break;
    case kSizeMaximized:
      c.maximized = 1;
      c.restoreStandWindow = !testPlateLayout;
      break;
    default:
      // Reached by a plain restore and by any other size type; the rectangle is kept for all of
      // them, but only a true restore brings the stand window back.
      c.keepRectangle = true;
      c.maximized = 0;
      c.restoreStandWindow = sizeType == kSizeRestored && !testPlateLayout;
      break;
  }
  return c;
}

// Unpacks the button message: the high word picks the view, the low word the button. For example,
// 0x10001 gives view 1 and the shot evaluation with title 527. A high word other than 1 falls back
// to view 0, and a low word above 1 leaves kind, title and state at their defaults.
ViewButtonAction ViewButtonFor(std::uintptr_t wParam) {
  ViewButtonAction a;
  const unsigned high = static_cast<unsigned>((wParam >> 16) & 0xFFFF);
  const unsigned low = static_cast<unsigned>(wParam & 0xFFFF);
  a.view = high == 1 ? 1 : 0;
  if (low == 0) {
    a.kind = ViewButtonAction::kStandView;
    a.titleMessage = 526;
    a.newState = 1;
  } else if (low == 1) {
    a.kind = ViewButtonAction::kEvaluateShot;
    a.titleMessage = 527;
    a.newState = 0;
  }
  return a;
}

// Exactly one of 0x8000 and 0x4000 is set, depending on the replay log, and 0x40000 is added for a
// nonzero gun type. Gun type 2 with the log open gives 0x48000; type 0 with it closed gives
// 0x4000.
unsigned ViewButtonEvaluationFlags(int gunType, bool replayLogOpen) {
  return (gunType != 0 ? 0x40000u : 0u) | (replayLogOpen ? 0x8000u : 0x4000u);
}

const wchar_t* ResultHelpPage(bool shotTest, bool stopMotion) {
  // The shot test is asked first, so it wins when both flags are set.
  if (shotTest) return L"PatternShotBox";
  if (stopMotion) return L"StopMotionShotBox";
  return L"ResultsBox";
}

// Sizes move in steps of 3, and the limit is tested before the step. Starting from the default 18,
// growing goes up to 39, then 42, and stops; shrinking goes 15, 12, 9 and stops. The ids grouped
// in each case must match the OnLargerFont and OnSmallerFont rows of FrameCommands. Any other
// command returns the size unchanged.
int ResultFontSizeAfter(unsigned command, int size) {
  switch (command) {
    case 32881:
    case 32989:
    case 32990:
      return size < 40 ? size + 3 : size;
    case 32882:
    case 32987:
      return size > 9 ? size - 3 : size;
    case 32883:
      return 18;
    default:
      return size;
  }
}

// Each popup pairs a title message with its items, and an item pairs a command id with its text
// message; 0, 0 entries divide the groups. Item 33003 has message 0 and carries its text
// literally. Every nonzero command here has a row in FrameCommands, which a new item needs too if
// it is to be routed.
const std::vector<MenuPopupEntry>& MainMenuTable() {
  static const std::vector<MenuPopupEntry> table = {
      {200,
       {{57601, 201},
        {32939, 215},
        {32926, 213},
        {32975, 216},
        {33002, 218},
        {0, 0},
        {32775, 202},
        {32776, 203},
        {32852, 209},
        {0, 0},
        {32896, 210},
        {32917, 212},
        {32898, 211},
        {32999, 217},
        {0, 0},
        {57665, 208}}},
      {220,
       {{32782, 221},
        {32848, 224},
        {0, 0},
        {32783, 222},
        {32784, 223},
        {0, 0},
        {32894, 227},
        {32877, 225},
        {32979, 229}}},
      {240, {{32785, 241}, {32787, 242}, {32824, 243}, {32921, 258}, {0, 0},       {32888, 256}, {32788, 244},
             {32789, 245}, {32790, 246}, {32791, 247}, {32830, 248}, {32856, 252}, {32779, 205}, {0, 0},
             {32860, 254}, {59392, 291}, {59393, 292}, {0, 0},       {32793, 249}, {33011, 293}, {33031, 295},
             {33030, 294}, {32794, 250}, {32795, 251}, {32913, 257}}},
      {260, {{32796, 261}, {32919, 272},
             {33006, 279}, {33013, 901},
             {0, 0},       {32797, 262},
             {32798, 263}, {32867, 269},
             {32799, 264}, {32948, 274},
             {32950, 275}, {33019, 902},
             {33000, 278}, {0, 0},
             {32908, 271}, {32944, 273},
             {0, 0},       {32850, 266},
             {33009, 900}, {32802, 267},
             {32803, 268}, {0, 0},
             {32892, 270}, {32843, 206, nullptr, true},
             {32994, 277}, {33003, 0, L"Fixed camera..."}}},
      {280, {{57664, 281}, {32804, 282}}},
  };
  return table;
}

const std::vector<MenuPopupEntry>& DesignerMenuTable() {
  static const std::vector<MenuPopupEntry> table = {{500, {{32968, 503}, {32955, 501}}}};
  return table;
}

namespace {
// Virtual keys of the tables.
enum : unsigned {
  kKeyBack = 0x08,
  kKeyEscape = 0x1B,
  kKeySpace = 0x20,
  kKeyPrior = 0x21,
  kKeyNext = 0x22,
  kKeyInsert = 0x2D,
  kKeyDelete = 0x2E,
  kKeyAdd = 0x6B,
  kKeySubtract = 0x6D,
  kKeyF1 = 0x70,
  // The plus and minus keys of the main keyboard, which Windows reports with other codes than the
  // number pad's kKeyAdd and kKeySubtract. The font commands therefore need separate accelerator
  // rows for each.
  kKeyEquals = 0xBB,
  kKeyMinus = 0xBD,
};
// Function keys have consecutive codes, so F(5) is 0x70 + 5 - 1 = 0x74. Numbering starts at 1 and
// n is not checked.
constexpr unsigned F(int n) { return kKeyF1 + static_cast<unsigned>(n) - 1; }
constexpr unsigned kShift = kAccelShift, kCtrl = kAccelControl, kAlt = kAccelAlt;
}  // namespace

// Letters and digits serve as their own virtual key codes, which works for capitals only. A key
// may appear several times with different modifiers, but no key and modifier pair occurs twice.
// Shift+Alt with F1 to F10 sends 32929 to 32938, the range of OnRunShortcut. The edit ids 57634,
// 57635, 57637 and 57643 are the standard MFC ones and have no row in FrameCommands.
const std::vector<AcceleratorEntry>& MainAcceleratorTable() {
  static const std::vector<AcceleratorEntry> table = {
      {F(1), 0, 57669},
      {F(2), 0, 32790},
      {F(3), 0, 32791},
      {F(4), 0, 32830},
      {F(5), 0, 32793},
      {F(6), 0, 32798},
      {F(7), kShift, 32799},
      {F(7), 0, 32911},
      {F(8), 0, 32860},
      {F(9), 0, 32856},
      {F(10), 0, 32991},
      {F(12), 0, 32867},
      {F(10), kCtrl, 32939},
      {F(10), kShift | kCtrl, 32926},
      {F(1), kShift | kAlt, 32929},
      {F(2), kShift | kAlt, 32930},
      {F(3), kShift | kAlt, 32931},
      {F(4), kShift | kAlt, 32932},
      {F(5), kShift | kAlt, 32933},
      {F(6), kShift | kAlt, 32934},
      {F(7), kShift | kAlt, 32935},
      {F(8), kShift | kAlt, 32936},
      {F(9), kShift | kAlt, 32937},
      {F(10), kShift | kAlt, 32938},
      {kKeySpace, 0, 32909},
      {kKeyEscape, 0, 32984},
      {kKeyNext, 0, 32868},
      {kKeyPrior, 0, 32869},
      {kKeyBack, 0, 33015},
      {'A', 0, 32905},
      {'R', 0, 33007},
      {'G', 0, 33020},
      {'0', kCtrl, 32958},
      {'0', kAlt, 32883},
      {kKeyAdd, kAlt, 32881},
      {kKeyEquals, kAlt, 32989},
      {kKeyEquals, kShift | kAlt, 32990},
      {kKeySubtract, kAlt, 32882},
      {kKeyMinus, kAlt, 32987},
      {'A', kCtrl, 32824},
      {'A', kShift | kCtrl, 32944},
      {'C', kCtrl, 32789},
      {'C', kShift | kCtrl, 32843},
      {'D', kCtrl, 32788},
      {'E', kCtrl, 32877},
      {'F', kCtrl, 32785},
      {'H', kCtrl, 32779},
      {'K', kCtrl, 32994},
      {'L', kCtrl, 32776},
      {'L', kShift | kCtrl, 32852},
      {'N', kCtrl, 57600},
      {'O', kCtrl, 57601},
      {'P', kCtrl, 32855},
      {'R', kCtrl, 32901},
      {'S', kCtrl, 32787},
      {'T', kCtrl, 32775},
      {'W', kCtrl, 32888},
      {'Y', kCtrl, 32982},
      {'V', kShift | kCtrl, 33014},
      {kKeyInsert, kCtrl, 57634},
      {kKeyInsert, kShift, 57637},
      {'V', kCtrl, 57637},
      {kKeyDelete, kShift, 57635},
      {'X', kCtrl, 57635},
      {kKeyBack, kAlt, 57643},
      {'Z', kCtrl, 57643},
  };
  return table;
}

// All five combinations also occur in MainAcceleratorTable with other commands: Ctrl+C is 32965
// here and 32789 there. Whichever table is tried first therefore decides what the key does.
const std::vector<AcceleratorEntry>& DesignerAcceleratorTable() {
  static const std::vector<AcceleratorEntry> table = {
      {'C', kCtrl, 32965}, {F(1), 0, 32968}, {'V', kCtrl, 32966}, {'Y', kCtrl, 32962}, {'Z', kCtrl, 32961},
  };
  return table;
}

// Buttons from left to right, where 0 is a separator as in MFC toolbars. Of these ids only 57600,
// 57601 and 57664 have rows in FrameCommands.
const std::vector<unsigned>& MainToolBarTable() {
  static const std::vector<unsigned> table = {57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 57607, 57664};
  return table;
}
