/*
 * Edits the projector settings in m_form and shows their effect at once in the small preview and
 * in the projector view. Handlers read the controls into the form and redraw from it; the form is
 * stored on OK, after which the working model is applied. The set-up, calibration, alignment and
 * test dialogs run over this one, share m_model and set the overlay state, which DrawOverlay
 * paints when the view calls back. After each of them the host sends the saved laser positions to
 * the unit again. The callback holds a raw pointer to this dialog, so it is set on opening and
 * cleared on destruction.
 */
#include "projector/win/projector_options_dlg.h"

#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "data/world_definition.h"
#include "foundation/text_list.h"
#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/web_hosts.h"
#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"
#include "projector/projector_view.h"
#include "projector/win/projection_calibration_dlg.h"
#include "projector/win/projection_setup_dlg.h"
#include "projector/win/projector_alignment_dlg.h"
#include "projector/win/projector_test_dlg.h"
#include "projector/win/projector_view_window.h"
#include "simulator/graph_view.h"

namespace {

constexpr int kOptionsCaption = 2;
constexpr int kOptionsEdgeMessage = 132;
constexpr int kOptionsBrowseTitle = 140;
constexpr int kOptionsBrowseFilter = 141;
constexpr int kOptionsTrapTexts = 150;
constexpr int kOptionsArcadeTexts = 170;
constexpr int kOptionsScopeTexts = 195;
constexpr int kOptionsLayoutNotSaved = 198;
// A COLORREF keeps red in its lowest byte, so this is red 192 without green or blue.
constexpr COLORREF kOptionsEdgeTextColour = 0x0000C0;
constexpr unsigned kOptionsFilterMax = 300;

// The colour chooser's custom colours, kept for the run of the program.
COLORREF g_optionsCustomColours[16] = {};

// The user pointer is the dialog that was handed to SetPaintCallback. A client rectangle starts at
// 0, 0, so its right and bottom are the width and height.
void OptionsPaintCallback(CProjectorViewWindow* view, HDC dc, void* user) {
  RECT client{};
  ::GetClientRect(view->m_hWnd, &client);
  static_cast<CProjectorOptionsDlg*>(user)->DrawOverlay(dc, client.right, client.bottom);
}

// The two built-in names are files of the installation's Images folder; another name is taken as
// the user's own path and returned unchanged.
CString OptionsPicturePath(const CAppData& app, const CString& name) {
  if (name == L"canvas.jpg" || name == L"canvas_wide.jpg") return app.installFolder + L"Images\\" + name;
  return name;
}

}  // namespace

CProjectorOptionsDlg::CProjectorOptionsDlg(CAppData& app, ProjectorOptionsHost& host, unsigned arcadeOptions)
    : m_app(app), m_host(host), m_arcadeOptions(arcadeOptions), m_model(app) {
  // Set here as well as in OnInitDialog, so the form carries the caller's bits even before the
  // window exists.
  m_form.arcadeOptions = arcadeOptions;
  m_model.SetEngine(host.UnitEngine());
  // The unit's saved laser adjustments: the projector test sends them, the set-up and the
  // calibrations replace them.
  m_model.LoadPoints();
  // Fetched once and kept while the dialog lives. It is null without a projector window, which is
  // why each use tests it first.
  m_view = host.ProjectorViewWindow();
}

CProjectorOptionsDlg::~CProjectorOptionsDlg() = default;

CProjectorView* CProjectorOptionsDlg::ProjectorView() { return m_view != nullptr ? &m_view->View() : nullptr; }

