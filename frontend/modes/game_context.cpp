#include "modes/game_context.h"

#include "foundation/app_data.h"
#include "foundation/file_system.h"

void RaiseHighlightPixels(std::uint8_t* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* p = pixels + 4 * i;
    for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(p[c] > 155 ? 255 : p[c] + 100);
  }
}

bool IsSafeGameName(const CString& name) {
  if (name.IsEmpty()) return false;
  for (int i = 0; i < name.GetLength(); ++i) {
    const wchar_t c = name[i];
    if (c < 32 || c == 127 || c == L'\\' || c == L'/' || c == L':') return false;
  }
  // A device name opens the device, wherever the folder: "COM1" would open a port on the window
  // thread when the target is shown.
  return name.Find(L"..") < 0 && !IsDeviceFileName(name);
}

CString GameModeContext::InstallFilePath(const wchar_t* name) const { return m_app.InstallFilePath(name); }
CString GameModeContext::DataFilePath(const wchar_t* name) const { return m_app.DataFilePath(name); }
FileSystem& GameModeContext::Files() const { return m_app.Platform().Files(); }
