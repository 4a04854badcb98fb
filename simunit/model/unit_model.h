// The simulator unit's side of the packet protocol: it frames the commands it receives, answers
// them as the unit's firmware does (or its boot loader), keeps its memories in a UnitStore, runs
// its 18 ms tick (tick counter, frames played, frame requests, end-of-frames and spot reports in
// the 24-byte status packet) and lets a test place spots and inject faults.
//
// The tick counter is the flight clock: 0x0c sets it to 0 and holds it there until the unit
// plays its first frame, so that the frame played at tick n is the flight's frame n.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "clock.h"
#include "unit_store.h"

namespace simunit {

struct UnitConfig {
  uint8_t firmware = 45;       // 40 and above: the newer protocol
  uint8_t secondVersion = 45;  // above 30: flash file functions
  uint8_t bootloaderVersion = 45;
  bool bootloaderShortId = false;  // the two-byte identification
  bool externalPower = true;
  uint8_t statusLength = 11;       // 10, 11, 12 or 120
  uint8_t statusBits = 0;          // status byte 1 bits forced on
  uint8_t imagerType[2] = {2, 3};  // 0: no imager on that head
  uint8_t imagerFirmware[2] = {45, 45};
  uint16_t imagerCalibration[2] = {1000, 1200};
  uint32_t chipId[2] = {0xA911E, 0xA911E};
  uint8_t flashPageSize = 64;
  uint16_t flashHeaderPage = 0x3000;
  uint16_t flashDataStart = 0x3100;
  uint16_t flashCapacity = 4096;
  bool flashShortGeometry = false;  // the four-byte geometry reply
  uint8_t acousticLevel = 72;
  uint16_t level = 0x3000;
  uint8_t programPageSize = 128;  // the boot loader's page (its identification's second byte)
};

struct Faults {
  bool silent = false;        // nothing is answered
  int dropReplyByte = -1;     // the next reply loses this byte
  int replyLength = -1;       // the next reply's length byte becomes this
  int truncateReply = -1;     // the next reply stops after this many bytes
  int errorType = -1;         // commands of this type are answered 0xff ...
  int errorCount = 0;         // ... this many times
  int disconnectOnType = -1;  // a command of this type unplugs the unit
  bool stuckMemory = false;   // memory writes are acknowledged but not kept
  bool disconnected = false;
  int corruptReadBack = 0;       // this many program-memory reads come back with a byte changed
  bool noFirmwareAfter = false;  // an imager programmed from now on reports no firmware
};

// A command as the unit received it.
struct ReceivedCommand {
  uint8_t type;  // as sent, bit 7 included
  std::vector<uint8_t> payload;
};

class UnitModel {
 public:
  static constexpr uint32_t kTickMs = 18;
  static constexpr size_t kFrameCapacity = 128;

  UnitModel(UnitClock& clock, UnitStore& store);

  UnitConfig& config() { return config_; }
  Faults& faults() { return faults_; }
  UnitStore& store() { return store_; }

  // Bytes from the host.
  void Receive(const uint8_t* data, size_t count);
  // Runs the ticks due by now.
  void Advance();
  // Milliseconds until the next tick is due (0: due now, or the tick clock not started yet; a
  // tick's length while the unit cannot tick).
  uint32_t MsUntilTick() const;
  size_t Pending() const { return output_.size(); }
  size_t Take(uint8_t* buffer, size_t count);
  void DiscardOutput() { output_.clear(); }
  void DiscardInput() {
    inLength_ = 0;
    in_.clear();
  }
  // The reset line: while held nothing is heard; at release the unit starts in its boot loader
  // when the boot line is held, else in its firmware.
  void SetResetLine(bool held, bool bootLine);
  // Powers the unit up afresh (a new plug-in). The versions (and an imager's type and
  // calibration word) follow the stamp of a program image written into its memory.
  void PowerUp();
  // Back to a unit as delivered: default settings, no faults, memories marked valid.
  void Reset();

