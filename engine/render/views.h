// Cameras and views: the shared view and the windows' own, the camera exports that steer the
// current view, the flight camera, and the scene queries the views use (extent, per-window
// visibility, animation state). Angles passed in are degrees; the views keep radians.
#pragma once

#include <cstdint>
#include <vector>

#include "render_state.h"

namespace vk::engine {

// The views as VKInit leaves them: per-window views off, the shared view current with its
// defaults and matrix, the up vectors and no flight paths.
void ResetViews(EngineState& e);

// The record of a window, or null.
RenderWindow* FindWindowRecord(RenderState& r, WindowHandle window);
// A record for the window: the first free one or a new one at the end, with the window bit of its
// position and a copy of the current view. 0 or kInsufficientMemory.
uint16_t FindRenderWindow(EngineState& e, WindowHandle window, RenderWindow** record);
// The window's record, made when it has none.
uint16_t WindowRecord(EngineState& e, WindowHandle window, RenderWindow** record);
// Per-window views on: the current view is copied into every window's view the first time.
void SyncWindowViews(EngineState& e);
// The view a window is drawn with.
ViewRecord& DrawingView(EngineState& e, RenderWindow& record);

// The camera rows of the current view from its look vector (newForward) and an up vector: the
// override, else the preferred, alternative or current up, the first not along the line of
// sight. 0 or kBadViewDirection (the new forward and back stay).
uint16_t ComputeCameraMatrix(EngineState& e, bool newForward, const Vec3* upOverride);
// back and right from forward and up after a turn; translation terms.
void RotateView(ViewRecord& v);
void ComputeTranslation(ViewRecord& v);
// Column-order modelview matrix of a view.
void ViewMatrix(const ViewRecord& v, float* m);

// The camera exports on the current view.
uint16_t SetPerspective(EngineState& e, float fieldOfView, float nearDistance, float farDistance);
uint16_t SetOrthographic(EngineState& e, float size, float nearDistance, float farDistance);
uint16_t SetEye(EngineState& e, Vec3 eye);
uint16_t SetViewDirection(EngineState& e, Vec3 look);
uint16_t LookAt(EngineState& e, Vec3 eye, Vec3 target);
uint16_t SetViewAngles(EngineState& e, float azimuth, float elevation, float distance);
uint16_t MoveEye(EngineState& e, float right, float forward, float up);
uint16_t PanView(EngineState& e, int16_t kind, float angle);
uint16_t PivotView(EngineState& e, int16_t kind, float angle);
uint16_t SetUpVectors(EngineState& e, Vec3 up, Vec3 alternative);
uint16_t RollView(EngineState& e, float angle);
uint16_t TurnBehind(EngineState& e);

// The window's view (the shared view for null) becomes the current view.
uint16_t SelectView(EngineState& e, WindowHandle window);
uint16_t CopyView(EngineState& e, WindowHandle from, WindowHandle to);
uint16_t GetView(EngineState& e, WindowHandle window, ViewReport* report);

// Flight camera.
// The points in order, each repeated by its count (once without counts); false when none.
bool BuildFlightPoints(const float* points, const int16_t* counts, uint16_t count, std::vector<Vec3>* path);
// The Bezier point of the path at t in [0, 1].
Vec3 AverageFlightPoints(const std::vector<Vec3>& path, float t);
uint16_t SetFlightPath(EngineState& e, const FlightPathRecord* record, const float* cameraPoints,
                       const int16_t* cameraCounts, const float* targetPoints, const int16_t* targetCounts,
                       const float* upPoints, const int16_t* upCounts);
uint16_t FlightView(EngineState& e, float fraction);
uint16_t FlightAuto(EngineState& e, WindowHandle window, float start, float end, float duration,
                    FlightDoneCallback done);
// Moves a window's running flight camera to the time (called by every frame).
void UpdateFlightCamera(EngineState& e, RenderWindow& record, uint32_t now);

// Scene queries.
uint16_t GetSceneExtent(EngineState& e, SceneExtent* extent);
uint16_t ShowObject(EngineState& e, WindowHandle window, uint32_t id, int32_t group, int16_t show);
uint16_t ModelStatus(EngineState& e, uint32_t model, int16_t* animating);

}  // namespace vk::engine
