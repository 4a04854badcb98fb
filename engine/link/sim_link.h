// The simulator link: one per process. It opens the unit over the D2XX driver or the CP210x
// bridge's serial port, runs the packet reader thread and the motion thread, sends every command
// through SendCommand and hands every packet from the unit to DispatchPacket. The Parts of the
// link (unit memory, imagers, unit settings, and the motion side installed through MotionHooks)
// work on this one state.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "backup.h"
#include "catalogue.h"
#include "engine_state.h"
#include "head_motion.h"
#include "signals.h"
#include "transport.h"
#include "vkgraph.h"

namespace vk::link {

// Open flags of VKSimOpen.
enum : uint16_t {
  kOpenReset = 0x001,
  kOpenBootloader = 0x002,
  kOpenFallbackById = 0x004,
  kOpenFirstDevice = 0x008,
  kOpenResetCommand = 0x020,
  kOpenNoHeadMovement = 0x040,
  kOpenUserValue = 0x080,
  kOpenComPortFirst = 0x100,
  kOpenKeepUserValue = 0x8000,
};

// Status byte 1.
enum : uint8_t {
  kStatusExternalPower = 0x04,
  kStatusEepromInvalid = 0x08,
  kStatusFlashCorrupt = 0x10,
  kStatusImager1Invalid = 0x40,
  kStatusImager2Invalid = 0x80,
  kStatusAnyEepromInvalid = 0xc8,
};

// Memory-access rights.
enum : uint8_t {
  kRightFullEeprom = 0x01,
  kRightReadInvalid = 0x02,
  kRightWriteInvalid = 0x04,
  kRightFlash = 0x08,
  kRightsAll = 0x0f,
};

// Unit flags of the open record beyond the status bits.
enum : uint16_t {
  kUnitOnlyHead2Imager = 0x40,
  kUnitBootloader = 0x8000,
};

constexpr const char* kSimulatorDescription = "Velkora Simulator";
constexpr uint32_t kOpenOutputBytes = 532;
constexpr uint8_t kFirstNewerFirmware = 40;
constexpr uint8_t kOldestFirmware = 26;
constexpr uint16_t kDefaultThreshold = 60;

// Waits and ages of the link; tests of the core shorten them.
struct LinkTimings {
  uint32_t commandTimeout = 5000;
  uint32_t packetSlack = 100;
  uint32_t closeCommandAge = 300000;
  uint32_t resetPulse = 50;
  uint32_t resetSettle = 250;
  uint32_t unloadPause = 100;
};

// What the imager side keeps per head.
struct ImagerHead {
  uint16_t present = 0;
  uint8_t type = 0;
  uint8_t firmware = 0;
  uint16_t calibration = 0;
  uint16_t state = 0;  // bit 0 settings applied, bit 1 reset or reprogrammed since
  ImagerSettings defaults{};
  ImagerSettings applied{};
  uint8_t eepromByte8 = 0;
};

class SimLink;

// The motion side (frames, flights, spot reports) plugs in here; without it the motion thread
// only arms the acoustic release.
class MotionHooks {
 public:
  virtual ~MotionHooks() = default;
  // Called at every open before anything is sent: the side's per-open bookkeeping.
  virtual void ResetForOpen(SimLink&) {}
  // One wake of the motion thread other than the arm timer and the stop request.
  virtual void OnMotionSignal(SimLink&, Signal) {}
  // The unit's 24-byte status packet, on the reader thread.
  virtual void OnReport(SimLink&, const uint8_t* /*payload*/) {}
  // An acknowledgement arrived while a frames command was outstanding, on the reader thread.
  virtual void OnFramesAcknowledged(SimLink&) {}
  // The clay's whistle stops when it sounds for this head (-1: whichever head).
  virtual void StopEffectSound(SimLink&, int /*head*/) {}
};

class SimLink {
 public:
  explicit SimLink(LinkPlatform* platform = nullptr) : platform_(platform) {}
  ~SimLink();
  SimLink(const SimLink&) = delete;
  SimLink& operator=(const SimLink&) = delete;

  void SetPlatform(LinkPlatform* platform) { platform_ = platform; }
  LinkPlatform& platform() { return *platform_; }
  void SetHooks(MotionHooks* hooks) { hooks_ = hooks; }
  MotionHooks* hooks() { return hooks_; }

  uint16_t Open(engine::EngineState& engine, uint16_t flags, SimOpenRecord* record, SimEventCallback callback);
  uint16_t Close();
  uint16_t GetOpenData(SimOpenRecord* record) const;
  // Opens the unit again with the event callback and user value in force (the firmware, backup
  // and calibration operations reopen it in the mode they need); the open record stays internal.
  uint16_t Reopen(uint16_t flags);
  SimEventCallback eventCallback() const { return callback_; }
  // The random bytes of backup files, seeded at the first use from the platform's counter.
  RandomBytes& Random();
  const SimOpenRecord& openData() const { return openData_; }
  // Closes the link and lets go of the driver library (engine shut-down).
  void Shutdown();

  // Sends one command and waits for its reply; rewrites the type byte for the protocol. With
  // slots, the reply slots as they stood when the reply came.
  uint16_t SendCommand(Command& command, ReplySlots* slots = nullptr);
  uint16_t SendCommand(uint8_t* packet, uint32_t length, uint8_t expected, ReplySlots* slots = nullptr);
  // Raises an event with the callback lock held; 0 without a callback.
  uint16_t RaiseEvent(int32_t event, int32_t value, void* data = nullptr);
  // Every packet from the unit, on the reader thread.
  void DispatchPacket(uint8_t type, const uint8_t* payload, uint32_t length);

