#include "app/frame_routing.h"

#include <algorithm>

namespace {

using O = HandlerOwner;
constexpr unsigned kUser = 0x400;

}  // namespace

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
      {kUser + 50, kUser + 50, "StartPatternTest", O::kTargetCycle},
      {kUser + 51, kUser + 51, "OnShowFlightPath", O::kTargetCycle},
      {kUser + 52, kUser + 52, "OnPatternTestTimeout", O::kTargetCycle},
      {kUser + 53, kUser + 53, "ShowShotDisplay", O::kTargetCycle},
      {kUser + 55, kUser + 55, "OnSelectRoundTarget", O::kTargetCycle},
      {kUser + 56, kUser + 56, "OnServoExerciseDone", O::kTable},
      {kUser + 58, kUser + 58, "OnAfterShow", O::kAfterShow},
      {kUser + 59, kUser + 59, "OnTooFarWarning", O::kTable},
      {kUser + 60, kUser + 60, "OnFixedCameraSpot", O::kTargetCycle},
      {kUser + 70, kUser + 70, "OnLayoutStep", O::kTable},
      {kUser + 71, kUser + 71, "OnTestServerCommand", O::kTestServer},
      {kUser + 72, kUser + 72, "OnSessionState", O::kSessionControl},
      {kUser + 73, kUser + 73, "OnUploadScore", O::kTable},
      {kUser + 74, kUser + 74, "OnCoachingCommand", O::kTargetCycle},
      {kUser + 75, kUser + 75, "OnGunMotionReply", O::kTable},
      {kUser + 90, kUser + 90, "OnVoiceRelease", O::kTargetCycle},
  };
  return table;
}

const std::vector<FrameRoute>& FrameCommands() {
  static const std::vector<FrameRoute> table = {
      {57665, 57665, "OnFileExit", O::kTable},
      {57600, 57600, "OnFileNew", O::kTable},
      {57601, 57601, "OnOpenLayout", O::kLayout},
      {32939, 32939, "OnRunShortcut", O::kShortcuts},
      {32926, 32926, "OnSaveShortcut", O::kShortcuts},
      {32929, 32938, "OnShortcutKey", O::kShortcuts},
      {32975, 32975, "OnImportWorld", O::kCommandLine},
      {33002, 33002, "OnShareLayout", O::kReplay},
      {32775, 32775, "OnShootTarget", O::kShootCommands},
      {32776, 32776, "OnShootLayout", O::kShootCommands},
      {32852, 32852, "OnShootFromTarget", O::kShootCommands},
      {32896, 32896, "OnMultiShooterTraining", O::kTraining},
      {32917, 32917, "OnOpenCompetition", O::kShootCommands},
      {32898, 32898, "OnShootSquad", O::kShootCommands},
      {32999, 32999, "OnRifleTarget", O::kShootCommands},
      {32782, 32782, "OnManageUsers", O::kShooterAndGun},
      {32848, 32848, "OnEditSquads", O::kShooterAndGun},
      {32783, 32783, "OnEditChokes", O::kShooterAndGun},
      {32784, 32784, "OnEditClays", O::kShooterAndGun},
      {32894, 32894, "OnTrainingPlans", O::kTraining},
      {32877, 32877, "OnDesignLayout", O::kDesign},
      {32979, 32979, "OnRemovedItem", O::kTable},
      {32904, 32904, "OnTrapExercises", O::kReplay},
      {32785, 32785, "OnFrontView", O::kSettingsAndViews},
      {32787, 32787, "OnStandView", O::kSettingsAndViews},
      {32824, 32824, "OnAboveView", O::kSettingsAndViews},
      {32921, 32921, "OnProjectorWindow", O::kSettingsAndViews},
      {32888, 32888, "OnWalkCourse", O::kSettingsAndViews},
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
      {32793, 32793, "OnReplay", O::kReplay},
      {33011, 33011, "OnTargetHistory", O::kSettingsAndViews},
      {32794, 32794, "OnClearReplayLog", O::kSettingsAndViews},
      {32795, 32795, "OnExportReplayLog", O::kReplay},
      {32913, 32913, "OnReplayReport", O::kReplay},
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
      {32799, 32799, "OnShotTest", O::kLayout},
      {32911, 32911, "OnShotTest", O::kLayout},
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
      {32958, 32958, "OpenArcadeMenu", O::kTargetCycle},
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
const FrameRoute* Find(const std::vector<FrameRoute>& table, unsigned id) {
  for (const FrameRoute& r : table)
    if (id >= r.first && id <= r.last) return &r;
  return nullptr;
}
}  // namespace

const FrameRoute* FindFrameCommand(unsigned id) { return Find(FrameCommands(), id); }
const FrameRoute* FindFramePrivateMessage(unsigned message) { return Find(FramePrivateMessages(), message); }

std::vector<unsigned> MenuPopupDeletions(const MenuPopupState& state) {
  std::vector<unsigned> ids = {32843, 32779, 32948, 32977, 32979, 32798, 33003};
  if (state.demoMode < 0) ids.push_back(32994);
  if (!state.gunMotionClient) ids.push_back(32997);
  if (!state.ballistics) {
    ids.push_back(32999);
    ids.push_back(33011);
  }
  if (!state.bluetooth) ids.push_back(33019);
  return ids;
}

TrackSize MinimumTrackingSize(int maximisedWidth, int maximisedHeight) {
  TrackSize t{1000, 600};
  if (maximisedWidth <= 1000) t.width = maximisedWidth - 200;
  if (maximisedHeight <= 600) t.height = maximisedHeight - 150;
  return t;
}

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
      c.keepRectangle = true;
      c.maximized = 0;
      c.restoreStandWindow = sizeType == kSizeRestored && !testPlateLayout;
      break;
  }
  return c;
}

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

unsigned ViewButtonEvaluationFlags(int gunType, bool replayLogOpen) {
  return (gunType != 0 ? 0x40000u : 0u) | (replayLogOpen ? 0x8000u : 0x4000u);
}

const wchar_t* ResultHelpPage(bool shotTest, bool stopMotion) {
  if (shotTest) return L"PatternShotBox";
  if (stopMotion) return L"StopMotionShotBox";
  return L"ResultsBox";
}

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
