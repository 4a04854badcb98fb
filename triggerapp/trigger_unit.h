// CVelkoraTriggerUnit: the wireless trigger unit. The link half finds the unit by its advertised
// name, opens it, finds its service and two characteristics and switches notifications on,
// reporting each step as a numbered state through one status record and one handler; the
// protocol half reads and writes the unit's settings with short text commands, streams its
// motion lines into a sample sink and logs what the unit sends.
//
// The link runs over the small Bluetooth LE interface of ble.h (there is no Windows Runtime here;
// see there). The runtime's reference counting and dispose become ownership by the page and
// Close. Steps do not chain themselves: each ends with a state, and the owner calls the next.
#pragma once

#include "ble.h"
#include "life_gate.h"
#include "trigger_clock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace trigger {

enum TriggerUnitState : int {
  kClosed = 0,
  kFound = 2,
  kSearchCompleted = 3,
  kDeviceOpened = 4,
  kServiceFound = 5,
  kCharacteristicsFound = 6,
  kSubscribed = 7,
  kReady = 8,
  kTextReceived = 9,
  kLost = 11,
  kFailed = 12,
};

// What the unit sends its motion samples to (the owner's hub link): the time since "~GM=1" in
// seconds and the raw signed counts of the last GM line and of the GY line.
class SampleSink {
 public:
  virtual ~SampleSink() = default;
  virtual void SendSample(double time, int accX, int accY, int accZ, int gyroX, int gyroY, int gyroZ) = 0;
};

// The owner given to StartSearch.
class TriggerUnitOwner {
 public:
  virtual ~TriggerUnitOwner() = default;
  // Null while there is no hub link.
  virtual SampleSink* GetSampleSink() = 0;
  // Folder of "rovazovez.txt" (UTF-8 path).
  virtual std::string LocalFolder() = 0;
  // The address of the unit in use; empty before any unit was ready.
  virtual std::string RememberedUnitAddress() = 0;
  virtual void RememberUnitAddress(const std::string& address) = 0;
};

// The one status record, reused for every raise. Its fields are written by the raising thread and
// read by the page when its queued work runs, so every access holds the record's own lock.
class CVelkoraTriggerEvent {
 public:
  int State() const;
  std::optional<ble::DeviceInfo> Device() const;
  std::string Detail() const;
  std::string Text() const;
  // The found device answers to the name but is not the unit used before: it is not opened until
  // the owner accepts it (CVelkoraTriggerUnit::AcceptFoundUnit).
  bool IsOtherUnit() const;

 private:
  friend class CVelkoraTriggerUnit;
  mutable std::mutex mutex_;
  int state_ = kClosed;
  std::optional<ble::DeviceInfo> device_;
  std::string detail_;
  std::string text_;
  bool otherUnit_ = false;
};

class CVelkoraTriggerUnit : private ble::ScanEvents {
 public:
  using StatusHandlerType = std::function<void(CVelkoraTriggerUnit&, CVelkoraTriggerEvent&)>;

  static constexpr const char* kUnitName = "VKTrigger";
  static constexpr const char* kServiceUuid = "00002b00-0000-1000-8000-00805f9b34fb";
  static constexpr const char* kNotifyUuid = "00002b10-0000-1000-8000-00805f9b34fb";
  static constexpr const char* kWriteUuid = "00002b11-0000-1000-8000-00805f9b34fb";
  static constexpr const char* kLogFileName = "rovazovez.txt";
  static constexpr uint32_t kResendDelayMs = 1000;
  // A pending command written this many times again without an accepted reply fails the link.
  static constexpr int kMaxResends = 10;

  // ReadBackFlags.
  enum : uint32_t { kFlagV = 1, kFlagN = 2, kFlagCfg = 4, kFlagAw = 8, kFlagAm = 16 };

  // Neither is owned; both outlive the unit.
  CVelkoraTriggerUnit(ble::Radio& radio, Clock& clock);
  ~CVelkoraTriggerUnit() override;
  CVelkoraTriggerUnit(const CVelkoraTriggerUnit&) = delete;
  CVelkoraTriggerUnit& operator=(const CVelkoraTriggerUnit&) = delete;

  CVelkoraTriggerEvent& StatusEvent() { return event_; }
  void SetStatusHandler(StatusHandlerType handler);

