// The emulated unit's control entry, exported by the stand-in FTD2xx.DLL beside the driver's
// own entries. Tests and the demonstration find it with GetProcAddress on the loaded library.
//   int32_t SimUnitControl(const char* command, char* answer, int32_t size)
// runs one text command (see model/control.h) and copies its answer (truncated to size, always
// terminated); returns 0 when the answer begins with "ok", 1 otherwise.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define SIMUNIT_API __stdcall
#else
#define SIMUNIT_API
#endif

typedef int32_t(SIMUNIT_API* SimUnitControlFn)(const char* command, char* answer, int32_t size);
constexpr const char* kSimUnitControlName = "SimUnitControl";
