/*
 * Resolves head numbers from the link's two presence flags: equal flags mean no single head, so
 * the number must be 1 or 2, and number 1 with swapped heads gives index 1.
 */
#include "head_index.h"

namespace vk::engine {

int SingleUsableHead(const EngineState& state) {
  const bool h0 = state.link.headPresent[0], h1 = state.link.headPresent[1];
  if (h0 == h1) return -1;
  return h0 ? 0 : 1;
}

uint16_t HeadIndexForNumber(const EngineState& state, uint16_t number, int* index) {
  const int single = SingleUsableHead(state);
  if (single >= 0) {
    *index = single;
    return 0;
  }
  if (number != 1 && number != 2) return vk::kInvalidHeadNumber;
  *index = number - 1;
  if (state.env.room.headsSwapped != 0) *index ^= 1;
  return 0;
}

}  // namespace vk::engine
