// The engine binding against the fake engine: loading and the entry table, the forwarding
// operations with fixed answers, opening the simulator with its boxes, the stored values sent to
// the unit, the set-up record, error boxes, memory dumps, the unit's serial number and sounds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "fake_engine.h"
#include "foundation/tests/memory_platform.h"
#include "simulator/vkgraph_func.h"

namespace {

using vk::testing::Entry;
using vk::testing::FakeCall;
using vk::testing::FakeEngine;
using vk::testing::FakePlatform;
using Names = std::vector<std::string>;

// A started configuration object whose root texts are their own numbers ("506").
struct App {
  // Declared before app, which is built on it, so that app is destroyed first.
  FakePlatform platform;
  std::unique_ptr<CAppData> app;
  App() {
    for (unsigned n : {1u, 180u, 181u, 182u, 506u, 507u, 508u, 509u, 510u, 511u, 512u, 514u, 515u})
      platform.texts[{L"", n}] = CString(std::to_wstring(n));
    // Two of the plain numbers are replaced by texts with placeholders, so that a test can see
    // them filled in: error 49 turns the first into "509 error 49". The error 46 text is the only
    // one in the VKGraphErrors section; other codes have none.
    platform.texts[{L"", 509}] = L"509 error !1";
    platform.texts[{L"", 180}] = L"VKGraph error !1 in !2";
    platform.texts[{L"VKGraphErrors", 46}] = L"Can't find simulator device";
    app = std::make_unique<CAppData>(platform);
    app->SetDefaults(2);
    app->BuildFilePaths();
  }
  // The texts of the boxes in the order they were shown, as UTF-8 so that a failed comparison
  // prints readably.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    out.reserve(platform.boxes.size());
    for (const auto& b : platform.boxes) out.push_back(b.text.ToUtf8());
    return out;
  }
};

struct Bound {
  // The binding refers to both the configuration object and the engine, so it is declared last and
  // destroyed first.
  App a;
  FakeEngine engine;
  std::unique_ptr<CVKGraphFunc> binding;
  // With load false the test can remove entries or look at the binding before it calls Load
  // itself.
  explicit Bound(bool load = true) {
    binding = std::make_unique<CVKGraphFunc>(*a.app, engine);
    if (load) {
      // A constructor cannot use ASSERT_EQ, which returns from the function, so a failed load is
      // reported here and the test goes on.
      EXPECT_EQ(binding->Load(), 1);
    }
  }
};

// The unit VKSimOpen reports.
struct Unit {
  // The defaults describe a usable unit: result 0, bit 0 of the flags set, two heads. A test
  // changes only the fields it is about.
  std::uint16_t result = 0;
  std::uint16_t flags = 1;
  std::uint16_t firmware = 45;
  // The configuration object keeps both types in one number, the second in the upper half: 2 and 3
  // make 0x30002.
  std::uint16_t types[2] = {2, 3};
  std::uint16_t heads = 2;
  const char* serial = "VK000777";
};

void OpenAs(FakeEngine& engine, const Unit& unit) {
  // The unit is captured by value, so a temporary may be passed. The record is filled even when
  // the result is an error, and a later OpenAs on the same engine takes the place of this one. The
  // serial number must fit the record's field with its terminator.
  engine.On<Entry::VKSimOpen>([unit](std::uint16_t, SimOpenRecord* r, SimEventCallback) {
    std::strcpy(r->serialNumber, unit.serial);
    r->unitFlags = unit.flags;
    r->firmwareVersion = unit.firmware;
    r->imagerType[0] = unit.types[0];
    r->imagerType[1] = unit.types[1];
    r->imagerCount = unit.heads;
    return unit.result;
  });
}

// ---- loading ----

TEST(Binding, LoadsTheLibraryBesideTheProgramByItsFullPath) {
  Bound b(false);
  EXPECT_EQ(b.binding->GetLibraryName().ToUtf8(), "C:\\Program Files\\Velkora\\VKGraph.dll");
  ASSERT_EQ(b.binding->Load(), 1);
  ASSERT_EQ(b.engine.loads.size(), 1u);
  EXPECT_EQ(b.engine.loads[0].ToUtf8(), "C:\\Program Files\\Velkora\\VKGraph.dll");
  EXPECT_EQ(b.binding->Version(), 0x40045u);

  // Loaded: renaming and loading again are refused, the library stays.
  EXPECT_EQ(b.binding->SetLibraryName(L"Other.dll"), 0);
  EXPECT_EQ(b.binding->GetLibraryName().ToUtf8(), "C:\\Program Files\\Velkora\\VKGraph.dll");
  // The 0 here means that nothing was loaded by this call, not that there is no library; IsLoaded
  // tells the two apart.
  EXPECT_EQ(b.binding->Load(), 0);
  EXPECT_TRUE(b.binding->IsLoaded());
  EXPECT_EQ(b.engine.loads.size(), 1u);

  // A bare name is looked for beside the program only.
  b.binding->Unload();
  // One free for one load: the refused second Load must not have freed or reloaded anything.
  EXPECT_EQ(b.engine.frees, 1);
  EXPECT_EQ(b.binding->SetLibraryName(L"VKGraph.dll"), 1);
  ASSERT_EQ(b.binding->Load(), 1);
  EXPECT_EQ(b.engine.loads.back().ToUtf8(), "C:\\Program Files\\Velkora\\VKGraph.dll");
  b.binding->Unload();
  // A null name is accepted and clears the stored one, which is why the Load after it has nothing
  // to look for.
  EXPECT_EQ(b.binding->SetLibraryName(nullptr), 1);
  EXPECT_EQ(b.binding->Load(), 0);  // no name
  b.engine.loadFails = true;
  // A name with a folder is used as it stands, unlike the bare name above. The fake records the
  // attempt even though it fails, so the path can still be checked.
  b.binding->SetLibraryName(L"D:\\x\\VKGraph.dll");
  EXPECT_EQ(b.binding->Load(), 0);
  EXPECT_EQ(b.engine.loads.back().ToUtf8(), "D:\\x\\VKGraph.dll");
}

// Each run takes a fresh engine with exactly one entry removed, so a refusal can only come from
// that entry. A missing required entry makes Load answer 0 and leaves nothing loaded; a missing
// optional one does not matter to Load.
TEST(Binding, RequiredAndOptionalEntries) {
  struct Case {
    Entry removed;
    bool loads;
  };
  const Case cases[] = {
      {Entry::VKSimTarget, false},    {Entry::VKRender, false},       {Entry::VKLoadWorldFunc, false},
      {Entry::VKSimReadFlash, false}, {Entry::VKSound, false},        {Entry::VKRenderEx, true},
      {Entry::VKVersion, true},       {Entry::VKSimSaveMemory, true}, {Entry::VKGetClayPositionEx, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.removed));
    App a;
    FakeEngine engine;
    // Removed before Load, which is where a missing required entry is noticed.
    engine.Remove(c.removed);
    CVKGraphFunc binding(*a.app, engine);
    EXPECT_EQ(binding.Load(), c.loads ? 1 : 0);
    EXPECT_EQ(binding.IsLoaded(), c.loads);
    EXPECT_EQ(engine.frees, c.loads ? 0 : 1);  // a refused library is freed again
  }
}

