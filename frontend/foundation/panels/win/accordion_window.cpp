/*
 * Turns a list of sections into placed and painted windows, and header clicks into requests to the
 * accordion or its owner. Each section's state sits in its header's flags, which both painting and
 * layout read, while m_expanded holds one index into m_sections. A click goes from the header to
 * ExpandSection or RequestClose, and Layout then passes the flags to LayoutAccordion and moves the
 * windows to the places it returns. Adding or removing a section, or setting its height, leaves
 * the final arrangement to a later Layout, so callers finish with a call that runs it.
 */
#include "accordion_window.h"

#include <commctrl.h>

#include "foundation/win/message_section.h"
#include "panel_drawing.h"

using namespace accordion;

namespace {

// The two motion pictures ignore hovered, and any bit not listed gets the disconnected picture.
const wchar_t* ImageName(unsigned bit, bool hovered) {
  switch (bit) {
    case kPrint:
      return hovered ? L"Images\\Print16x16 trans glow.png" : L"Images\\Print16x16 green.png";
    case kSave:
      return hovered ? L"Images\\Save16x16 trans glow.png" : L"Images\\Save16x16 green.png";
    case kExport:
      return hovered ? L"Images\\Export16x16 trans glow.png" : L"Images\\Export16x16 green.png";
    case kCloud:
      return hovered ? L"Images\\Cloud16x16 trans glow.png" : L"Images\\Cloud16x16 green.png";
    case kMotionConnected:
      return L"Images\\gmconnected.png";
    default:
      return L"Images\\gmdisconnected.png";
  }
}

// Export has no case of its own: 792 serves it and every other bit not listed.
UINT TooltipMessage(unsigned bit) {
  switch (bit) {
    case kPrint:
      return 790;
    case kSave:
      return 791;
    case kCloud:
      return 793;
    default:
      return 792;
  }
}

}  // namespace

// ---- the header ----

CAccordionSectionHeader::~CAccordionSectionHeader() {
  // The tooltip is a popup owned by the header window and dies with it, so the handle may already
  // be stale here; IsWindow covers that case.
  if (tooltip && ::IsWindow(tooltip)) ::DestroyWindow(tooltip);
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// Takes client coordinates. The client rectangle starts at 0, 0, so its right and bottom serve as
// width and height. Callers read a result of 0 as no button.
unsigned CAccordionSectionHeader::ButtonAt(POINT p) const {
  RECT r{};
  ::GetClientRect(m_hWnd, &r);
  return HeaderButtonAt(flags, r.right, r.bottom, p.x, p.y);
}

// Can be called again without harm, as SetSectionButtons does. The whole header is registered as a
// single tool, and SetTooltip swaps the text of that tool as the hovered button changes.
void CAccordionSectionHeader::CreateTooltip() {
  if (tooltip) return;
  tooltip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_BALLOON | TTS_NOPREFIX, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, nullptr, nullptr);
  if (!tooltip) return;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // TTF_IDISHWND makes uId a window handle, and TTF_SUBCLASS lets the tooltip watch the header's
  // mouse messages itself, so nothing has to relay them.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = m_hWnd;
  tool.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
  tool.lpszText = const_cast<LPWSTR>(L"");
  ::SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  ::SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, 0);
  ::SendMessageW(tooltip, TTM_ACTIVATE, TRUE, 0);
}

// Switches the tip off first, so that one still on display goes away before the text changes. With
// active false it stops there and button is not used.
void CAccordionSectionHeader::SetTooltip(unsigned button, bool active) {
  if (!tooltip) return;
  ::SendMessageW(tooltip, TTM_ACTIVATE, FALSE, 0);
  if (!active) return;
  CString text = RootMessageSection.GetText(TooltipMessage(button));
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // hwnd and uId must equal those given in CreateTooltip, because the control finds the tool by
  // them.
  tool.hwnd = m_hWnd;
  tool.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
  tool.lpszText = const_cast<LPWSTR>(text.GetString());
  ::SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  ::SendMessageW(tooltip, TTM_ACTIVATE, TRUE, 0);
}

