/*
 * Checks how a remembered target choice becomes dialog values and comes back, and how history
 * records are appended. A choice in metres goes through ShowRifleTarget to a form in the shown
 * unit, CheckRifleTarget accepts or refuses that form, and TakeRifleTarget turns it back into a
 * choice. The history tests run the append and cut-back steps on a real temporary file and then on
 * an in-memory file system.
 */
#include "modes/rifle_target_choice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "memory_platform.h"
#include "modes/rifle_history_file.h"
#include "modes/rifle_simulation.h"

namespace {

// Both limits are positive, so the form shows them with no box checked; trigger mode 2 leaves the
// countdown disabled.
RifleTargetChoice Metric() {
  RifleTargetChoice c;
  c.distance = 50;
  c.diameter = 0.2;
  c.height = 1.5;
  c.eyeHeight = 1.6;
  c.shots = 10;
  c.shotTime = 8;
  c.targetTime = 60;
  c.triggerMode = 2;
  c.countdown = 3;
  c.projectorOption = 0;
  return c;
}

TEST(RifleTargetForm, WhatTheControlsShowForAChoice) {
  struct Case {
    const char* what;
    int shots, shotTime, targetTime, mode, countdown, projector;
    // From here on the fields are what the form must show. The sign of a limit carries its box:
    // -12 shows 12 with the box checked, while 0 has no number to keep and shows 5 for the shot or
    // 20 for the target. The countdown shows its magnitude too, so -4 reads 4. A projector option
    // of -1 is not offered and shows 0.
    int shownShots;
    bool endless;
    int shownShotTime;
    bool shotUnlimited;
    int shownTargetTime;
    bool targetUnlimited;
    bool countdownEnabled;
    int shownCountdown;
    bool offered;
    int shownOption;
  } cases[] = {
      {"limits as they are", 10, 8, 60, 2, 3, 1, 10, false, 8, false, 60, false, false, 3, true, 1},
      {"an endless group shows 10, disabled", 32767, 8, 60, 2, 3, 0, 10, true, 8, false, 60, false, false, 3, true, 0},
      {"no limits: 5 and 20, checked", 10, 0, 0, 2, 3, 0, 10, false, 5, true, 20, true, false, 3, true, 0},
      {"a kept limit shows its magnitude", 10, -12, -90, 2, 3, 0, 10, false, 12, true, 90, true, false, 3, true, 0},
      {"mode 4 enables the countdown", 10, 8, 60, 4, -4, 0, 10, false, 8, false, 60, false, true, 4, true, 0},
      {"no projector: the option is not offered", 10, 8, 60, 1, 3, -1, 10, false, 8, false, 60, false, false, 3, false,
       0},
  };
  for (const Case& c : cases) {
    RifleTargetChoice choice = Metric();
    choice.shots = c.shots;
    choice.shotTime = c.shotTime;
    choice.targetTime = c.targetTime;
    choice.triggerMode = c.mode;
    choice.countdown = c.countdown;
    choice.projectorOption = c.projector;
    const RifleTargetForm f = ShowRifleTarget(choice, false);
    EXPECT_EQ(f.shots, c.shownShots) << c.what;
    EXPECT_EQ(f.endless, c.endless) << c.what;
    EXPECT_EQ(f.shotTime, c.shownShotTime) << c.what;
    EXPECT_EQ(f.shotTimeUnlimited, c.shotUnlimited) << c.what;
    EXPECT_EQ(f.targetTime, c.shownTargetTime) << c.what;
    EXPECT_EQ(f.targetTimeUnlimited, c.targetUnlimited) << c.what;
    EXPECT_EQ(f.countdownEnabled, c.countdownEnabled) << c.what;
    EXPECT_EQ(f.countdown, c.shownCountdown) << c.what;
    EXPECT_EQ(f.projectorOffered, c.offered) << c.what;
    EXPECT_EQ(f.projectorOption, c.shownOption) << c.what;
  }
}

TEST(RifleTargetForm, TheFormsValuesComeBackInMetresAndTheBoxesNegateTheLimits) {
  // A shot time of 0 shows 5 with its box checked; unchecked, OK stores 5.
  RifleTargetChoice none = Metric();
  none.shotTime = 0;
  RifleTargetForm f = ShowRifleTarget(none, false);
  // The box is still checked, so the 5 on the form is stored negated, which keeps both the number
  // and the box in one value.
  EXPECT_EQ(TakeRifleTarget(f, false, none).shotTime, -5);
  f.shotTimeUnlimited = false;
  EXPECT_EQ(TakeRifleTarget(f, false, none).shotTime, 5);
  f.endless = true;
  EXPECT_EQ(TakeRifleTarget(f, false, none).shots, rifle::kEndlessGroup);
  // Imperial units: yards and inches; 50 yards are 45.72 m.
  RifleTargetForm imperial = ShowRifleTarget(Metric(), true);
  EXPECT_NEAR(imperial.diameter, 0.2 / 0.0254, 1e-9);
  EXPECT_NEAR(imperial.eyeHeight, 1.6 / 0.0254, 1e-9);
  // Replaces the offered distance: 50 m is 54.68 yards and would be shown as 55, which comes back
  // as 50.292 m.
  imperial.distance = 50;
  const RifleTargetChoice back = TakeRifleTarget(imperial, true, Metric());
  EXPECT_NEAR(back.distance, 45.72, 1e-9);
  EXPECT_NEAR(back.diameter, 0.2, 1e-9);
  EXPECT_NEAR(back.height, 1.5, 1e-9);
  EXPECT_NEAR(back.eyeHeight, 1.6, 1e-9);
}

// OK takes a whole number of the shown unit only: the remembered distance is offered as the
// nearest one, so the dialog's first OK is taken (the default 10 m is 10.94 yards).
TEST(RifleTargetForm, TheRememberedDistanceIsOfferedAsAWholeNumberThatOkTakes) {
  struct Case {
    double metres;
    bool imperial;
    double shown;
  } cases[] = {
      {10, true, 11}, {10, false, 10}, {45.72, true, 50}, {10.4, false, 10}, {99.9, false, 100}, {91.44, true, 100},
  };
  for (const Case& c : cases) {
    RifleTargetChoice choice = Metric();
    choice.distance = c.metres;
    const RifleTargetForm f = ShowRifleTarget(choice, c.imperial);
    // The comparison is exact, so a quotient such as 45.72 / 0.9144 must be rounded to 50 and not
    // merely come close.
    EXPECT_EQ(f.distance, c.shown) << c.metres << (c.imperial ? " imperial" : " metric");
    EXPECT_FALSE(CheckRifleTarget(f, c.imperial).has_value()) << c.metres;
  }
}

TEST(RifleTargetForm, OkRefusesADistanceAPlateOrAShotCountOutOfRange) {
  const RifleTargetForm good = ShowRifleTarget(Metric(), false);
  // Each case below changes a copy of this form, so a refusal points to that change only if the
  // unchanged form passes.
  ASSERT_FALSE(CheckRifleTarget(good, false).has_value());
  struct Case {
    const char* what;
    void (*change)(RifleTargetForm&);
    bool imperial;
    // The fault's number tells which field was refused: 101 for the distance, 102 for the
    // diameter, 105 for the shots. A typed 32767 is refused because that number stands for an
    // endless group, while 32766 is still a plain count.
    unsigned label;  // 0: accepted
  } cases[] = {
      {"distance 4", [](RifleTargetForm& f) { f.distance = 4; }, false, 101},
      {"distance 100", [](RifleTargetForm& f) { f.distance = 100; }, false, 0},
      {"a broken distance", [](RifleTargetForm& f) { f.distance = 50.5; }, false, 101},
      {"diameter 0 (or no number)", [](RifleTargetForm& f) { f.diameter = 0; }, false, 102},
      {"a negative diameter", [](RifleTargetForm& f) { f.diameter = -0.1; }, false, 102},
      {"8 inches", [](RifleTargetForm& f) { f.diameter = 8; }, true, 0},
      {"8 metres is a plate", [](RifleTargetForm& f) { f.diameter = 8; }, false, 0},
      {"no shots", [](RifleTargetForm& f) { f.shots = 0; }, false, 105},
      {"32766 shots", [](RifleTargetForm& f) { f.shots = 32766; }, false, 0},
      {"32767 typed", [](RifleTargetForm& f) { f.shots = 32767; }, false, 105},
      {"endless ignores the edit", [](RifleTargetForm& f) { f.endless = true, f.shots = 0; }, false, 0},
  };
  for (const Case& c : cases) {
    RifleTargetForm f = good;
    c.change(f);
    const auto fault = CheckRifleTarget(f, c.imperial);
    EXPECT_EQ(fault ? fault->label : 0u, c.label) << c.what;
  }
}

// The history file as the session appends to it: records follow each other, and a record cut
// back leaves the file as it was.
TEST(RifleHistoryFile, AppendsWholeRecordsAndCutsBackAFailedOne) {
  const std::string path = ::testing::TempDir() + "targetrecord.dat";
  // Opening for append keeps what is there, so a file left by an earlier run would spoil the
  // length and bytes checked below.
  std::remove(path.c_str());
  const CString wide = CString::FromUtf8(path);
  for (const char* record : {"first", "second"}) {
    // Opened afresh on each pass and released at its end, so the second record must land after
    // bytes already stored.
    std::unique_ptr<RecordFile> file = OpenAppendRecordFile(wide);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(rifle::AppendRecord(*file, record));
  }
  std::unique_ptr<RecordFile> file = OpenAppendRecordFile(wide);
  ASSERT_NE(file, nullptr);
  // The two records are 5 + 6 = 11 bytes with no separator. Appending "torn" makes 15, and cutting
  // back to 11 removes just that record.
  EXPECT_EQ(file->Length(), 11);
  EXPECT_TRUE(file->Append("torn"));
  EXPECT_TRUE(file->Truncate(11));
  file.reset();
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "firstsecond");
  EXPECT_EQ(OpenAppendRecordFile(CString::FromUtf8(::testing::TempDir() + "no-such-folder/x.dat")), nullptr);
  std::remove(path.c_str());
}

