// UpgradeFirmwareCore: the portable half of the firmware upgrade dialog (CUpgradeFirmwareDlg,
// win/). It runs one of three fixed sequences on the unit through the main window's simulator
// binding (the engine binding the unit is opened with), on the window thread, and reports the
// engine's progress to the dialog:
//   mode 1  the unit asked for it at start-up: read the unit's calibration into the engine;
//   mode 3  bring a unit of the previous generation to the current firmware: both files read
//           and checked first, then the controller from "QentraV3.hex" through the boot loader,
//           then, in mode 1, the imagers the unit has (one or two heads) from "newimager.hex";
//           then reset its calibration. A failure once the unit was opened for programming
//           opens it in normal use again (or says plainly that it could not), and one after the
//           controller was programmed ends with the recovery text (box 143);
//   mode 0  (any other) move the stored values and the calibration into the unit after a
//           firmware change, saving the unit's memory first below firmware 4.0.
//
//   UpgradeFirmwareCore core(engine, window, 1);
//   core.Intro();                 // WM_INITDIALOG: the intro text of the mode
//   int result = core.Run();      // OK: 1 ended normally, 2 cancelled or failed,
//                                 // kWaitForCancel: a failure left only Cancel (which ends 2)
//
// A failure is reported and ends the run with 2; nothing after it is claimed to have worked.
#pragma once
#include <cstdint>

#include <string>

#include "platform/core/cstring.h"
#include "vkgraph.h"
#include "vkgraph_firmware.h"

class CVKGraphFunc;

// The dialog's window as the sequences use it. Message numbers are of section "UpgradeFirmware".
class UpgradeFirmwareWindow {
 public:
  virtual ~UpgradeFirmwareWindow() = default;
  virtual void* Owner() = 0;  // the dialog's window, owner of every box
  virtual CString Text(unsigned message) = 0;
  virtual void SetIntro(unsigned message) = 0;
  virtual void SetStatus(unsigned message) = 0;
  virtual void SetProgress(int percent) = 0;  // the bar, range 0..100
  // The run starts: status text and bar shown, OK and Cancel disabled and hidden.
  virtual void ShowRunning() = 0;
  // A failure left the dialog with no work to do: Cancel shown and enabled.
  virtual void ShowCancel() = 0;
  virtual void Pause(unsigned ms) = 0;
  // A box of the section's message with the root caption; the button pressed.
  virtual int Ask(unsigned message, unsigned style) = 0;
};

enum UpgradeFirmwareMessages : unsigned {
  kUpgradeCaption = 1,
  kUpgradeIntroDirect = 101,
  kUpgradeIntroRequired = 102,
  kUpgradeIntroReading = 103,
  kUpgradeIntroOnRequest = 104,
  kUpgradeStart = 105,
  kUpgradeStatusReady = 110,
  kUpgradeDone = 140,
  kUpgradeValuesRetry = 141,
  kUpgradeDumpFailed = 142,
  kUpgradeRecovery = 143,  // how to recover a unit the upgrade left unfinished
  kUpgradeStatusFinished = 199,
  kUpgradeStepBase = 200,  // status text of progress step n: 200 + n
};

// The files of the sequences, in the install folder.
constexpr const wchar_t kUpgradeControllerV3[] = L"QentraV3.hex";
constexpr const wchar_t kUpgradeImagerFile[] = L"newimager.hex";

// VKSimWriteCalibration's request of the upgrade: all three blocks; the words after the mask
// from the configuration's copy of the unit calibration (flag bytes head 1 pan, tilt, head 2
// pan, tilt).
CalibrationWriteRecord UpgradeCalibrationRequest(const unsigned char (&headFlags)[4]);

// The bar's position for done of total; -1 (the bar stays) when total is not positive.
int UpgradeProgressPercent(std::int32_t total, std::int32_t done);

class UpgradeFirmwareCore {
 public:
  static constexpr int kWaitForCancel = 0;

  UpgradeFirmwareCore(CVKGraphFunc& engine, UpgradeFirmwareWindow& window, int mode);
  ~UpgradeFirmwareCore();
  UpgradeFirmwareCore(const UpgradeFirmwareCore&) = delete;
  UpgradeFirmwareCore& operator=(const UpgradeFirmwareCore&) = delete;

  int Mode() const { return m_mode; }
  // The intro text of the mode at opening (mode 0 keeps the template's).
  void Intro();
  // The sequence of the mode (OK pressed).
  int Run();
  // The engine's progress: bar at 100 × done ÷ total, status text 200 + step; nothing for a
  // total of 0.
  void OnProgress(std::int32_t step, std::int32_t total, std::int32_t done);

  // The progress callback the engine calls and the user value that names this core.
  static std::int32_t VKAPI ProgressThunk(std::int32_t user, std::int32_t step, std::int32_t total, std::int32_t done);
  std::int32_t UserValue() const { return m_userValue; }

 private:
  CVKGraphFunc& m_engine;
  UpgradeFirmwareWindow& m_window;
  int m_mode;
  std::int32_t m_userValue;

  int RunRequired();
  int RunOnRequest();
  int RunDirect();
  int Fail(int error, const wchar_t* operation);
  int Finished();
  bool InstallFile(const wchar_t* name, std::string& ansi);
  // A firmware file the engine reads and finds of the controller's type, or of an imager type
  // that fits every imager the open unit named (and its memory): 0, or the engine's error.
  std::uint16_t CheckControllerFile(const std::string& path);
  std::uint16_t CheckImagerFile(const std::string& path);
  // The link closed and opened in normal use; false (and box 143) when that failed.
  bool BackToNormalUse();
  // A failure once the unit holds its new controller firmware: reported (error above 0) and box
  // 143 says how to recover the unit; 2.
  int FailAfterController(int error, const wchar_t* operation);
};
