/*
 * Fills the sample dialog from its public values, keeps working copies while the user edits, and
 * writes them back only when OK passes validation. The length is held in metres whatever unit is
 * shown; a flag tells whether the user has typed over it, so that switching units does not pick up
 * rounding. OnInitDialog has to load the message section before anything asks it for text.
 */
#include "sample_gun_dlg.h"

#include <commctrl.h>

LRESULT CSampleGunDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  // Tabs carry placeholders too; they are translated with the rest.
  HWND tabs = GetDlgItem(IDC_SG_TABS);
  // Inserting at the current count appends, so !120 becomes tab 0 and !121 tab 1. They must exist
  // before SetDialogTexts runs.
  for (const wchar_t* t : {L"!120", L"!121"}) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPWSTR>(t);
    ::SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0)),
                   reinterpret_cast<LPARAM>(&item));
  }
  SetDlgItemText(IDC_SG_EDIT_PLACEHOLDER, L"!100");  // edits keep their text
  m_texts.LoadSubSection(RootMessageSection, L"Sample");
  m_texts.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(m_texts.GetText(1));

  SetDlgItemText(IDC_SG_NAME, name.c_str());
  ::EnableWindow(GetDlgItem(IDOK), !name.empty());
  for (int g : {12, 16, 20, 28}) {
    CString text;
    text.Format(L"%d", g);
    m_helper.AddComboItem(IDC_SG_GAUGE, text, g);
  }
  // The gauge is kept apart from the combo box: a value not in the list, such as 24, still comes
  // back on OK unless another is picked.
  m_chosenGauge = gauge;
  m_helper.SelectComboByData(IDC_SG_GAUGE, gauge);
  CheckDlgButton(IDC_SG_IMPERIAL, m_helper.UsesMetricUnits() ? BST_UNCHECKED : BST_CHECKED);
  m_lengthMetres = barrelLength;
  ShowLength(barrelLength);
  m_helper.SetItemCountAndPercent(IDC_SG_SHOTS, 7, 20, L"%d hits (%0.1f%%)");

  m_helper.SetListGridStyle(IDC_SG_LIST);
  m_helper.AddListColumn(IDC_SG_LIST, L"Barrel", 90);
  m_helper.AddListColumn(IDC_SG_LIST, L"Choke", -1);
  // Texts from GetText share one buffer, so each is used before the next is fetched.
  m_helper.SetListSubItemText(IDC_SG_LIST, m_helper.AddListItem(IDC_SG_LIST, m_texts.GetText(104), 1), 1, L"1/2");
  m_helper.SetListSubItemText(IDC_SG_LIST, m_helper.AddListItem(IDC_SG_LIST, m_texts.GetText(105), 2), 1, L"3/4");

  // Comes after the name check above, which may have enabled OK.
  if (readOnly) {
    m_helper.SetReadOnly();
    ::EnableWindow(GetDlgItem(IDOK), FALSE);
  }
  CenterWindow();
  return TRUE;
}

LRESULT CSampleGunDlg::OnNameUpdate(WORD, WORD, HWND, BOOL&) {
  if (!readOnly) ::EnableWindow(GetDlgItem(IDOK), m_helper.GetItemTextLength(IDC_SG_NAME) > 0);
  return 0;
}

LRESULT CSampleGunDlg::OnLengthUpdate(WORD, WORD, HWND, BOOL&) {
  // Setting the control's text from ShowLength also raises EN_UPDATE; m_updating keeps that from
  // counting as typing.
  if (!m_updating) m_lengthTyped = true;
  return 0;
}

LRESULT CSampleGunDlg::OnGaugeChange(WORD, WORD, HWND, BOOL&) {
  m_chosenGauge = static_cast<int>(m_helper.GetComboSelData(IDC_SG_GAUGE));
  return 0;
}

LRESULT CSampleGunDlg::OnUnitsClicked(WORD, WORD, HWND, BOOL&) {
  // Must run before the switch: a typed 30 in inches is 0.762 m, but would be taken as 30 m
  // afterwards.
  double metres = LengthInMetres();  // in the units shown until now
  m_helper.SetMetricUnits(IsDlgButtonChecked(IDC_SG_IMPERIAL) != BST_CHECKED);
  ShowLength(metres);
  return 0;
}

void CSampleGunDlg::ShowLength(double metres) {
  m_lengthMetres = metres;
  m_lengthTyped = false;
  m_updating = true;
  m_helper.SetItemDistance(IDC_SG_LENGTH, metres, kUnitInches);
  m_updating = false;
  SetDlgItemText(IDC_SG_LENGTH_UNIT, m_helper.UsesMetricUnits() ? L"m" : L"in");
}

double CSampleGunDlg::LengthInMetres() {
  if (!m_lengthTyped) return m_lengthMetres;  // not the rounded text
  double shown = m_helper.GetItemDouble(IDC_SG_LENGTH);
  return m_helper.UsesMetricUnits() ? shown : shown * kMetresPerInch;
}

LRESULT CSampleGunDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  bool metric = m_helper.UsesMetricUnits();
  if (!m_helper.ValidateTextLength(IDC_SG_NAME, m_texts.GetText(100), 1, 120, true)) return 0;
  // The limits are in the unit shown, because the field's text is. A refusal returns before any
  // public value changes and leaves the dialog open.
  if (!m_helper.ValidateFloatRange(IDC_SG_LENGTH, m_texts.GetText(102), metric ? 0.5 : 18.0, metric ? 1.5 : 60.0, true))
    return 0;
  name = m_helper.GetItemText(IDC_SG_NAME).ToStdWString();
  barrelLength = LengthInMetres();
  gauge = m_chosenGauge;
  EndDialog(IDOK);
  return 0;
}

LRESULT CSampleGunDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(IDCANCEL);
  return 0;
}
