#include "sim_link.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "common/library_thread.h"
#include "heads.h"
#include "imagers.h"
#include "setup.h"
#include "unit_memory.h"
#include "usb_eeprom.h"

namespace vk::link {

namespace {

// Copies a name into a record field: NUL-terminated, then spaces to the field's end.
void PadName(char* field, size_t size, const char* text) {
  const size_t length = strnlen(text, size - 1);
  std::memcpy(field, text, length);
  field[length] = 0;
  std::memset(field + length + 1, ' ', size - length - 1);
}

}  // namespace

uint8_t* SimLink::ZeroBlock() {
  static uint8_t zeros[540];
  std::memset(zeros, 0, sizeof zeros);  // a callback may have written into it
  return zeros;
}

SimLink::~SimLink() {
  if (engine_ != nullptr && engine_->processEnding) {
    // Close let everything go already. The system stopped the threads where they stood,
    // perhaps inside a wait on the hub's condition variable: destroying that would wait for good.
    (void)hub_.release();  // NOLINT(bugprone-unused-return-value): left to the process's end on purpose
    return;
  }
  // A link still open when the process's state goes away: stop the threads so nothing runs on.
  StopThreads();
}

uint16_t SimLink::CheckOpen() const {
  if (!open_) return kSimulatorIsNotOpen;
  if (bootloader_) return kSimulatorIsInBootloaderMode;
  return 0;
}

uint16_t SimLink::CheckPowered() const {
  if (uint16_t e = CheckOpen()) return e;
  if (!externalPower_) return kSimulatorExternalPowerIsSwitchedOff;
  return 0;
}

uint16_t SimLink::CheckUnit(bool eepromFirst) const {
  if (uint16_t e = CheckPowered()) return e;
  bool corrupt = (const_cast<SimLink*>(this)->StatusFlags() & kStatusAnyEepromInvalid) != 0;
  if (eepromFirst && corrupt) return kEEPROMOrImagerEEPROMIsCorrupt;
  if (imagerCount == 0) return kSimulatorHasNoHeads;
  if (corrupt) return kEEPROMOrImagerEEPROMIsCorrupt;
  return 0;
}

int SimLink::HeadIndex(uint16_t number) const {
  if (imagerCount == 1) return onlyHead2Imager ? 1 : 0;
  if (number != 1 && number != 2) return -1;
  int index = number - 1;
  if (engine_ != nullptr && engine_->env.room.headsSwapped != 0) index = 1 - index;
  return index;
}

uint8_t SimLink::StatusFlags() {
  std::lock_guard<std::mutex> lock(slotsMutex_);
  return slots_.status[1];
}

void SimLink::MarkStatus(uint8_t bits, bool set) {
  std::lock_guard<std::mutex> lock(slotsMutex_);
  if (set)
    slots_.status[1] = static_cast<uint8_t>(slots_.status[1] | bits);
  else
    slots_.status[1] = static_cast<uint8_t>(slots_.status[1] & ~bits);
}

ReplySlots SimLink::SlotsCopy() {
  std::lock_guard<std::mutex> lock(slotsMutex_);
  return slots_;
}

uint16_t SimLink::GetOpenData(SimOpenRecord* record) const {
  if (!openDataValid_) return kSimulatorIsNotOpen;
  if (record != nullptr) *record = openData_;
  return 0;
}

// ---- events ----

uint16_t SimLink::RaiseEvent(int32_t event, int32_t value, void* data) {
  std::lock_guard<std::recursive_mutex> lock(callbackLock);
  SimEventCallback callback = callback_;
  if (callback == nullptr) return 0;
  if (data == nullptr) data = ZeroBlock();
  if (userValueFlag_) {
    // The caller asked for the fourth argument, so its function takes one. Through void (*)(), which
    // the compiler lets stand for any function.
    auto withUser = reinterpret_cast<SimEventCallbackWithUser>(reinterpret_cast<void (*)()>(callback));
    return withUser(event, value, data, static_cast<int32_t>(userValue_));
  }
  return callback(event, value, data);
}

// ---- commands ----

uint16_t SimLink::SendCommand(Command& command, ReplySlots* slots) {
  if (!command.packet.valid()) return kInternalError;
  return SendCommand(command.packet.data(), command.packet.length(), command.reply, slots);
}

uint16_t SimLink::SendCommand(uint8_t* packet, uint32_t length, uint8_t expected, ReplySlots* slots) {
  if (!open_) return kSimulatorIsNotOpen;
  // Asked from an event callback on the reader thread, the answer would wait for this very
  // thread: refused at once, before the unit is sent anything, not after the command's time-out.
  if (readerId_.load() == std::this_thread::get_id()) return kNoResponseFromSimulator;
  std::lock_guard<std::recursive_mutex> command(commandLock);
  if (!transport_) return kSimulatorIsNotOpen;
  hub_->Reset(Signal::kReplyReceived);
  uint8_t type = packet[1] & 0x7f;
  if (type == kCmdFrames) framesOutstanding = true;
  if (newerProtocol_) type |= kNewerProtocolBit;
  packet[1] = type;

  uint32_t written = 0, status;
  {
    std::lock_guard<std::recursive_mutex> port(portLock);
    status = transport_->Write(packet, length, &written);
  }
  if (status != kFtOk) {
    framesOutstanding = false;
    return MapDriverStatus(status);
  }
  if (written < length) {
    framesOutstanding = false;
    return kCantWriteToSimulator;
  }
  // While the library is being unloaded the reader thread may already be gone (a process that
  // ends stops its threads first): what is sent then goes out unanswered.
  if (engine_ != nullptr && engine_->detaching) {
    framesOutstanding = false;
    return 0;
  }
  int woke = hub_->Wait({Signal::kReplyReceived, Signal::kLinkStop}, timings_.commandTimeout);
  framesOutstanding = false;
  if (woke != static_cast<int>(Signal::kReplyReceived)) return kNoResponseFromSimulator;

  uint8_t last;
  {
    std::lock_guard<std::mutex> lock(slotsMutex_);
    last = lastReply_;
    if (slots != nullptr) *slots = slots_;
  }
  if (last == kReplyError) return kErrorResponseFromSimulator;
  if (last == kReplyNoPower) return kSimulatorExternalPowerIsSwitchedOff;
  if (last != expected) return kUnexpectedResponseFromSimulator;
  return 0;
}

uint16_t SimLink::SendMotionControl(uint8_t flags, uint8_t switchedOn) {
  motionControlFlags = flags;
  Command c = commands::MotionControl(flags, switchedOn);
  return SendCommand(c);
}

uint16_t SimLink::ArmTrigger() {
  uint8_t flags = static_cast<uint8_t>(motionControlFlags | kMotionAcousticArmed);
  uint16_t error = SendMotionControl(flags, kMotionAcousticArmed);
  RaiseEvent(12, 0);
  return error;
}

// ---- packets from the unit ----

void SimLink::DispatchPacket(uint8_t type, const uint8_t* payload, uint32_t length) {
  wakeMotion = false;
  switch (CheckReply(type, length)) {
    case ReplyCheck::kBadLength:
      RaiseEvent(0, kInvalidResponseFromSimulator);
      return;
    case ReplyCheck::kUnknownType:
      RaiseEvent(0, kUnexpectedResponseFromSimulator);
      return;
    case ReplyCheck::kAccepted:
      break;
  }
  if (type == kReplyReport) {
    if (hooks_ != nullptr) hooks_->OnReport(*this, payload);
  } else {
    if (type == kReplyAck && framesOutstanding && hooks_ != nullptr) hooks_->OnFramesAcknowledged(*this);
    {
      std::lock_guard<std::mutex> lock(slotsMutex_);
      StoreReply(slots_, type, payload, length);
      lastReply_ = type;
    }
    hub_->Set(Signal::kReplyReceived);
  }
  if (wakeMotion) hub_->Set(Signal::kSendFrames);
}

void SimLink::ReaderLoop(uint32_t generation) {
  // A callback may close (or close and open again) the link from this very thread: after each
  // one the loop checks that it still belongs to the link it was started for.
  auto ended = [&] { return stop_ || generation != generation_; };
  auto report = [&](uint16_t error) {
    RaiseEvent(0, error);
    return ended();
  };
  PacketCollector packet;
  uint32_t deadline = 0;
  bool queueFailing = false;
  bool overdue = false;  // the last wait for the rest of a packet ran out
  auto restartDeadline = [&] { deadline = platform_->Now() + packet.remaining() + timings_.packetSlack; };

  for (;;) {
    transport_->ResetDataSignal();
    uint32_t waiting = 0, status;
    {
      std::lock_guard<std::recursive_mutex> port(portLock);
      status = transport_->BytesWaiting(&waiting);
    }
    if (status != kFtOk) {
      // A port that keeps failing is reported once, not on every poll.
      if (!queueFailing && report(MapDriverStatus(status))) return;
      queueFailing = true;
      waiting = 0;
    } else {
      queueFailing = false;
    }
    // A packet is given up only when its time ran out and nothing more came: a reader that was
    // itself held up past the deadline still takes bytes that are waiting.
    if (overdue && waiting == 0 && packet.collecting()) {
      packet.Reset();
      if (report(kCommsErrorWithSimulator)) return;
    }
    overdue = false;

    while (waiting > 0) {
      uint32_t got = 0;
      if (!packet.collecting()) {
        uint8_t lengthByte = 0;
        {
          std::lock_guard<std::recursive_mutex> port(portLock);
          status = transport_->Read(&lengthByte, 1, &got);
        }
        if (status != kFtOk || got != 1) {
          if (report(status != kFtOk ? MapDriverStatus(status) : uint16_t{kCommsErrorWithSimulator})) return;
          break;
        }
        --waiting;
        if (!packet.Begin(lengthByte)) {
          if (report(kInvalidResponseFromSimulator)) return;
          continue;
        }
        restartDeadline();
        continue;
      }
      uint32_t want = std::min(waiting, packet.remaining());
      {
        std::lock_guard<std::recursive_mutex> port(portLock);
        status = transport_->Read(packet.Tail(), want, &got);
      }
      if (status != kFtOk || got < want) {
        packet.Reset();
        if (report(status != kFtOk ? MapDriverStatus(status) : uint16_t{kCommsErrorWithSimulator})) return;
        break;
      }
      packet.Commit(got);
      waiting -= got;
      restartDeadline();
      if (packet.complete()) {
        DispatchPacket(packet.type(), packet.payload(), packet.payloadLength());
        packet.Reset();
        if (ended()) return;
      }
    }

    uint32_t wait = kWaitForever;
    if (packet.collecting()) {
      uint32_t now = platform_->Now();
      wait = static_cast<int32_t>(deadline - now) > 0 ? deadline - now : 0;
    }
    WaitResult woke = transport_->WaitForData(wait);
    if (ended()) return;
    if (packet.collecting() && woke != WaitResult::kData) {
      if (woke == WaitResult::kWoken) {
        packet.Reset();
        if (report(kCommsErrorWithSimulator)) return;
      } else if (static_cast<int32_t>(platform_->Now() - deadline) >= 0) {
        overdue = true;
      }
    }
  }
}

void SimLink::MotionLoop(uint32_t generation) {
  platform_->RaiseThreadPriority();
  for (;;) {
    int woke = hub_->Wait(
        {Signal::kSendFrames, Signal::kComputeFrames, Signal::kLinkStop, Signal::kMoveTimer0, Signal::kMoveTimer1,
         Signal::kWatchdog0, Signal::kWatchdog1, Signal::kArmTimer, Signal::kSecondShotTimer},
        kWaitForever);
    if (stop_ || generation != generation_) return;
    if (woke == static_cast<int>(Signal::kArmTimer)) {
      std::lock_guard<std::recursive_mutex> lock(motionLock);
      ArmTrigger();
    } else if (hooks_ != nullptr && woke != kNoSignal) {
      hooks_->OnMotionSignal(*this, static_cast<Signal>(woke));
    }
  }
}

uint16_t SimLink::StartThreads() {
  stop_ = false;
  const uint32_t generation = ++generation_;
  try {
    reader_ = std::thread([this, generation, running = vk::LibraryThread()] { ReaderLoop(generation); });
    // Known as the reader from now on: a callback that opened the link again from the old
    // reader's thread asks its commands of this one.
    readerId_ = reader_.get_id();
    motion_ = std::thread([this, generation, running = vk::LibraryThread()] { MotionLoop(generation); });
  } catch (...) {
    return kInsufficientMemory;
  }
  return 0;
}

void SimLink::StopThreads() {
  stop_ = true;
  // No thread reads the answers any more (a callback closing the link from the reader's own
  // thread asks nothing of a closed link).
  readerId_ = std::thread::id();
  hub_->Set(Signal::kLinkStop);
  if (transport_) transport_->Wake();
  bool detaching = engine_ != nullptr && engine_->detaching;
  if (detaching && (reader_.joinable() || motion_.joinable() || retired_.joinable())) {
    // The loader lock is held: waiting for a thread would never end.
    platform_->Sleep(timings_.unloadPause);
    for (std::thread* t : {&retired_, &motion_, &reader_})
      if (t->joinable()) t->detach();
    return;
  }
  // A callback that closes the link runs on one of these threads: that one is kept to be joined
  // by the next stop from another thread. The one kept before is joined first.
  for (std::thread* t : {&retired_, &motion_, &reader_}) {
    if (!t->joinable()) continue;
    if (t->get_id() != std::this_thread::get_id())
      t->join();
    else if (t != &retired_)
      retired_ = std::move(*t);
  }
}

// ---- opening ----

uint16_t SimLink::ReadDeviceNames(FtHandle handle, SimOpenRecord* record) {
  uint32_t type = 0, id = 0;
  // The driver fills 16 and 64 bytes; the EEPROM's strings are 18 and 66.
  char serial[18] = {}, description[66] = {};
  if (uint32_t st = driver_->GetDeviceInfo(handle, &type, &id, serial, description)) return MapDriverStatus(st);
  serial[16] = description[64] = 0;
  if (std::strlen(serial) <= 2) {
    UsbEepromImage image;
    if (ReadUsbEeprom(*driver_, handle, &image) == kFtOk) {
      std::memcpy(description, image.description, sizeof description);
      std::memcpy(serial, image.serialNumber, sizeof serial);
    }
  }
  PadName(record->description, sizeof record->description, description);
  PadName(record->serialNumber, sizeof record->serialNumber, serial);
  record->vendorId = static_cast<uint16_t>(id >> 16);
  record->productId = static_cast<uint16_t>(id);
  return 0;
}

uint16_t SimLink::OpenD2xx(uint16_t flags, SimOpenRecord* record) {
  D2xxDriver& d = *driver_;
  FtHandle handle = nullptr;
  uint32_t st;
  if (flags & kOpenFirstDevice) {
    uint32_t count = 0;
    if ((st = d.CreateDeviceInfoList(&count)) != kFtOk) return MapDriverStatus(st);
    if (count > 1) return kMultipleFTDIDevicesConnected;
    st = d.Open(0, &handle);
  } else {
    st = d.OpenEx(kSimulatorDescription, kFtOpenByDescription, &handle);
    if ((flags & kOpenFallbackById) && (st == kFtDeviceNotFound || st == kFtDeviceNotOpened)) {
      uint32_t count = 0;
      if (d.CreateDeviceInfoList(&count) == kFtOk && count > 0) {
        std::vector<FtDeviceNode> nodes;
        try {
          nodes.resize(count);
        } catch (const std::bad_alloc&) {
          return kInsufficientMemory;
        }
        uint32_t listed = count;
        if (d.GetDeviceInfoList(nodes.data(), &listed) == kFtOk) {
          listed = std::min(listed, count);  // never trust a count beyond the list we gave
          const FtDeviceNode* chosen = nullptr;
          for (uint32_t i = 0; i < listed; ++i)
            if (nodes[i].id == kSimulatorDeviceId || nodes[i].id == kPlainBridgeDeviceId) chosen = &nodes[i];
          if (chosen != nullptr) {
            uintptr_t location = chosen->location;
            st = d.OpenEx(reinterpret_cast<void*>(location), kFtOpenByLocation, &handle);
          }
        }
      }
    }
  }
  if (st != kFtOk) return MapDriverStatus(st);

  auto signal = platform_->CreateDataSignal();
  if (!signal) {
    d.Close(handle);
    return kInsufficientMemory;
  }
  transport_ = std::make_unique<D2xxTransport>(d, handle, std::move(signal));

  if ((st = d.ResetDevice(handle)) != kFtOk) return MapDriverStatus(st);
  if (uint16_t e = ReadDeviceNames(handle, record)) return e;
  const uint32_t steps[] = {
      d.SetLatencyTimer(handle, 2),  d.SetFlowControl(handle, kFtFlowNone, 0, 0),
      d.SetBaudRate(handle, 125000), d.SetDataCharacteristics(handle, kFtBits8, kFtStopBits1, kFtParityNone),
      d.SetTimeouts(handle, 50, 50), d.Purge(handle, kFtPurgeRx),
  };
  for (uint32_t s : steps)
    if (s != kFtOk) return MapDriverStatus(s);
  return 0;
}

uint16_t SimLink::IdentifyBootloader(SimOpenRecord* record) {
  ReplySlots slots;
  Command c = commands::BootloaderIdentification();
  uint16_t error = SendCommand(c, &slots);
  if (error == kErrorResponseFromSimulator) {
    newerProtocol_ = false;
    c = commands::BootloaderIdentification();
    error = SendCommand(c, &slots);
  }
  if (error) return error;
  uint8_t first = static_cast<uint8_t>(slots.bootloaderId);
  record->secondVersion = first;
  record->unitFlags |= kUnitBootloader;
  newerProtocol_ = first >= kFirstNewerFirmware;
  return 0;
}

uint16_t SimLink::IdentifyUnit(uint16_t flags, SimOpenRecord* record) {
  if (!deviceHandle()) {
    uint32_t drained;
    {
      std::lock_guard<std::recursive_mutex> port(portLock);  // the reader polls the same port
      drained = static_cast<SerialTransport&>(*transport_).Drain(16);
    }
    if (drained > 0) platform_->Sleep(1);
  }
  platform_->Sleep(10);
  ReplySlots slots;
  Command status = commands::Status();
  if (uint16_t e = SendCommand(status, &slots)) return e;
  const UnitStatus s = slots.Status();
  externalPower_ = (s.flags & kStatusExternalPower) != 0;
  newerProtocol_ = s.firmware >= kFirstNewerFirmware;
  if (newerProtocol_ && !previousOpenNewer_) rights = 0;
  if (!newerProtocol_) rights |= kRightsAll;
  previousOpenNewer_ = newerProtocol_;
  record->firmwareVersion = s.firmware;
  record->secondVersion = s.secondVersion;
  if (s.firmware < kOldestFirmware) return kIncompatibleSimulatorFirmwareVersion;

  if (externalPower_) {
    if ((flags & kOpenReset) && (flags & kOpenResetCommand)) {
      Command ack = commands::ResetAcknowledge();
      if (uint16_t e = SendCommand(ack)) return e;
      flags &= static_cast<uint16_t>(~kOpenReset);
    }
    if (!(flags & (kOpenReset | kOpenNoHeadMovement))) {
      if (uint16_t e = CentreHeads(*this)) return e;
    }
  }
  if (uint16_t e = SendMotionControl(kMotionPowerReports, 0xff)) return e;

  uint16_t detectError = 0;
  if (externalPower_) {
    detectError = DetectImagers(*this, 3);
    record->imagerCount = imagerCount;
    if (imagers[0].present) record->imagerVersion[0] = imagers[0].firmware;
    if (imagers[1].present) record->imagerVersion[1] = imagers[1].firmware;
  }
  record->imagerType[0] = imagers[0].type;
  record->imagerType[1] = imagers[1].type;

  uint16_t eepromError = 0;
  bool eepromRead = false;
  uint8_t invalid = newerProtocol_ ? kStatusAnyEepromInvalid : kStatusEepromInvalid;
  if (!(s.flags & invalid)) {
    eepromRead = true;
    eepromError = ReadEepromBlock(*this, eepromCopy, newerProtocol_ ? 0 : kEepromFirstBlockOnly);
    if (eepromError == 0) {
      eepromCopyActive = true;
      if (externalPower_ || !newerProtocol_) {
        int16_t offsets[4];
        std::memcpy(offsets, eepromCopy, sizeof offsets);
        engine::ApplyServoCalibration(*engine_, offsets);
      }
    }
  }
  record->unitFlags = static_cast<uint16_t>(((s.flags >> 2) & 0x37) | (onlyHead2Imager ? kUnitOnlyHead2Imager : 0));
  StopAllHeadMotion(*this, true);
  for (int head = 0; head < 2; ++head) {
    heads[head] = HeadMotion{};
    heads[head].target = kCentreServoWord;
    PublishHeadState(*this, head);
  }
  if (eepromRead) return eepromError;
  return detectError;
}

uint16_t SimLink::OpenSteps(uint16_t flags, SimOpenRecord* record, SimEventCallback callback) {
  if (driver_ == nullptr) {
    uint16_t e = platform_->LoadDriver(&driver_);
    if (e == kCantFindFunctionInFTD2xxDLL) return e;
    if (e != 0) {
      driver_ = nullptr;
      if (!(flags & kOpenComPortFirst)) return e;
    }
  }
  if ((flags & kOpenComPortFirst) || engine_->setup.V5Simulators != 0) {
    if (auto port = platform_->OpenBridgePort()) transport_ = std::make_unique<SerialTransport>(std::move(port));
  }
  if (!transport_) {
    if (driver_ == nullptr) return kCantFindSimulatorDevice;
    if (uint16_t e = OpenD2xx(flags, record)) return e;
  }

  hub_->ResetAll();
  const bool boot = (flags & kOpenBootloader) != 0;
  if (FtHandle h = deviceHandle()) {
    D2xxDriver& d = *driver_;
    uint32_t st = boot ? d.SetDtr(h) : d.ClrDtr(h);
    if (st == kFtOk) st = d.ClrRts(h);
    if (st == kFtOk && (flags & (kOpenReset | kOpenBootloader))) {
      st = d.SetRts(h);
      platform_->Sleep(timings_.resetPulse);
      if (st == kFtOk) st = d.ClrRts(h);
      platform_->Sleep(timings_.resetSettle);
      if (st == kFtOk && boot) st = d.ClrDtr(h);
    }
    if (st == kFtOk) st = d.Purge(h, kFtPurgeRx);
    auto& signal = static_cast<D2xxTransport&>(*transport_).signal();
    if (st == kFtOk) st = d.SetEventNotification(h, kFtEventRxChar, signal.DriverParameter());
    if (st != kFtOk) return MapDriverStatus(st);
  } else {
    static_cast<SerialTransport&>(*transport_).Drain(16);
  }
  // A reset (or a fresh start in the boot loader) loses what the imagers were set to.
  if (flags & (kOpenReset | kOpenBootloader))
    for (ImagerHead& im : imagers) im.state |= 2;

  if (uint16_t e = StartThreads()) return e;

  open_ = true;
  openTime_ = platform_->Now();
  newerProtocol_ = true;
  closeCommandRequest = false;
  noHeadMovement = (flags & kOpenNoHeadMovement) != 0;
  openFlags_ = flags;

  uint16_t error;
  if (boot) {
    bootloader_ = true;
    error = IdentifyBootloader(record);
  } else {
    error = IdentifyUnit(flags, record);
  }
  eepromCopyActive = false;
  if (error) return error;

  normalOpen_ = !boot;
  {
    std::lock_guard<std::recursive_mutex> lock(callbackLock);
    callback_ = callback;
    if (!(flags & kOpenKeepUserValue)) {
      userValueFlag_ = (flags & kOpenUserValue) != 0;
      userValue_ = record->userValue;
    }
  }
  UpdateEngineStatus();
  return 0;
}

uint16_t SimLink::Open(engine::EngineState& engine, uint16_t flags, SimOpenRecord* record, SimEventCallback callback) {
  // A link still open is closed first, against the engine it was opened with: its close stops
  // what the heads were showing (and frees their traps), and stops and joins the reader and
  // motion threads, before anything they read is touched.
  Close();
  engine_ = &engine;
  if (!engine.initialised) {
    if (uint16_t e = engine::EngineInit(engine)) return e;
  }
  SimOpenRecord scratch{};
  if (record == nullptr) record = &scratch;
  std::memset(record, 0, kOpenOutputBytes);

  for (HeadMotion& h : heads) h = HeadMotion{};
  for (ImagerHead& im : imagers) im.present = 0;
  imagerCount = 0;
  onlyHead2Imager = false;
  threshold = kDefaultThreshold;
  releaseArmed = false;
  for (int16_t& a : engine.servo.adjust) a = 0;
  if (hooks_ != nullptr) hooks_->ResetForOpen(*this);

  if (uint16_t error = OpenSteps(flags, record, callback)) {
    Close();
    return error;
  }
  // The imagers' kept settings go out last; when that fails the link stays open.
  uint16_t error = ConfigureImagers(*this, true);
  openData_ = *record;
  openDataValid_ = true;
  return error;
}

RandomBytes& SimLink::Random() {
  if (!random_) random_.emplace(platform_->TimeStampCounter());
  return *random_;
}

uint16_t SimLink::Reopen(uint16_t flags) {
  if (engine_ == nullptr) return kSimulatorIsNotOpen;
  SimOpenRecord record{};
  return Open(*engine_, static_cast<uint16_t>(flags | kOpenKeepUserValue), &record, callback_);
}

// ---- closing ----

uint16_t SimLink::CloseSequence() {
  uint16_t error = 0;
  if (!bootloader_) {
    if (newerProtocol_ && (closeCommandRequest || platform_->Now() - openTime_ > timings_.closeCommandAge)) {
      Command c = commands::CloseSession();
      error = SendCommand(c);
    }
    if (error == 0) {
      Command c = commands::UnitMode(0x0c);
      error = SendCommand(c);
    }
  }
  {
    std::lock_guard<std::recursive_mutex> lock(motionLock);
    StopAllHeadMotion(*this, true);
    if (hooks_ != nullptr) hooks_->StopEffectSound(*this, -1);
    if (!bootloader_ && error == 0) {
      error = SendMotionControl(0, 0);
      if (!noHeadMovement && error == 0) {
        StopHeadMotion(*this, 0);
        StopHeadMotion(*this, 1);
        heads[0].target = heads[1].target = kCentreServoWord;
        Command c = commands::ServoPositions(kCentreServoWord, kCentreServoWord);
        error = SendCommand(c);
      }
    }
  }
  return error;
}

uint16_t SimLink::Close() {
  if (engine_ != nullptr && engine_->processEnding) {
    // The reader, the motion thread and the driver's own threads were stopped where they
    // stood, perhaps holding a lock: nothing is sent and nothing waited for; the system closes
    // the device with the process.
    callback_ = nullptr;
    open_ = false;
    for (std::thread* t : {&retired_, &motion_, &reader_})
      if (t->joinable()) t->detach();
    transport_.release();  // NOLINT(bugprone-unused-return-value): the system closes it with the process
    return 0;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(callbackLock);
    callback_ = nullptr;
  }
  uint16_t error = 0;
  if (open_) {
    error = CloseSequence();
    open_ = false;
  }
  StopThreads();
  if (transport_) {
    transport_->Close();
    transport_.reset();
  }
  hub_->ResetAll();
  bootloader_ = false;
  normalOpen_ = false;
  eepromCopyActive = false;
  motionControlFlags = 0;
  if (engine_ != nullptr) engine_->link.open = false;
  return error == kSimulatorExternalPowerIsSwitchedOff ? uint16_t{0} : error;
}

void SimLink::Shutdown() {
  Close();
  bool detaching = engine_ != nullptr && engine_->detaching;
  // Unloading a library from inside the loader's own notification is not safe.
  if (driver_ != nullptr && !detaching) {
    driver_ = nullptr;
    platform_->UnloadDriver();
  }
}

void SimLink::UpdateEngineStatus() {
  engine::LinkStatus& s = engine_->link;
  s.open = open_;
  s.newerProtocol = newerProtocol_;
  for (int h = 0; h < 2; ++h) {
    s.headPresent[h] = imagers[h].present != 0;
    if (imagers[h].present) s.detectedImager[h] = imagers[h].type;
  }
}

}  // namespace vk::link
