// Trajex.dll as the front-end sees it: loaded from the program's folder, its entry points bound
// by name, and a rifle shot computed through them.
#include "ballistics/trajex.h"
#include "ballistics/win/program_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>

namespace {

// The entry points the front-end binds, in its binding order.
const char* const kBoundByFrontEnd[] = {
    "RFInit",      "RFClose",   "RFVersion",   "RFSetLocation",    "RFSetMeteorology", "RFSetRifle", "RFSetSights",
    "RFSetBullet", "RFSetCase", "RFSetPowder", "RFSetCalculation", "RFAdjustSights",   "RFZeroShot", "RFShot",
    "RFCoppock",   "RFBurn",    "RFBurnData",  "RFCheckPowder",    "RF3DView",         "RF3DStatus",
};

// One load of the DLL serves every test here, and the exports all forward to a single library
// object inside it, so records set by one test stay set for the next unless it closes the library.
class TrajexDll : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { module_ = trajex::LoadTrajexBesideProgram(); }
  template <class Fn>
  static Fn Bind(const char* name) {
    // GetProcAddress gives null for a name that is not exported, and nothing here checks it:
    // calling the result would then crash. Fn must carry the export's exact signature and calling
    // convention, as the cast through void* silences the compiler on both.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  // Null if the load failed. No teardown frees it, so the DLL stays loaded until the process
  // exits, when DllMain abandons the views instead of closing the library.
  static HMODULE module_;
};
HMODULE TrajexDll::module_ = nullptr;

}  // namespace

TEST_F(TrajexDll, LoadsFromTheProgramFolderWhateverTheCurrentFolder) {
  wchar_t saved[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, saved);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  ASSERT_TRUE(SetCurrentDirectoryW(temp));
  HMODULE again = trajex::LoadTrajexBesideProgram();
  // Restored before the first assertion on the load, so that a failure there cannot leave later
  // tests running in the temporary folder.
  SetCurrentDirectoryW(saved);
  ASSERT_NE(again, nullptr);
  // Windows hands out the same handle for a module already loaded and only raises its reference
  // count.
  EXPECT_EQ(again, module_);
  wchar_t loaded[MAX_PATH];
  GetModuleFileNameW(again, loaded, MAX_PATH);
  EXPECT_EQ(_wcsicmp(loaded, trajex::BesideProgram(L"Trajex.DLL").c_str()), 0);
  // Gives back the second load's reference; the suite's own keeps module_ valid.
  FreeLibrary(again);
  const std::wstring folder = trajex::ProgramFolder();
  // The shortest full folder is a drive root such as C:\, three characters; the assertion also
  // guards the indexing below.
  ASSERT_GE(folder.size(), 3u);
  EXPECT_EQ(folder[1], L':') << "a full path";
  EXPECT_EQ(folder.back(), L'\\');
}

TEST_F(TrajexDll, EveryEntryTheFrontEndBindsIsExportedByName) {
  ASSERT_NE(module_, nullptr);
  for (const char* name : kBoundByFrontEnd) EXPECT_NE(GetProcAddress(module_, name), nullptr) << name;
  // Exported but not bound by the front-end.
  for (const char* name : {"RFGetCaseVolume", "RFBaseStamp"}) EXPECT_NE(GetProcAddress(module_, name), nullptr) << name;
  // Undecorated stdcall names: no "@n" forms.
  EXPECT_EQ(GetProcAddress(module_, "RFShot@8"), nullptr);
  EXPECT_EQ(GetProcAddress(module_, "_RFShot@8"), nullptr);
  // Ordinals follow the interface's order.
  const char* const byOrdinal[] = {
      "RFInit",          "RFClose",        "RFVersion",  "RFSetLocation", "RFSetMeteorology", "RFSetRifle",
      "RFSetSights",     "RFSetBullet",    "RFSetCase",  "RFSetPowder",   "RFSetCalculation", "RFZeroShot",
      "RFShot",          "RFAdjustSights", "RFCoppock",  "RFBurn",        "RFBurnData",       "RFCheckPowder",
      "RFGetCaseVolume", "RF3DView",       "RF3DStatus", "RFBaseStamp"};
  // Ordinals start at 1, so i = 11 asks for ordinal 12, RFZeroShot, where the front-end's binding
  // order has RFAdjustSights. Two failed lookups would compare equal, so this relies on the name
  // checks above.
  for (int i = 0; i < 22; ++i)
    EXPECT_EQ(GetProcAddress(module_, MAKEINTRESOURCEA(i + 1)), GetProcAddress(module_, byOrdinal[i])) << byOrdinal[i];
}

