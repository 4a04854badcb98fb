// VKRepairCalibration: the introduction dialog and the repair.
#include <windows.h>

#include "tools/operations.h"
#include "tools/win/tool_skeleton.h"
#include "tools/win/tools_main.h"

namespace vk::tools::win {

namespace {

// IntroductionDialog takes a plain function without arguments, so the repair fetches the session
// itself. RunToolMain gets kRepairCalibration, whose step table, bindings and open flag belong to
// this operation.
void Repair() { RepairServoCalibration(Session()); }

INT_PTR CALLBACK RepairIntroDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return IntroductionDialog(dialog, message, wParam, lParam, &Repair);
}

}  // namespace

int RepairCalibrationMain(HINSTANCE resources) {
  return RunToolMain(kRepairCalibration, resources, &RepairIntroDlgProc);
}

}  // namespace vk::tools::win
