/*
 * Parses one text command and applies it to the emulated unit, returning an answer that starts
 * with "ok" or "error". Control takes the bridge's mutex, reads the verb and either acts itself or
 * passes the rest to SetValue or SetFault. Heads are numbered 1 and 2 in the text and 0 and 1 in
 * the model, so each verb that takes a head subtracts one after checking it. LogLines is the
 * counterpart for callers: it splits the multi-line answer of "log" again.
 */
#include "control.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "calibration_seed.h"
#include "common/crc32.h"

namespace simunit {

namespace {

// Base 0 lets strtol choose the base by prefix: "16" and "0x10" are both 16, while "010" is octal
// 8. The whole text must be used up, so "12x" is refused. Empty text needs its own test, since
// strtol would stop at the terminator and look successful.
bool Number(const std::string& text, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtol(text.c_str(), &end, 0);
  return end != nullptr && *end == 0;
}

// Reads hexadecimal words to the end of the stream. No words at all also counts as success, so
// callers check the number of bytes themselves. On failure the bytes before the bad word stay in
// the vector.
bool HexBytes(std::istringstream& in, std::vector<uint8_t>* bytes) {
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 16);
    if (end == nullptr || *end != 0 || v < 0 || v > 255) return false;
    bytes->push_back(static_cast<uint8_t>(v));
  }
  return true;
}

// A command as the log shows it: its type, then its payload.
std::string Hex(uint8_t type, const std::vector<uint8_t>& payload) {
  // Four characters hold the longest piece, a blank, two digits and the terminator.
  char b[4];
  std::snprintf(b, sizeof b, "%02x", type);
  std::string out = b;
  for (uint8_t byte : payload) {
    std::snprintf(b, sizeof b, " %02x", byte);
    out += b;
  }
  return out;
}

// A spot two units wide and high centred at (x/2, y/2), in the corner form of an imager type.
bool CornerSpot(uint8_t type, long x, long y, uint8_t out[8]) {
  const long width = type == 2 ? 356 : 640, height = type == 2 ? 292 : 480;
  // x1 is taken from x rather than from x0 + 2, so that x0 + x1 is exactly x and the centre keeps
  // its half units. x = 200 gives 99 and 101; x = 201 gives 99 and 102.
  const long x0 = (x - 2) / 2, x1 = x - x0, y0 = (y - 2) / 2, y1 = y - y0;
  // The spot must leave a border of one unit on each side; negative input fails here as well.
  if (x0 < 1 || y0 < 1 || x1 >= width - 1 || y1 >= height - 1) return false;
  // The bits above the low byte of each coordinate are gathered in one byte. Type 2 coordinates
  // stay below 512 and need one bit each; x up to 640 needs two. Both layouts leave bit 4 free for
  // the 0x10 added below. Outside type 2, x = 1000 and y = 600 give corners 499, 501, 299, 301 and
  // a first byte of 0x75.
  uint8_t high;
  if (type == 2)
    high = static_cast<uint8_t>((x0 >> 8) | ((x1 >> 8) << 1) | ((y0 >> 8) << 2) | ((y1 >> 8) << 3));
  else
    high = static_cast<uint8_t>((x0 >> 8) | ((x1 >> 8) << 2) | ((y0 >> 8) << 5) | ((y1 >> 8) << 6));
  out[0] = static_cast<uint8_t>(high | 0x10);
  // The order is y1, x0, x1, y0, not the order in which the corners were computed.
  out[1] = static_cast<uint8_t>(y1);
  out[2] = static_cast<uint8_t>(x0);
  out[3] = static_cast<uint8_t>(x1);
  out[4] = static_cast<uint8_t>(y0);
  out[5] = 30;
  out[6] = out[7] = 0;
  return true;
}

