/*
 * Builds the designer's property panes as child dialogs and ties the side bar's window messages to
 * the calls of its base, CourseDesignerSidebar. SideBarPanes maps a pane id to a maker, which
 * checks the object or the World, creates the dialog and returns an owning wrapper, or null when
 * there is nothing to show. The view holds at most one pane and one preview, and reaches the pane
 * through its window handle. The base has only a raw pointer to the preview, so it must let go of
 * it before the preview is freed.
 */
#include "designer/win/course_designer_sidebar_view.h"

#include "designer/game.h"
#include "designer/stand.h"
#include "designer/trap.h"
#include "designer/wall.h"
#include "designer/win/launch_config_dlg.h"
#include "designer/win/launch_point_properties_dialog.h"
#include "designer/win/scenery_pages.h"
#include "designer/win/target_pages.h"
#include "designer/world.h"
#include "modes/win/game_properties_dlg.h"

namespace designer {

namespace {

// A pane that is one of the designer's dialog classes, destroyed with it.
template <class Dialog>
class SideBarDialogPane : public SideBarPaneWindow {
 public:
  // The arguments go straight to the dialog's constructor: LaunchConfigDlg needs its trap and
  // World there, while the other dialogs take nothing and get their object in Create.
  template <class... Args>
  explicit SideBarDialogPane(Args&&... args) : m_dialog(std::forward<Args>(args)...) {}
  ~SideBarDialogPane() override {
    // The window may already have gone with its parent, so the handle is tested before it is
    // destroyed.
    if (m_dialog.m_hWnd != nullptr && ::IsWindow(m_dialog.m_hWnd)) m_dialog.DestroyWindow();
  }
  SideBarDialogPane(const SideBarDialogPane&) = delete;
  SideBarDialogPane& operator=(const SideBarDialogPane&) = delete;
  HWND Window() const override { return m_dialog.m_hWnd; }
  LayoutTarget* WorkingTarget() override { return nullptr; }
  Dialog& Get() { return m_dialog; }

