/*
 * Imitates wave-out devices in memory, with every open device, write and count in one record under
 * one mutex. Open adds an entry to it and returns a Device tied to that entry; destroying the
 * Device removes the entry. Write logs a copy of the bytes and queues the buffer, and ReturnOne or
 * Reset later marks it done and calls the opener's callback. The callback runs with the mutex
 * held, so it must not call back into the device or the recorder's counters.
 */
#include "wave_out.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

namespace vk::sound {

// Owned jointly by the recorder and its devices, so a device's destructor can still lock the mutex
// after the recorder is gone. Write and Reset also read the recorder's switches through owner_, so
// they need the recorder itself alive.
struct RecordingWaveOut::Shared {
  std::mutex mutex;
  struct OpenDevice {
    uint32_t id = 0;
    uint32_t device = 0;
    std::function<void()> done;
    // An index stays right when writes grows and reallocates; a pointer to the entry would not.
    std::deque<std::pair<WaveBuffer*, size_t>> queued;  // with the index of its write
  };
  std::vector<std::shared_ptr<OpenDevice>> open;
  std::vector<Written> writes;
  uint32_t opens = 0;
  int resets = 0, pauses = 0, restarts = 0, refusals = 0, changed = 0;
};

// Defined here because make_shared needs the complete type, which the header only declares.
std::shared_ptr<RecordingWaveOut::Shared> RecordingWaveOut::MakeShared() { return std::make_shared<Shared>(); }

class RecordingWaveOut::Device final : public WaveDevice {
 public:
  Device(RecordingWaveOut& owner, std::shared_ptr<Shared::OpenDevice> self)
      : owner_(owner), shared_(owner.shared_), self_(std::move(self)) {}
  // Buffers still queued are dropped with the entry: they are not marked done and the callback
  // does not run.
  ~Device() override {
    const std::lock_guard<std::mutex> hold(shared_->mutex);
    for (auto it = shared_->open.begin(); it != shared_->open.end(); ++it) {
      if (*it == self_) {
        shared_->open.erase(it);
        break;
      }
    }
  }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  bool Prepare(WaveBuffer& buffer) override {
    buffer.prepared = true;
    return true;
  }
  void Unprepare(WaveBuffer& buffer) override { buffer.prepared = false; }
  bool Write(WaveBuffer& buffer) override {
    {
      const std::lock_guard<std::mutex> hold(shared_->mutex);
      // Counts down on accepted writes only: from 2, two writes pass and the third finds 0 and is
      // refused. A negative value is never changed, so it sets no limit.
      const int left = owner_.failWriteAfter.load();
      if (owner_.failWrite || !buffer.prepared || left == 0) {
        ++shared_->refusals;
        return false;
      }
      if (left > 0) owner_.failWriteAfter = left - 1;
      buffer.done = false;
      shared_->writes.push_back(
          {self_->device, self_->id, std::string(reinterpret_cast<const char*>(buffer.data), buffer.bytes)});
      self_->queued.emplace_back(&buffer, shared_->writes.size() - 1);
    }
    // Outside the block above, because ReturnOne locks the same mutex, which is not recursive. The
    // id limits the return to this device, and its oldest buffer comes back first, not necessarily
    // the one just written.
    if (owner_.autoReturn) owner_.ReturnOne(self_->id);
    return true;
  }
  void Reset() override {
    const std::lock_guard<std::mutex> hold(shared_->mutex);
    ++shared_->resets;
    // The reset is counted even when it returns nothing.
    if (owner_.keepBuffers || self_->queued.empty()) return;
    for (auto& q : self_->queued) q.first->done = true;
    self_->queued.clear();
    // One call covers the whole queue: three queued buffers give three done flags and a single
    // callback, so the receiver has to look at the flags and not count calls. The bytes are not
    // compared here as they are in ReturnOne.
    self_->done();
  }
  void Pause() override {
    const std::lock_guard<std::mutex> hold(shared_->mutex);
    ++shared_->pauses;
  }
  void Restart() override {
    const std::lock_guard<std::mutex> hold(shared_->mutex);
    ++shared_->restarts;
  }

