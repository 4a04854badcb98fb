/*
 * Draws a cartridge view into a caller's window with OpenGL, taking over the window's procedure
 * while attached. Start loads the background picture, hooks the window and starts a thread that
 * prepares frames on a 50 ms timer and posts a message for each one that changed; painting then
 * happens in the window's procedure. An event holds the thread back until the posted frame has
 * been handled. Both sides share the view's state under its lock. Detach stops the thread before
 * it gives back the window and the GL context.
 */
#include "ballistics/win/cartridge_window.h"

#include "ballistics/head_stamp.h"

#include <GL/gl.h>
#include <ole2.h>
#include <olectl.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace trajex {

namespace {

// The view is found through a window property, so the caller's own user-data slot stays its own.
const wchar_t kViewProperty[] = L"Trajex.CartridgeView";
constexpr UINT kFrameMessage = WM_USER + 1;
constexpr LONG kFramePeriodMs = 50;

// The system's text for an error, with its number, for the debugger's output.
void TraceError(const char* what, DWORD error) {
  char text[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof text,
                 nullptr);
  char line[400];
  std::snprintf(line, sizeof line, "%s: %s (0x%02X)\n", what, text, static_cast<unsigned>(error));
  OutputDebugStringA(line);
}

class WinCartridgeView : public CartridgeView {
 public:
  WinCartridgeView(HWND window, const std::vector<uint8_t>& stamp, unsigned serial, const BulletData& bullet,
                   const CaseData& caseData)
      : CartridgeView(window, stamp, serial, bullet, caseData), hwnd_(window) {}
  // Detach has to run here and not in the base class's destructor, where the members that the
  // render thread uses would already be gone.
  ~WinCartridgeView() override { Detach(); }

  bool Start(const char* picturePath);
  bool WindowGone() const override { return !IsWindow(hwnd_); }
  void Detach() override;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  static DWORD WINAPI ThreadMain(LPVOID self);
  void RenderLoop();
  bool LoadPicture(const char* path);
  // Under the view's lock, on the window's thread.
  void Paint();
  bool SetUpGl(HDC dc);
  void DrawFrame();
  void DrawModel(int model);
  void UploadStamp();
  void ReleaseGl();