LRESULT CProjectorOptionsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  // GDI+ has to be running before the swatch bitmap and the overlay are made.
  vk::controls::EnsureGdiplusStarted();
  m_section.LoadSubSection(RootMessageSection, L"Projector");
  m_section.SetDialogTexts(m_hWnd);
  SetWindowText(m_section.GetText(kOptionsCaption));
  m_helper.Attach(m_hWnd);

  // Whether the results label has a text decides if that group is offered at all, so this is read
  // after the section's texts are in place and the helper is attached.
  const bool resultsShown = m_helper.GetItemTextLength(kOptionsResultsLabel) > 0;
  m_form = LoadProjectorOptions(m_app, m_host.Layout(), resultsShown, m_arcadeOptions);
  for (int i = 0; i < 4; ++i) CheckDlgButton(kOptionsDisplayBoxes[i], m_form.display[i] ? BST_CHECKED : 0);
  CheckDlgButton(kOptionsArcade, m_form.arcade ? BST_CHECKED : 0);
  for (int i = 0; i < 3; ++i) m_helper.AddComboItem(kOptionsArcadeList, m_section.GetText(kOptionsArcadeTexts + i), i);
  // A negative entry leaves the list without a selection, and ReadForm then keeps the entry it
  // had.
  SendDlgItemMessage(kOptionsArcadeList, CB_SETCURSEL, m_form.arcadeEntry, 0);

  // The form stores the background choice as the id of its radio button.
  CheckRadioButton(kOptionsStandard, kOptionsWide, m_form.background);
  CString layoutName = m_host.Layout() != nullptr ? m_host.Layout()->GetDisplayName() : CString();
  // The layout's name is item 1 of the scope texts, so it must be set before they are fetched
  // below.
  m_section.SetStringItem(1, layoutName);
  for (int i = 0; i < 3; ++i)
    m_helper.AddComboItem(kOptionsScope, m_section.GetTextWithItems(kOptionsScopeTexts + i), i);
  // Without a layout the middle entry goes, leaving the data values 0 and 2 at positions 0 and 1.
  // The selection is therefore made by data and not by position.
  if (m_host.Layout() == nullptr) SendDlgItemMessage(kOptionsScope, CB_DELETESTRING, 1, 0);
  m_helper.SelectComboByData(kOptionsScope, m_form.scope);

  for (int slider : {kOptionsClaySlider, kOptionsTrapSlider}) {
    // The range goes first because a trackbar clamps its position to the range: a stored 10 would
    // show as 20, and ReadForm would later take 20.
    SendDlgItemMessage(slider, TBM_SETRANGE, TRUE, MAKELPARAM(20, 100));
    SendDlgItemMessage(slider, TBM_SETPOS, TRUE, slider == kOptionsClaySlider ? m_form.claySlider : m_form.trapSlider);
    ShowSliderLabel(slider);
  }
  if (m_form.resultsShown) {
    SetDlgItemText(kOptionsResultsTime, m_form.resultsText);
    CheckDlgButton(kOptionsResultsNegative, m_form.resultsNegative ? BST_CHECKED : 0);
    m_helper.EnableItem(kOptionsResultsTime, !m_form.resultsNegative && m_app.ProjectionResultsTimeout > 0);
  } else {
    // The hidden controls are disabled too, as a hidden but enabled control can still answer to
    // its keyboard shortcut.
    for (int id : {kOptionsResultsLabel, kOptionsResultsTime, kOptionsResultsUnit, kOptionsResultsNegative}) {
      m_helper.ShowItem(id, SW_HIDE);
      m_helper.EnableItem(id, false);
    }
  }
  ShowSwatch();
  // The data runs from -1 for the first entry to 2 for the last, the same numbering as
  // m_form.trapOption.
  for (int i = 0; i < 4; ++i)
    m_helper.AddComboItem(kOptionsTrapHouses, m_section.GetText(kOptionsTrapTexts + i), i - 1);
  m_helper.SelectComboByData(kOptionsTrapHouses, m_form.trapOption);

  // Loads the picture into the preview before the stored selection is laid over it; a form without
  // a selection passes null.
  ShowBackground();
  if (auto* preview = CInteractivePictureControl::FromHandle(GetDlgItem(kOptionsPreview))) {
    const RECT selection{m_form.selection.left, m_form.selection.top, m_form.selection.right, m_form.selection.bottom};
    preview->EnableSelection(m_form.hasSelection ? &selection : nullptr);
  }
  if (m_view != nullptr) {
    // The view calls back with this pointer until OnDestroy clears it.
    m_view->SetPaintCallback(&OptionsPaintCallback, this);
    m_view->View().SetBlankScreen(false, false);
  }
  // The test button stays offered: it is how a range checks lasers and picture after the set-up.
  m_helper.ShowItem(kOptionsEdgeText, SW_HIDE);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CProjectorOptionsDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  // The view belongs to the host and outlasts this dialog; a callback left in place would paint
  // through a dangling pointer.
  if (m_view != nullptr) m_view->ClearPaintCallback();
  handled = FALSE;
  return 0;
}

