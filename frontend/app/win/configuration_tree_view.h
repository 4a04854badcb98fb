// CConfigurationTreeView: the side panel's configuration section. The install folder's tree
// file ("velkora.cft") gives its headings; the shooters with their guns, the clays, the chokes
// and the squads fill it as they are when the main window opens. Double-clicking a clay or a
// choke opens its editor on it (through the frame, which asks the administrator password).
//
//   view.Create(sidePanel, nullptr, nullptr, WS_CHILD);
//   view.Fill(installFolder + L"velkora.cft");   // no tree control without top-level nodes
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "data/config_tree.h"
#include "platform/win/window_impl.h"

class CAppData;
class FileSystem;

// What a double-click on a clay or choke item runs: the editor with that record chosen
// (preselect: its position + 1).
class ConfigTreeEditors {
 public:
  virtual ~ConfigTreeEditors() = default;
  virtual void EditEquipment(bool chokes, int preselect) = 0;
};

class CConfigurationTreeView : public CWindowImpl<CConfigurationTreeView> {
 public:
  DECLARE_WND_CLASS_EX(L"VkConfigurationTreeView", CS_HREDRAW | CS_VREDRAW, COLOR_BTNFACE)
  static constexpr int kTreeControlId = 13450;

  CConfigurationTreeView(const CAppData& app, FileSystem& files, ConfigTreeLists& lists, ConfigTreeEditors& editors)
      : m_app(app), m_files(files), m_lists(lists), m_editors(editors) {}

  // Reads the tree file: the number of top-level nodes (or minus the error); with some, the
  // tree control over the whole client area (made once) with every node under its root.
  int Fill(const CString& treeFile);
  HWND TreeControl() const { return m_tree; }

  BEGIN_MSG_MAP(CConfigurationTreeView)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    NOTIFY_HANDLER(kTreeControlId, TVN_DELETEITEMW, OnDeleteItem)
    NOTIFY_HANDLER(kTreeControlId, NM_DBLCLK, OnDoubleClick)
  END_MSG_MAP()

 private:
  const CAppData& m_app;
  FileSystem& m_files;
  ConfigTreeLists& m_lists;
  ConfigTreeEditors& m_editors;
  CConfigTree m_root;
  HWND m_tree = nullptr;

  void InsertRows(HTREEITEM parent, const std::vector<ConfigTreeRow>& rows);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDeleteItem(int, LPNMHDR header, BOOL&);
  LRESULT OnDoubleClick(int, LPNMHDR, BOOL&);
};
