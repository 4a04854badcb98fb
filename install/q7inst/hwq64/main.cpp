// hwq64.exe: started by the installer under 64-bit Windows, where the 32-bit installer cannot ask
// the 64-bit device stack itself. It has the system look for new hardware from the root of the
// device tree and waits until that scan is done, so the unit's new device is installed without
// the new-hardware wizard. Exit code 0, or the configuration manager's error.
#include <windows.h>
#include <cfgmgr32.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  DEVINST root = 0;
  CONFIGRET result = CM_Locate_DevNodeW(&root, nullptr, CM_LOCATE_DEVNODE_NORMAL);
  if (result == CR_SUCCESS) result = CM_Reenumerate_DevNode(root, CM_REENUMERATE_SYNCHRONOUS);
  return static_cast<int>(result);
}
