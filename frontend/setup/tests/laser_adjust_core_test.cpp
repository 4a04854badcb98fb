// The laser adjustment dialogs' portable half on the fake engine (the aims) and a recording
// layout engine (the unit's serial, heads and laser reads): the list's rows, the refusal of
// another angle's position, the new position, nudges and held-button aims, the enabled states,
// the edits (refused numbers), deleting with the boxes' answers, saving (and failing to), and
// the anchor dialog on the shipped anchored layout.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "data/layout_services.h"
#include "data/world_definition.h"
#include "fake_layout_engine.h"
#include "graph_view_fixture.h"
#include "setup/anchor_points_core.h"
#include "setup/laser_adjust_core.h"

namespace {

using vk::testing::Entry;
using vk::testing::FakeLayoutEngine;
using vk::testing::ViewBench;

// The UTF-8 byte order mark. File puts it before the lines a test supplies, and the byte
// comparisons after a save expect it at the front again.
const char kLaserMark[] = "\xEF\xBB\xBF";

// Stands in for the dialog's controls. What the core sets is kept by control id or row number, and
// a test plays the user by changing items, chosen or leftDown and then calling the core's handler
// itself, because nothing here sends a notification.
class RecordingLaserWindow : public LaserAdjustWindow {
 public:
  std::map<int, CString> items;
  std::map<int, bool> shown, enabled;
  std::map<int, std::vector<std::pair<CString, int>>> lists;
  std::map<int, int> chosen;  // drop list -> data
  std::vector<LaserRow> rows;
  std::set<int> selected;
  std::vector<int> refusals, messages, focused;
  std::vector<std::pair<int, CString>> asked;
  // Answers to the yes/no questions, used up from the front.
  std::deque<bool> answers;
  bool leftDown = false;
  // What RunAdvanced returns: 2 is Windows' IDCANCEL and 1 is IDOK.
  int advanced = 2, advancedRuns = 0;

  // Most messages come back as "t" and their number, so an expected "t152" shows which message the
  // core chose. Message 130 needs its "!1" placeholder because the core puts the position's number
  // there, giving "Position 1".
  CString Text(int n) override {
    if (n == 130) return L"Position !1";
    if (n == 210) return L"Start position";
    return L"t" + CString(std::to_wstring(n).c_str());
  }
  // Joins the parts in a fixed order: message, offset, height, unit, side, surface and angle.
  // "131:1.50|1.60|50|150|152|0" is thus message 131 with offset 1.50, height 1.60, unit message
  // 50, side message 150, surface message 152 and angle 0.
  CString PointText(int n, const LaserPointItems& i) override {
    std::wstring s = std::to_wstring(n) + L":" + i.offset.GetString() + L"|" + i.height.GetString() + L"|" +
                     std::to_wstring(i.unitMessage) + L"|" + std::to_wstring(i.sideMessage) + L"|" +
                     std::to_wstring(i.surfaceMessage) + L"|" + std::to_wstring(i.angle);
    return CString(s.c_str());
  }
  CString GetItemText(int id) override { return items[id]; }
  void SetItemText(int id, const CString& t) override { items[id] = t; }
  void ShowItem(int id, bool on) override { shown[id] = on; }
  void EnableItem(int id, bool on) override { enabled[id] = on; }
  void FocusItem(int id) override { focused.push_back(id); }
  void FillDropList(int id, const std::vector<std::pair<CString, int>>& entries, int data) override {
    lists[id] = entries;
    chosen[id] = data;
  }
  void SelectDropData(int id, int data) override { chosen[id] = data; }
  int DropData(int id) override { return chosen.count(id) ? chosen[id] : -1; }
  void InsertRow(int row, const LaserRow& c) override { rows.insert(rows.begin() + row, c); }
  void SetRow(int row, const LaserRow& c) override { rows.at(static_cast<size_t>(row)) = c; }
  // Removing a row shifts the numbers of those after it, so the whole selection is dropped and the
  // core has to select again.
  void DeleteRow(int row) override {
    rows.erase(rows.begin() + row);
    selected.clear();
  }
  void ClearRows() override {
    rows.clear();
    selected.clear();
  }
  void SelectRow(int row, bool on) override {
    if (on)
      selected.insert(row);
    else
      selected.erase(row);
  }
  // The row is just noted. The test calls OnRefusedSelection later, which keeps the two steps
  // apart as a posted message would.
  void PostRefusal(int row) override { refusals.push_back(row); }
  void ShowMessage(int n) override { messages.push_back(n); }
  // With no answer queued the reply is No, so a question a test did not expect deletes nothing.
  bool AskYesNo(int n, const CString& item) override {
    asked.emplace_back(n, item);
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  bool LeftButtonDown() override { return leftDown; }
  int RunAdvanced() override {
    ++advancedRuns;
    return advanced;
  }
};

// A layout's ".custom" file whose writes fail from the nth on (a disk that fills up).
class FailingProfileFile : public MemoryProfileFile {
 public:
  // Writes that still succeed. With 1 the next write passes the check and leaves 0, and those
  // after it fail until a test sets the count again.
  int writesLeft = 1000;
  bool WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value) override {
    if (writesLeft-- <= 0) return false;
    return MemoryProfileFile::WriteString(section, key, value);
  }
};
// Keeps one file for each path, made at the first Open and returned by later ones, so a test can
// reach the file the layout writes to and limit its writes.
class FailingProfileStore : public ProfileFileStore {
 public:
  std::map<std::wstring, std::unique_ptr<FailingProfileFile>> files;
  ProfileFile& Open(const CString& path) override {
    auto& f = files[path.ToStdWString()];
    if (!f) f = std::make_unique<FailingProfileFile>();
    return *f;
  }
};

// The core works on the unit, the window and the layout by reference. It is declared last so that
// it is destroyed first, while they still exist; keep new members it uses above it.
struct LaserBench : ViewBench {
  FakeLayoutEngine unit;
  RecordingLaserWindow window;
  FailingProfileStore store;
  std::unique_ptr<CWorldDefinition> anchored;
  std::unique_ptr<LaserAdjustCore> core;

