// The three operations against a scripted engine: what each writes, in which order, and the one
// box that ends each path.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tools/operations.h"

namespace vk::tools {
namespace {

// 584 in the 32-bit build.
const std::string kRequestSize = std::to_string(sizeof(SimBackupRequest));

// One log of engine calls and what was shown, in order.
struct Script {
  // Engine and user interface append to this one list, which lets a test check the order between a
  // write and a box.
  std::vector<std::string> log;
  // Keyed by the name given to Result, which leaves out the Sim prefix except for SimOpen. A
  // misspelt key is not noticed: the call simply succeeds.
  std::map<std::string, std::vector<uint16_t>> results;  // per function, one result per call (then 0)

  // Takes the next scripted result off the front. With {0, 49} for SimOpen the first open
  // succeeds, the second returns 49 and later ones return 0 again.
  uint16_t Result(const std::string& function) {
    std::vector<uint16_t>& r = results[function];
    if (r.empty()) return 0;
    const uint16_t e = r.front();
    r.erase(r.begin());
    return e;
  }
  // Picks the calls by the start of their log line. The match is case-sensitive, so "progress
  // Programming head 1 firmware" is not taken for a write. SaveMemory is left out because it only
  // reads the unit.
  std::vector<std::string> Writes() const {  // the calls that change the unit
    std::vector<std::string> w;
    for (const std::string& l : log)
      if (l.compare(0, 5, "Write") == 0 || l.compare(0, 7, "Restore") == 0 || l.compare(0, 7, "Program") == 0)
        w.push_back(l);
    return w;
  }
  // Keeps the whole line, so a comparison covers the box type as well as its text.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> b;
    for (const std::string& l : log)
      if (l.compare(0, 4, "box ") == 0) b.push_back(l);
    return b;
  }
};

std::string Join4(const int16_t v[4]) {
  return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + " " + std::to_string(v[3]);
}

// A unit whose servo types and offsets the writes change as the engine does: the pan values of
// both heads in one memory first, then each head's tilt value in its own; a write that fails
// has written the pan values and no more.
class FakeEngine : public ToolEngine {
 public:
  // Keeps a reference, so the script must outlive the engine.
  explicit FakeEngine(Script& s) : s_(s) {}
  SimOpenRecord open{};
  uint8_t types[4] = {};
  int16_t offsets[4] = {};
  // Both bits set, which the restore takes as Flash and EEPROM written. Clearing one makes it fail
  // although the call returns 0.
  uint16_t restoredDone = 0x03;
  std::vector<SimOpenRecord> opens;  // records the successive opens fill (the last one repeats)

