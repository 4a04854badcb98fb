// ObjectWindow: the one window class of every designer object. It delivers the mouse over the
// object to the object, runs the base map's handlers, and chains every message it does not
// handle to the World's map (chain 1337), then to the default window procedure.
#pragma once
#include <windows.h>

#include "designer/designer_messages.h"
#include "designer/designer_ports.h"
#include "designer/draw_list.h"
#include "designer/world_object.h"
#include "platform/win/dynamic_chain.h"
#include "platform/win/window_impl.h"

#include <memory>

namespace designer {

// Where the objects' draw lists are carried out: the canvas window, on the World's and the
// overlay's drawing objects.
class DrawListCanvas {
 public:
  virtual ~DrawListCanvas() = default;
  virtual void Draw(const DrawList& list) = 0;
  // The design view's overlay window, where the objects' height sliders live; none before it
  // exists.
  virtual HWND GetSliderParent() = 0;
};

class HeightSliderDialog;
class TrajectorySideView;

class ObjectWindow : public CWindowImpl<ObjectWindow>, public CDynamicChain, public ObjectHost {
 public:
  DECLARE_WND_CLASS_EX(L"VkDesignerObject", CS_DBLCLKS, COLOR_WINDOW)

  // world: the map that gets what this one leaves; canvas: where the object's drawing goes.
  ObjectWindow(WorldObject& object, CMessageMap& world, DrawListCanvas& canvas);
  ~ObjectWindow() override;
  ObjectWindow(const ObjectWindow&) = delete;
  ObjectWindow& operator=(const ObjectWindow&) = delete;

  WorldObject& Object() const { return m_object; }

  // ObjectHost
  void Moved(float dx, float dy) override;
  void SelectionStateChanged() override;
  void PlaceWindow(const ClientRect& rect, bool bottom) override;
  void CaptureMouse() override;
  bool HasCapture() override;
  void ReleaseMouse() override;
  void DrawNow(const DrawList& list) override;
  // The object's height slider window, or none.
  HeightSliderDialog* GetSliderDialog() const { return m_slider.get(); }
  // A trap's side view window, or none.
  TrajectorySideView* GetSideView() const { return m_sideView.get(); }

  BEGIN_MSG_MAP(ObjectWindow)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_NCHITTEST, OnHitTest)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(kMsgObjectMoved, OnMoved)
    MESSAGE_HANDLER(kMsgSelectionState, OnSelectionState)
    MESSAGE_HANDLER(kMsgHeightChanged, OnHeightChanged)
    MESSAGE_HANDLER(kMsgZoomChanged, OnZoomChanged)
    MESSAGE_HANDLER(kMsgDragOffset, OnDragOffset)
    MESSAGE_HANDLER(kMsgDragEnd, OnDragEnd)
    MESSAGE_HANDLER(kMsgObjectAddress, OnObjectAddress)
    MESSAGE_HANDLER(kMsgRestore, OnRestore)
    CHAIN_MSG_MAP_DYNAMIC(kWorldChainId)
  END_MSG_MAP()

 private:
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnHitTest(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnMoved(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
  LRESULT OnSelectionState(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnHeightChanged(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnZoomChanged(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDragOffset(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnDragEnd(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnObjectAddress(UINT, WPARAM, LPARAM, BOOL&) { return reinterpret_cast<LRESULT>(&m_object); }
  LRESULT OnRestore(UINT, WPARAM, LPARAM lParam, BOOL&);

  WorldObject& m_object;
  CMessageMap& m_world;
  DrawListCanvas& m_canvas;
  std::unique_ptr<HeightSliderDialog> m_slider;
  std::unique_ptr<TrajectorySideView> m_sideView;
};

}  // namespace designer
