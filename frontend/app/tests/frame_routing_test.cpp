/*
 * Checks the lookups and small decision functions that route a frame window's commands and private
 * messages, without creating a window. Many tests walk a local array of cases, each row holding an
 * input and its expected answer. A lookup yields a pointer to a route, or null when no entry
 * covers the id, so the tests assert on the pointer before they read through it. The resource
 * tests further down hold the menu, accelerator and toolbar tables against the same command
 * lookup, so removing a route can fail there as well. The tests share only one constant set and do
 * not depend on their order.
 */
#include "app/frame_routing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

TEST(FrameRouting, EveryCommandHasOneEntryAndItsHandler) {
  struct Case {
    unsigned id;
    const char* handler;
    HandlerOwner owner;
  } cases[] = {
      {57665, "OnFileExit", HandlerOwner::kTable},
      {32775, "OnShootTarget", HandlerOwner::kShootCommands},
      {32929, "OnRunShortcut", HandlerOwner::kShortcuts},
      {32938, "OnRunShortcut", HandlerOwner::kShortcuts},
      {32939, "OnSelectShortcut", HandlerOwner::kShortcuts},
      {32926, "OnSaveShortcut", HandlerOwner::kShortcuts},
      {32990, "OnLargerFont", HandlerOwner::kSettingsAndViews},
      {32798, "OnImagerExposure", HandlerOwner::kSettingsAndViews},
      {32843, "OnCalibration", HandlerOwner::kSettingsAndViews},
      {33014, "OnParkLasers", HandlerOwner::kTable},
      {32909, "OnReleaseCommand", HandlerOwner::kTargetCycle},
      {32968, "OnDesignerHelp", HandlerOwner::kTable},
  };
  for (const Case& c : cases) {
    const FrameRoute* r = FindFrameCommand(c.id);
    ASSERT_NE(r, nullptr) << c.id;
    EXPECT_STREQ(r->handler, c.handler) << c.id;
    EXPECT_EQ(r->owner, c.owner) << c.id;
  }
  // No command id falls into two entries.
  std::set<unsigned> seen;
  // An entry covers the ids from first to last, both included, so the ranges are expanded id by
  // id. An insert that reports false means an earlier entry already claimed that id.
  for (const FrameRoute& r : FrameCommands())
    for (unsigned id = r.first; id <= r.last; ++id) EXPECT_TRUE(seen.insert(id).second) << id;
}

TEST(FrameRouting, CommandsWithoutAnEntryGoToTheChain) {
  // 32928 lies one below 32929, the first id routed to OnRunShortcut, so it pins the lower edge of
  // that range.
  for (unsigned id : {57603u, 57607u, 57634u, 57635u, 57637u, 57643u, 32901u, 32928u, 32939u + 100})
    EXPECT_EQ(FindFrameCommand(id), nullptr) << id;
}

TEST(FrameRouting, PrivateMessages) {
  struct Case {
    unsigned offset;
    const char* handler;
  } cases[] = {{20, "OnContinueRelease"},   {21, "OnFlightEnded"},       {40, "OnViewButton"},
               {41, "OnViewHelp"},          {56, "OnServoExerciseDone"}, {58, "OnAfterShow"},
               {71, "OnTestServerCommand"}, {73, "OnUploadScore"},       {90, "OnVoiceRelease"}};
  for (const Case& c : cases) {
    const FrameRoute* r = FindFramePrivateMessage(0x400 + c.offset);
    ASSERT_NE(r, nullptr) << c.offset;
    EXPECT_STREQ(r->handler, c.handler) << c.offset;
  }
  // Offset 57 sits between 56 and 58, which both have handlers, so a route widened to cover its
  // neighbours would be caught here.
  for (unsigned offset : {16u, 24u, 25u, 43u, 57u, 110u}) EXPECT_EQ(FindFramePrivateMessage(0x400 + offset), nullptr);
}

TEST(FrameRouting, MenuPopupDeletionsByState) {
  const std::vector<unsigned> always = {32843, 32779, 32948, 32977, 32979, 32798, 33003};
  // In these rows a negative first value adds 32994, while 0 and 5 do not. The three flags each
  // add ids when false: 32997, then 32999 with 33011, then 33019.
  struct Case {
    MenuPopupState state;
    std::vector<unsigned> extra;
  } cases[] = {
      {{0, true, true, true}, {}},       {{-1, true, true, true}, {32994}},
      {{5, false, true, true}, {32997}}, {{0, true, false, true}, {32999, 33011}},
      {{0, true, true, false}, {33019}}, {{-2, false, false, false}, {32994, 32997, 32999, 33011, 33019}},
  };
  for (const Case& c : cases) {
    std::vector<unsigned> expected = always;
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    // Vectors compare element by element, so the order counts too: the fixed ids come first, then
    // the state's ids in the order of the last row.
    EXPECT_EQ(MenuPopupDeletions(c.state), expected);
  }
}

