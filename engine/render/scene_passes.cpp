/*
 * Draws the scene through OpenGL display lists in a fixed order: background, ground shadows,
 * opaque objects, translucent objects. SetupGlState prepares a context and marks the lists as
 * pending; DrawScenePasses then compiles what is pending through CompileSceneList and replays the
 * lists for a view. Model instances have three lists of their own, which DrawInstance fills on
 * first use and which go when the instance is hidden. Objects reach GL through DrawSceneObject,
 * which sends just the state that differs from the cache in the render state. That works as long
 * as cache and GL agree, so ResetGlState sets both together. ReleaseGlResources gives everything
 * back.
 */
#include "scene_passes.h"

#include <cmath>

#include "scene_text.h"
#include "views.h"

namespace vk::engine {

namespace {

// Object flag bits as the renderer reads them.
enum : uint32_t {
  kCull = 0x0001,
  // Contains the kCull bit, so a culled object is filled as well; polygons become outlines when
  // both bits are clear.
  kFilledBits = 0x0003,
  // The indices are drawn as a line strip instead of triangles, and no flat normal is sent.
  kLine = 0x0004,
  kStipple = 0x0008,
  kLit = 0x0010,
  // Takes effect together with kLit: light 1, the sky's ambient light, replaces light 0, the sun.
  kAmbientOnly = 0x0020,
  kDepth = 0x0040,
  kFogged = 0x0080,
  kCastsShadow = 0x0100,
  kTextured = 0x0200,
  kBackground = 0x0400,
  kSmooth = 0x0800,
  kTranslucent = 0x1000,
  kHidden = 0x4000,
  kText = 0x8000,
  kInstanceObject = 0x10000,
  // Text, stipple, line and the two fill bits stay; lighting, depth, fog and texture go.
  kShadowKeeps = 0x800F,  // what a shadow keeps of an object's flags
  // Text and line bits choose the draw call and change no GL state, so they are left out of the
  // comparison with the cache.
  kNotCached = 0x8004,
};

const float kBlack[4] = {0, 0, 0, 1};

// The top bit chooses the model palette and the rest is the index: 0x80000002 is the third entry
// there. An index past the end gives null, which callers take as no change of colour.
const MaterialEntry* Material(const WorldState& w, uint32_t colour) {
  uint32_t index = colour & 0x7FFFFFFFu;
  if (colour & 0x80000000u) return index < w.modelPalette.size() ? &w.modelPalette[index].material : nullptr;
  return index < w.palette.size() ? &w.palette[index] : nullptr;
}

void Enable(GlApi& gl, uint32_t capability, bool on) {
  if (on)
    gl.Enable(capability);
  else
    gl.Disable(capability);
}

// Sends the flags' state that differs from the cache: culling and polygon mode always, the rest
// except for shadows (and the depth test except in the background); the cache keeps what is in
// force.
void ApplyFlags(RenderState& r, uint32_t flags, DrawPass pass) {
  GlApi& gl = *r.gl;
  DrawCaches& c = r.cache;
  const uint32_t old = c.flags;
  // With the caches off every bit counts as changed, so all the state of the pass is sent.
  const uint32_t changed = r.useCaches ? flags ^ old : 0xFFFFFFFFu;
  // Collects the bits whose state this pass sends; the cache takes over just these at the end.
  uint32_t kept = kCull | kFilledBits;
  if (changed & kCull) Enable(gl, gl::kCullFace, (flags & kCull) != 0);
  // Bit patterns 1, 2 and 3 all mean filled, so what is compared is whether both bits are clear,
  // not the bits themselves.
  if (!r.useCaches || ((flags & kFilledBits) == 0) != ((old & kFilledBits) == 0))
    gl.PolygonMode(gl::kFrontAndBack, (flags & kFilledBits) != 0 ? gl::kFill : gl::kLine);
  if (pass != DrawPass::kShadow) {
    if (changed & kLit) Enable(gl, gl::kLighting, (flags & kLit) != 0);
    // The lights in force are remembered apart from the flags. An unlit object can change
    // kAmbientOnly in the cached flags without any light being switched, and the next lit object
    // must still notice.
    if ((flags & kLit) && (!r.useCaches || (flags & kAmbientOnly) != c.light)) {
      bool ambient = (flags & kAmbientOnly) != 0;
      Enable(gl, gl::kLight0, !ambient);
      Enable(gl, gl::kLight1, ambient);
      c.light = flags & kAmbientOnly;
    }
    if (changed & kFogged) Enable(gl, gl::kFog, (flags & kFogged) != 0);
    if (changed & kTextured) Enable(gl, gl::kTexture2D, (flags & kTextured) != 0);
    if (changed & kStipple) Enable(gl, gl::kLineStipple, (flags & kStipple) != 0);
    if (changed & kSmooth) gl.ShadeModel((flags & kSmooth) != 0 ? gl::kSmooth : gl::kFlat);
    kept |= kLit | kAmbientOnly | kFogged | kTextured | kStipple | kSmooth;
    // The depth test stays off in the background, as ResetGlState left it, so background objects
    // neither test nor write depth.
    if (pass != DrawPass::kBackground) {
      if (changed & kDepth) Enable(gl, gl::kDepthTest, (flags & kDepth) != 0);
      kept |= kDepth;
    }
  }
  // Bits that change no GL state follow the object; those not sent here stay as they were.
  constexpr uint32_t kStateBits =
      kCull | kFilledBits | kLit | kAmbientOnly | kFogged | kTextured | kStipple | kSmooth | kDepth;
  // State bits not sent keep their old value. If a background object asks for depth while the test
  // is off, the cached bit stays clear, and the first normal object that needs it turns the test
  // on.
  c.flags = (flags & (kept | ~kStateBits)) | (old & kStateBits & ~kept);
}

// The cache is keyed by colour alone. The translucency sent as alpha is not part of the key, so
// the translucent passes forget the cached material before each object. A colour with no palette
// entry leaves the previous material in force.
void SetMaterial(EngineState& e, const SceneObject& o, DrawPass pass) {
  RenderState& r = Renderer(e);
  GlApi& gl = *r.gl;
  DrawCaches& c = r.cache;
  if (r.useCaches && o.colour == c.material) return;
  const MaterialEntry* m = Material(e.world, o.colour);
  if (m == nullptr) return;
  if (pass == DrawPass::kTranslucent)
    gl.Color4ub(m->red, m->green, m->blue, o.translucency);
  else
    gl.Color3ub(m->red, m->green, m->blue);
  // A negative specular value scales the colour, so it is sent again with every new colour.
  if (!r.useCaches || m->specular != c.specular || m->specular < 0) {
    float s[4] = {m->specular, m->specular, m->specular, 1};
    // With red 200 and a specular value of -0.5 the red highlight is 200 * 0.5 / 255, about 0.39.
    if (m->specular < 0) {
      float k = -m->specular / 255.0f;
      s[0] = m->red * k, s[1] = m->green * k, s[2] = m->blue * k;
    }
    gl.Materialfv(gl::kFrontAndBack, gl::kSpecular, s);
    c.specular = m->specular;
  }
  if (!r.useCaches || m->shininess != c.shininess) {
    gl.Materialf(gl::kFrontAndBack, gl::kShininess, m->shininess);
    c.shininess = m->shininess;
  }
  c.material = o.colour;
}

// A face with a groupFaceCount stands for that many faces drawn in one call: at face 10 with a
// count of 4, groupIndexCount indices are drawn and the walk goes on at face 14. A count of 0
// draws the face alone.
void DrawFaceGroups(EngineState& e, const SceneObject& o) {
  RenderState& r = Renderer(e);
  GlApi& gl = *r.gl;
  const SceneStore& s = e.world.store;
  const bool line = (o.flags & kLine) != 0;
  const uint32_t end = o.firstFace + o.faceCount;
  for (uint32_t f = o.firstFace; f < end && f < s.faces.size();) {
    const SceneFace& group = s.faces[f];
    const uint32_t span = group.groupFaceCount != 0 ? group.groupFaceCount : 1;
    const uint32_t count = group.groupFaceCount != 0 ? group.groupIndexCount : group.indexCount;
    // A flat group has one normal for all its corners. The normal array must be off for that, or
    // its entries would replace the one sent here.
    if (group.smooth == 0) {
      if (r.cache.normalArray || !r.useCaches) {
        gl.DisableClientState(gl::kNormalArray);
        r.cache.normalArray = false;
      }
      if (!line) gl.Normal3f(group.normal.x, group.normal.y, group.normal.z);
    } else if (!r.cache.normalArray || !r.useCaches) {
      gl.EnableClientState(gl::kNormalArray);
      r.cache.normalArray = true;
    }
    // An empty group, or one whose indices would run past the end of the array, is passed over and
    // the walk goes on.
    if (count != 0 && size_t{group.firstIndex} + count <= s.indices.size())
      gl.DrawElements(line ? gl::kLineStrip : gl::kTriangles, static_cast<int32_t>(count), gl::kUnsignedInt,
                      &s.indices[group.firstIndex]);
    f += span;
  }
}

// The shadow colour and no lighting, fog or texture: shadows are flat dark patches.
void BeginShadows(EngineState& e) {
  RenderState& r = Renderer(e);
  GlApi& gl = *r.gl;
  const LightState& l = e.world.light;
  // The shadow colour set below is no palette entry known to the cache, so the next SetMaterial
  // has to send its colour again.
  r.cache.material = DrawCaches::kNoMaterial;
  const uint32_t off[][2] = {{kLit, gl::kLighting}, {kFogged, gl::kFog}, {kTextured, gl::kTexture2D}};
  for (const auto& bit : off)
    if ((r.cache.flags & bit[0]) || !r.useCaches) {
      gl.Disable(bit[1]);
      r.cache.flags &= ~bit[0];
    }
  // The colour darkens with the daylight: a red of 100 at daylight 0.5 is sent as 50.
  const MaterialEntry* m = Material(e.world, l.shadowColour);
  if (m != nullptr)
    gl.Color3ub(static_cast<uint8_t>(m->red * l.daylight), static_cast<uint8_t>(m->green * l.daylight),
                static_cast<uint8_t>(m->blue * l.daylight));
}

// The ground is z = 0. A box from 0 to 2 casts a shadow; a slab whose top is at 0 does not, nor
// does an object reaching down to -1.
bool ShadowFallsOnGround(const SceneObject& o) { return o.lowest.z > -0.25f && o.highest.z > 0.0001f; }

// Draws one of an instance's lists: called when compiled, else drawn (and recorded unless the
// instance is animated, so a moving figure is never frozen into a list).
void DrawInstance(EngineState& e, uint32_t index, uint32_t which) {
  RenderState& r = Renderer(e);
  GlApi& gl = *r.gl;
  ModelInstance& m = e.world.instances[index];
  const uint16_t bit = which == kInstanceOpaque   ? kCompiledOpaque
                       : which == kInstanceShadow ? kCompiledShadow
                                                  : kCompiledTranslucent;
  auto lists = r.instanceLists.find(index);
  const uint32_t list = lists != r.instanceLists.end() ? lists->second + which : 0;
  // A set bit replays the list without a look at animating, so changed geometry shows only after
  // the instance's compiled bits are cleared.
  if (list != 0 && (m.compiled & bit)) {
    gl.CallList(list);
    return;
  }
  // Without a list, as when GenLists gave 0, the instance is drawn directly every time.
  const bool record = list != 0 && m.animating == 0;
  const bool compileOnly = !e.compileAndExecute;
  if (record) gl.NewList(list, compileOnly ? gl::kCompile : gl::kCompileAndExecute);
  // Recorded at the head of the list, so that a replay does not depend on the state left by
  // whatever was drawn before it.
  ResetGlState(e);
  if (which == kInstanceShadow) BeginShadows(e);
  const std::vector<SceneObject>& objects = e.world.store.objects;
  for (uint32_t k = m.firstObject; k < m.firstObject + m.objectCount && k < objects.size(); ++k) {
    const SceneObject& o = objects[k];
    if (which == kInstanceShadow) {
      if (o.flags & kCastsShadow) DrawSceneObject(e, o, 0xFFFFFFFFu, DrawPass::kShadow);
    } else if (which == kInstanceOpaque) {
      if (!(o.flags & kTranslucent)) DrawSceneObject(e, o, 0xFFFFFFFFu, DrawPass::kNormal);
    } else if (o.flags & kTranslucent) {
      r.cache.material = DrawCaches::kNoMaterial;
      DrawSceneObject(e, o, 0xFFFFFFFFu, DrawPass::kTranslucent);
    }
  }
  if (record) {
    gl.EndList();
    // A list that was only compiled has put nothing on the screen yet, so it is called once here.
    if (compileOnly) gl.CallList(list);
    m.compiled |= bit;
  }
}

bool Shown(const ModelInstance& m) { return m.state == kInstanceShown && m.objectCount != 0; }

void FreeInstanceLists(RenderState& r, std::vector<ModelInstance>& instances) {
  for (auto& [index, first] : r.instanceLists) {
    r.gl->DeleteLists(first, 3);
    if (index < instances.size()) instances[index].compiled = 0;
  }
  r.instanceLists.clear();
}

}  // namespace

// Projects from a light at point L onto the plane z = 0, in column order. With L = (10, 0, 10) the
// point (0, 0, 5) gives x = -50 and w = 10 - 5 = 5, so its shadow falls at x = -10.
void ShadowMatrix(Vec3 L, float* m) {
  for (int i = 0; i < 16; ++i) m[i] = 0;
  m[0] = L.z;
  m[5] = L.z;
  m[8] = -L.x;
  m[9] = -L.y;
  m[11] = -1;
  m[15] = L.z;
}

// Writes just the four depth entries and leaves the x and y scales alone, so the range can change
// between passes. Distance n maps to -1 and f to 1: for n = 1, f = 3 in perspective, p[10] = -2
// and p[14] = -3.
void SetDepthTerms(float* p, bool orthographic, float n, float f) {
  if (orthographic) {
    p[10] = 2 / (n - f);
    p[14] = (f + n) / (n - f);
    p[11] = 0;
    p[15] = 1;
  } else {
    p[10] = (f + n) / (n - f);
    p[14] = 2 * f * n / (n - f);
    p[11] = -1;
    p[15] = 0;
  }
}

// The field of view, or the orthographic size as half an extent, applies to the longer side. At
// 800 by 400 and 90 degrees x is 1 and y is 2; with an orthographic size of 5 they are 0.2 and
// 0.4. A zero width or height counts as 1 to avoid dividing by zero.
void ProjectionScales(const ViewRecord& v, float n, int32_t width, int32_t height, float* x, float* y) {
  const float W = static_cast<float>(width), H = static_cast<float>(height > 0 ? height : 1);
  const float Wd = W > 0 ? W : 1;
  if (v.orthographic) {
    const float s = v.orthographicSize;
    if (W >= H) {
      *x = 1 / s;
      *y = W / (H * s);
    } else {
      *x = H / (Wd * s);
      *y = 1 / s;
    }
    return;
  }
  float d, c;
  if (W >= H) {
    d = Tanf(v.fieldOfView / 2.0) * n;
    c = H * d / Wd;
  } else {
    c = Tanf(v.fieldOfView / 2.0) * n;
    d = Wd * c / H;
  }
  *x = n / d;
  *y = n / c;
}

void ResetGlState(EngineState& e) {
  RenderState& r = Renderer(e);
  GlApi& gl = *r.gl;
  // Client state is not stored in a display list. The call acts at once, while the list is
  // compiled, which is when the arrays are read.
  gl.DisableClientState(gl::kNormalArray);
  gl.PolygonMode(gl::kFrontAndBack, gl::kFill);
  gl.Enable(gl::kCullFace);
  gl.Enable(gl::kLighting);
  gl.Disable(gl::kFog);
  gl.Disable(gl::kTexture2D);
  gl.Disable(gl::kLineStipple);
  gl.Disable(gl::kDepthTest);
  gl.Disable(gl::kLight0);
  gl.Enable(gl::kLight1);
  gl.ShadeModel(gl::kFlat);
  // The fresh cache stands for the state set above; change one and the other has to follow, or
  // needed calls will be left out.
  r.cache = DrawCaches{};
}

void DrawSceneObject(EngineState& e, const SceneObject& o, uint32_t windowBit, DrawPass pass) {
  RenderState& r = Renderer(e);
  GlApi& gl = *r.gl;
  if (o.flags & kHidden) return;
  // Gathered before the window test, so bits of windows not being drawn count too. A visibility of
  // 0 means every window.
  r.seenMask |= o.visibility;
  if (o.visibility != 0 && (o.visibility & windowBit) == 0) return;
  uint32_t flags = o.flags;
  if (pass != DrawPass::kShadow)
    SetMaterial(e, o, pass);
  else
    flags &= kShadowKeeps;
  if (flags & kTextured) {
    const std::vector<TextureSlot>& textures = e.world.textures;
    const uint32_t name = o.texture < textures.size() ? textures[o.texture].glName : 0;
    // A texture that was not loaded has name 0, and the object is drawn untextured.
    if (name == 0) {
      flags &= ~kTextured;
    } else if (!r.useCaches || name != r.cache.texture) {
      gl.BindTexture(gl::kTexture2D, name);
      r.cache.texture = name;
    }
  }
  // The upper half is the repeat factor and the lower half the pattern: 0x000200FF repeats 0x00FF
  // with factor 2.
  if ((flags & kStipple) && (!r.useCaches || o.stipple != r.cache.stipple)) {
    gl.LineStipple(static_cast<int32_t>(o.stipple >> 16), static_cast<uint16_t>(o.stipple & 0xFFFF));
    r.cache.stipple = o.stipple;
  }
  if (!r.useCaches || (flags & ~kNotCached) != r.cache.flags) ApplyFlags(r, flags & ~kNotCached, pass);
  if (flags & kText) {
    DrawTextObject(e, o);
    return;
  }
  DrawFaceGroups(e, o);
}

// Background and shadow lists are compiled on each call because they hold the light; the other two
// just when objects changed. The lists contain what windowBit lets through, and a replay does not
// test it again.
void CompileSceneList(EngineState& e, uint32_t windowBit) {
  RenderState& r = Renderer(e);
  GlApi& gl = *r.gl;
  WorldState& w = e.world;
  SceneStore& s = w.store;
  const LightState& l = w.light;
  const uint32_t base = r.listBase;
  const bool objects = (s.pending & kPendingObjectLists) != 0;

  RebuildChangedFonts(e);
  if (objects) r.seenMask = 0;  // every drawn object is walked again below

  gl.NewList(base + kBackgroundList, gl::kCompile);
  // The translucent list can leave blending on and depth writes off. With depth writes off the
  // Clear below would not clear the depth buffer.
  gl.Disable(gl::kBlend);
  gl.DepthMask(true);
  const float ambient[4] = {l.ambient, l.ambient, l.ambient, 1};
  const float diffuse[4] = {l.diffuse, l.diffuse, l.diffuse, 1};
  const float specular[4] = {l.specular, l.specular, l.specular, 1};
  const float sky[4] = {l.sky, l.sky, l.sky, 1};
  const float position[4] = {l.position.x, l.position.y, l.position.z, 1};
  gl.Lightfv(gl::kLight0, gl::kAmbient, ambient);
  gl.Lightfv(gl::kLight0, gl::kDiffuse, diffuse);
  gl.Lightfv(gl::kLight0, gl::kSpecular, specular);
  gl.Lightfv(gl::kLight1, gl::kAmbient, sky);
  // GL transforms the position by the modelview matrix in force when the list is called, so the
  // view has to be loaded by then for the light to stay fixed in the scene.
  gl.Lightfv(gl::kLight0, gl::kPosition, position);
  const MaterialEntry* background = Material(w, l.backgroundColour);
  if (background != nullptr)
    gl.ClearColor(background->red * l.sky / 255.0f, background->green * l.sky / 255.0f,
                  background->blue * l.sky / 255.0f, 1);
  gl.Clear(gl::kColorBufferBit | gl::kDepthBufferBit);
  ResetGlState(e);
  r.anyShadows = r.anyTranslucent = false;
  for (const SceneObject& o : s.objects) {
    // Instance objects count here too, because their shadows and translucent parts rely on the
    // matrix and the blending set up by the scene's lists.
    r.anyShadows = r.anyShadows || (o.flags & kCastsShadow) != 0;
    r.anyTranslucent = r.anyTranslucent || (o.flags & kTranslucent) != 0;
    if (o.flags & kBackground) DrawSceneObject(e, o, windowBit, DrawPass::kBackground);
  }
  gl.EndList();

  gl.NewList(base + kShadowList, gl::kCompile);
  // There is no reset here: this list continues from the state the background list ends in and has
  // to be called right after it.
  BeginShadows(e);
  // The matching PopMatrix is in DrawScenePasses, so that the shadow matrix also holds for the
  // instances. The push is recorded even without shadows, to keep the two in balance.
  gl.PushMatrix();
  if (l.daylight != 0 && r.anyShadows) {
    float m[16];
    ShadowMatrix(l.position, m);
    gl.MultMatrix(m);
    for (const SceneObject& o : s.objects)
      if ((o.flags & kCastsShadow) && !(o.flags & kInstanceObject) && ShadowFallsOnGround(o))
        DrawSceneObject(e, o, windowBit, DrawPass::kShadow);
  }
  gl.EndList();

  if (objects) {
    gl.NewList(base + kOpaqueList, gl::kCompile);
    ResetGlState(e);
    for (const SceneObject& o : s.objects)
      if (!(o.flags & (kBackground | kTranslucent | kInstanceObject)))
        DrawSceneObject(e, o, windowBit, DrawPass::kNormal);
    gl.EndList();

    gl.NewList(base + kTranslucentList, gl::kCompile);
    // Without translucent objects an empty list is still compiled, which replaces the old
    // contents.
    if (r.anyTranslucent) {
      gl.Enable(gl::kBlend);
      // Set every time: an overlay may have left another function in force.
      gl.BlendFunc(gl::kOneMinusSrcAlpha, gl::kSrcAlpha);
      // Translucent faces leave no depth behind, so they do not hide each other.
      gl.DepthMask(false);
      ResetGlState(e);
      for (const SceneObject& o : s.objects)
        if ((o.flags & kTranslucent) && !(o.flags & kInstanceObject)) {
          r.cache.material = DrawCaches::kNoMaterial;
          DrawSceneObject(e, o, windowBit, DrawPass::kTranslucent);
        }
    }
    gl.EndList();
  }
  s.pending = 0;
}

void DrawScenePasses(EngineState& e, const ViewRecord& view, uint32_t windowBit) {
  RenderState& r = Renderer(e);
  GlApi& gl = *r.gl;
  WorldState& w = e.world;
  SceneStore& s = w.store;
  const LightState& l = w.light;

  ViewMatrix(view, r.modelview);
  gl.MatrixMode(gl::kModelview);
  gl.LoadMatrix(r.modelview);
  // Set before anything is compiled, since recording DrawElements reads the vertices from these
  // arrays on the spot; the vectors may have moved since the last frame.
  gl.VertexPointer(3, gl::kFloat, 0, s.vertices.data());
  gl.NormalPointer(gl::kFloat, 0, s.normals.data());
  gl.TexCoordPointer(2, gl::kFloat, 0, s.texCoords.data());

  // Shown instances with geometry get their three lists (again, after they were hidden).
  for (uint32_t i = 1; i < w.instances.size(); ++i)
    if (Shown(w.instances[i]) && r.instanceLists.count(i) == 0) {
      uint32_t first = gl.GenLists(3);
      if (first != 0) r.instanceLists[i] = first;
      w.instances[i].compiled = 0;
    }
  w.newModelInstances = false;

  if (s.pending & (kPendingBackgroundLists | kPendingObjectLists)) CompileSceneList(e, windowBit);

  // The background and the shadows use a depth range of their own; the objects get the current
  // near and far distances further down.
  SetDepthTerms(r.projection, view.orthographic != 0, l.backgroundNear, l.backgroundFar);
  gl.MatrixMode(gl::kProjection);
  gl.LoadMatrix(r.projection);
  gl.MatrixMode(gl::kModelview);
  gl.CallList(r.listBase + kBackgroundList);

  // No shadows without daylight, or when the eye is at or below the ground.
  if (l.daylight != 0 && view.eye.z > 0) {
    gl.CallList(r.listBase + kShadowList);
    for (uint32_t i = 1; i < w.instances.size(); ++i)
      if (Shown(w.instances[i])) DrawInstance(e, i, kInstanceShadow);
    // Undoes the push recorded in the shadow list and so drops the shadow matrix; it belongs under
    // the same condition as the call of that list.
    gl.PopMatrix();
  }

  SetDepthTerms(r.projection, view.orthographic != 0, l.nearCurrent, l.farCurrent);
  gl.MatrixMode(gl::kProjection);
  gl.LoadMatrix(r.projection);
  gl.MatrixMode(gl::kModelview);
  gl.CallList(r.listBase + kOpaqueList);
  for (uint32_t i = 1; i < w.instances.size(); ++i) {
    if (Shown(w.instances[i])) {
      DrawInstance(e, i, kInstanceOpaque);
    } else if (auto lists = r.instanceLists.find(i); lists != r.instanceLists.end()) {
      // A hidden instance gives its lists back; when shown again it gets new, empty ones at the
      // start of a frame.
      gl.DeleteLists(lists->second, 3);
      r.instanceLists.erase(lists);
      w.instances[i].compiled = 0;
    }
  }
  // Lists of instances that no longer exist at all.
  for (auto it = r.instanceLists.begin(); it != r.instanceLists.end();) {
    if (it->first >= w.instances.size()) {
      gl.DeleteLists(it->second, 3);
      it = r.instanceLists.erase(it);
    } else {
      ++it;
    }
  }

  // Comes last so that it blends over the finished opaque picture. The instances after it draw
  // with the blending and depth mask this list switched on.
  gl.CallList(r.listBase + kTranslucentList);
  for (uint32_t i = 1; i < w.instances.size(); ++i)
    if (Shown(w.instances[i])) DrawInstance(e, i, kInstanceTranslucent);
}

// Needs a current GL context. The new lists are empty, so both kinds are marked pending and the
// first frame compiles them.
void SetupGlState(EngineState& e, DeviceContext dc) {
  RenderState& r = Renderer(e);
  GlApi& gl = *r.gl;
  WorldState& w = e.world;
  const LightState& l = w.light;
  r.listBase = gl.GenLists(4);
  w.store.pending |= kPendingBackgroundLists | kPendingObjectLists;
  gl.FrontFace(gl::kCcw);
  gl.CullFace(gl::kBack);
  gl.DepthFunc(gl::kLess);
  gl.LightModeli(gl::kLightModelTwoSide, 0);
  gl.LightModeli(gl::kLightModelLocalViewer, 1);
  // With no general ambient light and light 1 without diffuse or specular parts, unlit sides get
  // their brightness from the ambient terms of the two lights.
  gl.LightModelfv(gl::kLightModelAmbient, kBlack);
  gl.Lightfv(gl::kLight1, gl::kDiffuse, kBlack);
  gl.Lightfv(gl::kLight1, gl::kSpecular, kBlack);
  // Lets the colour calls in SetMaterial set the ambient and diffuse material. The choice of terms
  // comes before the enabling, so the current colour does not overwrite others.
  gl.ColorMaterial(gl::kFrontAndBack, gl::kAmbientAndDiffuse);
  gl.Enable(gl::kColorMaterial);
  const MaterialEntry* fog = Material(w, l.fogColour);
  if (fog != nullptr) {
    const float colour[4] = {fog->red / 255.0f, fog->green / 255.0f, fog->blue / 255.0f, 1};
    gl.Fogfv(gl::kFogColor, colour);
  }
  // Kinds beyond the three are drawn as linear fog.
  gl.Fogi(gl::kFogMode, l.fogKind == 1 ? gl::kExp : l.fogKind == 2 ? gl::kExp2 : gl::kLinear);
  gl.Fogf(gl::kFogStart, l.fogStart);
  gl.Fogf(gl::kFogEnd, l.fogEnd);
  gl.Fogf(gl::kFogDensity, l.fogDensity);
  // Transparency 0 is opaque and 255 invisible.
  gl.BlendFunc(gl::kOneMinusSrcAlpha, gl::kSrcAlpha);
  gl.EnableClientState(gl::kVertexArray);
  gl.EnableClientState(gl::kTextureCoordArray);
  for (uint32_t hint : {gl::kPerspectiveCorrectionHint, gl::kPointSmoothHint, gl::kLineSmoothHint,
                        gl::kPolygonSmoothHint, gl::kFogHint})
    gl.Hint(hint, gl::kFastest);

  static const uint32_t kFormats[9] = {
      0, gl::kRed, gl::kGreen, gl::kBlue, gl::kAlpha, gl::kLuminance, gl::kLuminanceAlpha, gl::kRgb, gl::kRgba};
  static const int32_t kComponents[9] = {0, 1, 1, 1, 1, 1, 2, 3, 4};
  for (TextureSlot& t : w.textures) {
    t.glName = 0;
    // The pixels follow a 32-byte header with width and height as two bytes each, low byte first:
    // 0x00, 0x01 is 256. A skipped slot keeps name 0.
    if (t.kind == 0 || t.kind > 8 || t.image.size() < 32) continue;
    const int32_t width = t.image[8] | (t.image[9] << 8), height = t.image[10] | (t.image[11] << 8);
    gl.GenTextures(1, &t.glName);
    gl.BindTexture(gl::kTexture2D, t.glName);
    // Rows are packed without padding. An RGB row 5 pixels wide has 15 bytes, where GL's default
    // alignment of 4 would step 16.
    gl.PixelStorei(gl::kUnpackAlignment, 1);
    gl.TexImage2D(gl::kTexture2D, 0, kComponents[t.kind], width, height, 0, kFormats[t.kind], gl::kUnsignedByte,
                  t.image.data() + 32);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureWrapS, gl::kRepeat);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureWrapT, gl::kRepeat);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureMinFilter, gl::kLinearFilter);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureMagFilter, gl::kLinearFilter);
    gl.TexEnvi(gl::kTextureEnv, gl::kTextureEnvMode, gl::kModulate);
  }
  gl.BindTexture(gl::kTexture2D, 0);
  BuildSceneFonts(e, dc);
}

