/*
 * Plays wave sounds on output streams that each own a device and a thread. Play turns a sound, a
 * file or a pause into a numbered request, puts it on a stream's queue and wakes that stream's
 * thread. The thread writes the buffers, takes them back in order and ends the request when the
 * buffer carrying its number returns. One lock guards the tables of sounds, requests and streams;
 * a stream's wake flag and pause timer have a mutex of their own, so the device's callback needs
 * no more than that. Waits for a stream to stop happen with the main lock released, because the
 * thread needs it to drain.
 */
#include "streams.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <new>
#include <system_error>

#include "common/library_thread.h"

namespace vk::sound {

const char kSoundProblemText[] =
    "There is a problem with the sound playback device being used by Velkora.  You may be able to fix it by "
    "installing updated drivers for your sound card.";
const char kSoundProblemCaption[] = "Velkora: Problem with sound playback";

namespace {

constexpr int kHeaders = 8;
// Eight such blocks make a stream's ring, 65536 bytes in all. A block is filled only while the
// header of the same index is off the device.
constexpr uint32_t kRingBytes = 8192;
constexpr size_t kTableStep = 16;
constexpr size_t kNameLength = 259;
// The 2-byte silent buffer of a pause and of a stream whose file failed; the device only reads it.
const uint8_t kSilence[2] = {0, 0};
// Numbers above 200 have no text of their own.
constexpr uint16_t kNoOutputDeviceOfThatName = 206;

// StopStream moves a running stream to kInterruptRequested, and the stream's thread moves it on to
// kInterrupted once it has reset the device. From there StopStream sets it back to kRunning or on
// to kEnding. A surplus pool stream goes from kRunning straight to kEnding.
enum StreamState : int { kRunning = 0, kInterruptRequested = 1, kInterrupted = 2, kEnding = 3 };

// The first free entry of a table numbered from 1, grown by 16 when full; 0 without memory.
template <class T, class Free>
uint32_t TakeFree(std::vector<std::unique_ptr<T>>& table, Free isFree) {
  // Entry 0 stays empty, so that 0 can mean none. With 1 to 15 in use, the 16 entries grow to 32
  // and 16 is the answer. Growing moves the pointers and not the objects, so references to entries
  // stay good. Nothing is marked as taken here: the caller does that before it lets go of the
  // lock, or the same number is given out twice.
  try {
    if (table.empty()) table.resize(kTableStep);
    for (size_t i = 1; i < table.size(); ++i) {
      if (!table[i] || isFree(*table[i])) {
        if (!table[i]) table[i] = std::make_unique<T>();
        return static_cast<uint32_t>(i);
      }
    }
    const size_t at = table.size();
    table.resize(at + kTableStep);
    table[at] = std::make_unique<T>();
    return static_cast<uint32_t>(at);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

}  // namespace

std::unique_ptr<SoundFile> StreamPlatform::OpenFile(const std::string& name) {
  auto file = std::make_unique<DiskSoundFile>();
  if (!file->Open(name)) return nullptr;
  return file;
}

void SoundEvent::Set() {
  {
    const std::lock_guard<std::mutex> hold(mutex_);
    set_ = true;
  }
  cv_.notify_all();
}

void SoundEvent::Reset() {
  const std::lock_guard<std::mutex> hold(mutex_);
  set_ = false;
}

// Answers true at once if the event was set before the call, false when the time runs out. Unless
// the event is manual, a successful wait also clears it, so one Set lets one waiter through.
bool SoundEvent::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> hold(mutex_);
  if (!cv_.wait_for(hold, timeout, [this] { return set_; })) return false;
  if (!manual_) set_ = false;
  return true;
}

struct SoundStreams::SoundEntry {
  bool used = false;
  PreReadSound data;
  // Requests that refer to the sound, and plays still being set up. While it is above 0 the
  // samples must stay, because the device reads them straight from data.buffer.
  uint32_t users = 0;
  bool closed = false;
  bool loaded = false;
  std::string name;
};

struct SoundStreams::PlayRequest {
  bool used = false;
  uint32_t sound = 0;
  uint32_t pause = 0;  // ms after the sound; cleared once the pause started
  std::unique_ptr<SoundFile> file;
  SoundDoneCallback done = nullptr;
  uint32_t parameter = 0;
};

// One output stream. Everything but the wake and timer signals is guarded by the sound lock.
struct SoundStreams::Stream {
  std::unique_ptr<WaveDevice> device;
  SoundFile* file = nullptr;  // the current request's file for the rest of its data
  SoundEvent* stopped = nullptr;
  uint32_t number = 0;
  uint32_t current = 0;        // the request being queued, streamed or paused after
  std::deque<uint32_t> queue;  // requests waiting after it
  // The request that ends when the header of the same index comes back; 0 for a buffer that has
  // more of its request behind it.
  uint32_t carried[kHeaders] = {};
  uint32_t bytesToStream = 0;
  // fill is the next header to write, reclaim the oldest one still out, and fill equals (reclaim +
  // queued) % 8: with reclaim 6 and 3 queued, fill is 1.
  int fill = 0, reclaim = 0, queued = 0;
  bool busy = false;
  int state = kRunning;
  bool dedicated = false;
  bool pauseRunning = false;
  bool drainSignalled = false;  // the stopped event was set for this interrupt
  WaveBuffer headers[kHeaders];
  uint8_t ring[kHeaders][kRingBytes] = {};

