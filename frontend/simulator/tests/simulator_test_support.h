// Test side of the simulator binding: a poster that records the window messages (from any
// thread), and shot records with the fields the event state reads.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "simulator/sim_events.h"

namespace vk::testing {

struct PostedMessage {
  void* window;
  unsigned message;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};

class RecordingPoster : public SimulatorMessagePoster {
 public:
  bool PostWindowMessage(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override {
    std::lock_guard<std::mutex> hold(m_lock);
    m_messages.push_back({window, message, wParam, lParam});
    return true;
  }
  std::vector<PostedMessage> Messages() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_messages;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_messages.clear();
  }

 private:
  mutable std::mutex m_lock;
  std::vector<PostedMessage> m_messages;
};

// A 540-byte record filled with `fill`, with the slot index of a raw (+16) and of an evaluated
// (+24) record, the flag word (+26), and the hit (+212) and near-miss (+214) words.
inline std::vector<std::uint8_t> ShotRecordBytes(std::uint8_t fill, int rawIndex, int evaluatedIndex, int hit,
                                                 int nearMiss, int flags = 0) {
  std::vector<std::uint8_t> r(540, fill);
  auto put = [&r](std::size_t at, int v) {
    r[at] = static_cast<std::uint8_t>(v);
    r[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  put(16, rawIndex);
  put(24, evaluatedIndex);
  put(26, flags);
  put(212, hit);
  put(214, nearMiss);
  return r;
}

}  // namespace vk::testing
