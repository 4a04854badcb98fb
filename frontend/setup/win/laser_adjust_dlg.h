// CLaserAdjustDlg: the laser adjustment dialog (template 300, section "LaserAdjust", Help page
// "LaserAdjustAdvanced"): the unit's saved laser positions, the position being edited and the
// sixteen arrow buttons (CRepeatingButton, Wingdings glyphs) that move each head's spot.
// CLaserAnchorAdjustDlg (template 302) is the one the user normally sees: an anchor point of an
// anchored layout, or the unit's laser start position. The logic is LaserAdjustCore's
// (setup/laser_adjust_core.h); these are its windows.
//
//   int r = RunLaserAnchorAdjust(owner, app, view, engine, layout, layout.GetAnchorMode(), nullptr);
//   if (ShowLaserAdjustNotice(owner) == IDOK) ...
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "foundation/controls/win/repeating_button.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "setup/laser_adjust_core.h"

enum LaserAdjustDialogIds {
  IDD_LASER_ADJUST = 300,
  IDD_LASER_ANCHOR_ADJUST = 302,
  IDC_LASER_ADJUST_HELP = 9,
  WM_LASER_REFUSED_ROW = WM_USER + 10,
};

class CLaserAdjustDlg : public CDialogImpl<CLaserAdjustDlg>, public LaserAdjustWindow {
 public:
  enum { IDD = IDD_LASER_ADJUST };

  CLaserAdjustDlg(CAppData& app, GraphView& view, LayoutEngine& engine);
  ~CLaserAdjustDlg() override;

  // 1 after OK, 2 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND owner);
  LaserAdjustCore* Core() { return m_core.get(); }

  // Whether the left mouse button is down, for the arrow buttons' held state; tests hold it
  // here (null puts the system's state back).
  using ButtonProbe = bool (*)();
  static void SetLeftButtonProbe(ButtonProbe probe);

  BEGIN_MSG_MAP(CLaserAdjustDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_LASER_REFUSED_ROW, OnRefusedRow)
    NOTIFY_HANDLER(kLaserList, LVN_ITEMCHANGED, OnListChanged)
  END_MSG_MAP()

  // LaserAdjustWindow.
  CString Text(int n) override;
  CString PointText(int n, const LaserPointItems& items) override;
  CString GetItemText(int id) override { return m_helper.GetItemText(id); }
  void SetItemText(int id, const CString& text) override { SetDlgItemText(id, text); }
  void ShowItem(int id, bool shown) override { m_helper.ShowItem(id, shown ? SW_SHOW : SW_HIDE); }
  void EnableItem(int id, bool enabled) override { m_helper.EnableItem(id, enabled); }
  void FocusItem(int id) override;
  void FillDropList(int id, const std::vector<std::pair<CString, int>>& entries, int selectData) override;
  void SelectDropData(int id, int data) override;
  int DropData(int id) override;
  void InsertRow(int row, const LaserRow& content) override;
  void SetRow(int row, const LaserRow& content) override;
  void DeleteRow(int row) override { m_helper.DeleteListItem(kLaserList, row); }
  void ClearRows() override { m_helper.ClearList(kLaserList); }
  void SelectRow(int row, bool selected) override;
  void PostRefusal(int row) override { PostMessage(WM_LASER_REFUSED_ROW, static_cast<WPARAM>(row), 0); }
  void ShowMessage(int n) override;
  bool AskYesNo(int n, const CString& item1) override;
  bool LeftButtonDown() override;
  int RunAdvanced() override;

  // The arrow buttons' fonts, for the tests' look at the glyphs.
  HFONT SmallArrowFont() const { return m_smallFont; }
  HFONT LargeArrowFont() const { return m_largeFont; }

 protected:
  CAppData& m_app;
  GraphView& m_view;
  LayoutEngine& m_engine;
  int m_template = IDD_LASER_ADJUST;
  std::unique_ptr<LaserAdjustCore> m_core;
  CMessageSection m_section;
  CDialogHelper m_helper;
  bool m_imperial = false;

  virtual std::unique_ptr<LaserAdjustCore> MakeCore();
  // The dialog's own commands before the shared ones; true when handled.
  virtual bool OnOwnCommand(int id, int code);
  virtual void AfterOpen();
  virtual const wchar_t* HelpPage() const { return L"LaserAdjustAdvanced"; }

 private:
  CRepeatingButton m_arrows[16];
  HFONT m_smallFont = nullptr;
  HFONT m_largeFont = nullptr;

  void MakeArrowButtons();
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnRefusedRow(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnListChanged(int, LPNMHDR, BOOL&);
};

class CLaserAnchorAdjustDlg : public CLaserAdjustDlg {
 public:
  // pending: the anchor points dialog's edits, or null.
  CLaserAnchorAdjustDlg(CAppData& app, GraphView& view, LayoutEngine& engine, CWorldDefinition& layout, int mode,
                        const std::vector<AnchorEdit>* pending);
  LaserAnchorAdjustCore* AnchorCore() { return static_cast<LaserAnchorAdjustCore*>(m_core.get()); }

 protected:
  std::unique_ptr<LaserAdjustCore> MakeCore() override;
  bool OnOwnCommand(int id, int code) override;
  void AfterOpen() override;
  const wchar_t* HelpPage() const override;

 private:
  CWorldDefinition& m_layout;
  int m_mode;
  const std::vector<AnchorEdit>* m_pending;
};

// Message 164 of "LaserAdjust" in a box with OK and Cancel (Cancel the default): the answer;
// Cancel without a box when the message is empty.
int ShowLaserAdjustNotice(HWND owner);

// The laser anchor adjustment on a layout with an anchor mode (0: the unit's start position)
// and the anchor points dialog's pending edits (or none): the dialog's result.
int RunLaserAnchorAdjust(HWND owner, CAppData& app, GraphView& view, LayoutEngine& engine, CWorldDefinition& layout,
                         int mode, const std::vector<AnchorEdit>* pending);
