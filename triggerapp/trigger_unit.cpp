/*
 * Drives the wireless trigger unit: a chain of Bluetooth LE steps, then a text protocol on top.
 * StartSearch, Connect, FindServices, FindCharacteristics and Subscribe build on each other in
 * that order, and their outcomes reach the owner through Raise. Notifications enter at
 * OnNotification and go to ParseReply, which updates the fields and may write the next read-back
 * command; an accepted reply also releases one queued entry. Radio and clock callbacks run inside
 * gate_, so that Close can shut them out, and late answers for a dropped device are recognised by
 * generation_.
 */
#include "trigger_unit.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "common/hex.h"

namespace trigger {

namespace {

// On Windows a path made straight from a narrow string is read in the active code page, which
// would garble UTF-8 folder names outside ASCII.
std::filesystem::path Utf8Path(const std::string& text) {
  // NOLINTNEXTLINE(clang-diagnostic-deprecated-declarations): u8path is the C++17 form for UTF-8 text
  return std::filesystem::u8path(text);
}

}  // namespace

// ---- the status record

int CVelkoraTriggerEvent::State() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

// Hands out a copy, so the caller's device stays consistent while a radio thread stores a newer
// one.
std::optional<ble::DeviceInfo> CVelkoraTriggerEvent::Device() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return device_;
}

std::string CVelkoraTriggerEvent::Detail() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return detail_;
}

std::string CVelkoraTriggerEvent::Text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

bool CVelkoraTriggerEvent::IsOtherUnit() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return otherUnit_;
}

// ---- the unit

CVelkoraTriggerUnit::CVelkoraTriggerUnit(ble::Radio& radio, Clock& clock) : radio_(radio), clock_(clock) {}

CVelkoraTriggerUnit::~CVelkoraTriggerUnit() { Close(); }

void CVelkoraTriggerUnit::SetStatusHandler(StatusHandlerType handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handler_ = std::move(handler);
}

// Each use defines one int getter that evaluates its expression under the mutex.
#define VK_TRIGGER_GETTER(Name, expression)   \
  int CVelkoraTriggerUnit::Name() const {     \
    std::lock_guard<std::mutex> lock(mutex_); \
    return expression;                        \
  }
VK_TRIGGER_GETTER(Cfg0, cfg0_)
VK_TRIGGER_GETTER(Cfg1, cfg1_)
VK_TRIGGER_GETTER(Cfg2, cfg2_)
VK_TRIGGER_GETTER(Am, am_)
VK_TRIGGER_GETTER(Aw0, aw_[0])
VK_TRIGGER_GETTER(Aw1, aw_[1])
VK_TRIGGER_GETTER(Aw2, aw_[2])
VK_TRIGGER_GETTER(AccX, acc_[0])
VK_TRIGGER_GETTER(AccY, acc_[1])
VK_TRIGGER_GETTER(AccZ, acc_[2])
VK_TRIGGER_GETTER(ErrorCount, errorCount_)
#undef VK_TRIGGER_GETTER

std::string CVelkoraTriggerUnit::Version() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return version_;
}

std::string CVelkoraTriggerUnit::NReply() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return nReply_;
}

uint32_t CVelkoraTriggerUnit::ReplyCounter() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return replyCounter_;
}

uint32_t CVelkoraTriggerUnit::ReadBackFlags() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return readBackFlags_;
}

std::string CVelkoraTriggerUnit::ReceivedTextLog() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

size_t CVelkoraTriggerUnit::QueuedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

std::vector<ble::DeviceInfo> CVelkoraTriggerUnit::OtherDevices() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return otherDevices_;
}

bool CVelkoraTriggerUnit::IsSearching() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return scanner_ != nullptr;
}

// Stores the state, copies the handler and calls it with neither lock held. The mutexes are not
// recursive, so a handler that reads the event or calls back into the unit would otherwise
// deadlock. After Close the handler is empty and only the state changes.
void CVelkoraTriggerUnit::Raise(int state) {
  {
    std::lock_guard<std::mutex> lock(event_.mutex_);
    event_.state_ = state;
  }
  StatusHandlerType handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handler = handler_;
  }
  if (handler) handler(*this, event_);
}

// ---- search

void CVelkoraTriggerUnit::StartSearch(TriggerUnitOwner* owner) {
  ble::Scanner* started = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    // The new owner is taken even when a search is already running.
    owner_ = owner;
    if (scanner_) return;
    scanner_ = radio_.CreateScanner(this);
    started = scanner_.get();
  }
  // Only the page's thread starts and stops searches, so the watcher stays while it starts.
  if (started) started->Start();
}

