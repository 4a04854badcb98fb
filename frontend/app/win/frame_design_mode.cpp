/*
 * Swaps the main window between its normal arrangement and the course designer, and answers the
 * designer's requests to the frame. Entering creates the design view and tool panel, links them to
 * a side bar that is kept between sessions, saves the splitter, section and menu state, and then
 * puts the design windows in place. Closing cuts the links before destroying the windows and then
 * restores the saved state, so a new step on entry usually needs its counterpart on closing. The
 * designer's own close request is only posted, with the current file remembered first. The
 * remaining methods forward to the frame core, the views and the projector.
 */
#include "app/win/frame_design_mode.h"

#include "app/frame_core.h"
#include "app/win/frame_projector_window.h"
#include "app/win/frame_views.h"
#include "projector/win/projector_view_window.h"
#include "app/win/resource.h"
#include "projector/wall_picture.h"
#include "projector/win/projector_window.h"
#include "designer/trap.h"
#include "designer/win/course_designer_panel_view.h"
#include "designer/win/course_designer_sidebar_view.h"
#include "designer/win/layout_details_dlg.h"
#include "designer/win/layout_design_view.h"
#include "simulator/designer_trap_engines.h"
#include "simulator/win/side_bar_preview_view.h"

namespace {

constexpr int kDesignTitleRoot = 45;
constexpr unsigned kDesignStatusRoot = 465;
constexpr unsigned kDesignFlightTimer = 40;
constexpr int kDesignTargetList = 311;
constexpr unsigned kDesignFrontViewButton = 1;
// The sections design mode hides, in the order it hides them.
constexpr int kDesignHiddenSections[] = {1, 4, 3, 7, 2, 5};

}  // namespace

// The windows struct is copied, but its members are references, so the copy still reaches the
// frame's own windows. A projector view created later is seen too, because the struct refers to
// the unique_ptr and not to the window.
FrameDesignMode::FrameDesignMode(FrameCore& frame, FramePanesPort& panes, const DesignModeWindows& windows)
    : m_frame(frame), m_framePanes(panes), m_windows(windows) {}

HWND FrameDesignMode::ViewWindow() const { return m_view ? m_view->m_hWnd : nullptr; }

HWND FrameDesignMode::PanelWindow() const { return m_panel ? m_panel->m_hWnd : nullptr; }

// The panel's Details and Save as run their dialogs over the main window; the details dialog
// reaches the World and the projector through this frame.
designer::DesignerPanelDialogs FrameDesignMode::PanelDialogs() {
  // Both callbacks write to the caller's strings only after IDOK; on cancel they return false and
  // leave the strings as they were. The details callback captures this object, which must
  // therefore outlive the panel holding it.
  designer::DesignerPanelDialogs dialogs;
  dialogs.details = [this](HWND owner, CString& name, CString& description, CString& picture) {
    designer::CLayoutDetailsDlg dialog(*this);
    dialog.SetName(name);
    dialog.SetDescription(description);
    if (dialog.DoModal(owner) != IDOK) return false;
    name = dialog.GetName();
    description = dialog.GetDescription();
    // A dialog without a picture path yields an empty string, so the caller sees no difference
    // between no path and an empty one.
    picture = dialog.GetPicturePath().value_or(CString());
    return true;
  };
  dialogs.saveAs = [](HWND owner, CString& name) {
    designer::SaveAsDlg dialog;
    dialog.SetName(name);
    if (dialog.DoModal(owner) != IDOK) return false;
    name = dialog.GetName();
    return true;
  };
  return dialogs;
}

FrameDesignMode::~FrameDesignMode() {
  // The panel goes first because it was given a raw pointer to the view. The side bar is reset
  // here by hand because it holds a pointer to m_gamePreviews, which is declared after it and
  // would otherwise be destroyed before it.
  m_panel.reset();
  m_view.reset();
  m_sideBar.reset();
  if (m_menu != nullptr) ::DestroyMenu(m_menu);
}

