// A GL that records every call, in order, with the display list it was compiled into (0 when it
// ran at once). It keeps the state the renderer may ask for (capabilities, blend function), plays
// lists back for it when they are called, and counts what ran per frame.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gl_api.h"

namespace vk::engine::testing {

// Each GL call becomes a GlCall appended to one running log, and while a display list is being
// compiled a copy also goes into that list's contents. Calls that touch tracked state then update
// the public fields, but only when they would really run: outside compilation, or in
// compile-and-execute mode. A CallList outside compilation replays the stored state changes, while
// Executed unfolds the same stored lists later for checks on what was drawn. Tests read the public
// fields directly and may preset them to set the scene for a call.
struct GlCall {
  std::string name;
  // Double holds every 32-bit integer and float exactly, so tests can compare with plain equality.
  // Integers are cast at each call because integer to double is a narrowing conversion in a braced
  // list; float to double is not.
  std::vector<double> args;
  // Only the address is kept, not the data, so it may be read later only while the caller's buffer
  // still lives.
  const void* pointer = nullptr;  // index, array or texel pointer of the call
  uint32_t list = 0;              // the list being compiled, 0 when the call ran at once
};

class RecordingGl : public GlApi {
 public:
  // Holds immediate and compiled calls together in the order they were issued; the list field
  // tells them apart.
  std::vector<GlCall> calls;
  std::map<uint32_t, std::vector<GlCall>> lists;  // contents of each compiled list
  std::set<uint32_t> deletedLists;
  std::set<uint32_t> liveTextures;
  std::set<uint32_t> enabled;
  int32_t blendSource = 1, blendDestination = 0;  // GL's own start: one, zero
  int matrixDepth[2] = {0, 0};                    // modelview, projection pushes less pops
  uint32_t matrixMode = gl::kModelview;

  // Tracked state, live textures and the name counters stay, so new names never collide with older
  // ones. Compiled contents are dropped too, and a list called afterwards plays nothing; clear
  // only calls to keep the lists usable.
  void Reset() {
    calls.clear();
    lists.clear();
    deletedLists.clear();
  }

  // The calls that ran at once (lists called are shown as their CallList, not expanded).
  std::vector<GlCall> Immediate() const {
    std::vector<GlCall> out;
    // NewList and EndList are themselves recorded with list 0, so they appear here although the
    // calls between them do not.
    for (const GlCall& c : calls)
      if (c.list == 0) out.push_back(c);
    return out;
  }
  // What ran, with every called list expanded in place (lists within lists too).
  std::vector<GlCall> Executed() const {
    std::vector<GlCall> out;
    // Lists are looked up as they stand now, not as they were when called, so take this before a
    // list is deleted or recompiled.
    for (const GlCall& c : calls)
      if (c.list == 0) Expand(c, &out, 0);
    return out;
  }
  static size_t Count(const std::vector<GlCall>& calls, const std::string& name) {
    size_t n = 0;
    for (const GlCall& c : calls) n += c.name == name ? 1 : 0;
    return n;
  }
  // Names of the calls, for order checks.
  static std::vector<std::string> Names(const std::vector<GlCall>& calls) {
    std::vector<std::string> out;
    out.reserve(calls.size());
    for (const GlCall& c : calls) out.push_back(c.name);
    return out;
  }

