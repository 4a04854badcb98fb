/*
 * Runs CDeviceInstallInfo against a work file held in a map, so that what it stores can be
 * compared whole. Bytes go in through ReadRecords, arrive as named values such as Port, and are
 * fetched again by index through ReadDeviceValue. Writing the values out must give the bytes that
 * came in. An index without a name is dropped by Set and reads as empty.
 */
#include "device_install_info.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace q7 {
namespace {

class FakeWorkFile : public IWorkFile {
 public:
  std::map<std::string, std::u16string> device{{"Stale", u"from an earlier install"}};
  int deletions = 0;
  void DeleteDeviceSection() override {
    ++deletions;
    device.clear();
  }
  void WriteDeviceValue(const std::string& key, const std::u16string& value) override { device[key] = value; }
  std::u16string ReadDeviceValue(const std::string& key, size_t size) override {
    auto it = device.find(key);
    // The size counts a terminator, so 1024 gives at most 1023 characters. It must be at least 1,
    // since 0 would wrap round and cut nothing.
    return it == device.end() ? std::u16string() : it->second.substr(0, size - 1);
  }
};

std::vector<uint8_t> Records(const DeviceValues& values) {
  // With a null buffer WriteRecords only returns the size needed, which sizes the vector for the
  // second call.
  std::vector<uint8_t> bytes(WriteRecords(values, nullptr, 0));
  WriteRecords(values, bytes.data(), bytes.size());
  return bytes;
}

TEST(DeviceInstallInfo, RecordsGoToTheWorkFile) {
  FakeWorkFile work;
  CDeviceInstallInfo info(work);
  // The constructor alone deletes the section, so the stale value is gone before any record is
  // read.
  EXPECT_EQ(work.deletions, 1);
  EXPECT_TRUE(work.device.empty());
  const auto bytes = Records({{0, u"USB\\VID_0403&PID_D8B2"}, {2, u"COM3"}, {8, u"install"}});
  bool ended = false;
  EXPECT_EQ(info.ReadRecords(bytes.data(), bytes.size(), &ended), bytes.size());
  EXPECT_TRUE(ended);
  EXPECT_EQ(work.device, (std::map<std::string, std::u16string>{
                             {"HardwareId", u"USB\\VID_0403&PID_D8B2"}, {"Port", u"COM3"}, {"AutoRun", u"install"}}));
  EXPECT_EQ(ReadDeviceValue(work, 2), u"COM3");
  EXPECT_EQ(ReadDeviceValue(work, 1), u"");
  EXPECT_EQ(ReadDeviceValue(work, 9), u"");
  EXPECT_EQ(ReadDeviceValue(work, -1), u"");
  // What was read writes out again.
  std::vector<uint8_t> out(info.WriteRecords(nullptr, 0));
  info.WriteRecords(out.data(), out.size());
  EXPECT_EQ(out, bytes);
}

TEST(DeviceInstallInfo, OnlyTheEndMarkerLeavesTheSectionEmpty) {
  FakeWorkFile work;
  CDeviceInstallInfo info(work);
  const auto bytes = Records({});
  EXPECT_EQ(info.ReadRecords(bytes.data(), bytes.size()), 4u);
  EXPECT_TRUE(work.device.empty());
  info.Set(3, u"enu");
  info.Set(3, u"deu");  // replaces
  info.Set(12, u"ignored");
  EXPECT_EQ(work.device, (std::map<std::string, std::u16string>{{"Language", u"deu"}}));
  EXPECT_EQ(info.Values(), (DeviceValues{{3, u"deu"}}));
  // Values are read within 1024 characters.
  info.Set(0, std::u16string(2000, u'x'));
  EXPECT_EQ(ReadDeviceValue(work, 0).size(), 1023u);
}

}  // namespace
}  // namespace q7