 private:
  RecordingWaveOut& owner_;
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<Shared::OpenDevice> self_;
};

uint32_t RecordingWaveOut::DeviceCount() { return static_cast<uint32_t>(names.size()); }

bool RecordingWaveOut::DeviceName(uint32_t device, std::string* name) {
  if (device >= names.size()) return false;
  *name = names[device];
  return true;
}

std::unique_ptr<WaveDevice> RecordingWaveOut::Open(uint32_t device, std::function<void()> done) {
  if (failOpen) return nullptr;
  auto self = std::make_shared<Shared::OpenDevice>();
  self->device = device;
  self->done = std::move(done);
  const std::lock_guard<std::mutex> hold(shared_->mutex);
  // Numbering starts at 1, which leaves 0 free to mean every device in ReturnOne.
  self->id = ++shared_->opens;
  shared_->open.push_back(self);
  return std::make_unique<Device>(*this, self);
}

bool RecordingWaveOut::ReturnOne(uint32_t open) {
  // Under the mutex, so that a device closing meanwhile waits until its buffer is back.
  const std::lock_guard<std::mutex> hold(shared_->mutex);
  bool any = false;
  for (auto& d : shared_->open) {
    if ((open != 0 && d->id != open) || d->queued.empty()) continue;
    WaveBuffer& b = *d->queued.front().first;
    // Played: the bytes as the device reads them now.
    const std::string& written = shared_->writes[d->queued.front().second].bytes;
    // The length is compared first, so memcmp runs only over equally long ranges.
    if (b.bytes != written.size() || std::memcmp(b.data, written.data(), written.size()) != 0) ++shared_->changed;
    // Set before the callback, so that whoever it wakes already finds the buffer done.
    b.done = true;
    d->queued.pop_front();
    d->done();
    any = true;
  }
  return any;
}

size_t RecordingWaveOut::ReturnAll() {
  size_t n = 0;
  while (ReturnOne()) ++n;
  return n;
}

size_t RecordingWaveOut::Queued() {
  const std::lock_guard<std::mutex> hold(shared_->mutex);
  size_t n = 0;
  // Covers open devices only; closing one takes its queue out of the sum.
  for (auto& d : shared_->open) n += d->queued.size();
  return n;
}

std::vector<RecordingWaveOut::Written> RecordingWaveOut::Writes() {
  const std::lock_guard<std::mutex> hold(shared_->mutex);
  // A copy made under the mutex, which the caller can read while other threads go on writing.
  return shared_->writes;
}

int RecordingWaveOut::OpenDevices() {
  const std::lock_guard<std::mutex> hold(shared_->mutex);
  // Falls when a device closes, whereas the number from Opens only grows.
  return static_cast<int>(shared_->open.size());
}

int RecordingWaveOut::Opens() {
  const std::lock_guard<std::mutex> hold(shared_->mutex);
  return static_cast<int>(shared_->opens);
}

int RecordingWaveOut::Resets() {
  const std::lock_guard<std::mutex> hold(shared_->mutex);
  return shared_->resets;
}

int RecordingWaveOut::Pauses() {
  const std::lock_guard<std::mutex> hold(shared_->mutex);
  return shared_->pauses;
}

int RecordingWaveOut::Refusals() {
  const std::lock_guard<std::mutex> hold(shared_->mutex);
  return shared_->refusals;
}

int RecordingWaveOut::ChangedBuffers() {
  const std::lock_guard<std::mutex> hold(shared_->mutex);
  return shared_->changed;
}

int RecordingWaveOut::Restarts() {
  const std::lock_guard<std::mutex> hold(shared_->mutex);
  return shared_->restarts;
}

}  // namespace vk::sound