  HWND hwnd_;
  WNDPROC previous_ = nullptr;
  HANDLE thread_ = nullptr;
  HANDLE stop_ = nullptr;       // manual reset
  HANDLE frameDone_ = nullptr;  // automatic reset, initially set
  HMODULE module_ = nullptr;    // the render thread's reference on the library
  bool subclassed_ = false;
  bool detached_ = false;
  // GL, touched only under the view's lock while painting (and at release).
  HGLRC context_ = nullptr;
  bool glFailed_ = false;
  int width_ = -1, height_ = -1;
  bool sceneDirty_ = true;
  GLuint sceneList_ = 0;
  GLuint modelList_[2] = {0, 0};
  // What each list was compiled from. DrawModel compiles again when either value differs, and the
  // starting -1 makes the first draw compile.
  unsigned listGeneration_[2] = {0, 0};
  float listTransparency_[2] = {-1, -1};
  GLuint texture_ = 0;
  unsigned textureGeneration_ = 0;
  double textureBlend_ = -1;
  // The background picture: bottom-up rows of blue-green-red bytes, 4-byte aligned.
  std::vector<uint8_t> picture_;
  int pictureWidth_ = 0, pictureHeight_ = 0;
};

// OLE decodes the file from memory and draws it into a 24-bit bitmap, whose bytes are copied to
// picture_. Icons and metafiles are refused, as is a null path, and Start then fails.
bool WinCartridgeView::LoadPicture(const char* path) {
  if (!path) return false;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    TraceError("Trajex view picture", GetLastError());
    return false;
  }
  const DWORD size = GetFileSize(file, nullptr);
  HGLOBAL memory = size != INVALID_FILE_SIZE && size > 0 ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
  bool read = false;
  if (memory) {
    void* bytes = GlobalLock(memory);
    DWORD got = 0;
    read = bytes && ReadFile(file, bytes, size, &got, nullptr) && got == size;
    if (!read) TraceError("Trajex view picture", GetLastError());
    GlobalUnlock(memory);
  }
  CloseHandle(file);
  if (!read) {
    if (memory) GlobalFree(memory);
    return false;
  }
  IStream* stream = nullptr;
  // TRUE hands the memory to the stream, whose release frees it; only when no stream was made must
  // it be freed here.
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
    GlobalFree(memory);
    return false;
  }
  IPicture* picture = nullptr;
  const HRESULT loaded =
      OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture, reinterpret_cast<void**>(&picture));
  stream->Release();
  if (FAILED(loaded) || !picture) return false;
  bool ok = false;
  short type = 0;
  OLE_HANDLE handle = 0;
  BITMAP info{};
  if (SUCCEEDED(picture->get_Type(&type)) && type == PICTYPE_BITMAP && SUCCEEDED(picture->get_Handle(&handle)) &&
      GetObjectW(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), sizeof info, &info) &&
      (info.bmBitsPixel == 1 || info.bmBitsPixel == 4 || info.bmBitsPixel >= 8) && info.bmWidth > 0 &&
      info.bmHeight > 0) {
    // Drawn into a 24-bit device-independent bitmap of the picture's size.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = info.bmWidth;
    bi.bmiHeader.biHeight = info.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memoryDc = CreateCompatibleDC(screen);
    HBITMAP dib = CreateDIBSection(memoryDc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib) {
      HGDIOBJ old = SelectObject(memoryDc, dib);
      OLE_XSIZE_HIMETRIC hmWidth = 0;
      OLE_YSIZE_HIMETRIC hmHeight = 0;
      picture->get_Width(&hmWidth);
      picture->get_Height(&hmHeight);
      // The source rectangle is in HIMETRIC units with y pointing up, so it starts at the full
      // height and runs by a negative height to keep the picture upright.
      ok = SUCCEEDED(
          picture->Render(memoryDc, 0, 0, info.bmWidth, info.bmHeight, 0, hmHeight, hmWidth, -hmHeight, nullptr));
      // GDI may still hold the drawing in its batch, and the bits are read directly next, so it
      // must be finished first.
      GdiFlush();
      if (ok) {
        // Rows are padded to 4 bytes: a width of 5 gives 15 bytes of colour, and 15 + 3 with the
        // low two bits cleared is 16.
        const size_t row = (static_cast<size_t>(info.bmWidth) * 3 + 3) & ~static_cast<size_t>(3);
        const uint8_t* from = static_cast<const uint8_t*>(bits);
        picture_.assign(from, from + row * info.bmHeight);
        pictureWidth_ = info.bmWidth;
        pictureHeight_ = info.bmHeight;
      }
      SelectObject(memoryDc, old);
      DeleteObject(dib);
    }
    DeleteDC(memoryDc);
    ReleaseDC(nullptr, screen);
  }
  picture->Release();
  return ok;
}

// A failure may leave the work half done. The destructor's Detach undoes what the fields record;
// the property before subclassed_ is set, and the library reference without a thread, are outside
// its reach and are undone here.
bool WinCartridgeView::Start(const char* picturePath) {
  if (!LoadPicture(picturePath)) return false;
  stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  frameDone_ = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  if (!stop_ || !frameDone_) return false;
  // The property comes before the procedure, because Procedure finds the view through it and would
  // otherwise bypass the window's own procedure.
  if (!SetPropW(hwnd_, kViewProperty, this)) return false;
  previous_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WinCartridgeView::Procedure)));
  if (!previous_) {
    RemovePropW(hwnd_, kViewProperty);
    return false;
  }
  subclassed_ = true;
  // The thread holds the library while it runs: it ends through FreeLibraryAndExitThread, so the
  // code it runs is never unloaded under it.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(&WinCartridgeView::ThreadMain), &module_))
    return false;
  thread_ = CreateThread(nullptr, 0, &WinCartridgeView::ThreadMain, this, 0, nullptr);
  if (!thread_) {
    FreeLibrary(module_);
    module_ = nullptr;
    return false;
  }
  Frame(ViewClockMs());  // starts the clock
  InvalidateRect(hwnd_, nullptr, FALSE);
  return true;
}

