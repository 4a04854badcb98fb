/*
 * Draws the projected scene in a child window and keeps copies of what was shown. ComposeInto lays
 * the cached background, adds the steps planned by m_view and ends with the optional paint
 * callback; painting, printing and freezing go through it. RenderDrawList instead redraws single
 * rectangles straight on the window. Both ways of drawing to the window mirror their output into
 * m_shown, the source of the shown and burst copies. The view's draw lock is a plain std::mutex
 * guarding the cache and bitmaps: ComposeInto, EnsureCache and MirrorShown count on their caller
 * for it, and a method that takes it must not be called with it held.
 */
#include "projector/win/projector_view_window.h"

#include <algorithm>
#include <vector>

#include "foundation/app_data.h"
#include "foundation/panels/win/text_table_gdi.h"
#include "foundation/win/message_section.h"

namespace {

// Composed frames are checked at this pixel: a black one there is not copied to the window.
constexpr int kCheckX = 100;
constexpr int kCheckY = 100;

std::unique_ptr<Gdiplus::Bitmap> LoadPicture(const CString& path) {
  std::unique_ptr<Gdiplus::Bitmap> file(Gdiplus::Bitmap::FromFile(path.GetString()));
  // FromFile can return an object even for a missing or unreadable file, so the status is tested
  // as well as the pointer. Callers get null for such a file.
  if (!file || file->GetLastStatus() != Gdiplus::Ok || file->GetWidth() == 0) return nullptr;
  // A copy in memory, so the file is not held open while the view lives.
  auto copy = std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(file->GetWidth()), static_cast<INT>(file->GetHeight()),
                                                PixelFormat32bppARGB);
  Gdiplus::Graphics g(copy.get());
  // The explicit size keeps the copy pixel for pixel; without it GDI+ would scale by the
  // resolution stored in the file.
  g.DrawImage(file.get(), 0, 0, static_cast<INT>(file->GetWidth()), static_cast<INT>(file->GetHeight()));
  return copy;
}

}  // namespace

CProjectorViewWindow::CProjectorViewWindow(CAppData& app, const CString& installFolder)
    : m_app(app), m_installFolder(installFolder), m_view(app, *this) {
  // GDI+ has to be running before the logo bitmaps below are made.
  vk::controls::EnsureGdiplusStarted();
  // A memory device context needs no window, so text can be measured before Create is called.
  m_measureDc = CreateCompatibleDC(nullptr);
  m_measure = std::make_unique<GdiTextTableDevice>(m_measureDc);
  CString folder = installFolder;
  // The later path joins rely on this backslash: "C:\App" becomes "C:\App\". An empty folder stays
  // empty, which leaves relative paths.
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != L'\\') folder += L"\\";
  m_installFolder = folder;
  HBITMAP logo = static_cast<HBITMAP>(LoadImageW(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(kLogoResource),
                                                 IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (logo != nullptr) {
    m_logo.reset(Gdiplus::Bitmap::FromHBITMAP(logo, nullptr));
    DeleteObject(logo);
  }
  m_brandLogo = LoadPicture(m_installFolder + L"images\\brandlogo.png");
  SetTextFonts(14);
}

// Makes the six text fonts anew and hands them to the view. Only the fonts at index 2 (normal) and
// 3 (bold) follow the height; the constructor's 14 makes both 14 pixels high. The minus sign asks
// CreateFontW for character height and not for cell height. The old handles are kept aside until
// UpdateTextBlocks has replaced them.
void CProjectorViewWindow::SetTextFonts(int height) {
  struct Face {
    int height;
    bool bold;
  } const faces[6] = {{16, true}, {13, false}, {height, false}, {height, true}, {10, false}, {28, true}};
  HFONT old[6];
  void* fonts[6];
  for (int i = 0; i < 6; ++i) {
    old[i] = m_textFonts[i];
    m_textFonts[i] = CreateFontW(-faces[i].height, 0, 0, 0, faces[i].bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                 VARIABLE_PITCH | FF_SWISS, L"Arial");
    fonts[i] = m_textFonts[i];
  }
  m_view.UpdateTextBlocks(fonts);
  // Freed once the view no longer holds them.
  for (HFONT font : old)
    if (font != nullptr) DeleteObject(font);
}

CProjectorViewWindow::~CProjectorViewWindow() {
  // The window goes first, while the members its messages may still use exist.
  if (IsWindow()) DestroyWindow();
  ReleaseCache();
  // GDI does not delete a bitmap that is selected into a device context, so the held devices are
  // released before the bitmaps.
  m_cacheDc.Release();
  m_shownDc.Release();
  m_scratchDc.Release();
  if (m_frozen != nullptr) DeleteObject(m_frozen);
  if (m_shown != nullptr) DeleteObject(m_shown);
  if (m_scratch != nullptr) DeleteObject(m_scratch);
  if (m_burst != nullptr) DeleteObject(m_burst);
  // The measuring device was built on m_measureDc and therefore goes before it.
  m_measure.reset();
  if (m_measureDc != nullptr) DeleteDC(m_measureDc);
  for (HFONT font : m_textFonts)
    if (font != nullptr) DeleteObject(font);
}

HWND CProjectorViewWindow::Create(HWND parent, const RECT& rect, bool visible) {
  const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0);
  HWND window = CWindowImpl<CProjectorViewWindow>::Create(parent, &rect, L"", style);
  if (window != nullptr) {
    RECT client{};
    GetClientRect(&client);
    m_view.SetClientSize(client.right, client.bottom);
  }
  return window;
}

