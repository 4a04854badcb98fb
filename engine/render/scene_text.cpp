// Scene fonts and text objects in the drawing passes: outline glyph lists per scene font for the
// characters the scene's text uses, and text objects drawn through them.
#include "scene_text.h"

#include <cstring>

#include "scene_store.h"

namespace vk::engine {

namespace {

// A font whose build fails keeps its rebuild mark but has no lists left, so DrawTextObject skips
// its text until a later build succeeds.
void BuildFontLists(EngineState& e, DeviceContext dc) {
  RenderState& r = Renderer(e);
  GlApi& gl = *r.gl;
  WorldState& w = e.world;
  for (SceneFont& f : w.fonts) {
    if (f.rebuild == 0 || f.defined == 0) continue;
    if (f.listBase != 0) gl.DeleteLists(f.listBase, f.listCount);
    f.listBase = 0;
    f.listCount = 0;
    // A lowest of 0 means that no character range is set, so the font ends up with no lists and no
    // longer waits for a build.
    if (f.lowest == 0) {
      f.rebuild = 0;
      continue;
    }
    // Both ends of the range count: characters 65 to 90 need 90 - 65 + 1 = 26 lists, one for each
    // code between them, used or not.
    const uint32_t count = uint32_t{f.highest} - f.lowest + 1;
    const uint32_t base = gl.GenLists(static_cast<int32_t>(count));
    if (base == 0) continue;  // stays marked: tried again at the next set-up
    if (!r.platform->OutlineGlyphs(dc, f.description, f.lowest, count, base, f.deviation, f.extrusion, f.outline != 0,
                                   f.advances + f.lowest)) {
      gl.DeleteLists(base, static_cast<int32_t>(count));
      continue;
    }
    f.listBase = base;
    f.listCount = static_cast<uint16_t>(count);
    f.rebuild = 0;
  }
  // Follows the font loop because that loop refills the glyph advances.
  for (SceneObject& o : w.store.objects)
    if ((o.flags & kObjectText) && o.alignment != 0) o.alignmentOffset = TextAlignmentOffset(w, o);
  w.fontsChanged = false;
}

}  // namespace

void BuildSceneFonts(EngineState& e, DeviceContext dc) {
  WorldState& w = e.world;
  // The character ranges from the text the scene holds now.
  for (SceneFont& f : w.fonts) f.lowest = f.highest = 0;
  for (const SceneObject& o : w.store.objects) {
    if (!(o.flags & kObjectText) || o.font >= w.fonts.size()) continue;
    SceneFont& f = w.fonts[o.font];
    for (uint32_t k = 0; k < o.textLength; ++k) {
      const uint8_t c = w.textData[o.textOffset + kTextMatrixBytes + k];
      if (f.lowest == 0 || c < f.lowest) f.lowest = c;
      if (c > f.highest) f.highest = c;
    }
  }
  // A font that has lists but no text now is marked too, so that BuildFontLists deletes its old
  // lists.
  for (SceneFont& f : w.fonts)
    if (f.lowest != 0 || f.listBase != 0) f.rebuild = 1;
  BuildFontLists(e, dc);
}

// Does not scan the text again: it works with the character ranges and rebuild marks as they
// stand.
void RebuildChangedFonts(EngineState& e) {
  RenderState& r = Renderer(e);
  if (!e.world.fontsChanged) return;
  BuildFontLists(e, r.current != nullptr ? r.current->dc : nullptr);
}

void DrawTextObject(EngineState& e, const SceneObject& o) {
  RenderState& r = Renderer(e);
  GlApi& gl = *r.gl;
  const WorldState& w = e.world;
  if (o.font >= w.fonts.size()) return;
  const SceneFont& f = w.fonts[o.font];
  // Widening to size_t keeps the sum from wrapping in 32 bits and passing the bounds test.
  if (f.listBase == 0 || size_t{o.textOffset} + kTextMatrixBytes + o.textLength > w.textData.size()) return;
  float matrix[16];
  std::memcpy(matrix, &w.textData[o.textOffset], kTextMatrixBytes);
  const uint8_t* text = &w.textData[o.textOffset + kTextMatrixBytes];
  gl.PushMatrix();
  gl.MultMatrix(matrix);
  // Applied after the text's matrix, so the shift runs along the text's own x axis.
  if (o.alignment != 0) gl.Translate(o.alignmentOffset, 0, 0);
  // A matrix that scales would also change the length of the normals and so the lighting.
  gl.Enable(gl::kNormalize);
  // List of character c: the font's first list for its lowest character, plus c - lowest.
  const uint32_t base = f.listBase - f.lowest;
  if (e.setup.glListBase != 0) {
    gl.ListBase(base);
    gl.CallLists(static_cast<int32_t>(o.textLength), gl::kUnsignedByte, text);
    // The list base is context state and would shift later CallLists calls.
    gl.ListBase(0);
  } else {
    for (uint32_t k = 0; k < o.textLength; ++k) gl.CallList(base + text[k]);
  }
  gl.Disable(gl::kNormalize);
  gl.FrontFace(gl::kCcw);
  gl.PopMatrix();
}

// Sets no rebuild marks; BuildSceneFonts makes them again from the text. Zeroing the base stops
// drawing with, or deleting again, list numbers that are gone.
void ReleaseSceneFonts(EngineState& e) {
  RenderState& r = Renderer(e);
  for (SceneFont& f : e.world.fonts) {
    if (f.listBase != 0) r.gl->DeleteLists(f.listBase, f.listCount);
    f.listBase = 0;
    f.listCount = 0;
  }
}

}  // namespace vk::engine