  // The tests' numbers rest on these values: a tilt of 0 decides which positions can be chosen,
  // 1.75 is the height of a new position, and 1234 is the serial after the dot in the keys, as in
  // "1.1234=".
  explicit LaserBench(int heads = 2) {
    app->TiltAngle = 0;
    app->ShooterHeight = 1.75f;
    unit.heads = heads;
    unit.serial = 1234;
  }
  CString FilePath() { return app->DataFilePath(L"velkora.hpa"); }
  void File(const std::string& lines) { platform.files.AddFile(FilePath(), std::string(kLaserMark) + lines); }
  std::string FileBytes() { return platform.files.Bytes(FilePath()); }
  // A test that needs saved positions has to call File first, since the list is filled here.
  LaserAdjustCore& Open(bool imperial = false) {
    core = std::make_unique<LaserAdjustCore>(*app, *view, unit, window, imperial);
    core->Open();
    return *core;
  }
  // Copies the layout from the source tree into the memory file system, so that Load finds it
  // under the installed path. The profile store is set before Load so that the custom settings are
  // read from the store the tests control.
  CWorldDefinition& Anchored() {
    std::ifstream in(std::string(VK_TEST_SOURCE_DIR) + "/../../content/Layouts4/sporting-anchors.wdf",
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const CString path = L"C:\\Program Files\\Velkora\\Layouts4\\sporting-anchors.wdf";
    platform.files.AddFolder(L"C:\\Program Files\\Velkora\\Layouts4");
    platform.files.AddFile(path, s.str());
    anchored = std::make_unique<CWorldDefinition>(*app);
    anchored->SetProfileFiles(store);
    EXPECT_EQ(anchored->Load(path, CWorldDefinition::kLoadCustom), 0);
    return *anchored;
  }
  // Loads the layout only if the test has not done so. A test can therefore call Anchored first,
  // write corrections into it and then open the dialog on them.
  LaserAnchorAdjustCore& OpenAnchors(int mode, const std::vector<AnchorEdit>* pending = nullptr) {
    if (!anchored) Anchored();
    auto c = std::make_unique<LaserAnchorAdjustCore>(*app, *view, unit, window, false, *anchored, mode, pending);
    // The reference is taken before the pointer moves into core, which knows only the base type;
    // the caller needs the anchor dialog's own methods.
    LaserAnchorAdjustCore& ref = *c;
    core = std::move(c);
    core->Open();
    return ref;
  }
  // Call this after the layout has opened its custom file. For a path not opened yet the map would
  // hold an empty pointer.
  FailingProfileFile& Custom() { return *store.files[anchored->GetCustomSettingsPath().ToStdWString()]; }
  // Decodes the aims recorded since the last ClearCalls, oldest first. Aiming one position on a
  // two-head unit adds two records, head 1 before head 2.
  std::vector<SimTargetRecord> Aims() {
    std::vector<SimTargetRecord> out;
    for (const auto& call : engine.CallsOf(Entry::VKSimTarget)) {
      SimTargetRecord r{};
      EXPECT_EQ(call.args.at(0).bytes.size(), sizeof r);
      std::memcpy(&r, call.args.at(0).bytes.data(), sizeof r);
      out.push_back(r);
    }
    return out;
  }
  // Counts calls to the unit by function name. Reading one position takes one call of each
  // function per head.
  size_t Reads(const char* name) { return unit.CallsOf(name).size(); }
};

CString Wide(const char* s) { return CString::FromUtf8(s); }

// The values of a line are offset, height, surface, tilt, two offsets for each head, a mark and
// the name. Surface 0 to 3 gives message 140 to 143. In inches 1.5 m is 1.5 / 0.0254 = 59.06,
// shown as 59.1 in the row and 59.06 in the edit.
TEST(LaserAdjustCore, RowsOfEverySurfaceBothSignsAndUnits) {
  struct Row {
    const char* line;
    bool imperial;
    int surfaceMessage;
    const char* text131;
  } rows[] = {
      {"1.1234=-1.5,1.6,0,0,0,0,0,0,*,Front left", false, 140, "131:1.50|1.60|50|150|152|0"},
      {"1.1234=1.5,1.6,0,0,0,0,0,0,*,Front right", false, 140, "131:1.50|1.60|50|151|152|0"},
      {"1.1234=-0.25,2,1,0,0,0,0,0,*,Further", false, 141, "131:0.25|2.00|50|150|153|0"},
      {"1.1234=0.25,2,1,0,0,0,0,0,*,Further", false, 141, "131:0.25|2.00|50|151|153|0"},
      {"1.1234=3,1.6,2,0,0,0,0,0,*,Left wall", false, 142, "131:3.00|1.60|50|153|152|0"},
      {"1.1234=3,1.6,3,0,0,0,0,0,*,Right wall", false, 143, "131:3.00|1.60|50|153|152|0"},
      {"1.1234=-1.5,1.6,0,0,0,0,0,0,*,Front left", true, 140, "131:59.1|63.0|70|150|152|0"},
      {"1.1234=3,1.6,3,0,0,0,0,0,*,Right wall", true, 143, "131:118.1|63.0|70|153|152|0"},
  };
  for (const Row& r : rows) {
    LaserBench b;
    // Lines end in two carriage returns and a line feed, the ending that the saved files in the
    // later tests have too.
    b.File(std::string(r.line) + "\r\r\n");
    b.Open(r.imperial);
    ASSERT_EQ(b.window.rows.size(), 1u) << r.line;
    const LaserRow& row = b.window.rows[0];
    EXPECT_EQ(row.surfaceMessage, r.surfaceMessage) << r.line;
    EXPECT_EQ(row.texts[1], Wide(r.text131)) << r.line;
    EXPECT_EQ(row.texts[0].Left(4), L"133:") << r.line;
    EXPECT_EQ(row.texts[2].Left(4), L"132:") << r.line;
    // The edits show the absolute offset; the direction list holds the sign.
    EXPECT_EQ(b.window.items[kLaserOffset], r.imperial ? (r.surfaceMessage == 143 ? L"118.11" : L"59.06")
                                                       : (r.surfaceMessage == 141   ? L"0.25"
                                                          : r.surfaceMessage >= 142 ? L"3.00"
                                                                                    : L"1.50"))
        << r.line;
    // The offset comes straight after the equals sign, so "=-" finds a negative offset and no
    // other minus.
    const bool negative = std::string(r.line).find("=-") != std::string::npos;
    // Surfaces 0 and 1 offer two directions with -1 and 1 as data. The side walls have a single
    // entry, so there is no sign to choose.
    if (r.surfaceMessage <= 141) {
      EXPECT_EQ(b.window.lists[kLaserDirection].size(), 2u);
      EXPECT_EQ(b.window.chosen[kLaserDirection], negative ? -1 : 1) << r.line;
    } else {
      ASSERT_EQ(b.window.lists[kLaserDirection].size(), 1u);
      EXPECT_EQ(b.window.lists[kLaserDirection][0].first, L"t110");
    }
    EXPECT_EQ(b.window.items[kLaserSurfaceText], r.surfaceMessage == 141 ? L"t153" : L"t152") << r.line;
    EXPECT_EQ(b.window.items[kLaserOffsetUnit], r.imperial ? L"t70" : L"") << r.line;
  }
}

// The app's tilt is 0 and row 1 has tilt 5. The refusal takes two steps: OnSelectionChanged posts
// the row and leaves the current one alone, then OnRefusedSelection shows message 160 and selects
// row 0 again.
TEST(LaserAdjustCore, AnotherAnglesPositionIsRefusedAndTheSelectionRestored) {
  LaserBench b;
  b.File(
      "1.1234=0,1.6,0,0,0,0,0,0,*,Level\r\r\n"
      "2.1234=0,1.6,0,5,0,0,0,0,*,Tilted\r\r\n"
      "3.1234=1,1.6,0,0,0,0,0,0,*,Level 2\r\r\n");
  LaserAdjustCore& core = b.Open();
  ASSERT_EQ(b.window.rows.size(), 3u);
  EXPECT_EQ(core.CurrentRow(), 0);
  EXPECT_EQ(b.window.selected, std::set<int>{0});
  // Opening has already aimed, so the count is taken here and later compared: no more while the
  // selection is refused or swallowed, two more once row 2 is taken.
  const size_t aims = b.Aims().size();
  core.OnSelectionChanged(1, 1);
  EXPECT_EQ(b.window.refusals, std::vector<int>{1});
  EXPECT_EQ(core.CurrentRow(), 0);
  b.window.SelectRow(1, true);
  core.OnRefusedSelection(1);
  EXPECT_EQ(b.window.messages, std::vector<int>{160});
  EXPECT_EQ(b.window.selected, std::set<int>{0});
  // The selection of the current row again is swallowed; the next one is taken.
  core.OnSelectionChanged(2, 1);
  EXPECT_EQ(core.CurrentRow(), 0);
  EXPECT_EQ(b.Aims().size(), aims);
  core.OnSelectionChanged(2, 1);
  EXPECT_EQ(core.CurrentRow(), 2);
  EXPECT_EQ(b.window.items[kLaserName], L"Level 2");
  EXPECT_EQ(b.Aims().size(), aims + 2);
}

// With nothing saved the dialog makes a position itself: straight ahead at offset 0, at the
// shooter's height, with the current tilt and the lowest number in its name.
TEST(LaserAdjustCore, AnEmptyFileOpensWithOneNewPosition) {
  LaserBench b;
  LaserAdjustCore& core = b.Open();
  ASSERT_EQ(core.Positions().GetCount(), 1);
  const CLaserPosition& p = *core.Positions().Get(0);
  EXPECT_EQ(p.name, L"Position 1");
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_FLOAT_EQ(p.y, 1.75f);
  EXPECT_EQ(p.tilt, 0);
  // Both heads' data read: base position, directions and the table's offsets.
  EXPECT_EQ(b.Reads("GetLaserPositionEx"), 2u);
  EXPECT_EQ(b.Reads("GetLaserAdjust"), 2u);
  // The first index is the head counted from 0, the second the axis, so this is head 2's first
  // axis. The numbers are the fake unit's own.
  EXPECT_EQ(p.baseServo[1][0], 200);
  EXPECT_EQ(p.offsets[1][1], 9.0f);
  EXPECT_EQ(b.window.selected, std::set<int>{0});
  EXPECT_EQ(b.window.items[kLaserHeight], L"1.75");
  // Opened at a tilt of 12 degrees the first position of tilt 0 is not taken: a new one is.
  LaserBench tilted;
  // The fraction is cut off, not rounded: 12.7 becomes tilt 12. The saved position stays in the
  // list, which is why the new one is number 2.
  tilted.app->TiltAngle = 12.7f;
  tilted.File("1.1234=0,1.6,0,0,0,0,0,0,*,Level\r\r\n");
  LaserAdjustCore& t = tilted.Open();
  ASSERT_EQ(t.Positions().GetCount(), 2);
  EXPECT_EQ(t.Current()->name, L"Position 2");
  EXPECT_EQ(t.Current()->tilt, 12);
}

// Button 1018 moves head 2 by five steps of its first direction. A step is a pair, since moving in
// one direction can change both axes, so each offset grows by five times its part of the step.
TEST(LaserAdjustCore, TheLargeRightArrowOfHead2NudgesAndAimsWhileHeld) {
  LaserBench b;
  b.File("1.1234=0,1.6,0,0,1,2,3,4,*,P\r\r\n");
  LaserAdjustCore& core = b.Open();
  CLaserPosition& p = *core.Current();
  // Copies, because p is the live position and the commands below change it.
  const float before[2] = {p.offsets[1][0], p.offsets[1][1]};
  const float step[2] = {p.steps[1][0][0], p.steps[1][0][1]};
  b.engine.ClearCalls();
  // While the button is held the aims carry laser mode 2 and flags 0x101; after release they carry
  // mode 1 and flags 0x103.
  b.window.leftDown = true;
  ASSERT_TRUE(core.OnCommand(1018));
  EXPECT_FLOAT_EQ(p.offsets[1][0], before[0] + 5 * step[0]);
  EXPECT_FLOAT_EQ(p.offsets[1][1], before[1] + 5 * step[1]);
  std::vector<SimTargetRecord> aims = b.Aims();
  ASSERT_EQ(aims.size(), 2u);
  for (int h = 0; h < 2; ++h) {
    EXPECT_EQ(aims[h].head, h + 1);
    EXPECT_EQ(aims[h].laserMode, 2);
    EXPECT_EQ(aims[h].flags, 0x101);
    EXPECT_EQ(aims[h].options, 0);
    // The point sent to a head is its base position from the unit plus the offset adjusted here.
    EXPECT_FLOAT_EQ(aims[h].x, p.baseServo[h][0] + p.offsets[h][0]);
    EXPECT_FLOAT_EQ(aims[h].y, p.baseServo[h][1] + p.offsets[h][1]);
  }
  // A repeat of the held button nudges again; after release the aims are the normal ones.
  core.OnCommand(1018);
  EXPECT_FLOAT_EQ(p.offsets[1][0], before[0] + 10 * step[0]);
  b.window.leftDown = false;
  core.OnCommand(1018);
  aims = b.Aims();
  // Three commands with two heads each make six aims, so 4 and 5 are those sent after the release.
  ASSERT_EQ(aims.size(), 6u);
  EXPECT_EQ(aims[4].laserMode, 1);
  EXPECT_EQ(aims[5].flags, 0x103);
  // Mode 2 (aim both, 1576) is never the held state even with the button down.
  b.window.leftDown = true;
  core.OnCommand(kLaserAimBoth);
  EXPECT_EQ(b.Aims().back().laserMode, 1);
  // Every arrow's step, head and glyph.
  struct Arrow {
    int id, head, a, b;
    wchar_t glyph;
  } arrows[] = {{1004, 1, 0, 5, 0xF1}, {1003, 1, 0, 1, 0xE9}, {1009, 1, -5, 0, 0xEF}, {1005, 1, -1, 0, 0xE7},
                {1006, 1, 1, 0, 0xE8}, {1010, 1, 5, 0, 0xF0}, {1007, 1, 0, -1, 0xEA}, {1008, 1, 0, -5, 0xF2},
                {1012, 2, 0, 5, 0xF1}, {1011, 2, 0, 1, 0xE9}, {1017, 2, -5, 0, 0xEF}, {1013, 2, -1, 0, 0xE7},
                {1014, 2, 1, 0, 0xE8}, {1018, 2, 5, 0, 0xF0}, {1015, 2, 0, -1, 0xEA}, {1016, 2, 0, -5, 0xF2}};
  ASSERT_EQ(LaserArrows().size(), 16u);
  for (const Arrow& a : arrows) {
    // Looked up by id, so the order of the core's table does not matter.
    const LaserArrow* found = nullptr;
    for (const LaserArrow& l : LaserArrows())
      if (l.id == a.id) found = &l;
    ASSERT_NE(found, nullptr) << a.id;
    EXPECT_EQ(found->head, a.head) << a.id;
    EXPECT_EQ(found->a, a.a) << a.id;
    EXPECT_EQ(found->b, a.b) << a.id;
    EXPECT_EQ(found->glyph, a.glyph) << a.id;
    // The large arrows are those that move five steps, in either direction of either axis.
    EXPECT_EQ(found->large, a.a == 5 || a.a == -5 || a.b == 5 || a.b == -5) << a.id;
  }
}

// Both heads are nudged, then the centre button of head 1 is pressed. It has to restore head 1's
// offsets as they were at opening and leave head 2 alone.
TEST(LaserAdjustCore, TheCentreButtonPutsTheHeadsOpeningOffsetsBack) {
  LaserBench b;
  b.File("1.1234=0,1.6,0,0,1,2,3,4,*,P\r\r\n");
  LaserAdjustCore& core = b.Open();
  CLaserPosition& p = *core.Current();
  const float centre[2] = {p.offsets[0][0], p.offsets[0][1]};
  core.OnCommand(1004);
  core.OnCommand(1012);
  EXPECT_NE(p.offsets[0][1], centre[1]);
  core.OnCommand(kLaserCentre1);
  EXPECT_EQ(p.offsets[0][0], centre[0]);
  EXPECT_EQ(p.offsets[0][1], centre[1]);
  EXPECT_NE(p.offsets[1][1], 4.0f);  // head 2 keeps its nudge
}

// The second head's controls are hidden, but their group stays to frame the text shown instead.
TEST(LaserAdjustCore, AOneHeadUnitAimsHead1OnlyAndShowsText1510) {
  LaserBench b(1);
  LaserAdjustCore& core = b.Open();
  for (int id : LaserHeadControls(2)) EXPECT_FALSE(b.window.shown[id]) << id;
  EXPECT_TRUE(b.window.shown[kLaserHead2Group]);
  EXPECT_TRUE(b.window.shown[kLaserOneHeadText]);
  EXPECT_TRUE(b.window.enabled[kLaserOneHeadText]);
  b.engine.ClearCalls();
  // An arrow of head 2 and a direct aim of head 2 give a single aim between them, and that one
  // goes to head 1.
  core.OnCommand(1018);
  core.AimHead(2, 2);
  const std::vector<SimTargetRecord> aims = b.Aims();
  ASSERT_EQ(aims.size(), 1u);
  EXPECT_EQ(aims[0].head, 1);
  // Only head 1 read from the unit.
  EXPECT_EQ(b.Reads("GetLaserPositionEx"), 1u);
}

// Id 1 is the OK button. Without a name neither OK nor Apply can be used, and typing one brings
// them back.
TEST(LaserAdjustCore, EnabledStatesFollowTheNameAndThePositions) {
  LaserBench b;
  b.File("1.1234=0,1.6,0,0,0,0,0,0,*,P\r\r\n");
  LaserAdjustCore& core = b.Open();
  EXPECT_TRUE(b.window.enabled[1]);
  EXPECT_TRUE(b.window.enabled[kLaserApply]);
  EXPECT_TRUE(b.window.enabled[kLaserDeleteAll]);
  EXPECT_TRUE(b.window.shown[kLaserPositionGroup]);
  EXPECT_FALSE(b.window.shown[kLaserOneHeadText]);
  // Changing the stored text notifies nobody, so OnNameChanged has to be called after it.
  b.window.items[kLaserName] = L"";
  core.OnNameChanged();
  EXPECT_FALSE(b.window.enabled[1]);
  EXPECT_FALSE(b.window.enabled[kLaserApply]);
  b.window.items[kLaserName] = L"Q";
  core.OnNameChanged();
  EXPECT_TRUE(b.window.enabled[1]);
}

TEST(LaserAdjustCore, DeleteAndDeleteAllAskFirst) {
  LaserBench b;
  b.File("1.1234=0,1.6,0,0,0,0,0,0,*,First\r\r\n2.1234=1,1.6,0,0,0,0,0,0,*,Second\r\r\n");
  LaserAdjustCore& core = b.Open();
  // Refused first, then accepted: the question is message 162 with the position's name, and No
  // leaves both positions in place.
  b.window.answers = {false};
  core.OnCommand(kLaserDelete);
  EXPECT_EQ(b.window.asked.back(), std::make_pair(162, CString(L"First")));
  EXPECT_EQ(core.Positions().GetCount(), 2);
  b.window.answers = {true};
  core.OnCommand(kLaserDelete);
  EXPECT_EQ(core.Positions().GetCount(), 1);
  EXPECT_EQ(b.window.rows.size(), 1u);
  EXPECT_EQ(b.window.rows[0].name, L"Second");
  // No neighbour is chosen after a deletion. With no current position the position's group is
  // hidden and aiming is disabled, while Delete all stays enabled for the row that is left.
  EXPECT_EQ(core.Current(), nullptr);
  EXPECT_FALSE(b.window.shown[kLaserPositionGroup]);
  EXPECT_FALSE(b.window.enabled[kLaserAimBoth]);
  EXPECT_TRUE(b.window.enabled[kLaserDeleteAll]);
  b.window.answers = {false};
  core.OnCommand(kLaserDeleteAll);
  EXPECT_EQ(b.window.asked.back().first, 163);
  EXPECT_EQ(core.Positions().GetCount(), 1);
  b.window.answers = {true};
  core.OnCommand(kLaserDeleteAll);
  EXPECT_EQ(core.Positions().GetCount(), 0);
  EXPECT_TRUE(b.window.rows.empty());
  EXPECT_FALSE(b.window.enabled[kLaserDeleteAll]);
  EXPECT_TRUE(b.window.enabled[kLaserNew]);
  EXPECT_TRUE(b.window.enabled[1]);  // OK saves the empty list
  EXPECT_FALSE(b.window.enabled[kLaserApply]);
  // New after deleting everything makes position 1 again, current and selected.
  core.OnCommand(kLaserNew);
  EXPECT_EQ(core.Current()->name, L"Position 1");
  EXPECT_EQ(b.window.selected, std::set<int>{0});
  // The height is the shooter's 1.75, and the offsets 7, -3, 4 and 9 read from the fake unit are
  // saved as 7000, -3000, 4000 and 9000.
  EXPECT_TRUE(core.Ok());
  // Offsets kept as distances once edited here, written in thousandths.
  EXPECT_EQ(b.FileBytes(), std::string(kLaserMark) + "1.1234=0,1.75,0,0,7000,-3000,4000,9000,m,Position 1\r\r\n");
}

// The edit holds the distance and the direction list its sign, so 1.25 with -1 is stored as -1.25.
// Inches are turned into metres: 10 x 0.0254 = 0.254 and 60 x 0.0254 = 1.524. The whole text must
// be a number, so "1x" is refused like "abc", and the empty height too.
TEST(LaserAdjustCore, StoreEditsTakesSignUnitsAndRefusesNonNumbers) {
  struct Case {
    bool imperial;
    const wchar_t* offset;
    int direction;
    const wchar_t* height;
    int surface;
    int result;
    float x, y;
    int focus;
  } cases[] = {
      {false, L"1.25", -1, L"1.5", 0, 0, -1.25f, 1.5f, 0},
      {false, L"1.25", 1, L"1.5", 1, 0, 1.25f, 1.5f, 0},
      {true, L"10", -1, L"60", 0, 0, -0.254f, 1.524f, 0},
      {false, L"abc", 1, L"1.5", 0, LaserAdjustCore::kRefuseEdit, 0, 1.6f, kLaserOffset},
      {false, L"1", 1, L"", 0, LaserAdjustCore::kRefuseEdit, 0, 1.6f, kLaserHeight},
      {false, L"1x", 1, L"1.5", 0, LaserAdjustCore::kRefuseEdit, 0, 1.6f, kLaserOffset},
  };
  for (const Case& c : cases) {
    LaserBench b;
    b.File("1.1234=0,1.6,0,0,0,0,0,0,*,P\r\r\n");
    LaserAdjustCore& core = b.Open(c.imperial);
    const size_t reads = b.Reads("GetLaserPositionEx");
    b.window.items[kLaserName] = L"Renamed";
    b.window.items[kLaserOffset] = c.offset;
    b.window.items[kLaserHeight] = c.height;
    b.window.chosen[kLaserDirection] = c.direction;
    b.window.chosen[kLaserSurface] = c.surface;
    // True means that the command was handled, and it is returned for refused edits as well.
    // Whether they were stored shows in the position itself.
    EXPECT_EQ(core.OnCommand(kLaserApply), true);
    const CLaserPosition& p = *core.Current();
    EXPECT_FLOAT_EQ(p.x, c.x) << c.offset;
    EXPECT_FLOAT_EQ(p.y, c.y) << c.offset;
    if (c.result == 0) {
      EXPECT_EQ(p.name, L"Renamed");
      EXPECT_EQ(p.kind, c.surface);
      EXPECT_EQ(p.offsetKind, 1);
      // A moved position needs a new base position from the unit, one read for each of the two
      // heads.
      EXPECT_EQ(b.Reads("GetLaserPositionEx"), reads + 2) << c.offset;
      EXPECT_EQ(b.window.rows[0].name, L"Renamed");
      EXPECT_TRUE(b.window.focused.empty());
    } else {
      // A refusal changes nothing: the new name is not taken although it was valid, the unit is
      // not read, and the focus goes to the edit that was refused.
      EXPECT_EQ(p.name, L"P");
      EXPECT_EQ(b.Reads("GetLaserPositionEx"), reads);
      EXPECT_EQ(b.window.focused, std::vector<int>{c.focus});
      // OK refuses too and the dialog stays open.
      EXPECT_FALSE(core.Ok());
    }
  }
}

// Without the unit's answer there is no new base position to aim from, so the error is passed on
// with the place it came from and both heads stay where they are.
TEST(LaserAdjustCore, AFailedReadIsReportedAndNotAimed) {
  LaserBench b;
  b.File("1.1234=0,1.6,0,0,0,0,0,0,*,P\r\r\n");
  LaserAdjustCore& core = b.Open();
  b.window.items[kLaserOffset] = L"2";
  b.window.chosen[kLaserDirection] = 1;
  b.unit.errors["GetLaserPositionEx"] = {41};
  // Opening has aimed already; those calls must not count below.
  b.engine.ClearCalls();
  core.OnCommand(kLaserApply);
  ASSERT_EQ(b.unit.reported.size(), 1u);
  EXPECT_EQ(b.unit.reported[0].first, 41);
  EXPECT_EQ(b.unit.reported[0].second, L"CLaserAdjustDlg - SavePosition");
  EXPECT_TRUE(b.Aims().empty());
}

// The file also holds a position of the unit with serial 99. Saving rewrites this unit's lines and
// has to keep the other's byte for byte.
TEST(LaserAdjustCore, OkSavesAndAFailedSaveKeepsTheDialogOpen) {
  LaserBench b;
  const std::string other = "1.99=0,1.6,0,0,5,5,5,5,*,Another unit\r\r\n";
  b.File(other + "1.1234=0,1.6,0,0,0,0,0,0,*,Mine\r\r\n");
  LaserAdjustCore& core = b.Open();
  core.OnCommand(1003);
  // Just the replacing of the file fails, with error 5; the operations before it succeed. The old
  // contents must therefore still be there after the failed save.
  b.platform.files.fault = [](vk::testing::MemoryFileSystem::Op op, const CString&) {
    return op == vk::testing::MemoryFileSystem::Op::Replace ? 5 : 0;
  };
  const std::string before = b.FileBytes();
  EXPECT_FALSE(core.Ok());
  EXPECT_EQ(b.FileBytes(), before);
  EXPECT_EQ(b.platform.saveFailures.size(), 1u);
  // VKSimStop has been called once by now, even though the save failed and the dialog stays open.
  EXPECT_EQ(b.engine.CallsOf(Entry::VKSimStop).size(), 1u);
  b.platform.files.fault = nullptr;
  EXPECT_TRUE(core.Ok());
  const std::string bytes = b.FileBytes();
  // The 3 is the length of the byte order mark, so this compares the mark and the other unit's
  // line.
  EXPECT_EQ(bytes.substr(0, 3 + other.size()), std::string(kLaserMark) + other);
  // Head 1 up by one step of its y direction (0.1, 1).
  EXPECT_NE(bytes.find("1.1234=0,1.6,0,0,100,1000,0,0,m,Mine\r\r\n"), std::string::npos) << bytes;
}

// ---- the anchor dialog ----

TEST(LaserAnchorAdjustCore, ThreeAnchorsWithoutCorrectionsOpenOnTheFirst) {
  // Mode 1 is the variant that lists the layout's anchors; mode 0, tested further down, has the
  // single start position.
  LaserBench b;
  LaserAnchorAdjustCore& core = b.OpenAnchors(1);
  EXPECT_EQ(core.CaptionMessage(), 3);
  EXPECT_STREQ(core.HelpPage(), L"LaserAdjustAnchors");
  ASSERT_EQ(core.Positions().GetCount(), 3);
  // This dialog uses the direction list to choose the anchor, and the data of an entry is the
  // anchor's index.
  ASSERT_EQ(b.window.lists[kLaserDirection].size(), 3u);
  EXPECT_EQ(b.window.lists[kLaserDirection][0].first, L"Left corner");
  EXPECT_EQ(b.window.lists[kLaserDirection][2].second, 2);
  EXPECT_EQ(core.CurrentAnchor(), 0);
  EXPECT_EQ(core.Current(), core.Positions().Get(0));
  for (int i = 0; i < 3; ++i) {
    // No saved correction: offsets read in full from the engine's table (head data read in full).
    EXPECT_EQ(core.Positions().Get(i)->offsets[0][0], 7.0f);
    EXPECT_EQ(core.Positions().Get(i)->offsets[1][1], 9.0f);
  }
  // Three anchors with two heads each make six reads of either kind. All anchors are read at
  // opening, not when they are chosen.
  EXPECT_EQ(b.Reads("GetLaserPositionEx"), 6u);
  EXPECT_EQ(b.Reads("GetLaserAdjust"), 6u);
  const CAnchorPoint* first = b.anchored->GetAnchorPoint(0);
  EXPECT_EQ(b.window.items[kLaserName], L"t" + CString(std::to_wstring(140 + first->wall).c_str()));
  const double half = b.app->GetUsableWallHalfWidth(false);
  // The layout keeps an anchor's position as a share of the usable wall's half width, so it is
  // multiplied by that to get the offset.
  LaserPointItems items = core.ItemsOf(first->wall, first->position * half, 2.2, 0);
  EXPECT_EQ(b.window.items[kLaserAnchorText1], b.window.PointText(131, items));
  EXPECT_EQ(b.window.items[kLaserAnchorText2], b.window.PointText(132, items));
  EXPECT_FALSE(b.window.shown[kLaserAnchorName]);
  // One aim per head: opening aims at the current anchor, not at all three.
  EXPECT_EQ(b.Aims().size(), 2u);
  // Choosing the third anchor aims at it.
  b.window.chosen[kLaserDirection] = 2;
  int close = 0;
  EXPECT_TRUE(core.OnAnchorCommand(kLaserDirection, close));
  EXPECT_EQ(core.CurrentAnchor(), 2);
  EXPECT_EQ(b.Aims().size(), 4u);
  EXPECT_EQ(close, 0);
}

TEST(LaserAnchorAdjustCore, ASavedCorrectionIsUsedOnlyWithFourValues) {
  LaserBench b;
  // The corrections must be in the layout before the dialog opens, because they are read then.
  // Their key is the anchor's index and the unit's serial.
  CWorldDefinition& layout = b.Anchored();
  layout.WriteSettingText(nullptr, L"HeadAdjustment_0.1234", L"1,2,3");
  // The values are head 1's two offsets followed by head 2's.
  layout.WriteSettingText(nullptr, L"HeadAdjustment_1.1234", L"1.5,-2,0.25,4");
  LaserAnchorAdjustCore& core = b.OpenAnchors(1);
  const CLaserPosition& short0 = *core.Positions().Get(0);
  EXPECT_EQ(short0.offsets[0][0], 7.0f);  // read from the engine as if nothing was saved
  const CLaserPosition& kept = *core.Positions().Get(1);
  EXPECT_EQ(kept.offsets[0][0], 1.5f);
  EXPECT_EQ(kept.offsets[0][1], -2.0f);
  EXPECT_EQ(kept.offsets[1][0], 0.25f);
  // A correction holds offsets alone, so the base position still comes from the unit. That is why
  // anchor 1 adds to the position reads but not to the adjustment reads.
  EXPECT_EQ(kept.baseServo[1][1], -60);
  // Anchors 0 and 2 read in full, anchor 1 only each head's laser position.
  EXPECT_EQ(b.Reads("GetLaserAdjust"), 4u);
  EXPECT_EQ(b.Reads("GetLaserPositionEx"), 6u);
}

TEST(LaserAnchorAdjustCore, PendingEditsOfTheAnchorDialogAreShown) {
  LaserBench b;
  std::vector<AnchorEdit> pending(1);
  pending[0].index = 1;
  // Flag 1 marks the position as changed and flag 2 the height. A value whose flag is not set is
  // taken from the layout.
  pending[0].flags = 1 | 2;
  pending[0].position = -0.75;
  pending[0].height = 2.5;
  LaserAnchorAdjustCore& core = b.OpenAnchors(2, &pending);
  b.window.chosen[kLaserDirection] = 1;
  int close = 0;
  core.OnAnchorCommand(kLaserDirection, close);
  double offset = 0, height = 0;
  int wall = 0;
  core.AnchorPoint(1, offset, height, wall);
  // A pending position is used as the offset itself, without the half width. The text shows it as
  // 0.75, with the sign in side message 150.
  EXPECT_DOUBLE_EQ(offset, -0.75);
  EXPECT_DOUBLE_EQ(height, 2.5);
  EXPECT_EQ(b.window.items[kLaserAnchorText1], L"131:0.75|2.50|50|150|152|0");
  // Only the height pending: the layout's position, and a non-extended anchor's shooter height.
  pending[0].flags = 2;
  // The change is seen without opening again: the core reads the caller's list through the
  // pointer, so the list must outlive its use.
  core.AnchorPoint(1, offset, height, wall);
  EXPECT_DOUBLE_EQ(offset, 0);
  EXPECT_DOUBLE_EQ(height, 2.5);
  pending[0].flags = 0;
  core.AnchorPoint(1, offset, height, wall);
  // With nothing pending an extended anchor has its own height, and one that is not extended takes
  // the shooter's 1.75.
  EXPECT_FLOAT_EQ(static_cast<float>(height), b.anchored->GetAnchorPoint(1)->extended ? 2.0f : 1.75f);
}

// The nudge adds (0.1, 1) to the first anchor's head 1, so 7 and -3 become 7.1 and -2. The other
// anchors are written too, with the offsets read at opening. Unlike the positions file, these
// values are not in thousandths.
TEST(LaserAnchorAdjustCore, OkWritesEachAnchorsCorrection) {
  LaserBench b;
  LaserAnchorAdjustCore& core = b.OpenAnchors(1);
  core.OnCommand(1003);  // head 1 up: + one y step
  EXPECT_TRUE(core.Ok());
  CWorldDefinition& layout = *b.anchored;
  for (int i = 0; i < 3; ++i) {
    CString key;
    key.Format(L"HeadAdjustment_%d.1234", i);
    EXPECT_EQ(b.Custom().ReadString(L"VelkoraSystem", key, L"<none>"), i == 0 ? L"7.1,-2,4,9" : L"7,-3,4,9") << i;
    // Loading into a fresh position checks that the written text is accepted again, not just that
    // it looks right.
    CLaserPosition back(*b.app);
    EXPECT_EQ(layout.LoadHeadAdjustment(i, 1234, back, 0), 0);
    EXPECT_FLOAT_EQ(back.offsets[0][1], i == 0 ? -2.0f : -3.0f);
  }
  EXPECT_EQ(b.engine.CallsOf(Entry::VKSimStop).size(), 1u);
}

// Two anchors are left unwritten but the message appears once. Nothing is lost by the failure: the
// next OK writes all the corrections, down to the last anchor's.
TEST(LaserAnchorAdjustCore, AFailedWriteIsReportedOnceAndKeepsItOpen) {
  LaserBench b;
  LaserAnchorAdjustCore& core = b.OpenAnchors(1);
  b.Custom().writesLeft = 1;  // the first anchor written, the others not
  EXPECT_FALSE(core.Ok());
  EXPECT_EQ(b.window.messages, std::vector<int>{kLaserAnchorSaveFailedMessage});
  b.Custom().writesLeft = 1000;
  EXPECT_TRUE(core.Ok());
  EXPECT_EQ(b.Custom().ReadString(L"VelkoraSystem", L"HeadAdjustment_2.1234", L"<none>"), L"7,-3,4,9");
}

// This variant ignores the anchors and works on the positions file. The name comes from message
// 210, and an offset of 0 gets side message 151, the one for positive offsets.
TEST(LaserAnchorAdjustCore, BasicVariantWithAnEmptyFileMakesTheStartPosition) {
  LaserBench b;
  LaserAnchorAdjustCore& core = b.OpenAnchors(0);
  EXPECT_EQ(core.CaptionMessage(), 2);
  EXPECT_STREQ(core.HelpPage(), L"LaserAdjustBasic");
  ASSERT_EQ(core.Positions().GetCount(), 1);
  const CLaserPosition& p = *core.Current();
  EXPECT_EQ(p.name, L"Start position");
  EXPECT_FLOAT_EQ(p.y, 1.75f);
  EXPECT_EQ(p.kind, 0);
  EXPECT_EQ(b.window.items[kLaserAnchorName], L"Start position");
  EXPECT_TRUE(b.window.shown[kLaserAnchorName]);
  EXPECT_FALSE(b.window.shown[kLaserDirection]);
  EXPECT_FALSE(b.window.enabled[kLaserDirection]);
  EXPECT_EQ(b.window.items[kLaserAnchorLabel], L"t205");
  EXPECT_EQ(b.window.items[kLaserAnchorGroup], L"t206");
  EXPECT_EQ(b.window.items[kLaserAnchorIntro], L"t208");
  EXPECT_EQ(b.window.items[kLaserAnchorText1], L"131:0.00|1.75|50|151|152|0");
  // Reset clears the correction and reads both heads' positions again; OK saves to the file.
  core.OnCommand(1003);
  int close = 0;
  core.OnAnchorCommand(kLaserAnchorReset, close);
  // Reset sets the offsets to zero instead of reading the unit's table again, so the saved line
  // ends in four zeros and keeps the "*" mark.
  EXPECT_EQ(core.Current()->offsets[0][1], 0.0f);
  EXPECT_EQ(core.Current()->baseServo[0][0], 100);
  EXPECT_TRUE(core.Ok());
  EXPECT_EQ(b.FileBytes(), std::string(kLaserMark) + "1.1234=0,1.75,0,0,0,0,0,0,*,Start position\r\r\n");
}

TEST(LaserAnchorAdjustCore, TheAdvancedDialogEndsThisOneOnlyWithOk) {
  LaserBench b;
  LaserAnchorAdjustCore& core = b.OpenAnchors(1);
  // Starts at -1 so that the first check proves the command has set it.
  int close = -1;
  b.window.advanced = 2;
  EXPECT_TRUE(core.OnAnchorCommand(kLaserAnchorAdvanced, close));
  EXPECT_EQ(close, 0);
  b.window.advanced = 1;
  core.OnAnchorCommand(kLaserAnchorAdvanced, close);
  EXPECT_EQ(close, 1);
  EXPECT_EQ(b.window.advancedRuns, 2);
}

}  // namespace
