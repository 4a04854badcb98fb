// The repeating button in a dialog, over a counting procedure of the button beneath it: the
// commands its parent gets for presses, timer ticks, releases and a cancelled press, and the
// messages the procedure beneath never sees.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>

#include "controls_test_ids.h"
#include "foundation/controls/win/repeating_button.h"
#include "platform/win/dialog_impl.h"

namespace {

class CRepeatTestDlg : public CDialogImpl<CRepeatTestDlg> {
 public:
  enum { IDD = IDD_REPEAT_TEST };
  int commands = 0;
  WPARAM lastWParam = 0;
  LPARAM lastLParam = 0;
  BEGIN_MSG_MAP(CRepeatTestDlg)
    COMMAND_ID_HANDLER(IDC_REPEAT_BUTTON, OnRepeat)
  END_MSG_MAP()
  LRESULT OnRepeat(WORD code, WORD id, HWND control, BOOL&) {
    // The message map has split the command into its parts; they are packed again so that a test
    // can compare them with the raw WM_COMMAND values.
    ++commands;
    lastWParam = MAKEWPARAM(id, code);
    lastLParam = reinterpret_cast<LPARAM>(control);
    return 0;
  }
};

// The button's own procedure, counting what reaches it.
WNDPROC g_buttonProcedure = nullptr;
// Global because a plain window procedure has no object to keep its counts in; SetUp clears it for
// each test.
std::map<UINT, int> g_beneath;
LRESULT CALLBACK CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++g_beneath[message];
  // Counting does not swallow the message: the button's original procedure still handles it.
  return CallWindowProcW(g_buttonProcedure, window, message, wParam, lParam);
}

class RepeatingButton : public ::testing::Test {
 protected:
  void SetUp() override {
    g_beneath.clear();
    ASSERT_NE(dialog.Create(nullptr), nullptr);
    button = dialog.GetDlgItem(IDC_REPEAT_BUTTON);
    // The order matters. The counting procedure goes in first and the repeating button subclasses
    // on top of it, so only what CRepeatingButton passes down is counted. The other way round,
    // every message would be.
    g_buttonProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProcedure)));
    ASSERT_TRUE(repeat.SubclassDlgItem(dialog, IDC_REPEAT_BUTTON));
  }
  void TearDown() override {
    // Undone while the window still exists, so the subclass is off before the button is destroyed
    // with its dialog.
    repeat.UnsubclassWindow();
    dialog.DestroyWindow();
  }
  int SeenBeneath() const {
    int seen = 0;
    // Only the messages that the repeating button must keep to itself are added up; others, such
    // as painting, may pass through. Looking up with find avoids adding empty entries to the map.
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_TIMER, WM_CANCELMODE}) {
      auto it = g_beneath.find(message);
      if (it != g_beneath.end()) seen += it->second;
    }
    return seen;
  }
  CRepeatTestDlg dialog;
  CRepeatingButton repeat;
  HWND button = nullptr;
};

TEST_F(RepeatingButton, APressAndReleaseGiveOneClickCommandFromTheButton) {
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(GetCapture(), button);
  // The press alone sends nothing; the command comes with the release.
  EXPECT_EQ(dialog.commands, 0);
  SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(dialog.commands, 1);
  EXPECT_EQ(dialog.lastWParam, MAKEWPARAM(IDC_REPEAT_BUTTON, BN_CLICKED));
  EXPECT_EQ(dialog.lastLParam, reinterpret_cast<LPARAM>(button));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(SeenBeneath(), 0);
}

TEST_F(RepeatingButton, EachTickWhilePressedGivesOneMoreAndAReleaseOutsideStillOne) {
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // The ticks are sent by hand and no messages are pumped, so the real timer cannot add to the
  // count: three ticks give exactly three commands, and the release makes four.
  for (int tick = 0; tick < 3; ++tick) SendMessageW(button, WM_TIMER, CRepeatingButton::kRepeatTimer, 0);
  EXPECT_EQ(dialog.commands, 3);
  // Released far outside the button's rectangle.
  SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(-300, 500));
  EXPECT_EQ(dialog.commands, 4);
  EXPECT_EQ(SeenBeneath(), 0);
}

TEST_F(RepeatingButton, ACancelledPressGivesNoCommand) {
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(button, WM_CANCELMODE, 0, 0);
  EXPECT_EQ(dialog.commands, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(SeenBeneath(), 0);
  // Nothing keeps ticking after the cancel: the repeat timer is gone.
  EXPECT_FALSE(KillTimer(button, CRepeatingButton::kRepeatTimer));
}

TEST_F(RepeatingButton, AHeldPressRepeatsOnItsOwnTimer) {
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  const DWORD end = GetTickCount() + 600;
  for (MSG msg; GetTickCount() < end;) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(5);
  }
  // Lower bound only: a slow machine ticks less often.
  EXPECT_GE(dialog.commands, 2);
  // The number of ticks varies from run to run, so the release is measured against the count just
  // before it.
  const int beforeRelease = dialog.commands;
  SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(dialog.commands, beforeRelease + 1);
  EXPECT_EQ(SeenBeneath(), 0);
}

TEST(RepeatingButtonSubclass, AMissingControlIsRefused) {
  CRepeatTestDlg dialog;
  ASSERT_NE(dialog.Create(nullptr), nullptr);
  CRepeatingButton repeat;
  // The id must not belong to any control in the dialog's template.
  EXPECT_FALSE(repeat.SubclassDlgItem(dialog, 4242));
  dialog.DestroyWindow();
}

}  // namespace