std::string SetValue(Bridge& bridge, const std::string& key, const std::string& text) {
  UnitConfig& c = bridge.unit().config();
  Bridge::Device& device = bridge.unitDevice();
  // Text settings are handled before the number parse, which would refuse them. These two change
  // the device entry in memory, while the eeprom pair below is written through to the store.
  if (key == "serial" || key == "description") {
    (key == "serial" ? device.serialNumber : device.description) = text;
    return "ok";
  }
  if (key == "eeprom-serial" || key == "eeprom-description") {
    BridgeEeprom& e = bridge.store().bridge;
    (key == "eeprom-serial" ? e.serialNumber : e.description) = text;
    return bridge.store().Save() ? "ok" : "error cannot write the store";
  }
  long v = 0;
  if (!Number(text, &v)) return "error bad value";
  // Values are cut to the width of the field: 300 in a byte field becomes 44.
  auto u8 = [&](uint8_t& field) { field = static_cast<uint8_t>(v); };
  auto u16 = [&](uint16_t& field) { field = static_cast<uint16_t>(v); };
  // Most settings go straight into the configuration and hold at once, but the next PowerUp can
  // replace versions and imager data with those stamped in program memory. Power goes through
  // SetExternalPower so that the change is also noted for a report. The device count includes the
  // unit itself, hence the subtraction of one.
  if (key == "firmware")
    u8(c.firmware);
  else if (key == "second")
    u8(c.secondVersion);
  else if (key == "bootloader")
    u8(c.bootloaderVersion);
  else if (key == "bootloader-short")
    c.bootloaderShortId = v != 0;
  else if (key == "power")
    bridge.unit().SetExternalPower(v != 0);
  else if (key == "status-length")
    u8(c.statusLength);
  else if (key == "status-bits")
    u8(c.statusBits);
  else if (key == "imager1")
    u8(c.imagerType[0]);
  else if (key == "imager2")
    u8(c.imagerType[1]);
  else if (key == "imager-fw1")
    u8(c.imagerFirmware[0]);
  else if (key == "imager-fw2")
    u8(c.imagerFirmware[1]);
  else if (key == "calibration1")
    u16(c.imagerCalibration[0]);
  else if (key == "calibration2")
    u16(c.imagerCalibration[1]);
  else if (key == "chip1")
    c.chipId[0] = static_cast<uint32_t>(v);
  else if (key == "chip2")
    c.chipId[1] = static_cast<uint32_t>(v);
  else if (key == "page-size")
    u8(c.flashPageSize);
  else if (key == "flash-capacity")
    u16(c.flashCapacity);
  else if (key == "program-page-size")
    u8(c.programPageSize);
  else if (key == "flash-short")
    c.flashShortGeometry = v != 0;
  else if (key == "acoustic")
    u8(c.acousticLevel);
  else if (key == "level")
    u16(c.level);
  else if (key == "devices")
    bridge.SetExtraDevices(static_cast<int>(v) - 1);
  else if (key == "device-id")
    device.id = static_cast<uint32_t>(v);
  else
    return "error unknown setting " + key;
  return "ok";
}

std::string SetFault(Bridge& bridge, std::istringstream& in) {
  Faults& f = bridge.unit().faults();
  std::string name;
  in >> name;
  // Defaults for omitted values: -1 turns a switch such as "silent" on, because it is not zero,
  // but leaves "drop", "length" and "truncate" off. An error fault without a count strikes once.
  long a = -1, b = 1;
  std::string word;
  if (in >> word && !Number(word, &a)) return "error bad value";
  if (in >> word && !Number(word, &b)) return "error bad value";
  // Drop, length and truncate are used up by the next reply, and disconnect by the first matching
  // command. Error and corrupt count down, while silent, stuck and nofirmware stay until changed
  // or cleared.
  if (name == "silent")
    f.silent = a != 0;
  else if (name == "drop")
    f.dropReplyByte = static_cast<int>(a);
  else if (name == "length")
    f.replyLength = static_cast<int>(a);
  else if (name == "truncate")
    f.truncateReply = static_cast<int>(a);
  else if (name == "error")
    f.errorType = static_cast<int>(a), f.errorCount = static_cast<int>(b);
  else if (name == "disconnect")
    f.disconnectOnType = static_cast<int>(a);
  else if (name == "stuck")
    f.stuckMemory = a != 0;
  else if (name == "corrupt")
    f.corruptReadBack = static_cast<int>(a);
  else if (name == "nofirmware")
    f.noFirmwareAfter = a != 0;
  else if (name == "unplug")
    f.disconnected = true;
  else if (name == "reconnect")
    f.disconnected = false;
  else if (name == "clear")
    f = Faults{};
  else
    return "error unknown fault " + name;
  return "ok";
}

}  // namespace

