/*
 * Two modal editors put the controls over an edit core, which works on the choke or clay list and
 * keeps the current entry and the new-entry state. At the start each loads its texts, tells the
 * core the units and shows the preselected entry; on OK the typed texts go back to the core, which
 * checks and stores them. Selecting another choke drops what was typed, while the clay editor
 * first lets the core settle pending changes, with the dialog itself as the port for questions and
 * warnings. Combo indexes serve as list positions in both.
 */
#include "data/win/edit_choke_dlg.h"

#include "data/win/editor_dialogs.h"
#include "foundation/app_data.h"
#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"

namespace {

using editor_dialogs::ComboSelection;
using editor_dialogs::RunModal;
using editor_dialogs::SelectCombo;

// The warning of a failed range check, the field selected.
void ShowRangeFailure(CDialogHelper& helper, CMessageSection& texts, const EquipmentCheck& check) {
  helper.ShowRangeWarning(check.control, texts.GetText(check.label), check.min, check.max,
                          check.kind == EquipmentCheck::kIntRange);
}

// A message number of the section, not a length. With metric units it labels distances and
// patterns alike; imperial units need 60 for distances and 70 for patterns.
constexpr UINT kMetres = 50;

}  // namespace

// ---- chokes ------------------------------------------------------------------------------------

CEditChokeDlg::CEditChokeDlg(CAppData& app) : m_core(app, false) {}

// An open window makes the call return -1, so one object never runs twice at a time. The handle is
// cleared after the run, because a handle left over would make the next call fail the same test.
INT_PTR CEditChokeDlg::DoModal(HWND owner) {
  if (m_hWnd != nullptr) return -1;
  m_bModal = true;
  const INT_PTR r = RunModal(static_cast<CDialogImplBase*>(this), IDD_EDIT_CHOKES, owner, StartDialogProc);
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

// The standard chokes are named by the "Gun" section from message 210 on, so position 3 takes
// message 213. Later positions use the record's own name, and a position without a record gives an
// empty name.
CString CEditChokeDlg::ChokeName(int position) {
  if (position < choke_edit::kStandardChokes) return m_gunTexts.GetText(210 + static_cast<UINT>(position));
  const ChokeRecord* choke = m_core.At(position);
  return choke ? choke->name : CString();
}

// Entries are added in the core's order, because OnSelect takes the combo index as the position. A
// combo that sorted its entries would show the wrong choke.
void CEditChokeDlg::FillList(int select) {
  ::SendDlgItemMessageW(m_hWnd, choke_edit::kList, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < m_core.Count(); ++i) m_helper.AddComboItem(choke_edit::kList, ChokeName(i), i);
  SelectCombo(m_hWnd, choke_edit::kList, select);
}

LRESULT CEditChokeDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_texts.LoadSubSection(RootMessageSection, L"Choke");
  m_gunTexts.LoadSubSection(RootMessageSection, L"Gun");
  m_texts.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(m_texts.GetText(choke_edit::kCaption));
  m_imperial = !m_helper.UsesMetricUnits(true);
  m_core.SetImperial(m_imperial);
  SetDlgItemText(choke_edit::kDistance1Unit, m_texts.GetText(m_imperial ? 60 : kMetres));
  SetDlgItemText(choke_edit::kDistance2Unit, m_texts.GetText(m_imperial ? 60 : kMetres));
  SetDlgItemText(choke_edit::kPattern1Unit, m_texts.GetText(m_imperial ? 70 : kMetres));
  SetDlgItemText(choke_edit::kPattern2Unit, m_texts.GetText(m_imperial ? 70 : kMetres));
  // A preselection outside the list falls back to the first entry: with five chokes, both -1 and 5
  // give 0.
  const int first = m_preselect >= 0 && m_preselect < m_core.Count() ? m_preselect : 0;
  FillList(first);
  ShowEntry(first);
  CenterWindow(GetParent());
  return TRUE;
}

