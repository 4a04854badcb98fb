// CLayoutDesignView: the course designer's main window, a child of the main window's view area.
// It owns the World being edited, the canvas (WorldWindow) and the transparent Overlay above it,
// composes both in one back buffer per paint, scrolls and zooms the canvas, turns the arrows and
// Delete into moves and deletions, and relays undo, redo, copy and paste (WM_USER+18, +19, +21,
// +22) from the main window's designer commands.
#pragma once
#include <windows.h>

#include <memory>

#include "designer/designer_ports.h"
#include "designer/win/world_window.h"
#include "designer/world.h"
#include "foundation/win/message_section.h"
#include "platform/win/window_impl.h"

namespace designer {

class CLayoutDesignView;

// The overlay: a 32-bit premultiplied surface of the view's client size that tools draw into
// (rubber bands, outlines) and whose child windows float over the canvas (sliders, the measuring
// window); the view blends it over the canvas. It never takes the mouse and never paints.
class Overlay : public CWindowImpl<Overlay> {
 public:
  DECLARE_WND_CLASS_EX(L"Overlay", 0, -1)

  Overlay() = default;
  ~Overlay() override;
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  HDC GetDc() const { return m_dc; }
  Gdiplus::Graphics* GetGraphics() const { return m_graphics.get(); }
  // Every pixel black and fully transparent.
  void Clear();

  BEGIN_MSG_MAP(Overlay)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_NCHITTEST, OnHitTest)
    MESSAGE_HANDLER(kMsgLayoutArea, OnLayoutArea)
  END_MSG_MAP()

 private:
  LRESULT OnCreate(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnHitTest(UINT, WPARAM, LPARAM, BOOL&) { return HTTRANSPARENT; }
  LRESULT OnLayoutArea(UINT, WPARAM, LPARAM lParam, BOOL&);
  void Release();

  CLayoutDesignView* m_view = nullptr;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_oldBitmap = nullptr;
  std::unique_ptr<Gdiplus::Bitmap> m_surface;
  std::unique_ptr<Gdiplus::Graphics> m_graphics;
};

// The side bar as the World reaches it: the view hands every call to the side bar the main
// window attaches, and answers as an empty side bar would before one exists.
class SideBarRelay : public SideBarPort {
 public:
  void Attach(SideBarPort* sideBar) { m_sideBar = sideBar; }
  SideBarPort* Attached() const { return m_sideBar; }

  void SelectionChanged(Selection& selection) override;
  void ShowTarget(LayoutTarget* target) override;
  void Refresh() override;
  int OpenPane() const override;
  void ClosePane() override;
  void ShowPane(int id) override;
  void ShowChangingValue(int control, const CString& text) override;
  void ShowChangingNumber(int control, int value) override;
  void ValueFinal(int control) override;
  void TargetsDeleted() override;
  void TrapFlightChanged(WorldObject& trap) override;
  LayoutTarget* EditingTarget() override;
  void RebuildPreview() override;
  void PreviewTraps(const std::vector<WorldObject*>& objects) override;
  void PreviewGames(const std::vector<WorldObject*>& objects) override;
  void PreviewTrap(WorldObject* trap) override;
  void ClearPreview() override;
  void ShowGamePreview(WorldObject& game) override;
  void SelectGamePoint(int point) override;
  void ClearCreatingTarget() override;
  int PreviewTarget(LayoutTarget& target) override;
  int LaunchTarget(LayoutTarget& target) override;
  void* SideBarWindow() override;

 private:
  SideBarPort* m_sideBar = nullptr;
};

// What the view is made from: the layout (mode 0 a file, 1 the text, other an empty layout), the
// data folder's "CDLayouts" folder, the files, the units and the main window.
struct LayoutDesignViewSetup {
  CString nameOrPath;
  CString text;
  int mode = World::kOpenFile;
  CString layoutsFolder;
  FileSystem* files = nullptr;
  DesignerFrame* frame = nullptr;
  bool imperial = false;
};

class CLayoutDesignView : public CWindowImpl<CLayoutDesignView>, public DesignViewHost, public DesignSurface {
 public:
  DECLARE_WND_CLASS_EX(L"LayoutDesignView", CS_DBLCLKS, -1)