void FrameDesignMode::OnDesignLayout() {
  if ((m_frame.CurrentLayout().DisciplineFlags() & 0x80000) == 0) return;  // only an editable layout
  // Again inside design mode (the key still reaches the frame): what it keeps to give back stays.
  if (IsOpen()) return;
  // The running target is stopped before any window is exchanged.
  m_frame.StopTarget();
  const CString path = m_frame.CurrentLayoutPath();
  EnterLayoutDesign(path);
  // The side bar's preview shows the layout just opened, from the front.
  if (m_sideBar) {
    m_sideBar->Refresh();
    m_sideBar->OnPreviewButton(kDesignFrontViewButton);
  }
}

void FrameDesignMode::EnterLayoutDesign(const CString& path) {
  CAppData& app = m_frame.App();
  // The view and panel are made anew for each opening, since CloseWindows destroys them, while the
  // trap engines stay from the first opening on.
  if (!m_view) {
    if (!m_trapEngines) {
      m_trapEngines = std::make_unique<DesignerTrapEngines>(app, SystemSimulatorPlatform::Instance());
      // The engine is looked up at each call instead of being stored once as a pointer.
      m_trapEngines->SetSecondView([this]() -> CVKGraphDLL* { return &m_windows.views.secondView.Engine(); });
    }
    designer::RegisterTrapKind(*m_trapEngines);
    designer::LayoutDesignViewSetup setup;
    setup.nameOrPath = path;
    // A layout without a path opens the designer with an empty World instead of loading a file.
    setup.mode = path.IsEmpty() ? designer::World::kOpenEmpty : designer::World::kOpenFile;
    setup.layoutsFolder = app.dataFolder + L"CDLayouts";
    // The setup takes plain pointers to m_files and to this object. m_files is declared before
    // m_view, so it is destroyed after the view.
    setup.files = &m_files;
    setup.frame = this;
    setup.imperial = app.ImperialMeasures > 0;
    m_view = std::make_unique<designer::CLayoutDesignView>(setup);
    RECT none{0, 0, 0, 0};
    m_view->CreateIn(m_windows.viewSplitter, none);
    m_panel = std::make_unique<designer::CCourseDesignerPanelView>(*this, m_files, app.installFolder + L"Images\\",
                                                                   PanelDialogs());
    m_panel->Create(m_windows.formSplitter, m_windows.frame.m_hWnd);
    m_panel->SetDesignView(m_view.get());
  }
  CAccordionWindow& side = m_windows.sidePanel;
  // Without a side panel window no side bar is made, and a later opening tries again. That is why
  // the code below tests m_sideBar before each use.
  if (!m_sideBar && side.m_hWnd != nullptr) {
    m_previews = std::make_unique<CSideBarPreviewMaker>(m_frame.GetLayout(), &m_windows.views.secondView);
    m_panes = std::make_unique<designer::SideBarPanes>();
    m_sideBar = std::make_unique<designer::CCourseDesignerSidebarView>(*m_previews, *m_panes, this, &m_gamePreviews);
    m_sideBar->Create(side.m_hWnd, m_windows.frame.m_hWnd);
  }
  // The section outlives a closed designer, so it is looked up first to avoid adding it twice. If
  // the side bar has no window, the section is added without content.
  if (side.m_hWnd != nullptr && side.FindSection(kDesignerSection) == nullptr) {
    if (m_sideBar && m_sideBar->m_hWnd != nullptr) {
      side.AddSection(m_sideBar.get(), RootText(kDesignTitleRoot).GetString(), kDesignerSection, 0, false);
    } else {
      side.AddSection(nullptr, RootText(kDesignTitleRoot).GetString(), kDesignerSection, 0);
    }
  }
  if (m_sideBar) {
    // Repeated at each opening, outside the creation block: the side bar is kept, but the view and
    // its World are new.
    m_view->GetSideBarRelay().Attach(m_sideBar.get());
    m_sideBar->SetDesignView(m_view->m_hWnd, &m_view->GetWorld());
  }

  m_savedSidePaneMode = m_windows.sideSplitter.GetSinglePaneMode();
  m_windows.viewSplitter.SetSplitterPane(SPLIT_PANE_LEFT, m_view->m_hWnd);
  m_windows.viewSplitter.SetSinglePaneMode(SPLIT_PANE_LEFT);
  m_windows.formSplitter.SetSplitterPane(SPLIT_PANE_LEFT, m_panel->m_hWnd);
  // Mode and position are read before the changes below, so that CloseWindows can put back what
  // the user had.
  m_savedFormPaneMode = m_windows.formSplitter.GetSinglePaneMode();
  m_savedFormPos = m_windows.formSplitter.GetSplitterPos();
  RECT strip{};
  // GetWindowRect gives screen coordinates, so only the difference bottom - top is used. With a
  // strip 120 high, a position of 80 is raised to 120, while 200 is left alone.
  m_panel->GetWindowRect(&strip);
  // The tool strip shows whole, however small the form's pane was.
  if (m_savedFormPos < strip.bottom - strip.top) m_windows.formSplitter.SetSplitterPos(strip.bottom - strip.top);
  m_windows.formSplitter.SetSinglePaneMode(SPLIT_PANE_NONE);
  if (m_windows.views.secondView.m_hWnd != nullptr) m_windows.views.secondView.ShowWindow(SW_HIDE);
  if (m_windows.projectorView && m_windows.projectorView->IsWindow()) m_windows.projectorView->ShowWindow(SW_HIDE);
  m_windows.views.mainView.ShowWindow(SW_HIDE);

  if (side.m_hWnd != nullptr) {
    // Read before the calls below, which hide sections and expand another one and so would change
    // the answer.
    const int expanded = side.GetExpandedSectionId();
    side.ShowSection(kDesignerSection, SW_SHOW);
    // The ids also index m_savedSectionsVisible, which has 8 entries, so an id added to the list
    // must lie between 0 and 7. The designer's own section, 6, is not in the list.
    for (int id : kDesignHiddenSections) {
      // The section's own state: the panel itself may be hidden (F8).
      m_savedSectionsVisible[id] = side.IsSectionShown(id);
      side.ShowSection(id, SW_HIDE);
    }
    side.ExpandSection(kDesignerSection);
    // Remembered once the designer's own section is open: the frame opens it again at the end.
    m_frame.SessionControl().RememberExpandedSection(expanded);
  }
  m_view->ShowWindow(SW_SHOW);
  m_panel->ShowWindow(SW_SHOW);
  m_windows.mainForm.ShowWindow(SW_HIDE);

  // The menu is kept across openings, so its texts are replaced only once, after loading. The
  // counter also rises when a load fails, in which case the next opening tries again.
  if (m_menu == nullptr) {
    m_menu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_DESIGNER));
    ++m_menuLoads;
    CMessageSection texts;
    if (m_menu != nullptr && texts.LoadSubSection(RootMessageSection, L"LayoutDesign")) texts.SetMenuTexts(m_menu);
  }
  if (m_menu != nullptr && m_windows.commandBar.m_hWnd != nullptr) {
    // The bar's menu is remembered only if it is not already the designer's. Otherwise m_frameMenu
    // would be overwritten with the design menu and closing could not give the frame's own back.
    if (m_windows.commandBar.GetMenu() != m_menu) m_frameMenu = m_windows.commandBar.GetMenu();
    m_windows.commandBar.AttachMenu(m_menu);
  }
  // The stand's title window has nothing to show over the designer: back when design mode ends.
  CInsetViewToolWindow& title = m_windows.standWindow;
  const bool titleShown = title.m_hWnd != nullptr && title.IsWindowVisible();
  // The visibility is read before the window is hidden and handed over here; CloseWindows ends the
  // hold with ReleaseStandWindow.
  m_frame.WindowOps().HoldStandWindowHidden(titleShown);
  if (titleShown) title.ShowWindow(SW_HIDE);

  // Goes through the relay, so it has to come after the side bar was attached to it.
  m_view->GetSideBarRelay().ShowPane(kDesignTargetList);
  m_framePanes.SetPaneMessage(0, kDesignStatusRoot);
  m_windows.frame.UpdateLayout();
  m_view->SetFocus();
}

