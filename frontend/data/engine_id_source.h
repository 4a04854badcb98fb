// EngineIdSource: where the ids of new scene objects come from (the program's one counter,
// which the engine object list keeps), so that data can place objects without the engine.
#pragma once
#include <cstdint>

class EngineIdSource {
 public:
  virtual ~EngineIdSource() = default;
  virtual std::int32_t NewId() = 0;
};
