// The maintenance dialog's work on the simulator unit, portable: a firmware file's description,
// the programming of the controller or the imagers after a backup of the unit's memory, the
// calibration request that follows it, the progress bar's position, the servo types, and the
// default name of a copy of the settings.
//
//   FirmwareChoice choice = DescribeFirmware(unit, path);          // kind 0: Program stays off
//   ProgrammingOutcome done = ProgramFirmware(unit, path, choice.kind, CalibrationBytesOf(app.calibration), bar);
//   if (done.result > 0) unit.ReportEngineError(done.result, done.operation);
#pragma once
#include <cstdint>

#include "foundation/app_data.h"
#include "foundation/calibration_values.h"
#include "platform/core/cstring.h"
#include "vkgraph_firmware.h"

// The progress bar of the programming: the percentage to show.
class MaintenanceProgress {
 public:
  virtual ~MaintenanceProgress() = default;
  virtual void Show(int percent) = 0;
};

// What the dialog asks of the unit: the main window's 3D view and its engine binding.
class MaintenanceUnit {
 public:
  virtual ~MaintenanceUnit() = default;
  // The main window's simulator is open.
  virtual bool IsOpen() = 0;
  virtual std::uint16_t GetFirmwareInfo(const CString& path, FirmwareInfoRecord* info) = 0;
  // Text of the engine's records, in the thread's ANSI code page.
  virtual CString AnsiText(const char* bytes) = 0;
  // Every memory of the unit into a time-stamped file of the data folder; the link is open again
  // afterwards.
  virtual std::uint16_t DumpMemory(MaintenanceProgress& progress) = 0;
  virtual void CloseLink() = 0;
  // The view's simulator opened again in the mode (3 the controller's boot loader, 1 normal).
  virtual std::uint16_t Reopen(std::uint16_t mode) = 0;
  virtual std::uint16_t ProgramController(const CString& path, MaintenanceProgress& progress) = 0;
  virtual std::uint16_t ProgramImager(std::uint16_t head, const CString& path, MaintenanceProgress& progress) = 0;
  virtual std::uint16_t WriteCalibration(CalibrationWriteRecord* request, MaintenanceProgress& progress) = 0;
  virtual int HeadCount() = 0;
  virtual void ReportEngineError(int error, const wchar_t* operation) = 0;
  virtual std::uint16_t ReadServoTypes(std::uint8_t* types) = 0;  // four bytes
  // The unit's calibration image ("simcal" file) written anew; the dump's error, -1 or 0.
  virtual int SaveCalibrationImage() = 0;
  virtual std::uint32_t SerialNumber() = 0;  // 0 when unknown
  // Runs on the servo worker: the exercise, then the end posted to the dialog.
  virtual void ExerciseServos(int cycles, unsigned waitMilliseconds) = 0;
  virtual void AbortEngineWait() = 0;
};

enum FirmwareKinds {
  kFirmwareNone = 0,
  kFirmwareController = 128,
};

// A firmware file as the engine reads it: its kind and description, or the engine's error (kind
// 0; the dialog shows message 161 with the path and the number).
struct FirmwareChoice {
  int kind = kFirmwareNone;
  CString description;
  std::uint16_t error = 0;
};
FirmwareChoice DescribeFirmware(MaintenanceUnit& unit, const CString& path);
inline bool IsProgrammableKind(int kind) { return kind == kFirmwareController || (kind >= 1 && kind <= 3); }

// The calibration counts the follow-up request carries: per head, the first and second byte.
struct HeadCalibrationBytes {
  std::uint8_t head1[2] = {};
  std::uint8_t head2[2] = {};
};
// The counts of the stored calibration: pan and tilt rows of head 1, then of head 2.
HeadCalibrationBytes CalibrationBytesOf(const CalibrationValues& calibration);
// The 22-byte request written after programming, for the parts of the mask (1 the controller, 2
// head 1, 6 both heads).
CalibrationWriteRecord FollowUpCalibrationRequest(std::uint16_t mask, const HeadCalibrationBytes& bytes);

// The bar's position for the engine's progress (two phases of 50), or -1 to leave it: a total of
// 0, or a phase other than 0 and 1.
int ProgrammingProgress(int phase, int total, int done);

// The result of a programming: 0 done (message 170), above 0 the engine's error to report with
// the operation, below 0 nothing was programmed and nothing is said.
struct ProgrammingOutcome {
  int result = -1;
  const wchar_t* operation = L"OnProgramFirmware";
  bool programmed = false;  // the unit was written to
};
// The file is read again first: a file that cannot be read or no longer is of the kind shown is
// refused before anything reaches the unit. Then the unit's memory is saved; a failed backup
// stops there with its error ("DumpSimulatorMemory").
ProgrammingOutcome ProgramFirmware(MaintenanceUnit& unit, const CString& path, int kind,
                                   const HeadCalibrationBytes& bytes, MaintenanceProgress& progress);

// Lists 1139, 1430, 1140 and 1141 and the servo-type byte each selects.
struct ServoTypeList {
  int control;
  int byteIndex;
};
constexpr ServoTypeList kServoTypeLists[] = {{1139, 0}, {1430, 2}, {1140, 1}, {1141, 3}};

// "VK%06u.ini": the proposed name of a copy of the settings.
CString SettingsCopyName(std::uint32_t serial);
// The data folder's "velkora.ini" copied over the chosen file; 0 or the system's error.
int CopySettingsFile(const CAppData& app, const CString& target);
