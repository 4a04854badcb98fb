// CTrajexDll: VK2's binding of the rifle ballistics library "Trajex.DLL", loaded by its full path
// beside the program with the 20 entries the rifle mode uses, in this order.
//
//   Bind()     true when the library is ready: a second call answers at once; a missing file is
//              false without a box; a missing entry or a failing RFInit is boxed and the library
//              released, so that no computation reaches an unbound entry
//   IsReady()  the rifle computations test only this (not ready: they answer 2000)
//
// The main window owns the one binding of a run: it binds at its creation and calls RFClose when
// its window is destroyed; the library is never unloaded before the process ends.
#pragma once
#include "ballistics/trajex.h"
#include "foundation/load_dll.h"

// The binding's two failures are shown through this: a box with no owner, the system's default
// caption and the error icon (VK2 shows it through the box seam).
class TrajexReporter {
 public:
  virtual ~TrajexReporter() = default;
  virtual void ShowError(const CString& text) = 0;
};

// The bound entries, in the binding order.
struct TrajexEntries {
  RFInitFn RFInit;
  RFCloseFn RFClose;
  RFVersionFn RFVersion;
  RFSetLocationFn RFSetLocation;
  RFSetMeteorologyFn RFSetMeteorology;
  RFSetRifleFn RFSetRifle;
  RFSetSightsFn RFSetSights;
  RFSetBulletFn RFSetBullet;
  RFSetCaseFn RFSetCase;
  RFSetPowderFn RFSetPowder;
  RFSetCalculationFn RFSetCalculation;
  RFAdjustSightsFn RFAdjustSights;
  RFZeroShotFn RFZeroShot;
  RFShotFn RFShot;
  RFCoppockFn RFCoppock;
  RFBurnFn RFBurn;
  RFBurnDataFn RFBurnData;
  RFCheckPowderFn RFCheckPowder;
  RF3DViewFn RF3DView;
  RF3DStatusFn RF3DStatus;
};

namespace trajex {
constexpr int kNotLoaded = 2000;  // every rifle computation's answer without the library
constexpr int kEntryCount = 20;
// The export names in the binding order.
extern const char* const kEntryNames[kEntryCount];
}  // namespace trajex

class CTrajexDll : public CLoadDLL {
 public:
  CTrajexDll(ModuleLoader& loader, TrajexReporter& reporter);
  // Closing is the main window's step and the library is never unloaded while the program runs.
  ~CTrajexDll() override = default;

  bool Bind();
  bool IsReady() const { return IsLoaded(); }
  const TrajexEntries& Entries() const { return m_rf; }

 protected:
  int BindEntries() override;
  void UnbindEntries() override;

  TrajexEntries m_rf{};

 private:
  TrajexReporter* m_reporter;
};
