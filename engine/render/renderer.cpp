// The renderer's place in the engine's start and end.
#include <memory>

#include "frame.h"
#include "scene_clock.h"
#include "scene_passes.h"
#include "views.h"

namespace vk::engine {

namespace {

// VKInit: the views and the clock take their start values.
void StartRenderer(EngineState& e) {
  RenderState& r = Renderer(e);
  ResetViews(e);
  ResetSceneClock(e);
  r.fpSummary = 0;
  r.drawnObjects = 0;
}

// VKClose: every window is freed, then the graphics resources and the view list.
void CloseRenderer(EngineState& e) {
  RenderState& r = Renderer(e);
  if (e.processEnding) {
    // The system has stopped the other threads and is taking the windows down: nothing is
    // called, and the tick threads' records are left as they are.
    for (auto& record : r.windows)
      (void)record->ticker.release();  // NOLINT(bugprone-unused-return-value): threads end with the process
  } else {
    FreeWindow(e, nullptr);
    ReleaseGlResources(e, true);
  }
  r.windows.clear();
  r.current = nullptr;
  r.overlayWindow = nullptr;
  r.flight = FlightPaths{};
  r.perWindowViews = false;
  e.camera = &e.sharedView;
}

}  // namespace

void AttachRenderer(EngineState& e, RenderPlatform* platform, GlApi* gl) {
  e.render = std::make_shared<RenderState>();
  e.render->platform = platform;
  e.render->gl = gl;
  e.renderStart = StartRenderer;
  e.renderClose = CloseRenderer;
}

}  // namespace vk::engine
