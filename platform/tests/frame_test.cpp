// Frame window, bars, command state table, splitters, property sheets and tooltips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework_test_ids.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "platform/win/command_bar.h"
#include "platform/win/frame.h"
#include "platform/win/property_sheet.h"
#include "platform/win/splitter.h"
#include "platform/win/status_bar.h"
#include "platform/win/tooltip_dialog.h"
#include "platform/win/update_ui.h"

namespace t = vk::testing;

namespace {

// Maps the window's screen rectangle into its parent's client coordinates, so the result can be
// compared directly with the parent's GetClientRect. The count of 2 makes MapWindowPoints convert
// the RECT as two corner points. The window must still exist and have a parent.
RECT ChildRect(HWND child) {
  RECT r;
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(child), reinterpret_cast<LPPOINT>(&r), 2);
  return r;
}

// A frame with its command state table mixed in. The update map says where the state of a command
// shows, and the message map fixes who gets a command first: the frame's own entries, then
// CUpdateUI, then the frame base. Moving the CUpdateUI chain above the save entry would let the
// table act on that command before OnSave.
class CTestFrame : public CFrameWindowImpl<CTestFrame>, public CUpdateUI<CTestFrame> {
 public:
  // The same id serves the toolbar and the command images in OnCreate, so these resources have to
  // keep one common number.
  DECLARE_FRAME_WND_CLASS(L"VkTestFrame", IDR_FW_FRAME)
  BEGIN_UPDATE_UI_MAP(CTestFrame)
    UPDATE_ELEMENT(ID_FW_OPEN, UPDUI_MENUPOPUP | UPDUI_TOOLBAR)
    UPDATE_ELEMENT(ID_FW_SAVE, UPDUI_MENUPOPUP | UPDUI_TOOLBAR)
    UPDATE_ELEMENT(12000, UPDUI_STATUSBAR)
  END_UPDATE_UI_MAP()

  CCommandBarCtrl commandBar;
  CMultiPaneStatusBarCtrl status;
  CSplitterWindow split;
  // The inner toolbar's own handle. m_hWndToolBar holds the rebar around it, so tests that ask
  // about buttons must use this one.
  HWND toolbar = nullptr;
  // One number for each save command: id * 10 + code, so that a test can see both parts.
  std::vector<int> commands;

  BEGIN_MSG_MAP(CTestFrame)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    COMMAND_ID_HANDLER(ID_FW_SAVE, OnSave)
    CHAIN_MSG_MAP(CUpdateUI<CTestFrame>)
    CHAIN_MSG_MAP(CFrameWindowImpl<CTestFrame>)
    ALT_MSG_MAP(1)
  END_MSG_MAP()

  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    // The command bar takes over the menu before the frame gives it up: after SetMenu(nullptr) the
    // call to GetMenu would find nothing to attach. SetMenu only detaches the old menu and does
    // not destroy it, so the command bar can go on using the handle.
    commandBar.Create(m_hWnd);
    commandBar.AttachMenu(GetMenu());
    commandBar.LoadImages(IDR_FW_FRAME);
    SetMenu(nullptr);
    toolbar = CreateSimpleToolBarCtrl(m_hWnd, IDR_FW_FRAME, FALSE, VK_SIMPLE_TOOLBAR_PANE_STYLE);
    // The rebar has to exist before bands can be added to it. The command bar goes in first, and
    // TRUE asks for a new row for the toolbar.
    CreateSimpleReBar(VK_SIMPLE_REBAR_NOBORDER_STYLE);
    AddSimpleReBarBand(commandBar);
    AddSimpleReBarBand(toolbar, nullptr, TRUE);
    // Registers the inner toolbar with the state table, which is how UIUpdateToolBar later reaches
    // its buttons.
    UIAddToolBar(toolbar);
    m_hWndStatusBar = status.Create(m_hWnd, L"Ready");
    // Pane ids from left to right. 12000 is also the id in the update map, so text set for that
    // command lands in the third pane. The default pane gets no width below because it takes what
    // the others leave.
    int panes[] = {ID_DEFAULT_PANE, 12001, 12000, 12002};
    status.SetPanes(panes, 4);
    status.SetPaneWidth(12001, 200);
    status.SetPaneWidth(12000, 120);
    status.SetPaneWidth(12002, 60);
    UIAddStatusBar(status);
    // The splitter is created without panes, since these tests need only its outer rectangle as
    // the frame's client window.
    m_hWndClient = split.Create(m_hWnd, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    return 0;
  }
  LRESULT OnSave(WORD code, WORD id, HWND, BOOL&) {
    // The WORD operands are promoted to int, so a save accelerator gives 40002 * 10 + 1 = 400021
    // without being cut to 16 bits.
    commands.push_back(id * 10 + code);
    return 0;
  }
};