// The core's Show runs first, since NameReadOnly and DeleteEnabled take no position and answer for
// the core's current entry. Writing the name also raises EN_UPDATE, so OnNameUpdate sets the OK
// button along the way.
void CEditChokeDlg::ShowEntry(int position) {
  const ChokeForm form = m_core.Show(position);
  SetDlgItemText(choke_edit::kName, ChokeName(position));
  SetDlgItemText(choke_edit::kDistance1, form.distance1);
  SetDlgItemText(choke_edit::kPattern1, form.pattern1);
  SetDlgItemText(choke_edit::kDistance2, form.distance2);
  SetDlgItemText(choke_edit::kPattern2, form.pattern2);
  m_helper.SetItemReadOnly(choke_edit::kName, m_core.NameReadOnly());
  m_helper.EnableItem(choke_edit::kDelete, m_core.DeleteEnabled());
}

ChokeForm CEditChokeDlg::ReadForm() const {
  ChokeForm form;
  form.name = m_helper.GetItemText(choke_edit::kName);
  form.distance1 = m_helper.GetItemText(choke_edit::kDistance1);
  form.pattern1 = m_helper.GetItemText(choke_edit::kPattern1);
  form.distance2 = m_helper.GetItemText(choke_edit::kDistance2);
  form.pattern2 = m_helper.GetItemText(choke_edit::kPattern2);
  return form;
}

LRESULT CEditChokeDlg::OnSelect(WORD, WORD, HWND, BOOL&) {
  // While a choke is new, the list holds only its provisional entry with data -1, which stands for
  // no position in the core.
  if (m_core.IsNew()) return 0;
  const int position = ComboSelection(m_hWnd, choke_edit::kList);
  if (position >= 0) ShowEntry(position);
  return 0;
}

LRESULT CEditChokeDlg::OnNameUpdate(WORD, WORD, HWND, BOOL&) {
  const CString name = m_helper.GetItemText(choke_edit::kName);
  if (m_core.IsNew()) {
    // The list's only entry follows the typed name.
    ::SendDlgItemMessageW(m_hWnd, choke_edit::kList, CB_RESETCONTENT, 0, 0);
    m_helper.AddComboItem(choke_edit::kList, name, -1);
    SelectCombo(m_hWnd, choke_edit::kList, 0);
  }
  // A choke without a name cannot be confirmed. This runs for names the dialog writes as well as
  // for typed ones.
  m_helper.EnableItem(IDOK, !name.IsEmpty());
  return 0;
}

// Only the name is filled in; the distance and pattern fields keep the texts of the choke shown
// before, as starting values. Nothing turns the list or the New button on again, so the new state
// lasts until the dialog closes.
LRESULT CEditChokeDlg::OnNew(WORD, WORD, HWND, BOOL&) {
  m_core.StartNew();
  const CString name = m_texts.GetText(choke_edit::kNewChoke);
  ::SendDlgItemMessageW(m_hWnd, choke_edit::kList, CB_RESETCONTENT, 0, 0);
  m_helper.AddComboItem(choke_edit::kList, name, -1);
  SelectCombo(m_hWnd, choke_edit::kList, 0);
  m_helper.EnableItem(choke_edit::kList, false);
  m_helper.EnableItem(choke_edit::kNew, false);
  // Delete is disabled as well as hidden, because a hidden button can still answer its access key.
  m_helper.EnableItem(choke_edit::kDelete, false);
  m_helper.ShowItem(choke_edit::kDelete, SW_HIDE);
  m_helper.SetItemReadOnly(choke_edit::kName, false);
  SetDlgItemText(choke_edit::kName, name);
  ::SendDlgItemMessageW(m_hWnd, choke_edit::kName, EM_SETSEL, 0, -1);
  ::SetFocus(GetDlgItem(choke_edit::kName));
  return 0;
}

