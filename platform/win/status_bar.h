// CMultiPaneStatusBarCtrl: a status bar whose panes are named by ids. Pane ID_DEFAULT_PANE
// takes what the others leave; the others are right-aligned with fixed widths (the width given
// plus the bar's spacing between panes), laid out again on every resize.
//
//   int panes[] = {ID_DEFAULT_PANE, 12001, 12000};
//   status.Create(frame, L"Ready");  status.SetPanes(panes, 3);
//   status.SetPaneWidth(12001, 200);  status.SetPaneText(12000, L"Metric");
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "platform/win/controls.h"
#include "platform/win/window_impl.h"

#ifndef ID_DEFAULT_PANE
#define ID_DEFAULT_PANE 0
#endif
#define VK_IDW_STATUS_BAR 0xE801
// Asks a multi-pane status bar for the index of pane id (wParam); -1 when it has none.
#define VK_SBM_PANEINDEX (WM_APP + 0x3F00)

class CMultiPaneStatusBarCtrl : public CWindowImpl<CMultiPaneStatusBarCtrl, CStatusBarCtrl> {
 public:
  DECLARE_WND_SUPERCLASS(L"VkMultiPaneStatusBar", STATUSCLASSNAMEW)

  HWND Create(HWND parent, LPCWSTR text,
              DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | SBARS_SIZEGRIP,
              UINT id = VK_IDW_STATUS_BAR) {
    EnsureCommonControls();
    return CWindowImpl::Create(parent, nullptr, text, style, 0, id);
  }

  // The panes by id, in order from left to right; the default pane's text is kept.
  BOOL SetPanes(const int* ids, int count, bool keepDefaultText = true) {
    if (count <= 0) return FALSE;
    CString defaultText = keepDefaultText ? CStatusBarCtrl::GetText(0) : CString();
    m_ids.assign(ids, ids + count);
    m_widths.assign(static_cast<size_t>(count), 100);
    UpdatePanesLayout();
    if (keepDefaultText) SetPaneText(ID_DEFAULT_PANE, defaultText);
    return TRUE;
  }
  int GetPaneCount() const { return static_cast<int>(m_ids.size()); }
  int GetPaneIndexFromID(int id) const {
    for (size_t i = 0; i < m_ids.size(); ++i)
      if (m_ids[i] == id) return static_cast<int>(i);
    return -1;
  }
  BOOL SetPaneWidth(int id, int width) {
    int i = GetPaneIndexFromID(id);
    if (i < 0 || id == ID_DEFAULT_PANE) return FALSE;
    m_widths[static_cast<size_t>(i)] = width;
    UpdatePanesLayout();
    return TRUE;
  }
  BOOL SetPaneText(int id, LPCWSTR text, int type = 0) {
    int i = GetPaneIndexFromID(id);
    return i >= 0 && SetText(i, text, type);
  }
  CString GetPaneText(int id) const {
    int i = GetPaneIndexFromID(id);
    return i >= 0 ? CStatusBarCtrl::GetText(i) : CString();
  }
  BOOL SetPaneIcon(int id, HICON icon) {
    int i = GetPaneIndexFromID(id);
    return i >= 0 && SetIcon(i, icon);
  }
  // Right edge of each pane, as last laid out.
  BOOL GetPaneRect(int id, LPRECT r) const {
    int i = GetPaneIndexFromID(id);
    return i >= 0 && SendMessage(SB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(r));
  }

  void UpdatePanesLayout() {
    if (!m_hWnd || m_ids.empty()) return;
    RECT client;
    GetClientRect(&client);
    int borders[3] = {0, 0, 0};
    GetBorders(borders);
    int right = client.right;
    if (GetStyle() & SBARS_SIZEGRIP) right -= ::GetSystemMetrics(SM_CXVSCROLL);
    std::vector<int> edges(m_ids.size());
    for (size_t k = m_ids.size(); k-- > 0;) {
      edges[k] = right;
      if (m_ids[k] != ID_DEFAULT_PANE) right -= m_widths[k] + borders[2];
    }
    if (!edges.empty() && (GetStyle() & SBARS_SIZEGRIP)) edges.back() = -1;  // to the grip
    SetParts(static_cast<int>(edges.size()), edges.data());
  }

  BEGIN_MSG_MAP(CMultiPaneStatusBarCtrl)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(VK_SBM_PANEINDEX, OnPaneIndex)
  END_MSG_MAP()

 private:
  std::vector<int> m_ids;
  std::vector<int> m_widths;

  LRESULT OnSize(UINT msg, WPARAM w, LPARAM l, BOOL&) {
    LRESULT r = DefWindowProc(msg, w, l);
    UpdatePanesLayout();
    return r;
  }
  LRESULT OnPaneIndex(UINT, WPARAM w, LPARAM, BOOL&) { return GetPaneIndexFromID(static_cast<int>(w)); }
};
