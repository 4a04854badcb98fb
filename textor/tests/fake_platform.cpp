/*
 * Gives the tests a platform that works on the real file system, a temporary folder for each test
 * to write its files in, and the paths of stored fixtures.
 */
#include "fake_platform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <unistd.h>
#else
#include <process.h>
#endif

namespace textor::testing {

bool FakePlatform::FullPath(const std::string& path, bool mustExist, std::string* full, int* error) const {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  *full = ec ? std::string() : absolute.lexically_normal().string();
  // By this point *full is already set, so a caller gets the resolved path even when the file is
  // missing and false is returned.
  if (mustExist && !std::filesystem::is_regular_file(path, ec)) {
    *error = ENOENT;
    return false;
  }
  return true;
}

std::size_t FakePlatform::ReadableLength(const char* text, std::size_t max) const {
  std::size_t n = 0;
  while (n < max && text[n]) ++n;
  return n;
}

TempDir::TempDir(const std::string& name) {
#ifdef _WIN32
  int pid = _getpid();
#else
  int pid = static_cast<int>(getpid());
#endif
  // The process id keeps test programs running at the same time out of each other's folders, and
  // the removal below clears what an earlier process with the same id left behind.
  dir_ = (std::filesystem::temp_directory_path() / ("textor-" + name + "-" + std::to_string(pid))).string();
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

TempDir::~TempDir() {
  // The overload with an error code does not throw when the folder cannot be removed, which
  // matters in a destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string TempDir::Path(const std::string& file) const { return (std::filesystem::path(dir_) / file).string(); }

std::string TempDir::Write(const std::string& file, const std::string& bytes) const {
  std::string path = Path(file);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string Fixture(const std::string& name) {
  return (std::filesystem::path(VK_TEST_SOURCE_DIR) / "tests" / "fixtures" / name).string();
}

}  // namespace textor::testing