// There is one callback at a time: a new one replaces the last, and the result is -1 in each case.
// ComposeInto calls it with the draw lock held, so the callback must not call a method that takes
// that lock.
int CProjectorViewWindow::SetPaintCallback(PaintCallback callback, void* user) {
  m_paint = callback;
  m_paintUser = user;
  return -1;
}

void CProjectorViewWindow::ClearPaintCallback() {
  const bool had = m_paint != nullptr;
  m_paint = nullptr;
  m_paintUser = nullptr;
  // Repaints only if a callback was set, to remove what it had drawn.
  if (had) Invalidate(nullptr, true);
}

// ---- host ------------------------------------------------------------------------------------

void CProjectorViewWindow::Invalidate(const PixelRect* rect, bool updateNow) {
  if (!IsWindow()) return;
  if (rect != nullptr) {
    const RECT r{rect->left, rect->top, rect->right, rect->bottom};
    ::InvalidateRect(m_hWnd, &r, FALSE);
  } else {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
  }
  // UpdateWindow runs OnPaint before it returns, and OnPaint takes the draw lock. A caller on the
  // window's thread that holds the lock would wait for itself.
  if (updateNow) ::UpdateWindow(m_hWnd);
}

TextTableDevice& CProjectorViewWindow::MeasureDevice() { return *m_measure; }

// Each call makes a new font, which the caller gives back through FreeFont.
void* CProjectorViewWindow::MakeCountdownFont() {
  LOGFONTW font{};
  font.lfHeight = -280;
  font.lfWeight = FW_BOLD;
  font.lfQuality = ANTIALIASED_QUALITY;
  lstrcpyW(font.lfFaceName, L"Arial");
  return CreateFontIndirectW(&font);
}

void CProjectorViewWindow::FreeFont(void* font) { DeleteObject(static_cast<HFONT>(font)); }

bool CProjectorViewWindow::BothShiftKeysDown() {
  // The 0x8000 bit says the key is down now; the other bits are masked off.
  return (GetAsyncKeyState(VK_LSHIFT) & 0x8000) != 0 && (GetAsyncKeyState(VK_RSHIFT) & 0x8000) != 0;
}

CString CProjectorViewWindow::RootText(int number) { return RootMessageSection.GetText(static_cast<UINT>(number)); }