void CVelkoraTriggerUnit::StopSearch() {
  std::unique_ptr<ble::Scanner> scanner;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taking the scanner out under the lock makes IsSearching false at once, and a second call
    // finds nothing to stop.
    scanner = std::move(scanner_);
  }
  if (!scanner) return;
  // Detached first, so no report of the stopped watcher arrives afterwards. A watcher in any
  // other status (created, stopping, stopped, aborted) is dropped too, so a later search can run.
  scanner->Detach();
  const ble::WatcherStatus status = scanner->Status();
  if (status == ble::WatcherStatus::kStarted || status == ble::WatcherStatus::kEnumerationCompleted) {
    scanner->Stop();
  }
}

void CVelkoraTriggerUnit::RaiseFound(const ble::DeviceInfo& device) {
  std::string remembered;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (owner_) remembered = owner_->RememberedUnitAddress();
  }
  {
    std::lock_guard<std::mutex> lock(event_.mutex_);
    event_.device_ = device;
    // With no remembered address, any device of the right name is accepted. Otherwise a differing
    // address sets the mark, and Connect then does nothing until AcceptFoundUnit clears it.
    event_.otherUnit_ = !remembered.empty() && device.address != remembered;
  }
  Raise(kFound);
}

// A device with the unit's name is reported at once and not stored. Others are kept, once per id,
// because their name may still change in a later update that carries only the id and the changes.
void CVelkoraTriggerUnit::OnAdded(const ble::DeviceInfo& device) {
  gate_->Run([&] {
    if (device.name == kUnitName) {
      RaiseFound(device);
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (const ble::DeviceInfo& other : otherDevices_) {
      if (other.id == device.id) return;
    }
    otherDevices_.push_back(device);
  });
}

void CVelkoraTriggerUnit::OnUpdated(const ble::DeviceUpdate& update) {
  gate_->Run([&] {
    ble::DeviceInfo updated;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      bool known = false;
      for (ble::DeviceInfo& other : otherDevices_) {
        if (other.id == update.id) {
          ble::ApplyUpdate(other, update);
          // Copied so that RaiseFound can run after the lock is released; it takes the same mutex
          // itself.
          updated = other;
          known = true;
          break;
        }
      }
      if (!known) return;
    }
    // The device stays in the list, so each further update raises kFound again while the name
    // matches.
    if (!updated.name.empty() && updated.name == kUnitName) RaiseFound(updated);
  });
}

void CVelkoraTriggerUnit::OnRemoved(const std::string& id) {
  gate_->Run([&] {
    // Only the device found last counts here; the removal of another one raises nothing and leaves
    // otherDevices_ as it is.
    const std::optional<ble::DeviceInfo> found = event_.Device();
    if (found && found->id == id) Raise(kLost);
  });
}

void CVelkoraTriggerUnit::OnEnumerationCompleted() {
  gate_->Run([&] { Raise(kSearchCompleted); });
}

void CVelkoraTriggerUnit::AcceptFoundUnit() {
  std::optional<ble::DeviceInfo> found;
  {
    std::lock_guard<std::mutex> lock(event_.mutex_);
    found = event_.device_;
    // Clearing the mark is what lets Connect go ahead; remembering the address below keeps the
    // mark off when this device is found again.
    event_.otherUnit_ = false;
  }
  TriggerUnitOwner* owner = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    owner = owner_;
  }
  if (found && owner) owner->RememberUnitAddress(found->address);
}

// ---- device and GATT steps

void CVelkoraTriggerUnit::DropDevice() {
  std::shared_ptr<ble::Device> device;
  std::shared_ptr<ble::Characteristic> notify;
  // Token 0 means that no handler is registered.
  ble::Token connectionToken = 0;
  ble::Token valueToken = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    device = std::move(device_);
    notify = std::move(notify_);
    connectionToken = connectionToken_;
    valueToken = valueToken_;
    service_.reset();
    write_.reset();
    connectionToken_ = 0;
    valueToken_ = 0;
    // Grows even when nothing was held. On a first connection Connect makes it 1 and
    // OnDeviceOpened makes it 2; the later steps note 2, and their answers are ignored once
    // another drop has made it 3.
    ++generation_;
  }
  // The handlers of dropped objects go with them, so a dropped device reports nothing more.
  if (device && connectionToken) device->RemoveConnectionStatusChanged(connectionToken);
  if (notify && valueToken) notify->RemoveValueChanged(valueToken);
}

