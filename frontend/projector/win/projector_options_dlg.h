// CProjectorOptionsDlg: the projector options (template 305, section "Projector", help page
// "Projector"). It previews the background, paints help marks over the live projector view while
// it is open, and runs the set-up wizard, the calibrations by shots, the alignment and the
// projector test over itself. The values are the
// form's (projector/projector_options.h); OK stores them and applies the working projection model.
//
//   CProjectorOptionsDlg dialog(app, host, arcadeOptions);
//   if (dialog.DoModal(frame) == IDOK) ... settings written, model applied; the arcade options
//                                       dialog.ArcadeOptions() the caller's to store ...
#pragma once
#include <windows.h>

#include <memory>

#include "foundation/controls/win/gdiplus_session.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "projector/projection_model.h"
#include "projector/projector_options.h"

class CProjectorViewWindow;
class CWorldDefinition;

enum ProjectorOptionsDialogIds {
  IDD_PROJECTOR_OPTIONS = 305,
  IDC_PROJECTOR_OPTIONS_HELP = 9,
};

// What the dialog needs of the main window.
class ProjectorOptionsHost {
 public:
  virtual ~ProjectorOptionsHost() = default;
  // The main window's 3D view (its engine binding moves the laser).
  virtual GraphView& SimulatorView() = 0;
  // The projector window's view (the first window's, else the second's); null without one.
  virtual CProjectorViewWindow* ProjectorViewWindow() = 0;
  // The current layout (its ".custom" settings); null without one.
  virtual CWorldDefinition* Layout() = 0;
  // The unit the calibration belongs to; null when it is not open.
  virtual LayoutEngine* UnitEngine() = 0;
  // The main window's saved laser positions (with the layout's) sent to the unit again.
  virtual void ApplyLaserPositions() = 0;
  // The full calibration's room check: the room applied to the engine again, and the main
  // configuration dialog when the user says the room is not right.
  virtual void RefreshRoom() = 0;
  virtual void OpenConfiguration() = 0;
  // After the set-up stored new walls: the laser traces the stored room's boundary (a refusal is
  // reported by the main configuration's box, over the owner). Nothing is written.
  virtual void TestStoredRoomBoundary(HWND owner) = 0;
  // The main window's clock (milliseconds) for the shots' guards of the dialogs run over this one.
  virtual std::uint32_t TickCount() = 0;
};

class CProjectorOptionsDlg : public CDialogImpl<CProjectorOptionsDlg>, public ProjectionDialogOwner {
 public:
  enum { IDD = IDD_PROJECTOR_OPTIONS };

  // arcadeOptions: those the dialog shows and edits (the settings' own are the caller's).
  CProjectorOptionsDlg(CAppData& app, ProjectorOptionsHost& host, unsigned arcadeOptions);
  ~CProjectorOptionsDlg() override;

  const ProjectorOptionsForm& Form() const { return m_form; }
  // The arcade options as the dialog leaves them (on OK: the edited ones).
  unsigned ArcadeOptions() const { return ProjectorOptionsArcade(m_form); }

  // ---- the overlay services of the dialogs run over this one (each repaints the view) ----
  void SetMarker(int x, int y);
  void ShowAimPoint(bool shown);
  void ShowCrosses(bool shown);
  // Mask bit 1 left, bit 2 right; flags select the side points the laser goes to.
  void SetSidePoints(int mask, int flags);
  // Kinds 0, 1 (side points, with flags) or 2 across and up; the unit's answer (0 reached).
  int AimAtProjectionEdge(int across, int up, int flags);
  // The projector view's paint callback: the marks over the picture, drawn with GDI+.
  void DrawOverlay(HDC dc, int width, int height);
  // The options' background picture for the test dialog (null when none).
  const CString& PreviewPath() const { return m_previewPath; }

  // ProjectionDialogOwner
  ProjectionModel& Model() override { return m_model; }
  GraphView& SimulatorView() override { return m_host.SimulatorView(); }
  CProjectorView* ProjectorView() override;
  void SetMarkPixel(int x, int y) override { SetMarker(x, y); }
  void SetMarkMode(int mode, int variant, const double rect[4]) override;
  void ShowFirstMark(bool shown) override { ShowCrosses(shown); }
  void ShowSecondMark(bool shown) override { ShowAimPoint(shown); }
  void HideOwner(bool hidden) override;
  void* Window() override { return m_hWnd; }
  std::uint32_t TickCount() override { return m_host.TickCount(); }

  BEGIN_MSG_MAP(CProjectorOptionsDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_HSCROLL, OnSlider)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnStaticColour)
    COMMAND_ID_HANDLER(kOptionsStandard, OnBackgroundChoice)
    COMMAND_ID_HANDLER(kOptionsWide, OnBackgroundChoice)
    COMMAND_ID_HANDLER(kOptionsOwnPicture, OnBackgroundChoice)
    COMMAND_ID_HANDLER(kOptionsBrowse, OnBrowse)
    COMMAND_ID_HANDLER(kOptionsPreview, OnPreview)
    COMMAND_ID_HANDLER(kOptionsClayColour, OnClayColour)
    COMMAND_ID_HANDLER(kOptionsGallery, OnWebPage)
    COMMAND_ID_HANDLER(kOptionsUpload, OnWebPage)
    COMMAND_ID_HANDLER(kOptionsSetup, OnSetup)
    COMMAND_ID_HANDLER(kOptionsTest, OnTest)
    COMMAND_ID_HANDLER(kOptionsCalibrateByPoints, OnCalibrate)
    COMMAND_ID_HANDLER(kOptionsCalibrateFull, OnCalibrate)
    COMMAND_ID_HANDLER(kOptionsCalibrateByCross, OnCalibrate)
    COMMAND_ID_HANDLER(kOptionsAlignment, OnAlignment)
    COMMAND_ID_HANDLER(kOptionsResultsNegative, OnResultsBox)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDC_PROJECTOR_OPTIONS_HELP, OnHelp)
  END_MSG_MAP()

 private:
  CAppData& m_app;
  ProjectorOptionsHost& m_host;
  CMessageSection m_section;
  CDialogHelper m_helper;
  unsigned m_arcadeOptions;
  ProjectorOptionsForm m_form;
  ProjectionModel m_model;
  CProjectorViewWindow* m_view = nullptr;
  CString m_previewPath;
  // The overlay.
  PixelPoint m_marker;
  bool m_markerSet = false;
  int m_sideMask = 0;
  bool m_showCrosses = false;
  bool m_crossesAtCells = false;
  bool m_showAimPoint = false;
  bool m_showHorizon = true;
  double m_sideAcross[2] = {-0.8, 0.8};

  void ReadForm();
  void ShowBackground();
  void ShowSwatch();
  void ShowSliderLabel(int slider);
  void Repaint();

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSlider(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnStaticColour(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnBackgroundChoice(WORD, WORD, HWND, BOOL&);
  LRESULT OnBrowse(WORD, WORD, HWND, BOOL&);
  LRESULT OnPreview(WORD, WORD, HWND, BOOL&);
  LRESULT OnClayColour(WORD, WORD, HWND, BOOL&);
  LRESULT OnWebPage(WORD, WORD, HWND, BOOL&);
  LRESULT OnSetup(WORD, WORD, HWND, BOOL&);
  LRESULT OnTest(WORD, WORD, HWND, BOOL&);
  LRESULT OnCalibrate(WORD, WORD, HWND, BOOL&);
  LRESULT OnAlignment(WORD, WORD, HWND, BOOL&);
  LRESULT OnResultsBox(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};