LRESULT CAccordionSectionHeader::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&) {
  // While the mouse is captured the position can lie left of or above the header. The cast to
  // short keeps the sign: a low word of 0xFFFB becomes -5, not 65531.
  const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  const unsigned button = (flags & kClickableButtons) ? ButtonAt(p) : 0;
  if (button == 0) {
    // The pointer has left the buttons, so the capture taken in OnSetCursor is given back.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    SetTooltip(0, false);
  } else if (button != hoveredButton) {
    SetTooltip(button, true);
  }
  if (button != hoveredButton) {
    hoveredButton = button;
    Invalidate(FALSE);
  }
  return 0;
}

// Takes the capture once the pointer is over a button, so that OnMouseMove still hears of the
// pointer leaving the header and can clear the highlight. The message carries no position, hence
// the query for the cursor.
LRESULT CAccordionSectionHeader::OnSetCursor(UINT, WPARAM, LPARAM, BOOL& handled) {
  POINT p{};
  ::GetCursorPos(&p);
  ::ScreenToClient(m_hWnd, &p);
  const unsigned button = (flags & kClickableButtons) ? ButtonAt(p) : 0;
  if (button != hoveredButton) {
    hoveredButton = button;
    Invalidate(FALSE);
  }
  if (button != 0) {
    ::SetCapture(m_hWnd);
    SetTooltip(button, true);
  }
  handled = FALSE;  // the class cursor still applies
  return 0;
}

LRESULT CAccordionSectionHeader::OnCancelMode(UINT, WPARAM, LPARAM, BOOL&) {
  if (hoveredButton == 0) {
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    SetTooltip(0, false);
  }
  return 0;
}

// Tests the close cross first, then the hovered button, then expansion. A click on the cross ends
// there, but a click on a button goes on to expand the section unless it is fixed.
LRESULT CAccordionSectionHeader::OnLeftButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
  const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  RECT r{};
  ::GetClientRect(m_hWnd, &r);
  if (HeaderCloseAt(flags, r.right, r.bottom, p.x, p.y)) {
    if (owner) owner->RequestClose();
    return 0;
  }
  // Relies on the hover state set by earlier mouse messages, not on the position of this click.
  if ((flags & kClickableButtons) && hoveredButton != 0) {
    const unsigned button = hoveredButton;
    if (HWND c = ChildWindow()) ::SendMessageW(c, kAccordionButtonMessage, button, reinterpret_cast<LPARAM>(this));
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    hoveredButton = 0;
    Invalidate(FALSE);
  }
  if (!(flags & kFixed) && owner) owner->ExpandSection(id);
  return 0;
}

LRESULT CAccordionSectionHeader::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  Draw(dc);
  ::EndPaint(m_hWnd, &ps);
  return 0;
}

