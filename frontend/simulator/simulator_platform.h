// SimulatorPlatform: what the engine binding asks of the system besides the configuration
// object's platform: the library loader, posting window messages, the calling thread's ANSI code
// page, the local time and profile files. SystemSimulatorPlatform (win/) is the real one; native
// tests give their own (tests/fake_engine.h).
#pragma once
#include <memory>
#include <string>

#include "foundation/profile_file.h"
#include "platform/core/cstring.h"
#include "foundation/load_dll.h"
#include "simulator/sim_events.h"

class SimulatorPlatform : public ModuleLoader, public SimulatorMessagePoster {
 public:
  struct LocalTime {
    int year, month, day, hour, minute, second;
  };

  // The text in the calling thread's ANSI code page; false when a character has no exact form
  // there (the engine is then given no text at all).
  virtual bool ToAnsi(const CString& text, std::string& bytes) = 0;
  // Text the engine gives in that code page.
  virtual CString FromAnsi(const char* bytes) = 0;
  virtual LocalTime Now() = 0;
  virtual std::unique_ptr<ProfileFile> OpenProfile(const CString& path) = 0;
};
