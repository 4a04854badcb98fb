// The portable half of the calibration sheet's main page (CCalibrationMainPage, win/): the
// calibration actions both ways between the action word and the page's radios and check boxes,
// the enabled states, the actions of the large buttons and of Calibrate, and the request record
// handed to the outside calibration library "VKCalibrate.dll" with the outputs it writes back.
//
//   CalibrationChoice c = CalibrationChoiceFromAction(app.CalibrationAction);   // opening
//   app.CalibrationAction = CalibrationActionFromChoice(c);                     // a click
//   CalibrationEnabled e = CalibrationEnabledStates(c);
//   CalibrationRequest r = MakeCalibrationRequest(action, window, paths...);    // 1353 bytes
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/core/cstring.h"

enum CalibrationControls : int {
  kCalibrationLargeFirst = 1140,  // 1140, 1141, 1142: the large buttons
  kCalibrationLargeLast = 1142,
  kCalibrationRun = 1139,
  kCalibrationVersion = 1612,
  kCalibrationActionGroup = 1665,
  kCalibrationHiddenGroup = 1647,
  kCalibrationHiddenRadio1 = 1510,
  kCalibrationHiddenRadio2 = 1511,
  kCalibrationSteps = 1444,  // radio: the steps of the check boxes below it
  kCalibrationRadio10 = 1445,
  kCalibrationRadio20 = 1446,
  kCalibrationRadio40 = 1447,
  kCalibrationRadio80 = 1448,
  kCalibrationCheck01 = 1643,
  kCalibrationCheck02 = 1644,
  kCalibrationCheck08 = 1646,
  kCalibrationCheck200 = 1648,
  kCalibrationCheck400 = 1649,
};

// The page's radios and check boxes as the user left them.
struct CalibrationChoice {
  bool steps = false;  // 1444
  bool radio10 = false, radio20 = false, radio80 = false, radio40 = false;
  bool check01 = false, check02 = false, check400 = false, check08 = false, check200 = false;
};

struct CalibrationEnabled {
  bool calibrate = false;
  bool check01 = false, check02 = false, check08 = false, check200 = false, check400 = false;
};

// The controls for a stored action word (the setting CalibrationAction).
CalibrationChoice CalibrationChoiceFromAction(std::uint16_t action);
// The action word the controls give: one radio's bit, or with 1444 the checked boxes' bits
// (0x400 with 0x02 only, 0x200 with 0x08 only). A disabled box still counts when checked.
std::uint16_t CalibrationActionFromChoice(const CalibrationChoice& choice);
CalibrationEnabled CalibrationEnabledStates(const CalibrationChoice& choice);
// The actions of a large button: 1140 0x10, 1141 0x03, 1142 the supported ones of 0x208.
std::uint16_t CalibrationLargeButtonAction(int button, std::uint16_t supported);
// What a library that reports no mask supports.
constexpr std::uint16_t kCalibrationAllActions = 0x1FF;

// The request of VKCalibrate: 1353 bytes, little-endian, as the 32-bit library reads them.
constexpr std::size_t kCalibrationRequestSize = 1353;
using CalibrationRequest = std::array<std::uint8_t, kCalibrationRequestSize>;
// Addresses are the 32-bit program's: the sheet's window and the three ANSI paths of the
// firmware page (controller, "ImagerPAS106V4.hex", "ImagerOV7221V4.hex").
CalibrationRequest MakeCalibrationRequest(std::uint16_t action, std::uint32_t window, std::uint32_t controller,
                                          std::uint32_t imagerA, std::uint32_t imagerB);
struct CalibrationOutputs {
  std::uint32_t serial = 0;
  std::uint32_t dataAddress = 0;  // 0: no data block
  std::uint32_t dataLength = 0;
};
CalibrationOutputs ReadCalibrationOutputs(const CalibrationRequest& request);

// VKCalQueryActions' record: size 6 and the mask the library writes.
#pragma pack(push, 1)
struct CalibrationQueryRecord {
  std::int32_t size = 6;
  std::uint16_t mask = 0;
};
#pragma pack(pop)
static_assert(sizeof(CalibrationQueryRecord) == 6, "CalibrationQueryRecord");

// "/caldata/%06d" of the unit's serial number.
CString CalibrationUploadPath(std::uint32_t serial);