  // The wake event (the device and callers) and the pause timer.
  enum Signal { kWoken, kTimer };
  std::mutex signalMutex;
  std::condition_variable signal;
  bool wake = false;
  bool timerArmed = false;
  std::chrono::steady_clock::time_point due;

  void Wake() {
    {
      const std::lock_guard<std::mutex> hold(signalMutex);
      wake = true;
    }
    signal.notify_all();
  }
  void StartTimer(uint32_t ms) {
    {
      const std::lock_guard<std::mutex> hold(signalMutex);
      timerArmed = true;
      due = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    }
    signal.notify_all();
  }
  void CancelTimer() {
    const std::lock_guard<std::mutex> hold(signalMutex);
    timerArmed = false;
  }
  // A wake goes before a timer that is due; the timer then stays armed and is reported by a later
  // call. The wake is a flag and not a count, so several wakes may arrive as one and the thread
  // has to look at all its work each time.
  Signal WaitSignal() {
    std::unique_lock<std::mutex> hold(signalMutex);
    for (;;) {
      if (wake) {
        wake = false;
        return kWoken;
      }
      if (timerArmed) {
        if (std::chrono::steady_clock::now() >= due) {
          timerArmed = false;
          return kTimer;
        }
        signal.wait_until(hold, due);
      } else {
        signal.wait(hold);
      }
    }
  }
};

struct SoundStreams::StreamSlot {
  std::unique_ptr<Stream> stream;
  std::thread thread;
  SoundEvent stopped;
};

SoundStreams::SoundStreams(StreamPlatform& platform) : platform_(platform) {}

SoundStreams::~SoundStreams() { CloseAll(); }

// Opens and pre-reads the file without the lock, so that slow file access does not hold up the
// streams; only the table entry is made under it. With keep, the caller gets the open file as
// PreRead left it and can stream the rest without a Skip. The entry starts with no users and not
// closed.
uint16_t SoundStreams::LoadSoundData(const char* name, int16_t threshold, uint32_t preRead, bool loaded,
                                     uint32_t* number, std::unique_ptr<SoundFile>* keep) {
  const int32_t level = SilenceLevel(threshold);
  std::unique_ptr<SoundFile> file = platform_.OpenFile(name);
  if (!file) return kCantOpenWaveFile;
  uint32_t dataBytes = 0;
  if (const uint16_t e = ReadWaveHeader(*file, &dataBytes)) return e;
  PreReadSound pre;
  if (const uint16_t e = PreRead(*file, dataBytes, level, preRead, &pre)) return e;

  const std::lock_guard<std::mutex> hold(lock_);
  const uint32_t n = TakeFree(sounds_, [](const SoundEntry& e) { return !e.used; });
  if (n == 0) return kInsufficientMemory;
  SoundEntry& e = *sounds_[n];
  e = SoundEntry{};
  e.used = true;
  e.loaded = loaded;
  e.name.assign(name, std::min(std::strlen(name), kNameLength));
  e.data = std::move(pre);
  if (keep != nullptr) *keep = std::move(file);
  *number = n;
  return 0;
}

uint16_t SoundStreams::LoadSound(SoundLoadRequest* request) {
  if (request == nullptr || request->size != sizeof(SoundLoadRequest)) return kStructureIsIncorrectLength;
  if (request->path == nullptr || request->path[0] == '\0') return kTheFilenameIsMissingOrInvalid;
  uint32_t n = 0;
  if (const uint16_t e = LoadSoundData(request->path, request->silence, kLoadPreRead, true, &n, nullptr)) return e;
  request->sound = n;
  const std::lock_guard<std::mutex> hold(lock_);
  return FindIdleStream(nullptr);
}

// A sound goes only when it is both closed and without users, so whichever comes last, the close
// or the end of the last request, frees it. Called with the lock held; 0 and unknown numbers are
// ignored.
void SoundStreams::FreeSoundIfUnused(uint32_t sound) {
  if (sound == 0 || sound >= sounds_.size() || !sounds_[sound]) return;
  SoundEntry& e = *sounds_[sound];
  if (e.used && e.closed && e.users == 0) e = SoundEntry{};
}

uint16_t SoundStreams::Play(const SoundPlayRequest* request) {
  if (request == nullptr || request->size != sizeof(SoundPlayRequest)) return kStructureIsIncorrectLength;
  uint32_t sound = 0;
  std::unique_ptr<SoundFile> file;
  bool byName = false;
  if (request->sound != 0) {
    // The sound is taken (users + 1) at once, so that a close meanwhile keeps it.
    std::string name;
    uint32_t bytesLeft = 0;
    uint64_t offset = 0;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      sound = request->sound;
      if (sound >= sounds_.size() || !sounds_[sound] || !sounds_[sound]->used || !sounds_[sound]->loaded ||
          sounds_[sound]->closed)
        return kInvalidWaveHandle;
      SoundEntry& e = *sounds_[sound];
      ++e.users;
      name = e.name;
      bytesLeft = e.data.bytesLeft;
      offset = e.data.fileOffset;
    }
    // The rest of a longer sound comes from its file: opened before the request is queued, so a
    // missing file refuses the play instead of leaving a request that can never end.
    uint16_t error = 0;
    if (bytesLeft > 0) {
      file = platform_.OpenFile(name);
      if (!file)
        error = kCantOpenWaveFile;
      else if (offset > 0xFFFFFFFFu || !file->Skip(static_cast<uint32_t>(offset)))
        error = kCantReadWaveFile;
    }
    if (error != 0) {
      const std::lock_guard<std::mutex> hold(lock_);
      --sounds_[sound]->users;
      FreeSoundIfUnused(sound);
      return error;
    }
  } else if (request->path != nullptr && request->path[0] != '\0') {
    if (const uint16_t e = LoadSoundData(request->path, request->silence, kPlayPreRead, false, &sound, &file)) return e;
    byName = true;
  } else if (request->pause == 0) {
    return kNoSoundSpecifiedToPlay;
  }

