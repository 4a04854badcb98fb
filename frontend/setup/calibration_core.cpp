/*
 * Translates between the calibration action word and the page's controls, and packs and unpacks
 * the byte record given to the calibration library. A stored word becomes a CalibrationChoice, the
 * choice gives the enabled states and, after a click, a word again, and the chosen word goes into
 * MakeCalibrationRequest. ReadCalibrationOutputs is for the same record once the library has
 * written to it. Nothing is kept between calls.
 */
#include "setup/calibration_core.h"

#include <cstdio>

namespace {

// Stores the low bytes of v, lowest first, and drops the rest; at + bytes must stay within the
// record, because nothing checks it.
void PutCalibrationWord(CalibrationRequest& r, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) r[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t CalibrationWordAt(const CalibrationRequest& r, std::size_t at) {
  return static_cast<std::uint32_t>(r[at]) | static_cast<std::uint32_t>(r[at + 1]) << 8 |
         static_cast<std::uint32_t>(r[at + 2]) << 16 | static_cast<std::uint32_t>(r[at + 3]) << 24;
}

// Offsets of the request.
constexpr std::size_t kRequestAction = 4;
constexpr std::size_t kRequestWindow = 6;
constexpr std::size_t kRequestImages = 10;  // the 80-byte firmware image block
constexpr std::size_t kRequestIdentitySize = 90;
constexpr std::uint32_t kIdentitySize = 227;
constexpr std::size_t kRequestSerial = 127;
constexpr std::size_t kRequestDataAddress = 1345;
constexpr std::size_t kRequestDataLength = 1349;

}  // namespace

CalibrationChoice CalibrationChoiceFromAction(std::uint16_t a) {
  CalibrationChoice c;
  // Any of the low four bits selects the steps, and they win over the radio bits on the way back:
  // 0x13 sets both steps and radio10, and CalibrationActionFromChoice then gives 0x03.
  c.steps = (a & 0xF) != 0;
  c.check01 = (a & 0x01) != 0;
  c.check02 = (a & 0x02) != 0;
  // The 0x400 bit counts only together with 0x02, so 0x400 alone ticks nothing.
  c.check400 = (a & 0x402) == 0x402;
  c.check08 = (a & 0x08) != 0;
  c.check200 = (a & 0x208) == 0x208;
  c.radio10 = (a & 0x10) != 0;
  c.radio20 = (a & 0x20) != 0;
  c.radio80 = (a & 0x80) != 0;
  c.radio40 = (a & 0x40) != 0;
  return c;
}

std::uint16_t CalibrationActionFromChoice(const CalibrationChoice& c) {
  if (!c.steps) {
    if (c.radio10) return 0x10;
    if (c.radio20) return 0x20;
    if (c.radio80) return 0x80;
    if (c.radio40) return 0x40;
    return 0;
  }
  std::uint16_t a = 0;
  if (c.check01) a |= 0x01;
  if (c.check02) a |= c.check400 ? 0x402 : 0x02;
  if (c.check08) a |= c.check200 ? 0x208 : 0x08;
  return a;
}

CalibrationEnabled CalibrationEnabledStates(const CalibrationChoice& c) {
  CalibrationEnabled e;
  e.calibrate = c.steps ? (c.check01 || c.check02 || c.check08) : (c.radio10 || c.radio20 || c.radio80 || c.radio40);
  e.check01 = e.check02 = e.check08 = c.steps;
  e.check200 = c.steps && c.check08;
  e.check400 = c.steps && c.check02 && !c.check01 && !c.check08;
  return e;
}

std::uint16_t CalibrationLargeButtonAction(int button, std::uint16_t supported) {
  switch (button) {
    case kCalibrationLargeFirst:
      return 0x10;
    case kCalibrationLargeFirst + 1:
      return 0x03;
    case kCalibrationLargeLast:
      // With the default mask 0x1FF this gives 0x08, as 0x200 lies outside that mask.
      return static_cast<std::uint16_t>(supported & 0x208);
    default:
      return 0;
  }
}

CalibrationRequest MakeCalibrationRequest(std::uint16_t action, std::uint32_t window, std::uint32_t controller,
                                          std::uint32_t imagerA, std::uint32_t imagerB) {
  // Zeroed first, so that what is not written below, such as the second controller image, reads as
  // none, and an untouched dataAddress reads back as 0.
  CalibrationRequest r{};
  PutCalibrationWord(r, 0, kCalibrationRequestSize, 4);
  PutCalibrationWord(r, kRequestAction, action, 2);
  PutCalibrationWord(r, kRequestWindow, window, 4);
  PutCalibrationWord(r, kRequestImages, 80, 4);
  PutCalibrationWord(r, kRequestImages + 4, controller, 4);
  // +8: the second controller image, none
  PutCalibrationWord(r, kRequestImages + 12, imagerA, 4);
  PutCalibrationWord(r, kRequestImages + 16, imagerB, 4);
  PutCalibrationWord(r, kRequestImages + 32, 100, 2);
  PutCalibrationWord(r, kRequestIdentitySize, kIdentitySize, 4);
  return r;
}

CalibrationOutputs ReadCalibrationOutputs(const CalibrationRequest& r) {
  CalibrationOutputs o;
  o.serial = CalibrationWordAt(r, kRequestSerial);
  o.dataAddress = CalibrationWordAt(r, kRequestDataAddress);
  o.dataLength = CalibrationWordAt(r, kRequestDataLength);
  return o;
}

CString CalibrationUploadPath(std::uint32_t serial) {
  CString path;
  // Six digits are a minimum: 42 gives /caldata/000042, and a seven-digit serial keeps all its
  // digits.
  path.Format(L"/caldata/%06u", serial);
  return path;
}
