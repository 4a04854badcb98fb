// The install configuration through the system's profile functions (GetPrivateProfileStringW),
// UTF-8 text on this side.
#pragma once

#include <string>
#include <vector>

#include "common/utf.h"
#include "device_install_info.h"
#include "profile.h"

namespace q7 {

class CWinProfile : public IProfile {
 public:
  explicit CWinProfile(std::string path) : path_(std::move(path)) {}
  bool Exists() const override;
  std::string String(const std::string& section, const std::string& key, const std::string& byDefault,
                     size_t size) const override;
  int Int(const std::string& section, const std::string& key, int byDefault) const override;
  std::vector<std::string> Keys(const std::string& section, size_t size) const override;

 private:
  std::string path_;
};

// The work file "q7inst.ini" through the profile functions.
class CWinWorkFile : public IWorkFile {
 public:
  explicit CWinWorkFile(std::string path) : path_(std::move(path)) {}
  void DeleteDeviceSection() override;
  void WriteDeviceValue(const std::string& key, const std::u16string& value) override;
  std::u16string ReadDeviceValue(const std::string& key, size_t size) override;

 private:
  std::string path_;
};

// The system's wide text from the configuration's UTF-8 and back.
using vk::Utf8;
using vk::Wide;

}  // namespace q7
