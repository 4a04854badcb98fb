// The side bar's target pages: TargetListDialog (311), TargetPickerDialog (312, with the window
// that catches clicks on the design view) and TargetCreationFinalDialog (314). Each is a modeless
// child of the side bar made with the World; the side bar places it at (0, 180), offers its
// client size (WM_USER+1) and opens the next page when a page posts WM_USER+12 with the page type
// in wParam. The decisions are the portable pages' (target_list_page, target_picker,
// target_final_page); these windows show them.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <memory>

#include "designer/designer_messages.h"
#include "designer/designer_ports.h"
#include "designer/page_scroller.h"
#include "designer/target_final_page.h"
#include "designer/target_list_page.h"
#include "designer/target_picker.h"
#include "foundation/controls/win/list_view_cell_editor.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "platform/win/window_impl.h"

namespace designer {

class World;

// Ids are unique only within one page. 1001 is New in the list, Next in the picker and Preview on
// the last page; 1003 is Delete, Cancel and Back in turn. That works because each dialog looks up
// ids in its own message map and among its own children, so a handler or GetDlgItem call moved to
// another page can silently hit a different button.
enum TargetPageControls {
  IDC_TARGETS_CAPTION = 1623,
  IDC_TARGETS_LIST = 1365,
  IDC_TARGETS_NEW = 1001,
  IDC_TARGETS_FROM_SELECTION = 1638,
  IDC_TARGETS_EDIT = 1002,
  IDC_TARGETS_DELETE = 1003,
  IDC_TARGETS_UP = 1640,
  IDC_TARGETS_DOWN = 1641,
  IDC_TARGETS_PREVIEW = 1642,
  IDC_ORDER_CAPTION = 1645,
  IDC_ORDER_LIST = 1644,
  IDC_ORDER_ADD = 1646,
  IDC_ORDER_TIMES = 1647,
  IDC_ORDER_REMOVE = 1648,
  IDC_ORDER_UP = 1643,
  IDC_ORDER_DOWN = 1649,
  IDC_ORDER_EDITOR = 1381,
  IDC_ORDER_SHUFFLE = 1445,

  IDC_PICK_STAND = 1628,
  IDC_PICK_FIRST = 1629,
  IDC_PICK_SECOND = 1630,
  IDC_PICK_NEXT = 1001,
  IDC_PICK_CANCEL = 1003,

  IDC_FINAL_DIRECTION = 1585,
  IDC_FINAL_NAME = 1378,
  IDC_FINAL_MODE = 1800,
  IDC_FINAL_DELAY = 1433,
  IDC_FINAL_DELAY_UNIT = 1773,
  IDC_FINAL_ORDER = 1139,
  IDC_FINAL_EXPLANATION = 1652,
  IDC_FINAL_BACK = 1003,
  IDC_FINAL_PREVIEW = 1001,
  IDC_FINAL_CANCEL = 1002,
  IDC_FINAL_FINISH = 1636,
};

// The scrolling every target page shares: its full height as it opened, WM_USER+1 and WM_VSCROLL.
class TargetPageScrolling {
 public:
  void Remember(HWND page);
  void OnSize(HWND page, LPARAM sideBarSize);
  void OnScroll(HWND page, WPARAM request);
  // Hands out the live object, not a copy, so the reference lasts only as long as the page that
  // holds it.
  const PageScroller& Scroller() const { return m_scroller; }

 private:
  void ApplyBar(HWND page);
  PageScroller m_scroller;
};

// Two different controls share this page: the targets sit in a list box (LBN_ codes through
// WM_COMMAND) and the order in a list view (LVN_ codes through WM_NOTIFY). Hence the paired
// helpers for filling, reading and selecting rows, one for each control.
class TargetListDialog : public CDialogImpl<TargetListDialog> {
 public:
  enum { IDD = kPanelTargetList };
  HWND Create(HWND sideBar, World& world);
  const PageScroller& Scroller() const { return m_scrolling.Scroller(); }