  uint32_t Version() override { return 0x40045; }
  // The record is filled even when the scripted result is an error. Entries of opens are used up
  // from the front until one is left, so a list of two serves a third open with its second record.
  uint16_t SimOpen(uint16_t flags, SimOpenRecord* record) override {
    char text[32];
    std::snprintf(text, sizeof text, "SimOpen 0x%02x", flags);
    s_.log.push_back(text);
    if (!opens.empty()) {
      open = opens.front();
      if (opens.size() > 1) opens.erase(opens.begin());
    }
    *record = open;
    return s_.Result("SimOpen");
  }
  uint16_t SimProgramImager(uint16_t head, const char* fileName) override {
    s_.log.push_back("ProgramImager " + std::to_string(head) + " " + fileName);
    return s_.Result("ProgramImager");
  }
  uint16_t SimReadCalibration() override {
    s_.log.push_back("ReadCalibration");
    return s_.Result("ReadCalibration");
  }
  // Logs the size and flags the caller set, so a test sees a record that was not prepared.
  uint16_t SimWriteCalibration(CalibrationWriteRecord* r) override {
    char text[48];
    std::snprintf(text, sizeof text, "WriteCalibration %d 0x%04x", static_cast<int>(r->size), r->flags);
    s_.log.push_back(text);
    return s_.Result("WriteCalibration");
  }
  uint16_t SimReadServoTypes(uint8_t t[4]) override {
    s_.log.push_back("ReadServoTypes");
    for (int i = 0; i < 4; ++i) t[i] = types[i];
    return s_.Result("ReadServoTypes");
  }
  // On an error just the even indexes, the pan values, take the new types, while 1 and 3 keep the
  // old ones. That half-written state is what the repair has to undo, so a test on the unit's
  // contents fails if the put-back is dropped.
  uint16_t SimWriteServoTypes(const uint8_t t[4]) override {
    s_.log.push_back("WriteServoTypes " + std::to_string(t[0]) + " " + std::to_string(t[1]) + " " +
                     std::to_string(t[2]) + " " + std::to_string(t[3]));
    const uint16_t e = s_.Result("WriteServoTypes");
    for (int i = 0; i < 4; ++i)
      if (e == 0 || i % 2 == 0) types[i] = t[i];
    return e;
  }
  uint16_t SimReadServoOffsets(int16_t o[4]) override {
    s_.log.push_back("ReadServoOffsets");
    for (int i = 0; i < 4; ++i) o[i] = offsets[i];
    return s_.Result("ReadServoOffsets");
  }
  // Follows the same partial rule as the types. Writing -120 -40 15 7 over 120 -40 15 7 with an
  // error still leaves -120 at index 0.
  uint16_t SimWriteServoOffsets(const int16_t o[4]) override {
    s_.log.push_back("WriteServoOffsets " + Join4(o));
    const uint16_t e = s_.Result("WriteServoOffsets");
    for (int i = 0; i < 4; ++i)
      if (e == 0 || i % 2 == 0) offsets[i] = o[i];
    return e;
  }
  uint16_t SimSaveMemory(SimBackupRequest* r) override {
    char text[300];
    std::snprintf(text, sizeof text, "SaveMemory %d %s %u", static_cast<int>(r->size), r->path, r->flags);
    s_.log.push_back(text);
    return s_.Result("SaveMemory");
  }
  // Sets done even when an error is returned, so the error and the missing-memory paths can be
  // scripted apart from each other.
  uint16_t SimRestoreMemory(SimBackupRequest* r) override {
    char text[300];
    std::snprintf(text, sizeof text, "RestoreMemory %d %s 0x%04x", static_cast<int>(r->size), r->path, r->flags);
    s_.log.push_back(text);
    r->done = restoredDone;
    return s_.Result("RestoreMemory");
  }

 private:
  Script& s_;
};

class FakeUi : public ToolUi {
 public:
  explicit FakeUi(Script& s) : s_(s) {}
  bool answerYes = true;
  std::string savePath;  // empty: the user cancels
  bool progressOpen = false;

  // An empty action closes the progress display and leaves no line in the log.
  void ShowProgress(const std::string& action) override {
    progressOpen = !action.empty();
    if (progressOpen) s_.log.push_back("progress " + action);
  }
  void Breathe() override {}
  // The type is logged as a number: 16 for the error boxes and 64 for the information boxes
  // expected below.
  int ShowToolError(unsigned type, const std::string& text) override {
    progressOpen = false;  // the box closes the progress dialog first
    s_.log.push_back("box " + std::to_string(type) + " " + text);
    return 1;
  }
  // Logs the first 20 characters, enough to show that a question was asked and when.
  bool AskToolQuestion(const std::string& question) override {
    s_.log.push_back("ask " + question.substr(0, 20));
    return answerYes;
  }
  // The choice is logged even when it is cancelled, so a test can prove that nothing followed it.
  bool ChooseSaveFile(std::string* path) override {
    s_.log.push_back("choose");
    *path = savePath;
    return !savePath.empty();
  }

 private:
  Script& s_;
};

class Operations : public ::testing::Test {
 protected:
  // Declared before the engine and the user interface because both are built with a reference to
  // it, and members are initialised in the order of declaration.
  Script script;
  FakeEngine engine{script};
  FakeUi ui{script};

