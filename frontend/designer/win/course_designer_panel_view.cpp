/*
 * Runs the designer's tool panel as a dialog: it turns tool presses, buttons and captured mouse
 * messages into calls to m_core, which in turn calls back for pictures, questions, previews and
 * new objects. SetDesignView ties the panel to a design view and hands that view's world to
 * m_core; without a view the drawing calls do nothing and the queries give neutral values. The
 * panel is also the host of the measuring window, whose plan has y downwards, so points are
 * mirrored between it and the world. CloseMeasuring has to run while the view it was opened on is
 * still set.
 */
#include "designer/win/course_designer_panel_view.h"

#include <commctrl.h>

#include "designer/course_designer_sidebar.h"
#include "designer/fence.h"
#include "designer/game.h"
#include "designer/hill.h"
#include "designer/stand.h"
#include "designer/trap.h"
#include "designer/tree.h"
#include "designer/wall.h"
#include "designer/win/layout_design_view.h"
#include "foundation/controls/win/gdiplus_session.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"

namespace designer {

namespace {

constexpr int kPanelSideBarBack = 512;
constexpr DWORD kPanelTooltipStyle = 0x42;  // balloon, no prefix

// The picture is a file name without its ending, which ShowToolPicture completes, and the tip is
// the number of a text in the section loaded by OnInitDialog.
struct PanelTool {
  int control;
  const wchar_t* picture;
  int tip;
};
// In the order the panel loads them: trap, stand, fence, tree, hill, wall, measuring, game.
constexpr PanelTool kPanelTools[] = {
    {kToolTrap, L"cdtrap", 150},       {kToolStand, L"cdstand", 151}, {kToolFence, L"cdfence", 153},
    {kToolTree, L"cdtree", 152},       {kToolHill, L"cdhill", 154},   {kToolWall, L"cdwall", 156},
    {kToolMeasure, L"cdmeasure", 155}, {kToolGame, L"cdgame", 157},
};

// Null means the control is no tool; OnCommand uses this to tell tools from buttons.
const PanelTool* PanelToolOf(int control) {
  for (const PanelTool& t : kPanelTools)
    if (t.control == control) return &t;
  return nullptr;
}

// Called for each child window; returning TRUE keeps the enumeration going. Children with id 0 are
// left out, since SetToolText finds its tool through the control's id. TTF_SUBCLASS lets the
// tooltip watch the child's mouse messages itself. The text starts empty and is filled in later by
// SetToolText.
BOOL CALLBACK AddPanelTool(HWND child, LPARAM self) {
  auto* panel = reinterpret_cast<CCourseDesignerPanelView*>(self);
  if (::GetDlgCtrlID(child) == 0) return TRUE;
  TOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = panel->m_hWnd;
  info.uId = reinterpret_cast<UINT_PTR>(child);
  info.lpszText = const_cast<wchar_t*>(L"");
  ::SendMessageW(panel->GetTooltip(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  return TRUE;
}

}  // namespace

CCourseDesignerPanelView::CCourseDesignerPanelView(DesignerFrame& frame, FileSystem& files, CString pictures,
                                                   DesignerPanelDialogs dialogs)
    : m_frame(frame), m_core(*this, frame, files), m_pictures(std::move(pictures)), m_dialogs(std::move(dialogs)) {}

// The measuring window holds this panel as its host, so it must go before the panel does.
CCourseDesignerPanelView::~CCourseDesignerPanelView() {
  CloseMeasuring();
  if (m_hWnd != nullptr) DestroyWindow();
}

// GDI+ has to run before the dialog exists, because its pictures and description are drawn with
// it. The main window's handle travels as the dialog's parameter to OnInitDialog.
HWND CCourseDesignerPanelView::Create(HWND parent, HWND mainWindow) {
  vk::controls::EnsureGdiplusStarted();
  return CDialogImpl<CCourseDesignerPanelView>::Create(parent, reinterpret_cast<LPARAM>(mainWindow));
}

// The measuring window is closed before m_view changes, so that the overlay of the old view is
// cleared and not that of the new one. Null disconnects the panel and takes the world from m_core.
void CCourseDesignerPanelView::SetDesignView(CLayoutDesignView* view) {
  CloseMeasuring();
  m_view = view;
  if (view != nullptr) view->SetPanel(m_hWnd);
  m_core.SetWorld(view != nullptr ? &view->GetWorld() : nullptr);
}

LRESULT CCourseDesignerPanelView::OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
  m_tooltip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | kPanelTooltipStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, nullptr, nullptr);
  if (m_tooltip != nullptr) {
    TOOLINFOW self{};
    self.cbSize = sizeof(self);
    // The panel itself is registered without TTF_SUBCLASS, so its own mouse messages reach the
    // tooltip only through RelayToTooltip.
    self.uFlags = TTF_IDISHWND;
    self.hwnd = m_hWnd;
    self.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
    self.lpszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&self));
    ::EnumChildWindows(m_hWnd, AddPanelTool, reinterpret_cast<LPARAM>(this));
    ::SendMessageW(m_tooltip, TTM_ACTIVATE, TRUE, 0);
  }
  m_mainWindow = reinterpret_cast<HWND>(lParam);
  m_texts.LoadSubSection(RootMessageSection, L"LayoutDesign");
  m_texts.SetDialogTexts(m_hWnd);
  // The description is painted by OnDrawItem. SS_NOTIFY is needed for its tip, because a static
  // control without it lets mouse messages pass through to the window behind.
  HWND description = GetDlgItem(kDescription);
  ::SetWindowLongPtrW(description, GWL_STYLE, ::GetWindowLongPtrW(description, GWL_STYLE) | SS_OWNERDRAW | SS_NOTIFY);
  // This comes after the children were added to the tooltip, since SetToolText only updates a tool
  // that is already registered.
  for (const PanelTool& t : kPanelTools) {
    ShowToolPicture(t.control, false);
    SetToolText(t.control, Text(t.tip));
  }
  return TRUE;
}