TEST_F(TrajexDll, ComputesARifleShotThroughTheExports) {
  ASSERT_NE(module_, nullptr);
  auto init = Bind<RFInitFn>("RFInit");
  auto close = Bind<RFCloseFn>("RFClose");
  auto version = Bind<RFVersionFn>("RFVersion");
  auto setLocation = Bind<RFSetLocationFn>("RFSetLocation");
  auto setMeteorology = Bind<RFSetMeteorologyFn>("RFSetMeteorology");
  auto setRifle = Bind<RFSetRifleFn>("RFSetRifle");
  auto setSights = Bind<RFSetSightsFn>("RFSetSights");
  auto setBullet = Bind<RFSetBulletFn>("RFSetBullet");
  auto setCalculation = Bind<RFSetCalculationFn>("RFSetCalculation");
  auto zeroShot = Bind<RFZeroShotFn>("RFZeroShot");
  auto shot = Bind<RFShotFn>("RFShot");
  auto view = Bind<RF3DViewFn>("RF3DView");

  // DllMain has already initialised the library, so this is a repeated call. Only the low 16 bits
  // of the answer are compared.
  ASSERT_EQ(init() & 0xFFFF, 0);
  EXPECT_EQ(version(), 1);
  LocationData loc{sizeof(LocationData), 0, 45.0f, 0.0f, 0.0f, 1.0f};
  MeteorologyData met{sizeof(MeteorologyData), 0, 15.0f, 0.0f, 50.0f, 0.0f, 0.0f, 0.0f};
  RifleData rifle{sizeof(RifleData), 6, 0.61f, 0.254f, 1, 0, 0.0f, 4.77e-5f, 5.0f};
  SightsData sights{};
  sights.size = sizeof sights;
  sights.sightHeight = 0.05f;
  sights.click1 = sights.click2 = 0.0057295779f;
  sights.reticle[0] = 1.0f;
  sights.reticle[1] = 0.5f;
  BulletData bullet{};
  bullet.size = sizeof bullet;
  bullet.version = 1;
  bullet.mass = 0.01134f;
  bullet.diameter = 0.00782f;
  bullet.length = 0.0315f;
  bullet.noseLength = 0.0185f;
  bullet.rtr = 0.9f;
  bullet.boattailLength = 0.0035f;
  bullet.baseDiameter = 0.0063f;
  bullet.meplatDiameter = 0.0015f;
  bullet.jacketDensity = 8900.0f;
  bullet.bc = 0.243f;
  bullet.dragModel = 7;
  CalculationData calc{sizeof(CalculationData), 0, 0x01, {0, 0, 0}};

  EXPECT_EQ(setLocation(&loc) & 0xFFFF, 0);
  EXPECT_EQ(setMeteorology(&met) & 0xFFFF, 0);
  // No field of met was initialised to this value, so a pass shows that the call changed the
  // caller's record.
  EXPECT_NEAR(met.pressure, 101325.0f, 1.0f) << "the pressure used is written back";
  EXPECT_EQ(setRifle(&rifle) & 0xFFFF, 0);
  EXPECT_EQ(setSights(&sights) & 0xFFFF, 0);
  EXPECT_EQ(setBullet(&bullet) & 0xFFFF, 0);
  EXPECT_EQ(setCalculation(&calc) & 0xFFFF, 0);

  ShotQuery query{sizeof(ShotQuery), 3, 790.0f, 0.0f, 100.0f, 1.0f, 0.0f, 0.0f, 0, 0};
  ShotResult result{};
  result.size = sizeof result;
  result.version = 4;
  ASSERT_EQ(zeroShot(&query, &result) & 0xFFFF, 0);
  EXPECT_GT(result.correctionV, 0.05f);
  // Only the range changes; the result record is used again with the size and version set above.
  query.range = 600.0f;
  ASSERT_EQ(shot(&query, &result) & 0xFFFF, 0);
  EXPECT_NEAR(result.position[0], 600.0f, 0.5f);
  EXPECT_GT(result.offsetV, 2.5f);
  EXPECT_LT(result.offsetV, 4.5f);
  // Agrees with the bound on offsetV: 2.5 over 600 is about 0.239 degrees, or 41.7 clicks of
  // 0.0057295779.
  EXPECT_GT(result.clicks2, 40);

  // The record checks answer through the exports as well.
  ShotResult small = result;
  // Everything but the size comes from a call that succeeded, so the refusal can only be due to
  // the size.
  small.size = 80;
  EXPECT_EQ(shot(&query, &small) & 0xFFFF, trajex::kWrongSize);
  // The index is refused even with a null window and null data, so no real window is needed.
  EXPECT_EQ(view(nullptr, 6, 0.0f, 0.0f, 0.0f, nullptr) & 0xFFFF, trajex::kViewIndexTooHigh);

  // Closed, the library answers "not set" until it is initialised and fed again.
  EXPECT_EQ(close(), 0);
  // Closing twice is allowed and answers 0 again.
  EXPECT_EQ(close(), 0);
  EXPECT_EQ(shot(&query, &result) & 0xFFFF, trajex::kRecordNotSet);
  // Initialising does not bring the old records back: the query that succeeded above is still
  // refused.
  EXPECT_EQ(init() & 0xFFFF, 0);
  EXPECT_EQ(shot(&query, &result) & 0xFFFF, trajex::kRecordNotSet);
}
