/*
 * Emulates a Bluetooth LE radio and its trigger units in memory. Completions, scan reports and
 * notifications are queued through Post and run one at a time on a single thread, which holds
 * delivery_ around each item. Units, scanners, handlers and the queue are shared under mutex_,
 * which is released before a handler is called or work is posted. A written command goes from
 * WriteValue to HandleCommand, and its replies return through Notify, which needs the descriptor
 * to be enabled first. Timed work waits on the clock and passes the gate, which the destructor
 * closes.
 */
#include "emulated_trigger.h"

#include <cstdio>
#include <utility>

namespace trigger {

namespace {

// Only the low 16 bits are kept, so negative values come out in two's complement: -1 gives ffff
// and 256 gives 0100.
std::string Hex16(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(value) & 0xffffU);
  return text;
}

// Reads n hexadecimal digits at the position; -1 when one is missing.
int ReadHex(const std::string& text, size_t position, int n) {
  // Digits are taken from the left: for 1f, value goes from 0 to 1, then to 1 * 16 + 15 = 31. The
  // callers ask for at most four digits, so a result is at most 65535 and -1 can only mean
  // failure.
  int value = 0;
  for (int i = 0; i < n; ++i) {
    const size_t at = position + static_cast<size_t>(i);
    if (at >= text.size()) return -1;
    const char c = text[at];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

// ---- the radio's objects

class CEmulatedTriggerRadio::Scanner : public ble::Scanner {
 public:
  // The radio and the events are not owned. The radio must outlive the scanner, since even the
  // destructor locks the radio's mutexes.
  Scanner(CEmulatedTriggerRadio& radio, int id, ble::ScanEvents* events) : radio_(radio), id_(id), events_(events) {}
  ~Scanner() override { Detach(); }
  void Start() override;
  void Stop() override {
    std::lock_guard<std::mutex> lock(radio_.mutex_);
    // The scanner stays registered until Detach. A completion report still pending looks for
    // kStarted and is dropped.
    status_ = ble::WatcherStatus::kStopped;
  }
  ble::WatcherStatus Status() override {
    std::lock_guard<std::mutex> lock(radio_.mutex_);
    return status_;
  }
  void Detach() override {
    // A report under way on the radio's thread ends first (unless this is that thread).
    std::lock_guard<std::recursive_mutex> delivering(radio_.delivery_);
    // delivery_ is taken before mutex_, the same order as on the radio's thread, where Run holds
    // delivery_ while the work locks mutex_; the reverse order could deadlock. delivery_ is
    // recursive so that a report handler can detach its own scanner.
    std::lock_guard<std::mutex> lock(radio_.mutex_);
    events_ = nullptr;
    // Reports still queued carry only the id, so ScanReport no longer finds the scanner and drops
    // them.
    radio_.scanners_.erase(id_);
  }

 private:
  friend class CEmulatedTriggerRadio;
  CEmulatedTriggerRadio& radio_;
  int id_;
  ble::ScanEvents* events_;                                   // guarded by the radio's mutex
  ble::WatcherStatus status_ = ble::WatcherStatus::kCreated;  // likewise
};

// The descriptor value and the handlers live in the radio, not here. Several objects for one unit
// therefore share the same state, and releasing one does not remove the handlers added through it.
class CEmulatedTriggerRadio::CharacteristicImpl : public ble::Characteristic {
 public:
  CharacteristicImpl(CEmulatedTriggerRadio& radio, int unit, std::string uuid, uint32_t properties)
      : radio_(radio), unit_(unit), uuid_(std::move(uuid)), properties_(properties) {}
  std::string Uuid() override { return uuid_; }
  uint32_t Properties() override { return properties_; }
  ble::Token AddValueChanged(std::function<void(const std::vector<uint8_t>&)> handler) override {
    std::lock_guard<std::mutex> lock(radio_.mutex_);
    const ble::Token token = radio_.nextToken_++;
    // Value and connection handlers share one map and one token counter; true marks a value
    // handler. The entry is bound to the unit, not to this characteristic.
    radio_.handlers_[token] = Handler{unit_, true, std::move(handler), nullptr};
    return token;
  }
  void RemoveValueChanged(ble::Token token) override {
    std::lock_guard<std::mutex> lock(radio_.mutex_);
    radio_.handlers_.erase(token);
  }
  void WriteCccd(ble::CccdValue value, std::function<void(ble::Status)> done) override {
    // The work captures the radio and the unit's index instead of this, because the client may
    // release the characteristic before the work runs.
    CEmulatedTriggerRadio& radio = radio_;
    const int unit = unit_;
    radio_.Post([&radio, unit, value, done = std::move(done)] {
      bool ok = false;
      {
        std::lock_guard<std::mutex> lock(radio.mutex_);
        Unit& u = radio.units_[unit];
        ok = u.powered && !u.hooks.failCccd;
        if (ok) u.cccd = value;
      }
      done(ok ? ble::Status::kSuccess : ble::Status::kUnreachable);
    });
  }
  void WriteValue(std::vector<uint8_t> value, std::function<void(ble::Status)> done) override {
    CEmulatedTriggerRadio& radio = radio_;
    const int unit = unit_;
    radio_.Post([&radio, unit, value = std::move(value), done = std::move(done)] {
      if (!radio.Powered(unit)) {
        done(ble::Status::kUnreachable);
        return;
      }
      // The write completes before the command is handled, so the client sees success first and
      // the reply later, even when that reply is E.
      done(ble::Status::kSuccess);
      radio.HandleCommand(unit, std::string(value.begin(), value.end()));
    });
  }

 private:
  CEmulatedTriggerRadio& radio_;
  int unit_;
  std::string uuid_;
  uint32_t properties_;
};

class CEmulatedTriggerRadio::ServiceImpl : public ble::Service {
 public:
  ServiceImpl(CEmulatedTriggerRadio& radio, int unit, std::string uuid)
      : radio_(radio), unit_(unit), uuid_(std::move(uuid)) {}
  std::string Uuid() override { return uuid_; }
  void GetCharacteristics(
      std::function<void(ble::Status, std::vector<std::shared_ptr<ble::Characteristic>>)> done) override {
    CEmulatedTriggerRadio& radio = radio_;
    const int unit = unit_;
    const bool unitService = ble::SameUuid(uuid_, ble::ShortUuid(0x2B00));
    radio_.Post([&radio, unit, unitService, done = std::move(done)] {
      Hooks hooks;
      bool powered = false;
      {
        std::lock_guard<std::mutex> lock(radio.mutex_);
        // Both are copied under one lock, so the answer rests on a single moment's state and is
        // built without holding mutex_.
        hooks = radio.units_[unit].hooks;
        powered = radio.units_[unit].powered;
      }
      std::vector<std::shared_ptr<ble::Characteristic>> list;
      if (!powered || hooks.failCharacteristics) {
        done(ble::Status::kUnreachable, list);
        return;
      }
      if (unitService) {
        // The hooks can give this characteristic other properties. Notify looks at the descriptor
        // value, not at these bits.
        list.push_back(
            std::make_shared<CharacteristicImpl>(radio, unit, ble::ShortUuid(0x2B10), hooks.notifyProperties));
        list.push_back(std::make_shared<CharacteristicImpl>(radio, unit, ble::ShortUuid(0x2B11), ble::kPropertyWrite));
      } else {
        list.push_back(std::make_shared<CharacteristicImpl>(radio, unit, ble::ShortUuid(0x2A00), ble::kPropertyRead));
      }
      done(ble::Status::kSuccess, list);
    });
  }

 private:
  CEmulatedTriggerRadio& radio_;
  int unit_;
  std::string uuid_;
};

class CEmulatedTriggerRadio::DeviceImpl : public ble::Device {
 public:
  DeviceImpl(CEmulatedTriggerRadio& radio, int unit, std::string id) : radio_(radio), unit_(unit), id_(std::move(id)) {}
  std::string Id() override { return id_; }
  ble::ConnectionStatus GetConnectionStatus() override {
    // Connection is the same as power here: an opened device reads as disconnected after PowerOff
    // and as connected again after PowerOn, without being reopened.
    return radio_.Powered(unit_) ? ble::ConnectionStatus::kConnected : ble::ConnectionStatus::kDisconnected;
  }
  ble::Token AddConnectionStatusChanged(std::function<void()> handler) override {
    std::lock_guard<std::mutex> lock(radio_.mutex_);
    const ble::Token token = radio_.nextToken_++;
    radio_.handlers_[token] = Handler{unit_, false, nullptr, std::move(handler)};
    return token;
  }
  void RemoveConnectionStatusChanged(ble::Token token) override {
    std::lock_guard<std::mutex> lock(radio_.mutex_);
    radio_.handlers_.erase(token);
  }
  void GetServices(std::function<void(ble::Status, std::vector<std::shared_ptr<ble::Service>>)> done) override {
    CEmulatedTriggerRadio& radio = radio_;
    const int unit = unit_;
    radio_.Post([&radio, unit, done = std::move(done)] {
      Hooks hooks;
      bool powered = false;
      {
        std::lock_guard<std::mutex> lock(radio.mutex_);
        hooks = radio.units_[unit].hooks;
        powered = radio.units_[unit].powered;
      }
      std::vector<std::shared_ptr<ble::Service>> list;
      if (!powered || hooks.failServices) {
        done(ble::Status::kUnreachable, list);
        return;
      }
      // This service comes first, so a client has to find the unit's service by UUID; with
      // noUnitService it is the only one listed.
      list.push_back(std::make_shared<ServiceImpl>(radio, unit, ble::ShortUuid(0x1800)));
      if (!hooks.noUnitService) list.push_back(std::make_shared<ServiceImpl>(radio, unit, ble::ShortUuid(0x2B00)));
      done(ble::Status::kSuccess, list);
    });
  }

 private:
  CEmulatedTriggerRadio& radio_;
  int unit_;
  std::string id_;
};

// ---- the radio

CEmulatedTriggerRadio::CEmulatedTriggerRadio(Clock& clock) : clock_(clock), thread_([this] { Run(); }) {}

CEmulatedTriggerRadio::~CEmulatedTriggerRadio() {
  // Clock callbacks use this object inside gate->Run, so the gate must close while the object is
  // still whole.
  gate_->Close();  // the clock's pending work for the stream and the pulls ends here
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Run tests stopping_ before it takes the next item, so work still queued is dropped and its
    // completions are not called. The item under way is finished first, and join waits for it, so
    // the radio must not be destroyed from its own thread.
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

// Work on the radio's thread may post more work, which runs after the items already queued. The
// caller must not hold mutex_, which is locked here and is not recursive.
void CEmulatedTriggerRadio::Post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(work));
  }
  wake_.notify_all();
}

void CEmulatedTriggerRadio::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) break;
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    // Set under the same lock as the pop, so WaitIdle cannot see an empty queue and take an item
    // about to run for finished.
    busy_ = true;
    lock.unlock();
    {
      std::lock_guard<std::recursive_mutex> delivering(delivery_);
      work();
    }
    lock.lock();
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
  // Waiters are released at shutdown even if items are left in the queue.
  busy_ = false;
  idle_.notify_all();
}