// Serves both WM_PAINT and WM_PRINTCLIENT, so it must draw everything into the given dc and leave
// that dc's pen and font as they were.
void CAccordionSectionHeader::Draw(HDC dc) {
  RECT r{};
  ::GetClientRect(m_hWnd, &r);
  const int h = r.bottom;
  const bool fixed = (flags & kFixed) != 0;
  // OnEraseBackground erases nothing, so this fill has to cover the whole client area.
  HBRUSH back = ::CreateSolidBrush(fixed ? RGB(4, 39, 4) : RGB(24, 95, 33));
  ::FillRect(dc, &r, back);
  ::DeleteObject(back);
  HPEN white = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HGDIOBJ oldPen = ::SelectObject(dc, white);
  ::MoveToEx(dc, 0, h - 1, nullptr);
  ::LineTo(dc, r.right, h - 1);

  // The drawn text is the window text, not the title field, and is cut at 200 characters.
  wchar_t text[201] = L"";
  ::GetWindowTextW(m_hWnd, text, 201);
  HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  ::SetTextColor(dc, RGB(255, 255, 255));
  ::SetBkMode(dc, TRANSPARENT);
  // An expandable header starts its text at 20 to clear the triangle, which reaches x = 11 at
  // most.
  RECT textRect{fixed ? 3 : 20, 0, r.right, h};
  ::DrawTextW(dc, text, -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);

  // The triangles are placed around the middle line: with h = 24, m is 12 and the expanded mark
  // has its corners at (3, 8), (11, 8) and (7, 15).
  const int m = h / 2;
  if (!fixed) {
    if (flags & kExpandedMark) {
      const POINT down[] = {{3, m - 4}, {11, m - 4}, {7, m + 3}};
      panel_drawing::FillPolygon(dc, down, 3, 0xFFC0C0C0);
    } else {
      const POINT right[] = {{3, m - 4}, {9, m}, {3, m + 4}};
      panel_drawing::FillPolygon(dc, right, 3, 0xFFC0C0C0);
    }
  }
  if (flags & kCloseCross) {
    // A pen must not be deleted while it is selected, so the white pen goes back into the dc
    // before this one is deleted.
    HPEN cross = ::CreatePen(PS_SOLID, 2, RGB(192, 192, 192));
    ::SelectObject(dc, cross);
    // The cross sits in a square of side h at the right end. With h = 24 and a width of 200, inset
    // is 6 and left is 176, so its strokes run between x 182 and 194 and y 6 and 18.
    const int inset = h / 4, left = r.right - h;
    ::MoveToEx(dc, left + inset, inset, nullptr);
    ::LineTo(dc, r.right - inset, h - inset);
    ::MoveToEx(dc, r.right - inset, inset, nullptr);
    ::LineTo(dc, left + inset, h - inset);
    ::SelectObject(dc, white);
    ::DeleteObject(cross);
  }
  ::SelectObject(dc, oldPen);
  ::DeleteObject(white);

  const CString folder = owner ? owner->ImageFolder() : CString();
  for (const HeaderSquare& s : HeaderIconSquares(flags, r.right, h)) {
    const CString path = folder + ImageName(s.bit, s.bit == hoveredButton);
    // Centres the 16-pixel picture in its square: a height of 24 gives an offset of 4 both ways.
    panel_drawing::DrawImage(dc, path, s.left + (h - 16) / 2, (h - 16) / 2, 16, 16);
  }
}

// ---- the accordion ----

CAccordionWindow::~CAccordionWindow() {
  // Destroying the window runs OnDestroy and so FreeSections again, which then finds an empty
  // list.
  FreeSections();
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// Empties m_sections before destroying anything, so a call that comes back in meanwhile sees no
// half-freed section. An owned child loses its window first and then its object; a child that is
// not owned keeps its object.
void CAccordionWindow::FreeSections() {
  std::vector<std::unique_ptr<CAccordionSectionHeader>> sections;
  sections.swap(m_sections);
  for (auto& s : sections) {
    if (s->m_hWnd && ::IsWindow(s->m_hWnd)) s->DestroyWindow();
    if (s->ownsChild && s->child && s->m_deleteChild) {
      CWindow* child = s->child;
      s->child = nullptr;
      if (child->m_hWnd && ::IsWindow(child->m_hWnd)) ::DestroyWindow(child->m_hWnd);
      s->m_deleteChild(child);
    }
  }
}

// A parent gets WM_DESTROY before its child windows are destroyed, so the headers and forms still
// have their windows here.
LRESULT CAccordionWindow::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  FreeSections();
  handled = FALSE;
  return 0;
}

LRESULT CAccordionWindow::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
  Layout();
  return 0;
}

