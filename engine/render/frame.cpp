/*
 * Draws windows through one shared rendering context and keeps them redrawing on a timer when
 * asked. Render and RenderEx find the window's record and hand it to RenderFrame, which wraps
 * DrawFrame in the registry guard; the first frame goes through PrepareWindow for the pixel format
 * and device context. The shared render state remembers the window and size drawn last, so a
 * switch of window or a resize redoes only what depends on it. A paced window has a ticker that
 * posts messages, and HandleRenderMessage answers them by animating, drawing and letting the
 * ticker go on or rest. ReleaseWindow undoes all this in reverse, pacing first and the device
 * context last.
 */
#include "frame.h"

#include <cfenv>
#include <mutex>
#include <shared_mutex>

#include "models.h"
#include "scene_clock.h"
#include "scene_passes.h"
#include "setup.h"
#include "views.h"

namespace vk::engine {

// Painted by PaintFailure when the stored mode says an earlier guarded frame never ended; it also
// stands behind the question in PrepareWindow.
const char* const kDriverProblemText =
    "The Velkora system encountered a problem with the graphics card drivers in your computer.\n\nPlease check to "
    "see if a later version of the graphics driver is available from the graphics card or computer manufacturer, as "
    "the problem may already have been corrected.\n\nIf the problem continues to occur, you can try reducing the "
    "level of hardware rendering acceleration provided by the graphics card, or try disabling \"Write combining\", "
    "in the system \"Display properties / Advanced / Troubleshoot\" dialog.  You can also disable Velkora's use of "
    "the hardware acceleration facilities of your graphics card using the option presented.";

const char* const kRenderingProblemText =
    "The Velkora system encountered a problem rendering onto your screen.\n\nIf you're using a \"low colour\" mode, "
    "try selecting a \"high colour\" (16, 24, or 32 bit) mode instead.  If that's not the problem, please check to "
    "see if a later version of the graphics driver is available from the graphics card or computer manufacturer, as "
    "the problem may already have been corrected.\n\nIf you still have no joy, contact Velkora for help.";

const char* const kSoftwareRenderQuestion =
    "The Velkora system encountered a problem with the graphics card drivers in your computer.  Please check to see "
    "if a later version of the graphics driver is available from the graphics card or computer manufacturer, as the "
    "problem may already have been corrected.\n\nIf the problem continues to occur, Velkora may be able to get "
    "around it by avoiding the use of the hardware acceleration facilities of your graphics card.  This may slightly "
    "slow down the graphics display within Velkora, but the results are usually perfectly acceptable.  The change "
    "will affect the Velkora program only and will not affect anything else in your system.\n\nWould you like to "
    "switch off the use of graphics hardware acceleration within Velkora now?";

namespace {

constexpr const char* kSoftwareRenderValue = "SoftwareRender";
// Values of the registry entry besides 0, which means no mark: 1 stands while a guarded frame
// draws, 2 records that the user agreed to software rendering.
constexpr uint32_t kModeCrashed = 1, kModeSoftware = 2;

// Registry crash mark: 1 while a guarded frame draws, back to 0 when the outermost one ends.
// Returns whether this frame took the guard, so that leaving always matches entering.
bool GuardIn(EngineState& e) {
  if (!e.automaticSoftwareRender || !e.registryOpen) return false;
  // Written before any drawing, so that a driver crash that ends the process leaves the 1 behind.
  e.platform->WriteRegistryValue(kSoftwareRenderValue, kModeCrashed);
  ++Renderer(e).guardDepth;
  return true;
}

// Only the outermost leave clears the mark. With two guarded frames nested the depth goes 2, 1
// without a write, then 0 with one; clearing at 1 would leave the rest of the outer frame
// unmarked.
void GuardOut(EngineState& e, bool entered) {
  RenderState& r = Renderer(e);
  if (!entered) return;
  if (r.guardDepth > 0) --r.guardDepth;
  // A guard switched off meanwhile (software rendering chosen) leaves the answer written.
  if (r.guardDepth == 0 && e.automaticSoftwareRender && e.registryOpen)
    e.platform->WriteRegistryValue(kSoftwareRenderValue, 0);
}

void PaintFailure(EngineState& e, RenderWindow& w) {
  Renderer(e).platform->PaintFailureText(
      w.window, e.softwareRenderMode == kModeCrashed ? kDriverProblemText : kRenderingProblemText);
}

// Switches the running engine and its setup record together. Clearing automaticSoftwareRender also
// turns the guard off, so GuardOut does not overwrite the stored answer with 0.
void ChooseSoftwareRendering(EngineState& e) {
  e.softwareRender = true;
  e.automaticSoftwareRender = false;
  e.rendererForcedMode = true;
  e.setup.SoftwareRender = 1;
  e.setup.AutomaticSoftwareRender = 0;
}

// Step 4: pixel format, device context and context on a window's first frame.
uint16_t PrepareWindow(EngineState& e, RenderWindow& w, bool* nudge) {
  RenderState& r = Renderer(e);
  RenderPlatform& p = *r.platform;
  // Asked only while the mark is still 1. Either answer changes softwareRenderMode, to 2 or 0, so
  // the next window prepared does not ask again.
  if (e.softwareRenderMode == kModeCrashed && e.automaticSoftwareRender && !e.softwareRender) {
    RenderFrame(e, w);  // paints the driver-problem text behind the question
    bool yes = p.AskYesNo(w.window, kSoftwareRenderQuestion, "Velkora");
    e.softwareRenderMode = yes ? kModeSoftware : 0;
    e.platform->WriteRegistryValue(kSoftwareRenderValue, e.softwareRenderMode);
    if (yes) ChooseSoftwareRendering(e);
  } else {
    *nudge = true;
  }
  p.AddClipStyles(w.window);
  DeviceContext dc = p.GetDc(w.window);
  if (dc == nullptr) return vk::kRenderingError;
  // The format is chosen once and kept for later windows, because a single context can only be
  // made current on device contexts with a matching pixel format. Number 0 means none chosen yet.
  if (r.pixelFormat == 0 && !ChoosePixelFormat(p, dc, e.softwareRender, &r.pixelFormat, &r.format)) {
    p.ReleaseDc(w.window, dc);
    return vk::kVideoModeNotSupported;
  }
  if (!p.SetPixelFormat(dc, r.pixelFormat)) {
    p.ReleaseDc(w.window, dc);
    return vk::kVideoModeNotSupported;
  }
  // Only the first window creates the context; later ones share it with its lists and textures.
  if (!p.HasContext()) {
    if (!p.CreateContext(dc)) {
      p.ReleaseDc(w.window, dc);
      return vk::kRenderingError;
    }
    // A new context has no lists, textures or state yet.
    e.world.store.pending |= kPendingTextures;
  }
  // Set only when everything has succeeded. Each failure above gives the device context back and
  // leaves prepared at 0, so the next frame tries again from the start.
  w.dc = dc;
  w.prepared = 1;
  return 0;
}

// Steps 4 to 14 of a frame.
uint16_t DrawFrame(EngineState& e, RenderWindow& w, const ClientRect& rect) {
  RenderState& r = Renderer(e);
  RenderPlatform& p = *r.platform;
  GlApi& gl = *r.gl;
  WorldState& world = e.world;
  bool nudge = false;
  if (w.prepared == 0)
    if (uint16_t error = PrepareWindow(e, w, &nudge)) return error;
  ViewRecord& view = DrawingView(e, w);
  if (r.current != &w) {
    if (!p.MakeCurrent(w.dc)) return vk::kRenderingError;
    // The lists are shared between windows. If either the window left or the one entered has its
    // bit in seenMask, the background and object lists are marked for rebuilding.
    const uint32_t previousBit = r.current != nullptr ? r.current->bit : 0;
    if ((previousBit | w.bit) & r.seenMask) world.store.pending |= kPendingBackgroundLists | kPendingObjectLists;
    r.current = &w;
    // A width that differs from the real one forces the size branch below, so the viewport and
    // projection are set for the new window even if it is as large as the last.
    r.width = 65535;
  }
  {
    std::shared_lock<vk::SharedMutex> hold(world.lock);
    if (world.store.pending & kPendingTextures) {
      ReleaseGlResources(e, false);
      SetupGlState(e, w.dc);
    }
  }
  const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width != r.width || height != r.height) {
    r.width = width;
    r.height = height;
    ProjectionScales(view, world.light.nearCurrent, width, height, &r.scaleX, &r.scaleY);
    r.projection[0] = r.scaleX;
    r.projection[5] = r.scaleY;
    gl.Viewport(0, 0, width, height);
  }
  const uint32_t now = p.Milliseconds();
  {
    // Moving the sun changes the world and needs the lock exclusively. The hold ends with this
    // block, before the passes take the lock shared.
    std::unique_lock<vk::SharedMutex> hold(world.lock);
    if (SunUpdateDue(e, now)) AdvanceSun(e, now);
  }
  UpdateFlightCamera(e, w, now);
  {
    std::shared_lock<vk::SharedMutex> hold(world.lock);
    DrawScenePasses(e, view, w.bit);
  }
  // On a window's first frame the scene is drawn a second time after the nudge, still before the
  // buffers are swapped.
  if (nudge) {
    p.NudgeWindow(w.window);
    std::shared_lock<vk::SharedMutex> hold(world.lock);
    DrawScenePasses(e, view, w.bit);
  }
  if (w.overlay != nullptr) {
    r.overlayWindow = &w;
    // The overlay callback is told its phase in the fourth argument: 1 once before its first
    // drawing, 0 for each frame with the client rectangle, and 2 from StopRenderThread. None of
    // these calls is made under the world lock.
    if (w.overlayStarted == 0) {
      w.overlay(w.window, w.dc, nullptr, 1, w.overlayParameter);
      w.overlayStarted = 1;
    }
    ResetGlState(e);
    gl.Disable(gl::kCullFace);
    BeginOverlay(e, width, height);
    int32_t client[4] = {rect.left, rect.top, rect.right, rect.bottom};
    w.overlay(w.window, w.dc, client, 0, w.overlayParameter);
    // Undoes the two pushes of BeginOverlay. Each matrix mode has its own stack, so the mode must
    // be selected before its pop.
    gl.MatrixMode(gl::kProjection);
    gl.PopMatrix();
    gl.MatrixMode(gl::kModelview);
    gl.PopMatrix();
    r.overlayWindow = nullptr;
  }
  if (!p.SwapBuffers(w.dc)) return vk::kRenderingError;
  p.ValidateWindow(w.window);
  return 0;
}

// Packs the floating-point exceptions raised since the last call into bits: overflow 1, division
// by zero 2, invalid 4, so overflow with invalid gives 5. The flags are sticky, hence the
// clearing.
uint32_t TakeFloatingPointSummary() {
  uint32_t summary = 0;
  if (std::fetestexcept(FE_OVERFLOW)) summary |= 1;
  if (std::fetestexcept(FE_DIVBYZERO)) summary |= 2;
  if (std::fetestexcept(FE_INVALID)) summary |= 4;
  std::feclearexcept(FE_ALL_EXCEPT);
  return summary;
}

// Turns the record into a free one, which is recognised by its null window. The ticker and the
// window's bit are not touched, so the ticker must have been dealt with before.
void ResetRecord(RenderWindow& w) {
  w.window = nullptr;
  w.dc = nullptr;
  w.previousProcedure = nullptr;
  w.prepared = w.subclassed = w.mode = w.overlayStarted = w.depth = 0;
  w.overlay = nullptr;
  w.overlayParameter = 0;
  w.flightStart = w.flightEnd = w.flightRate = 0;
  w.flightStartTime = 0;
  w.flightDone = nullptr;
}

// The order matters: stopping the pacing may call the overlay with the window and device context,
// and the context must be detached before that device context is released. The record is cleared
// last.
void ReleaseWindow(EngineState& e, RenderWindow& w) {
  RenderState& r = Renderer(e);
  RenderPlatform& p = *r.platform;
  StopRenderThread(e, w, true);
  if (r.current == &w) {
    bool guard = GuardIn(e);
    p.MakeCurrent(nullptr);
    GuardOut(e, guard);
    r.current = nullptr;
  }
  if (w.prepared != 0 && w.dc != nullptr) p.ReleaseDc(w.window, w.dc);
  ResetRecord(w);
}

}  // namespace

