/*
 * Lists the active audio capture devices through Core Audio and opens one by its id as a stream
 * whose peak level can be read. CoreAudioEndpoints holds COM initialized for its thread, and both
 * of its operations start from a fresh device enumerator. An opened stream is driven in steps:
 * activate the client, get the mix format, initialize, get the capture service, start. The level
 * comes from a separate meter interface on the same device. Failures come back as the HRESULT of
 * the call that failed.
 */
#include "simulator/win/core_audio_endpoints.h"

#include <windows.h>
// windows.h first: the Core Audio headers need its types.
#include <audioclient.h>
#include <endpointvolume.h>
#include <mmdeviceapi.h>
#include <propidl.h>

// Debian's MinGW headers only forward-declare the peak meter.
struct IAudioMeterInformation : public IUnknown {
  // The order of these methods fixes their vtable slots, so it must match the system's interface;
  // moving one would make calls land on another method.
  virtual HRESULT STDMETHODCALLTYPE GetPeakValue(float* peak) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMeteringChannelCount(UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChannelsPeakValues(UINT32 count, float* peaks) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryHardwareSupport(DWORD* mask) = 0;
};

namespace {

constexpr CLSID kDeviceEnumeratorClass = {0xBCDE0395, 0xE52F, 0x467C, {0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E}};
constexpr IID kDeviceEnumeratorIid = {0xA95664D2, 0x9614, 0x4F35, {0xA7, 0x46, 0xDE, 0x8D, 0xB6, 0x36, 0x17, 0xE6}};
constexpr IID kAudioClientIid = {0x1CB9AD4C, 0xDBFA, 0x4C32, {0xB1, 0x78, 0xC2, 0xF5, 0x68, 0xA7, 0x03, 0xB2}};
constexpr IID kCaptureClientIid = {0xC8ADBD64, 0xE71E, 0x48A0, {0xA4, 0xDE, 0x18, 0x5C, 0x39, 0x5C, 0xD3, 0x17}};
constexpr IID kMeterInformationIid = {0xC02216F6, 0x8C67, 0x4B5B, {0x9D, 0x00, 0xD0, 0x08, 0xE7, 0x3E, 0x00, 0x64}};
// PKEY_Device_FriendlyName.
constexpr PROPERTYKEY kFriendlyName = {{0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}},
                                       14};

// Releases the interface it holds.
template <class T>
class Held {
 public:
  Held() = default;
  ~Held() { Reset(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  void Reset() {
    if (m_p != nullptr) m_p->Release();
    m_p = nullptr;
  }
  T* operator->() const { return m_p; }
  T* Get() const { return m_p; }
  // Releases the old interface first, because the called function overwrites the pointer without
  // releasing it.
  T** Out() {
    Reset();
    return &m_p;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }

 private:
  T* m_p = nullptr;
};

HRESULT MakeEnumerator(Held<IMMDeviceEnumerator>& enumerator) {
  return ::CoCreateInstance(kDeviceEnumeratorClass, nullptr, CLSCTX_ALL, kDeviceEnumeratorIid, enumerator.OutVoid());
}

// Takes over the caller's reference to the device and releases it when destroyed. The client, its
// capture service and the mix format live from ActivateClient to StopClient; the meter is
// independent of them and stays until the destructor.
class CoreAudioStream : public AudioCaptureStream {
 public:
  explicit CoreAudioStream(IMMDevice* device) : m_device(device) {}
  ~CoreAudioStream() override {
    StopClient();
    // The meter is let go here, ahead of the device it came from, rather than by its own
    // destructor afterwards.
    m_meter.Reset();
    m_device->Release();
  }
  CoreAudioStream(const CoreAudioStream&) = delete;
  CoreAudioStream& operator=(const CoreAudioStream&) = delete;

  std::int32_t ActivateClient() override {
    return m_device->Activate(kAudioClientIid, CLSCTX_ALL, nullptr, m_client.OutVoid());
  }
  std::int32_t GetMixFormat() override {
    // Each call allocates a new format block, so an earlier one is freed first.
    FreeFormat();
    return m_client->GetMixFormat(&m_format);
  }
  std::int32_t InitializeShared() override {
    // Needs the format from GetMixFormat. In shared mode the periodicity must be 0; no stream
    // flags are set and no particular buffer length is requested.
    return m_client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, 0, 0, m_format, nullptr);
  }
  std::int32_t GetCaptureService() override { return m_client->GetService(kCaptureClientIid, m_capture.OutVoid()); }
  std::int32_t ActivateMeter() override {
    return m_device->Activate(kMeterInformationIid, CLSCTX_ALL, nullptr, m_meter.OutVoid());
  }
  std::int32_t StartClient() override {
    const HRESULT hr = m_client->Start();
    // Remembered so that StopClient calls Stop only on a client that really started.
    m_started = SUCCEEDED(hr);
    return hr;
  }
  // Can be called repeatedly or after a partly failed start, since each step tolerates a missing
  // object. The client is gone afterwards, so starting again begins with ActivateClient.
  void StopClient() override {
    if (m_started) m_client->Stop();
    m_started = false;
    m_capture.Reset();
    m_client.Reset();
    FreeFormat();
  }
  // Needs a successful ActivateMeter before it, but not a started client as far as this class
  // checks.
  std::int32_t ReadPeak(float& peak) override { return m_meter->GetPeakValue(&peak); }

 private:
  void FreeFormat() {
    if (m_format != nullptr) ::CoTaskMemFree(m_format);
    m_format = nullptr;
  }

  IMMDevice* m_device;
  Held<IAudioClient> m_client;
  Held<IAudioCaptureClient> m_capture;
  Held<IAudioMeterInformation> m_meter;
  WAVEFORMATEX* m_format = nullptr;
  bool m_started = false;
};

}  // namespace

CoreAudioEndpoints::CoreAudioEndpoints() {
  const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // S_FALSE means the thread had COM initialized already; that call still counts and must be
  // balanced by CoUninitialize. A failure, such as a different threading model, must not be.
  m_comStarted = hr == S_OK || hr == S_FALSE;
}

CoreAudioEndpoints::~CoreAudioEndpoints() {
  if (m_comStarted) ::CoUninitialize();
}

std::int32_t CoreAudioEndpoints::List(std::vector<CaptureEndpoint>& endpoints) {
  Held<IMMDeviceEnumerator> enumerator;
  HRESULT hr = MakeEnumerator(enumerator);
  if (FAILED(hr)) return hr;
  Held<IMMDeviceCollection> collection;
  hr = enumerator->EnumAudioEndpoints(eCapture, DEVICE_STATE_ACTIVE, collection.Out());
  if (FAILED(hr)) return hr;
  UINT count = 0;
  hr = collection->GetCount(&count);
  if (FAILED(hr)) return hr;
  for (UINT i = 0; i < count; ++i) {
    Held<IMMDevice> device;
    LPWSTR id = nullptr;
    // A device that cannot be fetched or identified is skipped, so one bad entry does not fail the
    // list.
    if (FAILED(collection->Item(i, device.Out())) || FAILED(device->GetId(&id))) continue;
    CaptureEndpoint endpoint;
    endpoint.id = id;
    ::CoTaskMemFree(id);
    Held<IPropertyStore> store;
    if (SUCCEEDED(device->OpenPropertyStore(STGM_READ, store.Out()))) {
      PROPVARIANT name;
      ::PropVariantInit(&name);
      // A device without a readable text name is still listed, with hasName left as it was.
      if (SUCCEEDED(store->GetValue(kFriendlyName, &name)) && name.vt == VT_LPWSTR && name.pwszVal != nullptr) {
        endpoint.name = name.pwszVal;
        endpoint.hasName = true;
      }
      ::PropVariantClear(&name);
    }
    endpoints.push_back(endpoint);
  }
  return S_OK;
}

std::int32_t CoreAudioEndpoints::Open(const CString& id, std::unique_ptr<AudioCaptureStream>& stream) {
  Held<IMMDeviceEnumerator> enumerator;
  HRESULT hr = MakeEnumerator(enumerator);
  if (FAILED(hr)) return hr;
  IMMDevice* device = nullptr;
  hr = enumerator->GetDevice(id.GetString(), &device);
  if (FAILED(hr)) return hr;
  // The stream now owns the reference from GetDevice, so it is not released here; on the failure
  // paths above, the caller's stream is left untouched.
  stream = std::make_unique<CoreAudioStream>(device);
  return S_OK;
}