// Waits for queued and running work, not for timers pending on the clock. Called from work on the
// radio's thread it would not return, because busy_ stays true until that work ends.
void CEmulatedTriggerRadio::WaitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return stopping_ || (queue_.empty() && !busy_); });
}

bool CEmulatedTriggerRadio::Powered(int unit) {
  std::lock_guard<std::mutex> lock(mutex_);
  return units_[unit].powered;
}

// The returned index, 0 for the first unit, names the unit in the other calls, which do not check
// its range.
int CEmulatedTriggerRadio::AddUnit(const std::string& address, const std::string& version) {
  std::lock_guard<std::mutex> lock(mutex_);
  Unit unit;
  unit.address = address;
  unit.version = version;
  units_.push_back(unit);
  return static_cast<int>(units_.size()) - 1;
}

void CEmulatedTriggerRadio::SetHooks(int unit, const Hooks& hooks) {
  std::lock_guard<std::mutex> lock(mutex_);
  units_[unit].hooks = hooks;
}

void CEmulatedTriggerRadio::AddOtherDevice(const std::string& name, const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  others_.push_back(Other{name, address});
}

void CEmulatedTriggerRadio::SetCfg(int unit, int cfg0, int cfg1Field, int cfg2) {
  std::lock_guard<std::mutex> lock(mutex_);
  units_[unit].cfg[0] = cfg0;
  units_[unit].cfg[1] = cfg1Field;
  units_[unit].cfg[2] = cfg2;
}