void CVelkoraTriggerUnit::Connect() {
  const std::optional<ble::DeviceInfo> found = event_.Device();
  // Returns without raising a state, so the owner gets no report when nothing was found or the
  // device still needs accepting.
  if (!found || event_.IsOtherUnit()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    log_.clear();
    readBackFlags_ = 0;
    ready_ = false;
  }
  DropDevice();
  // The callback keeps its own reference to the gate because it may arrive after the unit is gone.
  // It touches the unit only inside Run, which lets nothing through after Close. The other
  // callbacks follow the same pattern.
  GatePtr gate = gate_;
  // The address travels with the request, since another found device may replace the one in the
  // event before the open completes.
  radio_.OpenDevice(found->id, [gate, this, address = found->address](std::shared_ptr<ble::Device> device) {
    gate->Run([&] {
      if (!device) {
        // Nothing to continue with: the page closes and searches again.
        Raise(kFailed);
        return;
      }
      OnDeviceOpened(device, address);
    });
  });
}

void CVelkoraTriggerUnit::OnDeviceOpened(const std::shared_ptr<ble::Device>& device, const std::string& address) {
  // Connect has already dropped the earlier device, but another open may have completed since.
  DropDevice();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    device_ = device;
    unitAddress_ = address;
  }
  GatePtr gate = gate_;
  const ble::Token token =
      device->AddConnectionStatusChanged([gate, this] { gate->Run([&] { OnConnectionStatusChanged(); }); });
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The device may have been dropped while the handler was being added; its token must not be
    // stored beside a different device.
    if (device_ == device) connectionToken_ = token;
  }
  Raise(kDeviceOpened);
}

void CVelkoraTriggerUnit::OnConnectionStatusChanged() {
  std::shared_ptr<ble::Device> device;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    device = device_;
  }
  // The status of the device held now, not of the sender.
  if (device && device->GetConnectionStatus() == ble::ConnectionStatus::kDisconnected) Raise(kLost);
}

void CVelkoraTriggerUnit::CloseDevice() {
  DropDevice();
  // Resets the record without calling the handler, so closing is not reported. With the device
  // gone from it, Connect does nothing until a new one is found.
  std::lock_guard<std::mutex> lock(event_.mutex_);
  event_.state_ = kClosed;
  event_.device_.reset();
  event_.otherUnit_ = false;
}

void CVelkoraTriggerUnit::FindServices() {
  std::shared_ptr<ble::Device> device;
  uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    device = device_;
    // Read under the same lock as the device, so the number belongs to that device and the answer
    // can be matched to it.
    generation = generation_;
  }
  if (!device) {
    Raise(kFailed);
    return;
  }
  GatePtr gate = gate_;
  device->GetServices(
      [gate, this, generation](ble::Status status, std::vector<std::shared_ptr<ble::Service>> services) {
        gate->Run([&] {
          {
            std::lock_guard<std::mutex> lock(mutex_);
            if (generation != generation_) return;  // an answer for a device dropped since
          }
          if (status != ble::Status::kSuccess) {
            Raise(kFailed);
            return;
          }
          for (const std::shared_ptr<ble::Service>& service : services) {
            if (!ble::SameUuid(service->Uuid(), kServiceUuid)) continue;
            {
              std::lock_guard<std::mutex> lock(mutex_);
              service_ = service;
            }
            {
              std::lock_guard<std::mutex> lock(event_.mutex_);
              // Stored before the raise, so the handler already finds the service's UUID in
              // Detail.
              event_.detail_ = service->Uuid();
            }
            Raise(kServiceFound);
            return;
          }
          // A device without the unit's service cannot go on.
          Raise(kFailed);
        });
      });
}