// Checks the layout by its seams: the rebar's bottom is the client window's top, the client's
// bottom is the status bar's top, and the status bar ends at the frame's client edge. The frame is
// resized first, so the numbers come from a later layout and not only from creation.
TEST(FrameWindow, BarsAndClientShareTheClientArea) {
  CTestFrame frame;
  RECT r{0, 0, 640, 480};
  ASSERT_TRUE(frame.CreateEx(nullptr, &r));
  EXPECT_EQ(frame.GetWindowText().ToStdWString(), L"Framework frame");
  EXPECT_NE(frame.m_hAccel, nullptr);
  ASSERT_NE(frame.m_hWndToolBar, nullptr);  // the rebar
  EXPECT_EQ(CReBarCtrl(frame.m_hWndToolBar).GetBandCount(), 2u);
  ::SetWindowPos(frame, nullptr, 0, 0, 700, 500, SWP_NOZORDER | SWP_NOMOVE);

  RECT client, bar, sb, c;
  frame.GetClientRect(&client);
  bar = ChildRect(frame.m_hWndToolBar);
  sb = ChildRect(frame.m_hWndStatusBar);
  c = ChildRect(frame.m_hWndClient);
  EXPECT_GT(bar.bottom, 0);
  EXPECT_EQ(c.top, bar.bottom);
  EXPECT_EQ(c.bottom, sb.top);
  EXPECT_EQ(sb.bottom, client.bottom);
  EXPECT_EQ(c.left, 0);
  EXPECT_EQ(c.right, client.right);

  // A hidden status bar gives its height to the client.
  ::ShowWindow(frame.m_hWndStatusBar, SW_HIDE);
  // Hiding a child window sends the frame no size message, so the new layout must be asked for.
  // The earlier client rectangle stays valid because the frame itself has not changed size.
  frame.UpdateLayout();
  EXPECT_EQ(ChildRect(frame.m_hWndClient).bottom, client.bottom);
  frame.DestroyWindow();
  // PM_REMOVE matters here: a WM_QUIT left in the thread's queue would end the message loop of a
  // later test at once.
  MSG m;
  EXPECT_TRUE(::PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // a top-level frame ends the loop
  EXPECT_EQ(m.wParam, 1u);
}

TEST(FrameWindow, StatusPanesAreRightAlignedWithTheirWidths) {
  CTestFrame frame;
  RECT r{0, 0, 800, 400};
  ASSERT_TRUE(frame.CreateEx(nullptr, &r));
  // SB_GETBORDERS fills three values, and the third is the gap between panes, which is why only
  // borders[2] enters the sums below.
  int borders[3] = {0, 0, 0};
  frame.status.GetBorders(borders);
  // Right edges of the parts, not widths. The value -1 means that the last part runs to the end of
  // the bar.
  int edges[4] = {0, 0, 0, 0};
  ASSERT_EQ(frame.status.GetParts(4, edges), 4);
  RECT sb;
  frame.status.GetClientRect(&sb);
  // The fixed panes are counted back from here, one scroll bar's width short of the bar's right
  // end.
  int right = sb.right - ::GetSystemMetrics(SM_CXVSCROLL);
  // From the right: 60, 120 and 200 plus the spacing each; the default pane takes the rest.
  EXPECT_EQ(edges[3], -1);
  // With right = 700 and a gap of 2, for example, the edges are 700 - 62 = 638, then 638 - 122 =
  // 516, then 516 - 202 = 314.
  EXPECT_EQ(edges[2], right - (60 + borders[2]));
  EXPECT_EQ(edges[1], right - (60 + borders[2]) - (120 + borders[2]));
  EXPECT_EQ(edges[0], right - (60 + borders[2]) - (120 + borders[2]) - (200 + borders[2]));
  EXPECT_EQ(frame.status.GetPaneText(ID_DEFAULT_PANE).ToStdWString(), L"Ready");

  // The text is stored under the pane's id, and UIUpdateStatusBar carries it to the bar. The empty
  // neighbour 12001 shows that it went to the right pane.
  frame.UISetText(12000, L"Imperial");
  frame.UIUpdateStatusBar();
  EXPECT_EQ(frame.status.GetPaneText(12000).ToStdWString(), L"Imperial");
  EXPECT_EQ(frame.status.GetPaneText(12001).ToStdWString(), L"");
  frame.DestroyWindow();
  t::PumpMessages();
  // Takes away the WM_QUIT that destroying a top-level frame may have left, so it cannot reach the
  // next test. Its presence is not checked here.
  MSG m;
  ::PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

// Follows one state table to its different outlets. Toolbar buttons change on UIUpdateToolBar,
// menu items when their popup is about to open, and accelerators when their WM_COMMAND passes
// through the message map.
TEST(FrameWindow, CommandStatesReachMenusToolbarAndAccelerators) {
  CTestFrame frame;
  RECT r{0, 0, 640, 480};
  ASSERT_TRUE(frame.CreateEx(nullptr, &r));
  CToolBarCtrl tb(frame.toolbar);
  EXPECT_EQ(tb.GetButtonCount(), 3);  // open, separator, save
  frame.UIEnable(ID_FW_SAVE, FALSE);
  frame.UISetCheck(ID_FW_OPEN, TRUE);
  frame.UIUpdateToolBar();
  EXPECT_FALSE(tb.IsButtonEnabled(ID_FW_SAVE));
  EXPECT_TRUE(tb.IsButtonChecked(ID_FW_OPEN));

  // The menu is reached through the command bar because OnCreate took it off the frame.
  HMENU file = ::GetSubMenu(frame.commandBar.GetMenu(), 0);
  frame.UISetText(ID_FW_OPEN, L"Open again");
  // Windows sends this message just before a popup opens. Sending it by hand brings the menu items
  // up to date without showing a menu.
  frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  EXPECT_TRUE(::GetMenuState(file, ID_FW_SAVE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(::GetMenuState(file, ID_FW_OPEN, MF_BYCOMMAND) & MF_CHECKED);
  wchar_t text[64] = L"";
  ::GetMenuStringW(file, ID_FW_OPEN, text, 64, MF_BYCOMMAND);
  EXPECT_EQ(std::wstring(text), L"Open again");

  // The frame's own entry takes its command before the table; an accelerator of a
  // disabled command that no entry takes is swallowed by the table.
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(ID_FW_SAVE, 1), 0);
  // Save is disabled at this point, yet OnSave still runs because its entry stands before the
  // chain to CUpdateUI. The code 1 marks an accelerator, and a menu choice has 0.
  EXPECT_EQ(frame.commands, std::vector<int>{ID_FW_SAVE * 10 + 1});
  frame.UIEnable(ID_FW_OPEN, FALSE);
  LRESULT res = 0;
  // The map is called directly because its return value tells whether an entry took the message,
  // which SendMessage would not show. Of the three calls, only the accelerator of the disabled
  // command is taken; the menu code 0 and the enabled command pass through.
  EXPECT_TRUE(frame.ProcessWindowMessage(frame, WM_COMMAND, MAKEWPARAM(ID_FW_OPEN, 1), 0, res));
  EXPECT_FALSE(frame.ProcessWindowMessage(frame, WM_COMMAND, MAKEWPARAM(ID_FW_OPEN, 0), 0, res));
  frame.UIEnable(ID_FW_OPEN, TRUE);
  EXPECT_FALSE(frame.ProcessWindowMessage(frame, WM_COMMAND, MAKEWPARAM(ID_FW_OPEN, 1), 0, res));

  // The command bar shows the menu's popups and knows the command images.
  CToolBarCtrl bar(frame.commandBar);
  ASSERT_EQ(bar.GetButtonCount(), 2);
  wchar_t label[32] = L"";
  // TB_GETBUTTONTEXTW takes a command id and not a position, so the second popup is the first
  // button's id plus one.
  bar.SendMessage(TB_GETBUTTONTEXTW, CCommandBarCtrl::kFirstButtonId + 1, reinterpret_cast<LPARAM>(label));
  EXPECT_EQ(std::wstring(label), L"&View");
  // Images count buttons without the separator: open is 0 and save is 1. The view command has no
  // toolbar button and therefore no image.
  EXPECT_EQ(frame.commandBar.GetImageIndex(ID_FW_OPEN), 0);
  EXPECT_EQ(frame.commandBar.GetImageIndex(ID_FW_SAVE), 1);
  EXPECT_EQ(frame.commandBar.GetImageIndex(ID_FW_VIEW), -1);

  // Menu prompts and toolbar tooltips come from the string table.
  EXPECT_EQ(vk::win::LoadResourceText(CWindow::InstanceOfThisModule(), ID_FW_OPEN, false).ToStdWString(),
            L"Opens a layout");
  // Imitates the highlighting of a menu item. The frame answers by switching the status bar to
  // simple mode, where one text replaces the panes.
  frame.SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_FW_OPEN, MF_STRING), reinterpret_cast<LPARAM>(file));
  EXPECT_TRUE(::SendMessageW(frame.m_hWndStatusBar, SB_ISSIMPLE, 0, 0));
  wchar_t prompt[64] = L"";
  ::SendMessageW(frame.m_hWndStatusBar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(prompt));  // simple mode: any part
  EXPECT_EQ(std::wstring(prompt), L"Opens a layout");
  // Imitates a tooltip asking for its text: idFrom carries the command id, and the frame is
  // expected to fill in lpszText.
  NMTTDISPINFOW info{};
  info.hdr = {frame.toolbar, ID_FW_SAVE, static_cast<UINT>(TTN_GETDISPINFOW)};
  frame.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
  ASSERT_NE(info.lpszText, nullptr);
  EXPECT_EQ(std::wstring(info.lpszText), L"Save");
  frame.DestroyWindow();
  t::PumpMessages();
  MSG m;
  ::PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

// Stands in as the splitter's parent and keeps the ids of the commands that arrive there. The
// notification code in the high word is dropped.
class CCommandCatcher : public CWindowImpl<CCommandCatcher, CWindow, CWinTraits<WS_POPUP, 0>> {
 public:
  DECLARE_WND_CLASS(L"VkTestCommandCatcher")
  std::vector<int> ids;
  BEGIN_MSG_MAP(CCommandCatcher)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
  END_MSG_MAP()
  LRESULT OnCommand(UINT, WPARAM w, LPARAM, BOOL&) {
    ids.push_back(LOWORD(w));
    return 0;
  }
};

TEST(Splitter, PanesFollowTheBarAndSinglePaneMode) {
  CCommandCatcher parent;
  RECT pr{0, 0, 400, 300};
  ASSERT_TRUE(parent.Create(nullptr, &pr));
  CSplitterWindow split;
  // The splitter has no border style, so the panes share the full 300 by 200 area.
  RECT r{0, 0, 300, 200};
  ASSERT_TRUE(split.Create(parent, &r, nullptr, WS_CHILD | WS_VISIBLE));
  CWindow left, right;
  left.Create(L"STATIC", split, nullptr, nullptr, WS_CHILD | WS_VISIBLE);
  right.Create(L"STATIC", split, nullptr, nullptr, WS_CHILD | WS_VISIBLE);
  split.SetSplitterPanes(left, right);
  split.SetSplitterPos(100);
  // The bar's width is read from the splitter, so the expected rectangles hold for whatever width
  // it uses.
  int bar = split.m_cxySplitBar;

  struct Case {
    const char* what;
    int pos;     // requested bar position
    int single;  // single-pane mode
    // The rectangle of a hidden pane is left empty in the table and is not compared.
    RECT left, right;
    bool leftShown, rightShown;
  };
  // With a bar of 4, for example, position 100 puts the right pane at 104. Position 1000 is held
  // at 300 - 4 = 296, which leaves the right pane an empty strip from 300 to 300.
  const Case cases[] = {
      {"both panes", 100, SPLIT_PANE_NONE, {0, 0, 100, 200}, {100 + bar, 0, 300, 200}, true, true},
      {"clamped to the far end", 1000, SPLIT_PANE_NONE, {0, 0, 300 - bar, 200}, {300, 0, 300, 200}, true, true},
      {"left alone", 100, SPLIT_PANE_LEFT, {0, 0, 300, 200}, {}, true, false},
      {"right alone", 100, SPLIT_PANE_RIGHT, {}, {0, 0, 300, 200}, false, true},
  };
  for (const Case& c : cases) {
    // Going back to two panes first keeps the single-pane mode of one case from affecting the
    // position set in the next.
    split.SetSinglePaneMode(SPLIT_PANE_NONE);
    split.SetSplitterPos(c.pos);
    split.SetSinglePaneMode(c.single);
    // Looks at the pane's own style bit. IsWindowVisible would also ask the ancestors, and the
    // parent popup here is not shown.
    EXPECT_EQ((left.GetStyle() & WS_VISIBLE) != 0, c.leftShown) << c.what;
    EXPECT_EQ((right.GetStyle() & WS_VISIBLE) != 0, c.rightShown) << c.what;
    if (c.leftShown) {
      RECT got = ChildRect(left);
      EXPECT_TRUE(::EqualRect(&got, &c.left)) << c.what << " left " << got.left << "," << got.right;
    }
    if (c.rightShown) {
      RECT got = ChildRect(right);
      EXPECT_TRUE(::EqualRect(&got, &c.right)) << c.what << " right " << got.left << "," << got.right;
    }
  }

  // Dragging the bar, unless the splitter is non-interactive.
  split.SetSinglePaneMode(SPLIT_PANE_NONE);
  split.SetSplitterPos(100);
  split.SetSplitterExtendedStyle(SPLIT_NONINTERACTIVE);
  split.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(101, 50));
  split.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(151, 50));
  split.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(151, 50));
  EXPECT_EQ(split.GetSplitterPos(), 100);
  split.SetSplitterExtendedStyle(0);
  // The press at 101 is one pixel inside the bar that starts at 100. The splitter keeps that
  // offset while dragging, so the move to 151 ends at 150 and not 151.
  split.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(101, 50));
  split.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(151, 50));
  split.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(151, 50));
  EXPECT_EQ(split.GetSplitterPos(), 150);
  EXPECT_EQ(ChildRect(left).right, 150);

  // Commands of the panes go on to the splitter's parent.
  split.SendMessage(WM_COMMAND, MAKEWPARAM(77, BN_CLICKED), reinterpret_cast<LPARAM>(left.m_hWnd));
  EXPECT_EQ(parent.ids, std::vector<int>{77});
  // Destroying the parent takes the splitter and both panes with it.
  parent.DestroyWindow();
}