void FrameDesignMode::CloseWindows() {
  // The links are cut before the objects go: the panel and the side bar hold pointers into the
  // view, and the side bar lives on after this call.
  if (m_panel) m_panel->SetDesignView(nullptr);
  if (m_sideBar) m_sideBar->SetDesignView(nullptr, nullptr);
  if (m_view) m_view->GetSideBarRelay().Attach(nullptr);
  m_panel.reset();
  m_view.reset();
  if (m_windows.commandBar.m_hWnd != nullptr && m_frameMenu != nullptr) m_windows.commandBar.AttachMenu(m_frameMenu);
  CAccordionWindow& side = m_windows.sidePanel;
  // Only sections that were visible on entry come back; one the user had already hidden stays
  // hidden. The remembered section is expanded last, once the sections are shown again.
  if (side.m_hWnd != nullptr && side.FindSection(kDesignerSection) != nullptr) {
    side.ShowSection(kDesignerSection, SW_HIDE);
    for (int id : kDesignHiddenSections)
      if (m_savedSectionsVisible[id]) side.ShowSection(id, SW_SHOW);
    m_frame.SessionControl().ExpandRememberedSection();
  }
  m_windows.formSplitter.SetSplitterPane(SPLIT_PANE_LEFT, m_windows.mainForm.m_hWnd);
  // The saved values start at -1, meaning nothing was saved, and such a value is not applied.
  if (m_savedFormPos >= 0) m_windows.formSplitter.SetSplitterPos(m_savedFormPos);
  if (m_savedFormPaneMode >= 0) m_windows.formSplitter.SetSinglePaneMode(m_savedFormPaneMode);
  // SPLIT_PANE_RIGHT means that only the other pane is displayed. The form sits in the left pane,
  // so in that mode it stays hidden.
  if (m_windows.formSplitter.GetSinglePaneMode() != SPLIT_PANE_RIGHT) m_windows.mainForm.ShowWindow(SW_SHOW);
  if (m_savedSidePaneMode >= 0) m_windows.sideSplitter.SetSinglePaneMode(m_savedSidePaneMode);
  m_frame.WindowOps().ReleaseStandWindow();
  m_windows.frame.UpdateLayout();
  if (m_windows.views.mainView.m_hWnd != nullptr) {
    m_windows.views.mainView.EnableWindow(TRUE);
    m_windows.views.mainView.SetFocus();
  }
}

