// The sounds of an installed system, found as VK2 finds them: VK2's engine binding, with the
// install folder given, loads that folder's VKGraph.dll and plays each name as a sequence of one
// (the engine's answer for the first part of a sequence is its answer for the file), in the voice
// set given or none. One line a name: the engine's answer, the folder the binding looked in, the
// name. Run by the install test (install/setup/run_installed_test.py).
//   installed_sounds.exe <install folder> <voice set, or "-" for none> <name>...
// A name with a '\' is a path, played as it is. Exit status 0 when the library was loaded (the
// answers are the caller's to judge), 2 otherwise.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/app_data.h"
#include "foundation/win/app_platform_win.h"
#include "simulator/vkgraph_func.h"
#include "simulator/win/system_simulator_platform.h"

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 3) {
    std::fprintf(stderr, "usage: installed_sounds <install folder> <voice set|-> <name>...\n");
    return 2;
  }
  CString folder = argv[1];
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] != L'\\') folder += L"\\";
  TheAppData.installFolder = folder;
  TheAppData.Voice = std::wstring(argv[2]) == L"-" ? L"" : argv[2];
  CVKGraphFunc binding(TheAppData, SystemSimulatorPlatform::Instance());
  if (binding.Load() != 1) {
    std::printf("VKGraph.dll of %ls did not load\n", folder.GetString());
    return 2;
  }
  for (int i = 3; i < argc; ++i) {
    const CString name = argv[i];
    const CString looked = name.Find(L'\\') >= 0 ? CString() : binding.ResolveSoundPath(name);
    const std::uint16_t answer = binding.PlaySoundSequence({name});
    std::printf("%u\t%ls\t%ls\n", static_cast<unsigned>(answer), looked.Mid(folder.GetLength()).GetString(),
                name.GetString());
  }
  std::fflush(stdout);
  return 0;
}
