// The builder operations that append objects to the scene store, the drawing state's point
// placement, deletion, and the world's start and end with the engine.
#pragma once

#include <cstdint>

#include "world_state.h"

namespace vk::engine {

// Starts a new object from the drawing state; extra flag bits join the view mode and properties.
uint16_t BeginSceneObject(WorldState& w, uint32_t extraBits);
// Starts a face: 0 flat, 1 smooth when the object has the smooth property, 2 smooth always.
uint16_t BeginFaceGroup(WorldState& w, int smoothRequest);
// Places a point through the drawing state and adds it to the current face; without texture
// coordinates the point's own x and z serve.
uint16_t AddVertex(WorldState& w, Vec3 point, const TexCoord* texture);
// Adds a corner already in scene coordinates with its own normal, never merged (models).
uint16_t AddPlacedVertex(WorldState& w, Vec3 position, Vec3 normal, const TexCoord* texture);
void EndFace(WorldState& w);
// Writes the object's counts and appends it to the table; returns its number.
uint32_t FinishSceneObject(WorldState& w);
// Drops the object being built and whatever it had added to the store.
void AbandonSceneObject(WorldState& w);

// Where the builder takes its vertex normals from: the unit vector from a placed centre to the
// vertex, or one fixed placed direction.
void SetNormalCentre(WorldState& w, Vec3 placedCentre);
void SetNormalDirection(WorldState& w, Vec3 placedDirection);
void SetNoMerge(WorldState& w, bool noMerge);

// Base x (Current x p), each skipped while it is the identity.
Vec3 TransformPoint(const DrawingState& d, Vec3 p);
// Composes e into the current transformation by the composition mode.
void ComposeTransform(DrawingState& d, const Matrix4& e, bool mirror);
// The drawing state of a new run ("RESET" keeps the base, colour, texture and font).
void ResetDrawingState(DrawingState& d);

// Removes the objects with the object number id (non-zero) or of model instance group (neither
// 0 nor -1); (0, 0) empties the scene. 0, or 21 when nothing matched.
uint16_t DeleteSceneObject(WorldState& w, uint32_t id, uint32_t group);
// Empties the scene geometry and every model instance; palettes, textures and models stay.
void ClearScene(WorldState& w);
// Frees an instance's buffers and command queue and marks it free.
void FreeModelInstance(WorldState& w, uint32_t instance);

// Recomputes the light position from the sun's azimuth and elevation and the north, and moves
// the objects that follow the sun.
void ComputeLightDirection(WorldState& w);

// The offset along x that centres (alignment 1) or right-aligns (2) a text object: minus the sum
// of its characters' advances in its font, halved when centred.
float TextAlignmentOffset(const WorldState& w, const SceneObject& o);

// The world as the engine starts it, and as it frees it.
void InitWorldState(WorldState& w);
void CloseWorldState(WorldState& w);

// Error answered by the engine's deletion when nothing matched.
constexpr uint16_t kNothingDeleted = 21;

}  // namespace vk::engine