  std::lock_guard<std::mutex> hold(lock_);
  // A refused request lets go of what it took: the users count, and a sound played by name with
  // its file.
  auto refuse = [&](uint16_t error) {
    if (sound != 0) {
      SoundEntry& e = *sounds_[sound];
      if (byName) {
        // A sound played by name has no user and is not marked closed yet, so FreeSoundIfUnused
        // would leave it in the table; it is cleared directly.
        e = SoundEntry{};
      } else {
        --e.users;
        FreeSoundIfUnused(sound);
      }
    }
    return error;
  };
  uint32_t number = request->stream;
  if (number == 0) {
    // The idle stream found is not reserved. It stays ours because the lock is held from here
    // until busy is set below.
    if (const uint16_t e = FindIdleStream(&number)) return refuse(e);
  } else if (number >= streams_.size() || !streams_[number] || !streams_[number]->stream) {
    return refuse(kInvalidStreamHandle);
  } else if (streams_[number]->stream->state != kRunning) {
    return refuse(kStreamIsBeingInterruptedOrClosed);
  }
  const uint32_t r = TakeFree(requests_, [](const PlayRequest& r) { return !r.used; });
  if (r == 0) return refuse(kInsufficientMemory);
  PlayRequest& q = *requests_[r];
  q.used = true;
  q.sound = sound;
  q.pause = request->pause;
  q.file = std::move(file);
  q.done = request->done;
  q.parameter = request->parameter;
  if (byName) {
    // The request is the only user and the sound counts as closed already, so EndStream frees it
    // with the request.
    sounds_[sound]->users = 1;
    sounds_[sound]->closed = true;  // freed after this request
  }
  Stream& s = *streams_[number]->stream;
  s.queue.push_back(r);
  s.busy = true;
  s.Wake();
  // The stream just taken is busy now, so this tops the pool up for the next play. An error from
  // here concerns the pool: the request is already queued.
  return FindIdleStream(nullptr);
}

uint16_t SoundStreams::CloseSound(uint32_t sound) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (sound == 0 || sound >= sounds_.size() || !sounds_[sound] || !sounds_[sound]->used || sounds_[sound]->closed)
    return kInvalidWaveHandle;
  sounds_[sound]->closed = true;
  FreeSoundIfUnused(sound);
  return 0;
}

