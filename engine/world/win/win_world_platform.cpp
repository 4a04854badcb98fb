/*
 * Supplies the scene language with files, time, error boxes and font facts through Win32 calls. A
 * file goes in one read into the caller's vector, and failures come back as FileRead codes. The
 * font query hands a small record to a GDI enumeration callback, then copies out what it gathered.
 * The class keeps no state between calls.
 */
#include "win_world_platform.h"

#include <windows.h>
#include <mmsystem.h>

#include <new>

#include "platform/ui_seam.h"

namespace vk::engine {

FileRead WinWorldPlatform::ReadWholeFile(const std::string& name, size_t limit, std::vector<uint8_t>* bytes) {
  // Others may read the file meanwhile but not write it.
  HANDLE file =
      CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FileRead::kCantOpen;
  FileRead result = FileRead::kOk;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) {
    result = FileRead::kCantRead;
  } else if (static_cast<unsigned long long>(size.QuadPart) > limit) {
    result = FileRead::kTooLarge;
  } else {
    try {
      bytes->resize(static_cast<size_t>(size.QuadPart));
      DWORD read = 0;
      // An empty file skips the read and stays kOk. A short read fails: 60 bytes of 100 gives
      // kCantRead, with the vector still 100 long.
      if (!bytes->empty() &&
          (!ReadFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr) || read != bytes->size()))
        result = FileRead::kCantRead;
    } catch (const std::bad_alloc&) {
      // Caught here so that the handle is still closed below.
      result = FileRead::kTooLarge;
    }
  }
  CloseHandle(file);
  return result;
}

uint32_t WinWorldPlatform::Milliseconds() { return timeGetTime(); }

void WinWorldPlatform::ShowWorldError(void* owner, const std::string& text) {
  vk::ui::ShowMessageBoxA(static_cast<HWND>(owner), text.c_str(), "VKGRAPH WDF Error", MB_OK | MB_ICONERROR);
}

namespace {

struct CharSetsFound {
  bool ansi = false, symbol = false;
};

int CALLBACK FontEnumProc(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM found) {
  auto* sets = reinterpret_cast<CharSetsFound*>(found);
  if (type & TRUETYPE_FONTTYPE) {
    if (font->lfCharSet == ANSI_CHARSET) sets->ansi = true;
    if (font->lfCharSet == SYMBOL_CHARSET) sets->symbol = true;
  }
  // Nonzero continues the enumeration; stopping early could miss the other character set.
  return 1;
}

}  // namespace

FontCharSets WinWorldPlatform::FontCharacterSets(const std::string& face) {
  LOGFONTA font{};
  font.lfCharSet = DEFAULT_CHARSET;
  // Cuts longer names to 31 characters plus the terminator.
  lstrcpynA(font.lfFaceName, face.c_str(), LF_FACESIZE);
  CharSetsFound found;
  HDC screen = GetDC(nullptr);
  // Without a screen context both flags stay false.
  if (screen != nullptr) {
    EnumFontFamiliesExA(screen, &font, FontEnumProc, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
  }
  FontCharSets sets;
  sets.ansi = found.ansi;
  sets.symbol = found.symbol;
  return sets;
}

}  // namespace vk::engine
