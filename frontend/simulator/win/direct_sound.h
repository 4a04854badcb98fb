// CDirectSound: a small DirectSound player of one wave image at a time (the binding's own
// sounds). Every instance shares one DirectSound device, made at the first load on the default
// output device and released with the last instance; while the device is busy or has no driver
// its creation is tried up to 10 times, 500 ms apart.
//
//   CDirectSound sound;
//   if (sound.LoadFromFile(path, window)) sound.Play(0, false);
#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <vector>

struct IDirectSound8;
struct IDirectSoundBuffer;

class CDirectSound {
 public:
  CDirectSound();
  virtual ~CDirectSound();
  CDirectSound(const CDirectSound&) = delete;
  CDirectSound& operator=(const CDirectSound&) = delete;

  // A wave image of `size` bytes (the caller keeps it alive while it plays).
  bool LoadFromMemory(const std::uint8_t* image, std::size_t size, HWND window);
  // The program module's resource of type "WAVE".
  bool LoadFromResource(const wchar_t* name, HWND window);
  // The whole file, kept by the player.
  bool LoadFromFile(const wchar_t* path, HWND window);

  // From the smaller of the position and the data's length, once or looping.
  bool Play(DWORD position, bool loop);
  // From where the buffer stands, once.
  bool Resume();
  void Stop();
  bool IsReady() const;

  // Test seams: how the shared device is made (null: DirectSoundCreate8 on the default device)
  // and how the pauses between tries are waited (null: Sleep).
  using DeviceFactory = HRESULT (*)(IDirectSound8** device);
  using Pause = void (*)(DWORD milliseconds);
  static void SetDeviceFactory(DeviceFactory factory);
  static void SetPause(Pause pause);
  static bool HasDevice();

 private:
  const std::uint8_t* m_samples = nullptr;
  DWORD m_sampleBytes = 0;
  IDirectSoundBuffer* m_buffer = nullptr;
  bool m_enabled = true;
  std::vector<std::uint8_t> m_file;
  WAVEFORMATEX m_format = {};

  bool CreateBuffer();
  bool FillBuffer();
  void ReleaseBuffer();
  static bool MakeDevice(HWND window);
};