 private:
  Dialog m_dialog;
};

// The target creation page (314): the side bar's creating target is the page's.
class SideBarFinalPagePane : public SideBarDialogPane<TargetCreationFinalDialog> {
 public:
  LayoutTarget* WorkingTarget() override { return Get().GetTarget(); }
};

// Returning the base type here lets every return in a maker have the same type, which a lambda
// without a stated return type needs. With a null window the wrapper is freed on return, so a
// failed creation never reaches m_pane.
template <class Pane>
std::unique_ptr<SideBarPaneWindow> SideBarMadePane(std::unique_ptr<Pane> pane, HWND window) {
  if (window == nullptr) return nullptr;
  return pane;
}

}  // namespace

SideBarPanes::SideBarPanes() {
  // A null object and one of another class both fail the dynamic_cast and give no pane. The window
  // is created in a statement of its own because pane is empty once it has been moved into
  // SideBarMadePane.
  Register(kPaneLaunchPoint, [](CCourseDesignerSidebarView& side, WorldObject* object) {
    auto* trap = dynamic_cast<Trap*>(object);
    if (trap == nullptr) return std::unique_ptr<SideBarPaneWindow>();
    auto pane = std::make_unique<SideBarDialogPane<LaunchPointPropertiesDialog>>();
    HWND window = pane->Get().Create(side.m_hWnd, trap);
    return SideBarMadePane(std::move(pane), window);
  });
  Register(kPaneLaunchConfig, [](CCourseDesignerSidebarView& side, WorldObject* object) {
    auto* trap = dynamic_cast<Trap*>(object);
    // The dialog's constructor takes the World by reference, so a trap that belongs to none gets
    // no pane.
    if (trap == nullptr || trap->GetWorld() == nullptr) return std::unique_ptr<SideBarPaneWindow>();
    auto pane = std::make_unique<SideBarDialogPane<LaunchConfigDlg>>(*trap, *trap->GetWorld());
    HWND window = pane->Get().CreateIn(side.m_hWnd);
    return SideBarMadePane(std::move(pane), window);
  });
  Register(kPaneStand, [](CCourseDesignerSidebarView& side, WorldObject* object) {
    auto* stand = dynamic_cast<Stand*>(object);
    if (stand == nullptr) return std::unique_ptr<SideBarPaneWindow>();
    auto pane = std::make_unique<SideBarDialogPane<StandPropertiesDialog>>();
    HWND window = pane->Get().Create(side.m_hWnd, stand);
    return SideBarMadePane(std::move(pane), window);
  });
  Register(kPaneWall, [](CCourseDesignerSidebarView& side, WorldObject* object) {
    auto* wall = dynamic_cast<Wall*>(object);
    if (wall == nullptr) return std::unique_ptr<SideBarPaneWindow>();
    auto pane = std::make_unique<SideBarDialogPane<WallPropertiesDialog>>();
    HWND window = pane->Get().Create(side.m_hWnd, wall);
    return SideBarMadePane(std::move(pane), window);
  });
  Register(kPaneGame, [](CCourseDesignerSidebarView& side, WorldObject* object) {
    auto* game = dynamic_cast<Game*>(object);
    if (game == nullptr) return std::unique_ptr<SideBarPaneWindow>();
    auto pane = std::make_unique<SideBarDialogPane<GamePropertiesDialog>>();
    HWND window = pane->Get().Create(side.m_hWnd, game);
    return SideBarMadePane(std::move(pane), window);
  });
  // The target pages work on the side bar's World; none before a layout is open.
  Register(kPanelTargetList, [](CCourseDesignerSidebarView& side, WorldObject*) {
    if (side.GetWorld() == nullptr) return std::unique_ptr<SideBarPaneWindow>();
    auto pane = std::make_unique<SideBarDialogPane<TargetListDialog>>();
    HWND window = pane->Get().Create(side.m_hWnd, *side.GetWorld());
    return SideBarMadePane(std::move(pane), window);
  });
  Register(kPaneTargetPicker, [](CCourseDesignerSidebarView& side, WorldObject*) {
    if (side.GetWorld() == nullptr) return std::unique_ptr<SideBarPaneWindow>();
    auto pane = std::make_unique<SideBarDialogPane<TargetPickerDialog>>();
    // The picker gets the design view's handle as it is at this moment; it is null until
    // SetDesignView has been called.
    HWND window = pane->Get().Create(side.m_hWnd, *side.GetWorld(), side.GetDesignView());
    return SideBarMadePane(std::move(pane), window);
  });
  Register(kPaneTargetCreation, [](CCourseDesignerSidebarView& side, WorldObject*) {
    if (side.GetWorld() == nullptr) return std::unique_ptr<SideBarPaneWindow>();
    // This wrapper reports the page's own target, which PaneWorkingTarget passes on; the plain one
    // would answer null.
    auto pane = std::make_unique<SideBarFinalPagePane>();
    HWND window = pane->Get().Create(side.m_hWnd, *side.GetWorld());
    return SideBarMadePane(std::move(pane), window);
  });
}

std::unique_ptr<SideBarPaneWindow> SideBarPanes::MakePane(int id, CCourseDesignerSidebarView& sideBar,
                                                          WorldObject* object) {
  // find rather than operator[], so that asking for an unknown id does not add an empty maker to
  // the map.
  const auto found = m_makers.find(id);
  if (found == m_makers.end() || !found->second) return nullptr;
  return found->second(sideBar, object);
}

// The base receives *this as its window side before m_pane and the other members exist, so it must
// not call back during construction. The preview maker and the pane factory are kept by reference
// and must outlive the side bar.
CCourseDesignerSidebarView::CCourseDesignerSidebarView(SideBarPreviewMaker& previews, SideBarPaneFactory& panes,
                                                       SideBarLaunches* launches, GamePreviewSource* games)
    : CourseDesignerSidebar(nullptr, *this, launches, games), m_previews(previews), m_panes(panes) {}

CCourseDesignerSidebarView::~CCourseDesignerSidebarView() {
  // A window that outlives its object would send its last messages to freed memory.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
  // When the window was destroyed just above, OnDestroy has already done this; the repeat covers a
  // side bar whose window was never made or had gone before.
  SetPreview(nullptr);
  m_pane.reset();
  m_previewWindow.reset();
}

HWND CCourseDesignerSidebarView::Create(HWND parent, HWND mainWindow) {
  // The main window travels as the dialog's creation parameter because it is not the parent;
  // OnInitDialog stores it as m_frame.
  return CDialogImpl<CCourseDesignerSidebarView>::Create(parent, reinterpret_cast<LPARAM>(mainWindow));
}

void CCourseDesignerSidebarView::SetDesignView(HWND view, World* world) {
  // Stored before SetWorld, so that a call to FocusDesignView from there would already reach the
  // new view.
  m_designView = view;
  SetWorld(world);
}

LRESULT CCourseDesignerSidebarView::OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
  m_frame = reinterpret_cast<HWND>(lParam);
  m_texts.LoadSubSection(RootMessageSection, L"LayoutDesign");
  m_texts.SetDialogTexts(m_hWnd);
  if (!m_previewWindow) {
    RECT area{};
    HWND placeholder = GetDlgItem(kPreviewArea);
    // Both corners are mapped from screen to client coordinates. With the client origin at screen
    // (480, 280), a placeholder at (500, 300)-(700, 450) becomes (20, 20)-(220, 170). Without the
    // placeholder the area stays empty.
    if (placeholder != nullptr) {
      ::GetWindowRect(placeholder, &area);
      ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    }
    m_previewWindow = m_previews.MakePreview(m_hWnd, {area.left, area.top, area.right, area.bottom});
    SetPreview(m_previewWindow.get());
  }
  return TRUE;
}

