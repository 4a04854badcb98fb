#include "flight_output.h"

#include "common/library_thread.h"

namespace vk::sound {

FlightSoundOutput::FlightSoundOutput(WaveOut& out, std::function<bool()> askRetry)
    : out_(out), askRetry_(std::move(askRetry)) {}

FlightSoundOutput::~FlightSoundOutput() {
  StopThread();
  std::unique_lock<std::mutex> hold(mutex_);
  CloseLocked(hold, false);
}

uint16_t FlightSoundOutput::SetSettings(const FlightSoundSettings* record) {
  SoundSettings s;
  if (const uint16_t e = DeriveSoundSettings(record, &s)) return e;
  const std::lock_guard<std::mutex> hold(settingsMutex_);
  settings_ = s;
  return 0;
}

bool FlightSoundOutput::Enabled() {
  const std::lock_guard<std::mutex> hold(settingsMutex_);
  return settings_.record.enable != 0;
}

void FlightSoundOutput::StartThread() {
  if (thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> hold(wakeMutex_);
    exit_ = false;
    bufferDone_ = start_ = timerArmed_ = false;
  }
  thread_ = std::thread([this, running = vk::LibraryThread()] { Thread(); });
}

void FlightSoundOutput::StopThread() {
  EndCheck();
  {
    const std::lock_guard<std::mutex> hold(wakeMutex_);
    exit_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void FlightSoundOutput::AbandonThread() {
  checkRunning_ = false;
  {
    const std::lock_guard<std::mutex> hold(wakeMutex_);
    exit_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.detach();
}

void FlightSoundOutput::BeginCheck(uint32_t trap, int16_t shape,
                                   std::function<CheckSample(uint32_t, uint32_t)> source) {
  checkShape_ = shape;
  {
    const std::lock_guard<std::mutex> round(roundMutex_);
    {
      const std::lock_guard<std::mutex> hold(sourceMutex_);
      source_ = std::move(source);
    }
    if (checkRunning_ && checkTrap_ == trap) return;
    checkTrap_ = trap;
    checkRunning_ = true;
    // A start or restart left from the check before is dropped, also one the thread has already
    // taken (the new epoch tells it): taken after the device opened anew, it would start the sound
    // a second time and reset what the first start had queued.
    const std::lock_guard<std::mutex> w(wakeMutex_);
    start_ = timerArmed_ = false;
    ++checkEpoch_;
  }
  Open();
  Signal(false, true);
}

void FlightSoundOutput::EndCheck(bool mayAsk) {
  if (!checkRunning_.exchange(false)) return;
  { const std::lock_guard<std::mutex> round(roundMutex_); }  // the thread's round is over
  Close(mayAsk);
}

uint16_t FlightSoundOutput::Open() {
  std::unique_lock<std::mutex> hold(mutex_);
  CloseLocked(hold, false);
  selected_ = -1;
  paused_ = false;
  current_ = reclaim_ = queued_ = 0;
  inSlot_ = 0;
  if (!Enabled() && !checkRunning_) return 0;
  device_ = out_.Open(WaveOut::kWaveMapper, [this] { Signal(true, false); });
  return device_ ? 0 : 1;
}

void FlightSoundOutput::Close(bool mayAsk) {
  std::unique_lock<std::mutex> hold(mutex_);
  CloseLocked(hold, mayAsk);
}

void FlightSoundOutput::CloseLocked(std::unique_lock<std::mutex>& hold, bool mayAsk) {
  if (!device_) return;
  StopLocked(hold, selected_, mayAsk);
  if (!device_) return;
  for (Slot& s : slots_) {
    if (s.header.prepared) device_->Unprepare(s.header);
  }
  device_.reset();
}

void FlightSoundOutput::Start(int head, int16_t shape, bool mayAsk) {
  std::unique_lock<std::mutex> hold(mutex_);
  StopLocked(hold, selected_, mayAsk);
  shape_ = shape;
  selected_ = head;
  if (device_) device_->Pause();
  current_ = reclaim_ = queued_ = 0;
  inSlot_ = 0;
  synth_ = EffectSynth{};
  synth_.Start(shape);
  paused_ = true;
}

void FlightSoundOutput::Stop(int head, bool mayAsk) {
  std::unique_lock<std::mutex> hold(mutex_);
  StopLocked(hold, head, mayAsk);
}

void FlightSoundOutput::StopLocked(std::unique_lock<std::mutex>& hold, int head, bool mayAsk) {
  if (!device_ || (head != selected_ && head != -1)) return;
  Reclaim(hold);
  if (queued_ == 0) return;
  allDone_.Reset();
  device_->Reset();
  Reclaim(hold);
  while (queued_ > 0) {
    hold.unlock();
    const bool came = allDone_.Wait(stopWait);
    hold.lock();
    if (came || queued_ == 0 || !device_) break;
    // The question only where a caller waits: on the motion thread a box would hold the unit's
    // motion until someone answered it, so there the stop goes on as after Cancel.
    if (!mayAsk || !askRetry_) break;
    hold.unlock();
    const bool retry = askRetry_();
    hold.lock();
    if (!retry || !device_) break;
  }
  if (device_) {
    for (Slot& s : slots_) {
      if (s.header.prepared) device_->Unprepare(s.header);
    }
  }
  queued_ = 0;
  reclaim_ = current_;
}

void FlightSoundOutput::Reclaim(std::unique_lock<std::mutex>&) {
  while (queued_ > 0 && slots_[reclaim_].header.done) {
    WaveBuffer& h = slots_[reclaim_].header;
    if (h.prepared && device_) device_->Unprepare(h);
    reclaim_ = (reclaim_ + 1) % kSlots;
    --queued_;
  }
  if (queued_ == 0) allDone_.Set();
}

void FlightSoundOutput::Mix(int head, bool pointTarget, const SoundTarget& target, uint32_t tick, bool ending) {
  const std::lock_guard<std::mutex> hold(mutex_);
  if (!device_ || head != selected_ || pointTarget) return;
  SoundSettings s;
  {
    const std::lock_guard<std::mutex> hs(settingsMutex_);
    s = settings_;
  }
  synth_.Mix(s, target, tick, ending, queued_ == kSlots, slots_[current_].samples.data(), &inSlot_);
}

void FlightSoundOutput::Queue(int head) {
  const std::lock_guard<std::mutex> hold(mutex_);
  QueueLocked(head);
}

void FlightSoundOutput::QueueLocked(int head) {
  if (!device_ || head != selected_ || inSlot_ == 0) return;
  if (queued_ < kSlots) {
    Slot& s = slots_[current_];
    if (s.header.prepared) device_->Unprepare(s.header);
    s.header.data = reinterpret_cast<const uint8_t*>(s.samples.data());
    s.header.bytes = inSlot_ * 2;
    s.header.done = false;
    if (device_->Prepare(s.header) && device_->Write(s.header)) {
      ++queued_;
      current_ = (current_ + 1) % kSlots;
    }
  }
  // A slot that finds every slot queued is dropped: the flight goes on without waiting.
  inSlot_ = 0;
  if (paused_) {
    paused_ = false;
    device_->Restart();
  }
}

void FlightSoundOutput::Signal(bool bufferDone, bool start) {
  {
    const std::lock_guard<std::mutex> hold(wakeMutex_);
    bufferDone_ = bufferDone_ || bufferDone;
    start_ = start_ || start;
  }
  wake_.notify_all();
}

bool FlightSoundOutput::IsOpen() {
  const std::lock_guard<std::mutex> hold(mutex_);
  return device_ != nullptr;
}

int FlightSoundOutput::Queued() {
  const std::lock_guard<std::mutex> hold(mutex_);
  return queued_;
}

int FlightSoundOutput::SelectedHead() {
  const std::lock_guard<std::mutex> hold(mutex_);
  return selected_;
}

int16_t FlightSoundOutput::Shape() {
  const std::lock_guard<std::mutex> hold(mutex_);
  return shape_;
}

void FlightSoundOutput::Thread() {
  uint32_t tick = 0;
  bool ended = false;
  // The check whose sound this thread started last: it fills slots only for that one.
  uint32_t startedEpoch = 0;
  for (;;) {
    bool bufferDone = false, start = false, timer = false;
    uint32_t epoch = 0;
    {
      std::unique_lock<std::mutex> w(wakeMutex_);
      for (;;) {
        if (exit_) return;
        const bool due = timerArmed_ && std::chrono::steady_clock::now() >= due_;
        if (bufferDone_ || start_ || due) {
          bufferDone = bufferDone_;
          start = start_;
          timer = due;
          epoch = checkEpoch_;
          bufferDone_ = start_ = false;
          if (due) timerArmed_ = false;
          break;
        }
        if (timerArmed_)
          wake_.wait_until(w, due_);
        else
          wake_.wait(w);
      }
    }
    if (bufferDone) {
      std::unique_lock<std::mutex> hold(mutex_);
      Reclaim(hold);
    }
    if (!checkRunning_) continue;
    const std::lock_guard<std::mutex> round(roundMutex_);
    // A check begun since this wake-up was taken clears its start and signals its own: under the
    // round's lock, a newer epoch means the wake-up belongs to the check before.
    {
      const std::lock_guard<std::mutex> w(wakeMutex_);
      if (epoch != checkEpoch_) continue;
    }
    if ((start || timer) && checkRunning_) {
      Start(0, checkShape_, false);
      tick = 0;
      ended = false;
      startedEpoch = epoch;
    }
    if (!checkRunning_ || startedEpoch != epoch) continue;
    std::function<CheckSample(uint32_t, uint32_t)> source;
    {
      const std::lock_guard<std::mutex> hold(sourceMutex_);
      source = source_;
    }
    const uint32_t trap = checkTrap_;
    // Keeps two slots ahead of the device, four ticks a slot.
    while (!ended && IsOpen() && Queued() < 2 && checkRunning_) {
      for (int k = 0; k < 4 && !ended; ++k) {
        const CheckSample c = source ? source(trap, tick) : CheckSample{};
        if (!c.valid) {
          ended = true;
          break;
        }
        Mix(0, c.pointTarget, c.target, tick, false);
        if (c.target.flags & kMotionEnded) {
          Mix(0, c.pointTarget, c.target, tick + 3, true);
          ended = true;
        } else {
          ++tick;
        }
      }
      Queue(0);
    }
    // The flight sound starts again half a second after its last slot came back.
    if (ended && Queued() == 0 && checkRunning_) {
      const std::lock_guard<std::mutex> w(wakeMutex_);
      if (!timerArmed_) {
        timerArmed_ = true;
        due_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
      }
    }
  }
}

}  // namespace vk::sound