TEST(Binding, MissingEntriesAnswerWithoutACall) {
  Bound b(false);
  for (Entry e : {Entry::VKRenderEx, Entry::VKGetClayPositionEx, Entry::VKShot, Entry::VKVersion, Entry::VKCopyView,
                  Entry::VKSetView, Entry::VKFieldOfView, Entry::VKFallingBird, Entry::VKLaunchGameTrap,
                  Entry::VKSetTrapCameraPosition, Entry::VKSimGetTrapTime, Entry::VKSimExerciseServos,
                  Entry::VKSimImagerV4, Entry::VKSimSaveMemory, Entry::VKPrepareStreams, Entry::VKSimStop,
                  Entry::VKGetLaserPositionEx, Entry::VKPlaySound})
    b.engine.Remove(e);
  // Load succeeds with all of these gone at once, so none of them is required.
  ASSERT_EQ(b.binding->Load(), 1);
  ClayPositionRecordEx clay{};
  ShotRecord shot{};
  // 999 stands for an entry the library does not have. It is given where a caller must not take
  // the missing call for a success, while the group further down answers 0 as if the work had been
  // done.
  EXPECT_EQ(b.binding->GetClayPositionEx(1, &clay), 999);
  EXPECT_EQ(b.binding->Shot(1, &shot), 999);
  EXPECT_EQ(b.binding->Version(), 999u);
  EXPECT_EQ(b.binding->SimStop(-1), 999);
  EXPECT_EQ(b.binding->PrepareStreams(4), 999);
  // The null arguments do no harm here, since the answer is given without passing them on.
  EXPECT_EQ(b.binding->SimBackupMemory(nullptr, nullptr, 0), 999);
  SoundPlayRequest play{};
  EXPECT_EQ(b.binding->PlaySound(&play), 999);
  // The Part's fixed answers of success.
  ImagerRecordV4 imager{};
  SimTrapTimeRecord time{};
  EXPECT_EQ(b.binding->CopyView(nullptr, nullptr), 0);
  EXPECT_EQ(b.binding->SetView(nullptr), 0);
  EXPECT_EQ(b.binding->FieldOfView(1, nullptr), 0);
  EXPECT_EQ(b.binding->FallingBird(1, nullptr, nullptr), 0);
  EXPECT_EQ(b.binding->LaunchGameTrap(1, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(b.binding->SetTrapCameraPosition(1, nullptr), 0);
  EXPECT_EQ(b.binding->SimGetTrapTime(1, &time), 0);
  EXPECT_EQ(b.binding->SimExerciseServos(nullptr, nullptr, 0), 0);
  EXPECT_EQ(b.binding->SimImagerV4(1, &imager), 0);
  // RenderEx renders through VKRender with the window alone; SimTarget aims without asking.
  void* const window = reinterpret_cast<void*>(0x55);
  EXPECT_EQ(b.binding->RenderEx(window, 1, 2, nullptr, 9), 0);
  SimTargetRecord target{};
  EXPECT_EQ(b.binding->SimTarget(&target), 0);
  // The calls were not cleared after Load, so this list also proves that none of the operations
  // above reached the engine. SimTarget leaves out the laser position request because that entry
  // is missing.
  EXPECT_EQ(b.engine.Names(), (Names{"VKRender", "VKSimTarget"}));
  EXPECT_EQ(b.engine.Calls()[0].args.size(), 1u);
  EXPECT_EQ(b.engine.Calls()[0].args[0].value, 0x55u);
}

TEST(Binding, LookRefusesCoordinatesAtOrBeyondTenThousand) {
  Bound b;
  struct Case {
    float x, y, z;
    bool forwarded;
  };
  const Case cases[] = {
      {10000, 0, 0, false},  {0, -10000, 0, false},  {0, 0, 10000.5f, false}, {-20000, 0, 0, false},
      {9999.9f, 0, 0, true}, {-9999.9f, 0, 0, true}, {0, 0, 0, true},         {0, 9999.9f, -9999.9f, true},
  };
  for (const Case& c : cases) {
    // One binding serves all the cases, so the calls of the case before must go or the count below
    // would add up.
    b.engine.ClearCalls();
    // A refusal answers 0, the same as success, so the engine is given 15 to show whose answer
    // came back.
    b.engine.Answer(Entry::VKLook, 15);
    EXPECT_EQ(b.binding->Look(c.x, c.y, c.z, 1, 2, 20000), c.forwarded ? 15 : 0) << c.x << " " << c.y << " " << c.z;
    ASSERT_EQ(b.engine.CallsOf(Entry::VKLook).size(), c.forwarded ? 1u : 0u);
    if (c.forwarded) {
      const FakeCall call = b.engine.CallsOf(Entry::VKLook)[0];
      EXPECT_EQ(call.args[0].real, c.x);
      EXPECT_EQ(call.args[5].real, 20000.0);  // the target passes unchanged
    }
  }
}

TEST(Binding, OperationsThatDoMoreThanForward) {
  Bound b;
  SimTargetRecord target{};
  target.x = 1.25f;
  target.y = -0.5f;
  target.head = 2;
  target.flags = 0x20;
  // SimTarget asks for the laser position first and drops that answer: with 13 from the first call
  // and 7 from the second, the caller gets 7.
  b.engine.Answer(Entry::VKGetLaserPositionEx, 13);  // not used
  b.engine.Answer(Entry::VKSimTarget, 7);
  EXPECT_EQ(b.binding->SimTarget(&target), 7);
  ASSERT_EQ(b.engine.Names(), (Names{"VKGetLaserPositionEx", "VKSimTarget"}));
  // Zeroed whole before the four fields are set, so the comparison also covers the fields the
  // binding leaves alone. The target's x and y become u and v and the head is copied, but the
  // flags 0x20 must not turn up in the request.
  LaserPositionExRecord expected{};
  expected.size = 40;
  expected.u = 1.25f;
  expected.v = -0.5f;
  expected.head = 2;
  const auto request = b.engine.Calls()[0].args[0].bytes;
  ASSERT_EQ(request.size(), sizeof expected);
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the request's bytes as sent are meant
  EXPECT_EQ(std::memcmp(request.data(), &expected, sizeof expected), 0);
  // The size of the packed target record; padding between its fields would change it.
  EXPECT_EQ(b.engine.Calls()[1].args[0].bytes.size(), 18u);

  b.engine.ClearCalls();
  EXPECT_EQ(b.binding->SimStop(-1), 0);
  // The -1 is not handed on: the entry is called with no argument at all.
  EXPECT_TRUE(b.engine.Calls()[0].args.empty());
  EXPECT_EQ(b.binding->PrepareStreams(0xFFFF), 0);
  EXPECT_EQ(b.engine.Calls()[1].args[0].value, 0xFFFFu);
  SimBackupRequest backup{};
  EXPECT_EQ(b.binding->SimBackupMemory(&backup, nullptr, 5), 0);
  EXPECT_EQ(b.engine.Calls()[2].name, "VKSimSaveMemory");  // bound by ordinal 211
  EXPECT_EQ(b.binding->RenderEx(nullptr, 1, 2, nullptr, 9), 0);
  EXPECT_EQ(b.engine.Calls()[3].name, "VKRenderEx");
  // All five arguments arrive here, where the fallback through VKRender in the test above passes
  // only the window.
  EXPECT_EQ(b.engine.Calls()[3].args.size(), 5u);
}

// ---- opening the simulator ----

struct OpenRow {
  // Names the row in the trace when a check fails.
  const char* what;
  Unit unit;
  int suppress;              // SuppressWarnings
  int flags;                 // of OpenSimulator
  std::vector<int> answers;  // the user's answers to the boxes, in order
  // In this table 0x10000 means the user chose not to go on, 4 that a warning was left pending,
  // and 0 that the program continues, with or without a simulator.
  int result;
  std::vector<std::string> boxes;  // their texts
  bool ready;                      // SimulatorReady afterwards
  const char* pending;             // PendingWarning afterwards
  int opens;                       // calls of VKSimOpen
  bool closed;                     // VKSimClose called
};

TEST(Binding, OpenSimulatorTable) {
  // The defaults give a usable unit with firmware 45, so each row states only what differs from
  // it.
  auto unitWith = [](std::uint16_t result, std::uint16_t flags = 1, std::uint16_t firmware = 45) {
    Unit u;
    u.result = result;
    u.flags = flags;
    u.firmware = firmware;
    return u;
  };
  const int kCancel = msgbox::kIdCancel, kTry = msgbox::kIdTryAgain, kCont = msgbox::kIdContinue;
  const int kYes = msgbox::kIdYes, kNo = msgbox::kIdNo;
  // The unit's flags are read by bit: bit 0 usable, bit 1 old firmware, bit 2 a warning, so 3 is
  // bits 0 and 1 and 5 is bits 0 and 2. Firmware 39 is asked about at once even at start-up, while
  // 40 may wait as PendingWarning. A confirmation box is the warning, an empty line and text 514;
  // No to it closes the link and gives 0x10000, Yes goes on without the simulator.
  const OpenRow rows[] = {
      {"no unit, Cancel", unitWith(46), 0, 1, {kCancel}, 0x10000, {"506"}, false, "", 1, true},
      {"no unit, Try again, then Continue", unitWith(46), 0, 1, {kTry, kCont}, 0, {"506", "506"}, false, "", 2, false},
      {"no driver, Continue", unitWith(44), 0, 1, {kCont}, 0, {"506"}, false, "", 1, false},
      {"no unit, warnings suppressed", unitWith(46), 1, 1, {}, 0, {}, false, "", 1, false},
      {"no driver, warnings suppressed", unitWith(44), 3, 1, {}, 0, {}, false, "", 1, false},
      {"firmware unusable, Yes", unitWith(83, 1), 0, 1, {kYes}, 0, {"507"}, true, "", 1, false},
      {"firmware unusable, No: warning asked at once",
       unitWith(83),
       0,
       1,
       {kNo, kYes},
       0,
       {"507", "508\r\n\r\n514"},
       false,
       "",
       1,
       false},
      {"firmware unusable, No, then No",
       unitWith(83),
       0,
       1,
       {kNo, kNo},
       0x10000,
       {"507", "508\r\n\r\n514"},
       false,
       "",
       1,
       true},
      {"another error", unitWith(49), 0, 1, {kYes}, 0, {"509 error 49\r\n\r\n514"}, false, "", 1, false},
      {"not usable (bit 0 clear)", unitWith(0, 0), 0, 1, {kYes}, 0, {"510\r\n\r\n514"}, false, "", 1, false},
      {"old firmware 39 at start-up: asked at once",
       unitWith(0, 3, 39),
       0,
       1,
       {kYes},
       0,
       {"511\r\n\r\n514"},
       false,
       "",
       1,
       false},
      {"old firmware 40 at start-up: left pending", unitWith(0, 3, 40), 0, 1, {}, 4, {}, true, "511", 1, false},
      {"old firmware 40, not at start-up",
       unitWith(0, 3, 40),
       0,
       0,
       {kNo},
       0x10000,
       {"511\r\n\r\n514"},
       false,
       "",
       1,
       true},
      {"warning bit at start-up: pending", unitWith(0, 5), 0, 1, {}, 4, {}, true, "512", 1, false},
      {"usable unit", unitWith(0, 1), 0, 1, {}, 0, {}, true, "", 1, false},
  };
  for (const OpenRow& r : rows) {
    SCOPED_TRACE(r.what);
    // A fresh binding for each row, because SimulatorReady, PendingWarning and OpenMode outlast a
    // call of OpenSimulator.
    Bound b;
    OpenAs(b.engine, r.unit);
    // The rows use 1 to silence the box for a missing unit and 3 for a missing driver. The result
    // is then the same as after Continue.
    b.a.app->SuppressWarnings = r.suppress;
    // Queued in the order the boxes are expected. An answer left over at the end means that a box
    // was not shown.
    for (int answer : r.answers) b.a.platform.boxAnswers.push_back(answer);
    EXPECT_EQ(b.binding->OpenSimulator(r.flags), r.result);
    EXPECT_EQ(b.a.BoxTexts(), r.boxes);
    EXPECT_EQ(b.binding->SimulatorReady, r.ready);
    EXPECT_EQ(b.binding->PendingWarning.ToUtf8(), r.pending);
    // Try again is the one answer that calls VKSimOpen a second time, which gives the 2 in its
    // row.
    EXPECT_EQ(static_cast<int>(b.engine.CallsOf(Entry::VKSimOpen).size()), r.opens);
    EXPECT_EQ(b.engine.CallsOf(Entry::VKSimClose).size(), r.closed ? 1u : 0u);
    EXPECT_TRUE(b.a.platform.boxAnswers.empty()) << "every answer was used";
    for (const auto& box : b.a.platform.boxes) EXPECT_EQ(box.caption.ToUtf8(), "1");
  }
}

TEST(Binding, OpenBoxStylesModeAndRecord) {
  Bound b;
  // Only the result is given; the other fields keep their defaults, so the unit would be usable if
  // the open had not failed with 46.
  OpenAs(b.engine, Unit{46});
  b.a.platform.boxAnswers = {msgbox::kIdContinue};
  b.binding->OpenSimulator(1);
  ASSERT_EQ(b.a.platform.boxes.size(), 1u);
  EXPECT_EQ(b.a.platform.boxes[0].style, static_cast<unsigned>(msgbox::kCancelTryContinue | msgbox::kIconQuestion));
  EXPECT_EQ(b.a.platform.boxes[0].owner, nullptr);
  const FakeCall open = b.engine.CallsOf(Entry::VKSimOpen)[0];
  // The engine gets the mode with 0x180 added, 1 | 0x180 = 0x181, while OpenMode below keeps the
  // plain 1.
  EXPECT_EQ(open.args[0].value, 0x181u);
  // The recorded argument is a run of bytes, so it is copied into a real record before its fields
  // are read.
  SimOpenRecord sent;
  std::memcpy(&sent, open.args[1].bytes.data(), sizeof sent);
  EXPECT_NE(sent.userValue, 0u);
  EXPECT_LT(sent.userValue, 1000u) << "a small number, not an address";
  EXPECT_EQ(b.binding->OpenMode, 1);

  // Without the simulator the next automatic open does nothing; a forced one tries again.
  b.engine.ClearCalls();
  EXPECT_EQ(b.binding->OpenSimulator(1), 0);
  EXPECT_TRUE(b.engine.Calls().empty());
  // From here on a unit is found. Flags 2 force the attempt that flags 1 have just skipped.
  OpenAs(b.engine, Unit{});
  EXPECT_EQ(b.binding->OpenSimulator(2), 0);
  EXPECT_TRUE(b.binding->SimulatorReady);
  // Counted since ClearCalls: the forced open alone, with none from the skipped one.
  EXPECT_EQ(b.engine.CallsOf(Entry::VKSimOpen).size(), 1u);

  // The warning boxes: exclamation for the firmware question, question for the confirmation.
  Bound c;
  OpenAs(c.engine, Unit{83});
  // No to using the firmware as it is brings the second box, and Yes there goes on without the
  // simulator.
  c.a.platform.boxAnswers = {msgbox::kIdNo, msgbox::kIdYes};
  c.binding->OpenSimulator(1);
  ASSERT_EQ(c.a.platform.boxes.size(), 2u);
  EXPECT_EQ(c.a.platform.boxes[0].style, static_cast<unsigned>(msgbox::kYesNo | msgbox::kIconWarning));
  EXPECT_EQ(c.a.platform.boxes[1].style, static_cast<unsigned>(msgbox::kYesNo | msgbox::kIconQuestion));
}

TEST(Binding, ConfirmingAPendingWarning) {
  for (int answer : {msgbox::kIdYes, msgbox::kIdNo}) {
    Bound b;
    Unit unit;
    unit.flags = 5;
    OpenAs(b.engine, unit);
    // Flags 5 at start-up show no box and leave text 512 pending, which the 4 reports.
    // ConfirmSimulatorWarning asks the question later.
    ASSERT_EQ(b.binding->OpenSimulator(1), 4);
    b.a.platform.boxAnswers = {answer};
    EXPECT_EQ(b.binding->ConfirmSimulatorWarning(), answer == msgbox::kIdNo ? 0x10000 : 0);
    EXPECT_EQ(b.a.BoxTexts(), (std::vector<std::string>{"512\r\n\r\n514"}));
    // The open had left the simulator ready. Either answer takes that back: Yes continues without
    // it, No also closes the link and gives 0x10000.
    EXPECT_FALSE(b.binding->SimulatorReady);
    EXPECT_EQ(b.engine.CallsOf(Entry::VKSimClose).size(), answer == msgbox::kIdNo ? 1u : 0u);
    EXPECT_EQ(b.binding->ConfirmSimulatorWarning(), 0);  // nothing pending any more
    EXPECT_EQ(b.a.platform.boxes.size(), 1u);
  }
}

TEST(Binding, UsingAnUnusableFirmwareAnywayReadsAndSendsNothing) {
  // 83: the link did not open. After Yes there is no calibration to read (which would fail and
  // end the program with 515) and nothing to send; the start-up checks offer the upgrade.
  Bound b;
  Unit unit;
  unit.result = 83;
  // Bit 0 is clear as well, which after a successful open would bring box 510. Only 507 is
  // expected, so the result 83 is dealt with before the flags.
  unit.flags = 0;
  OpenAs(b.engine, unit);
  b.a.platform.boxAnswers = {msgbox::kIdYes};
  EXPECT_EQ(b.binding->OpenSimulator(1), 0);
  EXPECT_TRUE(b.binding->SimulatorReady);
  // The whole list of calls is compared, so a calibration read or a setting sent after Yes would
  // show up here.
  EXPECT_EQ(b.engine.Names(), (Names{"VKSimOpen"}));
  EXPECT_EQ(b.a.BoxTexts(), (std::vector<std::string>{"507"}));
}

TEST(Binding, DifferingImagerTypesDiscardTheCameraSettings) {
  struct Case {
    unsigned stored;
    bool discarded;
  };
  // The unit reports types 2 and 3, that is 0x30002. The first case matches and keeps its
  // settings, 0x20002 differs in the second head and loses them, and 0xFFFF means that no types
  // are stored, so there is nothing to compare.
  for (const Case& c : {Case{0x30002, false}, Case{0x20002, true}, Case{0xFFFF, false}}) {
    Bound b;
    OpenAs(b.engine, Unit{});
    b.a.app->ImagerTypes = c.stored;
    b.a.app->CameraExposure = 40;
    b.a.app->CameraGain = 3;
    b.a.app->CameraColourGain = 7;
    b.a.app->CameraDacOffset = 2;
    b.a.app->CameraExposure2 = 50;
    b.engine.Answer(Entry::VKSimImagerV4, 1);  // no conversion, so the values stay as the check left them
    // The refused conversion shows an error box, which needs an answer.
    b.a.platform.boxAnswers = {msgbox::kIdOk};
    b.binding->OpenSimulator(1);
    EXPECT_EQ(b.a.app->CameraExposure, c.discarded ? 0 : 40) << c.stored;
    EXPECT_EQ(b.a.app->CameraColourGain, c.discarded ? 0 : 7);
    // A discarded second exposure becomes -1, where the first exposure and the colour gain become
    // 0.
    EXPECT_EQ(b.a.app->CameraExposure2, c.discarded ? -1 : 50);
    // Discarding also resets the types to 0xFFFF, the value that the third case shows to be left
    // alone by the check.
    EXPECT_EQ(b.a.app->ImagerTypes, c.discarded ? 0xFFFFu : c.stored);
  }
}

TEST(Binding, AnUnreadableCalibrationEndsWith515) {
  Bound b;
  OpenAs(b.engine, Unit{});
  // The open itself succeeds and the calibration read after it fails. That is treated like the
  // user giving up: 0x10000, after one error box.
  b.engine.Answer(Entry::VKSimReadEEPROM, 142);
  EXPECT_EQ(b.binding->OpenSimulator(1), 0x10000);
  EXPECT_EQ(b.a.BoxTexts(), (std::vector<std::string>{"515"}));
  EXPECT_EQ(b.a.platform.boxes[0].style, static_cast<unsigned>(msgbox::kIconError));
  EXPECT_TRUE(b.engine.CallsOf(Entry::VKSimClose).empty()) << "the link stays open";
  // The stored values are sent only after the calibration has been read, so no sound settings may
  // have gone out.
  EXPECT_TRUE(b.engine.CallsOf(Entry::VKSound).empty());
}

TEST(Binding, EachOpenSetsTheHeadsAndTheImagerResolution) {
  struct Case {
    std::uint16_t type, heads;
    int width, height, device;
  };
  // Type 1 has the small frame of 328 by 256, types 2 and 3 share 712 by 584. The device type of
  // the calibration takes the same number as the imager type.
  for (const Case& c : {Case{1, 1, 328, 256, 1}, Case{2, 2, 712, 584, 2}, Case{3, 2, 712, 584, 3}}) {
    Bound b;
    Unit unit;
    // Only the first head's type changes and the second stays 3, so the frame size is seen to
    // follow the first head.
    unit.types[0] = c.type;
    unit.heads = c.heads;
    OpenAs(b.engine, unit);
    ASSERT_EQ(b.binding->OpenSimulator(1), 0);
    EXPECT_EQ(b.a.app->SimulatorHeadCount, c.heads);
    EXPECT_EQ(b.a.app->imagerFrameWidth, c.width);
    EXPECT_EQ(b.a.app->imagerFrameHeight, c.height);
    EXPECT_EQ(b.a.app->calibration.deviceType, c.device);
    EXPECT_EQ(b.a.app->SimulatorImagerType, c.type);
  }
  // ReopenSimulator: mode | 0x180, kept as OpenMode.
  Bound b;
  Unit unit;
  unit.heads = 1;
  OpenAs(b.engine, unit);
  // 5 | 0x180 = 0x185 goes to the engine and the plain 5 is kept. Reopening also sets the head
  // count again, here to 1.
  EXPECT_EQ(b.binding->ReopenSimulator(5), 0);
  EXPECT_EQ(b.engine.CallsOf(Entry::VKSimOpen)[0].args[0].value, 0x185u);
  EXPECT_EQ(b.binding->OpenMode, 5);
  EXPECT_EQ(b.a.app->SimulatorHeadCount, 1);
}

// ---- the stored values ----

ImagerRecordV4 Imager(const FakeCall& call) {
  // Argument 0 is the head, argument 1 the record. The bytes are those passed in, before the
  // fake's handler wrote its answer into the record, so they show what the binding sent.
  ImagerRecordV4 r;
  std::memcpy(&r, call.args[1].bytes.data(), sizeof r);
  return r;
}

TEST(Binding, SetSimValuesConvertsAbsoluteSettingsAndSendsThem) {
  Bound b;
  CAppData& a = *b.a.app;
  // Stored types other than 0xFFFF mark the camera settings as absolute, which is what makes
  // SetSimValues convert them.
  a.ImagerTypes = 0x30002;
  a.CameraGain = 10;
  a.CameraExposure = 100;
  a.CameraExposure2 = 120;
  a.ARThreshold = 66;
  a.SimulatorHeadCount = 2;
  // Record A answers the device values of the settings, B those of the defaults.
  b.engine.On<Entry::VKSimImagerV4>([](std::uint16_t head, ImagerRecordV4* r) {
    // Flags 12 carry the stored settings: gain 10 becomes 11, exposure 100 becomes 201 for head 1,
    // and 120 becomes 242 for head 2. Adding the head number makes a mixed-up head visible in the
    // result.
    if (r->flags == 12) {
      r->settings.gain = static_cast<std::int16_t>(r->settings.gain + 1);
      r->settings.exposure = static_cast<std::int16_t>(r->settings.exposure * 2 + head);
    } else if (r->flags == 10) {
      // Flags 10 ask for the defaults, here 4 and 30 for both heads. The offset is the first
      // answer less this one: gain 11 - 4 = 7, exposure 201 - 30 = 171.
      r->settings.gain = 4;
      r->settings.exposure = 30;
    }
    return std::uint16_t(0);
  });
  EXPECT_EQ(b.binding->SetSimValues(false), 0);
  const auto calls = b.engine.CallsOf(Entry::VKSimImagerV4);
  // Three calls for each of the two heads to convert, then one for each head to send the result.
  ASSERT_EQ(calls.size(), 8u);
  struct Expect {
    std::uint16_t head, flags;
    int gain, exposure;
  };
  const Expect expected[] = {
      {1, 12, 10, 100}, {1, 10, 0, 0},  {1, 2, 11 - 4, 201 - 30},  // head 1: A, B, C
      {2, 12, 10, 120}, {2, 10, 0, 0},  {2, 2, 11 - 4, 242 - 30},  // head 2, from the stored values too
      {1, 2, 7, 171},   {2, 2, 7, 212},                            // then sent as offsets
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].args[0].value, expected[i].head);
    const ImagerRecordV4 r = Imager(calls[i]);
    EXPECT_EQ(r.size, 34);
    EXPECT_EQ(r.flags, expected[i].flags);
    EXPECT_EQ(r.settings.gain, expected[i].gain);
    EXPECT_EQ(r.settings.exposure, expected[i].exposure);
  }
  // The settings are offsets now. Without this mark the next call would take them for absolute
  // values and convert them a second time.
  EXPECT_EQ(a.ImagerTypes, 0xFFFFu);
  EXPECT_EQ(a.CameraGain, 7);
  EXPECT_EQ(a.CameraExposure, 171);
  // Each head has its own exposure, 242 - 30 = 212 for the second, while the gain of 7 serves
  // both.
  EXPECT_EQ(a.CameraExposure2, 212);

  const FakeCall threshold = b.engine.CallsOf(Entry::VKSimARThreshold).at(0);
  EXPECT_EQ(threshold.args[0].value, 66u);
  const FakeCall sound = b.engine.CallsOf(Entry::VKSound).at(0);
  FlightSoundSettings s;
  std::memcpy(&s, sound.args[0].bytes.data(), sizeof s);
  EXPECT_EQ(s.size, 30u);
  const double level = s.level, attenuation = s.attenuation;  // packed: copied before comparing
  // The configuration's Attenuation goes into the record's level field; the record's own
  // attenuation field holds -15.
  EXPECT_EQ(level, a.SoundData.Attenuation);
  EXPECT_EQ(attenuation, -15.0);
  EXPECT_EQ(s.nearDistance, 5);
  EXPECT_EQ(s.farFrequency, 200);
  EXPECT_TRUE(b.a.platform.boxes.empty());
}

