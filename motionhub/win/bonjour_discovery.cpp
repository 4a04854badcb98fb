// DNS-SD through the DNS-SD client library, bound by name at run time.
#include "bonjour_discovery.h"

#include <cstring>

CBonjourDiscovery::CBonjourDiscovery() {
  library_ = LoadLibraryW(L"dnssd.dll");
  if (!library_) return;
  // Each entry is looked up on its own and stays null if the library lacks it, so users test the
  // pointer as well as the library.
  browse_ = GetProcAddress(library_, "DNSServiceBrowse");
  resolve_ = GetProcAddress(library_, "DNSServiceResolve");
  register_ = reinterpret_cast<RegisterFn>(GetProcAddress(library_, "DNSServiceRegister"));
  deallocate_ = reinterpret_cast<DeallocateFn>(GetProcAddress(library_, "DNSServiceRefDeallocate"));
  sockFd_ = reinterpret_cast<SockFdFn>(GetProcAddress(library_, "DNSServiceRefSockFD"));
  processResult_ = reinterpret_cast<ProcessResultFn>(GetProcAddress(library_, "DNSServiceProcessResult"));
}

CBonjourDiscovery::~CBonjourDiscovery() {
  // The release function lives in the library, so it must run before FreeLibrary unmaps that code.
  if (serviceRef_ && deallocate_) deallocate_(serviceRef_);
  if (library_) FreeLibrary(library_);
}

int CBonjourDiscovery::OnServiceFound(uint32_t interfaceIndex, const char* name, const char* type, const char* domain) {
  interfaceIndex_ = interfaceIndex;
  return 0;
}

int CBonjourDiscovery::OnServiceResolved(uint32_t address, uint16_t port) {
  port_ = port;
  return 0;
}

int32_t CBonjourDiscovery::Register(const char* serviceType, uint16_t port, const char* instanceName) {
  if (!library_ || !register_) return 0;
  // DNS-SD takes the port in network byte order. Swapping the two bytes does that on little-endian
  // Windows: 8080 is 0x1F90 and goes out as 0x901F.
  const uint16_t networkPort = static_cast<uint16_t>((port >> 8) | (port << 8));
  return register_(&serviceRef_, kRegisterFlags, 0, instanceName, serviceType, "", nullptr, networkPort, 0, "",
                   &CBonjourDiscovery::OnRegistered, nullptr);
}
