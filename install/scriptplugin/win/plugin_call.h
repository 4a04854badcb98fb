// The installer's plug-in call: every export takes the installer's window, its string size, its
// variables area, the top of its string stack and further data (unused), in the C calling
// convention. The call's stack, string size and variables are kept process-wide for the helpers.
#pragma once

#include <windows.h>

#include "plugin_stack.h"

namespace zeb {

struct PluginCall {
  HWND parent;
  CPluginStack stack;
};

// Keeps the call's data and gives its stack (blocks from the global heap, zero-filled).
PluginCall BeginCall(HWND parent, int stringSize, char* variables, StackEntry** top);

// The negated Windows error as the pushed result; an error of 0 (a call that failed without
// saying why) still reports a failure.
int NegatedError(DWORD error);

// The instance of ZEBNSIS.dll (its dialog and embedded program).
HINSTANCE PluginInstance();

}  // namespace zeb

#define ZEB_EXPORT(name) \
  extern "C" void __cdecl name(HWND parent, int stringSize, char* variables, zeb::StackEntry** top, void* extra)
