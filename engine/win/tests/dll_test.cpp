// Loads VKGraph.dll as its callers do and reaches every export by name and by ordinal.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "vkgraph.h"

namespace {

// The pairing of a name with its ordinal is what callers rely on, since some link by number and
// not by name.
struct Export {
  const char* name;
  WORD ordinal;
};

// Each entry is looked up on its own, so the order of the rows has no meaning. A number must not
// be changed to suit a renumbered library: a caller bound to the old ordinal would then reach a
// different function.
const Export kExports[] = {
    {"VKVersion", 1},
    {"VKInit", 5},
    {"VKClose", 6},
    {"VKEnvironment", 21},
    {"VKFreeTrap", 24},
    {"VKSetup", 43},
    {"VKDefineTrap", 45},
    {"VKGetPath", 47},
    {"VKSlopingWallCalibration", 113},
    {"VKGetSetup", 117},
    {"VKWriteSetup", 118},
    {"VKSetPhysical", 120},
    {"VKSetSimulator", 121},
    {"VKSetRoom", 122},
    {"VKSetShooter", 123},
    {"VKSetTrapView", 140},
    {"VKGetEnvironment", 189},
    {"VKSetTrapCameraPosition", 192},
    {"VKCalibrateTrap", 22},
    {"VKShot", 26},
    {"VKCalibrateServo", 30},
    {"VKSetLaserAdjust", 179},
    {"VKGetLaserAdjust", 180},
    {"VKClearLaserAdjust", 181},
    {"VKPerfectShot", 240},
    {"VKPointOfImpact", 241},
    {"VKTest", 242},
    {"VKTarget", 243},
    {"VKTestV4", 244},
    {"VKAim", 245},
    {"VKAimEx", 246},
    {"VKCalibrateMuzzle", 247},
    {"VKCalibrateMuzzleEx", 248},
    {"VKGetShotPosition", 249},
    {"VKGetShotPositionEx", 250},
    {"VKLaunchTrap", 23},
    {"VKSimulator", 25},
    {"VKGetLaserPosition", 29},
    {"VKStar", 38},
    {"VKLaunchGameTrap", 191},
    {"VKFallingBird", 194},
    {"VKGetClayPosition", 39},
    {"VKProject", 104},
    {"VKChooseHead", 160},
    {"VKGetClayPositionEx", 161},
    {"VKGetLaserPositionEx", 178},
    {"VKSimPlay", 270},
    {"VKSimLaunch", 271},
    {"VKSimLaunchEx", 272},
    {"VKSimHitTarget", 273},
    {"VKSimStop", 274},
    {"VKFieldOfView", 251},
    {"VKSimTarget", 275},
    {"VKSimStopMotion", 276},
    {"VKSimPattern", 277},
    {"VKSimExerciseServos", 278},
    {"VKSimWaitServos", 279},
    {"VKSimGetTrapTime", 280},
    {"VKSound", 108},
    {"VKSoundCheck", 109},
    {"VKLoadSound", 164},
    {"VKPlaySound", 165},
    {"VKCloseSound", 166},
    {"VKPrepareStreams", 167},
    {"VKOpenStream", 168},
    {"VKCloseStream", 169},
    {"VKInterruptStream", 170},
    {"VKSoundDevice", 171},
};

// The library is loaded once for the suite, so its state carries over from test to test: traps,
// the physical set-up and the settings stay as the last test left them. Tests therefore use their
// own trap numbers (2 in one, 4 in another) and put back what they change in the settings.
class Library : public ::testing::Test {
 protected:
  // The library reads "VKGRAPH.INI" from the Windows folder and its registry key when it loads.
  static std::string SettingsFile() {
    // The buffer starts zeroed, so it is a terminated string even if the call writes nothing.
    char folder[MAX_PATH] = {};
    GetWindowsDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\VKGRAPH.INI";
  }
  // The settings file and the registry value must be written before LoadLibraryA, because the
  // engine is initialised while the library attaches. A failed ASSERT leaves this function at
  // once, with module_ still null.
  static void SetUpTestSuite() {
    FILE* f = std::fopen(SettingsFile().c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Both values are looked for again in SetupRoundTripsAndClampsTheSize, so 300 and 2.5 must be
    // changed in both places.
    std::fputs("[VKGRAPH]\nServoSpeed=300\nSeparationAngle=2.5\n", f);
    std::fclose(f);
    HKEY key = nullptr;
    // The call opens the key if it exists and creates it otherwise, so a first run and a repeated
    // run both succeed.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The value 2 is a mode, not a flag: the set-up record is later expected to show
    // SoftwareRender as 1 and AutomaticSoftwareRender as 0.
    DWORD mode = 2;
    RegSetValueExA(key, "SoftwareRender", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode), sizeof mode);
    RegCloseKey(key);
    // Loading runs DllMain, which refuses the load if EngineInit returns anything but 0. A null
    // module can therefore mean a failed initialisation as well as a missing file.
    module_ = LoadLibraryA("VKGraph.dll");
    ASSERT_NE(module_, nullptr) << GetLastError();
  }
  // The library goes first, so its detach code runs before the settings are taken away. The null
  // check covers a set-up that stopped before loading. FreeLibrary gives DllMain a null reserved
  // argument, so this also exercises the path that waits for the library's threads.
  static void TearDownTestSuite() {
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = nullptr;
    std::remove(SettingsFile().c_str());
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
      // Just the value written by the set-up is deleted; the key and its sub-key stay.
      RegDeleteValueA(key, "SoftwareRender");
      RegCloseKey(key);
    }
  }
  static constexpr const char* kKey = "Software\\Velkora Corporation\\VKGraph";
  // F has to repeat the export's parameters and the WINAPI convention exactly, as the cast is not
  // checked. A missing name yields null here, which shows up when the result is called.
  template <typename F>
  static F Get(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  // Static, because SetUpTestSuite and TearDownTestSuite are static and because gtest makes a new
  // fixture object for each test while the library stays loaded.
  static HMODULE module_;
};
HMODULE Library::module_ = nullptr;

// What runs here is what ships: a 32-bit library in a 32-bit process.
TEST_F(Library, IsTheShippedThirtyTwoBitForm) {
  std::printf("sizeof(void*) %u\n", static_cast<unsigned>(sizeof(void*)));
  EXPECT_EQ(sizeof(void*), 4u);
  // A loaded module's handle is the address it is mapped at, and the image begins there with its
  // DOS header. The field e_lfanew is the offset from that address to the NT headers.
  const BYTE* base = reinterpret_cast<const BYTE*>(module_);
  auto nt =
      reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  // Machine and Magic lie at the same offsets in the 32-bit and 64-bit header forms, so reading
  // them through the 32-bit type would also give a true answer for a 64-bit library, and the test
  // would fail properly.
  EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
  EXPECT_EQ(nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
}

TEST_F(Library, EveryExportByNameIsTheOneAtItsOrdinal) {
  for (const Export& e : kExports) {
    FARPROC byName = GetProcAddress(module_, e.name);
    // MAKEINTRESOURCEA puts the ordinal in the low word of a pointer whose high word is zero; that
    // is how GetProcAddress tells a number from a name.
    FARPROC byOrdinal = GetProcAddress(module_, MAKEINTRESOURCEA(e.ordinal));
    // The name is asserted, so a missing one ends the test at once. After that byName is not null,
    // and a missing ordinal fails the comparison below instead of matching as null against null.
    ASSERT_NE(byName, nullptr) << e.name;
    EXPECT_EQ(byName, byOrdinal) << e.name << " @" << e.ordinal;
  }
}

TEST_F(Library, VersionComesFromTheResource) {
  // VKVersion is fetched by its ordinal, 1, so this call also proves the number reaches a working
  // function.
  auto version =
      reinterpret_cast<uint32_t(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCEA(1))));
  ASSERT_NE(version, nullptr);
  // File version 4.0.69.0: (0 x 100 + 69) | (4 << 16).
  EXPECT_EQ(version(), 4u * 65536u + 69u);
  // The expected value is 0x40045, because 69 is 0x45. It lies between 0x40041 and 0x8FFFF, and
  // these bounds must still hold when the exact version above is raised.
  EXPECT_GE(version(), 0x40041u);
  EXPECT_LE(version(), 0x8FFFFu);
}

