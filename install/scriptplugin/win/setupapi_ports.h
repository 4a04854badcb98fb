// The present devices of the Ports class through SetupAPI (the plug-in's and RSTCLS64's).
#pragma once

#include <windows.h>
#include <setupapi.h>

#include "class_restart.h"

namespace zeb {

class CSetupApiPorts : public IPortsDevices {
 public:
  CSetupApiPorts() = default;
  ~CSetupApiPorts() override;
  CSetupApiPorts(const CSetupApiPorts&) = delete;
  CSetupApiPorts& operator=(const CSetupApiPorts&) = delete;

  uint32_t Enumerate() override;
  size_t Count() const override { return count_; }
  std::string PortName(size_t index) override;
  uint32_t Change(size_t index, DeviceChange change, bool* restart) override;

 private:
  bool Device(size_t index, SP_DEVINFO_DATA* data) const;

  HDEVINFO set_ = INVALID_HANDLE_VALUE;
  size_t count_ = 0;
};

}  // namespace zeb