// Closing is marked first, under the lock, so that no new frame begins while the rest is taken
// down. A second call, even one made while the first is still waiting for the thread, returns at
// once.
void WinCartridgeView::Detach() {
  if (detached_ || !BeginClosing()) return;
  if (stop_) SetEvent(stop_);
  if (thread_) {
    // The thread takes only this view's lock, which is not held here.
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  if (subclassed_) {
    // If another procedure has been put on top since, restoring the old one would cut it out of
    // the chain, so the window's procedure is left as it is.
    if (IsWindow(hwnd_) && GetWindowLongPtrW(hwnd_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&Procedure))
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    RemovePropW(hwnd_, kViewProperty);
    subclassed_ = false;
  }
  {
    std::lock_guard<std::mutex> hold(Lock());
    ReleaseGl();
  }
  if (stop_) CloseHandle(stop_);
  if (frameDone_) CloseHandle(frameDone_);
  stop_ = frameDone_ = nullptr;
  picture_.clear();
  detached_ = true;
  MarkDetached();
}

// The reference taken in Start is dropped by the same call that ends the thread, so the return is
// never reached.
DWORD WINAPI WinCartridgeView::ThreadMain(LPVOID self) {
  auto* view = static_cast<WinCartridgeView*>(self);
  HMODULE module = view->module_;
  view->RenderLoop();
  FreeLibraryAndExitThread(module, 0);
  return 0;
}

void WinCartridgeView::RenderLoop() {
  HANDLE timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
  if (!timer) return;
  LARGE_INTEGER due;
  // A negative time is relative, in units of 100 ns: 50 * 10000 is 500,000 units, or 50 ms.
  due.QuadPart = -static_cast<LONGLONG>(kFramePeriodMs) * 10000;
  SetWaitableTimer(timer, &due, kFramePeriodMs, nullptr, nullptr, FALSE);
  // When several are signalled the wait reports the lowest index, so stop_ comes first and the
  // timer cannot hold it off.
  HANDLE waits[3] = {stop_, timer, frameDone_};
  // The timer and frameDone_ reset once a wait has returned them, so these flags keep what was
  // seen until a frame can use both.
  bool tick = false, consumed = false;
  for (;;) {
    const DWORD r = WaitForMultipleObjects(3, waits, FALSE, INFINITE);
    if (r == WAIT_OBJECT_0 || r == WAIT_FAILED || Closing()) break;
    if (r == WAIT_OBJECT_0 + 1) tick = true;
    if (r == WAIT_OBJECT_0 + 2) consumed = true;
    if (!tick || !consumed) continue;
    tick = false;
    HWND parent = GetParent(hwnd_);
    // The tick is spent but consumed stays set, so the first tick after the window shows again
    // goes through.
    if (!IsWindowVisible(hwnd_) || (parent && IsIconic(parent))) continue;
    // One posted frame at a time: the next waits for the window to have painted this one.
    if (Frame(ViewClockMs()) && PostMessageW(hwnd_, kFrameMessage, 0, 0)) consumed = false;
  }
  CancelWaitableTimer(timer);
  CloseHandle(timer);
}

LRESULT CALLBACK WinCartridgeView::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* view = static_cast<WinCartridgeView*>(GetPropW(window, kViewProperty));
  if (!view) return DefWindowProcW(window, message, w, l);
  // Read before the switch, since the view may be deleted once Detach has finished.
  const WNDPROC previous = view->previous_;
  switch (message) {
    case WM_DESTROY:
      view->Detach();
      return CallWindowProcW(previous, window, message, w, l);
    // BeginPaint clears the update region even when Frame does nothing because the view is
    // closing; otherwise WM_PAINT would keep coming.
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      view->Frame(ViewClockMs(), [view](bool) { view->Paint(); });
      EndPaint(window, &ps);
      return 0;
    }
    // Painted whether or not this Frame reports a change, since the render thread's call has
    // already taken the one that led to the message. The event then lets the next frame be posted.
    case kFrameMessage:
      view->Frame(ViewClockMs(), [view](bool) { view->Paint(); });
      if (view->frameDone_) SetEvent(view->frameDone_);
      return CallWindowProcW(previous, window, message, w, l);
    default:
      return CallWindowProcW(previous, window, message, w, l);
  }
}

