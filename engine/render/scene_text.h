// Text in the scene and over it, as the drawing passes see it: the scene fonts' glyph lists,
// text objects, and the overlay's window fonts and rounded-corner textures.
#pragma once

#include "render_state.h"

namespace vk::engine {

// Builds the glyph lists of every scene font marked for rebuilding (with the window's device
// context) and the alignment offsets of the text objects.
void BuildSceneFonts(EngineState& e, DeviceContext dc);
// The same, when the scene's text changed since the lists were built (static list compile).
void RebuildChangedFonts(EngineState& e);
// Step 8 of drawing an object: its characters through its font's glyph lists.
void DrawTextObject(EngineState& e, const SceneObject& o);
// Deletes the scene fonts' glyph lists (they are rebuilt at the next set-up).
void ReleaseSceneFonts(EngineState& e);
// Deletes the overlay's rounded-corner textures.
void ReleaseOverlayTextures(EngineState& e);
// Frees every window font and its glyph blocks (final release only).
void ReleaseWindowFonts(EngineState& e);

}  // namespace vk::engine
