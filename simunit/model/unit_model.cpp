/*
 * Emulates the unit at the level of its serial packets. Receive assembles packets and hands them
 * to Handle, which answers through Reply into an output queue that Take empties. Time enters
 * through Advance, which runs the due ticks; Tick plays queued frames, asks for more and sends
 * event reports. Both paths share the motion byte, the frame queues and the tick counter. PowerUp
 * rebuilds the volatile state and takes versions from stamps in program memory, while a reset
 * released with the boot line set routes commands to the boot loader instead.
 */
#include "unit_model.h"

#include <algorithm>
#include <cstring>

#include "common/little_endian.h"
#include "imager_programming.h"

namespace simunit {

namespace {

constexpr size_t kReceivedKept = 20000;
constexpr uint8_t kMarker = 0xC3;

// Type bytes of answers. The first three conclude a command; kReport is sent by Tick without being
// asked for.
enum : uint8_t {
  kAck = 0x55,
  kNoPower = 0xfe,
  kError = 0xff,
  kReport = 0xaa,
};

// Commands the unit cannot carry out without external power (servos, lasers, imagers).
bool NeedsPower(uint8_t type) {
  // Expects the type without its top bit, as Handle passes it. Flash, status and the unit's EEPROM
  // are not listed and therefore work unpowered.
  switch (type) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x0c:
    case 0x0d:
    case 0x0e:
    case 0x10:
    case 0x11:
    case 0x13:
      return true;
    default:
      return false;
  }
}

// Low byte first: 0x1234 is stored as 34 12.
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}

}  // namespace

// The clock is kept by reference and must outlive the unit. Nothing is read from the store here;
// the stamps are taken at PowerUp.
UnitModel::UnitModel(UnitClock& clock, UnitStore& store) : clock_(clock), store_(store) {}

// Put together afresh on each call from the configured bits and the current state. The flash bit
// comes from summing the flash again, so it follows every write at once.
uint8_t UnitModel::statusFlags() const {
  uint8_t f = config_.statusBits;
  if (config_.externalPower) f |= 0x04;
  if (!eepromValid_) f |= 0x08;
  if (FlashCorrupt()) f |= 0x10;
  if (!imagerValid_[0]) f |= 0x40;
  if (!imagerValid_[1]) f |= 0x80;
  return f;
}

void UnitModel::TakeControllerStamp() {
  const std::vector<uint8_t>& p = store_.program;
  // Byte 2 tells whose image it is: 128 for the controller, 1 to 3 for an imager type. An image
  // without a matching stamp leaves the configured versions as they are.
  if (p.size() < vk::link::kImageStampLength || p[0] != vk::link::kImageStampMagic[0] ||
      p[1] != vk::link::kImageStampMagic[1] || p[2] != 128)
    return;
  config_.firmware = p[3];
  config_.secondVersion = p[4];
}

void UnitModel::TakeImagerStamp(int head) {
  const std::vector<uint8_t>& p = store_.imagerProgram[head];
  const bool stamped = p.size() >= vk::link::kImageStampLength && p[0] == vk::link::kImageStampMagic[0] &&
                       p[1] == vk::link::kImageStampMagic[1] && p[2] >= 1 && p[2] <= 3;
  // Version 0 reports an imager without firmware; its type and calibration address keep their
  // previous values.
  if (!stamped || faults_.noFirmwareAfter) {
    config_.imagerFirmware[head] = 0;
    return;
  }
  config_.imagerType[head] = p[2];
  config_.imagerFirmware[head] = p[3];
  config_.imagerCalibration[head] = vk::ReadLe16(p.data() + 4);
}

