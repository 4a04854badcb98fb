// The choke and clay editors' logic: conversions both ways, the checks and their order, which
// records may go, the guard of chokes in use, and the clay editor's question 160.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "data/equipment_edit_core.h"
#include "data/user_details.h"
#include "memory_platform.h"

namespace vk::testing {
namespace {

// Fills the lists straight in memory, so no equipment file exists until an editor writes one. The
// defaults give one choke and one clay beyond the standard ones that may not be deleted (7 and 5).
// The reference app must be declared after started: members are initialised in declaration order,
// and it binds to what started.app points at.
struct EquipmentFixture {
  StartedApp started;
  CAppData& app;
  explicit EquipmentFixture(int chokes = 8, int clays = 6) : app(*started.app) {
    for (int i = 0; i < chokes; ++i) {
      auto choke = std::make_unique<ChokeRecord>();
      choke->name.Format(L"Choke %d", i + 1);
      choke->distance1 = 18.288;  // 20 yards
      choke->pattern1 = 0.762;    // 30 inches
      // No whole number of yards: 32 / 0.9144 is 34.996, which is shown as 35.00.
      choke->distance2 = 32;
      choke->pattern2 = 1.1;
      // Keys are the position plus one. Guns refer to a choke by key while the editor works by
      // position, so the two differ by one.
      choke->key = i + 1;
      app.chokes.push_back(std::move(choke));
    }
    for (int i = 0; i < clays; ++i) {
      auto clay = std::make_unique<ClayRecord>();
      clay->name.Format(L"Clay %d", i + 1);
      app.clays.push_back(std::move(clay));
    }
  }
  std::string EquipmentFile() { return started.platform.files.Bytes(app.equipmentFile); }
  bool Written() { return started.platform.files.HasFile(app.equipmentFile); }
};

TEST(ChokeEditCore, ShowsAndStoresInYardsAndInches) {
  EquipmentFixture f;
  ChokeEditCore imperial(f.app, true);
  ChokeForm form = imperial.Show(1);
  EXPECT_EQ(U8(form.name), "Choke 2");
  EXPECT_EQ(U8(form.distance1), "20.00");
  EXPECT_EQ(U8(form.pattern1), "30.00");
  EXPECT_EQ(U8(form.distance2), "35.00");
  EXPECT_EQ(U8(form.pattern2), "43.31");
  form.pattern2 = L"1";
  ChokeRecord stored;
  imperial.Store(form, stored);
  EXPECT_NEAR(stored.pattern2, 0.0254, 1e-12);
  // Store works from the shown text: 35.00 yards times 0.9144 is 32.004, so an untouched field can
  // come back 4 mm away from the record's 32.
  EXPECT_NEAR(stored.distance2, 32.004, 1e-9);
  ChokeEditCore metric(f.app, false);
  EXPECT_EQ(U8(metric.Show(1).distance1), "18.29");
}

// Each case names the first field refused by its control and label. The ranges are checked before
// the order of the two points, and an order failure carries the control of distance 2 and no
// label.
TEST(ChokeEditCore, ChecksNameTheFirstInvalidFieldAndThePointsMustRiseTogether) {
  EquipmentFixture f;
  struct Case {
    const char* what;
    bool imperial;
    ChokeForm form;
    EquipmentCheck::Kind kind;
    int control;
    unsigned label;
  };
  // Distances are cut to whole numbers for their range, so 50.9 counts as 50. Pattern limits
  // depend on the measures: 2.1 is too much in metres and too little in inches, where 30 passes.
  // For the order, distance and pattern must change in the same direction: 20 to 35 with 0.8 to
  // 1.2 passes, and so does the reverse, but 0.8 to 0.7 or an equal pair does not.
  const Case cases[] = {
      {"valid", false, {L"x", L"20", L"0.8", L"35", L"1.2"}, EquipmentCheck::kValid, 0, 0},
      {"falling together", false, {L"x", L"35", L"1.2", L"20", L"0.8"}, EquipmentCheck::kValid, 0, 0},
      {"distance 1 of 4", false, {L"x", L"4", L"0", L"60", L"0"}, EquipmentCheck::kIntRange, 1069, 131},
      {"pattern 1 of 2.1 m", false, {L"x", L"20", L"2.1", L"60", L"0"}, EquipmentCheck::kRealRange, 1070, 132},
      {"pattern 1 of 2.1 in", true, {L"x", L"20", L"2.1", L"35", L"40"}, EquipmentCheck::kRealRange, 1070, 132},
      {"distance 2 of 51", false, {L"x", L"20", L"0.8", L"51", L"0"}, EquipmentCheck::kIntRange, 1071, 133},
      {"distance 2 of 50.9 passes as 50", false, {L"x", L"20", L"0.8", L"50.9", L"1.2"}, EquipmentCheck::kValid, 0, 0},
      {"pattern 2 of 81 in", true, {L"x", L"20", L"30", L"35", L"81"}, EquipmentCheck::kRealRange, 1072, 134},
      {"equal distances", false, {L"x", L"20", L"0.8", L"20", L"1.2"}, EquipmentCheck::kOrder, 1071, 0},
      {"pattern shrinks", false, {L"x", L"20", L"0.8", L"35", L"0.7"}, EquipmentCheck::kOrder, 1071, 0},
      {"equal patterns", true, {L"x", L"20", L"30", L"35", L"30"}, EquipmentCheck::kOrder, 1071, 0},
  };
  for (const Case& c : cases) {
    ChokeEditCore core(f.app, c.imperial);
    const EquipmentCheck check = core.Check(c.form);
    EXPECT_EQ(check.kind, c.kind) << c.what;
    EXPECT_EQ(check.control, c.control) << c.what;
    EXPECT_EQ(check.label, c.label) << c.what;
  }
}

TEST(ChokeEditCore, OnlyChokesAfterTheSeventhMayGo) {
  for (int count : {7, 9}) {
    EquipmentFixture f(count);
    ChokeEditCore core(f.app, false);
    for (int i = 0; i < count; ++i) {
      core.Show(i);
      EXPECT_EQ(core.DeleteEnabled(), i > 6) << count << " chokes, position " << i;
      EXPECT_EQ(core.NameReadOnly(), i < 7) << i;
    }
    // The choke shown last was a standard one with seven and a deletable one with nine; a new
    // record must give the same answers after both.
    core.StartNew();
    EXPECT_FALSE(core.DeleteEnabled());
    EXPECT_FALSE(core.NameReadOnly());
  }
}

TEST(ChokeEditCore, AChokeInUseStaysAndAnUnusedOneGoesUntilTheNextSave) {
  EquipmentFixture f(9);
  CUserDetailsArray& users = Users(f.app);
  CUserDetails* bob = users.Add(std::make_unique<CUserDetails>(f.app, L"Bob"));
  auto gun = std::make_unique<CGunDetails>(f.app, gun::kShotgun);
  // The barrel holds the choke's key, not its position: key 8 is the choke at position 7.
  gun->Barrel(2).choke = 8;
  bob->guns.Add(std::move(gun));
  ChokeEditCore core(f.app, false);
  core.Show(7);
  EXPECT_TRUE(core.CurrentInUse());
  core.Show(8);
  EXPECT_FALSE(core.CurrentInUse());
  // The result is the position to show next. Position 8 was the last of nine, so no record follows
  // to take its place and the result is 0.
  EXPECT_EQ(core.DeleteCurrent(), 0) << "the last position: the first is shown";
  EXPECT_EQ(core.Count(), 8);
  EXPECT_EQ(f.app.FindChokeByKey(9), nullptr);
  EXPECT_FALSE(f.Written()) << "written at the next save";
}

TEST(ChokeEditCore, ANewChokeTakesTheHighestKeyPlusOneAndIsWritten) {
  EquipmentFixture f(8);
  // Puts the highest key in the middle of the list, so that taking the last record's key plus one,
  // which is 9, would fail the test.
  f.app.chokes[2]->key = 40;
  ChokeEditCore core(f.app, false);
  core.Show(0);
  core.StartNew();
  core.Confirm({L"Trap 1/2", L"25", L"0.9", L"40", L"1.3"});
  ASSERT_EQ(core.Count(), 9);
  EXPECT_EQ(f.app.chokes.back()->key, 41);
  EXPECT_EQ(core.Current(), 8);
  EXPECT_FALSE(core.IsNew());
  EXPECT_NE(f.EquipmentFile().find("Trap 1/2, 25.0000, 0.9000, 40.0000, 1.3000, 41"), std::string::npos);
  // A standard choke keeps the text it was shown with as its name.
  core.Show(0);
  // Confirm stores the form's name even at a position where NameReadOnly holds, so keeping the
  // name fixed is up to whoever fills the form.
  core.Confirm({L"Cylinder", L"20", L"0.8", L"35", L"1.2"});
  EXPECT_EQ(U8(f.app.chokes[0]->name), "Cylinder");
}

TEST(ClayEditCore, ShowsAndStoresOuncesSquareInchesAndInches) {
  EquipmentFixture f;
  ClayEditCore imperial(f.app, true);
  f.app.clays[0]->length = 0.0254;
  ClayForm form = imperial.Show(0);
  EXPECT_EQ(U8(form.values[0]), "3.880");  // 0.11 kg
  // An area: 0.009 square metres divided by 0.0254 squared, which is 0.00064516. The angle below
  // is shown unconverted.
  EXPECT_EQ(U8(form.values[1]), "13.950028");
  EXPECT_EQ(U8(form.values[8]), "-6");
  EXPECT_EQ(U8(form.values[11]), "1.55");
  EXPECT_EQ(U8(form.values[17]), "1.00");
  form.values[0] = L"4";
  form.values[1] = L"1";
  form.values[17] = L"1";
  ClayRecord stored;
  imperial.Store(form, stored);
  EXPECT_NEAR(stored.mass, 0.1134, 5e-5);
  EXPECT_NEAR(stored.area1, 0.00064516, 1e-12);
  EXPECT_NEAR(stored.length, 0.0254, 1e-12);
  EXPECT_EQ(stored.angle1, -6);
  EXPECT_EQ(stored.kind, 1);
  ClayEditCore metric(f.app, false);
  EXPECT_EQ(U8(metric.Show(0).values[0]), "0.110");
}

TEST(ClayEditCore, ChecksInTheirOrderNameTheFirstInvalidField) {
  EquipmentFixture f;
  ClayEditCore metric(f.app, false);
  // The values shown here pass the metric check, so a refusal below can only come from the one
  // value a case changes.
  const ClayForm valid = metric.Show(0);
  EXPECT_EQ(metric.Check(valid).kind, EquipmentCheck::kValid);
  // Control numbers do not follow the value numbers, so each row states its own. The labels are
  // 130 plus the value number, except that values 15 and 16 have theirs swapped.
  const struct {
    int value;  // 1..18
    const wchar_t* text;
    int control;
    unsigned label;
  } cases[] = {{1, L"2", 1071, 131},   {2, L"0.6", 1073, 132}, {3, L"0", 1077, 133},    {4, L"2.5", 1079, 134},
               {6, L"6", 1085, 136},   {9, L"91", 1091, 139},  {11, L"501", 1074, 141}, {14, L"-91", 1084, 144},
               {16, L"91", 1088, 145}, {15, L"91", 1086, 146}, {17, L"3", 1090, 147},   {18, L"3", 1092, 148}};
  for (const auto& c : cases) {
    ClayForm form = valid;
    form.values[c.value - 1] = c.text;
    const EquipmentCheck check = metric.Check(form);
    EXPECT_EQ(check.control, c.control) << c.value;
    EXPECT_EQ(check.label, c.label) << c.value;
  }
  // Value 16 is checked before value 15.
  ClayForm both = valid;
  both.values[14] = L"91";
  both.values[15] = L"91";
  EXPECT_EQ(metric.Check(both).label, 145u);
  // A mass of 0.110 passes as 0; in ounces up to 35.
  ClayForm ounces = valid;
  // Cut to 35 for the range, so it passes and 36 does not. The other values keep their metric
  // figures and still pass the imperial check, so the mass alone decides.
  ounces.values[0] = L"35.9";
  ClayEditCore imperial(f.app, true);
  EXPECT_EQ(imperial.Check(ounces).kind, EquipmentCheck::kValid);
  ounces.values[0] = L"36";
  EXPECT_EQ(imperial.Check(ounces).label, 131u);
}

TEST(ClayEditCore, OnlyClaysAfterTheFifthMayGo) {
  EquipmentFixture f(8, 6);
  ClayEditCore core(f.app, false);
  for (int i = 0; i < 6; ++i) {
    core.Show(i);
    EXPECT_EQ(core.DeleteEnabled(), i > 4) << i;
    EXPECT_EQ(core.NameReadOnly(), i < 5) << i;
  }
  // The loop ends with position 5 shown, so this deletes Clay 6. Unlike a deleted choke, the clay
  // is gone from the file at once, without waiting for another save.
  EXPECT_TRUE(core.DeleteCurrent());
  EXPECT_EQ(core.Count(), 5);
  EXPECT_TRUE(f.Written());
  EXPECT_EQ(f.EquipmentFile().find("Clay 6"), std::string::npos);
}

// Plays the user: each question takes the next scripted answer, and refused checks are kept for
// the test to read. Queue one answer per expected question, because front() on an empty deque is
// undefined behaviour.
class ScriptedClayPorts : public ClayEditPorts {
 public:
  std::deque<Answer> answers;
  int questions = 0;
  std::vector<EquipmentCheck> failures;
  Answer AskKeepChanges() override {
    ++questions;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  void ShowCheckFailure(const EquipmentCheck& check) override { failures.push_back(check); }
};

TEST(ClayEditCore, PendingChangesYesKeepsNoDropsCancelStops) {
  // goesOn is the expected result: whether the action that raised the question may proceed. Yes
  // stores only a valid form, so 0.9 is written while 2 stops the action and leaves the record at
  // 0.11. No proceeds without storing, and Cancel does neither.
  const struct {
    ClayEditPorts::Answer answer;
    const char* massText;
    bool goesOn;
    bool written;
    double mass;
  } cases[] = {
      {ClayEditPorts::kYes, "0.9", true, true, 0.9},
      {ClayEditPorts::kYes, "2", false, false, 0.11},  // invalid: the action stops, the warning shown
      {ClayEditPorts::kNo, "0.9", true, false, 0.11},
      {ClayEditPorts::kCancel, "0.9", false, false, 0.11},
  };
  for (const auto& c : cases) {
    EquipmentFixture f;
    ClayEditCore core(f.app, false);
    ScriptedClayPorts ports;
    ports.answers = {c.answer};
    ClayForm form = core.Show(1);
    EXPECT_TRUE(core.SettlePendingChanges(form, ports)) << "nothing changed: no question";
    EXPECT_EQ(ports.questions, 0);
    form.values[0] = CString::FromUtf8(c.massText);
    core.MarkModified();
    EXPECT_EQ(core.SettlePendingChanges(form, ports), c.goesOn) << c.answer;
    EXPECT_EQ(ports.questions, 1);
    EXPECT_EQ(f.Written(), c.written) << c.answer;
    EXPECT_DOUBLE_EQ(f.app.clays[1]->mass, c.mass) << c.answer;
    // The condition groups as (goesOn or not Yes), so a warning is expected only when Yes met an
    // invalid form.
    EXPECT_EQ(ports.failures.size(), c.goesOn || c.answer != ClayEditPorts::kYes ? 0u : 1u);
    EXPECT_EQ(core.Modified(), !c.goesOn) << "kept or dropped: nothing pending";
    EXPECT_EQ(core.Current(), 1) << "still the clay being edited";
  }
}

TEST(ClayEditCore, ANewClayIsAppendedOnOkOrAtTheQuestion) {
  EquipmentFixture f;
  ClayEditCore core(f.app, false);
  ScriptedClayPorts ports;
  core.Show(5);
  ClayForm form = core.StartNew(L"New clay");
  EXPECT_TRUE(core.IsNew());
  EXPECT_FALSE(core.DeleteEnabled());
  EXPECT_EQ(U8(form.values[9]), "100");
  form.name = L"Battue";
  core.MarkModified();
  ports.answers = {ClayEditPorts::kYes};
  // Yes on a new clay appends it and makes it the current one: six clays become seven and the
  // position is 6.
  EXPECT_TRUE(core.SettlePendingChanges(form, ports));
  ASSERT_EQ(core.Count(), 7);
  EXPECT_EQ(U8(f.app.clays.back()->name), "Battue");
  EXPECT_EQ(core.Current(), 6);
  EXPECT_FALSE(core.IsNew());
  EXPECT_NE(f.EquipmentFile().find("Battue, 0.1100"), std::string::npos);

  // OK checks first: nothing stored while a field is invalid.
  form = core.StartNew(L"Another");
  form.values[9] = L"600";
  // The one scripted answer is used up, so Confirm must decide without asking. A refusal leaves
  // the core on the new clay, and the second call appends the corrected form, taking the count
  // from 7 to 8.
  EXPECT_FALSE(core.Confirm(form, ports));
  ASSERT_EQ(ports.failures.size(), 1u);
  EXPECT_EQ(ports.failures[0].label, 140u);
  EXPECT_EQ(core.Count(), 7);
  form.values[9] = L"60";
  EXPECT_TRUE(core.Confirm(form, ports));
  EXPECT_EQ(core.Count(), 8);
  EXPECT_EQ(f.app.clays.back()->count1, 60);
}

}  // namespace
}  // namespace vk::testing
