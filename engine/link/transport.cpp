#include "transport.h"

#include <algorithm>

namespace vk::link {

void D2xxTransport::Close() {
  if (handle_ != nullptr) driver_.Close(handle_);
  handle_ = nullptr;
}

uint32_t SerialTransport::Write(const uint8_t* data, uint32_t count, uint32_t* written) {
  *written = 0;
  if (!port_ || !port_->Write(data, count, written)) return kFtFailedToWriteDevice;
  return kFtOk;
}

uint32_t SerialTransport::BytesWaiting(uint32_t* waiting) {
  *waiting = 0;
  polledByte_ = false;
  if (!held_) {
    uint32_t got = 0;
    if (!port_ || !port_->ReadNow(&heldByte_, 1, &got)) return kFtIoError;
    held_ = got == 1;
  }
  polledByte_ = held_;
  *waiting = held_ ? 1 : 0;
  return kFtOk;
}

uint32_t SerialTransport::Read(uint8_t* buffer, uint32_t count, uint32_t* got) {
  *got = 0;
  if (count == 0) return kFtOk;
  if (held_) {
    buffer[0] = heldByte_;
    held_ = false;
    *got = 1;
    return kFtOk;
  }
  if (!port_ || !port_->ReadNow(buffer, 1, got)) return kFtIoError;
  return kFtOk;
}

WaitResult SerialTransport::WaitForData(uint32_t ms) {
  if (woken_) return WaitResult::kWoken;
  // The port is polled. While bytes keep coming the next poll follows at once (one pause per
  // byte would read a packet at a fraction of the line's speed); a poll that found nothing
  // pauses briefly so the reader does not spin a whole processor.
  if (polledByte_) {
    polledByte_ = false;
    return WaitResult::kData;
  }
  if (port_) port_->Pause(std::min<uint32_t>(ms, 1));
  return woken_ ? WaitResult::kWoken : WaitResult::kTimeout;
}

void SerialTransport::Wake() {
  woken_ = true;
  if (port_) port_->Wake();
}

uint32_t SerialTransport::Drain(uint32_t count) {
  uint32_t drained = 0;
  if (held_ && count > 0) {
    held_ = false;
    drained = 1;
  }
  for (; drained < count; ++drained) {
    uint8_t b = 0;
    uint32_t got = 0;
    if (!port_ || !port_->ReadNow(&b, 1, &got) || got == 0) break;
  }
  return drained;
}

}  // namespace vk::link