// Returns null when the accordion has no window or the header cannot be created. The list is then
// unchanged and the child still belongs to the caller, even with owns set.
CAccordionSectionHeader* CAccordionWindow::AddSectionOf(CWindow* child, const wchar_t* title, int id, unsigned flags,
                                                        bool owns) {
  if (!m_hWnd) return nullptr;
  auto s = std::make_unique<CAccordionSectionHeader>();
  s->owner = this;
  s->child = child;
  s->title = title ? title : L"";
  s->id = id;
  s->flags = flags;
  s->ownsChild = owns;
  // A placeholder size; Layout sets the real position and width.
  RECT r{0, 0, 1, kHeaderHeight};
  if (!s->Create(m_hWnd, &r, s->title, WS_CHILD | WS_VISIBLE)) return nullptr;
  if (flags & kButtonMask) s->CreateTooltip();
  // A child whose window does not exist yet is skipped and is not reparented later, so it must
  // then be created with the accordion as its parent.
  if (HWND c = s->ChildWindow()) {
    if (::GetParent(c) != m_hWnd) {
      // A child window must be WS_CHILD to live in the accordion.
      const LONG_PTR style = ::GetWindowLongPtrW(c, GWL_STYLE);
      ::SetWindowLongPtrW(c, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD);
      ::SetParent(c, m_hWnd);
    }
  }
  m_sections.push_back(std::move(s));
  // The header lives on the heap, so this pointer stays good while the list grows, until the
  // section is removed.
  return m_sections.back().get();
}

// With duplicate ids the first section wins, and the later ones cannot be reached by id.
int CAccordionWindow::IndexOf(int id) const {
  for (size_t i = 0; i < m_sections.size(); ++i)
    if (m_sections[i]->id == id) return static_cast<int>(i);
  return -1;
}

CAccordionSectionHeader* CAccordionWindow::FindSection(int id) const {
  const int i = IndexOf(id);
  return i < 0 ? nullptr : m_sections[static_cast<size_t>(i)].get();
}

bool CAccordionWindow::IsSectionShown(int id) const {
  const CAccordionSectionHeader* section = FindSection(id);
  return section != nullptr && (section->flags & accordion::kHidden) == 0;
}

CAccordionSectionHeader* CAccordionWindow::GetSection(int index) const {
  return index >= 0 && index < GetSectionCount() ? m_sections[static_cast<size_t>(index)].get() : nullptr;
}

// m_expanded starts at 0, so the first section added counts as expanded before any ExpandSection
// call. The result is -1 when there are no sections.
int CAccordionWindow::GetExpandedSectionId() const {
  const CAccordionSectionHeader* s = GetSection(m_expanded);
  return s ? s->id : -1;
}