void CProjectorOptionsDlg::ShowSliderLabel(int slider) {
  const int position = static_cast<int>(SendDlgItemMessage(slider, TBM_GETPOS, 0, 0));
  SetDlgItemText(slider == kOptionsClaySlider ? kOptionsClayLabel : kOptionsTrapLabel, OptionsSliderLabel(position));
}

// A trackbar reports through WM_HSCROLL with its own handle in lParam. The label is refreshed from
// the control's position, since wParam carries one for just some of the scroll codes.
LRESULT CProjectorOptionsDlg::OnSlider(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
  if (id != kOptionsClaySlider && id != kOptionsTrapSlider) {
    handled = FALSE;
    return 0;
  }
  ShowSliderLabel(id);
  return 0;
}

LRESULT CProjectorOptionsDlg::OnStaticColour(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  if (::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) != kOptionsEdgeText) {
    handled = FALSE;
    return 0;
  }
  // The null brush and the transparent mode leave the dialog's background showing behind the
  // coloured text. A stock brush is not owned here and needs no deletion.
  HDC dc = reinterpret_cast<HDC>(wParam);
  ::SetTextColor(dc, kOptionsEdgeTextColour);
  ::SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
}

// Copies the controls into the form. The picture path, the selection and the clay colour are not
// touched, as their own handlers keep them up to date. Call it before anything that works from the
// form, such as ShowBackground or the store.
void CProjectorOptionsDlg::ReadForm() {
  for (int i = 0; i < 4; ++i) m_form.display[i] = IsDlgButtonChecked(kOptionsDisplayBoxes[i]) == BST_CHECKED;
  m_form.arcade = IsDlgButtonChecked(kOptionsArcade) == BST_CHECKED;
  // Bit 8 alone has no entry: the list then shows none and the value stays.
  if (SendDlgItemMessage(kOptionsArcadeList, CB_GETCURSEL, 0, 0) >= 0)
    m_form.arcadeEntry = static_cast<int>(m_helper.GetComboSelData(kOptionsArcadeList));
  m_form.background = IsDlgButtonChecked(kOptionsOwnPicture) == BST_CHECKED ? kOptionsOwnPicture
                      : IsDlgButtonChecked(kOptionsWide) == BST_CHECKED     ? kOptionsWide
                                                                            : kOptionsStandard;
  m_form.scope = static_cast<int>(m_helper.GetComboSelData(kOptionsScope));
  // A list without a selection gives a negative value, which counts as the first scope.
  if (m_form.scope < 0) m_form.scope = 0;
  m_form.trapOption = static_cast<int>(m_helper.GetComboSelData(kOptionsTrapHouses));
  m_form.claySlider = static_cast<int>(SendDlgItemMessage(kOptionsClaySlider, TBM_GETPOS, 0, 0));
  m_form.trapSlider = static_cast<int>(SendDlgItemMessage(kOptionsTrapSlider, TBM_GETPOS, 0, 0));
  // When the group is hidden its controls hold nothing of use, so the loaded values stay in the
  // form.
  if (m_form.resultsShown) {
    m_form.resultsText = m_helper.GetItemText(kOptionsResultsTime);
    m_form.resultsNegative = IsDlgButtonChecked(kOptionsResultsNegative) == BST_CHECKED;
  }
}