  // 53 when closed, 67 in bootloader mode, else 0.
  uint16_t CheckOpen() const;
  // CheckOpen's answers, then 54 when the unit's external power is off, else 0.
  uint16_t CheckPowered() const;
  // The unit checks of the play, settings and static-target exports (53, 67, 54, 55, 142).
  uint16_t CheckUnit(bool eepromFirst = false) const;
  // The head index for a caller's head number (1 or 2); -1 when it is not a head.
  int HeadIndex(uint16_t number) const;

  // The kept status byte 1 (written by every status reply, marked by memory writes).
  uint8_t StatusFlags();
  void MarkStatus(uint8_t bits, bool set);
  ReplySlots SlotsCopy();

  uint16_t SendMotionControl(uint8_t flags, uint8_t switchedOn);
  uint16_t ArmTrigger();

  bool isOpen() const { return open_; }
  bool bootloader() const { return bootloader_; }
  bool normalOpen() const { return normalOpen_; }
  bool newerProtocol() const { return newerProtocol_; }
  bool externalPower() const { return externalPower_; }
  void SetExternalPower(bool on) { externalPower_ = on; }
  bool stopping() const { return stop_; }
  engine::EngineState& engine() { return *engine_; }
  SignalHub& signals() { return *hub_; }
  LinkTimings& timings() { return timings_; }
  uint32_t openTime() const { return openTime_; }
  FtHandle deviceHandle() const { return transport_ ? transport_->DeviceHandle() : nullptr; }
  D2xxDriver* driver() { return driver_; }
  // Pointer to the engine's 540-byte block of zeros handed with events that carry no data.
  static uint8_t* ZeroBlock();

  // Locks, outermost first: motion, flight (the engine's), head action, callback; the port and
  // command locks are taken alone. All are re-entrant.
  std::recursive_mutex portLock, commandLock, callbackLock, motionLock, headActionLock, shotLock;

  // State shared by the Parts of the link.
  std::atomic<uint8_t> motionControlFlags{0};
  std::atomic<bool> framesOutstanding{false};
  std::atomic<bool> wakeMotion{false};
  std::atomic<bool> closeCommandRequest{false};
  std::atomic<uint32_t> backlashPolarity{0};
  uint8_t rights = 0;
  HeadMotion heads[2];
  ImagerHead imagers[2];
  uint16_t imagerCount = 0;
  bool onlyHead2Imager = false;
  uint32_t imagerStamp = 0;  // time of the last imager selection, when imagerStampSet
  bool imagerStampSet = false;
  uint16_t threshold = kDefaultThreshold;
  uint16_t acousticBase = 0;  // calibrated acoustic base level; 0 unknown
  bool releaseArmed = false;
  bool noHeadMovement = false;
  uint8_t typesLastRead[4] = {};  // servo types as last read from the unit
  uint32_t progressStep = 0;      // current progress step of memory transfers
  // The servo tables come from a calibration (VKSetSimulator's calibration set-up, or the unit's
  // blocks or a servo calibration file read): only such tables go into the unit.
  bool calibrationDefined = false;
  // The command that reads program memory: 0x0e for the imager selected for programming, 0x0f
  // for the controller's boot loader.
  uint8_t memoryCommand = kCmdImagerSelect;
  FlashGeometry flash;
  bool eepromCopyActive = false;  // an open's copy answers EEPROM block reads
  uint8_t eepromCopy[512] = {};

 private:
  uint16_t OpenSteps(uint16_t flags, SimOpenRecord* record, SimEventCallback callback);
  uint16_t OpenD2xx(uint16_t flags, SimOpenRecord* record);
  uint16_t ReadDeviceNames(FtHandle handle, SimOpenRecord* record);
  uint16_t StartThreads();
  uint16_t IdentifyBootloader(SimOpenRecord* record);
  uint16_t IdentifyUnit(uint16_t flags, SimOpenRecord* record);
  uint16_t CloseSequence();
  void StopThreads();
  void ReaderLoop(uint32_t generation);
  void MotionLoop(uint32_t generation);
  void UpdateEngineStatus();

  LinkPlatform* platform_;
  MotionHooks* hooks_ = nullptr;
  engine::EngineState* engine_ = nullptr;
  D2xxDriver* driver_ = nullptr;
  std::unique_ptr<LinkTransport> transport_;
  // On the heap so that the end of the process can leave it alone (see ~SimLink).
  std::unique_ptr<SignalHub> hub_ = std::make_unique<SignalHub>();
  LinkTimings timings_;
  std::thread reader_, motion_;
  // A thread that closed the link from its own callback cannot join itself: the next stop joins
  // it, so no tail of it runs beside the open that follows.
  std::thread retired_;
  std::atomic<bool> stop_{false};
  std::atomic<uint32_t> generation_{0};  // of the threads now started
  // The thread that reads the unit's answers now (set by that thread while it runs): a command
  // asked on it, from an event callback, could never be answered.
  std::atomic<std::thread::id> readerId_{};

  std::atomic<bool> open_{false};
  bool bootloader_ = false;
  bool normalOpen_ = false;
  std::optional<RandomBytes> random_;
  // Written by the open and by status replies, read by every thread's commands.
  std::atomic<bool> newerProtocol_{false};
  bool previousOpenNewer_ = false;
  std::atomic<bool> externalPower_{false};
  uint32_t openTime_ = 0;
  uint16_t openFlags_ = 0;

  SimEventCallback callback_ = nullptr;
  bool userValueFlag_ = false;
  uint32_t userValue_ = 0;

  SimOpenRecord openData_{};
  bool openDataValid_ = false;

  std::mutex slotsMutex_;
  ReplySlots slots_;
  uint8_t lastReply_ = 0;
};

// The process's link, with the platform of the library (Windows) or of the test that set it.
SimLink& TheLink();

}  // namespace vk::link
