// The drawing state's stack, named transformation states and the transformation statements.
#include <new>

#include "scene_store.h"
#include "world_run.h"

namespace vk::engine {

namespace {

// An identity with one element replaced. By column x 4 + row, 12 to 14 are the translation, 0, 5
// and 10 the scale factors, and the other elements of the 3 x 3 part shears.
Matrix4 Elementary(int element, float value) {
  Matrix4 e = IdentityMatrix();
  e.m[element] = value;
  return e;
}

}  // namespace

// The result is always true, so that the statements can end with "return Compose(...)". The mirror
// flag tells whether e reverses orientation; the caller must work it out.
bool WorldRun::Compose(const Matrix4& e, bool mirror) {
  ComposeTransform(world_.drawing, e, mirror);
  return true;
}

bool WorldRun::PushDrawingState() {
  // In debug runs a depth of 5000 is reported as a transformation stack overflow; the general
  // limit below applies to every run and reports lack of memory.
  if ((flags_ & kRunDebug) && drawingStack_.size() >= 5000) return Fail(kErrTransformationStackOverflow);
  if (drawingStack_.size() >= world_.limits.drawingStack) return Fail(kErrInsufficientMemory);
  try {
    drawingStack_.push_back(world_.drawing);
  } catch (const std::bad_alloc&) {
    return Fail(kErrInsufficientMemory);
  }
  return true;
}

// With restore false the top entry is dropped and the current state stays as it is, which is what
// Discard needs.
bool WorldRun::PopDrawingState(bool restore) {
  if (drawingStack_.empty()) return Fail(kErrTransformationUnderflow);
  if (restore) {
    // The translucency and the object number are not part of what is saved.
    DrawingState& d = world_.drawing;
    uint8_t translucency = d.translucency;
    uint32_t objectNumber = d.objectNumber;
    d = drawingStack_.back();
    d.translucency = translucency;
    d.objectNumber = objectNumber;
  }
  drawingStack_.pop_back();
  return true;
}

bool WorldRun::FindSavedState(const std::string& name, bool thisScope, uint32_t* index) const {
  // Searches from the newest entry back, so an inner state hides an outer one of the same name.
  // Markers separate the scopes: with thisScope the search ends at the first marker, otherwise it
  // passes over markers into the outer scopes.
  for (size_t i = saved_.size(); i-- > 0;) {
    if (saved_[i].marker) {
      if (thisScope) return false;
      continue;
    }
    if (saved_[i].name == name) {
      *index = static_cast<uint32_t>(i);
      return true;
    }
  }
  return false;
}

// The new entry goes on top and so belongs to the innermost scope. Callers get an index rather
// than a pointer, because a later push_back may move the entries.
bool WorldRun::AddSavedState(const std::string& name, uint32_t* index) {
  if (saved_.size() >= world_.limits.symbols) return Fail(kErrInsufficientMemory);
  try {
    SavedTransform s;
    s.name = name;
    saved_.push_back(std::move(s));
  } catch (const std::bad_alloc&) {
    return Fail(kErrInsufficientMemory);
  }
  *index = static_cast<uint32_t>(saved_.size() - 1);
  return true;
}

bool WorldRun::ReadStateName(uint16_t error, std::string* name) {
  uint16_t t = NextToken();
  if (t == kTokFailed) return false;
  if (!IsName(t)) return Fail(error);
  *name = name_;
  return true;
}

bool WorldRun::StateStatement() {
  for (;;) {
    std::string name;
    if (!ReadStateName(kErrExpectingStateName, &name)) return false;
    uint16_t t = NextToken();
    if (t == kTokFailed) return false;
    if (t == kTokEqual) return Fail(kErrAssignmentToState);
    uint32_t index = 0;
    // Only the current scope is searched, so declaring a name that exists further out creates a
    // new state that hides it. Declaring it twice in one scope keeps the first entry and its
    // matrix.
    if (!FindSavedState(name, true, &index) && !AddSavedState(name, &index)) return false;
    if (t == kTokComma) continue;
    if (EndsStatement(t)) {
      // The terminator is handed back so that the code reading the next token still sees the end
      // of the statement.
      PushBack(t);
      return true;
    }
    return Fail(kErrExpectingComma);
  }
}

bool WorldRun::TransformStatement(uint16_t t) {
  DrawingState& d = world_.drawing;
  bool sunFollowing = (d.properties & kPropSunFollowing) != 0;
  switch (t) {
    case kTokPush:
      return EndStatement() && PushDrawingState();
    case kTokPop:
    case kTokExit:
      return EndStatement() && PopDrawingState(true);
    case kTokDiscard:
      return EndStatement() && PopDrawingState(false);
    case kTokEnter:
      if (!EndStatement() || !PushDrawingState()) return false;
      // Folds the current transformation into the base, so base x current, the placement of what
      // is drawn, stays the same while new statements start from an identity. The product must be
      // taken before current is reset.
      d.base = MultiplyTransform(d.base, d.current);
      d.baseIdentity = d.baseIdentity && d.currentIdentity;
      // Two mirrors cancel, so the combined flag is set only when exactly one of the two is.
      d.baseMirror = d.baseMirror != d.currentMirror;
      d.current = IdentityMatrix();
      d.currentIdentity = true;
      d.currentMirror = false;
      d.composition = 0;
      return true;
    case kTokPre:
    case kTokPost:
      if (!EndStatement()) return false;
      d.composition = t == kTokPre ? 1 : 0;
      return true;
    case kTokReset:
      if (!EndStatement()) return false;
      // The base is left alone, so after an Enter this returns to the frame of that Enter and not
      // to the world origin.
      d.current = IdentityMatrix();
      d.currentIdentity = true;
      d.currentMirror = false;
      d.properties = kPropStart;
      d.viewMode = 1;
      d.composition = 0;
      return true;
    case kTokState:
      return StateStatement();
    case kTokSave: {
      std::string name;
      if (!ReadStateName(kErrExpectingStateName, &name)) return false;
      uint32_t index = 0;
      // Unlike the State statement this searches the outer scopes too, so saving to an outer
      // state's name overwrites that state; a new one is made only when the name is found nowhere.
      if (!FindSavedState(name, false, &index) && !AddSavedState(name, &index)) return false;
      SavedTransform& s = saved_[index];
      // Only the current part is stored. Restored under a different base, the same state places
      // objects elsewhere.
      s.matrix = d.current;
      s.identity = d.currentIdentity;
      s.mirror = d.currentMirror;
      return EndStatement();
    }
    case kTokRestore: {
      std::string name;
      uint32_t index = 0;
      if (!ReadStateName(kErrExpectingStateName, &name)) return false;
      if (!FindSavedState(name, false, &index)) return Fail(kErrUndefinedState);
      const SavedTransform& s = saved_[index];
      d.current = s.matrix;
      d.currentIdentity = s.identity;
      d.currentMirror = s.mirror;
      return EndStatement();
    }
    case kTokApply:
    case kTokPreApply:
    case kTokPostApply: {
      if (sunFollowing) return Fail(kErrTransformAfterMoveLight);
      std::string name;
      uint32_t index = 0;
      if (!ReadStateName(kErrExpectingStateName, &name)) return false;
      if (!FindSavedState(name, false, &index)) return Fail(kErrUndefinedState);
      // The composition mode is switched for this one Compose call and then put back, so the Pre
      // and Post variants do not disturb the mode set by an earlier statement.
      uint16_t mode = d.composition;
      if (t != kTokApply) d.composition = t == kTokPreApply ? 1 : 0;
      Compose(saved_[index].matrix, saved_[index].mirror);
      d.composition = mode;
      return EndStatement();
    }
    case kTokMove: {
      uint16_t u = NextToken();
      if (u == kTokFailed) return false;
      // "Move Light" shares its keyword with the translation and takes no values. It sets a
      // property that makes the composing statements fail while it is set, and a second "Move
      // Light" fails as well.
      if (u == kTokLight) {
        if (!EndStatement()) return false;
        if (sunFollowing) return Fail(kErrMoveLightTwice);
        d.properties |= kPropSunFollowing;
        return true;
      }
      PushBack(u);
      if (sunFollowing) return Fail(kErrTransformAfterMoveLight);
      float v[3];
      if (!ReadValues(v, 3, kErrExpectingXYZ)) return false;
      Matrix4 e = IdentityMatrix();
      e.m[12] = v[0], e.m[13] = v[1], e.m[14] = v[2];
      return Compose(e, false);
    }
    default:
      break;
  }

  // The composing statements with one value, and the reflections.
  if (sunFollowing) return Fail(kErrTransformAfterMoveLight);
  if (t >= kTokReflectX && t <= kTokReflectZ) {
    if (!EndStatement()) return false;
    // Steps of 5 walk down the diagonal: X gives element 0, Y gives 5 and Z gives 10. This relies
    // on the three reflection tokens being consecutive in that order.
    return Compose(Elementary((t - kTokReflectX) * 5, -1.0f), true);
  }
  float v = 0;
  if (!ReadValue(&v)) return false;
  switch (t) {
    case kTokMoveX:
      return Compose(Elementary(12, v), false);
    case kTokMoveY:
      return Compose(Elementary(13, v), false);
    case kTokMoveZ:
      return Compose(Elementary(14, v), false);
    case kTokScaleX:
      // A negative factor on one axis reverses orientation, so the sign decides the mirror flag.
      return Compose(Elementary(0, v), v < 0);
    case kTokScaleY:
      return Compose(Elementary(5, v), v < 0);
    case kTokScaleZ:
      return Compose(Elementary(10, v), v < 0);
    case kTokScale: {
      // One value scales all axes; a comma after it requires both others. "2" gives (2, 2, 2) and
      // "2, 3, 4" gives (2, 3, 4), while two values alone are an error.
      float s[3] = {v, v, v};
      bool more = false;
      if (!NextIsComma(&more)) return false;
      if (more && (!ReadValue(&s[1]) || !ExpectComma(kErrExpectingXYZ) || !ReadValue(&s[2]))) return false;
      Matrix4 e = IdentityMatrix();
      e.m[0] = s[0], e.m[5] = s[1], e.m[10] = s[2];
      // A uniform negative scale mirrors like three negative factors.
      int negatives = (s[0] < 0) + (s[1] < 0) + (s[2] < 0);
      // An even number of negative factors amounts to a rotation: (-1, -1, 1) is a half turn about
      // z and does not mirror.
      return Compose(e, negatives % 2 == 1);
    }
    case kTokRotX:
    case kTokRotY:
    case kTokRotZ: {
      // Angles are given in degrees. The signs make the rotation right-handed: 90 about z sets
      // element 1 to 1 and element 4 to -1, turning +x to +y.
      float a = v * kWorldDegree;
      float c = Cosf(a), sn = Sinf(a);
      Matrix4 e = IdentityMatrix();
      if (t == kTokRotX) e.m[5] = c, e.m[10] = c, e.m[6] = sn, e.m[9] = -sn;
      if (t == kTokRotY) e.m[0] = c, e.m[10] = c, e.m[8] = sn, e.m[2] = -sn;
      if (t == kTokRotZ) e.m[0] = c, e.m[5] = c, e.m[1] = sn, e.m[4] = -sn;
      return Compose(e, false);
    }
    case kTokShearXY:
      // The first letter names the coordinate that changes and the second the one it depends on.
      // Element 4 is column 1, row 0, so a value of 2 adds 2y to x and moves (1, 1, 0) to (3, 1,
      // 0).
      return Compose(Elementary(4, v), false);
    case kTokShearXZ:
      return Compose(Elementary(8, v), false);
    case kTokShearYX:
      return Compose(Elementary(1, v), false);
    case kTokShearYZ:
      return Compose(Elementary(9, v), false);
    case kTokShearZX:
      return Compose(Elementary(2, v), false);
    case kTokShearZY:
      return Compose(Elementary(6, v), false);
    default:
      return Fail(kErrInvalidSymbolAtStart);
  }
}

}  // namespace vk::engine
