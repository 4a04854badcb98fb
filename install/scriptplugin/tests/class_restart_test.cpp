/*
 * Checks the restart of ports devices against a fake device list, without touching real hardware.
 * A test fills the list, calls the restart of the class or of one port, and compares the returned
 * code with the log of changes. The log keeps the calls in order, so comparing it whole proves
 * both which devices were changed and in what sequence.
 */
#include "class_restart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeb {
namespace {

// Ports devices whose changes are recorded; a device may ask for a restart or fail a change.
class FakePorts : public IPortsDevices {
 public:
  struct Device {
    std::string port;
    bool asksRestart = false;
    uint32_t failsWith = 0;
  };
  std::vector<Device> devices;
  std::vector<std::string> log;
  // Counted because the log holds only changes; a class restart is expected to enumerate exactly
  // twice.
  int enumerations = 0;
  uint32_t enumerateError = 0;

  uint32_t Enumerate() override {
    ++enumerations;
    return enumerateError;
  }
  size_t Count() const override { return devices.size(); }
  std::string PortName(size_t index) override { return devices[index].port; }
  uint32_t Change(size_t index, DeviceChange change, bool* restart) override {
    const char* what = change == DeviceChange::kDisable  ? "disable "
                       : change == DeviceChange::kEnable ? "enable "
                                                         : "changed ";
    log.push_back(what + devices[index].port);
    // The change is logged before it fails, so a refused device still shows up in the log. The
    // restart flag is left as it was on this path.
    if (devices[index].failsWith) return devices[index].failsWith;
    *restart = devices[index].asksRestart;
    return 0;
  }
};

using Log = std::vector<std::string>;

TEST(ClassRestart, DisablesAllThenEnablesAllFromAFreshEnumeration) {
  FakePorts ports;
  ports.devices = {{"COM1"}, {"COM3"}, {"LPT1"}};
  bool restart = false;
  EXPECT_EQ(RestartPortsClass(ports, &restart), 0u);
  EXPECT_EQ(ports.log,
            (Log{"disable COM1", "disable COM3", "disable LPT1", "enable COM1", "enable COM3", "enable LPT1"}));
  EXPECT_EQ(ports.enumerations, 2);
  EXPECT_FALSE(restart);
}

TEST(ClassRestart, FlagsAndFailures) {
  struct Case {
    const char* what;
    std::vector<FakePorts::Device> devices;
    // Null restarts the whole class with disable and enable; a name sends a single change to the
    // matching devices instead.
    const char* port;
    // 0 is done and 1 is restart needed; other values are the error itself. An error that happens
    // to be 1 would collide with the flag, so it comes out as 31.
    uint32_t exitCode;
    Log log;
  } cases[] = {
      {"nothing asks",
       {{"COM1"}, {"COM2"}},
       nullptr,
       0,
       {"disable COM1", "disable COM2", "enable COM1", "enable COM2"}},
      {"one asks for a restart",
       {{"COM1"}, {"COM2", true}},
       nullptr,
       1,
       {"disable COM1", "disable COM2", "enable COM1", "enable COM2"}},
      {"the first failing change stops the restart", {{"COM1", false, 5}, {"COM2"}}, nullptr, 5, {"disable COM1"}},
      {"error 1 must not read as restart needed", {{"COM1", false, 1}}, nullptr, 31, {"disable COM1"}},
      {"an empty port name is no port", {{"COM1"}}, "", 0, {"disable COM1", "enable COM1"}},
      {"one port by name, any case", {{"COM1"}, {"COM7", true}, {"com7"}}, "Com7", 1, {"changed COM7", "changed com7"}},
      {"a port that is not there", {{"COM1"}}, "COM9", 0, {}},
      {"no devices at all", {}, nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    FakePorts ports;
    ports.devices = c.devices;
    EXPECT_EQ(RestartProgramExitCode(ports, c.port), c.exitCode) << c.what;
    EXPECT_EQ(ports.log, c.log) << c.what;
  }
}

TEST(ClassRestart, AnEnumerationThatFailsGivesItsError) {
  FakePorts ports;
  ports.devices = {{"COM1"}};
  ports.enumerateError = 13;
  bool restart = false;
  EXPECT_EQ(RestartPortsClass(ports, &restart), 13u);
  EXPECT_EQ(RestartPort(ports, "COM1", &restart), 13u);
  // The error must come back before a device is touched, from both entry points.
  EXPECT_TRUE(ports.log.empty());
}

}  // namespace
}  // namespace zeb
