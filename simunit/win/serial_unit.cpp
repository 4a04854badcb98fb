/*
 * Runs an emulated unit behind a serial port. Start opens the port and hands it to one worker
 * thread, whose loop passes received bytes to the unit, advances it and writes out its replies.
 * Stop raises a flag the loop polls, waits for the thread, then closes the port.
 */
#include "serial_unit.h"

#include "control.h"

namespace simunit {

SerialUnit::SerialUnit() : bridge_(clock_) {}

SerialUnit::~SerialUnit() { Stop(); }

bool SerialUnit::Start(const std::string& port) {
  Stop();
  std::string path = "\\\\.\\" + port;
  port_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (port_ == INVALID_HANDLE_VALUE) return false;
  // Reads wait a few milliseconds for bytes, so the tick keeps running between commands.
  COMMTIMEOUTS timeouts{};
  // With both fields at MAXDWORD, a read returns as soon as any byte is there, and empty after 4
  // ms of silence.
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
  timeouts.ReadTotalTimeoutConstant = 4;
  SetCommTimeouts(port_, &timeouts);
  stop_ = 0;
  thread_ = CreateThread(nullptr, 0, &SerialUnit::Run, this, 0, nullptr);
  return thread_ != nullptr;
}

void SerialUnit::Stop() {
  if (thread_ != nullptr) {
    InterlockedExchange(&stop_, 1);
    WaitForSingleObject(thread_, 5000);
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
  port_ = INVALID_HANDLE_VALUE;
}

std::string SerialUnit::Control(const std::string& command) { return simunit::Control(bridge_, command); }

DWORD WINAPI SerialUnit::Run(void* self) {
  static_cast<SerialUnit*>(self)->Loop();
  return 0;
}

void SerialUnit::Loop() {
  uint8_t buffer[256];
  // Exchanging 0 for 0 changes nothing: it is an atomic read of the flag.
  while (InterlockedCompareExchange(&stop_, 0, 0) == 0) {
    DWORD got = 0;
    if (!ReadFile(port_, buffer, sizeof buffer, &got, nullptr)) got = 0;
    size_t pending;
    {
      std::lock_guard<std::recursive_mutex> lock(bridge_.mutex());
      if (got > 0) bridge_.unit().Receive(buffer, got);
      bridge_.unit().Advance();
      // The input is already consumed, so its buffer is reused for output, written after the lock
      // is released.
      pending = bridge_.unit().Take(buffer, sizeof buffer);
    }
    // Everything the unit said goes out, however the port takes it.
    for (size_t at = 0; at < pending && InterlockedCompareExchange(&stop_, 0, 0) == 0;) {
      DWORD written = 0;
      if (!WriteFile(port_, buffer + at, static_cast<DWORD>(pending - at), &written, nullptr)) written = 0;
      if (written == 0) Sleep(1);
      // If 60 of 100 bytes went out, the next write sends the remaining 40.
      at += written;
    }
  }
}

}  // namespace simunit
