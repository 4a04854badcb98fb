// The three tools' main programs. resources is the module that holds the tool's dialogs and icon
// (the program itself; a test passes the program's file loaded as data).
#pragma once

#include <windows.h>

namespace vk::tools::win {

int RestoreV3Main(HINSTANCE resources);
int RepairCalibrationMain(HINSTANCE resources);
int SaveMemoryMain(HINSTANCE resources);

}  // namespace vk::tools::win
