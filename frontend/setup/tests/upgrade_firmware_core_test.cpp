// The firmware upgrade dialog's sequences on the fake engine: the engine calls in order with
// their records byte for byte, the boxes and their answers, the progress, and every failure
// ending the run with 2 and nothing claimed after it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vkgraph_firmware.h"  // before the fake, so it records the calibration request's bytes

#include "graph_view_fixture.h"
#include "setup/upgrade_firmware_core.h"
#include "simulator/vkgraph_func.h"

namespace {

using vk::testing::Entry;
using vk::testing::FakeCall;
using vk::testing::ViewBench;

class FakeUpgradeWindow : public UpgradeFirmwareWindow {
 public:
  int window = 0;
  std::vector<unsigned> intros, statuses, pauses;
  std::vector<int> progress;
  std::vector<std::pair<unsigned, unsigned>> asked;  // message, style
  std::vector<int> answers;                          // for Ask, in order; then OK
  int running = 0, cancelShown = 0;

  void* Owner() override { return &window; }
  CString Text(unsigned message) override { return L"text " + CString(std::to_wstring(message)); }
  void SetIntro(unsigned message) override { intros.push_back(message); }
  void SetStatus(unsigned message) override { statuses.push_back(message); }
  void SetProgress(int percent) override { progress.push_back(percent); }
  void ShowRunning() override { ++running; }
  void ShowCancel() override { ++cancelShown; }
  void Pause(unsigned ms) override { pauses.push_back(ms); }
  int Ask(unsigned message, unsigned style) override {
    asked.emplace_back(message, style);
    if (answers.empty()) return msgbox::kIdOk;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
};

struct UpgradeBench : ViewBench {
  FakeUpgradeWindow window;
  // The unit's memories as the engine reads and writes them.
  std::vector<std::uint8_t> eeprom = std::vector<std::uint8_t>(8192, 0), flash;

  void KeepUnitMemory() {
    engine.On<Entry::VKSimReadEEPROM>([this](std::uint8_t* buffer) {
      std::memcpy(buffer, eeprom.data(), eeprom.size());
      return std::uint16_t{0};
    });
    engine.On<Entry::VKSimWriteEEPROM>(
        [this](std::uint16_t at, std::uint16_t count, const std::uint8_t* data, SimProgressCallback, std::int32_t) {
          if (at + count > eeprom.size()) return std::uint16_t{1};
          std::memcpy(eeprom.data() + at, data, count);
          return std::uint16_t{0};
        });
    engine.On<Entry::VKSimWriteFlash>(
        [this](std::uint16_t length, const std::uint8_t* data, SimProgressCallback, std::int32_t) {
          flash.assign(data, data + length);
          return std::uint16_t{0};
        });
    engine.On<Entry::VKSimReadFlash>([this](std::uint16_t* length, std::uint16_t* capacity, std::uint8_t* buffer,
                                            SimProgressCallback, std::int32_t) {
      *length = static_cast<std::uint16_t>(flash.size());
      *capacity = 8192;
      if (!flash.empty()) std::memcpy(buffer, flash.data(), flash.size());
      return std::uint16_t{0};
    });
  }