// Counts OnApply calls over both pages together. Each case sets it back to 0 before its sheet
// opens.
int g_applied = 0;

class CFirstPage : public CPropertyPageImpl<CFirstPage> {
 public:
  enum { IDD = IDD_FW_PAGE1 };
  std::wstring value;
  BEGIN_MSG_MAP(CFirstPage)
    CHAIN_MSG_MAP(CPropertyPageImpl<CFirstPage>)
  END_MSG_MAP()
  // A page with an empty value cannot be left or applied.
  BOOL OnKillActive() { return GetDlgItemText(IDC_FW_VALUE).GetLength() > 0; }
  // Copies the text while the page's window still exists, because the test reads it after the
  // sheet has closed.
  BOOL OnApply() {
    value = GetDlgItemText(IDC_FW_VALUE).ToStdWString();
    ++g_applied;
    return TRUE;
  }
};

class CSecondPage : public CPropertyPageImpl<CSecondPage> {
 public:
  enum { IDD = IDD_FW_PAGE2 };
  bool option = false;
  int activations = 0;
  BEGIN_MSG_MAP(CSecondPage)
    CHAIN_MSG_MAP(CPropertyPageImpl<CSecondPage>)
  END_MSG_MAP()
  BOOL OnSetActive() {
    ++activations;
    return TRUE;
  }
  BOOL OnApply() {
    option = IsDlgButtonChecked(IDC_FW_CHECK) == BST_CHECKED;
    ++g_applied;
    return TRUE;
  }
};