bool WinCartridgeView::SetUpGl(HDC dc) {
  HDC screen = GetDC(nullptr);
  const int depth = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  PIXELFORMATDESCRIPTOR pfd{};
  const int count = DescribePixelFormat(dc, 1, sizeof pfd, &pfd);
  std::vector<PixelFormatInfo> formats;
  for (int i = 1; i <= count; ++i) {
    PixelFormatInfo f;
    if (DescribePixelFormat(dc, i, sizeof pfd, &pfd)) {
      f.drawToWindow = (pfd.dwFlags & PFD_DRAW_TO_WINDOW) != 0;
      f.supportsOpenGl = (pfd.dwFlags & PFD_SUPPORT_OPENGL) != 0;
      f.doubleBuffer = (pfd.dwFlags & PFD_DOUBLEBUFFER) != 0;
      f.stereo = (pfd.dwFlags & PFD_STEREO) != 0;
      f.needsPalette = (pfd.dwFlags & PFD_NEED_PALETTE) != 0;
      f.rgba = pfd.iPixelType == PFD_TYPE_RGBA;
      f.generic = (pfd.dwFlags & PFD_GENERIC_FORMAT) != 0;
      f.genericAccelerated = (pfd.dwFlags & PFD_GENERIC_ACCELERATED) != 0;
      f.colourBits = pfd.cColorBits;
      f.depthBits = pfd.cDepthBits;
    }
    // An entry is added even when its description failed, so that positions stay in step: the list
    // counts from 0 and Windows from 1, and a choice of 6 means format 7.
    formats.push_back(f);
  }
  const int chosen = ChoosePixelFormat(formats, depth);
  if (chosen < 0 || !DescribePixelFormat(dc, chosen + 1, sizeof pfd, &pfd) || !SetPixelFormat(dc, chosen + 1, &pfd))
    return false;
  context_ = wglCreateContext(dc);
  if (!context_ || !wglMakeCurrent(dc, context_)) {
    if (context_) wglDeleteContext(context_);
    context_ = nullptr;
    return false;
  }
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glDisable(GL_CULL_FACE);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  const GLfloat black[4] = {0, 0, 0, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  // The models' alpha is their transparency: 0 keeps the model, 1 keeps what is behind.
  glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  // DrawModel scales the models, which would change the length of their normals and so the
  // lighting; this makes them unit length again.
  glEnable(GL_NORMALIZE);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_FOG);
  glShadeModel(GL_SMOOTH);
  for (GLenum hint :
       {GL_PERSPECTIVE_CORRECTION_HINT, GL_POINT_SMOOTH_HINT, GL_LINE_SMOOTH_HINT, GL_POLYGON_SMOOTH_HINT, GL_FOG_HINT})
    glHint(hint, GL_FASTEST);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  sceneList_ = glGenLists(1);
  sceneDirty_ = true;
  textureBlend_ = -1;
  return true;
}

void WinCartridgeView::Paint() {
  if (glFailed_) return;
  HDC dc = GetDC(hwnd_);
  if (!dc) return;
  if (!context_) {
    if (!SetUpGl(dc)) {
      // No format fits or no context: the window is only erased from now on.
      glFailed_ = true;
      ReleaseDC(hwnd_, dc);
      InvalidateRect(hwnd_, nullptr, TRUE);
      return;
    }
  } else if (!wglMakeCurrent(dc, context_)) {
    ReleaseDC(hwnd_, dc);
    return;
  }
  DrawFrame();
  SwapBuffers(dc);
  // A context can be current in only one thread at a time, and Detach may need it in another, so
  // it is let go after each frame.
  wglMakeCurrent(nullptr, nullptr);
  // A posted frame has no BeginPaint, so a pending WM_PAINT would draw the same frame once more.
  ValidateRect(hwnd_, nullptr);
  ReleaseDC(hwnd_, dc);
}

// Uploads only when the slots or the blend have changed. During a stamp change the blend picks
// both the slot and its brightness; otherwise f is 1 and the current slot is loaded at full scale.
// The generations may both be 0 at first, so the blend of -1 is what forces the first upload.
void WinCartridgeView::UploadStamp() {
  const CartridgeViewState& s = State();
  const bool changing = (s.ActiveBits() & kTransitionStamp) != 0;
  const double f = changing ? s.StampBlend() : 1;
  if (StampGeneration() == textureGeneration_ && f == textureBlend_) return;
  textureGeneration_ = StampGeneration();
  textureBlend_ = f;
  const std::vector<uint8_t>& image = StampSlot(changing ? StampRoleShown(f) : 0);
  const GLfloat k = changing ? static_cast<GLfloat>(StampFlashScale(f)) : 1.0f;
  glPixelTransferf(GL_RED_SCALE, k);
  glPixelTransferf(GL_GREEN_SCALE, k);
  glPixelTransferf(GL_BLUE_SCALE, k);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, kStampSide, kStampSide, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, image.data());
  // The background's glDrawPixels passes through the same scales, so leaving them changed would
  // alter its brightness too.
  glPixelTransferf(GL_RED_SCALE, 1);
  glPixelTransferf(GL_GREEN_SCALE, 1);
  glPixelTransferf(GL_BLUE_SCALE, 1);
}

