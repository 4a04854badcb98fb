/*
 * Starts and stops the engine, keeps its settings and builds file names for the loaders. Start-up
 * first shuts down whatever was running, then creates the buffers and locks, asks the platform for
 * its version and registry values, and finally reads the settings. Settings pass through
 * ApplySetup whether they come from the file or from a caller, and it derives the working values
 * that other code reads. All of this lives in the EngineState passed in, and the settings outlast
 * a shut-down.
 */
#include "setup.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "scene_store.h"

namespace vk::engine {

// The state is built on the first call and shared by the whole process. The other functions take a
// state as parameter, so they work on a separate one too.
EngineState& TheEngine() {
  static EngineState state;
  return state;
}

// Fields not named here start at zero through the value initialisation, SoftwareRender and
// TestMode among them.
GraphSetup DefaultSetup() {
  GraphSetup s{};
  s.size = sizeof(GraphSetup);
  s.TextureModels = 1;
  s.ServoSpeed = 260;
  s.NewCameraAlign = 1;
  s.ShotLatency = 40;
  s.MaxSpotDiameter = 20;
  s.BacklashAngle = 10;
  s.AutomaticSoftwareRender = 1;
  s.OutRangeDelay = 1000;
  s.ServoSmoothing = 60;
  s.CameraBadnessThreshold = 20;
  s.ServoBadnessThreshold = 40;
  s.ShowShotResults = 1;
  // 2 stands for "choose by system"; ApplySetup replaces it with 0 or 1.
  s.glListBase = 2;
  s.MaxHeadAngle = 85;
  s.SeparationAngle = 3.0f;
  s.MissAngleDelta = 3.0f;
  s.LaserAdjustHalfEffectLow = 10;
  s.LaserAdjustHalfEffectMed = 30;
  s.LaserAdjustHalfEffectHigh = 50;
  s.LaserAdjustOverlapAngle = 30;
  s.BacklashDelay = 100;
  s.MovementDelay = 100;
  s.AcReleaseDelay = 250;
  s.reserved66 = 1;
  s.FrameLatency = 3;
  s.ShotStopOnLanding = 1;
  s.MaxStationaryTime = 20;
  return s;
}

// The key text is the member's own name, so renaming a member in GraphSetup also renames its key
// in the settings file.
#define VK_KEY(name) \
  { #name, offsetof(GraphSetup, name), false }
#define VK_REAL_KEY(name) \
  { #name, offsetof(GraphSetup, name), true }
// ReadSettingsFile writes by offset: two bytes for a plain key, a float for a real one. The
// member's type must match its macro, or neighbouring fields are overwritten.
const SettingsKey kSettingsKeys[kSettingsKeyCount] = {
    VK_KEY(TextureModels),
    VK_KEY(SoftwareRender),
    VK_KEY(ServoSpeed),
    VK_KEY(NewCameraAlign),
    VK_KEY(NewLaserAlign),
    VK_KEY(SingleHead),
    VK_KEY(ShotLatency),
    VK_KEY(MaxSpotDiameter),
    VK_KEY(BacklashAngle),
    VK_KEY(AutomaticSoftwareRender),
    VK_KEY(CompileAndExecute),
    VK_KEY(OutRangeDelay),
    VK_KEY(ServoSmoothing),
    VK_KEY(CameraBadnessThreshold),
    VK_KEY(ServoBadnessThreshold),
    VK_KEY(ShowShotResults),
    VK_KEY(glListBase),
    VK_KEY(MaxHeadAngle),
    VK_KEY(SkipObscured),
    VK_KEY(LaserAdjustHalfEffectLow),
    VK_KEY(LaserAdjustHalfEffectMed),
    VK_KEY(LaserAdjustHalfEffectHigh),
    VK_KEY(LaserAdjustOverlapAngle),
    VK_KEY(BacklashDelay),
    VK_KEY(MovementDelay),
    VK_KEY(AcReleaseDelay),
    VK_REAL_KEY(SeparationAngle),
    VK_REAL_KEY(MissAngleDelta),
    VK_KEY(FrameLatency),
    VK_KEY(FallingBirdSoundFlags),
    VK_KEY(ShotStopOnLanding),
    VK_KEY(MaxStationaryTime),
    VK_KEY(V5Simulators),
    VK_KEY(TestMode),
};
#undef VK_KEY
#undef VK_REAL_KEY

namespace {

// Lays the file's values over the defaults already in the setup; a missing or empty key keeps its
// default. Text without a leading number counts as 0, not as missing.
void ReadSettingsFile(EngineState& state) {
  auto* bytes = reinterpret_cast<uint8_t*>(&state.setup);
  for (const SettingsKey& k : kSettingsKeys) {
    std::string text = state.platform->ReadSetting(kSettingsSection, k.key);
    if (text.size() > 63) text.resize(63);
    if (text.empty()) continue;
    if (k.real) {
      float v = std::strtof(text.c_str(), nullptr);
      std::memcpy(bytes + k.offset, &v, sizeof v);
    } else {
      auto v = static_cast<int16_t>(std::strtol(text.c_str(), nullptr, 10));
      std::memcpy(bytes + k.offset, &v, sizeof v);
    }
  }
}

void ResetHeads(EngineState& state) {
  for (HeadState& head : state.heads) {
    head = HeadState{};
    // Pan centre in the low half and tilt centre in the high half, the same values as
    // kServoCentre.
    head.lastLaserWord = 9200u | (7000u << 16);
    head.geometry.panSlope = 3500.0f;
    head.geometry.tiltSlope = 3500.0f;
  }
}

}  // namespace

// After a failure the state stays uninitialised, and the next EngineInit or EngineClose frees what
// had been created.
uint16_t EngineInit(EngineState& state) {
  EngineClose(state);
  // Static, because the state keeps the pointer after this call returns.
  static NullPlatform fallback;
  if (state.platform == nullptr) state.platform = &fallback;
  EnginePlatform& os = *state.platform;

  state.version = os.LibraryVersion();
  // Must be known before ApplySetup, which picks glListBase by it.
  state.vista = os.OsMajorVersion() > 5;

  // The non-throwing form gives null when memory runs out, which becomes an error code instead of
  // an exception.
  state.worldBuffer.reset(new (std::nothrow) uint8_t[kWorldBufferSize]);
  if (!state.worldBuffer) return vk::kInsufficientMemory;
  state.shotLock = os.CreateLock();
  if (!state.shotLock) return vk::kInsufficientMemory;
  state.env.physical = PhysicalRecord{};
  state.env.simulator = SimulatorRecord{};
  state.env.shooter = ShooterRecord{};
  state.sharedView = ViewRecord{};
  state.camera = &state.sharedView;
  ResetHeads(state);
  InitWorldState(state.world);
  state.faces = &state.world.sightFaces;
  if (state.renderStart != nullptr) state.renderStart(state);

  // Read ahead of the settings because ApplySetup weighs this mode. A missing or zero value leaves
  // the mode as it was.
  state.registryOpen = os.OpenRegistry();
  if (state.registryOpen) {
    uint32_t mode = 0;
    if (os.ReadRegistryValue("SoftwareRender", &mode) && mode != 0) state.softwareRenderMode = mode;
  }

  // Done once per state: a later restart keeps the current settings, including those set through
  // WriteSetup.
  if (!state.settingsRead) {
    state.setup = DefaultSetup();
    ReadSettingsFile(state);
    ApplySetup(state);
    state.settingsRead = true;
  }

  // The motion and sound timing want 10 ms timer resolution while the engine runs; the request
  // is held once and given back by EngineClose.
  if (!state.timerRequested) {
    os.RequestTimerResolution();
    state.timerRequested = true;
  }
  state.initialised = true;
  return 0;
}

// Also works on a state that was never started, since the hooks and the platform are tested for
// null and the flags show what is held. The hooks run first, while the world and the traps still
// exist.
uint16_t EngineClose(EngineState& state) {
  if (state.linkShutdown != nullptr) state.linkShutdown(state);
  if (state.renderClose != nullptr) state.renderClose(state);
  state.initialised = false;
  state.env.word = 0;
  state.traps.clear();
  state.traps.shrink_to_fit();
  state.worldBuffer.reset();
  state.shotLock.reset();
  for (int head = 0; head < 2; ++head) state.laserAdjust.Publish(head, nullptr);
  CloseWorldState(state.world);
  state.faces = nullptr;
  for (HeadState& head : state.heads) {
    // Swapping with an empty vector releases the memory, which clear() alone would not.
    for (auto& table : head.tables) std::vector<ServoPoint>().swap(table);
    head.geometry.panTable = head.geometry.tiltTable = nullptr;
  }
  // The two flags pair each successful open or request with one release, so a second close does
  // nothing here.
  if (state.platform != nullptr) {
    if (state.registryOpen) state.platform->CloseRegistry();
    if (state.timerRequested) state.platform->ReleaseTimerResolution();
  }
  state.registryOpen = false;
  state.timerRequested = false;
  return 0;
}

// The caller sets size beforehand; it limits the copy and comes back as the number of bytes
// copied. A negative size copies nothing.
uint16_t GetSetup(EngineState& state, GraphSetup* setup) {
  if (setup == nullptr) return vk::kStructureIsIncorrectLength;
  int32_t count = setup->size;
  if (count > static_cast<int32_t>(sizeof(GraphSetup))) count = sizeof(GraphSetup);
  if (count < 0) count = 0;
  std::memcpy(setup, &state.setup, static_cast<size_t>(count));
  setup->size = count;
  return 0;
}

// A shorter structure replaces only the leading bytes, and the remaining settings keep their
// values. An oversized size is lowered in the caller's structure as well.
uint16_t WriteSetup(EngineState& state, GraphSetup* setup) {
  if (setup == nullptr) return vk::kStructureIsIncorrectLength;
  if (setup->size > static_cast<int32_t>(sizeof(GraphSetup))) setup->size = sizeof(GraphSetup);
  int32_t count = setup->size < 0 ? 0 : setup->size;
  std::memcpy(&state.setup, setup, static_cast<size_t>(count));
  ApplySetup(state);
  return 0;
}

// May change the setup itself, so GetSetup returns the resolved values rather than those written.
void ApplySetup(EngineState& state) {
  GraphSetup& s = state.setup;
  // Smoothing 100 gives a factor of 1, 60 about 6.3 and 0 gives 100. ServoValueFromAngle uses it
  // as the weight of the unsmoothed value, so a higher setting smooths more.
  float exponent = (100.0f - static_cast<float>(s.ServoSmoothing)) / 50.0f;
  state.smoothingFactor = static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
  state.compileAndExecute = s.CompileAndExecute != 0;
  if (s.glListBase >= 2) s.glListBase = state.vista ? 0 : 1;
  if (!state.rendererForcedMode) {
    // Mode 2 turns software rendering on when the choice is automatic. Once it is on, by this or
    // by the setting, the automatic choice is switched off.
    if (state.softwareRenderMode == 2 && s.AutomaticSoftwareRender != 0) {
      if (s.SoftwareRender == 0) s.SoftwareRender = 1;
      s.AutomaticSoftwareRender = 0;
    } else if (s.SoftwareRender != 0) {
      s.AutomaticSoftwareRender = 0;
    }
    state.softwareRender = s.SoftwareRender != 0;
    state.automaticSoftwareRender = s.AutomaticSoftwareRender != 0;
  }
}

// Only the folder of defaultPath is used: name "b", path "C:\data\a.x" and extension ".x" give
// "C:\data\b.x". A null name counts as empty.
const char* BuildFileName(EngineState& state, const char* name, uint16_t length, const char* defaultPath,
                          const char* defaultExtension) {
  if (name == nullptr) name = "";
  size_t n = length != 0 ? length : std::strlen(name);
  bool hasExtension = false;
  bool hasFolder = false;
  // Runs backwards and ends at the last separator, so a dot in a folder name is not taken for an
  // extension.
  for (size_t i = n; i-- > 0 && !hasFolder;) {
    char c = name[i];
    if (c == ':' || c == '\\') {
      hasFolder = true;
      continue;
    }
    if (c == '.') hasExtension = true;  // only a dot behind the last separator counts
  }
  // A name cut at 256 characters gets no default extension.
  if (n > 256) {
    n = 256;
    hasExtension = true;
  }
  // Built apart from state.fileName, since name or defaultPath may point into the previous result.
  std::string result;
  if (!hasFolder && defaultPath != nullptr) {
    if (defaultPath == state.fileName.c_str()) {
      result = state.fileName;
      size_t cut = result.find_last_of(":\\");
      result.resize(cut == std::string::npos ? 0 : cut + 1);
    } else {
      const char* last = nullptr;
      for (const char* p = defaultPath; *p != 0; ++p)
        if (*p == ':' || *p == '\\') last = p;
      if (last != nullptr) result.assign(defaultPath, static_cast<size_t>(last - defaultPath + 1));
    }
  }
  result.append(name, n);
  if (!hasExtension && defaultExtension != nullptr) result.append(defaultExtension);
  state.fileName = std::move(result);
  return state.fileName.c_str();
}

}  // namespace vk::engine
