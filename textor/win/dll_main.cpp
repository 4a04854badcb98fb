/*
 * Passes process attach and detach on to Attach and Detach, and turns thread notifications off.
 */
#include <windows.h>

namespace textor::win {
void Attach(HMODULE module);
void Detach(bool processEnding);
}  // namespace textor::win

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(instance);
      textor::win::Attach(instance);
      break;
    case DLL_PROCESS_DETACH:
      // On detach, a non-null reserved means the process is ending, null that the DLL is being
      // unloaded.
      textor::win::Detach(reserved != nullptr);
      break;
  }
  return TRUE;
}