uint16_t SoundStreams::PrepareStreams(uint32_t poolSize) {
  const std::lock_guard<std::mutex> hold(lock_);
  wantedPool_ = std::max<uint32_t>(poolSize, 4);
  return FindIdleStream(nullptr);
}

uint16_t SoundStreams::OpenStream(uint32_t* stream) {
  if (stream == nullptr) return kStructureIsIncorrectLength;
  *stream = 0;
  const std::lock_guard<std::mutex> hold(lock_);
  return OpenSoundStream(true, stream);
}

// Gives the first idle pool stream, ends further idle ones while the pool is above its wanted
// size, and opens streams until there is an answer and the pool is full. With 4 wanted and all 4
// busy, a play opens a fifth, which EndStream or a later call here takes away again. With a null
// answer it only adjusts the pool. The lock must be held.
uint16_t SoundStreams::FindIdleStream(uint32_t* answer) {
  bool answered = answer == nullptr;
  for (size_t i = 1; i < streams_.size(); ++i) {
    Stream* s = streams_[i] ? streams_[i]->stream.get() : nullptr;
    if (s == nullptr || s->dedicated || s->busy || s->state != kRunning) continue;
    if (!answered) {
      *answer = static_cast<uint32_t>(i);
      answered = true;
    } else if (poolCount_ > wantedPool_) {
      s->state = kEnding;
      s->Wake();
      --poolCount_;
    }
  }
  while (!answered || poolCount_ < wantedPool_) {
    uint32_t n = 0;
    if (const uint16_t e = OpenSoundStream(false, &n)) return e;
    if (!answered) {
      *answer = n;
      answered = true;
    }
  }
  return 0;
}

uint16_t SoundStreams::OpenSoundStream(bool dedicated, uint32_t* number) {
  const uint32_t n = TakeFree(streams_, [](const StreamSlot& x) { return !x.stream; });
  if (n == 0) return kInsufficientMemory;
  StreamSlot& slot = *streams_[n];
  // Joining under the lock cannot block for good: the old thread clears its slot while holding the
  // lock and does not take it again before it returns.
  if (slot.thread.joinable()) slot.thread.join();  // it ended: its slot was cleared
  std::unique_ptr<Stream> s(new (std::nothrow) Stream);
  if (!s) return kInsufficientMemory;
  Stream* raw = s.get();
  // The callback keeps the bare pointer. That holds because the stream object stays at its address
  // when its unique_ptr moves into the slot, and because the device is closed before the stream is
  // freed.
  s->device = platform_.Device().Open(dedicated ? device_ : WaveOut::kWaveMapper, [raw] { raw->Wake(); });
  if (!s->device) return kCantOpenSoundPlaybackDevice;
  s->number = n;
  s->dedicated = dedicated;
  s->stopped = &slot.stopped;
  slot.stopped.Reset();
  slot.stream = std::move(s);
  try {
    // The new thread stops at the lock until the caller releases it, so the stream cannot end or
    // be freed while raw is still used below.
    slot.thread = std::thread([this, raw, running = vk::LibraryThread()] { StreamThread(raw); });
  } catch (const std::system_error&) {
    slot.stream.reset();
    return kErrorObtainingGeneralWindowsResources;
  }
  raw->device->Restart();
  if (!dedicated) ++poolCount_;
  *number = n;
  return 0;
}

