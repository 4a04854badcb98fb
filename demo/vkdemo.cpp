// Loads the English message file beside the program through Textor32 and prints the start-up
// texts of the root section.
#include <windows.h>

#include <cstdio>
#include <string>

#include "textor/textor32.h"

namespace {

std::string ProgramFolder() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  // Keeps the last backslash, so a relative path can be appended directly. Without one, npos + 1
  // wraps to 0 and the folder is empty.
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

void Show(WORD section, WORD n, const char* item = nullptr) {
  TextorItem items[2] = {{textor::kItemText, 0},
                         {textor::kItemText, static_cast<DWORD>(reinterpret_cast<uintptr_t>(item))}};
  char text[2048];
  GetMessageItemList(section, n, text, sizeof text, items, item ? 2 : 0);
  std::printf("%4u  %s\n\n", n, text);
}

}  // namespace

int main() {
  std::string file = ProgramFolder() + "Messages\\vkeng.cmf";
  // The request points into file's buffer, so file must stay alive and unchanged until the section
  // is loaded.
  SectionLoadRequest request{file.c_str(), "Velkora", TEXTOR_SHOW_LOAD_ERRORS};
  WORD root = LoadMessageSection(&request);
  if (!root) {
    std::printf("Textor32 could not load section \"Velkora\" of %s\n", file.c_str());
    return 1;
  }
  // The high byte is the major number and the low byte the minor: 0x0203 would print as 2.3.
  std::printf("Textor32 interface %d.%d, %s\n\n", GetMessageManagerVersion() >> 8, GetMessageManagerVersion() & 0xFF,
              file.c_str());
  Show(root, 1);
  Show(root, 500);
  Show(root, 501);
  Show(root, 502, "4.0.65.0");
  Show(root, 503, "C:\\ProgramData\\Velkora\\");
  Show(root, 504);
  Show(root, 519);
  // Comes after the last Show, as each of them reads through root.
  FreeMessageSection(root);
  return 0;
}
