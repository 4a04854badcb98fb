// Dialogs from windres resources, run modally through the seam and modeless.
#include <gtest/gtest.h>

#include <string>

#include "framework_test_ids.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "platform/win/dialog_impl.h"

using vk::testing::UiRecorder;
namespace t = vk::testing;

namespace {

// Copies its controls into plain fields on OK, because the test looks at them after DoModal has
// returned and the window is gone.
class CSampleDlg : public CDialogImpl<CSampleDlg> {
 public:
  enum { IDD = IDD_FW_SAMPLE };
  // Results read on OK.
  std::wstring name;
  // Stays -1 when OK is never handled, which is also what CB_GETCURSEL gives with no selection.
  int kind = -1;
  bool checked = false;
  int updates = 0;
  int endInInit = 0;  // ends itself in WM_INITDIALOG with this result when not 0
  // Counts OnFinalMessage calls; the tests expect exactly one for each window, however it ended.
  int finals = 0;
  INT_PTR nestedResult = 0;
  LPARAM initParam = 0;

  BEGIN_MSG_MAP(CSampleDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(IDC_FW_NAME, EN_UPDATE, OnNameUpdate)
    COMMAND_ID_HANDLER(IDC_FW_NESTED, OnNested)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    NOTIFY_HANDLER(IDC_FW_KIND, 1234, OnCustomNotify)
  END_MSG_MAP()

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM l, BOOL&) {
    // The value given to DoModal or Create, such as 77 or 5 in the tests.
    initParam = l;
    // Filled before a driver sees the dialog, so that selecting index 2 finds a third entry.
    for (const wchar_t* k : {L"Trap", L"Skeet", L"Sporting"})
      SendDlgItemMessage(IDC_FW_KIND, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(k));
    ::EnableWindow(GetDlgItem(IDOK), FALSE);  // until a name is typed
    // Ending here lets DoModal return this result without the window ever reaching the recorder.
    if (endInInit) EndDialog(endInInit);
    return TRUE;
  }
  // Runs for the edit's own EN_UPDATE, so OK follows the text: enabled once there is a character,
  // disabled again when the name is emptied.
  LRESULT OnNameUpdate(WORD, WORD, HWND, BOOL&) {
    ++updates;
    ::EnableWindow(GetDlgItem(IDOK),
                   GetDlgItem(IDC_FW_NAME) && CWindow(GetDlgItem(IDC_FW_NAME)).GetWindowTextLength() > 0);
    return 0;
  }
  LRESULT OnNested(WORD, WORD, HWND, BOOL&) {
    CSampleDlg inner;
    // Blocks until the inner dialog has ended, so nestedResult is set by the time the click that
    // led here returns.
    nestedResult = inner.DoModal(m_hWnd);
    return 0;
  }
  LRESULT OnOk(WORD, WORD, HWND, BOOL&) {
    // The controls are read before EndDialog, while they surely exist.
    name = GetDlgItemText(IDC_FW_NAME).ToStdWString();
    kind = static_cast<int>(SendDlgItemMessage(IDC_FW_KIND, CB_GETCURSEL));
    checked = IsDlgButtonChecked(IDC_FW_CHECK) == BST_CHECKED;
    EndDialog(IDOK);
    return 0;
  }
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&) {
    EndDialog(IDCANCEL);
    return 0;
  }
  // A dialog procedure's return value only says whether the message was handled, so the number
  // itself has to travel by another way, which the first test checks.
  LRESULT OnCustomNotify(int, LPNMHDR, BOOL&) { return 4321; }
  void OnFinalMessage(HWND) override { ++finals; }
};

