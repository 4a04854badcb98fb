// A recording SessionFrame for the sessions' tests: a layout given as a table of targets, the
// frame's own target selection, and every call the sessions make written to a log.
#pragma once
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "common/json/json.h"
#include "foundation/app_data.h"
#include "layout_target_stand_in.h"
#include "memory_platform.h"
#include "data/random_source.h"
#include "data/shot_log.h"
#include "data/target_round.h"
#include "data/user_details.h"
#include "sessions/session_frame.h"
#include "sessions/sound_cue_list.h"

namespace vk::testing {

// Random numbers from a seeded generator, or from a script first.
class ScriptedRandom : public RandomSource {
 public:
  // The standard fixes the generator's sequence for a given seed, so a test with the default seed
  // draws the same numbers in every run.
  explicit ScriptedRandom(unsigned seed = 1) : m_engine(seed) {}
  // Scripted values go out first, in order and unmasked, without moving the generator on; its
  // sequence begins once the script is used up. Generated values are cut to 15 bits, 0 to 32767.
  // draws counts both sorts.
  int Next() override {
    ++draws;
    if (!script.empty()) {
      const int value = script.front();
      script.erase(script.begin());
      return value;
    }
    return static_cast<int>(m_engine() & 0x7FFF);
  }
  std::vector<int> script;
  int draws = 0;

 private:
  std::mt19937 m_engine;
};

// Writes into the log it is given by reference, which for the session frame is the frame's own
// calls list. Card calls and frame calls thus stand in one sequence, and a test can check their
// order against each other. The log must live as long as the card is used.
class FakeOnlineScorecard : public OnlineScorecard {
 public:
  explicit FakeOnlineScorecard(std::vector<std::string>& log) : m_log(log) {}
  void SetShooter(CUserDetails* shooter) override {
    this->shooter = shooter;
    m_log.push_back("card.SetShooter");
  }
  CUserDetails* Shooter() const override { return shooter; }
  void Reset() override { m_log.push_back("card.Reset"); }
  void SetComplete(bool complete) override {
    this->complete = complete;
    m_log.push_back(complete ? "card.SetComplete 1" : "card.SetComplete 0");
  }
  bool IsComplete() const override { return complete; }
  void Upload(const CShotLog& log) override {
    uploadedShots = log.GetCount();
    m_log.push_back("card.Upload");
  }
  CUserDetails* shooter = nullptr;
  // -1 means that no upload was made, which a test can tell from the upload of an empty log, 0.
  int uploadedShots = -1;
  bool complete = false;

 private:
  std::vector<std::string>& m_log;
};

class FakeArcadeGame : public ArcadeGame {
 public:
  // Only the log's address is kept, so a test may read through it only while the caller's log
  // still exists.
  void ShowResult(int message, const CShotLog* log, int displayMode) override {
    shown.push_back({message, displayMode});
    this->log = log;
  }
  std::vector<std::pair<int, int>> shown;
  const CShotLog* log = nullptr;
};

// Tests set the public fields as the frame's answers, run a session against it and then read the
// lists of what the session did. The orders are mainly just logged; SelectTarget is the one that
// moves the target cycle, and PrepareLayoutSession does so through it.
class FakeSessionFrame : public SessionFrame {
 public:
  // settings takes platform, and currentShooter takes settings, so these members must stay
  // declared in that order. The body runs after all three are built. shooter.user points into this
  // same object, so a copied frame would refer to the first one's shooter.
  FakeSessionFrame() : settings(platform) {
    settings.SetDefaults(2);
    shooter.user = &currentShooter;
  }

  // ---- the layout ----------------------------------------------------------------------
  // Targets 1..n of the layout; the default round order is 1..n.
  void SetTargets(std::vector<LayoutTarget> list) {
    // The cycle gets the address of the frame's own order, which is refilled here, so a test that
    // wants another order can change it afterwards. No target is selected: currentTarget keeps its
    // value until SelectTarget. Record pointers handed out earlier are no longer valid.
    targets = std::move(list);
    order = CTargetRound();
    for (int i = 1; i <= static_cast<int>(targets.size()); ++i) {
      order.PushBackInt(i);
    }
    cycle.roundOrder = &order;
  }
  // n single targets on stations 1, 1, 2, 2, ... with trap = target number.
  void SetSingleTargets(int n) {
    std::vector<LayoutTarget> list;
    for (int i = 1; i <= n; ++i) {
      LayoutTarget t;
      t.name.Format(L"T%d", i);
      // Integer division pairs the targets: 1 and 2 give station 1, 3 and 4 give station 2. With
      // an odd n the last station has one target.
      t.station = (i + 1) / 2;
      t.trapA = i;
      list.push_back(t);
    }
    SetTargets(list);
  }