// Writes one buffer at fill; the caller makes sure that a header is free. The data is not copied
// here, so it must stay in place until the buffer comes back. On failure fill and queued are
// unchanged, and the caller has to see that the request still ends.
bool SoundStreams::QueueHeader(Stream& s, const uint8_t* data, uint32_t bytes, uint32_t request, bool /*preRead*/) {
  WaveBuffer& h = s.headers[s.fill];
  if (h.prepared) s.device->Unprepare(h);
  h.data = data;
  h.bytes = bytes;
  h.done = false;
  if (!s.device->Prepare(h)) return false;
  if (!s.device->Write(h)) {
    s.device->Unprepare(h);
    return false;
  }
  s.carried[s.fill] = request;
  s.fill = (s.fill + 1) % kHeaders;
  ++s.queued;
  return true;
}

// Starts the next waiting request, if the current one allows it. A request without a pause may be
// followed while its last buffers are still playing, so that sounds join without a gap; current
// then already names the newer one.
void SoundStreams::NextStreamBuffer(Stream& s) {
  if (s.current != 0) {
    const PlayRequest& cur = *requests_[s.current];
    // A request's pause comes before the next request's sound.
    if (s.state == kRunning && cur.used && (cur.pause > 0 || s.pauseRunning)) return;
    if (s.state == kRunning && s.bytesToStream > 0) return;
  }
  if (s.queue.empty()) return;
  s.current = s.queue.front();
  s.queue.pop_front();
  if (s.state != kRunning) return;
  PlayRequest& r = *requests_[s.current];
  s.file = r.file.get();
  bool queued = true;
  if (r.sound != 0) {
    const PreReadSound& d = sounds_[r.sound]->data;
    s.bytesToStream = s.file != nullptr ? d.bytesLeft : 0;
    const bool part2 = d.part2Length > 0, tail = s.bytesToStream > 0;
    // Only the last buffer of a request carries its number. With a second part and no file data
    // left that is part 2; with file data left both parts carry 0 and the last block read from the
    // file has the number.
    queued = QueueHeader(s, d.buffer.data() + d.part1Offset, d.part1Length, !part2 && !tail ? s.current : 0, true);
    if (queued && part2)
      queued = QueueHeader(s, d.buffer.data() + d.part2Offset, d.part2Length, !tail ? s.current : 0, true);
  } else {
    s.bytesToStream = 0;
    queued = QueueHeader(s, kSilence, sizeof kSilence, s.current, false);
  }
  if (!queued) {
    // The device refused the sound: the request ends rather than never.
    s.bytesToStream = 0;
    EndAfterRefusal(s, s.current);
  }
  // Sends the thread round again at once, to stream the rest of the file or to queue the following
  // request behind this one. It stops when the queue is empty, as the return above skips this
  // wake.
  s.Wake();
}

void SoundStreams::EndAfterRefusal(Stream& s, uint32_t request) {
  // Buffers of the request may still be on the device (a sound's first part, the blocks of its
  // file so far): the newest queued buffer is the request's unless it carries another request,
  // and the request ends when that one comes back, so that the sound they point into stays
  // until the device has let go of all of them.
  if (s.queued > 0) {
    // The newest buffer is the one before fill; adding kHeaders keeps the index from going
    // negative, so fill 0 gives 7. A request queued in full has its number on its last buffer, so
    // a 0 here can only be a buffer of the request being ended.
    uint32_t& newest = s.carried[(s.fill + kHeaders - 1) % kHeaders];
    if (newest == 0 || newest == request) {
      newest = request;
      return;
    }
  }
  EndStream(s, request);
}

