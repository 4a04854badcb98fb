// VKRestoreV3.exe: no main window; the introduction dialog, the operation and its boxes.
#include <windows.h>

#include "tools/win/tools_main.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return vk::tools::win::RestoreV3Main(instance); }