// The six values change under one lock, so a stream sample cannot mix old and new ones.
void CEmulatedTriggerRadio::SetMotion(int unit, const int acc[3], const int gyro[3]) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < 3; ++i) {
    units_[unit].acc[i] = acc[i];
    units_[unit].gyro[i] = gyro[i];
  }
}

// The caller must hold mutex_. Locking it here would deadlock, since Start and PowerOn call this
// with the lock held.
ble::DeviceInfo CEmulatedTriggerRadio::InfoOf(int unit, bool withName) {
  ble::DeviceInfo info;
  info.address = units_[unit].address;
  info.id = IdOf(info.address);
  if (withName) info.name = "VKTrigger";
  info.isConnectable = true;
  info.isConnected = false;
  return info;
}

std::unique_ptr<ble::Scanner> CEmulatedTriggerRadio::CreateScanner(ble::ScanEvents* events) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int id = nextScanner_++;
  auto scanner = std::make_unique<Scanner>(*this, id, events);
  // The map keeps a plain pointer while the caller owns the scanner. Detach, which the destructor
  // also calls, removes it before it can dangle.
  scanners_[id] = scanner.get();
  return scanner;
}

// Must run as posted work: the events pointer is used after mutex_ is released, and only delivery_
// keeps Detach from returning meanwhile.
void CEmulatedTriggerRadio::ScanReport(int scannerId, const std::function<void(ble::ScanEvents&)>& report) {
  ble::ScanEvents* events = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = scanners_.find(scannerId);
    if (found == scanners_.end()) return;
    events = found->second->events_;
  }
  // Still under the delivery lock: Detach waits for this report.
  if (events) report(*events);
}

