// A recording ArcadePort for the arcade game's tests (sessions and the frame): pixels map to
// cells as a grid of 100 x 100 (column x / 100, row y / 100; a negative x is outside the table);
// the projector's angles become pixels x = u x 1000, y = v x 1000.
#pragma once
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sessions/arcade_game.h"

using ArcadeStrings = std::vector<std::string>;

inline std::string ArcadeU8(const CString& text) { return text.ToUtf8(); }

// A number with no entry in texts gives an empty string, so a test fills in just the texts it
// checks.
class ArcadeTestTexts : public ArcadeTexts {
 public:
  std::map<int, CString> texts;
  CString Text(int n) override {
    auto it = texts.find(n);
    return it == texts.end() ? CString() : it->second;
  }
};

// The port, recording what the game asks of it. Pixels map to cells as a grid of 100 x 100
// (column x / 100, row y / 100); a negative x is outside the table. The projector's angles
// become pixels x = u x 1000, y = v x 1000.
class RecordingArcadePort : public ArcadePort {
 public:
  // The orders the game gives, one line each, in the order they came. Plain questions such as Now
  // or HeadCount leave no line, so a test can compare the whole list without counting them.
  ArcadeStrings journal;
  // Moves on only through Wait or when a test sets it.
  std::uint32_t now = 100000;
  int heads = 1;
  bool simulatorOpen = true;
  int fieldError = 0;
  float field[4] = {-0.5f, 0.2f, 0.5f, 1.4f};
  // The first pair answers as the request's aim, the second pair as its secondAim.
  float fieldAims[4] = {-0.2f, 0.15f, 0.2f, 0.15f};
  int aimError = 0;
  float aimAnswer[2] = {0.1f, 0.2f};
  // Aim and FieldOfView copy the request in before they write their answer, so these lists show
  // what the game sent and not what it got back.
  std::vector<AimRequest> aims;
  std::vector<FieldOfViewRequest> fields;
  int angleError = 0;
  double shooterHeight = 1.7;
  int clientWidth = 1024;
  std::string menuText;  // the menu file; empty: none
  std::unique_ptr<CTextTable> table;
  int targets = 3;
  std::vector<CString> guns{L"Over-under", L"Side-by-side"};
  int currentGun = 1;
  std::vector<CString> shortcuts{L"Trap", L"Skeet"};
  std::vector<CString> squadOrders{L"First", L""};
  ArcadeStatusValues status;
  ArcadeTestTexts texts;

