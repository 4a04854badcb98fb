// The page's surroundings for tests: a view that records, a dispatcher run by hand on the test's
// clock, a hub link that records what the page sends, and a remembered address in memory.
#pragma once

#include "main_page.h"
#include "trigger_test_support.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace trigger::test {

class RecordingView : public MainPageView {
 public:
  // The latest text goes to texts and the full sequence to history, so a test can still see a text
  // that was overwritten before it looked.
  void SetText(PageControl control, const std::string& text) override {
    texts[control] = text;
    history[control].push_back(text);
  }
  void Show(PageControl control, bool visible) override { shown[control] = visible; }
  // Indexing the map adds a missing entry as false, so a control that was never shown or hidden
  // reads as hidden.
  bool IsShown(PageControl control) override { return shown[control]; }
  void SetChecked(PageControl control, bool checked) override { checked_[control] = checked; }
  bool Checked(PageControl control) { return checked_[control]; }

  std::map<int, std::string> texts;
  std::map<int, std::vector<std::string>> history;
  std::map<int, bool> shown;

 private:
  std::map<int, bool> checked_;
};

class ManualDispatcher : public PageDispatcher {
 public:
  explicit ManualDispatcher(ManualClock& clock) : clock_(clock) {}
  void Post(std::function<void()> work) override {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(work));
  }
  // When the delay has passed on the manual clock, the work is only queued. The test must advance
  // the clock and then call RunOne before it runs.
  void PostAfter(uint32_t delayMs, std::function<void()> work) override {
    clock_.After(delayMs, [this, work = std::move(work)] { Post(work); });
  }
  // Runs one queued piece of work; false when there is none.
  bool RunOne() {
    // The work is moved out under the lock but called after the lock is released, because it may
    // call Post, which takes the same non-recursive mutex.
    std::function<void()> work;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) return false;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    work();
    return true;
  }

 private:
  ManualClock& clock_;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

class RecordingHub : public PageHubLink {
 public:
  void Start(HubLinkOwner* page) override { started = page != nullptr; }
  void StartConnectLoop() override { ++wakes; }
  void UnregisterSensor() override { sent.emplace_back("rmsensor"); }
  void SendAddSensor() override { sent.emplace_back("addsensor"); }
  bool IsConnected() override { return connected; }
  void SendSample(double, int, int, int, int, int, int) override { ++samples; }
  int Count(const std::string& what) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const std::string& s : sent) n += s == what;
    return n;
  }

  bool started = false;
  bool connected = true;
  int wakes = 0;
  // Atomic, so that samples counted on one thread can be read on another. The other fields are
  // plain and need one thread at a time.
  std::atomic<int> samples{0};
  std::vector<std::string> sent;
};

class MemoryUnitMemory : public UnitMemory {
 public:
  // Returns a copy made under the lock. It is empty until the first Save.
  std::string Load() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return address_;
  }
  void Save(const std::string& address) override {
    std::lock_guard<std::mutex> lock(mutex_);
    address_ = address;
  }

 private:
  std::mutex mutex_;
  std::string address_;
};

}  // namespace trigger::test