void CAccordionWindow::Layout() {
  if (!m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  std::vector<AccordionSectionShape> shapes;
  shapes.reserve(m_sections.size());
  for (const auto& s : m_sections)
    shapes.push_back(AccordionSectionShape{s->flags, s->fixedHeight, s->child != nullptr});
  // The result is read by section index below, so it must hold one place per shape in the same
  // order.
  const std::vector<AccordionPlacement> places = LayoutAccordion(shapes, m_expanded, client.bottom - client.top);
  const int width = client.right - client.left;
  for (size_t i = 0; i < m_sections.size(); ++i) {
    CAccordionSectionHeader& s = *m_sections[i];
    const AccordionPlacement& p = places[i];
    HWND child = s.ChildWindow();
    if (!p.visible) {
      ::ShowWindow(s.m_hWnd, SW_HIDE);
      if (child) ::ShowWindow(child, SW_HIDE);
      continue;
    }
    ::SetWindowPos(s.m_hWnd, nullptr, 0, client.top + p.headerTop, width, kHeaderHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(s.m_hWnd, SW_SHOWNA);
    if (!child) continue;
    if (p.childVisible) {
      ::SetWindowPos(child, nullptr, 0, client.top + p.childTop, width, p.childHeight, SWP_NOZORDER | SWP_NOACTIVATE);
      ::ShowWindow(child, SW_SHOWNA);
    } else {
      ::ShowWindow(child, SW_HIDE);
    }
  }
}

// The owner is told before any state changes, so inside OnPanelNotify the previous section still
// counts as expanded. The index and pointer are used after that call, so the owner must not remove
// sections in it.
void CAccordionWindow::ExpandSection(int id) {
  const int index = IndexOf(id);
  if (index < 0) return;
  CAccordionSectionHeader* section = m_sections[static_cast<size_t>(index)].get();
  if (m_owner) m_owner->OnPanelNotify(index, section);
  // The old mark is cleared before the new one is set, so expanding the section that is already
  // expanded leaves it marked.
  if (CAccordionSectionHeader* previous = GetSection(m_expanded)) {
    previous->flags &= ~kExpandedMark;
    previous->Invalidate(FALSE);
  }
  m_expanded = index;
  // Expanding a hidden section also brings it back into view.
  section->flags = (section->flags & ~kHidden) | kExpandedMark;
  section->Invalidate(FALSE);
  Layout();
}

void CAccordionWindow::ShowSection(int id, int command) {
  const int index = IndexOf(id);
  if (index < 0) return;
  CAccordionSectionHeader& s = *m_sections[static_cast<size_t>(index)];
  if (command == SW_SHOW) {
    s.flags &= ~kHidden;
  } else {
    // Set before the flags are collected, so that ExpandedAfterHiding already sees this section as
    // hidden.
    s.flags |= kHidden;
    std::vector<unsigned> flags;
    flags.reserve(m_sections.size());
    for (const auto& section : m_sections) flags.push_back(section->flags);
    m_expanded = ExpandedAfterHiding(flags, index, m_expanded);
  }
  Layout();
}

// Removing the expanded section first expands the one before it, which also notifies the owner. If
// the first section is expanded and removed, m_expanded stays 0 and the next section takes its
// place.
void CAccordionWindow::RemoveSection(int id) {
  int index = IndexOf(id);
  if (index < 0) return;
  if (index == m_expanded && index > 0) {
    ExpandSection(m_sections[static_cast<size_t>(index) - 1]->id);
    // The owner's callback ran inside ExpandSection, so the position is looked up again.
    index = IndexOf(id);
  }
  std::unique_ptr<CAccordionSectionHeader> s = std::move(m_sections[static_cast<size_t>(index)]);
  m_sections.erase(m_sections.begin() + index);
  // Sections after the removed one move down by one: with 3 expanded, removing 1 makes it 2.
  if (m_expanded > index) --m_expanded;
  if (s->m_hWnd && ::IsWindow(s->m_hWnd)) s->DestroyWindow();
  if (s->ownsChild && s->child && s->m_deleteChild) {
    CWindow* child = s->child;
    s->child = nullptr;
    if (child->m_hWnd && ::IsWindow(child->m_hWnd)) ::DestroyWindow(child->m_hWnd);
    s->m_deleteChild(child);
  }
}

// Only stores the height; it takes effect at the next Layout.
void CAccordionWindow::SetSectionHeight(int id, int height) {
  if (CAccordionSectionHeader* s = FindSection(id)) s->fixedHeight = height;
}

// Replaces just the button bits and keeps the other flags. The tooltip is made here if the section
// had no buttons when it was added.
void CAccordionWindow::SetSectionButtons(int id, unsigned bits) {
  CAccordionSectionHeader* s = FindSection(id);
  if (!s) return;
  s->flags = (s->flags & ~kButtonMask) | (bits & kButtonMask);
  if (s->flags & kButtonMask) s->CreateTooltip();
  s->Invalidate(FALSE);
}

// Sets the window text as well as the field, because Draw reads the window text. A null text gives
// an empty title.
void CAccordionWindow::SetSectionTitle(int id, const wchar_t* text) {
  CAccordionSectionHeader* s = FindSection(id);
  if (!s) return;
  s->title = text ? text : L"";
  ::SetWindowTextW(s->m_hWnd, s->title);
  s->Invalidate(FALSE);
}

void CAccordionWindow::RequestClose() {
  if (m_owner) m_owner->ToggleSidePanel(false);
}