// Restores the state a restart loses. Configuration, faults, the command log and unread output are
// left alone; Reset deals with those.
void UnitModel::PowerUp() {
  TakeControllerStamp();
  // A memory that is empty or begins with 0xFF is passed over, so the configured imager firmware
  // stays in force. Calling TakeImagerStamp on it would set the version to 0.
  for (int h = 0; h < 2; ++h)
    if (HasImager(h) && store_.imagerProgram[h].size() > 0 && store_.imagerProgram[h][0] != 0xFF) TakeImagerStamp(h);
  selectedImager_ = -1;
  imagerWritten_ = false;
  bootloader_ = false;
  motionControl_ = 0;
  unitMode_ = 0;
  tick_ = 0;
  clockHeld_ = false;
  // Zero means that no tick is scheduled yet; the next Advance sets the first one.
  nextTick_ = 0;
  for (int h = 0; h < 2; ++h) {
    frames_[h].clear();
    requested_[h] = playing_[h] = spotPending_[h] = endHeld_[h] = false;
    played_[h] = 0;
    laser_[h] = false;
  }
  callPending_ = powerPending_ = false;
  DiscardInput();
}

void UnitModel::Reset() {
  // Settings and faults are renewed before PowerUp, which lets stamps override the fresh defaults
  // and consults the noFirmwareAfter fault.
  config_ = UnitConfig{};
  faults_ = Faults{};
  received_.clear();
  eepromValid_ = true;
  imagerValid_[0] = imagerValid_[1] = true;
  threshold_ = 60;
  resetHeld_ = false;
  PowerUp();
  output_.clear();
}

// Holding the line only marks the unit as held; the restart happens on release, and the boot line
// counts only at that moment. A release without a preceding hold does nothing.
void UnitModel::SetResetLine(bool held, bool bootLine) {
  if (held) {
    resetHeld_ = true;
    return;
  }
  if (!resetHeld_) return;
  resetHeld_ = false;
  PowerUp();
  // Has to follow PowerUp, which clears this flag.
  bootloader_ = bootLine;
}

void UnitModel::Receive(const uint8_t* data, size_t count) {
  if (resetHeld_ || faults_.disconnected) return;
  // Due ticks run before the new bytes take effect, so a command cannot influence a tick that was
  // already past.
  Advance();
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = data[i];
    // The first byte of a packet is its length, counting itself and the type, with 0 standing for
    // 256. 03 05 01 is type 0x05 with the payload 01. A packet may arrive over several calls, as
    // the part received is kept in in_.
    if (inLength_ == 0) {
      uint32_t length = b == 0 ? 256 : b;
      if (length < 2) continue;  // not a packet start: wait for one
      inLength_ = length;
      in_.assign(1, b);
      continue;
    }
    in_.push_back(b);
    if (in_.size() == inLength_) {
      std::vector<uint8_t> payload(in_.begin() + 2, in_.end());
      uint8_t type = in_[1];
      inLength_ = 0;
      in_.clear();
      Handle(type, payload);
    }
  }
}

// Returns the number of bytes moved, which is less than asked when the queue runs short and 0 when
// it is empty.
size_t UnitModel::Take(uint8_t* buffer, size_t count) {
  size_t n = std::min(count, output_.size());
  for (size_t i = 0; i < n; ++i) {
    buffer[i] = output_.front();
    output_.pop_front();
  }
  return n;
}

void UnitModel::Reply(uint8_t type, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> bytes;
  size_t length = payload.size() + 2;
  // A total of 256 is sent as 0, matching Receive. That is reached with a payload of 254 bytes.
  bytes.push_back(static_cast<uint8_t>(length >= 256 ? 0 : length));
  bytes.push_back(type);
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  // Reply faults apply in the order length, drop, truncate, and each is spent on one reply.
  // Positions count from the length byte: dropping byte 0 of the acknowledgement 02 55 leaves 55
  // alone. A position behind the end is spent without effect.
  if (faults_.replyLength >= 0) {
    bytes[0] = static_cast<uint8_t>(faults_.replyLength);
    faults_.replyLength = -1;
  }
  if (faults_.dropReplyByte >= 0) {
    if (static_cast<size_t>(faults_.dropReplyByte) < bytes.size()) bytes.erase(bytes.begin() + faults_.dropReplyByte);
    faults_.dropReplyByte = -1;
  }
  if (faults_.truncateReply >= 0) {
    bytes.resize(std::min(bytes.size(), static_cast<size_t>(faults_.truncateReply)));
    faults_.truncateReply = -1;
  }
  output_.insert(output_.end(), bytes.begin(), bytes.end());
}

void UnitModel::Inject(const uint8_t* data, size_t count) { output_.insert(output_.end(), data, data + count); }

