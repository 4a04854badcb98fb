/*
 * Plays one wave image at a time from a static DirectSound buffer. The file and resource loaders
 * both end in LoadFromMemory, which makes the shared device if needed, parses the image, creates a
 * buffer and copies the samples into it. The player keeps a pointer to the samples after that,
 * because Play and Resume refill the buffer from them when DirectSound reports it lost; the image
 * must therefore outlive the loaded sound.
 */
#include "simulator/win/direct_sound.h"

#include <dsound.h>

#include <algorithm>
#include <cstring>

#include "simulator/wave_image.h"

namespace {

IDirectSound8* g_device = nullptr;
int g_instances = 0;
CDirectSound::DeviceFactory g_factory = nullptr;
CDirectSound::Pause g_pause = nullptr;

constexpr int kDeviceTries = 10;
constexpr DWORD kDeviceRetryMs = 500;

HRESULT CreateDefaultDevice(IDirectSound8** device) { return DirectSoundCreate8(nullptr, device, nullptr); }

}  // namespace

CDirectSound::CDirectSound() { ++g_instances; }

// The buffer is released before the device that made it, and the device only when the count of
// living players falls to zero, so the other instances keep their sounds.
CDirectSound::~CDirectSound() {
  ReleaseBuffer();
  if (--g_instances == 0 && g_device) {
    g_device->Release();
    g_device = nullptr;
  }
}

void CDirectSound::SetDeviceFactory(DeviceFactory factory) { g_factory = factory; }
void CDirectSound::SetPause(Pause pause) { g_pause = pause; }
bool CDirectSound::HasDevice() { return g_device != nullptr; }

// An existing device is kept, so only the window of the load that made it sets the cooperative
// level. Just the busy and no-driver results are retried, any other failure ends at once; 10 tries
// mean 9 pauses on the calling thread.
bool CDirectSound::MakeDevice(HWND window) {
  if (g_device) return true;
  DeviceFactory create = g_factory ? g_factory : &CreateDefaultDevice;
  for (int attempt = 1;; ++attempt) {
    IDirectSound8* device = nullptr;
    const HRESULT hr = create(&device);
    if (SUCCEEDED(hr) && device) {
      device->SetCooperativeLevel(window ? window : GetDesktopWindow(), DSSCL_NORMAL);
      g_device = device;
      return true;
    }
    if ((hr != DSERR_ALLOCATED && hr != DSERR_NODRIVER) || attempt == kDeviceTries) return false;
    if (g_pause)
      g_pause(kDeviceRetryMs);
    else
      Sleep(kDeviceRetryMs);
  }
}

void CDirectSound::ReleaseBuffer() {
  if (m_buffer) {
    m_buffer->Release();
    m_buffer = nullptr;
  }
}

bool CDirectSound::LoadFromMemory(const std::uint8_t* image, std::size_t size, HWND window) {
  if (!MakeDevice(window)) return false;
  // From here the previous sound is gone even if the new image turns out to be unusable; IsReady
  // then stays false until a later load succeeds.
  ReleaseBuffer();
  m_samples = nullptr;
  m_sampleBytes = 0;
  WaveImage wave;
  // DirectSound counts buffer bytes in a DWORD, so a longer run of samples is refused before the
  // cast below could cut it.
  if (!ParseWave(image, size, wave) || wave.sampleBytes > 0xFFFFFFFFu) return false;
  m_format = WAVEFORMATEX();
  // A plain PCM format can be 16 bytes, two short of WAVEFORMATEX: those 16 are copied and cbSize
  // stays 0. A longer format is cut to the structure's size.
  std::memcpy(&m_format, wave.format, std::min(wave.formatSize, sizeof m_format));
  if (wave.formatSize < sizeof m_format) m_format.cbSize = 0;
  m_samples = wave.samples;
  m_sampleBytes = static_cast<DWORD>(wave.sampleBytes);
  return CreateBuffer() && FillBuffer();
}

bool CDirectSound::LoadFromResource(const wchar_t* name, HWND window) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, name, L"WAVE");
  if (!found) return false;
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return false;
  return LoadFromMemory(static_cast<const std::uint8_t*>(data), SizeofResource(module, found), window);
}

bool CDirectSound::LoadFromFile(const wchar_t* path, HWND window) {
  // The buffer is released before its samples in m_file are dropped, so a failed read leaves the
  // player not ready instead of playing old data.
  ReleaseBuffer();
  m_file.clear();
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart < 0x7FFFFFFF;
  if (ok) {
    // A file of 1000 bytes gives a vector of 1001, and LoadFromMemory is told 1000; the extra byte
    // also keeps the vector from being empty for an empty file.
    m_file.resize(static_cast<size_t>(size.QuadPart) + 1, 0);  // and one zero byte
    DWORD read = 0;
    ok = ReadFile(file, m_file.data(), static_cast<DWORD>(size.QuadPart), &read, nullptr) &&
         read == static_cast<DWORD>(size.QuadPart);
  }
  CloseHandle(file);
  if (!ok) {
    m_file.clear();
    return false;
  }
  return LoadFromMemory(m_file.data(), m_file.size() - 1, window);
}

bool CDirectSound::CreateBuffer() {
  DSBUFFERDESC desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_STATIC;
  desc.dwBufferBytes = m_sampleBytes;
  desc.lpwfxFormat = &m_format;
  if (!g_device || m_sampleBytes == 0 || FAILED(g_device->CreateSoundBuffer(&desc, &m_buffer, nullptr))) {
    m_buffer = nullptr;
    return false;
  }
  return true;
}

bool CDirectSound::FillBuffer() {
  if (!m_buffer) return false;
  void *first = nullptr, *second = nullptr;
  DWORD firstBytes = 0, secondBytes = 0;
  HRESULT hr = m_buffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, DSBLOCK_ENTIREBUFFER);
  // A lost buffer has to be restored before it can be locked; one further attempt is made, and its
  // result decides.
  if (hr == DSERR_BUFFERLOST) {
    m_buffer->Restore();
    hr = m_buffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, DSBLOCK_ENTIREBUFFER);
  }
  if (FAILED(hr)) return false;
  std::memcpy(first, m_samples, std::min<DWORD>(firstBytes, m_sampleBytes));
  m_buffer->Unlock(first, firstBytes, second, secondBytes);
  return true;
}

bool CDirectSound::IsReady() const { return g_device && m_buffer && m_samples && m_sampleBytes != 0; }

bool CDirectSound::Play(DWORD position, bool loop) {
  if (!m_enabled || !IsReady()) return false;
  m_buffer->SetCurrentPosition(std::min(position, m_sampleBytes));
  HRESULT hr = m_buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
  // Restore brings back the buffer's memory but not its contents, so the samples are copied again
  // before the second attempt.
  if (hr == DSERR_BUFFERLOST) {
    m_buffer->Restore();
    if (!FillBuffer()) return false;
    hr = m_buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
  }
  return SUCCEEDED(hr);
}

bool CDirectSound::Resume() {
  if (!m_enabled || !IsReady()) return false;
  HRESULT hr = m_buffer->Play(0, 0, 0);
  if (hr == DSERR_BUFFERLOST) {
    m_buffer->Restore();
    if (!FillBuffer()) return false;
    hr = m_buffer->Play(0, 0, 0);
  }
  return SUCCEEDED(hr);
}

void CDirectSound::Stop() {
  if (m_buffer) m_buffer->Stop();
}
