// A program carried as bytes (RSTCLS64 in the plug-in's resources) run from a temporary file.
#pragma once

#include <windows.h>

namespace zeb {

// Writes the bytes to a new file "ZEB....tmp" in the temporary folder, starts it with only its own
// path in quotes as its command line, waits for its end, reads its exit code and deletes the file.
// 0 or the Windows error of the step that failed.
DWORD RunProgramBytes(const void* bytes, DWORD size, DWORD* exitCode);

// The plug-in's resource "RSTCLS64" of type "EXE"; null when it is missing.
const void* EmbeddedRestartProgram(DWORD* size);

}  // namespace zeb