// Builds the background once and keeps it until ReleaseCache. With an empty client area the cache
// stays null, so callers have to test it afterwards.
void CProjectorViewWindow::EnsureCache() {
  if (m_cache) return;
  const int w = m_view.Client().right;
  const int h = m_view.Client().bottom;
  if (w <= 0 || h <= 0) return;
  // The wall's grey, under the wall picture when there is one.
  m_cache = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(m_cache.get());
    g.Clear(Gdiplus::Color(0xFF808080));
    const CString path = m_view.WallPicture();
    std::unique_ptr<Gdiplus::Bitmap> wall = path.IsEmpty() ? nullptr : LoadPicture(path);
    if (wall && wall->GetHeight() > 0) {
      const PixelRect source = m_view.WallSource();
      g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
      // An empty source rectangle stretches the whole wall picture over the client area; otherwise
      // only that part of it is stretched.
      if (source.IsEmpty())
        g.DrawImage(wall.get(), Gdiplus::Rect(0, 0, w, h));
      else
        g.DrawImage(wall.get(), Gdiplus::Rect(0, 0, w, h), source.left, source.top, source.Width(), source.Height(),
                    Gdiplus::UnitPixel);
    }
    PaintCacheExtras(g, w, h);
  }
  // The device bitmap is made last, so it includes the wall and the extras and matches m_cache.
  // The BitBlt calls copy from this one.
  m_cache->GetHBITMAP(Gdiplus::Color(0xFF000000), &m_cacheBitmap);
}

void CProjectorViewWindow::ReleaseCache() {
  m_cache.reset();
  // The held device drops the bitmap before it is deleted, since a selected bitmap cannot be
  // deleted. The next EnsureCache builds both forms again.
  m_cacheDc.Drop();
  if (m_cacheBitmap != nullptr) DeleteObject(m_cacheBitmap);
  m_cacheBitmap = nullptr;
}

void CProjectorViewWindow::DropBackgroundCache() {
  std::lock_guard<std::mutex> lock(m_view.DrawLock());
  ReleaseCache();
}

Gdiplus::Bitmap* CProjectorViewWindow::FilePicture(const CString& path) {
  // This has a lock of its own because drawing gets here with the draw lock already held.
  std::lock_guard<std::mutex> lock(m_picturesLock);
  auto it = m_pictures.find(path);
  // A failed load is stored as null too, so a missing file is not tried again at each frame. The
  // map owns the pictures; callers only borrow them.
  if (it == m_pictures.end()) it = m_pictures.emplace(path, LoadPicture(path)).first;
  return it->second.get();
}

bool CProjectorViewWindow::PictureSize(const CString& path, int& width, int& height) {
  Gdiplus::Bitmap* picture = FilePicture(path);
  // Width and height stay unchanged when there is no picture.
  if (picture == nullptr) return false;
  width = static_cast<int>(picture->GetWidth());
  height = static_cast<int>(picture->GetHeight());
  return width > 0;
}

void CProjectorViewWindow::MakeClayPictures(std::uint32_t colourA, std::uint32_t colourB) {
  // With the lock held, no ComposeInto can be using the old pictures through the raw pointers of
  // its paint context.
  std::lock_guard<std::mutex> lock(m_view.DrawLock());
  m_clayA = MakeClayImage(colourA);
  m_clayB = MakeClayImage(colourB);
  m_roundClay = MakeRoundClayImage(colourA);
}

