#include "setup/upgrade_firmware_core.h"

#include <mutex>
#include <unordered_map>

#include "foundation/app_data.h"
#include "simulator/vkgraph_func.h"

namespace {

// The engine hands the progress callback a 32-bit user value: each live core is known by a
// small number of its own (an address does not fit in 64-bit builds).
struct UpgradeCoreRegistry {
  std::mutex lock;
  std::int32_t next = 1;
  std::unordered_map<std::int32_t, UpgradeFirmwareCore*> cores;

  static UpgradeCoreRegistry& Instance() {
    static UpgradeCoreRegistry registry;
    return registry;
  }
  std::int32_t Add(UpgradeFirmwareCore* core) {
    std::lock_guard<std::mutex> hold(lock);
    const std::int32_t id = next++;
    cores[id] = core;
    return id;
  }
  void Remove(std::int32_t id) {
    std::lock_guard<std::mutex> hold(lock);
    cores.erase(id);
  }
  UpgradeFirmwareCore* Find(std::int32_t id) {
    std::lock_guard<std::mutex> hold(lock);
    auto it = cores.find(id);
    return it == cores.end() ? nullptr : it->second;
  }
};

constexpr unsigned kUpgradeRequiredPauseMs = 2000;
constexpr std::uint16_t kDumpSelection = 0x803F;     // every memory, and the silent flag
constexpr int kFirmwareWithoutDump = 40;             // 4.0: the unit keeps its memory over a change
constexpr std::uint16_t kSetSimulatorAgain = 99;     // the engine asks for the defaults once more
constexpr std::uint16_t kValuesNeedPower = 54;       // the unit's external power is off
constexpr std::uint16_t kControllerImage = 128;      // the type a controller firmware file states
constexpr std::uint16_t kImagerProgramBytes = 2048;  // an imager's program memory

}  // namespace

CalibrationWriteRecord UpgradeCalibrationRequest(const unsigned char (&headFlags)[4]) {
  CalibrationWriteRecord r{};
  r.size = static_cast<std::int32_t>(sizeof r);
  r.flags = 7;
  r.cameraPoints[0] = 8;
  r.cameraPoints[1] = 8;
  r.panAvailable = static_cast<std::uint16_t>(headFlags[0] + headFlags[2]);
  r.panFitting = 0xFF;
  r.tiltAvailable[0] = headFlags[1];
  r.tiltAvailable[1] = headFlags[3];
  r.tiltFitting[0] = 0xFF;  // with [1] the 32-bit 255
  r.tiltFitting[1] = 0;
  return r;
}

int UpgradeProgressPercent(std::int32_t total, std::int32_t done) {
  if (total <= 0) return -1;
  return static_cast<int>(100LL * done / total);
}

UpgradeFirmwareCore::UpgradeFirmwareCore(CVKGraphFunc& engine, UpgradeFirmwareWindow& window, int mode)
    : m_engine(engine), m_window(window), m_mode(mode), m_userValue(UpgradeCoreRegistry::Instance().Add(this)) {}

UpgradeFirmwareCore::~UpgradeFirmwareCore() { UpgradeCoreRegistry::Instance().Remove(m_userValue); }

std::int32_t VKAPI UpgradeFirmwareCore::ProgressThunk(std::int32_t user, std::int32_t step, std::int32_t total,
                                                      std::int32_t done) {
  if (UpgradeFirmwareCore* core = UpgradeCoreRegistry::Instance().Find(user)) core->OnProgress(step, total, done);
  return 0;
}

void UpgradeFirmwareCore::OnProgress(std::int32_t step, std::int32_t total, std::int32_t done) {
  const int percent = UpgradeProgressPercent(total, done);
  if (percent < 0) return;
  m_window.SetProgress(percent);
  m_window.SetStatus(static_cast<unsigned>(kUpgradeStepBase + step));
}

void UpgradeFirmwareCore::Intro() {
  if (m_mode == 1) m_window.SetIntro(kUpgradeIntroRequired);
  if (m_mode == 3) m_window.SetIntro(kUpgradeIntroOnRequest);
}

