// The sound's part of VKClose and of the library's unloading.
#pragma once

#include <cstdint>

namespace vk::sound {
class FlightSoundOutput;
// The clay's whistle output the motion side plays through.
FlightSoundOutput& EngineFlightSound();
// VKInit's part: the whistle's output stopped if it ran and its thread started afresh; 11 when
// the thread cannot be started.
uint16_t StartEngineSound();
// Ends every stream and frees every sound; while the library is unloaded (detaching) the
// streams' threads are told to end and not waited for.
void CloseEngineSound(bool detaching);
}  // namespace vk::sound