void CVelkoraTriggerUnit::FindCharacteristics() {
  std::shared_ptr<ble::Service> service;
  uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    service = service_;
    generation = generation_;
  }
  if (!service) {
    Raise(kFailed);
    return;
  }
  GatePtr gate = gate_;
  service->GetCharacteristics(
      [gate, this, generation](ble::Status status, std::vector<std::shared_ptr<ble::Characteristic>> found) {
        gate->Run([&] {
          std::shared_ptr<ble::Characteristic> oldNotify;
          ble::Token oldToken = 0;
          {
            std::lock_guard<std::mutex> lock(mutex_);
            if (generation != generation_) return;
            if (status == ble::Status::kSuccess) {
              for (const std::shared_ptr<ble::Characteristic>& characteristic : found) {
                const std::string uuid = characteristic->Uuid();
                if (ble::SameUuid(uuid, kNotifyUuid)) {
                  // When the step is repeated, the answer may bring a new object for the same
                  // characteristic. The handler on the old object is then removed, after the lock
                  // is released, and Subscribe registers one on the new object.
                  if (notify_ && notify_ != characteristic && valueToken_) {
                    oldNotify = notify_;
                    oldToken = valueToken_;
                    valueToken_ = 0;
                  }
                  notify_ = characteristic;
                } else if (ble::SameUuid(uuid, kWriteUuid)) {
                  write_ = characteristic;
                }
              }
            }
          }
          if (oldNotify) oldNotify->RemoveValueChanged(oldToken);
          // Success only says that the query worked. Whether both characteristics were among the
          // results is checked in Subscribe.
          Raise(status == ble::Status::kSuccess ? kCharacteristicsFound : kFailed);
        });
      });
}

void CVelkoraTriggerUnit::Subscribe() {
  std::shared_ptr<ble::Characteristic> notify;
  bool haveWrite = false;
  uint64_t generation = 0;
  ble::Token oldToken = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    notify = notify_;
    haveWrite = write_ != nullptr;
    generation = generation_;
    // The old token is taken so that subscribing again replaces the handler; two handlers would
    // deliver each notification twice.
    oldToken = valueToken_;
    valueToken_ = 0;
  }
  if (!notify || !haveWrite) {
    // Without both characteristics the unit can neither answer nor be asked.
    Raise(kFailed);
    return;
  }
  if (oldToken) notify->RemoveValueChanged(oldToken);
  const uint32_t properties = notify->Properties();
  GatePtr gate = gate_;
  // The handler is in place before the CCCD write turns notifications on, so the first one is not
  // missed.
  const ble::Token token = notify->AddValueChanged(
      [gate, this](const std::vector<uint8_t>& bytes) { gate->Run([&] { OnNotification(bytes); }); });
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (notify_ == notify) valueToken_ = token;
  }
  // Notify is preferred when the characteristic offers both; with neither, kNone is written.
  ble::CccdValue value = ble::CccdValue::kNone;
  if (properties & ble::kPropertyNotify) {
    value = ble::CccdValue::kNotify;
  } else if (properties & ble::kPropertyIndicate) {
    value = ble::CccdValue::kIndicate;
  }
  notify->WriteCccd(value, [gate, this, generation](ble::Status status) {
    gate->Run([&] {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (generation != generation_) return;
      }
      Raise(status == ble::Status::kSuccess ? kSubscribed : kFailed);
    });
  });
}

bool CVelkoraTriggerUnit::IsConnected() {
  std::shared_ptr<ble::Device> device;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    device = device_;
  }
  return device && device->GetConnectionStatus() == ble::ConnectionStatus::kConnected;
}

bool CVelkoraTriggerUnit::IsReady() {
  // Asked before locking, because IsConnected takes the same mutex.
  if (!IsConnected()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return ready_;
}

// Hands out the received texts one by one, oldest first. The event holds just the latest text, so
// a reader that falls behind gets the earlier ones here.
std::optional<std::string> CVelkoraTriggerUnit::TakeReceivedText() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (received_.empty()) return std::nullopt;
  std::string text = std::move(received_.front());
  received_.pop_front();
  return text;
}

void CVelkoraTriggerUnit::OnNotification(const std::vector<uint8_t>& bytes) {
  std::string text(bytes.begin(), bytes.end());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(text);
  }
  {
    std::lock_guard<std::mutex> lock(event_.mutex_);
    event_.text_ = text;
  }
  Raise(kTextReceived);
  // An accepted reply releases one queued entry, which spaces queued commands out by the unit's
  // answers. A rejected text leaves the queue waiting.
  if (ParseReply(text)) SendNextQueued();
}

void CVelkoraTriggerUnit::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    // The lock ends with this block, before the gate is closed: closing waits for work already
    // running, and that work may need the mutex to finish.
    closed_ = true;
  }
  // From here on nothing delivered by the radio or the clock runs; work running now ends first.
  gate_->Close();
  StopSearch();
  DropDevice();
  std::lock_guard<std::mutex> lock(mutex_);
  handler_ = nullptr;
  owner_ = nullptr;
  otherDevices_.clear();
  received_.clear();
  queue_.clear();
  log_.clear();
}