  // ---- target cycle --------------------------------------------------------------------
  TargetCycleState& Cycle() override { return cycle; }
  // The call is logged before the checks, so a refused selection shows up in calls but not in
  // selections. A refusal leaves the cycle as it was.
  bool SelectTarget(int target, int refresh) override {
    Log("SelectTarget " + std::to_string(target) + " " + std::to_string(refresh));
    // The empty list needs its own check: target 0 is not greater than a size of 0, and the line
    // below would then read a first record that does not exist.
    if (target > static_cast<int>(targets.size()) || targets.empty()) {
      return false;
    }
    // A number below 1 takes the first record's station and traps, yet currentTarget keeps the
    // number passed in. After SelectTarget(0, ...) the cycle shows target 0 on the first target's
    // station, and GetStationName returns null.
    const LayoutTarget& record = targets[static_cast<size_t>(target < 1 ? 0 : target - 1)];
    cycle.currentTarget = target;
    cycle.currentStation = record.station;
    cycle.trapA = record.trapA;
    cycle.trapB = record.trapB;
    cycle.shotsAllowed = 2;
    cycle.gameTargetA = record.gameTargetA ? GameTarget() : nullptr;
    cycle.gameTargetB = record.gameTargetB ? GameTarget() : nullptr;
    ++selections;
    return true;
  }
  void OnTargetSelected(int itemIndex) override { Log("OnTargetSelected " + std::to_string(itemIndex)); }
  void RunTarget(int speedPercent) override { Log("RunTarget"); }
  void ReleaseTarget(bool newTarget) override { Log("ReleaseTarget"); }
  void EndTarget(int mode) override { Log("EndTarget"); }
  void ContinueSession() override { Log("ContinueSession"); }
  void FinishSession(bool stoppedByUser) override { Log("FinishSession"); }
  void PrepareLayoutSession(int options) override {
    Log("PrepareLayoutSession " + std::to_string(options));
    // Bit 0 set keeps the round position and the selected target. Options 0 or 2 start again from
    // target 1 and so log a second line, "SelectTarget 1 -1", after this one; options 1 or 3 log
    // just the one.
    if ((options & 1) == 0) {
      cycle.roundPosition = 0;
      SelectTarget(1, -1);
    }
  }
  void SelectTargetTraps() override { Log("SelectTargetTraps"); }
  void ShowScoreText() override { Log("ShowScoreText"); }
  void UpdateScoreCard() override { Log("UpdateScoreCard"); }
  int CheckFlightData() override {
    Log("CheckFlightData");
    return flightDataWarning;
  }
  void ShowNotification(const CString& text, const CString& link, int value1, int value2, int kind) override {
    Log("ShowNotification " + U8(text) + " [" + U8(link) + "] " + std::to_string(kind));
  }
  // force creates nothing here: the result stays null until a test sets arcade, which stands for a
  // frame without an arcade game.
  ArcadeGame* GetArcadeGame(bool force) override { return arcade.get(); }
  CShootingSession* GetSession() override { return session; }
  const LayoutTarget* GetStationName() override {
    if (cycle.currentTarget < 1 || cycle.currentTarget > static_cast<int>(targets.size())) {
      return nullptr;
    }
    return &targets[static_cast<size_t>(cycle.currentTarget) - 1];
  }
  // Fills in just these five values and leaves the others as the caller had them. A null record,
  // as GetStationName gives for a target outside the layout, returns false and changes nothing.
  bool ReadTargetRecord(const LayoutTarget* record, TargetRecordValues& values) override {
    if (record == nullptr) {
      return false;
    }
    values.name = record->name;
    values.station = record->station;
    values.trapA = record->trapA;
    values.trapB = record->trapB;
    values.firstTrap = record->firstTrap;
    return true;
  }
  void PrepareTrapInEngine(int trap, const LayoutTarget* target, int flags, CShootingSession* adjuster) override {
    Log("PrepareTrapInEngine " + std::to_string(trap) + " " + std::to_string(flags));
    this->adjuster = adjuster;
  }