std::string Control(Bridge& bridge, const std::string& command) {
  // Held for the whole command, so one command is applied as a unit against other holders of this
  // mutex. Being recursive, it also admits a thread that already holds it.
  std::lock_guard<std::recursive_mutex> lock(bridge.mutex());
  UnitModel& unit = bridge.unit();
  std::istringstream in(command);
  std::string verb;
  in >> verb;
  if (verb == "set") {
    std::string key, value;
    in >> key;
    // Takes the rest of the line, so a description or a path may contain blanks.
    std::getline(in >> std::ws, value);
    return SetValue(bridge, key, value);
  }
  if (verb == "store") {
    std::string path;
    std::getline(in >> std::ws, path);
    return unit.store().Attach(path) ? "ok" : "error cannot write " + path;
  }
  if (verb == "fault") return SetFault(bridge, in);
  if (verb == "spot") {
    const char* usage = "error spot <head> <8 bytes>|xy <x> <y> [at <tick>]";
    long head = 0;
    std::string word;
    if (!(in >> word) || !Number(word, &head) || (head != 1 && head != 2)) return usage;
    std::vector<std::string> words;
    while (in >> word) words.push_back(word);
    // -1 stands for the next tick. The optional "at <tick>" is cut off the end first, so that the
    // remaining words can be counted; "at" cannot be mistaken for a byte because t is no
    // hexadecimal digit.
    long at = -1;
    if (words.size() >= 2 && words[words.size() - 2] == "at") {
      // The limit matches the 16 bits in which a report carries its tick.
      if (!Number(words.back(), &at) || at < 0 || at > 0xFFFF) return usage;
      words.resize(words.size() - 2);
    }
    uint8_t report[8];
    if (words.size() == 3 && words[0] == "xy") {
      long x = 0, y = 0;
      if (!Number(words[1], &x) || !Number(words[2], &y)) return usage;
      if (!CornerSpot(unit.config().imagerType[head - 1], x, y, report)) return "error spot outside the frame";
    } else {
      // The words are joined again because HexBytes reads from a stream.
      std::string text;
      for (const std::string& w : words) text += w + " ";
      std::istringstream hex(text);
      std::vector<uint8_t> bytes;
      if (!HexBytes(hex, &bytes) || bytes.size() != 8) return usage;
      std::copy(bytes.begin(), bytes.end(), report);
    }
    unit.PlaceSpot(static_cast<int>(head - 1), report, static_cast<int32_t>(at));
    return "ok";
  }
  if (verb == "calibration") {
    std::string word;
    if (!(in >> word) || word != "seed") return "error calibration seed";
    return SeedCalibration(unit, DefaultCalibrationSeed()) ? "ok" : "error the calibration does not fit";
  }
  if (verb == "call") {
    unit.HearCall();
    return "ok";
  }
  if (verb == "hold") {
    long head = 0, on = 0;
    std::string word, value;
    if (!(in >> word >> value) || !Number(word, &head) || (head != 1 && head != 2) || !Number(value, &on))
      return "error hold <head> <0|1>";
    unit.HoldFlightEnd(static_cast<int>(head - 1), on != 0);
    return "ok";
  }
  if (verb == "power") {
    long on = 0;
    std::string word;
    if (!(in >> word) || !Number(word, &on)) return "error power <0|1>";
    unit.SetExternalPower(on != 0);
    return "ok";
  }
  if (verb == "inject") {
    std::vector<uint8_t> bytes;
    if (!HexBytes(in, &bytes) || bytes.empty()) return "error inject <bytes>";
    // Injected bytes bypass Reply, so they get no length byte and the reply faults do not touch
    // them. Notify follows once they are queued.
    unit.Inject(bytes.data(), bytes.size());
    bridge.Notify();
    return "ok";
  }
  if (verb == "log") {
    std::string word;
    if (in >> word) {
      if (word != "clear") return "error log [clear]";
      unit.ClearReceived();
      return "ok";
    }
    std::string out = "ok";
    for (const ReceivedCommand& c : unit.received()) out += "\n" + Hex(c.type, c.payload);
    return out;
  }
  if (verb == "batches") {
    std::string word;
    if (in >> word) {
      if (word != "clear") return "error batches [clear]";
      unit.ClearBatchTimings();
      return "ok";
    }
    std::vector<UnitModel::BatchTiming> t = unit.batchTimings();
    // Without this return the index below would be computed from a size of zero minus one.
    if (t.empty()) return "ok batches=0";
    std::vector<uint64_t> late;
    uint32_t fewest = UINT32_MAX;
    for (const UnitModel::BatchTiming& b : t) {
      late.push_back(b.lateness);
      fewest = std::min(fewest, b.queued);
    }
    std::sort(late.begin(), late.end());
    // Picks from the sorted list by truncated rank, without interpolation. Ten values give index 4
    // for the median, 8 for p99 and 9 for the maximum.
    auto at = [&](double q) {
      return static_cast<unsigned long long>(late[static_cast<size_t>(q * (late.size() - 1))]);
    };
    char text[160];
    std::snprintf(text, sizeof text, "ok batches=%u median=%llu p99=%llu max=%llu fewest=%u",
                  static_cast<unsigned>(late.size()), at(0.5), at(0.99), at(1.0), fewest);
    return text;
  }
  if (verb == "state") {
    char text[240];
    std::snprintf(text, sizeof text,
                  "ok motion=%02x mode=%02x servo1=%08x servo2=%08x laser=%d%d tick=%u boot=%d threshold=%u "
                  "queued=%u,%u played=%u,%u",
                  unit.motionControl(), unit.unitMode(), unit.servo(0), unit.servo(1), unit.laser(0) ? 1 : 0,
                  unit.laser(1) ? 1 : 0, unit.tick(), unit.bootloader() ? 1 : 0, unit.threshold(),
                  static_cast<unsigned>(unit.framesQueued(0)), static_cast<unsigned>(unit.framesQueued(1)),
                  unit.framesPlayed(0), unit.framesPlayed(1));
    return text;
  }
  if (verb == "programs") {
    const UnitStore& store = unit.store();
    char text[96];
    std::snprintf(text, sizeof text, "ok controller=%08x imager1=%08x imager2=%08x",
                  static_cast<unsigned>(vk::Crc32(store.program.data(), store.program.size())),
                  static_cast<unsigned>(vk::Crc32(store.imagerProgram[0].data(), store.imagerProgram[0].size())),
                  static_cast<unsigned>(vk::Crc32(store.imagerProgram[1].data(), store.imagerProgram[1].size())));
    return text;
  }
  if (verb == "reset") {
    // The contents are renewed before the unit is reset, because Reset powers the unit up and
    // reads the firmware stamps from them. In the other order the old stamps would override the
    // default settings.
    unit.store().ResetContents();
    unit.store().Save();
    unit.Reset();
    bridge.SetExtraDevices(0);
    Bridge::Device& d = bridge.unitDevice();
    d.id = 0x0403D8B2;
    d.serialNumber = "VK000123";
    d.description = "Velkora Simulator";
    return "ok";
  }
  return "error unknown command " + verb;
}

// Each line feed opens a line that runs to the next one or to the end: "ok\n01 02\n03" gives "01
// 02" and "03". An answer without a line feed gives an empty list.
std::vector<std::string> LogLines(const std::string& answer) {
  std::vector<std::string> lines;
  for (size_t at = answer.find('\n'); at != std::string::npos;) {
    size_t next = answer.find('\n', at + 1);
    lines.push_back(answer.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    at = next;
  }
  return lines;
}

}  // namespace simunit
