// What the link needs from the operating system, kept narrow: a millisecond clock and sleep, the
// D2XX library, the CP210x bridge's serial port, and a signal the D2XX driver can raise. The two
// transports that the reader thread and SendCommand use are built on them here, portably.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "d2xx_driver.h"

namespace vk::link {

constexpr uint32_t kWaitForever = 0xFFFFFFFF;

enum class WaitResult { kData, kWoken, kTimeout };

// The driver's received-character event, paired with a wake-up for the link's stop request.
class DataSignal {
 public:
  virtual ~DataSignal() = default;
  // The value handed to FT_SetEventNotification.
  virtual void* DriverParameter() = 0;
  virtual void Reset() = 0;
  virtual WaitResult Wait(uint32_t ms) = 0;
  virtual void Wake() = 0;
};

// The serial port of the CP210x bridge, opened at 115200 8N1 with reads that return at once.
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // False when the port reports a failure.
  virtual bool Write(const uint8_t* data, uint32_t count, uint32_t* written) = 0;
  virtual bool ReadNow(uint8_t* buffer, uint32_t count, uint32_t* got) = 0;
  // Waits a little for data (or Wake); the reader polls.
  virtual void Pause(uint32_t ms) = 0;
  virtual void Wake() = 0;
};

class LinkPlatform {
 public:
  virtual ~LinkPlatform() = default;
  virtual uint32_t Now() = 0;  // milliseconds
  virtual void Sleep(uint32_t ms) = 0;
  // Loads and binds "FTD2xx.DLL" once: 0, kCantLoadFTDIFTD2xxDLLUSBCommsDLL or
  // kCantFindFunctionInFTD2xxDLL. The driver stays loaded until UnloadDriver.
  virtual uint16_t LoadDriver(D2xxDriver** driver) = 0;
  virtual void UnloadDriver() = 0;
  // The first CP210x bridge's port, opened; null when there is none or it cannot be opened.
  virtual std::unique_ptr<SerialPort> OpenBridgePort() = 0;
  virtual std::unique_ptr<DataSignal> CreateDataSignal() = 0;
  // Called on the motion thread when it starts.
  virtual void RaiseThreadPriority() {}
  // A warning box (through the system's modal seam on Windows).
  virtual void Warn(const char* caption, const char* text) = 0;

  // Whole files: firmware images, servo calibration files and memory backups. A read takes at
  // most limit bytes: 0, kCantOpenFirmwareFile, or kCantReadFirmwareFile (also for a longer file).
  virtual uint16_t ReadWholeFile(const char* path, uint32_t limit, std::vector<uint8_t>* bytes);
  // A file is written whole or not at all: a temporary file beside it takes its place once
  // complete, so an older file of the name survives a failure. 0, kCantCreateCalibrationFile or
  // kCantWriteCalibrationFile.
  virtual uint16_t WriteWholeFile(const char* path, const uint8_t* data, size_t length);
  // Whether WriteWholeFile can make its file for path now (the temporary is made and removed):
  // 0 or kCantCreateCalibrationFile.
  virtual uint16_t CheckFileCanBeCreated(const char* path);
  // Puts from in the place of to, replacing it.
  virtual bool ReplaceFile(const char* from, const char* to);
  virtual void RemoveFile(const char* path);
  // The low half of a time-stamp counter: the seed of backup files' random bytes.
  virtual uint32_t TimeStampCounter();
  // A fast counter of this computer (its rate is measured against the unit's clock).
  virtual uint64_t CycleCounter();
  // Backups: the 12-byte cipher key set for this installation (the engine key's binary value
  // "BackupKey"); false when none is set. Never logged or shown.
  virtual bool ReadBackupKey(uint8_t key[12]) { return false; }
  // Whether the engine key's "V3Backups" sub-key exists, and a string value added to it.
  virtual bool HasBackupsKey() { return false; }
  virtual bool AddBackupValue(const char* name, const char* path) { return false; }
  // The local time as 17 digits: year, month, day, hour, minute, second, milliseconds.
  virtual std::string LocalTimeStamp() { return "00000000000000000"; }
};

// The byte pipe the reader thread and SendCommand use. Results are D2XX statuses.
class LinkTransport {
 public:
  virtual ~LinkTransport() = default;
  virtual uint32_t Write(const uint8_t* data, uint32_t count, uint32_t* written) = 0;
  virtual uint32_t BytesWaiting(uint32_t* waiting) = 0;
  virtual uint32_t Read(uint8_t* buffer, uint32_t count, uint32_t* got) = 0;
  virtual void ResetDataSignal() = 0;
  // kData when bytes may have arrived, kWoken after Wake, kTimeout otherwise.
  virtual WaitResult WaitForData(uint32_t ms) = 0;
  virtual void Wake() = 0;
  virtual void Close() = 0;
  // The D2XX device behind it, or null on a serial port.
  virtual FtHandle DeviceHandle() const { return nullptr; }
};

class D2xxTransport : public LinkTransport {
 public:
  D2xxTransport(D2xxDriver& driver, FtHandle handle, std::unique_ptr<DataSignal> signal)
      : driver_(driver), handle_(handle), signal_(std::move(signal)) {}
  uint32_t Write(const uint8_t* data, uint32_t count, uint32_t* written) override {
    return driver_.Write(handle_, data, count, written);
  }
  uint32_t BytesWaiting(uint32_t* waiting) override { return driver_.GetQueueStatus(handle_, waiting); }
  uint32_t Read(uint8_t* buffer, uint32_t count, uint32_t* got) override {
    return driver_.Read(handle_, buffer, count, got);
  }
  void ResetDataSignal() override { signal_->Reset(); }
  WaitResult WaitForData(uint32_t ms) override { return signal_->Wait(ms); }
  void Wake() override { signal_->Wake(); }
  void Close() override;
  FtHandle DeviceHandle() const override { return handle_; }
  DataSignal& signal() { return *signal_; }

 private:
  D2xxDriver& driver_;
  FtHandle handle_;
  std::unique_ptr<DataSignal> signal_;
};

// A serial port read one byte at a time: a byte read while asking what waits is the one waiting
// byte and is handed out by the next read.
class SerialTransport : public LinkTransport {
 public:
  explicit SerialTransport(std::unique_ptr<SerialPort> port) : port_(std::move(port)) {}
  uint32_t Write(const uint8_t* data, uint32_t count, uint32_t* written) override;
  uint32_t BytesWaiting(uint32_t* waiting) override;
  uint32_t Read(uint8_t* buffer, uint32_t count, uint32_t* got) override;
  void ResetDataSignal() override {}
  WaitResult WaitForData(uint32_t ms) override;
  void Wake() override;
  void Close() override { port_.reset(); }
  // Reads away up to count bytes that wait; answers how many.
  uint32_t Drain(uint32_t count);

 private:
  std::unique_ptr<SerialPort> port_;
  bool held_ = false;
  uint8_t heldByte_ = 0;
  bool polledByte_ = false;  // the last poll found a byte: the next one follows without a pause
  std::atomic<bool> woken_{false};
};

}  // namespace vk::link
