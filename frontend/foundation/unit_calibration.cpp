// CAppData and the unit's own calibration data: reading them from the unit's memories, writing
// them back and resetting them from the installed defaults, through the engine binding.
//
// EEPROM bytes 8 and 9 say where the data live: 0x55 0xAA the flash file, 0xAA 0x55 the EEPROM
// from byte 10, anything else the first generation's short form at bytes 8 to 24.
#include <cstring>
#include <vector>

#include "foundation/app_data.h"
#include "foundation/calibration_image.h"
#include "foundation/simulator_control_services.h"

namespace {

constexpr std::size_t kBufferSize = 8192;
constexpr std::size_t kEepromSize = 512;
constexpr std::uint16_t kImageInEeprom = 10;
// The EEPROM's data end at byte 510; the unit writes byte 511 itself after every update.
constexpr std::size_t kEepromImageRoom = 511 - kImageInEeprom;

enum RootMessage : unsigned {
  kCaption = 1,
  kInconsistentData = 516,
  kNoStoredLayout = 530,
  kImageTooLarge = 531,
};

const wchar_t kInconsistentText[] =
    L"The simulator's calibration data are not consistent, so they were neither used nor written. Please "
    L"calibrate the simulator again.";
const wchar_t kNoStoredLayoutText[] =
    L"This simulator keeps its calibration data in an older form that cannot be written. Nothing was written to "
    L"the simulator.";
const wchar_t kImageTooLargeText[] =
    L"The calibration data are too large for the simulator's memory. Nothing was written to the simulator.";

int LayoutOfSignature(const std::uint8_t* eeprom) {
  if (eeprom[8] == 0x55 && eeprom[9] == 0xAA) return CalibrationValues::kFlashFile;
  if (eeprom[8] == 0xAA && eeprom[9] == 0x55) return CalibrationValues::kEeprom;
  return CalibrationValues::kNoLayout;
}

std::int32_t VKAPI ContinueTransfer(std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return 0; }

}  // namespace

CString CAppData::RootText(unsigned n, const wchar_t* fallback) const {
  CString text = m_platform->SectionText(nullptr, n);
  return text.IsEmpty() ? CString(fallback) : text;
}

void CAppData::ShowCalibrationError(unsigned message, const wchar_t* fallback) const {
  m_platform->ShowMessageBox(nullptr, RootText(message, fallback), RootText(kCaption, L"Velkora"), msgbox::kIconError);
}

int CAppData::ReadSimulatorCalibration(SimulatorControlServices& services, int flags, int* error) {
  if (error) *error = 0;
  auto fail = [error](int code) {
    if (error) *error = code;
    return -1;
  };
  std::int16_t offsets[4] = {};
  if (flags & kReadServoOffsets) {
    if (int e = services.SimReadServoOffsets(offsets)) return fail(e);
  }
  auto commitOffsets = [&] {
    if (flags & kReadServoOffsets)
      for (int i = 0; i < 4; ++i) calibration.servoOffsets[i] = offsets[i];
  };

  std::vector<std::uint8_t> buffer(kBufferSize, 0);
  if (int e = services.SimReadEEPROM(buffer.data())) return fail(e);
  if (flags & kReadOnly) {
    commitOffsets();
    return 0;
  }

  // Decode into a copy: nothing is applied unless the whole image is good.
  CalibrationValues read = calibration;
  read.storedLayout = LayoutOfSignature(buffer.data());
  bool bad = false;
  ShortCalibrationForm shortForm;
  bool useShortForm = false;
  switch (read.storedLayout) {
    case CalibrationValues::kFlashFile: {
      std::uint16_t length = 0, capacity = 0;
      std::fill(buffer.begin(), buffer.end(), 0);
      if (int e = services.SimReadFlash(&length, &capacity, buffer.data(), ContinueTransfer, 0)) return fail(e);
      const std::size_t given = std::min<std::size_t>(length, kBufferSize);
      bad = DecodeCalibrationImage(buffer.data(), given, read.deviceType, read) != CalibrationImageError::kNone;
      break;
    }
    case CalibrationValues::kEeprom:
      bad = DecodeCalibrationImage(buffer.data() + kImageInEeprom, kEepromImageRoom, read.deviceType, read) !=
            CalibrationImageError::kNone;
      break;
    default:
      // The first generation's short form. A blank one means the unit keeps nothing there (a
      // later unit lets us read only bytes 0 to 7): the held limits and servo units stay.
      read.points.clear();
      useShortForm = !ShortCalibrationForm::IsBlank(buffer.data(), kEepromSize);
      if (useShortForm) {
        shortForm.Decode(buffer.data(), kEepromSize);
        std::copy(shortForm.headLimits, shortForm.headLimits + 8, read.headLimits);
      }
      break;
  }
  if (bad || HasRepeatedServoOffset(read.targetRows)) {
    ShowCalibrationError(kInconsistentData, kInconsistentText);
    return -1;
  }

  calibration = std::move(read);
  commitOffsets();
  if (useShortForm) {
    for (int h = 0; h < 2; ++h) {
      environment.heads[h].quarterTurn[0] = static_cast<std::uint16_t>(shortForm.servoUnits[h][0]);
      environment.heads[h].quarterTurn[1] = static_cast<std::uint16_t>(shortForm.servoUnits[h][1]);
    }
    environment.markDistance = static_cast<float>(shortForm.markDistanceHundredths) / 100.0f;
  }
  ApplyCalibrationDefaults();
  return 0;
}

