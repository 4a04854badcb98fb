/*
 * Fills a table of Trajex.DLL function pointers by export name and then runs the library's own
 * initialisation. The name list, the local slot array and the fields of TrajexEntries share one
 * order, so an entry added or moved in one must change in the others, or calls would go through a
 * wrongly typed pointer.
 */
#include "modes/trajex_binding.h"

#include <cstdint>
#include <cstring>

namespace trajex {
const char* const kEntryNames[kEntryCount] = {
    "RFInit",      "RFClose",   "RFVersion",   "RFSetLocation",    "RFSetMeteorology", "RFSetRifle", "RFSetSights",
    "RFSetBullet", "RFSetCase", "RFSetPowder", "RFSetCalculation", "RFAdjustSights",   "RFZeroShot", "RFShot",
    "RFCoppock",   "RFBurn",    "RFBurnData",  "RFCheckPowder",    "RF3DView",         "RF3DStatus"};
}  // namespace trajex

// The table is filled from the addresses in the binding order: one pointer-sized slot an entry.
static_assert(sizeof(TrajexEntries) == trajex::kEntryCount * sizeof(void*), "one slot per entry");

CTrajexDll::CTrajexDll(ModuleLoader& loader, TrajexReporter& reporter)
    : CLoadDLL(loader, L"Trajex.DLL"), m_reporter(&reporter) {}

int CTrajexDll::BindEntries() {
  void* slots[trajex::kEntryCount] = {};
  for (int i = 0; i < trajex::kEntryCount; ++i) {
    slots[i] = GetEntry(trajex::kEntryNames[i]);
    if (slots[i] == nullptr) {
      CString text;
      text.Format(L"Can't find function '%hs' in Trajex.DLL", trajex::kEntryNames[i]);
      m_reporter->ShowError(text);
      return 0;
    }
  }
  // Copied only once every name is found, so a missing entry leaves m_rf as it was and never half
  // filled.
  std::memcpy(&m_rf, static_cast<const void*>(slots), sizeof m_rf);
  return 1;
}

void CTrajexDll::UnbindEntries() { m_rf = TrajexEntries{}; }

bool CTrajexDll::Bind() {
  if (IsLoaded()) return true;
  if (Load() != 1) return false;
  // Only the low 16 bits count, read as signed: 0xFFFF is reported as -1.
  const int init = static_cast<int16_t>(m_rf.RFInit());
  if (init != 0) {
    CString text;
    text.Format(L"RFInit returned an error (%d)", init);
    m_reporter->ShowError(text);
    Unload();
    return false;
  }
  m_rf.RFVersion();
  return true;
}
