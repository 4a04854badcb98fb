// VKRestoreV3: the automatic backups from the registry, the introduction dialog with their list,
// and the restore.
#include <windows.h>

#include <string>
#include <vector>

#include "tools/backups.h"
#include "tools/operations.h"
#include "tools/win/tool_skeleton.h"
#include "tools/win/tools_main.h"

namespace vk::tools::win {

namespace {

constexpr const char* kBackupsKey = "Software\\Velkora Corporation\\VKGraph\\V3Backups";

class RegistryBackups : public BackupRegistry {
 public:
  bool ReadValues(std::vector<BackupValue>* values) override {
    HKEY key = nullptr;
    // Creating rather than opening the key makes a missing one count as an empty list instead of a
    // failure.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kBackupsKey, 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      return false;
    DWORD count = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                         nullptr) != ERROR_SUCCESS)
      count = 0;
    for (DWORD i = 0; i < count; ++i) {
      // Room for more than a usable name or path holds, so an overlong one is read and found
      // unusable rather than ending the list.
      char name[64] = {};
      // One byte more than the call below is told of: with the array zeroed, the text stays
      // terminated even when the stored value has no final null.
      char data[MAX_PATH + 2] = {};
      DWORD nameSize = sizeof name, dataSize = sizeof data - 1, type = 0;
      const LONG r = RegEnumValueA(key, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize);
      if (r == ERROR_MORE_DATA) {
        values->push_back({std::string(), false, std::string()});
        continue;
      }
      if (r != ERROR_SUCCESS) break;
      // dataSize counts the terminating null, so a path of up to 259 characters passes; other
      // types and longer data are marked as no string and get an empty path.
      const bool isString = type == REG_SZ && dataSize <= MAX_PATH;
      values->push_back({std::string(name, nameSize), isString, isString ? std::string(data) : std::string()});
    }
    RegCloseKey(key);
    return true;
  }
};

bool FileOpens(const std::string& path) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  CloseHandle(f);
  return true;
}

std::vector<BackupEntry>& Backups() {
  static std::vector<BackupEntry> backups;
  return backups;
}
// Index into Backups() of the line chosen; RestoreChosen takes no argument, so RestoreIntroDlgProc
// sets it before it hands the command on.
size_t g_chosen = 0;

void RestoreChosen() { RestoreSimulatorToV3(Session(), Backups()[g_chosen].path, Process().folder); }

INT_PTR CALLBACK RestoreIntroDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    InitialiseIntroduction(dialog);
    HWND list = GetDlgItem(dialog, kBackupList);
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), FALSE);
    // The lines go in in the order of Backups(), and the selected line number later serves as the
    // index, so the list box must not sort.
    for (const BackupEntry& b : Backups())
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(BackupLine(b.name).c_str()));
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const bool doubleClick = LOWORD(wParam) == kBackupList && HIWORD(wParam) == LBN_DBLCLK;
  if (LOWORD(wParam) == IDOK || doubleClick) {
    const LRESULT line = SendDlgItemMessageW(dialog, kBackupList, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL gives LB_ERR, which is -1, with nothing selected; the press is then ignored and
    // the dialog stays open.
    if (line < 0 || static_cast<size_t>(line) >= Backups().size()) return TRUE;
    g_chosen = static_cast<size_t>(line);
    // A double click is passed on as IDOK, so it does the same as the button.
    return IntroductionDialog(dialog, WM_COMMAND, IDOK, lParam, &RestoreChosen);
  }
  return IntroductionDialog(dialog, message, wParam, lParam, &RestoreChosen);
}

}  // namespace

int RestoreV3Main(HINSTANCE resources) {
  Process().tool = &kRestoreV3;
  Process().resources = resources;
  std::vector<BackupValue> values;
  RegistryBackups registry;
  if (!registry.ReadValues(&values)) values.clear();
  Backups() = UsableBackups(values, &FileOpens);
  // Covers an unreadable key too, as its values were cleared above; the tool ends here before
  // RunToolMain and its introduction.
  if (Backups().empty()) {
    ShowToolError(MB_ICONERROR, "No backup of a version 3 Velkora simulator has been saved");
    return 0;
  }
  const int result = RunToolMain(kRestoreV3, resources, &RestoreIntroDlgProc);
  Backups().clear();
  return result;
}

}  // namespace vk::tools::win
