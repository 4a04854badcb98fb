#include "plugin_call.h"

namespace zeb {

namespace {

StackEntry** g_top = nullptr;
int g_stringSize = 0;
char* g_variables = nullptr;
HINSTANCE g_instance = nullptr;

void* Allocate(size_t bytes) { return reinterpret_cast<void*>(GlobalAlloc(GPTR, bytes)); }
void Release(void* block) { GlobalFree(reinterpret_cast<HGLOBAL>(block)); }

}  // namespace

PluginCall BeginCall(HWND parent, int stringSize, char* variables, StackEntry** top) {
  g_top = top;
  g_stringSize = stringSize;
  g_variables = variables;
  return PluginCall{parent, CPluginStack(top, stringSize, StackAllocator{Allocate, Release})};
}

int NegatedError(DWORD error) { return error == 0 ? -static_cast<int>(ERROR_GEN_FAILURE) : -static_cast<int>(error); }

// Linked into a test program, the resources are the program's own.
HINSTANCE PluginInstance() { return g_instance ? g_instance : GetModuleHandleA(nullptr); }

}  // namespace zeb

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    zeb::g_instance = instance;  // NOLINT: set once as the library loads
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}
