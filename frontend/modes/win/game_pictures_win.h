// The target modes' Win32 edge: game target pictures with GDI+, the flight reader's warnings in
// message boxes (through platform/ui_seam.h), and what VK2 sets up at start for every layout it
// loads to hold the real game objects.
#pragma once
#include <memory>

#include "foundation/controls/win/gdiplus_session.h"
#include "modes/game_context.h"
#include "modes/game_items.h"

class CAppData;

class GdiplusGamePicture : public GamePicture {
 public:
  explicit GdiplusGamePicture(std::unique_ptr<Gdiplus::Bitmap> bitmap) : m_bitmap(std::move(bitmap)) {}
  int Width() const override;
  int Height() const override;
  std::unique_ptr<GamePicture> HighlightCopy() const override;
  std::unique_ptr<GamePicture> TurnedCopy(int width, int height, double degrees) const override;
  // Null for a picture that could not be loaded.
  Gdiplus::Bitmap* Bitmap() const { return m_bitmap.get(); }

 private:
  std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
};

class GdiplusGamePictures : public GamePictures {
 public:
  std::unique_ptr<GamePicture> Load(const CString& path) override;
};

// Warnings in a box over the active window.
class BoxFlightReporter : public GameFlightReporter {
 public:
  void Warn(const CString& text) override;
};

// Everything the program's layouts need to hold game targets; set as the layouts' default
// factory while it lives.
class WinGameModes {
 public:
  explicit WinGameModes(const CAppData& app);
  ~WinGameModes();
  WinGameModes(const WinGameModes&) = delete;
  WinGameModes& operator=(const WinGameModes&) = delete;

  const GameModeContext& Context() const { return m_context; }

 private:
  BoxFlightReporter m_reporter;
  GdiplusGamePictures m_pictures;
  GameModeContext m_context;
  GameModeItems m_items;
};