void CProjectorViewWindow::PaintCacheExtras(Gdiplus::Graphics& g, int width, int height) {
  if (m_view.Owner() == nullptr && m_view.Frame() == nullptr) return;
  std::vector<ProjectorStep> steps;
  m_view.PlanBackgroundCache(steps);
  PaintProjectorSteps(g, nullptr, steps, PaintContext(width, height));  // shapes and pictures only
  // Each monitor's part of the window in its own colour (the first colour set turns them on).
  const std::uint32_t* colours = m_app.ProjectionColours;
  if (m_view.Owner() == nullptr || colours[0] == 0 || !m_monitorClip || !IsWindow()) return;
  for (int i = 0; i < 4; ++i) {
    RECT screen{};
    ::GetWindowRect(m_hWnd, &screen);
    // The callback receives the window's screen rectangle and may cut it down to monitor i; false
    // skips that monitor. The part is then moved to client places: with the window's left edge at
    // screen x 1920 and a part starting at 2000, the fill starts at x 80.
    PixelRect part{screen.left, screen.top, screen.right, screen.bottom};
    if (!m_monitorClip(i, part)) continue;
    POINT corner{part.left, part.top};
    ::ScreenToClient(m_hWnd, &corner);
    // The top byte of the colour is its alpha: 0x40FF0000 tints the background red at about a
    // quarter strength, and 0x00FF0000 leaves it as it was.
    Gdiplus::SolidBrush brush(Gdiplus::Color(static_cast<Gdiplus::ARGB>(colours[i])));
    g.FillRectangle(&brush, corner.x, corner.y, part.Width(), part.Height());
  }
}

bool CProjectorViewWindow::FileExists(const CString& path) {
  const DWORD attributes = GetFileAttributesW(path.GetString());
  // A folder of that name does not count as a file.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Collects raw pointers to the members, so a context must be made after EnsureCache and used
// before the cache or the clay pictures are replaced.
ProjectorPaintContext CProjectorViewWindow::PaintContext(int width, int height) {
  ProjectorPaintContext c;
  c.background = m_cache.get();
  c.logo = m_logo.get();
  c.brandLogo = m_brandLogo.get();
  c.clayA = m_clayA.get();
  c.clayB = m_clayB.get();
  c.roundClay = m_roundClay.get();
  c.countdownFont = static_cast<HFONT>(m_view.CountdownFont());
  c.captionFont = m_textFonts[3];  // block 1's font 3
  c.file = [this](const CString& path) { return FilePicture(path); };
  c.width = width;
  c.height = height;
  return c;
}

// Composes one whole frame into memory, with the draw lock held by the caller. The skip flags go
// on to the view's planning: callers pass 3 while m_frozen is set, when the background already
// holds a composed frame. FreezeBackground itself passes 0 to get the full scene.
void CProjectorViewWindow::ComposeInto(HDC memory, int width, int height, int skipFlags) {
  EnsureCache();
  std::vector<ProjectorStep> steps;
  m_view.DrawProjectorView(steps, skipFlags);
  ProjectorPaintContext context = PaintContext(width, height);
  if (m_cacheBitmap != nullptr) {
    // The background from the cache's device bitmap, not drawn again through GDI+.
    if (HDC cache = m_cacheDc.Hold(m_cacheBitmap)) {
      BitBlt(memory, 0, 0, width, height, cache, 0, 0, SRCCOPY);
      context.backgroundCopied = true;
    }
  }
  {
    Gdiplus::Graphics g(memory);
    PaintProjectorSteps(g, memory, steps, context);
  }
  // Runs after the Graphics object has gone out of scope, so the scene is finished and the
  // callback draws on top of it.
  if (m_paint != nullptr) m_paint(this, memory, m_paintUser);
}

LRESULT CProjectorViewWindow::OnPrintClient(UINT, WPARAM wParam, LPARAM, BOOL&) {
  // Printing composes the same frame into the caller's device, but without the black pixel check
  // and without changing m_shown.
  std::lock_guard<std::mutex> lock(m_view.DrawLock());
  ComposeInto(reinterpret_cast<HDC>(wParam), m_view.Client().right,
              m_view.Client().bottom,  // NOLINT(performance-no-int-to-ptr)
              m_frozen != nullptr ? 3 : 0);
  return 0;
}

LRESULT CProjectorViewWindow::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  {
    std::lock_guard<std::mutex> lock(m_view.DrawLock());
    const int w = m_view.Client().right;
    const int h = m_view.Client().bottom;
    HDC memory = CreateCompatibleDC(dc);
    // A size of zero would give a monochrome bitmap, so at least one pixel is asked for each way.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max(w, 1), std::max(h, 1));
    HGDIOBJ old = SelectObject(memory, bitmap);
    ComposeInto(memory, w, h, m_frozen != nullptr ? 3 : 0);
    // A black frame there is taken for a failed composition, unless the background is itself
    // black at that pixel (a dark wall picture), where it would freeze the projector.
    bool copy = GetPixel(memory, kCheckX, kCheckY) != RGB(0, 0, 0);
    if (!copy && m_cache) {
      Gdiplus::Color wall;
      m_cache->GetPixel(kCheckX, kCheckY, &wall);
      // The mask removes the alpha: a cached 0xFF000000 gives 0 and the black frame is copied,
      // while the grey 0xFF808080 gives 0x808080 and the frame is held back. The window then keeps
      // its last contents.
      copy = (wall.GetValue() & 0xFFFFFF) == 0;
    }
    if (copy) {
      BitBlt(dc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
      MirrorShown(memory, 0, 0, w, h, 0, 0);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
  }
  EndPaint(m_hWnd, &ps);
  return 0;
}

LRESULT CProjectorViewWindow::OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
  // With incremental drawing on, the window's contents are left alone. The result is 1 on each
  // path, which tells Windows that no more erasing is needed.
  if (m_view.IncrementalDrawing()) return 1;
  std::lock_guard<std::mutex> lock(m_view.DrawLock());
  EnsureCache();
  if (m_cacheBitmap == nullptr) return 1;
  HDC dc = reinterpret_cast<HDC>(wParam);
  HDC memory = m_cacheDc.Hold(m_cacheBitmap);
  if (memory == nullptr) return 1;
  RECT box{};
  // Only the part being erased is copied, from the same place in the cache.
  GetClipBox(dc, &box);
  BitBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, memory, box.left, box.top, SRCCOPY);
  return 1;
}

