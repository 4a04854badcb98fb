// The emulated trigger unit: a radio of ble.h with one or more trigger units in reach and, if
// asked, other devices nearby. It is the double of the unit link's tests and the trigger app's
// backend here, where there is no Bluetooth LE.
//
// Each unit advertises "VKTrigger" with its address and offers service 0x2B00 with 0x2B10
// (notify) and 0x2B11 (write with response). It answers "~V?", "~CFG?", "~N?", "~AM?" and "~AW?",
// keeps what "~CFG=", "~AM=" and "~AW=" set (acknowledged "A-"), answers "E" to anything else,
// streams one GM and one GY line every 10 ms while "~GM=1" holds, and sends "~F" on a trigger
// pull. Reports, completions and notifications are delivered on the radio's own thread, in the
// order they arose; time (the stream, the pulls) follows the clock it is given.
#pragma once

#include "../ble.h"
#include "../life_gate.h"
#include "../trigger_clock.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace trigger {

class CEmulatedTriggerRadio : public ble::Radio {
 public:
  static constexpr uint32_t kStreamPeriodMs = 10;
  // A scan reports the end of its first enumeration this long after it started, as a radio
  // that listens for advertisements does.
  static constexpr uint32_t kEnumerationMs = 3000;

  // What a unit does differently from a sound one.
  struct Hooks {
    bool lateName = false;                             // Added without a name, then Updated with it
    bool failServices = false;                         // the service query reports Unreachable
    bool noUnitService = false;                        // the service list lacks 0x2B00
    bool failCharacteristics = false;                  // the characteristic query reports Unreachable
    bool failCccd = false;                             // the descriptor write reports Unreachable
    uint32_t notifyProperties = ble::kPropertyNotify;  // of 0x2B10: Notify, Indicate only, or neither
    bool answerN = true;                               // false: "~N?" gets "E"
    bool carriageReturn = true;                        // false: replies end in LF alone
    bool silent = false;                               // takes commands and answers nothing
    bool unreachableOpen = false;                      // opening the device gives no device object
  };

  explicit CEmulatedTriggerRadio(Clock& clock);
  ~CEmulatedTriggerRadio() override;
  CEmulatedTriggerRadio(const CEmulatedTriggerRadio&) = delete;
  CEmulatedTriggerRadio& operator=(const CEmulatedTriggerRadio&) = delete;

  // A unit in reach, powered on; its index.
  int AddUnit(const std::string& address, const std::string& version = "020104");
  void SetHooks(int unit, const Hooks& hooks);
  void AddOtherDevice(const std::string& name, const std::string& address);
  void PowerOff(int unit);
  void PowerOn(int unit);
  void PullTrigger(int unit);
  // A trigger pull every so many milliseconds (0: none), for demonstrations.
  void SetPeriodicPulls(int unit, uint32_t everyMs);
  // The CFG fields the unit keeps (as "~CFG=" writes them).
  void SetCfg(int unit, int cfg0, int cfg1Field, int cfg2);
  // Raw counts of the streamed GM and GY lines.
  void SetMotion(int unit, const int acc[3], const int gyro[3]);

  // What the tests look at.
  std::vector<std::string> Received(int unit);
  void ClearReceived(int unit);
  bool IsStreaming(int unit);
  ble::CccdValue Cccd(int unit);
  // CFG fields as the unit keeps them (the first with bit 0 set as written), AM, AW.
  std::vector<int> Settings(int unit);
  int ActiveScanners();
  int OpenHandlers();
  // Blocks until everything posted has been delivered, including what the deliveries posted.
  void WaitIdle();

  // ble::Radio
  std::unique_ptr<ble::Scanner> CreateScanner(ble::ScanEvents* events) override;
  void OpenDevice(const std::string& id, std::function<void(std::shared_ptr<ble::Device>)> done) override;

 private:
  class Scanner;
  class DeviceImpl;
  class ServiceImpl;
  class CharacteristicImpl;

  struct Unit {
    std::string address;
    std::string version;
    Hooks hooks;
    bool powered = true;
    bool streaming = false;
    uint64_t streamGeneration = 0;
    uint64_t pullGeneration = 0;
    ble::CccdValue cccd = ble::CccdValue::kNone;
    int cfg[3] = {0x01, 4, 7500};
    int am = 600;
    int aw[3] = {0, 5, 10};
    int acc[3] = {0, 0, 8192};
    int gyro[3] = {48, -76, -64};
    std::vector<std::string> received;
  };
  struct Other {
    std::string name;
    std::string address;
  };
  struct Handler {
    int unit;
    bool value;  // a value handler (else a connection-status handler)
    std::function<void(const std::vector<uint8_t>&)> onValue;
    std::function<void()> onStatus;
  };

  static std::string IdOf(const std::string& address) { return "BluetoothLE#" + address; }
  ble::DeviceInfo InfoOf(int unit, bool withName);
  void Post(std::function<void()> work);
  void Run();
  // Delivery helpers (radio thread).
  void ScanReport(int scannerId, const std::function<void(ble::ScanEvents&)>& report);
  void Notify(int unit, const std::string& text);
  void FireStatus(int unit);
  void HandleCommand(int unit, const std::string& text);
  void StreamTick(int unit, uint64_t generation);
  void PullTick(int unit, uint64_t generation, uint32_t everyMs);
  bool Powered(int unit);

  Clock& clock_;
  GatePtr gate_ = std::make_shared<LifeGate>();

  std::mutex mutex_;  // the fields below
  std::vector<Unit> units_;
  std::vector<Other> others_;
  std::map<int, Scanner*> scanners_;
  int nextScanner_ = 1;
  std::map<ble::Token, Handler> handlers_;
  ble::Token nextToken_ = 1;
  std::deque<std::function<void()>> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::condition_variable wake_;
  std::condition_variable idle_;

  // Held while a delivery runs; Detach takes it so that no report is under way when it returns.
  std::recursive_mutex delivery_;
  std::thread thread_;
};

}  // namespace trigger
