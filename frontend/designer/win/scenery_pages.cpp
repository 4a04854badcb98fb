/*
 * Runs two property pages of the side bar, one for a stand and one for a wall. Each page gets its
 * object as the dialog's init parameter, fills its controls from it in OnInitDialog, and then
 * writes edits of the text, the draw option or the lettering size straight to the object. Values
 * that change elsewhere arrive as messages with a control id: the first kind shows the text in
 * grey, the second turns it black. The edit handlers do nothing when the page has no object.
 */
#include "designer/win/scenery_pages.h"

#include <richedit.h>

#include <iterator>

#include "designer/height_slider.h"
#include "designer/stand.h"
#include "designer/wall.h"
#include "designer/world.h"
#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"

namespace designer {

namespace {

constexpr int kStandValues[] = {kControlX, kControlY, kControlHeight};
constexpr int kWallValues[] = {kControlX,      kControlY,         kControlDirection,
                               kControlLength, kControlThickness, kControlHeight};

CString PageNumber(float value) {
  CString text;
  text.Format(L"%.2f", static_cast<double>(value));
  return text;
}

// Room is taken for length + 1 characters because GetWindowTextW also writes the terminator;
// ReleaseBuffer then sets the length without it.
CString ItemText(HWND dialog, int id) {
  HWND item = ::GetDlgItem(dialog, id);
  const int length = ::GetWindowTextLengthW(item);
  CString text;
  wchar_t* buffer = text.GetBuffer(length + 1);
  ::GetWindowTextW(item, buffer, length + 1);
  text.ReleaseBuffer(length);
  return text;
}

// The library registers the rich edit window classes. A dialog whose template uses an unregistered
// class cannot be created, so both Create methods call this first. The static loads it once, and
// the handle is never freed.
void LoadRichEdit() {
  // The pages' rich edits.
  static const HMODULE richEdit = ::LoadLibraryW(L"riched20.dll");
  (void)richEdit;
}

// A zero wParam makes the control take the colour in lParam instead of the system's window colour,
// so the fields blend into the dialog.
void ButtonFaceGround(HWND dialog, const int* ids, size_t count) {
  for (size_t i = 0; i < count; ++i)
    ::SendDlgItemMessageW(dialog, ids[i], EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(::GetSysColor(COLOR_BTNFACE)));
}

// WM_USER+10: the text in grey, drawn at once.
void ShowChanging(HWND dialog, int id, const wchar_t* text) {
  if (text == nullptr) return;
  // RDW_UPDATENOW below paints before it returns, so a run of values stays visible even while no
  // message loop gets to run.
  SetRichEditColour(dialog, id, kChangingValueColour);
  ::SetDlgItemTextW(dialog, id, text);
  ::RedrawWindow(::GetDlgItem(dialog, id), nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

}  // namespace

void SetRichEditColour(HWND dialog, int id, COLORREF colour) {
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  // Only the colour is marked as valid, so the font, size and effects of the text stay as they
  // are.
  format.dwMask = CFM_COLOR;
  format.crTextColor = colour;
  // The text there now and the text set next.
  ::SendDlgItemMessageW(dialog, id, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
  ::SendDlgItemMessageW(dialog, id, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
}

// ---- the stand's page ----------------------------------------------------------------------------

HWND StandPropertiesDialog::Create(HWND parent, Stand* stand) {
  LoadRichEdit();
  return CDialogImpl<StandPropertiesDialog>::Create(parent, reinterpret_cast<LPARAM>(stand));
}

LRESULT StandPropertiesDialog::OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
  m_texts.LoadSubSection(RootMessageSection, L"StandPropertiesDialog");
  m_texts.SetDialogTexts(m_hWnd);
  ButtonFaceGround(m_hWnd, kStandValues, std::size(kStandValues));
  // Until this line a change notice from the controls finds m_stand null and is ignored.
  m_stand = reinterpret_cast<Stand*>(lParam);
  if (m_stand == nullptr) return TRUE;
  SetDlgItemText(kControlX, PageNumber(m_stand->GetPosition2D().x));
  SetDlgItemText(kControlY, PageNumber(m_stand->GetPosition2D().y));
  // Without a world there is no view to ask for the unit, and imperial stays false.
  const bool imperial = m_stand->GetWorld() != nullptr && m_stand->GetWorld()->GetView().IsImperial();
  SetDlgItemText(kControlHeight, HeightText(m_stand->GetZ(), imperial));
  SetDlgItemText(IDC_SCENERY_NAME, m_stand->GetName());
  // Option 0 shows as checked and 1 as unchecked; another value leaves the box as it was.
  if (m_stand->GetDrawOption() == 0) CheckDlgButton(IDC_SCENERY_DRAW, BST_CHECKED);
  if (m_stand->GetDrawOption() == 1) CheckDlgButton(IDC_SCENERY_DRAW, BST_UNCHECKED);
  return TRUE;
}

LRESULT StandPropertiesDialog::OnNameChange(WORD, WORD, HWND, BOOL&) {
  if (m_stand != nullptr) m_stand->SetName(ItemText(m_hWnd, IDC_SCENERY_NAME));
  return 0;
}

LRESULT StandPropertiesDialog::OnNameDone(WORD, WORD, HWND, BOOL&) {
  // OnNameChange has already stored the text at each change; this marks the end of that run of
  // edits.
  if (m_stand != nullptr) m_stand->OnNameEditEnded();
  return 0;
}

LRESULT StandPropertiesDialog::OnDrawClicked(WORD, WORD, HWND, BOOL&) {
  if (m_stand != nullptr) m_stand->OnDrawOptionChecked(static_cast<int>(IsDlgButtonChecked(IDC_SCENERY_DRAW)));
  return 0;
}

LRESULT StandPropertiesDialog::OnValueChanging(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  ShowChanging(m_hWnd, static_cast<int>(wParam), reinterpret_cast<const wchar_t*>(lParam));
  return 0;
}

LRESULT StandPropertiesDialog::OnValueFinal(UINT, WPARAM wParam, LPARAM, BOOL&) {
  SetRichEditColour(m_hWnd, static_cast<int>(wParam), RGB(0, 0, 0));
  return 0;
}

// ---- the wall's page -----------------------------------------------------------------------------

HWND WallPropertiesDialog::Create(HWND parent, Wall* wall) {
  LoadRichEdit();
  return CDialogImpl<WallPropertiesDialog>::Create(parent, reinterpret_cast<LPARAM>(wall));
}

LRESULT WallPropertiesDialog::OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
  m_wall = reinterpret_cast<Wall*>(lParam);
  m_texts.LoadSubSection(RootMessageSection, L"LayoutDesign");
  m_texts.SetDialogTexts(m_hWnd);
  ButtonFaceGround(m_hWnd, kWallValues, std::size(kWallValues));
  if (m_wall != nullptr) SetDlgItemText(IDC_SCENERY_TEXT, m_wall->GetText());
  // The tool tips of the size pictures: messages 642 to 644.
  const int pictures[] = {IDC_WALL_SMALL, IDC_WALL_MEDIUM, IDC_WALL_LARGE};
  for (int i = 0; i < 3; ++i) {
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = m_hWnd;
    // The tool tip control finds a tool by hwnd and uId together, here the page and the picture's
    // window handle.
    info.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(pictures[i]));
    const wchar_t* found = m_texts.GetText(static_cast<UINT>(642 + i));
    // This copy keeps the text alive until SendMessage has returned; a message that is not found
    // gives an empty tip.
    const CString text = found != nullptr ? found : L"";
    info.lpszText = const_cast<wchar_t*>(text.GetString());
    m_tip.SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
  }
  FillValues();
  return TRUE;
}

void WallPropertiesDialog::FillValues() {
  if (m_wall == nullptr) return;
  SetDlgItemText(kControlX, PageNumber(m_wall->GetPosition2D().x));
  SetDlgItemText(kControlY, PageNumber(m_wall->GetPosition2D().y));
  SetDlgItemText(kControlDirection, PageNumber(m_wall->GetDirection()));
  SetDlgItemText(kControlLength, m_wall->LengthValueText());
  SetDlgItemText(kControlThickness, m_wall->ThicknessValueText());
  SetDlgItemText(kControlHeight, m_wall->HeightValueText());
  struct Picture {
    int id;
    const wchar_t* name;
  };
  const Picture pictures[] = {{IDC_WALL_SMALL, L"small"}, {IDC_WALL_MEDIUM, L"medium"}, {IDC_WALL_LARGE, L"large"}};
  // Codes outside 1 to 3 highlight nothing. With code 2 the medium picture loads
  // Images\cdwalltextmediumhighlight.png and the other two load their plain files.
  m_highlighted = m_wall->GetSizeCode() >= 1 && m_wall->GetSizeCode() <= 3 ? m_wall->GetSizeCode() : 0;
  for (int i = 0; i < 3; ++i) {
    CInteractivePictureControl* picture = CInteractivePictureControl::FromHandle(GetDlgItem(pictures[i].id));
    if (picture == nullptr) continue;
    CString name = L"Images\\cdwalltext";
    name += pictures[i].name;
    if (m_highlighted == i + 1) name += L"highlight";
    name += L".png";
    picture->LoadImageFile(TheAppData.InstallFilePath(name), true);
  }
}

LRESULT WallPropertiesDialog::OnTextChange(WORD, WORD, HWND, BOOL&) {
  if (m_wall != nullptr) m_wall->SetText(ItemText(m_hWnd, IDC_SCENERY_TEXT));
  return 0;
}

LRESULT WallPropertiesDialog::OnTextDone(WORD, WORD, HWND, BOOL&) {
  if (m_wall != nullptr) m_wall->OnTextEditEnded();
  return 0;
}

LRESULT WallPropertiesDialog::OnSizeClicked(WORD, WORD id, HWND, BOOL&) {
  if (m_wall == nullptr) return 0;
  // The codes follow the picture order in FillValues. The message map lets only the three picture
  // ids through, so the last branch means large.
  m_wall->ChooseTextSize(id == IDC_WALL_SMALL ? 1 : id == IDC_WALL_MEDIUM ? 2 : 3);
  // Reloads the pictures, so that the highlight follows the new size.
  FillValues();
  return 0;
}

LRESULT WallPropertiesDialog::OnValueChanging(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  ShowChanging(m_hWnd, static_cast<int>(wParam), reinterpret_cast<const wchar_t*>(lParam));
  return 0;
}

LRESULT WallPropertiesDialog::OnValueFinal(UINT, WPARAM wParam, LPARAM, BOOL&) {
  SetRichEditColour(m_hWnd, static_cast<int>(wParam), RGB(0, 0, 0));
  return 0;
}

}  // namespace designer