// Runs twice for a request with a pause: the first call starts the timer and clears the pause, the
// second, after the timer, finishes the request. A stream that is being stopped skips the pause.
// Number 0 and requests already ended are ignored, so buffers that end nothing can be passed in
// too.
void SoundStreams::EndStream(Stream& s, uint32_t request) {
  if (request == 0 || request >= requests_.size() || !requests_[request] || !requests_[request]->used) return;
  PlayRequest& r = *requests_[request];
  if (r.pause > 0 && s.state == kRunning) {
    s.StartTimer(r.pause);
    s.pauseRunning = true;
    r.pause = 0;
    return;
  }
  s.pauseRunning = false;
  if (s.file == r.file.get()) s.file = nullptr;
  const uint32_t sound = r.sound;
  // Read before the sound may be freed, which would clear the flag.
  const bool loaded = sound != 0 && sounds_[sound]->loaded;
  if (sound != 0) {
    --sounds_[sound]->users;
    FreeSoundIfUnused(sound);
  }
  // Copied out because the next reset of the request clears them; that reset also closes the
  // request's file.
  const SoundDoneCallback done = r.done;
  const uint32_t parameter = r.parameter;
  r = PlayRequest{};
  if (s.current == request) {
    s.current = 0;
    s.bytesToStream = 0;
  }
  if (s.current == 0 && s.queue.empty() && s.queued == 0) {
    s.busy = false;
    // A pool stream above the wanted size ends as soon as it is idle. The count drops here and not
    // when the thread is gone, so the pool is not reduced twice for one stream.
    if (!s.dedicated && s.state == kRunning && poolCount_ > wantedPool_) {
      s.state = kEnding;
      s.Wake();
      --poolCount_;
    }
  }
  // Runs on the stream's thread with the lock held, so the callback must not call back into a
  // method that takes this lock. It gets the stream's number only for a dedicated stream and the
  // sound's number only for a loaded sound, otherwise 0.
  if (done != nullptr) done(s.dedicated ? s.number : 0, loaded ? sound : 0, parameter);
}

void SoundStreams::StreamThread(Stream* s) {
  platform_.StreamThreadStarted();
  std::unique_lock<std::mutex> hold(lock_);
  while (s->state != kEnding) {
    if (s->state == kInterruptRequested) {
      s->device->Reset();
      // A request in its pause has no buffer left that could end it, so it is ended here.
      if (s->pauseRunning) {
        s->pauseRunning = false;
        s->CancelTimer();
        EndStream(*s, s->current);
      }
      s->state = kInterrupted;
    }
    // Waits until the last buffer is back, because ending a request may free the samples that a
    // buffer points to.
    if (s->state == kInterrupted && s->queued == 0) {
      // Every request still queued ends, its callback called, and the stream drains.
      std::vector<uint32_t> left;
      // The list is copied and the stream emptied first, so that each EndStream sees a stream
      // without further work.
      if (s->current != 0) left.push_back(s->current);
      left.insert(left.end(), s->queue.begin(), s->queue.end());
      s->queue.clear();
      s->current = 0;
      s->bytesToStream = 0;
      for (const uint32_t r : left) EndStream(*s, r);
      s->file = nullptr;
      s->busy = false;
      // The thread can pass here again before StopStream changes the state; the flag keeps it to
      // one signal for each stop.
      if (!s->drainSignalled) s->stopped->Set();
      s->drainSignalled = true;
    }

    // Released while waiting, so that callers and other streams can work. The stream stays valid
    // meanwhile, since its own thread is the one that frees it.
    hold.unlock();
    const Stream::Signal signal = s->WaitSignal();
    hold.lock();
    if (signal == Stream::kTimer && s->pauseRunning) {
      s->pauseRunning = false;
      EndStream(*s, s->current);
    }

    // Buffers are taken back oldest first, up to the first that is not done. The header is
    // released and queued lowered before EndStream, which judges by queued whether the stream is
    // idle.
    while (s->queued > 0 && s->headers[s->reclaim].done) {
      WaveBuffer& h = s->headers[s->reclaim];
      if (h.prepared) s->device->Unprepare(h);
      const uint32_t r = s->carried[s->reclaim];
      s->carried[s->reclaim] = 0;
      s->reclaim = (s->reclaim + 1) % kHeaders;
      --s->queued;
      EndStream(*s, r);
    }
    if (s->pauseRunning || s->state != kRunning) continue;

    if (s->file != nullptr && s->bytesToStream > 0) {
      // 20000 bytes go out as blocks of 8192, 8192 and 3616, and only the last one carries the
      // request. When all eight headers are out, the loop goes on after the next buffer comes
      // back.
      while (s->queued < kHeaders && s->bytesToStream > 0) {
        const uint32_t n = std::min(s->bytesToStream, kRingBytes);
        const uint32_t request = s->current;
        if (s->file->Read(s->ring[s->fill], n) != static_cast<int64_t>(n)) {
          // The rest cannot be read: the request ends after what was queued.
          s->bytesToStream = 0;
          if (!QueueHeader(*s, kSilence, sizeof kSilence, request, false)) EndAfterRefusal(*s, request);
          break;
        }
        s->bytesToStream -= n;
        if (!QueueHeader(*s, s->ring[s->fill], n, s->bytesToStream == 0 ? request : 0, false)) {
          s->bytesToStream = 0;
          EndAfterRefusal(*s, request);
          break;
        }
      }
    }
    // A sound may need two headers, one for each part, so at least two must be free: no more than
    // 6 of the 8 queued.
    if (s->bytesToStream == 0 && s->queued <= kHeaders - 2) NextStreamBuffer(*s);
  }

  // The end: the slot is free again, the device closed, the stream freed.
  StreamSlot& slot = *streams_[s->number];
  std::unique_ptr<Stream> own = std::move(slot.stream);
  own->device->Reset();
  for (WaveBuffer& h : own->headers) {
    if (h.prepared) own->device->Unprepare(h);
  }
  // Closed while the rest of the stream still exists: device is the first member and would
  // otherwise be destroyed last, after the mutex and flag that its callback uses.
  own->device.reset();
  own.reset();
  // The event belongs to the slot and not to the stream, so a waiter in StopStream can still use
  // it after the stream is freed.
  slot.stopped.Set();
}