// ---- the window side of the tools ---------------------------------------------------------

CString CCourseDesignerPanelView::Text(int id) {
  // An unknown number gives an empty text, so callers need no null check.
  const wchar_t* text = m_texts.GetText(static_cast<UINT>(id));
  return text != nullptr ? CString(text) : CString();
}

int CCourseDesignerPanelView::Ask(const CString& text, const CString& caption, unsigned style) {
  return vk::ui::ShowMessageBoxW(m_hWnd, text.GetString(), caption.GetString(), style);
}

// The capture is given up only if the panel has it; another window's capture stays untouched.
void CCourseDesignerPanelView::ReleaseMouse() {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

// The parts are joined without a separator, so m_pictures has to end with its own. The trap tool
// gets "cdtrap.png", or "cdtraphighlight.png" when highlighted. An unknown control or one without
// a picture object is skipped.
void CCourseDesignerPanelView::ShowToolPicture(int control, bool highlighted) {
  const PanelTool* tool = PanelToolOf(control);
  CInteractivePictureControl* picture = CInteractivePictureControl::FromHandle(GetDlgItem(control));
  if (tool == nullptr || picture == nullptr) return;
  const CString path = m_pictures + tool->picture + (highlighted ? L"highlight.png" : L".png");
  picture->LoadImageFile(path.GetString(), true);
}

// Both the cursor and the rectangle are in screen coordinates, so no conversion is needed. If the
// control does not exist, the rectangle stays empty and the answer is false.
bool CCourseDesignerPanelView::IsCursorOverControl(int control) {
  POINT p{};
  ::GetCursorPos(&p);
  RECT r{};
  ::GetWindowRect(GetDlgItem(control), &r);
  return ::PtInRect(&r, p) != FALSE;
}

// Puts a left click at the cursor's present place into the system's input. Press and release go in
// one SendInput call, so no other input can fall between them. The click arrives later as ordinary
// messages, not during this call.
void CCourseDesignerPanelView::InjectPress() {
  INPUT input[2] = {};
  input[0].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].type = INPUT_MOUSE;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(2, input, sizeof(INPUT));
}

void CCourseDesignerPanelView::DrawPreview(const WorldObject& object, PlanPoint at) {
  if (m_view != nullptr) m_view->GetCanvas().DrawPreview(object, at);
}

void CCourseDesignerPanelView::InvalidateCanvas() {
  if (m_view != nullptr) m_view->InvalidateView();
}

void CCourseDesignerPanelView::SwitchSideBarBack() {
  if (m_view == nullptr) return;
  // Only a side bar that switched the frame's arrangement switches back: 512 toggles it again.
  const auto* switched = dynamic_cast<const CourseDesignerSidebar*>(m_view->GetSideBarRelay().Attached());
  if (switched == nullptr || !switched->IsArrangementSwitched()) return;
  if (HWND sideBar = static_cast<HWND>(m_view->GetSideBarRelay().SideBarWindow()))
    ::SendMessageW(sideBar, kMsgSwitchArrangement, kPanelSideBarBack, 0);
}

