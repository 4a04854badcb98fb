// The packages and stored indexes that make_layout_files.py writes, made once per test run in
// the build tree.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace designer_files {

inline std::string Folder() { return VK_DESIGNER_FILES; }

inline std::string Path(const char* name) {
  static const bool made = [] {
    const std::string command = std::string("/usr/bin/python3 ") + VK_DESIGNER_SCRIPT + " " + VK_DESIGNER_FILES;
    return std::system(command.c_str()) == 0;
  }();
  EXPECT_TRUE(made) << "make_layout_files.py failed";
  return Folder() + "/" + name;
}

}  // namespace designer_files