  uint32_t GenLists(int32_t range) override {
    uint32_t first = next_;
    // Names are consecutive and not handed out again after deletion: a first request for 256
    // returns 1, the next one 257.
    next_ += static_cast<uint32_t>(range);
    Note("GenLists", {double(range)});
    return first;
  }
  void DeleteLists(uint32_t list, int32_t range) override {
    for (int32_t i = 0; i < range; ++i) {
      // Each name in the range is entered, whether or not it was ever compiled, so deleting two
      // blocks of 256 leaves 512 entries.
      deletedLists.insert(list + i);
      lists.erase(list + i);
    }
    Note("DeleteLists", {double(list), double(range)});
  }
  void NewList(uint32_t list, uint32_t mode) override {
    // Recorded before compiling_ is set; otherwise the NewList call would land in its own list.
    Note("NewList", {double(list), double(mode)});
    compiling_ = list;
    executing_ = mode == gl::kCompileAndExecute;
    // Compiling a name again replaces its contents, and even a list with no calls gets an entry.
    lists[list].clear();
    deletedLists.erase(list);
  }
  void EndList() override {
    // Cleared before the call is recorded, so that EndList does not become the last entry of the
    // list it closes.
    compiling_ = 0;
    Note("EndList", {});
  }
  void CallList(uint32_t list) override {
    Note("CallList", {double(list)});
    // While another list is compiled the call is only stored in it; Play follows it when the outer
    // list is called.
    if (compiling_ == 0) Play(list);
  }
  void CallLists(int32_t count, uint32_t type, const void* names) override {
    // Only recorded: the names are not followed, so lists drawn this way are neither replayed nor
    // expanded by Executed.
    Note("CallLists", {double(count), double(type)}, names);
  }
  void ListBase(uint32_t base) override { Note("ListBase", {double(base)}); }

  void MatrixMode(uint32_t mode) override {
    Note("MatrixMode", {double(mode)});
    if (Live()) matrixMode = mode;
  }
  void LoadMatrix(const float* m) override {
    // The sixteen values are copied, so the caller's matrix may be a temporary.
    std::vector<double> a(m, m + 16);
    Note("LoadMatrix", a);
  }
  void LoadIdentity() override { Note("LoadIdentity", {}); }
  void MultMatrix(const float* m) override {
    std::vector<double> a(m, m + 16);
    Note("MultMatrix", a);
  }
  void PushMatrix() override {
    Note("PushMatrix", {});
    // Projection counts in slot 1 and every other mode in slot 0. Balanced code returns both to 0;
    // an extra pop leaves a negative number.
    if (Live()) ++matrixDepth[matrixMode == gl::kProjection ? 1 : 0];
  }
  void PopMatrix() override {
    Note("PopMatrix", {});
    if (Live()) --matrixDepth[matrixMode == gl::kProjection ? 1 : 0];
  }
  void Translate(float x, float y, float z) override { Note("Translate", {x, y, z}); }
  void Ortho(double l, double r, double b, double t, double n, double f) override { Note("Ortho", {l, r, b, t, n, f}); }
  void Viewport(int32_t x, int32_t y, int32_t w, int32_t h) override {
    Note("Viewport", {double(x), double(y), double(w), double(h)});
  }

  void Enable(uint32_t c) override {
    Note("Enable", {double(c)});
    if (Live()) enabled.insert(c);
  }
  void Disable(uint32_t c) override {
    Note("Disable", {double(c)});
    if (Live()) enabled.erase(c);
  }
  bool IsEnabled(uint32_t c) override {
    Note("IsEnabled", {double(c)});
    // Answers from the tracked set, so a capability that a test inserted by hand counts as
    // enabled.
    return enabled.count(c) != 0;
  }
  void GetIntegerv(uint32_t name, int32_t* values) override {
    Note("GetIntegerv", {double(name)});
    // Only the two blend names have real answers; any other name yields 0, and just the first
    // element is written.
    values[0] = name == gl::kBlendSrc ? blendSource : name == gl::kBlendDst ? blendDestination : 0;
  }
  void DepthMask(bool write) override { Note("DepthMask", {write ? 1.0 : 0.0}); }
  void DepthFunc(uint32_t f) override { Note("DepthFunc", {double(f)}); }
  void FrontFace(uint32_t m) override { Note("FrontFace", {double(m)}); }
  void CullFace(uint32_t m) override { Note("CullFace", {double(m)}); }
  void PolygonMode(uint32_t face, uint32_t mode) override { Note("PolygonMode", {double(face), double(mode)}); }
  void ShadeModel(uint32_t m) override { Note("ShadeModel", {double(m)}); }
  void LineStipple(int32_t factor, uint16_t pattern) override {
    Note("LineStipple", {double(factor), double(pattern)});
  }
  void BlendFunc(uint32_t s, uint32_t d) override {
    Note("BlendFunc", {double(s), double(d)});
    if (Live()) {
      blendSource = static_cast<int32_t>(s);
      blendDestination = static_cast<int32_t>(d);
    }
  }
  void Hint(uint32_t t, uint32_t m) override { Note("Hint", {double(t), double(m)}); }
  void PixelStorei(uint32_t n, int32_t v) override { Note("PixelStorei", {double(n), double(v)}); }
  void ClearColor(float r, float g, float b, float a) override { Note("ClearColor", {r, g, b, a}); }
  void Clear(uint32_t mask) override { Note("Clear", {double(mask)}); }