// One spot is kept per head, so a second one placed before the first is sent replaces it. A
// negative tick means the next one.
void UnitModel::PlaceSpot(int head, const uint8_t report[8], int32_t atTick) {
  std::memcpy(spot_[head & 1], report, 8);
  spotPending_[head & 1] = true;
  spotAt_[head & 1] = atTick;
}

void UnitModel::HearCall() { callPending_ = true; }

void UnitModel::HoldFlightEnd(int head, bool hold) { endHeld_[head] = hold; }

void UnitModel::SetExternalPower(bool on) {
  // Only a real change is noted. Switching off and on again between two ticks gives one report,
  // carrying the final state.
  if (config_.externalPower != on) powerPending_ = true;
  config_.externalPower = on;
}

void UnitModel::Advance() {
  if (resetHeld_ || faults_.disconnected) return;
  uint32_t now = clock_.NowMs();
  if (nextTick_ == 0) nextTick_ = now + kTickMs;
  // Far behind (a paused process): catch up without playing every lost tick.
  if (static_cast<int32_t>(now - nextTick_) > static_cast<int32_t>(100 * kTickMs)) nextTick_ = now - kTickMs;
  // The signed difference keeps the comparison right when the millisecond counter wraps. After the
  // jump above, two ticks are played: one for now - kTickMs and one for now.
  while (static_cast<int32_t>(now - nextTick_) >= 0) {
    // The tick's own time: the lateness of a batch counts from when the unit asked for it.
    const uint64_t micros = clock_.NowMicros();
    // If the tick is noticed 5 ms late, 5000 microseconds are taken off, giving the time at which
    // it was due.
    tickTime_ = micros - static_cast<uint64_t>(now - nextTick_) * 1000;
    Tick();
    nextTick_ += kTickMs;
  }
}

uint32_t UnitModel::MsUntilTick() const {
  // A unit held in reset or pulled out does not tick: it is looked at again a tick later.
  if (resetHeld_ || faults_.disconnected) return kTickMs;
  // Nothing is scheduled yet, so the caller is told to come at once and its Advance sets the first
  // tick.
  if (nextTick_ == 0) return 0;
  const int32_t left = static_cast<int32_t>(nextTick_ - clock_.NowMs());
  return left > 0 ? static_cast<uint32_t>(left) : 0;
}

// Works in two passes over the heads: the first plays frames, the second collects requests and
// spots. Between them the flight clock may be released, so a spot meant for tick 0 can go out in
// the tick that plays the first frame. Everything gathered goes into one report.
void UnitModel::Tick() {
  if (!clockHeld_) ++tick_;
  uint8_t bits = 0;
  std::vector<uint8_t> report(24, 0);
  bool played = false;
  for (int h = 0; h < 2; ++h) {
    // 0x14 combines the frame request bit 0x04 and the end-of-frames bit 0x10 of head 1; shifted
    // by one, 0x28 does so for head 2. Either bit lets frames play.
    const bool flight = (motionControl_ & (0x14 << h)) != 0;
    if (flight && !frames_[h].empty()) {
      uint32_t w = frames_[h].front();
      frames_[h].pop_front();
      // A zero position keeps the servo where it is, but the laser follows bit 31 of every frame.
      if (w & 0x7FFFFFFF) servo_[h] = w & 0x7FFFFFFF;
      laser_[h] = (w & 0x80000000u) != 0;
      ++played_[h];
      playing_[h] = true;
      played = true;
    } else if (playing_[h] && !endHeld_[h]) {
      // The queue has run dry after playing. Clearing the flag makes the end a single event,
      // reported if the motion byte asks for it. While the end is held the flag stays set, so the
      // event comes at the first tick after release.
      playing_[h] = false;
      if (motionControl_ & (0x10 << h)) bits = static_cast<uint8_t>(bits | (0x10 << h));
    }
  }
  // The held flight clock starts with the first frame played: that frame is tick 0.
  if (played) clockHeld_ = false;
  for (int h = 0; h < 2; ++h) {
    // Asks once when 31 frames or fewer remain; the request stays open until a batch brings frames
    // for this head.
    if ((motionControl_ & (0x04 << h)) && frames_[h].size() <= 31 && !requested_[h]) {
      requested_[h] = true;
      requestedAt_[h] = tickTime_;
      bits = static_cast<uint8_t>(bits | (0x04 << h));
    }
    // A spot with a tick waits until the flight clock runs and has reached it; a spot without one
    // goes at once.
    const bool due = spotAt_[h] < 0 || (!clockHeld_ && tick_ >= spotAt_[h]);
    if (spotPending_[h] && due) {
      // Cleared before the motion bit is tested: a spot that falls due while reporting is off is
      // lost rather than kept for later.
      spotPending_[h] = false;
      if (motionControl_ & (1 << h)) {
        bits = static_cast<uint8_t>(bits | (1 << h));
        // Head 1 has its tick at bytes 4 and 5 and its spot at 8 to 15, head 2 at 6 and 7 and at
        // 16 to 23, which fills the 24 bytes.
        report[4 + 2 * h] = static_cast<uint8_t>(tick_);
        report[5 + 2 * h] = static_cast<uint8_t>(tick_ >> 8);
        std::memcpy(report.data() + 8 + 8 * h, spot_[h], 8);
      }
    }
  }
  if (callPending_) {
    callPending_ = false;
    if (motionControl_ & 0x40) bits |= 0x40;
  }
  if (powerPending_) {
    powerPending_ = false;
    if (motionControl_ & 0x80) bits |= 0x80;
  }
  // The pending events are already consumed here, so a silent unit loses them.
  if (bits == 0 || faults_.silent) return;
  report[0] = bits;
  report[1] = config_.externalPower ? 0x04 : 0;
  Reply(kReport, report);
}

