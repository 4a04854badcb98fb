/*
 * Finds out which heads have a usable imager, programs gain, exposure, DAC offset and channel
 * gains, and handles the status query and the acoustic threshold. DetectImagers fills
 * link.imagers, whose type and present fields steer the later calls. SimImagerEx, SimImager and
 * ConfigureImagers build a record and hand it to SimImagerV4, which picks the heads and runs
 * ImagerCommand for each. The time of the last imager selection is kept in the link and spaces the
 * commands that follow it.
 */
#include "imagers.h"

#include <cmath>
#include <cstring>

#include "sim_link.h"

namespace vk::link {

namespace {

constexpr uint32_t kImagerSpacingMs = 75;
constexpr uint8_t kImagerMarker = 0xC3;
constexpr uint16_t kOldFirmwareCalibration = 896;
constexpr uint16_t kMaxCalibrationWord = 2032;

// Types 2 and 4 (a type-2 imager that missed its first register write) follow the same rules.
bool IsType3(uint8_t type) { return type == 3; }
bool HasChannels(uint8_t type) { return type >= 2; }

struct Limits {
  int32_t exposureLow, exposureHigh, gainHigh;
};
// Within these limits the register values fit a byte: gain 480 gives 255 on type 3, and exposure 4
// gives 0 on the other types.
Limits LimitsFor(uint8_t type) { return IsType3(type) ? Limits{1, 330, 480} : Limits{4, 326, 62}; }

uint16_t SendRegister(SimLink& link, int head, uint8_t selector, uint8_t value) {
  // The head's mode bits share the byte with the register selector, so every write has to repeat
  // them.
  uint8_t mode = static_cast<uint8_t>(link.heads[head].modeByte);
  Command c = commands::HeadRegister(static_cast<uint8_t>(head), static_cast<uint8_t>(mode | selector), value);
  return link.SendCommand(c);
}

}  // namespace

void WaitImagerSpacing(SimLink& link) {
  if (!link.imagerStampSet) return;
  uint32_t since = link.platform().Now() - link.imagerStamp;
  // After 30 ms this sleeps the remaining 45.
  if (since < kImagerSpacingMs) link.platform().Sleep(kImagerSpacingMs - since);
}

void NoteImagerSelection(SimLink& link) {
  link.imagerStamp = link.platform().Now();
  link.imagerStampSet = true;
}

// Type 3 uses a stepped scale: each halving sets one more bit from bit 4 up, and the low four bits
// keep the remainder. Gain 60 becomes 22, then 3, with bits 16 and 32 set, giving 51.
uint8_t ImagerGainRegister(uint8_t type, int32_t gain) {
  if (!IsType3(type)) return static_cast<uint8_t>(gain / 2);
  uint32_t bits = 0, bit = 16;
  while (gain > 15) {
    bits |= bit;
    bit <<= 1;
    gain = gain / 2 - 8;
  }
  return static_cast<uint8_t>(static_cast<uint32_t>(gain) | bits);
}

uint8_t ImagerExposureRegister(uint8_t type, int32_t exposure) {
  if (IsType3(type)) return static_cast<uint8_t>((500 * exposure + 326) / 653);
  // Exposure 60 gives 3055 / 111 = 27, less 2 is 25.
  return static_cast<uint8_t>((50 * exposure + 55) / 111 - 2);
}

uint16_t DetectImagers(SimLink& link, uint8_t headMask) {
  WaitImagerSpacing(link);
  const UnitStatus status = link.SlotsCopy().Status();
  const int16_t singleHead = link.engine().setup.SingleHead;
  uint8_t probed[2] = {0, 0};
  bool selected = false;
  for (int head = 0; head < 2; ++head) {
    if (!(headMask & (1 << head))) continue;
    ImagerHead& im = link.imagers[head];
    im.present = 0;
    uint8_t type = static_cast<uint8_t>(head == 0 ? status.imagerNibbles & 0x0f : status.imagerNibbles >> 4);
    // The status nibble can yield types 1 and 2 here; type 3 comes from the information block
    // further down.
    if (type > 2) type = 0;
    if ((singleHead == 1 && head == 1) || (singleHead == 2 && head == 0)) type = 0;
    // Firmware below 27 means type 1 whatever was found so far. At 27 the chip id decides, and a
    // failed query keeps the type from the status.
    if (status.firmware < 27) {
      type = 1;
    } else if (status.firmware == 27) {
      ReplySlots slots;
      Command c = commands::ImagerChipId(static_cast<uint8_t>(head));
      uint16_t error = link.SendCommand(c, &slots);
      NoteImagerSelection(link);
      selected = true;
      if (error == 0) type = slots.chipId == 0x1911E ? 1 : slots.chipId == 0xA911E ? 2 : 0;
    }
    im.type = probed[head] = type;
  }
  // The chip id query counts as a selection, so the register writes below must wait again.
  if (selected) WaitImagerSpacing(link);

  uint8_t responders = 0;
  for (int head = 0; head < 2; ++head) {
    if (!(headMask & (1 << head)) || link.imagers[head].type == 0) continue;
    // This write is also a probe: heads that accept it are asked for their information block, and
    // a type-2 head that refuses it becomes type 4.
    Command c = commands::HeadRegister(static_cast<uint8_t>(head), 0x27, 0x10);
    if (link.SendCommand(c) == 0)
      responders = static_cast<uint8_t>(responders | (1 << head));
    else if (probed[head] == 2)
      link.imagers[head].type = 4;
  }

  uint16_t result = 0;
  // Stays zero when no head answers, so the loop below then finds nothing.
  uint8_t info[kImagerInfoLength] = {};
  if (responders != 0) {
    ReplySlots slots;
    Command c = commands::ImagerInfo(responders);
    result = link.SendCommand(c, &slots);
    if (result != 0)
      responders = 0;
    else
      std::memcpy(info, slots.imagerInfo, sizeof info);
  }
  for (int head = 0; head < 2; ++head) {
    // Each head has 8 bytes: type at 2, marker at 3, calibration at 4 and 5, firmware at 6. The
    // mask of valid heads is in info[0] for both.
    const uint8_t* r = info + 8 * head;
    if (!(responders & (1 << head)) || !(info[0] & (1 << head)) || r[3] != kImagerMarker) continue;
    ImagerHead& im = link.imagers[head];
    const uint8_t firmware = r[6];
    if (firmware >= 40) {
      // The type is taken over even if the calibration word is then refused, in which case the
      // head stays not present.
      if (r[2] == 2 || r[2] == 3) im.type = r[2];
      const uint16_t calibration = ReadU16(r + 4);
      if (firmware != 0xFF && calibration <= kMaxCalibrationWord) {
        im.calibration = calibration;
        im.present = 1;
      }
    } else if (im.type < 3 && (firmware < 30) == (im.type == 1)) {
      // Older firmware must match the type found earlier: below 30 goes with type 1, 30 to 39 with
      // type 2. A mismatch leaves the head not present.
      im.calibration = kOldFirmwareCalibration;
      im.present = 1;
    }
  }

  const engine::EngineState& e = link.engine();
  // With kEnvSimulator set, an imager on a head without defined geometry is not used, even if it
  // answered.
  if (e.env.word & engine::kEnvSimulator)
    for (int head = 0; head < 2; ++head)
      if (!e.heads[head].geometry.defined) link.imagers[head].present = 0;

  // Counted over both heads, since headMask may have left one with its earlier state.
  link.imagerCount = static_cast<uint16_t>((link.imagers[0].present ? 1 : 0) + (link.imagers[1].present ? 1 : 0));
  link.onlyHead2Imager = !link.imagers[0].present && link.imagers[1].present;
  if (responders != 0) link.imagers[0].firmware = info[6];
  if (link.imagers[1].present) link.imagers[1].firmware = info[14];
  return result;
}

// Settles the values first (merge, defaults, unit conversion, relative step, limits), then stores
// them, then writes registers. Returns before the store leave the head's state untouched.
uint16_t ImagerCommand(SimLink& link, int head, ImagerRecordV4* record) {
  ImagerHead& im = link.imagers[head];
  const uint8_t type = im.type;
  const uint16_t flags = record->flags;

  ImagerSettings defaults = im.defaults;
  if (defaults.gain == 0 && defaults.exposure == 0) {
    if (type == 1) {
      defaults.exposure = 70;
    } else if (IsType3(type)) {
      defaults.gain = 11;
      defaults.exposure = 60;
    } else if (HasChannels(type)) {
      defaults.gain = 24;
      defaults.exposure = 60;
    }
  }

  // Without kImagerAllSettings the DAC offset and channel gains carry over from the last applied
  // settings.
  ImagerSettings s = im.applied;
  if (flags & kImagerAllSettings) {
    s = record->settings;
    if (HasChannels(type) && !IsType3(type) && (s.dacOffset < -31 || s.dacOffset > 31))
      return kImagerDACOffsetValueIsInvalid;
    // A channel gain has five bits; the bits above it carry the channel number in the separate
    // writes below.
    for (uint8_t g : s.channelGain)
      if (g > 31) return kImagerGainValueIsInvalid;
  } else {
    s.gain = record->settings.gain;
    s.exposure = record->settings.exposure;
  }

  int32_t gain = s.gain, exposure = s.exposure;
  // In an absolute request, zero for both values asks for the defaults; in a relative one it means
  // no step away from them.
  if (!(flags & kImagerRelative) && gain == 0 && exposure == 0) {
    gain = defaults.gain;
    exposure = defaults.exposure;
  }
  if (flags & kImagerRegisterValues) {
    // Undoes the register formula of the types other than 3: register 25 gives 3022 / 50 = 60,
    // which converts back to 25. Type-3 heads take their input on this scale too.
    gain *= 2;
    exposure = (exposure * 111 + 247) / 50;
  }
  if (flags & kImagerRelative) {
    const int32_t d = defaults.gain, e = defaults.exposure;
    // The step scales gain + 16 by (16 + step) / 16, and negative steps divide by the mirrored
    // factor. From default 24, step 16 gives 64 and step -16 gives 4. The divisor exceeds 16 for
    // negative steps, so it cannot be zero.
    gain = gain >= 0 ? gain + d + (gain * d + 8) / 16 : (16 * d - gain / 2 + 264) / (16 - gain) - 16;
    if (flags & kImagerFineExposure)
      exposure = exposure >= 0 ? (exposure * e + 32) / 64 + e : (64 * e - exposure / 2 + 32) / (64 - exposure);
    else
      exposure += e;
  }

  uint16_t limitError = 0;
  const Limits limits = LimitsFor(type);
  // If both values are out of range, the exposure error is the one reported.
  if (exposure < limits.exposureLow || exposure > limits.exposureHigh) {
    exposure = exposure < limits.exposureLow ? limits.exposureLow : limits.exposureHigh;
    limitError = kImagerExposureValueIsInvalid;
  }
  if (gain < 0 || gain > limits.gainHigh) {
    gain = gain < 0 ? 0 : limits.gainHigh;
    if (limitError == 0) limitError = kImagerGainValueIsInvalid;
  }
  // Clamping accepts the limited values without an error, and raises type 2 to a gain of at least
  // 18.
  if (flags & kImagerClamp) {
    limitError = 0;
    if (type == 2 && gain < 18) gain = 18;
  }
  s.gain = static_cast<int16_t>(gain);
  s.exposure = static_cast<int16_t>(exposure);

  // The limited values go back to the caller together with any limit error.
  if (flags & kImagerComputeOnly) {
    record->settings.gain = s.gain;
    record->settings.exposure = s.exposure;
    return limitError;
  }
  // A relative request that hits a limit carries on with the limited value, and its limit error is
  // dropped.
  if (!(flags & kImagerRelative) && limitError != 0) return limitError;

  // Stored before the writes, so the settings survive a failed command and ConfigureImagers can
  // send them again. A kImagerComputeRegisters request stores them as well, though it sends
  // nothing.
  im.applied = s;
  im.state = 1;
  const uint8_t gainRegister = ImagerGainRegister(type, gain);
  const uint8_t exposureRegister = ImagerExposureRegister(type, exposure);
  if (flags & kImagerComputeRegisters) {
    record->settings.gain = gainRegister;
    record->settings.exposure = exposureRegister;
    return 0;
  }

  // Type 1 gets its exposure register and nothing else.
  if (!HasChannels(type)) return SendRegister(link, head, 7, exposureRegister);
  if (uint16_t e = SendRegister(link, head, 1, gainRegister)) return e;
  if (uint16_t e = SendRegister(link, head, 2, exposureRegister)) return e;
  uint8_t channels[4];
  std::memcpy(channels, s.channelGain, 4);
  if (IsType3(type)) channels[2] = channels[3];  // the third channel follows the fourth
  bool same = channels[0] == channels[1] && channels[1] == channels[3] && (IsType3(type) || channels[2] == channels[0]);
  if (same) {
    // One write without bit 7 serves all channels. Otherwise each channel gets its own: channel 2
    // with gain 5 is sent as 0xC5.
    if (uint16_t e = SendRegister(link, head, 4, channels[0])) return e;
  } else {
    for (uint8_t c = 0; c < 4; ++c)
      if (uint16_t e = SendRegister(link, head, 4, static_cast<uint8_t>(channels[c] | 0x80 | (c * 32)))) return e;
  }
  if (IsType3(type) && (flags & kImagerRegisterValues)) return 0;
  return SendRegister(link, head, 3, static_cast<uint8_t>(s.dacOffset));
}

uint16_t SimImagerV4(SimLink& link, uint16_t head, ImagerRecordV4* record) {
  if (record == nullptr || record->size != static_cast<int32_t>(sizeof(ImagerRecordV4)))
    return kStructureIsIncorrectLength;
  // Requests that just compute need no external power.
  if (record->flags & (kImagerComputeOnly | kImagerComputeRegisters)) {
    if (!link.normalOpen()) return kSimulatorIsNotOpen;
  } else {
    if (uint16_t e = link.CheckOpen()) return e;
    if (!link.externalPower()) return kSimulatorExternalPowerIsSwitchedOff;
  }
  if (head > 2) return kInvalidHeadNumber;
  if (link.imagerCount == 0) return kSimulatorHasNoHeads;

  int heads[2], count = 0;
  // With a single imager, a valid head number is accepted but does not influence the choice.
  if (link.imagerCount == 1) {
    heads[count++] = link.imagers[0].present ? 0 : 1;
  } else if (head == 0) {
    // One full set of settings cannot serve two different types, because limits and register
    // scales differ by type.
    if ((record->flags & kImagerAllSettings) && link.imagers[0].type >= 2 && link.imagers[1].type >= 2 &&
        link.imagers[0].type != link.imagers[1].type)
      return kTheHeadTypesAreIncompatible;
    heads[count++] = 0;
    heads[count++] = 1;
  } else {
    heads[count++] = head - 1;
  }

  WaitImagerSpacing(link);
  uint16_t result = 0;
  // The second head is tried even if the first fails; the first error is the one returned.
  for (int i = 0; i < count; ++i) {
    uint16_t e = ImagerCommand(link, heads[i], record);
    if (result == 0) result = e;
  }
  return result == kErrorResponseFromSimulator ? uint16_t{kErrorCommunicatingWithImager} : result;
}

uint16_t SimImagerEx(SimLink& link, uint16_t head, const ImagerRecordEx* record) {
  if (record == nullptr || record->size != static_cast<int32_t>(sizeof(ImagerRecordEx)))
    return kStructureIsIncorrectLength;
  ImagerRecordV4 v4{};
  v4.size = sizeof v4;
  v4.settings.gain = static_cast<int16_t>(record->gain);
  v4.settings.exposure = static_cast<int16_t>(record->exposure);
  // The low byte is read as signed: 0xFF is an offset of -1.
  v4.settings.dacOffset = static_cast<int8_t>(record->slots[0] & 0xff);
  for (int i = 0; i < 4; ++i) v4.settings.channelGain[i] = static_cast<uint8_t>(record->slots[i + 1] & 0xff);
  v4.flags = kImagerAllSettings | kImagerRegisterValues;
  return SimImagerV4(link, head, &v4);
}

uint16_t SimImager(SimLink& link, uint16_t head, int16_t gain, uint8_t channelGain, int16_t exposure,
                   uint8_t dacOffset) {
  ImagerRecordV4 v4{};
  v4.size = sizeof v4;
  v4.settings.gain = gain;
  v4.settings.exposure = exposure;
  v4.settings.dacOffset = static_cast<int8_t>(dacOffset);
  std::memset(v4.settings.channelGain, channelGain, 4);
  v4.flags = kImagerAllSettings | kImagerRegisterValues;
  return SimImagerV4(link, head, &v4);
}

uint16_t ConfigureImagers(SimLink& link, bool all) {
  uint16_t result = 0;
  for (int head = 0; head < 2; ++head) {
    const ImagerHead& im = link.imagers[head];
    // Without all, this is limited to heads in state 3.
    if (!im.present || (!all && im.state != 3)) continue;
    ImagerRecordV4 v4{};
    v4.size = sizeof v4;
    v4.settings = im.applied;
    // Clamping keeps a stored value outside the limits from failing the command.
    v4.flags = kImagerAllSettings | kImagerClamp;
    // SimImagerV4 numbers heads from 1, as 0 stands for both.
    uint16_t e = SimImagerV4(link, static_cast<uint16_t>(head + 1), &v4);
    if (result == 0) result = e;
  }
  return result;
}

uint16_t SimStatus(SimLink& link, uint16_t* status) {
  if (uint16_t e = link.CheckOpen()) return e;
  ReplySlots slots;
  Command c = commands::Status();
  if (uint16_t e = link.SendCommand(c, &slots)) return e;
  const uint8_t flags = slots.Status().flags;
  // Refreshes the power state that SimImagerV4 checks before it sends.
  link.SetExternalPower((flags & kStatusExternalPower) != 0);
  if (status != nullptr) *status = static_cast<uint16_t>(flags >> 2);
  return 0;
}

uint16_t SimARThreshold(SimLink& link, uint16_t threshold, uint16_t* level) {
  if (uint16_t e = link.CheckOpen()) return e;
  ReplySlots slots;
  Command c = commands::AcousticThreshold(static_cast<uint8_t>(threshold));
  if (uint16_t e = link.SendCommand(c, &slots)) return e;
  // A threshold of 0 queries the level and leaves the remembered threshold alone.
  if (threshold != 0) link.threshold = threshold;
  if (level != nullptr) *level = slots.acousticLevel;
  return 0;
}

uint16_t SimARThresholdEx(SimLink& link, ARThresholdRecord* record) {
  if (record == nullptr || record->size != static_cast<int32_t>(sizeof(ARThresholdRecord)))
    return kStructureIsIncorrectLength;
  const double base = link.acousticBase != 0 ? link.acousticBase : kDefaultThreshold;
  const uint16_t flags = record->flags;
  // Relative and logarithmic values may lie below the base: read them as signed.
  double v =
      (flags & (kThresholdRelative | kThresholdLogarithmic)) ? static_cast<int16_t>(record->value) : record->value;
  if (flags & kThresholdRelative) v += base;
  // Value 0 gives the base itself, and every 40 steps multiply its logarithm by 1.15: base 20 with
  // value 40 gives 31.
  if (flags & kThresholdLogarithmic) v = std::trunc(std::pow(base, std::pow(1.15, v / 40.0)));
  if (!(v >= 1)) v = 1;  // also a value that did not compute
  if (v > 255) v = 255;
  const uint16_t value = static_cast<uint16_t>(v);
  // Happens before the open check, so the computed threshold reaches the caller even if the link
  // is closed.
  if (flags & kThresholdWriteBack) record->value = value;
  const uint8_t sent = (flags & kThresholdSend) ? static_cast<uint8_t>(value) : 0;

  if (uint16_t e = link.CheckOpen()) return e;
  ReplySlots slots;
  Command c = commands::AcousticThreshold(sent);
  if (uint16_t e = link.SendCommand(c, &slots)) return e;
  if (sent != 0) link.threshold = sent;
  // The level is compared with the remembered threshold, which is the one just sent or, for a pure
  // query, the one from before.
  const double m = slots.acousticLevel, t = link.threshold;
  double result;
  if (m == 0)
    result = -32768.0;  // 0x8000: nothing measured
  else if (flags & kThresholdRelative)
    result = m - t;
  else if (flags & kThresholdLogarithmic)
    result = std::trunc(40.0 * std::log(std::log(m) / std::log(t)) / std::log(1.15));
  else
    result = m;
  // A level or threshold of 1 has no logarithmic value; keep the record's word meaningful.
  if (!std::isfinite(result)) result = result > 0 ? 32767.0 : -32767.0;
  // The bounds keep the cast to int16_t in range.
  if (result > 32767.0) result = 32767.0;
  if (result < -32768.0) result = -32768.0;
  record->result = static_cast<int16_t>(result);
  return 0;
}

}  // namespace vk::link
