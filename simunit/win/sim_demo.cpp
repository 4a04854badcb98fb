// SimDemo.exe: VKGraph.dll opening the emulated simulator unit, as the front-end will, then two
// clays flown across the room and shot at, one hit and one miss. It runs from bin/simunit,
// beside the stand-in FTD2xx.DLL, and loads the real ../VKGraph.dll; the unit keeps its memories
// in simunit.dat there, so each run finds what the last one wrote.
#include <windows.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "graph_flights.h"
#include "simunit_control.h"
#include "vkgraph.h"

namespace {

using namespace vk::motion::testing;

HMODULE g_graph = nullptr;

template <typename F>
F Entry(const char* name) {
  return GraphEntry<F>(g_graph, name);
}

int Fail(const char* what, uint16_t error) {
  std::printf("%s failed: error %u\n", what, error);
  Entry<uint16_t(WINAPI*)()>("VKSimClose")();
  return 1;
}

// Where a shot lands, as the shooter reads it: a break, or how far and which way it missed.
void Report(const SimClayResult& result) {
  const ShotRecord& s = result.shot;
  if (result.error != 0) {
    std::printf("  the shot could not be judged: error %u\n", result.error);
    return;
  }
  if (s.broken) {
    std::printf("  HIT: the clay breaks (the pattern's centre %.2f m from it)\n", s.missDistance);
    return;
  }
  std::printf("  MISS by %.2f m: %.2f m %s the clay", s.missDistance, std::fabs(s.leadDistance),
              s.leadDistance > 0 ? "ahead of" : "behind");
  if (std::fabs(s.lineDistance) >= 0.05f)
    std::printf(", %.2f m %s it", std::fabs(s.lineDistance), s.lineDistance > 0 ? "above" : "below");
  std::printf("%s\n", s.inPattern ? " (the pattern's edge caught it, too thin to break it)" : "");
}

// Two clays crossing left to right 30 m ahead (20 m/s at 15 degrees from 15 m to the left), each
// shot at 0.5 s into its flight by placing the laser's spot on head 1's imager. The imager's
// centre is the gun on the clay's image; the charge takes 0.08 s to get there, by when the clay
// has moved on 1.5 m, so the hit needs the gun that far ahead (about 0.02 m a spot unit at 30 m;
// smaller y is higher). Answers 1 when something failed or an event did not come; the caller
// closes the link either way.
int FlyAndShoot(SimUnitControlFn control) {
  const uint32_t kCrossing = 1;
  const long kCentreX = 356, kCentreY = 292, kTick = 30;
  const struct {
    const char* aim;
    long dx, dy;
  } shots[] = {{"1.5 m ahead of it", 70, -15}, {"well behind and below it", -80, 30}};

  auto failed = [](const char* what, uint16_t error) {
    std::printf("%s failed: error %u\n", what, error);
    return 1;
  };
  std::printf("Setting up the room, the unit and the shooter...\n");
  const char* call = "";
  uint16_t error = SetUpScene(g_graph, vk::engine::testing::StillAir(), &call);
  if (error == 0) error = DefineAndLaunch(g_graph, CrossingTrap(kCrossing, true), &call);
  if (error != 0) return failed(call, error);
  std::printf("  a room 4 m wide, the unit 3 m from the front wall; the shooter's eye 1.6 m high, 4 m from it\n");

  bool complete = true;
  for (const auto& shot : shots) {
    std::printf("A clay crosses 30 m ahead, left to right; the shooter fires %s.\n", shot.aim);
    Forget();
    if ((error = PlayTrap(g_graph, kCrossing, 0x01)) != 0) return failed("VKSimPlay", error);
    char answer[200] = {};
    const std::string spot = "spot 1 xy " + std::to_string(kCentreX + shot.dx) + " " +
                             std::to_string(kCentreY + shot.dy) + " at " + std::to_string(kTick);
    if (control(spot.c_str(), answer, sizeof answer) != 0) {
      std::printf("the unit refused the spot: %s\n", answer);
      return 1;
    }
    if ((error = Launch(g_graph)) != 0) return failed("VKSimLaunch", error);
    Event event;
    if (Await(6, -1, 5000, &event)) {
      Report(ShotOf(event).results[0]);
    } else {
      std::printf("  no shot came back within 5 s (event 6)\n");
      complete = false;
    }
    if (!Await(3, static_cast<int32_t>(kCrossing), 5000)) {
      std::printf("  the clay's flight did not end within 5 s (event 3); stopping it\n");
      Entry<uint16_t(WINAPI*)()>("VKSimStop")();
      complete = false;
    }
  }
  return complete ? 0 : 1;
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
  uint16_t error =
      Entry<uint16_t(WINAPI*)(uint16_t, SimOpenRecord*, SimEventCallback)>("VKSimOpen")(0x001, &record, &OnEvent);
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
  int flown = 1;
  if (control == nullptr)
    std::printf("the stand-in FTD2xx.DLL has no %s: no clays to fly\n", kSimUnitControlName);
  else
    flown = FlyAndShoot(control);

  std::printf("Closing the link.\n");
  error = Entry<uint16_t(WINAPI*)()>("VKSimClose")();
  if (error != 0) return Fail("VKSimClose", error);
  if (control != nullptr && control("state", state, sizeof state) == 0) std::printf("  the unit now: %s\n", state + 3);
  return flown;
}
