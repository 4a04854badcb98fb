// CDefineTrapLayoutDlg: the trap exercise editor's dialog (template 252) that sets out the stands
// of a trap training layout: how many side by side, the angle between neighbours seen from the
// trap, and their distance from it, with a 3D view of the training ground that shows the stands
// as markers while the values are edited.
//
//   CDefineTrapLayoutDlg dlg(TheAppData, view);        // view: the 3D view over control 1187
//   dlg.m_standCount = 5;  dlg.m_standAngle = 17.14;  dlg.m_standDistance = 14.63;  dlg.m_objects = &ids;
//   if (dlg.DoModal(owner) == IDOK) ...                // the three values back (distance in metres)
#pragma once
#include <windows.h>

#include <memory>

#include "data/world_definition.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

class CAppData;
class EngineIdSource;

// The dialog's 3D view (the program's CVKGraphView with an engine binding of its own).
class TrapLayoutView {
 public:
  virtual ~TrapLayoutView() = default;
  // A visible, bordered child of the dialog over the area, rendering.
  virtual void Create(HWND dialog, const RECT& area) = 0;
  // The layout file in the view with the layout's extents and the front camera; false when the
  // view does not take it.
  virtual bool ShowLayout(const CString& path, const CWorldDefinition& layout) = 0;
  virtual void RemoveStandMarkers() = 0;
  virtual bool AddStandMarker(int id, float x, float y) = 0;
  virtual void Repaint() = 0;
  virtual void Destroy() = 0;
};

class CDefineTrapLayoutDlg : public CDialogImpl<CDefineTrapLayoutDlg> {
 public:
  enum { IDD = 252 };
  enum Control : int {
    kViewArea = 1187,
    kCount = 1295,
    kAngle = 1297,
    kAngleUnit = 1298,
    kDistance = 1011,
    kDistanceUnit = 1296,
    kHelp = 9,
  };
  // The training ground the view shows.
  static constexpr const wchar_t* kLayoutFile = L"Layouts4\\training-ata.wdf";

  CDefineTrapLayoutDlg(CAppData& app, TrapLayoutView& view);
  ~CDefineTrapLayoutDlg();
  CDefineTrapLayoutDlg(const CDefineTrapLayoutDlg&) = delete;
  CDefineTrapLayoutDlg& operator=(const CDefineTrapLayoutDlg&) = delete;

  int m_standCount = 5;
  double m_standAngle = 17.14;
  double m_standDistance = 0;  // metres
  EngineIdSource* m_objects = nullptr;

  // Whether the training ground was loaded and taken by the view.
  bool LayoutShown() const { return m_layoutShown; }
  // The markers the last preview asked for (their points in the layout).
  int MarkerCount() const { return m_markers; }

  BEGIN_MSG_MAP(CDefineTrapLayoutDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(kHelp, OnHelp)
    COMMAND_HANDLER(kDistance, EN_CHANGE, OnValueChange)
    COMMAND_HANDLER(kAngle, EN_CHANGE, OnValueChange)
    COMMAND_HANDLER(kCount, CBN_SELCHANGE, OnValueChange)
  END_MSG_MAP()

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  LRESULT OnValueChange(WORD, WORD, HWND, BOOL&);
  void Preview();
  int ReadCount() const;

  CAppData& m_app;
  TrapLayoutView& m_view;
  CDialogHelper m_helper;
  CMessageSection m_texts;
  std::unique_ptr<CWorldDefinition> m_layout;
  bool m_metric = true;
  bool m_initialised = false;
  bool m_layoutShown = false;
  int m_markers = 0;
};
