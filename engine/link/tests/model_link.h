// The link's core against the emulated unit, natively: the D2XX driver and the serial port are
// the emulated bridge and unit, the clock runs in real time but the link's own sleeps (reset
// pulse, imager spacing) only move it forward, and the command time-out is short.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridge.h"
#include "control.h"
#include "setup.h"
#include "sim_link.h"

namespace vk::link::testing {

// Real time plus whatever the link slept.
class SkipClock : public simunit::UnitClock {
 public:
  uint32_t NowMs() override {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start_).count()) + 1000 +
           skipped_.load();
  }
  uint64_t NowMicros() override { return NowNanos() / 1000; }
  void Skip(uint32_t ms) { skipped_ += ms; }
  // The same time in nanoseconds: the link's fast counter.
  uint64_t NowNanos() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<nanoseconds>(steady_clock::now() - start_).count()) +
           (1000 + static_cast<uint64_t>(skipped_.load())) * 1000000;
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::atomic<uint32_t> skipped_{0};
};

class PortableDataSignal : public DataSignal {
 public:
  void* DriverParameter() override { return this; }
  void Signal() {
    std::lock_guard<std::mutex> lock(mutex_);
    data_ = true;
    changed_.notify_all();
  }
  void Reset() override {
    std::lock_guard<std::mutex> lock(mutex_);
    data_ = false;
  }
  WaitResult Wait(uint32_t ms) override {
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [this] { return data_ || woken_; };
    if (ms == kWaitForever)
      changed_.wait(lock, ready);
    else if (!changed_.wait_for(lock, std::chrono::milliseconds(ms), ready))
      return WaitResult::kTimeout;
    return woken_ ? WaitResult::kWoken : WaitResult::kData;
  }
  void Wake() override {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool data_ = false, woken_ = false;
};

// The D2XX driver as the emulated bridge.
class ModelDriver : public D2xxDriver {
 public:
  explicit ModelDriver(simunit::Bridge& bridge) : b_(bridge) {}
  uint32_t Open(int32_t index, FtHandle* h) override { return b_.Open(index, h); }
  uint32_t OpenEx(const void* a, uint32_t flags, FtHandle* h) override { return b_.OpenEx(a, flags, h); }
  uint32_t Close(FtHandle h) override { return b_.Close(h); }
  uint32_t ResetDevice(FtHandle h) override { return b_.ResetDevice(h); }
  uint32_t GetDeviceInfo(FtHandle h, uint32_t* type, uint32_t* id, char* serial, char* description) override {
    return b_.GetDeviceInfo(h, type, id, serial, description);
  }
  uint32_t GetQueueStatus(FtHandle h, uint32_t* n) override {
    if (queueFailure != 0) return queueFailure;
    return b_.GetQueueStatus(h, n);
  }
  uint32_t SetLatencyTimer(FtHandle h, uint8_t ms) override { return b_.SetLatencyTimer(h, ms); }
  uint32_t SetFlowControl(FtHandle h, uint16_t flow, uint8_t, uint8_t) override { return b_.SetFlowControl(h, flow); }
  uint32_t SetBaudRate(FtHandle h, uint32_t baud) override {
    return baudFailure != 0 ? baudFailure.load() : b_.SetBaudRate(h, baud);
  }
  uint32_t SetDataCharacteristics(FtHandle h, uint8_t bits, uint8_t stop, uint8_t parity) override {
    return b_.SetDataCharacteristics(h, bits, stop, parity);
  }
  uint32_t SetTimeouts(FtHandle h, uint32_t r, uint32_t w) override { return b_.SetTimeouts(h, r, w); }
  uint32_t SetEventNotification(FtHandle h, uint32_t mask, void* parameter) override {
    auto* signal = static_cast<PortableDataSignal*>(parameter);
    return b_.SetEventNotification(h, mask, [signal] { signal->Signal(); });
  }
  uint32_t ClrDtr(FtHandle h) override { return b_.SetDtr(h, false); }
  uint32_t SetDtr(FtHandle h) override { return b_.SetDtr(h, true); }
  uint32_t ClrRts(FtHandle h) override { return b_.SetRts(h, false); }
  uint32_t SetRts(FtHandle h) override { return b_.SetRts(h, true); }
  uint32_t Read(FtHandle h, void* buffer, uint32_t n, uint32_t* got) override { return b_.Read(h, buffer, n, got); }
  uint32_t Write(FtHandle h, const void* buffer, uint32_t n, uint32_t* written) override {
    return b_.Write(h, buffer, n, written);
  }
  uint32_t Purge(FtHandle h, uint32_t mask) override { return b_.Purge(h, mask); }
  uint32_t EraseEE(FtHandle h) override { return b_.EraseEE(h); }
  uint32_t EE_Program(FtHandle h, FtProgramData* d) override { return b_.ProgramEE(h, d); }
  uint32_t EE_Read(FtHandle h, FtProgramData* d) override { return b_.ReadEE(h, d); }
  uint32_t CreateDeviceInfoList(uint32_t* n) override { return b_.CreateDeviceInfoList(n); }
  uint32_t GetDeviceInfoList(FtDeviceNode* list, uint32_t* n) override { return b_.GetDeviceInfoList(list, n); }
  uint32_t CyclePort(FtHandle h) override { return b_.CyclePort(h); }

  std::atomic<uint32_t> queueFailure{0};
  std::atomic<uint32_t> baudFailure{0};