TEST(DialogImpl, ModalDialogIsDrivenLikeAUserAndReturnsItsResult) {
  UiRecorder ui;
  bool okEnabledBeforeTyping = true;
  ui.Drive([&](HWND dlg) {
    okEnabledBeforeTyping = t::IsEnabled(dlg, IDOK);
    // Click returns the id whether or not the button reacted, so the visible window on the next
    // line is what shows that nothing happened.
    EXPECT_EQ(t::Click(dlg, IDOK), IDOK);  // disabled: nothing happens
    EXPECT_TRUE(IsWindowVisible(dlg));
    EXPECT_EQ(t::SetText(dlg, IDC_FW_NAME, L"Ann"), L"Ann");
    t::SelectComboIndex(dlg, IDC_FW_KIND, 2);
    t::Click(dlg, IDC_FW_CHECK);
    EXPECT_EQ(t::NotifyHeader(dlg, IDC_FW_KIND, 1234), 4321);  // through DWLP_MSGRESULT
    // The click runs OnOk, which ends the dialog itself; the returned id is then not needed to end
    // it.
    return t::Click(dlg, IDOK);
  });
  CSampleDlg dlg;
  EXPECT_EQ(dlg.DoModal(nullptr, 77), IDOK);
  EXPECT_FALSE(okEnabledBeforeTyping);
  EXPECT_EQ(dlg.initParam, 77);
  EXPECT_EQ(dlg.name, L"Ann");
  EXPECT_EQ(dlg.kind, 2);
  EXPECT_TRUE(dlg.checked);
  EXPECT_GE(dlg.updates, 1);  // the edit itself sent EN_UPDATE
  EXPECT_EQ(dlg.finals, 1);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  auto modals = ui.modals();
  // Stops the test here when the list is empty, before modals[0] is read.
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_EQ(modals[0].kind, VkUiModalDialog);
  EXPECT_EQ(modals[0].resource, static_cast<UINT_PTR>(IDD_FW_SAMPLE));
  EXPECT_EQ(modals[0].caption, L"Framework sample");
}

TEST(DialogImpl, AnswersWhenTheDriverDoesNotEndTheDialog) {
  struct Case {
    const char* what;
    bool withDriver;
    int driverAnswer;
    int endInInit;
    INT_PTR expected;
    size_t recorded;
  };
  // In the last row a driver is queued that would answer 99, but the dialog ends itself with 9
  // first, so the result is 9 and nothing is recorded.
  const Case cases[] = {
      {"driver's answer ends it", true, 55, 0, 55, 1},
      {"no driver: cancelled", false, 0, 0, IDCANCEL, 1},
      {"ended while starting: never handed over", true, 99, 9, 9, 0},
  };
  for (const Case& c : cases) {
    // A new recorder for each row, so the driver left unused by one row cannot answer in another.
    UiRecorder ui;
    if (c.withDriver) ui.Drive([&](HWND) { return c.driverAnswer; });
    CSampleDlg dlg;
    dlg.endInInit = c.endInInit;
    EXPECT_EQ(dlg.DoModal(nullptr), c.expected) << c.what;
    EXPECT_EQ(ui.modals().size(), c.recorded) << c.what;
    EXPECT_EQ(dlg.finals, 1) << c.what;
  }
}

TEST(DialogImpl, NestedModalDialogsAndBoxesAreAnsweredInOrder) {
  UiRecorder ui;
  HWND outerWindow = nullptr;
  // Queued first for the outer dialog. It is still running when its click opens the inner one,
  // which takes the second driver.
  ui.Drive([&](HWND dlg) {
    outerWindow = dlg;
    t::Click(dlg, IDC_FW_NESTED);  // runs the inner dialog, driven below
    return t::Click(dlg, IDCANCEL);
  });
  ui.Drive([&](HWND inner) {
    EXPECT_FALSE(IsWindowEnabled(outerWindow));  // the owner is disabled as by a real loop
    // No answer is queued, so the box gets IDOK by default. It enters the hook while both drivers
    // are still running.
    vk::ui::ShowMessageBoxW(inner, L"inside", L"box", MB_OK);
    // The inner dialog has not ended itself, so this 3 ends it and arrives in nestedResult.
    return 3;
  });
  CSampleDlg dlg;
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
  EXPECT_EQ(dlg.nestedResult, 3);
  EXPECT_EQ(ui.modals().size(), 2u);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, L"inside");
}

TEST(DialogImpl, ModelessDialogLivesUntilDestroyed) {
  CSampleDlg dlg;
  // Create returns with the dialog still open and WM_INITDIALOG handled, so initParam is already
  // set and no driver is needed.
  HWND h = dlg.Create(nullptr, 5);
  ASSERT_TRUE(h);
  EXPECT_EQ(dlg.initParam, 5);
  t::SetText(h, IDC_FW_NAME, L"Bo");
  EXPECT_TRUE(t::IsEnabled(h, IDOK));
  EXPECT_EQ(dlg.finals, 0);
  // The final message comes during this call, which also clears m_hWnd, so both can be checked at
  // once.
  dlg.DestroyWindow();
  EXPECT_EQ(dlg.finals, 1);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

}  // namespace