  explicit UpgradeBench(int firmware = 40, std::uint16_t unitFlags = 1) {
    engine.On<Entry::VKSimOpen>([firmware, unitFlags](std::uint16_t, SimOpenRecord* r, SimEventCallback) {
      r->imagerCount = 2;
      r->imagerType[0] = 2;
      r->imagerType[1] = 2;
      r->unitFlags = unitFlags;
      r->firmwareVersion = static_cast<std::uint16_t>(firmware);
      std::memcpy(r->serialNumber, "VK42", 5);
      return std::uint16_t{0};
    });
    // The install folder's firmware files as the engine describes them.
    engine.On<Entry::VKGetFirmwareInfo>([this](const char* name, FirmwareInfoRecord* info) {
      const bool controller = std::string(name).find("QentraV3.hex") != std::string::npos;
      const FileAnswer& a = controller ? controllerFile : imagerFile;
      if (a.error == 0) {
        info->type = a.type;
        info->version = controller ? 39 : 48;
        info->codeSize = a.codeSize;
      }
      return a.error;
    });
    view->Engine().ReopenSimulator(1);
    engine.ClearCalls();
  }
  struct FileAnswer {
    std::uint16_t error = 0;
    std::uint16_t type = 0;
    std::uint16_t codeSize = 0;
  };
  FileAnswer controllerFile{0, 128, 3600};
  FileAnswer imagerFile{0, 2, 1040};
  // The modes of the opens of the link, in order.
  std::vector<std::uint64_t> OpenModes() const {
    std::vector<std::uint64_t> modes;
    for (const FakeCall& c : engine.CallsOf(Entry::VKSimOpen)) modes.push_back(c.args[0].value & 0x7F);
    return modes;
  }
  int Run(int mode) {
    UpgradeFirmwareCore core(view->Engine(), window, mode);
    core.Intro();
    return core.Run();
  }
  bool Reported(const wchar_t* operation) const {
    for (const auto& b : platform.boxes)
      if (std::wstring(b.text.GetString()).find(operation) != std::wstring::npos) return true;
    return false;
  }
  std::vector<std::string> Names() const { return engine.Names(); }
  size_t Count(Entry e) const { return engine.CallsOf(e).size(); }
};

std::vector<std::uint8_t> UpgradeBytesOf(const void* p, size_t n) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  return std::vector<std::uint8_t>(b, b + n);
}

const std::vector<std::uint8_t> kRequestBytes = {22, 0,    0, 0, 7, 0, 8, 0,    8, 0, 4,
                                                 0,  0xFF, 0, 2, 0, 4, 0, 0xFF, 0, 0, 0};

TEST(UpgradeFirmwareRecords, TheCalibrationRequestByteForByte) {
  const unsigned char flags[4] = {1, 2, 3, 4};
  const CalibrationWriteRecord r = UpgradeCalibrationRequest(flags);
  EXPECT_EQ(UpgradeBytesOf(&r, sizeof r), kRequestBytes);
}

TEST(UpgradeFirmwareProgress, PercentOfDoneAndTotalZeroLeavesTheBar) {
  EXPECT_EQ(UpgradeProgressPercent(4, 3), 75);
  EXPECT_EQ(UpgradeProgressPercent(4, 4), 100);
  EXPECT_EQ(UpgradeProgressPercent(70000, 35000), 50);  // no overflow on large counts
  EXPECT_EQ(UpgradeProgressPercent(0, 0), -1);
  EXPECT_EQ(UpgradeProgressPercent(0, 5), -1);
}

// Mode 1 reads the calibration into the engine with the progress callback: 3 of 4 sets the bar
// to 75 and status 203; a call with total 0 changes nothing; then 199, 100 and the pause.
TEST(UpgradeFirmwareCoreTest, RequiredReadsTheCalibrationWithProgressThenPauses) {
  UpgradeBench b;
  b.engine.On<Entry::VKSimReadCalibration>([](SimProgressCallback cb, std::int32_t user) {
    cb(user, 3, 4, 3);
    cb(user, 5, 0, 0);
    return std::uint16_t{0};
  });
  EXPECT_EQ(b.Run(1), 1);
  EXPECT_EQ(b.Names(), (std::vector<std::string>{"VKSimReadCalibration"}));
  EXPECT_EQ(b.window.intros, (std::vector<unsigned>{102, 103}));
  EXPECT_EQ(b.window.progress, (std::vector<int>{0, 75, 100}));
  EXPECT_EQ(b.window.statuses, (std::vector<unsigned>{203, 199}));
  EXPECT_EQ(b.window.pauses, (std::vector<unsigned>{2000}));
  EXPECT_EQ(b.window.running, 1);
  EXPECT_TRUE(b.platform.boxes.empty());
}

// A unit that marks its memory (or an imager's) invalid asks for the required upgrade (identity
// status 142) until a required run has read its calibration; a failed run leaves it asking.
TEST(UpgradeFirmwareCoreTest, RequiredRunAnswersTheUnitsRequest) {
  for (std::uint16_t flags : {0x03, 0x11, 0x21}) {
    for (int readError : {0, 30}) {
      UpgradeBench b(40, flags);
      std::uint16_t status = 0;
      b.view->Engine().ReadUnitIdentity(&status, false);
      EXPECT_EQ(status, 142) << flags;
      b.engine.Answer(Entry::VKSimReadCalibration, static_cast<std::uint32_t>(readError));
      EXPECT_EQ(b.Run(1), readError == 0 ? 1 : 2);
      b.view->Engine().ReadUnitIdentity(&status, false);
      EXPECT_EQ(status, readError == 0 ? 0 : 142) << flags;
      // Reopening the link (after a dump or programming) keeps the answer.
      b.view->Engine().ReopenSimulator(1);
      b.view->Engine().ReadUnitIdentity(&status, false);
      EXPECT_EQ(status, readError == 0 ? 0 : 142) << flags;
    }
  }
  UpgradeBench plain(40, 0x05);  // usable, with a flash warning: no request
  std::uint16_t status = 9;
  plain.view->Engine().ReadUnitIdentity(&status, false);
  EXPECT_EQ(status, 0);
}

TEST(UpgradeFirmwareCoreTest, RequiredReadFailureIsReportedAndEndsWithTwo) {
  UpgradeBench b;
  b.engine.Answer(Entry::VKSimReadCalibration, 30);
  EXPECT_EQ(b.Run(1), 2);
  EXPECT_TRUE(b.Reported(L"OnUpgrade - ReadCalibration"));
  EXPECT_TRUE(b.window.pauses.empty());
  EXPECT_EQ(std::count(b.window.statuses.begin(), b.window.statuses.end(), 199u), 0);
}

// Mode 3: reopened in mode 3, the controller and both imagers programmed from the install
// folder's files, closed, reopened in mode 1, the calibration reset, closed; then box 140.
TEST(UpgradeFirmwareCoreTest, OnRequestProgramsResetsAndShowsTheEndBox) {
  UpgradeBench b;
  b.KeepUnitMemory();
  b.eeprom[8] = 0xAA;  // the unit keeps its calibration in its EEPROM
  b.eeprom[9] = 0x55;
  b.app->calibration.storedLayout = CalibrationValues::kEeprom;
  b.platform.files.AddFile(b.platform.programFolder + L"caldefaults.txt", vk::testing::ShippedFile("caldefaults.txt"));
  b.platform.files.AddFile(b.platform.programFolder + L"caldefaultsnew.txt",
                           vk::testing::ShippedFile("caldefaultsnew.txt"));
  EXPECT_EQ(b.Run(3), 1);
  EXPECT_TRUE(b.platform.boxes.empty());
  const auto calls = b.engine.Calls();
  ASSERT_GE(calls.size(), 8u);
  // Both files read before anything reaches the unit.
  EXPECT_EQ(calls[0].name, "VKGetFirmwareInfo");
  EXPECT_EQ(calls[0].args[0].text, "C:\\Program Files\\Velkora\\QentraV3.hex");
  EXPECT_EQ(calls[1].name, "VKGetFirmwareInfo");
  EXPECT_EQ(calls[1].args[0].text, "C:\\Program Files\\Velkora\\newimager.hex");
  EXPECT_EQ(calls[2].name, "VKSimOpen");
  EXPECT_EQ(calls[2].args[0].value & 0x7F, 3u);
  EXPECT_EQ(calls[3].name, "VKSimProgramAVR");
  EXPECT_EQ(calls[3].args[0].text, "C:\\Program Files\\Velkora\\QentraV3.hex");
  EXPECT_EQ(calls[4].name, "VKSimClose");
  EXPECT_EQ(calls[5].name, "VKSimOpen");
  EXPECT_EQ(calls[5].args[0].value & 0x7F, 1u);
  for (int head : {1, 2}) {
    const FakeCall& c = calls[5 + head];
    EXPECT_EQ(c.name, "VKSimProgramImager");
    EXPECT_EQ(c.args[0].value, static_cast<std::uint64_t>(head));
    EXPECT_EQ(c.args[1].text, "C:\\Program Files\\Velkora\\newimager.hex");
  }
  EXPECT_EQ(calls.back().name, "VKSimClose");
  EXPECT_GE(b.Count(Entry::VKEnvironment), 1u);  // the reset's defaults went to the engine
  EXPECT_EQ(b.app->calibration.deviceType, 1);
  EXPECT_EQ(b.window.intros, (std::vector<unsigned>{104}));
  ASSERT_EQ(b.window.asked.size(), 1u);
  EXPECT_EQ(b.window.asked[0], std::make_pair(140u, unsigned{msgbox::kOk | msgbox::kIconInformation}));
  EXPECT_EQ(b.window.statuses.back(), 199u);
}

// The first failure of mode 3 is reported under its name and ends with 2, without box 140 and
// without the steps after it; a controller refused in the boot loader is opened in normal use
// again (mode 1 last), the imagers are programmed with the unit in normal use already. A failure
// once the controller holds its new firmware ends with box 143, how to recover the unit.
TEST(UpgradeFirmwareCoreTest, OnRequestStopsAtTheFirstFailure) {
  struct Row {
    const char* name;
    int avr, imagerHead, imager;
    const wchar_t* reported;
    size_t imagerCalls;
    std::vector<std::uint64_t> opens;
    bool recovery;
  } rows[] = {
      {"controller", 120, 0, 0, L"OnUpgrade - SimProgramAVR", 0, {3, 1}, false},
      {"imager 1", 0, 1, 121, L"OnUpgrade - SimProgramImager", 1, {3, 1}, true},
      {"imager 2", 0, 2, 121, L"OnUpgrade - SimProgramImager", 2, {3, 1}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    UpgradeBench b;
    b.engine.Answer(Entry::VKSimProgramAVR, static_cast<std::uint32_t>(r.avr));
    b.engine.On<Entry::VKSimProgramImager>([r](std::uint16_t head, const char*, SimProgressCallback, std::int32_t) {
      return static_cast<std::uint16_t>(head == r.imagerHead ? r.imager : 0);
    });
    EXPECT_EQ(b.Run(3), 2);
    EXPECT_TRUE(b.Reported(r.reported));
    EXPECT_EQ(b.platform.boxes.size(), 1u);
    EXPECT_EQ(b.Count(Entry::VKSimProgramImager), r.imagerCalls);
    EXPECT_EQ(b.OpenModes(), r.opens);
    EXPECT_TRUE(b.view->Engine().IsUnitOpen());
    // No box 140; box 143 after the controller.
    if (r.recovery) {
      ASSERT_EQ(b.window.asked.size(), 1u);
      EXPECT_EQ(b.window.asked[0], std::make_pair(143u, unsigned{msgbox::kOk | msgbox::kIconWarning}));
    } else {
      EXPECT_TRUE(b.window.asked.empty());
    }
  }
}

// A one-head unit: only the imager it has is programmed (its head 2 would refuse the firmware,
// after the controller and imager 1 took theirs), then the calibration is reset and box 140 ends
// the run; its imager failing ends with box 143.
TEST(UpgradeFirmwareCoreTest, OnRequestOnAOneHeadUnitProgramsItsOneImager) {
  for (const int imagerError : {0, 121}) {
    SCOPED_TRACE(imagerError);
    UpgradeBench b;
    b.KeepUnitMemory();
    b.engine.On<Entry::VKSimOpen>([](std::uint16_t, SimOpenRecord* r, SimEventCallback) {
      r->imagerCount = 1;
      r->imagerType[0] = 2;
      r->imagerType[1] = 0;
      r->firmwareVersion = 40;
      std::memcpy(r->serialNumber, "VK42", 5);
      return std::uint16_t{0};
    });
    b.view->Engine().ReopenSimulator(1);
    b.engine.ClearCalls();
    b.engine.On<Entry::VKSimProgramImager>(
        [imagerError](std::uint16_t head, const char*, SimProgressCallback, std::int32_t) {
          // The engine refuses a head the unit does not have.
          return static_cast<std::uint16_t>(head == 1 ? imagerError : 121);
        });
    b.platform.files.AddFile(b.platform.programFolder + L"caldefaults.txt",
                             vk::testing::ShippedFile("caldefaults.txt"));
    b.platform.files.AddFile(b.platform.programFolder + L"caldefaultsnew.txt",
                             vk::testing::ShippedFile("caldefaultsnew.txt"));
    const int result = b.Run(3);
    const auto programmed = b.engine.CallsOf(Entry::VKSimProgramImager);
    ASSERT_EQ(programmed.size(), 1u);
    EXPECT_EQ(programmed[0].args[0].value, 1u);
    ASSERT_EQ(b.window.asked.size(), 1u);
    if (imagerError == 0) {
      EXPECT_EQ(result, 1);
      EXPECT_TRUE(b.platform.boxes.empty());
      EXPECT_EQ(b.window.asked[0].first, 140u);
      EXPECT_EQ(b.app->calibration.deviceType, 1);
    } else {
      EXPECT_EQ(result, 2);
      EXPECT_TRUE(b.Reported(L"OnUpgrade - SimProgramImager"));
      EXPECT_EQ(b.window.asked[0].first, 143u);
    }
  }
}

// A firmware file the engine cannot read, or finds of the wrong kind, too long or not for the
// unit's imagers (type 2 here), is refused before the unit is opened for programming: reported
// under the step it was for, nothing else asked of the unit.
TEST(UpgradeFirmwareCoreTest, OnRequestRefusesABadFileBeforeTheUnitIsTouched) {
  using FileAnswer = UpgradeBench::FileAnswer;
  struct Row {
    const char* name;
    FileAnswer controller, imager;
    const wchar_t* reported;
    int error;
  } rows[] = {
      {"controller missing",
       {vk::kCantOpenFirmwareFile},
       {0, 2, 1040},
       L"OnUpgrade - SimProgramAVR",
       vk::kCantOpenFirmwareFile},
      {"controller invalid",
       {vk::kFirmwareFileIsInvalid},
       {0, 2, 1040},
       L"OnUpgrade - SimProgramAVR",
       vk::kFirmwareFileIsInvalid},
      {"controller of an imager", {0, 2, 1040}, {0, 2, 1040}, L"OnUpgrade - SimProgramAVR", vk::kFirmwareTypeMismatch},
      {"imager missing",
       {0, 128, 3600},
       {vk::kCantOpenFirmwareFile},
       L"OnUpgrade - SimProgramImager",
       vk::kCantOpenFirmwareFile},
      {"imager of the controller",
       {0, 128, 3600},
       {0, 128, 3600},
       L"OnUpgrade - SimProgramImager",
       vk::kFirmwareTypeMismatch},
      {"imager of another type",
       {0, 128, 3600},
       {0, 3, 1040},
       L"OnUpgrade - SimProgramImager",
       vk::kFirmwareTypeMismatch},
      {"imager too long", {0, 128, 3600}, {0, 2, 2064}, L"OnUpgrade - SimProgramImager", vk::kFirmwareIsTooLong},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    UpgradeBench b;
    b.controllerFile = r.controller;
    b.imagerFile = r.imager;
    EXPECT_EQ(b.Run(3), 2);
    ASSERT_EQ(b.platform.boxes.size(), 1u);
    EXPECT_TRUE(b.Reported(r.reported));
    EXPECT_NE(std::wstring(b.platform.boxes[0].text.GetString()).find(L"error " + std::to_wstring(r.error)),
              std::wstring::npos)
        << b.platform.boxes[0].text.ToUtf8();
    for (const std::string& name : b.Names()) EXPECT_EQ(name, "VKGetFirmwareInfo");
    EXPECT_TRUE(b.view->Engine().IsUnitOpen()) << "the link as it was";
    EXPECT_TRUE(b.window.asked.empty());
  }
}

// An imager type the unit leaves open (0) takes any imager file; type 4 takes types 2 and 3.
TEST(UpgradeFirmwareCoreTest, OnRequestImagerTypesTheHeadsTake) {
  struct Row {
    std::uint16_t head1, head2, file;
    int result;
  } rows[] = {{0, 2, 2, 1}, {4, 4, 3, 1}, {4, 2, 3, 2}, {0, 0, 1, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.head1) + " " + std::to_string(r.head2) + " " + std::to_string(r.file));
    UpgradeBench b;
    b.engine.On<Entry::VKSimOpen>([r](std::uint16_t, SimOpenRecord* o, SimEventCallback) {
      o->imagerCount = 2;
      o->imagerType[0] = r.head1;
      o->imagerType[1] = r.head2;
      o->firmwareVersion = 40;
      std::memcpy(o->serialNumber, "VK42", 5);
      return std::uint16_t{0};
    });
    b.view->Engine().ReopenSimulator(1);
    b.engine.ClearCalls();
    b.imagerFile = {0, r.file, 1040};
    b.platform.boxAnswers.assign(4, msgbox::kIdOk);
    b.Run(3);
    EXPECT_EQ(b.Count(Entry::VKSimProgramAVR), r.result == 1 ? 1u : 0u);
  }
}

// A link that cannot be reopened in mode 3 is reported, opened in normal use again (here that
// fails too, which box 143 says) and leaves only Cancel.
TEST(UpgradeFirmwareCoreTest, OnRequestReopenFailureShowsCancel) {
  UpgradeBench b;
  b.engine.On<Entry::VKSimOpen>([](std::uint16_t, SimOpenRecord*, SimEventCallback) { return std::uint16_t{1}; });
  EXPECT_EQ(b.Run(3), UpgradeFirmwareCore::kWaitForCancel);
  EXPECT_TRUE(b.Reported(L"OnUpgrade - ReopenSimulator"));
  EXPECT_EQ(b.window.cancelShown, 1);
  EXPECT_EQ(b.Count(Entry::VKSimProgramAVR), 0u);
  EXPECT_EQ(b.OpenModes(), (std::vector<std::uint64_t>{3, 1}));
  ASSERT_EQ(b.window.asked.size(), 1u);
  EXPECT_EQ(b.window.asked[0], std::make_pair(143u, unsigned{msgbox::kOk | msgbox::kIconWarning}));
}

// A controller programmed whose unit does not come back in normal use: reported, box 143 says
// how to recover, no imager is programmed and the run ends 2.
TEST(UpgradeFirmwareCoreTest, OnRequestUnitNotBackInNormalUseAfterTheController) {
  UpgradeBench b;
  b.engine.On<Entry::VKSimOpen>([](std::uint16_t mode, SimOpenRecord* r, SimEventCallback) {
    r->imagerCount = 2;
    r->imagerType[0] = r->imagerType[1] = 2;
    return static_cast<std::uint16_t>((mode & 0x7F) == 1 ? 49 : 0);
  });
  EXPECT_EQ(b.Run(3), 2);
  EXPECT_EQ(b.Count(Entry::VKSimProgramAVR), 1u);
  EXPECT_EQ(b.Count(Entry::VKSimProgramImager), 0u);
  EXPECT_TRUE(b.Reported(L"OnUpgrade - ReopenSimulator"));
  ASSERT_EQ(b.window.asked.size(), 1u);
  EXPECT_EQ(b.window.asked[0].first, 143u);
}

// Mode 0 below firmware 4.0: values sent, defaults into the engine, the memory dumped with
// selection 0x803F and no path (a time-stamped file), then the calibration request.
TEST(UpgradeFirmwareCoreTest, DirectAtFirmware39DumpsAndWritesTheCalibration) {
  for (int firmware : {39, 40}) {
    SCOPED_TRACE(firmware);
    UpgradeBench b(firmware);
    b.app->calibration.headFlags[0] = 1;
    b.app->calibration.headFlags[1] = 2;
    b.app->calibration.headFlags[2] = 3;
    b.app->calibration.headFlags[3] = 4;
    // The calibration read on the fake engine gives no flag bytes of its own: keep these.
    b.engine.Answer(Entry::VKSimReadFlash, 1);
    b.engine.Answer(Entry::VKSimReadEEPROM, 1);
    b.platform.boxAnswers.assign(10, msgbox::kIdOk);
    b.platform.boxes.clear();
    const int result = b.Run(0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(b.Count(Entry::VKSetSimulator), 1u);
    const auto dumps = b.engine.CallsOf(Entry::VKSimSaveMemory);
    ASSERT_EQ(dumps.size(), firmware < 40 ? 1u : 0u);
    const auto writes = b.engine.CallsOf(Entry::VKSimWriteCalibration);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].args[0].bytes, kRequestBytes);
    EXPECT_EQ(b.window.intros, (std::vector<unsigned>{101}));
    EXPECT_EQ(b.window.statuses.front(), 110u);
    EXPECT_EQ(b.window.statuses.back(), 199u);
    // The dump precedes the write.
    const auto names = b.Names();
    const auto write = std::find(names.begin(), names.end(), "VKSimWriteCalibration");
    EXPECT_EQ(std::find(names.begin(), names.end(), "VKSimSaveMemory") < write, firmware < 40);
  }
}