LRESULT CEditChokeDlg::OnDelete(WORD, WORD, HWND, BOOL&) {
  const ChokeRecord* choke = m_core.At(m_core.Current());
  if (choke == nullptr || m_core.IsNew()) return 0;
  // Use is tested before the question, so the user is not asked about a choke that cannot go.
  if (m_core.CurrentInUse()) {
    vk::ui::ShowMessageBoxW(m_hWnd, m_texts.GetText(choke_edit::kChokeInUse), RootMessageSection.GetText(1),
                            MB_ICONEXCLAMATION);
    return 0;
  }
  m_texts.SetStringItem(1, choke->name);
  const CString question = m_texts.GetTextWithItems(choke_edit::kDeleteQuestion);
  if (vk::ui::ShowMessageBoxW(m_hWnd, question, RootMessageSection.GetText(1), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  // The core returns the position to show next; a negative one means that the list and the shown
  // entry stay as they are.
  const int next = m_core.DeleteCurrent();
  if (next < 0) return 0;
  FillList(next);
  ShowEntry(next);
  return 0;
}

LRESULT CEditChokeDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  const ChokeForm form = ReadForm();
  const EquipmentCheck check = m_core.Check(form);
  // Rising order concerns both points together, so it has a message of its own; the other failures
  // name one control and its limits.
  if (check.kind == EquipmentCheck::kOrder) {
    m_texts.ShowMessageBox(m_hWnd, choke_edit::kPointsMustRise, choke_edit::kCaption, MB_ICONEXCLAMATION);
    return 0;
  }
  if (check.kind != EquipmentCheck::kValid) {
    ShowRangeFailure(m_helper, m_texts, check);
    return 0;
  }
  // A failed save is reported by the configuration object; the change stays for the next one.
  m_core.Confirm(form);
  EndDialog(IDOK);
  return 0;
}

// Cancel drops only the typed values. A deletion confirmed earlier has already gone through the
// core and is not taken back.
LRESULT CEditChokeDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(IDCANCEL);
  return 0;
}

LRESULT CEditChokeDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"Chokes");
  return 0;
}

// ---- clays -------------------------------------------------------------------------------------

CEditClayDlg::CEditClayDlg(CAppData& app) : m_core(app, false) {}

INT_PTR CEditClayDlg::DoModal(HWND owner) {
  if (m_hWnd != nullptr) return -1;
  m_bModal = true;
  const INT_PTR r = RunModal(static_cast<CDialogImplBase*>(this), IDD_EDIT_CLAYS, owner, StartDialogProc);
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

// A standard clay takes the section's text for its position, and when that text is empty the
// record's own name. Other clays use the record's name.
CString CEditClayDlg::ClayName(int position) {
  const ClayRecord* clay = m_core.At(position);
  if (clay == nullptr) return CString();
  if (position < clay_edit::kStandardClays) {
    const CString standard = m_texts.GetText(clay_edit::kFirstStandardName + static_cast<UINT>(position));
    if (!standard.IsEmpty()) return standard;
  }
  return clay->name;
}

void CEditClayDlg::FillList(int select) {
  ::SendDlgItemMessageW(m_hWnd, clay_edit::kList, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < m_core.Count(); ++i) m_helper.AddComboItem(clay_edit::kList, ClayName(i), i);
  SelectCombo(m_hWnd, clay_edit::kList, select);
}

LRESULT CEditClayDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_texts.LoadSubSection(RootMessageSection, L"Clay");
  m_texts.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(m_texts.GetText(clay_edit::kCaption));
  m_imperial = !m_helper.UsesMetricUnits(true);
  m_core.SetImperial(m_imperial);
  SetDlgItemText(clay_edit::kMassUnit, m_texts.GetText(m_imperial ? 61 : 51));
  SetDlgItemText(clay_edit::kArea1Unit, m_texts.GetText(m_imperial ? 63 : 53));
  SetDlgItemText(clay_edit::kArea2Unit, m_texts.GetText(m_imperial ? 63 : 53));
  SetDlgItemText(clay_edit::kLengthUnit, m_texts.GetText(m_imperial ? 70 : 50));
  const int first = m_preselect >= 0 && m_preselect < m_core.Count() ? m_preselect : 0;
  FillList(first);
  ShowEntry(first);
  CenterWindow(GetParent());
  return TRUE;
}

// Each SetDlgItemText raises EN_CHANGE before it returns, so OnEditChange runs inside this method.
// Without m_showing, merely showing a clay would mark it modified and the next selection would
// have changes to settle.
void CEditClayDlg::ShowForm(const ClayForm& form) {
  m_showing = true;
  SetDlgItemText(clay_edit::kName, form.name);
  for (int i = 0; i < ClayRecord::kValueCount; ++i) SetDlgItemText(clay_edit::kValues[i], form.values[i]);
  m_showing = false;
}

void CEditClayDlg::ShowEntry(int position) {
  ShowForm(m_core.Show(position));
  m_helper.SetItemReadOnly(clay_edit::kName, m_core.NameReadOnly());
  m_helper.EnableItem(clay_edit::kDelete, m_core.DeleteEnabled());
}

