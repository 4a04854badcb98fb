// The CP210x bridge's COM port: found through SetupAPI by its USB instance id, opened exclusively
// at 115200 baud, 8 data bits, no parity, one stop bit, with reads that return at once.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "transport.h"

namespace vk::link {

// The port name ("COM7") of the first present CP210x bridge; empty when there is none.
std::string FindBridgePortName();

class ComPort : public SerialPort {
 public:
  static std::unique_ptr<ComPort> Open(const std::string& name);
  ~ComPort() override;
  bool Write(const uint8_t* data, uint32_t count, uint32_t* written) override;
  bool ReadNow(uint8_t* buffer, uint32_t count, uint32_t* got) override;
  void Pause(uint32_t ms) override;
  void Wake() override;

 private:
  ComPort(HANDLE port, HANDLE wake) : port_(port), wake_(wake) {}
  HANDLE port_;
  HANDLE wake_;
};

}  // namespace vk::link
