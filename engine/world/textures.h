// Texture files (".TEX"): a 32-byte header and raw pixels, loaded whole into a texture slot.
// Slot 2n belongs to the statement's texture n; models take the odd slots.
#pragma once

#include <cstdint>
#include <string>

#include "world_platform.h"
#include "world_state.h"

namespace vk::engine {

// Bytes per pixel of a pixel kind (1 to 8), 0 for any other kind.
uint32_t TextureBytesPerPixel(uint16_t kind);

// Reads and checks the file into the slot (growing the table when needed); 0 or the WorldError.
// On failure the slot is left empty with its new name.
uint16_t LoadTextureFile(WorldState& w, WorldPlatform& platform, uint32_t slot, const std::string& fullName);

// The slot that holds the file of this full name (compared without regard to case), or 0.
uint32_t FindLoadedTexture(const WorldState& w, const std::string& fullName);

// Whether two file names are the same, without regard to case.
bool SameFileName(const std::string& a, const std::string& b);

}  // namespace vk::engine
