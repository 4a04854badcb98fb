// The rifle mode's Windows side: the system's loader for "Trajex.DLL" beside the program, the
// binding's failure boxes through the box seam, and the tick count.
#pragma once
#include "modes/rifle_simulation.h"

class SystemTrajexLoader : public ModuleLoader {
 public:
  CString ProgramFolder() override;
  // The error boxes of the system's loader suppressed: a missing library is no message.
  void* LoadModule(const CString& path) override;
  void* ModuleEntry(void* module, const char* name) override;
  void* ModuleEntryByOrdinal(void* module, unsigned ordinal) override;
  void ReleaseModule(void* module) override;
};

// No owner, the system's default caption, the error icon.
class SeamTrajexReporter : public TrajexReporter {
 public:
  void ShowError(const CString& text) override;
};

class TickRifleClock : public RifleClock {
 public:
  uint32_t Now() override;
};