  // ---- layout, shooter, gun, settings --------------------------------------------------
  const CWorldDefinition* Layout() override { return layoutToken; }
  // Word 0 reads options; any other word reads options2.
  int LayoutOptions(int word) override { return word == 0 ? options : options2; }
  CString LayoutDisplayName() override { return displayName; }
  CString LayoutName() override { return layoutName; }
  int LayoutTargetCount() override { return static_cast<int>(targets.size()); }
  // Targets count from 1, the vector from 0. Numbers outside 1 to n give null.
  const LayoutTarget* LayoutTargetRecord(int n) override {
    return n >= 1 && n <= LayoutTargetCount() ? &targets[static_cast<size_t>(n) - 1] : nullptr;
  }
  CString LayoutDisciplineCode() override { return disciplineCode; }
  int TargetListOffset() override { return listOffset; }
  bool GetStationPosition(const CWorldDefinition* layout, int station, double position[3]) override {
    return Position(layout, stationPositions, station, position);
  }
  bool GetTrapPosition(const CWorldDefinition* layout, int trap, double position[3]) override {
    return Position(layout, trapPositions, trap, position);
  }
  void BuildOlympicTrapTargets() override { Log("BuildOlympicTrapTargets"); }
  void BuildRandomTrapTargets() override { Log("BuildRandomTrapTargets"); }
  bool GetCurrentShooter(ShooterValues& values) override {
    if (!hasShooter) {
      return false;
    }
    values = shooter;
    return true;
  }
  bool GetCurrentGun(GunValues& values) override {
    if (!hasGun) {
      return false;
    }
    values = gun;
    return true;
  }
  // The shooter's own fields as the frame sets them; the current shooter's values too when he
  // is the one.
  void SetShooterOnlineScores(CUserDetails* user, const CString& email, int onlineScores) override {
    if (user != nullptr) {
      user->Email = email;
      user->OnlineScores = onlineScores;
    }
    // The shooter is held twice: as the user object and as the values GetCurrentShooter hands out.
    // Both must change together, or the next GetCurrentShooter would still return the old address
    // and setting.
    if (user == shooter.user) {
      shooter.email = email;
      shooter.onlineScores = onlineScores;
    }
    Log("SetShooterOnlineScores " + U8(email) + " " + std::to_string(onlineScores));
  }
  CAppData& Settings() override { return settings; }

  // ---- main form and side panel --------------------------------------------------------
  WindowHandle MainFormWindow() override { return mainForm; }
  void ShowTargetDistances(double first, double second) override { shownDistances.push_back({first, second}); }
  int GetTargetListSelection() override { return listSelection; }
  // An index outside the list gives 0, and so does -1, the default of listSelection, so "nothing
  // selected" can be passed straight in.
  std::intptr_t GetTargetListItemData(int index) override {
    return index >= 0 && index < static_cast<int>(listData.size()) ? listData[static_cast<size_t>(index)] : 0;
  }
  void SelectTargetListItem(int index) override { Log("SelectTargetListItem " + std::to_string(index)); }
  void FillStandCombo() override { Log("FillStandCombo"); }
  int ScoreCardMode() override { return cardMode; }
  bool GetScoreString(int groupSize, CString& marks) override {
    Log("GetScoreString " + std::to_string(groupSize));
    if (!hasScoreString) {
      return false;
    }
    marks = scoreString;
    return true;
  }
  void OnScoreCardEntryChosen(int index, ScoreCardEntry* entry) override {
    Log("OnScoreCardEntryChosen " + std::to_string(index));
    chosenEntry = entry;
  }
  CString RifleTargetScoreText() override { return rifleScore; }
  int OnAnchorPoints() override {
    Log("OnAnchorPoints");
    return 0;
  }
  void SendPanelNotification(WindowHandle panel, int code, int value) override {
    panelMessages.push_back({panel, code, value});
  }

