// The maintenance dialog's work on a unit that records every call and can fail at any of them:
// the calls in order by firmware kind, the follow-up request, the bar, and what is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "data/maintenance_core.h"
#include "memory_platform.h"

namespace vk::testing {
namespace {

// Each recorded call appends a text to `calls` and then asks `Fails` whether to return an error,
// so a call that fails is still listed. Queries such as `HeadCount`, `SerialNumber` and
// `ReadServoTypes` leave no entry, which keeps the expected lists down to the steps that matter
// for programming.
class MaintenanceUnitDouble : public MaintenanceUnit {
 public:
  std::vector<std::string> calls;
  // The keys are not always the recorded text: "info", "avr" and "calibration" stand without path
  // or flags, while "reopen 3" and "imager 2" carry their number. A key that no call looks up
  // makes nothing fail, so a misspelt one shows only through the expected calls.
  std::map<std::string, std::uint16_t> failAt;  // a call's name -> the error it gives
  int heads = 1;
  int firmwareType = 128;
  std::string description = "Controller 4.2";
  std::uint16_t maskWritten = 0;
  CalibrationWriteRecord lastRequest{};
  std::uint8_t servoTypes[4] = {1, 0, 1, 1};

  bool IsOpen() override { return true; }
  std::uint16_t GetFirmwareInfo(const CString& path, FirmwareInfoRecord* info) override {
    calls.push_back("info " + U8(path));
    if (std::uint16_t e = Fails("info")) return e;
    // The record is filled with blanks first, then the type and the text with its ending zero are
    // written over them. A reader that ran past the zero would pick up the blanks. The copy does
    // not check the field's size, so a test's description has to fit the field together with its
    // zero.
    std::memset(info, ' ', sizeof *info);
    info->type = static_cast<std::uint16_t>(firmwareType);
    std::memcpy(info->description, description.c_str(), description.size() + 1);
    return 0;
  }
  CString AnsiText(const char* bytes) override { return CString::FromUtf8(bytes); }
  std::uint16_t DumpMemory(MaintenanceProgress& progress) override {
    calls.emplace_back("dump");
    // Reports 2 of 4 in phase 0, which is 25 percent, so the progress object is used before the
    // dump succeeds or fails.
    progress.Show(ProgrammingProgress(0, 4, 2));
    return Fails("dump");
  }
  void CloseLink() override { calls.emplace_back("close"); }
  std::uint16_t Reopen(std::uint16_t mode) override {
    calls.push_back("reopen " + std::to_string(mode));
    // The mode is part of the key because one run reopens the link twice: a test can let "reopen
    // 3" succeed and only "reopen 1" fail.
    return Fails("reopen " + std::to_string(mode));
  }
  std::uint16_t ProgramController(const CString& path, MaintenanceProgress&) override {
    calls.push_back("avr " + U8(path));
    return Fails("avr");
  }
  std::uint16_t ProgramImager(std::uint16_t head, const CString&, MaintenanceProgress&) override {
    calls.push_back("imager " + std::to_string(head));
    return Fails("imager " + std::to_string(head));
  }
  std::uint16_t WriteCalibration(CalibrationWriteRecord* request, MaintenanceProgress&) override {
    calls.push_back("calibration " + std::to_string(request->flags));
    lastRequest = *request;
    return Fails("calibration");
  }
  int HeadCount() override { return heads; }
  void ReportEngineError(int, const wchar_t*) override {}  // the core leaves reporting to the dialog
  std::uint16_t ReadServoTypes(std::uint8_t* types) override {
    std::memcpy(types, servoTypes, 4);
    return 0;
  }
  int SaveCalibrationImage() override { return 0; }
  std::uint32_t SerialNumber() override { return 42; }
  void ExerciseServos(int, unsigned) override { calls.emplace_back("exercise"); }
  void AbortEngineWait() override { calls.emplace_back("abort"); }

