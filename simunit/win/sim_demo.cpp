// SimDemo.exe: VKGraph.dll opening the emulated simulator unit, as the front-end will. It runs
// from bin/simunit, beside the stand-in FTD2xx.DLL, and loads the real ../VKGraph.dll; the unit
// keeps its memories in simunit.dat there, so each run finds what the last one wrote.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "simunit_control.h"
#include "vkgraph.h"

namespace {

HMODULE g_graph = nullptr;

template <typename F>
F Entry(const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(g_graph, name)));
}

uint16_t WINAPI OnEvent(int32_t event, int32_t value, void*, int32_t user) {
  std::printf("  event %d, value %d (user value %d)\n", event, value, user);
  return 0;
}

int Fail(const char* what, uint16_t error) {
  std::printf("%s failed: error %u\n", what, error);
  Entry<uint16_t(WINAPI*)()>("VKSimClose")();
  return 1;
}

}  // namespace

int main() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  folder = folder.substr(0, folder.find_last_of('\\'));
  std::string graph = folder.substr(0, folder.find_last_of('\\') + 1) + "VKGraph.dll";
  g_graph = LoadLibraryA(graph.c_str());
  if (g_graph == nullptr) {
    std::printf("cannot load %s\n", graph.c_str());
    return 1;
  }

  std::printf("Opening the emulated simulator unit through VKGraph and the stand-in FTD2xx.DLL...\n");
  SimOpenRecord record{};
  record.userValue = 7;
  auto callback = reinterpret_cast<SimEventCallback>(reinterpret_cast<void*>(&OnEvent));
  uint16_t error = Entry<uint16_t(WINAPI*)(uint16_t, SimOpenRecord*, SimEventCallback)>("VKSimOpen")(
      0x081, &record, callback);
  if (error != 0) return Fail("VKSimOpen", error);
  std::printf("  %s, serial %s, USB %04x:%04x\n", record.description, record.serialNumber, record.vendorId,
              record.productId);
  std::printf("  controller firmware %u (second version %u), %u imagers: types %u and %u, versions %u and %u\n",
              record.firmwareVersion, record.secondVersion, record.imagerCount, record.imagerType[0],
              record.imagerType[1], record.imagerVersion[0], record.imagerVersion[1]);

  auto status = Entry<uint16_t(WINAPI*)(uint16_t*)>("VKSimStatus");
  uint16_t flags = 0;
  auto start = std::chrono::steady_clock::now();
  const int rounds = 100;
  for (int i = 0; i < rounds; ++i)
    if ((error = status(&flags)) != 0) return Fail("VKSimStatus", error);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / rounds;
  std::printf("  status %04x (external power %s); a status command takes %.2f ms there and back\n", flags,
              (flags & 1) ? "on" : "off", ms);

  // The user area of the unit's EEPROM survives from one run to the next.
  uint8_t text[368] = {};
  uint16_t length = sizeof text - 1, capacity = 0;
  error = Entry<uint16_t(WINAPI*)(uint8_t*, uint16_t*, uint16_t*)>("VKSimReadEEPROMEx")(text, &length, &capacity);
  if (error == 0 && length > 0 && length < sizeof text)
    std::printf("  the unit remembers: \"%.*s\"\n", static_cast<int>(length), reinterpret_cast<char*>(text));
  else
    std::printf("  the unit's user area is empty (%u bytes free)\n", capacity);
  std::time_t now = std::time(nullptr);
  char note[80];
  std::strftime(note, sizeof note, "last demonstration %Y-%m-%d %H:%M:%S", std::localtime(&now));
  error = Entry<uint16_t(WINAPI*)(const uint8_t*, uint16_t, SimProgressCallback, int32_t)>("VKSimWriteEEPROMEx")(
      reinterpret_cast<const uint8_t*>(note), static_cast<uint16_t>(std::strlen(note)), nullptr, 0);
  if (error != 0) return Fail("VKSimWriteEEPROMEx", error);

  SimLaserRecord laser{sizeof(SimLaserRecord), 0, 1, {}};
  if ((error = Entry<uint16_t(WINAPI*)(const SimLaserRecord*)>("VKSimLaser")(&laser)) != 0)
    return Fail("VKSimLaser", error);
  auto control = reinterpret_cast<SimUnitControlFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("FTD2xx.DLL"), kSimUnitControlName)));
  char state[200] = {};
  if (control != nullptr && control("state", state, sizeof state) == 0) std::printf("  the unit now: %s\n", state + 3);

  std::printf("Closing the link.\n");
  error = Entry<uint16_t(WINAPI*)()>("VKSimClose")();
  if (error != 0) return Fail("VKSimClose", error);
  if (control != nullptr && control("state", state, sizeof state) == 0) std::printf("  the unit now: %s\n", state + 3);
  return 0;
}
