// WorldWindow: the course designer's canvas window, a child of the layout design view. It
// paints the World into the view's back buffer (white ground, grid, then every object's window
// from the bottom of the z-order up, then the rubber band on the overlay), hands the mouse to the
// World, lays the canvas out (WM_USER+1), and keeps the objects' windows and the selection's.
// Objects' windows chain what they do not handle to this map (chain 1337). The World outlives
// its window: the design view destroys the window first.
#pragma once
#include <windows.h>

#include <map>
#include <memory>

#include "designer/designer_messages.h"
#include "designer/win/object_window.h"
#include "designer/win/selection_window.h"
#include "designer/world.h"
#include "foundation/controls/win/gdiplus_session.h"
#include "foundation/win/message_section.h"
#include "platform/win/window_impl.h"

namespace designer {

// What the canvas draws into: the design view's back buffer (the memory device context that the
// view copies to the screen) and its overlay (a second surface for rubber bands and drag
// outlines, blended over the canvas).
class DesignSurface {
 public:
  virtual ~DesignSurface() = default;
  virtual HDC GetBackBuffer() = 0;
  virtual HWND GetOverlayWindow() = 0;
  virtual HDC GetOverlayDc() = 0;
  virtual Gdiplus::Graphics* GetOverlayGraphics() = 0;
};

class WorldWindow : public CWindowImpl<WorldWindow>, public WorldWindows, public DrawListCanvas {
 public:
  DECLARE_WND_CLASS_EX(L"VkDesignerWorld", CS_DBLCLKS, COLOR_WINDOW)

  WorldWindow(World& world, DesignSurface& surface);
  ~WorldWindow() override;
  WorldWindow(const WorldWindow&) = delete;
  WorldWindow& operator=(const WorldWindow&) = delete;

  // A visible child of the design view.
  HWND CreateIn(HWND view, const RECT& rect);

  // The World's drawing object, on the back buffer, with the world transform.
  Gdiplus::Graphics* GetGraphics() const { return m_graphics.get(); }
  // Recreates the drawing object (after the back buffer changed) and applies the transform.
  void CreateGraphics();
  void ApplyTransform(Gdiplus::Graphics& graphics) const;
  // The World's and the overlay's drawing objects.
  void ApplyTransforms();
  HWND WindowOf(const WorldObject& object) const;
  // The outline a new object would have at a world point, on the overlay (the tool panel, while
  // a new object is dragged onto the canvas).
  void DrawPreview(const WorldObject& object, PlanPoint at);

  // DrawListCanvas: on the World's and the overlay's drawing objects.
  void Draw(const DrawList& list) override;
  HWND GetSliderParent() override { return m_surface.GetOverlayWindow(); }

  // WorldWindows
  void CreateObjectWindow(WorldObject& object) override;
  void DestroyObjectWindow(WorldObject& object) override;
  void NotifyZoomChanged() override;
  void SetObjectZOrder(WorldObject& object, bool bottom) override;
  void CaptureForSelection() override;
  bool SelectionHasCapture() override;
  void CaptureForWorld() override;
  bool WorldHasCapture() override;
  void ReleaseCapture() override;

  BEGIN_MSG_MAP(WorldWindow)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)  // objects' WM_DESTROY come here too: nothing to do
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(kMsgLayoutArea, OnLayoutArea)
  END_MSG_MAP()

 private:
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  void OnFinalMessage(HWND) override;
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLayoutArea(UINT, WPARAM, LPARAM lParam, BOOL&);
  void PaintGrid(HDC dc, const RECT& client) const;
  void PaintBand();

  World& m_world;
  DesignSurface& m_surface;
  CMessageSection m_texts;
  SelectionWindow m_selectionWindow;
  std::map<const WorldObject*, std::unique_ptr<ObjectWindow>> m_objectWindows;
  std::unique_ptr<Gdiplus::Graphics> m_graphics;
};

}  // namespace designer
