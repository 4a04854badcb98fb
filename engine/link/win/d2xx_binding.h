// "FTD2xx.DLL" loaded at run time and its 25 entries bound by name, all of them required.
#pragma once

#include <windows.h>

#include "d2xx_driver.h"

namespace vk::link {

// The D2xxDriver interface on top of the real library. The owner calls Load, uses the driver
// methods while loaded() is true, and calls Unload at the end; the release is explicit and not
// tied to the object's lifetime.
class D2xxBinding : public D2xxDriver {
 public:
  // 0, kCantLoadFTDIFTD2xxDLLUSBCommsDLL or kCantFindFunctionInFTD2xxDLL (the library is then let go).
  uint16_t Load();
  // Lets the library go and nulls the table. A later Load binds everything afresh.
  void Unload();
  // module_ is set only after the whole table was bound, so true means that every driver method
  // has an entry to call.
  bool loaded() const { return module_ != nullptr; }

  uint32_t Open(int32_t index, FtHandle* handle) override;
  uint32_t OpenEx(const void* argument, uint32_t flags, FtHandle* handle) override;
  uint32_t Close(FtHandle h) override;
  uint32_t ResetDevice(FtHandle h) override;
  uint32_t GetDeviceInfo(FtHandle h, uint32_t* type, uint32_t* id, char* serial, char* description) override;
  uint32_t GetQueueStatus(FtHandle h, uint32_t* waiting) override;
  uint32_t SetLatencyTimer(FtHandle h, uint8_t ms) override;
  uint32_t SetFlowControl(FtHandle h, uint16_t flow, uint8_t xon, uint8_t xoff) override;
  uint32_t SetBaudRate(FtHandle h, uint32_t baud) override;
  uint32_t SetDataCharacteristics(FtHandle h, uint8_t bits, uint8_t stopBits, uint8_t parity) override;
  uint32_t SetTimeouts(FtHandle h, uint32_t readMs, uint32_t writeMs) override;
  // For this driver on Windows the parameter is an event handle, which the driver signals when a
  // condition in the mask occurs.
  uint32_t SetEventNotification(FtHandle h, uint32_t mask, void* parameter) override;
  uint32_t ClrDtr(FtHandle h) override;
  uint32_t SetDtr(FtHandle h) override;
  uint32_t ClrRts(FtHandle h) override;
  uint32_t SetRts(FtHandle h) override;
  uint32_t Read(FtHandle h, void* buffer, uint32_t count, uint32_t* got) override;
  uint32_t Write(FtHandle h, const void* buffer, uint32_t count, uint32_t* written) override;
  uint32_t Purge(FtHandle h, uint32_t mask) override;
  uint32_t EraseEE(FtHandle h) override;
  uint32_t EE_Program(FtHandle h, FtProgramData* data) override;
  uint32_t EE_Read(FtHandle h, FtProgramData* data) override;
  uint32_t CreateDeviceInfoList(uint32_t* count) override;
  uint32_t GetDeviceInfoList(FtDeviceNode* list, uint32_t* count) override;
  uint32_t CyclePort(FtHandle h) override;

 private:
  using Handle1 = uint32_t(WINAPI*)(FtHandle);
  // The order of the members does not matter, since each is bound by name. A new entry needs a
  // member here, a row in Load and a higher count in its static_assert. The signature must match
  // the library's exactly: the cast through FARPROC hides a mismatch from the compiler, and a
  // wrong WINAPI parameter list unbalances the stack on 32-bit Windows.
  struct Entries {
    uint32_t(WINAPI* open)(int32_t, FtHandle*);
    uint32_t(WINAPI* openEx)(const void*, uint32_t, FtHandle*);
    // Handle1 is the shape shared by the eight entries that take nothing but the device handle.
    Handle1 close;
    Handle1 resetDevice;
    // The trailing void* is the reserved argument, passed as null by GetDeviceInfo.
    uint32_t(WINAPI* getDeviceInfo)(FtHandle, uint32_t*, uint32_t*, char*, char*, void*);
    uint32_t(WINAPI* getQueueStatus)(FtHandle, uint32_t*);
    uint32_t(WINAPI* setLatencyTimer)(FtHandle, uint8_t);
    uint32_t(WINAPI* setFlowControl)(FtHandle, uint16_t, uint8_t, uint8_t);
    uint32_t(WINAPI* setBaudRate)(FtHandle, uint32_t);
    uint32_t(WINAPI* setDataCharacteristics)(FtHandle, uint8_t, uint8_t, uint8_t);
    uint32_t(WINAPI* setTimeouts)(FtHandle, uint32_t, uint32_t);
    uint32_t(WINAPI* setEventNotification)(FtHandle, uint32_t, void*);
    Handle1 clrDtr;
    Handle1 setDtr;
    Handle1 clrRts;
    Handle1 setRts;
    uint32_t(WINAPI* read)(FtHandle, void*, uint32_t, uint32_t*);
    uint32_t(WINAPI* write)(FtHandle, const void*, uint32_t, uint32_t*);
    uint32_t(WINAPI* purge)(FtHandle, uint32_t);
    Handle1 eraseEE;
    uint32_t(WINAPI* eeProgram)(FtHandle, FtProgramData*);
    uint32_t(WINAPI* eeRead)(FtHandle, FtProgramData*);
    uint32_t(WINAPI* createDeviceInfoList)(uint32_t*);
    uint32_t(WINAPI* getDeviceInfoList)(FtDeviceNode*, uint32_t*);
    Handle1 cyclePort;
  };

  // Null means not loaded; Load and Unload change it together with e_.
  HMODULE module_ = nullptr;
  Entries e_{};
};

}  // namespace vk::link
