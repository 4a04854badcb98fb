// The renderer's part of the engine state: the window records with their views, the camera state
// shared by all views, the flight camera's paths, the one rendering context and the GL state
// caches of the drawing passes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine_state.h"
#include "gl_api.h"
#include "render_platform.h"
#include "render_ticker.h"
#include "vkgraph.h"

namespace vk::engine {

// One per window that has been drawn into or named by a view export. A released record (window
// null) is reused; records live until the engine closes, so views and bits stay put.
struct RenderWindow {
  WindowHandle window = nullptr;
  DeviceContext dc = nullptr;  // held from the first successful frame
  ViewRecord view;             // the window's own camera, once per-window views are on
  uint32_t bit = 0;            // 1 << position, 0 from position 31 on
  std::unique_ptr<RenderTicker> ticker;
  void* previousProcedure = nullptr;  // of the subclassed window
  int16_t prepared = 0;
  int16_t subclassed = 0;
  int16_t mode = 0;  // 0 not paced; 1 redrawn on paint; 2 paced by the tick thread
  OverlayCallback overlay = nullptr;
  uint32_t overlayParameter = 0;
  int16_t overlayStarted = 0;
  int16_t depth = 0;  // nesting of RenderFrame
  // The automatic flight camera (rate 0: off; negative when flying backwards).
  float flightStart = 0, flightEnd = 0, flightRate = 0;
  uint32_t flightStartTime = 0;
  FlightDoneCallback flightDone = nullptr;
};

// The flight camera's paths: each point repeated as its count says.
struct FlightPaths {
  std::vector<Vec3> camera, target, up;
  uint16_t flags = 0;  // bit 0 look towards the target, bit 1 ride the clay of trap
  uint32_t trap = 0;
  float upStart = 0, upEnd = 0;
  bool set = false;
};
enum : uint16_t { kFlightLookAtTarget = 1, kFlightRideClay = 2 };

// What DrawSceneObject last sent, so that it sends nothing already in force.
struct DrawCaches {
  uint32_t material = kNoMaterial;
  float specular = -2.0f;
  float shininess = -1.0f;
  uint32_t texture = 0;
  uint32_t stipple = 0xFFFFFFFFu;
  uint32_t flags = 0x11;
  uint32_t light = 0x20;
  bool normalArray = false;
  static constexpr uint32_t kNoMaterial = 0x7FFFFFFEu;
};

// The scene clock (its day of year is the light state's; 0 while the clock is not set).
struct SceneClock {
  float speed = 0;              // scene time per real time
  uint32_t updateInterval = 0;  // scene minutes between sun updates
  float elapsed = 0;            // scene hours since the base time, not yet in the hour of day
  uint16_t yearIndex = 0;       // year - 1980
  uint32_t baseTime = 0;        // milliseconds when the elapsed time was last folded in
  float nightElevation = 0;     // radians: at or below it there is no daylight
  uint32_t lastSunUpdate = 0;
  int16_t summerTime = 0;  // the clock shows summer time, one hour ahead of standard time
  float dayElevation = 0;  // radians: at or above it there is full daylight
  float latitude = 0;      // radians, north positive
  float hourOfDay = 0;     // hours since midnight at the base time
};

// 256 bitmap glyph lists of a window font and their advances (block 0 has none below 32).
struct GlyphBlock {
  uint32_t list = 0;
  uint16_t advances[256] = {};
};

// A caller's font as the overlay text met it.
struct WindowFont {
  void* font = nullptr;  // null: a free entry
  FontMetrics metrics;
  std::u16string face;
  std::array<std::unique_ptr<GlyphBlock>, 256> blocks;
};

// The alpha of a rounded corner of one radius, as a texture.
struct CornerTexture {
  uint32_t radius = 0;
  uint32_t size = 0;  // the power of two not below the radius
  std::vector<uint8_t> pixels;
  uint32_t texture = 0;
};

struct RenderState {
  RenderPlatform* platform = nullptr;
  GlApi* gl = nullptr;

  // Window records after the head (the head's view is the engine's shared view).
  std::vector<std::unique_ptr<RenderWindow>> windows;
  bool perWindowViews = false;
  Vec3 look;  // the look vector being built
  Vec3 preferredUp{0, 0, 1}, alternativeUp{0, 1, 0};
  FlightPaths flight;

  // The rendering context and the window it is current on.
  int pixelFormat = 0;  // chosen once per process
  PixelFormat format;
  RenderWindow* current = nullptr;
  int32_t width = 65535, height = 0;  // cached client size; width 65535 forces a new projection
  RenderWindow* overlayWindow = nullptr;
  float scaleX = 1, scaleY = 1;  // projection's x and y terms
  uint32_t guardDepth = 0;
  uint32_t fpSummary = 0;  // overflow 1, divide-by-zero 2, invalid 4 of the last frame
  bool messageRegistered = false;

  // Drawing passes.
  uint32_t listBase = 0;  // the four static lists
  uint32_t seenMask = 0;  // window bits seen on drawn objects
  float projection[16] = {};
  float modelview[16] = {};
  DrawCaches cache;
  bool useCaches = true;  // off only to measure what the caches save
  bool anyShadows = false, anyTranslucent = false;
  std::map<uint32_t, uint32_t> instanceLists;  // model instance -> first of its three lists

  // Overlay text and the scene clock.
  std::vector<WindowFont> windowFonts;
  std::vector<CornerTexture> corners;
  SceneClock clock;
  // Lowered by each drawing of a path, which takes the new value as its object number.
  uint32_t drawnObjects = 0;
};

// The renderer of an engine state (attached by AttachRenderer).
inline RenderState& Renderer(EngineState& e) { return *e.render; }

// Gives the engine state a renderer on this window system and GL, started and shut down with the
// engine from now on.
void AttachRenderer(EngineState& e, RenderPlatform* platform, GlApi* gl);

}  // namespace vk::engine
