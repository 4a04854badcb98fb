/*
 * Connects the projector test's controls to a ProjectorTestCore and answers the core's port calls
 * from the options dialog. Run builds the core with this dialog as its port and then opens the
 * modal window. Picture clicks and button presses go to the core, and the port methods further
 * down pass its requests to the engine, the working model, the view and the marker. Run must set
 * m_options and m_core first, because the handlers use them without a null check.
 */
#include "projector/win/projector_test_dlg.h"

#include "data/laser_positions.h"
#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "projector/projector_view.h"
#include "projector/win/projector_options_dlg.h"
#include "simulator/graph_view.h"

namespace {

constexpr int kProjectorTestCaption = 1;
// The engine's answer when no unit is open to read from.
constexpr std::uint16_t kProjectorTestNoUnit = 1;

}  // namespace

CProjectorTestDlg::CProjectorTestDlg() = default;
CProjectorTestDlg::~CProjectorTestDlg() = default;

INT_PTR CProjectorTestDlg::Run(CProjectorOptionsDlg& options) {
  m_options = &options;
  ProjectorTestPort& port = *this;
  // Built before DoModal, because OnInitDialog already calls Open on the core.
  m_core = std::make_unique<ProjectorTestCore>(options.Model().rect, static_cast<double>(TheAppData.ShooterHeight),
                                               static_cast<double>(TheAppData.SimulatorToRight), port);
  // The marker and the sixteen calibration cells are shown while the test runs.
  options.SetMarkMode(3, 1, nullptr);
  options.ShowCrosses(true);
  // DoModal returns only after EndDialog, so the two calls below undo the crosses and the marker
  // mode on either way out.
  const INT_PTR result = DoModal(::GetActiveWindow());
  options.ShowCrosses(false);
  options.SetMarkMode(0, 0, nullptr);
  return result;
}

LRESULT CProjectorTestDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"ProjectorTest");
  m_section.SetDialogTexts(m_hWnd);
  SetWindowText(m_section.GetText(kProjectorTestCaption));
  m_helper.Attach(m_hWnd);
  CheckDlgButton(IDC_PROJECTOR_TEST_APPLY, BST_CHECKED);
  m_core->Open();
  if (auto* picture = CInteractivePictureControl::FromHandle(GetDlgItem(IDC_PROJECTOR_TEST_PICTURE))) {
    picture->LoadImageFile(m_options->PreviewPath(), true);
    picture->SetDisplayFlags(1);
  }
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CProjectorTestDlg::OnPicture(WORD code, WORD, HWND control, BOOL&) {
  auto* picture = CInteractivePictureControl::FromHandle(control);
  if (picture == nullptr) return 0;
  // The same 128 by 128 goes to ClientToImage and to the core, so that cell and grid size agree;
  // change both together.
  const POINT cell = picture->ClientToImage(128, 128);
  m_core->OnPicture(code, cell.x, cell.y, 128, 128);
  return 0;
}

LRESULT CProjectorTestDlg::OnTestButton(WORD, WORD, HWND, BOOL&) {
  m_core->NextCalibrationCell();
  return 0;
}

LRESULT CProjectorTestDlg::OnApply(WORD, WORD, HWND, BOOL&) {
  m_core->ApplyAdjustments(IsDlgButtonChecked(IDC_PROJECTOR_TEST_APPLY) == BST_CHECKED);
  return 0;
}

LRESULT CProjectorTestDlg::OnEnd(WORD, WORD id, HWND, BOOL&) {
  // OK and Cancel share this handler, so Run returns IDOK or IDCANCEL.
  EndDialog(id);
  return 0;
}

LRESULT CProjectorTestDlg::OnHelp(WORD, WORD, HWND, BOOL&) { return 0; }  // the test has no help page

std::uint16_t CProjectorTestDlg::SimTarget(const SimTargetRecord& record) {
  return m_options->SimulatorView().SimTarget(&record);
}

std::uint16_t CProjectorTestDlg::GetLaserAdjust(int head, LaserAdjustEntry& query) {
  LayoutEngine* engine = m_options->Model().Engine();
  // The query is left untouched here, so the core has to look at the result before it uses the
  // entry.
  if (engine == nullptr) return kProjectorTestNoUnit;
  return engine->GetLaserAdjust(static_cast<std::uint16_t>(head), query);
}

void CProjectorTestDlg::SendAdjustments(bool model) {
  if (model) {
    m_options->Model().SendPoints();
    return;
  }
  // Without the model's points, a list made on the spot is sent instead; with no engine open
  // nothing is sent.
  if (LayoutEngine* engine = m_options->Model().Engine()) {
    CLaserPositionList none(TheAppData, false, engine);
    none.SendToSimulator(*engine, nullptr);
  }
}

PixelPoint CProjectorTestDlg::PlaneToPixel(double across, double height) {
  PixelPoint pixel;
  if (CProjectorView* view = m_options->ProjectorView())
    view->AngleToScreen(pixel, across, height, m_options->Model().rect, 1);
  return pixel;
}

void CProjectorTestDlg::CalibrationCell(int n, ProjectionModel::PlanePoint& plane, PixelPoint& pixel) {
  m_options->Model().CellToScreen(m_options->ProjectorView(), n, &plane, &pixel);
}

void CProjectorTestDlg::SetMarker(int x, int y) { m_options->SetMarker(x, y); }

void CProjectorTestDlg::ShowAdjustment(const CString& text) { SetDlgItemText(IDC_PROJECTOR_TEST_ADJUSTMENT, text); }