  std::uint32_t Now() override { return now; }
  // Nothing sleeps: the wait is logged and the clock jumps. Wait(250) at 100000 logs "wait 250"
  // and leaves now at 100250, so loops that wait for a time to pass come to an end at once.
  void Wait(int ms) override {
    Log("wait " + std::to_string(ms));
    now += static_cast<std::uint32_t>(ms);
  }
  void StartTimer(unsigned id, int ms) override { Log("timer " + std::to_string(id) + " " + std::to_string(ms)); }
  void KillTimer(unsigned id) override { Log("kill " + std::to_string(id)); }
  ArcadeTexts& Texts() override { return texts; }
  CString RootText(int n) override { return n == 701 ? CString(L"(no name)") : CString(); }
  std::unique_ptr<CArcadeMenus> ReadMenus() override {
    Log("read menus");
    auto menus = std::make_unique<CArcadeMenus>();
    menus->ReadText(menuText);
    return menus;
  }
  // The table is built on first use and emptied on every call, so the caller starts from a blank
  // one. To look at the rows already filled in, use CurrentMenuTable, which clears nothing and is
  // null before the first call and after ClearMenuTable.
  CTextTable& MenuTable() override {
    if (!table) table = std::make_unique<CTextTable>(nullptr, L"", 0);
    table->Clear();
    return *table;
  }
  CTextTable* CurrentMenuTable() override { return table.get(); }
  void ClearMenuTable() override {
    Log("clear menu");
    table.reset();
  }
  // The column goes into the high 16 bits and the row into the low ones: the point (250, 130)
  // gives 2 x 65536 + 1 = 131073. A negative y counts as outside too. The check must come first,
  // since -50 / 100 is 0 in C++ and would pass for column 0.
  int MenuCellAt(ArcadePoint point) override {
    if (point.x < 0 || point.y < 0) return -1;
    return (point.x / 100) * 65536 + point.y / 100;
  }
  void ClearTextBlocks() override { Log("clear text blocks"); }
  void Repaint() override { Log("repaint"); }
  void ListenForClicks() override { Log("listen"); }
  // The point is written even when angleError is set, so a caller that ignores the result still
  // sees pixels. Rounding is to the nearest: u = 0.2504 gives x = 250.
  int AngleToScreen(ArcadePoint& out, double u, double v) override {
    out.x = static_cast<int>(std::lround(u * 1000));
    out.y = static_cast<int>(std::lround(v * 1000));
    return angleError;
  }
  void ProjectionLimits(double& left, double& right) override {
    left = -1.0;
    right = 1.4;
  }
  int ClientWidth() override { return clientWidth; }
  void* GuiFont() override { return this; }
  void ShowViewMessage(const CString& text, int seconds) override {
    Log("message " + ArcadeU8(text) + " " + std::to_string(seconds));
  }
  void ShowStatusLine(const CString& text) override { Log("status " + ArcadeU8(text)); }
  bool SimulatorOpen() override { return simulatorOpen; }
  int HeadCount() override { return heads; }
  // With fieldError set, the request keeps the values the caller put in; only the code reports the
  // failure. Aim differs: it writes its answer whatever aimError is.
  int FieldOfView(FieldOfViewRequest& request, int headCount) override {
    fields.push_back(request);
    if (fieldError == 0) {
      for (int i = 0; i < 4; ++i) request.field[i] = field[i];
      request.aim[0] = fieldAims[0];
      request.aim[1] = fieldAims[1];
      request.secondAim[0] = fieldAims[2];
      request.secondAim[1] = fieldAims[3];
    }
    return fieldError;
  }
  int Aim(AimRequest& request) override {
    aims.push_back(request);
    request.errorFirst = aimAnswer[0];
    request.errorSecond = aimAnswer[1];
    return aimError;
  }
  // Logged as "park", head first, then the position to two decimals: head 0 at (1.5, -2) gives
  // "park 0 1.50 -2.00". The flags are left out of the line.
  void SimTarget(float x, float y, int head, int flags) override {
    char text[80];
    std::snprintf(text, sizeof text, "park %d %.2f %.2f", head, x, y);
    Log(text);
  }
  void PlaySoundFile(const wchar_t* file, unsigned flags) override {
    Log("sound " + ArcadeU8(file) + " " + std::to_string(flags));
  }
  void RunArcadeTarget() override { Log("run arcade target"); }
  void LoadInstalledLayout(const CString& name, int flags) override {
    Log("load " + ArcadeU8(name) + " " + std::to_string(flags));
  }
  void PostFrameCommand(int id) override { Log("command " + std::to_string(id)); }
  void PostRoundTarget(int target, int round) override {
    Log("round target " + std::to_string(target) + " " + std::to_string(round));
  }
  void SelectTargetListEntry(int target) override { Log("select target " + std::to_string(target)); }
  CString LayoutDisplayName() override { return L"Olympic trap"; }
  double ShooterHeight() override { return shooterHeight; }
  int LayoutTargetCount() override { return targets; }
  CString LayoutTargetName(int n) override {
    CString name;
    name.Format(L"Target %d", n);
    return name;
  }
  int SquadOrderCount() override { return static_cast<int>(squadOrders.size()); }
  // An order outside the list throws from at(), which fails the test instead of passing an empty
  // name on.
  CString SquadOrderName(int order) override { return squadOrders.at(static_cast<size_t>(order)); }
  std::vector<CString> AvailableGuns(int& current) override {
    current = currentGun;
    return guns;
  }
  void SelectGun(int gun) override { Log("gun " + std::to_string(gun)); }
  std::vector<CString> ShortcutNames() override { return shortcuts; }
  CString ShortcutLayout(int index) override { return shortcuts.at(static_cast<size_t>(index)) + L"-layout"; }
  ArcadeStatusValues StatusValues(unsigned flags) override { return status; }

  void Log(const std::string& line) { journal.push_back(line); }
  // Compares whole lines, so "timer 1" does not match "timer 1 50". Lines already fetched by Take
  // are gone from here.
  bool Has(const std::string& line) const {
    for (const std::string& entry : journal) {
      if (entry == line) return true;
    }
    return false;
  }
  // The journal since the last call.
  ArcadeStrings Take() {
    // The swap leaves the journal empty, so the next Take returns only what was logged after this
    // one.
    ArcadeStrings out;
    out.swap(journal);
    return out;
  }
};
