// The list-view cell editors in a dialog: what they post, when, and what they show.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "controls_test_ids.h"
#include "foundation/controls/win/list_view_cell_editor.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "platform/win/dialog_impl.h"

namespace t = vk::testing;

namespace {

struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

const std::wstring kLongText(90, L'x');

class CCellTestDlg : public CDialogImpl<CCellTestDlg> {
 public:
  enum { IDD = IDD_CELL_TEST };
  std::vector<Posted> posted;
  bool okPressed = false;
  HWND list = nullptr;
  int deactivations = 0;  // another window (of any program on the display) took the activation
  BEGIN_MSG_MAP(CCellTestDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_ACTIVATE, OnActivate)
    MESSAGE_RANGE_HANDLER(kCellEditDone, kCellDropListDone, OnCell)
    COMMAND_ID_HANDLER(IDOK, OnOk)
  END_MSG_MAP()
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    list = GetDlgItem(IDC_CELL_LIST);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 120;
    column.pszText = const_cast<wchar_t*>(L"Name");
    ListView_InsertColumn(list, 0, &column);
    column.pszText = const_cast<wchar_t*>(L"Value");
    ListView_InsertColumn(list, 1, &column);
    const wchar_t* rows[3][2] = {{L"Ann", L"12"}, {L"Ben", kLongText.c_str()}, {L"Cy", L"7.5"}};
    for (int r = 0; r < 3; ++r) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = r;
      item.pszText = const_cast<wchar_t*>(rows[r][0]);
      ListView_InsertItem(list, &item);
      ListView_SetItemText(list, r, 1, const_cast<wchar_t*>(rows[r][1]));
    }
    return TRUE;
  }
  LRESULT OnActivate(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    if (LOWORD(wParam) == WA_INACTIVE) ++deactivations;
    bHandled = FALSE;  // the dialog keeps and gives back its focus as usual
    return 0;
  }
  LRESULT OnCell(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    posted.push_back({message, wParam, lParam});
    return 0;
  }
  LRESULT OnOk(WORD, WORD, HWND, BOOL&) {
    okPressed = true;
    return 0;
  }
};

std::wstring TextOf(HWND w) {
  wchar_t buffer[256] = {};
  GetWindowTextW(w, buffer, 256);
  return buffer;
}

void Type(HWND w, const wchar_t* text) {
  for (const wchar_t* c = text; *c != 0; ++c) SendMessageW(w, WM_CHAR, *c, 1);
}

TEST(ListViewCellEditor, EnterEscapeAndAnOutsideClickPostTheirMessages) {
  t::UiRecorder ui;
  CCellTestDlg dlg;
  CListViewCellEditor editor;
  std::wstring shown, kept, longShown;
  bool visible = false, focused = false, captured = false, hiddenAfterEscape = false, disabledAfterEscape = false;
  RECT cell{}, box{};
  std::vector<Posted> afterEnter, afterEscape, afterOutside, afterHiddenEscape;
  ui.Drive([&](HWND h) {
    HWND list = dlg.list;
    editor.ShowAtCell(list, 0, 1);
    visible = editor.IsWindowVisible() != FALSE;
    focused = GetFocus() == editor.m_hWnd;
    captured = GetCapture() == editor.m_hWnd;
    shown = TextOf(editor);
    ListView_GetSubItemRect(list, 0, 1, LVIR_BOUNDS, &cell);
    MapWindowPoints(list, h, reinterpret_cast<POINT*>(&cell), 2);
    GetWindowRect(editor, &box);
    MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&box), 2);
    Type(editor, L"34");            // replaces the selected text
    editor.ShowAtCell(list, 0, 1);  // the same visible cell: the typing stays
    kept = TextOf(editor);
    SendMessageW(editor, WM_KEYDOWN, VK_RETURN, 1);
    SendMessageW(editor, WM_CHAR, VK_RETURN, 1);
    t::PumpMessages();
    afterEnter = dlg.posted;
    dlg.posted.clear();
    SendMessageW(editor, WM_KEYDOWN, VK_ESCAPE, 1);
    t::PumpMessages();
    afterEscape = dlg.posted;
    hiddenAfterEscape = !editor.IsWindowVisible();
    disabledAfterEscape = !editor.IsWindowEnabled();
    dlg.posted.clear();
    // Shown again over another cell: a click outside the box ends the edit.
    editor.ShowAtCell(list, 1, 1);
    longShown = TextOf(editor);
    t::PumpMessages();
    EXPECT_TRUE(t::SaveScreenshot(h, "cell_editor.png"));  // the box over Ben's long value
    SendMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-20), 5));
    t::PumpMessages();
    afterOutside = dlg.posted;
    dlg.posted.clear();
    // Escape when hidden: nothing posted, still hidden and disabled.
    editor.ShowWindow(SW_HIDE);
    editor.EnableWindow(TRUE);
    SendMessageW(editor, WM_KEYDOWN, VK_ESCAPE, 1);
    t::PumpMessages();
    afterHiddenEscape = dlg.posted;
    EXPECT_FALSE(editor.IsWindowEnabled());
    return IDCANCEL;
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(focused);
  EXPECT_TRUE(captured);
  EXPECT_EQ(shown, L"12");
  EXPECT_EQ(kept, L"34");
  // Over the cell, 4 pixels larger on every side, in the dialog's coordinates.
  EXPECT_EQ(box.left, cell.left - 4);
  EXPECT_EQ(box.top, cell.top - 4);
  EXPECT_EQ(box.right, cell.right + 4);
  EXPECT_EQ(box.bottom, cell.bottom + 4);
  const LPARAM cell01 = 1 * 65536 + 0;
  ASSERT_EQ(afterEnter.size(), 1u);
  EXPECT_EQ(afterEnter[0].message, static_cast<UINT>(WM_USER + 50));
  EXPECT_EQ(afterEnter[0].wParam, reinterpret_cast<WPARAM>(dlg.list));
  EXPECT_EQ(afterEnter[0].lParam, cell01);
  ASSERT_EQ(afterEscape.size(), 1u);
  EXPECT_EQ(afterEscape[0].message, static_cast<UINT>(WM_USER + 51));
  EXPECT_EQ(afterEscape[0].lParam, cell01);
  EXPECT_TRUE(hiddenAfterEscape);
  EXPECT_TRUE(disabledAfterEscape);
  EXPECT_EQ(longShown, kLongText.substr(0, 79));
  ASSERT_EQ(afterOutside.size(), 1u);
  EXPECT_EQ(afterOutside[0].message, static_cast<UINT>(WM_USER + 50));
  EXPECT_EQ(afterOutside[0].lParam, 1 * 65536 + 1);
  EXPECT_EQ(CellRow(afterOutside[0].lParam), 1);
  EXPECT_EQ(CellColumn(afterOutside[0].lParam), 1);
  EXPECT_TRUE(afterHiddenEscape.empty());
  EXPECT_FALSE(dlg.okPressed);
}

