/*
 * Shows a configuration file as a Win32 tree control and opens the equipment editor from a
 * double-clicked row. Fill loads the file into m_root, creates the control if there is none yet
 * and hands the expanded rows to InsertRows. Each row's lParam points to a heap copy of its
 * ConfigItem, which a double-click reads and the control's delete notification frees.
 */
#include "app/win/configuration_tree_view.h"

#include <memory>

#include "foundation/app_data.h"

int CConfigurationTreeView::Fill(const CString& treeFile) {
  const int count = m_root.Load(m_files, treeFile, [](const CString& line) { ::OutputDebugStringW(line); });
  // A count of zero or less goes straight back to the caller, with the control neither created nor
  // changed.
  if (count <= 0) return count;
  if (m_tree == nullptr) {
    RECT client{};
    GetClientRect(&client);
    m_tree = ::CreateWindowExW(
        0, WC_TREEVIEWW, L"",
        WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 0, 0, client.right,
        client.bottom, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTreeControlId)),
        ::GetModuleHandleW(nullptr), nullptr);
  }
  if (m_tree != nullptr) InsertRows(TVI_ROOT, ExpandConfigTree(m_root, m_lists));
  return count;
}

// Depth first; TVI_LAST keeps siblings in the order of rows.
void CConfigurationTreeView::InsertRows(HTREEITEM parent, const std::vector<ConfigTreeRow>& rows) {
  for (const ConfigTreeRow& row : rows) {
    // Each item owns its key; TVN_DELETEITEM frees it.
    auto item = std::make_unique<ConfigItem>(row.item);
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t*>(row.item.text.GetString());
    insert.item.lParam = reinterpret_cast<LPARAM>(item.get());
    const HTREEITEM added =
        reinterpret_cast<HTREEITEM>(::SendMessageW(m_tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    // A refused row's copy is freed by the unique_ptr. Its children are skipped too: a null parent
    // would put them at the root.
    if (added == nullptr) continue;
    // From here the control holds the only pointer; keeping ownership as well would free the item
    // twice.
    item.release();
    InsertRows(added, row.children);
  }
}

LRESULT CConfigurationTreeView::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
  // A size message can come before Fill has made the control.
  if (m_tree != nullptr)
    ::SetWindowPos(m_tree, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

LRESULT CConfigurationTreeView::OnDeleteItem(int, LPNMHDR header, BOOL&) {
  const auto* view = reinterpret_cast<const NMTREEVIEWW*>(header);
  delete reinterpret_cast<ConfigItem*>(view->itemOld.lParam);
  return 0;
}

LRESULT CConfigurationTreeView::OnDoubleClick(int, LPNMHDR, BOOL&) {
  const HTREEITEM selected = reinterpret_cast<HTREEITEM>(::SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  if (selected == nullptr) return 0;
  TVITEMW item{};
  item.mask = TVIF_PARAM;
  item.hItem = selected;
  if (!::SendMessageW(m_tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) || item.lParam == 0) return 0;
  const ConfigItem& chosen = *reinterpret_cast<const ConfigItem*>(item.lParam);
  // The record is looked up again: one deleted since the tree was filled opens nothing.
  const int preselect = ConfigItemEditorPreselect(m_app, chosen);
  // Only kConfigChoke passes true; every other kind passes false.
  if (preselect > 0) m_editors.EditEquipment(chosen.kind == kConfigChoke, preselect);
  return 0;
}
