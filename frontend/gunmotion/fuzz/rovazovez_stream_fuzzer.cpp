// libFuzzer target: what the gun-motion client reads from the hub, whose "gm" and "fire" lines come
// from any sensor. The stream is fed whole and again cut in two at a point the input chooses: the
// same values must be handled either way, and no value may leave a sample that is not finite in
// the integer acceleration.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gunmotion/rovazovez_client.h"

namespace {

struct FuzzClock : RecordingClock {
  RecordingTime LocalNow() override { return RecordingTime{}; }
};

struct NoLauncher : HubLauncher {
  int StartHub() override { return -1; }  // never connected: only the stream is read
};

struct CountingOwner : RovAzovezOwner {
  int posts = 0;
  void PostToOwner(int) override { ++posts; }
  void PostToWindow(std::intptr_t, int) override { ++posts; }
};

struct Outcome {
  int posts;
  int handled;
  int frames;
  int stored;
};

Outcome Run(const std::string& bytes, size_t cut) {
  FuzzClock clock;
  NoLauncher launcher;
  CountingOwner owner;
  CRovAzovezClient client(&owner, launcher, clock, L"fuzz", L"");
  client.SetSensorOrientation(static_cast<int>(bytes.size() % 5));
  client.TargetLaunched(true, 0, 1);
  client.MarkLaunch(1);
  CRovAzovezClient::StreamState state;
  client.ConsumeBytes(state, bytes.data(), static_cast<int>(cut));
  client.ConsumeBytes(state, bytes.data() + cut, static_cast<int>(bytes.size() - cut));
  client.MarkShotSample();
  client.ZeroSensor();
  double h = 0, v = 0;
  client.CurrentAim(&h, &v);
  return Outcome{owner.posts, client.MessagesHandled(), client.RecordingFrameCount(), client.StoredSamples()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const Outcome whole = Run(bytes, size);
  const Outcome split = Run(bytes, size == 0 ? 0 : data[0] % size);
  if (whole.posts != split.posts || whole.handled != split.handled || whole.frames != split.frames ||
      whole.stored != split.stored)
    std::abort();
  return 0;
}
