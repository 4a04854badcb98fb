// CVKGraphView: the 3D graph view's window. The engine draws the layout's scene into it (it
// subclasses the window for its paint); the view's logic is GraphView (graph_view.h), and this
// class gives it the window, its timers and mouse capture, GDI fonts, the current folder, the
// system's sound player, and GL colours and images for the overlay.
//
//   CVKGraphView view;                      // loads the engine: view.EngineLoaded()
//   view.SetMainFrame(&mainFrame);          // or none, for a dialog's preview
//   view.Create(parent, &rect);
//   view.LoadWorld(layoutPath, 0);  view.SetWorldExtent(layout);  view.SetFrontView();
//
// Messages: WM_USER+40 (title band), +41 (help box) and +42 (button strip bit) go to the main
// window (or the parent without one); "ZEB.VK2.FlightComplete" and "ZEB.VK2.WalkProgress" come
// from the engine's camera flights.
#pragma once
#include <windows.h>

#include "platform/win/window_impl.h"
#include "simulator/graph_view.h"

// The window side of a view, made before the view itself so the view can ask it from its
// constructor.
class GraphViewWindowHost : public GraphViewHost {
 public:
  HWND window = nullptr;
  void* Window() override { return window; }
  void* ParentWindow() override { return window ? ::GetParent(window) : nullptr; }
  void Repaint() override;
  void StartTimer(unsigned id, unsigned milliseconds) override;
  void StopTimer(unsigned id) override;
  void ClientSize(int& width, int& height) override;
  void TakeFocus() override;
  void CaptureMouse() override;
  void ReleaseMouse() override;
  std::uint32_t TickCount() override;
  void Pause(unsigned milliseconds) override;
  CString CurrentFolder() override;
  bool SetCurrentFolder(const CString& folder) override;
  void PlaySoundFile(const CString& path) override;
  void* MakeFont(int height, bool bold) override;
  void FreeFont(void* font) override;
  void SetColour(int red, int green, int blue, int alpha) override;
  bool DrawImage(const CString& path, const TextRect& rect) override;
  void DrawLines(const std::vector<int>& points) override;
  std::unique_ptr<GraphViewEvent> MakeEvent() override;
};

struct GraphViewHostHolder {
  GraphViewWindowHost m_windowHost;
};

class CVKGraphView : private GraphViewHostHolder, public CWindowImpl<CVKGraphView>, public GraphView {
 public:
  DECLARE_WND_CLASS_EX(L"VkGraphView", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_OWNDC, COLOR_WINDOW)

  // The front-end's configuration and the system's loader; tests give their own.
  CVKGraphView();
  CVKGraphView(CAppData& app, SimulatorPlatform& platform);
  ~CVKGraphView() override;

  // A child window of the parent over the rectangle.
  HWND Create(HWND parent, const RECT* rect);

  BEGIN_MSG_MAP(CVKGraphView)
    MESSAGE_HANDLER(WM_CREATE, OnZero)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnZero)
    MESSAGE_HANDLER(WM_TIMER, OnTimerMessage)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKey)
    MESSAGE_HANDLER(WM_KEYUP, OnKey)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnMouse)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnMouse)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnMouse)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouse)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouse)
    MESSAGE_HANDLER(FlightCompleteMessage(), OnFlightMessage)
    MESSAGE_HANDLER(WalkProgressMessage(), OnFlightMessage)
    MESSAGE_HANDLER(WM_GETTEXT, OnGetText)
    MESSAGE_HANDLER(WM_GETTEXTLENGTH, OnGetText)
  END_MSG_MAP()

 private:
  LRESULT OnZero(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  LRESULT OnTimerMessage(UINT, WPARAM wParam, LPARAM, BOOL&);
  LRESULT OnKey(UINT message, WPARAM wParam, LPARAM, BOOL&);
  LRESULT OnMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL&);
  LRESULT OnFlightMessage(UINT message, WPARAM, LPARAM, BOOL&);
  // The result panels are drawn by the engine: readers (and tools) get their text from the
  // window's text while they are shown, the window's own text otherwise.
  LRESULT OnGetText(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
};

// The trap details' flight source: each page measured by a temporary view with its own engine
// binding (the engine's traps and world are the process's), made and gone within the call.
class GraphViewTrapFlights : public TrapFlightSource {
 public:
  GraphViewTrapFlights() = default;  // the front-end's configuration and the system's loader
  GraphViewTrapFlights(CAppData& app, SimulatorPlatform& platform) : m_app(&app), m_platform(&platform) {}
  std::vector<TrapFlightFigures> Measure(const CWorldDefinition& layout, const std::vector<int>& traps) override;

 private:
  CAppData* m_app = nullptr;
  SimulatorPlatform* m_platform = nullptr;
};
