// VKGraph's views and rendering: the records and exports with which callers draw the scene into
// their windows and steer its cameras. Included by vkgraph.h.
#pragma once

#include <cstddef>
#include <cstdint>

// Called during a frame: code 1 once before the first overlay on the window (rect null), code 0
// to draw the overlay (rect: the client rectangle, left, top, right, bottom; GL set up for client
// pixels with the origin at the top left), code 2 when the window's GL resources go away.
typedef void(VKAPI* OverlayCallback)(void* window, void* dc, int32_t* rect, uint32_t code, uint32_t parameter);
// Called with the window's handle when its automatic flight camera reaches its end.
typedef void(VKAPI* FlightDoneCallback)(void* window);

#pragma pack(push, 2)
// Filled by VKGetView.
struct ViewReport {
  uint32_t size;  // 84
  float eye[3];
  float lookPoint[3];  // eye + forward
  float back[3];
  float up[3];
  float right[3];
  float elevation;    // degrees: the line of sight above the horizontal
  float azimuth;      // degrees: compass bearing of the line of sight, -180 to 180
  float fieldOfView;  // degrees
  float orthographicSize;
  int16_t orthographic;
  uint16_t unused;  // not written
};

// Passed to VKFlightPath.
struct FlightPathRecord {
  uint16_t reserved;  // must be 0
  uint16_t flags;     // bit 0: look from the camera towards the target; bit 1: ride a trap's clay
  uint16_t cameraPoints;
  uint16_t pad1;
  uint32_t trap;  // with flag bit 1
  uint16_t targetPoints;
  uint16_t pad2;
  float upStart, upEnd;  // fractions of the flight; an up path is used when either is not 0
  uint16_t upPoints;
  uint16_t pad3;
};

// Filled by VKExtent (no size word): lowest and highest x, y and z.
struct SceneExtent {
  float lowX, highX, lowY, highY, lowZ, highZ;
};

// Passed to VKSetTime (no size word).
struct SunPosition {
  float latitude;        // degrees, north positive
  float nightElevation;  // degrees: at or below it there is no daylight
  float dayElevation;    // degrees: at or above it there is full daylight
  float speed;           // scene time per real time
  uint16_t day, month;
  int16_t year;  // 1980 to 2099
  uint16_t hour, minute;
  int16_t summerTime;       // the clock shows summer time
  uint32_t updateInterval;  // scene minutes between sun updates
};

// Filled by VKGetTime (no size word).
struct SceneTimeReport {
  float daylight;  // 0 to 1
  uint16_t day, month, year, hour, minute;
  int16_t updated;  // 1 when this call moved the sun
};
#pragma pack(pop)

#define VK_RENDER_OFFSET(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)
static_assert(sizeof(ViewReport) == 84, "ViewReport");
VK_RENDER_OFFSET(ViewReport, eye, 4);
VK_RENDER_OFFSET(ViewReport, lookPoint, 16);
VK_RENDER_OFFSET(ViewReport, back, 28);
VK_RENDER_OFFSET(ViewReport, up, 40);
VK_RENDER_OFFSET(ViewReport, right, 52);
VK_RENDER_OFFSET(ViewReport, elevation, 64);
VK_RENDER_OFFSET(ViewReport, azimuth, 68);
VK_RENDER_OFFSET(ViewReport, fieldOfView, 72);
VK_RENDER_OFFSET(ViewReport, orthographicSize, 76);
VK_RENDER_OFFSET(ViewReport, orthographic, 80);
static_assert(sizeof(FlightPathRecord) == 28, "FlightPathRecord");
VK_RENDER_OFFSET(FlightPathRecord, flags, 2);
VK_RENDER_OFFSET(FlightPathRecord, cameraPoints, 4);
VK_RENDER_OFFSET(FlightPathRecord, trap, 8);
VK_RENDER_OFFSET(FlightPathRecord, targetPoints, 12);
VK_RENDER_OFFSET(FlightPathRecord, upStart, 16);
VK_RENDER_OFFSET(FlightPathRecord, upEnd, 20);
VK_RENDER_OFFSET(FlightPathRecord, upPoints, 24);
static_assert(sizeof(SceneExtent) == 24, "SceneExtent");
static_assert(sizeof(SunPosition) == 32, "SunPosition");
VK_RENDER_OFFSET(SunPosition, speed, 12);
VK_RENDER_OFFSET(SunPosition, day, 16);
VK_RENDER_OFFSET(SunPosition, year, 20);
VK_RENDER_OFFSET(SunPosition, minute, 24);
VK_RENDER_OFFSET(SunPosition, summerTime, 26);
VK_RENDER_OFFSET(SunPosition, updateInterval, 28);
static_assert(sizeof(SceneTimeReport) == 16, "SceneTimeReport");
VK_RENDER_OFFSET(SceneTimeReport, day, 4);
VK_RENDER_OFFSET(SceneTimeReport, year, 8);
VK_RENDER_OFFSET(SceneTimeReport, minute, 12);
VK_RENDER_OFFSET(SceneTimeReport, updated, 14);
#undef VK_RENDER_OFFSET

