/*
 * Lists the present devices of the Ports class, reads their port names and changes their state.
 * Enumerate takes a snapshot into a device set, and the other methods address its devices by an
 * index below the count, so it must run first. Each lookup fetches the device's data from that set
 * again.
 */
#include "setupapi_ports.h"

namespace zeb {

namespace {

// The Ports setup class, {4D36E978-E325-11CE-BFC1-08002BE10318}.
constexpr GUID kPortsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

}  // namespace

CSetupApiPorts::~CSetupApiPorts() {
  if (set_ != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(set_);
}

uint32_t CSetupApiPorts::Enumerate() {
  // A repeated call drops the earlier set, and indexes taken from it no longer apply.
  if (set_ != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(set_);
  count_ = 0;
  set_ = SetupDiGetClassDevsA(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
  if (set_ == INVALID_HANDLE_VALUE) return GetLastError();
  SP_DEVINFO_DATA data{};
  // SetupAPI rejects the structure unless cbSize is filled in first.
  data.cbSize = sizeof data;
  while (SetupDiEnumDeviceInfo(set_, static_cast<DWORD>(count_), &data)) ++count_;
  return 0;
}

bool CSetupApiPorts::Device(size_t index, SP_DEVINFO_DATA* data) const {
  *data = SP_DEVINFO_DATA{};
  data->cbSize = sizeof *data;
  return SetupDiEnumDeviceInfo(set_, static_cast<DWORD>(index), data) != FALSE;
}

std::string CSetupApiPorts::PortName(size_t index) {
  SP_DEVINFO_DATA data;
  if (!Device(index, &data)) return std::string();
  HKEY key = SetupDiOpenDevRegKey(set_, &data, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  // This function reports failure with INVALID_HANDLE_VALUE, not with a null key.
  if (key == INVALID_HANDLE_VALUE) return std::string();
  char name[33] = {};
  // One byte stays back as a terminator, so a value over 32 bytes fails and gives an empty name.
  DWORD type = 0, size = sizeof name - 1;
  const LONG status = RegQueryValueExA(key, "PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return std::string();
  // The size may count the stored terminator: "COM3" reports 5 bytes, and strnlen cuts it to 4.
  return std::string(name, strnlen(name, size));
}

uint32_t CSetupApiPorts::Change(size_t index, DeviceChange change, bool* restart) {
  SP_DEVINFO_DATA data;
  if (!Device(index, &data)) return GetLastError();
  SP_PROPCHANGE_PARAMS params{};
  params.ClassInstallHeader.cbSize = sizeof params.ClassInstallHeader;
  params.ClassInstallHeader.InstallFunction = DIF_PROPERTYCHANGE;
  params.StateChange = change == DeviceChange::kDisable  ? DICS_DISABLE
                       : change == DeviceChange::kEnable ? DICS_ENABLE
                                                         : DICS_PROPCHANGE;
  params.Scope = DICS_FLAG_CONFIGSPECIFIC;
  if (!SetupDiSetClassInstallParamsA(set_, &data, &params.ClassInstallHeader, sizeof params) ||
      !SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, set_, &data))
    return GetLastError();
  SP_DEVINSTALL_PARAMS_A install{};
  install.cbSize = sizeof install;
  // *restart is only ever set, never cleared, so the caller initializes it and can gather the
  // answer over several devices.
  if (SetupDiGetDeviceInstallParamsA(set_, &data, &install) && (install.Flags & (DI_NEEDRESTART | DI_NEEDREBOOT)))
    *restart = true;
  return 0;
}

}  // namespace zeb
