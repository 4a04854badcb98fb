// What the course designer's model asks of the windows around it. The layout design view, the
// tool panel, the side bar, the designer dialogs, the course walk and the design mode of the main
// window implement these; native tests use test hosts.
#pragma once

#include <vector>

#include "platform/core/cstring.h"

class CWorldDefinition;

namespace designer {

class DrawList;
class LayoutTarget;
class Selection;
class WorldObject;

struct ClientPoint {
  int x = 0;
  int y = 0;
};

// A rectangle of client pixels (right and bottom exclusive).
struct ClientRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The layout design view: its window, its back buffer and overlay, the cursor and the keys.
class DesignViewHost {
 public:
  virtual ~DesignViewHost() = default;
  virtual void InvalidateView() = 0;
  // Invalidates, erases and updates the view at once.
  virtual void RedrawViewNow() = 0;
  virtual void FocusView() = 0;
  // The view rectangle or the zoom changed: the view applies the transforms and its scroll bars.
  virtual void ViewChanged() = 0;
  // The cursor in the World window's client coordinates (GetCursorPos, then ScreenToClient).
  virtual ClientPoint GetCursorPoint() = 0;
  // Ctrl held (GetKeyState).
  virtual bool IsCtrlDown() = 0;
  // A box owned by the design view's window, through the modal seam; the button pressed.
  virtual int ShowMessageBox(const CString& text, const CString& caption, unsigned style) = 0;
  // Values are shown in feet, yards and inches (the front-end's units setting above 0).
  virtual bool IsImperial() = 0;
};

// The side bar.
class SideBarPort {
 public:
  virtual ~SideBarPort() = default;
  virtual void SelectionChanged(Selection& selection) = 0;
  virtual void ShowTarget(LayoutTarget* target) = 0;
  virtual void Refresh() = 0;
  // The id of the open panel (311 the target list), 0 when none is open.
  virtual int OpenPane() const = 0;
  virtual void ClosePane() = 0;
  virtual void ShowPane(int id) = 0;
  // WM_USER+10: a value still changing; WM_USER+11: settled again.
  virtual void ShowChangingValue(int control, const CString& text) = 0;
  // WM_USER+10 with a number instead of a text (a trap's sway for the launch configuration pane's
  // slider 1586).
  virtual void ShowChangingNumber(int control, int value) = 0;
  virtual void ValueFinal(int control) = 0;
  // WM_USER+13: targets were deleted, the target list is filled again.
  virtual void TargetsDeleted() = 0;
  // WM_USER+13 with the trap: its flight was computed again (the launch configuration pane shows
  // it anew).
  virtual void TrapFlightChanged(WorldObject& trap) = 0;
  // The target that the target creation page edits, or none.
  virtual LayoutTarget* EditingTarget() = 0;
  // The target creation page is left (back, cancel or finish): the side bar forgets the target it
  // took from the page, which may be deleted next.
  virtual void ClearCreatingTarget() = 0;