// ---- protocol

void CVelkoraTriggerUnit::OnReady() {
  // Reached both from the AW reply and from the queued "*ready" mark, so one read-back can raise
  // kReady twice. The owner is called with the mutex released.
  TriggerUnitOwner* owner = nullptr;
  std::string address;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    owner = owner_;
    address = unitAddress_;
  }
  // The first unit that gets this far is the one used from now on.
  if (owner && !address.empty() && owner->RememberedUnitAddress().empty()) owner->RememberUnitAddress(address);
  Raise(kReady);
}

// A position past the end also gives 0, so ParseReply needs no length checks: fields missing from
// a short reply read as 0.
int CVelkoraTriggerUnit::ParseHexField(const std::string& text, size_t position, int n) {
  int value = 0;
  for (int i = 0; i < n; ++i) {
    const size_t at = position + static_cast<size_t>(i);
    if (at >= text.size()) break;
    const int digit = vk::HexDigit(text[at]);
    if (digit < 0) break;
    value = value * 16 + digit;
  }
  return value;
}

int CVelkoraTriggerUnit::ParseSignedHex16(const std::string& text, size_t position) {
  const int value = ParseHexField(text, position, 4);
  // For example "fff6" is 65526 and becomes -10, while "7fff" stays 32767.
  return value >= 0x8000 ? value - 0x10000 : value;
}

// Returns true for an accepted reply. The read-back runs as a chain in which each answer picks the
// next command: V leads to "~CFG?", CFG to "~N?", N to "~AM?" and AM to "~AW?". Fields change
// under the lock; sending, the sample and OnReady wait until it is released, as they lock again or
// call out.
bool CVelkoraTriggerUnit::ParseReply(const std::string& text) {
  std::string next;  // written at once (resend on)
  bool ready = false;
  bool sample = false;
  int gyro[3] = {0, 0, 0};
  int acc[3] = {0, 0, 0};
  uint64_t gmStart = 0;
  TriggerUnitOwner* owner = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    log_ += text;
    log_ += "\r\n";
    // Text without a carriage return is logged but not parsed. Finding one also proves the text is
    // not empty, so text[0] exists and compare may start at 1.
    if (text.find('\r') == std::string::npos) return false;
    const char second = text.size() > 1 ? text[1] : '\0';
    bool accepted = true;
    switch (text[0]) {
      case 'C':
        if (text.compare(1, 3, "FG-") != 0) {
          accepted = false;
          break;
        }
        // "CFG-05,04,1d4c" gives 5, 4 * 10 = 40 and 7500. The value read back can therefore be
        // odd, though SetCfg0 takes only even ones.
        cfg0_ = ParseHexField(text, 4, 2);
        cfg1_ = ParseHexField(text, 7, 2) * 10;
        cfg2_ = ParseHexField(text, 10, 4);
        readBackFlags_ |= kFlagCfg;
        next = "~N?\r\n";
        break;
      case 'G':
        if (second == 'M') {
          // Three fields of four digits follow each other without separators, so "0010fff60000"
          // from position 3 gives 16, -10 and 0. The values wait here until a GY line completes
          // the sample.
          acc_[0] = ParseSignedHex16(text, 3);
          acc_[1] = ParseSignedHex16(text, 7);
          acc_[2] = ParseSignedHex16(text, 11);
        } else if (second == 'Y') {
          gyro[0] = ParseSignedHex16(text, 3);
          gyro[1] = ParseSignedHex16(text, 7);
          gyro[2] = ParseSignedHex16(text, 11);
          for (int i = 0; i < 3; ++i) acc[i] = acc_[i];
          gmStart = gmStartTick_;
          owner = owner_;
          sample = true;
        } else {
          accepted = false;
        }
        break;
      case 'A':
        if (second == 'M') {
          am_ = ParseHexField(text, 3, 4);
          readBackFlags_ |= kFlagAm;
          next = "~AW?\r\n";
        } else if (second == 'W') {
          aw_[0] = ParseHexField(text, 3, 2);
          aw_[1] = ParseHexField(text, 6, 2);
          aw_[2] = ParseHexField(text, 9, 2);
          readBackFlags_ |= kFlagAw;
          ready_ = true;
          ready = true;
        } else if (second != '-') {
          // A reply beginning "A-" changes no field but is still accepted, so it stops pending
          // resends and releases the next queued entry.
          accepted = false;
        }
        break;
      case 'V':
        version_ = text.size() > 2 ? text.substr(2) : std::string();
        readBackFlags_ |= kFlagV;
        next = "~CFG?\r\n";
        // Goes behind commands already queued. If there are none, OnNotification takes it right
        // after this reply, so the unit counts as ready before the CFG reply has come.
        queue_.emplace_back("*ready");
        break;
      case 'N':
        nReply_ = text.size() > 2 ? text.substr(2) : std::string();
        readBackFlags_ |= kFlagN;
        next = "~AM?\r\n";
        break;
      case 'E':
        // A unit that cannot answer "~N?" still completes the read-back after the fourth error.
        if (++errorCount_ > 3 && !(readBackFlags_ & kFlagN)) {
          // Setting the flag makes this happen once: a fifth error finds it set and does not send
          // "~AM?" again.
          readBackFlags_ |= kFlagN;
          next = "~AM?\r\n";
        }
        break;
      default:
        accepted = false;
        break;
    }
    if (!accepted) return false;
    // Rejected texts return above and leave the counter alone, so they do not stop a resend.
    ++replyCounter_;
  }
  if (sample && owner) {
    if (SampleSink* sink = owner->GetSampleSink()) {
      // Milliseconds since the stream was started; 2500 reaches the sink as 2.5 seconds.
      const auto elapsed = static_cast<uint32_t>(clock_.NowMs() - gmStart);
      sink->SendSample(elapsed * 0.001, acc[0], acc[1], acc[2], gyro[0], gyro[1], gyro[2]);
    }
  }
  if (!next.empty()) SendLine(next, true);
  if (ready) OnReady();
  return true;
}