// Redraws both pictures from m_form, not from the controls, so a handler that changed a control
// calls ReadForm first. It also settles whether OK is available for the chosen background.
void CProjectorOptionsDlg::ShowBackground() {
  m_previewPath = OptionsPicturePath(m_app, OptionsPreviewPicture(m_form));
  if (auto* preview = CInteractivePictureControl::FromHandle(GetDlgItem(kOptionsPreview)))
    preview->LoadImageFile(m_previewPath, true);
  if (m_view != nullptr) {
    // The selection crops just the user's own picture; the built-in ones are shown whole even
    // while a selection is remembered.
    const PixelRect* source =
        m_form.hasSelection && m_form.background == kOptionsOwnPicture ? &m_form.selection : nullptr;
    m_view->View().LoadBackgroundImage(OptionsViewPicture(m_form), 0, source, PictureNameSource::kUserSettings);
    m_view->Invalidate(nullptr, false);
  }
  m_helper.EnableItem(IDOK, OptionsOkEnabled(m_form));
}

void CProjectorOptionsDlg::ShowSwatch() {
  auto* swatch = CInteractivePictureControl::FromHandle(GetDlgItem(kOptionsClayColour));
  if (swatch == nullptr) return;
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(8, 8, PixelFormat32bppARGB);
  // COLORREF and GDI+ order their bytes differently, so the parts are passed one by one: 0x4080FF
  // gives red 255, green 128 and blue 64.
  const COLORREF c = m_form.clayColour & 0xFFFFFF;
  Gdiplus::Graphics graphics(bitmap.get());
  graphics.Clear(Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)));
  // release() gives the bitmap up to the control, so this function must not delete it or use it
  // afterwards.
  swatch->SetBitmap(bitmap.release(), true);
}

LRESULT CProjectorOptionsDlg::OnBackgroundChoice(WORD, WORD, HWND, BOOL&) {
  ReadForm();
  ShowBackground();
  return 0;
}

LRESULT CProjectorOptionsDlg::OnBrowse(WORD, WORD, HWND, BOOL&) {
  // Kept in a local because the dialog structure below holds just a pointer into it.
  const std::wstring filter =
      FileDialogFilter(CString(m_section.GetText(kOptionsBrowseFilter)).Left(static_cast<int>(kOptionsFilterMax)));
  wchar_t file[MAX_PATH] = L"";
  // The dialog opens on the current picture. The copy is cut to the buffer, 259 characters and the
  // terminator.
  lstrcpynW(file, m_form.picture, MAX_PATH);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_hWnd;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrTitle = m_section.GetText(kOptionsBrowseTitle);
  ofn.lpstrDefExt = L"jpg";
  // OFN_NOCHANGEDIR keeps the program's current directory as it was, whatever folder the user
  // browses to.
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!vk::ui::RunOpenFileDialog(&ofn)) return 0;
  m_form.picture = file;
  // A selection made on the former picture means nothing on the new one. It is dropped before
  // ShowBackground so that the view takes the whole picture, and removed from the control once the
  // new file is loaded.
  m_form.hasSelection = false;
  // The button is set before ReadForm, which would otherwise read back the former background
  // choice.
  CheckRadioButton(kOptionsStandard, kOptionsWide, kOptionsOwnPicture);
  ReadForm();
  ShowBackground();
  if (auto* preview = CInteractivePictureControl::FromHandle(GetDlgItem(kOptionsPreview))) preview->ClearSelection();
  return 0;
}