  // Settings and the protocol's fields.
  int Cfg0() const;
  int Cfg1() const;
  int Cfg2() const;
  int Am() const;
  int Aw0() const;
  int Aw1() const;
  int Aw2() const;
  int AccX() const;
  int AccY() const;
  int AccZ() const;
  std::string Version() const;
  std::string NReply() const;
  uint32_t ReplyCounter() const;
  uint32_t ReadBackFlags() const;
  int ErrorCount() const;
  std::string ReceivedTextLog() const;
  size_t QueuedCount() const;

  // Link.
  void StartSearch(TriggerUnitOwner* owner);
  void StopSearch();
  void Connect();
  void CloseDevice();
  void FindServices();
  void FindCharacteristics();
  void Subscribe();
  bool IsConnected();
  bool IsReady();
  std::optional<std::string> TakeReceivedText();
  // The found device was marked as another unit and the user chose it: it becomes the
  // remembered unit and Connect opens it.
  void AcceptFoundUnit();
  // Dispose: only the first call acts. No report reaches the unit after it returns.
  void Close();
  // Devices reported under another name, kept for later updates.
  std::vector<ble::DeviceInfo> OtherDevices() const;
  bool IsSearching() const;

  // Protocol.
  void RequestVersion();
  bool SetCfg0(int value);
  bool SetCfg1(int value);
  bool SetCfg2(int value);
  bool SetAm(int value);
  bool SetAw(int index, int value);
  bool WriteSettings();
  void StartRovAzovez();
  void StopRovAzovez();
  // Writes the log to "rovazovez.txt" in the owner's folder, replacing an earlier file; an empty
  // log writes nothing. False when nothing was written.
  bool SaveRovAzovezText();
  bool ParseReply(const std::string& text);
  bool SendNextQueued();
  void SendLine(const std::string& text, bool resend);

  // Field readers of the replies: up to n hexadecimal digits from the position, stopping at the
  // first other character or the end; no digit gives 0. The signed form reads up to 4 digits
  // and takes 0x8000 and more as negative.
  static int ParseHexField(const std::string& text, size_t position, int n);
  static int ParseSignedHex16(const std::string& text, size_t position);

 private:
  // ble::ScanEvents
  void OnAdded(const ble::DeviceInfo& device) override;
  void OnUpdated(const ble::DeviceUpdate& update) override;
  void OnRemoved(const std::string& id) override;
  void OnEnumerationCompleted() override;

  void Raise(int state);
  void RaiseFound(const ble::DeviceInfo& device);
  void OnDeviceOpened(const std::shared_ptr<ble::Device>& device, const std::string& address);
  void OnConnectionStatusChanged();
  void OnNotification(const std::vector<uint8_t>& bytes);
  void OnReady();
  void SendLineAttempt(const std::string& text, bool resend, int resends);
  void DropDevice();

  ble::Radio& radio_;
  Clock& clock_;
  GatePtr gate_ = std::make_shared<LifeGate>();
  CVelkoraTriggerEvent event_;

  // The unit's mutex: everything below. Never held while calling out (the radio, the handler,
  // the owner), so that deliveries on other threads never wait on each other in a circle.
  mutable std::mutex mutex_;
  bool closed_ = false;
  StatusHandlerType handler_;
  TriggerUnitOwner* owner_ = nullptr;
  std::unique_ptr<ble::Scanner> scanner_;
  std::vector<ble::DeviceInfo> otherDevices_;
  std::shared_ptr<ble::Device> device_;
  ble::Token connectionToken_ = 0;
  uint64_t generation_ = 0;  // grows with each device kept, so late work of an earlier one stops
  std::shared_ptr<ble::Service> service_;
  std::shared_ptr<ble::Characteristic> notify_;
  ble::Token valueToken_ = 0;
  std::shared_ptr<ble::Characteristic> write_;
  std::deque<std::string> received_;
  std::string unitAddress_;  // of the device opened last

  int cfg0_ = 0;
  int cfg1_ = 40;
  int cfg2_ = 7500;
  int am_ = 600;
  int aw_[3] = {0, 5, 10};
  int acc_[3] = {0, 0, 0};
  std::string version_;
  std::string nReply_;
  std::deque<std::string> queue_;
  uint32_t replyCounter_ = 0;
  int errorCount_ = 0;
  uint32_t readBackFlags_ = 0;
  bool ready_ = false;
  std::string log_;
  uint64_t gmStartTick_ = 0;
};

}  // namespace trigger
