// Capture endpoints for tests: a list, a step that fails, and a scripted peak level read from
// any thread. Streams count themselves, so a test sees what a failed start left open.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "simulator/sound_level_meter.h"

namespace vk::testing {

// Open hands out a Stream that holds a reference back to this object, so the object must outlive
// its streams. Each setup call on a stream looks up its step name in the failing map and returns
// the scripted code, or 0 when there is none. Results follow the HRESULT convention, where a
// negative value is failure. The counters and the peak are atomic, so a test can change or check
// them while another thread reads.
class FakeCaptureEndpoints : public AudioCaptureEndpoints {
 public:
  // The top bit is set, so the cast gives a negative number and sign checks see a failure.
  static constexpr std::int32_t kFail = static_cast<std::int32_t>(0x88890004u);

  std::vector<CaptureEndpoint> endpoints;
  std::int32_t listResult = 0;
  // Step name ("client", "format", "initialise", "service", "meter", "start") -> its failure.
  std::map<std::string, std::int32_t> failing;

  std::atomic<float> peak{0};
  std::atomic<bool> readFails{false};
  std::atomic<int> reads{0};
  std::atomic<int> streamsAlive{0};
  std::atomic<int> clientsRunning{0};
  std::vector<std::string> opened;  // ids, window thread only

  void Add(const wchar_t* id, const wchar_t* name) { endpoints.push_back({id, name, true}); }

  std::int32_t List(std::vector<CaptureEndpoint>& out) override {
    // On failure the caller's vector is left as it was.
    if (listResult < 0) return listResult;
    out = endpoints;
    return 0;
  }

  std::int32_t Open(const CString& id, std::unique_ptr<AudioCaptureStream>& stream) override {
    opened.push_back(id.ToUtf8());
    stream = std::make_unique<Stream>(*this);
    return 0;
  }

 private:
  class Stream : public AudioCaptureStream {
   public:
    explicit Stream(FakeCaptureEndpoints& owner) : m_owner(owner) { ++m_owner.streamsAlive; }
    ~Stream() override {
      // Stopping first keeps clientsRunning balanced when a stream is destroyed while still
      // running.
      StopClient();
      --m_owner.streamsAlive;
    }
    std::int32_t ActivateClient() override { return Step("client"); }
    std::int32_t GetMixFormat() override { return Step("format"); }
    std::int32_t InitializeShared() override { return Step("initialise"); }
    std::int32_t GetCaptureService() override { return Step("service"); }
    std::int32_t ActivateMeter() override { return Step("meter"); }
    std::int32_t StartClient() override {
      const std::int32_t hr = Step("start");
      if (hr >= 0) {
        m_running = true;
        ++m_owner.clientsRunning;
      }
      return hr;
    }
    void StopClient() override {
      // Only a started client is counted down, so a repeated stop, or one after a failed start,
      // changes nothing.
      if (m_running) --m_owner.clientsRunning;
      m_running = false;
    }
    std::int32_t ReadPeak(float& peak) override {
      ++m_owner.reads;
      if (m_owner.readFails) return kFail;
      peak = m_owner.peak;
      return 0;
    }

   private:
    std::int32_t Step(const char* name) {
      auto it = m_owner.failing.find(name);
      return it == m_owner.failing.end() ? 0 : it->second;
    }
    FakeCaptureEndpoints& m_owner;
    bool m_running = false;
  };
};

}  // namespace vk::testing
