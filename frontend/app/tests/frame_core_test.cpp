/*
 * Runs the frame's start-up, commands, shooter choice, window operations and shutdown with no real
 * window, simulator or disk. Each case builds a frame core over an in-memory platform and scripted
 * ports, sets the answers those ports give, calls one frame operation and compares the recorded
 * call lists and the app's settings with what is expected. The ports are held by pointer or
 * reference, so a fixture declares them ahead of the core it hands them to. The recorded lists
 * keep the order of calls, so a reordering in the frame fails a case just as a lost call does.
 * Posted commands and closes are only noted here, so what they would lead to has to be called by
 * the case itself.
 */
#include "app/frame_core.h"
#include "app/main_form_core.h"
#include "app/command_line.h"
#include "cycle_fakes.h"
#include "frame_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/gun_details.h"
#include "data/user_details.h"
#include "memory_platform.h"
#include "sessions/score_card.h"
#include "sessions/shooting_session.h"

namespace {

using vk::testing::StartedApp;

// Keeps the state the frame asks back for as well as the log: ShowFrame changes `visible`, which
// IsFrameVisible then answers. PostClose only counts, so the frame goes on working after a close
// and a case can check that nothing further was done.
struct FakeWindow : FrameWindowPort {
  std::vector<std::string> calls;
  bool visible = true;
  int closes = 0;
  void PostClose() override {
    ++closes;
    calls.push_back("close");
  }
  bool IsFrameVisible() override { return visible; }
  void ShowFrame(bool show) override {
    visible = show;
    calls.push_back(show ? "show" : "hide");
  }
  void ShowShooter(CUserDetails*, CGunDetails*) override { calls.push_back("shooter"); }
  // Posted ids go here and not into `calls`. Nothing executes them, so a case sees that the frame
  // asked for a command but none of that command's effects.
  std::vector<unsigned> posted;
  bool designerVisible = false;
  std::vector<std::wstring> helpPages;
  // Reading an id that was never set inserts it as false, so a command starts out unchecked
  // without any preparation.
  std::map<unsigned, bool> checks;
  unsigned unitsText = 0;
  void PostCommand(unsigned id) override { posted.push_back(id); }
  bool IsDesignerVisible() override { return designerVisible; }
  void ShowHelpPage(const wchar_t* page) override { helpPages.emplace_back(page); }
  void CheckCommand(unsigned id, bool check) override { checks[id] = check; }
  bool IsCommandChecked(unsigned id) override { return checks[id]; }
  void SetUnitsPaneText(unsigned message) override { unitsText = message; }
};

// Every call recorded; what the projector views read of the main view as without one.
struct FakeViews : QuietViews {
  // Device and view operations are logged here, while the result box's operations go to `result`.
  // The two lists are compared whole, so an entry moved from one to the other breaks the exact
  // comparisons in both groups of cases.
  std::vector<std::string> calls;
  // Handed back unchanged by OpenSimulator. With 0 the creation goes on; a value carrying
  // kOpenEndProgram stops it at once.
  int openResult = 0;
  bool open = true;
  int calibration = 0;
  int environment = 0;
  // The answer to SaveCalibrationImage. A case sets it to 0 to have the servos exercised.
  int calibrationImage = 1;
  // Empty at first, so a load fails until a case lists its path. This is separate from the
  // in-memory files: a layout that should open needs both the file and an entry here.
  std::vector<CString> loadable;  // paths LoadWorld accepts
  std::vector<CString> loaded;
  // One entry for each SetEnvironment call, in order, which lets a case tell the environment sent
  // before a shooter was chosen from those sent after.
  std::vector<double> eyeHeights;
  int OpenSimulator(int flags) override {
    calls.push_back("open" + std::to_string(flags));
    return openResult;
  }
  bool IsSimulatorOpen() override { return open; }
  void GetSetup() override { calls.push_back("setup"); }
  int SaveCalibrationImage(bool) override { return calibrationImage; }
  void ExerciseServos(int mode, int) override { calls.push_back("servos" + std::to_string(mode)); }
  int ReadCalibration() override {
    calls.push_back("readcal");
    return calibration;
  }
  int SetEnvironment(View view, CGunDetails*, double eye) override {
    calls.push_back("env" + std::to_string(view));
    eyeHeights.push_back(eye);
    return environment;
  }
  int SetV3Environment(int) override {
    calls.push_back("v3");
    return 0;
  }
  int ReadSimulatorCalibration() override {
    calls.push_back("unitcal");
    return 0;
  }
  bool LoadWorld(const CString& path, int) override {
    // Noted before the verdict, so failed attempts count too. The chooser case relies on this to
    // see three attempts for one layout that loads.
    loaded.push_back(path);
    for (const CString& p : loadable)
      if (p.CompareNoCase(path) == 0) return true;
    return false;
  }
  void Render(View, int) override {}
  void SetSceneTime() override {}
  void StopSimulatorAndClose(int) override { calls.push_back("stop"); }
  bool evaluates = true;
  std::vector<std::string> result;  // the result box's operations
  void SetStandView(View v) override { result.push_back("stand" + std::to_string(v)); }
  void SetTitleText(View v, unsigned message, unsigned state) override {
    result.push_back("title" + std::to_string(v) + " " + std::to_string(message) + " " + std::to_string(state));
  }
  bool EvaluateLastShot(View v, unsigned flags, float pose[6]) override {
    result.push_back("evaluate" + std::to_string(v) + " " + std::to_string(flags));
    // Fills the pose with 0 to 5, so pose[5] is 5 and Look logs "look0 5.000000". That text shows
    // that the evaluated pose was passed on to Look and not a fresh one.
    for (int i = 0; i < 6; ++i) pose[i] = static_cast<float>(i);
    return evaluates;
  }
  void Look(View v, const float pose[6]) override {
    result.push_back("look" + std::to_string(v) + " " + std::to_string(pose[5]));
  }
  void ClearDisplayObjects() override { result.push_back("clear"); }
  void StartAimView() override { calls.push_back("aim"); }
  void ParkLasers() override { calls.push_back("park"); }
};

// Plays the user at the layout chooser: each run takes the next answer from the front and notes
// which path it was offered. The candidates therefore also count how often the chooser came up.
struct FakeChooser : LayoutChooserPort {
  std::deque<Result> answers;  // beyond them: Cancel
  std::vector<CString> candidates;
  Result Run(const CString& candidate, int mode) override {
    // Checked inside the fake, so any case that reaches the chooser also verifies the mode it is
    // opened with.
    EXPECT_EQ(mode, 7);
    candidates.push_back(candidate);
    // A default Result ends the loop of load and choose. Without it a case with too few answers
    // would read the front of an empty deque.
    if (answers.empty()) return Result{};
    Result r = answers.front();
    answers.pop_front();
    return r;
  }
};

// Adds up the requested milliseconds without waiting, so the pauses after failed loads can be
// checked without slowing the run.
struct FakeSleep : SleepPort {
  int total = 0;
  void Sleep(int ms) override { total += ms; }
};

// The member order matters. `app` and `files` refer into `started`, and the core takes references
// to the members above it, so `core` has to stay last: it is built after its ports and destroyed
// before them.
struct Frame {
  StartedApp started;
  CAppData& app = *started.app;
  vk::testing::MemoryFileSystem& files = started.platform.files;
  FakeWindow window;
  FakeViews views;
  FakeChooser chooser;
  FakeSleep sleep;
  QuietSessionWindow sessionWindow;
  UserAccessGate access{app};
  FakeGunMotion motion;
  WindowlessFrame core;
  // The ports a test drives given here, the frame's gun-motion client always the fake above.
  explicit Frame(WindowlessPorts given = {})
      : core{app, window, views, chooser, sleep, sessionWindow, access, WithMotion(given)} {}
  // Works on its own copy of the ports and replaces whatever gun-motion client the caller set. It
  // runs while `core` is being initialised and touches only `motion`, which is already built by
  // then because it is declared earlier.
  WindowlessPorts WithMotion(WindowlessPorts given) {
    given.gunMotion = &motion;
    return given;
  }