  // The version words as a unit of that kind answers an open.
  static SimOpenRecord Unit(uint16_t firmware, uint16_t second, uint16_t type1 = 0, uint16_t type2 = 0) {
    // Starts from zeros, so a head whose type is not given counts as type 0 and is not programmed.
    SimOpenRecord r{};
    r.firmwareVersion = firmware;
    r.secondVersion = second;
    r.imagerType[0] = type1;
    r.imagerType[1] = type2;
    return r;
  }
};

// ---- VKRepairCalibration ----

constexpr const char* kRepaired = "box 64 Simulator servo calibration data repaired successfully";

// Only the servo at index 0 is marked, so only 120 changes sign. The order matters as much as the
// values: the offsets go first, then the types, and the calibration last.
TEST_F(Operations, RepairTurnsTheMarkedServosOffsetsThenWritesTypesThenTheCalibration) {
  engine.open = Unit(45, 45);
  const uint8_t types[4] = {1, 0, 0, 0};
  const int16_t offsets[4] = {120, -40, 15, 7};
  std::copy(types, types + 4, engine.types);
  std::copy(offsets, offsets + 4, engine.offsets);
  ToolSession session(kRepairCalibration, engine, ui);
  RepairServoCalibration(session);
  // Entry 0 is the progress line of the reset. The repair passes no flags of its own, so 0x21 is
  // 0x01, which every open here carries, with the tool's extra 0x20.
  EXPECT_EQ(script.log.at(1), "SimOpen 0x21") << "the repair opens with 0x20";
  EXPECT_EQ(script.Writes(), (std::vector<std::string>{"WriteServoOffsets -120 -40 15 7", "WriteServoTypes 0 0 0 0",
                                                       "WriteCalibration 22 0x8007"}));
  EXPECT_EQ(script.Boxes(), (std::vector<std::string>{kRepaired}));
}

// A nonzero offset alone does not mark a servo: the 50 stays and the calibration is still written.
TEST_F(Operations, RepairOfUnmarkedServosAsksNothingAndWritesTheCalibrationBack) {
  engine.open = Unit(45, 45);
  engine.offsets[0] = 50;
  ToolSession session(kRepairCalibration, engine, ui);
  RepairServoCalibration(session);
  for (const std::string& l : script.log) EXPECT_NE(l.compare(0, 4, "ask "), 0) << l;
  EXPECT_EQ(script.Writes(), (std::vector<std::string>{"WriteCalibration 22 0x8007"}));
  EXPECT_EQ(script.Boxes(), (std::vector<std::string>{kRepaired}));
}

// The refusal leaves index 2 marked and still ends in the success box, because the calibration
// write does not depend on the answer.
TEST_F(Operations, RepairAnsweredNoChangesNeitherTypesNorOffsets) {
  engine.open = Unit(45, 45);
  engine.types[2] = 1;
  ui.answerYes = false;
  ToolSession session(kRepairCalibration, engine, ui);
  RepairServoCalibration(session);
  EXPECT_EQ(script.Writes(), (std::vector<std::string>{"WriteCalibration 22 0x8007"}));
  EXPECT_EQ(script.Boxes(), (std::vector<std::string>{kRepaired}));
}

// The type is marked on purpose: the version check comes before the servos are read, so there is
// no question. The three log lines are the reset progress, the open and the box.
TEST_F(Operations, RepairOfAVersion3UnitOnlySaysSo) {
  engine.open = Unit(39, 39);
  engine.types[0] = 1;
  ToolSession session(kRepairCalibration, engine, ui);
  RepairServoCalibration(session);
  EXPECT_EQ(script.log.size(), 3u) << "open, then the box";
  EXPECT_EQ(script.Writes(), std::vector<std::string>{});
  EXPECT_EQ(script.Boxes(),
            (std::vector<std::string>{"box 64 Version 3 Velkora simulators are not affected by servo calibration data "
                                      "corruption and so do not need to be repaired."}));
}

// Each failing step: its box (the function named) and only the writes that leave offsets and
// types agreeing with each other, the unit as it was unless its repair was whole; no calibration
// after a failed repair step.
TEST_F(Operations, RepairFailuresEndWithTheirBoxAndOffsetsAndTypesAgree) {
  // One scripted failure with the writes and the box it must lead to. repaired tells which of the
  // two consistent states the unit must end in.
  struct Case {
    const char* function;
    std::vector<uint16_t> results;
    std::vector<std::string> writes;
    const char* box;
    bool repaired = false;
  };
  // The marked servo is a pan servo, index 0, which a failing write does reach, so both put-backs
  // have real work. When WriteServoOffsets returns 48 the unit already holds -120, and the second
  // write brings back 120. When WriteServoTypes returns 89 the offsets were turned in full and
  // type 0 was already cleared, so the types and then the offsets are written again. Only a
  // failing calibration write keeps the repair.
  const Case cases[] = {
      {"SimOpen",
       {174},
       {},
       "box 16 The following error occurred:\n\nCan't open simulator\n\n(VKGraph function VKSimOpen, error 174)"},
      {"ReadCalibration",
       {157},
       {},
       "box 16 The following error occurred:\n\nNo calibration data is defined for the simulator\n\n(VKGraph function "
       "VKSimReadCalibration, error 157)"},
      {"ReadServoTypes",
       {49},
       {},
       "box 16 The following error occurred:\n\nNo response from simulator\n\n(VKGraph function VKSimReadServoTypes, "
       "error 49)"},
      {"ReadServoOffsets",
       {172},
       {},
       "box 16 The following error occurred:\n\nServo offset values are not known\n\n(VKGraph function "
       "VKSimReadServoOffsets, error 172)"},
      {"WriteServoOffsets",
       {48},
       {"WriteServoOffsets -120 -40 15 7", "WriteServoOffsets 120 -40 15 7"},
       "box 16 The following error occurred:\n\nCan't write to simulator\n\n(VKGraph function VKSimWriteServoOffsets, "
       "error 48)"},
      {"WriteServoTypes",
       {89},
       {"WriteServoOffsets -120 -40 15 7", "WriteServoTypes 0 0 0 0", "WriteServoTypes 1 0 0 0",
        "WriteServoOffsets 120 -40 15 7"},
       "box 16 The following error occurred:\n\nDefective servo calibration data\n\n(VKGraph function "
       "VKSimWriteServoTypes, error 89)"},
      {"WriteCalibration",
       {201},
       {"WriteServoOffsets -120 -40 15 7", "WriteServoTypes 0 0 0 0", "WriteCalibration 22 0x8007"},
       "box 16 The following error occurred:\n\n<Unknown error>\n\n(VKGraph function VKSimWriteCalibration, error "
       "201)",
       true},
  };
  // Each case gets its own script, engine and user interface, so no log line, result or servo
  // value carries over to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    Script s;
    FakeEngine e(s);
    FakeUi u(s);
    e.open = Unit(45, 45);
    e.types[0] = 1;
    const int16_t offsets[4] = {120, -40, 15, 7};
    std::copy(offsets, offsets + 4, e.offsets);
    s.results[c.function] = c.results;
    ToolSession session(kRepairCalibration, e, u);
    RepairServoCalibration(session);
    EXPECT_EQ(s.Writes(), c.writes);
    EXPECT_EQ(s.Boxes(), (std::vector<std::string>{c.box}));
    // What the unit holds: as it was, or every type HiTec with the marked servo's offset turned.
    const int16_t expected[4] = {static_cast<int16_t>(c.repaired ? -120 : 120), -40, 15, 7};
    // Checks the state of the unit and not just the calls: a put-back with the wrong values would
    // show here.
    EXPECT_EQ(Join4(e.offsets), Join4(expected));
    EXPECT_EQ(e.types[0], c.repaired ? 0 : 1);
    EXPECT_EQ(e.types[1] + e.types[2] + e.types[3], 0);
  }
}