int UpgradeFirmwareCore::Run() {
  m_window.ShowRunning();
  if (m_mode == 1) return RunRequired();
  if (m_mode == 3) return RunOnRequest();
  return RunDirect();
}

int UpgradeFirmwareCore::Fail(int error, const wchar_t* operation) {
  m_engine.ReportEngineError(m_window.Owner(), error, operation);
  return 2;
}

int UpgradeFirmwareCore::Finished() {
  m_window.SetStatus(kUpgradeStatusFinished);
  m_window.SetProgress(100);
  return 1;
}

bool UpgradeFirmwareCore::InstallFile(const wchar_t* name, std::string& ansi) {
  CVKGraphFunc& engine = m_engine;
  return engine.Platform().ToAnsi(engine.App().installFolder + name, ansi);
}

int UpgradeFirmwareCore::RunRequired() {
  m_window.SetIntro(kUpgradeIntroReading);
  m_window.SetProgress(0);
  const std::uint16_t error = m_engine.SimReadCalibration(&ProgressThunk, m_userValue);
  if (error != 0) return Fail(error, L"OnUpgrade - ReadCalibration");
  m_engine.AcknowledgeUnitStatus();
  Finished();
  m_window.Pause(kUpgradeRequiredPauseMs);
  return 1;
}

std::uint16_t UpgradeFirmwareCore::CheckControllerFile(const std::string& path) {
  FirmwareInfoRecord info{};
  if (const std::uint16_t error = m_engine.GetFirmwareInfo(path.c_str(), &info)) return error;
  return info.type == kControllerImage ? std::uint16_t{0} : std::uint16_t{vk::kFirmwareTypeMismatch};
}

std::uint16_t UpgradeFirmwareCore::CheckImagerFile(const std::string& path) {
  FirmwareInfoRecord info{};
  if (const std::uint16_t error = m_engine.GetFirmwareInfo(path.c_str(), &info)) return error;
  if (info.type < 1 || info.type > 3) return vk::kFirmwareTypeMismatch;
  if (info.codeSize > kImagerProgramBytes) return vk::kFirmwareIsTooLong;
  // Each head whose imager the open unit named takes only its own type (type 4: 2 or 3).
  const SimOpenRecord& open = m_engine.OpenRecord();
  for (int head = 0; head < 2; ++head) {
    const std::uint16_t type = open.imagerType[head];
    if (type == 0 || type == info.type || (type == 4 && (info.type == 2 || info.type == 3))) continue;
    return vk::kFirmwareTypeMismatch;
  }
  return 0;
}

bool UpgradeFirmwareCore::BackToNormalUse() {
  m_engine.SimClose();
  if (m_engine.ReopenSimulator(1) == 0) return true;
  m_window.Ask(kUpgradeRecovery, msgbox::kOk | msgbox::kIconWarning);
  return false;
}

int UpgradeFirmwareCore::FailAfterController(int error, const wchar_t* operation) {
  if (error > 0) Fail(error, operation);
  m_window.Ask(kUpgradeRecovery, msgbox::kOk | msgbox::kIconWarning);
  return 2;
}