// Ranks formats mainly by who draws them. A driver format with 24 depth bits gets 24 - 8 + 40 =
// 56, a generic accelerated one 16 + 30 = 46 and a plain software one 16. Even a 16-bit driver
// format, at 48, beats the best software score of 24. A depth above 32 bits counts as 10.
int PixelFormatScore(const PixelFormat& f, int displayBits, bool softwareOnly) {
  const uint32_t needed = kPfdDrawToWindow | kPfdSupportOpenGl | kPfdDoubleBuffer;
  if ((f.flags & needed) != needed) return -1;
  if (f.flags & (kPfdStereo | kPfdNeedPalette | kPfdNeedSystemPalette)) return -1;
  if (f.pixelType != 0 || f.colourBits != displayBits || f.depthBits < 16) return -1;
  const bool generic = (f.flags & kPfdGenericFormat) != 0;
  const bool accelerated = generic && (f.flags & kPfdGenericAccelerated) != 0;
  if (softwareOnly && (!generic || accelerated)) return -1;
  int score = f.depthBits - 8;
  if (score > 24) score = 10;
  if (!generic) score += 40;
  if (accelerated) score += 30;
  return score;
}

bool ChoosePixelFormat(RenderPlatform& platform, DeviceContext dc, bool softwareOnly, int* number,
                       PixelFormat* format) {
  const int count = platform.PixelFormatCount(dc);
  const int bits = platform.DisplayBitsPerPixel(dc);
  int best = -1;
  // Pixel format numbers start at 1. Formats that do not qualify score -1 and never beat the
  // starting value, so without a match the outputs stay untouched; the strict comparison keeps the
  // earlier of two equals.
  for (int n = 1; n <= count; ++n) {
    PixelFormat f;
    if (!platform.DescribePixelFormat(dc, n, &f)) continue;
    int score = PixelFormatScore(f, bits, softwareOnly);
    if (score > best) {
      best = score;
      *number = n;
      *format = f;
    }
  }
  return best >= 0;
}