LRESULT CProjectorViewWindow::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
  {
    std::lock_guard<std::mutex> lock(m_view.DrawLock());
    // The cache was built for the old client size, so it goes under the same lock that sets the
    // new one. For 1280 by 720, lParam is 0x02D00500: the low word 0x0500 is the width and the
    // high word 0x02D0 the height.
    ReleaseCache();
    m_view.SetClientSize(LOWORD(lParam), HIWORD(lParam));
  }
  // The trap houses stand at pixel places of the old size otherwise, until the next target.
  m_view.ShowCurrentTargets(false);
  return 0;
}

LRESULT CProjectorViewWindow::OnDoubleClick(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
  if (m_mouse != nullptr) m_mouse(this, message, wParam, lParam, m_mouseUser);
  return 0;
}

// ---- the frozen scene and the draw lists -------------------------------------------------------

void CProjectorViewWindow::FreezeBackground(bool on) {
  // Turning it on composes the full scene and makes the result the background cache, so later
  // frames start from that picture. Turning it off drops the picture, and the next EnsureCache
  // builds the normal background again.
  std::lock_guard<std::mutex> lock(m_view.DrawLock());
  if (on) {
    if (m_frozen != nullptr) DeleteObject(m_frozen);
    m_frozen = nullptr;
    const int w = std::max(m_view.Client().right, 1);
    const int h = std::max(m_view.Client().bottom, 1);
    HDC screen = GetDC(m_hWnd);
    HDC memory = CreateCompatibleDC(screen);
    // Made from the window's device, because a bitmap compatible with a fresh memory device would
    // be monochrome.
    m_frozen = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(m_hWnd, screen);
    HGDIOBJ old = SelectObject(memory, m_frozen);
    ComposeInto(memory, w, h, 0);
    // The bitmap must be out of the device before FromHBITMAP reads it, as GDI+ does not accept a
    // selected one.
    SelectObject(memory, old);
    DeleteDC(memory);
    auto frozen = std::unique_ptr<Gdiplus::Bitmap>(Gdiplus::Bitmap::FromHBITMAP(m_frozen, nullptr));
    // The old cache is released only now, since ComposeInto has just drawn from it; then the
    // frozen picture takes its place in both forms.
    ReleaseCache();
    m_cache = std::move(frozen);
    if (m_cache) m_cache->GetHBITMAP(Gdiplus::Color(0xFF000000), &m_cacheBitmap);
  } else if (m_frozen != nullptr) {
    DeleteObject(m_frozen);
    m_frozen = nullptr;
    ReleaseCache();
  }
}