TEST(FrameRouting, MinimumTrackingSize) {
  struct Case {
    // Width and height step down separately, and a size equal to a step takes the next smaller
    // one: 1001x601 gives 1000x600, but 1000x600 gives 800x450. 800x1024 shows the independence,
    // with 600 for the width and 600 for the height.
    int w, h, minW, minH;
  } cases[] = {{1280, 1024, 1000, 600},
               {1100, 700, 1000, 600},
               {1000, 600, 800, 450},
               {1001, 601, 1000, 600},
               {800, 1024, 600, 600}};
  for (const Case& c : cases) {
    TrackSize t = MinimumTrackingSize(c.w, c.h);
    EXPECT_EQ(t.width, c.minW) << c.w << "x" << c.h;
    EXPECT_EQ(t.height, c.minH) << c.w << "x" << c.h;
  }
}

TEST(FrameRouting, SizeChangesKeepTheRestoredRectangle) {
  SizeChange min = SizeChangeFor(kSizeMinimized, false);
  EXPECT_FALSE(min.keepRectangle);
  EXPECT_TRUE(min.rememberStandWindow);
  EXPECT_TRUE(min.hideStandWindow);
  EXPECT_EQ(min.maximized, 0);
  SizeChange max = SizeChangeFor(kSizeMaximized, false);
  EXPECT_FALSE(max.keepRectangle);
  EXPECT_EQ(max.maximized, 1);
  EXPECT_TRUE(max.restoreStandWindow);
  SizeChange restored = SizeChangeFor(kSizeRestored, false);
  EXPECT_TRUE(restored.keepRectangle);
  EXPECT_EQ(restored.maximized, 0);
  EXPECT_TRUE(restored.restoreStandWindow);
  // SIZE_MAXSHOW and the like keep the rectangle and touch nothing else.
  SizeChange other = SizeChangeFor(3, false);
  EXPECT_TRUE(other.keepRectangle);
  EXPECT_FALSE(other.restoreStandWindow);
  // The test plate's layout leaves the stand window alone.
  EXPECT_FALSE(SizeChangeFor(kSizeMinimized, true).rememberStandWindow);
  EXPECT_FALSE(SizeChangeFor(kSizeRestored, true).restoreStandWindow);
}

TEST(FrameRouting, ViewButtonStates) {
  // The low word of wParam picks the action (0, 1, or 2 for nothing) and the high word the view.
  // 0x10001 therefore evaluates the shot on view 1, while the high word 7 in 0x70001 falls back to
  // view 0. The new state is the opposite of the low word, so the button toggles.
  struct Case {
    std::uintptr_t wParam;
    ViewButtonAction::Kind kind;
    int view;
    unsigned title, state;
  } cases[] = {
      {0x00000, ViewButtonAction::kStandView, 0, 526, 1},    {0x00001, ViewButtonAction::kEvaluateShot, 0, 527, 0},
      {0x00002, ViewButtonAction::kNothing, 0, 0, 0},        {0x10000, ViewButtonAction::kStandView, 1, 526, 1},
      {0x10001, ViewButtonAction::kEvaluateShot, 1, 527, 0}, {0x70001, ViewButtonAction::kEvaluateShot, 0, 527, 0},
      {0x70002, ViewButtonAction::kNothing, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ViewButtonAction a = ViewButtonFor(c.wParam);
    EXPECT_EQ(a.kind, c.kind) << std::hex << c.wParam;
    // For kNothing just the kind is checked; the zeros in those rows are not compared.
    if (a.kind == ViewButtonAction::kNothing) continue;
    EXPECT_EQ(a.view, c.view) << std::hex << c.wParam;
    EXPECT_EQ(a.titleMessage, c.title) << std::hex << c.wParam;
    EXPECT_EQ(a.newState, c.state) << std::hex << c.wParam;
  }
  // The view goes into the high word, the same layout that the button's wParam uses.
  EXPECT_EQ(ViewButtonTitleState(1, 0), 0x10000u);
  EXPECT_EQ(ViewButtonEvaluationFlags(0, false), 0x4000u);
  EXPECT_EQ(ViewButtonEvaluationFlags(0, true), 0x8000u);
  // This is 0x4000, as for view 0 with false, plus 0x40000 contributed by view 2.
  EXPECT_EQ(ViewButtonEvaluationFlags(2, false), 0x44000u);
}

TEST(FrameRouting, HelpPageAndFontSizes) {
  EXPECT_STREQ(ResultHelpPage(true, true), L"PatternShotBox");
  EXPECT_STREQ(ResultHelpPage(false, true), L"StopMotionShotBox");
  EXPECT_STREQ(ResultHelpPage(false, false), L"ResultsBox");
  // Sizes move by 3 and stop at the limits: 39 still grows to 42 but 40 stays, and 10 still
  // shrinks to 7 but 9 stays. 32883 brings 30 to 18, and 32775, a shoot command, leaves the size
  // alone.
  struct Case {
    unsigned command;
    int before, after;
  } cases[] = {{32881, 39, 42}, {32989, 40, 40}, {32990, 18, 21}, {32882, 10, 7},
               {32987, 9, 9},   {32883, 30, 18}, {32775, 30, 30}};
  for (const Case& c : cases) EXPECT_EQ(ResultFontSizeAfter(c.command, c.before), c.after) << c.command;
  EXPECT_TRUE(UploadScoreWanted(1, true));
  EXPECT_TRUE(UploadScoreWanted(2, true));
  EXPECT_FALSE(UploadScoreWanted(3, true));
  EXPECT_FALSE(UploadScoreWanted(1, false));
}

}  // namespace

