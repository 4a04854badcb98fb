// The install configuration through the system's profile functions (GetPrivateProfileStringW),
// UTF-8 text on this side.
#pragma once

#include <string>
#include <vector>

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

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

}  // namespace q7