void BeginOverlay(EngineState& e, int32_t width, int32_t height) {
  GlApi& gl = *Renderer(e).gl;
  gl.MatrixMode(gl::kModelview);
  gl.PushMatrix();
  gl.LoadIdentity();
  gl.MatrixMode(gl::kProjection);
  gl.PushMatrix();
  gl.LoadIdentity();
  // For 640 by 480 x runs from 0 to 639 and y from 479 at the bottom to 0 at the top. The caller
  // must pop both matrices afterwards.
  gl.Ortho(0, width - 1, height - 1, 0, -1, 1);
  gl.MatrixMode(gl::kModelview);
}

// depth tells a real frame from a nested one. The outer call runs at 1; a call for the same window
// from inside it, be it the overlay's, the driver question's or the one after an error, reaches 2,
// paints the failure text and returns without taking the guard. This also stops the recursion
// after one step.
uint16_t RenderFrame(EngineState& e, RenderWindow& w) {
  RenderState& r = Renderer(e);
  ++w.depth;
  ClientRect rect;
  r.platform->GetClientRect(w.window, &rect);
  if (w.depth >= 2) {
    PaintFailure(e, w);
    --w.depth;
    return vk::kRenderingError;
  }
  bool guard = GuardIn(e);
  uint16_t error = DrawFrame(e, w, rect);
  GuardOut(e, guard);
  if (error != 0) RenderFrame(e, w);  // paints the failure text
  --w.depth;
  r.fpSummary = TakeFloatingPointSummary();
  return error;
}

