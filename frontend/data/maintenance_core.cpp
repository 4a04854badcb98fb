/*
 * Reads firmware files, programs the unit and builds the calibration request that follows.
 * ProgramFirmware is the centre: it checks the kind, reads the file again through
 * DescribeFirmware, backs up memory, writes the parts and then sends FollowUpCalibrationRequest.
 * Each step runs only if those before it succeeded, except the return to normal mode after the
 * boot loader.
 */
#include "data/maintenance_core.h"

#include <algorithm>
#include <cstring>

#include "vkgraph.h"

namespace {

constexpr const wchar_t* kProgramOperation = L"OnProgramFirmware";
constexpr const wchar_t* kDumpOperation = L"DumpSimulatorMemory";

// Clamps before narrowing, because a plain cast would wrap: a count of 300 becomes 255 rather than
// 44, and -5 becomes 0.
std::uint8_t CountByte(const CalibrationValues& calibration, int index) {
  return static_cast<std::uint8_t>(std::clamp(calibration.groupCounts[index], 0, 255));
}

}  // namespace

FirmwareChoice DescribeFirmware(MaintenanceUnit& unit, const CString& path) {
  FirmwareChoice choice;
  FirmwareInfoRecord info{};
  choice.error = unit.GetFirmwareInfo(path, &info);
  if (choice.error != 0) return choice;
  choice.kind = info.type;
  // AnsiText gets only a pointer, so the text must end inside the record even when the engine
  // fills the whole field.
  info.description[sizeof info.description - 1] = 0;
  // The engine pads the text with blanks after its terminator.
  choice.description = unit.AnsiText(info.description);
  return choice;
}

HeadCalibrationBytes CalibrationBytesOf(const CalibrationValues& calibration) {
  HeadCalibrationBytes bytes;
  bytes.head1[0] = CountByte(calibration, 0);
  bytes.head1[1] = CountByte(calibration, 1);
  bytes.head2[0] = CountByte(calibration, 2);
  bytes.head2[1] = CountByte(calibration, 3);
  return bytes;
}

CalibrationWriteRecord FollowUpCalibrationRequest(std::uint16_t mask, const HeadCalibrationBytes& bytes) {
  CalibrationWriteRecord r{};
  r.size = sizeof r;
  r.flags = mask;
  r.cameraPoints[0] = 8;
  r.cameraPoints[1] = 8;
  // Both heads' pan counts are added in 16 bits, so 255 + 255 gives 510 without wrapping. The tilt
  // counts stay separate per head.
  r.panAvailable = static_cast<std::uint16_t>(bytes.head1[0] + bytes.head2[0]);
  r.panFitting = 255;
  r.tiltAvailable[0] = bytes.head1[1];
  r.tiltAvailable[1] = bytes.head2[1];
  // The last two words are one 32-bit 255 (little-endian).
  r.tiltFitting[0] = 255;
  r.tiltFitting[1] = 0;
  return r;
}

// Each phase fills half the bar: phase 1 with 50 of 200 done gives 12 + 50 = 62. The product is
// formed in 64 bits so that large counts cannot overflow.
int ProgrammingProgress(int phase, int total, int done) {
  if (total == 0 || (phase != 0 && phase != 1)) return -1;
  return static_cast<int>(static_cast<long long>(done) * 50 / total) + phase * 50;
}

ProgrammingOutcome ProgramFirmware(MaintenanceUnit& unit, const CString& path, int kind,
                                   const HeadCalibrationBytes& bytes, MaintenanceProgress& progress) {
  ProgrammingOutcome outcome;
  if (!IsProgrammableKind(kind)) return outcome;
  // The file may have changed since it was chosen: what is written must still be what was shown.
  const FirmwareChoice now = DescribeFirmware(unit, path);
  if (now.error != 0) {
    outcome.result = now.error;
    return outcome;
  }
  if (now.kind != kind) {
    outcome.result = vk::kFirmwareTypeMismatch;
    return outcome;
  }
  if (const std::uint16_t dumped = unit.DumpMemory(progress)) {
    outcome.result = dumped;
    outcome.operation = kDumpOperation;
    return outcome;
  }

  std::uint16_t mask = 0;
  std::uint16_t error = 0;
  // Set before the first write, so a failure part way through still reports the unit as touched.
  outcome.programmed = true;
  if (kind == kFirmwareController) {
    unit.CloseLink();
    error = unit.Reopen(3);
    if (error == 0) error = unit.ProgramController(path, progress);
    // Back to normal use whatever happened in the boot loader.
    const std::uint16_t reopened = unit.Reopen(1);
    // The first error wins; a failed reopening is reported only when the programming itself
    // succeeded.
    if (error == 0) error = reopened;
    mask = 1;
  } else {
    error = unit.ProgramImager(1, path, progress);
    mask = 2;
    // The second head is tried only after the first succeeded, and the mask grows from 2 to 6 with
    // it. If either head fails, no calibration request is sent.
    if (error == 0 && unit.HeadCount() >= 2) {
      error = unit.ProgramImager(2, path, progress);
      mask = 6;
    }
  }
  if (error == 0) {
    CalibrationWriteRecord request = FollowUpCalibrationRequest(mask, bytes);
    error = unit.WriteCalibration(&request, progress);
  }
  outcome.result = error;
  outcome.operation = kProgramOperation;
  return outcome;
}

CString SettingsCopyName(std::uint32_t serial) {
  CString name;
  name.Format(L"VK%06u.ini", static_cast<unsigned>(serial));
  return name;
}

int CopySettingsFile(const CAppData& app, const CString& target) {
  return app.Platform().Files().Copy(app.DataFilePath(L"velkora.ini"), target, true);
}