// Takes at most one entry from the queue and returns whether there was one. True does not mean
// that a line was written: a marker writes nothing, and SendLine drops commands while the unit is
// not connected.
bool CVelkoraTriggerUnit::SendNextQueued() {
  std::string entry;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) return false;
    entry = std::move(queue_.front());
    queue_.pop_front();
    if (entry[0] == '*') {
      if (entry != "*ready") return true;  // markers other than "*ready" are dropped unwritten
      ready_ = true;
    } else {
      // Each queued command starts a new count of E replies.
      errorCount_ = 0;
    }
  }
  if (entry[0] == '*') {
    OnReady();
  } else {
    SendLine(entry, true);
  }
  return true;
}

void CVelkoraTriggerUnit::SendLine(const std::string& text, bool resend) { SendLineAttempt(text, resend, 0); }

// Writes the line and, with resend on, looks one second after the completed write whether a reply
// was accepted. If not, it writes again with resends one higher. A silent unit thus gets the first
// write and 10 repeats, 11 in all, and kFailed follows about 11 seconds after the first.
void CVelkoraTriggerUnit::SendLineAttempt(const std::string& text, bool resend, int resends) {
  std::shared_ptr<ble::Characteristic> write;
  uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    write = write_;
    generation = generation_;
  }
  if (!write || !IsConnected()) return;  // dropped, as any command to a unit not connected
  GatePtr gate = gate_;
  write->WriteValue(std::vector<uint8_t>(text.begin(), text.end()),
                    [gate, this, text, resend, resends, generation](ble::Status status) {
                      gate->Run([&] {
                        // Only a write that succeeded starts the wait for a reply.
                        if (status != ble::Status::kSuccess || !resend) return;
                        uint32_t noted = 0;
                        {
                          std::lock_guard<std::mutex> lock(mutex_);
                          if (generation != generation_) return;
                          // Noted at completion: a reply accepted before it does not count.
                          noted = replyCounter_;
                        }
                        clock_.After(kResendDelayMs, [gate, this, text, resends, generation, noted] {
                          gate->Run([&] {
                            {
                              std::lock_guard<std::mutex> lock(mutex_);
                              // Any reply accepted since then ends the resending, not just the
                              // answer to this command.
                              if (generation != generation_ || noted != replyCounter_) return;
                            }
                            if (resends >= kMaxResends) {
                              // A unit that never answers: the page closes it and searches again.
                              Raise(kFailed);
                              return;
                            }
                            SendLineAttempt(text, true, resends + 1);
                          });
                        });
                      });
                    });
}

