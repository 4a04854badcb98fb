#include "app/target_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/frame_core.h"
#include "frame_fakes.h"
#include "data/gun_details.h"
#include "data/layout_items.h"
#include "data/user_details.h"
#include "foundation/app_platform.h"
#include "memory_platform.h"
#include "sessions/shooting_session.h"

namespace {

using vk::testing::StartedApp;

std::string Narrow(const CString& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) out += static_cast<char>(text[i]);
  return out;
}

// Every port call in order, as text.
struct Journal {
  std::vector<std::string> calls;
  void Add(const std::string& call) { calls.push_back(call); }
  bool Has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
  int Count(const std::string& prefix) const {
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
  // Position of the first call, or -1.
  int Index(const std::string& call) const {
    auto it = std::find(calls.begin(), calls.end(), call);
    return it == calls.end() ? -1 : static_cast<int>(it - calls.begin());
  }
};

struct FakeEngine : CycleEnginePort {
  Journal& j;
  explicit FakeEngine(Journal& journal) : j(journal) {}
  int deviceType = 2;
  int standDisplay = 0;
  bool reach = true;
  int playResult = 0;
  std::deque<int> launchResults;  // then 0
  std::map<int, int> drawErrors;  // by trap
  int nextId = 100;
  std::string Num(int v) { return std::to_string(v); }
  int DeviceType() override { return deviceType; }
  void DeleteSceneObjects() override { j.Add("deleteScene"); }
  void DeleteShotObject(int id) override { j.Add("deleteShot " + Num(id)); }
  void DeleteMarkerObject(int id) override { j.Add("deleteMarker " + Num(id)); }
  void SimStop(int code) override { j.Add("simStop " + Num(code)); }
  void ShowShooterInMainView(int stand, int station) override { j.Add("shooter " + Num(stand) + " " + Num(station)); }
  void SetSimulatorShooter() override { j.Add("simShooter"); }
  void InvalidateViews() override { j.Add("invalidate"); }
  void SetSimulatorView() override { j.Add("simView"); }
  void WalkToStand(int view, int from, int to, int fromTarget, int toTarget) override {
    j.Add("walk " + Num(view) + " " + Num(from) + " " + Num(to) + " " + Num(fromTarget) + " " + Num(toTarget));
  }
  void SetCameraToStand(int stand, int station) override { j.Add("camera " + Num(stand) + " " + Num(station)); }
  int ShowTargetOfStand(int, int, int, int, unsigned) override { return standDisplay; }
  void PrepareTrap(int trap, int flags) override { j.Add("prepare " + Num(trap) + " " + Num(flags)); }
  void StoreFlightTime(int index) override { j.Add("flightTime " + Num(index)); }
  void LoadDisplayOffsets() override {}
  void ClearPendingShot() override {}
  int ShowTrapLaunchPosition(int trap, int head, int target) override {
    j.Add("load " + Num(trap) + " head " + Num(head) + " target " + Num(target));
    return 0;
  }
  bool TrapsStartInRoom(int, int) override { return reach; }
  void DeletePreviewObjects() override { j.Add("deletePreview"); }
  int DrawClayPath(int trap, const ClayDrawRequest& r, int* id) override {
    j.Add("draw " + Num(trap) + " size " + Num(static_cast<int>(r.size)) + " colour " + Num(r.colours[0]));
    *id = nextId++;
    auto it = drawErrors.find(trap);
    return it == drawErrors.end() ? 0 : it->second;
  }
  void ShowPreviewObject(int id) override { j.Add("showPreview " + Num(id)); }
  void RandomizeWind() override { j.Add("wind"); }
  void SetDistanceWords(int words) override { j.Add("distance " + Num(words)); }
  int SimPlay(int a, int b, unsigned flags, int mode, int heads, double speed, int step) override {
    char text[96];
    std::snprintf(text, sizeof text, "play %d %d 0x%x mode %d heads 0x%x speed %.2f step %d", a, b, flags, mode, heads,
                  speed, step);
    j.Add(text);
    return playResult;
  }
  int SimLaunch() override {
    j.Add("launch");
    if (launchResults.empty()) return 0;
    int r = launchResults.front();
    launchResults.pop_front();
    return r;
  }
  int SimAcousticRelease(int on, int ms) override {
    j.Add("acoustic " + Num(on) + " " + Num(ms));
    return 0;
  }
  void PointLaser(int head, bool atStart) override { j.Add("laser " + Num(head) + (atStart ? " start" : " off")); }
  int currentHead = 1;
  int CurrentHead() override { return currentHead; }
  int HeadForTrap(int) override { return 1; }
  void CopyShotContext() override { j.Add("copyContext"); }
  void ShowStatusText(const CString& text) override { j.Add("viewStatus " + Narrow(text)); }
  void ClearViewMessages() override { j.Add("clearMessages"); }
  void SetViewsRedraw(bool on) override { j.Add(on ? "redraw on" : "redraw off"); }
  void ShowNoKillText(const CString& text) override { j.Add("noKill " + Narrow(text)); }
  bool clockReadable = true;
  bool EngineClock(int* first, int* second) override {
    *first = 14;
    *second = 5;
    return clockReadable;
  }
  void ResetFirstShots() override { j.Add("resetFirstShots"); }
};

struct FakePanels : CyclePanelsPort {
  Journal& j;
  explicit FakePanels(Journal& journal) : j(journal) {}
  bool focusInEdit = false;
  std::map<int, std::intptr_t> itemData;
  void SetStatusText(const CString& text) override { j.Add("status " + Narrow(text)); }
  void ShowTargetOnForm(int target) override { j.Add("form " + std::to_string(target)); }
  void ShowTargetNameOnForm(const CString& name) override { j.Add("formName " + Narrow(name)); }
  void SetFormLamps(std::uint32_t colour) override { j.Add("lamps " + std::to_string(colour)); }
  void SendPanelLamp(std::uint32_t colour, int left) override {
    j.Add("panelLamp " + std::to_string(colour) + " " + std::to_string(left));
  }
  void SendPanelDelay(int ms) override { j.Add("panelDelay " + std::to_string(ms)); }
  void ShowToolsAngle(double angle) override {
    char text[32];
    std::snprintf(text, sizeof text, "angle %.4f", angle);
    j.Add(text);
  }
  void ShowTrapNames(const CString& a, const CString& b) override { j.Add("trapNames " + Narrow(a) + "|" + Narrow(b)); }
  void InitialiseToolsControls() override {}
  void SetStandWindowCaption(const CString& text) override { j.Add("standCaption " + Narrow(text)); }
  void ResetStopMotionControls() override { j.Add("resetStopMotion"); }
  void MarkScoreCardTarget(int index) override { j.Add("card " + std::to_string(index)); }
  void MarkRoomStand(int index) override { j.Add("room " + std::to_string(index)); }
  void ShowFormClock(int first, int second) override {
    j.Add("clock " + std::to_string(first) + " " + std::to_string(second));
  }
  bool SendSpaceToFocusedEdit() override {
    if (focusInEdit) j.Add("space");
    return focusInEdit;
  }
  void ShowTargetDistances(int station, int a, int b) override {
    j.Add("distances " + std::to_string(station) + " " + std::to_string(a) + " " + std::to_string(b));
  }
  std::intptr_t TargetListItemData(int index) override { return itemData[index]; }
  void ShowMainViewPane() override { j.Add("mainPane"); }
  std::string marks;  // the score card's marks, by position
  void MarkScoreCardCell(int position, wchar_t mark) override {
    if (position >= 0) {
      if (marks.size() <= static_cast<size_t>(position)) marks.resize(position + 1, '_');
      marks[position] = static_cast<char>(mark);
    }
    j.Add(std::string("mark ") + std::to_string(position) + " " + static_cast<char>(mark));
  }
  void SendPanelNotification(int code, int value) override {
    j.Add("notify " + std::to_string(code) + " " + std::to_string(value));
  }
  void ClearStatusIcon() override { j.Add("clearIcon"); }
  void ShowScoreText(const CString& text) override { j.Add("score " + Narrow(text)); }
};

// The window's clock and timers: tests move the clock and fire the timers that are set.
struct FakeClock : CycleSystemPort {
  Journal& j;
  explicit FakeClock(Journal& journal) : j(journal) {}
  std::uint32_t now = 1000000;
  std::map<unsigned, unsigned> timers;  // id -> period
  std::deque<int> randoms;              // then `random`
  int random = 0;
  std::vector<int> sleeps;
  std::vector<std::string> boxes, errors, sounds;
  void SetTimer(unsigned id, unsigned ms) override {
    timers[id] = ms;
    j.Add("timer " + std::to_string(id) + " " + std::to_string(ms));
  }
  void KillTimer(unsigned id) override {
    if (timers.erase(id)) j.Add("kill " + std::to_string(id));
  }
  std::uint32_t TickCount() override { return now; }
  int Random() override {
    if (randoms.empty()) return random;
    int r = randoms.front();
    randoms.pop_front();
    return r;
  }
  void Sleep(int ms) override {
    sleeps.push_back(ms);
    j.Add("sleep " + std::to_string(ms));
  }
  int ShowMessageBox(const CString& text, const CString& caption, unsigned style) override {
    boxes.push_back(Narrow(text) + "|" + Narrow(caption) + "|" + std::to_string(style));
    j.Add("box " + Narrow(text));
    return msgbox::kIdOk;
  }
  void ReportEngineError(int error, const wchar_t* operation) override {
    errors.push_back(std::to_string(error) + " " + Narrow(operation));
    j.Add("error " + errors.back());
  }
  void PlaySoundFile(const wchar_t* name, unsigned) override {
    sounds.push_back(Narrow(name));
    j.Add("sound " + sounds.back());
  }
  void PlaySoundSequence(const std::vector<CString>& names, unsigned) override {
    std::string all;
    for (const CString& n : names) all += Narrow(n) + ";";
    sounds.push_back(all);
    j.Add("sequence " + all);
  }
  // "m<n>" with the items after bars: the texts are the message file's.
  CString RootMessage(int n, const std::vector<CString>& items) override {
    CString text;
    text.Format(L"m%d", n);
    for (const CString& item : items) text += L"|" + item;
    return text;
  }
  void KeepDisplayOn() override {}
  void PostFrameMessage(unsigned message, std::uintptr_t, std::intptr_t) override {
    j.Add("post " + std::to_string(message));
  }
  // Runs a set timer's expiry; false when it is not set.
  bool Fire(FrameCore& core, unsigned id) {
    if (!timers.count(id)) return false;
    core.OnTimer(id);
    return true;
  }
};

struct NoWindow : FrameWindowPort {
  std::vector<unsigned> posted;
  void PostClose() override {}
  bool IsFrameVisible() override { return true; }
  void ShowFrame(bool) override {}
  void ShowShooter(CUserDetails*, CGunDetails*) override {}
  void PostCommand(unsigned id) override { posted.push_back(id); }
  bool IsDesignerVisible() override { return false; }
  void ShowHelpPage(const wchar_t*) override {}
  void CheckCommand(unsigned, bool) override {}
  bool IsCommandChecked(unsigned) override { return false; }
  void SetUnitsPaneText(unsigned) override {}
};

struct Views : QuietViews {
  Journal& j;
  explicit Views(Journal& journal) : j(journal) {}
  bool open = true;
  bool IsSimulatorOpen() override { return open; }
  void Render(View v, int mode) override { j.Add("render " + std::to_string(v) + " " + std::to_string(mode)); }
  void SetStandView(View v) override { j.Add("jump " + std::to_string(v)); }
};

struct NoChooser : LayoutChooserPort {
  Result Run(const CString&, int) override { return Result{}; }
};
struct NoSleep : SleepPort {
  void Sleep(int) override {}
};

// A session whose slots answer as each test scripts them.
struct ScriptedSession : CShootingSession {
  Journal& j;
  explicit ScriptedSession(Journal& journal) : j(journal) {}
  int prepareResult = 1;
  int nextTarget = -1;
  int releaseResult = -1;
  int acousticChoice = -1;  // frame event 3 sets the acoustic release to this when >= 0
  int dingPlay = 1;
  std::deque<int> ticks;
  int chargeResult = 0;
  CString beginStatus;
  double speed = 1.0;
  int PrepareTrap(int trap, const LayoutTarget*, int flags) override {
    j.Add("session prepare " + std::to_string(trap) + " " + std::to_string(flags));
    return prepareResult;
  }
  void ShowTargetDistances(const CWorldDefinition*, int station, int a, int b) override {
    j.Add("session distances " + std::to_string(station) + " " + std::to_string(a) + " " + std::to_string(b));
  }
  int BeginTarget(CString* status) override {
    *status = beginStatus;
    j.Add("session begin");
    return 0;
  }
  double GetTargetSpeed() override { return speed; }
  int SelectNextTarget() override {
    j.Add("session next");
    return nextTarget;
  }
  int Release() override {
    j.Add("session release");
    return releaseResult;
  }
  int OnFrameEvent(int code, void* data) override {
    j.Add("session event " + std::to_string(code));
    if (code == kFrameEventBeforeDing) *static_cast<int*>(data) = dingPlay;
    if (code == kFrameEventPresented && acousticChoice >= 0) *static_cast<int*>(data) = acousticChoice;
    return 0;
  }
  int CountdownTick() override {
    j.Add("session tick");
    if (ticks.empty()) return 1;
    int r = ticks.front();
    ticks.pop_front();
    return r;
  }
  int ChargeTarget(int flights) override {
    j.Add("session charge " + std::to_string(flights));
    return chargeResult;
  }
  void OnStepTimer() override { j.Add("session step"); }
};

struct FakeRule : CGameTarget {
  int target, trap;
  LayoutTarget* record = nullptr;
  FakeRule(int t, int p) : target(t), trap(p) {}
  int GetTargetNumber() const override { return target; }
  int GetTrapNumber() const override { return trap; }
  CString GetImageName() const override { return L"duck"; }
  bool HasFlight() const override { return false; }
  void SetTargetRecord(LayoutTarget* t) override { record = t; }
  LayoutTarget* GetTargetRecord() const override { return record; }
};

struct FakeGames : GameTargetPort {
  Journal& j;
  explicit FakeGames(Journal& journal) : j(journal) {}
  int loadResult = 0;
  bool hasFlight = false;
  int shotCount = 0;
  int LoadFlight(CGameTarget* t) override {
    j.Add("loadFlight " + std::to_string(t->GetTrapNumber()));
    return loadResult;
  }
  int NextSequenceCode(CGameTarget*, int restart) override {
    j.Add("sequence " + std::to_string(restart));
    return 'L';
  }
  bool HasFlight(CGameTarget*) override { return hasFlight; }
  CString Name(CGameTarget*) override { return L"Mallard"; }
  int StartValue(CGameTarget*) override { return 0; }
  int ShotCount(CGameTarget*) override { return shotCount; }
  void FollowTrapA(CGameTarget*) override { j.Add("follow"); }
};

struct FakeIndicator : CountdownIndicator {
  Journal& j;
  explicit FakeIndicator(Journal& journal) : j(journal) {}
  void SetStatusIndicator(int value, int total) override {
    j.Add("indicator " + std::to_string(value) + " " + std::to_string(total));
  }
};

struct FakeArcade : ArcadeTimerHook {
  Journal& j;
  explicit FakeArcade(Journal& journal) : j(journal) {}
  int consume = 0;
  int OnTimer(unsigned id) override {
    j.Add("arcade timer " + std::to_string(id));
    return consume;
  }
  bool IsActive() override { return false; }
  void Restart() override {}
};

struct FakeCredits : CreditAccountPort {
  Journal& j;
  explicit FakeCredits(Journal& journal) : j(journal) {}
  int charge = 0, credit = 3;
  bool ChargesTargets() override { return true; }
  int GetCharge(int targets, int clays) override {
    j.Add("charge? " + std::to_string(targets) + " " + std::to_string(clays));
    return charge;
  }
  int GetCredits() override { return credit; }
  int GetChargeMode(int flights) override { return flights * 10; }
  void AddCredits(int usage, int credit_) override {
    j.Add("book " + std::to_string(usage) + " " + std::to_string(credit_));
  }
};

struct FakeExercise : CycleExercise {
  int type = 1, delay = 0;
  int Type() override { return type; }
  int RandomReleaseDelayMs() override { return delay; }
};

void Name(wchar_t* field, const wchar_t* text) { std::wcsncpy(field, text, layout::kNameSize - 1); }

struct Cycle {
  StartedApp started;
  CAppData& app = *started.app;
  Journal j;
  FakeEngine engine{j};
  FakePanels panels{j};
  FakeClock clock{j};
  NoWindow window;
  Views views{j};
  NoChooser chooser;
  NoSleep sleep;
  FrameCore core{app, window, views, chooser, sleep};
  Cycle() {
    core.SetCyclePorts(&engine, &panels, &clock);
    app.WalkBetweenStands = 0;
    app.AutoReleaseInterval = 0;
    app.AutoReleaseSound = 1;
    app.TrapDelay = 0;
    app.RandomLaunchDelay = 0;
    app.VoiceReleaseDelay = 0;
    app.ArcadeOptions = 0;
    app.LaserStartingPosition = 0;
    app.DistanceFormat = 0;
    core.showShotResultsMode = 1;
    // Stands 1 to 6, traps 1 to 5, targets: 1 single from trap 1 on stand 1, 2 a following pair
    // 2+3 on stand 2 (3 first), 3 a simultaneous pair 4+5 on stand 6, 4 trap B alone on stand 3.
    for (int s = 1; s <= 6; ++s) {
      LayoutStand* stand = core.layout.AddStand();
      std::swprintf(stand->name, layout::kNameSize, L"Stand %d", s);
    }
    for (int t = 1; t <= 5; ++t) {
      LayoutTrap* trap = core.layout.AddTrap();
      std::swprintf(trap->name, layout::kNameSize, L"Trap%d", t);
    }
    AddTarget(L"Single", 1, 1, 0, 0, layout::kSingle);
    LayoutTarget* pair = AddTarget(L"Following", 2, 2, 3, 3, layout::kFollowingPair);
    pair->pairDelay = 1.5;
    AddTarget(L"Simultaneous", 6, 4, 5, -1, layout::kSimultaneousPair);
    AddTarget(L"OnlyB", 3, 0, 2, 0, layout::kSingle);
  }
  LayoutTarget* AddTarget(const wchar_t* name, int stand, int a, int b, int marked, int kind) {
    LayoutTarget* t = core.layout.AddTarget();
    Name(t->name, name);
    t->stand = stand;
    t->firstTrap = a;
    t->secondTrap = b;
    t->markedTrap = marked;
    t->kind = kind;
    return t;
  }
  // A target armed in a running session, journal cleared.
  void Armed(int target) {
    core.run.sessionRunning = true;
    ASSERT_TRUE(core.SelectTarget(target, 0));
    core.RunTarget(0);
    ASSERT_TRUE(core.run.releasePending);
    j.calls.clear();
  }
};

// ---- selection ------------------------------------------------------------------------------

TEST(TargetSelection, RecordsStationsTrapsAndTheLimit) {
  Cycle c;
  struct Case {
    int target;
    bool selected;
    int station, trapA, trapB, kind, current;
  } cases[] = {
      {3, true, 6, 4, 5, 1, 3},
      {0, true, 1, 1, 0, 0, 0},   // no target: the first record, current stays 0
      {5, false, 1, 1, 0, 0, 0},  // beyond the count: nothing changes
      {4, true, 3, 0, 2, 0, 4},
  };
  for (const Case& k : cases) {
    c.j.calls.clear();
    c.core.cycle.shotsAllowed = 0;
    EXPECT_EQ(c.core.SelectTarget(k.target, 0), k.selected) << k.target;
    EXPECT_EQ(c.core.cycle.currentStation, k.station) << k.target;
    EXPECT_EQ(c.core.cycle.trapA, k.trapA) << k.target;
    EXPECT_EQ(c.core.cycle.trapB, k.trapB) << k.target;
    EXPECT_EQ(c.core.cycle.targetKind, k.kind) << k.target;
    EXPECT_EQ(c.core.cycle.currentTarget, k.current) << k.target;
    EXPECT_EQ(c.core.cycle.shotsAllowed, k.selected ? 2 : 0) << k.target;
    EXPECT_EQ(c.j.calls.empty(), !k.selected) << k.target;
  }
  // Target 0 passes index 0 for the stand and the target to the views.
  c.j.calls.clear();
  c.core.SelectTarget(0, 0);
  EXPECT_TRUE(c.j.Has("shooter 0 0"));
  EXPECT_TRUE(c.j.Has("camera 0 0"));
}

TEST(TargetSelection, RefreshDeletesSceneObjectsByModeAndStopMotion) {
  Cycle c;
  struct Case {
    int refresh, mode;
    bool stopMotion, deleted;
  } cases[] = {
      {1, 1, false, true},   {1, 2, false, true},   {1, 4, false, true},  {1, 5, false, true},  {0, 1, false, false},
      {0, 2, false, false},  {0, 4, false, false},  {0, 5, false, false}, {-1, 1, false, true}, {-1, 2, false, false},
      {-1, 4, false, false}, {-1, 5, false, false}, {0, 2, true, true},
  };
  for (const Case& k : cases) {
    c.j.calls.clear();
    c.core.cycle.sessionMode = k.mode;
    c.core.run.stopMotionActive = k.stopMotion;
    c.core.SelectTarget(1, k.refresh);
    EXPECT_EQ(c.j.Has("deleteScene"), k.deleted) << k.refresh << " " << k.mode << " " << k.stopMotion;
    EXPECT_FALSE(c.core.run.stopMotionActive);
  }
}

TEST(TargetSelection, TrenchTrapsAreEquallyLikelyWithTheirStationAngles) {
  Cycle c;
  c.core.layout.SetDisciplineFlags(layout::kTrench);
  // Stations 1..5 and 6 for targets 1..6 (trap A drawn anew each time).
  for (int s = 1; s <= 6; ++s) {
    LayoutTarget* t = c.AddTarget(L"Trench", s, 1, 0, 0, layout::kSingle);
    t->viewAngle = 33.0;
  }
  const double angles[5] = {71.5651, 80.5377, 90.0, 99.4623, 108.4349};
  for (int s = 1; s <= 6; ++s) {
    c.core.SelectTarget(4 + s, 0);
    EXPECT_DOUBLE_EQ(c.core.layout.GetTarget(4 + s)->viewAngle, s <= 5 ? angles[s - 1] : 33.0) << s;
  }
  // Every draw 0..32764 maps five to one; draws above are drawn again.
  std::map<int, int> seen;
  for (int r = 0; r < 32765; ++r) {
    c.j.calls.clear();
    c.clock.randoms = {r};
    c.core.SelectTarget(5, 0);
    ++seen[c.core.cycle.trapA];
  }
  ASSERT_EQ(seen.size(), 5u);
  for (auto& [trap, count] : seen) EXPECT_EQ(count, 6553) << trap;
  c.clock.randoms = {32767, 32765, 2};
  c.core.SelectTarget(5, 0);
  EXPECT_EQ(c.core.cycle.trapA, 3);
  EXPECT_TRUE(c.clock.randoms.empty());
}

TEST(TargetSelection, TrapNamesOrTheirMissingTexts) {
  Cycle c;
  c.core.SelectTarget(4, 0);  // trap A 0, trap B 2
  EXPECT_TRUE(c.j.Has("trapNames m810|Trap2"));
  c.core.SelectTarget(1, 0);
  EXPECT_TRUE(c.j.Has("trapNames Trap1|m811"));
}

TEST(TargetSelection, CameraFollowsTheModeAndWalksWhenAsked) {
  Cycle c;
  ScriptedSession running(c.j);
  struct Case {
    int mode;
    bool sessionRunning;
    std::string moved;
  } cases[] = {
      {0, false, ""},       {1, false, "jump 0"}, {1, true, "jump 2"},  {2, false, "jump 2"},
      {3, false, "jump 0"}, {4, false, "jump 2"}, {5, false, "jump 2"},
  };
  for (const Case& k : cases) {
    c.j.calls.clear();
    c.core.cycle.sessionMode = k.mode;
    c.core.run.sessionRunning = k.sessionRunning;
    c.core.session = k.sessionRunning ? &running : nullptr;
    EXPECT_TRUE(c.core.SelectTarget(1, 0));
    EXPECT_EQ(c.j.Count("jump"), k.moved.empty() ? 0 : 1) << k.mode;
    if (!k.moved.empty()) {
      EXPECT_TRUE(c.j.Has(k.moved)) << k.mode;
    }
    EXPECT_EQ(c.j.Count("standCaption"), k.moved == "jump 2" ? 1 : 0) << k.mode;
  }
  c.core.session = nullptr;
  // Walking from stand 1 (target 1) to stand 2 (target 2) in the main view.
  c.app.WalkBetweenStands = 1;
  c.core.cycle.sessionMode = 1;
  c.core.run.sessionRunning = false;
  c.core.SelectTarget(1, 0);
  c.j.calls.clear();
  c.core.SelectTarget(2, 0);
  EXPECT_TRUE(c.j.Has("walk 0 0 1 0 1"));
  EXPECT_EQ(c.j.Count("jump"), 0);
}

// ---- preparation ----------------------------------------------------------------------------

TEST(TargetPreparation, TrapBAloneIsLoadedIntoBothHeads) {
  Cycle c;
  c.core.SelectTarget(4, 0);
  c.j.calls.clear();
  EXPECT_EQ(c.core.PrepareTargets(true, 0), 0);
  EXPECT_TRUE(c.j.Has("load 2 head 0 target 4"));
  EXPECT_TRUE(c.j.Has("load 2 head 1 target 4"));
  EXPECT_EQ(c.j.Count("load"), 2);
  EXPECT_EQ(c.j.Count("prepare"), 1);
  // A pair: A into head 0, B into head 1; target 0 counts as 1.
  c.core.SelectTarget(3, 0);
  c.j.calls.clear();
  c.core.PrepareTargets(true, 0);
  EXPECT_TRUE(c.j.Has("load 4 head 0 target 3"));
  EXPECT_TRUE(c.j.Has("load 5 head 1 target 3"));
  c.core.SelectTarget(0, 0);
  c.j.calls.clear();
  c.core.PrepareTargets(true, 0);
  EXPECT_TRUE(c.j.Has("load 1 head 0 target 1"));
  // Without loadUnit, or without an open unit, nothing reaches the heads.
  c.j.calls.clear();
  c.core.PrepareTargets(false, 0);
  c.views.open = false;
  c.core.PrepareTargets(true, 0);
  EXPECT_EQ(c.j.Count("load"), 0);
}

TEST(TargetPreparation, AGameFlightThatFailsShowsItsBoxAndPreparesNothing) {
  Cycle c;
  FakeGames games(c.j);
  c.core.gameTargets = &games;
  c.core.layout.AddGameRule(std::make_unique<FakeRule>(3, 5));
  c.core.SelectTarget(3, 0);
  ASSERT_NE(c.core.cycle.gameTargetB, nullptr);
  EXPECT_EQ(c.core.cycle.gameTargetA, nullptr);
  EXPECT_EQ(static_cast<FakeRule*>(c.core.cycle.gameTargetB)->record, c.core.layout.GetTarget(3));
  games.loadResult = -1;
  c.j.calls.clear();
  c.clock.boxes.clear();
  EXPECT_EQ(c.core.PrepareTargets(true, 0), -1);
  ASSERT_EQ(c.clock.boxes.size(), 1u);
  EXPECT_EQ(c.clock.boxes[0], "Can't load flight file: Mallard||" + std::to_string(msgbox::kOk | msgbox::kIconWarning));
  EXPECT_EQ(c.j.Count("prepare"), 0);
  EXPECT_EQ(c.j.Count("load "), 0);
}

TEST(TargetPreparation, TheSessionPreparesAndARefusalOfTrapAStops) {
  Cycle c;
  ScriptedSession s(c.j);
  c.core.session = &s;
  c.core.SelectTarget(3, 0);
  c.engine.standDisplay = 2;
  c.j.calls.clear();
  EXPECT_EQ(c.core.PrepareTargets(true, 1), 0);
  EXPECT_TRUE(c.j.Has("session distances 6 4 5"));
  EXPECT_TRUE(c.j.Has("session prepare 4 5"));  // bit 2 added by the stand's display
  EXPECT_TRUE(c.j.Has("session prepare 5 5"));
  EXPECT_EQ(c.j.Count("prepare "), 0);  // the engine's own preparation is the session's
  EXPECT_TRUE(c.j.Has("flightTime 0"));
  EXPECT_TRUE(c.j.Has("flightTime 1"));
  s.prepareResult = 0;
  c.j.calls.clear();
  EXPECT_EQ(c.core.PrepareTargets(true, 0), 0);
  EXPECT_EQ(c.j.Count("session prepare"), 1);
  EXPECT_EQ(c.j.Count("flightTime"), 0);
  EXPECT_EQ(c.j.Count("load"), 0);
  c.core.session = nullptr;
}

TEST(TargetPreparation, FlightPathsUseTheClayRequestAndStopAtAnError) {
  Cycle c;
  c.core.SelectTarget(3, 0);
  c.j.calls.clear();
  EXPECT_EQ(c.core.DrawFlightPaths(), 0);
  EXPECT_EQ(c.j.calls.front(), "deletePreview");
  EXPECT_TRUE(c.j.Has("draw 4 size 44 colour 7"));
  EXPECT_TRUE(c.j.Has("draw 5 size 44 colour 7"));
  EXPECT_EQ(c.j.Count("showPreview"), 2);
  c.engine.drawErrors[4] = 9;
  c.j.calls.clear();
  EXPECT_EQ(c.core.DrawFlightPaths(), 9);
  EXPECT_EQ(c.j.Count("draw"), 1);
  EXPECT_EQ(c.j.Count("showPreview"), 0);
}

TEST(TargetPreparation, ClearShotObjectsLeavesStopMotionAndDeletesTheShots) {
  Cycle c;
  c.core.run.stopMotionActive = true;
  c.core.run.stopMotionMode = 2;
  c.core.run.shotObjectA = 7;
  c.core.run.shotMarkerObject = 9;
  c.core.ClearShotObjects();
  EXPECT_EQ(c.j.calls, (std::vector<std::string>{"resetStopMotion", "simStop 19", "deleteShot 7", "deleteMarker 9"}));
  EXPECT_FALSE(c.core.run.stopMotionActive);
  EXPECT_EQ(c.core.run.stopMotionMode, 0);
  EXPECT_EQ(c.core.run.shotObjectA + c.core.run.shotObjectB + c.core.run.shotMarkerObject, 0);
  c.j.calls.clear();
  c.core.ClearShotObjects();
  EXPECT_TRUE(c.j.calls.empty());
}

TEST(TargetPreparation, CheckFlightDataWarnsOnlyWithBitZero) {
  Cycle c;
  EXPECT_EQ(c.core.CheckFlightData(), 0);
  EXPECT_TRUE(c.clock.boxes.empty());
  c.core.run.gameTargetWarning = 1;
  EXPECT_EQ(c.core.CheckFlightData(), 1);
  ASSERT_EQ(c.clock.boxes.size(), 1u);
  EXPECT_EQ(c.clock.boxes[0], "m525|m1|" + std::to_string(msgbox::kOk | msgbox::kIconWarning));
}

TEST(TargetPreparation, ARoundEntryOfTheListSelectsItsRoundAndTargetZero) {
  Cycle c;
  c.panels.itemData[0] = -1;
  c.panels.itemData[3] = 2;
  c.core.OnTargetSelected(3);
  EXPECT_EQ(c.core.cycle.currentTarget, 2);
  c.core.OnTargetSelected(0);
  EXPECT_EQ(c.core.cycle.currentTarget, 0);
  EXPECT_EQ(c.core.cycle.currentRound, 0);
  ASSERT_NE(c.core.cycle.roundOrder, nullptr);
  EXPECT_EQ(c.core.cycle.roundOrder->GetTargetCount(), 4);
  EXPECT_TRUE(c.j.Has("mainPane"));
}

// ---- running ----------------------------------------------------------------------------------

TEST(TargetRun, PlayFlagsTable) {
  struct Case {
    PlayFlagsInput in;
    unsigned flags;
  } cases[] = {
      {{}, 0x200},
      {{2}, 0x201},
      {{3}, 0x201},
      {{1}, 0x200},
      {{0, 1}, 0x600},
      {{0, 0, 2}, 0x202},
      {{0, 0, 0, -1}, 0x260},
      {{0, 0, 0, 4, 5}, 0x228},
      {{0, 0, 0, 5, 5}, 0x268},
      {{0, 0, 0, 0, 0, true, false}, 0xA00},                    // projector, no simulator
      {{0, 0, 0, 0, 0, true, true, 3u << 2}, 0xA00},            // arcade mode 3
      {{0, 0, 0, 0, 0, true, true, 0, true}, 0xA00},            // a game target
      {{0, 0, 0, 0, 0, true, true, 4u << 2, false, 2}, 0xA00},  // mode 4, arcade value not 1
      {{0, 0, 0, 0, 0, true, true, 4u << 2, false, 1}, 0x200},
      {{0, 0, 0, 0, 0, true, true, 0, false}, 0x200},
      {{0, 0, 0, 0, 0, true, true, 0, true, 0, true, true}, 0x200},  // rifle, bird A without flight
  };
  for (const Case& k : cases) EXPECT_EQ(SimPlayFlags(k.in), k.flags) << std::hex << k.flags;
}

TEST(TargetRun, LaunchModeAndAcousticRelease) {
  struct Case {
    bool continuing;
    double interval;
    int overrideSetting;
    std::string play, acoustic;
  } cases[] = {
      {false, 0, 0, "mode 3", "acoustic 1 0"}, {true, 0, 0, "mode 1", "acoustic 1 2000"},
      {false, 4, 0, "mode 1", "acoustic 0 0"}, {true, 4, 0, "mode 1", "acoustic 0 2000"},
      {false, 4, 1, "mode 3", "acoustic 1 0"},
  };
  for (const Case& k : cases) {
    Cycle c;
    c.app.InterShotDelay = 2;
    c.app.AutoReleaseInterval = k.interval;
    c.app.AutoReleaseOverride = k.overrideSetting;
    c.core.run.continuing = k.continuing;
    c.core.SelectTarget(1, 0);
    c.j.calls.clear();
    c.core.RunTarget(0);
    EXPECT_TRUE(c.j.Has("play 1 0 0x200 " + k.play + " heads 0x3f speed 1.00 step 20"))
        << k.continuing << k.interval << " " << ::testing::PrintToString(c.j.calls);
    EXPECT_TRUE(c.j.Has(k.acoustic)) << k.continuing << k.interval;
    EXPECT_TRUE(c.core.run.releasePending);
    EXPECT_TRUE(c.core.run.targetPresented);
  }
}

TEST(TargetRun, StatusTexts) {
  struct Case {
    int mode;
    double interval;
    int playOptions;
    std::string status;
  } cases[] = {
      {3, 5, 0, "status m462|Single"},
      {1, 5, 0, "status m464|Single"},
      {1, 0, layout::kAutoRelease, "status m464|Single"},
      {1, 0, 0, "status m450|Single"},
      {1, -3, 0, "status m450|Single"},
  };
  for (const Case& k : cases) {
    Cycle c;
    c.core.cycle.sessionMode = k.mode;
    c.app.AutoReleaseInterval = k.interval;
    c.core.layout.SetPlayOptions(k.playOptions);
    c.core.SelectTarget(1, 0);
    c.core.RunTarget(0);
    EXPECT_TRUE(c.j.Has(k.status)) << k.mode << " " << k.interval;
  }
}

TEST(TargetRun, RoundAndPairTexts) {
  Cycle c;
  CTargetRound round;
  for (int t : {2, 1, 2, 3}) round.PushBackInt(t);
  round.SetName(L"R1");
  c.core.cycle.roundOrder = &round;
  c.core.cycle.sessionMode = 2;
  c.core.cycle.roundPosition = 2;  // target 2 came up twice so far
  c.core.SelectTarget(2, 0);
  c.core.RunTarget(0);
  // Round text (715, count 2), then the pair order (710, trap B first 712).
  EXPECT_TRUE(c.j.Has("viewStatus m715|Following|Stand 2|2|R1|m11|2|2m710|Trap2|Trap3 m712|Trap2|Trap3"));
  // A squad shows 717 whatever the count; a simultaneous pair in report order shows 713.
  c.j.calls.clear();
  c.core.cycle.sessionMode = 5;
  c.core.cycle.roundPosition = 3;
  c.core.SelectTarget(3, 0);
  c.core.RunTarget(0);
  EXPECT_TRUE(c.j.Has("viewStatus m717|Simultaneous|Stand 6|1|R1|m11|3|6\r\n\r\nm713"));
  // One head: no pair text.
  c.j.calls.clear();
  c.engine.deviceType = 1;
  c.core.cycle.roundOrder = nullptr;
  c.core.RunTarget(0);
  EXPECT_EQ(c.j.Count("viewStatus"), 0);
  // A pair with trap A first on two heads: 711.
  c.engine.deviceType = 2;
  c.core.layout.GetTarget(2)->markedTrap = 2;
  c.core.SelectTarget(2, 0);
  c.j.calls.clear();
  c.core.RunTarget(0);
  EXPECT_TRUE(c.j.Has("viewStatus m710|Trap2|Trap3 m711|Trap2|Trap3"));
}

TEST(TargetRun, ACreditShortageStopsBeforeAnythingMoves) {
  struct Case {
    int target, charge;
    std::string clays, box;
  } cases[] = {
      {1, 1, "charge? 1 1", "m555|1|-2|Ann"},
      {2, 2, "charge? 1 2", "m554|2|-1|Ann"},
  };
  for (const Case& k : cases) {
    Cycle c;
    FakeCredits credits(c.j);
    credits.charge = k.charge;
    c.core.credits = &credits;
    CUserDetails ann(c.app, L"Ann");
    c.core.currentUser = &ann;
    c.core.SelectTarget(k.target, 0);
    c.j.calls.clear();
    c.core.RunTarget(0);
    EXPECT_TRUE(c.j.Has(k.clays));
    ASSERT_EQ(c.clock.boxes.size(), 1u);
    EXPECT_EQ(c.clock.boxes[0], k.box + "|m1|" + std::to_string(msgbox::kOk | msgbox::kIconWarning));
    EXPECT_EQ(c.j.Count("play"), 0);
    EXPECT_EQ(c.j.Count("load"), 0);
    EXPECT_EQ(c.j.Count("status"), 0);
    EXPECT_FALSE(c.core.run.releasePending);
    c.core.currentUser = nullptr;
  }
}

TEST(TargetRun, CreditsAreBookedUnlessTheSessionChargedThem) {
  Cycle c;
  FakeCredits credits(c.j);
  c.core.credits = &credits;
  c.core.cycle.flightsLaunched = 2;
  c.core.ChargeTargetCredits();
  EXPECT_TRUE(c.j.Has("book 20 20"));
  ScriptedSession s(c.j);
  s.chargeResult = 1;
  c.core.session = &s;
  c.j.calls.clear();
  c.core.ChargeTargetCredits();
  EXPECT_TRUE(c.j.Has("session charge 2"));
  EXPECT_EQ(c.j.Count("book"), 0);
  c.core.session = nullptr;
}

TEST(TargetRun, APlayErrorIsReportedAndArmsNothing) {
  Cycle c;
  c.app.AutoReleaseInterval = 3;
  c.engine.playResult = 41;
  c.core.SelectTarget(1, 0);
  c.core.RunTarget(0);
  EXPECT_EQ(c.clock.errors, std::vector<std::string>{"41 RunTarget"});
  EXPECT_FALSE(c.core.run.releasePending);
  EXPECT_EQ(c.j.Count("acoustic"), 0);
  EXPECT_TRUE(c.clock.timers.empty());
}

TEST(TargetRun, TheSessionsOwnChoiceSkipsThePlayAndMaySilenceTheCall) {
  Cycle c;
  ScriptedSession s(c.j);
  s.nextTarget = 2;
  s.acousticChoice = 0;
  s.speed = 0.8;
  c.core.session = &s;
  c.core.SelectTarget(1, 0);
  c.core.RunTarget(0);
  EXPECT_EQ(c.j.Count("play"), 0);
  EXPECT_TRUE(c.j.Has("session event 3"));
  EXPECT_TRUE(c.j.Has("acoustic 0 0"));
  EXPECT_DOUBLE_EQ(c.core.run.speed, 0.8);
  c.core.RunTarget(150);
  EXPECT_DOUBLE_EQ(c.core.run.speed, 1.5);
  c.core.session = nullptr;
}

TEST(TargetRun, AGameTargetWithoutFlightOutOfReachWarns) {
  Cycle c;
  FakeGames games(c.j);
  c.core.gameTargets = &games;
  c.core.layout.AddGameRule(std::make_unique<FakeRule>(1, 1));
  c.engine.reach = false;
  c.core.SelectTarget(1, 0);
  c.core.RunTarget(0);
  EXPECT_TRUE(c.j.Has("sequence 0"));
  EXPECT_EQ(c.core.run.gameTargetWarning, 1);
  EXPECT_EQ(c.clock.boxes.size(), 1u);
}

TEST(TargetRun, TrialAndContinuedTargets) {
  Cycle c;
  c.core.SelectTarget(3, 0);  // a simultaneous pair on two heads
  c.j.calls.clear();
  EXPECT_EQ(c.core.RunTrialTarget(150), 0);
  EXPECT_TRUE(c.j.Has("play 4 5 0x260 mode 0 heads 0x3f speed 1.50 step 20"));
  EXPECT_TRUE(c.j.Has("acoustic 1 0"));
  EXPECT_EQ(c.core.cycle.flightsLaunched, 2);
  EXPECT_TRUE(c.core.run.releasePending);
  EXPECT_FALSE(c.core.run.targetPresented);
  c.engine.playResult = 12;
  EXPECT_EQ(c.core.RunTrialTarget(0), 12);
  EXPECT_EQ(c.clock.errors.back(), "12 RunTrialTarget");
  c.views.open = false;
  EXPECT_EQ(c.core.RunTrialTarget(0), 0);
  // Continuing: mode 1, then released at once without clearing the target's counts.
  Cycle d;
  d.core.run.sessionRunning = true;
  d.core.SelectTarget(1, 0);
  d.core.run.flightsEnded = 1;
  d.j.calls.clear();
  d.core.ContinueTarget();
  EXPECT_TRUE(d.j.Has("play 1 0 0x200 mode 1 heads 0x3f speed 1.00 step 20"));
  EXPECT_LT(d.j.Index("play 1 0 0x200 mode 1 heads 0x3f speed 1.00 step 20"), d.j.Index("launch"));
  EXPECT_EQ(d.core.run.flightsEnded, 1);
  d.engine.playResult = 3;
  d.j.calls.clear();
  d.core.ContinueTarget();
  EXPECT_EQ(d.clock.errors, std::vector<std::string>{"3 ContinueTarget"});
  EXPECT_EQ(d.j.Count("launch"), 0);
}

TEST(TargetRun, LaserHintOnTwoHeadsWithIdleLasers) {
  struct Case {
    int heads, target, display;
    unsigned arcade;
    std::string laser;
  } cases[] = {
      {2, 1, 0, 1, "laser 2 start"},
      {2, 1, 2, 1, "laser 1 start"},
      {2, 1, 0, 0, ""},
      {1, 1, 0, 1, ""},
      {2, 3, 0, 1, ""},  // a pair
  };
  for (const Case& k : cases) {
    Cycle c;
    c.engine.deviceType = k.heads;
    c.engine.standDisplay = k.display;
    c.app.ArcadeOptions = k.arcade;
    c.core.SelectTarget(k.target, 0);
    c.j.calls.clear();
    c.core.RunTarget(0);
    EXPECT_EQ(c.j.Count("laser"), k.laser.empty() ? 0 : 1) << k.heads << k.target << k.display << k.arcade;
    if (!k.laser.empty()) {
      EXPECT_TRUE(c.j.Has(k.laser));
    }
  }
}

TEST(FrameTimers, TheClockShowsOnlyAReadableEngineTime) {
  Cycle c;
  c.engine.clockReadable = false;
  c.core.OnTimer(kClockTimer);
  EXPECT_EQ(c.j.Count("clock"), 0);
}

// ---- the countdown on the fake clock -------------------------------------------------------

TEST(TargetCountdown, TicksLeftAndTotalThenReleasesAtZero) {
  Cycle c;
  FakeIndicator indicator(c.j);
  c.core.countdownIndicator = &indicator;
  c.app.AutoReleaseInterval = 2;
  c.Armed(1);  // journal cleared after RunTarget
  // RunTarget started the 100 ms timer (checked on a fresh run below).
  ASSERT_EQ(c.clock.timers.count(kCountdownTimer), 1u);
  EXPECT_EQ(c.clock.timers[kCountdownTimer], 100u);
  c.clock.now += 700;
  ASSERT_TRUE(c.clock.Fire(c.core, kCountdownTimer));
  EXPECT_TRUE(c.j.Has("panelLamp 255 1300"));
  EXPECT_TRUE(c.j.Has("indicator 1300 2000"));
  EXPECT_TRUE(c.core.run.releasePending);
  c.clock.now += 1300;
  c.j.calls.clear();
  ASSERT_TRUE(c.clock.Fire(c.core, kCountdownTimer));
  EXPECT_TRUE(c.j.Has("panelLamp 255 0"));
  EXPECT_EQ(c.clock.timers.count(kCountdownTimer), 0u);
  EXPECT_LT(c.j.Index("acoustic 0 0"), c.j.Index("launch"));
  EXPECT_FALSE(c.core.run.releasePending);
  EXPECT_EQ(c.j.Count("indicator"), 0);
}

TEST(TargetCountdown, RunTargetStartsItWithTheDelayOnThePanel) {
  Cycle c;
  c.app.AutoReleaseInterval = -3;
  c.core.layout.SetPlayOptions(layout::kAutoRelease);
  c.core.SelectTarget(1, 0);
  c.core.RunTarget(0);
  EXPECT_TRUE(c.j.Has("panelDelay 3000"));
  EXPECT_TRUE(c.j.Has("timer 32 100"));
  // A negative interval alone starts nothing.
  Cycle d;
  d.app.AutoReleaseInterval = -3;
  d.core.SelectTarget(1, 0);
  d.core.RunTarget(0);
  EXPECT_EQ(d.j.Count("timer"), 0);
  EXPECT_EQ(d.j.Count("panelDelay"), 0);
}

TEST(TargetCountdown, ASessionEndedMeanwhileClearsTheIndicatorWithoutReleasing) {
  Cycle c;
  FakeIndicator indicator(c.j);
  c.core.countdownIndicator = &indicator;
  c.app.AutoReleaseInterval = 2;
  c.Armed(1);
  c.core.run.sessionRunning = false;
  c.clock.now += 5000;
  ASSERT_TRUE(c.clock.Fire(c.core, kCountdownTimer));
  EXPECT_EQ(c.j.calls, (std::vector<std::string>{"kill 32", "indicator -1 0"}));
  EXPECT_TRUE(c.core.run.releasePending);
}

TEST(TargetCountdown, AGameTargetWaitsARandomDelayOrTheShooterOnAPracticalLayout) {
  Cycle c;
  FakeGames games(c.j);
  c.core.gameTargets = &games;
  c.core.layout.AddGameRule(std::make_unique<FakeRule>(1, 1));
  c.clock.random = 16384;
  c.core.run.sessionRunning = true;
  c.core.SelectTarget(1, 0);
  c.core.RunTarget(0);
  EXPECT_TRUE(c.j.Has("timer 32 2000"));
  c.j.calls.clear();
  ASSERT_TRUE(c.clock.Fire(c.core, kCountdownTimer));  // left is 0 for game targets
  EXPECT_TRUE(c.j.Has("launch"));
  // Practical layout, negative interval: no timer, the target waits for the shooter.
  Cycle d;
  FakeGames games2(d.j);
  d.core.gameTargets = &games2;
  d.core.layout.AddGameRule(std::make_unique<FakeRule>(1, 1));
  d.core.layout.SetPlayOptions(layout::kPractical);
  d.app.AutoReleaseInterval = -1;
  d.core.SelectTarget(1, 0);
  d.core.RunTarget(0);
  EXPECT_EQ(d.j.Count("timer"), 0);
  EXPECT_TRUE(d.core.run.releasePending);
}

// ---- release ----------------------------------------------------------------------------------

TEST(TargetRelease, DelayTable) {
  struct Case {
    ReleaseDelayInput in;
    int ms;
  } cases[] = {
      {{0, 0, 0, 1.5}, 1500},
      {{0.5, 0, 0, 1.5}, 2000},                     // the voice delay is always added
      {{0, 1, 3, 1.5, 2, false, 0, 32767}, 3001},   // the layout's maximum wins
      {{0, 1, 3, 1.5, 2, false, 0, 0}, 1001},       // its minimum, plus one
      {{0.25, 1, 3, 0, 0, false, 0, 16383}, 2250},  // 250 + 1000 + 999.9 + 1
      {{0, 0, 0, 1, 2, false, 0, 32767}, 3000},     // TrapDelay with RandomLaunchDelay
      {{0, 0, 0, 1, 2, true, 700, 32767}, 1700},    // an exercise step replaces the random part
      {{1, 0, 0, 1, 2, true, 0, 32767}, 2000},
      {{0, 0, 0, 0, 0, false, 0, 32767}, 0},
  };
  for (const Case& k : cases) EXPECT_EQ(ReleaseDelayMs(k.in), k.ms) << k.ms;
}

TEST(TargetRelease, SleepsTheDelayThenLaunchesInOrder) {
  Cycle c;
  c.app.TrapDelay = 1;
  c.app.RandomLaunchDelay = 2;
  c.app.VoiceReleaseDelay = 0.5;
  c.Armed(1);
  c.clock.random = 32767;
  c.core.ReleaseTarget(true);
  EXPECT_EQ(c.clock.sleeps, std::vector<int>{3500});
  const std::vector<std::string> order = {"lamps 255",   "clearMessages", "sleep 3500",      "sound release.wav",
                                          "lamps 65535", "status m451",   "formName Single", "launch"};
  int last = -1;
  for (const std::string& step : order) {
    const int at = c.j.Index(step);
    EXPECT_GT(at, last) << step;
    last = at;
  }
  EXPECT_FALSE(c.core.run.releasePending);
  EXPECT_EQ(c.core.cycle.flightsLaunched, 1);
  // Released once: a second trigger finds nothing pending.
  c.j.calls.clear();
  c.core.ReleaseTarget(true);
  EXPECT_EQ(c.j.Count("launch"), 0);
}

TEST(TargetRelease, APlinkingLayoutNeverSleepsAndReleasesAtOnce) {
  Cycle c;
  c.app.TrapDelay = 2;
  c.core.layout.SetDisciplineFlags(layout::kPopup);
  c.core.run.sessionRunning = true;
  c.core.SelectTarget(1, 0);
  c.core.RunTarget(0);
  EXPECT_TRUE(c.clock.sleeps.empty());
  EXPECT_TRUE(c.j.Has("launch"));
  EXPECT_FALSE(c.core.run.releasePending);
}

TEST(TargetRelease, ExerciseStepAndLayoutDelaysReachTheSleep) {
  Cycle c;
  FakeExercise exercise;
  exercise.delay = 300;
  c.core.exerciseStep = &exercise;
  c.app.TrapDelay = 1;
  c.app.RandomLaunchDelay = 5;
  c.Armed(1);
  c.core.ReleaseTarget(true);
  EXPECT_EQ(c.clock.sleeps, std::vector<int>{1300});
  c.core.exerciseStep = nullptr;
  Cycle d;
  d.core.layout.SetDelays(2, 2);
  d.app.TrapDelay = 9;
  d.Armed(1);
  d.core.ReleaseTarget(true);
  EXPECT_EQ(d.clock.sleeps, std::vector<int>{2001});
}

TEST(TargetRelease, AnnouncementsReplaceTheReleaseSound) {
  Cycle c;
  c.core.layout.AddAnnouncement(
      std::make_unique<CAnnouncementItem>(std::vector<CString>{L"#ANNOUNCE", L"1/2", L"pull.wav", L"now.wav"}));
  c.Armed(1);
  c.core.ReleaseTarget(true);
  EXPECT_EQ(c.clock.sounds, std::vector<std::string>{"pull.wav;now.wav;"});
}

TEST(TargetRelease, FollowingPairAndAutomaticShotTimers) {
  Cycle c;
  c.core.run.autoShotMode = 1;
  c.Armed(2);
  c.clock.random = 32767;
  c.core.ReleaseTarget(true);
  EXPECT_TRUE(c.j.Has("timer 40 1500"));
  EXPECT_TRUE(c.j.Has("timer 43 800"));
  EXPECT_EQ(c.clock.sounds.size(), 0u);  // automatic shots: no release sound
  // Timer 40 launches the second clay only while one flight is out.
  c.j.calls.clear();
  c.clock.Fire(c.core, kSecondClayTimer);
  EXPECT_EQ(c.j.Count("launch"), 1);
  EXPECT_EQ(c.core.cycle.flightsLaunched, 2);
  c.clock.timers[kSecondClayTimer] = 1;
  c.j.calls.clear();
  c.clock.Fire(c.core, kSecondClayTimer);
  EXPECT_EQ(c.j.Count("launch"), 0);
  EXPECT_EQ(c.clock.timers.count(kSecondClayTimer), 0u);
}

TEST(TargetRelease, ViewsStopRedrawingOnlyInResultMode0) {
  Cycle c;
  c.core.showShotResultsMode = 0;
  c.Armed(1);
  c.core.ReleaseTarget(true);
  EXPECT_TRUE(c.j.Has("redraw off"));
  EXPECT_TRUE(c.core.run.redrawOff);
  Cycle d;
  d.Armed(1);
  d.core.ReleaseTarget(true);
  EXPECT_EQ(d.j.Count("redraw"), 0);
}

// The unit refusing the launch: nothing flies, so no timers, no frozen views, no flight counted.
TEST(TargetRelease, AFailedLaunchStartsNoTimerAndKeepsRedrawing) {
  struct Case {
    int result;
    bool reported;
  } cases[] = {{58, false}, {7, true}};
  for (const Case& k : cases) {
    Cycle c;
    c.core.showShotResultsMode = 0;
    c.core.run.autoShotMode = 1;
    c.Armed(2);  // a following pair
    c.engine.launchResults = {k.result};
    c.core.ReleaseTarget(true);
    EXPECT_EQ(c.clock.errors.size(), k.reported ? 1u : 0u) << k.result;
    if (k.reported) {
      EXPECT_EQ(c.clock.errors[0], "7 OnAcousticRelease");
    }
    EXPECT_EQ(c.j.Count("timer"), 0) << k.result;
    EXPECT_EQ(c.j.Count("redraw"), 0) << k.result;
    EXPECT_FALSE(c.core.run.redrawOff);
    EXPECT_EQ(c.core.cycle.flightsLaunched, 0) << k.result;
    EXPECT_EQ(c.core.run.failedLaunches, 1) << k.result;
  }
}

TEST(TargetRelease, TheSessionLaunchesOrHandsBackToTheUnit) {
  Cycle c;
  ScriptedSession s(c.j);
  c.core.session = &s;
  s.releaseResult = -2;  // the session launched the clays itself
  c.Armed(2);
  c.core.ReleaseTarget(true);
  EXPECT_TRUE(c.j.Has("session release"));
  EXPECT_EQ(c.j.Count("launch"), 0);
  EXPECT_TRUE(c.j.Has("timer 40 1500"));
  s.releaseResult = -1;
  c.Armed(1);
  c.core.ReleaseTarget(true);
  EXPECT_LT(c.j.Index("session release"), c.j.Index("launch"));
  c.core.session = nullptr;
}

TEST(TargetRelease, NothingWithoutASessionOrTimedStep) {
  Cycle c;
  c.Armed(1);
  c.core.run.sessionRunning = false;
  c.core.ReleaseTarget(true);
  EXPECT_EQ(c.j.Count("launch"), 0);
  EXPECT_TRUE(c.core.run.releasePending);
}

TEST(TargetRelease, ReleaseCommandTable) {
  struct Case {
    bool edit, open, pending;
    int flights, mode, target;
    bool launched;
    std::vector<unsigned> posted;
  } cases[] = {
      {true, true, true, 0, 1, 1, false, {}},         // typed into an edit box: a space
      {false, false, true, 0, 1, 1, false, {}},       // no unit: nothing
      {false, true, true, 0, 1, 1, true, {}},         // armed: released
      {false, true, false, 0, 1, 1, false, {32775}},  // nothing armed: shoot the target
      {false, true, false, 0, 1, 0, false, {32776}},  // or the layout
      {false, true, false, 1, 1, 1, false, {}},       // a flight is out
      {false, true, false, 0, 4, 1, false, {}},       // competition
      {false, true, false, 0, 5, 1, false, {}},       // squad
  };
  for (const Case& k : cases) {
    Cycle c;
    c.Armed(1);
    c.core.run.releasePending = k.pending;
    c.core.cycle.flightsLaunched = k.flights;
    c.core.cycle.sessionMode = k.mode;
    c.core.cycle.currentTarget = k.target;
    c.panels.focusInEdit = k.edit;
    c.views.open = k.open;
    c.core.OnReleaseCommand();
    EXPECT_EQ(c.j.Count("launch"), k.launched ? 1 : 0) << k.edit << k.open << k.pending << k.mode;
    EXPECT_EQ(c.window.posted, k.posted) << k.edit << k.open << k.pending << k.mode;
    EXPECT_EQ(c.j.Has("space"), k.edit);
  }
}

TEST(TargetRelease, DingArmsTheMeterAndEvent7CanSilenceIt) {
  struct Meter : SoundMeterPort {
    std::vector<std::string> arms;
    void Arm(int on, int v) override { arms.push_back(std::to_string(on) + " " + std::to_string(v)); }
  };
  for (int play : {1, 0}) {
    Cycle c;
    Meter meter;
    ScriptedSession s(c.j);
    s.dingPlay = play;
    c.core.session = &s;
    c.core.soundMeter = &meter;
    c.app.MicrophoneId = L"mic";
    c.core.run.continuing = true;
    c.core.OnDing();
    EXPECT_EQ(meter.arms, std::vector<std::string>{"1 0"});
    EXPECT_TRUE(c.j.Has("session event 7"));
    EXPECT_EQ(c.clock.sounds, play ? std::vector<std::string>{"ding.wav"} : std::vector<std::string>{});
    EXPECT_TRUE(c.j.Has("panelLamp 65280 0"));
    EXPECT_FALSE(c.core.run.continuing);
    c.core.session = nullptr;
  }
  // In stop motion the ding is silent.
  Cycle d;
  d.core.run.stopMotionActive = true;
  d.core.OnDing();
  EXPECT_TRUE(d.clock.sounds.empty());
}

TEST(TargetRelease, TheCallReleasesAndTheMicrophonePostsTheCommand) {
  Cycle c;
  c.Armed(1);
  c.core.OnContinueRelease();
  EXPECT_EQ(c.j.Count("launch"), 1);
  c.core.OnVoiceRelease();
  EXPECT_EQ(c.window.posted, std::vector<unsigned>{32909});
}

// ---- timers -----------------------------------------------------------------------------------

TEST(FrameTimers, SessionCountdownStopsAtZeroOrBelow) {
  Cycle c;
  ScriptedSession s(c.j);
  s.ticks = {3, 1, 0};
  c.core.session = &s;
  c.clock.timers[kSessionCountdownTimer] = 1000;
  int fired = 0;
  while (c.clock.Fire(c.core, kSessionCountdownTimer)) ++fired;
  EXPECT_EQ(fired, 3);
  c.core.session = nullptr;
}

TEST(FrameTimers, TableOfExpiries) {
  Cycle c;
  FakeArcade arcade(c.j);
  FakeIndicator indicator(c.j);
  c.core.arcadeTimers = &arcade;
  c.core.countdownIndicator = &indicator;
  ScriptedSession s(c.j);
  c.core.session = &s;
  c.core.run.sessionRunning = true;
  struct Case {
    unsigned id;
    std::vector<std::string> calls;
  } cases[] = {
      {kWalkStepTimer, {"kill 5", "session step"}},
      {kClockTimer, {"clock 14 5"}},
      {kPatternTestTimer, {"post 1076", "kill 9"}},
      {kResultTimer, {"kill 30", "clearIcon"}},  // EndTarget(-1) with nothing in flight
      {kIndicatorTimer, {"kill 33", "indicator -1 0"}},
      {kAutoShotTimer, {"kill 43"}},
      {kRifleTickTimer, {"session event 4"}},
      {kProjectorIdleTimer, {"arcade timer 47", "kill 47"}},
      {kDisplayChangeTimer, {"arcade timer 48", "kill 48"}},
      {35, {"arcade timer 35"}},
      {1234, {"arcade timer 1234"}},
  };
  for (const Case& k : cases) {
    c.j.calls.clear();
    c.clock.timers[k.id] = 1;
    c.core.OnTimer(k.id);
    EXPECT_EQ(c.j.calls, k.calls) << k.id;
  }
  // Timer 44 (the gun-motion trace) moves a running session on.
  c.j.calls.clear();
  c.clock.timers[kGunMotionTimer] = 1;
  c.core.OnTimer(kGunMotionTimer);
  EXPECT_EQ(c.j.calls.front(), "kill 44");
  EXPECT_TRUE(c.j.Has("session next"));  // advanced: the next target runs
  // A consumed 47 stays with the arcade game.
  arcade.consume = 1;
  c.j.calls.clear();
  c.clock.timers[kProjectorIdleTimer] = 1;
  c.core.OnTimer(kProjectorIdleTimer);
  EXPECT_EQ(c.j.calls, std::vector<std::string>{"arcade timer 47"});
  c.core.session = nullptr;
}

TEST(StopMotion, LeavingResumesARunningSessionsTarget) {
  Cycle c;
  c.core.run.sessionRunning = true;
  c.core.SelectTarget(1, 0);
  c.core.run.stopMotionActive = true;
  c.j.calls.clear();
  c.core.LeaveStopMotion(1);
  EXPECT_FALSE(c.core.run.stopMotionActive);
  EXPECT_EQ(c.j.Count("play"), 1);
  c.j.calls.clear();
  c.core.LeaveStopMotion(1);  // not active: nothing
  EXPECT_TRUE(c.j.calls.empty());
}

// ---- flight end and target end ---------------------------------------------------------------

// A released target of a running session, journal cleared.
void Released(Cycle& c, int target) {
  c.Armed(target);
  c.core.ReleaseTarget(true);
  c.j.calls.clear();
}

TEST(FlightEnd, ReportsEndTheTargetByKindAndHeads) {
  struct Case {
    int target, heads, showSecond;
    std::vector<bool> endsAfter;  // per report: the target has ended
    int launches;                 // second launches by the flight-end handling
  } cases[] = {
      {1, 2, 1, {true}, 0},         // single
      {1, 1, 1, {true}, 0},         // single, one head
      {3, 2, 1, {false, true}, 0},  // simultaneous pair, both flights launched
      {3, 1, 1, {false, true}, 1},  // simultaneous on one head: the second follows
      {3, 1, 0, {true}, 0},         // ... unless ShowSecond is off
      {2, 2, 1, {false, true}, 0},  // following pair: ends once both flew (timer 40 launched)
      {2, 1, 0, {true}, 0},         // one head: after the first report
  };
  for (const Case& k : cases) {
    Cycle c;
    c.engine.deviceType = k.heads;
    c.app.ShowSecond = k.showSecond;
    c.app.OnReportDelay = 0;
    Released(c, k.target);
    if (k.target == 2 && k.heads == 2) {
      c.clock.Fire(c.core, kSecondClayTimer);  // the following pair's second clay
      c.j.calls.clear();
    }
    for (size_t i = 0; i < k.endsAfter.size(); ++i) {
      c.core.OnFlightEnded(1);
      EXPECT_EQ(c.j.Has("simStop 10"), k.endsAfter[i]) << k.target << " " << k.heads << " report " << i;
    }
    EXPECT_EQ(c.core.cycle.flightsLaunched, 0) << k.target << " " << k.heads;
    EXPECT_EQ(c.j.Count("launch"), k.launches) << k.target << " " << k.heads;
    // A later report finds no flight and changes nothing.
    c.j.calls.clear();
    c.core.OnFlightEnded(1);
    EXPECT_TRUE(c.j.calls.empty());
  }
}

TEST(FlightEnd, AReportPairOnOneHeadWaitsTheReportDelayBeforeTheSecondClay) {
  Cycle c;
  c.engine.deviceType = 1;
  c.app.ShowSecond = 1;
  c.app.OnReportDelay = 0.5;
  c.app.RandomLaunchDelay = 1;
  c.core.layout.GetTarget(3)->kind = layout::kReportPair;
  Released(c, 3);
  c.clock.random = 32767;
  c.core.OnFlightEnded(4);
  EXPECT_LT(c.j.Index("sleep 1500"), c.j.Index("launch"));
  EXPECT_EQ(c.core.cycle.flightsLaunched, 2);
  EXPECT_EQ(c.core.run.flightsEnded, 2);
}

TEST(FlightEnd, NoSessionOrNoFlightCountsOnlyForAWalk) {
  Cycle c;
  Released(c, 1);
  c.core.run.sessionRunning = false;
  c.core.OnFlightEnded(1);
  EXPECT_EQ(c.core.run.flightsEnded, 0);
  c.core.run.walkRunning = true;
  c.core.OnFlightEnded(1);
  EXPECT_EQ(c.core.run.flightsEnded, 1);
  EXPECT_EQ(c.j.Count("simStop"), 0);
}

TEST(TargetEnd, PointsTableStarAndMarks) {
  struct Case {
    int target, shots, killsA, killsB;
    bool star;
    int points, scored;
    char mark;
  } cases[] = {
      {3, 2, 1, 1, false, 2, 2, '/'}, {3, 2, 1, 0, false, 1, 2, '1'}, {3, 2, 0, 1, false, 1, 2, '2'},
      {3, 2, 0, 0, false, 0, 2, 'x'}, {1, 1, 1, 0, false, 1, 1, '/'}, {1, 1, 0, 0, false, 0, 1, 'x'},
      {1, 0, 0, 0, false, 0, 0, 0},   // no shot: no mark, not counted
      {3, 2, 1, 1, true, 2, 0, '/'},  // star: a point a kill
      {3, 2, 0, 1, true, 1, 0, '/'},  // star marks every shot of a target with a kill
  };
  for (const Case& k : cases) {
    Cycle c;
    c.core.layout.SetScoring(3, 2, 5, 10);
    c.core.layout.SetDisciplineFlags(k.star ? layout::kStar : 0);
    c.core.cycle.sessionMode = 3;  // marks at currentTarget - 1
    Released(c, k.target);
    c.core.cycle.shotsFired = k.shots;
    c.core.run.killsA = k.killsA;
    c.core.run.killsB = k.killsB;
    c.core.EndTarget(-1);
    const int expected = k.star ? k.points : TargetPoints(k.killsA, k.killsB, 3, 2, 5);
    EXPECT_EQ(c.core.cycle.score, expected) << k.target << k.shots << k.killsA << k.killsB << k.star;
    EXPECT_EQ(c.core.cycle.roundScore, expected);
    EXPECT_EQ(c.core.cycle.targetsScored, k.scored);
    EXPECT_EQ(c.j.Count("mark"), k.mark ? 1 : 0);
    if (k.mark) {
      EXPECT_TRUE(c.j.Has(std::string("mark ") + std::to_string(k.target - 1) + " " + k.mark))
          << k.target << k.shots << k.killsA << k.killsB << k.star;
    }
    EXPECT_TRUE(c.j.Has("notify 16 " + std::to_string((k.scored << 16) | expected)));
    EXPECT_TRUE(c.j.Has("score m10|" + std::to_string(expected) + "|" + std::to_string(k.scored)));
  }
  EXPECT_EQ(TargetPoints(1, 1, 1, 1, 2), 2);
  EXPECT_EQ(TargetPoints(0, 0, 1, 1, 2), 0);
}

TEST(TargetEnd, ScoreCardMarks) {
  struct Case {
    int shots, kills;
    bool first;
    wchar_t mark;
  } cases[] = {{1, 1, true, L'/'},  {2, 2, true, L'/'},  {2, 1, true, L'1'},
               {2, 1, false, L'2'}, {2, 0, false, L'x'}, {1, 0, false, L'x'}};
  for (const Case& k : cases) EXPECT_EQ(ScoreCardMark(k.shots, k.kills, k.first), k.mark) << k.shots << k.kills;
  // Position: 0 for single targets, the round position in a layout session.
  Cycle c;
  c.core.cycle.sessionMode = 1;
  c.core.cycle.currentTarget = 3;
  c.core.MarkScoreCard(1, 1, true);
  c.core.cycle.sessionMode = 2;
  c.core.cycle.roundPosition = 5;
  c.core.MarkScoreCard(2, 0, false);
  c.core.MarkScoreCard(0, 0, false);  // no shot: nothing
  EXPECT_EQ(c.panels.marks, "/____x");
}

TEST(TargetEnd, TheSessionScoresAndAdvancesOrTheSessionEnds) {
  struct Session : ScriptedSession {
    using ScriptedSession::ScriptedSession;
    int scored = 1;
    bool advance = true;
    int ScoreTarget(int shots, int kills, int* counted) override {
      j.Add("session score " + std::to_string(shots) + " " + std::to_string(kills));
      *counted = 1;
      return scored;
    }
    bool AdvanceTarget() override { return advance; }
    CString GetNoHitText() override { return L"Lost"; }
  };
  Cycle c;
  Session s(c.j);
  c.core.session = &s;
  Released(c, 1);
  c.core.cycle.shotsFired = 1;
  c.core.run.killsA = 1;
  c.core.EndTarget(-1);
  EXPECT_TRUE(c.j.Has("session score 1 1"));
  EXPECT_EQ(c.j.Count("mark"), 0);  // the session scored it
  EXPECT_EQ(c.core.cycle.score, 0);
  EXPECT_TRUE(c.core.run.releasePending);  // advanced: the next target runs
  EXPECT_TRUE(c.core.run.continuing);
  // No shot: the session's no-kill text; not advancing ends the session with 461.
  s.advance = false;
  s.scored = 0;
  c.core.ReleaseTarget(true);
  c.j.calls.clear();
  c.core.EndTarget(-1);
  EXPECT_TRUE(c.j.Has("noKill Lost"));
  EXPECT_TRUE(c.j.Has("status m461"));
  EXPECT_TRUE(c.j.Has("mark 0 x"));  // counted by the session though not shot at
  c.core.session = nullptr;
}

TEST(TargetEnd, RedrawingComesBackAndATargetNeverLaunchedOnlyResets) {
  Cycle c;
  c.core.showShotResultsMode = 0;
  Released(c, 1);
  EXPECT_TRUE(c.core.run.redrawOff);
  c.core.EndTarget(-1);
  EXPECT_TRUE(c.j.Has("redraw on"));
  EXPECT_FALSE(c.core.run.redrawOff);
  c.j.calls.clear();
  c.core.EndTarget(-1);  // nothing launched
  EXPECT_EQ(c.j.calls, std::vector<std::string>{"clearIcon"});
}

// ---- the shot the unit heard ----------------------------------------------------------------

TEST(ShotGate, RefusalsTable) {
  struct Case {
    const char* name;
    int target;
    int shotsFiredBefore, heardBefore;
    bool continuing;
    int interval;          // MinConsecutiveShotInterval, ms
    unsigned sinceLastMs;  // time since the last accepted shot
    unsigned arcade;
    bool running;
    int refused;
  } cases[] = {
      {"first shot", 1, 0, 0, false, 0, 0, 0, true, 0},
      {"third shot at a single", 1, 0, 2, false, 0, 0, 0, true, 1},
      {"continuing", 1, 0, 0, true, 0, 0, 0, true, 1},
      {"too soon after a shot", 1, 1, 1, false, 300, 100, 0, true, 1},
      {"late enough", 1, 1, 1, false, 300, 400, 0, true, 0},
      {"too soon but nothing fired yet", 1, 0, 0, false, 300, 100, 0, true, 0},
      {"report order, trap B 0, fired", 5, 1, 1, false, 0, 0, 0, true, 1},
      {"idle arcade lets everything through", 1, 0, 5, true, 0, 0, 1, false, 0},
  };
  for (const Case& k : cases) {
    Cycle c;
    c.AddTarget(L"ReportSingle", 1, 1, 0, -1, layout::kSingle);  // target 5
    c.app.MinConsecutiveShotInterval = k.interval;
    c.app.ArcadeOptions = k.arcade;
    c.core.run.sessionRunning = k.running;
    c.core.SelectTarget(k.target, 0);
    c.core.cycle.shotsFired = k.shotsFiredBefore;
    c.core.run.shotsHeard = k.heardBefore;
    c.core.run.continuing = k.continuing;
    c.core.run.shotTimerStart = c.clock.now - k.sinceLastMs;
    EXPECT_EQ(c.core.AcceptShot(0, nullptr), k.refused) << k.name;
  }
  Cycle c;
  EXPECT_EQ(c.core.AcceptShot(1, nullptr), 0);  // only announcements are judged
}

// The engine's thread asks about shots while the window thread runs, releases and ends targets:
// clean under ThreadSanitizer (scripts/tsan.sh runs this case).
TEST(ShotGate, TheEngineThreadAsksWhileTheWindowThreadRunsTargets) {
  Cycle c;
  c.app.MinConsecutiveShotInterval = 50;
  c.core.run.sessionRunning = true;
  std::atomic<bool> stop{false};
  std::atomic<int> asked{0};
  std::thread engine([&] {
    while (!stop) {
      c.core.AcceptShot(0, nullptr);
      ++asked;
    }
  });
  for (int i = 0; i < 100; ++i) {
    c.j.calls.clear();
    c.core.SelectTarget(1 + i % 4, 0);
    c.core.RunTarget(0);
    c.core.OnDing();
    c.core.ReleaseTarget(true);
    c.core.OnFlightEnded(1);
    c.core.OnFlightEnded(2);
    c.core.EndTarget(-1);
  }
  while (asked.load() == 0) std::this_thread::yield();
  stop = true;
  engine.join();
  EXPECT_GT(asked.load(), 0);
}

}  // namespace
