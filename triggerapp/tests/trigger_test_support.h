// A rig for the unit's tests: a hand-moved clock, the emulated radio, one unit, and a driver that
// plays the page's part of the calling order up to a chosen state.
#pragma once

#include "emulated/emulated_trigger.h"
#include "trigger_unit.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace trigger::test {

struct Sample {
  double time;
  int acc[3];
  int gyro[3];
};

class Driver : public TriggerUnitOwner, public SampleSink {
 public:
  // The last state the driver answers by calling the next step (7: RequestVersion is not called).
  int answerUpTo = kReady;
  std::string remembered;
  std::filesystem::path folder;

  void Attach(CVelkoraTriggerUnit& unit);
  std::vector<int> States();
  // States without the text raises (9).
  std::vector<int> StepStates();
  // The text received last before each Ready raise.
  std::vector<std::string> TextsBeforeReady();
  std::vector<Sample> Samples();

  SampleSink* GetSampleSink() override { return this; }
  std::string LocalFolder() override { return folder.u8string(); }
  std::string RememberedUnitAddress() override;
  void RememberUnitAddress(const std::string& address) override;
  void SendSample(double time, int accX, int accY, int accZ, int gyroX, int gyroY, int gyroZ) override;

 private:
  void OnStatus(CVelkoraTriggerUnit& unit, CVelkoraTriggerEvent& event);
  std::mutex mutex_;
  std::vector<int> states_;
  std::vector<std::string> beforeReady_;
  std::string lastText_;
  std::vector<Sample> samples_;
};

struct Rig {
  ManualClock clock;
  CEmulatedTriggerRadio radio{clock};
  CVelkoraTriggerUnit unit{radio, clock};
  Driver driver;
  static constexpr const char* kAddress = "c0:ff:ee:00:00:01";
  static constexpr const char* kOtherAddress = "c0:ff:ee:00:00:02";

  Rig() { driver.Attach(unit); }
  ~Rig() { unit.Close(); }
  // Adds a unit with the hooks, starts the search and lets everything settle.
  int Start(const CEmulatedTriggerRadio::Hooks& hooks = {}, const char* address = kAddress);
  void Settle() { radio.WaitIdle(); }
  // Moves the clock a step at a time, letting the radio answer between steps.
  void Advance(uint32_t ms, uint32_t step = 1);
};

}  // namespace trigger::test