void CVelkoraTriggerUnit::RequestVersion() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Starts a new read-back: IsReady turns false until it is set again, and with kFlagN cleared
    // the error rule in ParseReply can apply once more.
    readBackFlags_ = 0;
    ready_ = false;
  }
  SendLine("~V?\r\n", true);
}

// Like the other setters, this changes only the local copy and refuses a value out of range
// without touching the old one. WriteSettings sends the values.
bool CVelkoraTriggerUnit::SetCfg0(int value) {
  if (value != 0 && value != 2 && value != 4) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  cfg0_ = value;
  return true;
}

bool CVelkoraTriggerUnit::SetCfg1(int value) {
  // Sent in tens, so the last digit is lost: 239 goes out as 23, hexadecimal 17, and a reply with
  // that value reads back as 230.
  if (value < 1 || value > 239) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  cfg1_ = value;
  return true;
}

bool CVelkoraTriggerUnit::SetCfg2(int value) {
  if (value < 2500 || value > 30000) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  cfg2_ = value;
  return true;
}

bool CVelkoraTriggerUnit::SetAm(int value) {
  // The upper limit is 4e20 in hexadecimal, which fits the four digits of the AM line.
  if (value < 0 || value > 20000) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  am_ = value;
  return true;
}

bool CVelkoraTriggerUnit::SetAw(int index, int value) {
  // The index is checked before it reaches the array, and 99 is 63 in hexadecimal, within the two
  // digits of the AW line.
  if (index < 0 || index > 2 || value < 0 || value > 99) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  aw_[index] = value;
  return true;
}

bool CVelkoraTriggerUnit::WriteSettings() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    char line[64];
    // The low bit is always set on the wire. The starting values 0, 40 and 7500 give
    // "~CFG=01,04,1d4c", followed by "~AM=0258" and "~AW=00,05,0a".
    std::snprintf(line, sizeof line, "~CFG=%02x,%02x,%04x\r\n", static_cast<unsigned>(cfg0_ | 1),
                  static_cast<unsigned>(cfg1_ / 10), static_cast<unsigned>(cfg2_));
    queue_.emplace_back(line);
    std::snprintf(line, sizeof line, "~AM=%04x\r\n", static_cast<unsigned>(am_));
    queue_.emplace_back(line);
    std::snprintf(line, sizeof line, "~AW=%02x,%02x,%02x\r\n", static_cast<unsigned>(aw_[0]),
                  static_cast<unsigned>(aw_[1]), static_cast<unsigned>(aw_[2]));
    queue_.emplace_back(line);
    // Asking for CFG last starts the read-back chain, so the fields end up with what the unit
    // reports.
    queue_.emplace_back("~CFG?\r\n");
  }
  // Sends only the entry at the front; the others each wait for an accepted reply.
  return SendNextQueued();
}

void CVelkoraTriggerUnit::StartRovAzovez() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ready_) return;
  }
  // Sent once: without resend there is no timer, so a missing answer neither repeats the command
  // nor raises kFailed.
  SendLine("~GM=1\r\n", false);
  std::lock_guard<std::mutex> lock(mutex_);
  // The zero point of the sample times that ParseReply passes to the sink.
  gmStartTick_ = clock_.NowMs();
}

void CVelkoraTriggerUnit::StopRovAzovez() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ready_) return;
  }
  SendLine("~GM=0\r\n", false);
}

bool CVelkoraTriggerUnit::SaveRovAzovezText() {
  std::string log;
  TriggerUnitOwner* owner = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Works on a copy, so the slow file work does not hold up incoming notifications.
    log = log_;
    owner = owner_;
  }
  if (log.empty() || !owner) return false;
  const std::filesystem::path folder = Utf8Path(owner->LocalFolder());
  std::error_code error;
  // A failure is not checked here; if the folder is missing, opening the file below fails and the
  // method returns false.
  std::filesystem::create_directories(folder, error);
  const std::filesystem::path target = folder / kLogFileName;
  std::filesystem::path temporary = target;
  // The temporary file sits in the same folder, so the rename does not cross volumes.
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(log.data(), static_cast<std::streamsize>(log.size()));
    // Closing flushes the buffer, so the check after it also catches an error that shows up only
    // then, such as a full disk.
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  // Written whole first, then put in place of the earlier file.
  std::filesystem::rename(temporary, target, error);
  if (error) {
    // The earlier log file has not been touched at this point, so only the new copy is removed.
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace trigger
