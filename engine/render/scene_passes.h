// The scene drawing passes and the GL state behind them. The static scene is compiled into four
// display lists (background, ground shadows, opaque, translucent) and each model instance into
// three of its own; a frame calls them in fixed passes with two depth ranges. One routine draws
// every object and sends no state that is already in force. All of it runs on the drawing
// thread with the rendering context current and the world lock held by the caller.
#pragma once

#include <cstdint>

#include "render_state.h"

namespace vk::engine {

enum class DrawPass { kNormal, kBackground, kShadow, kTranslucent };

// The static lists (offsets from the list base).
enum : uint32_t { kBackgroundList = 0, kShadowList = 1, kOpaqueList = 2, kTranslucentList = 3 };
// A model instance's lists (offsets from its first) and its compiled bits.
enum : uint32_t { kInstanceOpaque = 0, kInstanceShadow = 1, kInstanceTranslucent = 2 };
enum : uint16_t { kCompiledOpaque = 1, kCompiledShadow = 2, kCompiledTranslucent = 4 };

// Draws the scene for the window whose bit is given, with the view.
void DrawScenePasses(EngineState& e, const ViewRecord& view, uint32_t windowBit);
// Records the static lists that the pending bits name.
void CompileSceneList(EngineState& e, uint32_t windowBit);
void DrawSceneObject(EngineState& e, const SceneObject& o, uint32_t windowBit, DrawPass pass);

// After the context is made or its resources rebuilt (dc: the window's device context).
void SetupGlState(EngineState& e, DeviceContext dc);
// Throws the lists, textures and glyph lists away (before a rebuild); final: when the engine
// closes, also tells every started overlay its resources go away and deletes the context.
void ReleaseGlResources(EngineState& e, bool final);
// The GL state and the caches back to their defaults.
void ResetGlState(EngineState& e);

// Column-order ground-shadow matrix: projection onto z = 0 from the point L.
void ShadowMatrix(Vec3 light, float* m);
// The depth terms of the projection for a depth range.
void SetDepthTerms(float* projection, bool orthographic, float nearDistance, float farDistance);
// The x and y terms of the projection for a client area of width by height.
void ProjectionScales(const ViewRecord& view, float nearDistance, int32_t width, int32_t height, float* x, float* y);

}  // namespace vk::engine