TEST(ListViewCellEditor, EnterInTheDialogEndsTheEditNotTheDialog) {
  t::UiRecorder ui;
  CCellTestDlg dlg;
  CListViewCellEditor editor;
  std::vector<Posted> posted;
  LRESULT code = 0;
  ui.Drive([&](HWND h) {
    editor.ShowAtCell(dlg.list, 2, 0);
    code = SendMessageW(editor, WM_GETDLGCODE, 0, 0);
    // The dialog's own keyboard handling, as its message loop runs it.
    MSG key{editor, WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}};
    IsDialogMessageW(h, &key);  // dispatched to the box, its character made and queued
    t::PumpMessages();
    posted = dlg.posted;
    return IDCANCEL;
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
  EXPECT_TRUE(code & DLGC_WANTALLKEYS);
  EXPECT_FALSE(dlg.okPressed);  // Enter finished the edit, it did not press OK
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, static_cast<UINT>(WM_USER + 50));
  EXPECT_EQ(posted[0].lParam, 2);
}

TEST(ListViewCellDropList, PostsWhenItLosesTheFocus) {
  t::UiRecorder ui;
  CCellTestDlg dlg;
  CListViewCellDropList drop;
  std::vector<Posted> beforeLeaving, posted;
  bool visible = false, focused = false;
  HWND dropWindow = nullptr;
  int deactivated = 0;
  ui.Drive([&](HWND h) {
    // Other test programs show windows on the same display, and one of them may take the
    // activation, and so the focus, from the dialog at any moment: a try in which the dialog was
    // deactivated proves nothing either way and is made again.
    for (int attempt = 0; attempt < 10; ++attempt) {
      dlg.posted.clear();
      dlg.deactivations = 0;
      drop.ShowAtCell(dlg.list, 2, 1);  // its SetFocus activates the dialog again if need be
      dropWindow = drop.m_hWnd;
      visible = drop.IsWindowVisible() != FALSE;
      focused = GetFocus() == drop.m_hWnd || IsChild(drop, GetFocus());
      t::PumpMessages();
      beforeLeaving = dlg.posted;
      SetFocus(GetDlgItem(h, IDC_CELL_OTHER));
      t::PumpMessages();
      posted = dlg.posted;
      deactivated = dlg.deactivations;
      if (deactivated == 0) break;
    }
    return IDCANCEL;
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
  ASSERT_EQ(deactivated, 0) << "other windows kept taking the activation";
  EXPECT_TRUE(visible);
  EXPECT_TRUE(focused);
  EXPECT_TRUE(beforeLeaving.empty());
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, static_cast<UINT>(WM_USER + 55));
  ASSERT_NE(dropWindow, nullptr);
  EXPECT_EQ(posted[0].wParam, reinterpret_cast<WPARAM>(dropWindow));
  EXPECT_EQ(posted[0].lParam, 1 * 65536 + 2);
}

TEST(ListViewCellEditor, SubclassesADialogsOwnEditBox) {
  t::UiRecorder ui;
  CCellTestDlg dlg;
  CListViewCellEditor editor;
  BOOL attached = FALSE;
  std::wstring shown;
  std::vector<Posted> posted;
  ui.Drive([&](HWND h) {
    attached = editor.SubclassDlgItem(h, IDC_CELL_OTHER);
    editor.ShowAtCell(dlg.list, 0, 0);
    shown = TextOf(editor);
    SendMessageW(editor, WM_CHAR, VK_RETURN, 1);
    t::PumpMessages();
    posted = dlg.posted;
    return IDCANCEL;
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
  EXPECT_TRUE(attached);
  EXPECT_EQ(shown, L"Ann");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, static_cast<UINT>(WM_USER + 50));
}

}  // namespace
