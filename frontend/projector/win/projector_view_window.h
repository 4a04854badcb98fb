// CProjectorViewWindow: the window of a projector view (class "VKProjectorView"; child, clip
// siblings and children). It hosts a CProjectorView: paints its planned frame into a memory
// bitmap with GDI+ and copies it in one step, keeps the background cache (the wall's grey until
// the wall picture fills it, or the frozen scene) and renders the animation's draw lists over it.
//
//   CProjectorViewWindow view(app, installFolder);
//   view.Create(parent, rect, false);    // hidden until a pane or projector window shows it
//   view.View().Attach(&frame, nullptr);  view.View().SetCountdown(3);
#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/win/window_impl.h"
#include "projector/projector_view.h"
#include "projector/win/held_bitmap_dc.h"
#include "projector/win/projector_painter.h"

class CProjectorViewWindow : public CWindowImpl<CProjectorViewWindow>, public ProjectorViewHost {
 public:
  DECLARE_WND_CLASS_EX(L"VKProjectorView", CS_DBLCLKS, COLOR_WINDOW)
  BEGIN_MSG_MAP(CProjectorViewWindow)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPrintClient)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnDoubleClick)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnDoubleClick)  // a click reaches the mouse callback too
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
  END_MSG_MAP()

  // The resource number of the corner logo.
  static constexpr int kLogoResource = 325;
  using PaintCallback = void (*)(CProjectorViewWindow* view, HDC dc, void* user);
  using MouseCallback = void (*)(CProjectorViewWindow* view, UINT message, WPARAM wParam, LPARAM lParam, void* user);

  CProjectorViewWindow(CAppData& app, const CString& installFolder);
  ~CProjectorViewWindow() override;
  CProjectorViewWindow(const CProjectorViewWindow&) = delete;
  CProjectorViewWindow& operator=(const CProjectorViewWindow&) = delete;

  HWND Create(HWND parent, const RECT& rect, bool visible);
  CProjectorView& View() { return m_view; }
  // The six fonts of the text blocks, banner and menus (Arial: 16 bold, 13, height, height bold,
  // 10, 28 bold, as the main 3D view's); the window owns them, the view borrows them.
  void SetTextFonts(int height);

  int SetPaintCallback(PaintCallback callback, void* user);
  void ClearPaintCallback();
  void SetMouseCallback(MouseCallback callback, void* user) {
    m_mouse = callback;
    m_mouseUser = user;
  }

  // ---- ProjectorViewHost ----
  void Invalidate(const PixelRect* rect, bool updateNow) override;
  TextTableDevice& MeasureDevice() override;
  void* MakeCountdownFont() override;
  void FreeFont(void* font) override;
  bool BothShiftKeysDown() override;
  CString RootText(int number) override;
  bool RenderDrawList(CDrawList& list, std::uint32_t clayArgb) override;
  void FreezeBackground(bool on) override;
  void DropFrozenBitmap() override;
  void DropBackgroundCache() override;
  bool FileExists(const CString& path) override;
  bool PictureSize(const CString& path, int& width, int& height) override;
  void MakeClayPictures(std::uint32_t colourA, std::uint32_t colourB) override;
  // The projector window's monitors (0 main, 1 projector): the screen rectangle clipped to one,
  // false when it has none. The "ProjectionColours" fill the cache's parts on each.
  void SetMonitorClip(std::function<bool(int, PixelRect&)> clip) { m_monitorClip = std::move(clip); }
  // The picture the window shows now (the last full paint with the animation's steps over it)
  // copied into the device, for a painted copy of a flight; false before the first paint.
  bool CopyShownFrame(HDC target, int width, int height);
  // Asked, the window keeps a copy of each shown frame that draws a broken clay's fragments (the
  // last one wins); false from CopyBurstFrame until one was kept. What is shown never changes.
  void KeepBurstFrames();
  bool CopyBurstFrame(HDC target, int width, int height);

 private:
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  // The full frame into the given device (a memory copy of the view).
  LRESULT OnPrintClient(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDoubleClick(UINT, WPARAM, LPARAM, BOOL&);
  // Nothing to release before the window goes: the object owns what it drew with.
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

  // The background cache of the client size, made on first use (the caller holds the draw lock).
  void EnsureCache();
  void ReleaseCache();
  // One full frame into the memory device context; the paint callback after it.
  void ComposeInto(HDC memory, int width, int height, int skipFlags);
  ProjectorPaintContext PaintContext(int width, int height);
  Gdiplus::Bitmap* FilePicture(const CString& path);
  // What the cache holds besides the wall picture (the caller holds the draw lock).
  void PaintCacheExtras(Gdiplus::Graphics& g, int width, int height);
  // Keeps the shown frame's copy in step with a part of the window (the caller holds the lock).
  void MirrorShown(HDC source, int left, int top, int width, int height, int sourceLeft, int sourceTop);
  // The shown frame copied as the burst's (the caller holds the lock).
  void KeepBurstCopy(HDC window);

  CAppData& m_app;
  CString m_installFolder;
  CProjectorView m_view;
  HDC m_measureDc = nullptr;  // a screen-compatible device to measure text tables on
  std::unique_ptr<TextTableDevice> m_measure;
  std::unique_ptr<Gdiplus::Bitmap> m_cache;
  HBITMAP m_cacheBitmap = nullptr;  // the device bitmap of the cache the draw lists copy from
  HBITMAP m_frozen = nullptr;       // the frozen scene's device bitmap
  HBITMAP m_shown = nullptr;        // what the window shows, of the size below
  int m_shownWidth = 0, m_shownHeight = 0;
  // The cache and the shown copy kept selected, and the clusters' scratch bitmap (at least the
  // largest cluster so far), for the animation's steps (used under the draw lock).
  HeldBitmapDc m_cacheDc, m_shownDc, m_scratchDc;
  HBITMAP m_scratch = nullptr;
  int m_scratchWidth = 0, m_scratchHeight = 0;
  bool m_keepBurst = false;  // under the draw lock
  bool m_burstKept = false;
  HBITMAP m_burst = nullptr;  // the last shown frame with fragments, of the size below
  int m_burstWidth = 0, m_burstHeight = 0;
  std::unique_ptr<Gdiplus::Bitmap> m_logo;
  std::unique_ptr<Gdiplus::Bitmap> m_brandLogo;
  std::unique_ptr<Gdiplus::Bitmap> m_clayA, m_clayB, m_roundClay;
  HFONT m_textFonts[6] = {};
  std::mutex m_picturesLock;
  std::map<CString, std::unique_ptr<Gdiplus::Bitmap>> m_pictures;  // null: did not load
  std::function<bool(int, PixelRect&)> m_monitorClip;
  PaintCallback m_paint = nullptr;
  void* m_paintUser = nullptr;
  MouseCallback m_mouse = nullptr;
  void* m_mouseUser = nullptr;
};