TEST(Binding, SetSimValuesFailures) {
  struct Case {
    Entry failing;
    std::uint16_t heads;
    int failAt;  // which call of the entry fails (from 1)
    const char* name;
    bool quiet;
  };
  // With the default settings nothing is converted, so the first imager call is the one for head 1
  // and the second the one for head 2. The name in the box has to tell them apart.
  const Case cases[] = {
      {Entry::VKSimImagerV4, 2, 1, "SetSimValues (VKSimImager)", false},
      {Entry::VKSimImagerV4, 2, 2, "SetSimValues (VKSimImager head 2)", false},
      {Entry::VKSimARThreshold, 1, 1, "SetSimValues (VKSimARThreshold)", false},
      {Entry::VKSound, 2, 1, "SetSimValues (VKSound)", false},
      {Entry::VKSound, 2, 1, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failAt);
    Bound b;
    b.a.app->SimulatorHeadCount = static_cast<short>(c.heads);
    int n = 0;
    const int failAt = c.failAt;
    // Counts the calls of the failing entry and refuses only the one asked for: with failAt 2 the
    // first answers 0 and the second 46.
    auto fail = [&n, failAt] { return static_cast<std::uint16_t>(++n == failAt ? 46 : 0); };
    if (c.failing == Entry::VKSimImagerV4)
      b.engine.On<Entry::VKSimImagerV4>([&](std::uint16_t, ImagerRecordV4*) { return fail(); });
    if (c.failing == Entry::VKSimARThreshold) b.engine.Answer(Entry::VKSimARThreshold, 46);
    if (c.failing == Entry::VKSound) b.engine.Answer(Entry::VKSound, 46);
    // The engine's code comes back in both modes; quiet leaves out only the box.
    EXPECT_EQ(b.binding->SetSimValues(c.quiet), 46);
    if (c.quiet) {
      EXPECT_TRUE(b.a.platform.boxes.empty());
    } else {
      ASSERT_EQ(b.a.platform.boxes.size(), 1u);
      // Text 180 with the code and the name filled in, an empty line, then the engine's own text
      // for error 46.
      EXPECT_EQ(b.a.platform.boxes[0].text.ToUtf8(),
                std::string("VKGraph error 46 in ") + c.name + "\r\n\r\nCan't find simulator device");
      EXPECT_EQ(b.a.platform.boxes[0].style, static_cast<unsigned>(msgbox::kIconWarning));
    }
    // Nothing is sent after the failure.
    if (c.failing != Entry::VKSound) {
      // The sound settings are sent last, after the imager values and the threshold, so an earlier
      // failure must leave VKSound uncalled.
      EXPECT_TRUE(b.engine.CallsOf(Entry::VKSound).empty());
    }
  }
}