// Turns a unit address into an offset in the stored flash, which starts at the header page. The
// address must lie on a page boundary with a whole page behind it; the offset is set only on
// success.
bool UnitModel::FlashAddress(uint32_t address, size_t* offset) const {
  const uint32_t page = config_.flashPageSize;
  if (page == 0 || address < config_.flashHeaderPage) return false;
  uint32_t at = address - config_.flashHeaderPage;
  if (at % page != 0 || at + page > store_.flash.size()) return false;
  *offset = at;
  return true;
}

bool UnitModel::FlashCorrupt() const {
  const std::vector<uint8_t>& f = store_.flash;
  const uint32_t page = config_.flashPageSize;
  if (page == 0 || f.size() < page) return false;
  uint16_t length = vk::ReadLe16(f.data());
  // An erased header reads 0xFFFF: no calibration is stored, which does not count as corrupt.
  if (length == 0xFFFF) return false;
  if (length > config_.flashCapacity) return true;
  size_t dataAt = config_.flashDataStart - config_.flashHeaderPage;
  // The sum runs over whole pages, so the padding counts. A length of 144 with pages of 64 bytes
  // would cover 192 bytes.
  size_t end = dataAt + (length + page - 1) / page * page;
  if (end > f.size()) return true;
  uint32_t sum = 0;
  for (size_t i = 0; i < page; ++i) sum += f[i];
  for (size_t i = dataAt; i < end; ++i) sum += f[i];
  // The expected sum depends on the firmware version, as in SeedCalibration; a version change
  // alone can turn valid contents into corrupt ones.
  return static_cast<uint8_t>(sum) != (config_.firmware >= 40 ? 0xAA : 0x55);
}

void UnitModel::HandleBootloader(uint8_t rawType, const std::vector<uint8_t>& payload) {
  // The boot loader answers type 0x0f and nothing else. With a payload it is a memory access,
  // without one a request for the identity.
  const uint8_t type = rawType & 0x7f;
  // An older boot loader does not know the newer protocol's marked commands.
  if (type != 0x0f || ((rawType & 0x80) && config_.bootloaderVersion < 40)) {
    Reply(kError);
    return;
  }
  if (faults_.errorType == type && faults_.errorCount > 0) {
    if (--faults_.errorCount == 0) faults_.errorType = -1;
    Reply(kError);
    return;
  }
  if (!payload.empty()) {
    HandleProgramMemory(payload);
    return;
  }
  std::vector<uint8_t> id = {config_.bootloaderVersion, config_.programPageSize};
  if (!config_.bootloaderShortId) id.push_back(0x3f);
  Reply(0xf0, id);
}