// Stops in two steps: first the thread resets the device and ends all requests, then, with end,
// the thread itself is told to finish. Without end the stream runs again and can be given new
// requests. A stream already being stopped or ended is refused.
uint16_t SoundStreams::StopStream(uint32_t number, bool end) {
  std::unique_lock<std::mutex> hold(lock_);
  if (number == 0 || number >= streams_.size() || !streams_[number] || !streams_[number]->stream)
    return kInvalidStreamHandle;
  StreamSlot& slot = *streams_[number];
  if (slot.stream->state != kRunning) return kStreamIsBeingInterruptedOrClosed;
  slot.stopped.Reset();
  slot.stream->state = kInterruptRequested;
  slot.stream->drainSignalled = false;
  slot.stream->Wake();
  hold.unlock();
  WaitForPlayback(slot.stopped);
  hold.lock();
  // Another caller, such as CloseAll, may have ended the stream during the wait.
  if (!slot.stream) return 0;
  Stream& s = *slot.stream;
  if (!end) {
    s.state = kRunning;
    s.Wake();
    return 0;
  }
  slot.stopped.Reset();
  s.state = kEnding;
  s.Wake();
  if (!s.dedicated) --poolCount_;
  hold.unlock();
  WaitForPlayback(slot.stopped);
  return 0;
}

uint16_t SoundStreams::StopStreams(uint32_t number, bool end) {
  if (number != 0) return StopStream(number, end);
  std::vector<uint32_t> open;
  {
    // Numbers are collected first, because StopStream takes the lock itself. An error does not
    // keep the remaining streams from being stopped; the first one is returned.
    const std::lock_guard<std::mutex> hold(lock_);
    for (size_t i = 1; i < streams_.size(); ++i) {
      if (streams_[i] && streams_[i]->stream) open.push_back(static_cast<uint32_t>(i));
    }
  }
  uint16_t first = 0;
  for (const uint32_t n : open) {
    const uint16_t e = StopStream(n, end);
    if (first == 0) first = e;
  }
  return first;
}

