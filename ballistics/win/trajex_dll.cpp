// Trajex.dll: the RF* exports. Each forwards to the library's one state; the records' checks,
// the data lock and the work are the core's.
#include "ballistics/library.h"
#include "ballistics/win/cartridge_window.h"
#include "ballistics/win/stamp_gdi.h"

#include <windows.h>

namespace {

class DebuggerTrace : public trajex::TraceSink {
 public:
  void Write(const char* line) override { OutputDebugStringA(line); }
};

DebuggerTrace g_trace;
trajex::Library g_library(&g_trace);
trajex::WinViewPlatform g_views;
trajex::GdiStampSource* g_stamps = nullptr;  // made at load, when the library's path is known

}  // namespace

extern "C" {

int RFAPI RFInit() { return g_library.Init(); }
int RFAPI RFClose() { return g_library.Close(); }
int RFAPI RFVersion() { return g_library.Version(); }
int RFAPI RFSetLocation(LocationData* r) { return g_library.SetLocation(r); }
int RFAPI RFSetMeteorology(MeteorologyData* r) { return g_library.SetMeteorology(r); }
int RFAPI RFSetRifle(RifleData* r) { return g_library.SetRifle(r); }
int RFAPI RFSetSights(SightsData* r) { return g_library.SetSights(r); }
int RFAPI RFSetBullet(BulletData* r) { return g_library.SetBullet(r); }
int RFAPI RFSetCase(CaseData* r) { return g_library.SetCase(r); }
int RFAPI RFSetPowder(PowderData* r) { return g_library.SetPowder(r); }
int RFAPI RFSetCalculation(CalculationData* r) { return g_library.SetCalculation(r); }
int RFAPI RFZeroShot(ShotQuery* q, ShotResult* r) { return g_library.ZeroShot(q, r); }
int RFAPI RFShot(ShotQuery* q, ShotResult* r) { return g_library.Shot(q, r); }
int RFAPI RFAdjustSights(SightAdjustment* r) { return g_library.AdjustSights(r); }
int RFAPI RFCoppock(CoppockData* d, CoppockResult* r) { return g_library.Coppock(d, r); }
int RFAPI RFBurn(BurnResult* r) { return g_library.Burn(r); }
int RFAPI RFBurnData(BurnSampleRequest* r, BurnSample* s) { return g_library.BurnData(r, s); }
int RFAPI RFCheckPowder(PowderCheck* c, BurnResult* r) { return g_library.CheckPowder(c, r); }
int RFAPI RFGetCaseVolume(float* v) { return g_library.GetCaseVolume(v); }
int RFAPI RF3DView(void* window, int index, float angle, float speed, float third, void* data) {
  return g_library.View3D(window, index, angle, speed, third, data);
}
int RFAPI RF3DStatus(void* window, void* status, int flags, void* callback) {
  return g_library.Status3D(window, status, flags, callback);
}
int RFAPI RFBaseStamp(BaseStampHeader* r) { return g_library.BaseStamp(r); }

// The library initialises itself when a process loads it, and refuses to load if it cannot.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_stamps = new trajex::GdiStampSource(instance);
    g_library.SetPlatform(&g_views, g_stamps);
    return g_library.Init() == trajex::kOk;
  }
  if (reason == DLL_PROCESS_DETACH) {
    // Unloaded by FreeLibrary, no view is left running: each render thread holds the library. At
    // process exit the threads are already gone and nothing is waited for.
    if (reserved)
      g_library.AbandonViews();
    else
      g_library.Close();
  }
  return TRUE;
}

}  // extern "C"