void UnitModel::ReplyMemory(const uint8_t* bytes, size_t count) {
  std::vector<uint8_t> out(bytes, bytes + count);
  // Changes the reply only; the memory keeps the right byte, so a later read is correct once the
  // count is used up.
  if (faults_.corruptReadBack > 0 && !out.empty()) {
    --faults_.corruptReadBack;
    out[0] ^= 0x01;
  }
  Reply(0xee, out);
}

// The controller's program flash through its boot loader: 2 bytes read a page, 2 + page size
// write one.
void UnitModel::HandleProgramMemory(const std::vector<uint8_t>& p) {
  const size_t page = config_.programPageSize;
  const size_t address = p.size() >= 2 ? vk::ReadLe16(p.data()) : 0;
  // Short payloads, addresses off a page boundary and pages reaching past the end all get an error
  // before memory is touched.
  if (p.size() < 2 || page == 0 || address % page != 0 || address + page > store_.program.size()) {
    Reply(kError);
    return;
  }
  if (p.size() == 2) {
    ReplyMemory(store_.program.data() + address, page);
    return;
  }
  if (p.size() != 2 + page) {
    Reply(kError);
    return;
  }
  // With stuck memory the write is skipped but still acknowledged, so only reading back reveals
  // it.
  if (!faults_.stuckMemory) std::copy(p.begin() + 2, p.end(), store_.program.begin() + static_cast<long>(address));
  store_.Save();
  Reply(kAck);
}

// The selected imager's 2 KB program memory (0x0e by payload length; 4 bytes, the chip identity,
// is answered before). Reads take 16 bytes from any address, writes whole 16-byte pages.
void UnitModel::HandleImagerMemory(const std::vector<uint8_t>& p) {
  constexpr size_t kPage = 16;
  const size_t n = p.size();
  // One byte selects an imager by index 0 or 1 and starts a session; an empty payload ends it.
  // Reads and writes in between act on the selected imager and fail without one.
  if (n == 1) {
    if (p[0] > 1 || !HasImager(p[0])) {
      Reply(kError);
      return;
    }
    selectedImager_ = p[0];
    imagerWritten_ = false;
    Reply(kAck);
    return;
  }
  if (n == 0) {
    // The stamp is read at the end of the session, when the pages of a new image are in place, and
    // only if the page at address 0 was written.
    if (selectedImager_ >= 0 && imagerWritten_) TakeImagerStamp(selectedImager_);
    selectedImager_ = -1;
    imagerWritten_ = false;
    Reply(kAck);
    return;
  }
  if (selectedImager_ < 0) {
    Reply(kError);
    return;
  }
  std::vector<uint8_t>& memory = store_.imagerProgram[selectedImager_];
  if (n == 3) {
    const uint8_t* expected = vk::link::ImagerProgrammingSequence(config_.imagerType[selectedImager_]);
    // The three bytes must equal the sequence belonging to the configured imager type. The result
    // is only reported; later writes do not depend on it.
    Reply(std::equal(p.begin(), p.end(), expected) ? kAck : kError);
    return;
  }
  // Two bytes are an address to read from, 18 are an address and a page to write. Only writes need
  // the address to be a multiple of 16.
  const size_t address = n >= 2 ? vk::ReadLe16(p.data()) : 0;
  if ((n != 2 && n != 2 + kPage) || address + kPage > memory.size() || (n != 2 && address % kPage != 0)) {
    Reply(kError);
    return;
  }
  if (n == 2) {
    ReplyMemory(memory.data() + address, kPage);
    return;
  }
  if (!faults_.stuckMemory) std::copy(p.begin() + 2, p.end(), memory.begin() + static_cast<long>(address));
  // A new firmware starts at 0; a calibration block written behind the firmware leaves it be.
  if (address == 0) imagerWritten_ = true;
  store_.Save();
  Reply(kAck);
}