  // ---- views and engine ----------------------------------------------------------------
  void AddShotToLog(int view, CShotLog& log, int value, bool force) override {
    Log("AddShotToLog " + std::to_string(view) + " " + std::to_string(value) + (force ? " force" : ""));
    // A copy, so that the target and station set below do not change the shot the test prepared.
    // view indexes viewShots and must be 0 or 1.
    ShotInfo info = viewShots[view];
    info.target = cycle.currentTarget;
    info.station = cycle.currentStation;
    // The shot log counts views from 1, hence view + 1. AddShot may return null, and then there is
    // no entry to number. A negative value leaves the entry's listIndex as AddShot set it.
    if (ShotLogEntry* entry = log.AddShot(&info, view + 1, 0)) {
      if (value >= 0) {
        entry->listIndex = value;
      }
    }
  }
  void PlaySoundSequence(const CSoundCueList& sounds, unsigned flags) override {
    std::vector<std::string> cues;
    for (const CString& cue : sounds.Cues()) {
      cues.push_back(U8(cue));
    }
    // Grows in step with sequenceFlags: the flags of sequences[i] are in sequenceFlags[i].
    sequences.push_back(cues);
    sequenceFlags.push_back(flags);
  }
  void PlaySoundFile(const wchar_t* name, unsigned flags) override {
    {
      // The too-far timer's worker calls this from its own thread, so the sound goes into a list
      // with its own mutex and not into calls, which has none. The lock ends before the notify, so
      // the woken test thread need not wait for it.
      std::lock_guard<std::mutex> lock(m_soundMutex);
      m_soundFiles.push_back(U8(name) + " " + std::to_string(flags));
    }
    m_soundPlayed.notify_all();
  }
  // With no function set the result is 999 and position is not written.
  int GetClayPosition(int trap, double seconds, double position[3]) override {
    return clayPosition ? clayPosition(trap, seconds, position) : 999;
  }
  std::uint32_t GetUnitSerialNumber() override { return unitSerial; }
  void PostScoreUpload(const CJsonRoot& data) override { uploads.push_back(U8(data.ToText())); }

  // ---- texts, boxes, chance, cards and dialogs -----------------------------------------
  // "msg<n>", with the items in brackets: "msg544[Ann]".
  CString RootMessage(int n, const std::vector<CString>& items) override {
    CString text;
    text.Format(L"msg%d", n);
    if (!items.empty()) {
      text += L"[";
      for (size_t i = 0; i < items.size(); ++i) {
        // The bar goes before each item except the first: message 5 with Ann and Bob gives
        // "msg5[Ann|Bob]".
        text += (i > 0 ? L"|" : L"") + items[i];
      }
      text += L"]";
    }
    return text;
  }
  int ShowMessageBox(const CString& text, const CString& caption, unsigned style) override {
    boxes.push_back(U8(text) + " / " + U8(caption) + " / " + std::to_string(style));
    return boxAnswer;
  }
  RandomSource& Random() override { return random; }
  OnlineScorecard* GetOnlineScorecard() override { return onlineCard.get(); }
  // A second call destroys the card made by the first, so older pointers to it must not be used.
  // The user is not passed to the card: its shooter stays null until SetShooter is called on it.
  OnlineScorecard* CreateOnlineScorecard(CUserDetails* user) override {
    Log("CreateOnlineScorecard");
    onlineCard = std::make_unique<FakeOnlineScorecard>(calls);
    return onlineCard.get();
  }
  void ShowStatistics(const StatisticsRequest& request) override { statistics.push_back(request); }
  // "Section:n", with the items in brackets like RootMessage.
  CString SectionMessage(const wchar_t* section, int n, const std::vector<CString>& items) override {
    // Mid(3) cuts the "msg" off RootMessage's text: "msg12[Ann]" becomes "12[Ann]", and section
    // Trap gives "Trap:12[Ann]". A change to that prefix's length must be made here too.
    return CString(section) + L":" + RootMessage(n, items).Mid(3);
  }

  // ---- borrowed layouts ----------------------------------------------------------------
  void LoadWorldInViews(const CString& path) override { Log("LoadWorldInViews " + U8(path)); }
  bool OpenLayoutFile(const CString& path, int flags) override {
    Log("OpenLayoutFile " + U8(path) + " " + std::to_string(flags));
    return openLayoutResult;
  }
  bool openLayoutResult = true;  // false: the layout file does not load
  void SetLayoutName(const CString& name) override { Log("SetLayoutName " + U8(name)); }
  void RestorePreviousLayout() override { Log("RestorePreviousLayout"); }
  void SetTitle(const CString& title) override { Log("SetTitle " + U8(title)); }
  WindowHandle SidePanelContainer() override { return &m_sidePanelStandIn; }
  void SetShooter(int shooterId, int gunId, int flags) override {
    Log("SetShooter " + std::to_string(shooterId) + " " + std::to_string(gunId) + " " + std::to_string(flags));
  }
  void StartWalkCourse(int flags) override { Log("StartWalkCourse " + std::to_string(flags)); }
  void AddEmptyShotToLog(int view, CShotLog& log) override {
    Log("AddEmptyShotToLog " + std::to_string(view));
    log.AddEmptyEntry(cycle.currentTarget, cycle.currentStation);  // as the frame logs it
  }

