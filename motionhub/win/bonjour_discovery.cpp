// DNS-SD through the DNS-SD client library, bound by name at run time.
#include "bonjour_discovery.h"

CBonjourDiscovery::CBonjourDiscovery() {
  library_ = LoadLibraryW(L"dnssd.dll");
  if (!library_) return;
  register_ = reinterpret_cast<RegisterFn>(GetProcAddress(library_, "DNSServiceRegister"));
  deallocate_ = reinterpret_cast<DeallocateFn>(GetProcAddress(library_, "DNSServiceRefDeallocate"));
  browse_ = GetProcAddress(library_, "DNSServiceBrowse");
  resolve_ = GetProcAddress(library_, "DNSServiceResolve");
  sockFd_ = reinterpret_cast<SockFdFn>(GetProcAddress(library_, "DNSServiceRefSockFD"));
  processResult_ = reinterpret_cast<ProcessResultFn>(GetProcAddress(library_, "DNSServiceProcessResult"));
}

CBonjourDiscovery::~CBonjourDiscovery() {
  // The registration is withdrawn with the program, as the browse reference is released.
  if (deallocate_) {
    if (registration_) deallocate_(registration_);
    if (browse_ref_) deallocate_(browse_ref_);
  }
  if (library_) FreeLibrary(library_);
}

int32_t CBonjourDiscovery::RegisterService(const std::string& serviceType, uint16_t port,
                                           const std::string& instanceName) {
  if (!library_ || !register_) return 0;
  const uint16_t networkPort = static_cast<uint16_t>((port >> 8) | (port << 8));
  return register_(&registration_, 0, 0, instanceName.c_str(), serviceType.c_str(), "", nullptr, networkPort, 0,
                   nullptr, &CBonjourDiscovery::OnRegistered, nullptr);
}