void WinCartridgeView::DrawFrame() {
  RECT client;
  GetClientRect(hwnd_, &client);
  const int width = client.right - client.left, height = client.bottom - client.top;
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    glViewport(0, 0, width, height);
    sceneDirty_ = true;
  }
  const CartridgeMesh& mesh = Model().Mesh();
  // The mesh's arrays may have moved since the last frame, so the pointers are given again.
  // Compiling a list copies the vertices it draws, so a finished list no longer reads them.
  glVertexPointer(3, GL_FLOAT, 0, mesh.Vertices().data());
  glNormalPointer(GL_FLOAT, 0, mesh.Normals().data());
  glTexCoordPointer(2, GL_FLOAT, 0, mesh.TexCoords().data());
  for (GLuint& list : modelList_)
    if (!list) list = glGenLists(1);
  // The list holds what depends only on the window's size and the picture, so it is compiled again
  // after a resize or for a new context.
  if (sceneDirty_) {
    sceneDirty_ = false;
    const BackgroundFit fit = FitBackground(width, height, pictureWidth_, pictureHeight_);
    // Pixel storage is taken when the list is compiled.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pictureWidth_);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, fit.skipX);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, fit.skipY);
    glNewList(sceneList_, GL_COMPILE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // With the depth test off no depth is written either, so the picture stays behind both models.
    // Texturing would also apply to drawn pixels, so it is off as well.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    if (!picture_.empty()) {
      // With both matrices at identity, (-1, -1) is the lower left corner of the window.
      glRasterPos2f(-1, -1);
      glPixelZoom(static_cast<GLfloat>(fit.zoom), static_cast<GLfloat>(fit.zoom));
      glDrawPixels(fit.width, fit.height, GL_BGR_EXT, GL_UNSIGNED_BYTE, picture_.data());
    }
    const ViewFrustum f = FrustumOf(width, height);
    glMatrixMode(GL_PROJECTION);
    glFrustum(-f.halfWidth, f.halfWidth, -f.halfHeight, f.halfHeight, f.nearPlane, f.farPlane);
    glMatrixMode(GL_MODELVIEW);
    const GLfloat ambient[4] = {0.4f, 0.4f, 0.4f, 1}, light[4] = {0.99f, 0.99f, 0.99f, 1};
    // The last 0 makes this a direction. It is set while the modelview matrix is identity, so the
    // light stays fixed to the viewer and does not turn with the camera matrix loaded later.
    const GLfloat position[4] = {0, 0.2f, 1, 0};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light);
    glLightfv(GL_LIGHT0, GL_SPECULAR, light);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_DEPTH_TEST);
    glEndList();
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  }
  UploadStamp();
  glCallList(sceneList_);
  const Matrix4 camera = CameraMatrix(State().AngleTurns());
  glLoadMatrixf(camera.m);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  const CartridgeViewState& s = State();
  // Blending mixes with what is already drawn, so the order of the two models affects the result.
  const int first = FirstModelDrawn(s.Parameter(kCaseTransparency), s.Parameter(kBulletTransparency), s.AngleTurns(),
                                    s.Parameter(kCaseX), s.Parameter(kBulletX));
  DrawModel(first);
  DrawModel(1 - first);
}

