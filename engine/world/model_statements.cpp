// "MODEL" and the model instance commands ("POSE", "ANIMATE", "WALK", "TURN", "PAUSE", "SHOW").
#include <cmath>

#include "models.h"
#include "scene_store.h"
#include "textures.h"
#include "world_number.h"
#include "world_run.h"

namespace vk::engine {

namespace {

// The drawing state's appearance, kept across a statement that builds a model.
struct KeptAppearance {
  // Copies the four appearance values on construction. The destructor writes them back, so they
  // are restored on every way out of the scope, early error returns included.
  explicit KeptAppearance(DrawingState& d)
      : d_(d), colour_(d.colour), properties_(d.properties), texture_(d.texture), translucency_(d.translucency) {}
  ~KeptAppearance() {
    d_.colour = colour_;
    d_.properties = properties_;
    d_.texture = texture_;
    d_.translucency = translucency_;
  }
  // Held by reference, so the drawing state must outlive this object.
  DrawingState& d_;
  uint32_t colour_, properties_, texture_;
  uint8_t translucency_;
};

}  // namespace

// Takes either a file name alone, which leaves the instance number at 0, or a number, a comma and
// a name. The type of the first expression decides which form is read.
bool WorldRun::ModelStatement() {
  uint32_t instance = 0;
  if (!EvaluateExpression(true)) return false;
  std::string name;
  if (stringFlag_) {
    name = str_;
  } else {
    if (value_ < 0) return Fail(kErrInvalidModelValue);
    instance = TruncateToU32(value_);
    if (!ExpectComma(kErrExpectingComma) || !ReadText(&name)) return false;
  }
  if (name.empty() || name.size() > 256) return Fail(kErrInvalidModelName);
  // Must stay in scope until the function returns, so that changes made to these values while the
  // model is built are undone.
  KeptAppearance kept(world_.drawing);

  // A file is loaded once; later statements naming it reuse it.
  std::string full = SourceRelativeName(name, ".MDL");
  uint32_t model = 0;
  bool loaded = false;
  for (uint32_t i = 0; i < world_.models.size() && !loaded; ++i)
    if (SameFileName(world_.models[i].fullName, full)) model = i, loaded = true;
  ModelEntry entry;
  if (!loaded) {
    std::vector<uint8_t> bytes;
    // Each read failure has its own error; a file over the configured byte limit is reported as
    // insufficient memory.
    switch (platform_.ReadWholeFile(full, world_.limits.fileBytes, &bytes)) {
      case FileRead::kOk:
        break;
      case FileRead::kCantOpen:
        return Fail(kErrModelOpen);
      case FileRead::kCantRead:
        return Fail(kErrModelRead);
      case FileRead::kTooLarge:
        return Fail(kErrInsufficientMemory);
    }
    // The parsed model stays in the local entry for now, so a mistake in the remaining parameters
    // leaves the model list untouched.
    if (uint16_t e = ParseModelFile(std::move(bytes), &entry)) return Fail(e);
    entry.fullName = full;
  }
  // Refers either to a list element or to the local entry. Don't use it after the entry is moved
  // into AddLoadedModel; the action below is worked out beforehand for that reason.
  const ModelEntry& header = loaded ? world_.models[model] : entry;

  // Pose, position and heading, each after a comma.
  float pose = 0;
  Vec3 position;
  float heading = 0;
  bool more = false;
  if (!OptionalComma(&more, kErrExpectingComma)) return false;
  if (more) {
    if (!ReadValue(&pose)) return false;
    // The negated test also rejects NaN. With three poses, 3.9 passes and truncates to 3, while 4
    // fails.
    if (!(pose >= 0 && pose < header.poseCount + 1.0f)) return Fail(kErrInvalidPose);
    if (!OptionalComma(&more, kErrExpectingComma)) return false;
  }
  if (more) {
    float p[3];
    if (!ReadValues(p, 3, kErrExpectingComma)) return false;
    position = {p[0], p[1], p[2]};
    if (!OptionalComma(&more, kErrExpectingComma)) return false;
    // One number is a heading in degrees; two numbers are a direction, converted to a heading.
    if (more) {
      float h = 0;
      if (!ReadValue(&h) || !OptionalComma(&more, kErrExpectingComma)) return false;
      if (more) {
        float dy = 0;
        if (!ReadValue(&dy)) return false;
        heading = HeadingFromDirection(h, dy);
      } else {
        heading = HeadingFromDegrees(h);
      }
    }
  }
  // Pose 0 means no pose and keeps the default action. Others count from 1, so pose 1 is index 0
  // in the model.
  auto p = static_cast<uint32_t>(pose);
  ModelAction action;
  if (p > 0) {
    action = ModelPose(header, p - 1);
    if (action.frameOrDuration == 0) return Fail(kErrInvalidPose);
  }
  if (!loaded) {
    if (uint16_t e = AddLoadedModel(engine_, platform_, std::move(entry), &model)) return Fail(e);
  }
  if (uint16_t e = PlaceModelInstance(world_, instance, model, action, action.frameOrDuration, position, heading))
    return Fail(e);
  return true;
}

// Reads an instance number and the comma after it. Instance 0 is never accepted here, and the
// output is written only on success.
bool WorldRun::ModelReference(uint32_t* instance) {
  float v = 0;
  if (!ReadValue(&v) || !ExpectComma(kErrExpectingComma)) return false;
  if (!(v >= 1)) return Fail(kErrInvalidModelValue);
  uint32_t n = TruncateToU32(v);
  // The range is tested on the float because the converted integer can't show that the value was
  // too large. The size test must come before the slot is indexed.
  if (v >= 4294967296.0f || n >= world_.instances.size() || world_.instances[n].state == kInstanceFree)
    return Fail(kErrUndefinedModel);
  *instance = n;
  return true;
}

namespace {

// An animation of the instance's model, 1 to A with a start frame; false when there is none.
bool FindAnimation(const WorldState& w, uint32_t instance, float number, ModelAction* action) {
  const ModelEntry& m = w.models[w.instances[instance].model];
  if (!(number >= 1 && number < m.animationCount + 1.0f)) return false;
  *action = ModelAnimation(m, static_cast<uint32_t>(number) - 1);
  // A start frame of 0 marks an animation that doesn't exist. The action has already been
  // overwritten by then, so callers must not use it after false.
  return action->start != 0;
}

}  // namespace

bool WorldRun::ModelCommandStatement(uint16_t t) {
  uint32_t instance = 0;
  if (!ModelReference(&instance)) return false;
  // WALK leaves before the shared value is read, because it reads its own parameters.
  if (t == kTokWalk) return WalkStatement(instance);
  const ModelEntry& model = world_.models[world_.instances[instance].model];
  ModelCommand c;
  float v = 0;
  bool more = false;
  if (!ReadValue(&v)) return false;
  switch (t) {
    case kTokPose: {
      if (!(v >= 0 && v < model.poseCount + 1.0f)) return Fail(kErrInvalidPose);
      auto pose = static_cast<uint32_t>(v);
      if (pose > 0) {
        c.action = ModelPose(model, pose - 1);
        if (c.action.frameOrDuration == 0) return Fail(kErrInvalidPose);
      }
      c.frame = c.action.frameOrDuration;
      // The flags record which parts were given, so an omitted position or heading is not flagged
      // as set. A heading can only follow a position.
      c.kindFlags = kCommandPose;
      if (!OptionalComma(&more, kErrExpectingComma)) return false;
      if (more) {
        float p[3];
        if (!ReadValues(p, 3, kErrExpectingComma)) return false;
        c.position = {p[0], p[1], p[2]};
        c.kindFlags |= kCommandPosition;
        if (!OptionalComma(&more, kErrExpectingComma)) return false;
        if (more) {
          float h = 0, dy = 0;
          if (!ReadValue(&h) || !OptionalComma(&more, kErrExpectingComma)) return false;
          if (more && !ReadValue(&dy)) return false;
          c.heading = more ? HeadingFromDirection(h, dy) : HeadingFromDegrees(h);
          c.kindFlags |= kCommandHeading;
        }
      }
      return Built(SetModelState(world_, instance, c));
    }
    case kTokAnimate:
    case kTokAnim: {
      if (!FindAnimation(world_, instance, v, &c.action)) return Fail(kErrInvalidAnimation);
      float repeat = 1;
      if (!OptionalComma(&more, kErrExpectingComma)) return false;
      if (more && !ReadValue(&repeat)) return false;
      // The upper bound keeps the truncated count within 16 bits; 2.5 gives 2.
      if (!(repeat >= 1 && repeat < 65536)) return Fail(kErrInvalidRepeatCount);
      c.repeat = static_cast<uint16_t>(repeat);
      c.kindFlags = kCommandAnimate;
      return Built(SetModelState(world_, instance, c));
    }
    case kTokTurn: {
      if (!FindAnimation(world_, instance, v, &c.action)) return Fail(kErrInvalidAnimation);
      // An animation can exist and still have no turn amount, which makes it unusable here.
      if (c.action.turn == 0) return Fail(kErrCannotTurn);
      float h = 0, dy = 0;
      if (!ExpectComma(kErrExpectingComma) || !ReadValue(&h)) return false;
      if (!OptionalComma(&more, kErrExpectingComma)) return false;
      if (more && !ReadValue(&dy)) return false;
      c.heading = more ? HeadingFromDirection(h, dy) : HeadingFromDegrees(h);
      c.kindFlags = kCommandAnimate | kCommandHeading;
      return Built(StartModelMovement(world_, instance, c));
    }
    case kTokPause:
      if (!(v > 0)) return Fail(kErrInvalidPause);
      c.pause = static_cast<uint32_t>(TruncateClamped(v, 0, UINT32_MAX));
      c.kindFlags = kCommandPause;
      return Built(SetModelState(world_, instance, c));
    case kTokShow:
      // Any nonzero value, negative ones included, sets the visible flag; 0 leaves it out.
      c.kindFlags = static_cast<uint16_t>(kCommandShow | (v != 0 ? uint16_t{kCommandVisible} : uint16_t{0}));
      return Built(SetModelState(world_, instance, c));
    default:
      return Fail(kErrInvalidSymbolAtStart);
  }
}

// Splits the walk into up to four commands: turn, start, repeated walk cycles and stop. The first
// one that fails ends the statement.
bool WorldRun::WalkStatement(uint32_t instance) {
  float v = 0, target[3];
  ModelAction walk, start, stop, turn;
  if (!ReadValue(&v)) return false;
  if (!FindAnimation(world_, instance, v, &walk)) return Fail(kErrInvalidAnimation);
  if (walk.walk == 0) return Fail(kErrCannotWalk);
  if (!ExpectComma(kErrExpectingComma) || !ReadValues(target, 3, kErrExpectingComma)) return false;

  // Optional start, stop and turn animations (0 = none).
  ModelAction* optional[3] = {&start, &stop, &turn};
  bool present[3] = {false, false, false};
  bool more = true;
  for (int i = 0; i < 3 && more; ++i) {
    if (!OptionalComma(&more, kErrExpectingComma)) return false;
    if (!more) break;
    if (!ReadValue(&v)) return false;
    // A zero keeps its place in the list, so "0, 3" means no start animation and stop animation 3.
    if (v == 0) continue;
    if (!FindAnimation(world_, instance, v, optional[i])) return Fail(kErrInvalidAnimation);
    if (i == 2 && turn.turn == 0) return Fail(kErrCannotTurn);
    present[i] = true;
  }

  const ModelInstance& m = world_.instances[instance];
  float scale = m.scale;
  // The path begins at the instance's target position. It is copied before any command is issued,
  // so all later points are measured from the same place.
  Vec3 old = m.targetPosition;
  Vec3 goal{target[0], target[1], target[2]};
  Vec3 delta = goal - old;
  float startDistance = present[0] ? start.walk * scale : 0;
  float stopDistance = present[1] ? stop.walk * scale : 0;
  float cycleDistance = walk.walk * scale;
  if (present[2]) {
    ModelCommand c;
    c.action = turn;
    // Only x and y set the heading; a height difference has no effect on it.
    c.heading = HeadingFromDirection(delta.x, delta.y);
    c.kindFlags = kCommandAnimate | kCommandHeading;
    if (!Built(StartModelMovement(world_, instance, c))) return false;
  }
  float distance = Length(delta);
  // Too short to walk, and leaving here avoids dividing by a vanishing distance below.
  if (distance < 0.00001f) return true;
  float left = distance - (startDistance + stopDistance);
  // Rounds up to whole cycles. For distance 10, start and stop 1 each and cycle 3, the 8 left
  // needs 2.67 cycles, so 3 are used: walked is 9 and covered is 11. The small subtraction keeps
  // rounding noise from adding a cycle when the division is almost exact.
  float walked = left > 0 ? std::ceil(left / cycleDistance - 0.00001f) * cycleDistance : 0;
  float covered = walked + startDistance + stopDistance;
  // The start and stop animations play once, each moving the figure over its own distance.
  auto once = [&](const ModelAction& action, float length, Vec3 to) {
    ModelCommand c;
    c.action = action;
    c.repeat = 1;
    c.kindFlags = kCommandAnimate;
    // An animation with no distance of its own plays without a position change.
    if (length != 0) {
      c.kindFlags |= kCommandPosition;
      c.position = to;
    }
    return Built(SetModelState(world_, instance, c));
  };
  // Dividing by the covered length fits the rounded-up path onto the real one. In the example
  // above, the start ends at 1/11 of the way and the walk at 10/11.
  if (present[0] && !once(start, startDistance, old + delta * (startDistance / covered))) return false;
  if (walked != 0) {
    ModelCommand c;
    c.action = walk;
    c.kindFlags = kCommandAnimate | kCommandPosition;
    // Without a stop distance the factor is 1, so the walk itself ends at the goal.
    c.position = old + delta * (1 - stopDistance / covered);
    if (!Built(StartModelMovement(world_, instance, c))) return false;
  }
  if (present[1] && !once(stop, stopDistance, goal)) return false;
  return true;
}

}  // namespace vk::engine