void CEmulatedTriggerRadio::Scanner::Start() {
  CEmulatedTriggerRadio& radio = radio_;
  const int id = id_;
  std::vector<std::function<void(ble::ScanEvents&)>> reports;
  {
    std::lock_guard<std::mutex> lock(radio.mutex_);
    // A scanner starts once; a second Start, or one after Stop, does nothing.
    if (status_ != ble::WatcherStatus::kCreated) return;
    status_ = ble::WatcherStatus::kStarted;
    for (size_t i = 0; i < radio.units_.size(); ++i) {
      const int unit = static_cast<int>(i);
      // A unit that is off is left out here; PowerOn reports it to the scanners running then.
      if (!radio.units_[i].powered) continue;
      if (radio.units_[i].hooks.lateName) {
        // The unit first appears without a name, and an Updated report brings the name as a
        // separate item, so the client has to merge the two.
        reports.emplace_back([info = radio.InfoOf(unit, false)](ble::ScanEvents& e) { e.OnAdded(info); });
        ble::DeviceUpdate update;
        update.id = IdOf(radio.units_[i].address);
        update.name = std::string("VKTrigger");
        reports.emplace_back([update](ble::ScanEvents& e) { e.OnUpdated(update); });
      } else {
        reports.emplace_back([info = radio.InfoOf(unit, true)](ble::ScanEvents& e) { e.OnAdded(info); });
      }
    }
    for (const Other& other : radio.others_) {
      ble::DeviceInfo info;
      info.id = IdOf(other.address);
      info.name = other.name;
      info.address = other.address;
      info.isConnectable = true;
      info.isConnected = false;
      reports.emplace_back([info](ble::ScanEvents& e) { e.OnAdded(info); });
    }
  }
  // Posting waits until mutex_ is released, because Post locks it. The id stands in for the
  // scanner, which may be gone when the work runs.
  for (auto& report : reports) {
    radio.Post([&radio, id, report] { radio.ScanReport(id, report); });
  }
  GatePtr gate = radio.gate_;
  radio.clock_.After(kEnumerationMs, [gate, &radio, id] {
    gate->Run([&] {
      radio.Post([&radio, id] {
        {
          std::lock_guard<std::mutex> lock(radio.mutex_);
          auto found = radio.scanners_.find(id);
          // Tested when the work runs, since the scanner may have been stopped or detached during
          // the delay.
          if (found == radio.scanners_.end() || found->second->status_ != ble::WatcherStatus::kStarted) return;
          found->second->status_ = ble::WatcherStatus::kEnumerationCompleted;
        }
        radio.ScanReport(id, [](ble::ScanEvents& e) { e.OnEnumerationCompleted(); });
      });
    });
  });
}