  explicit CLayoutDesignView(const LayoutDesignViewSetup& setup);
  ~CLayoutDesignView() override;
  CLayoutDesignView(const CLayoutDesignView&) = delete;
  CLayoutDesignView& operator=(const CLayoutDesignView&) = delete;

  // A visible child of the main window's view area.
  HWND CreateIn(HWND parent, const RECT& rect);

  World& GetWorld() { return *m_world; }
  WorldWindow& GetCanvas() { return *m_canvas; }
  Overlay& GetOverlay() { return m_overlay; }
  SideBarRelay& GetSideBarRelay() { return m_sideBar; }
  // The panel that hears of undo and redo (WM_USER+18, +19).
  void SetPanel(HWND panel) { m_panel = panel; }
  HACCEL GetAccelerators() const { return m_accelerators; }
  void SetImperial(bool imperial) { m_imperial = imperial; }
  // Transforms, scroll bars, the objects placed again, redrawn at once.
  void Refresh();

  // DesignViewHost
  void InvalidateView() override;
  void RedrawViewNow() override;
  void FocusView() override;
  void ViewChanged() override { Refresh(); }
  ClientPoint GetCursorPoint() override;
  bool IsCtrlDown() override;
  int ShowMessageBox(const CString& text, const CString& caption, unsigned style) override;
  bool IsImperial() override { return m_imperial; }

  // DesignSurface
  HDC GetBackBuffer() override { return m_backDc; }
  HWND GetOverlayWindow() override { return m_overlay.m_hWnd; }
  HDC GetOverlayDc() override { return m_overlay.GetDc(); }
  Gdiplus::Graphics* GetOverlayGraphics() override { return m_overlay.GetGraphics(); }

  BEGIN_MSG_MAP(CLayoutDesignView)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPrintClient)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_HSCROLL, OnScroll)
    MESSAGE_HANDLER(WM_VSCROLL, OnScroll)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    MESSAGE_HANDLER(kMsgUndo, OnUndoRedo)
    MESSAGE_HANDLER(kMsgRedo, OnUndoRedo)
    MESSAGE_HANDLER(kMsgCopy, OnCopyPaste)
    MESSAGE_HANDLER(kMsgPaste, OnCopyPaste)
  END_MSG_MAP()

 private:
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnPrintClient(UINT, WPARAM wParam, LPARAM, BOOL&);
  LRESULT OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL&);
  LRESULT OnScroll(UINT message, WPARAM wParam, LPARAM, BOOL&);
  LRESULT OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&);
  LRESULT OnUndoRedo(UINT message, WPARAM, LPARAM, BOOL&);
  LRESULT OnCopyPaste(UINT message, WPARAM, LPARAM, BOOL&);
  void RebuildBackBuffer(int width, int height);
  void ReleaseBackBuffer();
  // Canvas and overlay composed in the back buffer; the overlay's children clip the region.
  void Compose(HDC target, bool clip);
  void SetScrollBars();

  SideBarRelay m_sideBar;
  LayoutDesignViewSetup m_setup;
  bool m_imperial = false;
  std::unique_ptr<World> m_world;
  std::unique_ptr<WorldWindow> m_canvas;
  Overlay m_overlay;
  CMessageSection m_texts;
  HACCEL m_accelerators = nullptr;
  HWND m_panel = nullptr;
  HDC m_backDc = nullptr;
  HBITMAP m_backBitmap = nullptr;
  HGDIOBJ m_oldBackBitmap = nullptr;
  SIZE m_backSize{0, 0};
};

}  // namespace designer