// Keeps m_shown equal to what the window got, for full frames and for single rectangles. After a
// change from 800 by 600 to 1024 by 768, a 50 by 40 rectangle is ignored until OnPaint delivers a
// whole frame, so the copy never mixes two sizes.
void CProjectorViewWindow::MirrorShown(HDC source, int left, int top, int width, int height, int sourceLeft,
                                       int sourceTop) {
  const int w = m_view.Client().right, h = m_view.Client().bottom;
  if (w <= 0 || h <= 0) return;
  if (m_shown == nullptr || m_shownWidth != w || m_shownHeight != h) {
    // A new size: only a full frame starts the copy.
    if (left != 0 || top != 0 || width < w || height < h) return;
    m_shownDc.Drop();
    if (m_shown != nullptr) DeleteObject(m_shown);
    m_shown = CreateCompatibleBitmap(source, w, h);
    m_shownWidth = w;
    m_shownHeight = h;
    if (m_shown == nullptr) return;
  }
  if (HDC memory = m_shownDc.Hold(m_shown))
    BitBlt(memory, left, top, width, height, source, sourceLeft, sourceTop, SRCCOPY);
}

bool CProjectorViewWindow::CopyShownFrame(HDC target, int width, int height) {
  std::lock_guard<std::mutex> lock(m_view.DrawLock());
  HDC memory = m_shownDc.Hold(m_shown);
  if (memory == nullptr) return false;
  // Copies without scaling: from a 1280 by 720 frame, a 640 by 480 target gets the top left 640 by
  // 480 pixels.
  BitBlt(target, 0, 0, std::min(width, m_shownWidth), std::min(height, m_shownHeight), memory, 0, 0, SRCCOPY);
  return true;
}

void CProjectorViewWindow::DropFrozenBitmap() {
  std::lock_guard<std::mutex> lock(m_view.DrawLock());
  // Only the bitmap goes; the cache keeps the frozen picture. A later FreezeBackground(false)
  // finds no bitmap and leaves that cache in place.
  if (m_frozen != nullptr) DeleteObject(m_frozen);
  m_frozen = nullptr;
}