ClayForm CEditClayDlg::ReadForm() const {
  ClayForm form;
  form.name = m_helper.GetItemText(clay_edit::kName);
  for (int i = 0; i < ClayRecord::kValueCount; ++i) form.values[i] = m_helper.GetItemText(clay_edit::kValues[i]);
  return form;
}

// Called back by the core while it settles changes. Any result other than Yes or No, such as
// closing the box with Escape, counts as Cancel.
ClayEditPorts::Answer CEditClayDlg::AskKeepChanges() {
  switch (m_texts.ShowMessageBox(m_hWnd, clay_edit::kPendingChanges, clay_edit::kCaption,
                                 MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      return kYes;
    case IDNO:
      return kNo;
    default:
      return kCancel;
  }
}

void CEditClayDlg::ShowCheckFailure(const EquipmentCheck& check) { ShowRangeFailure(m_helper, m_texts, check); }

LRESULT CEditClayDlg::OnSelect(WORD, WORD, HWND, BOOL&) {
  // The choice is read before the list is refilled, since clearing the combo loses the selection.
  // The edits still hold the previous clay at this point, so ReadForm gives the core that clay's
  // texts. The refill lets the list show a name changed by the settling.
  const int chosen = ComboSelection(m_hWnd, clay_edit::kList);
  if (!m_core.SettlePendingChanges(ReadForm(), *this)) {
    // The list has already moved: it goes back to the clay being edited, so that Delete and OK
    // act on the clay shown.
    SelectCombo(m_hWnd, clay_edit::kList, m_core.Current());
    return 0;
  }
  FillList(chosen);
  if (chosen >= 0) ShowEntry(chosen);
  return 0;
}

// The message map sends EN_CHANGE of every control here, so the id is compared with the name and
// value fields. For any other control, handled goes back to FALSE and the message map looks
// further.
LRESULT CEditClayDlg::OnEditChange(WORD, WORD id, HWND, BOOL& handled) {
  bool ours = id == clay_edit::kName;
  for (int value : clay_edit::kValues) ours = ours || id == value;
  if (!ours) {
    handled = FALSE;
    return 0;
  }
  if (!m_showing) m_core.MarkModified();
  return 0;
}

LRESULT CEditClayDlg::OnNew(WORD, WORD, HWND, BOOL&) {
  // Changes are settled before StartNew, because the new clay's form overwrites the edits. When
  // settling fails, the current clay stays open as it was.
  if (!m_core.SettlePendingChanges(ReadForm(), *this)) return 0;
  ShowForm(m_core.StartNew(m_texts.GetText(clay_edit::kNewClay)));
  m_helper.SetItemReadOnly(clay_edit::kName, false);
  m_helper.EnableItem(clay_edit::kDelete, false);
  m_helper.ShowItem(clay_edit::kDelete, SW_HIDE);
  m_helper.EnableItem(clay_edit::kNew, false);
  m_helper.EnableItem(clay_edit::kList, false);
  ::SendDlgItemMessageW(m_hWnd, clay_edit::kName, EM_SETSEL, 0, -1);
  ::SetFocus(GetDlgItem(clay_edit::kName));
  return 0;
}

LRESULT CEditClayDlg::OnDelete(WORD, WORD, HWND, BOOL&) {
  const ClayRecord* clay = m_core.Edited();
  if (clay == nullptr || m_core.IsNew()) return 0;
  m_texts.SetStringItem(1, clay->name);
  if (m_texts.ShowMessageBox(m_hWnd, clay_edit::kDeleteQuestion, clay_edit::kCaption, MB_YESNO | MB_ICONQUESTION) !=
      IDYES)
    return 0;
  // After a deletion the first clay is shown, with its name read-only and Delete off whatever
  // ShowEntry has set.
  if (!m_core.DeleteCurrent()) return 0;
  FillList(0);
  ShowEntry(0);
  m_helper.SetItemReadOnly(clay_edit::kName, true);
  m_helper.EnableItem(clay_edit::kDelete, false);
  return 0;
}

LRESULT CEditClayDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  // A failed save is reported by the configuration object; the change stays for the next one.
  if (!m_core.Confirm(ReadForm(), *this)) return 0;
  EndDialog(IDOK);
  return 0;
}

LRESULT CEditClayDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(IDCANCEL);
  return 0;
}

LRESULT CEditClayDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"Clays");
  return 0;
}