// Only one measuring window exists at a time; a second call changes nothing. It covers the canvas
// but is a child of the overlay.
void CCourseDesignerPanelView::OpenMeasuring() {
  if (m_view == nullptr || m_measuring != nullptr) return;
  RECT canvas{};
  m_view->GetCanvas().GetClientRect(&canvas);
  auto* window = new MeasurementWindow;
  window->DeleteWithWindow();
  // The cast to MeasurementHost matters: the pointer travels as void*, so it must already be the
  // address of that base and not of the whole panel.
  if (window->Create(m_view->GetOverlay().m_hWnd, &canvas, nullptr, 0, 0, 0U, static_cast<MeasurementHost*>(this)) ==
      nullptr) {
    delete window;
    return;
  }
  // Stored only after the window was created, so a failed attempt leaves the tool free to try
  // again.
  m_measuring = window;
}

void CCourseDesignerPanelView::CloseMeasuring() {
  if (m_measuring == nullptr) return;
  MeasurementWindow* window = m_measuring;
  // Cleared before the window is destroyed, so a call that comes back here during the destruction
  // returns at once instead of destroying it twice.
  m_measuring = nullptr;
  if (window->m_hWnd != nullptr) window->DestroyWindow();  // deletes it
  // The destructor and SetDesignView also come here, possibly without a dialog or a view, so each
  // is checked before its picture or overlay is reset.
  if (m_hWnd != nullptr) ShowToolPicture(kToolMeasure, false);
  if (m_view != nullptr) {
    m_view->GetOverlay().Clear();
    m_view->RedrawViewNow();
  }
}

// The tooltip finds the tool by the pair of hwnd and uId, which must be the same as in
// AddPanelTool. It copies the text during the call, so the string may be temporary.
void CCourseDesignerPanelView::SetToolText(int control, const CString& text) {
  if (m_tooltip == nullptr) return;
  TOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.hwnd = m_hWnd;
  info.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(control));
  info.lpszText = const_cast<wchar_t*>(text.GetString());
  ::SendMessageW(m_tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

// Without a world the name is emptied and the description is left with a single space. Called
// again after the details dialog and after undo or redo, since both can change these texts.
void CCourseDesignerPanelView::ShowNameAndDescription() {
  if (m_hWnd == nullptr) return;
  World* world = m_core.GetWorld();
  const CString name = world != nullptr ? world->GetLayoutName() : CString();
  CString info = world != nullptr ? world->GetInfo() : CString();
  info.TrimRight(L"\r\n");  // the layout keeps a line break after each "#Info" line
  SetDlgItemTextW(kName, name.GetString());
  SetDlgItemTextW(kDescription, (info + L" ").GetString());
  SetToolText(kDescription, info);
  Invalidate(TRUE);
}

// Each object starts with the values of its default constructor. Other kinds give null, so the
// caller has to check; a new tool that places an object needs a case here as well as an entry in
// kPanelTools.
std::unique_ptr<WorldObject> CCourseDesignerPanelView::MakeObject(int kind) {
  switch (kind) {
    case kKindTrap:
      return std::make_unique<Trap>();
    case kKindStand:
      return std::make_unique<Stand>();
    case kKindTree:
      return std::make_unique<Tree>();
    case kKindHill:
      return std::make_unique<Hill>();
    case kKindFence:
      return std::make_unique<Fence>();
    case kKindWall:
      return std::make_unique<Wall>();
    case kKindGame:
      return std::make_unique<Game>();
    default:
      return nullptr;
  }
}

// ---- the measuring window's plan: y downwards ----------------------------------------------

PlanPoint CCourseDesignerPanelView::GetCursorWorldPoint() {
  if (m_view == nullptr) return {};
  const PlanPoint p = m_view->GetWorld().GetCursorWorldPoint();
  // The world's y points up and the plan's down: (3, 4) in the world is (3, -4) here.
  // IsWithinLimits turns the sign back before asking the world.
  return {p.x, -p.y};
}

float CCourseDesignerPanelView::PixelsToWorld(int pixels) {
  return m_view != nullptr ? m_view->GetWorld().PixelsToWorld(static_cast<float>(pixels)) : 0;
}

bool CCourseDesignerPanelView::IsWithinLimits(float x, float y) {
  return m_view != nullptr && m_view->GetWorld().IsWithinLimits(x, -y);
}

float CCourseDesignerPanelView::GetZoom() { return m_view != nullptr ? m_view->GetWorld().Scale() : 1; }

// The offset is added to a plan point times the scale, and brings the view's top left corner to
// 0,0. With left -10, top 20 and scale 5 it is (50, 100); the corner is (-10, -20) in the plan,
// scaled (-50, -100), and so lands on 0,0.
PlanPoint CCourseDesignerPanelView::GetViewOffset() {
  if (m_view == nullptr) return {};
  const World& world = m_view->GetWorld();
  const float s = world.Scale();
  return {-world.GetViewRect().left * s, world.GetViewRect().top * s};
}

// ---- messages --------------------------------------------------------------------------------

void CCourseDesignerPanelView::RelayToTooltip(UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{m_hWnd, message, wParam, lParam, 0, {}};
  ::SendMessageW(m_tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

LRESULT CCourseDesignerPanelView::OnDrawItem(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  // Anything but the description is passed on as not handled.
  if (wParam != kDescription || item == nullptr) {
    handled = FALSE;
    return 0;
  }
  // At most 1023 characters are drawn; the rest of a longer description is left out here.
  wchar_t text[1024] = {};
  ::GetWindowTextW(item->hwndItem, text, 1024);
  ::FillRect(item->hDC, &item->rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
  Gdiplus::Graphics graphics(item->hDC);
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  Gdiplus::Font font(item->hDC);
  Gdiplus::StringFormat format;
  // LineLimit lays out whole lines only, so no line is cut through at the lower edge, and the
  // trimming ends a text that does not fit with an ellipsis.
  format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsLineLimit);
  format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
  const Gdiplus::RectF rect(static_cast<Gdiplus::REAL>(item->rcItem.left), static_cast<Gdiplus::REAL>(item->rcItem.top),
                            static_cast<Gdiplus::REAL>(item->rcItem.right - item->rcItem.left),
                            static_cast<Gdiplus::REAL>(item->rcItem.bottom - item->rcItem.top));
  Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000));
  graphics.DrawString(text, -1, &font, rect, &format, &black);
  return TRUE;
}

// Tools are tested first, and their other notifications are swallowed without effect. Only an id
// that is neither tool nor button is reported as not handled.
LRESULT CCourseDesignerPanelView::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (PanelToolOf(id) != nullptr) {
    if (code == 2) m_core.PressTool(id);  // the picture control's press
    return 0;
  }
  switch (id) {
    case kDetails:
      OnDetails();
      break;
    case kSave:
      m_core.Save();
      break;
    case kSaveAs:
      OnSaveAs();
      break;
    case kClose:
      // The measuring window goes first, because closing it still clears and redraws the view.
      CloseMeasuring();
      m_core.Close();
      break;
    case kHelp:
      ::ShowHelpPage(L"addons", nullptr, L"CourseDesigner");
      break;
    default:
      handled = FALSE;
  }
  return 0;
}