int CAppData::WriteCalibrationData(SimulatorControlServices& services, int flags) {
  const int layout = calibration.storedLayout;
  // A unit whose data are the first generation's short form (or that holds none) gets nothing:
  // a signature without its image would make it read garbage as calibration.
  if (layout != CalibrationValues::kFlashFile && layout != CalibrationValues::kEeprom) {
    ShowCalibrationError(kNoStoredLayout, kNoStoredLayoutText);
    return -1;
  }
  // The image is built and checked before anything is written, so a refused image leaves the unit
  // as it was.
  std::vector<std::uint8_t> image;
  if (!(flags & kWriteSignatureOnly)) {
    if (EncodeCalibrationImage(calibration, calibration.deviceType, image) != CalibrationImageError::kNone ||
        HasRepeatedServoOffset(calibration.targetRows)) {
      ShowCalibrationError(kInconsistentData, kInconsistentText);
      return -1;
    }
    if (layout == CalibrationValues::kEeprom && image.size() > kEepromImageRoom) {
      ShowCalibrationError(kImageTooLarge, kImageTooLargeText);
      return -1;
    }
  }

  if (int e = services.SimWaitServos()) {
    services.ReportEngineError(nullptr, e, L"WriteCalibrationData - VKSimWaitServos");
    return e;
  }
  if (flags & kWriteServoOffsets) {
    if (int e = services.SimWriteServoOffsets(calibration.servoOffsets)) {
      services.ReportEngineError(nullptr, e, L"WriteCalibrationData - VKSimWriteServoOffsets");
      return e;
    }
  }
  const std::uint8_t signature[2] = {static_cast<std::uint8_t>(layout == CalibrationValues::kFlashFile ? 0x55 : 0xAA),
                                     static_cast<std::uint8_t>(layout == CalibrationValues::kFlashFile ? 0xAA : 0x55)};
  if (int e = services.SimWriteEEPROM(8, 2, signature, nullptr, 0)) {
    services.ReportEngineError(nullptr, e, L"WriteCalibrationData");
    return e;
  }
  if (flags & kWriteSignatureOnly) return 0;

  const auto length = static_cast<std::uint16_t>(image.size());
  if (layout == CalibrationValues::kFlashFile) {
    if (int e = services.SimWriteFlash(length, image.data(), nullptr, 0)) {
      services.ReportEngineError(nullptr, e, L"WriteCalibrationData - VKSimWriteFlash");
      return e;
    }
  } else if (int e = services.SimWriteEEPROM(kImageInEeprom, length, image.data(), nullptr, 0)) {
    services.ReportEngineError(nullptr, e, L"WriteCalibrationData - VKSimWriteEEPROM");
    return e;
  }
  return 0;
}

int CAppData::ResetSimulatorCalibration(SimulatorControlServices& services) {
  // The unit may have been programmed since it was last read: where it keeps its data is read
  // from it now. A unit that keeps nothing there yet gets the EEPROM form (nothing is lost); the
  // first generation's short form stays as it is (the write says so).
  std::vector<std::uint8_t> eeprom(kBufferSize, 0);
  if (int e = services.SimReadEEPROM(eeprom.data())) {
    services.ReportEngineError(nullptr, e, L"ResetSimulatorCalibration - VKSimReadEEPROM");
    return e;
  }
  int layout = LayoutOfSignature(eeprom.data());
  if (layout == CalibrationValues::kNoLayout && ShortCalibrationForm::IsBlank(eeprom.data(), kEepromSize))
    layout = CalibrationValues::kEeprom;
  LoadCalibrationDefaults();
  calibration.storedLayout = layout;
  SimulatorHeight = 1.0f;
  TiltAngle = 0;
  SimulatorToRight = 0;
  SimulatorCentrePos = 0;
  SimulatorCentreHeight = 1.0f;
  SimulatorToWall = static_cast<float>(calibration.general[0]) / 1000.0f;
  environment.simulatorDistances[0] = SimulatorToWall;
  environment.markDistance = static_cast<float>(ServoDistance);

  // What counts is the unit's memory: the engine may well find the defaults too few to aim by
  // (its servo tables) until the unit is calibrated again, which is what a reset leaves.
  int first = 0;
  auto keep = [&first](int result) {
    if (first == 0) first = result;
  };
  keep(WriteCalibrationData(services, 0));
  if (ReadSimulatorCalibration(services, 0) == 0)
    services.Environment(&GetEnvironmentRecord(), targetTable);
  else
    keep(-1);
  keep(WriteCalibrationData(services, kWriteServoOffsets | kWriteSignatureOnly));
  if (ReadSimulatorCalibration(services, kReadServoOffsets | kReadOnly) == 0)
    services.Environment(&GetEnvironmentRecord(), targetTable);
  else
    keep(-1);
  return first;
}