 private:
  simunit::Bridge& b_;
};

// The unit's serial side: the same model, reached without the D2XX bridge.
class ModelSerialPort : public SerialPort {
 public:
  explicit ModelSerialPort(simunit::Bridge& bridge) : b_(bridge) {}
  bool Write(const uint8_t* data, uint32_t n, uint32_t* written) override {
    std::lock_guard<std::recursive_mutex> lock(b_.mutex());
    b_.unit().Receive(data, n);
    *written = n;
    return true;
  }
  bool ReadNow(uint8_t* buffer, uint32_t n, uint32_t* got) override {
    std::lock_guard<std::recursive_mutex> lock(b_.mutex());
    b_.unit().Advance();
    *got = static_cast<uint32_t>(b_.unit().Take(buffer, n));
    return true;
  }
  void Pause(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  void Wake() override {}

 private:
  simunit::Bridge& b_;
};

class ModelPlatform : public LinkPlatform {
 public:
  ModelPlatform(SkipClock& clock, simunit::Bridge& bridge) : clock_(clock), bridge_(bridge), driver_(bridge) {}
  uint32_t Now() override {
    const uint32_t held = heldAt_;
    return held != 0 ? held : clock_.NowMs();
  }
  // Holds the link's time where it stands while the unit's clock runs on: what the link does
  // "within n ms" of something then does not depend on how fast a loaded machine runs the test.
  void HoldTime() { heldAt_ = clock_.NowMs(); }
  void ReleaseTime() { heldAt_ = 0; }
  void Sleep(uint32_t ms) override {
    clock_.Skip(ms);
    slept += ms;
  }
  uint16_t LoadDriver(D2xxDriver** driver) override {
    ++loads;
    if (loadError != 0) return loadError;
    *driver = &driver_;
    return 0;
  }
  void UnloadDriver() override { ++unloads; }
  std::unique_ptr<SerialPort> OpenBridgePort() override {
    ++portSearches;
    if (!serialBridge) return nullptr;
    return std::make_unique<ModelSerialPort>(bridge_);
  }
  std::unique_ptr<DataSignal> CreateDataSignal() override { return std::make_unique<PortableDataSignal>(); }
  void Warn(const char* caption, const char* text) override { warnings.push_back(std::string(caption) + ": " + text); }

  uint32_t TimeStampCounter() override { return timeStampCounter; }
  uint64_t CycleCounter() override { return clock_.NowNanos(); }
  bool ReadBackupKey(uint8_t key[12]) override {
    if (!ownBackupKey) return false;
    for (int i = 0; i < 12; ++i) key[i] = static_cast<uint8_t>(0xA0 + i);
    return true;
  }
  bool HasBackupsKey() override { return backupsKey; }
  bool AddBackupValue(const char* name, const char* path) override {
    backupValues.emplace_back(name, path);
    return true;
  }
  std::string LocalTimeStamp() override { return "20261213053000123"; }
  ModelDriver& driver() { return driver_; }
  uint32_t timeStampCounter = 0x1234;
  bool backupsKey = true, ownBackupKey = false;
  std::vector<std::pair<std::string, std::string>> backupValues;
  uint16_t loadError = 0;
  bool serialBridge = false;
  int loads = 0, unloads = 0, portSearches = 0;
  std::atomic<uint32_t> slept{0};
  std::vector<std::string> warnings;

 private:
  SkipClock& clock_;
  simunit::Bridge& bridge_;
  ModelDriver driver_;
  std::atomic<uint32_t> heldAt_{0};
};

struct Event {
  int32_t event, value;
};

// A link with its engine, emulated unit and event log.
class LinkFixture : public ::testing::Test {
 public:
  ~LinkFixture() override {
    link.Close();
    engine::EngineClose(engine);
    current = nullptr;
  }

 protected:
  LinkFixture() : bridge(clock), platform(clock, bridge), link(&platform) {
    engine::EngineInit(engine);
    link.timings().commandTimeout = kAnswerWaitMs;
    current = this;
  }

  // The command time-out is wall clock and the unit answers from other threads, which a loaded
  // machine holds up for seconds: an answer gets a long wait (a passing test never sits it out),
  // and only a step where the unit is meant to stay silent sets the short one.
  static constexpr uint32_t kAnswerWaitMs = 10000;
  static constexpr uint32_t kSilenceWaitMs = 300;
  void ExpectSilence(bool silent = true) { link.timings().commandTimeout = silent ? kSilenceWaitMs : kAnswerWaitMs; }

  std::string Do(const std::string& command) { return simunit::Control(bridge, command); }
  uint16_t Open(uint16_t flags = 0) { return link.Open(engine, flags, &record, &LinkFixture::OnEvent); }
  // The commands the unit received, as control's log prints them.
  std::vector<std::string> Received() { return simunit::LogLines(Do("log")); }
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> lock(eventsMutex);
    return events;
  }
  void ClearEvents() {
    std::lock_guard<std::mutex> lock(eventsMutex);
    events.clear();
  }
  // Waits (a little) until an event 0 with this value came.
  bool AwaitLinkError(int32_t value, int ms = 1000) {
    for (int waited = 0; waited < ms; waited += 5) {
      for (const Event& e : Events())
        if (e.event == 0 && e.value == value) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  static uint16_t VKAPI OnEvent(int32_t event, int32_t value, void*) {
    std::lock_guard<std::mutex> lock(current->eventsMutex);
    current->events.push_back({event, value});
    return 0;
  }

  static inline LinkFixture* current = nullptr;
  SkipClock clock;
  simunit::Bridge bridge;
  ModelPlatform platform;
  engine::EngineState engine;
  SimLink link;
  SimOpenRecord record{};
  std::mutex eventsMutex;
  std::vector<Event> events;
};

}  // namespace vk::link::testing
