/*
 * Plays sound through the Windows wave-out functions and gives the stream code its retry prompt
 * and thread priority. A buffer is prepared, written and later reported by the system to Callback,
 * which finds it through a pointer kept in its header. That header lies inside the WaveBuffer, and
 * the system also holds the device's address, so neither may move or be freed while a buffer is
 * out.
 */
#include "win_sound_platform.h"

#include <windows.h>
#include <mmsystem.h>

#include "platform/ui_seam.h"

namespace vk::sound {

static_assert(sizeof(WAVEHDR) <= sizeof(WaveBuffer::native), "a wave header fits the buffer's record");

namespace {

class WinWaveDevice final : public WaveDevice {
 public:
  WinWaveDevice(std::function<void()> done, uint32_t device) : done_(std::move(done)), device_(device) {}
  ~WinWaveDevice() override {
    if (handle_ != nullptr) {
      // The reset comes first because waveOutClose fails while buffers are queued. It hands them
      // back through Callback, so they and whatever done_ uses must still exist at this point.
      waveOutReset(handle_);
      waveOutClose(handle_);
    }
  }
  WinWaveDevice(const WinWaveDevice&) = delete;
  WinWaveDevice& operator=(const WinWaveDevice&) = delete;

  bool Open() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 44100;
    // 44100 samples of 2 bytes; the block align is 1 channel of 16 bits.
    format.nAvgBytesPerSec = 88200;
    format.nBlockAlign = 2;
    format.wBitsPerSample = 16;
    const UINT id = device_ == WaveOut::kWaveMapper ? WAVE_MAPPER : device_;
    return waveOutOpen(&handle_, id, &format, reinterpret_cast<DWORD_PTR>(&Callback), reinterpret_cast<DWORD_PTR>(this),
                       CALLBACK_FUNCTION) == MMSYSERR_NOERROR;
  }

  bool Prepare(WaveBuffer& buffer) override {
    // The header is cleared before each preparation, so no flags remain from an earlier use.
    WAVEHDR* h = Header(buffer);
    *h = WAVEHDR{};
    h->lpData = reinterpret_cast<LPSTR>(const_cast<uint8_t*>(buffer.data));
    h->dwBufferLength = buffer.bytes;
    h->dwUser = reinterpret_cast<DWORD_PTR>(&buffer);
    buffer.prepared = waveOutPrepareHeader(handle_, h, sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
    return buffer.prepared;
  }
  void Unprepare(WaveBuffer& buffer) override {
    // Meant for a buffer that has come back: the system refuses to unprepare a header still in its
    // queue.
    waveOutUnprepareHeader(handle_, Header(buffer), sizeof(WAVEHDR));
    buffer.prepared = false;
  }
  bool Write(WaveBuffer& buffer) override {
    // The tap gets the bytes before the device does, so it also sees a buffer the device then
    // refuses.
    if (const VkSoundTapFn tap = SoundTap()) tap(buffer.data, buffer.bytes, device_);
    // Cleared before the write, since the callback may set it on another thread before
    // waveOutWrite returns.
    buffer.done = false;
    return waveOutWrite(handle_, Header(buffer), sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
  }
  void Reset() override { waveOutReset(handle_); }
  void Pause() override { waveOutPause(handle_); }
  void Restart() override { waveOutRestart(handle_); }

 private:
  static WAVEHDR* Header(WaveBuffer& b) { return reinterpret_cast<WAVEHDR*>(b.native); }
  // The device's thread: only marks the buffer and wakes its owner.
  static void CALLBACK Callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    // Opening and closing the device also call this, and then param1 is no header.
    if (message != WOM_DONE) return;
    auto* self = reinterpret_cast<WinWaveDevice*>(instance);
    auto* header = reinterpret_cast<WAVEHDR*>(param1);
    // Set before the wake-up, so the owner finds it. The buffer is not touched afterwards, as the
    // owner may reuse it from here on.
    reinterpret_cast<WaveBuffer*>(header->dwUser)->done = true;
    self->done_();
  }

  HWAVEOUT handle_ = nullptr;
  std::function<void()> done_;
  uint32_t device_;
};

}  // namespace

uint32_t WinWaveOut::DeviceCount() { return waveOutGetNumDevs(); }

bool WinWaveOut::DeviceName(uint32_t device, std::string* name) {
  WAVEOUTCAPSA caps{};
  if (waveOutGetDevCapsA(device, &caps, sizeof caps) != MMSYSERR_NOERROR) return false;
  *name = caps.szPname;
  return true;
}

std::unique_ptr<WaveDevice> WinWaveOut::Open(uint32_t device, std::function<void()> done) {
  // Created on the heap before opening, because the system is given its address.
  auto d = std::make_unique<WinWaveDevice>(std::move(done), device);
  if (!d->Open()) return nullptr;
  return d;
}

bool WinStreamPlatform::AskRetry() {
  return vk::ui::ShowMessageBoxA(nullptr, kSoundProblemText, kSoundProblemCaption, MB_RETRYCANCEL | MB_ICONWARNING) ==
         IDRETRY;
}

// Acts on the calling thread, so the stream thread has to call it itself.
void WinStreamPlatform::StreamThreadStarted() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST); }

VkSoundTapFn SoundTap() {
  // Looked up once among the exports of the running executable; null when it has none, and Write
  // then skips the tap.
  static const VkSoundTapFn tap =
      reinterpret_cast<VkSoundTapFn>(GetProcAddress(GetModuleHandleW(nullptr), "VkSoundTap"));
  return tap;
}

}  // namespace vk::sound