// ---- set-up, error boxes, memory and identity ----

TEST(Binding, SetupRecordAndSoftwareRendering) {
  struct Case {
    std::int16_t engine;
    int setting;
    bool written;
  };
  // Software rendering wins from either side. An engine value of 1 over a setting of 0 raises the
  // setting, a setting of 1 over an engine value of 0 raises the record, and with both at 0
  // nothing is written back.
  for (const Case& c : {Case{1, 0, true}, Case{0, 1, true}, Case{0, 0, false}}) {
    Bound b;
    b.a.app->SoftwareRendering = c.setting;
    b.engine.On<Entry::VKGetSetup>([c](GraphSetup* s) {
      s->SoftwareRender = c.engine;
      return std::uint16_t(0);
    });
    EXPECT_EQ(b.binding->GetSetup(), 0);
    const auto writes = b.engine.CallsOf(Entry::VKWriteSetup);
    ASSERT_EQ(writes.size(), c.written ? 1u : 0u);
    if (c.written) {
      GraphSetup s;
      std::memcpy(&s, writes[0].args[0].bytes.data(), sizeof s);
      EXPECT_EQ(s.SoftwareRender, 1);
      EXPECT_EQ(s.size, 80);
      EXPECT_EQ(b.a.app->SoftwareRendering, 1);
    }
  }
  Bound b;
  EXPECT_EQ(b.binding->WriteSetup(0), 0);
  // The record is read first so that writing it back changes only the rendering choice. Hardware
  // rendering is allowed after a write of 0 and not after a write of 1, as the shorter list below
  // shows.
  EXPECT_EQ(b.engine.Names(), (Names{"VKGetSetup", "VKWriteSetup", "VKAllowHardwareRender"}));
  b.engine.ClearCalls();
  EXPECT_EQ(b.binding->WriteSetup(1), 0);
  EXPECT_EQ(b.engine.Names(), (Names{"VKGetSetup", "VKWriteSetup"}));
  EXPECT_EQ(b.a.app->SoftwareRendering, 1);
  b.engine.Answer(Entry::VKWriteSetup, 177);
  EXPECT_EQ(b.binding->WriteSetup(0), 177);
  // There is no text for error 177 in the VKGraphErrors section, so the general text 182 takes its
  // place.
  EXPECT_EQ(b.a.BoxTexts().back(), "VKGraph error 177 in MainForm Load: Function = VKWriteSetup\r\n\r\n182");
}

