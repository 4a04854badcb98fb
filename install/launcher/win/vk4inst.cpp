// vk4inst.exe: a windows program that opens no window. Its command line is empty or the path of a
// device information file (ANSI code page); it always exits with 0.
#include <windows.h>

#include <string>
#include <vector>

#include "launcher.h"

namespace {

using InstallQ7ExWFn = void(WINAPI*)(HWND, const wchar_t*, const BYTE*);
using InstallQ7WFn = void(WINAPI*)(HWND, HMODULE, const wchar_t*, int);

// A device information file is a few records; anything beyond this is not one.
constexpr DWORD kMostFileBytes = 4u << 20;

class WinLauncherSystem : public q7::ILauncherSystem {
 public:
  // Frees the library on a path that ends without a FreeInstaller call. After RunLauncher has
  // freed it, library_ is null and this does nothing.
  ~WinLauncherSystem() override { FreeInstaller(); }
  bool LoadInstaller() override {
    library_ = LoadLibraryW(L"q7inst.dll");
    return library_ != nullptr;
  }
  void FreeInstaller() override {
    if (library_) FreeLibrary(library_);
    library_ = nullptr;
  }
  void SetUsbSerialFlag() override {
    HKEY key = nullptr;
    LONG status =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\UsbFlags", 0, KEY_WRITE, &key);
    // Only a missing key is created, through its parent. Another failure, such as denied access,
    // leaves key null, and the method returns without writing.
    if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND) {
      HKEY control = nullptr;
      if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control", 0, KEY_WRITE, &control) ==
          ERROR_SUCCESS) {
        RegCreateKeyExW(control, L"UsbFlags", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        RegCloseKey(control);
      }
    }
    if (!key) return;
    const BYTE one = 1;
    RegSetValueExW(key, L"IgnoreHWSerNum0403D8B2", 0, REG_BINARY, &one, 1);
    RegCloseKey(key);
  }
  bool ReadWholeFile(const std::string& path, std::string* bytes) override {
    // Share mode 0 makes the open fail while the file is open elsewhere; the launcher then runs
    // the plain install.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const DWORD size = GetFileSize(file, nullptr);
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    bool read = size != INVALID_FILE_SIZE && size <= kMostFileBytes;
    if (read) {
      bytes->assign(size, '\0');
      DWORD got = 0;
      // An empty file counts as read, without a ReadFile call; a read that gives fewer bytes than
      // the size fails.
      read = (size == 0 || ReadFile(file, bytes->data(), size, &got, nullptr)) && got == size;
    }
    CloseHandle(file);
    return read;
  }
  bool InstallWithRecords(const std::vector<uint8_t>& records) override {
    // The entry returns nothing, so true means only that it was found and called. It gets a
    // pointer without a length, so the records must carry their own end marker.
    auto entry = reinterpret_cast<InstallQ7ExWFn>(reinterpret_cast<void*>(GetProcAddress(library_, "InstallQ7ExW")));
    if (!entry) return false;
    entry(nullptr, L"velkora", records.data());
    return true;
  }
  bool Install() override {
    auto entry = reinterpret_cast<InstallQ7WFn>(reinterpret_cast<void*>(GetProcAddress(library_, "InstallQ7W")));
    if (!entry) return false;
    entry(nullptr, library_, L"velkora", 1);
    return true;
  }

 private:
  HMODULE library_ = nullptr;
};

}  // namespace

// WinMain's command line leaves out the program name, so the whole text can be taken as the path.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  WinLauncherSystem system;
  return q7::RunLauncher(commandLine ? commandLine : "", system);
}