void CEmulatedTriggerRadio::OpenDevice(const std::string& id, std::function<void(std::shared_ptr<ble::Device>)> done) {
  Post([this, id, done = std::move(done)] {
    int unit = -1;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (size_t i = 0; i < units_.size(); ++i) {
        // Power is not tested: a unit that is off still opens, then reads as disconnected with its
        // services unreachable. If two units share an address, the one added last is opened.
        // Devices from AddOtherDevice are not searched.
        if (IdOf(units_[i].address) == id && !units_[i].hooks.unreachableOpen) unit = static_cast<int>(i);
      }
    }
    done(unit < 0 ? nullptr : std::make_shared<DeviceImpl>(*this, unit, id));
  });
}

void CEmulatedTriggerRadio::Notify(int unit, const std::string& text) {
  std::vector<std::function<void(const std::vector<uint8_t>&)>> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Text that cannot be delivered now is dropped, not kept for later.
    if (!units_[unit].powered || units_[unit].cccd == ble::CccdValue::kNone) return;
    for (auto& entry : handlers_) {
      // The handlers are copied so that they run without mutex_ and can add or remove handlers
      // themselves. One removed while the copies are being called still gets this text.
      if (entry.second.unit == unit && entry.second.value) targets.push_back(entry.second.onValue);
    }
  }
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  for (auto& target : targets) target(bytes);
}

// The handlers learn only that something changed; GetConnectionStatus gives the state at the time
// of asking.
void CEmulatedTriggerRadio::FireStatus(int unit) {
  std::vector<std::function<void()>> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& entry : handlers_) {
      if (entry.second.unit == unit && !entry.second.value) targets.push_back(entry.second.onStatus);
    }
  }
  for (auto& target : targets) target();
}