TEST(Binding, EngineErrorBoxes) {
  Bound b;
  b.binding->ReportEngineError(nullptr, 46, L"Somewhere");
  // A null place is replaced by text 181, and the window given becomes the owner of the box.
  b.binding->ReportEngineError(reinterpret_cast<void*>(0x77), 46, nullptr);
  // With texts 180 and 181 gone the binding falls back on wording of its own, so an error can
  // still be shown when the language texts are missing. The third box proves it with "Unknown".
  b.a.platform.texts.erase({L"", 180});
  b.a.platform.texts.erase({L"", 181});
  b.binding->ReportEngineError(nullptr, 46, L"");
  // This form takes the whole first line and the box style from the caller; only the explanation
  // of the error code is added.
  b.binding->ReportEngineErrorEx(nullptr, 46, L"Programming failed", msgbox::kRetryCancel | msgbox::kIconWarning);
  EXPECT_EQ(b.a.BoxTexts(), (std::vector<std::string>{
                                "VKGraph error 46 in Somewhere\r\n\r\nCan't find simulator device",
                                "VKGraph error 46 in 181\r\n\r\nCan't find simulator device",
                                "VKGraph error 46 in Unknown\r\n\r\nCan't find simulator device",
                                "Programming failed\r\n\r\nCan't find simulator device",
                            }));
  EXPECT_EQ(b.a.platform.boxes[1].owner, reinterpret_cast<void*>(0x77));
  EXPECT_EQ(b.a.platform.boxes[3].style, static_cast<unsigned>(msgbox::kRetryCancel | msgbox::kIconWarning));
}

