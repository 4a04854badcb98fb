// The Olympic trap table and handicap yardage dialogs driven as a user would: what each opens
// on for the caller's values, what OK gives back, and that Cancel stores nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "sessions/win/handicap_yardage_dlg.h"
#include "sessions/win/olympic_trap_table_dlg.h"

namespace {

namespace t = vk::testing;

// Cuts the program's path after its last backslash and keeps that backslash, so "C:\t\a.exe" gives
// "C:\t\".
CString TestProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  CString folder = path;
  return folder.Left(folder.ReverseFind(L'\\') + 1);
}

std::wstring SelectedText(HWND dlg, int id) {
  const LRESULT i = SendDlgItemMessageW(dlg, id, CB_GETCURSEL, 0, 0);
  if (i < 0) return L"<none>";
  wchar_t text[80] = {};
  SendDlgItemMessageW(dlg, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
  return text;
}

std::wstring ItemText(HWND dlg, int id, int index) {
  wchar_t text[80] = {};
  SendDlgItemMessageW(dlg, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

class TrapTableDialogsTest : public ::testing::Test {
 protected:
  // A fatal assertion in SetUp keeps the test body from running when the message section cannot be
  // loaded.
  void SetUp() override { ASSERT_TRUE(LoadRootMessageSection(TestProgramFolder(), L"eng")); }
};

// Tables count from 1 and list entries from 0, so picking entry 8 gives table 9. Values outside 1
// to 9 open on table 1, and OK then stores that 1 in place of the caller's value. In the Cancel
// case both the list and the option are changed first, so the kept 4 and true show that nothing
// was written back.
TEST_F(TrapTableDialogsTest, TheOlympicTableOpensOnTheLayoutsTableAndGivesTheChoiceBack) {
  struct Case {
    const char* what;
    int table;
    bool option;
    int pick;  // entry to select, or -1
    bool toggle;
    int button;
    const wchar_t* shownOnOpen;
    bool checkedOnOpen;
    // The dialog's result is the id of the button that closed it: IDOK is 1 and IDCANCEL is 2.
    INT_PTR result;
    int tableAfter;
    bool optionAfter;
  } cases[] = {
      {"table 5, OK", 5, false, -1, false, IDOK, L"Table 5", false, 1, 5, false},
      {"a fresh dialog's -1: table 1", -1, false, -1, false, IDOK, L"Table 1", false, 1, 1, false},
      {"table 0: table 1", 0, false, -1, false, IDOK, L"Table 1", false, 1, 1, false},
      {"table 10 is not offered: table 1", 10, true, -1, false, IDOK, L"Table 1", true, 1, 1, true},
      {"table 9 and the option set", 2, false, 8, true, IDOK, L"Table 2", false, 1, 9, true},
      {"the option cleared", 3, true, -1, true, IDOK, L"Table 3", true, 1, 3, false},
      {"Cancel stores nothing", 4, true, 7, true, IDCANCEL, L"Table 4", true, 2, 4, true},
  };
  for (const Case& c : cases) {
    COlympicTrapTableDlg dlg;
    EXPECT_EQ(dlg.m_table, -1);
    EXPECT_FALSE(dlg.m_option);
    dlg.m_table = c.table;
    dlg.m_option = c.option;
    // These are filled inside the callback, since the controls can be read only while the dialog
    // is open; the checks follow after DoModal has returned.
    std::wstring shown, ninth;
    int entries = 0;
    // True from the start, so the cases that take no picture pass the check below.
    bool checked = false, screenshot = true;
    t::UiRecorder ui;
    // The callback must be set before DoModal, which does not return until the dialog closes. It
    // first reads what the dialog opened on, then changes the choices, and the button click comes
    // last because it ends the dialog.
    ui.Drive([&](HWND w) {
      shown = SelectedText(w, IDC_OLYMPIC_TABLE);
      entries = static_cast<int>(SendDlgItemMessageW(w, IDC_OLYMPIC_TABLE, CB_GETCOUNT, 0, 0));
      ninth = ItemText(w, IDC_OLYMPIC_TABLE, 8);
      checked = IsDlgButtonChecked(w, IDC_OLYMPIC_OPTION) == BST_CHECKED;
      if (c.table == 5) {
        // Lets waiting messages, painting among them, be handled before the picture is taken.
        t::PumpMessages();
        screenshot = t::SaveScreenshot(w, "olympic_trap_table.png");
      }
      if (c.pick >= 0) t::SelectComboIndex(w, IDC_OLYMPIC_TABLE, c.pick);
      if (c.toggle) t::Click(w, IDC_OLYMPIC_OPTION);
      return t::Click(w, c.button);
    });
    EXPECT_EQ(dlg.DoModal(nullptr), c.result) << c.what;
    // Fatal, because the next lines read element 0, which an empty list would not have.
    ASSERT_EQ(ui.modals().size(), 1U) << c.what;
    EXPECT_EQ(ui.modals()[0].resource, 224U);
    EXPECT_EQ(t::Utf8(ui.modals()[0].caption), "Olympic trap");
    EXPECT_EQ(shown, c.shownOnOpen) << c.what;
    EXPECT_EQ(entries, 9) << c.what;
    EXPECT_EQ(ninth, L"Table 9") << c.what;
    EXPECT_EQ(checked, c.checkedOnOpen) << c.what;
    EXPECT_TRUE(screenshot) << c.what;
    EXPECT_EQ(dlg.m_table, c.tableAfter) << c.what;
    EXPECT_EQ(dlg.m_option, c.optionAfter) << c.what;
  }
}

// Entry i stands for 16 + i yards, so the 12 entries run from 16 to 27 and picking entry 7 gives
// 23. A yardage outside that range, such as 0 or 30, opens on 16, and OK stores the 16. With
// Cancel the caller's 21 stays although entry 11 was picked.
TEST_F(TrapTableDialogsTest, TheYardageOpensOnTheLayoutsYardageAndGivesTheChoiceBack) {
  struct Case {
    const char* what;
    int yardage;
    int pick;  // entry to select, or -1
    int button;
    const wchar_t* shownOnOpen;
    INT_PTR result;
    int yardageAfter;
  } cases[] = {
      {"20, OK", 20, -1, IDOK, L"20 yards", 1, 20},
      {"a fresh dialog's 0: 16", 0, -1, IDOK, L"16 yards", 1, 16},
      {"30 is not offered: 16", 30, -1, IDOK, L"16 yards", 1, 16},
      {"27, the last", 27, -1, IDOK, L"27 yards", 1, 27},
      {"picked 23", 18, 7, IDOK, L"18 yards", 1, 23},
      {"Cancel stores nothing", 21, 11, IDCANCEL, L"21 yards", 2, 21},
  };
  for (const Case& c : cases) {
    CSelectHandicapYardageDlg dlg;
    EXPECT_EQ(dlg.m_yardage, 0);
    dlg.m_yardage = c.yardage;
    std::wstring shown, first, last;
    int entries = 0;
    bool screenshot = true;
    t::UiRecorder ui;
    ui.Drive([&](HWND w) {
      shown = SelectedText(w, IDC_YARDAGE_LIST);
      entries = static_cast<int>(SendDlgItemMessageW(w, IDC_YARDAGE_LIST, CB_GETCOUNT, 0, 0));
      first = ItemText(w, IDC_YARDAGE_LIST, 0);
      // Index 11 is the last of the 12 entries, so this also pins the upper end of the range.
      last = ItemText(w, IDC_YARDAGE_LIST, 11);
      if (c.yardage == 20) {
        t::PumpMessages();
        screenshot = t::SaveScreenshot(w, "handicap_yardage.png");
      }
      if (c.pick >= 0) t::SelectComboIndex(w, IDC_YARDAGE_LIST, c.pick);
      return t::Click(w, c.button);
    });
    EXPECT_EQ(dlg.DoModal(nullptr), c.result) << c.what;
    ASSERT_EQ(ui.modals().size(), 1U) << c.what;
    EXPECT_EQ(ui.modals()[0].resource, 222U);
    EXPECT_EQ(t::Utf8(ui.modals()[0].caption), "Handicap yardage");
    EXPECT_EQ(shown, c.shownOnOpen) << c.what;
    EXPECT_EQ(entries, 12) << c.what;
    EXPECT_EQ(first, L"16 yards") << c.what;
    EXPECT_EQ(last, L"27 yards") << c.what;
    EXPECT_TRUE(screenshot) << c.what;
    EXPECT_EQ(dlg.m_yardage, c.yardageAfter) << c.what;
  }
}

}  // namespace
