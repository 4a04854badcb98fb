// VKSave: the introduction dialog and the save.
#include <windows.h>

#include "tools/operations.h"
#include "tools/win/tool_skeleton.h"
#include "tools/win/tools_main.h"

namespace vk::tools::win {

namespace {

// Adapts the save to the parameterless callback IntroductionDialog takes; the session comes from
// Session() because the callback has no argument to bring it.
void Save() { SaveSimulatorMemory(Session()); }

INT_PTR CALLBACK SaveIntroDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return IntroductionDialog(dialog, message, wParam, lParam, &Save);
}

}  // namespace

int SaveMemoryMain(HINSTANCE resources) { return RunToolMain(kSave, resources, &SaveIntroDlgProc); }

}  // namespace vk::tools::win
