// The target cycle's fakes that its test programs share: a journal of every port call in order,
// recording engine, panels and clock ports (the clock fires the timers that are set), a scripted
// session, and a frame on a small layout with targets of every kind (Cycle).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_core.h"
#include "app/frame_projector_cycle.h"
#include "frame_fakes.h"
#include "app/target_cycle.h"
#include "data/gun_details.h"
#include "data/layout_items.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "foundation/app_platform.h"
#include "frame_fakes.h"
#include "memory_platform.h"
#include "sessions/shooting_session.h"

namespace cycle_test {

using vk::testing::StartedApp;
inline std::string Narrow(const CString& text) {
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
  std::vector<TrapAnchorError> anchorErrors;  // what anchoring the traps answers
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
  void PrepareTrap(int trap, int flags, CShootingSession* adjuster) override {
    j.Add("prepare " + Num(trap) + " " + Num(flags) + (adjuster != nullptr ? " adjusted" : ""));
  }
  double StoreFlightTime(int index) override {
    j.Add("flightTime " + Num(index));
    return flightTimes[index == 1 ? 1 : 0];
  }
  double flightTimes[2] = {};
  void LoadDisplayOffsets() override {}
  void ClearPendingShot() override {}
  int loadResult = 0;  // what loading a trap into a head answers
  int ShowTrapLaunchPosition(int trap, int head, int target) override {
    j.Add("load " + Num(trap) + " head " + Num(head) + " target " + Num(target));
    return loadResult;
  }
  std::vector<TrapAnchorError> AnchorTraps(int trapA, int trapB, int target) override {
    j.Add("anchor " + Num(trapA) + " " + Num(trapB) + " target " + Num(target));
    return anchorErrors;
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
  int trapHead = 1;  // the head that can show any trap
  int HeadForTrap(int) override { return trapHead; }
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
  // The form's stop-motion controls reset (the window build's slider then reports its move).
  std::function<void()> onResetStopMotion;
  void ResetStopMotionControls() override {
    j.Add("resetStopMotion");
    if (onResetStopMotion) onResetStopMotion();
  }
  void MarkScoreCardTarget(int index) override { j.Add("card " + std::to_string(index)); }
  void MarkRoomStand(int index) override { j.Add("room " + std::to_string(index)); }
  void RefreshRoomPlans() override { j.Add("plans"); }
  void RefreshStatusLine() override { j.Add("statusLine"); }
  void ShowAnchorErrors(const std::vector<TrapAnchorError>& errors) override {
    j.Add("anchorErrors " + std::to_string(errors.size()));
  }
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
    core.TargetCyclePart().OnTimer(id);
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
  bool designerVisible = false;
  bool IsDesignerVisible() override { return designerVisible; }
  void ShowHelpPage(const wchar_t*) override {}
  void CheckCommand(unsigned, bool) override {}
  std::vector<unsigned> checked;  // the commands whose check marks are set
  bool IsCommandChecked(unsigned id) override { return std::find(checked.begin(), checked.end(), id) != checked.end(); }
  void SetUnitsPaneText(unsigned) override {}
};

struct Views : QuietViews {
  Journal& j;
  explicit Views(Journal& journal) : j(journal) {}
  bool open = true;
  bool IsSimulatorOpen() override { return open; }
  void Render(View v, int mode) override { j.Add("render " + std::to_string(v) + " " + std::to_string(mode)); }
  void SetStandView(View v) override { j.Add("jump " + std::to_string(v)); }
  // With flight set each trap's clay flies from (trap, 0, 2) along y at 10 m/s for that long.
  float flight = 0;
  float FlightTime(int) override { return flight; }
  std::uint16_t ClayPositionEx(int trap, ClayPositionRecordEx& record) override {
    if (flight <= 0 || record.position.time > flight) return 4;
    record.position.position[0] = static_cast<float>(trap);
    record.position.position[1] = 10 * record.position.time;
    record.position.position[2] = 2;
    return 0;
  }
  // With launched traps listed the engine projects a point for those only: u = x + 100 x trap
  // (so the trap used shows), v = z; other traps answer 4 (unlaunched), a point behind the
  // shooter (y < 0) 13. Without a list nothing lies on a surface (13), as without a main view.
  std::vector<int> launched;
  std::uint16_t Project(int trap, ProjectRecord& record) override {
    if (launched.empty()) return 13;
    if (std::find(launched.begin(), launched.end(), trap) == launched.end()) return 4;
    if (record.point[1] < 0) return 13;
    record.u = record.point[0] + 100.0f * static_cast<float>(trap);
    record.v = record.point[2];
    record.surface = 0;
    return 0;
  }
};

// The session window of the cycle's frame: the simulator is ready while the views hold it open, so
// that the start command starts its session.
// The session's window: the unit ready while the simulator view is open; its timers are the
// window's clock's.
struct CycleSessionWindow : QuietSessionWindow {
  CycleSessionWindow(Views& v, FakeClock& c) : views(v), clock(c) {}
  Views& views;
  FakeClock& clock;
  bool IsSimulatorReady(bool) override { return views.open; }
  // The side panel's score card, when the case gives the frame one: the targets it showed.
  bool scoreCard = false;
  std::vector<int> cardTargets;
  bool HasScoreCard() override { return scoreCard; }
  void ScoreCardShowTarget(int target) override { cardTargets.push_back(target); }
  // The frame's client area laid out again.
  int layouts = 0;
  void RefreshViewLayout() override { ++layouts; }
  void StartTimer(int id, int milliseconds) override {
    clock.SetTimer(static_cast<unsigned>(id), static_cast<unsigned>(milliseconds));
  }
  void KillTimer(int id) override { clock.KillTimer(static_cast<unsigned>(id)); }
};

// The arcade game's share of the frame's timers, once the game is made (the port answers it).
struct ArcadeWithGame : QuietFrameArcade {
  explicit ArcadeWithGame(ArcadeTimerHook& game) : hook(game) {}
  ArcadeTimerHook& hook;
  ArcadeTimerHook* GameTimers() override { return &hook; }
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

struct FakeRule : GameRule {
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
  int LoadFlight(GameRule* t) override {
    j.Add("loadFlight " + std::to_string(t->GetTrapNumber()));
    return loadResult;
  }
  std::vector<int> letters;  // answered in turn, then 'L'
  int NextSequenceCode(GameRule*, int restart) override {
    j.Add("sequence " + std::to_string(restart));
    if (letters.empty()) return 'L';
    const int letter = letters.front();
    letters.erase(letters.begin());
    return letter;
  }
  // A canned bird: the test sets its flight and shot count; name and shot mode are fixed.
  bool HasFlight(GameRule*) override { return hasFlight; }
  CString Name(GameRule*) override { return L"Mallard"; }
  int StartValue(GameRule*) override { return 0; }
  int ShotCount(GameRule*) override { return shotCount; }
  void FollowTrapA(GameRule*, double seconds) override { j.Add("follow " + std::to_string(seconds).substr(0, 4)); }
  void ShowHighlightImages(GameRule*) override { j.Add("highlight"); }
  void ShowNormalImages(GameRule*) override { j.Add("normal"); }
  int testResult = -1;  // no zones
  int TestShot(GameRule*, const ShotRecord&, int radiusSet) override {
    j.Add("testShot " + std::to_string(radiusSet));
    return testResult;
  }
  double hitRadius = 0;
  double HitRadius(GameRule*, int set) override {
    j.Add("hitRadius " + std::to_string(set));
    return hitRadius;
  }
};

// The ports of a frame whose game targets are the test's.
inline WindowlessPorts WithGames(GameTargetPort& games) {
  WindowlessPorts given;
  given.gameTargets = &games;
  return given;
}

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

inline void Name(wchar_t* field, const wchar_t* text) { std::wcsncpy(field, text, layout::kNameSize - 1); }

// The journal a fixture's own fakes write into, made before its frame: the test's when it names
// one, else the fixture's own.
// An exercise step: its type and the random release delay it draws.
struct FakeExercise : CycleExercise {
  int type = 1, delay = 0;
  int Type() override { return type; }
  int RandomReleaseDelayMs() override { return delay; }
  bool IsPointingAccurate(const ShotRecord&) override { return false; }
};

struct FakesJournal {
  explicit FakesJournal(Journal* shared) : journal(shared != nullptr ? *shared : ownJournal) {}
  Journal ownJournal;
  Journal& journal;
};

// The small layout's text: its stands 1 to 6 and traps 1 to 5, then its targets: 1 a single from
// trap 1 on stand 1, 2 a following pair 2+3 on stand 2 (3 first, 1.5 s apart), 3 a simultaneous
// pair 4+5 on stand 6, 4 trap B alone on stand 3. A test that needs another target or option
// loads the places with its own lines (Cycle::LoadLayout).
inline const std::wstring kCyclePlaces =
    L"#Version 4\r\n"
    L"#Stand \"Stand 1\", 0, 0, 0, 0\r\n#Stand \"Stand 2\", 0, 0, 0, 0\r\n#Stand \"Stand 3\", 0, 0, 0, 0\r\n"
    L"#Stand \"Stand 4\", 0, 0, 0, 0\r\n#Stand \"Stand 5\", 0, 0, 0, 0\r\n#Stand \"Stand 6\", 0, 0, 0, 0\r\n"
    L"TRAP 1, \"Trap1\", 0, 0, 0\r\nTRAP 2, \"Trap2\", 0, 0, 0\r\nTRAP 3, \"Trap3\", 0, 0, 0\r\n"
    L"TRAP 4, \"Trap4\", 0, 0, 0\r\nTRAP 5, \"Trap5\", 0, 0, 0\r\n";
inline const std::wstring kCycleTargets =
    L"#Target \"Single\", 1, 1, 0, 0, S, 0\r\n#Target \"Following\", 2, 2, 3, 3, F1.5, 0\r\n"
    L"#Target \"Simultaneous\", 6, 4, 5, -1, D, 0\r\n#Target \"OnlyB\", 3, 0, 2, 0, S, 0\r\n";

// A game target's line: the bird of target t flies from trap p (the plain game rule, no flight).
inline std::wstring GameLine(int target, int trap) {
  return L"#Game " + std::to_wstring(target) + L", " + std::to_wstring(trap) +
         L", \"Duck\", 0, 0, duck, 0, 0, 0, 0\r\n";
}

// The small layout with target n's line (1 to 4) replaced by another.
inline std::wstring CycleLayoutWith(int n, const std::wstring& targetLine) {
  std::wstring text = kCyclePlaces;
  size_t at = 0;
  for (int i = 1; i <= 4; ++i) {
    const size_t end = kCycleTargets.find(L"\r\n", at) + 2;
    text += i == n ? targetLine + L"\r\n" : kCycleTargets.substr(at, end - at);
    at = end;
  }
  return text;
}

// A frame on the small layout. Its journal and fakes are made before the frame, which is given
// them: a test whose own fakes write into the journal makes the journal first and names it here.
// The demonstration (its command 32994 checked with "DemoMode" on) shooting a target with the
// shoot-target command: the frame fires its own automatic shots. The target armed.
inline void ArmInDemonstration(CAppData& app, NoWindow& window, FrameCore& core, int target) {
  app.DemoMode = 1;
  window.checked.push_back(32994);
  ASSERT_TRUE(core.SelectTarget(target, 0));
  ASSERT_TRUE(core.SessionControl().RunSessionCommand(32775));
  ASSERT_EQ(core.TargetRun().AutoShotMode(), 1);
  ASSERT_TRUE(core.TargetRun().ReleasePending());
}

struct Cycle {
  // The ports a test drives given here; the gun-motion client is always the fake below.
  explicit Cycle(WindowlessPorts given = {}) : Cycle(nullptr, given) {}
  Cycle(Journal& journal, WindowlessPorts given) : Cycle(&journal, given) {}
  StartedApp started;
  CAppData& app = *started.app;
  Journal ownJournal;  // the journal when the test names none
  Journal& j;
  FakeEngine engine{j};
  FakePanels panels{j};
  FakeClock clock{j};
  NoWindow window;
  Views views{j};
  NoChooser chooser;
  NoSleep sleep;
  CycleSessionWindow sessionWindow{views, clock};
  UserAccessGate access{app};
  FakeGunMotion motion;
  WindowlessFrame core;
  // Session mode, as the start command leaves it, ends with the frame.
  ~Cycle() { SetSessionActive(false); }

 protected:
  // journal null: the fixture's own.
  Cycle(Journal* journal, WindowlessPorts given)
      : j(journal != nullptr ? *journal : ownJournal), core{app,   window,        views,  chooser,
                                                            sleep, sessionWindow, access, WithFakes(given)} {
    app.WalkBetweenStands = 0;
    app.AutoReleaseInterval = 0;
    app.AutoReleaseSound = 1;
    app.TrapDelay = 0;
    app.RandomLaunchDelay = 0;
    app.VoiceReleaseDelay = 0;
    app.ArcadeOptions = 0;
    app.LaserStartingPosition = 0;
    app.DistanceFormat = 0;
    app.ShowShotResultsMode = 1;
    LoadLayout(kCyclePlaces + kCycleTargets);
  }

 private:
  // The cycle's engine, panels and clock are the fakes above unless the test gave its own.
  WindowlessPorts WithFakes(WindowlessPorts given) {
    given.gunMotion = &motion;
    if (given.cycleEngine == nullptr) given.cycleEngine = &engine;
    if (given.cyclePanels == nullptr) given.cyclePanels = &panels;
    if (given.cycleSystem == nullptr) given.cycleSystem = &clock;
    return given;
  }

 public:
  // The layout read from its text as the frame reads one (no target current after it), the
  // load's own port calls left out of the journal.
  void LoadLayout(const std::wstring& text) {
    EXPECT_EQ(LoadLayoutFromText(core, text), -1);
    j.calls.clear();
  }
  // The layout as a file of the data folder's, opened as the layout commands open one.
  void LoadLayoutFile(const CString& path, const std::wstring& text) {
    started.platform.files.AddFile(path, CString(text.c_str()).ToUtf8());
    EXPECT_TRUE(core.LoadLayoutFile(path, 0));
    j.calls.clear();
  }
  // The start command's session (a single-target session by default), made by the frame's
  // maker and started: its current target runs at once.
  void StartSession(int type = kSessionSingleTarget) { ASSERT_TRUE(core.SessionControl().StartSession(type, 0)); }
  // The frame in the mode a session type leaves it in (1 single target, 2 complete layout, 3
  // exercise, 4 a session started again, 5 squad): started by the start command (the exercise and
  // squad kinds made by plain sessions, as the training and the squad side hand theirs over), and,
  // unless it is to run on, stopped again by the same command.
  void SessionMode(int type, bool running) {
    FrameSessionControl& control = core.SessionControl();
    if (core.TargetRun().SessionRunning()) control.StartSession(type, 0);  // the toggle stops it
    control.SetSessionMaker(SessionKind::kExercise, [] { return std::make_unique<CShootingSession>(); });
    control.SetSessionMaker(SessionKind::kSquad, [] { return std::make_unique<CShootingSession>(); });
    if (type == kSessionRestart && core.GetSession() == nullptr) {  // a session to start again
      ASSERT_TRUE(control.StartSession(kSessionSingleTarget, 0));
      control.StartSession(kSessionSingleTarget, 0);
    }
    ASSERT_TRUE(control.StartSession(type, 0));
    if (!running) control.StartSession(type, 0);
  }
  // The test's scripted session, made by the frame's maker of the session type's kind and started
  // by the start command; the frame owns it. Its countdown (timer 46) then waits for its ticks.
  template <class Session = ScriptedSession>
  Session& StartScripted(int type = kSessionSingleTarget) {
    FrameSessionControl& control = core.SessionControl();
    control.SetSessionMaker(SessionKindFor(type, core.CurrentLayout().DisciplineFlags()), [this] {
      auto made = std::make_unique<Session>(j);
      scripted = made.get();
      return made;
    });
    scripted = nullptr;
    EXPECT_TRUE(control.StartSession(type, 0));
    EXPECT_NE(scripted, nullptr);
    return static_cast<Session&>(*scripted);
  }
  ScriptedSession* scripted = nullptr;  // the last one the maker made
  // The unit hears a shot and evaluates it as a miss of the trap: the engine thread's question,
  // then the evaluated record (WM_USER+22); false when the frame refused the shot. Each shot
  // comes the settings' least interval after the one before.
  bool ShotAt(int trap) {
    clock.now += static_cast<std::uint32_t>(app.MinConsecutiveShotInterval);
    if (core.AcceptShot(0, nullptr) != 0) return false;
    SimShotSlot record{};
    const std::int32_t value = trap;
    std::memcpy(record.bytes + 20, &value, sizeof value);
    core.ShotsPart().OnEngineEvent(2, &record);
    return true;
  }
  // ArmInDemonstration below, journal cleared.
  void ArmedInDemonstration(int target) {
    ArmInDemonstration(app, window, core, target);
    j.calls.clear();
  }
  // A target armed in a running session (started unless one runs), journal cleared.
  void Armed(int target) {
    ASSERT_TRUE(core.SelectTarget(target, 0));
    if (core.TargetRun().SessionRunning())
      core.RunTarget(0);
    else
      StartSession();
    ASSERT_TRUE(core.TargetRun().ReleasePending());
    j.calls.clear();
  }
};

// The simulator view's freezes and the main view's drawings, journalled.
struct FakeStopMotion : StopMotionPort {
  Journal& j;
  explicit FakeStopMotion(Journal& journal) : j(journal) {}
  double flightTime = 3.0;
  int head = 1;  // what a freeze answers
  int nextId = 500;
  struct Freeze {
    int trap, head, position;
    unsigned flags;
  };
  std::vector<Freeze> freezes;
  int FreezeTarget(int trap, int headIndex, int position, int, unsigned flags, ClayPositionRecordEx* clay) override {
    freezes.push_back({trap, headIndex, position, flags});
    j.Add("freeze " + std::to_string(trap) + " at " + std::to_string(position));
    if (clay) {
      *clay = ClayPositionRecordEx{};
      clay->position.position[0] = static_cast<float>(trap);
      clay->position.time = static_cast<float>(position) / 1024.0f;
      const float velocity[3] = {3, 4, 0};  // the record is packed: copied in
      std::memcpy(reinterpret_cast<unsigned char*>(clay) + offsetof(ClayPositionRecordEx, velocity), velocity,
                  sizeof velocity);
    }
    return head;
  }
  double LastFlightTime() override { return flightTime; }
  int DrawPatternAt(int trap, int barrel, const ClayPositionRecordEx& clay, bool, bool) override {
    j.Add("pattern " + std::to_string(trap) + " barrel " + std::to_string(barrel));
    return static_cast<int>(clay.position.position[0]) != trap ? -1 : nextId++;
  }
  void LookAtClay(const ClayPositionRecordEx& clay) override {
    j.Add("lookAt " + std::to_string(static_cast<int>(clay.position.position[0])));
  }
  int ShowClayResult(int trap, bool firstView, int barrel, const ClayPositionRecordEx&, const CString& speed,
                     const CString& trapName, const CString&, unsigned) override {
    j.Add("result " + std::to_string(trap) + (firstView ? " main " : " second ") + std::to_string(barrel) + " " +
          Narrow(speed) + " " + Narrow(trapName));
    return nextId++;
  }
  void PointLaserAtClay(int headNumber, int trap, const ClayPositionRecordEx&) override {
    j.Add("laserAt " + std::to_string(headNumber) + " " + std::to_string(trap));
  }
  bool ShowRawShot(int trap, int barrel, int x, int y, unsigned flags) override {
    j.Add("raw " + std::to_string(trap) + " " + std::to_string(barrel) + " " + std::to_string(x) + "," +
          std::to_string(y) + " flags " + std::to_string(flags));
    return true;
  }
  bool secondHead = false;  // the tools panel's box 1209, as the user left it
  bool SecondBarrelChosen() override { return secondHead; }
};

// The stop-motion views, made with their journal before the frame that is given them.
struct StopMotionFakes : FakesJournal {
  explicit StopMotionFakes(Journal* shared) : FakesJournal(shared) {}
  FakeStopMotion motion{journal};
};

struct Frozen : StopMotionFakes, Cycle {
  explicit Frozen(WindowlessPorts given = {}, Journal* shared = nullptr)
      : StopMotionFakes(shared), Cycle(journal, WithMotion(motion, given)) {}
  using StopMotionFakes::motion;
  static WindowlessPorts WithMotion(FakeStopMotion& motion, WindowlessPorts given) {
    given.stopMotion = &motion;
    return given;
  }
  void Selected(int target) {
    ASSERT_TRUE(core.SelectTarget(target, 0));
    j.calls.clear();
    motion.freezes.clear();
  }
};

// Ann's account (UserID 7) in the user-access file, with access control on and charging as
// given (after the administrator's record): her counter holds minus the credit left.
inline AccessShooter AnnsAccount(vk::testing::StartedApp& started, std::uint32_t options, int credit,
                                 bool charging = true) {
  UserAccessHeader header{};
  header.magic = kUserAccessMagic;
  header.accessMode = 1;
  header.paymentOptions = options;
  header.chargingFlag = charging ? 1 : 0;
  header.checksum = UserAccessHeaderChecksum(header);
  UserAccessRecord admin{}, own{};
  admin.level = kLevelAdministrator;
  own.userId = 7;
  own.level = kLevelUser;
  own.credit = credit;
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  bytes.append(reinterpret_cast<const char*>(&admin), sizeof admin);
  bytes.append(reinterpret_cast<const char*>(&own), sizeof own);
  const CString path = started.app->DataFilePath(L"velkora.dua");
  started.platform.files.AddFolder(path.Left(path.ReverseFind(L'\\')));
  started.platform.files.AddFile(path, bytes);
  return AccessShooter{7, L"Ann"};
}
inline AccessShooter AnnsAccount(Cycle& c, std::uint32_t options, int credit) {
  return AnnsAccount(c.started, options, credit);
}

// The views as the steps drive them, written into the cycle's journal.
class RecordingCyclePort : public ProjectorCyclePort {
 public:
  explicit RecordingCyclePort(Journal& journal) : j(journal) {}
  Journal& j;
  bool window = true, pane = false;
  bool HasWindowView() override { return window; }  // as the case sets it
  bool HasPaneView() override { return pane; }      // as the case sets it
  void PresentOnWindow(bool shotAim) override { j.Add(shotAim ? "present aim" : "present"); }
  void SetOverlayFlag(bool on) override { j.Add(on ? "overlay on" : "overlay off"); }
  void SetSessionState(int state) override { j.Add("session state " + std::to_string(state)); }
  void ResetViews() override { j.Add("reset views"); }
  void AttachPaneView() override { j.Add("attach pane"); }
  void MarkPaneClay(int trap, const double*) override { j.Add("pane mark trap " + std::to_string(trap)); }
  void UnblankWindow() override { j.Add("unblank"); }
  void ClearWindowForStopMotion() override { j.Add("clear for stop motion"); }
  void SetTextFlags(bool none) override { j.Add(none ? "text flags none" : "text flags own"); }
  void DrawStartMarks(bool a, bool b) override {
    j.Add(std::string("start marks") + (a ? " A" : "") + (b ? " B" : ""));
  }
  void SetStatusIndicator(bool paneView, int value, int total) override {
    j.Add(std::string(paneView ? "pie pane " : "pie window ") + std::to_string(value) + " " + std::to_string(total));
  }
  void ClearWindowMessage() override { j.Add("no message"); }
  void ResetForSession() override { j.Add("reset for session"); }
  void DetachSession(bool reset) override { j.Add(reset ? "detach reset" : "detach kept"); }
  void SetCaption(const CString& caption) override { j.Add("caption " + Narrow(caption)); }
  void ClearTextAndRedraw(unsigned flags) override { j.Add("clear text " + std::to_string(flags)); }
  void SetStopMotionShotAim(bool windowView, bool on) override {
    j.Add(std::string("stop motion aim") + (windowView ? " with window" : "") + (on ? " on" : " off"));
  }
  void ClearClayMarks() override { j.Add("clear clay marks"); }
  void MarkClay(int value, int trap, const double position[3]) override {
    j.Add("mark " + std::to_string(value) + " trap " + std::to_string(trap) + " y " +
          std::to_string(static_cast<int>(position[1])));
  }
  void ShowGroupMessage(const CString& text, int kind) override {
    j.Add("group message " + Narrow(text) + " " + std::to_string(kind));
  }
  void ResetForReplay() override { j.Add("reset for replay"); }
  void RedrawViews() override { j.Add("redraw views"); }
  void LockWindow(bool on) override { j.Add(on ? "lock window" : "unlock window"); }
};

// The projector window as the cycle sees it: shown (or not), its calls journalled.
class JournalledWindow : public ProjectorWindowPort {
 public:
  explicit JournalledWindow(Journal& journal) : j(journal) {}
  Journal& j;
  bool exists = true, visible = true;
  bool Exists() override { return exists; }                // as the case sets it
  bool IsVisible() override { return exists && visible; }  // shown only when it exists
  void Show(bool, bool) override {}                        // the projector: shown as the test sets it
  void LaunchTarget(int a, int b, int, double speed, int, int) override {
    j.Add("launch " + std::to_string(a) + " " + std::to_string(b) + " speed " + std::to_string(speed).substr(0, 4));
  }
  void BeginSession() override { j.Add("begin"); }
  void RecordTargetTime() override {}                                // the projector: no following pair in these tests
  int HitTarget(int, int, const ShotRecord&) override { return 0; }  // no game target is hit here
  void StartTarget() override { j.Add("start target"); }
  void MarkShotTime() override {}                // the projector: no shots in these tests
  int FramesPerSecond() override { return 60; }  // a usual projector's rate
  int FlightTimeMs() override { return 0; }      // no flight timed here
  void ShowIdleScreen() override { j.Add("idle screen"); }
  void PlaceAgain() override {}  // the projector: no display change in these tests
  void ShowCurrentTargets() override { j.Add("current targets"); }
  void SetProjectorBackground() override { j.Add("background"); }
  void SetOverlayMode(int mode) override { j.Add("overlay mode " + std::to_string(mode)); }
  void ShowTrace(ProjectorRecording* trace, int mode, int shots) override {
    j.Add(std::string(trace != nullptr ? "window trace " : "window no trace ") + std::to_string(mode) + " " +
          std::to_string(shots));
  }
};

}  // namespace cycle_test