  // COMMAND_HANDLER matches both id and notification code, while COMMAND_ID_HANDLER matches the id
  // whatever the code. The first matching entry takes the message, so a broad id entry placed
  // above a narrow one for the same id would swallow it.
  BEGIN_MSG_MAP(TargetListDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    MESSAGE_HANDLER(kMsgLayoutArea, OnLayoutArea)
    MESSAGE_HANDLER(kMsgSelectionState, OnSelectionChanged)
    MESSAGE_HANDLER(kMsgTargetsDeleted, OnTargetsChanged)
    MESSAGE_HANDLER(kMsgCellEdited, OnCellEdited)
    COMMAND_HANDLER(IDC_TARGETS_LIST, LBN_SELCHANGE, OnTargetSelChange)
    COMMAND_HANDLER(IDC_TARGETS_LIST, LBN_SETFOCUS, OnTargetFocus)
    COMMAND_ID_HANDLER(IDC_TARGETS_NEW, OnNew)
    COMMAND_ID_HANDLER(IDC_TARGETS_FROM_SELECTION, OnFromSelection)
    COMMAND_ID_HANDLER(IDC_TARGETS_EDIT, OnEdit)
    COMMAND_ID_HANDLER(IDC_TARGETS_DELETE, OnDelete)
    COMMAND_ID_HANDLER(IDC_TARGETS_UP, OnMoveTarget)
    COMMAND_ID_HANDLER(IDC_TARGETS_DOWN, OnMoveTarget)
    COMMAND_ID_HANDLER(IDC_TARGETS_PREVIEW, OnPreview)
    COMMAND_ID_HANDLER(IDC_ORDER_ADD, OnAddToOrder)
    COMMAND_ID_HANDLER(IDC_ORDER_TIMES, OnEditTimes)
    COMMAND_ID_HANDLER(IDC_ORDER_REMOVE, OnRemoveFromOrder)
    COMMAND_ID_HANDLER(IDC_ORDER_UP, OnMoveEntry)
    COMMAND_ID_HANDLER(IDC_ORDER_DOWN, OnMoveEntry)
    COMMAND_ID_HANDLER(IDC_ORDER_SHUFFLE, OnShuffle)
    NOTIFY_HANDLER(IDC_ORDER_LIST, NM_SETFOCUS, OnOrderFocus)
    NOTIFY_HANDLER(IDC_ORDER_LIST, LVN_ITEMCHANGED, OnOrderItemChanged)
  END_MSG_MAP()

 private:
  // WM_INITDIALOG arrives while the window is still being created, before Create has returned.
  // What the handler needs must therefore come through lParam or be stored in the object
  // beforehand.
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&);
  // lParam is the side bar's client size, the same packed value that TargetPageScrolling::OnSize
  // takes.
  LRESULT OnLayoutArea(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnSelectionChanged(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnTargetsChanged(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCellEdited(UINT, WPARAM, LPARAM lParam, BOOL&);
  // Windows sends LBN_SELCHANGE for the user's choice but not for one made with LB_SETCURSEL.
  // After a selection made by code, the buttons need their own update.
  LRESULT OnTargetSelChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnTargetFocus(WORD, WORD, HWND, BOOL&);
  LRESULT OnNew(WORD, WORD, HWND, BOOL&);
  LRESULT OnFromSelection(WORD, WORD, HWND, BOOL&);
  LRESULT OnEdit(WORD, WORD, HWND, BOOL&);
  LRESULT OnDelete(WORD, WORD, HWND, BOOL&);
  // Up and Down both lead here; id tells which was pressed, IDC_TARGETS_UP or IDC_TARGETS_DOWN.
  LRESULT OnMoveTarget(WORD, WORD id, HWND, BOOL&);
  LRESULT OnPreview(WORD, WORD, HWND, BOOL&);
  LRESULT OnAddToOrder(WORD, WORD, HWND, BOOL&);
  LRESULT OnEditTimes(WORD, WORD, HWND, BOOL&);
  LRESULT OnRemoveFromOrder(WORD, WORD, HWND, BOOL&);
  // Shared in the same way by IDC_ORDER_UP and IDC_ORDER_DOWN, for the selected entry of the
  // order.
  LRESULT OnMoveEntry(WORD, WORD id, HWND, BOOL&);
  LRESULT OnShuffle(WORD, WORD, HWND, BOOL&);
  LRESULT OnOrderFocus(int, LPNMHDR, BOOL&);
  // For LVN_ITEMCHANGED the header is the start of an NMLISTVIEW, which holds the row and its old
  // and new state. Moving the selection from row 2 to row 5 brings at least two calls, one for the
  // row that loses it and one for the row that gains it.
  LRESULT OnOrderItemChanged(int, LPNMHDR header, BOOL&);

  void FillTargets();
  void FillOrder();
  int SelectedTarget() const;
  int SelectedEntry() const;
  void SelectTargetRow(int row);
  void SelectEntryRow(int row);
  void UpdateTargetButtons();
  void UpdateOrderButtons();
  void SyncWithSelection();
  void RemoveEntry(int row);
  void OpenPage(int page);

  CMessageSection m_texts;
  CListViewCellEditor m_editor;
  SideBarPort* m_sideBar = nullptr;
  // Borrowed from the caller of Create and null until set; the page has no destructor that would
  // free it.
  World* m_world = nullptr;
  TargetPageScrolling m_scrolling;
  // A list view sends LVN_ITEMCHANGED for changes made by code as well as by the user, and the
  // message does not say which. State kept outside the message is needed to tell them apart.
  bool m_filling = false;
};

// The catcher points to its page and the page holds the catcher by value. Only the pointer can do
// with an incomplete type, so the catcher is defined first and the page is merely declared here.
class TargetPickerDialog;

// Laid over the design view while the picker is open: it paints nothing and takes the clicks.
class TargetPickCatcher : public CWindowImpl<TargetPickCatcher> {
 public:
  // Back pointer, not owned, and null until it is set from outside the class.
  TargetPickerDialog* page = nullptr;
  BEGIN_MSG_MAP(TargetPickCatcher)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
  END_MSG_MAP()

 private:
  // A nonzero answer tells Windows that the background is done, so the design underneath is not
  // wiped with a brush.
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
};

class TargetPickerDialog : public CDialogImpl<TargetPickerDialog> {
 public:
  enum { IDD = kPanelTargetPicker };
  // The catcher covers the design view's client area.
  HWND Create(HWND sideBar, World& world, HWND designView);
  HWND Catcher() const { return m_catcher.m_hWnd; }
  // Null until the picker exists. The page keeps ownership, so callers must not delete it or hold
  // it beyond the page.
  const TargetPicker* Picker() const { return m_picker.get(); }
  void OnPick();

  // Of the three pages only this one handles WM_DESTROY; it is also the only one with a second
  // window, m_catcher, besides its own dialog.
  BEGIN_MSG_MAP(TargetPickerDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    MESSAGE_HANDLER(kMsgLayoutArea, OnLayoutArea)
    COMMAND_ID_HANDLER(IDC_PICK_NEXT, OnNext)
    COMMAND_ID_HANDLER(IDC_PICK_CANCEL, OnCancel)
  END_MSG_MAP()

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&);
  LRESULT OnLayoutArea(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnNext(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  void ShowState();
  void FitCatcher();

  CMessageSection m_texts;
  TargetPickCatcher m_catcher;
  World* m_world = nullptr;
  // Borrowed handle of the window to be covered; null until set.
  HWND m_designView = nullptr;
  std::unique_ptr<TargetPicker> m_picker;
  TargetPageScrolling m_scrolling;
};

class TargetCreationFinalDialog : public CDialogImpl<TargetCreationFinalDialog> {
 public:
  enum { IDD = kPanelTargetFinal };
  HWND Create(HWND sideBar, World& world);
  // The side bar's target under creation.
  LayoutTarget* GetTarget() const { return m_page != nullptr ? m_page->GetTarget() : nullptr; }
  // Null before the page's logic is made, the same case in which GetTarget answers null instead of
  // following m_page.
  const TargetFinalPage* Page() const { return m_page.get(); }

  // The two edit boxes report EN_CHANGE even when code sets their text, whereas the combo boxes
  // send CBN_SELCHANGE only for the user's choice. Filling the name or delay therefore reaches
  // OnNameChange or OnDelayChange as typing would.
  BEGIN_MSG_MAP(TargetCreationFinalDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    MESSAGE_HANDLER(WM_HSCROLL, OnHScroll)
    MESSAGE_HANDLER(kMsgLayoutArea, OnLayoutArea)
    COMMAND_HANDLER(IDC_FINAL_MODE, CBN_SELCHANGE, OnModeChange)
    COMMAND_HANDLER(IDC_FINAL_ORDER, CBN_SELCHANGE, OnOrderChange)
    COMMAND_HANDLER(IDC_FINAL_NAME, EN_CHANGE, OnNameChange)
    COMMAND_HANDLER(IDC_FINAL_DELAY, EN_CHANGE, OnDelayChange)
    COMMAND_ID_HANDLER(IDC_FINAL_PREVIEW, OnPreview)
    COMMAND_ID_HANDLER(IDC_FINAL_BACK, OnBack)
    COMMAND_ID_HANDLER(IDC_FINAL_CANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDC_FINAL_FINISH, OnFinish)
  END_MSG_MAP()

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&);
  // For a slider, lParam is the handle of the control that moved. OnVScroll uses wParam instead,
  // since there the request concerns the page's own scroll bar.
  LRESULT OnHScroll(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnLayoutArea(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnModeChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnOrderChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnNameChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnDelayChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnPreview(WORD, WORD, HWND, BOOL&);
  LRESULT OnBack(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnFinish(WORD, WORD, HWND, BOOL&);
  void ShowMode();
  void FillOrderBox();

  CMessageSection m_texts;
  World* m_world = nullptr;
  std::unique_ptr<TargetFinalPage> m_page;
  TargetPageScrolling m_scrolling;
  RECT m_modeRect{};
  // Needed for the edit boxes' EN_CHANGE, which looks the same whether it comes from typing or
  // from code.
  bool m_filling = false;
};

}  // namespace designer