LRESULT CProjectorOptionsDlg::OnPreview(WORD code, WORD, HWND, BOOL&) {
  if (code != kPictureSelectionChanged) return 0;
  auto* preview = CInteractivePictureControl::FromHandle(GetDlgItem(kOptionsPreview));
  if (preview == nullptr) return 0;
  RECT r{};
  preview->GetSelectionRect(&r, 1);
  m_form.selection = PixelRect{r.left, r.top, r.right, r.bottom};
  // An empty or reversed rectangle counts as no selection, so a plain click with left equal to
  // right brings the whole picture back.
  m_form.hasSelection = r.right > r.left && r.bottom > r.top;
  if (m_view != nullptr && m_form.background == kOptionsOwnPicture) {
    // Moves just the source rectangle of the picture already loaded; the file is not read again
    // for each change.
    m_view->View().SetBackgroundRect(m_form.hasSelection ? &m_form.selection : nullptr);
    m_view->Invalidate(nullptr, false);
  }
  return 0;
}

LRESULT CProjectorOptionsDlg::OnClayColour(WORD code, WORD, HWND, BOOL&) {
  if (code != kPictureButtonUp) return 0;
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = m_hWnd;
  // CC_RGBINIT starts the chooser on the current colour. Cancelling returns below with the form
  // and the swatch unchanged.
  cc.rgbResult = m_form.clayColour & 0xFFFFFF;
  cc.lpCustColors = g_optionsCustomColours;
  cc.Flags = CC_FULLOPEN | CC_RGBINIT;
  if (!vk::ui::RunColourDialog(&cc)) return 0;
  m_form.clayColour = cc.rgbResult;
  ShowSwatch();
  return 0;
}

LRESULT CProjectorOptionsDlg::OnWebPage(WORD, WORD id, HWND, BOOL&) {
  CString host;
  if (!ResolveWebHost(AppDataWebHosts(m_app), kWebServicesHostKey, &host)) return 0;  // no page for a bad host
  CString address = L"https://" + host;
  if (id == kOptionsGallery) {
    address += L"/backgroundgallery";
  } else {
    CString serial;
    LayoutEngine* engine = m_model.Engine();
    // Without an open unit the serial number is sent as 0.
    serial.Format(L"%u", engine != nullptr ? engine->GetUnitSerialNumber() : 0u);
    address += L"/imageuploader?sn=" + serial;  // decimal digits need no escaping
  }
  ShowHelpPage(nullptr, address);
  return 0;
}

LRESULT CProjectorOptionsDlg::OnSetup(WORD, WORD, HWND, BOOL&) {
  // The set-up starts with the saved positions on the unit and gets them applied again afterwards,
  // when it may have replaced them. The boundary is traced after that second call, so the laser
  // follows the room with the positions now in force.
  m_host.ApplyLaserPositions();
  CProjectionSetupDlg setup(m_app, *this);
  const INT_PTR result = setup.Run();
  m_host.ApplyLaserPositions();
  if (result == IDOK) m_host.TestStoredRoomBoundary(m_hWnd);
  Repaint();
  return 0;
}

LRESULT CProjectorOptionsDlg::OnCalibrate(WORD, WORD id, HWND, BOOL&) {
  if (id == kOptionsCalibrateByPoints) {
    CProjectionCalibrationDlg::CalibrateByPoints(m_app, *this);
  } else if (id == kOptionsCalibrateByCross) {
    CProjectionCalibrationDlg::CalibrateByCross(m_app, *this);
  } else {
    // Both callbacks capture this, so they may be called just while this dialog exists. The branch
    // serves the full calibration, the one remaining id mapped to this handler.
    CProjectionCalibrationDlg::RoomCheck room{[this] { m_host.RefreshRoom(); }, [this] { m_host.OpenConfiguration(); }};
    CProjectionCalibrationDlg::CalibrateFull(m_app, *this, std::move(room));
  }
  // The unit gets the saved positions back: the calibration pointed it without them.
  m_host.ApplyLaserPositions();
  Repaint();
  return 0;
}