void UnitModel::HandleFlash(const std::vector<uint8_t>& p) {
  const UnitConfig& c = config_;
  // An empty payload asks for the geometry. The short form sends just the high bytes of the two
  // addresses and the capacity, 4 bytes in all; the long form has 7.
  if (p.empty()) {
    std::vector<uint8_t> g;
    if (c.flashShortGeometry) {
      g = {static_cast<uint8_t>(c.flashHeaderPage >> 8), static_cast<uint8_t>(c.flashDataStart >> 8),
           static_cast<uint8_t>(c.flashCapacity >> 8), c.flashPageSize};
    } else {
      Put16(g, c.flashHeaderPage);
      Put16(g, c.flashDataStart);
      Put16(g, c.flashCapacity);
      g.push_back(c.flashPageSize);
    }
    Reply(0x60, g);
    return;
  }
  size_t at = 0;
  if (p.size() < 2 || !FlashAddress(vk::ReadLe16(p.data()), &at)) {
    Reply(kError);
    return;
  }
  if (p.size() == 2) {
    Reply(0x66, std::vector<uint8_t>(store_.flash.begin() + static_cast<long>(at),
                                     store_.flash.begin() + static_cast<long>(at + c.flashPageSize)));
    return;
  }
  if (p.size() != 2u + c.flashPageSize) {
    Reply(kError);
    return;
  }
  if (!faults_.stuckMemory) std::copy(p.begin() + 2, p.end(), store_.flash.begin() + static_cast<long>(at));
  store_.Save();
  Reply(kAck);
}

