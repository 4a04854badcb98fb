// Test side of the target modes: a started configuration on the fake platform, recorded flight
// warnings and pictures that record what was asked of them.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "memory_platform.h"
#include "modes/game_context.h"

namespace vk::testing {

class RecordingReporter : public GameFlightReporter {
 public:
  std::vector<CString> warnings;
  void Warn(const CString& text) override { warnings.push_back(text); }
};

// A picture of a given size with 32-bit pixels; copies remember how they were made.
class FakePicture : public GamePicture {
 public:
  FakePicture(int width, int height)
      : pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4), m_width(width), m_height(height) {}
  int Width() const override { return m_width; }
  int Height() const override { return m_height; }
  std::unique_ptr<GamePicture> HighlightCopy() const override {
    auto copy = std::make_unique<FakePicture>(*this);
    RaiseHighlightPixels(copy->pixels.data(), copy->pixels.size() / 4);
    copy->highlight = true;
    return copy;
  }
  std::unique_ptr<GamePicture> TurnedCopy(int width, int height, double degrees) const override {
    auto copy = std::make_unique<FakePicture>(width, height);
    copy->turnedBy = degrees;
    copy->turnedFrom = this;
    return copy;
  }

  CString path;
  std::vector<std::uint8_t> pixels;
  bool highlight = false;
  double turnedBy = 0;
  const GamePicture* turnedFrom = nullptr;

 private:
  int m_width, m_height;
};

// Pictures by path: a known path gives a picture of its size, any other one of size 0.
class FakePictures : public GamePictures {
 public:
  std::map<std::wstring, std::pair<int, int>> sizes;
  std::vector<CString> loaded;
  std::unique_ptr<GamePicture> Load(const CString& path) override {
    loaded.push_back(path);
    auto it = sizes.find(path.ToStdWString());
    auto picture = it == sizes.end() ? std::make_unique<FakePicture>(0, 0)
                                     : std::make_unique<FakePicture>(it->second.first, it->second.second);
    picture->path = path;
    return picture;
  }
};

struct ModesFixture {
  StartedApp app;
  RecordingReporter reporter;
  FakePictures pictures;
  GameModeContext context{*app.app, reporter, pictures};

  MemoryFileSystem& Files() { return app.platform.files; }
  CString Install(const wchar_t* name) { return app.app->InstallFilePath(name); }
  CString Data(const wchar_t* name) { return app.app->DataFilePath(name); }
  void AddInstallFile(const wchar_t* name, const std::string& text) { Files().AddFile(Install(name), text); }
};

}  // namespace vk::testing