LRESULT CProjectorOptionsDlg::OnAlignment(WORD, WORD, HWND, BOOL&) {
  CProjectorAlignmentDlg dialog(m_app, *this);
  // Closing with OK but without a single point keeps the model's former points. New ones go into
  // the working model, which OnOk applies.
  if (dialog.Run() == IDOK && dialog.Core().Points().GetCount() > 0) m_model.SetPoints(dialog.Core().Points());
  m_host.ApplyLaserPositions();
  Repaint();
  return 0;
}

LRESULT CProjectorOptionsDlg::OnTest(WORD, WORD, HWND, BOOL&) {
  CProjectorTestDlg test;
  test.Run(*this);
  m_host.ApplyLaserPositions();  // the test may have sent the model's or no adjustments
  return 0;
}

LRESULT CProjectorOptionsDlg::OnResultsBox(WORD, WORD, HWND, BOOL&) {
  m_helper.EnableItem(kOptionsResultsTime, IsDlgButtonChecked(kOptionsResultsNegative) != BST_CHECKED);
  return 0;
}

LRESULT CProjectorOptionsDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  m_host.SimulatorView().SimStop(-1);
  ReadForm();
  // A failed store is reported but does not keep the dialog open: the model is still applied and
  // the caller still gets IDOK.
  if (!StoreProjectorOptions(m_form, m_app, m_host.Layout()))
    m_section.ShowMessageBox(m_hWnd, kOptionsLayoutNotSaved, kOptionsCaption, MB_ICONEXCLAMATION);
  m_model.Apply();
  EndDialog(IDOK);
  return 0;
}

LRESULT CProjectorOptionsDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  m_host.SimulatorView().SimStop(-1);
  EndDialog(IDCANCEL);
  return 0;
}

LRESULT CProjectorOptionsDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"Projector");
  return 0;
}

// ---- the overlay ----

void CProjectorOptionsDlg::Repaint() {
  // Nothing is drawn here; the invalidated view paints itself and calls DrawOverlay, so the state
  // must be changed before this call.
  if (m_view != nullptr) m_view->Invalidate(nullptr, false);
}

// The position is in pixels of the projector view. Until the first call the black cross stands in
// the middle of the view.
void CProjectorOptionsDlg::SetMarker(int x, int y) {
  m_marker = PixelPoint{x, y};
  m_markerSet = true;
  Repaint();
}

void CProjectorOptionsDlg::ShowAimPoint(bool shown) {
  m_showAimPoint = shown;
  Repaint();
}

void CProjectorOptionsDlg::ShowCrosses(bool shown) {
  m_showCrosses = shown;
  Repaint();
}

// Chooses where crosses go, but they appear only while ShowCrosses is on. A given rectangle
// replaces the working model's own, which also moves the horizon and the other marks computed from
// it; null leaves it alone.
void CProjectorOptionsDlg::SetMarkMode(int mode, int variant, const double rect[4]) {
  m_crossesAtCells = mode == 3 && (variant == 1 || variant == 2);
  if (rect != nullptr) m_model.SetRect(rect[0], rect[1], rect[2], rect[3]);
  Repaint();
}

void CProjectorOptionsDlg::HideOwner(bool hidden) { ShowWindow(hidden ? SW_HIDE : SW_SHOW); }

void CProjectorOptionsDlg::SetSidePoints(int mask, int flags) {
  m_sideMask = mask;
  // With flags of 0 just the marks change and the laser stays where it is. The repaint follows the
  // aim because aiming may move the side points.
  if (flags != 0) AimAtProjectionEdge(1, 1, flags);
  Repaint();
}

