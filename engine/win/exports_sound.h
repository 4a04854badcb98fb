// The sound's part of VKClose and of the library's unloading.
#pragma once

namespace vk::sound {
// Ends every stream and frees every sound; while the library is unloaded (detaching) the
// streams' threads are told to end and not waited for.
void CloseEngineSound(bool detaching);
}  // namespace vk::sound