  // The 3D preview: reloads its world and draws the selection (the objects call it after a drag
  // or a change).
  virtual void RebuildPreview() = 0;
  // Clears the preview and draws the flights of the traps (of the game points) among the objects.
  virtual void PreviewTraps(const std::vector<WorldObject*>& objects) = 0;
  virtual void PreviewGames(const std::vector<WorldObject*>& objects) = 0;
  // One trap's flight; nothing for none.
  virtual void PreviewTrap(WorldObject* trap) = 0;
  // Empties the preview; then one game point's flight drawn into it without emptying it.
  virtual void ClearPreview() = 0;
  virtual void ShowGamePreview(WorldObject& game) = 0;
  // WM_USER+10 with the game page's point list (1651), lParam the point's number: the page
  // selects that point.
  virtual void SelectGamePoint(int point) = 0;
  // The shooter's view of a valid target from its stand, and its launch (the target dialogs' test
  // buttons): 0, the engine's error number, or -1 for a target that is not valid.
  virtual int PreviewTarget(LayoutTarget& target) = 0;
  virtual int LaunchTarget(LayoutTarget& target) = 0;
  // The side bar's window (an HWND in the Windows build), which the designer's pages and dialogs
  // send their messages to and own their boxes by; none before it exists.
  virtual void* SideBarWindow() = 0;
};

// The World's window and the windows of its objects, while the World's window exists.
class WorldWindows {
 public:
  virtual ~WorldWindows() = default;
  // A visible child of the World with no size; the object places it.
  virtual void CreateObjectWindow(WorldObject& object) = 0;
  virtual void DestroyObjectWindow(WorldObject& object) = 0;
  // WM_USER+3 to every child window after a zoom.
  virtual void NotifyZoomChanged() = 0;
  // The object's window to the bottom or the top of the z-order, not moved, sized or drawn.
  virtual void SetObjectZOrder(WorldObject& object, bool bottom) = 0;
  // The mouse capture of the selection's window (while objects are dragged).
  virtual void CaptureForSelection() = 0;
  virtual bool SelectionHasCapture() = 0;
  // The mouse capture of the World's window (while a rubber band is dragged).
  virtual void CaptureForWorld() = 0;
  virtual bool WorldHasCapture() = 0;
  virtual void ReleaseCapture() = 0;
};

// The main window, as the designer's tool panel, side bar and course walk use it.
class DesignerFrame {
 public:
  virtual ~DesignerFrame() = default;
  // The layout the main window has loaded, and its current target (from 1).
  virtual CWorldDefinition& GetLoadedLayout() = 0;
  virtual int GetCurrentTarget() const = 0;
  // Makes a target of the loaded layout current; false for a number beyond its targets.
  virtual bool SelectTarget(int number) = 0;
  // False when the main window cannot launch now.
  virtual bool PrepareLaunch() = 0;
  // True when clays were launched for the current target and every flight has ended.
  virtual bool AreFlightsOver() = 0;
  virtual void EndTarget() = 0;
  virtual void StopFlights() = 0;
  // The name under which the score card lists what is current.
  virtual CString GetStationName() = 0;
  // The title "Velkora - " and the layout's name.
  virtual void SetLayoutTitle(const CString& layoutName) = 0;
  // WM_USER+20: the release that launches the prepared target.
  virtual void PostRelease() = 0;
  // WM_USER+15: the designer closes and the designed layout is loaded; withoutTargets (wParam 1)
  // when the user closed a layout without targets, which the main window does not load.
  virtual void PostCloseDesigner(bool withoutTargets) = 0;
};

// The window of one object: the messages the object sends itself.
class ObjectHost {
 public:
  virtual ~ObjectHost() = default;
  // WM_USER+2 with the move.
  virtual void Moved(float dx, float dy) = 0;
  // WM_USER+5.
  virtual void SelectionStateChanged() = 0;
  // Moves and sizes the window over client pixels of the World, without redrawing; bottom puts it
  // at the bottom of the z-order, otherwise the z-order stays.
  virtual void PlaceWindow(const ClientRect& rect, bool bottom) = 0;
  // The mouse capture of the object's own window (its handle and end drags).
  virtual void CaptureMouse() = 0;
  virtual bool HasCapture() = 0;
  virtual void ReleaseMouse() = 0;
  // The drawing of a drag in progress (end drags' rubber bands), carried out on the spot.
  virtual void DrawNow(const DrawList& list) = 0;
};

// The window of a height slider (the floating dialog over the canvas).
class HeightSliderWindow {
 public:
  virtual ~HeightSliderWindow() = default;
  virtual void SetRange(int minimum, int maximum) = 0;
  // The trackbar's position (the top is the highest value, so position = maximum - value).
  virtual void SetPosition(int position) = 0;
  virtual void SetTipText(const CString& text) = 0;
  // The window's top-left corner in the World's client pixels.
  virtual void MoveTo(ClientPoint point) = 0;
  virtual void Show(bool show) = 0;
};

}  // namespace designer