  // Test hooks.
  // A spot report at the next tick, or once the flight clock has reached a tick.
  void PlaceSpot(int head, const uint8_t report[8], int32_t atTick = -1);
  void HearCall();
  // While held, the end of a head's flight (its frames played out) is not reported; it is at the
  // next tick once let go.
  void HoldFlightEnd(int head, bool hold);
  void SetExternalPower(bool on);
  void Inject(const uint8_t* data, size_t count);

  // What the unit saw and holds.
  const std::vector<ReceivedCommand>& received() const { return received_; }
  void ClearReceived() { received_.clear(); }
  bool bootloader() const { return bootloader_; }
  uint8_t motionControl() const { return motionControl_; }
  uint16_t tick() const { return tick_; }
  uint32_t servo(int head) const { return servo_[head]; }
  bool laser(int head) const { return laser_[head]; }
  uint8_t unitMode() const { return unitMode_; }
  uint8_t threshold() const { return threshold_; }
  size_t framesQueued(int head) const { return frames_[head].size(); }
  uint32_t framesPlayed(int head) const { return played_[head]; }
  uint8_t statusFlags() const;
  // How late frame batches came: for each batch that answered a frame request, the time from
  // the tick that asked to the batch's arrival (microseconds), and the frames still queued then.
  struct BatchTiming {
    uint64_t lateness;
    uint32_t queued;
  };
  const std::vector<BatchTiming>& batchTimings() const { return batchTimings_; }
  void ClearBatchTimings() { batchTimings_.clear(); }

 private:
  void Handle(uint8_t rawType, const std::vector<uint8_t>& payload);
  void HandleBootloader(uint8_t rawType, const std::vector<uint8_t>& payload);
  void HandleFlash(const std::vector<uint8_t>& payload);
  void HandleProgramMemory(const std::vector<uint8_t>& payload);
  void HandleImagerMemory(const std::vector<uint8_t>& payload);
  void ReplyMemory(const uint8_t* bytes, size_t count);
  void TakeControllerStamp();
  void TakeImagerStamp(int head);
  void Reply(uint8_t type, const std::vector<uint8_t>& payload = {});
  void Tick();
  bool FlashAddress(uint32_t address, size_t* offset) const;
  bool FlashCorrupt() const;
  bool HasImager(int head) const { return config_.imagerType[head] != 0; }

  UnitClock& clock_;
  UnitStore& store_;
  UnitConfig config_;
  Faults faults_;

  std::vector<uint8_t> in_;
  uint32_t inLength_ = 0;
  std::deque<uint8_t> output_;
  std::vector<ReceivedCommand> received_;

  bool bootloader_ = false;
  bool resetHeld_ = false;
  uint32_t nextTick_ = 0;
  uint16_t tick_ = 0;
  uint8_t motionControl_ = 0;
  uint8_t unitMode_ = 0;
  uint8_t threshold_ = 60;
  uint32_t servo_[2] = {0, 0};
  bool laser_[2] = {false, false};
  std::deque<uint32_t> frames_[2];
  uint32_t played_[2] = {0, 0};
  bool requested_[2] = {false, false};
  bool playing_[2] = {false, false};
  bool endHeld_[2] = {false, false};
  bool eepromValid_ = true;
  bool imagerValid_[2] = {true, true};
  bool spotPending_[2] = {false, false};
  int32_t spotAt_[2] = {-1, -1};
  bool clockHeld_ = false;
  uint64_t requestedAt_[2] = {0, 0};
  uint64_t tickTime_ = 0;  // when the tick now running was due
  std::vector<BatchTiming> batchTimings_;
  uint8_t spot_[2][8] = {};
  bool callPending_ = false;
  bool powerPending_ = false;
  int selectedImager_ = -1;     // the imager whose memory 0x0e reads and writes
  bool imagerWritten_ = false;  // its program's first page written since the selection
};

}  // namespace simunit