// Must be called without the lock. Each time the wait runs out the question is asked; once it is
// declined, later waits run out a single time and give up without asking, until CloseAll clears
// the flag.
void SoundStreams::WaitForPlayback(SoundEvent& event) {
  for (;;) {
    if (event.Wait(platform_.PlaybackWait()) || noMoreQuestions_) return;
    if (!platform_.AskRetry()) {
      noMoreQuestions_ = true;
      return;
    }
  }
}

// Chooses the device for dedicated streams opened from now on; open streams keep theirs and pool
// streams use the wave mapper. Names are compared without regard to case and the first match wins.
// A null or empty name selects the mapper, but without any device even that is refused.
uint16_t SoundStreams::SoundDevice(const char* name) {
  WaveOut& out = platform_.Device();
  const uint32_t count = out.DeviceCount();
  if (count == 0) return kNoOutputDeviceOfThatName;
  if (name == nullptr || name[0] == '\0') {
    const std::lock_guard<std::mutex> hold(lock_);
    device_ = WaveOut::kWaveMapper;
    return 0;
  }
  auto lower = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  const std::string wanted = lower(name);
  for (uint32_t i = 0; i < count; ++i) {
    std::string n;
    if (!out.DeviceName(i, &n)) break;
    if (lower(n) == wanted) {
      const std::lock_guard<std::mutex> hold(lock_);
      device_ = i;
      return 0;
    }
  }
  return kNoOutputDeviceOfThatName;
}

void SoundStreams::CloseAll() {
  StopStreams(0, true);
  std::vector<std::thread*> threads;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    // A stream whose stop was given up (a device that kept its buffers) is ended all the same.
    for (auto& slot : streams_) {
      if (!slot) continue;
      if (slot->stream && slot->stream->state != kEnding) {
        slot->stream->state = kEnding;
        slot->stream->Wake();
      }
      if (slot->thread.joinable()) threads.push_back(&slot->thread);
    }
  }
  // Joined without the lock, which the threads need in order to finish. The tables are cleared
  // only afterwards, since the threads use them to the end.
  for (std::thread* t : threads) t->join();
  const std::lock_guard<std::mutex> hold(lock_);
  streams_.clear();
  sounds_.clear();
  requests_.clear();
  wantedPool_ = 4;
  poolCount_ = 0;
  device_ = WaveOut::kWaveMapper;
  noMoreQuestions_ = false;
}

// Tells the streams to end without waiting. The tables stay, because the threads still go through
// their slots on the way out.
void SoundStreams::Abandon() {
  const std::lock_guard<std::mutex> hold(lock_);
  for (auto& slot : streams_) {
    if (!slot) continue;
    if (slot->stream) {
      slot->stream->state = kEnding;
      slot->stream->Wake();
    }
    // A std::thread destroyed while joinable would terminate the process.
    if (slot->thread.joinable()) slot->thread.detach();
  }
}

// Counts streams whose thread has not cleared its slot yet, so it can be above poolCount_ for a
// moment after a stream was told to end.
int SoundStreams::PoolStreams() {
  const std::lock_guard<std::mutex> hold(lock_);
  int n = 0;
  for (size_t i = 1; i < streams_.size(); ++i) {
    if (streams_[i] && streams_[i]->stream && !streams_[i]->stream->dedicated) ++n;
  }
  return n;
}

int SoundStreams::OpenStreams() {
  const std::lock_guard<std::mutex> hold(lock_);
  int n = 0;
  for (size_t i = 1; i < streams_.size(); ++i) {
    if (streams_[i] && streams_[i]->stream) ++n;
  }
  return n;
}

// A sound that was closed but is still playing counts until its last request ends.
int SoundStreams::LiveSounds() {
  const std::lock_guard<std::mutex> hold(lock_);
  return static_cast<int>(std::count_if(sounds_.begin(), sounds_.end(), [](const auto& e) { return e && e->used; }));
}

int SoundStreams::LiveRequests() {
  const std::lock_guard<std::mutex> hold(lock_);
  return static_cast<int>(
      std::count_if(requests_.begin(), requests_.end(), [](const auto& r) { return r && r->used; }));
}

}  // namespace vk::sound