// Index 1 is a tilt servo. The first offsets write succeeds and turns -40 into 40, the types write
// fails with 48, the types go back, and the second offsets write fails with 47. Since the types'
// put-back gave 0, the 47 is the error named in the note.
TEST_F(Operations, RepairSaysSoWhenTheOffsetsCannotBePutBack) {
  engine.open = Unit(45, 45);
  engine.types[1] = 1;
  engine.offsets[1] = -40;
  script.results["WriteServoTypes"] = {48};
  script.results["WriteServoOffsets"] = {0, 47};
  ToolSession session(kRepairCalibration, engine, ui);
  RepairServoCalibration(session);
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_NE(script.Boxes()[0].find("(VKGraph function VKSimWriteServoTypes, error 48)\n\nThe servo types and offsets "
                                   "could not be put back (VKGraph error 47)"),
            std::string::npos)
      << script.Boxes()[0];
  // The last attempt carried the offsets as read, with -40 at index 1.
  EXPECT_EQ(script.Writes().back(), "WriteServoOffsets 0 -40 0 0");
}

// ---- VKRestoreV3 ----

TEST_F(Operations, RestoreWritesTheBackupThenProgramsTheImagersByType) {
  // One record for each of the three opens. The first carries no imager types and the second has 1
  // and 2, so the two files programmed prove that the types come from the reopen after the
  // restore.
  engine.opens = {Unit(0, 39), Unit(39, 39, 1, 2), Unit(39, 39, 1, 2)};
  ToolSession session(kRestoreV3, engine, ui);
  RestoreSimulatorToV3(session, "C:\\b\\dec.VKM", "C:\\Tools\\");
  // The whole log is compared, which fixes the order: restore, reopen with 0x60, both heads, then
  // a last open without extra flags. Each open value includes 0x01.
  EXPECT_EQ(script.log, (std::vector<std::string>{
                            "progress Resetting simulator",
                            "SimOpen 0x03",
                            "progress Restoring simulator to V3",
                            "RestoreMemory " + kRequestSize + " C:\\b\\dec.VKM 0x8003",
                            "progress Resetting simulator",
                            "SimOpen 0x61",
                            "progress Programming head 1 firmware",
                            "ProgramImager 1 C:\\Tools\\ImagerVV5301.hex",
                            "progress Programming head 2 firmware",
                            "ProgramImager 2 C:\\Tools\\ImagerPAS106V3.hex",
                            "progress Resetting simulator",
                            "SimOpen 0x01",
                            "box 64 Simulator successfully restored to V3",
                        }));
}