  // Guns are added in the order given, so guns.Get(0) is the first name in the list, the one many
  // cases expect as the fallback. The pointer returned belongs to the app's user list and is not
  // to be deleted by the case.
  CUserDetails* AddUser(const wchar_t* name, const std::vector<const wchar_t*>& guns, double eye = 1.7) {
    auto user = std::make_unique<CUserDetails>(app, name);
    user->eyeHeight = eye;
    for (const wchar_t* g : guns) {
      auto gun = std::make_unique<CGunDetails>(app, gun::kShotgun);
      gun->name = g;
      user->guns.Add(std::move(gun));
    }
    return Users(app).Add(std::move(user));
  }
  // The text is a bare name line, enough where the file merely has to exist. Whether the layout
  // then loads is decided by FakeViews::loadable.
  void AddLayout(const CString& path) { files.AddFile(path, "#NAME x\r\n"); }
};

// Stores the address of the caller's object, so the check has to be declared before the Frame that
// uses it and outlive it.
WindowlessPorts WithDeviceCheck(DeviceCheckPort& check) {
  WindowlessPorts ports;
  ports.deviceCheck = &check;
  return ports;
}
WindowlessPorts WithAfterShow(AfterShowPort& after) {
  WindowlessPorts ports;
  ports.afterShow = &after;
  return ports;
}

// ---- pure decisions -------------------------------------------------------------------------

TEST(FrameDecisions, StandWindowAtTheFramesRightEdgeUnlessPlaced) {
  // The frame is 1280 wide and 960 high, and the stand window 360 by 240. Unplaced, it ends at the
  // frame's right edge: left is 1380 - 360 = 1020, and top is 206, 156 below the frame's top. The
  // case with left -4 and top 300 shows that a negative left drops the stored top as well. A
  // placed window at 30, 40 keeps its corner and ends at 390, 280.
  const WindowBox frame{100, 50, 1380, 1010};
  struct Case {
    int left, top;
    WindowBox expected;
  } cases[] = {
      {0, 0, {1020, 206, 1380, 446}},
      {-4, 300, {1020, 206, 1380, 446}},
      {30, 40, {30, 40, 390, 280}},
  };
  for (const Case& c : cases) {
    WindowBox r = StandWindowRect(frame, c.left, c.top);
    EXPECT_EQ(r.left, c.expected.left) << c.left;
    EXPECT_EQ(r.top, c.expected.top) << c.left;
    EXPECT_EQ(r.right, c.expected.right) << c.left;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.left;
  }
}

// Bit 0 of the state stands for the form pane and bit 1 for the status bar, independently of each
// other. The pane's height is 92 when it is shown and 0 otherwise, so state 2 gives a status bar
// with no room taken by the pane.
TEST(FrameDecisions, ViewStateShowsFormPaneAndStatusBar) {
  struct Case {
    unsigned state;
    bool form, status;
    int height;
  } cases[] = {{0, false, false, 0}, {1, true, false, 92}, {2, false, true, 0}, {3, true, true, 92}};
  for (const Case& c : cases) {
    ViewStateLayout v = ViewStateEffects(c.state);
    EXPECT_EQ(v.formPane, c.form) << c.state;
    EXPECT_EQ(v.statusBar, c.status) << c.state;
    EXPECT_EQ(v.formPaneHeight, c.height) << c.state;
  }
}

// The 0x8000 bit hides the panel and the remaining bits pick the section, which is worked out even
// for a hidden panel. Section 3 is turned into 4: 0x8003 gives a hidden panel with section 4,
// while 4, 0 and 7 pass through unchanged.
TEST(FrameDecisions, SideBarStateHidesThePanelAndExpandsASection) {
  struct Case {
    int state;
    bool shown;
    int expanded;
  } cases[] = {{0x8003, false, 4}, {3, true, 4}, {4, true, 4}, {0, true, 0}, {0x8000, false, 0}, {7, true, 7}};
  for (const Case& c : cases) {
    SideBarLayout s = SideBarStateEffects(c.state);
    EXPECT_EQ(s.panelShown, c.shown) << std::hex << c.state;
    EXPECT_EQ(s.expandedSection, c.expanded) << std::hex << c.state;
  }
}

// The limits 60 and 600 are both accepted. A value outside is replaced by the default and not
// moved to the nearest limit: 601 becomes 120, not 600, and 59 becomes 120, not 60.
TEST(FrameDecisions, ProjectionRestartIntervalOutsideItsRangeBecomes120) {
  struct Case {
    int in, out;
  } cases[] = {{59, 120}, {60, 60}, {600, 600}, {601, 120}, {-1, 120}, {300, 300}};
  for (const Case& c : cases) EXPECT_EQ(CheckedProjectionRestartInterval(c.in), c.out) << c.in;
}

// Covers the name lookup and the order in which a starting gun is sought. Ann's own "miroku"
// matches in another letter case, and "Club gun" finds the shared gun of Cyd rather than falling
// back to her first. An unknown name gives her first gun, but gives Bob none, since he owns no gun
// and the shared one is not taken unless it is named. Without a user there is no gun at all.
TEST(FrameDecisions, UserAndGunByNameIgnoringCase) {
  Frame f;
  CUserDetails* ann = f.AddUser(L"Ann", {L"Beretta", L"Miroku"});
  CUserDetails* bob = f.AddUser(L"Bob", {});
  CUserDetails* cyd = f.AddUser(L"Cyd", {L"Club gun"});
  // Marks the gun as shared, which sets up the cases where Ann and Bob name a gun that belongs to
  // someone else.
  cyd->guns.Get(0)->Sharing = 1;
  CUserDetailsArray& users = Users(f.app);

  EXPECT_EQ(FindUserByNameNoCase(users, L"aNN"), ann);
  EXPECT_EQ(FindUserByNameNoCase(users, L"Dora"), nullptr);
  EXPECT_EQ(FindUserByNameNoCase(users, L""), nullptr);

  struct Case {
    CUserDetails* user;
    const wchar_t* name;
    CGunDetails* expected;
  } cases[] = {
      {ann, L"miroku", ann->guns.Get(1)}, {ann, L"Unknown", ann->guns.Get(0)},  {ann, L"Club gun", cyd->guns.Get(0)},
      {bob, L"Unknown", nullptr},         {bob, L"Club gun", cyd->guns.Get(0)}, {nullptr, L"Club gun", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(InitialGun(users, c.user, c.name), c.expected) << c.name;
}

// ---- creation: simulator, shooter, gun ------------------------------------------------------

TEST(FrameCreate, RefusedOpenClosesBeforeAnythingElse) {
  Frame f;
  f.AddUser(L"Ann", {L"Gun"});
  // The kOpenEndProgram bit has to be recognised beside other bits, so the answer carries an extra
  // 4.
  f.views.openResult = kOpenEndProgram | 4;
  EXPECT_FALSE(f.core.OpenSimulatorAndShooter());
  EXPECT_EQ(f.window.closes, 1);
  // Only the opening, made with flags 1, was logged. Calibration, environment and shooter are left
  // alone once the open is refused, although a user with a gun is there.
  EXPECT_EQ(f.views.calls, std::vector<std::string>{"open1"});
}

// An initial user name that matches nobody falls back to the first user, and the initial gun name
// is then looked up for that user. "MIROKU" therefore gives Ann's second gun and not her first.
TEST(FrameCreate, UnknownInitialUserTakesTheFirstUserAndTheNamedGun) {
  Frame f;
  CUserDetails* ann = f.AddUser(L"Ann", {L"Beretta", L"Miroku"}, 1.62);
  f.AddUser(L"Bob", {L"Perazzi"});
  f.app.InitialUserName = L"Nobody";
  f.app.InitialGunName = L"MIROKU";
  // The stored wall value is expected in UsableCeilingLeft after the opening, so a change to
  // either setting has to keep this copy in mind.
  f.app.UsableWallLeft = 2.5f;
  ASSERT_TRUE(f.core.OpenSimulatorAndShooter());
  EXPECT_EQ(f.core.CurrentUser(), ann);
  EXPECT_EQ(f.core.CurrentGun(), ann->guns.Get(1));
  EXPECT_EQ(f.window.closes, 0);
  EXPECT_FLOAT_EQ(f.app.ShooterHeight, 1.62f);
  EXPECT_FLOAT_EQ(f.app.UsableCeilingLeft, 2.5f);
  EXPECT_FLOAT_EQ(f.app.environment.barrelLength, static_cast<float>(ann->guns.Get(1)->barrelLength));
  // The first environment goes out before a user was chosen: eye height 0.
  ASSERT_EQ(f.views.eyeHeights.size(), 3u);
  // Three environments are sent in all. The first carries 0.0, the second Ann's 1.62, because the
  // unknown name is replaced by the first user only after the first one has gone out.
  EXPECT_EQ(f.views.eyeHeights[0], 0.0);
  EXPECT_EQ(f.views.eyeHeights[1], 1.62);
  // The unit's own calibration is read last, after the environments have been sent.
  EXPECT_EQ(f.views.calls.back(), "unitcal");
}

TEST(FrameCreate, KnownInitialUserIsChosenIgnoringCase) {
  Frame f;
  f.AddUser(L"Ann", {L"A"});
  CUserDetails* bob = f.AddUser(L"Bob", {L"B"}, 1.8);
  f.app.InitialUserName = L"bob";
  ASSERT_TRUE(f.core.OpenSimulatorAndShooter());
  EXPECT_EQ(f.core.CurrentUser(), bob);
  // Unlike the unknown name, a known one is resolved before the first environment, so that one
  // already carries Bob's 1.8.
  EXPECT_EQ(f.views.eyeHeights[0], 1.8);
  // The access file works on the shooter chosen at start.
  EXPECT_EQ(f.core.AccessUser().name, L"Bob");
}

// With AutoUpgradeFirmware at 1 the results decide: calibration 53 with environment 140 is
// accepted, while environment 7 or calibration 12 refuses the creation and closes. With the
// setting at 0 the same kinds of result let the creation go on, and environment 140 is followed by
// one version 3 environment.
TEST(FrameCreate, EnvironmentResultsByAutoUpgradeFirmware) {
  struct Case {
    int autoUpgrade;
    int calibration, environment;
    bool created;
    bool v3;
  } cases[] = {
      {1, 0, 0, true, false},   {1, 53, 140, true, false}, {1, 0, 7, false, false},
      {1, 12, 0, false, false},  // a calibration error is not replaced by the environment's
      {0, 0, 140, true, true},  {0, 54, 7, true, false},   {0, 12, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.autoUpgrade << " " << c.calibration << " " << c.environment);
    Frame f;
    f.AddUser(L"Ann", {L"A"});
    f.app.AutoUpgradeFirmware = c.autoUpgrade;
    f.views.calibration = c.calibration;
    f.views.environment = c.environment;
    EXPECT_EQ(f.core.OpenSimulatorAndShooter(), c.created);
    EXPECT_EQ(f.window.closes, c.created ? 0 : 1);
    EXPECT_EQ(std::count(f.views.calls.begin(), f.views.calls.end(), "v3"), c.v3 ? 1 : 0);
  }
}

// With the unit closed, creation still succeeds and the frame reports the simulator as not opened.
TEST(FrameCreate, WithoutTheUnitNoCalibrationIsRead) {
  Frame f;
  f.AddUser(L"Ann", {L"A"});
  f.views.open = false;
  // This calibration with AutoUpgradeFirmware at 1 would refuse the creation, as the table of
  // results shows. Success here therefore means that the value was not acted on.
  f.views.calibration = 12;
  f.app.AutoUpgradeFirmware = 1;
  ASSERT_TRUE(f.core.OpenSimulatorAndShooter());
  EXPECT_FALSE(f.core.SimulatorOpened());
  for (const char* never : {"readcal", "unitcal", "servos2"})
    EXPECT_EQ(std::count(f.views.calls.begin(), f.views.calls.end(), never), 0) << never;
}

// An answer of 0 from saving the calibration image leads to exactly one servo exercise, in mode 2.
TEST(FrameCreate, NewCalibrationImageExercisesTheServos) {
  Frame f;
  f.AddUser(L"Ann", {L"A"});
  f.views.calibrationImage = 0;
  ASSERT_TRUE(f.core.OpenSimulatorAndShooter());
  EXPECT_EQ(std::count(f.views.calls.begin(), f.views.calls.end(), "servos2"), 1);
}

// Ann has no gun and nobody shares one, so no gun can be set and the creation ends with a single
// posted close.
TEST(FrameCreate, UserWithoutAGunCloses) {
  Frame f;
  f.AddUser(L"Ann", {});
  EXPECT_FALSE(f.core.OpenSimulatorAndShooter());
  EXPECT_EQ(f.window.closes, 1);
}

// ---- the start layout ---------------------------------------------------------------------

TEST(FrameStartLayout, RecentLayoutIsTakenFromTheLayoutsFolder) {
  // The recent list names a file outside the layouts folder, and a file of the same name exists
  // inside it. The frame is expected to take the one inside and to store that path in WDFName, so
  // the next start finds it directly.
  Frame f;
  const CString elsewhere = L"C:\\ProgramData\\Mine\\club.wdf";
  const CString inLayouts = f.app.layoutsFolder + L"club.wdf";
  f.files.AddFolder(L"C:\\ProgramData\\Mine");
  f.files.AddFolder(f.app.layoutsFolder);
  f.AddLayout(elsewhere);
  f.AddLayout(inLayouts);
  f.app.AddRecentLayout(elsewhere);
  // Only the copy in the layouts folder can load, so taking the listed path would send the frame
  // to the chooser, whose candidates are checked to be empty.
  f.views.loadable = {inLayouts};
  ASSERT_TRUE(f.core.ChooseStartLayout());
  EXPECT_STREQ(f.core.CurrentLayoutPath(), inLayouts);
  EXPECT_STREQ(f.app.WDFName, inLayouts);
  EXPECT_TRUE(f.chooser.candidates.empty());
}

// Two starts without a recent layout. In the first, WDFName points at a file that does not exist
// and the starter layout is used; in the second the file exists and is opened straight from where
// it lies, with no move to the layouts folder.
TEST(FrameStartLayout, WdfNameThenTheStarterLayout) {
  Frame f;
  f.files.AddFolder(f.app.installFolder + L"Layouts4");
  f.AddLayout(f.app.starterLayoutFile);
  f.app.WDFName = L"C:\\gone.wdf";
  f.views.loadable = {f.app.starterLayoutFile};
  ASSERT_TRUE(f.core.ChooseStartLayout());
  EXPECT_STREQ(f.core.CurrentLayoutPath(), f.app.starterLayoutFile);

  // A second fixture, because the first start has already set a current layout and would leave its
  // traces in the app's settings.
  Frame g;
  g.files.AddFolder(L"C:\\ProgramData\\Mine");
  g.AddLayout(L"C:\\ProgramData\\Mine\\x.wdf");
  g.app.WDFName = L"C:\\ProgramData\\Mine\\x.wdf";
  g.views.loadable = {g.app.WDFName};
  ASSERT_TRUE(g.core.ChooseStartLayout());
  EXPECT_STREQ(g.core.CurrentLayoutPath(), L"C:\\ProgramData\\Mine\\x.wdf");
}

// Here neither WDFName nor the starter layout exists, so the chooser is run once with the starter
// path as its candidate. Its default answer cancels: the frame stays hidden, a close is posted and
// the stored layout name is kept. No load was tried, so there is no pause either.
TEST(FrameStartLayout, MissingLayoutWithTheChooserCancelledClosesAndWritesNothing) {
  Frame f;
  f.app.WDFName = L"C:\\gone.wdf";
  // The size of the file log before the call; it has to be the same afterwards, which shows that a
  // cancelled start leaves the files alone.
  const size_t before = f.files.log.size();
  EXPECT_FALSE(f.core.ChooseStartLayout());
  EXPECT_EQ(f.window.closes, 1);
  EXPECT_FALSE(f.window.visible);
  ASSERT_EQ(f.chooser.candidates.size(), 1u);
  EXPECT_STREQ(f.chooser.candidates[0], f.app.starterLayoutFile);
  EXPECT_TRUE(f.core.LayoutChooserPath().IsEmpty());
  EXPECT_STREQ(f.app.WDFName, L"C:\\gone.wdf");
  EXPECT_EQ(f.files.log.size(), before);
  EXPECT_EQ(f.sleep.total, 0);
}

// Follows the loop of load and choose. The stored bad.wdf fails, the chooser's first answer names
// bad.wdf again and fails too, and the second answer, good.wdf, loads.
TEST(FrameStartLayout, ALayoutThatFailsToLoadGoesBackToTheChooser) {
  Frame f;
  f.files.AddFolder(L"C:\\L");
  f.AddLayout(L"C:\\L\\bad.wdf");
  f.AddLayout(L"C:\\L\\good.wdf");
  f.app.WDFName = L"C:\\L\\bad.wdf";
  f.views.loadable = {L"C:\\L\\good.wdf"};
  f.chooser.answers = {{1, L"C:\\L\\bad.wdf", 3}, {1, L"C:\\L\\good.wdf", 5}};
  ASSERT_TRUE(f.core.ChooseStartLayout());
  // Three attempts: bad.wdf from the settings, bad.wdf from the chooser, good.wdf from the
  // chooser.
  EXPECT_EQ(f.views.loaded.size(), 3u);
  EXPECT_STREQ(f.core.CurrentLayoutPath(), L"C:\\L\\good.wdf");
  EXPECT_STREQ(f.core.LayoutChooserPath(), L"C:\\L\\good.wdf");
  // The value comes from the second answer, {1, good.wdf, 5}. The 3 of the failed first answer
  // must not remain.
  EXPECT_EQ(f.core.LayoutChooserValue(), 5);
  // The two failed loads pause for 2000 ms together; the load that works adds nothing.
  EXPECT_EQ(f.sleep.total, 2000);
  // Hidden for the chooser, shown again once a layout loaded.
  EXPECT_TRUE(f.window.visible);
  EXPECT_EQ(f.window.calls.back(), "show");
}

// ---- destruction ----------------------------------------------------------------------------

TEST(FrameDestroy, WritesUserGunAndTargetOnlyWithBoth) {
  // Exit settings are written only when the creation was completed and there are both a shooter
  // and a gun. The steps take away one condition at a time and expect no settings file, then meet
  // them all.
  Frame f;
  CUserDetails* ann = f.AddUser(L"Ann", {L"Miroku"});
  CUserDetails* cyd = f.AddUser(L"Cyd", {});
  // A creation that stopped (the start layout cancelled) keeps the stored settings as they were.
  f.core.SetShooter(ann, nullptr, 0);
  // Guards the next check: with a shooter and a gun both set, only the incomplete creation can be
  // what prevents the writing.
  ASSERT_NE(f.core.CurrentGun(), nullptr);
  f.core.WriteExitSettings();
  EXPECT_FALSE(f.files.HasFile(f.app.settingsFile));

  // A complete creation, but a shooter without a gun.
  f.core.CompleteCreation();
  // Cyd owns no gun, so this clears the current gun while the creation stays complete, leaving the
  // other condition as the only obstacle.
  f.core.SetShooter(cyd, nullptr, 0);
  f.core.WriteExitSettings();
  EXPECT_FALSE(f.files.HasFile(f.app.settingsFile));

  f.core.SetShooter(ann, nullptr, 0);
  // Target 7 of a layout of seven.
  std::wstring seven = L"#Version 4\r\n#Stand \"S\", 0, 0, 0, 0\r\n";
  for (int t = 1; t <= 7; ++t) seven += L"#Target \"T" + std::to_wstring(t) + L"\", 1, 0, 0, 0, S, 0\r\n";
  // -1 is the answer of a layout that was read without an error. The same convention holds for the
  // other layout loads in these cases.
  ASSERT_EQ(LoadLayoutFromText(f.core, seven), -1);
  ASSERT_TRUE(f.core.SelectTarget(7, 0));
  f.core.WriteExitSettings();
  std::string ini = f.files.Bytes(f.app.settingsFile);
  EXPECT_NE(ini.find("InitialUserName=Ann"), std::string::npos);
  EXPECT_NE(ini.find("InitialGunName=Miroku"), std::string::npos);
  EXPECT_NE(ini.find("Target=7"), std::string::npos);

  // A borrowed layout (a competition's session opens its own): the target of the user's layout it
  // replaced is kept.
  const CString own = L"C:\\L\\own.wdf";
  const CString cup = L"C:\\L\\cup.wdf";
  for (const CString& path : {own, cup})
    f.files.AddFile(path,
                    "#VERSION 3\r\n#STAND s1, 0, 0, 0, 0\r\n#TARGET a, 1, 1, 0, 0\r\n#TARGET b, 1, 1, 0, 0\r\n"
                    "#TARGET c, 1, 1, 0, 0\r\n");
  // Both layouts have to be loadable, since opening the second is what makes the frame remember
  // the first.
  f.views.loadable = {own, cup};
  ASSERT_TRUE(f.core.LoadLayoutFile(own, 0));
  ASSERT_TRUE(f.core.SelectTarget(3, 0));
  ASSERT_TRUE(f.core.OpenLayoutFile(cup, 4));
  // Opening the competition's layout keeps the path of the user's own, together with the target
  // that was current in it.
  ASSERT_EQ(f.core.SavedLayoutPath(), own);
  // Makes the last check meaningful: if the borrowed layout also stood at target 3, finding
  // "Target=3" would not tell whether the remembered or the current target was written.
  ASSERT_NE(f.core.CycleState().currentTarget, 3);
  f.core.WriteExitSettings();
  EXPECT_NE(f.files.Bytes(f.app.settingsFile).find("Target=3"), std::string::npos);
}

// The fixture is built with no device check and no command-line port. Both operations then answer
// 1, the value that lets start-up go on, so a frame without these ports is not stopped by them.
TEST(FrameLeastBodies, OperationsOfLaterPartsAnswerTheirLeast) {
  Frame f;
  EXPECT_EQ(f.core.CheckDevice(0), 1);
  EXPECT_EQ(f.core.CommandLinePart().Apply(0, 1), 1);
}

// ---- the frame's own handlers ----------------------------------------------------------------

TEST(FrameHandlers, CloseAsksTheSessionThenTheDesignerThenEndsTheGunMotionClient) {
  // A close passes three stages, and a refusal in an earlier one keeps the later ones from
  // running. The session is asked first; then a visible designer turns the close into posted
  // command 32955; only after both is the gun-motion client ended.
  Frame f;
  // The returned reference lets the case change the answer of a session that the frame already
  // holds.
  RefusingSession& session = InstallSession(f.core, std::make_unique<RefusingSession>());
  EXPECT_FALSE(f.core.OnClose());
  session.answer = true;
  f.window.designerVisible = true;
  EXPECT_FALSE(f.core.OnClose());
  EXPECT_EQ(f.window.posted, std::vector<unsigned>{32955});
  f.window.designerVisible = false;
  EXPECT_TRUE(f.motion.calls.empty());
  f.motion.exists = true;
  EXPECT_TRUE(f.core.OnClose());
  // The client is stopped before it is shut down, and it no longer exists once the close was
  // accepted.
  EXPECT_EQ(f.motion.calls, (std::vector<std::string>{"stop", "shutdown"}));
  EXPECT_FALSE(f.motion.exists);
}

// The low word picks the action and the high word the view, where 1 means view 1 and both 0 and 7
// end at view 0. Action 0 shows the stand view with title 526; action 1 shows the last shot with
// title 527; 2 and 7 do nothing. The title's state holds the view in its high word and the stand
// flag in its low one: 0x10000 gives 65537 and 0x10001 gives 65536.
TEST(FrameHandlers, ViewButtonByLowAndHighWord) {
  struct Case {
    std::uintptr_t wParam;
    bool evaluates;
    std::vector<std::string> expected;
  } cases[] = {
      {0x00000, true, {"stand0", "title0 526 1"}},
      {0x10000, true, {"stand1", "title1 526 65537"}},
      {0x70000, true, {"stand0", "title0 526 1"}},
      {0x00001, true, {"clear", "evaluate0 16384", "look0 5.000000", "title0 527 0"}},
      {0x10001, true, {"clear", "evaluate1 16384", "look1 5.000000", "title1 527 65536"}},
      {0x00001, false, {"clear", "evaluate0 16384"}},
      {0x00002, true, {}},
      {0x10007, true, {}},
  };
  for (const Case& c : cases) {
    Frame f;
    // When the evaluation fails, the sequence ends after "evaluate": neither the camera nor the
    // title changes, although the display objects have already been cleared.
    f.views.evaluates = c.evaluates;
    f.core.OnViewButton(c.wParam);
    EXPECT_EQ(f.views.result, c.expected) << std::hex << c.wParam;
  }
}

TEST(FrameHandlers, ViewHelpServoExerciseAndUpload) {
  // The help page depends on what the view shows at that moment, so help is called three times: in
  // the plain state, with stop motion up and with the test plate on. The pages are compared
  // together, in that order.
  Frame f;
  f.core.OnViewHelp();
  ASSERT_TRUE(f.core.TargetCyclePart().EnterStopMotion());  // the stop-motion display up
  f.core.OnViewHelp();
  // The test plate's shot test.
  f.files.AddFile(f.app.testPlateLayoutFile,
                  "#Version 4\r\n#Stand \"One\", 0, 0, 0, 0\r\n"
                  "TRAP 1, \"Plate\", 0, 15, 0.8, 0, 75, 1, 30, 2, 2, 3, 20\r\n"
                  "#Target \"A\", 1, 1, 0, 0, S, 10\r\n");
  // The test plate's layout has to exist as a file and be accepted by the views as well, otherwise
  // TestPlateOn would stay false.
  f.views.loadable = {f.app.testPlateLayoutFile};
  f.core.OnTestPlate();
  ASSERT_TRUE(f.core.TestPlateOn());
  f.core.OnViewHelp();
  EXPECT_EQ(f.window.helpPages, (std::vector<std::wstring>{L"ResultsBox", L"StopMotionShotBox", L"PatternShotBox"}));

  // Catches the arming call at the frame's virtual method, so the case can see the mode without
  // any arcade hardware behind it.
  struct ArmingFrame : WindowlessFrame {
    using WindowlessFrame::WindowlessFrame;
    std::vector<int> armed;
    void ArmArcadeShooting(int mode) override { armed.push_back(mode); }
  };
  // A second frame over the same app and ports as `f`. A change to f.app is therefore seen by this
  // frame too.
  ArmingFrame g(f.app, f.window, f.views, f.chooser, f.sleep, f.sessionWindow, f.access);
  // With options 2 the end of the servo exercise arms nothing; with 3, which adds the lowest bit,
  // it arms once in mode 2.
  f.app.ArcadeOptions = 2;
  g.OnServoExerciseDone();
  EXPECT_TRUE(g.armed.empty());
  f.app.ArcadeOptions = 3;
  g.OnServoExerciseDone();
  EXPECT_EQ(g.armed, std::vector<int>{2});

  // Sent while there is no session: the handler has to accept these codes without one.
  for (unsigned code : {1u, 2u, 3u, 0x10001u}) g.OnUploadScore(code);
  RefusingSession& session = InstallSession(g, std::make_unique<RefusingSession>());
  for (unsigned code : {1u, 2u, 3u, 0u}) g.OnUploadScore(code);
  // Of the four codes sent with a session, two lead to an upload. The count says nothing about
  // which two, so a change to the codes needs a closer check than this one.
  EXPECT_EQ(session.uploads, 2);
}

// The text of the units pane follows the new setting, not the old one: 16 after the change to
// imperial and 15 after the change back.
TEST(FrameHandlers, UnitsToggleTwiceReturnsToTheStart) {
  Frame f;
  f.app.ImperialMeasures = 0;
  f.core.ToggleUnits();
  EXPECT_EQ(f.app.ImperialMeasures, 1);
  EXPECT_EQ(f.window.unitsText, 16u);
  f.core.ToggleUnits();
  EXPECT_EQ(f.app.ImperialMeasures, 0);
  EXPECT_EQ(f.window.unitsText, 15u);
}

// The exposure commands: the dialog only while the unit is open (else root message 517); OK
// stores its gain and its exposure for both heads, Cancel nothing.
TEST(FrameHandlers, ImagerExposureCommandsStoreTheDialogsChoiceOnOk) {
  // Returns the prepared answer and counts the runs, so a dialog that must not open can be told
  // from one that was cancelled.
  struct Exposure : ExposurePort {
    Result answer;
    int runs = 0;
    Result RunExposure() override {
      ++runs;
      return answer;
    }
  };
  struct Case {
    unsigned command;
    bool open;
    int result;
    int runs, gain, exposure, exposure2;
    size_t boxes;
  } cases[] = {
      {32798, false, 1, 0, 4, 10, 20, 1},
      {32798, true, 2, 1, 4, 10, 20, 0},
      {32798, true, 1, 1, 8, -30, -30, 0},
      {33013, true, 1, 1, 8, -30, -30, 0},
  };
  for (const Case& c : cases) {
    Exposure dialog;
    // The answer always carries gain 8 and exposure -30, even for Cancel, so storing them in spite
    // of result 2 would show up in the settings.
    dialog.answer = {c.result, 8, -30};
    WindowlessPorts ports;
    ports.exposure = &dialog;
    Frame f(ports);
    // The message box can show only what the text table holds, so message 517 gets its text here
    // before the command is run.
    f.started.platform.texts[{L"", 517}] = L"The simulator is not open";
    f.views.open = c.open;
    f.app.CameraGain = 4;
    f.app.CameraExposure = 10;
    f.app.CameraExposure2 = 20;
    EXPECT_TRUE(f.core.RunTableCommand(c.command));
    EXPECT_EQ(dialog.runs, c.runs) << c.command << " " << c.result;
    EXPECT_EQ(f.app.CameraGain, c.gain);
    EXPECT_EQ(f.app.CameraExposure, c.exposure);
    // One exposure from the dialog goes to both heads: the different values 10 and 20 both become
    // -30.
    EXPECT_EQ(f.app.CameraExposure2, c.exposure2);
    ASSERT_EQ(f.started.platform.boxes.size(), c.boxes);
    if (c.boxes) EXPECT_EQ(f.started.platform.boxes[0].text, CString(L"The simulator is not open"));
  }
}

// Sends command ids through the frame's table. A true answer means that the table handled the id,
// even where nothing visible follows; false, as for 32775, means that the id is not one of its
// own.
TEST(FrameHandlers, TableCommands) {
  Frame f;
  // The same command sets its check and takes it away again on the second run, so it works as a
  // toggle.
  EXPECT_TRUE(f.core.RunTableCommand(32994));
  EXPECT_TRUE(f.window.checks[32994]);
  EXPECT_TRUE(f.core.RunTableCommand(32994));
  EXPECT_FALSE(f.window.checks[32994]);
  EXPECT_TRUE(f.core.RunTableCommand(57665));
  EXPECT_EQ(f.window.closes, 1);
  EXPECT_TRUE(f.core.RunTableCommand(33014));
  EXPECT_TRUE(f.core.RunTableCommand(32779));
  EXPECT_EQ(f.views.calls, (std::vector<std::string>{"park", "aim"}));
  for (unsigned nothing : {57600u, 32979u, 33020u, 32855u, 32977u, 32955u, 32961u, 32968u, 32868u, 32869u})
    EXPECT_TRUE(f.core.RunTableCommand(nothing)) << nothing;
  // Still the one close from 57665: none of the ids in the list closes the frame or posts another
  // command.
  EXPECT_EQ(f.window.closes, 1);
  EXPECT_TRUE(f.window.posted.empty());
  EXPECT_FALSE(f.core.RunTableCommand(32775));

  // A replay log whose current shot stays at 4 whatever is replayed, so next and previous are both
  // worked out from the same place.
  struct Log : ReplayLogPort {
    int current = 4;
    std::vector<int> replayed;
    int CurrentShot() override { return current; }
    int ShotCount() override { return 0; }
    bool ReplayShot(int shot) override {
      replayed.push_back(shot);
      return true;
    }
  } log;
  f.core.Replay().UseLog(&log);
  f.core.RunTableCommand(32868);
  f.core.RunTableCommand(32869);
  // 32868 replays the shot after the current one, 4 + 1 = 5, and 32869 the one before it, 4 - 1 =
  // 3. The log's shot count of 0 does not hold the next shot back.
  EXPECT_EQ(log.replayed, (std::vector<int>{5, 3}));
}

// ---- the frame's small window operations ----------------------------------------------------

// The panes are made before the frame that is given them.
struct PanesFirst {
  FakePanes panes;
};
// Base classes are built in the order listed. With the two swapped, Frame would receive a pointer
// to panes whose construction had not begun.
struct PanedFrame : PanesFirst, Frame {
  explicit PanedFrame(WindowlessPorts given = {}) : Frame(WithPanes(panes, given)) {}
  // Static, so it can be called while the fixture is still being built, and also to lend one
  // fixture's panes to a second frame.
  static WindowlessPorts WithPanes(FramePanesPort& panes, WindowlessPorts given) {
    given.panes = &panes;
    return given;
  }
};

// A notice needs both the pane's bit in ViewState and a real form window. State 3 shows it and
// state 2, the status bar alone, does not; state 1 without a window shows nothing either. The
// notice is handed over before the pane gets its "form 122" call.
TEST(FrameWindowOps, NoticeOnlyWithTheFormPaneShownAndHoldingAWindow) {
  struct Case {
    unsigned viewState;
    bool formWindow;
    std::vector<std::string> expected;
  } cases[] = {
      {1, true, {"notice", "form 122"}},
      {3, true, {"notice", "form 122"}},
      {2, true, {}},
      {0, true, {}},
      {1, false, {}},
  };
  for (const Case& c : cases) {
    PanedFrame f;
    f.app.ViewState = c.viewState;
    f.panes.formWindow = c.formWindow;
    // The five arguments have distinct values, so a swapped pair would be caught when the notice's
    // fields are compared.
    f.core.ShowNotification(L"Shoot now", L"more", 4, 5, 2);
    EXPECT_EQ(f.panes.calls, c.expected) << c.viewState << " " << c.formWindow;
    if (!c.expected.empty()) {
      EXPECT_STREQ(f.panes.notice.text, L"Shoot now");
      EXPECT_STREQ(f.panes.notice.linkText, L"more");
      EXPECT_EQ(f.panes.notice.value1, 4);
      EXPECT_EQ(f.panes.notice.value2, 5);
      EXPECT_EQ(f.panes.notice.kind, 2);
    }
  }
}

// Without a projector window, asking to show one leaves the check as it is, but asking to hide it
// still takes the check away. ProjViewState stays at 2, so hiding the window does not overwrite
// the stored state.
TEST(FrameWindowOps, ProjectorWindowHidingUnchecksItsCommandAndKeepsTheStoredState) {
  PanedFrame f;
  f.app.ProjViewState = 2;
  f.window.checks[32921] = true;
  f.core.WindowOps().ShowProjectorWindow(true, true);  // no projector window yet: nothing
  EXPECT_TRUE(f.window.checks[32921]);
  f.core.WindowOps().ShowProjectorWindow(false, false);
  EXPECT_FALSE(f.window.checks[32921]);
  EXPECT_EQ(f.app.ProjViewState, 2);
  // Shown in a pane: the command is not the window's.
  f.window.checks[32921] = true;
  // With the 0x40 option the projector is shown in a pane, and the call then leaves the window's
  // command alone.
  f.app.ProjDisplayOptions = 0x40;
  f.core.WindowOps().ShowProjectorWindow(false, false);
  EXPECT_TRUE(f.window.checks[32921]);
  EXPECT_TRUE(f.panes.calls.empty());
}

// The stand window's visibility kept across a minimise and design mode: each step is what the
// frame does (m minimised with the window shown, M minimised with it hidden, r restored or resized,
// D design mode over a shown window, d design mode over a hidden one, c design mode closed), and
// the window comes back only where the list says.
TEST(FrameWindowOps, TheStandWindowComesBackAfterAMinimiseButNotWhileDesignModeHoldsIt) {
  struct Case {
    const char* steps;
    const char* shownAt;  // 1 where the step shows the window again
  };
  const Case cases[] = {
      {"mr", "01"},        // a minimise and a restore
      {"Mr", "00"},        // it was hidden before the minimise
      {"Drc", "001"},      // a resize in design mode leaves it hidden: back with the close
      {"Dmrrc", "00001"},  // a minimise in design mode forgets nothing
      {"drc", "000"},      // hidden before design mode: stays hidden
      {"Dcr", "010"},      // back once: the resize after the close shows nothing more
  };
  for (const Case& c : cases) {
    PanedFrame f;
    FrameWindowOps& ops = f.core.WindowOps();
    std::string shown;
    for (const char* step = c.steps; *step != '\0'; ++step) {
      // Reset on every step, because only 'r' and 'c' ask for the window back. The other letters
      // just report what happened and always add a '0'.
      bool back = false;
      switch (*step) {
        case 'm':
          ops.StandWindowHidden(true);
          break;
        case 'M':
          ops.StandWindowHidden(false);
          break;
        case 'D':
          ops.HoldStandWindowHidden(true);
          break;
        case 'd':
          ops.HoldStandWindowHidden(false);
          break;
        case 'r':
          back = ops.TakeStandWindowBack();
          break;
        case 'c':
          // Closing design mode takes two calls: first the hold is released, then the window is
          // asked for. For "Drc" the 'r' answers false because the hold still stands, and the 'c'
          // answers true, which gives "001".
          ops.ReleaseStandWindow();
          back = ops.TakeStandWindowBack();
          break;
      }
      shown += back ? '1' : '0';
    }
    EXPECT_EQ(shown, c.shownAt) << c.steps;
  }
}

// The projector window behind the frame's command: shown, hidden, shown again.
struct ShowingProjectorWindow : ProjectorWindowPort {
  // Doubles as the window's existence: the window counts as existing from its first Show on.
  std::vector<std::string> calls;
  bool visible = false;
  bool Exists() override { return !calls.empty(); }
  bool IsVisible() override { return visible; }
  void Show(bool show, bool blank) override {
    calls.push_back(std::string(show ? "show" : "hide") + (blank ? " blank" : ""));
    visible = show;
  }
  // The target cycle's calls: this test drives only the command.
  void LaunchTarget(int, int, int, double, int, int) override {}
  void BeginSession() override {}                                    // the projector: see above
  void RecordTargetTime() override {}                                // the projector: see above
  int HitTarget(int, int, const ShotRecord&) override { return 0; }  // the projector: see above
  void StartTarget() override {}                                     // the projector: see above
  void MarkShotTime() override {}                                    // the projector: see above
  int FramesPerSecond() override { return 0; }                       // the projector: see above
  int FlightTimeMs() override { return 0; }                          // the projector: see above
  void ShowIdleScreen() override {}                                  // the projector: see above
  void ShowCurrentTargets() override {}                              // the projector: see above
  void SetProjectorBackground() override {}                          // the projector: see above
  void SetOverlayMode(int) override {}                               // no status box read here
  void ShowTrace(ProjectorRecording*, int, int) override {}          // no gun-motion trace here
  void PlaceAgain() override {}                                      // the projector: see above
};

// The command reads the window's visibility and turns it round, keeping the menu check in step.
// The first run works even though the window does not exist yet, and both calls pass the blank
// flag.
TEST(FrameWindowOps, TheProjectorCommandShowsAndHidesTheWindow) {
  ShowingProjectorWindow projector;
  WindowlessPorts given;
  given.projectorWindow = &projector;
  PanedFrame f(given);
  f.core.WindowOps().OnToggleProjector();
  EXPECT_TRUE(f.window.checks[32921]);
  f.core.WindowOps().OnToggleProjector();
  EXPECT_FALSE(f.window.checks[32921]);
  EXPECT_EQ(projector.calls, (std::vector<std::string>{"show blank", "hide blank"}));
  // Shown in a pane: no window comes.
  f.app.ProjDisplayOptions = 0x40;
  f.core.WindowOps().OnToggleProjector();
  // The count stays at the two earlier calls: with the projector in a pane the command no longer
  // reaches the window.
  EXPECT_EQ(projector.calls.size(), 2u);
}

// The size moves in steps of 3 and a step that would leave 7 to 42 is dropped, not shortened: 39
// goes to 42, but 40 stays at 40 because 43 is too large, and 9 stays because 6 is too small.
// 32883 sets 18 directly. The fonts are applied only when the size really changed, so 18 set to 18
// makes no call.
TEST(FrameWindowOps, ResultFontSizeCommandsStopAt42And7AndAltZeroSets18) {
  struct Case {
    unsigned command;
    int before, after;
    bool changed;
  } cases[] = {
      {32881, 39, 42, true}, {32989, 40, 40, false}, {32990, 18, 21, true},  {32882, 10, 7, true},
      {32987, 9, 9, false},  {32883, 30, 18, true},  {32883, 18, 18, false},
  };
  for (const Case& c : cases) {
    PanedFrame f;
    f.app.ResultFontSize = c.before;
    EXPECT_TRUE(f.core.RunTableCommand(c.command));
    EXPECT_EQ(f.app.ResultFontSize, c.after) << c.command << " " << c.before;
    EXPECT_EQ(f.panes.calls,
              c.changed ? std::vector<std::string>{"fonts " + std::to_string(c.after)} : std::vector<std::string>{})
        << c.command << " " << c.before;
  }
}

// A refresh deletes the scene objects first, then sets the scene from ViewScene and repaints last.
// The flag that a new frame starts with is cleared by the first refresh, so a second unforced one
// does nothing until it is forced.
TEST(FrameWindowOps, RefreshViewsOnlyWhenNeededOrForced) {
  PanedFrame f;
  f.app.ViewScene = 3;
  const std::vector<std::string> refresh = {"delete 97", "scene 3", "repaint"};
  // A new frame's views are drawn at the first refresh, then only when forced.
  EXPECT_TRUE(f.core.WindowOps().ViewsNeedRefresh());
  f.core.WindowOps().RefreshViews(false);
  EXPECT_EQ(f.panes.calls, refresh);
  EXPECT_FALSE(f.core.WindowOps().ViewsNeedRefresh());
  f.panes.calls.clear();
  f.core.WindowOps().RefreshViews(false);
  EXPECT_TRUE(f.panes.calls.empty());
  f.core.WindowOps().RefreshViews(true);
  EXPECT_EQ(f.panes.calls, refresh);
}

TEST(FrameWindowOps, ShooterPositionMovesTheShooterOnlyWhenItChanges) {
  // The relaunch is the target cycle's ContinueTarget, seen here by the arming it ends with.
  struct RelaunchingFrame : WindowlessFrame {
    using WindowlessFrame::WindowlessFrame;
    // Counts arming calls as a sign of a relaunch. Selecting a target arms as well, so the count
    // has to be set back to 0 after each selection.
    int continued = 0;
    void ArmArcadeShooting(int) override { ++continued; }
  };
  PanedFrame f;
  // Shares the panes of `f`, so what this frame does to the view is read from f.panes.
  RelaunchingFrame g(f.app, f.window, f.views, f.chooser, f.sleep, f.sessionWindow, f.access,
                     PanedFrame::WithPanes(f.panes, {}));
  g.SetShooter(f.AddUser(L"Ann", {L"Miroku"}, 1.7), nullptr, 0);
  // Five targets on the third stand; none of them current.
  std::wstring five = L"#Version 4\r\n";
  for (int s = 1; s <= 3; ++s) five += L"#Stand \"S" + std::to_wstring(s) + L"\", 0, 0, 0, 0\r\n";
  for (int t = 1; t <= 5; ++t) five += L"#Target \"T" + std::to_wstring(t) + L"\", 3, 0, 0, 0, S, 0\r\n";
  ASSERT_EQ(LoadLayoutFromText(g, five), -1);
  // Target 0 leaves no target current, yet the station stays at 3, which is what the shooter's
  // place is worked out from.
  ASSERT_TRUE(g.SelectTarget(0, 0));
  ASSERT_EQ(g.CycleState().currentStation, 3);
  g.continued = 0;  // the selection armed the arcade lasers
  f.panes.calls.clear();
  ASSERT_EQ(g.CurrentUser()->shootingPosition, L'S');
  // The shooter already stands at 'S', so the call only answers the position and moves nothing,
  // even with the relaunch asked for.
  EXPECT_EQ(g.WindowOps().SetShooterPosition('S', true, 0), 'S');
  EXPECT_TRUE(f.panes.calls.empty());
  EXPECT_EQ(g.continued, 0);
  EXPECT_EQ(g.WindowOps().SetShooterPosition('K', false, 1), 'K');
  EXPECT_EQ(g.CurrentUser()->shootingPosition, L'K');
  ASSERT_EQ(f.panes.calls.size(), 1u);
  // The panes count from 0: station 3 is passed as 2, and with no current target the target index
  // is 0. The eye height is taken with `true` for 'K' and with `false` for 'P'.
  EXPECT_EQ(f.panes.calls[0], "shooter 2 0 " + std::to_string(g.CurrentUser()->GetEyeHeight(true)));
  EXPECT_EQ(g.continued, 0);
  ASSERT_TRUE(g.SelectTarget(5, 0));
  g.continued = 0;
  // Keeps the first call and drops those of the selection, so the new calls are found at positions
  // 1 and 2.
  f.panes.calls.erase(f.panes.calls.begin() + 1, f.panes.calls.end());
  EXPECT_EQ(g.WindowOps().SetShooterPosition('P', true, 0), 'P');
  ASSERT_EQ(f.panes.calls.size(), 3u);
  // Target 5 is passed as 4. With the relaunch asked for, the shooter is moved first, the
  // simulation is stopped next and the target continues once.
  EXPECT_EQ(f.panes.calls[1], "shooter 2 4 " + std::to_string(g.CurrentUser()->GetEyeHeight(false)));
  EXPECT_EQ(f.panes.calls[2], "simstop");
  EXPECT_EQ(g.continued, 1);
}

// The rifle panel's scale goes to the current target's stand (its camera set again); without a
// target or stand nothing changes.
TEST(FrameWindowOps, TheStandScaleOfTheCurrentTarget) {
  // Before any layout or target there is no stand to scale, so the first call has to pass without
  // touching the view.
  PanedFrame f;
  f.core.WindowOps().SetStandScale(2.0);
  EXPECT_TRUE(f.panes.calls.empty());
  // Target 1 on stand 2, target 2 on a stand the layout does not have.
  ASSERT_EQ(LoadLayoutFromText(f.core,
                               L"#Version 4\r\n#Stand \"S1\", 0, 0, 0, 0\r\n#Stand \"S2\", 0, 0, 0, 0\r\n"
                               L"#Target \"T\", 2, 0, 0, 0, S, 0\r\n#Target \"U\", 3, 0, 0, 0, S, 0\r\n"),
            -1);
  ASSERT_TRUE(f.core.SelectTarget(1, 0));
  f.panes.calls.clear();
  f.core.WindowOps().SetStandScale(0.25);
  // The scale belongs to the stand of target 1, which is stand 2; stand 1 keeps its factor of 1.0.
  // The camera is then set with both numbers counted from 0, "camera 1 0".
  EXPECT_DOUBLE_EQ(f.core.CurrentLayout().GetStand(2)->factor, 0.25);
  EXPECT_DOUBLE_EQ(f.core.CurrentLayout().GetStand(1)->factor, 1.0);
  EXPECT_EQ(f.panes.calls, (std::vector<std::string>{"camera 1 0"}));
  ASSERT_TRUE(f.core.SelectTarget(2, 0));  // no such stand
  f.panes.calls.clear();
  f.core.WindowOps().SetStandScale(4.0);
  EXPECT_TRUE(f.panes.calls.empty());
}

TEST(FrameWindowOps, StandViewStatusTextsAndTheRifleValue) {
  PanedFrame f;
  // Seven targets on the second stand.
  std::wstring seven = L"#Version 4\r\n#Stand \"S1\", 0, 0, 0, 0\r\n#Stand \"S2\", 0, 0, 0, 0\r\n";
  for (int t = 1; t <= 7; ++t) seven += L"#Target \"T" + std::to_wstring(t) + L"\", 2, 0, 0, 0, S, 0\r\n";
  ASSERT_EQ(LoadLayoutFromText(f.core, seven), -1);
  ASSERT_TRUE(f.core.SelectTarget(7, 0));
  f.panes.calls.clear();
  f.core.WindowOps().ShowStandView();
  // Stand 2 and target 7, both counted from 0, then the text with message number 32 in the pane
  // 12001.
  EXPECT_EQ(f.panes.calls, (std::vector<std::string>{"camera 1 6", "pane 12001 #32"}));
  // With replayed shots shown, the scene objects go first; without a target the camera takes 0.
  struct NoLog : ReplayLogPort {
    int CurrentShot() override { return 0; }
    bool ReplayShot(int) override { return true; }
    int ShotCount() override { return 0; }
  } log;
  // Attaching a log is enough to count as showing replayed shots: it holds no shots, and the scene
  // objects are still deleted before the camera is set.
  f.core.Replay().UseLog(&log);
  ASSERT_TRUE(f.core.SelectTarget(0, 0));
  f.panes.calls.clear();
  f.core.WindowOps().ShowStandView();
  EXPECT_EQ(f.panes.calls, (std::vector<std::string>{"delete -1", "camera 1 0", "pane 12001 #32"}));
  // Takes the log off again so that the steps below run without replayed shots.
  f.core.Replay().UseLog(nullptr);

  f.panes.calls.clear();
  f.core.WindowOps().SetStatusMessage(452);
  f.core.WindowOps().SetStatusText(L"Stand 3");
  // A message id and a plain text end in the same pane, 0; the fake marks the id with '#'.
  EXPECT_EQ(f.panes.calls, (std::vector<std::string>{"pane 0 #452", "pane 0 Stand 3"}));

  // The score card's entry reaches the session only with a rifle simulation and a session; then
  // the plate is repainted and the projector's blank screen goes.
  struct Recording : CShootingSession {
    // Keeps each event's code and its pointer as a number, so the case can check that the very
    // entry chosen arrived and not a copy.
    std::vector<std::pair<int, std::intptr_t>> events;
    int OnFrameEvent(int code, void* data) override {
      events.emplace_back(code, reinterpret_cast<std::intptr_t>(data));
      return 0;
    }
  };
  ScoreCardEntry entry;
  const auto entryValue = reinterpret_cast<std::intptr_t>(&entry);
  f.panes.calls.clear();
  // Neither a session nor a rifle simulation yet. The next call adds the session alone, and only
  // the third has both.
  f.core.OnScoreCardEntryChosen(0, &entry);
  auto* session = new Recording;
  ASSERT_GE(f.core.SessionControl().SetSession(session, 0), 0);  // the frame owns it
  f.core.OnScoreCardEntryChosen(0, &entry);
  EXPECT_TRUE(session->events.empty());
  EXPECT_TRUE(f.panes.calls.empty());
  f.panes.rifle = true;
  f.core.OnScoreCardEntryChosen(0, &entry);
  // The entry arrives once, as event code 6. The two earlier calls left no trace, so nothing is
  // kept back and delivered later.
  EXPECT_EQ(session->events, (std::vector<std::pair<int, std::intptr_t>>{{6, entryValue}}));
  EXPECT_EQ(f.panes.calls, (std::vector<std::string>{"plate", "unblank"}));
  f.core.SessionControl().CloseSession();
}

TEST(FrameWindowOps, ActivationPreparesTheGameTargetsOnceTheirFlightsEnded) {
  struct Games : GameTargetPort {
    bool flight = true;
    // Counts the loads of a flight, the sign used here that a game target was prepared. A case
    // sets it back to 0 just before the activation.
    int loads = 0;
    // A canned bird: only whether its flight ended and how often it was loaded matter here; the
    // rest answers fixed values and the pictures and trap follow are not looked at.
    int LoadFlight(GameRule*) override { return ++loads, 0; }
    int NextSequenceCode(GameRule*, int) override { return 'S'; }
    bool HasFlight(GameRule*) override { return flight; }
    CString Name(GameRule*) override { return L"bird"; }
    int StartValue(GameRule*) override { return 0; }
    int ShotCount(GameRule*) override { return 2; }
    void FollowTrapA(GameRule*, double) override {}
    void ShowHighlightImages(GameRule*) override {}
    void ShowNormalImages(GameRule*) override {}
    int TestShot(GameRule*, const ShotRecord&, int) override { return -1; }
    double HitRadius(GameRule*, int) override { return 0; }
  } games;
  struct TwoHeads : QuietCycleEngine {
    int DeviceType() override { return 2; }
  } engine;
  // What the course walk left in flight: its trial target launched without a session and the
  // reports of the flights that ended.
  struct Case {
    // Each row is one activation: whether the program becomes active, whether the designer is
    // shown, whether the bird sits on trap A or B, and whether a flight is attached. The counts
    // behind them tell how many flights were launched and how many have ended.
    bool active, designer, gameA, flight;
    int target, launched, ended;
    bool prepared;
  } cases[] = {
      {true, false, true, true, 1, 0, 0, true},   {true, false, true, true, 1, 2, 2, true},
      {true, false, false, true, 2, 1, 1, true},   // game target B alone
      {true, false, true, true, 1, 2, 1, false},   // a flight still in the air
      {false, false, true, true, 1, 0, 0, false},  // deactivation
      {true, true, true, true, 1, 0, 0, false},    // the designer is shown
      {true, false, true, false, 1, 0, 0, false},  // no flight attached
  };
  // Follows the row with target 1, two launched and one ended: the simultaneous pair sends up both
  // clays, one end is reported, and 1 of 2 means a clay is still in the air, so nothing is loaded.
  // With 2 of 2 the bird is loaded.
  for (const Case& c : cases) {
    WindowlessPorts given;
    given.gameTargets = &games;
    given.cycleEngine = &engine;
    PanedFrame f(given);
    // Target 1 a simultaneous pair of traps 1 and 2, target 2 a following pair; the bird on the
    // target's trap A or B.
    ASSERT_EQ(LoadLayoutFromText(f.core,
                                 L"#Version 4\r\n#Stand \"S1\", 0, 0, 0, 0\r\n"
                                 L"TRAP 1, \"T1\", 0, 0, 0\r\nTRAP 2, \"T2\", 0, 0, 0\r\n"
                                 L"#Target \"Together\", 1, 1, 2, 0, D, 0\r\n"
                                 L"#Target \"Following\", 1, 1, 2, 0, F1.5, 0\r\n" +
                                     cycle_test::GameLine(c.target, c.gameA ? 1 : 2)),
              -1);
    games.flight = c.flight;
    ASSERT_TRUE(f.core.SelectTarget(c.target, 0));
    // The trial launch is made only for rows that need a flight. In the others nothing was
    // launched, and 0 ended of 0 launched does not hold the preparation back.
    if (c.launched > 0) {
      f.core.StartWalkCourse(0);
      f.core.TargetCyclePart().RunTrialTarget(0);
      // Ties the row to the layout: the pair of target 1 launches two flights at once, while the
      // following pair of target 2 has launched only its first.
      ASSERT_EQ(f.core.CycleState().flightsLaunched, c.launched);
      for (int report = 0; report < c.ended; ++report) f.core.EndPart().OnFlightEnded(1);
      ASSERT_EQ(f.core.TargetRun().FlightsEnded(), c.ended);
    }
    // Selecting and launching may have loaded flights already; only loads made by the activation
    // are to count.
    games.loads = 0;
    f.window.designerVisible = c.designer;
    f.core.WindowOps().OnActivateApp(c.active);
    EXPECT_EQ(games.loads > 0, c.prepared) << c.active << c.designer << c.gameA << c.flight << c.launched << c.ended;
  }
  // Without game targets nothing is prepared.
  WindowlessPorts given;
  given.gameTargets = &games;
  // The port for game targets is given but no layout with a game was read, so the activation finds
  // nothing to load.
  PanedFrame f(given);
  games.loads = 0;
  f.core.WindowOps().OnActivateApp(true);
  EXPECT_EQ(games.loads, 0);
}

// A label needs both a connected client and a running recording. The steps try each alone and
// expect no call, then both together, which gives the number and name of the current target,
// "label 1 One".
TEST(FrameWindowOps, TheGunMotionRecordingIsLabelledWithTheEndedTarget) {
  PanedFrame f;
  ASSERT_EQ(LoadLayoutFromText(f.core, L"#Version 4\r\n#Target \"One\", 2, 1, 0, 0, S, 0\r\n"), -1);
  f.motion.recording = true;
  f.core.GunMotionPart().LabelGunMotionRecording();  // no client: nothing
  EXPECT_TRUE(f.motion.calls.empty());
  f.motion.exists = true;
  f.motion.recording = false;
  ASSERT_TRUE(f.core.SelectTarget(1, 0));
  // Drops whatever the selection itself told the client, so that only the labelling is looked at.
  f.motion.calls.clear();
  f.core.GunMotionPart().LabelGunMotionRecording();
  EXPECT_TRUE(f.motion.calls.empty());
  f.motion.recording = true;
  f.core.GunMotionPart().LabelGunMotionRecording();
  EXPECT_EQ(f.motion.calls, std::vector<std::string>{"label 1 One"});
}

// ---- the unit's check and the step after the first display ----------------------------------

struct FakeDeviceCheck : DeviceCheckPort {
  // The defaults describe a unit that needs nothing: status 0 with version words 40 and 31. A case
  // changes only the value it is about.
  unsigned status = 0;
  int first = 40, second = 31;
  bool other = false;
  // 0x10000 is the value that the cases use for a declined warning; 0 lets the check go on.
  int warning = 0;
  // 2 makes the upgrade dialog count as not done, 1 as done.
  int upgradeAnswer = 2;
  std::vector<std::string> calls;
  unsigned ReadUnitStatus() override { return status; }
  int FirstVersionWord() override { return first; }
  int SecondVersionWord() override { return second; }
  bool FindOtherInstance() override { return other; }
  void ShowErrorMessage(unsigned message) override { calls.push_back("box" + std::to_string(message)); }
  void ReportEngineError(int error, const wchar_t* operation) override {
    calls.push_back("error" + std::to_string(error) + " " + CString(operation).ToUtf8());
  }
  int RunUpgradeFirmware(int mode) override {
    calls.push_back("upgrade" + std::to_string(mode));
    return upgradeAnswer;
  }
  int ConfirmSimulatorWarning() override {
    calls.push_back("warning");
    return warning;
  }
};

// Status 0, 140, 142, 143 and another value x first version word 39 or 40 x second 30 or 31 x
// another instance x the pending warning declined, asked with flags 4 as at start-up.
TEST(FrameDeviceCheck, EveryStatusVersionInstanceAndWarning) {
  // Goes through all 80 combinations with a new frame and a new check for each, so no recorded
  // call carries over from one to the next.
  for (unsigned status : {0u, 140u, 142u, 143u, 77u})
    for (int first : {39, 40})
      for (int second : {30, 31})
        for (bool other : {false, true})
          for (bool declined : {false, true}) {
            FakeDeviceCheck check;
            check.status = status;
            check.first = first;
            check.second = second;
            check.other = other;
            check.warning = declined ? 0x10000 : 0;
            Frame f(WithDeviceCheck(check));
            // Flags 4 make the check ask the pending warning; with flags 0 it is not asked, which
            // another case covers.
            const int result = f.core.CheckDevice(4);

            // The expected outcome is worked out in the order of precedence. A second word of 30
            // with a non-zero status ends in message 603 whatever else holds. Then come the two
            // kinds of upgrade, which are passed over without a dialog when another instance runs
            // but still refuse the unit. What is left, such as status 140 with first word 40, or
            // 77, is decided by the warning alone.
            int expected = 1;
            std::vector<std::string> calls;
            if (status != 0 && second == 30) {
              expected = 0, calls = {"box603"};
            } else if (status == 140 && first < 40) {
              expected = 0;
              if (!other) calls = {"upgrade0"};  // the stand-in dialog answers 2
            } else if (status == 142 || status == 143) {
              expected = 0;
              if (!other) calls = {"upgrade1"};
            } else {
              expected = declined ? 0 : 1, calls = {"warning"};
            }
            const std::string what = std::to_string(status) + " " + std::to_string(first) + " " +
                                     std::to_string(second) + (other ? " other" : "") + (declined ? " declined" : "");
            EXPECT_EQ(result, expected) << what;
            EXPECT_EQ(check.calls, calls) << what;
            const bool v3 = std::find(f.views.calls.begin(), f.views.calls.end(), "v3") != f.views.calls.end();
            // The version 3 environment is sent only on the way to upgrade mode 0, so a second
            // instance or message 603 also keeps it from being sent.
            EXPECT_EQ(v3, status == 140 && first < 40 && second == 31 && !other) << what;
          }
}

// With answer 1 the check ends in 1 for both upgrades. Status 142 runs the dialog in mode 1 and
// status 140 with first word 39 runs it in mode 0.
TEST(FrameDeviceCheck, UpgradesThatWorkAndTheReconnectionNeverAsks) {
  FakeDeviceCheck check;
  Frame f(WithDeviceCheck(check));
  check.upgradeAnswer = 1;
  check.status = 142;
  EXPECT_EQ(f.core.CheckDevice(0), 1);
  check.status = 140;
  check.first = 39;
  EXPECT_EQ(f.core.CheckDevice(0), 1);
  EXPECT_EQ(check.calls, (std::vector<std::string>{"upgrade1", "upgrade0"}));
  // Flags 0 (the connect command): a declined warning is never asked.
  check.calls.clear();
  check.status = 0;
  check.warning = 0x10000;
  EXPECT_EQ(f.core.CheckDevice(0), 1);
  EXPECT_TRUE(check.calls.empty());
}

// Gives a non-zero result for the version 3 environment; everything else behaves as in the
// ordinary fake.
struct FailingV3Views : FakeViews {
  int SetV3Environment(int) override { return 9; }
};

TEST(FrameDeviceCheck, AFailedVersion3EnvironmentIsReportedByName) {
  // Built by hand, since the Frame fixture holds a FakeViews by value and could not take the
  // failing kind. The order is the same: the ports first, the core last.
  StartedApp started;
  FakeWindow window;
  FailingV3Views views;
  FakeChooser chooser;
  FakeSleep sleep;
  QuietSessionWindow sessionWindow;
  UserAccessGate access{*started.app};
  FakeDeviceCheck check;
  check.status = 140;
  check.first = 39;
  WindowlessFrame core{*started.app, window, views, chooser, sleep, sessionWindow, access, WithDeviceCheck(check)};
  EXPECT_EQ(core.CheckDevice(0), 0);
  // The report carries the error number 9 and the operation's name. No "upgrade0" follows, so a
  // failed environment ends the check before the dialog is offered.
  EXPECT_EQ(check.calls, (std::vector<std::string>{"error9 SetV3Environment"}));
}

// Records the steps taken once the frame is on screen. The first-time page is counted in
// firstTimeRuns and left out of `calls`, so the list of ordinary steps stays the same whether or
// not the page ran.
struct FakeAfterShow : AfterShowPort {
  std::vector<std::string> calls;
  bool projector = false;
  void ShowStandWindow(bool show) override { calls.push_back(show ? "stand shown" : "stand hidden"); }
  bool ProjectorWindowExists() override { return projector; }
  void SaveSidePanelState() override { calls.push_back("side"); }
  void SetModeButtons(int mode, bool still) override {
    calls.push_back("mode" + std::to_string(mode) + (still ? " still" : ""));
  }
  void ActivateFrame() override { calls.push_back("front"); }
  int firstTimeResult = 2;
  bool firstTimeDontShow = false;
  int firstTimeRuns = 0;
  int RunProjectorFirstTime(bool& dontShowAgain) override {
    ++firstTimeRuns;
    dontShowAgain = firstTimeDontShow;
    return firstTimeResult;
  }
};

// The order is part of what is checked: the stand window is shown or hidden first, then the side
// panel's state is saved, the mode buttons are set, and the frame is brought to the front last so
// that no other window keeps the focus.
TEST(FrameAfterShow, StandWindowByFrontViewVisibleThenModeButtonsAndFocus) {
  for (int visible : {0, 1}) {
    FakeAfterShow after;
    Frame f(WithAfterShow(after));
    f.app.FrontViewVisible = visible;
    f.core.OnAfterShow();
    EXPECT_EQ(after.calls,
              (std::vector<std::string>{visible ? "stand shown" : "stand hidden", "side", "mode1", "front"}));
  }
}

// The projector's first-time page runs while the projector is not set up and not declined; OK
// leads on to the projector options; the box not to show it again sets "ProjectionSetup".
TEST(FrameAfterShow, TheProjectorFirstTimePageRunsUntilSetUpOrDeclined) {
  // The page runs only with both the setup flag and the display options at 0. Its result and its
  // tick box act separately: result 1 with the box ticked opens the options and also sets
  // ProjectionSetup to 1, while result 2 with the box ticked only sets the flag. With display
  // options 1 the page is skipped and the flag stays 0.
  struct Case {
    unsigned setup, options;
    int result;
    bool dontShow;
    int runs, optionsShown;
    unsigned setupAfter;
  };
  const Case cases[] = {
      {0, 0, 2, false, 1, 0, 0}, {0, 0, 1, false, 1, 1, 0}, {0, 0, 2, true, 1, 0, 1},
      {0, 0, 1, true, 1, 1, 1},  {1, 0, 1, false, 0, 0, 1}, {0, 1, 1, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.setup << " " << c.options << " " << c.result << " " << c.dontShow);
    FakeAfterShow after;
    Frame f(WithAfterShow(after));
    f.app.ProjectionSetup = c.setup;
    f.app.ProjDisplayOptions = c.options;
    after.firstTimeResult = c.result;
    after.firstTimeDontShow = c.dontShow;
    f.core.OnAfterShow();
    EXPECT_EQ(after.firstTimeRuns, c.runs);
    EXPECT_EQ(f.app.ProjectionSetup, c.setupAfter);
    // The projector options set the simulator view's environment before and after their dialog.
    const auto env = std::count(f.views.calls.begin(), f.views.calls.end(),
                                std::string("env") + std::to_string(FrameViewsPort::kSimulatorView));
    // The options dialog leaves no call of its own in this fixture, so the environment calls
    // around it serve as its sign.
    EXPECT_EQ(env > 0, c.optionsShown == 1) << env;
  }
}

// Without the first-time page the shooter and gun are applied again for a projector window (the
// simulator view's environment with them); without a projector window nothing is.
TEST(FrameAfterShow, WithoutThePageAProjectorWindowGetsTheShooterAgain) {
  for (bool projector : {false, true}) {
    SCOPED_TRACE(projector);
    FakeAfterShow after;
    after.projector = projector;
    Frame f(WithAfterShow(after));
    // Marks the projector as set up, which keeps the first-time page away, so any environment call
    // comes from applying the shooter again.
    f.app.ProjectionSetup = 1;
    f.core.OnAfterShow();
    EXPECT_EQ(after.firstTimeRuns, 0);
    const auto env = std::count(f.views.calls.begin(), f.views.calls.end(),
                                std::string("env") + std::to_string(FrameViewsPort::kSimulatorView));
    EXPECT_EQ(env > 0, projector) << env;
  }
}

TEST(FrameAfterShow, TheGunMotionHubIsStartedAndItsClientConnectedOnce) {
  // The first display creates the client with the stored server name, starts the hub, reads the
  // address and connects. A second call finds the client there and does none of this, so the step
  // may be run again without a second connection.
  FakeAfterShow after;
  Frame f(WithAfterShow(after));
  f.app.RovAzovezServer = L"Range";
  f.core.OnAfterShow();
  EXPECT_EQ(f.motion.calls, (std::vector<std::string>{"create Range", "startHub", "address", "connect"}));
  EXPECT_EQ(f.app.RovAzovezServer, CString(L"hub"));  // the client's name text written back
  f.motion.calls.clear();
  f.core.OnAfterShow();
  EXPECT_TRUE(f.motion.calls.empty());
}

// Without the hub program (it could not be started) nothing is connected: a hub another program
// runs on the port would be told to end when VK2 ends.
TEST(FrameAfterShow, WithoutTheHubProgramTheClientDoesNotConnect) {
  FakeAfterShow after;
  Frame f(WithAfterShow(after));
  // The hub fails to start. The client has already been created by then and its address is still
  // read, but the connection is left out.
  f.motion.hubStart = -1;
  f.core.OnAfterShow();
  EXPECT_EQ(f.motion.calls, (std::vector<std::string>{"create ", "startHub", "address"}));
}

// The layout's following pair cannot stay as it is on a unit with one head: it becomes a report
// pair and the user is told in one message box. With two heads the kind stays and no box appears.
TEST(FrameAfterShow, AOneHeadUnitResetsTheLayoutsFollowingPairs) {
  for (int heads : {1, 2}) {
    FakeAfterShow after;
    Frame f(WithAfterShow(after));
    f.app.SimulatorHeadCount = static_cast<short>(heads);
    ASSERT_EQ(LoadLayoutFromText(f.core, L"#VERSION 3\r\n#STAND s, 0, 0, 0, 0\r\n#TARGET t, 1, 1, 2, 0, 3/1.2\r\n"),
              -1);
    ASSERT_EQ(f.core.CurrentLayout().GetTarget(1)->kind, layout::kFollowingPair);
    // Only boxes shown by the step under test may count, so those from loading the layout are
    // dropped.
    f.started.platform.boxes.clear();
    f.core.OnAfterShow();
    EXPECT_EQ(f.core.CurrentLayout().GetTarget(1)->kind, heads == 1 ? layout::kReportPair : layout::kFollowingPair);
    EXPECT_EQ(f.started.platform.boxes.size(), heads == 1 ? 1u : 0u);
  }
}

// ---- the main form's choice of shooter and gun -----------------------------------------------

struct FakeQuestions : ShooterChoiceQuestions {
  // Counts the questions, since a choice that can be settled from the guns at hand must not ask at
  // all.
  int asked = 0;
  // Says no unless a case replaces it. A replacement may also add a gun to the user, as the real
  // question could lead to.
  std::function<bool(CUserDetails*)> answer = [](CUserDetails*) { return false; };
  bool AddGunForUser(CUserDetails* user) override {
    ++asked;
    return answer(user);
  }
};

// The decision is returned and not applied, which is why the list of users can be reused from one
// step to the next. `apply` tells whether the choice stands, `refillGuns` whether the gun list has
// to be filled again, and `gun` which gun results.
TEST(MainFormShooterChoice, GunsOwnSharedAndNone) {
  Frame f;
  CUserDetails* ann = f.AddUser(L"Ann", {L"A1", L"A2"});
  CUserDetails* bob = f.AddUser(L"Bob", {L"B1"});
  CUserDetails* cid = f.AddUser(L"Cid", {});
  FakeQuestions q;
  // His own gun.
  ShooterChoice c = DecideShooterChoice(Users(f.app), ann, ann->guns.Get(1), q);
  EXPECT_TRUE(c.apply);
  EXPECT_FALSE(c.refillGuns);
  EXPECT_EQ(c.gun, ann->guns.Get(1));
  // Another's gun that is not shared: the list is refilled and his first gun taken.
  c = DecideShooterChoice(Users(f.app), ann, bob->guns.Get(0), q);
  EXPECT_TRUE(c.apply);
  EXPECT_TRUE(c.refillGuns);
  EXPECT_EQ(c.gun, ann->guns.Get(0));
  // No gun chosen: the first usable one.
  c = DecideShooterChoice(Users(f.app), bob, nullptr, q);
  EXPECT_EQ(c.gun, bob->guns.Get(0));
  // A shooter without guns may use a shared one, unasked.
  bob->guns.Get(0)->Sharing = 1;
  c = DecideShooterChoice(Users(f.app), cid, nullptr, q);
  EXPECT_TRUE(c.apply);
  EXPECT_EQ(c.gun, bob->guns.Get(0));
  // Each choice above found a usable gun, so the question about adding one never came up.
  EXPECT_EQ(q.asked, 0);
}

// With no own gun and none shared, the answer to the question decides. A yes is not trusted by
// itself: the guns are searched again afterwards, and the choice is applied only if one is found
// now.
TEST(MainFormShooterChoice, AShooterWithoutAGunWhoAnswersNoKeepsThePreviousSelection) {
  Frame f;
  f.AddUser(L"Ann", {L"A1"});
  CUserDetails* cid = f.AddUser(L"Cid", {});
  FakeQuestions q;
  ShooterChoice c = DecideShooterChoice(Users(f.app), cid, nullptr, q);
  EXPECT_EQ(q.asked, 1);
  EXPECT_FALSE(c.apply);
  // Answered yes but the dialog added no gun: still refused.
  q.answer = [](CUserDetails*) { return true; };
  EXPECT_FALSE(DecideShooterChoice(Users(f.app), cid, nullptr, q).apply);
  // Yes, and a gun was added.
  q.answer = [&f](CUserDetails* user) {
    // Adds the gun while the question is being answered, so the search that follows the yes can
    // find it.
    auto gun = std::make_unique<CGunDetails>(f.app, gun::kShotgun);
    gun->name = L"New";
    user->guns.Add(std::move(gun));
    return true;
  };
  c = DecideShooterChoice(Users(f.app), cid, nullptr, q);
  EXPECT_TRUE(c.apply);
  ASSERT_NE(c.gun, nullptr);
  EXPECT_EQ(c.gun->name, CString(L"New"));
}

// ---- the command line's files and the first start ---------------------------------------------

struct FakeCommandLine : CommandLinePort {
  // Shared with the frame's own steps in the fixture below, which puts port calls and frame steps
  // into one sequence.
  std::vector<std::string> calls;
  CString programLine = L"VK2.exe";
  // The import writes a layout path whatever result is set here. A frame that looked at the path
  // and not at the result would load a layout after a failed import.
  WorldImport worldResult = WorldImport::kNotImported;
  bool roomAnswer = true;
  RoomMetrics typed{2.0, 1.25, 4.5, 2.8};
  // Holds what the dialog was opened with. It is copied before the typed values replace them, so
  // both directions of the exchange can be checked.
  RoomMetrics shown{};
  CString ProgramCommandLine() override { return programLine; }
  void ShowWarning(const wchar_t* text) override { calls.push_back("warning " + CString(text).ToUtf8()); }
  void OpenExercisePlan(const CString& path) override { calls.push_back("plan " + path.ToUtf8()); }
  WorldImport ImportWorld(const CString& path, CString* layoutPath) override {
    calls.push_back("import " + path.ToUtf8());
    *layoutPath = L"C:\\Data\\Layouts4\\club.wdf";
    return worldResult;
  }
  bool AskRoomMetrics(RoomMetrics* room) override {
    calls.push_back("room");
    shown = *room;
    if (roomAnswer) *room = typed;
    return roomAnswer;
  }
  void ShowWelcome() override { calls.push_back("welcome"); }
  void BringToFront() override { calls.push_back("front"); }
  bool loads = true;  // false: every layout file fails to load
  bool LoadLayoutFile(const CString& path, int flags) override {
    calls.push_back("load " + path.ToUtf8() + " " + std::to_string(flags));
    return loads;
  }
  WorldImport chosenResult = WorldImport::kNotImported;
  WorldImport ImportChosenWorld(CString* layoutPath) override {
    calls.push_back("choose");
    *layoutPath = L"C:\\Data\\Imported\\mine.wdf";
    return chosenResult;
  }
};

// The frame's own steps that the options call, recorded beside the port's.
struct CommandLineFrame : Frame {
  // Replaces three steps of the frame by log entries. The cases can then check that the target is
  // stopped, the scene objects deleted and the messages cleared before a new layout is loaded.
  struct Core : WindowlessFrame {
    using WindowlessFrame::WindowlessFrame;
    // Null until the fixture's constructor points it at the port's list, so none of the three
    // steps may run before that.
    std::vector<std::string>* calls = nullptr;
    void StopTarget() override { calls->push_back("stoptarget"); }
    void DeleteSceneObjects() override { calls->push_back("deleteobjects"); }
    void ClearViewMessages() override { calls->push_back("clearmessages"); }
  };
  FakeCommandLine port;
  FakeDeviceCheck check;
  // The frame under test here, apart from the `core` inherited from Frame: only this one has the
  // command-line port and the device check. Both are declared above it because Ports() takes their
  // addresses.
  Core frame{app, window, views, chooser, sleep, sessionWindow, access, Ports()};
  CommandLineFrame() { frame.calls = &port.calls; }
  WindowlessPorts Ports() {
    WindowlessPorts ports;
    ports.commandLine = &port;
    ports.deviceCheck = &check;
    return ports;
  }
};

// A borrowed layout remembers the user's own only when it loads: after a failure nothing is
// borrowed, so nothing is given back later.
TEST(FrameBorrowedLayout, AFailedLoadBorrowsNothing) {
  // Three openings in a row: one that fails with nothing borrowed, one that works, and another
  // that fails while a layout is borrowed. Neither failure may change what is remembered.
  CommandLineFrame f;
  // The frame started on its own layout, as window creation starts on "WDFName".
  f.files.AddFile(L"C:\\mine.wdf",
                  "#VERSION 3\r\n#STAND s1, 0, 0, 0, 0\r\n#TARGET a, 1, 1, 0, 0\r\n#TARGET b, 1, 1, 0, 0\r\n"
                  "#TARGET c, 1, 1, 0, 0\r\n");
  f.views.loadable.push_back(L"C:\\mine.wdf");
  f.app.WDFName = L"C:\\mine.wdf";
  ASSERT_TRUE(f.frame.ChooseStartLayout());
  // Choosing the start layout settles the path; this reads the targets into the frame, without
  // which target 3 could not be selected.
  ASSERT_EQ(f.frame.ReloadCurrentLayout(0), -1);  // the start's layout read
  ASSERT_TRUE(f.frame.SelectTarget(3, 0));
  // The competition's layout is not there yet: nothing borrowed.
  const CString cup = L"C:\\Cup.wdf";
  EXPECT_FALSE(f.frame.OpenLayoutFile(cup, 0xC));
  // Both the path and the target stay unset. If they were stored before the load was known to
  // work, the user would later be given back a layout that was never replaced.
  EXPECT_TRUE(f.frame.SavedLayoutPath().IsEmpty());
  EXPECT_EQ(f.frame.SavedTarget(), 0);
  f.files.AddFile(cup, "#VERSION 3\r\n#STAND s1, 0, 0, 0, 0\r\n#TARGET a, 1, 1, 0, 0\r\n");
  f.views.loadable.push_back(cup);
  EXPECT_TRUE(f.frame.OpenLayoutFile(cup, 0xC));
  EXPECT_EQ(f.frame.CurrentLayoutPath(), cup);
  EXPECT_EQ(f.frame.SavedLayoutPath(), CString(L"C:\\mine.wdf"));
  // The target that was current in mine.wdf when the borrowing began, although Cup.wdf has only
  // one target.
  EXPECT_EQ(f.frame.SavedTarget(), 3);
  // A later failure keeps what an earlier borrowing remembered.
  EXPECT_FALSE(f.frame.OpenLayoutFile(L"C:\\Other.wdf", 0xC));
  EXPECT_EQ(f.frame.SavedLayoutPath(), CString(L"C:\\mine.wdf"));
}

// The options are carried out in a fixed order, whatever their order in the text: "/World …
// /Competition … /Exercise" gives the plan, then the competition warning, then the import. Quotes
// around a path are removed, an option without its value is passed over, and names in lower case
// are not recognised.
TEST(FrameCommandLine, OptionsInTheirOrderWithTheirResults) {
  using W = CommandLinePort::WorldImport;
  struct Case {
    const wchar_t* line;
    W world;
    bool sessionRefuses;
    std::vector<std::string> calls;
    std::vector<unsigned> posted;
  } cases[] = {
      {L"VK2.exe", W::kNotImported, false, {}, {}},
      {L"VK2.exe /Exercise \"C:\\My Plans\\a.vkx\"", W::kNotImported, false, {"plan C:\\My Plans\\a.vkx"}, {}},
      {L"VK2.exe /Exercise", W::kNotImported, false, {}, {}},
      {L"VK2.exe /Competition C:\\c.vkc", W::kNotImported, false, {"warning Invalid competition file"}, {}},
      {L"VK2.exe /World w.wrc", W::kNotImported, false, {"import w.wrc", "warning Invalid world resource file"}, {}},
      {L"VK2.exe /World w.wrc",
       W::kImported,
       false,
       {"import w.wrc", "stoptarget", "deleteobjects", "clearmessages", "load C:\\Data\\Layouts4\\club.wdf 3"},
       {}},
      {L"VK2.exe /World w.wrc",
       W::kImportedWithCompetition,
       false,
       {"import w.wrc", "stoptarget", "deleteobjects", "clearmessages", "load C:\\Data\\Layouts4\\club.wdf 3", "front"},
       {32917}},
      {L"VK2.exe /World w.wrc", W::kImported, true, {"import w.wrc"}, {}},  // the session keeps its layout
      {L"VK2.exe /World w.wrc /Competition c /Exercise e.vkx",
       W::kNotImported,
       false,
       {"plan e.vkx", "warning Invalid competition file", "import w.wrc", "warning Invalid world resource file"},
       {}},
      {L"VK2.exe /world w.wrc /competition c", W::kNotImported, false, {}, {}},  // another letter case
  };
  for (const Case& c : cases) {
    CommandLineFrame f;
    // The session is asked before the imported layout replaces the current one. When it refuses,
    // the import has already been made, but no step that would change the view follows.
    InstallSession(f.frame, std::make_unique<RefusingSession>()).answer = !c.sessionRefuses;
    f.port.worldResult = c.world;
    // The answer is 1 in every row: a bad file gives a warning but does not end start-up.
    EXPECT_EQ(f.frame.CommandLinePart().Apply(c.line, 1), 1) << CString(c.line).ToUtf8();
    EXPECT_EQ(f.port.calls, c.calls) << CString(c.line).ToUtf8();
    // Only an import that brings a competition posts 32917, after the layout was loaded and the
    // frame brought to the front.
    EXPECT_EQ(f.window.posted, c.posted) << CString(c.line).ToUtf8();
  }
}

// The menu's import follows the same path as the command line's: stop the target, clear the view,
// load with flags 3, and with a competition come to the front and post 32917. It differs in the
// failed case, where the frame adds no warning.
TEST(FrameCommandLine, TheImportCommandLoadsWhatItImportedAndSaysNothingOnCancel) {
  using W = CommandLinePort::WorldImport;
  struct Case {
    W result;
    bool sessionRefuses;
    std::vector<std::string> calls;
    std::vector<unsigned> posted;
  } cases[] = {
      // Cancelled or failed: the import spoke for itself, no warning of the frame's.
      {W::kNotImported, false, {"choose"}, {}},
      {W::kImported,
       false,
       {"choose", "stoptarget", "deleteobjects", "clearmessages", "load C:\\Data\\Imported\\mine.wdf 3"},
       {}},
      {W::kImportedWithCompetition,
       false,
       {"choose", "stoptarget", "deleteobjects", "clearmessages", "load C:\\Data\\Imported\\mine.wdf 3", "front"},
       {32917}},
      {W::kImported, true, {"choose"}, {}},
  };
  for (const Case& c : cases) {
    CommandLineFrame f;
    InstallSession(f.frame, std::make_unique<RefusingSession>()).answer = !c.sessionRefuses;
    f.port.chosenResult = c.result;
    f.frame.RunCurrentObjectsCommand(32975);
    EXPECT_EQ(f.port.calls, c.calls) << static_cast<int>(c.result);
    EXPECT_EQ(f.window.posted, c.posted) << static_cast<int>(c.result);
  }
}

TEST(FrameCommandLine, WithoutATextTheProgramsOwnCommandLineIsRead) {
  // A null text makes the frame ask the port for the program's own command line. The quoted
  // program path at its start is not taken for an option, so a single warning comes out.
  CommandLineFrame f;
  f.port.programLine = L"\"C:\\Velkora\\VK2.exe\" /Competition x.vkc";
  EXPECT_EQ(f.frame.CommandLinePart().Apply(nullptr, 1), 1);
  EXPECT_EQ(f.port.calls, std::vector<std::string>{"warning Invalid competition file"});
}

TEST(FrameCommandLine, AFirstStartAsksForTheRoomThenWelcomes) {
  CommandLineFrame f;
  CUserDetails* ann = f.AddUser(L"Ann", {L"Miroku"});
  // A shooter and gun are set beforehand, so the new room can be applied to them and the gun can
  // be checked to be the same afterwards.
  f.frame.SetShooter(ann, ann->guns.Get(0), 0);
  f.app.SimulatorToWall = 1.5f;
  f.app.SimulatorHeight = 1.0f;
  f.app.ShooterToWall = 3.5f;
  f.app.CeilingHeight = 2.4f;
  // Besides answering false, this call is what makes the later Apply treat the run as a first
  // start; the frame at the end of this case skips it and is asked nothing.
  EXPECT_FALSE(f.frame.CommandLinePart().ReadSettingsFile());  // no "velkora.ini": a first start
  EXPECT_EQ(f.frame.CommandLinePart().Apply(L"VK2.exe", 1), 1);
  EXPECT_EQ(f.port.calls, (std::vector<std::string>{"room", "welcome"}));
  // The dialog showed the stored distances and its values were stored.
  EXPECT_DOUBLE_EQ(f.port.shown.simulatorToWall, 1.5);
  // Compared with the float 2.4f because the setting is stored as a float; widened to double it is
  // not equal to 2.4.
  EXPECT_DOUBLE_EQ(f.port.shown.ceilingHeight, 2.4f);
  EXPECT_FLOAT_EQ(f.app.SimulatorToWall, 2.0f);
  EXPECT_FLOAT_EQ(f.app.SimulatorHeight, 1.25f);
  // One typed height of 1.25 goes into both the simulator's height and its centre height.
  EXPECT_FLOAT_EQ(f.app.SimulatorCentreHeight, 1.25f);
  EXPECT_FLOAT_EQ(f.app.ShooterToWall, 4.5f);
  EXPECT_FLOAT_EQ(f.app.CeilingHeight, 2.8f);
  EXPECT_EQ(f.views.calls, std::vector<std::string>{"env3"});  // the simulator view's environment
  EXPECT_EQ(f.frame.CurrentGun(), ann->guns.Get(0));

  // Cancel: the unit is closed and start-up ends; nothing is stored, no welcome.
  CommandLineFrame g;
  g.AddUser(L"Ann", {L"Miroku"});
  // The unit has to be open, otherwise the cancel would have nothing to close and the "stop" could
  // not be seen.
  ASSERT_TRUE(g.frame.OpenSimulatorAndShooter());  // the unit opened by the window's creation
  g.frame.CompleteCreation();
  ASSERT_TRUE(g.frame.SimulatorOpened());
  g.views.calls.clear();
  EXPECT_FALSE(g.frame.CommandLinePart().ReadSettingsFile());
  g.port.roomAnswer = false;
  g.app.ShooterToWall = 3.5f;
  // 0 is the answer that ends start-up.
  EXPECT_EQ(g.frame.CommandLinePart().Apply(L"VK2.exe", 1), 0);
  EXPECT_EQ(g.port.calls, std::vector<std::string>{"room"});
  EXPECT_EQ(g.views.calls, std::vector<std::string>{"stop"});
  EXPECT_FALSE(g.frame.SimulatorOpened());
  // Cancelling also takes back the completed creation. As the exit case shows, the frame then
  // writes no settings on its way out.
  EXPECT_FALSE(g.frame.CreationComplete());
  EXPECT_FLOAT_EQ(g.app.ShooterToWall, 3.5f);

  // A program that read its settings asks nothing.
  CommandLineFrame h;
  EXPECT_EQ(h.frame.CommandLinePart().Apply(L"VK2.exe", 1), 1);
  EXPECT_TRUE(h.port.calls.empty());
}

// Status 142 and 143 run the upgrade in mode 1, and the unit is used only when the dialog answers
// 1. With answer 2 the unit is closed and the result is 0. For status 0 and 140 the dialog is not
// opened here, so the prepared answer 2 has no effect.
TEST(FrameCommandLine, AUnitThatNeedsItsFirmwareIsUsedOnlyAfterTheUpgrade) {
  struct Case {
    unsigned status;
    int answer;
    int result;
    std::vector<std::string> checks;
  } cases[] = {
      {142, 2, 0, {"upgrade1"}}, {143, 1, 1, {"upgrade1"}}, {142, 1, 1, {"upgrade1"}}, {0, 2, 1, {}}, {140, 2, 1, {}},
  };
  for (const Case& c : cases) {
    CommandLineFrame f;
    f.AddUser(L"Ann", {L"Miroku"});
    ASSERT_TRUE(f.frame.OpenSimulatorAndShooter());  // the unit opened by the window's creation
    // Opening the unit has logged its own calls; they are dropped so that a "stop" is the only
    // thing that can appear.
    f.views.calls.clear();
    f.check.status = c.status;
    f.check.upgradeAnswer = c.answer;
    EXPECT_EQ(f.frame.CommandLinePart().Apply(L"VK2.exe", 1), c.result) << c.status << " " << c.answer;
    EXPECT_EQ(f.check.calls, c.checks) << c.status;
    EXPECT_EQ(f.views.calls, c.result ? std::vector<std::string>{} : std::vector<std::string>{"stop"}) << c.status;
  }
}

TEST(FrameCommandLine, ASecondInstancesBlockIsAppliedOnlyWhenWellFormedAndTheFrameIsVisible) {
  // Builds the text as the other instance sends it: two bytes for each character, low byte first,
  // with a zero character at the end.
  std::vector<unsigned char> block;
  for (char16_t ch : std::u16string(u"\"VK2.exe\" /Competition c.vkc")) {
    block.push_back(static_cast<unsigned char>(ch & 0xFF));
    block.push_back(static_cast<unsigned char>(ch >> 8));
  }
  // The loop runs over the string without its terminator, so the closing zero character is added
  // by hand.
  block.insert(block.end(), {0, 0});
  const auto size = static_cast<std::uint32_t>(block.size());
  struct Case {
    std::uintptr_t dwData;
    std::uint32_t bytes;
    bool visible;
    // The text has 28 characters, so the block is 58 bytes with its terminator. At 57 bytes it is
    // no longer a whole number of characters, and at 56 it lacks the closing zero; both are
    // refused. A dwData other than 1 or a hidden frame has the same effect on a complete block.
    bool applied;
  } cases[] = {{1, size, true, true},
               {1, size, false, false},
               {2, size, true, false},
               {1, size - 1, true, false},
               {1, size - 2, true, false}};
  for (const Case& c : cases) {
    CommandLineFrame f;
    f.frame.CommandLinePart().OnCopyData(c.dwData, c.bytes, block.data(), c.visible);
    // An applied block shows as one call, the warning about its competition file; a refused one
    // leaves the list empty.
    EXPECT_EQ(f.port.calls.size(), c.applied ? 1u : 0u) << c.dwData << " " << c.bytes << " " << c.visible;
  }
}

// The gun passed in is taken only if it is the shooter's own or shared. Otherwise the shooter is
// still set and gets the first gun of the list, so a refused gun does not refuse the shooter.
TEST(FrameSetShooter, AGunOfAnotherShooterIsTakenOnlyWhenShared) {
  Frame f;
  CUserDetails* ann = f.AddUser(L"Ann", {L"Miroku", L"Beretta"});
  CUserDetails* bob = f.AddUser(L"Bob", {L"Perazzi"});
  CUserDetails* cyd = f.AddUser(L"Cyd", {});
  CGunDetails* perazzi = bob->guns.Get(0);
  f.core.SetShooter(ann, perazzi, 0);
  EXPECT_EQ(f.core.CurrentUser(), ann);
  EXPECT_EQ(f.core.CurrentGun(), ann->guns.Get(0));  // not shared: his first gun
  perazzi->Sharing = 1;
  f.core.SetShooter(ann, perazzi, 0);
  EXPECT_EQ(f.core.CurrentGun(), perazzi);
  f.core.SetShooter(ann, ann->guns.Get(1), 0);
  EXPECT_EQ(f.core.CurrentGun(), ann->guns.Get(1));
  f.core.SetShooter(cyd, nullptr, 0);
  EXPECT_EQ(f.core.CurrentUser(), cyd);
  // Bob's gun is shared by now, yet with no gun named Cyd gets none. The search for a shared gun
  // belongs to DecideShooterChoice, which would have offered it.
  EXPECT_EQ(f.core.CurrentGun(), nullptr);
}

}  // namespace