extern "C" {
// Cameras and views. A null window names the shared view; angles are degrees.
uint16_t VKAPI VKMove(float right, float forward, float up);
uint16_t VKAPI VKPan(int16_t kind, float angle);
uint16_t VKAPI VKPivot(int16_t kind, float angle);
uint16_t VKAPI VKRotate(float angle);
uint16_t VKAPI VKBehind();
uint16_t VKAPI VKEye(float x, float y, float z);
uint16_t VKAPI VKView(float dx, float dy, float dz);
uint16_t VKAPI VKFlightPath(const FlightPathRecord* record, const float* cameraPoints, const int16_t* cameraCounts,
                            const float* targetPoints, const int16_t* targetCounts, const float* upPoints,
                            const int16_t* upCounts);
uint16_t VKAPI VKFlightView(float fraction);
uint16_t VKAPI VKSetPerspective(float fieldOfView, float nearDistance, float farDistance);
uint16_t VKAPI VKSetOrthographic(float size, float nearDistance, float farDistance);
uint16_t VKAPI VKLook(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ);
uint16_t VKAPI VKUp(float upX, float upY, float upZ, float alternativeX, float alternativeY, float alternativeZ);
uint16_t VKAPI VKExtent(SceneExtent* extent);
uint16_t VKAPI VKModelStatus(uint32_t model, int16_t* animating);
uint16_t VKAPI VKSetView(void* window);
uint16_t VKAPI VKCopyView(void* from, void* to);
uint16_t VKAPI VKShowObject(void* window, uint32_t id, int32_t group, int16_t show);
uint16_t VKAPI VKViewAngles(float azimuth, float elevation, float distance);
uint16_t VKAPI VKFlightAuto(void* window, float start, float end, float duration, FlightDoneCallback done);
uint16_t VKAPI VKGetView(void* window, ViewReport* report);

// Render windows and frames.
uint16_t VKAPI VKRender(void* window);
uint16_t VKAPI VKRenderEx(void* window, int16_t renderNow, int16_t mode, OverlayCallback callback, uint32_t parameter);
uint16_t VKAPI VKFreeWindow(void* window);
uint16_t VKAPI VKAllowHardwareRender();

// Overlay text and rectangles, only inside an overlay callback with its device context. Flags of
// VKDrawText (declared above with its rectangle): 0x1 centre, 0x2 right, 0x4 and 0x8 with 0x20
// middle and bottom, 0x10 word wrap, 0x20 single line, 0x400 measure only, 0x40000 never break
// inside a word, 0x40000000 UTF-8, 0x80000000 UTF-16.
uint16_t VKAPI VKDrawTextW(void* dc, void* font, const wchar_t* text, TextRect* rect, int32_t lineSpacing,
                           uint32_t flags);
// Flags: 0x2 right, 0x4 centre; 0x8 y is the bottom of the line, 0x10 the baseline; 0x20,
// 0x40000 and the text flags as VKDrawText. A width or height of 0 is unbounded.
uint16_t VKAPI VKTextOut(void* dc, void* font, const char* text, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t lineSpacing, uint32_t flags);
uint16_t VKAPI VKTextOutW(void* dc, void* font, const wchar_t* text, int32_t x, int32_t y, int32_t width,
                          int32_t height, int32_t lineSpacing, uint32_t flags);
// A filled rectangle with corners of radius max(a, b) (at most 128), in the current GL colour.
uint16_t VKAPI VKRect(void* dc, const TextRect* rect, uint32_t radiusA, uint32_t radiusB);

// The scene clock and the sun.
uint16_t VKAPI VKSetTime(const SunPosition* position);
uint16_t VKAPI VKSetSpeed(float speed, uint32_t updateInterval);
uint16_t VKAPI VKGetTime(SceneTimeReport* report);
uint16_t VKAPI VKSetNorth(float north);
}
