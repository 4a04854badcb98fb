// A message file written from text and loaded through the library, for the table tests.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"
#include "textor/textor_library.h"

namespace textor::testing {

struct LoadedFile {
  explicit LoadedFile(const std::string& content, const std::string& section = "A", const std::string& name = "load")
      : dir(name), path(dir.Write("test.cmf", content)) {
    handle = library.LoadMessageSection(path.c_str(), section.c_str(), kShowLoadErrors);
  }
  // Message n as a client gets it (tilde substitution, no items).
  std::string Text(std::uint16_t n, std::size_t size = 2048) {
    std::string buffer(size, '\x7F');
    int length = library.GetMessageText(handle, n, &buffer[0], size);
    return buffer.substr(0, static_cast<std::size_t>(length));
  }
  int Length(std::uint16_t n) { return library.GetTextMessageLength(handle, n); }

  FakePlatform platform;
  TempDir dir;
  std::string path;
  TextorLibrary library{platform};
  std::uint16_t handle = 0;
};

}  // namespace textor::testing
