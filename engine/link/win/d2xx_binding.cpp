/*
 * Binds the FTDI driver library at run time and forwards each driver call to it through a table of
 * function pointers. Load fills the table by name and keeps it only when the whole set resolves,
 * and Unload clears it again. The other methods call straight through the table and hand back the
 * driver's status unchanged. They do not check that a library is loaded, so Load must have
 * returned 0 before the first call and no call may follow Unload.
 */
#include "d2xx_binding.h"

#include "vkgraph.h"

namespace vk::link {

namespace {
constexpr const char* kLibrary = "FTD2xx.DLL";
}  // namespace

uint16_t D2xxBinding::Load() {
  // A repeated Load reports success without another LoadLibrary, so the module's reference count
  // stays at one and a single Unload releases it.
  if (module_ != nullptr) return 0;
  HMODULE module = LoadLibraryA(kLibrary);
  if (module == nullptr) return kCantLoadFTDIFTD2xxDLLUSBCommsDLL;
  // Pointers are collected in a local table first, so a lookup that fails halfway leaves e_ and
  // module_ as they were.
  Entries e{};
  struct Entry {
    const char* name;
    // Each slot is one member of e seen as a FARPROC, which lets a single loop fill pointers of
    // different signatures.
    FARPROC* slot;
  };
  const Entry entries[] = {
      {"FT_Open", reinterpret_cast<FARPROC*>(&e.open)},
      {"FT_OpenEx", reinterpret_cast<FARPROC*>(&e.openEx)},
      {"FT_Close", reinterpret_cast<FARPROC*>(&e.close)},
      {"FT_ResetDevice", reinterpret_cast<FARPROC*>(&e.resetDevice)},
      {"FT_GetDeviceInfo", reinterpret_cast<FARPROC*>(&e.getDeviceInfo)},
      {"FT_GetQueueStatus", reinterpret_cast<FARPROC*>(&e.getQueueStatus)},
      {"FT_SetLatencyTimer", reinterpret_cast<FARPROC*>(&e.setLatencyTimer)},
      {"FT_SetFlowControl", reinterpret_cast<FARPROC*>(&e.setFlowControl)},
      {"FT_SetBaudRate", reinterpret_cast<FARPROC*>(&e.setBaudRate)},
      {"FT_SetDataCharacteristics", reinterpret_cast<FARPROC*>(&e.setDataCharacteristics)},
      {"FT_SetTimeouts", reinterpret_cast<FARPROC*>(&e.setTimeouts)},
      {"FT_SetEventNotification", reinterpret_cast<FARPROC*>(&e.setEventNotification)},
      {"FT_ClrDtr", reinterpret_cast<FARPROC*>(&e.clrDtr)},
      {"FT_SetDtr", reinterpret_cast<FARPROC*>(&e.setDtr)},
      {"FT_ClrRts", reinterpret_cast<FARPROC*>(&e.clrRts)},
      {"FT_SetRts", reinterpret_cast<FARPROC*>(&e.setRts)},
      {"FT_Read", reinterpret_cast<FARPROC*>(&e.read)},
      {"FT_Write", reinterpret_cast<FARPROC*>(&e.write)},
      {"FT_Purge", reinterpret_cast<FARPROC*>(&e.purge)},
      {"FT_EraseEE", reinterpret_cast<FARPROC*>(&e.eraseEE)},
      {"FT_EE_Program", reinterpret_cast<FARPROC*>(&e.eeProgram)},
      {"FT_EE_Read", reinterpret_cast<FARPROC*>(&e.eeRead)},
      {"FT_CreateDeviceInfoList", reinterpret_cast<FARPROC*>(&e.createDeviceInfoList)},
      {"FT_GetDeviceInfoList", reinterpret_cast<FARPROC*>(&e.getDeviceInfoList)},
      {"FT_CyclePort", reinterpret_cast<FARPROC*>(&e.cyclePort)},
  };
  // Ties the rows to the members of Entries. A member without a row here would stay null after a
  // successful Load and crash at its first call.
  static_assert(sizeof entries / sizeof entries[0] == 25, "the driver's 25 entries");
  for (const Entry& entry : entries) {
    *entry.slot = GetProcAddress(module, entry.name);
    if (*entry.slot == nullptr) {
      // A library without every entry is not kept: the next open tries again.
      FreeLibrary(module);
      return kCantFindFunctionInFTD2xxDLL;
    }
  }
  // Reached only when every lookup succeeded. Table and module are set together, which is what
  // loaded() relies on.
  e_ = e;
  module_ = module;
  return 0;
}

void D2xxBinding::Unload() {
  // With nothing loaded this only clears the table again. Device handles should be closed before
  // this point, because Close itself goes through the table.
  if (module_ != nullptr) FreeLibrary(module_);
  module_ = nullptr;
  e_ = Entries{};
}

uint32_t D2xxBinding::Open(int32_t index, FtHandle* h) { return e_.open(index, h); }
uint32_t D2xxBinding::OpenEx(const void* a, uint32_t flags, FtHandle* h) { return e_.openEx(a, flags, h); }
uint32_t D2xxBinding::Close(FtHandle h) { return e_.close(h); }
uint32_t D2xxBinding::ResetDevice(FtHandle h) { return e_.resetDevice(h); }
uint32_t D2xxBinding::GetDeviceInfo(FtHandle h, uint32_t* type, uint32_t* id, char* serial, char* description) {
  // The last argument is reserved by the driver and has to be null, so the interface does not
  // expose it.
  return e_.getDeviceInfo(h, type, id, serial, description, nullptr);
}
uint32_t D2xxBinding::GetQueueStatus(FtHandle h, uint32_t* n) { return e_.getQueueStatus(h, n); }
uint32_t D2xxBinding::SetLatencyTimer(FtHandle h, uint8_t ms) { return e_.setLatencyTimer(h, ms); }
uint32_t D2xxBinding::SetFlowControl(FtHandle h, uint16_t flow, uint8_t xon, uint8_t xoff) {
  return e_.setFlowControl(h, flow, xon, xoff);
}
uint32_t D2xxBinding::SetBaudRate(FtHandle h, uint32_t baud) { return e_.setBaudRate(h, baud); }
uint32_t D2xxBinding::SetDataCharacteristics(FtHandle h, uint8_t bits, uint8_t stop, uint8_t parity) {
  return e_.setDataCharacteristics(h, bits, stop, parity);
}
uint32_t D2xxBinding::SetTimeouts(FtHandle h, uint32_t r, uint32_t w) { return e_.setTimeouts(h, r, w); }
uint32_t D2xxBinding::SetEventNotification(FtHandle h, uint32_t mask, void* p) {
  return e_.setEventNotification(h, mask, p);
}
uint32_t D2xxBinding::ClrDtr(FtHandle h) { return e_.clrDtr(h); }
uint32_t D2xxBinding::SetDtr(FtHandle h) { return e_.setDtr(h); }
uint32_t D2xxBinding::ClrRts(FtHandle h) { return e_.clrRts(h); }
uint32_t D2xxBinding::SetRts(FtHandle h) { return e_.setRts(h); }
uint32_t D2xxBinding::Read(FtHandle h, void* b, uint32_t n, uint32_t* got) { return e_.read(h, b, n, got); }
uint32_t D2xxBinding::Write(FtHandle h, const void* b, uint32_t n, uint32_t* w) { return e_.write(h, b, n, w); }
uint32_t D2xxBinding::Purge(FtHandle h, uint32_t mask) { return e_.purge(h, mask); }
uint32_t D2xxBinding::EraseEE(FtHandle h) { return e_.eraseEE(h); }
uint32_t D2xxBinding::EE_Program(FtHandle h, FtProgramData* d) { return e_.eeProgram(h, d); }
uint32_t D2xxBinding::EE_Read(FtHandle h, FtProgramData* d) { return e_.eeRead(h, d); }
// Builds the driver's device list and gives its length. Call it before GetDeviceInfoList, whose
// array must have room for that many nodes.
uint32_t D2xxBinding::CreateDeviceInfoList(uint32_t* n) { return e_.createDeviceInfoList(n); }
uint32_t D2xxBinding::GetDeviceInfoList(FtDeviceNode* list, uint32_t* n) { return e_.getDeviceInfoList(list, n); }
uint32_t D2xxBinding::CyclePort(FtHandle h) { return e_.cyclePort(h); }

}  // namespace vk::link