// Sends the laser to the wanted place on the projection's edge and shows or hides the warning text
// by the unit's answer.
int CProjectorOptionsDlg::AimAtProjectionEdge(int across, int up, int flags) {
  // The model's rectangle is in metres whatever the user's units.
  const ProjectionEdgeAim aim =
      ProjectionEdgeRecords(m_model.rect, static_cast<double>(m_app.ShooterHeight), false, across, up, flags);
  // Kept for DrawOverlay, so the white discs lie where the laser is sent. Other aims leave the
  // former positions, at first -0.8 and 0.8.
  if (aim.sidePoints) {
    m_sideAcross[0] = aim.sideAcross[0];
    m_sideAcross[1] = aim.sideAcross[1];
  }
  int answer = 0;
  // The records go out in order until one is answered with something other than 0. Answers of 0
  // and then 5 end the loop, show the message with 5 and return 5; a negative answer is returned
  // without a message.
  for (int i = 0; i < aim.count && answer == 0; ++i) answer = m_host.SimulatorView().SimTarget(&aim.records[i]);
  if (answer > 0) {
    m_section.SetIntItem(1, answer);
    SetDlgItemText(kOptionsEdgeText, m_section.GetTextWithItems(kOptionsEdgeMessage));
    m_helper.ShowItem(kOptionsEdgeText, SW_SHOW);
  } else {
    m_helper.ShowItem(kOptionsEdgeText, SW_HIDE);
  }
  return answer;
}

// Paints the marks from the state set by the overlay methods. Side points take the place of the
// crosses, while the aim point and the horizon are drawn on top of either. Positions go through
// the view with the model's current rectangle, so they follow each change of it.
void CProjectorOptionsDlg::DrawOverlay(HDC dc, int width, int height) {
  CProjectorView* view = ProjectorView();
  if (view == nullptr) return;
  Gdiplus::Graphics g(dc);
  auto cross = [&](const Gdiplus::Pen& pen, int x, int y, int size) {
    g.DrawLine(&pen, x - size, y, x + size, y);
    g.DrawLine(&pen, x, y - size, x, y + size);
  };
  if (m_sideMask != 0) {
    Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    for (int side = 0; side < 2; ++side) {
      // Bit 0 stands for index 0 and bit 1 for index 1: a mask of 2 draws just the second disc, 3
      // draws both.
      if ((m_sideMask & (1 << side)) == 0) continue;
      PixelPoint p;
      view->AngleToScreen(p, m_sideAcross[side], 0, m_model.rect, 1);
      // Stepping back by half the size centres the 20 pixel disc on the point.
      g.FillEllipse(&white, p.x - 10, p.y - 10, 20, 20);
    }
  } else if (m_showCrosses) {
    if (m_crossesAtCells) {
      Gdiplus::Pen red(Gdiplus::Color(0xFFFF0000));
      for (int cell = 0; cell < 16; ++cell) {
        PixelPoint p;
        m_model.CellToScreen(view, cell, nullptr, &p);
        cross(red, p.x, p.y, 20);
      }
    }
    Gdiplus::Pen black(Gdiplus::Color(255, 0, 0, 0));
    // Without a marker a view of 1280 by 800 gets the cross at 640, 400.
    const PixelPoint m = m_markerSet ? m_marker : PixelPoint{width / 2, height / 2};
    cross(black, m.x, m.y, 50);
  }
  if (m_showAimPoint) {
    PixelPoint p;
    // -1 lies outside the cells 0 to 15 used above and asks the model for the aim point instead.
    m_model.CellToScreen(view, -1, nullptr, &p);
    Gdiplus::SolidBrush red(Gdiplus::Color(0xFFFF0000));
    g.FillEllipse(&red, p.x - 4, p.y - 4, 8, 8);
  }
  if (m_showHorizon) {
    PixelPoint p;
    view->AngleToScreen(p, 0, 0, m_model.rect, 1);
    Gdiplus::Pen white(Gdiplus::Color(255, 255, 255, 255));
    // Only the height of the straight-ahead point is used; the line spans the full width.
    g.DrawLine(&white, 0, p.y, width, p.y);
  }
}