void UnitModel::Handle(uint8_t rawType, const std::vector<uint8_t>& p) {
  // Drops the older half once the limit is reached, so the costly erase at the front happens once
  // per 10000 commands.
  if (received_.size() >= kReceivedKept) received_.erase(received_.begin(), received_.begin() + kReceivedKept / 2);
  // Logged before any fault is looked at and with the top bit kept, so commands that get no answer
  // appear too.
  received_.push_back(ReceivedCommand{rawType, p});
  const uint8_t type = rawType & 0x7f;
  if (faults_.silent) return;
  // The command that triggers the disconnection gets no answer, and the fault disarms itself.
  if (faults_.disconnectOnType == type) {
    faults_.disconnectOnType = -1;
    faults_.disconnected = true;
    return;
  }
  if (bootloader_) {
    HandleBootloader(rawType, p);
    return;
  }
  // With a count of 2, the next two commands of this type are refused and the third is carried
  // out. The test precedes the power check, so the injected error wins over the no-power answer.
  if (faults_.errorType == type && faults_.errorCount > 0) {
    if (--faults_.errorCount == 0) faults_.errorType = -1;
    Reply(kError);
    return;
  }
  if (NeedsPower(type) && !config_.externalPower) {
    Reply(kNoPower);
    return;
  }
  const size_t n = p.size();
  // A case that breaks out ends in the error reply at the bottom; one that has answered returns.
  switch (type) {
    case 0x00:
      HandleFlash(p);
      return;
    case 0x01:
      if (n != 8) break;
      for (int h = 0; h < 2; ++h) {
        uint32_t w = vk::ReadLe32(p.data() + 4 * h);
        // Bit 31 of a servo word is the laser.
        if (w & 0x7FFFFFFF) {
          servo_[h] = w & 0x7FFFFFFF;
          laser_[h] = (w & 0x80000000u) != 0;
        }
      }
      Reply(kAck);
      return;
    case 0x02: {
      if (n < 2) break;
      size_t counts[2] = {p[0], p[1]};
      // The length must fit both counts: 3 and 2 frames need 2 + 20 bytes. The limit of 62 frames
      // gives a payload of 250, which stays within one packet.
      if (counts[0] + counts[1] > 62 || n != 2 + 4 * (counts[0] + counts[1])) break;
      const uint8_t* f = p.data() + 2;
      for (int h = 0; h < 2; ++h) {
        // Only batches that answer an open request are timed, with the number of frames still
        // queued before this batch is added.
        if (counts[h] > 0 && requested_[h] && batchTimings_.size() < 100000) {
          const uint64_t now = clock_.NowMicros();
          batchTimings_.push_back(
              {now > requestedAt_[h] ? now - requestedAt_[h] : 0, static_cast<uint32_t>(frames_[h].size())});
        }
        // Frames beyond the capacity are dropped, yet the pointer moves past them so that the
        // second head's words are still found.
        for (size_t i = 0; i < counts[h]; ++i, f += 4)
          if (frames_[h].size() < kFrameCapacity) frames_[h].push_back(vk::ReadLe32(f));
        if (counts[h] > 0) requested_[h] = false;
      }
      Reply(kAck);
      return;
    }
    case 0x03:
    case 0x13:
      if (n != 0) break;
      Reply(kAck);
      return;
    case 0x04: {
      if (n != 0) break;
      std::vector<uint8_t> s(config_.statusLength, 0);
      s[1] = statusFlags();
      s[2] = static_cast<uint8_t>(tick_);
      s[3] = static_cast<uint8_t>(tick_ >> 8);
      s[8] = config_.firmware;
      s[9] = config_.secondVersion;
      // The imager types are sent only if the answer is long enough. Types 3 and 1 give 0x12: 3 is
      // limited to 2 in the low nibble, 1 sits in the high one.
      if (s.size() > 10) {
        // The status nibbles know types 1 and 2; newer sensors say 2 and tell the rest later.
        uint8_t t1 = std::min<uint8_t>(config_.imagerType[0], 2), t2 = std::min<uint8_t>(config_.imagerType[1], 2);
        s[10] = static_cast<uint8_t>(t1 | (t2 << 4));
      }
      Reply(0x44, s);
      return;
    }
    case 0x05:
      if (n != 1) break;
      // A stopped head forgets its frames and its unanswered request, and its bits of the motion
      // byte (spots, frame requests, end of frames) go off as the engine's copy does: it neither
      // asks for frames again nor reports until a motion-control command switches them on.
      for (int h = 0; h < 2; ++h) {
        // Bits 0 and 2 stop head 1, bits 1 and 3 head 2. Stopping head 1 with a motion byte of
        // 0x3F leaves 0x2A.
        if (!(p[0] & (0x05 << h))) continue;
        frames_[h].clear();
        playing_[h] = requested_[h] = false;
        motionControl_ = static_cast<uint8_t>(motionControl_ & ~(0x15 << h));
      }
      Reply(kAck);
      return;
    case 0x06:
      // The request is checked and acknowledged but changes nothing in the model.
      if (n != 3 || p[0] > 1 || !HasImager(p[0])) break;
      Reply(kAck);
      return;
    case 0x07: {
      if (n != 2) break;
      // Byte 0 tells which heads answered. Their fields lie 8 bytes apart, at 2 to 6 and 10 to 14;
      // a head that was not asked for or has no imager stays zero.
      std::vector<uint8_t> info(17, 0);
      for (int h = 0; h < 2; ++h) {
        if (!(p[0] & (1 << h)) || !HasImager(h)) continue;
        info[0] = static_cast<uint8_t>(info[0] | (1 << h));
        uint8_t* r = info.data() + 8 * h;
        r[2] = config_.imagerType[h];
        r[3] = kMarker;
        r[4] = static_cast<uint8_t>(config_.imagerCalibration[h]);
        r[5] = static_cast<uint8_t>(config_.imagerCalibration[h] >> 8);
        r[6] = config_.imagerFirmware[h];
      }
      Reply(0x77, info);
      return;
    }
    case 0x08: {
      if (n != 2) break;
      uint16_t offset = vk::ReadLe16(p.data());
      if (offset % 128 != 0 || offset >= UnitStore::kEepromSize) break;
      Reply(0x88, std::vector<uint8_t>(store_.eeprom + offset, store_.eeprom + offset + 128));
      return;
    }
    case 0x09: {
      if (n != 3) break;
      uint16_t offset = vk::ReadLe16(p.data());
      if (offset >= UnitStore::kEepromSize) break;
      if (!faults_.stuckMemory) store_.eeprom[offset] = p[2];
      // Writing the last byte marks the contents complete; a write anywhere else marks them
      // incomplete. A series of writes therefore has to end with the last byte, or the status
      // keeps showing bit 0x08.
      eepromValid_ = offset == UnitStore::kEepromSize - 1;
      store_.Save();
      Reply(kAck);
      return;
    }
    case 0x0a:
      if (n != 2) break;
      // Replaces the whole motion byte, so bits that should stay on must be sent again. The second
      // payload byte is required but not used.
      motionControl_ = p[0];
      Reply(kAck);
      return;
    case 0x0b:
      if (n != 1) break;
      // Zero leaves the threshold unchanged, which allows the level to be read without setting
      // anything.
      if (p[0] != 0) threshold_ = p[0];
      Reply(0xbb, {config_.acousticLevel});
      return;
    case 0x0c:
      if (n != 0) break;
      // The counter stays at 0 until Tick plays a frame, so flight time starts with the first
      // frame and not with this command.
      tick_ = 0;
      clockHeld_ = true;
      Reply(kAck);
      return;
    case 0x0d:
      if (n != 1) break;
      unitMode_ = p[0];
      // Bits 2 and 3 select the heads, bits 0 and 1 give the laser state: 0x05 turns head 1's
      // laser on, 0x04 turns it off, and 0x01 alone changes neither.
      for (int h = 0; h < 2; ++h)
        if (p[0] & (0x04 << h)) laser_[h] = (p[0] & (0x01 << h)) != 0;
      Reply(kAck);
      return;
    case 0x0e:
      // The chip identity needs no selected imager; the low 24 bits are sent, low byte first.
      if (n == 4) {
        if (p[0] > 1 || !HasImager(p[0])) break;
        uint32_t id = config_.chipId[p[0]];
        Reply(0xe0, {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id >> 16)});
        return;
      }
      HandleImagerMemory(p);
      return;
    case 0x10: {
      // This command and the next count heads from 1, unlike the index from 0 in types 0x06 and
      // 0x0e.
      if (n != 1 || (p[0] != 1 && p[0] != 2) || !HasImager(p[0] - 1)) break;
      const uint8_t* e = store_.imagerEeprom[p[0] - 1];
      Reply(0x99, std::vector<uint8_t>(e, e + UnitStore::kImagerEepromSize));
      return;
    }
    case 0x11: {
      if (n < 3 || (p[0] != 1 && p[0] != 2) || !HasImager(p[0] - 1)) break;
      size_t address = p[1], count = n - 2;
      if (address + count > UnitStore::kImagerEepromSize) break;
      if (!faults_.stuckMemory) std::copy(p.begin() + 2, p.end(), store_.imagerEeprom[p[0] - 1] + address);
      // As with the unit's EEPROM, only a write that reaches the last byte makes the contents
      // valid.
      imagerValid_[p[0] - 1] = address + count == UnitStore::kImagerEepromSize;
      store_.Save();
      Reply(kAck);
      return;
    }
    case 0x12: {
      if (n != 0) break;
      std::vector<uint8_t> v;
      Put16(v, config_.level);
      Reply(0x22, v);
      return;
    }
    case 0x15: {
      // The flight clock's tick now and the time into it in units of 18 ms / 105.47 (0.17066667
      // ms), from firmware 44 on.
      if (n != 0 || config_.firmware < 44) break;
      uint32_t tick = tick_;
      uint32_t intoMicros = 0;
      if (!clockHeld_ && nextTick_ != 0) {
        const uint32_t now = clock_.NowMs();
        // Measures from the start of the current tick. With 10 ms left of 18 this is 8 ms, or 8000
        // microseconds, which the scaling by 3/512 below turns into 46. If the next tick is
        // already 20 ms overdue, 38 ms become two more ticks and 2 ms.
        uint32_t into = now - (nextTick_ - kTickMs);
        if (static_cast<int32_t>(into) < 0) into = 0;
        // Ticks due that Advance has not played yet.
        tick += into / kTickMs;
        into %= kTickMs;
        intoMicros = into * 1000 + static_cast<uint32_t>(clock_.NowMicros() % 1000);
      }
      std::vector<uint8_t> v;
      Put16(v, static_cast<uint16_t>(tick));
      v.push_back(static_cast<uint8_t>(std::min<uint32_t>(intoMicros * 3 / 512, 105)));
      Reply(0x40, v);
      return;
    }
    default:
      break;
  }
  Reply(kError);
}

}  // namespace simunit
