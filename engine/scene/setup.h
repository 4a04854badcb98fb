// Start-up, shut-down and the engine settings (GraphSetup, "VKGRAPH.INI", the registry key).
#pragma once

#include <cstdint>

#include "engine_state.h"

namespace vk::engine {

GraphSetup DefaultSetup();

// Brings the engine up from a full shut-down; 0 or kInsufficientMemory.
uint16_t EngineInit(EngineState& state);
// Frees everything; the state is then loaded but not initialised.
uint16_t EngineClose(EngineState& state);

uint16_t GetSetup(EngineState& state, GraphSetup* setup);
uint16_t WriteSetup(EngineState& state, GraphSetup* setup);
void ApplySetup(EngineState& state);

// Full file name for the loaders: the default path's folder goes first when the name has none,
// the default extension (with its dot, or null) last when the name has none. Length 0 takes the
// name up to its NUL. The result lives in the state until the next call.
const char* BuildFileName(EngineState& state, const char* name, uint16_t length, const char* defaultPath,
                          const char* defaultExtension);

// The settings file's section and its keys in file order.
constexpr const char* kSettingsSection = "VKGRAPH";
constexpr int kSettingsKeyCount = 34;
struct SettingsKey {
  const char* key;
  size_t offset;  // in GraphSetup
  bool real;
};
extern const SettingsKey kSettingsKeys[kSettingsKeyCount];

}  // namespace vk::engine