void CEmulatedTriggerRadio::HandleCommand(int unit, const std::string& text) {
  std::vector<std::string> replies;
  bool startStream = false;
  uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Unit& u = units_[unit];
    // Recorded with its line ending and before the silent test, so Received also shows commands
    // that got no answer.
    u.received.push_back(text);
    if (u.hooks.silent) return;
    std::string command = text;
    while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) command.pop_back();
    char line[64];
    if (command == "~V?") {
      replies.push_back("V " + u.version);
    } else if (command == "~CFG?") {
      std::snprintf(line, sizeof line, "CFG-%02x,%02x,%04x", static_cast<unsigned>(u.cfg[0]),
                    static_cast<unsigned>(u.cfg[1]), static_cast<unsigned>(u.cfg[2]));
      replies.emplace_back(line);
    } else if (command == "~N?") {
      replies.emplace_back(u.hooks.answerN ? "N VKT-0001" : "E");
    } else if (command == "~AM?") {
      replies.push_back("AM " + Hex16(u.am));
    } else if (command == "~AW?") {
      std::snprintf(line, sizeof line, "AW %02x,%02x,%02x", static_cast<unsigned>(u.aw[0]),
                    static_cast<unsigned>(u.aw[1]), static_cast<unsigned>(u.aw[2]));
      replies.emplace_back(line);
    } else if (command.size() == 15 && command.compare(0, 5, "~CFG=") == 0 && command[7] == ',' && command[10] == ',' &&
               ReadHex(command, 5, 2) >= 0 && ReadHex(command, 8, 2) >= 0 && ReadHex(command, 11, 4) >= 0) {
      // For ~CFG=01,0a,0100 the size is 15, the commas are at 7 and 10, and the digits at 5, 8 and
      // 11 give 1, 10 and 256. The size is tested first, so the fixed positions lie within the
      // text. A malformed command changes no setting and ends at the E reply.
      u.cfg[0] = ReadHex(command, 5, 2);
      u.cfg[1] = ReadHex(command, 8, 2);
      u.cfg[2] = ReadHex(command, 11, 4);
      replies.emplace_back("A-");
    } else if (command.size() == 8 && command.compare(0, 4, "~AM=") == 0 && ReadHex(command, 4, 4) >= 0) {
      u.am = ReadHex(command, 4, 4);
      replies.emplace_back("A-");
    } else if (command.size() == 12 && command.compare(0, 4, "~AW=") == 0 && command[6] == ',' && command[9] == ',' &&
               ReadHex(command, 4, 2) >= 0 && ReadHex(command, 7, 2) >= 0 && ReadHex(command, 10, 2) >= 0) {
      u.aw[0] = ReadHex(command, 4, 2);
      u.aw[1] = ReadHex(command, 7, 2);
      u.aw[2] = ReadHex(command, 10, 2);
      replies.emplace_back("A-");
    } else if (command == "~GM=1") {
      // A repeated ~GM=1 leaves the running stream alone, so a second chain of ticks does not
      // start. Neither stream command is answered when it succeeds.
      if (!u.streaming) {
        u.streaming = true;
        generation = ++u.streamGeneration;
        startStream = true;
      }
    } else if (command == "~GM=0") {
      u.streaming = false;
      // Makes a tick still waiting on the clock stale. If a stream started as generation 1 is
      // stopped (2) and started again (3), the old tick carries 1 and ends instead of running
      // beside the new one.
      ++u.streamGeneration;
    } else {
      replies.emplace_back("E");
    }
    for (std::string& reply : replies) reply += u.hooks.carriageReturn ? "\r\n" : "\n";
  }
  for (const std::string& reply : replies) {
    // Each reply is its own item, so power and the descriptor are tested when it is delivered, not
    // when the command is handled.
    Post([this, unit, reply] { Notify(unit, reply); });
  }
  if (startStream) {
    GatePtr gate = gate_;
    // The first sample comes one period after the command. The callback only posts, so StreamTick
    // runs on the radio's thread.
    clock_.After(kStreamPeriodMs, [gate, this, unit, generation] {
      gate->Run([&] { Post([this, unit, generation] { StreamTick(unit, generation); }); });
    });
  }
}

void CEmulatedTriggerRadio::StreamTick(int unit, uint64_t generation) {
  std::string gm;
  std::string gy;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Unit& u = units_[unit];
    // Returning without setting the next timer is what ends the stream.
    if (!u.streaming || u.streamGeneration != generation || !u.powered) return;
    // Three groups of four digits at 3, 7 and 11, side by side.
    gm = "GM " + Hex16(u.acc[0]) + Hex16(u.acc[1]) + Hex16(u.acc[2]) + "\r\n";
    gy = "GY " + Hex16(u.gyro[0]) + Hex16(u.gyro[1]) + Hex16(u.gyro[2]) + "\r\n";
  }
  // With the descriptor at none both lines are dropped, but the ticks go on, so samples arrive
  // once it is enabled.
  Notify(unit, gm);
  Notify(unit, gy);
  GatePtr gate = gate_;
  clock_.After(kStreamPeriodMs, [gate, this, unit, generation] {
    gate->Run([&] { Post([this, unit, generation] { StreamTick(unit, generation); }); });
  });
}

void CEmulatedTriggerRadio::PullTrigger(int unit) {
  Post([this, unit] { Notify(unit, "~F\r\n"); });
}

