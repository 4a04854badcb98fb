// The sounds of an installed system, found as VK2 finds them: VK2's engine binding, with the
// install folder given, loads that folder's VKGraph.dll and plays each sound of VK2's table of the
// sounds it plays by name (foundation/played_sounds.h), and the spoken numbers, as a sequence of
// one (the engine's answer for the first part of a sequence is its answer for the file), in the
// voice set given or none. First a line with the number of sounds; then one line a sound: the
// engine's answer, "name" or "path" (played by name, or by its path in the install folder), the
// folder the binding looked in (relative to the install folder), the name as the table has it.
// Run by the install test (install/setup/run_installed_test.py).
//   installed_sounds.exe <install folder> <voice set, or "-" for none>
// Exit status 0 when the library was loaded (the answers are the caller's to judge), 2 otherwise.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/app_data.h"
#include "foundation/played_sounds.h"
#include "foundation/win/app_platform_win.h"
#include "simulator/vkgraph_func.h"
#include "simulator/win/system_simulator_platform.h"

namespace {

struct Entry {
  CString name;    // as the table has it
  CString played;  // what the binding is given: the name, or the path in the install folder
  bool byName;
};

std::vector<Entry> PlayedSounds(const CString& folder) {
  std::vector<Entry> entries;
  for (const sounds::PlayedSound& s : sounds::kPlayed) {
    const bool byName = s.place == sounds::Place::kByName;
    entries.push_back({s.name, byName ? CString(s.name) : folder + s.name, byName});
  }
  for (int n = 0; n <= sounds::kHighestSpokenNumber; ++n) {
    CString name;
    name.Format(L"%d.wav", n);
    entries.push_back({name, name, true});
  }
  return entries;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 3) {
    std::fprintf(stderr, "usage: installed_sounds <install folder> <voice set|->\n");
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
  const std::vector<Entry> entries = PlayedSounds(folder);
  std::printf("%u sounds\n", static_cast<unsigned>(entries.size()));
  for (const Entry& e : entries) {
    const CString looked = e.byName ? binding.ResolveSoundPath(e.name) : e.played.Left(e.played.ReverseFind(L'\\') + 1);
    const std::uint16_t answer = binding.PlaySoundSequence({e.played});
    std::printf("%u\t%s\t%ls\t%ls\n", static_cast<unsigned>(answer), e.byName ? "name" : "path",
                looked.Mid(folder.GetLength()).GetString(), e.name.GetString());
  }
  std::fflush(stdout);
  return 0;
}