// The same through the program's file system: records follow each other, one written short is
// taken back off, and a folder that is not there keeps nothing.
TEST(RifleHistoryFile, AppendsWholeRecordsThroughTheProgramsFileSystem) {
  vk::testing::MemoryFileSystem files;
  files.AddFolder(L"C:\\data\\");
  const CString path = L"C:\\data\\targetrecord.dat";
  for (const char* record : {"first", "second"}) {
    std::unique_ptr<RecordFile> file = OpenAppendRecordFile(files, path);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(rifle::AppendRecord(*file, record));
  }
  // Set only after the two good appends, as it would cut those short too. Only 2 bytes of "torn"
  // get in, and AppendRecord must return false and take them off again.
  files.appendStopsAfter = 2;
  std::unique_ptr<RecordFile> file = OpenAppendRecordFile(files, path);
  EXPECT_FALSE(rifle::AppendRecord(*file, "torn"));
  std::string bytes;
  ASSERT_TRUE(files.ReadAll(path, bytes));
  EXPECT_EQ(bytes, "firstsecond");
  // This overload still returns an object when the folder is absent, and the failure appears at
  // the append; the overload used in the test above returns null instead.
  std::unique_ptr<RecordFile> lost = OpenAppendRecordFile(files, L"C:\\none\\targetrecord.dat");
  EXPECT_FALSE(rifle::AppendRecord(*lost, "first"));
  EXPECT_FALSE(files.Exists(L"C:\\none\\targetrecord.dat"));
}

}  // namespace
