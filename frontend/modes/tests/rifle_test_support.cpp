/*
 * Stands in for the loaded ballistics module: a table maps export names to local functions that
 * log each call and, apart from the two 3D entries, pass it to the recorder's own library object.
 * The entries are free functions without a context argument, so they reach the recorder through
 * one shared pointer. A FakeTrajexLoader sets that pointer when built and clears it when
 * destroyed, so entries may be called only while it lives.
 */
#include "rifle_test_support.h"

#include <cstring>

namespace vk::testing {

TrajexRecorder*& CurrentRecorder() {
  static TrajexRecorder* recorder = nullptr;
  return recorder;
}

namespace {

// Logs the name before the entry forwards, so a call that fails is counted too. The pointer is not
// checked for null here.
TrajexRecorder& R(const char* name) {
  TrajexRecorder& r = *CurrentRecorder();
  r.calls.emplace_back(name);
  return r;
}

int RFAPI Init() {
  TrajexRecorder& r = R("RFInit");
  // The library is initialised even when a test imposes the answer, so later calls still work on
  // it. An initAnswer of 0 or more replaces the result; -1 lets the library's own through.
  const int own = r.library->Init();
  return r.initAnswer >= 0 ? r.initAnswer : own;
}
int RFAPI Close() { return R("RFClose").library->Close(); }
int RFAPI Version() { return R("RFVersion").library->Version(); }
int RFAPI SetLocation(LocationData* d) {
  TrajexRecorder& r = R("RFSetLocation");
  r.locations.push_back(*d);
  return r.library->SetLocation(d);
}
int RFAPI SetMeteorology(MeteorologyData* d) {
  TrajexRecorder& r = R("RFSetMeteorology");
  r.weathers.push_back(*d);
  return r.library->SetMeteorology(d);
}
int RFAPI SetRifle(RifleData* d) { return R("RFSetRifle").library->SetRifle(d); }
int RFAPI SetSights(SightsData* d) {
  TrajexRecorder& r = R("RFSetSights");
  r.sights.push_back(*d);
  return r.library->SetSights(d);
}
int RFAPI SetBullet(BulletData* d) { return R("RFSetBullet").library->SetBullet(d); }
int RFAPI SetCase(CaseData* d) { return R("RFSetCase").library->SetCase(d); }
int RFAPI SetPowder(PowderData* d) { return R("RFSetPowder").library->SetPowder(d); }
int RFAPI SetCalculation(CalculationData* d) {
  TrajexRecorder& r = R("RFSetCalculation");
  r.calculations.push_back(*d);
  return r.library->SetCalculation(d);
}
int RFAPI AdjustSights(SightAdjustment* d) { return R("RFAdjustSights").library->AdjustSights(d); }
int RFAPI ZeroShot(ShotQuery* q, ShotResult* a) {
  TrajexRecorder& r = R("RFZeroShot");
  r.zeroQueries.push_back(*q);
  // With an imposed answer the query is still recorded, but the library never sees the zero shot
  // and the caller gets 0 as the return code.
  if (r.zeroAnswer) {
    *a = *r.zeroAnswer;
    return 0;
  }
  return r.library->ZeroShot(q, a);
}
int RFAPI Shot(ShotQuery* q, ShotResult* a) {
  TrajexRecorder& r = R("RFShot");
  r.shotQueries.push_back(*q);
  return r.library->Shot(q, a);
}
int RFAPI Coppock(CoppockData* d, CoppockResult* a) { return R("RFCoppock").library->Coppock(d, a); }
int RFAPI Burn(BurnResult* a) { return R("RFBurn").library->Burn(a); }
int RFAPI BurnData(BurnSampleRequest* q, BurnSample* s) { return R("RFBurnData").library->BurnData(q, s); }
int RFAPI CheckPowder(PowderCheck* c, BurnResult* a) { return R("RFCheckPowder").library->CheckPowder(c, a); }
int RFAPI View3D(void*, int, float, float, float, void*) { return R("RF3DView"), 0; }
int RFAPI Status3D(void*, void*, int, void*) { return R("RF3DStatus"), 0; }

template <typename F>
void* Address(F f) {
  // A static_cast does not convert a function pointer to void*, so the bytes are copied. The
  // signature is lost, and the caller must cast back to the matching type.
  void* p;
  static_assert(sizeof p == sizeof f, "a function's address in a pointer");
  std::memcpy(&p, &f, sizeof p);
  return p;
}

const std::map<std::string, void*>& Exports() {
  static const std::map<std::string, void*> exports = {
      {"RFInit", Address(&Init)},
      {"RFClose", Address(&Close)},
      {"RFVersion", Address(&Version)},
      {"RFSetLocation", Address(&SetLocation)},
      {"RFSetMeteorology", Address(&SetMeteorology)},
      {"RFSetRifle", Address(&SetRifle)},
      {"RFSetSights", Address(&SetSights)},
      {"RFSetBullet", Address(&SetBullet)},
      {"RFSetCase", Address(&SetCase)},
      {"RFSetPowder", Address(&SetPowder)},
      {"RFSetCalculation", Address(&SetCalculation)},
      {"RFAdjustSights", Address(&AdjustSights)},
      {"RFZeroShot", Address(&ZeroShot)},
      {"RFShot", Address(&Shot)},
      {"RFCoppock", Address(&Coppock)},
      {"RFBurn", Address(&Burn)},
      {"RFBurnData", Address(&BurnData)},
      {"RFCheckPowder", Address(&CheckPowder)},
      {"RF3DView", Address(&View3D)},
      {"RF3DStatus", Address(&Status3D)},
  };
  return exports;
}

// Only its address is used, as a non-null module handle.
int g_module = 0;

}  // namespace

// The newest loader takes over the pointer, and destroying any loader leaves it null, so tests
// should keep one alive at a time.
FakeTrajexLoader::FakeTrajexLoader() { CurrentRecorder() = &recorder; }
FakeTrajexLoader::~FakeTrajexLoader() { CurrentRecorder() = nullptr; }

void* FakeTrajexLoader::LoadModule(const CString& path) {
  loaded.push_back(path);
  return present ? &g_module : nullptr;
}

void* FakeTrajexLoader::ModuleEntry(void*, const char* name) {
  // Checked before the table, so a test can withhold an entry that exists, such as RFCheckPowder.
  if (missing.count(name) != 0) return nullptr;
  auto it = Exports().find(name);
  return it == Exports().end() ? nullptr : it->second;
}

}  // namespace vk::testing