 private:
  // Gives the error planned for the call, or 0 for success. It uses `find` because `operator[]`
  // would add an entry for each name asked about.
  std::uint16_t Fails(const std::string& call) {
    auto it = failAt.find(call);
    return it == failAt.end() ? std::uint16_t{0} : it->second;
  }
};

class BarDouble : public MaintenanceProgress {
 public:
  std::vector<int> shown;
  void Show(int percent) override { shown.push_back(percent); }
};

using Calls = std::vector<std::string>;
// All four counts differ, so a mix-up of head or position changes the bytes of the request.
const HeadCalibrationBytes kBytes{{10, 20}, {5, 7}};

// Kind 7 is described like any other although it cannot be programmed. When the query fails, the
// choice has kind 0 and the error, even though the double still holds type 7.
TEST(MaintenanceCoreTest, TheDescriptionComesFromTheRecordOrTheError) {
  MaintenanceUnitDouble unit;
  unit.firmwareType = 7;
  unit.description = "Imager PAS106";
  FirmwareChoice choice = DescribeFirmware(unit, L"C:\\f.hex");
  EXPECT_EQ(choice.kind, 7);
  EXPECT_EQ(U8(choice.description), "Imager PAS106") << "the blanks after the text are not part of it";
  EXPECT_FALSE(IsProgrammableKind(choice.kind));
  unit.failAt["info"] = 105;
  choice = DescribeFirmware(unit, L"C:\\f.hex");
  EXPECT_EQ(choice.kind, 0);
  EXPECT_EQ(choice.error, 105);
}

// The controller (128) needs the link closed and reopened in mode 3 before programming, then
// reopened in mode 1 before the calibration request. For imagers the number of heads decides: kind
// 1 with two heads programs both. The calibration flags are 1 for the controller, 2 for one imager
// and 6 (2 + 4) for two. Kinds 7 and 0 give -1 before the unit is called at all.
TEST(MaintenanceCoreTest, EachKindProgramsItsPartsInOrder) {
  struct Case {
    int kind;
    int heads;
    Calls calls;
    int result;
  } cases[] = {
      {128, 1, {"info f.hex", "dump", "close", "reopen 3", "avr f.hex", "reopen 1", "calibration 1"}, 0},
      {1, 1, {"info f.hex", "dump", "imager 1", "calibration 2"}, 0},
      {3, 2, {"info f.hex", "dump", "imager 1", "imager 2", "calibration 6"}, 0},
      {1, 2, {"info f.hex", "dump", "imager 1", "imager 2", "calibration 6"}, 0},
      {7, 2, {}, -1},
      {0, 1, {}, -1},
  };
  for (const Case& c : cases) {
    MaintenanceUnitDouble unit;
    unit.heads = c.heads;
    unit.firmwareType = c.kind;
    BarDouble bar;
    const ProgrammingOutcome outcome = ProgramFirmware(unit, L"f.hex", c.kind, kBytes, bar);
    // The whole list is compared, so a missing, additional or swapped call fails the case.
    EXPECT_EQ(unit.calls, c.calls) << "kind " << c.kind << " heads " << c.heads;
    EXPECT_EQ(outcome.result, c.result) << "kind " << c.kind;
    EXPECT_EQ(outcome.programmed, c.result == 0);
  }
}

// Once the link was closed, "reopen 1" follows even when "reopen 3" or "avr" failed, because the
// controller must not be left in the programming mode. The successful reopening must not replace
// the earlier error: with "avr" failing the result stays 104. No row asks for the calibration
// after an earlier failure, and only the dump reports an operation name of its own.
TEST(MaintenanceCoreTest, AFailureStopsWhereItHappensAndTheControllerComesBackToNormalUse) {
  struct Case {
    int kind;
    const char* failing;
    Calls calls;
    int result;
    const wchar_t* operation;
  } cases[] = {
      {128, "info", {"info f.hex"}, 104, L"OnProgramFirmware"},
      {128, "dump", {"info f.hex", "dump"}, 104, L"DumpSimulatorMemory"},
      {128, "reopen 3", {"info f.hex", "dump", "close", "reopen 3", "reopen 1"}, 104, L"OnProgramFirmware"},
      {128, "avr", {"info f.hex", "dump", "close", "reopen 3", "avr f.hex", "reopen 1"}, 104, L"OnProgramFirmware"},
      {128,
       "reopen 1",
       {"info f.hex", "dump", "close", "reopen 3", "avr f.hex", "reopen 1"},
       104,
       L"OnProgramFirmware"},
      {2, "imager 1", {"info f.hex", "dump", "imager 1"}, 104, L"OnProgramFirmware"},
      {2, "imager 2", {"info f.hex", "dump", "imager 1", "imager 2"}, 104, L"OnProgramFirmware"},
      {2, "calibration", {"info f.hex", "dump", "imager 1", "imager 2", "calibration 6"}, 104, L"OnProgramFirmware"},
  };
  for (const Case& c : cases) {
    MaintenanceUnitDouble unit;
    // Two heads are needed for the "imager 2" row; with one head that call would not be made and
    // nothing would fail.
    unit.heads = 2;
    unit.firmwareType = c.kind;
    unit.failAt[c.failing] = 104;
    BarDouble bar;
    const ProgrammingOutcome outcome = ProgramFirmware(unit, L"f.hex", c.kind, kBytes, bar);
    EXPECT_EQ(unit.calls, c.calls) << c.failing;
    EXPECT_EQ(outcome.result, c.result) << c.failing;
    // Both sides become strings so that the text is compared and not the pointers.
    EXPECT_EQ(std::wstring(outcome.operation), std::wstring(c.operation)) << c.failing;
  }
}

// `ProgramFirmware` reads the file's type again and compares it with the kind passed in. Here 2 is
// found where 128 was chosen, so it ends with 110 after the query, before the dump and before the
// link is closed.
TEST(MaintenanceCoreTest, AFileNoLongerOfTheKindShownIsNotProgrammed) {
  MaintenanceUnitDouble unit;
  unit.firmwareType = 2;  // an imager's file now lies under the name chosen for the controller
  BarDouble bar;
  const ProgrammingOutcome outcome = ProgramFirmware(unit, L"f.hex", 128, kBytes, bar);
  EXPECT_EQ(unit.calls, (Calls{"info f.hex"}));
  EXPECT_EQ(outcome.result, 110);
  EXPECT_FALSE(outcome.programmed);
}

// Checks the request byte by byte at fixed offsets, since the record's layout is what counts. The
// last field starts at 18 and takes four bytes, which gives the size of 22; padding before it
// would move it and enlarge the record. The 20 and 7 at offsets 14 and 16 equal the second counts
// of the two heads in `kBytes`.
TEST(MaintenanceCoreTest, TheFollowUpRequestCarriesTheCalibrationCounts) {
  const CalibrationWriteRecord r = FollowUpCalibrationRequest(6, kBytes);
  unsigned char bytes[sizeof r];
  std::memcpy(bytes, &r, sizeof r);
  // Puts two bytes together with the low one first: 22 and 0 give 22, and 255 and 0 give 255.
  // Working on a byte copy avoids reading a 32-bit value at offset 18, which is not a multiple of
  // four.
  auto word = [&](int at) { return bytes[at] | bytes[at + 1] << 8; };
  auto dword = [&](int at) { return word(at) | word(at + 2) << 16; };
  EXPECT_EQ(sizeof r, 22u);
  EXPECT_EQ(dword(0), 22);
  EXPECT_EQ(word(4), 6);
  EXPECT_EQ(word(6), 8);
  EXPECT_EQ(word(8), 8);
  EXPECT_EQ(word(10), 15);
  EXPECT_EQ(word(12), 255);
  EXPECT_EQ(word(14), 20);
  EXPECT_EQ(word(16), 7);
  EXPECT_EQ(dword(18), 255);

  // Groups 0 and 1 go to head 1, groups 2 and 3 to head 2. The 300 is limited to 255; a plain cast
  // to a byte would have given 44.
  CalibrationValues calibration;
  calibration.groupCounts[0] = 10;
  calibration.groupCounts[1] = 20;
  calibration.groupCounts[2] = 5;
  calibration.groupCounts[3] = 300;  // more than a byte holds
  const HeadCalibrationBytes counts = CalibrationBytesOf(calibration);
  EXPECT_EQ(counts.head1[0], 10);
  EXPECT_EQ(counts.head1[1], 20);
  EXPECT_EQ(counts.head2[0], 5);
  EXPECT_EQ(counts.head2[1], 255);
}

// Each phase covers 50 percent: phase 1 with 0 of 10 done starts at 50, and phase 0 with 5 of 10
// gives 25. A phase outside the two gives -1, like a total of 0.
TEST(MaintenanceCoreTest, TheBarHasTwoPhasesOfFifty) {
  EXPECT_EQ(ProgrammingProgress(0, 10, 5), 25);
  EXPECT_EQ(ProgrammingProgress(1, 10, 10), 100);
  EXPECT_EQ(ProgrammingProgress(1, 10, 0), 50);
  EXPECT_EQ(ProgrammingProgress(0, 0, 5), -1) << "a total of 0 leaves the bar";
  EXPECT_EQ(ProgrammingProgress(4, 10, 5), -1);
  EXPECT_EQ(ProgrammingProgress(0, 200000, 200000), 50) << "no overflow of done x 50";
}

TEST(MaintenanceCoreTest, TheServoListsAndTheCopysName) {
  const std::uint8_t types[4] = {10, 11, 12, 13};
  std::map<int, int> selected;
  // Maps each control to the byte its list would show. With four different values a wrong
  // `byteIndex` is seen at once; control 1430 takes byte 2 although its number lies outside the
  // run 1139 to 1141.
  for (const ServoTypeList& list : kServoTypeLists) selected[list.control] = types[list.byteIndex];
  EXPECT_EQ(selected, (std::map<int, int>{{1139, 10}, {1140, 11}, {1430, 12}, {1141, 13}}));
  // The serial number is padded with zeros to six digits, so 42 becomes 000042.
  EXPECT_EQ(U8(SettingsCopyName(42)), "VK000042.ini");
  EXPECT_EQ(U8(SettingsCopyName(0)), "VK000000.ini");
}

TEST(MaintenanceCoreTest, TheSettingsCopyReportsAFailedCopy) {
  StartedApp started;
  CAppData& app = *started.app;
  auto& files = started.platform.files;
  ASSERT_EQ(files.WriteAll(app.DataFilePath(L"velkora.ini"), "[Settings]\r\nTrapDelay=0.5\r\n"), 0);
  // The target folder has to exist before the copy: the last check copies into a folder that was
  // not created and expects an error.
  ASSERT_EQ(files.CreateFolder(L"C:\\Copies"), 0);
  EXPECT_EQ(CopySettingsFile(app, L"C:\\Copies\\VK000042.ini"), 0);
  std::string copy;
  ASSERT_TRUE(files.ReadAll(L"C:\\Copies\\VK000042.ini", copy));
  EXPECT_EQ(copy, "[Settings]\r\nTrapDelay=0.5\r\n");
  EXPECT_EQ(CopySettingsFile(app, L"C:\\Copies\\VK000042.ini"), 0) << "an earlier copy is overwritten";
  EXPECT_NE(CopySettingsFile(app, L"C:\\Missing\\VK000042.ini"), 0);
}

}  // namespace
}  // namespace vk::testing
