// A stand-in for the outside calibration library "VKCalibrate.dll", for the calibration sheet's
// tests: it keeps each request as it came (its bytes and the three image paths it names) and
// answers what the test scripted through its own exports: a version, a mask of supported
// actions, an error, a serial number and a data block (which VKCalFree frees and counts).
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::uint32_t g_version = 0x00010002;
std::uint16_t g_mask = 0x1FF;
std::uint16_t g_error = 0;
std::uint32_t g_serial = 42;
std::string g_data;
int g_calls = 0, g_frees = 0;
std::uint8_t g_request[1353] = {};
char g_paths[3][260] = {};

std::uint32_t WordAt(const std::uint8_t* p, int at) {
  std::uint32_t v = 0;
  std::memcpy(&v, p + at, 4);
  return v;
}

}  // namespace

extern "C" {

std::uint32_t WINAPI VKCalVersion() { return g_version; }

void WINAPI VKCalQueryActions(std::uint8_t* record) {
  if (record != nullptr && WordAt(record, 0) == 6) std::memcpy(record + 4, &g_mask, 2);
}

std::uint16_t WINAPI VKCalibrate(std::uint8_t* request) {
  ++g_calls;
  if (request == nullptr || WordAt(request, 0) != 1353) return 1;
  std::memcpy(g_request, request, sizeof g_request);
  const int pathAt[3] = {14, 22, 26};
  for (int i = 0; i < 3; ++i) {
    const char* path = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(WordAt(request, pathAt[i])));
    std::memset(g_paths[i], 0, sizeof g_paths[i]);
    if (path != nullptr) std::strncpy(g_paths[i], path, sizeof g_paths[i] - 1);
  }
  std::memcpy(request + 127, &g_serial, 4);
  if (!g_data.empty()) {
    void* block = std::malloc(g_data.size());
    std::memcpy(block, g_data.data(), g_data.size());
    const std::uint32_t address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(block));
    const std::uint32_t length = static_cast<std::uint32_t>(g_data.size());
    std::memcpy(request + 1345, &address, 4);
    std::memcpy(request + 1349, &length, 4);
  }
  return g_error;
}

void WINAPI VKCalFree(void* block) {
  ++g_frees;
  std::free(block);
}

void WINAPI StandInCalScript(std::uint32_t version, std::uint16_t mask, std::uint16_t error, std::uint32_t serial,
                             const char* data, std::int32_t length) {
  g_version = version;
  g_mask = mask;
  g_error = error;
  g_serial = serial;
  g_data.assign(data != nullptr ? data : "", data != nullptr && length > 0 ? static_cast<size_t>(length) : 0);
  g_calls = g_frees = 0;
  std::memset(g_request, 0, sizeof g_request);
  std::memset(g_paths, 0, sizeof g_paths);
}

// The last request's bytes (1353) and its three paths (260 bytes each).
void WINAPI StandInCalLastRequest(std::uint8_t* request, char* paths) {
  if (request != nullptr) std::memcpy(request, g_request, sizeof g_request);
  if (paths != nullptr) std::memcpy(paths, g_paths, sizeof g_paths);
}

void WINAPI StandInCalCounts(std::int32_t* calls, std::int32_t* frees) {
  if (calls != nullptr) *calls = g_calls;
  if (frees != nullptr) *frees = g_frees;
}

}  // extern "C"
