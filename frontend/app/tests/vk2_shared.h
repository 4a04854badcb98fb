// One VK2.exe shared by the cases of a test suite that start it alike: a start costs 8-12 s
// under qemu-i386. The first case starts it; each later case takes it as the case before left it.
// So each case must leave it as it found it: when a case ends, VK2 must still run with its main
// window, show the windows beside it it showed after its start (no dialog, practice or projector
// window more) and answer the status it answered then. A VK2 left otherwise fails that case, naming
// it, and is ended, so that the next case starts one of its own; so is a VK2 whose case failed.
// The suite's last case hands it to nobody: its normal end (the frame's exit code 1) is checked
// when the suite ends, naming its cases.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "vk2_driving.h"

namespace vk2drive {

// The windows of VK2's process shown beside its main window (dialogs, and windows with a caption
// such as a tool window), described one a line and sorted.
inline std::string ShownWindows(HWND frame) {
  std::vector<std::string> found;
  for (HWND w : ShownWindowsOfProcess(frame)) {
    wchar_t name[64] = L"", text[128] = L"";
    GetClassNameW(w, name, 64);
    // A tooltip, say, is no window the user would see left open.
    if (w == frame || (std::wstring(name) != L"#32770" && (GetWindowLongW(w, GWL_STYLE) & WS_CAPTION) != WS_CAPTION))
      continue;
    GetWindowTextW(w, text, 128);
    char described[400] = "";
    std::snprintf(described, sizeof described, "a window of class \"%ls\" titled \"%ls\"\n", name, text);
    found.push_back(described);
  }
  std::sort(found.begin(), found.end());
  std::string all;
  for (const std::string& w : found) all += w;
  return all;
}

class SharedVk2 {
 public:
  SharedVk2() = default;
  SharedVk2(const SharedVk2&) = delete;
  SharedVk2& operator=(const SharedVk2&) = delete;

  Vk2Process& Process() { return vk2_; }

  // VK2 for the current case, whose start is described by `key` (the files and settings it starts
  // with): the running one, or one `start` starts (it fills the data folder, starts VK2 and waits
  // until it is ready, asserting each step). A case asking for another start than the suite's
  // fails: every case of the suite must start VK2 alike.
  void Claim(const std::string& key, const std::function<void()>& start) {
    const std::string name = CaseName();
    if (running_) {
      ASSERT_EQ(key, key_) << name << " starts VK2 otherwise than the cases before it that share it (" << cases_ << ")";
      vk2_.MarkBoxes();
      cases_ += (cases_.empty() ? "" : ", ") + name;
      return;
    }
    const DWORD asked = GetTickCount();
    start();
    std::printf("%s started the shared VK2 in %lu ms\n", name.c_str(),
                static_cast<unsigned long>(GetTickCount() - asked));
    if (::testing::Test::HasFatalFailure()) {
      vk2_.End();
      return;
    }
    running_ = true;
    key_ = key;
    cases_ = name;
    statusAtStart_ = vk2_.Status();
    windowsAtStart_ = ShownWindows(vk2_.window);
  }

  // At the end of a case: VK2 as the case found it, or ended with the case named.
  void Release() {
    const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
    const bool last = suite != nullptr && ++released_ >= suite->test_to_run_count();
    if (!running_) return;
    const std::string name = CaseName();
    if (::testing::Test::HasFailure()) {
      // Its failure is reported already; VK2 may be left anyhow, its end is not judged.
      std::printf("the shared VK2 is ended after the failed case %s\n", name.c_str());
      running_ = false;
      vk2_.End();
      return;
    }
    if (last) return;
    std::string wrong;
    if (vk2_.Ended() || !IsWindow(vk2_.window)) {
      wrong = "VK2 has ended or its main window is gone";
    } else {
      const std::string windows = ShownWindows(vk2_.window);
      const std::string status = vk2_.Status();
      if (windows != windowsAtStart_)
        wrong = "VK2 shows beside its main window\n" + windows + "where after its start it showed\n" + windowsAtStart_;
      else if (status != statusAtStart_)
        wrong = "VK2's status is\n" + status + "where after its start it was\n" + statusAtStart_;
    }
    if (!wrong.empty()) {
      ADD_FAILURE() << name << " left the VK2 it shares with the cases after it otherwise than it found it: " << wrong;
      running_ = false;
      vk2_.End();
    }
  }

  // At the end of the suite: VK2 ended, its normal end checked.
  void End() {
    if (!running_) return;
    running_ = false;
    EXPECT_EQ(vk2_.End(), 1u) << "the frame's normal end of the VK2 shared by " << cases_;
  }

 private:
  static std::string CaseName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info == nullptr ? std::string("the suite's end") : std::string(info->name());
  }

  Vk2Process vk2_;
  bool running_ = false;
  int released_ = 0;
  std::string key_, cases_, statusAtStart_, windowsAtStart_;
};

// A fixture whose cases share one VK2: `Base` is the program's fixture, which takes the VK2 its
// cases drive (its `vk2`) at construction; `kStart` tells apart the suites of one base that start
// VK2 in different ways. The cases run in the order written.
template <typename Base, int kStart = 0>
class SharingVk2 : public Base {
 protected:
  SharingVk2() : Base(Shared()) {}
  static void TearDownTestSuite() {
    Shared().End();
    Base::TearDownTestSuite();
  }
  void TearDown() override { Shared().Release(); }
  static SharedVk2& Shared() {
    static SharedVk2 shared;
    return shared;
  }
};

}  // namespace vk2drive
