// A stand-in for the DNS-SD client library, for tests: records each call in the file named by
// the environment variable DNSSD_STANDIN_RECORD and answers DNSSD_STANDIN_ERROR (0 when unset).
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

int g_reference;  // what the registration reference points to

void Record(const char* line) {
  char path[MAX_PATH];
  if (!GetEnvironmentVariableA("DNSSD_STANDIN_RECORD", path, sizeof path)) return;
  if (FILE* f = std::fopen(path, "ab")) {
    std::fputs(line, f);
    std::fclose(f);
  }
}

int32_t ConfiguredError() {
  char text[32];
  return GetEnvironmentVariableA("DNSSD_STANDIN_ERROR", text, sizeof text) ? std::atoi(text) : 0;
}

}  // namespace

extern "C" {

int32_t __stdcall DNSServiceRegister(void** ref, uint32_t flags, uint32_t interfaceIndex, const char* name,
                                     const char* type, const char* domain, const char* host, uint16_t port,
                                     uint16_t txtLength, const void*, void* callback, void*) {
  char line[1024];
  std::snprintf(line, sizeof line, "register|%s|%s|%s|%s|%u|flags=%u|interface=%u|txt=%u|callback=%d\n",
                name ? name : "(null)", type ? type : "(null)", domain ? domain : "(null)", host ? host : "(null)",
                static_cast<unsigned>((port >> 8) | ((port & 0xFF) << 8)), flags, interfaceIndex, txtLength,
                callback != nullptr);
  Record(line);
  if (ref) *ref = &g_reference;
  return ConfiguredError();
}

void __stdcall DNSServiceRefDeallocate(void* ref) {
  Record(ref == &g_reference ? "deallocate|registration\n" : "deallocate|other\n");
}
int32_t __stdcall DNSServiceBrowse() { return -65537; }
int32_t __stdcall DNSServiceResolve() { return -65537; }
int __stdcall DNSServiceRefSockFD(void*) { return -1; }
int32_t __stdcall DNSServiceProcessResult(void*) { return 0; }

}  // extern "C"