class CTestSheet : public CPropertySheetImpl<CTestSheet> {
 public:
  // The flag removes the Apply button. It must be in the header before DoModal creates the sheet,
  // hence the constructor.
  explicit CTestSheet(LPCWSTR title) : CPropertySheetImpl<CTestSheet>(title) { m_psh.dwFlags |= PSH_NOAPPLYNOW; }
};

TEST(PropertySheets, DrivenSheetAppliesEveryPageOrStaysOnAnInvalidOne) {
  struct Case {
    const char* what;
    const wchar_t* typed;  // first page's value
    INT_PTR expected;      // sheet result
    int applied;
  };
  const Case cases[] = {
      {"valid: OK applies both pages", L"42", 1, 2},
      {"invalid: OK refused, then cancelled", L"", 0, 0},
  };
  for (const Case& c : cases) {
    vk::testing::UiRecorder ui;
    g_applied = 0;
    CFirstPage first;
    CSecondPage second;
    CTestSheet sheet(L"Test sheet");
    sheet.AddPage(first.Create());
    sheet.AddPage(second.Create());
    bool stayed = false;
    // The callback has to be registered before DoModal, which does not return until the sheet is
    // closed. It then works the open sheet as a user would.
    ui.Drive([&](HWND h) {
      EXPECT_EQ(sheet.m_hWnd, h);  // the sheet object is bound to its window
      HWND page = PropSheet_GetCurrentPageHwnd(h);
      EXPECT_EQ(page, first.m_hWnd);
      t::SetText(page, IDC_FW_VALUE, c.typed);
      PropSheet_SetCurSel(h, nullptr, 1);  // refused while the first page is invalid
      // A page's window is created when the page is first selected. In the invalid case the change
      // of page was refused, so the second page has no window to click in.
      if (second.m_hWnd) t::Click(second.m_hWnd, IDC_FW_CHECK);
      PropSheet_PressButton(h, PSBTN_OK);  // posted by the sheet to itself
      t::PumpMessages();
      // A sheet that has accepted OK reports no current page, so a page handle here means that OK
      // was refused. The returned IDCANCEL then closes that sheet, giving result 0.
      stayed = PropSheet_GetCurrentPageHwnd(h) != nullptr;
      return IDCANCEL;
    });
    EXPECT_EQ(sheet.DoModal(nullptr), c.expected) << c.what;
    EXPECT_EQ(g_applied, c.applied) << c.what;
    EXPECT_EQ(stayed, c.applied == 0) << c.what;
    if (c.applied) {
      EXPECT_EQ(first.value, L"42");
      EXPECT_TRUE(second.option);
      // Selecting the second page activates it once, and pressing OK there must not activate it
      // again.
      EXPECT_EQ(second.activations, 1);
    }
    ASSERT_EQ(ui.modals().size(), 1u);
    EXPECT_EQ(ui.modals()[0].kind, VkUiModalPropertySheet);
    EXPECT_EQ(sheet.m_hWnd, nullptr);
  }
}