namespace {

// Commands that reach the frame without an entry of its own (the chain then decides).
const std::set<unsigned> kWithoutEntry = {57603, 57607, 57634, 57635, 57637, 57643, 32901};

TEST(FrameResources, EveryMenuItemHasAnEntryAndTextsAreNotShared) {
  // Popup titles and item texts go into the same message set, so a title may not reuse an item's
  // text id either.
  std::set<unsigned> commands, messages;
  for (const MenuPopupEntry& popup : MainMenuTable()) {
    EXPECT_TRUE(messages.insert(popup.message).second) << popup.message;
    // Must stop the test here, because front() and back() on an empty list are undefined.
    ASSERT_FALSE(popup.items.empty());
    EXPECT_NE(popup.items.front().command, 0u);
    EXPECT_NE(popup.items.back().command, 0u);
    for (const MenuItemEntry& item : popup.items) {
      // Command 0 marks an entry that is no command; the two checks above keep it from opening or
      // closing a popup.
      if (item.command == 0) continue;
      EXPECT_NE(FindFrameCommand(item.command), nullptr) << item.command;
      EXPECT_TRUE(commands.insert(item.command).second) << item.command;
      EXPECT_TRUE(item.message != 0 || item.literal != nullptr) << item.command;
      if (item.message) {
        EXPECT_TRUE(messages.insert(item.message).second) << item.message;
      }
    }
  }
  // The items the popups always lose are there to lose, and only 32843 starts disabled.
  for (unsigned id : {32843u, 32779u, 32948u, 32979u, 32798u, 33003u, 32994u, 32999u, 33011u, 33019u})
    EXPECT_TRUE(commands.count(id)) << id;
  for (const MenuPopupEntry& popup : MainMenuTable())
    for (const MenuItemEntry& item : popup.items) EXPECT_EQ(item.initiallyDisabled, item.command == 32843);
  EXPECT_EQ(commands.size(), 66u);
  ASSERT_EQ(DesignerMenuTable().size(), 1u);
  EXPECT_EQ(DesignerMenuTable()[0].message, 500u);
}

TEST(FrameResources, AcceleratorsGiveCommandsWithEntriesOrTheKnownOnesWithout) {
  for (const auto* table : {&MainAcceleratorTable(), &DesignerAcceleratorTable()}) {
    // Made anew for each table, so a key combination must be unique within its table but may
    // appear in both.
    std::set<std::pair<unsigned, unsigned>> keys;
    for (const AcceleratorEntry& a : *table) {
      EXPECT_TRUE(keys.insert({a.key, a.modifiers}).second) << a.command;
      EXPECT_TRUE(FindFrameCommand(a.command) != nullptr || kWithoutEntry.count(a.command)) << a.command;
      EXPECT_EQ(a.modifiers & ~(kAccelShift | kAccelControl | kAccelAlt), 0u) << a.command;
    }
  }
  // Shift+Alt+F1 ... F10 are the ten shortcuts, in order; every command without an entry but
  // the toolbar's has a key.
  std::set<unsigned> keyed;
  for (const AcceleratorEntry& a : MainAcceleratorTable()) {
    keyed.insert(a.command);
    // The range runs to 0x7B (F12), beyond the ten shortcuts. F1 gives 32929 and F10 (0x79) gives
    // 32938; the same modifiers with F11 would have to give 32939, which routes to
    // OnSelectShortcut instead.
    if (a.modifiers == (kAccelShift | kAccelAlt) && a.key >= 0x70 && a.key <= 0x7B) {
      EXPECT_EQ(a.command, 32929 + (a.key - 0x70)) << a.key;
    }
  }
  for (unsigned id : {57634u, 57635u, 57637u, 57643u, 32901u, 32843u, 32779u, 32798u}) EXPECT_TRUE(keyed.count(id));
  EXPECT_EQ(MainAcceleratorTable().size(), 66u);
  EXPECT_EQ(DesignerAcceleratorTable().size(), 5u);
}

TEST(FrameResources, ToolBarButtonsAndWhichOfThemTheFrameTakes) {
  std::vector<unsigned> taken;
  for (unsigned id : MainToolBarTable())
    if (id && FindFrameCommand(id)) taken.push_back(id);
  // The expected ids are in toolbar order, since the loop keeps it; buttons without a route are
  // left out.
  EXPECT_EQ(taken, (std::vector<unsigned>{57600, 57601, 57664}));
  EXPECT_EQ(std::count(MainToolBarTable().begin(), MainToolBarTable().end(), 0u), 2);
}

}  // namespace
