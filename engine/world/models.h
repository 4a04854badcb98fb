// Model files (".MDL"): a triangle mesh on a joint hierarchy with keyframed poses and animations;
// posing, skinning into scene objects, and the queued commands that animate an instance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world_platform.h"
#include "engine_state.h"
#include "world_state.h"

namespace vk::engine {

constexpr size_t kModelHeader = 32;

// Checks a whole model file and fills the section positions and parts: the header, the sections
// against the file's length, and every number that indexes something (part materials and
// triangles, triangle corners, joint keyframe ranges and parents, vertex joints). 0, 100 or 101.
uint16_t ParseModelFile(std::vector<uint8_t> bytes, ModelEntry* model);

// The records of a file, read from its image (numbers checked by the caller).
ModelAction ModelPose(const ModelEntry& m, uint32_t index);
ModelAction ModelAnimation(const ModelEntry& m, uint32_t index);

// Adds the model's materials (and the textures they name) to the model palette and the model to
// the loaded models; 0 or the texture's error.
// Texture names are completed relative to the model's own folder; textures are loaded only while
// the "TextureModels" setting is on.
uint16_t AddLoadedModel(EngineState& engine, WorldPlatform& platform, ModelEntry model, uint32_t* index);

// Heading from degrees (turned into [0, 2 pi)) or from a horizontal direction.
float HeadingFromDegrees(float degrees);
float HeadingFromDirection(float dx, float dy);

// Sets up an instance of a loaded model (entry 0 for a static copy) at the drawing state's
// placement, poses it and builds its objects; a static copy's joints are freed again.
uint16_t PlaceModelInstance(WorldState& w, uint32_t instance, uint32_t model, const ModelAction& pose,
                            uint16_t poseFrame, Vec3 position, float heading);

// Joint matrices for an action at move fraction t and frame s (frame 0: the rest pose); the
// command, when given, moves the position and heading.
void ComputeModelJoints(WorldState& w, ModelInstance& m, const ModelAction& action, float t, float s,
                        const ModelCommand* command);
// Moves every vertex by its joint; with create, begins the instance's objects, else rewrites
// its vertices and normals in place.
uint16_t BuildModelMesh(WorldState& w, uint32_t instance, bool create);

// Recomputes the joints from their rest matrices, listed joints turned by their angles (radians,
// ax, ay, az), and rebuilds the geometry. 0, 102 or 103.
uint16_t MoveJoints(WorldState& w, uint32_t instance, uint16_t count, const uint16_t* joints, const float* angles);
// Turns one joint about its z axis by degrees (the others at rest). 0, 102 or 103.
uint16_t MoveJoint(WorldState& w, uint32_t instance, uint16_t joint, float degrees);

// Queues a command on an instance (an idle instance takes a pose or show command at once).
uint16_t SetModelState(WorldState& w, uint32_t instance, const ModelCommand& command);
// Works out the repeat count of a walk or turn and queues it (a count of 0 drops it).
uint16_t StartModelMovement(WorldState& w, uint32_t instance, ModelCommand command);
// Plays the first queued command of an instance at now; true when its geometry changed.
bool AnimateModelInstance(WorldState& w, uint32_t instance, uint32_t now);
// Every instance with queued commands; true when any geometry changed.
bool AnimateModels(WorldState& w, uint32_t now);
// Whether the instance (any instance for 0) has commands queued, i.e. still animates.
bool ModelAnimating(const WorldState& w, uint32_t instance = 0);

}  // namespace vk::engine