  void Lightfv(uint32_t light, uint32_t name, const float* v) override {
    // Four floats are read whatever the name is, so v must point to at least four.
    Note("Lightfv", {double(light), double(name), v[0], v[1], v[2], v[3]});
  }
  void LightModelfv(uint32_t name, const float* v) override {
    Note("LightModelfv", {double(name), v[0], v[1], v[2], v[3]});
  }
  void LightModeli(uint32_t name, int32_t v) override { Note("LightModeli", {double(name), double(v)}); }
  void ColorMaterial(uint32_t face, uint32_t mode) override { Note("ColorMaterial", {double(face), double(mode)}); }
  void Materialfv(uint32_t face, uint32_t name, const float* v) override {
    Note("Materialfv", {double(face), double(name), v[0], v[1], v[2], v[3]});
  }
  void Materialf(uint32_t face, uint32_t name, float v) override { Note("Materialf", {double(face), double(name), v}); }
  void Color3ub(uint8_t r, uint8_t g, uint8_t b) override { Note("Color3ub", {double(r), double(g), double(b)}); }
  void Color4ub(uint8_t r, uint8_t g, uint8_t b, uint8_t a) override {
    Note("Color4ub", {double(r), double(g), double(b), double(a)});
  }
  void Fogi(uint32_t n, int32_t v) override { Note("Fogi", {double(n), double(v)}); }
  void Fogf(uint32_t n, float v) override { Note("Fogf", {double(n), v}); }
  void Fogfv(uint32_t n, const float* v) override { Note("Fogfv", {double(n), v[0], v[1], v[2], v[3]}); }

  void GenTextures(int32_t count, uint32_t* names) override {
    for (int32_t i = 0; i < count; ++i) {
      // Numbering starts at 1 because GL keeps texture name 0 for the default texture.
      names[i] = nextTexture_++;
      liveTextures.insert(names[i]);
    }
    Note("GenTextures", {double(count)});
  }
  void DeleteTextures(int32_t count, const uint32_t* names) override {
    for (int32_t i = 0; i < count; ++i) liveTextures.erase(names[i]);
    // The log keeps just the first name; the count test avoids reading from an empty array. Check
    // liveTextures to see whether the others went.
    Note("DeleteTextures", {double(count), count > 0 ? double(names[0]) : 0.0});
  }
  void BindTexture(uint32_t target, uint32_t name) override { Note("BindTexture", {double(target), double(name)}); }
  void TexImage2D(uint32_t target, int32_t level, int32_t components, int32_t width, int32_t height, int32_t border,
                  uint32_t format, uint32_t type, const void* pixels) override {
    // Tests pick arguments by position: width is args[3], height args[4] and format args[6].
    Note("TexImage2D",
         {double(target), double(level), double(components), double(width), double(height), double(border),
          double(format), double(type)},
         pixels);
  }
  void TexParameteri(uint32_t t, uint32_t n, int32_t v) override {
    Note("TexParameteri", {double(t), double(n), double(v)});
  }
  void TexEnvi(uint32_t t, uint32_t n, int32_t v) override { Note("TexEnvi", {double(t), double(n), double(v)}); }

