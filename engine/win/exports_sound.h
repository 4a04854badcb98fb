// The sound's part of VKClose and of the library's unloading.
#pragma once

#include <cstdint>

namespace vk::sound {
class FlightSoundOutput;
// The clay's whistle output the motion side plays through.
FlightSoundOutput& EngineFlightSound();
// Ends every stream and frees every sound; while the library is unloaded (detaching) the
// streams' threads are told to end and not waited for.
void CloseEngineSound(bool detaching);
}  // namespace vk::sound