void CEmulatedTriggerRadio::SetPeriodicPulls(int unit, uint32_t everyMs) {
  uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A new generation ends the earlier series, so a new period replaces the old one and 0 just
    // stops the pulls.
    generation = ++units_[unit].pullGeneration;
  }
  if (everyMs == 0) return;
  GatePtr gate = gate_;
  clock_.After(everyMs,
               [gate, this, unit, generation, everyMs] { gate->Run([&] { PullTick(unit, generation, everyMs); }); });
}

void CEmulatedTriggerRadio::PullTick(int unit, uint64_t generation, uint32_t everyMs) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (units_[unit].pullGeneration != generation) return;
  }
  // This runs in the clock's callback, and PullTrigger posts the notification. Power is not
  // tested, so the series goes on while the unit is off and its texts are dropped.
  PullTrigger(unit);
  GatePtr gate = gate_;
  clock_.After(everyMs,
               [gate, this, unit, generation, everyMs] { gate->Run([&] { PullTick(unit, generation, everyMs); }); });
}

void CEmulatedTriggerRadio::PowerOff(int unit) {
  std::vector<int> scanners;
  std::string id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Unit& u = units_[unit];
    u.powered = false;
    u.streaming = false;
    // After PowerOn the client has to enable notifications again, while the cfg, am and aw
    // settings are kept.
    u.cccd = ble::CccdValue::kNone;
    ++u.streamGeneration;
    id = IdOf(u.address);
    for (auto& entry : scanners_) scanners.push_back(entry.first);
  }
  for (int scanner : scanners) {
    Post([this, scanner, id] { ScanReport(scanner, [id](ble::ScanEvents& e) { e.OnRemoved(id); }); });
  }
  // Queued last, so the scanners hear of the removal before the connection handlers are called.
  Post([this, unit] { FireStatus(unit); });
}

void CEmulatedTriggerRadio::PowerOn(int unit) {
  std::vector<int> scanners;
  ble::DeviceInfo info;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    units_[unit].powered = true;
    info = InfoOf(unit, true);
    for (auto& entry : scanners_) {
      // A scanner not yet started will find the unit in Start, and a stopped one gets no report.
      if (entry.second->status_ == ble::WatcherStatus::kStarted ||
          entry.second->status_ == ble::WatcherStatus::kEnumerationCompleted) {
        scanners.push_back(entry.first);
      }
    }
  }
  for (int scanner : scanners) {
    Post([this, scanner, info] { ScanReport(scanner, [info](ble::ScanEvents& e) { e.OnAdded(info); }); });
  }
}

// Commands are recorded on the radio's thread, so call WaitIdle first when earlier writes must be
// included.
std::vector<std::string> CEmulatedTriggerRadio::Received(int unit) {
  std::lock_guard<std::mutex> lock(mutex_);
  return units_[unit].received;
}

void CEmulatedTriggerRadio::ClearReceived(int unit) {
  std::lock_guard<std::mutex> lock(mutex_);
  units_[unit].received.clear();
}

bool CEmulatedTriggerRadio::IsStreaming(int unit) {
  std::lock_guard<std::mutex> lock(mutex_);
  return units_[unit].streaming;
}

ble::CccdValue CEmulatedTriggerRadio::Cccd(int unit) {
  std::lock_guard<std::mutex> lock(mutex_);
  return units_[unit].cccd;
}

std::vector<int> CEmulatedTriggerRadio::Settings(int unit) {
  std::lock_guard<std::mutex> lock(mutex_);
  const Unit& u = units_[unit];
  // The order is the three cfg values, am, then the three aw values.
  return {u.cfg[0], u.cfg[1], u.cfg[2], u.am, u.aw[0], u.aw[1], u.aw[2]};
}

// Counts scanners not yet detached, including those not started or already stopped.
int CEmulatedTriggerRadio::ActiveScanners() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(scanners_.size());
}

// Counts value and connection handlers together, across all units.
int CEmulatedTriggerRadio::OpenHandlers() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(handlers_.size());
}

}  // namespace trigger