LRESULT CCourseDesignerSidebarView::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
  // A parent gets WM_DESTROY before its children are destroyed, so the pane can still close in an
  // orderly way. Clearing m_previewWindow also lets a later Create make a new preview.
  ClosePane();
  SetPreview(nullptr);
  m_previewWindow.reset();
  return 0;
}

LRESULT CCourseDesignerSidebarView::OnSize(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  // WM_SIZE carries the client width and height in lParam, the same packing PlacePane uses, so it
  // is passed on unchanged.
  if (HWND pane = GetPaneWindow()) ::SendMessageW(pane, kMsgLayoutArea, wParam, lParam);
  return 0;
}

// Clicking the bare side bar leaves no control with the keyboard focus; an edit field in the pane
// that had it is told that it lost it.
LRESULT CCourseDesignerSidebarView::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
  ::SetFocus(nullptr);
  return 0;
}

LRESULT CCourseDesignerSidebarView::OnToPane(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
  if (HWND pane = GetPaneWindow()) ::SendMessageW(pane, message, wParam, lParam);
  return 0;
}

LRESULT CCourseDesignerSidebarView::OnShowPane(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  // The object travels as a bare pointer, so it must still be alive when the message is handled.
  // ShowPane's result goes back to a sender that waits for it.
  return ShowPane(static_cast<int>(wParam), reinterpret_cast<WorldObject*>(lParam));
}

LRESULT CCourseDesignerSidebarView::OnObjectChangedMessage(UINT, WPARAM, LPARAM lParam, BOOL&) {
  OnObjectChanged(reinterpret_cast<WorldObject*>(lParam));
  return 0;
}

LRESULT CCourseDesignerSidebarView::OnUndoRedoMessage(UINT, WPARAM, LPARAM, BOOL&) {
  OnUndoRedo();
  return 0;
}

LRESULT CCourseDesignerSidebarView::OnPreviewButtonMessage(UINT, WPARAM wParam, LPARAM, BOOL&) {
  OnPreviewButton(static_cast<unsigned>(wParam));
  return 0;
}

bool CCourseDesignerSidebarView::CreatePane(int id, WorldObject* object) {
  if (m_hWnd == nullptr) return false;
  // The new pane is made before the assignment destroys any old one, so GetPaneWindow still gives
  // the old window while the maker runs. A null result drops the old pane too.
  m_pane = m_panes.MakePane(id, *this, object);
  return m_pane != nullptr;
}

void CCourseDesignerSidebarView::DestroyPane() { m_pane.reset(); }

void CCourseDesignerSidebarView::PlacePane() {
  HWND pane = GetPaneWindow();
  if (pane == nullptr) return;
  ::SetWindowPos(pane, nullptr, kPaneLeft, kPaneTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A client rectangle starts at (0, 0), so right and bottom are its width and height: a 300 by
  // 700 side bar sends 300 in the low word and 700 in the high word. The pane hears this before it
  // is shown.
  RECT client{};
  GetClientRect(&client);
  ::SendMessageW(pane, kMsgLayoutArea, 0, MAKELPARAM(client.right, client.bottom));
  ::ShowWindow(pane, SW_SHOW);
}

void CCourseDesignerSidebarView::SendToPane(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (HWND pane = GetPaneWindow()) ::SendMessageW(pane, message, wParam, lParam);
}

void CCourseDesignerSidebarView::ShowPaneControl(int control, bool show) {
  // A pane without this control is harmless: GetDlgItem gives null and ShowWindow then does
  // nothing.
  if (HWND pane = GetPaneWindow()) ::ShowWindow(::GetDlgItem(pane, control), show ? SW_SHOW : SW_HIDE);
}

LayoutTarget* CCourseDesignerSidebarView::PaneWorkingTarget() { return m_pane ? m_pane->WorkingTarget() : nullptr; }

void CCourseDesignerSidebarView::FocusDesignView() {
  if (m_designView != nullptr) ::SetFocus(m_designView);
}

void CCourseDesignerSidebarView::PostFrameCommand(unsigned command) {
  // Posted, not sent, so the frame handles it after the current message is finished. An id below
  // 65536, such as 32957, leaves the high word 0 and arrives like a menu choice.
  if (m_frame != nullptr) ::PostMessageW(m_frame, WM_COMMAND, command, 0);
}

}  // namespace designer