bool FrameDesignMode::TranslateKeys(MSG* msg) {
  if (!m_view || m_view->m_hWnd == nullptr || !m_view->IsWindowVisible()) return false;
  HACCEL keys = m_view->GetAccelerators();
  // The resulting commands are sent to the main frame, not to the design view. A true result means
  // the key was consumed and the caller should not dispatch the message again.
  return keys != nullptr && ::TranslateAcceleratorW(m_windows.frame.m_hWnd, keys, msg) != 0;
}

// ---- what the designer asks of the main window -------------------------------------------------

CWorldDefinition& FrameDesignMode::GetLoadedLayout() { return *m_frame.GetLayout(); }

int FrameDesignMode::GetCurrentTarget() const { return m_frame.CycleState().currentTarget; }

bool FrameDesignMode::SelectTarget(int number) {
  // Target numbers count from 1: with 10 targets, 1 to 10 pass, while 0 and 11 are refused without
  // reaching the frame.
  if (number < 1 || number > m_frame.CurrentLayout().GetTargetCount()) return false;
  return m_frame.SelectTarget(number, -1);
}

bool FrameDesignMode::PrepareLaunch() {
  // PrepareTargets reports success as 0, which becomes true here. The traps are the pair the cycle
  // currently holds.
  return m_frame.PrepareTargets(m_frame.CycleState().trapA, m_frame.CycleState().trapB, 1, 0) == 0;
}

