// CBonjourDiscovery: publishes a network service through DNS Service Discovery with the DNS-SD
// client library "dnssd.dll", loaded at run time by name. Only the hub creates one; without the
// library (no DNS-SD service installed) registration does nothing and reports no error.
//
//   CBonjourDiscovery dnssd;
//   if (dnssd.Register("_vkmotion._tcp.", port, "Velkora gun motion service") != 0) ...warn...
//
// The registration lasts as long as the object; no events of the library are processed.
#pragma once
#include <windows.h>

#include <cstdint>

class CBonjourDiscovery {
 public:
  // DNS-SD's flag "shared" (kDNSServiceFlagsShared) that registrations are made with.
  static constexpr uint32_t kRegisterFlags = 4;

  CBonjourDiscovery();
  // Releases the registration, then the library.
  virtual ~CBonjourDiscovery();
  CBonjourDiscovery(const CBonjourDiscovery&) = delete;
  CBonjourDiscovery& operator=(const CBonjourDiscovery&) = delete;

  // A service a browse found: the interface is kept; 0 accepts it.
  virtual int OnServiceFound(uint32_t interfaceIndex, const char* name, const char* type, const char* domain);
  // A service resolved: the port is kept; 0 accepts it.
  virtual int OnServiceResolved(uint32_t address, uint16_t port);

  // Registers the service (type and instance name in the bytes DNS-SD takes) on all interfaces,
  // in the default domain, for this computer, with an empty TXT record. 0 (nothing done) without
  // the library or its registration entry; else the library's error code (0: registered).
  int32_t Register(const char* serviceType, uint16_t port, const char* instanceName);

  bool IsLoaded() const { return library_ != nullptr; }
  uint32_t InterfaceIndex() const { return interfaceIndex_; }
  uint16_t Port() const { return port_; }

 private:
  using DNSServiceRef = void*;
  using RegisterReply = void(__stdcall*)(DNSServiceRef, uint32_t, int32_t, const char*, const char*, const char*,
                                         void*);
  using RegisterFn = int32_t(__stdcall*)(DNSServiceRef*, uint32_t, uint32_t, const char*, const char*, const char*,
                                         const char*, uint16_t, uint16_t, const void*, RegisterReply, void*);
  using DeallocateFn = void(__stdcall*)(DNSServiceRef);
  using SockFdFn = int(__stdcall*)(DNSServiceRef);
  using ProcessResultFn = int32_t(__stdcall*)(DNSServiceRef);

  // The reply to a registration is not needed: the result of the call says enough.
  static void __stdcall OnRegistered(DNSServiceRef, uint32_t, int32_t, const char*, const char*, const char*, void*) {}

  HMODULE library_ = nullptr;
  DNSServiceRef serviceRef_ = nullptr;
  char serviceName_[80] = {};
  char serviceType_[80] = {};
  char domain_[256] = {};
  uint32_t interfaceIndex_ = 0;
  uint32_t address_ = 0;  // IPv4, host order
  uint16_t port_ = 0;
  FARPROC browse_ = nullptr;  // bound by name; the hub only registers
  FARPROC resolve_ = nullptr;
  RegisterFn register_ = nullptr;
  DeallocateFn deallocate_ = nullptr;
  SockFdFn sockFd_ = nullptr;
  ProcessResultFn processResult_ = nullptr;
};
