// VKGraph's exports: each checks what it is given through the core and returns its number.
#include <windows.h>

#include <chrono>
#include <mutex>

#include "common/library_thread.h"
#include "environment.h"
#include "exports_sound.h"
#include "setup.h"
#include "sim_link.h"
#include "traps.h"
#include "vkgraph.h"
#include "win_platform.h"
#include "win_render_platform.h"

using namespace vk::engine;

namespace {
HMODULE g_module = nullptr;
// Milliseconds for a thread past its own code to leave the thread library's.
constexpr DWORD kThreadEndingPause = 20;

// The set-up records and the servo tables built from them are what the motion thread computes
// frames from: they are replaced only under the motion lock, between two batches.
struct TablesGuard {
  std::lock_guard<std::recursive_mutex> hold{vk::link::TheLink().motionLock};
};
}  // namespace

extern "C" {

uint32_t VKAPI VKVersion() { return ModuleFileVersion(g_module); }
// The whistle's output thread is started by the first play or sound check, not here: a thread
// running when the library is let go (FreeLibrary) is not waited for under the loader lock, and
// would wake in unmapped code.
uint16_t VKAPI VKInit() { return EngineInit(TheEngine()); }
uint16_t VKAPI VKClose() {
  vk::sound::CloseEngineSound(false);
  return EngineClose(TheEngine());
}
uint16_t VKAPI VKGetSetup(GraphSetup* setup) { return GetSetup(TheEngine(), setup); }
uint16_t VKAPI VKWriteSetup(GraphSetup* setup) {
  TablesGuard guard;
  return WriteSetup(TheEngine(), setup);
}
uint16_t VKAPI VKSetup(GraphSetup* setup) {
  TablesGuard guard;
  return WriteSetup(TheEngine(), setup);
}

uint16_t VKAPI VKGetPath(char* buffer, int32_t size) {
  auto count = static_cast<uint16_t>(size);
  if (buffer != nullptr && count > 0) GetModuleFileNameA(g_module, buffer, count);
  return 0;
}

uint16_t VKAPI VKDefineTrap(const TrapDefinition* definition) { return DefineTrap(TheEngine(), definition); }
uint16_t VKAPI VKFreeTrap(uint32_t trap) { return FreeTrap(TheEngine(), trap); }
uint16_t VKAPI VKSetTrapView(uint32_t trap, const TrapViewRecord* view) { return SetTrapView(TheEngine(), trap, view); }
uint16_t VKAPI VKSetTrapCameraPosition(uint32_t trap, const TrapCameraRecord* camera) {
  return SetTrapCameraPosition(TheEngine(), trap, camera);
}

uint16_t VKAPI VKSetPhysical(const PhysicalRecord* physical) {
  TablesGuard guard;
  return SetPhysical(TheEngine(), physical);
}
uint16_t VKAPI VKSetSimulator(SimulatorRecord* simulator, const ServoCalibrationPoint* points) {
  TablesGuard guard;
  return SetSimulator(TheEngine(), simulator, points, &vk::link::TheLink().calibrationDefined);
}
uint16_t VKAPI VKSetRoom(const RoomRecord* room) {
  TablesGuard guard;
  return SetRoom(TheEngine(), room);
}
uint16_t VKAPI VKSetShooter(const ShooterRecord* shooter, const BarrelEntry* barrels) {
  TablesGuard guard;
  return SetShooter(TheEngine(), shooter, barrels);
}
uint16_t VKAPI VKEnvironment(const EnvironmentRecord* environment, const ServoCalibrationPoint* points) {
  TablesGuard guard;
  return SetEnvironment(TheEngine(), environment, points, &vk::link::TheLink().calibrationDefined);
}
uint16_t VKAPI VKGetEnvironment(EnvironmentQuery* query) { return GetEnvironment(TheEngine(), query); }
uint16_t VKAPI VKSlopingWallCalibration(SlopingWallPoint* points, uint16_t count, float height) {
  TablesGuard guard;
  return SlopingWallCalibration(TheEngine(), points, count, height);
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  static WinPlatform* platform = nullptr;
  EngineState& state = TheEngine();
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      g_module = module;
      platform = new WinPlatform(module);
      state.platform = platform;
      AttachWin32Renderer(state);
      return EngineInit(state) == 0;
    case DLL_PROCESS_DETACH:
      state.detaching = true;
      state.processEnding = reserved != nullptr;
      // At the process's end the sound's threads are gone, maybe holding its lock: left alone.
      if (!state.processEnding) vk::sound::CloseEngineSound(true);
      EngineClose(state);
      // The threads let go of above leave our code before it is unmapped. What remains after the
      // count drops is the thread library's own ending; the pause covers it.
      if (!state.processEnding && vk::LibraryThread::WaitUntilNoneRuns(std::chrono::seconds(2)))
        Sleep(kThreadEndingPause);
      return TRUE;
    default:
      return TRUE;
  }
}
