// What the target modes' objects ask of the program: its folders and files, the pictures of
// game targets, and the warnings of the game flight reader. The window build gives GDI+
// pictures and message boxes (modes/win); tests give fakes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/file_system.h"
#include "platform/core/cstring.h"

class CAppData;

// A loaded picture. A file that cannot be read gives a picture of size 0, which draws nothing.
class GamePicture {
 public:
  virtual ~GamePicture() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // A copy in the picture's own pixel format whose 32-bit pixels are lightened
  // (RaiseHighlightPixels).
  virtual std::unique_ptr<GamePicture> HighlightCopy() const = 0;
  // A new 32-bit ARGB picture of width x height holding this one turned about its centre by
  // degrees and centred in it.
  virtual std::unique_ptr<GamePicture> TurnedCopy(int width, int height, double degrees) const = 0;
};

class GamePictures {
 public:
  virtual ~GamePictures() = default;
  // The PNG file at a full path (a missing file gives a picture of size 0).
  virtual std::unique_ptr<GamePicture> Load(const CString& path) = 0;
};

// The game flight reader's warnings (caption "Game Flight Definition", a warning icon).
class GameFlightReporter {
 public:
  virtual ~GameFlightReporter() = default;
  virtual void Warn(const CString& text) = 0;
};

inline constexpr wchar_t kGameFlightCaption[] = L"Game Flight Definition";

// The highlight of a hit target's picture: blue, green and red of each 32-bit pixel (bytes B, G,
// R, A) raised by 100 and held at 255; alpha stays.
void RaiseHighlightPixels(std::uint8_t* pixels, std::size_t count);

// Layout names become paths below the program's folders, and layouts come from sharing: a name
// holding "\", "/", ":", ".." or a control character, a device's name (IsDeviceFileName) or an
// empty one names no file.
bool IsSafeGameName(const CString& name);

class GameModeContext {
 public:
  GameModeContext(const CAppData& app, GameFlightReporter& reporter, GamePictures& pictures)
      : m_app(app), m_reporter(reporter), m_pictures(pictures) {}

  CString InstallFilePath(const wchar_t* name) const;
  CString DataFilePath(const wchar_t* name) const;
  FileSystem& Files() const;
  GameFlightReporter& Reporter() const { return m_reporter; }
  GamePictures& Pictures() const { return m_pictures; }

 private:
  const CAppData& m_app;
  GameFlightReporter& m_reporter;
  GamePictures& m_pictures;
};
