// VKGraph's exports of the sound: wave files played on output streams, and the flight sound's
// settings. Each hands its arguments to the sound's core and returns its number.
#include <windows.h>

#include "exports_sound.h"
#include "flight_output.h"
#include "platform/ui_seam.h"
#include "sound_check.h"
#include "streams.h"
#include "vkgraph.h"
#include "win_sound_platform.h"

using vk::engine::TheEngine;
using vk::sound::SoundStreams;

namespace {

vk::sound::WinStreamPlatform& SoundPlatform() {
  static auto* platform = new vk::sound::WinStreamPlatform;
  return *platform;
}

// Never destroyed: while the library is unloaded a stream's thread may still be on its way out.
SoundStreams& Streams() {
  static auto* streams = new SoundStreams(SoundPlatform());
  return *streams;
}

vk::sound::FlightSoundOutput& Flight() {
  static auto* output = new vk::sound::FlightSoundOutput(SoundPlatform().Device(), [] {
    return vk::ui::ShowMessageBoxA(nullptr, vk::sound::kSoundProblemText, vk::sound::kSoundProblemCaption,
                                   MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY;
  });
  return *output;
}

}  // namespace

vk::sound::FlightSoundOutput& vk::sound::EngineFlightSound() { return Flight(); }

void vk::sound::CloseEngineSound(bool detaching) {
  if (detaching) {
    Streams().Abandon();
    Flight().AbandonThread();
    return;
  }
  Streams().CloseAll();
  Flight().StopThread();
  Flight().Close(true);
}

extern "C" {

uint16_t VKAPI VKLoadSound(SoundLoadRequest* request) { return Streams().LoadSound(request); }
uint16_t VKAPI VKPlaySound(const SoundPlayRequest* request) { return Streams().Play(request); }
uint16_t VKAPI VKCloseSound(uint32_t sound) { return Streams().CloseSound(sound); }
uint16_t VKAPI VKPrepareStreams(uint32_t poolSize) { return Streams().PrepareStreams(poolSize); }
uint16_t VKAPI VKOpenStream(uint32_t* stream) { return Streams().OpenStream(stream); }
uint16_t VKAPI VKCloseStream(uint32_t stream) { return Streams().CloseStream(stream); }
uint16_t VKAPI VKInterruptStream(uint32_t stream) { return Streams().InterruptStream(stream); }
uint16_t VKAPI VKSoundDevice(const char* name) { return Streams().SoundDevice(name); }
uint16_t VKAPI VKSound(const FlightSoundSettings* settings) { return Flight().SetSettings(settings); }
uint16_t VKAPI VKSoundCheck(uint32_t trap, int16_t shape) {
  return vk::motion::SoundCheck(TheEngine(), Flight(), trap, shape);
}

}  // extern "C"
