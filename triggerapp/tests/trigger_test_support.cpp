/*
 * Plays the owner of a trigger unit in tests: it records each status raise and answers those of
 * the connecting steps with the call that leads to the next one. A found unit thus runs by itself
 * from opening to the version request, as far as answerUpTo allows. Raises, texts and samples are
 * kept under one mutex, and the getters return copies. The rig starts this chain and moves the
 * clock, waiting for the radio to settle after each step.
 */
#include "trigger_test_support.h"

#include <algorithm>

namespace trigger::test {

void Driver::Attach(CVelkoraTriggerUnit& unit) {
  unit.SetStatusHandler([this](CVelkoraTriggerUnit& u, CVelkoraTriggerEvent& e) { OnStatus(u, e); });
}

void Driver::OnStatus(CVelkoraTriggerUnit& unit, CVelkoraTriggerEvent& event) {
  const int state = event.State();
  {
    // Held only while recording. The calls below can lead back into the driver, which takes the
    // same mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    states_.push_back(state);
    if (state == kTextReceived) lastText_ = event.Text();
    if (state == kReady) beforeReady_.push_back(lastText_);
  }
  // States are compared by number; those above the limit are recorded but not answered.
  if (state > answerUpTo) return;
  switch (state) {
    case kFound:
      if (event.IsOtherUnit()) return;
      unit.StopSearch();
      unit.Connect();
      break;
    case kDeviceOpened:
      unit.FindServices();
      break;
    case kServiceFound:
      unit.FindCharacteristics();
      break;
    case kCharacteristicsFound:
      unit.Subscribe();
      break;
    case kSubscribed:
      if (answerUpTo > kSubscribed) unit.RequestVersion();
      break;
    default:
      break;
  }
}

std::vector<int> Driver::States() {
  std::lock_guard<std::mutex> lock(mutex_);
  return states_;
}

std::vector<int> Driver::StepStates() {
  std::vector<int> steps;
  // States takes the lock itself, so it must not be held here.
  for (int state : States()) {
    if (state != kTextReceived) steps.push_back(state);
  }
  return steps;
}

std::vector<std::string> Driver::TextsBeforeReady() {
  std::lock_guard<std::mutex> lock(mutex_);
  return beforeReady_;
}

std::vector<Sample> Driver::Samples() {
  std::lock_guard<std::mutex> lock(mutex_);
  return samples_;
}

std::string Driver::RememberedUnitAddress() {
  std::lock_guard<std::mutex> lock(mutex_);
  return remembered;
}

void Driver::RememberUnitAddress(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  remembered = address;
}

void Driver::SendSample(double time, int accX, int accY, int accZ, int gyroX, int gyroY, int gyroZ) {
  std::lock_guard<std::mutex> lock(mutex_);
  samples_.push_back(Sample{time, {accX, accY, accZ}, {gyroX, gyroY, gyroZ}});
}

int Rig::Start(const CEmulatedTriggerRadio::Hooks& hooks, const char* address) {
  const int index = radio.AddUnit(address);
  // Set before the search starts, so that the hooks already apply when the unit is found.
  radio.SetHooks(index, hooks);
  unit.StartSearch(&driver);
  Settle();
  return index;
}

void Rig::Advance(uint32_t ms, uint32_t step) {
  for (uint32_t done = 0; done < ms; done += step) {
    // The last step is cut to what is left: 250 ms in steps of 100 moves 100, 100 and 50. The step
    // must be above zero, or the loop would not end.
    clock.Advance(std::min(step, ms - done));
    Settle();
  }
}

}  // namespace trigger::test