// Without final the context and the windows stay, and SetupGlState can build everything again.
// Names and compiled bits are cleared along with the GL objects, so no stale number is used.
void ReleaseGlResources(EngineState& e, bool final) {
  RenderState& r = Renderer(e);
  GlApi& gl = *r.gl;
  WorldState& w = e.world;
  if (r.listBase != 0) gl.DeleteLists(r.listBase, 4);
  r.listBase = 0;
  ReleaseOverlayTextures(e);
  FreeInstanceLists(r, w.instances);
  w.newModelInstances = true;
  for (TextureSlot& t : w.textures)
    if (t.glName != 0) {
      gl.DeleteTextures(1, &t.glName);
      t.glName = 0;
    }
  ReleaseSceneFonts(e);
  if (!final) return;
  for (auto& record : r.windows)
    if (record->overlayStarted != 0) {
      // Overlays are told of the end while the context still exists. overlayWindow names the
      // window during its callback, and clearing overlayStarted keeps a second call from repeating
      // it.
      r.overlayWindow = record.get();
      if (record->overlay != nullptr) record->overlay(record->window, record->dc, nullptr, 2, record->overlayParameter);
      record->overlayStarted = 0;
      r.overlayWindow = nullptr;
    }
  ReleaseWindowFonts(e);
  // The context goes last, because the releases above need it.
  if (r.platform->HasContext()) r.platform->DeleteContext();
  r.current = nullptr;
}

}  // namespace vk::engine