TEST_F(Library, PathNamesTheLibraryFile) {
  auto getPath = Get<uint16_t(WINAPI*)(char*, int32_t)>("VKGetPath");
  char path[MAX_PATH] = {};
  ASSERT_EQ(getPath(path, MAX_PATH), 0);
  std::string p(path);
  // "VKGraph.dll" has 11 characters. Without this check a shorter path would make the unsigned
  // subtraction below wrap to a huge position, and substr would throw.
  ASSERT_GE(p.size(), 11u);
  // The comparison ignores case, as Windows file names do.
  EXPECT_EQ(_stricmp(p.substr(p.size() - 11).c_str(), "VKGraph.dll"), 0) << p;
  // The buffer has six bytes but the call is told four, so the bytes at index 4 and 5 are guards.
  // GetModuleFileNameA cuts the path to fit the given size.
  char small[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
  ASSERT_EQ(getPath(small, 4), 0);
  EXPECT_EQ(small[4], 'x');  // nothing written past the size given
  // With a null buffer the export skips the copy and still returns 0.
  EXPECT_EQ(getPath(nullptr, 100), 0);
}

TEST_F(Library, SetupRoundTripsAndClampsTheSize) {
  auto getSetup = Get<uint16_t(WINAPI*)(GraphSetup*)>("VKGetSetup");
  // Ordinals 118 and 43 are VKWriteSetup and VKSetup. Both end in the same WriteSetup call under
  // the motion lock, and this test writes once through each.
  auto writeSetup = reinterpret_cast<uint16_t(WINAPI*)(GraphSetup*)>(
      reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCEA(118))));
  auto setup = reinterpret_cast<uint16_t(WINAPI*)(GraphSetup*)>(
      reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCEA(43))));
  GraphSetup s{};
  s.size = 200;  // the engine answers with 80 bytes
  unsigned char big[200] = {};
  // The first four bytes, the size, are all that is copied in. The rest of the 200 bytes is zero,
  // so the values checked below must have come from the library. The buffer is really as long as
  // the size claims.
  std::memcpy(big, &s, 4);
  ASSERT_EQ(getSetup(reinterpret_cast<GraphSetup*>(big)), 0);
  std::memcpy(&s, big, sizeof s);
  EXPECT_EQ(s.size, 80);
  // This is the value before any change, and the test ends by checking that it is back.
  EXPECT_EQ(s.MaxHeadAngle, 85);
  EXPECT_EQ(s.glListBase, 0);    // resolved for a current system
  EXPECT_EQ(s.ServoSpeed, 300);  // from the settings file
  EXPECT_FLOAT_EQ(s.SeparationAngle, 2.5f);
  EXPECT_EQ(s.SoftwareRender, 1);  // the registry's mode 2 switched to software rendering
  EXPECT_EQ(s.AutomaticSoftwareRender, 0);

  GraphSetup changed = s;
  changed.MaxHeadAngle = 70;
  // The claimed size is again larger than the engine's record. The write is accepted and the size
  // in the caller's own record is corrected from 120 to 80, which is why the record is passed
  // writable.
  changed.size = 120;
  unsigned char record[120] = {};
  std::memcpy(record, &changed, sizeof changed);
  ASSERT_EQ(writeSetup(reinterpret_cast<GraphSetup*>(record)), 0);
  // The size is read with memcpy because the record is a plain byte array, which may not be
  // aligned for an int32_t.
  int32_t size;
  std::memcpy(&size, record, 4);
  EXPECT_EQ(size, 80);
  GraphSetup back{};
  back.size = 80;
  ASSERT_EQ(getSetup(&back), 0);
  EXPECT_EQ(back.MaxHeadAngle, 70);
  // Writing s back restores 85 after the 70 above, so later tests in the suite find the settings
  // they would have found before.
  s.size = 80;
  ASSERT_EQ(setup(&s), 0);
  ASSERT_EQ(getSetup(&back), 0);
  EXPECT_EQ(back.MaxHeadAngle, 85);
}