uint16_t Render(EngineState& e, WindowHandle window) {
  if (!e.initialised && EngineInit(e) != 0) return vk::kInsufficientMemory;
  if (window == nullptr) return FreeWindow(e, nullptr);
  RenderWindow* record = nullptr;
  if (uint16_t error = WindowRecord(e, window, &record)) return error;
  return RenderFrame(e, *record);
}

// The callback is stored before drawing, so an immediate frame already uses it. If that frame
// fails, its error is returned and the pacing stays as it was.
uint16_t RenderEx(EngineState& e, WindowHandle window, int16_t renderNow, int16_t mode, OverlayCallback callback,
                  uint32_t parameter) {
  if (!e.initialised && EngineInit(e) != 0) return vk::kInsufficientMemory;
  // A record without a window is a free record: there is nothing to draw into.
  if (window == nullptr) return vk::kBadWindowHandle;
  RenderWindow* record = nullptr;
  if (uint16_t error = WindowRecord(e, window, &record)) return error;
  record->overlay = callback;
  record->overlayParameter = parameter;
  if (renderNow != 0)
    if (uint16_t error = RenderFrame(e, *record)) return error;
  if (mode != 0) return CreateRenderWindow(e, *record, mode);
  // Mode 0 only pauses: the ticker, the subclassing and the started overlay are kept for a later
  // mode.
  if (record->ticker != nullptr) StopRenderThread(e, *record, false);
  return 0;
}

// Released records stay in the list with a null window, which is why the loop skips those.
uint16_t FreeWindow(EngineState& e, WindowHandle window) {
  RenderState& r = Renderer(e);
  if (window == nullptr) {
    for (auto& record : r.windows)
      if (record->window != nullptr) ReleaseWindow(e, *record);
    return 0;
  }
  RenderWindow* record = FindWindowRecord(r, window);
  if (record == nullptr) return vk::kBadWindowHandle;
  ReleaseWindow(e, *record);
  return 0;
}

