// A picture stretched over a control that dialogs place by the class name
// "INTERACTIVEPICTURECLASSNAME". It reports clicks and drags to the dialog as WM_COMMAND codes
// and can carry a selection the user adjusts by its corners (CImageSelector).
//
//   CInteractivePictureControl::RegisterControlClass();          // once, at start-up
//   auto* picture = CInteractivePictureControl::FromHandle(GetDlgItem(1650));
//   picture->LoadImageFile(L"C:\\...\\camera.png", true);
//   picture->EnableSelection(&saved);                            // picture pixels, or null
//   ... WM_COMMAND (1650, kPictureSelectionChanged): picture->GetSelectionRect(&r, 1);
#pragma once
#include <memory>

#include "foundation/controls/picture_geometry.h"
#include "foundation/controls/win/gdiplus_session.h"
#include "platform/win/control_impl.h"

// WM_COMMAND notification codes of the control (high word; the low word is its id).
enum PictureNotification {
  kPictureButtonUp = 1,
  kPictureButtonDown = 2,
  kPictureDragMove = 5,
  kPictureSelectionChanged = 6,
};

// The display flags.
enum PictureFlags {
  kPictureFlagsSet = 1,       // set whenever display flags are set
  kPictureDragReporting = 2,  // capture the mouse and report moves while the button is down
  kPictureSelection = 4,      // the selector is on
};

class CInteractivePictureControl;

// What the control hands to a selector, in this order of its table.
class CInteractivePictureMessageHandler {
 public:
  virtual ~CInteractivePictureMessageHandler() = default;
  virtual void SetSelectionRect(const RECT* rect) = 0;
  virtual void PaintOverlay(Gdiplus::Graphics& graphics) = 0;
  virtual LRESULT OnLButtonDown(int x, int y) = 0;
  virtual LRESULT OnLButtonUp(int x, int y) = 0;
  virtual LRESULT OnMouseMove(int x, int y) = 0;
  // True when it set the cursor.
  virtual BOOL OnSetCursor() = 0;
};

// The selection rectangle with corner handles, drawn over the picture.
class CImageSelector : public CInteractivePictureMessageHandler {
 public:
  explicit CImageSelector(CInteractivePictureControl* control);
  void SetSelectionRect(const RECT* rect) override;
  void PaintOverlay(Gdiplus::Graphics& graphics) override;
  LRESULT OnLButtonDown(int x, int y) override;
  LRESULT OnLButtonUp(int x, int y) override;
  LRESULT OnMouseMove(int x, int y) override;
  BOOL OnSetCursor() override;
  const SelectorGeometry& Geometry() const { return m_geometry; }

 private:
  CInteractivePictureControl* m_control;
  SelectorGeometry m_geometry;
};

class CInteractivePictureControl : public CWindowsControl {
 public:
  DECLARE_CONTROL_CLASS(CInteractivePictureControl, L"INTERACTIVEPICTURECLASSNAME", COLOR_APPWORKSPACE)
  explicit CInteractivePictureControl(HWND hWnd = nullptr);
  ~CInteractivePictureControl() override;
  CInteractivePictureControl(const CInteractivePictureControl&) = delete;
  CInteractivePictureControl& operator=(const CInteractivePictureControl&) = delete;

  // The control object of a window of this class, or null.
  static CInteractivePictureControl* FromHandle(HWND hWnd);

  // The picture replaced (the old one deleted); with repaint the control is drawn at once.
  // False, and no picture, when the file, bitmap or resource gives none.
  bool LoadImageFile(const wchar_t* path, bool repaint);
  bool SetBitmap(Gdiplus::Bitmap* bitmap, bool repaint);
  bool LoadImageResource(UINT id, bool repaint);
  // 0 for the dialog's background, else a COLORREF.
  void SetBackgroundColour(COLORREF colour);
  // 0 clears the display flags and drag reporting; any other value sets them, with drag
  // reporting when it holds 2.
  void SetDisplayFlags(int value);
  int GetFlags() const { return m_flags; }
  // Once only: the selection (picture pixels, or none) and the selector.
  void EnableSelection(const RECT* rect);
  void ClearSelection();
  // Mode 1: picture pixels; otherwise client pixels (empty when the picture has no size).
  void GetSelectionRect(RECT* rect, int mode) const;
  // The last mouse point in picture pixels of the given size.
  POINT ClientToImage(int pictureWidth, int pictureHeight) const;
  // Stores a client rectangle as picture pixels and tells the dialog (code 6).
  void SetSelectionFromClient(const RECT& rect);
  PixelSize PictureSize() const;
  PixelSize ClientSize() const;
  Gdiplus::Bitmap* Picture() const { return m_picture.get(); }
  CInteractivePictureMessageHandler* Selector() const { return m_selector.get(); }
  void Repaint();

  BEGIN_MSG_MAP(CInteractivePictureControl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_SIZE, OnNothing)
    MESSAGE_HANDLER(WM_SETFOCUS, OnNothing)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
  END_MSG_MAP()

 private:
  std::unique_ptr<Gdiplus::Bitmap> m_picture;
  POINT m_last{0, 0};
  bool m_dragging = false;
  int m_flags = 0;
  COLORREF m_background = 0;
  PixelRect m_selection;
  std::unique_ptr<CInteractivePictureMessageHandler> m_selector;

  bool TakePicture(std::unique_ptr<Gdiplus::Bitmap> picture, bool repaint);
  void Notify(int code) const;
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnNothing(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }  // painting covers all
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnSetCursor(UINT, WPARAM, LPARAM, BOOL& bHandled);
};
