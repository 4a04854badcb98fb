// CAccordionWindow: the main frame's side panel, a stack of sections, each a 24-pixel header bar
// (CAccordionSectionHeader) over a child panel form. At most one section is expanded and shows
// its child in the height left over; fixed sections (flag 4) show theirs at a fixed height.
// Headers may carry a close cross (flag 1) and icon buttons (0x1000 Print, 0x2000 Save, 0x4000
// Export, 0x8000 Cloud; 0x10000 and 0x20000 the gun-motion icons, not clickable). A button click
// sends WM_USER+80 (bit, section) to the section's child.
//
//   CAccordionWindow side(owner);                  // owner: the frame's AccordionOwner
//   side.Create(frame, &rect, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
//   side.AddSection(&form, L"Shooter", 7, accordion::kPrint, false);
//   side.SetSectionHeight(8, 120);  side.ShowSection(8, SW_SHOW);  side.ExpandSection(7);
//
// Header images are the install folder's "Images\..." files (SetImageFolder).
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "foundation/panels/panel_geometry.h"
#include "platform/core/cstring.h"
#include "platform/win/window_impl.h"

constexpr UINT kAccordionButtonMessage = WM_USER + 80;

class CAccordionSectionHeader;

// What the accordion tells the frame (CMainFrame implements it).
class AccordionOwner {
 public:
  virtual ~AccordionOwner() = default;
  // A section is being expanded (its position and the section).
  virtual void OnPanelNotify(int index, CAccordionSectionHeader* section) = 0;
  // The close cross of a header was clicked: the side panel is to be hidden.
  virtual void ToggleSidePanel(bool show) = 0;
};

class CAccordionWindow;

class CAccordionSectionHeader : public CWindowImpl<CAccordionSectionHeader> {
 public:
  DECLARE_WND_CLASS_EX(L"VKAccordionSectionHeader", CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW)
  BEGIN_MSG_MAP(CAccordionSectionHeader)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPrintClient)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLeftButtonDown)
    MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
    MESSAGE_HANDLER(WM_CANCELMODE, OnCancelMode)
  END_MSG_MAP()

  CAccordionWindow* owner = nullptr;
  unsigned hoveredButton = 0;
  HWND tooltip = nullptr;
  CWindow* child = nullptr;
  CString title;
  int id = 0;
  unsigned flags = 0;
  bool ownsChild = false;
  int fixedHeight = -1;

  ~CAccordionSectionHeader() override;
  HWND ChildWindow() const { return child ? child->m_hWnd : nullptr; }

 private:
  friend class CAccordionWindow;
  void (*m_deleteChild)(CWindow*) = nullptr;

  void Draw(HDC dc);
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnPrintClient(UINT, WPARAM wParam, LPARAM, BOOL&) {
    Draw(reinterpret_cast<HDC>(wParam));
    return 0;
  }
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
  LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLeftButtonDown(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSetCursor(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCancelMode(UINT, WPARAM, LPARAM, BOOL&);
  void CreateTooltip();
  void SetTooltip(unsigned button, bool active);
  unsigned ButtonAt(POINT p) const;
};

class CAccordionWindow : public CWindowImpl<CAccordionWindow> {
 public:
  DECLARE_WND_CLASS_EX(L"VKAccordionWindow", CS_HREDRAW | CS_VREDRAW, COLOR_BTNFACE)
  BEGIN_MSG_MAP(CAccordionWindow)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
  END_MSG_MAP()

  explicit CAccordionWindow(AccordionOwner* ownerFrame) : m_owner(ownerFrame) {}
  ~CAccordionWindow() override;

  // The folder holding "Images\..." (the install folder).
  void SetImageFolder(const CString& folder) { m_imageFolder = folder; }
  const CString& ImageFolder() const { return m_imageFolder; }

  // Appends a section (the layout is not redone). An owned child is deleted with its section.
  template <class T>
  CAccordionSectionHeader* AddSection(T* child, const wchar_t* title, int id, unsigned flags, bool ownsChild) {
    CAccordionSectionHeader* s = AddSectionOf(child, title, id, flags, ownsChild);
    if (s && ownsChild) s->m_deleteChild = [](CWindow* c) { delete static_cast<T*>(c); };
    return s;
  }
  CAccordionSectionHeader* AddSection(std::nullptr_t, const wchar_t* title, int id, unsigned flags) {
    return AddSectionOf(nullptr, title, id, flags, false);
  }
  void ExpandSection(int id);
  int GetExpandedSectionId() const;
  int GetExpandedIndex() const { return m_expanded; }
  // SW_SHOW (5) shows the section, anything else hides it.
  void ShowSection(int id, int command);
  // The section is there and not hidden by ShowSection, whether or not the panel itself shows.
  bool IsSectionShown(int id) const;
  void RemoveSection(int id);
  CAccordionSectionHeader* FindSection(int id) const;
  void SetSectionHeight(int id, int height);
  void SetSectionButtons(int id, unsigned bits);
  void SetSectionTitle(int id, const wchar_t* text);
  int GetSectionCount() const { return static_cast<int>(m_sections.size()); }
  CAccordionSectionHeader* GetSection(int index) const;
  void Layout();
  // The header asks to close the side panel.
  void RequestClose();

 private:
  AccordionOwner* m_owner;
  std::vector<std::unique_ptr<CAccordionSectionHeader>> m_sections;
  int m_expanded = 0;
  CString m_imageFolder;

  CAccordionSectionHeader* AddSectionOf(CWindow* child, const wchar_t* title, int id, unsigned flags, bool owns);
  int IndexOf(int id) const;
  void FreeSections();
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
};
