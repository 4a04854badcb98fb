// Test side of the core's platform: records boxes, resolves paths on the real file system,
// optionally treats a byte range as double-byte lead bytes, and holds a details-key setting.
#pragma once
#include <string>
#include <vector>

#include "textor/platform.h"

namespace textor::testing {

struct Box {
  std::string text;
  std::string caption;
  unsigned style;
};

class FakePlatform : public Platform {
 public:
  int ShowBox(void* owner, const std::string& text, const std::string& caption, unsigned style) override {
    boxes.push_back({text, caption, style});
    return 1;
  }
  bool IsLeadByte(unsigned char c) const override { return c >= leadFirst && c <= leadLast; }
  bool FullPath(const std::string& path, bool mustExist, std::string* full, int* error) const override;
  std::size_t ReadableLength(const char* text, std::size_t max) const override;
  bool CanRead(const void* p, std::size_t n) const override { return p != nullptr; }
  std::string DetailsKeySetting() const override { return keySetting; }

  std::vector<Box> boxes;
  // Shift-JIS-like lead bytes when set (for example 0x81..0x9F); none by default.
  unsigned leadFirst = 0x100, leadLast = 0;
  std::string keySetting;
};

// A folder of its own for one test, removed at the end.
class TempDir {
 public:
  explicit TempDir(const std::string& name);
  ~TempDir();
  // Writes the bytes to a file in the folder; returns its path.
  std::string Write(const std::string& file, const std::string& bytes) const;
  std::string Path(const std::string& file) const;

 private:
  std::string dir_;
};

// A fixture file beside the tests.
std::string Fixture(const std::string& name);

}  // namespace textor::testing