  // ---- what the tests read -------------------------------------------------------------
  std::vector<std::string> SoundFiles() {
    // Returns a copy taken under the lock, since the worker may add to the list while the test
    // reads.
    std::lock_guard<std::mutex> lock(m_soundMutex);
    return m_soundFiles;
  }
  // Blocks until n sound files have been played (the too-far timer's worker plays them).
  void WaitForSoundFiles(size_t n) {
    std::unique_lock<std::mutex> lock(m_soundMutex);
    // n counts all the sounds since the frame was built, as the list is never emptied. There is no
    // time limit: if fewer sounds come, the test hangs here.
    m_soundPlayed.wait(lock, [&] { return m_soundFiles.size() >= n; });
  }
  // Matches the whole line, arguments included: "SelectTarget 1" does not find "SelectTarget 1
  // -1".
  bool Called(const std::string& call) const {
    for (const std::string& c : calls) {
      if (c == call) {
        return true;
      }
    }
    return false;
  }
  void Log(const std::string& call) { calls.push_back(call); }

  // The address of a plain int, good only for comparing and null checks; reading a GameRule
  // through it would be undefined.
  GameRule* GameTarget() { return reinterpret_cast<GameRule*>(&m_gameTargetStandIn); }

  struct PanelMessage {
    WindowHandle panel;
    int code;
    int value;
  };

  FakePlatform platform;
  CAppData settings;
  CUserDetails currentShooter{settings, L"Ann"};  // the shooter of GetCurrentShooter's values
  TargetCycleState cycle;
  std::vector<LayoutTarget> targets;
  CTargetRound order;
  int options = 0;
  int options2 = 0;
  CString displayName = L"Sporting One";
  CString layoutName = L"sporting-one";
  CShootingSession* session = nullptr;
  int cardMode = 0;
  bool hasScoreString = false;
  CString scoreString;
  std::vector<std::string> uploads;
  ScoreCardEntry* chosenEntry = nullptr;
  CString rifleScore;
  CString disciplineCode;
  int listOffset = 0;
  // Only the address is taken, so it does not matter that m_layoutStandIn is declared further
  // down. Position compares against this token to see whether it was asked about the current
  // layout.
  const CWorldDefinition* layoutToken = reinterpret_cast<const CWorldDefinition*>(&m_layoutStandIn);
  std::map<int, std::vector<double>> stationPositions;
  std::map<int, std::vector<double>> trapPositions;
  bool hasShooter = true;
  ShooterValues shooter;
  bool hasGun = false;
  GunValues gun;
  WindowHandle mainForm = &m_mainFormStandIn;
  int listSelection = -1;
  std::vector<std::intptr_t> listData;
  int flightDataWarning = 0;
  std::unique_ptr<FakeArcadeGame> arcade;
  std::unique_ptr<FakeOnlineScorecard> onlineCard;
  ShotInfo viewShots[2];
  std::function<int(int trap, double seconds, double position[3])> clayPosition;
  std::uint32_t unitSerial = 0;
  ScriptedRandom random;
  int boxAnswer = 1;
  CShootingSession* adjuster = nullptr;
  int selections = 0;

  // One line per call in the order made, the online card's included. Sounds, boxes, uploads,
  // distances, statistics and panel messages go to their own lists below or above. No lock guards
  // it, so only the test's thread may log here.
  std::vector<std::string> calls;
  std::vector<std::vector<std::string>> sequences;
  std::vector<unsigned> sequenceFlags;
  std::vector<std::pair<double, double>> shownDistances;
  std::vector<PanelMessage> panelMessages;
  std::vector<std::string> boxes;
  std::vector<StatisticsRequest> statistics;

 private:
  // Answers only for the frame's own layout and for numbers the test entered; otherwise it returns
  // false and leaves position alone. Each vector in the table must hold at least three values,
  // since the loop reads them without a check.
  bool Position(const CWorldDefinition* layout, const std::map<int, std::vector<double>>& table, int n,
                double position[3]) {
    auto it = table.find(n);
    if (layout != layoutToken || it == table.end()) {
      return false;
    }
    for (int i = 0; i < 3; ++i) {
      position[i] = it->second[static_cast<size_t>(i)];
    }
    return true;
  }

  // Four separate members, so that each token has an address of its own and a mix-up of, say, the
  // main form and the side panel shows in a comparison.
  int m_gameTargetStandIn = 0;
  int m_layoutStandIn = 0;
  int m_mainFormStandIn = 0;
  int m_sidePanelStandIn = 0;
  std::mutex m_soundMutex;
  std::condition_variable m_soundPlayed;
  std::vector<std::string> m_soundFiles;
};

}  // namespace vk::testing
