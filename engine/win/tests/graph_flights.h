// Clays flown through VKGraph.dll's exports as the front-end flies them: the exports looked up in
// the loaded library, the link's events kept as they come, the flight tests' scene (still air,
// the nominal unit in the plain room, the shooter, traps launched from the eye on head 1) and the
// play of one trap with the standard cartridge. Shared by the flight tests and SimDemo.exe.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "environment_records.h"
#include "flight_scene.h"
#include "vkgraph.h"

namespace vk::motion::testing {

template <typename F>
F GraphEntry(HMODULE graph, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(graph, name)));
}

struct Event {
  int32_t event, value;
  std::vector<uint8_t> data;
};

// The events so far; the link's threads add to them through OnEvent.
inline std::mutex g_eventMutex;
inline std::vector<Event> g_events;

inline uint16_t WINAPI OnEvent(int32_t event, int32_t value, void* data) {
  Event e{event, value, {}};
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (bytes != nullptr) e.data.assign(bytes, bytes + kSimShotRecordSize);
  std::lock_guard<std::mutex> lock(g_eventMutex);
  g_events.push_back(std::move(e));
  return 0;
}

// The first event of this number (and value, unless -1) within ms milliseconds.
inline bool Await(int32_t event, int32_t value, int ms, Event* out = nullptr) {
  for (int waited = 0; waited <= ms; waited += 5) {
    {
      std::lock_guard<std::mutex> lock(g_eventMutex);
      for (const Event& e : g_events) {
        if (e.event != event || (value != -1 && e.value != value)) continue;
        if (out != nullptr) *out = e;
        return true;
      }
    }
    Sleep(5);
  }
  return false;
}

inline int Count(int32_t event) {
  std::lock_guard<std::mutex> lock(g_eventMutex);
  return static_cast<int>(
      std::count_if(g_events.begin(), g_events.end(), [&](const Event& e) { return e.event == event; }));
}

inline void Forget() {
  std::lock_guard<std::mutex> lock(g_eventMutex);
  g_events.clear();
}

inline SimShotRecord ShotOf(const Event& e) {
  SimShotRecord s{};
  std::memcpy(&s, e.data.data(), std::min(sizeof s, e.data.size()));
  return s;
}

// The environment records on an open link: the air given, the nominal unit in the plain room and
// the shooter. Answers 0, or the first error with the export that gave it in *failed.
inline uint16_t SetUpScene(HMODULE graph, const PhysicalRecord& air, const char** failed) {
  using namespace vk::engine::testing;
  SimulatorRecord sim = NominalSimulator();
  const RoomRecord room = PlainRoom();
  const ShooterRecord shooter = Shooter();
  const BarrelEntry barrel = Barrel();
  uint16_t e = 0;
  if ((e = GraphEntry<uint16_t(WINAPI*)(const PhysicalRecord*)>(graph, *failed = "VKSetPhysical")(&air)) ||
      (e = GraphEntry<uint16_t(WINAPI*)(SimulatorRecord*, const ServoCalibrationPoint*)>(
           graph, *failed = "VKSetSimulator")(&sim, nullptr)) ||
      (e = GraphEntry<uint16_t(WINAPI*)(const RoomRecord*)>(graph, *failed = "VKSetRoom")(&room)) ||
      (e = GraphEntry<uint16_t(WINAPI*)(const ShooterRecord*, const BarrelEntry*)>(graph, *failed = "VKSetShooter")(
           &shooter, &barrel)))
    return e;
  return 0;
}

// A trap defined and launched from the eye on head 1; errors as SetUpScene.
inline uint16_t DefineAndLaunch(HMODULE graph, const TrapDefinition& trap, const char** failed) {
  LaunchRecord launch = FromTheEye(1);
  uint16_t e = 0;
  if ((e = GraphEntry<uint16_t(WINAPI*)(const TrapDefinition*)>(graph, *failed = "VKDefineTrap")(&trap)) ||
      (e = GraphEntry<uint16_t(WINAPI*)(uint32_t, LaunchRecord*)>(graph, *failed = "VKLaunchTrap")(trap.trap, &launch)))
    return e;
  return 0;
}

// One trap played alone, the standard cartridge in both barrels (extended shot records).
inline uint16_t PlayTrap(HMODULE graph, uint32_t trap, uint32_t armFlags, float speed = 1) {
  ShotRecord pair[2] = {engine::testing::StandardCartridge(kShotRecordExtendedSize),
                        engine::testing::StandardCartridge(kShotRecordExtendedSize)};
  pair[1].barrel = 2;
  return GraphEntry<uint16_t(WINAPI*)(int32_t, int32_t, uint32_t, uint32_t, uint16_t, float, float, ShotRecord*)>(
      graph, "VKSimPlay")(static_cast<int32_t>(trap), 0, 0, armFlags, 0, speed, 0, pair);
}

inline uint16_t Launch(HMODULE graph) { return GraphEntry<uint16_t(WINAPI*)()>(graph, "VKSimLaunch")(); }

}  // namespace vk::motion::testing