  void EnableClientState(uint32_t a) override { Note("EnableClientState", {double(a)}); }
  void DisableClientState(uint32_t a) override { Note("DisableClientState", {double(a)}); }
  void VertexPointer(int32_t s, uint32_t t, int32_t st, const void* p) override {
    Note("VertexPointer", {double(s), double(t), double(st)}, p);
  }
  void NormalPointer(uint32_t t, int32_t st, const void* p) override {
    Note("NormalPointer", {double(t), double(st)}, p);
  }
  void TexCoordPointer(int32_t s, uint32_t t, int32_t st, const void* p) override {
    Note("TexCoordPointer", {double(s), double(t), double(st)}, p);
  }
  void DrawElements(uint32_t mode, int32_t count, uint32_t type, const void* indices) override {
    Note("DrawElements", {double(mode), double(count), double(type)}, indices);
  }
  void Normal3f(float x, float y, float z) override { Note("Normal3f", {x, y, z}); }
  void Begin(uint32_t mode) override { Note("Begin", {double(mode)}); }
  void End() override { Note("End", {}); }
  void Vertex2f(float x, float y) override { Note("Vertex2f", {x, y}); }
  void TexCoord2f(float s, float t) override { Note("TexCoord2f", {s, t}); }
  void RasterPos2i(int32_t x, int32_t y) override { Note("RasterPos2i", {double(x), double(y)}); }

 private:
  // State changes take effect when a call runs: at once, or while compiling and executing.
  bool Live() const { return compiling_ == 0 || executing_; }
  // Every override records through here, which stamps the call with the list open at that moment.
  // Overrides that change compiling_ therefore depend on whether they do so before or after this
  // call.
  void Note(const char* name, std::vector<double> args, const void* pointer = nullptr) {
    GlCall c{name, std::move(args), pointer, compiling_};
    // The copy for the list must come first, since the next line moves the call away.
    if (compiling_ != 0) lists[compiling_].push_back(c);
    calls.push_back(std::move(c));
  }
  void Expand(const GlCall& c, std::vector<GlCall>* out, int depth) const {
    out->push_back(c);
    // The CallList itself stays in the output ahead of its contents. Depth starts at 0, so one met
    // at depth 8 is still expanded and one at depth 9 is only shown, which also ends a list that
    // calls itself.
    if (c.name != "CallList" || depth > 8) return;
    auto it = lists.find(static_cast<uint32_t>(c.args[0]));
    if (it == lists.end()) return;
    for (const GlCall& inner : it->second) Expand(inner, out, depth + 1);
  }
  // A called list's state changes take effect.
  void Play(uint32_t list) {
    // Nothing is recorded during replay, so the log shows a single CallList however much the list
    // holds. An unknown or deleted name does nothing.
    auto it = lists.find(list);
    if (it == lists.end()) return;
    const std::vector<GlCall> body = it->second;
    for (const GlCall& c : body) {
      if (c.name == "Enable") enabled.insert(static_cast<uint32_t>(c.args[0]));
      if (c.name == "Disable") enabled.erase(static_cast<uint32_t>(c.args[0]));
      if (c.name == "BlendFunc") {
        blendSource = static_cast<int32_t>(c.args[0]);
        blendDestination = static_cast<int32_t>(c.args[1]);
      }
      // Entries are applied in order, so a push later in the same list is counted on the stack
      // chosen here.
      if (c.name == "MatrixMode") matrixMode = static_cast<uint32_t>(c.args[0]);
      if (c.name == "PushMatrix") ++matrixDepth[matrixMode == gl::kProjection ? 1 : 0];
      if (c.name == "PopMatrix") --matrixDepth[matrixMode == gl::kProjection ? 1 : 0];
      if (c.name == "CallList") Play(static_cast<uint32_t>(c.args[0]));
    }
  }

  // Starts at 1 because 0 stands for no list, both in compiling_ and in GlCall::list.
  uint32_t next_ = 1;
  uint32_t nextTexture_ = 1;
  uint32_t compiling_ = 0;
  // EndList leaves this as it was; Live looks at it only while a list is open, and NewList sets it
  // afresh.
  bool executing_ = false;
};

}  // namespace vk::engine::testing