class CTipsDlg : public CDialogImpl<CTipsDlg>, public CToolTipDialog<CTipsDlg> {
 public:
  enum { IDD = IDD_FW_TIPS };
  bool initSeen = false;
  // The mixin stands first so that it sees WM_INITDIALOG and can set up its tips. OnInitDialog
  // takes the message, so with the order reversed the mixin would not get it.
  BEGIN_MSG_MAP(CTipsDlg)
    CHAIN_MSG_MAP(CToolTipDialog<CTipsDlg>)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
  END_MSG_MAP()
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    initSeen = true;
    return TRUE;
  }
};

TEST(ToolTipDialog, EveryChildWithAnIdGetsATool) {
  CTipsDlg dlg;
  ASSERT_TRUE(dlg.Create(nullptr));
  EXPECT_TRUE(dlg.initSeen);  // the mixin declined WM_INITDIALOG
  ASSERT_TRUE(dlg.m_tip.IsWindow());
  EXPECT_EQ(dlg.m_tip.GetToolCount(), 2);  // the edit and OK; the label has no id
  wchar_t text[80] = L"";
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  ti.hwnd = dlg;
  // The tool is identified by the dialog and the child's window handle, not by the control id.
  // Both must match the registered tool for the text to be found.
  ti.uId = reinterpret_cast<UINT_PTR>(dlg.GetDlgItem(IDC_FW_TIPPED));
  ti.lpszText = text;
  dlg.m_tip.SendMessage(TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(std::wstring(text), L"The name of the gun");
  dlg.DestroyWindow();
}

}  // namespace
