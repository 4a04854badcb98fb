// VKGraph's exports of launching (clays and game paths), falling birds, position queries, head
// aiming, clay play, launch and hit, static targets, patterns and the servo exercise. Each hands
// its arguments to the engine's core and returns its number.
#include <windows.h>

#include <mutex>

#include "exports_sound.h"
#include "field_of_view.h"
#include "launch.h"
#include "motion.h"
#include "queries.h"
#include "sim_link.h"
#include "vkgraph.h"

using vk::engine::TheEngine;
using vk::link::TheLink;
using vk::motion::Motion;

namespace {

// A function-local static is built on the first call, so it does not depend on the order in which
// the files' statics are set up. The link and the engine are obtained before Motion's constructor
// starts. InstallMotion below makes that first call while the library loads.
Motion& TheMotion() {
  static Motion motion(TheLink(), TheEngine());
  return motion;
}

// The link hands its motion thread's wakes and the unit's reports to the motion side.
struct InstallMotion {
  // The link is given a plain pointer, so the Motion object must outlive any call the link may
  // make through it. Asking for the flight sound here also creates the output object during
  // loading; its thread is not started by that.
  InstallMotion() {
    TheLink().SetHooks(&TheMotion());
    TheMotion().SetSound(&vk::sound::EngineFlightSound());
  }
} installMotion;

}  // namespace

extern "C" {

// The launch and query exports down to VKSimulator are free functions over the engine's state.
// Most of the VKSim entries further down go through the single Motion object instead, which also
// knows the link.
uint16_t VKAPI VKLaunchTrap(uint32_t trap, LaunchRecord* launch) {
  return vk::motion::LaunchTrap(TheEngine(), trap, launch);
}
uint16_t VKAPI VKLaunchGameTrap(uint32_t trap, const GameFlightHeader* header, const GameData* game,
                                LaunchRecord* launch) {
  return vk::motion::LaunchGameTrap(TheEngine(), trap, header, game, launch);
}
uint16_t VKAPI VKFallingBird(uint32_t trap, const ShotRecord* shot, FallingBirdRecord* record) {
  return vk::motion::FallingBird(TheEngine(), trap, shot, record);
}
uint16_t VKAPI VKStar(uint32_t trap, uint32_t star, StarResult* result) {
  return vk::motion::Star(TheEngine(), trap, star, result);
}
uint16_t VKAPI VKGetClayPosition(uint32_t trap, ClayPositionRecord* record) {
  return vk::motion::GetClayPosition(TheEngine(), trap, record);
}
uint16_t VKAPI VKGetClayPositionEx(uint32_t trap, ClayPositionRecordEx* record) {
  return vk::motion::GetClayPositionEx(TheEngine(), trap, record);
}
uint16_t VKAPI VKProject(uint32_t trap, ProjectRecord* record) {
  return vk::motion::Project(TheEngine(), trap, record);
}
uint16_t VKAPI VKGetLaserPosition(LaserPositionRecord* record) {
  return vk::motion::GetLaserPosition(TheEngine(), record);
}
uint16_t VKAPI VKGetLaserPositionEx(LaserPositionExRecord* record) {
  return vk::motion::GetLaserPositionEx(TheEngine(), record);
}
uint16_t VKAPI VKChooseHead(HeadChoiceRecord* record) { return vk::motion::ChooseHead(TheEngine(), record); }
// The queries member belongs to the one Motion object, so whatever it holds lasts from one call to
// the next and is shared by all callers.
uint16_t VKAPI VKSimulator(uint32_t trap, float time, MotionFrame* frame) {
  return vk::motion::SimulatorQuery(TheEngine(), TheMotion().queries, trap, time, frame);
}

// The trap numbers are signed here but unsigned in the other exports, so a caller's 0xFFFFFFFF
// arrives as -1. Nothing is checked at this level; Motion::Play receives the eight arguments in
// the order given.
uint16_t VKAPI VKSimPlay(int32_t trapA, int32_t trapB, uint32_t playFlags, uint32_t armFlags, uint16_t eventMask,
                         float speed, float margin, ShotRecord* records) {
  return TheMotion().Play(trapA, trapB, playFlags, armFlags, eventMask, speed, margin, records);
}
uint16_t VKAPI VKSimLaunch() { return TheMotion().Launch(); }
uint16_t VKAPI VKSimLaunchEx(SimLaunchRecord* record) { return TheMotion().LaunchEx(record); }
uint16_t VKAPI VKSimHitTarget(uint32_t trap) { return TheMotion().HitTarget(trap); }
uint16_t VKAPI VKSimStop() { return TheMotion().Stop(); }
uint16_t VKAPI VKSimTarget(const SimTargetRecord* target) { return TheMotion().Target(target); }
// The pattern is a function supplied by the caller, passed on together with the user value. A
// caller must keep it callable for as long as the motion side may use it.
uint16_t VKAPI VKSimPattern(uint16_t head, uint32_t flags, uint32_t options, uint16_t eventMask, float speed,
                            SimPatternFunction pattern, int32_t user) {
  return TheMotion().Pattern(head, flags, options, eventMask, speed, pattern, user);
}
uint16_t VKAPI VKSimExerciseServos(const ServoExerciseRecord* exercise, SimProgressCallback progress, int32_t user) {
  return TheMotion().ExerciseServos(exercise, progress, user);
}
uint16_t VKAPI VKSimWaitServos() { return TheMotion().WaitServos(); }
// This takes a stop record and a place for a shot result, while VKSimStop above takes nothing and
// runs a different method.
uint16_t VKAPI VKSimStopMotion(SimStopRecord* stop, ShotRecord* result) { return TheMotion().StopMotion(stop, result); }
// A free function again, and one that takes the link before the engine, the reverse of VKSimOpen's
// call into the link.
uint16_t VKAPI VKFieldOfView(uint16_t head, FieldOfViewRequest* request) {
  return vk::motion::FieldOfView(TheLink(), TheEngine(), head, request);
}
uint16_t VKAPI VKSimGetTrapTime(uint32_t trap, SimTrapTimeRecord* record) {
  return TheMotion().GetTrapTime(trap, record);
}

}  // extern "C"