// Redraws only the rectangles touched by the list. It does not build the cache: false means that
// the cache, its device or the window is not there and nothing was drawn.
bool CProjectorViewWindow::RenderDrawList(CDrawList& list, std::uint32_t clayArgb) {
  if (!m_cache || m_cacheBitmap == nullptr || !IsWindow()) return false;
  HDC background = m_cacheDc.Hold(m_cacheBitmap);
  if (background == nullptr) return false;
  HDC window = GetDC(m_hWnd);
  // Only pictures that exist are named, so the list does not plan with one the paint context
  // lacks.
  list.SetClayPictures(m_clayA ? ProjectorPicture::kClayA : ProjectorPicture::kNone,
                       m_roundClay ? ProjectorPicture::kRoundClay : ProjectorPicture::kNone,
                       m_clayB ? ProjectorPicture::kClayB : ProjectorPicture::kNone);
  std::vector<PixelRect> clusters;
  const int count = list.MergeRects(clusters, CDrawList::kMaxItems);
  const ProjectorPaintContext context = PaintContext(m_view.Client().right, m_view.Client().bottom);
  std::vector<ProjectorStep> steps;
  for (int i = 0; i < count; ++i) {
    const PixelRect& r = clusters[static_cast<std::size_t>(i)];
    // Empty clusters are passed over but keep their place, because PlanCluster is asked by the
    // same index i.
    if (r.IsEmpty()) continue;
    if (r.Width() > m_scratchWidth || r.Height() > m_scratchHeight) {
      // A larger scratch bitmap, made once and kept for the steps after.
      m_scratchDc.Drop();
      if (m_scratch != nullptr) DeleteObject(m_scratch);
      // Each side only grows: a 100 by 50 scratch bitmap and a 60 by 80 cluster give 100 by 80, so
      // the next clusters of either shape fit.
      m_scratchWidth = std::max(r.Width(), m_scratchWidth);
      m_scratchHeight = std::max(r.Height(), m_scratchHeight);
      m_scratch = CreateCompatibleBitmap(window, m_scratchWidth, m_scratchHeight);
    }
    HDC cluster = m_scratchDc.Hold(m_scratch);
    if (cluster == nullptr) break;
    // The clean background covers whatever was drawn here before. The items are added off screen
    // and the result reaches the window in one copy, so no half-drawn state shows.
    BitBlt(cluster, 0, 0, r.Width(), r.Height(), background, r.left, r.top, SRCCOPY);
    steps.clear();
    list.PlanCluster(i, r, true, clayArgb, 0, steps);
    {
      // The inner scope ends the Graphics object before BitBlt reads the same device.
      Gdiplus::Graphics g(cluster);
      PaintProjectorSteps(g, cluster, steps, context);
    }
    BitBlt(window, r.left, r.top, r.Width(), r.Height(), cluster, 0, 0, SRCCOPY);
    MirrorShown(cluster, r.left, r.top, r.Width(), r.Height(), 0, 0);
  }
  // Looked at after the loop, when m_shown has received the clusters of this list. The flag stays
  // set, so a later list with a burst replaces the kept copy.
  if (m_keepBurst && m_shown != nullptr) {
    bool burst = false;
    for (int i = 0; i < list.Count() && !burst; ++i) burst = list.Item(i).kind == kDrawBurst;
    if (burst) KeepBurstCopy(window);
  }
  ReleaseDC(m_hWnd, window);
  return true;
}

void CProjectorViewWindow::KeepBurstCopy(HDC window) {
  // The bitmap is reused as long as the shown size stays the same.
  if (m_burst == nullptr || m_burstWidth != m_shownWidth || m_burstHeight != m_shownHeight) {
    if (m_burst != nullptr) DeleteObject(m_burst);
    m_burst = CreateCompatibleBitmap(window, m_shownWidth, m_shownHeight);
    m_burstWidth = m_shownWidth;
    m_burstHeight = m_shownHeight;
    if (m_burst == nullptr) return;
  }
  // The shown copy stays selected in its held device (a bitmap can be in one device only).
  HDC from = m_shownDc.Hold(m_shown);
  if (from == nullptr) return;
  HDC to = CreateCompatibleDC(window);
  HGDIOBJ oldTo = SelectObject(to, m_burst);
  BitBlt(to, 0, 0, m_shownWidth, m_shownHeight, from, 0, 0, SRCCOPY);
  // Taken out of the temporary device so that CopyBurstFrame can select it into its own.
  SelectObject(to, oldTo);
  DeleteDC(to);
  // Set only after the copy, so CopyBurstFrame does not hand out an unfilled bitmap.
  m_burstKept = true;
}

void CProjectorViewWindow::KeepBurstFrames() {
  std::lock_guard<std::mutex> lock(m_view.DrawLock());
  m_keepBurst = true;
  // Forgets the earlier burst but keeps its bitmap for reuse; CopyBurstFrame returns false until
  // the next burst is drawn.
  m_burstKept = false;
}

bool CProjectorViewWindow::CopyBurstFrame(HDC target, int width, int height) {
  std::lock_guard<std::mutex> lock(m_view.DrawLock());
  if (!m_burstKept || m_burst == nullptr) return false;
  HDC memory = CreateCompatibleDC(target);
  HGDIOBJ old = SelectObject(memory, m_burst);
  // As with the shown frame, the smaller of the two sizes is copied and nothing is scaled.
  BitBlt(target, 0, 0, std::min(width, m_burstWidth), std::min(height, m_burstHeight), memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  return true;
}