SimBackupRequest Backup(const FakeCall& call) {
  // Good for the plain fields. The string behind the copied path pointer need not outlive the
  // engine call, so the test takes the path inside its handler.
  SimBackupRequest r;
  std::memcpy(&r, call.args[0].bytes.data(), sizeof r);
  return r;
}

TEST(Binding, CalibrationImageAndMemoryDumps) {
  Bound b;
  OpenAs(b.engine, Unit{});
  ASSERT_EQ(b.binding->OpenSimulator(1), 0);
  std::string dumped;
  b.engine.On<Entry::VKSimSaveMemory>([&dumped](SimBackupRequest* r, SimProgressCallback, std::int32_t) {
    // A null path is recorded as "(none)", to keep it apart from an empty one.
    dumped = r->path ? r->path : "(none)";
    return std::uint16_t(0);
  });
  // The file is named after the unit's number: serial VK000777 gives 777 and so simcal777.vkm.
  const CString image = b.a.app->DataFilePath(L"simcal777.vkm");
  b.engine.ClearCalls();
  EXPECT_EQ(b.binding->SaveCalibrationImage(false), 0);
  EXPECT_EQ(dumped, image.ToUtf8());
  // A dump is followed by a fresh open of the simulator.
  EXPECT_EQ(b.engine.Names(), (Names{"VKSimSaveMemory", "VKSimOpen"}));
  SimBackupRequest r = Backup(b.engine.Calls()[0]);
  EXPECT_EQ(r.size, static_cast<int>(sizeof r));
  EXPECT_EQ(r.flags, 63);
  EXPECT_EQ(b.engine.Calls()[1].args[0].value, 0x181u);  // the last open mode, reopened

  // Present and not forced: nothing done, the link untouched.
  b.a.platform.files.AddFile(image, "x");
  b.engine.ClearCalls();
  // -1 says that the image was already there. It is neither success nor an engine error, and the
  // caller can go on.
  EXPECT_EQ(b.binding->SaveCalibrationImage(false), -1);
  EXPECT_TRUE(b.engine.Calls().empty());
  EXPECT_EQ(b.binding->SaveCalibrationImage(true), 0);
  EXPECT_EQ(b.engine.Names(), (Names{"VKSimSaveMemory", "VKSimOpen"}));

  // A dump without a path is named after the local time; the selection passes as given.
  b.engine.ClearCalls();
  EXPECT_EQ(b.binding->DumpSimulatorMemory(0x803F, nullptr, 9, nullptr), 0);
  // Every part of the time is padded to its full width: hour 9, minute 5 and second 7 give 090507.
  EXPECT_EQ(dumped, b.a.app->DataFilePath(L"20261213-090507.vkm").ToUtf8());
  EXPECT_EQ(Backup(b.engine.Calls()[0]).flags, 0x803F);
  EXPECT_EQ(b.engine.Calls()[0].args[2].value, 9u);
  // A path the code page cannot hold goes as none.
  b.binding->DumpSimulatorMemory(63, nullptr, 0, L"C:\\\x0434\\x.vkm");
  EXPECT_EQ(dumped, "(none)");
}

