/*
 * Runs the install and the removal of the class filter against a fake system held in memory. The
 * fake keeps the filter list between calls, so a removal sees what an earlier install wrote, and
 * it logs the version query and the changing steps in order. Tests inject an error code into one
 * step and then check the negated code, the log and the list that is left. The restart flag
 * belongs to the caller and is passed from call to call.
 */
#include "filter_install.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeb {
namespace {

constexpr char kPorts[] = "{4D36E978-E325-11CE-BFC1-08002BE10318}";
using Names = std::vector<std::string>;

// Reads of the filter list, the file version and the Windows version are not logged, so an empty
// log means that nothing was queried or changed, not that nothing was read.
class FakeFilterSystem : public IFilterSystem {
 public:
  uint32_t running = 0, file = 0x01000000;
  // The starting list has a foreign filter, which must survive, and zebpt, which both install and
  // removal take out.
  Names filters{"serenum", "zebpt"};
  bool restartAsks = false, windows2000 = false;
  uint32_t serviceError = 0, readError = 0, writeError = 0, restartError = 0;
  std::vector<std::string> log;

  uint32_t RunningVersion() override {
    log.push_back("query");
    return running;
  }
  std::string DriverFile(const std::string& name) override {
    return "C:\\windows\\system32\\drivers\\" + name + ".sys";
  }
  uint32_t FileVersion(const std::string&) override { return file; }
  uint32_t InstallDriverService(const std::string& name, const std::string& display, const std::string& path) override {
    log.push_back("service " + name + " " + display + " " + path);
    return serviceError;
  }
  uint32_t DeleteDriverService(const std::string& name) override {
    log.push_back("delete " + name);
    return 0;
  }
  bool IsWindows2000() override { return windows2000; }
  uint32_t ReadFilters(const std::string& value, Names* names) override {
    if (readError) return readError;
    *names = filters;
    return 0;
  }
  uint32_t WriteFilters(const std::string& value, const Names& names) override {
    // Logged before the error is returned, so a failed write still counts as a step while the list
    // stays unchanged.
    log.push_back("write " + value);
    if (writeError) return writeError;
    filters = names;
    return 0;
  }
  uint32_t RestartClass(bool* restartNeeded) override {
    log.push_back("restart");
    // Only ever sets the flag and never clears it, so a flag raised by an earlier call stays
    // visible to the caller.
    if (restartAsks) *restartNeeded = true;
    return restartError;
  }
};

TEST(FilterInstall, InstallThenRemove) {
  FakeFilterSystem system;
  bool flag = false;
  EXPECT_EQ(InstallClassFilter(system, &flag, "VAVUD", "Velkora port filter", kPorts, "UpperFilters"), 0);
  EXPECT_EQ(system.filters, (Names{"VAVUD", "serenum"}));
  EXPECT_EQ(system.log, (std::vector<std::string>{
                            "query", "service VAVUD Velkora port filter C:\\windows\\system32\\drivers\\VAVUD.sys",
                            "write UpperFilters", "restart"}));
  // Cleared so that the next comparison covers the removal alone; the filter list is kept on
  // purpose.
  system.log.clear();
  EXPECT_EQ(RemoveClassFilter(system, &flag, "VAVUD", kPorts, "UpperFilters"), 0);
  EXPECT_EQ(system.filters, (Names{"serenum"}));
  // No delete appears here because the fake does not report Windows 2000.
  EXPECT_EQ(system.log, (std::vector<std::string>{"write UpperFilters", "restart"}));
}

TEST(FilterInstall, TheVersionDecidesAndOnlyTheFilterIsAsked) {
  struct Case {
    const char* driver;
    uint32_t running, file;
    // The second flag tells whether the running version is queried at all. That happens only when
    // the driver name is VAVUD in any case, so OTHER installs although its versions are equal.
    bool installs, asks;
  } cases[] = {
      {"VAVUD", 0x01020304, 0x01020304, false, true},  // equal: nothing changes
      {"vavud", 0x01020305, 0x01020304, false, true}, {"VAVUD", 0x01020303, 0x01020304, true, true},
      {"VAVUD", 0x01020304, 0, true, true},  // a file without a version always installs
      {"VAVUD", 0, 0x01020304, true, true},  // the filter is not running
      {"OTHER", 0x01020304, 0x01020304, true, false},
  };
  for (const Case& c : cases) {
    FakeFilterSystem system;
    system.running = c.running;
    system.file = c.file;
    bool flag = false;
    EXPECT_EQ(InstallClassFilter(system, &flag, c.driver, "d", kPorts, "UpperFilters"), 0) << c.driver;
    // The OTHER row also ends with VAVUD in front: the name written to the list does not come from
    // the driver argument. When the driver is up to date the list keeps its starting value, zebpt
    // included.
    EXPECT_EQ(system.filters == (Names{"VAVUD", "serenum"}), c.installs) << c.driver << " " << c.running;
    EXPECT_EQ(!system.log.empty() && system.log[0] == "query", c.asks) << c.driver;
  }
}

TEST(FilterInstall, AWrongClassChangesNothing) {
  FakeFilterSystem system;
  bool flag = false;
  EXPECT_EQ(InstallClassFilter(system, &flag, "VAVUD", "d", "{4D36E96D-E325-11CE-BFC1-08002BE10318}", "UpperFilters"),
            -87);
  EXPECT_EQ(RemoveClassFilter(system, &flag, "VAVUD", "", "UpperFilters"), -87);
  // The class is checked before the first logged step, so even the version query must be missing.
  EXPECT_TRUE(system.log.empty());
  EXPECT_EQ(system.filters, (Names{"serenum", "zebpt"}));
  // The class id is compared without regard to case.
  EXPECT_EQ(RemoveClassFilter(system, &flag, "VAVUD", "{4d36e978-e325-11ce-bfc1-08002be10318}", "UpperFilters"), 0);
}

TEST(FilterInstall, RestartFlagAndFailures) {
  {
    FakeFilterSystem system;
    system.restartAsks = true;
    bool flag = false;
    // A success turns into 1 when the flag is set; errors come back negated, so the two cannot be
    // confused.
    EXPECT_EQ(InstallClassFilter(system, &flag, "VAVUD", "d", kPorts, "UpperFilters"), 1);
    EXPECT_TRUE(flag);
    // The flag stays set for the rest of the library's life.
    system.restartAsks = false;
    // The fake no longer asks for a restart, yet the result is still 1, because it follows the
    // caller's flag and not just this call.
    EXPECT_EQ(RemoveClassFilter(system, &flag, "VAVUD", kPorts, "UpperFilters"), 1);
  }
  {
    // A failing step leaves the steps before it in place.
    FakeFilterSystem system;
    system.writeError = 5;
    bool flag = false;
    EXPECT_EQ(InstallClassFilter(system, &flag, "VAVUD", "d", kPorts, "UpperFilters"), -5);
    EXPECT_EQ(system.log.size(), 3u);  // query, service, write; no restart
  }
  {
    FakeFilterSystem system;
    system.serviceError = 1073;
    bool flag = false;
    EXPECT_EQ(InstallClassFilter(system, &flag, "VAVUD", "d", kPorts, "UpperFilters"), -1073);
    // The service is installed before the list is written, so its failure must leave the list
    // alone. The other order could name a filter in the list that has no service.
    EXPECT_EQ(system.filters, (Names{"serenum", "zebpt"}));
  }
  {
    FakeFilterSystem system;
    system.readError = 234;  // more than the 512 bytes the list is read in
    bool flag = false;
    EXPECT_EQ(RemoveClassFilter(system, &flag, "VAVUD", kPorts, "UpperFilters"), -234);
    // A list that could not be read must not be written back, or the foreign filters in it would
    // be lost.
    EXPECT_EQ(system.filters, (Names{"serenum", "zebpt"}));
  }
  {
    FakeFilterSystem system;
    system.windows2000 = true;
    bool flag = false;
    EXPECT_EQ(RemoveClassFilter(system, &flag, "VAVUD", kPorts, "UpperFilters"), 0);
    // On Windows 2000 the removal also deletes the driver service, as its last logged step, after
    // the list no longer names the filter.
    EXPECT_EQ(system.log.back(), "delete VAVUD");
  }
}

}  // namespace
}  // namespace zeb
