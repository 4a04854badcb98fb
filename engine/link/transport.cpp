/*
 * Provides the portable halves of the link's operating system layer: whole-file access and
 * counters for LinkPlatform, and the serial byte pipe beside the D2XX one. Files are written to a
 * temporary neighbour and then renamed over the target. The serial port can only be read, not
 * asked what waits, so BytesWaiting reads one byte ahead and holds it, Read hands it out, and
 * WaitForData uses the result of that poll to decide whether to pause.
 */
#include "transport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <string>

#include "vkgraph.h"

namespace vk::link {

uint16_t LinkPlatform::ReadWholeFile(const char* path, uint32_t limit, std::vector<uint8_t>* bytes) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return kCantOpenFirmwareFile;
  uint16_t error = 0;
  try {
    bytes->clear();
    uint8_t chunk[8192];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
      // Tested before the chunk is appended, so the vector never grows past limit; a file of
      // exactly limit bytes still passes.
      if (bytes->size() + n > limit) {
        error = kCantReadFirmwareFile;
        break;
      }
      bytes->insert(bytes->end(), chunk, chunk + n);
    }
    // fread answers 0 both at the end of the file and on an error; only ferror tells them apart.
    if (error == 0 && std::ferror(f)) error = kCantReadFirmwareFile;
  } catch (const std::bad_alloc&) {
    error = kInsufficientMemory;
  }
  std::fclose(f);
  return error;
}

namespace {

std::string TemporaryBeside(const char* path) { return std::string(path) + ".vktmp"; }

}  // namespace

uint16_t LinkPlatform::CheckFileCanBeCreated(const char* path) {
  const std::string temporary = TemporaryBeside(path);
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) return kCantCreateCalibrationFile;
  std::fclose(f);
  RemoveFile(temporary.c_str());
  return 0;
}

uint16_t LinkPlatform::WriteWholeFile(const char* path, const uint8_t* data, size_t length) {
  const std::string temporary = TemporaryBeside(path);
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) return kCantCreateCalibrationFile;
  // With length 0 fwrite is skipped, so data is not touched and an empty file results.
  bool written = length == 0 || std::fwrite(data, 1, length, f) == length;
  // Closing flushes buffered bytes and can fail by itself. It stands first in the condition so the
  // file is closed even after a failed write.
  written = std::fclose(f) == 0 && written;
  if (!written || !ReplaceFile(temporary.c_str(), path)) {
    RemoveFile(temporary.c_str());
    return kCantWriteCalibrationFile;
  }
  return 0;
}

bool LinkPlatform::ReplaceFile(const char* from, const char* to) { return std::rename(from, to) == 0; }

void LinkPlatform::RemoveFile(const char* path) { std::remove(path); }

uint32_t LinkPlatform::TimeStampCounter() {
  return static_cast<uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

uint64_t LinkPlatform::CycleCounter() {
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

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
  // A byte already held answers the question without another read, which would overwrite it.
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
    // One byte is the most a call returns, whatever count asks for.
    held_ = false;
    *got = 1;
    return kFtOk;
  }
  if (!port_ || !port_->ReadNow(buffer, 1, got)) return kFtIoError;
  return kFtOk;
}

WaitResult SerialTransport::WaitForData(uint32_t ms) {
  // Nothing here clears woken_, so after Wake every later wait returns kWoken at once.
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
  // The held byte was the first to arrive and counts towards count.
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