TEST(Binding, UnitSerialNumber) {
  struct Case {
    const char* serial;
    std::uint32_t number;
  };
  // Only digits after the letters VK count. Leading zeros drop out and a trailing space is
  // ignored, while a missing number, another prefix or a number beyond 32 bits, such as
  // 99999999999, gives 0.
  const Case cases[] = {{"VK000777", 777}, {"VK123456789", 123456789}, {"VK", 0},
                        {"AB000777", 0},   {"VK99999999999", 0},       {"VK42 ", 42}};
  for (const Case& c : cases) {
    Bound b;
    EXPECT_EQ(b.binding->GetUnitSerialNumber(), 0u) << "no unit open";
    Unit unit;
    unit.serial = c.serial;
    OpenAs(b.engine, unit);
    ASSERT_EQ(b.binding->OpenSimulator(1), 0);
    EXPECT_EQ(b.binding->GetUnitSerialNumber(), c.number) << c.serial;
    // Starts at -1 so that the check below proves a 0 is really written when the serial number has
    // no usable digits.
    int asInt = -1;
    // This form answers whether there is a number at all, so a 0 in asInt is never mistaken for a
    // serial number.
    EXPECT_EQ(b.binding->GetUnitSerialNumber(&asInt), c.number != 0);
    EXPECT_EQ(asInt, static_cast<int>(c.number));
    // Neither 0 nor 53, so both checks show that the status was written.
    std::uint16_t status = 9;
    b.binding->ReadUnitIdentity(&status, true);
    EXPECT_EQ(status, 0);
    b.binding->SimClose();
    // Closing forgets the identity: the number is 0 again and reading it fails with status 53.
    EXPECT_EQ(b.binding->GetUnitSerialNumber(), 0u);
    EXPECT_FALSE(b.binding->ReadUnitIdentity(&status, false));
    EXPECT_EQ(status, 53);
  }
}

// ---- sound ----

struct PlayedRequest {
  // The record is kept as the engine got it, together with a copy of its path made while the call
  // runs. A null path becomes an empty string here, so the record's own pointer has to tell the
  // two apart.
  SoundPlayRequest record;
  std::string path;
};

TEST(Binding, SoundSequenceRequests) {
  Bound b;
  b.a.app->Voice = L"USFemale";
  // Voices lists the known sets, and the section named after a set gives its folder below Sound,
  // here US.
  auto voices = std::make_shared<MemoryProfileFile>(L"[Voices]\nUSFemale=1\n[USFemale]\nDirectory=US\n");
  b.engine.profiles[b.a.app->InstallFilePath(L"Sound\\voice.ini").ToStdWString()] = voices;
  // Only a.wav exists in the voice folder. Yet b.wav is expected there too, because the folder is
  // chosen once, by the first sound, for the whole sequence.
  b.a.platform.files.AddFile(b.a.app->InstallFilePath(L"Sound\\US\\a.wav"), "x");
  b.engine.On<Entry::VKOpenStream>([](std::uint32_t* stream) {
    *stream = 7;
    return std::uint16_t(0);
  });
  std::vector<PlayedRequest> played;
  b.engine.On<Entry::VKPlaySound>([&played](const SoundPlayRequest* r) {
    played.push_back({*r, r->path ? r->path : ""});
    return std::uint16_t(0);
  });
  // An entry that begins with a star is a pause, so "*500" becomes a request with pause 500 and no
  // path. A full path goes through as it is.
  EXPECT_EQ(b.binding->PlaySoundSequence({L"a.wav", L"*500", L"b.wav", L"D:\\other\\c.wav"}), 0);
  EXPECT_EQ(b.binding->StreamHandle, 7u);
  ASSERT_EQ(played.size(), 4u);
  const std::string us = b.a.app->InstallFilePath(L"Sound\\US\\").ToUtf8();
  const std::string paths[4] = {us + "a.wav", "", us + "b.wav", "D:\\other\\c.wav"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    SoundPlayRequest expected{};
    // The request carries its own size, and everything not set here has to be zero.
    expected.size = sizeof expected;
    expected.stream = 7;
    expected.pause = i == 1 ? 500 : 0;
    expected.path = played[i].record.path;  // the one field not comparable by value
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): both zeroed whole, then filled
    EXPECT_EQ(std::memcmp(&played[i].record, &expected, sizeof expected), 0);
    EXPECT_EQ(played[i].path, paths[i]);
    EXPECT_EQ(played[i].record.path == nullptr, i == 1);
  }
  // The stream is opened once per binding.
  played.clear();
  b.binding->PlaySoundSequence({L"a.wav"});
  // The count covers both sequences, so the second one used the stream that the first had opened.
  EXPECT_EQ(b.engine.CallsOf(Entry::VKOpenStream).size(), 1u);
  EXPECT_EQ(b.binding->PlaySoundSequence({}), 0);
  // An empty sequence answers 0 and plays nothing; the one request is the a.wav just before it.
  EXPECT_EQ(played.size(), 1u);
}

