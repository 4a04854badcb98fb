// Test doubles shared by the install tests: a medium without files and a started program that
// does nothing.
#pragma once

#include <string>
#include <vector>

#include "install_command.h"

namespace q7::testing {

class NoFiles : public IInstallFiles {
 public:
  std::string TemporaryFolder() override { return "C:\\Temp\\"; }
  std::string CurrentFolder() override { return "D:\\medium"; }
  void SetCurrentFolder(const std::string&) override {}
  void CreateFolder(const std::string&) override {}
  std::vector<Entry> List(const std::string&) override { return {}; }
  void CopyOneFile(const std::string&, const std::string&) override {}
  void DeleteOneFile(const std::string&) override {}
  bool RegisterInf(const std::string&, const std::string&) override { return true; }
};

class Program : public IStartedProgram {};

}  // namespace q7::testing