// The dialog works on copies, so cancelling leaves the world as it was. An empty picture path
// means that the layout keeps its present one. The undo step is pushed after all the changes, so
// they are undone together.
void CCourseDesignerPanelView::OnDetails() {
  World* world = m_core.GetWorld();
  if (world == nullptr || !m_dialogs.details) return;
  CString name = world->GetLayoutName();
  CString description = world->GetInfo();
  CString picture;
  if (!m_dialogs.details(m_hWnd, name, description, picture)) return;
  world->SetLayoutName(name);
  world->SetInfo(description);
  if (!picture.IsEmpty()) world->SetImagePath(picture);
  if (m_view != nullptr) m_view->Refresh();
  world->PushUndoState();
  ShowNameAndDescription();
}

// The dialog changes the local name only, and m_core saves under it once the dialog was confirmed.
void CCourseDesignerPanelView::OnSaveAs() {
  World* world = m_core.GetWorld();
  if (world == nullptr || !m_dialogs.saveAs) return;
  CString name = world->GetLayoutName();
  if (m_dialogs.saveAs(m_hWnd, name)) m_core.SaveAs(name);
}

// This and the two button handlers pass messages on only while the panel holds the capture.
// Ordinary mouse movement over the panel therefore never reaches m_core.
LRESULT CCourseDesignerPanelView::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&) {
  if (::GetCapture() == m_hWnd) m_core.MouseMove();
  return 0;
}

LRESULT CCourseDesignerPanelView::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
  if (::GetCapture() == m_hWnd) m_core.ButtonDown();
  return 0;
}

LRESULT CCourseDesignerPanelView::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
  if (::GetCapture() == m_hWnd) m_core.ButtonUp();
  return 0;
}

// The measuring tool ends by the same path as a change of view, so the tool's picture and the
// overlay are reset too.
LRESULT CCourseDesignerPanelView::OnMeasuringDone(UINT, WPARAM, LPARAM, BOOL&) {
  CloseMeasuring();
  return 0;
}

// Undo or redo may have brought back another name or description, so the panel reads both from the
// world again.
LRESULT CCourseDesignerPanelView::OnUndoRedo(UINT, WPARAM, LPARAM, BOOL&) {
  ShowNameAndDescription();
  return 0;
}

}  // namespace designer