// Neither type 3 nor type 0 leads to a ProgramImager call, and the restore still succeeds. The
// second record also answers the third open.
TEST_F(Operations, RestoreLeavesHeadsOfType3AndNoneAlone) {
  engine.opens = {Unit(0, 39), Unit(39, 39, 3, 0)};
  ToolSession session(kRestoreV3, engine, ui);
  RestoreSimulatorToV3(session, "b.VKM", "");
  EXPECT_EQ(script.Writes(), (std::vector<std::string>{"RestoreMemory " + kRequestSize + " b.VKM 0x8003"}));
  EXPECT_EQ(script.Boxes(), (std::vector<std::string>{"box 64 Simulator successfully restored to V3"}));
}

TEST_F(Operations, RestoreFailures) {
  // writes counts the calls that change the unit, the failing one included. second is the version
  // word of the first open and done what the restore reports as written.
  struct Case {
    const char* name;
    uint16_t second;
    const char* function;
    std::vector<uint16_t> results;
    uint16_t done;
    size_t writes;
    const char* box;
  };
  // The first case uses 40, the lowest version refused. With done at 2 the Flash bit is missing,
  // with 1 the EEPROM bit, although the call returns 0 both times. The reopen case lets the first
  // open pass and fails the second, after the one restore write. The imager case stops at head 1:
  // its two writes are the restore and that attempt, and head 2 is not tried.
  const Case cases[] = {
      {"not upgraded",
       40,
       "",
       {},
       3,
       0,
       "box 16 The simulator connected is not an upgraded version 3 device and so cannot be restored"},
      {"no open",
       39,
       "SimOpen",
       {46},
       3,
       0,
       "box 16 Failed to open simulator\n\nCan't find simulator device (VKGraph error 46)"},
      {"restore error",
       39,
       "RestoreMemory",
       {80},
       3,
       1,
       "box 16 Failed to restore simulator to V3\n\nInterrupted by client (VKGraph error 80)"},
      {"no Flash", 39, "", {}, 2, 1, "box 16 Failed to restore simulator Flash memory"},
      {"no EEPROM", 39, "", {}, 1, 1, "box 16 Failed to restore simulator EEPROM"},
      {"reopen",
       39,
       "SimOpen",
       {0, 49},
       3,
       1,
       "box 16 Failed to open simulator\n\nNo response from simulator (VKGraph error 49)"},
      {"imager",
       39,
       "ProgramImager",
       {79},
       3,
       2,
       "box 16 Failed to program imager firmware for head 1\n\nFirmware verify failed (VKGraph error 79)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script s;
    FakeEngine e(s);
    FakeUi u(s);
    // Both heads have type 2 after the reopen, so either would be programmed if the sequence got
    // that far.
    e.opens = {Unit(0, c.second), Unit(39, 39, 2, 2)};
    e.restoredDone = c.done;
    if (c.function[0] != 0) s.results[c.function] = c.results;
    ToolSession session(kRestoreV3, e, u);
    RestoreSimulatorToV3(session, "b.VKM", "");
    EXPECT_EQ(s.Writes().size(), c.writes);
    EXPECT_EQ(s.Boxes(), (std::vector<std::string>{c.box}));
  }
}

// ---- VKSave ----

TEST_F(Operations, SaveOpensInBootloaderModeAndNamesTheFile) {
  ui.savePath = "C:\\dumps\\unit.VKM";
  ToolSession session(kSave, engine, ui);
  SaveSimulatorMemory(session);
  EXPECT_EQ(script.log, (std::vector<std::string>{
                            "choose",
                            "progress Resetting simulator",
                            "SimOpen 0x03",
                            "progress Save simulator memory",
                            "SaveMemory " + kRequestSize + " C:\\dumps\\unit.VKM 63",
                            "box 64 Simulator memory saved successfully\n\nFile created: \"C:\\dumps\\unit.VKM\"",
                        }));
}

// The fixture's savePath is empty, which the fake treats as a cancel.
TEST_F(Operations, SaveCancelledOrFailing) {
  ToolSession cancelled(kSave, engine, ui);
  SaveSimulatorMemory(cancelled);
  EXPECT_EQ(script.log, std::vector<std::string>{"choose"}) << "no box, no open";

  // A separate script keeps the cancelled run's log out of the failing one.
  Script s;
  FakeEngine e(s);
  FakeUi u(s);
  u.savePath = "x.VKM";
  s.results["SaveMemory"] = {171};
  ToolSession failing(kSave, e, u);
  SaveSimulatorMemory(failing);
  EXPECT_EQ(s.Boxes(),
            (std::vector<std::string>{
                "box 16 Failed to save simulator memory\n\nCan't write calibration file (VKGraph error 171)"}));
}

// The second call adds nothing to the log, as the unit is already open. The third is not forced
// but asks for flag 2, which is enough for a reopen. The fourth reopens because it is forced.
TEST_F(Operations, AnOpenUnitIsOnlyReopenedWhenForcedOrForBootloaderMode) {
  ToolSession session(kSave, engine, ui);
  EXPECT_EQ(session.ResetAndOpenSimulator(false, 0), 0);
  EXPECT_EQ(session.ResetAndOpenSimulator(false, 0), 0);
  EXPECT_EQ(session.ResetAndOpenSimulator(false, 2), 0);
  EXPECT_EQ(session.ResetAndOpenSimulator(true, 0x60), 0);
  EXPECT_EQ(script.log,
            (std::vector<std::string>{"progress Resetting simulator", "SimOpen 0x01", "progress Resetting simulator",
                                      "SimOpen 0x03", "progress Resetting simulator", "SimOpen 0x61"}));
  // A forced reopen that fails must return the error and leave the session marked as not open,
  // although the unit was open before.
  script.results["SimOpen"] = {46};
  EXPECT_EQ(session.ResetAndOpenSimulator(true, 0), 46);
  EXPECT_FALSE(session.simulatorOpen());
}

}  // namespace
}  // namespace vk::tools