TEST_F(Library, RegistryKeyAndBackupSubKeyExist) {
  HKEY key = nullptr;
  // The set-up creates the parent key and never this sub-key, so it is not the test's own doing
  // that it exists.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Velkora Corporation\\VKGraph\\V3Backups", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// The steps build on each other: a record is usually made wrong in one field, refused, then mended
// before the next fault is tried. Moving a line can change which check answers first.
TEST_F(Library, HostileRecordsAreRefused) {
  auto defineTrap = Get<uint16_t(WINAPI*)(const TrapDefinition*)>("VKDefineTrap");
  auto freeTrap = reinterpret_cast<uint16_t(WINAPI*)(uint32_t)>(
      reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCEA(24))));
  auto setTrapView = Get<uint16_t(WINAPI*)(uint32_t, const TrapViewRecord*)>("VKSetTrapView");
  auto setCamera = Get<uint16_t(WINAPI*)(uint32_t, const TrapCameraRecord*)>("VKSetTrapCameraPosition");
  auto setPhysical = Get<uint16_t(WINAPI*)(const PhysicalRecord*)>("VKSetPhysical");
  auto setRoom = Get<uint16_t(WINAPI*)(const RoomRecord*)>("VKSetRoom");
  auto setShooter = Get<uint16_t(WINAPI*)(const ShooterRecord*, const BarrelEntry*)>("VKSetShooter");
  auto setSimulator = Get<uint16_t(WINAPI*)(SimulatorRecord*, const ServoCalibrationPoint*)>("VKSetSimulator");
  auto environment = Get<uint16_t(WINAPI*)(const EnvironmentRecord*, const ServoCalibrationPoint*)>("VKEnvironment");
  auto getEnvironment = Get<uint16_t(WINAPI*)(EnvironmentQuery*)>("VKGetEnvironment");
  auto sloping = Get<uint16_t(WINAPI*)(SlopingWallPoint*, uint16_t, float)>("VKSlopingWallCalibration");

  // The right size is 70, so 72 is refused although it is larger; the size must match. A null
  // record gets the same number.
  TrapDefinition d{};
  d.size = 72;
  EXPECT_EQ(defineTrap(&d), vk::kStructureIsIncorrectLength);
  EXPECT_EQ(defineTrap(nullptr), vk::kStructureIsIncorrectLength);
  d.size = 70;
  // The same number, 0xFFFFFFFF, is answered differently by the two calls: defining it gives
  // kInsufficientMemory, while freeing it below gives kUndefinedTrap.
  d.trap = 0xFFFFFFFFu;
  d.flags = kTrapPoint;
  EXPECT_EQ(defineTrap(&d), vk::kInsufficientMemory);
  d.trap = 2;
  // NaN compares false with every number, so a range check written as "below the low or above the
  // high" would let it through. The engine has to reject it in a way that catches this.
  d.position[0] = NAN;
  EXPECT_EQ(defineTrap(&d), vk::kBadTrapDefinition);
  d.position[0] = 1;
  // From here on trap 2 is defined but not launched, which the calls below depend on.
  EXPECT_EQ(defineTrap(&d), 0);
  EXPECT_EQ(freeTrap(2), vk::kUnlaunchedTrap);
  EXPECT_EQ(freeTrap(0xFFFFFFFFu), vk::kUndefinedTrap);
  TrapViewRecord view{20, {0, 0, 1.5f}, 180};
  EXPECT_EQ(setTrapView(2, &view), 0);
  view.size = 16;
  EXPECT_EQ(setTrapView(2, &view), vk::kStructureIsIncorrectLength);
  // Both arguments are wrong and the trap is reported, so the trap is checked before the record.
  EXPECT_EQ(setTrapView(999, nullptr), vk::kUndefinedTrap);
  TrapCameraRecord camera{10, -1, 0};
  EXPECT_EQ(setCamera(2, &camera), vk::kUnlaunchedTrap);
  // Here the order is the other way round: trap 2 is unlaunched, as the line above shows, yet the
  // null record is what gets reported.
  EXPECT_EQ(setCamera(2, nullptr), vk::kStructureIsIncorrectLength);

  PhysicalRecord physical{};
  // Three faults are tried in the order the engine checks them: size, then version, then values.
  // The version is put right before the temperature is tried, or it would answer first.
  physical.size = 52;
  EXPECT_EQ(setPhysical(&physical), vk::kStructureIsIncorrectLength);
  physical.size = 56;
  physical.version = 1;
  EXPECT_EQ(setPhysical(&physical), vk::kStructureVersionIsIncorrect);
  physical.version = 0;
  physical.temperature = NAN;
  EXPECT_EQ(setPhysical(&physical), vk::kBadEnvironmentData);
  physical.temperature = 15;
  // Asserted, because the environment query below relies on the physical set-up being defined.
  ASSERT_EQ(setPhysical(&physical), 0);

  RoomRecord room{};
  room.size = 78;
  room.version = 1;
  // These values are finite but near the float limit of about 3.4e38. The distance between -3e38
  // and 3e38 is 6e38, which overflows to infinity, so checking single values for being finite
  // would not be enough. Any refusal passes.
  room.wallHeight = 1e38f;
  room.simulator[2] = 3e38f;
  room.simulator[0] = -3e38f;
  EXPECT_NE(setRoom(&room), 0);
  room.size = 80;
  EXPECT_EQ(setRoom(&room), vk::kStructureIsIncorrectLength);

  ShooterRecord shooter{};
  shooter.size = 44;
  // The barrels are null as well, yet the count is reported, so the count is checked before the
  // array. With a count of 2 below, the missing array is what remains to be refused.
  shooter.barrelCount = 9;
  EXPECT_EQ(setShooter(&shooter, nullptr), vk::kBarrelNumberIsInvalid);
  shooter.barrelCount = 2;
  EXPECT_EQ(setShooter(&shooter, nullptr), vk::kStructureIsIncorrectLength);

  // A pointer with all bits set is a marker and not a record. The call succeeds, so the engine
  // must recognise it before reading through it.
  EXPECT_EQ(setSimulator(reinterpret_cast<SimulatorRecord*>(~uintptr_t{0}), nullptr), 0);
  SimulatorRecord simulator{};
  simulator.size = 900;
  EXPECT_EQ(setSimulator(&simulator, nullptr), vk::kStructureIsIncorrectLength);

  EnvironmentRecord env{};
  env.size = 990;
  EXPECT_EQ(environment(&env, nullptr), vk::kStructureIsIncorrectLength);
  EnvironmentQuery query{};
  query.size = 40;
  EXPECT_EQ(getEnvironment(&query), vk::kStructureIsIncorrectLength);
  query.size = 36;
  ASSERT_EQ(getEnvironment(&query), 0);
  // Bit 0x01 is expected because the physical set-up was accepted above.
  EXPECT_TRUE(query.environment & 0x01);
  EXPECT_NE(query.physical, nullptr);
  // No gravity was set by this test, so the figure comes from the library. The tolerance allows
  // for float rounding.
  EXPECT_NEAR(query.physical->gravity, 9.780318f, 1e-5f);
  // The points are null although the count is 3, yet the undefined environment is reported, so
  // that check comes before the points.
  EXPECT_EQ(sloping(nullptr, 3, 1.0f), vk::kEnvironmentNotDefined);
}

