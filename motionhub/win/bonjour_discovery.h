// CBonjourDiscovery: DNS-SD registration through "dnssd.dll", loaded at run time. Without the
// library every operation does nothing and reports no error.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

class CBonjourDiscovery {
 public:
  CBonjourDiscovery();
  ~CBonjourDiscovery();
  CBonjourDiscovery(const CBonjourDiscovery&) = delete;
  CBonjourDiscovery& operator=(const CBonjourDiscovery&) = delete;

  bool IsLoaded() const { return library_ != nullptr; }
  // Registers the service (texts in UTF-8, as DNS-SD takes them); the library's error code,
  // 0 when registered or when there is no library.
  int32_t RegisterService(const std::string& serviceType, uint16_t port, const std::string& instanceName);

 private:
  using DNSServiceRef = void*;
  using RegisterReply = void(__stdcall*)(DNSServiceRef, uint32_t, int32_t, const char*, const char*, const char*,
                                         void*);
  using RegisterFn = int32_t(__stdcall*)(DNSServiceRef*, uint32_t, uint32_t, const char*, const char*, const char*,
                                         const char*, uint16_t, uint16_t, const void*, RegisterReply, void*);
  using DeallocateFn = void(__stdcall*)(DNSServiceRef);
  using BrowseFn = int32_t(__stdcall*)();  // bound for completeness; the hub only registers
  using SockFdFn = int(__stdcall*)(DNSServiceRef);
  using ProcessResultFn = int32_t(__stdcall*)(DNSServiceRef);

  static void __stdcall OnRegistered(DNSServiceRef, uint32_t, int32_t, const char*, const char*, const char*, void*) {}

  HMODULE library_ = nullptr;
  RegisterFn register_ = nullptr;
  DeallocateFn deallocate_ = nullptr;
  FARPROC browse_ = nullptr;
  FARPROC resolve_ = nullptr;
  SockFdFn sockFd_ = nullptr;
  ProcessResultFn processResult_ = nullptr;
  DNSServiceRef registration_ = nullptr;
  DNSServiceRef browse_ref_ = nullptr;
};