uint16_t AllowHardwareRender(EngineState& e) {
  if (e.automaticSoftwareRender) return 0;  // the crash guard keeps the value itself
  if (!e.registryOpen || !e.platform->WriteRegistryValue(kSoftwareRenderValue, 0)) return vk::kFailedToAccessRegistry;
  return 0;
}

// Builds the pacing in steps and takes back the earlier ones if a later one fails. The window is
// subclassed before the ticker starts, so that the first posted message finds its handler.
uint16_t CreateRenderWindow(EngineState& e, RenderWindow& w, int16_t mode) {
  RenderState& r = Renderer(e);
  RenderPlatform& p = *r.platform;
  if (w.ticker != nullptr) {
    if (w.mode != 0) return 0;  // a mode can only be changed from 0
    w.mode = mode;
    w.ticker->Wake(mode);
    return 0;
  }
  RenderPlatform* platform = &p;
  WindowHandle window = w.window;
  try {
    // The callback holds the platform and the window handle, not the record, and only posts a
    // message; the drawing happens where that message is handled. An interval of 40 ms means at
    // most 25 ticks a second.
    w.ticker = std::make_unique<RenderTicker>([platform, window] { platform->PostRenderMessage(window); },
                                              std::chrono::milliseconds(40));
  } catch (const std::bad_alloc&) {
    return vk::kFailedToSetupAutomaticRendering;
  }
  if (!p.Subclass(w)) {
    w.ticker.reset();
    return vk::kFailedToSetupAutomaticRendering;
  }
  w.subclassed = 1;
  if (!w.ticker->Start()) {
    w.ticker.reset();
    p.Unsubclass(w);
    w.subclassed = 0;
    return vk::kFailedToSetupAutomaticRendering;
  }
  w.mode = mode;
  w.ticker->Wake(mode);
  return 0;
}

// Without end the ticker is only stopped and can be woken again. With end it goes away, the
// overlay gets its closing call if it was started, and the window procedure is put back. A window
// that was never paced still needs the last two steps.
void StopRenderThread(EngineState& e, RenderWindow& w, bool end) {
  RenderState& r = Renderer(e);
  w.mode = 0;
  if (w.ticker != nullptr) {
    w.ticker->Stop(end, e.detaching);
    if (!end) return;
    if (e.detaching)
      (void)w.ticker.release();  // NOLINT(bugprone-unused-return-value): the thread may still be on its way out
    else
      w.ticker.reset();
  } else if (!end) {
    return;
  }
  if (w.overlayStarted != 0) {
    if (w.overlay != nullptr) w.overlay(w.window, w.dc, nullptr, 2, w.overlayParameter);
    w.overlayStarted = 0;
  }
  if (w.subclassed != 0) {
    r.platform->Unsubclass(w);
    w.subclassed = 0;
  }
}

void HandleRenderMessage(EngineState& e, RenderWindow& w) {
  RenderState& r = Renderer(e);
  // Read first: a movement started while this message is handled (a flight done callback may
  // start the next) keeps the ticks going.
  const uint64_t resumes = w.ticker != nullptr ? w.ticker->resumes() : 0;
  uint32_t now = r.platform->Milliseconds();
  if (now == 0) now = 1;
  bool changed;
  {
    // Released before RenderFrame, which takes the same lock itself.
    std::unique_lock<vk::SharedMutex> hold(e.world.lock);
    changed = AnimateModels(e.world, now);
  }
  if (changed || w.flightRate != 0 || SunUpdateDue(e, now)) RenderFrame(e, w);
  // Checked again because callbacks run during the frame may have ended the pacing.
  if (w.ticker == nullptr) return;
  if (!WindowMoves(e, w)) w.ticker->Rest(resumes);
  w.ticker->FrameDone();
}

// The flight and the clock are tested first, so the lock is taken only when the models have to
// decide.
bool WindowMoves(EngineState& e, const RenderWindow& w) {
  if (w.flightRate != 0 || SceneClockRuns(e)) return true;
  std::shared_lock<vk::SharedMutex> hold(e.world.lock);
  return ModelAnimating(e.world);
}

void WakePacedWindows(EngineState& e) {
  if (e.render == nullptr) return;
  for (auto& w : Renderer(e).windows)
    if (w->ticker != nullptr) w->ticker->Resume();
}

}  // namespace vk::engine