TEST(Binding, AFirstRefusalStopsTheSequence) {
  Bound b;
  int n = 0;
  b.engine.On<Entry::VKPlaySound>(
      [&n](const SoundPlayRequest*) { return static_cast<std::uint16_t>(++n == 1 ? 187 : 0); });
  // The refusal of the first item is handed back at once, and the pause and b.wav are never sent.
  EXPECT_EQ(b.binding->PlaySoundSequence({L"a.wav", L"*500", L"b.wav"}), 187);
  EXPECT_EQ(n, 1);
  // A later refusal is not reported.
  n = 5;
  b.engine.On<Entry::VKPlaySound>(
      [&n](const SoundPlayRequest*) { return static_cast<std::uint16_t>(++n == 7 ? 187 : 0); });
  // Counting goes on from 5, so the three sounds are calls 6, 7 and 8 and the second one is
  // refused. The third is still played and the answer is 0.
  EXPECT_EQ(b.binding->PlaySoundSequence({L"a.wav", L"b.wav", L"c.wav"}), 0);
  EXPECT_EQ(n, 8);
}

TEST(Binding, SoundFoldersAndSingleSounds) {
  Bound b;
  const std::string plain = b.a.app->InstallFilePath(L"Sound\\").ToUtf8();
  // Voice empty; a voice set without the file; an unknown set; no voice file at all.
  EXPECT_EQ(b.binding->ResolveSoundPath(L"a.wav").ToUtf8(), plain);
  b.a.app->Voice = L"USFemale";
  EXPECT_EQ(b.binding->ResolveSoundPath(L"a.wav").ToUtf8(), plain);
  Bound c;
  c.a.app->Voice = L"Nobody";
  c.engine.profiles[c.a.app->InstallFilePath(L"Sound\\voice.ini").ToStdWString()] =
      std::make_shared<MemoryProfileFile>(L"[Voices]\nUSFemale=1\n[USFemale]\nDirectory=US\n");
  c.a.platform.files.AddFile(c.a.app->InstallFilePath(L"Sound\\US\\a.wav"), "x");
  EXPECT_EQ(c.binding->ResolveSoundPath(L"a.wav").ToUtf8(), plain);
  // The set is found although the stored name is written in capitals and small letters, so case
  // does not matter here.
  c.a.app->Voice = L"usfemale";
  EXPECT_EQ(c.binding->ResolveSoundPath(L"a.wav").ToUtf8(), plain + "US\\");
  // The voice folder is used only for a file that exists in it; b.wav does not, so the plain
  // folder is given.
  EXPECT_EQ(c.binding->ResolveSoundPath(L"b.wav").ToUtf8(), plain);

  std::vector<PlayedRequest> played;
  c.engine.On<Entry::VKPlaySound>([&played](const SoundPlayRequest* r) {
    played.push_back({*r, r->path ? r->path : ""});
    return std::uint16_t(190);
  });
  EXPECT_EQ(c.binding->PlaySoundFile(L"a.wav"), 0);  // the engine's answer is not reported
  EXPECT_EQ(c.binding->PlaySoundFile(L"E:\\x.wav"), 0);
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].path, plain + "US\\a.wav");
  // A single sound goes out with stream 0 and never opens the stream that sequences use.
  EXPECT_EQ(played[0].record.stream, 0u);
  EXPECT_EQ(played[1].path, "E:\\x.wav");
  EXPECT_TRUE(c.engine.CallsOf(Entry::VKOpenStream).empty());

  c.engine.On<Entry::VKLoadSound>([](SoundLoadRequest* r) {
    // One path loads as sound 12, any other is refused with 180 and a handle of 0.
    r->sound = std::string(r->path) == "F:\\s.wav" ? 12 : 0;
    return static_cast<std::uint16_t>(r->sound ? 0 : 180);
  });
  EXPECT_EQ(c.binding->LoadSoundFile(L"F:\\s.wav"), 0);
  EXPECT_EQ(c.binding->LoadedSound, 12u);
  EXPECT_EQ(c.binding->LoadSoundFile(L"F:\\other.wav"), 180);
  // A failed load keeps the sound loaded before; the 0 in the refused record must not replace it.
  EXPECT_EQ(c.binding->LoadedSound, 12u);
  played.clear();
  // Here the engine's answer does come back, unlike with PlaySoundFile above. The request names
  // the sound by its handle and has no path.
  EXPECT_EQ(c.binding->PlayLoadedSound(), 190);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].record.sound, 12u);
  EXPECT_EQ(played[0].record.path, nullptr);
  EXPECT_EQ(played[0].record.stream, 0u);
}

// ---- the foundation's services through the binding ----

TEST(Binding, CalibrationServicesReachTheEngine) {
  Bound b;
  b.engine.On<Entry::VKSimReadEEPROM>([](std::uint8_t* eeprom) {
    // The handler fills the whole 512 bytes, so the one value set afterwards is the only one that
    // is not zero.
    std::memset(eeprom, 0, 512);
    eeprom[8] = 150;  // a short form of the first generation
    return std::uint16_t(0);
  });
  EXPECT_EQ(b.a.app->ReadSimulatorCalibration(*b.binding, CAppData::kReadServoOffsets), 0);
  // The servo offsets are read before the EEPROM.
  EXPECT_EQ(b.engine.Names(), (Names{"VKSimReadServoOffsets", "VKSimReadEEPROM"}));
  // Byte 8 of the image ends up as the first centre value of the first head, which shows that what
  // the engine read reaches the configuration object.
  EXPECT_EQ(b.a.app->environment.heads[0].imagerCentre[0], 150);
  b.engine.ClearCalls();
  EXPECT_EQ(b.binding->Environment(&b.a.app->GetEnvironmentRecord(), b.a.app->targetTable), 0);
  // The environment record must reach the engine in its full packed size.
  EXPECT_EQ(b.engine.CallsOf(Entry::VKEnvironment).at(0).args[0].bytes.size(), 994u);
}

}  // namespace
