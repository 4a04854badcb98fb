// VKGraph's exports of the views and the renderer: cameras, per-window views, the flight camera,
// the scene queries of the views, and render windows and frames.
#include <windows.h>

#include <mutex>

#include "anchor.h"
#include "drawings.h"
#include "frame.h"
#include "overlay_text.h"
#include "scene_clock.h"
#include "sim_link.h"
#include "views.h"
#include "vkgraph.h"

using namespace vk::engine;

extern "C" {

// The order is right, forward, up. All three are floats, so exchanging two of them compiles and
// merely moves the eye the wrong way.
uint16_t VKAPI VKMove(float right, float forward, float up) { return MoveEye(TheEngine(), right, forward, up); }
uint16_t VKAPI VKPan(int16_t kind, float angle) { return PanView(TheEngine(), kind, angle); }
uint16_t VKAPI VKPivot(int16_t kind, float angle) { return PivotView(TheEngine(), kind, angle); }
uint16_t VKAPI VKRotate(float angle) { return RollView(TheEngine(), angle); }
uint16_t VKAPI VKBehind() { return TurnBehind(TheEngine()); }
// The three floats are gathered into one vector by the braces, in x, y, z order; VKView does the
// same with a direction instead of a position.
uint16_t VKAPI VKEye(float x, float y, float z) { return SetEye(TheEngine(), {x, y, z}); }
uint16_t VKAPI VKView(float dx, float dy, float dz) { return SetViewDirection(TheEngine(), {dx, dy, dz}); }
// Three pairs of arrays travel together: points and counts for the camera, the target and the up
// direction. The pairs have identical types, so a swapped pair would compile and go unnoticed. The
// counts are signed 16-bit, so no single count can exceed 32767.
uint16_t VKAPI VKFlightPath(const FlightPathRecord* record, const float* cameraPoints, const int16_t* cameraCounts,
                            const float* targetPoints, const int16_t* targetCounts, const float* upPoints,
                            const int16_t* upCounts) {
  return SetFlightPath(TheEngine(), record, cameraPoints, cameraCounts, targetPoints, targetCounts, upPoints, upCounts);
}
uint16_t VKAPI VKFlightView(float fraction) { return FlightView(TheEngine(), fraction); }
// Near comes before far here and in VKSetOrthographic. The two differ in their first value, an
// angle of view here and a size there, so the calls are not interchangeable although their
// signatures match.
uint16_t VKAPI VKSetPerspective(float fieldOfView, float nearDistance, float farDistance) {
  return SetPerspective(TheEngine(), fieldOfView, nearDistance, farDistance);
}
uint16_t VKAPI VKSetOrthographic(float size, float nearDistance, float farDistance) {
  return SetOrthographic(TheEngine(), size, nearDistance, farDistance);
}
// Six floats become two vectors, the eye first and the target second. Reversing them would look
// from the target back at the eye.
uint16_t VKAPI VKLook(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ) {
  return LookAt(TheEngine(), {eyeX, eyeY, eyeZ}, {targetX, targetY, targetZ});
}
// The first three floats form the up vector and the last three the alternative one; both are
// handed over in a single call, so they are replaced together.
uint16_t VKAPI VKUp(float upX, float upY, float upZ, float alternativeX, float alternativeY, float alternativeZ) {
  return SetUpVectors(TheEngine(), {upX, upY, upZ}, {alternativeX, alternativeY, alternativeZ});
}
uint16_t VKAPI VKExtent(SceneExtent* extent) { return GetSceneExtent(TheEngine(), extent); }
uint16_t VKAPI VKModelStatus(uint32_t model, int16_t* animating) { return ModelStatus(TheEngine(), model, animating); }
uint16_t VKAPI VKSetView(void* window) { return SelectView(TheEngine(), window); }
uint16_t VKAPI VKCopyView(void* from, void* to) { return CopyView(TheEngine(), from, to); }
// The window comes first and the object's number second, then the group and the 16-bit show value,
// which is passed on as a number and not turned into a bool here.
uint16_t VKAPI VKShowObject(void* window, uint32_t id, int32_t group, int16_t show) {
  return ShowObject(TheEngine(), window, id, group, show);
}
uint16_t VKAPI VKViewAngles(float azimuth, float elevation, float distance) {
  return SetViewAngles(TheEngine(), azimuth, elevation, distance);
}
uint16_t VKAPI VKFlightAuto(void* window, float start, float end, float duration, FlightDoneCallback done) {
  return FlightAuto(TheEngine(), window, start, end, duration, done);
}
uint16_t VKAPI VKGetView(void* window, ViewReport* report) { return GetView(TheEngine(), window, report); }

uint16_t VKAPI VKRender(void* window) { return Render(TheEngine(), window); }
uint16_t VKAPI VKRenderEx(void* window, int16_t renderNow, int16_t mode, OverlayCallback callback, uint32_t parameter) {
  return RenderEx(TheEngine(), window, renderNow, mode, callback, parameter);
}
uint16_t VKAPI VKFreeWindow(void* window) { return FreeWindow(TheEngine(), window); }
uint16_t VKAPI VKAllowHardwareRender() { return AllowHardwareRender(TheEngine()); }

// The text is an untyped pointer, so its encoding has to be told through the flags, which go on
// exactly as the caller gave them.
uint16_t VKAPI VKDrawText(void* dc, void* font, const void* text, TextRect* rect, int32_t lineSpacing, uint32_t flags) {
  return DrawOverlayText(TheEngine(), dc, font, text, rect, lineSpacing, flags);
}
uint16_t VKAPI VKDrawTextW(void* dc, void* font, const wchar_t* text, TextRect* rect, int32_t lineSpacing,
                           uint32_t flags) {
  // The text is UTF-16 whatever the caller's flags say: kTextUtf16 is switched on and kTextUtf8
  // switched off. A caller passing kTextUtf8 thus ends with kTextUtf16 alone of the two. The
  // parentheses matter, since & binds tighter than | and without them the caller's kTextUtf8 would
  // survive.
  return DrawOverlayText(TheEngine(), dc, font, text, rect, lineSpacing, (flags | kTextUtf16) & ~kTextUtf8);
}
uint16_t VKAPI VKTextOut(void* dc, void* font, const char* text, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t lineSpacing, uint32_t flags) {
  // The closing false marks narrow text. The caller's flags stay as they are, and the separate x,
  // y, width and height take the place of VKDrawText's rectangle.
  return TextOutAt(TheEngine(), dc, font, text, x, y, width, height, lineSpacing, flags, false);
}
uint16_t VKAPI VKTextOutW(void* dc, void* font, const wchar_t* text, int32_t x, int32_t y, int32_t width,
                          int32_t height, int32_t lineSpacing, uint32_t flags) {
  // The closing true marks wide text. Here the encoding travels in this argument and not in the
  // flags, so the flags are not altered as they are in VKDrawTextW.
  return TextOutAt(TheEngine(), dc, font, text, x, y, width, height, lineSpacing, flags, true);
}
uint16_t VKAPI VKRect(void* dc, const TextRect* rect, uint32_t radiusA, uint32_t radiusB) {
  return DrawOverlayRect(TheEngine(), dc, rect, radiusA, radiusB);
}

uint16_t VKAPI VKSetTime(const SunPosition* position) { return SetTime(TheEngine(), position); }
uint16_t VKAPI VKSetSpeed(float speed, uint32_t updateInterval) { return SetSpeed(TheEngine(), speed, updateInterval); }
uint16_t VKAPI VKGetTime(SceneTimeReport* report) { return GetTime(TheEngine(), report); }
uint16_t VKAPI VKSetNorth(float north) { return SetNorth(TheEngine(), north); }

uint16_t VKAPI VKDrawClay(uint32_t trap, DrawClayRecord* record) { return DrawClay(TheEngine(), trap, record); }
// VKDrawShot and VKDrawSight share one core function and one record type; the last argument alone
// tells them apart, false for the shot and true for the sight.
uint16_t VKAPI VKDrawShot(uint32_t trap, DrawClayRecord* record) { return DrawShot(TheEngine(), trap, record, false); }
uint16_t VKAPI VKDrawSight(uint32_t trap, DrawClayRecord* record) { return DrawShot(TheEngine(), trap, record, true); }
uint16_t VKAPI VKDelete(uint32_t object, uint32_t group) { return DeleteObjects(TheEngine(), object, group); }
uint16_t VKAPI VKAnchor(uint32_t trap, int16_t count, AnchorPoint* anchors, AnchorRequest* request) {
  // The shooter's position is what the motion thread evaluates shots from: changed between batches.
  std::lock_guard<std::recursive_mutex> hold{vk::link::TheLink().motionLock};
  // The lock above is released after this call has produced its return value, so the whole change
  // happens between two batches. The count is signed 16-bit, so a negative one can reach the core,
  // and the core is where count and pointers are examined.
  return Anchor(TheEngine(), trap, count, anchors, request);
}
uint16_t VKAPI VKGetAnchorHeight(AnchorHeightRequest* request) { return GetAnchorHeight(TheEngine(), request); }
uint16_t VKAPI VKBringIntoRange(uint32_t trap, RangeRequest* request) {
  return BringIntoRange(TheEngine(), trap, request);
}

}  // extern "C"