bool FrameDesignMode::AreFlightsOver() { return m_frame.SettingsPart().AllFlightsEnded(); }

void FrameDesignMode::EndTarget() { m_frame.StopTarget(); }

void FrameDesignMode::StopFlights() {
  m_windows.frame.KillTimer(kDesignFlightTimer);
  if (m_windows.views.secondView.m_hWnd != nullptr) m_windows.views.secondView.SimStop(6);
}

CString FrameDesignMode::GetStationName() {
  // The core returns a pointer that may be null; the designer then gets an empty name.
  const LayoutTarget* station = m_frame.GetStationName();
  return station != nullptr ? CString(station->name) : CString();
}

void FrameDesignMode::SetLayoutTitle(const CString& layoutName) {
  // The title text is a template: every !1 in it is replaced by the layout name.
  CString title = RootText(2);
  title.Replace(L"!1", layoutName);
  m_windows.frame.SetWindowTextW(title.GetString());
}

// Posted, not sent, so the call returns at once and the frame handles the release later from its
// message loop.
void FrameDesignMode::PostRelease() { m_windows.frame.PostMessageW(WM_USER + 20, 0, 0); }

void FrameDesignMode::PostCloseDesigner(bool withoutTargets) {
  // The close loads the file the designer last loaded or saved.
  if (m_panel) m_closedLayoutPath = m_panel->Core().GetCurrentFile();
  m_windows.frame.PostMessageW(designer::kMsgCloseDesigner, withoutTargets ? 1 : 0, 0);
}

// ---- the side bar's launches for viewing ---------------------------------------------------------

int FrameDesignMode::LaunchTrapsForView(const TrapDefinition& first, const LaunchRecord& firstClay,
                                        const TrapDefinition* second, const LaunchRecord* secondClay,
                                        float followDelay) {
  // The second trap is optional: a null pointer gives 0 for its argument, otherwise 2 is passed.
  return m_frame.SettingsPart().TestLaunchPair(&first, &firstClay, 1, second, secondClay, second != nullptr ? 2 : 0,
                                               followDelay);
}

// The frame and the projector follow the bird as a game target; the previews keep it until the
// next launch's takes its place, whatever the designer does with its game point meanwhile.
int FrameDesignMode::TrackLaunchedTarget(GameLaunchServices& target, float followDelay) {
  // Follow receives the target and its result is what gets launched, so the launch does not use
  // the designer's object directly.
  return m_frame.SettingsPart().TestLaunch(designer::kGamePreviewTrap, 0, m_gamePreviews.Follow(target), nullptr, 0,
                                           followDelay);
}

// ---- what the layout details dialog asks ---------------------------------------------------------

designer::World& FrameDesignMode::GetWorld() { return m_view->GetWorld(); }

void FrameDesignMode::ShowBackgroundPicture(const CString& path) {
  const PixelRect whole{};
  // The projector view and the separate projector window are served independently. Either may be
  // absent, and the picture then goes to the other one alone.
  if (m_windows.projectorView && m_windows.projectorView->IsWindow())
    m_windows.projectorView->View().LoadBackgroundImage(path, 0, &whole, PictureNameSource::kUserSettings);
  if (CProjectorWindow* window = m_windows.projector.Window())
    window->View().LoadBackgroundImage(path, 0, &whole, PictureNameSource::kUserSettings);
}

void FrameDesignMode::ShowOwnBackgroundPicture() { m_windows.projector.SetProjectorBackground(); }