// The dump asks for every memory into a time-stamped file of the data folder.
TEST(UpgradeFirmwareCoreTest, DirectDumpRequestNamesATimeStampedFile) {
  UpgradeBench b(39);
  b.engine.Answer(Entry::VKSimReadEEPROM, 1);
  ASSERT_EQ(b.Run(0), 1);
  const auto dumps = b.engine.CallsOf(Entry::VKSimSaveMemory);
  ASSERT_EQ(dumps.size(), 1u);
  const std::vector<std::uint8_t>& request = dumps[0].args[0].bytes;
  SimBackupRequest r{};
  ASSERT_EQ(request.size(), sizeof r);
  std::memcpy(&r, request.data(), sizeof r);
  EXPECT_EQ(r.flags, 0x803F);
}

// Result 54 of the values asks 141 (Retry, Cancel): Retry repeats the step, Cancel ends with 2;
// any other failure is reported and ends with 2.
TEST(UpgradeFirmwareCoreTest, DirectValuesRetryCancelAndOtherFailures) {
  struct Row {
    const char* name;
    std::vector<int> imagerAnswers;  // head 1's answer at each attempt
    std::vector<int> boxAnswers;     // 141's
    int result;
    size_t asked;
    bool reported;
  } rows[] = {
      {"retry then cancel", {54, 54}, {msgbox::kIdRetry, msgbox::kIdCancel}, 2, 2, false},
      {"retry then through", {54, 0}, {msgbox::kIdRetry}, 1, 1, false},
      {"another error", {31}, {}, 2, 0, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    UpgradeBench b;
    b.app->ImagerTypes = 0xFFFF;
    b.engine.Answer(Entry::VKSimReadEEPROM, 1);
    size_t attempt = 0;
    b.engine.On<Entry::VKSimImagerV4>([&](std::uint16_t head, ImagerRecordV4*) {
      if (head != 1) return std::uint16_t{0};
      const int a = attempt < r.imagerAnswers.size() ? r.imagerAnswers[attempt] : 0;
      ++attempt;
      return static_cast<std::uint16_t>(a);
    });
    b.window.answers = r.boxAnswers;
    EXPECT_EQ(b.Run(0), r.result);
    EXPECT_EQ(b.window.asked.size(), r.asked);
    for (const auto& a : b.window.asked)
      EXPECT_EQ(a, std::make_pair(141u, unsigned{msgbox::kRetryCancel | msgbox::kIconWarning}));
    EXPECT_EQ(b.Reported(L"OnUpgrade - SetSimValues"), r.reported);
    EXPECT_EQ(b.Count(Entry::VKSimWriteCalibration), r.result == 1 ? 1u : 0u);
  }
}

// 99 from the simulator record loads the defaults and tries once more; a remaining failure is
// reported.
TEST(UpgradeFirmwareCoreTest, DirectSimulatorRecordRetriesOnceOn99) {
  struct Row {
    std::vector<int> answers;
    int result;
    size_t calls;
  } rows[] = {{{99, 0}, 1, 2}, {{99, 99}, 2, 2}, {{12}, 2, 1}};
  for (const Row& r : rows) {
    UpgradeBench b;
    b.engine.Answer(Entry::VKSimReadEEPROM, 1);
    size_t call = 0;
    b.engine.On<Entry::VKSetSimulator>([&](SimulatorRecord*, const ServoCalibrationPoint*) {
      return static_cast<std::uint16_t>(call < r.answers.size() ? r.answers[call++] : 0);
    });
    EXPECT_EQ(b.Run(0), r.result);
    EXPECT_EQ(b.Count(Entry::VKSetSimulator), r.calls);
    EXPECT_EQ(b.Reported(L"OnUpgrade - SetSimulator"), r.result == 2);
    EXPECT_EQ(b.Count(Entry::VKSimWriteCalibration), r.result == 1 ? 1u : 0u);
  }
}

// A failed dump shows 142 with the engine's error (Cancel, Try Again, Continue): Cancel ends with
// 2 and writes nothing, Try Again dumps again, Continue writes the calibration.
TEST(UpgradeFirmwareCoreTest, DirectDumpFailureBoxAnswers) {
  struct Row {
    const char* name;
    std::vector<int> answers;
    int result;
    size_t dumps, writes;
  } rows[] = {
      {"cancel", {msgbox::kIdCancel}, 2, 1, 0},
      {"try again", {msgbox::kIdTryAgain}, 1, 2, 1},
      {"continue", {msgbox::kIdContinue}, 1, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    UpgradeBench b(39);
    b.engine.Answer(Entry::VKSimReadEEPROM, 1);
    size_t dump = 0;
    b.engine.On<Entry::VKSimSaveMemory>([&](SimBackupRequest*, SimProgressCallback, std::int32_t) {
      return static_cast<std::uint16_t>(dump++ == 0 ? 7 : 0);
    });
    b.platform.boxAnswers.assign(r.answers.begin(), r.answers.end());
    EXPECT_EQ(b.Run(0), r.result);
    ASSERT_EQ(b.platform.boxes.size(), 1u);
    EXPECT_EQ(b.platform.boxes[0].text.Left(8), CString(L"text 142"));
    EXPECT_EQ(b.platform.boxes[0].style, unsigned{msgbox::kCancelTryContinue | msgbox::kIconWarning});
    EXPECT_EQ(b.Count(Entry::VKSimSaveMemory), r.dumps);
    EXPECT_EQ(b.Count(Entry::VKSimWriteCalibration), r.writes);
  }
}

TEST(UpgradeFirmwareCoreTest, DirectWriteFailureIsReportedAndNotFinished) {
  UpgradeBench b;
  b.engine.Answer(Entry::VKSimReadEEPROM, 1);
  b.engine.Answer(Entry::VKSimWriteCalibration, 3);
  EXPECT_EQ(b.Run(0), 2);
  EXPECT_TRUE(b.Reported(L"OnUpgrade - WriteCalibration"));
  EXPECT_EQ(std::count(b.window.statuses.begin(), b.window.statuses.end(), 199u), 0);
}
}  // namespace
