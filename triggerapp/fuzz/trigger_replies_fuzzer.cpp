// What the trigger unit notifies: every text goes through the reply parser as the link gives it,
// with the queue taken after each accepted reply. Notifications are cut at 0xff bytes (which UTF-8
// text never holds). The parser must keep its fields within what their widths allow.
#include "fuzz_input.h"
#include "trigger_unit.h"

#include <memory>
#include <string>

namespace {

class NoRadio : public ble::Radio {
 public:
  std::unique_ptr<ble::Scanner> CreateScanner(ble::ScanEvents*) override { return nullptr; }
  void OpenDevice(const std::string&, std::function<void(std::shared_ptr<ble::Device>)> done) override {
    done(nullptr);
  }
};

class Owner : public trigger::TriggerUnitOwner, public trigger::SampleSink {
 public:
  SampleSink* GetSampleSink() override { return this; }
  std::string LocalFolder() override { return "."; }
  std::string RememberedUnitAddress() override { return ""; }
  void RememberUnitAddress(const std::string&) override {}
  void SendSample(double time, int ax, int ay, int az, int gx, int gy, int gz) override {
    VK_FUZZ_CHECK(time >= 0);
    for (int v : {ax, ay, az, gx, gy, gz}) VK_FUZZ_CHECK(v >= -32768 && v <= 32767);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NoRadio radio;
  trigger::ManualClock clock;
  Owner owner;
  trigger::CVelkoraTriggerUnit unit(radio, clock);
  unit.StartSearch(&owner);
  unit.WriteSettings();  // something queued, as after a settings change
  size_t start = 0;
  uint32_t accepted = 0;
  for (size_t i = 0; i <= size; ++i) {
    if (i < size && data[i] != 0xff) continue;
    const std::string text(reinterpret_cast<const char*>(data) + start, i - start);
    start = i + 1;
    if (unit.ParseReply(text)) {
      ++accepted;
      unit.SendNextQueued();
    }
  }
  VK_FUZZ_CHECK(unit.ReplyCounter() == accepted);
  VK_FUZZ_CHECK(unit.Cfg0() >= 0 && unit.Cfg0() <= 0xff);
  VK_FUZZ_CHECK(unit.Cfg1() >= 0 && unit.Cfg1() <= 0xff * 10);
  VK_FUZZ_CHECK(unit.Cfg2() >= 0 && unit.Cfg2() <= 0xffff);
  VK_FUZZ_CHECK(unit.Am() >= 0 && unit.Am() <= 0xffff);
  for (int v : {unit.Aw0(), unit.Aw1(), unit.Aw2()}) VK_FUZZ_CHECK(v >= 0 && v <= 0xff);
  for (int v : {unit.AccX(), unit.AccY(), unit.AccZ()}) VK_FUZZ_CHECK(v >= -32768 && v <= 32767);
  clock.Advance(5000);
  return 0;
}