// Shots, laser adjust and trap calibration through the library: their records are checked and
// hostile ones refused; no trap of this test is launched, so shots stop at that check.
TEST_F(Library, ShotsLaserAdjustAndCalibration) {
  auto shot = Get<uint16_t(WINAPI*)(uint32_t, ShotRecord*)>("VKShot");
  auto calibrate = Get<uint16_t(WINAPI*)(uint32_t, const ClayParameters*)>("VKCalibrateTrap");
  auto setAdjust =
      Get<uint16_t(WINAPI*)(uint16_t, LaserAdjustEntry*, uint32_t, int16_t, uint32_t*)>("VKSetLaserAdjust");
  auto getAdjust = Get<uint16_t(WINAPI*)(uint16_t, LaserAdjustEntry*)>("VKGetLaserAdjust");
  auto clearAdjust = Get<uint16_t(WINAPI*)()>("VKClearLaserAdjust");
  auto calibrateServo = Get<uint16_t(WINAPI*)(uint32_t)>("VKCalibrateServo");
  auto defineTrap = Get<uint16_t(WINAPI*)(const TrapDefinition*)>("VKDefineTrap");
  auto setPhysical = Get<uint16_t(WINAPI*)(const PhysicalRecord*)>("VKSetPhysical");

  // The physical set-up is given again so that this test also works when it is run alone, without
  // the one above.
  PhysicalRecord physical{};
  physical.size = 56;
  physical.temperature = 15;
  ASSERT_EQ(setPhysical(&physical), 0);
  TrapDefinition d{};
  d.size = 70;
  d.trap = 4;
  d.position[2] = 1;
  d.target[1] = 60;
  d.speedOrMeasuringDistance = 20;
  // The elevation of 7 lies between the lowest, 6, and the highest, 8.
  d.elevationOrMeasuredHeight = 7;
  d.lowest = 6;
  d.highest = 8;
  ASSERT_EQ(defineTrap(&d), 0);

  // Eighteen values are given by position, so a field added in the middle of ClayParameters would
  // shift the later ones without an error where the types allow it.
  ClayParameters clay{0.105f, 0.0086f, 0.0028f, 1, 2, 1.2f, 1.0f, 0.1f, 10, 3, 4, 0.6f, 0.3f, 10, 0, -20, 0.1f, 0.05f};
  EXPECT_EQ(calibrate(4, &clay), 0);
  // Copying the good record leaves dragTop as the single fault, so the refusal can be put down to
  // it.
  ClayParameters bad = clay;
  bad.dragTop = NAN;
  EXPECT_EQ(calibrate(4, &bad), vk::kInvalidClayPhysicalData);
  EXPECT_EQ(calibrate(4, nullptr), vk::kInvalidClayPhysicalData);
  EXPECT_EQ(calibrate(0xFFFFFFFFu, &clay), vk::kUndefinedTrap);

  ShotRecord r{};
  r.size = 208;
  r.pelletCount = 300;
  r.loadMass = 0.028f;
  r.pelletRadius = 0.00125f;
  r.muzzleVelocity = 400;
  // The options start with bits set so that the 0 expected afterwards proves the engine cleared
  // them, even though the shot itself was refused.
  r.options = 0x8040;
  EXPECT_EQ(shot(4, &r), vk::kEnvironmentNotDefined);  // only the physical set-up is there
  EXPECT_EQ(r.options, 0);
  r.size = 200;
  // The bits are set again, because the call above cleared them; without this the check for an
  // untouched record would prove nothing.
  r.options = 0x8040;
  EXPECT_EQ(shot(4, &r), vk::kStructureIsIncorrectLength);
  EXPECT_EQ(r.options, 0x8040);  // a record of the wrong size is never written
  EXPECT_EQ(shot(4, nullptr), vk::kStructureIsIncorrectLength);
  r.size = 248;
  EXPECT_EQ(shot(0xFFFFFFFFu, &r), vk::kUndefinedTrap);
  // Two values are bad at once and the environment is still undefined, so the test asks for any
  // refusal and not for a particular number.
  r.shotTime = NAN;
  r.muzzleVelocity = INFINITY;
  EXPECT_NE(shot(4, &r), 0);

  LaserAdjustEntry e{};
  e.size = 36;
  e.flags = 0x0003;
  // Starting from 7 makes the 0 below meaningful: the count is written even though the call fails.
  uint32_t failures = 7;
  EXPECT_EQ(setAdjust(1, &e, 1, 1, &failures), vk::kSimulatorHasNoHeads);  // no unit is open
  EXPECT_EQ(failures, 0u);
  // Head 3 is refused while head 1 is accepted below, though no unit is open in either case.
  EXPECT_EQ(getAdjust(3, &e), vk::kInvalidHeadNumber);
  EXPECT_EQ(getAdjust(1, &e), 0);
  EXPECT_EQ(e.strength, 0xFFFF);  // no point there
  EXPECT_EQ(e.result[0], 0);
  e.size = 40;
  EXPECT_EQ(getAdjust(1, &e), vk::kStructureIsIncorrectLength);
  EXPECT_EQ(getAdjust(1, nullptr), vk::kStructureIsIncorrectLength);
  EXPECT_EQ(clearAdjust(), 0);
  // Two quite different arguments get the same answer, as the entry ignores its argument.
  EXPECT_EQ(calibrateServo(0), vk::kBadEnvironmentData);
  EXPECT_EQ(calibrateServo(0xFFFFFFFFu), vk::kBadEnvironmentData);
}

}  // namespace