int UpgradeFirmwareCore::RunOnRequest() {
  CVKGraphFunc& engine = m_engine;
  CAppData& app = engine.App();
  std::string controller, imager;
  // A path the code page cannot hold goes to the engine as an empty name: its file error.
  InstallFile(kUpgradeControllerV3, controller);
  InstallFile(kUpgradeImagerFile, imager);
  // Both files are read and checked before the unit is touched: a refused one leaves it as it was,
  // never with a new controller and its old imagers.
  if (const std::uint16_t error = CheckControllerFile(controller)) return Fail(error, L"OnUpgrade - SimProgramAVR");
  if (const std::uint16_t error = CheckImagerFile(imager)) return Fail(error, L"OnUpgrade - SimProgramImager");
  if (const std::uint16_t error = m_engine.ReopenSimulator(3)) {
    Fail(error, L"OnUpgrade - ReopenSimulator");
    BackToNormalUse();
    m_window.ShowCancel();
    return kWaitForCancel;
  }
  m_window.SetProgress(0);
  if (const std::uint16_t error = engine.SimProgramAVR(controller.c_str(), &ProgressThunk, m_userValue)) {
    Fail(error, L"OnUpgrade - SimProgramAVR");
    BackToNormalUse();  // out of the boot loader, whatever the controller holds now
    return 2;
  }
  // The controller takes its firmware through the boot loader, the imagers through the running
  // controller: the link is opened again in mode 1 before them.
  engine.SimClose();
  if (const std::uint16_t error = m_engine.ReopenSimulator(1))
    return FailAfterController(error, L"OnUpgrade - ReopenSimulator");
  // Only the imagers the unit has, as the maintenance dialog programs them: a one-head unit has
  // no imager 2 to take the firmware.
  const std::uint16_t heads = engine.OpenRecord().imagerCount >= 2 ? 2 : 1;
  for (std::uint16_t head = 1; head <= heads; ++head) {
    if (const std::uint16_t error = engine.SimProgramImager(head, imager.c_str(), &ProgressThunk, m_userValue))
      return FailAfterController(error, L"OnUpgrade - SimProgramImager");
  }
  engine.ApplyImagerResolution();
  app.calibration.deviceType = 1;
  const int reset = app.ResetSimulatorCalibration(engine);
  engine.SimClose();
  // Below 0 the values could not be stored, and a box has said why.
  if (reset != 0) return FailAfterController(reset, L"OnUpgrade - ResetCalibration");
  Finished();
  m_window.Ask(kUpgradeDone, msgbox::kOk | msgbox::kIconInformation);
  return 1;
}

int UpgradeFirmwareCore::RunDirect() {
  CVKGraphFunc& engine = m_engine;
  CAppData& app = engine.App();
  m_window.SetIntro(kUpgradeIntroDirect);
  m_window.SetStatus(kUpgradeStatusReady);
  for (;;) {
    engine.ApplyImagerResolution();
    app.ReadSimulatorCalibration(engine, 0);
    const std::uint16_t error = engine.SetSimValues(true);
    if (error == 0) break;
    if (error != kValuesNeedPower) return Fail(error, L"OnUpgrade - SetSimValues");
    if (m_window.Ask(kUpgradeValuesRetry, msgbox::kRetryCancel | msgbox::kIconWarning) != msgbox::kIdRetry) return 2;
  }

  SimulatorRecord record{};
  app.LoadCalibrationDefaults();
  app.ReadSimulatorCalibration(engine, 0);
  app.GetSimCalibrationRecord(&record);
  std::uint16_t error = engine.SetSimulator(&record, app.targetTable);
  if (error == kSetSimulatorAgain) {
    app.LoadCalibrationDefaults();
    record = SimulatorRecord{};
    app.GetSimCalibrationRecord(&record);
    error = engine.SetSimulator(&record, app.targetTable);
  }
  if (error != 0) return Fail(error, L"OnUpgrade - SetSimulator");

  while (engine.OpenRecord().firmwareVersion < kFirmwareWithoutDump) {
    const std::uint16_t dump = engine.DumpSimulatorMemory(kDumpSelection, &ProgressThunk, m_userValue, nullptr);
    if (dump == 0) break;
    const int answer = engine.ReportEngineErrorEx(m_window.Owner(), dump, m_window.Text(kUpgradeDumpFailed),
                                                  msgbox::kCancelTryContinue | msgbox::kIconWarning);
    if (answer == msgbox::kIdContinue) break;
    if (answer != msgbox::kIdTryAgain) return 2;
  }

  CalibrationWriteRecord request = UpgradeCalibrationRequest(app.calibration.headFlags);
  if (const std::uint16_t write = engine.SimWriteCalibration(&request, &ProgressThunk, m_userValue))
    return Fail(write, L"OnUpgrade - WriteCalibration");
  return Finished();
}
