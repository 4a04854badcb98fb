// The tool panel's two modal dialogs: CLayoutDetailsDlg (template 256, section "LayoutDetails")
// edits the layout's name, description and background picture; SaveAsDlg (template 320, section
// "LayoutDesign") asks for the name to save under. Both run through the modal seam and refuse a
// name that cannot be a file name in "CDLayouts\" with a fixed English box.
//
//   CLayoutDetailsDlg details(panel);  details.SetName(..);  details.SetDescription(..);
//   if (details.DoModal(mainWindow) == IDOK) { details.GetName(); details.GetPicturePath(); ... }
#pragma once
#include <windows.h>

#include <optional>

#include "designer/layout_details.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

namespace designer {

class CLayoutDetailsDlg : public CDialogImpl<CLayoutDetailsDlg> {
 public:
  enum { IDD = 256 };
  static constexpr int kName = 1311;
  static constexpr int kDescription = 1312;
  static constexpr int kPicture = 1378;
  static constexpr int kBrowse = 1003;
  static constexpr int kRemove = 1012;
  static constexpr int kHelp = 9;

  explicit CLayoutDetailsDlg(LayoutDetailsHost& host) : m_host(host) {}
  ~CLayoutDetailsDlg();
  CLayoutDetailsDlg(const CLayoutDetailsDlg&) = delete;
  CLayoutDetailsDlg& operator=(const CLayoutDetailsDlg&) = delete;

  // 1 (OK) or 2 (Cancel).
  INT_PTR DoModal(HWND owner) { return CDialogImpl<CLayoutDetailsDlg>::DoModal(owner); }
  void SetName(const CString& name) { m_name = name; }
  void SetDescription(const CString& description) { m_description = description; }
  const CString& GetName() const { return m_name; }
  const CString& GetDescription() const { return m_description; }
  // The picture chosen in this dialog, if any.
  const std::optional<CString>& GetPicturePath() const { return m_picture; }

  BEGIN_MSG_MAP(CLayoutDetailsDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(kName, EN_UPDATE, OnNameUpdate)
    COMMAND_ID_HANDLER(kBrowse, OnBrowse)
    COMMAND_ID_HANDLER(kRemove, OnRemove)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(kHelp, OnHelp)
  END_MSG_MAP()

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnNameUpdate(WORD, WORD, HWND, BOOL&);
  LRESULT OnBrowse(WORD, WORD, HWND, BOOL&);
  LRESULT OnRemove(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  // The picture path edit's messages: a left-button release browses.
  static LRESULT CALLBACK PicturePathProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                          DWORD_PTR data);

  LayoutDetailsHost& m_host;
  CString m_name, m_description;
  std::optional<CString> m_picture;
  CMessageSection m_texts;
};

class SaveAsDlg : public CDialogImpl<SaveAsDlg> {
 public:
  enum { IDD = 320 };
  static constexpr int kName = 1378;

  SaveAsDlg() = default;
  ~SaveAsDlg() = default;
  SaveAsDlg(const SaveAsDlg&) = delete;
  SaveAsDlg& operator=(const SaveAsDlg&) = delete;

  INT_PTR DoModal(HWND owner) { return CDialogImpl<SaveAsDlg>::DoModal(owner); }
  void SetName(const CString& name) { m_name = name; }
  const CString& GetName() const { return m_name; }

  BEGIN_MSG_MAP(SaveAsDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(kName, EN_CHANGE, OnNameChange)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
  END_MSG_MAP()

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnNameChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);

  CString m_name;
  CMessageSection m_texts;
};

}  // namespace designer