void WinCartridgeView::DrawModel(int model) {
  const CartridgeViewState& s = State();
  const float transparency = s.Parameter(model == kCaseModel ? kCaseTransparency : kBulletTransparency);
  // At 1 the blend would add none of the model's colour, but it would still write depth and could
  // hide the other model, so it is not drawn at all.
  if (transparency >= 1 || !Model().Built(model)) return;
  const CartridgeMesh& mesh = Model().Mesh();
  // Materials are compiled in with their alpha, so a fade compiles the list again for each new
  // transparency. Position and scale are applied outside it and cost no recompiling.
  if (listGeneration_[model] != Model().Generation(model) || listTransparency_[model] != transparency) {
    listGeneration_[model] = Model().Generation(model);
    listTransparency_[model] = transparency;
    glNewList(modelList_[model], GL_COMPILE);
    const MeshRange& r = mesh.Range(model);
    for (size_t b = r.firstBatch; b < r.firstBatch + r.batchCount; ++b) {
      const MeshBatch& batch = mesh.Batches()[b];
      Material m = MaterialOf(batch.material);
      // With 0.25 the blend keeps 0.75 of the model and 0.25 of what is behind. At 0 blending
      // stays off and the alpha has no effect.
      if (transparency != 0) m.ambient[3] = m.diffuse[3] = m.specular[3] = transparency;
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m.ambient);
      glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m.diffuse);
      glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m.specular);
      glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.shininess);
      if (batch.flags & kBatchTextured)
        glEnable(GL_TEXTURE_2D);
      else
        glDisable(GL_TEXTURE_2D);
      // firstIndex counts indices, not bytes, because it is added to a typed pointer.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_SHORT,
                     mesh.Indices().data() + batch.firstIndex);
    }
    glDisable(GL_TEXTURE_2D);
    glEndList();
  }
  const float scale = s.Parameter(model == kCaseModel ? kCaseScale : kBulletScale);
  glPushMatrix();
  // Scaling is applied to the vertices before the move: with a scale of 0.5 and an offset of 3, x
  // = 2 lands at 2 * 0.5 + 3 = 4.
  glTranslatef(s.Parameter(model == kCaseModel ? kCaseX : kBulletX),
               s.Parameter(model == kCaseModel ? kCaseY : kBulletY), 0);
  glScalef(scale, scale, scale);
  if (transparency != 0) {
    glEnable(GL_BLEND);
    // Triangles facing the viewer by their counter-clockwise winding are drawn first and the
    // others second. Culling is then switched off again, as an opaque model is drawn with both
    // sides.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glCallList(modelList_[model]);
    glCullFace(GL_FRONT);
    glCallList(modelList_[model]);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
  } else {
    glCallList(modelList_[model]);
  }
  glPopMatrix();
}

// Runs under the view's lock, after the render thread has ended. When the window is gone or the
// context cannot be made current, the lists and the texture are not deleted one by one but go with
// the context.
void WinCartridgeView::ReleaseGl() {
  if (!context_) return;
  HDC dc = IsWindow(hwnd_) ? GetDC(hwnd_) : nullptr;
  if (dc && wglMakeCurrent(dc, context_)) {
    for (GLuint& list : modelList_)
      if (list) glDeleteLists(list, 1);
    if (sceneList_) glDeleteLists(sceneList_, 1);
    if (texture_) glDeleteTextures(1, &texture_);
    wglMakeCurrent(nullptr, nullptr);
  }
  modelList_[0] = modelList_[1] = sceneList_ = texture_ = 0;
  wglDeleteContext(context_);
  context_ = nullptr;
  if (dc) ReleaseDC(hwnd_, dc);
}

}  // namespace

// Milliseconds from an arbitrary start, so only differences mean anything. The frequency is read
// once, and the static's initialisation is safe when both threads arrive together.
int64_t ViewClockMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Multiplying first keeps the milliseconds: at 10,000,000 counts a second, 25,000,000 counts
  // give 2500, where dividing first would give 2000.
  return static_cast<int64_t>(now.QuadPart * 1000 / frequency.QuadPart);
}

// Here viewData is the path of the background picture, as a zero-terminated narrow string; null
// makes the attachment fail.
std::unique_ptr<CartridgeView> WinViewPlatform::Attach(void* window, const void* viewData,
                                                       const std::vector<uint8_t>& stamp, unsigned stampSerial,
                                                       const BulletData& bullet, const CaseData& caseData) {
  HWND hwnd = static_cast<HWND>(window);
  if (!IsWindow(hwnd)) return nullptr;
  auto view = std::make_unique<WinCartridgeView>(hwnd, stamp, stampSerial, bullet, caseData);
  if (!view->Start(static_cast<const char*>(viewData))) return nullptr;  // the destructor undoes it
  return view;
}

}  // namespace trajex
