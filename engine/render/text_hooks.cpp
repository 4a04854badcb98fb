// Scene fonts, text objects and overlay text are not built yet: no scene font can be defined (the
// scene language answers FONT and TEXT with "no font selected"), so there are no glyph lists to
// build, draw or delete, and no overlay has window fonts or corner textures. Each hook is the
// place where they will be drawn and released.
#include "scene_text.h"

namespace vk::engine {

void BuildSceneFonts(EngineState&, DeviceContext) {}
void RebuildChangedFonts(EngineState&) {}
void DrawTextObject(EngineState&, const SceneObject&) {}
void ReleaseSceneFonts(EngineState&) {}
void ReleaseOverlayTextures(EngineState&) {}
void ReleaseWindowFonts(EngineState&) {}

}  // namespace vk::engine
