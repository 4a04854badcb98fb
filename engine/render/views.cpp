/*
 * Steers the views that windows are drawn with and answers a few scene queries. The steering calls
 * write to whichever view e.camera points at, the shared one or one held in a window's record, and
 * then derive its axes and translation again. Until per-window views are switched on, windows draw
 * with the shared view; SyncWindowViews hands each window a copy once, and from then on the views
 * differ. A flight path is stored once in the render state, while its progress is kept per window,
 * so advancing a flight points e.camera at that window's view for a moment and then puts it back.
 */
#include "views.h"

#include <cmath>
#include <mutex>
#include <new>
#include <shared_mutex>

#include "flight.h"
#include "models.h"
#include "traps.h"

namespace vk::engine {

namespace {

// The cosine 0.99999 is an angle of about a quarter of a degree; closer than that, the cross
// product for right would be too short to give a reliable direction.
constexpr float kParallel = 0.99999f;  // |back . up| at or above this: up lies along the line of sight

bool IsZero(Vec3 v) { return v.x == 0 && v.y == 0 && v.z == 0; }
bool IsFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Same(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

ViewRecord DefaultView() {
  ViewRecord v;
  v.eye = {0, 0, 0};
  v.forward = {0, 1, 0};
  v.fieldOfView = kPi / 2;
  v.orthographic = 0;
  return v;
}

// The projection must be worked out again at the next frame.
void NewProjection(EngineState& e) { Renderer(e).width = 65535; }

}  // namespace

// The terms are stored in the order back, up, right, the reverse of the matrix rows. They depend
// on the eye and on all three axes, so a change to any of these must be followed by this call.
void ComputeTranslation(ViewRecord& v) {
  v.translation[0] = -Dot(v.eye, v.back);
  v.translation[1] = -Dot(v.eye, v.up);
  v.translation[2] = -Dot(v.eye, v.right);
}

// Up is taken as it stands, so callers turn forward and up together, or leave them perpendicular;
// otherwise the three axes would not stay at right angles.
void RotateView(ViewRecord& v) {
  v.back = Normalise(-v.forward);
  v.right = Normalise(Cross(v.up, v.back));
  ComputeTranslation(v);
}

void ViewMatrix(const ViewRecord& v, float* m) {
  const Vec3 rows[3] = {v.right, v.up, v.back};
  // Turns the stored back, up, right order round to match the rows. With the eye at (0, -10, 0)
  // and back (0, -1, 0), translation[0] is -10 and lands in m[14], putting the origin 10 units in
  // front of the camera.
  const float t[3] = {v.translation[2], v.translation[1], v.translation[0]};
  for (int r = 0; r < 3; ++r) {
    m[r] = rows[r].x;
    m[4 + r] = rows[r].y;
    m[8 + r] = rows[r].z;
    m[12 + r] = t[r];
  }
  m[3] = m[7] = m[11] = 0;
  m[15] = 1;
}

uint16_t ComputeCameraMatrix(EngineState& e, bool newForward, const Vec3* upOverride) {
  RenderState& r = Renderer(e);
  ViewRecord& v = *e.camera;
  if (newForward) {
    // No direction at all is no view: the view is left as it was.
    if (IsZero(r.look) || !IsFinite(r.look)) return vk::kBadViewDirection;
    // Forward keeps the length of the look vector while back is a unit vector. That length is the
    // distance to the look point, which PivotView turns about and GetView reports, so forward must
    // not be normalised.
    v.forward = r.look;
    v.back = Normalise(-r.look);
  }
  // Four places are enough for the longest list: override, preferred, alternative and current up.
  // These are copies, so the chosen one stays valid while v.up is rewritten below.
  Vec3 candidates[4];
  int n = 0;
  if (upOverride != nullptr) {
    candidates[n++] = Normalise(*upOverride);
    if (!IsZero(r.preferredUp)) candidates[n++] = r.preferredUp;
  } else {
    candidates[n++] = r.preferredUp;
  }
  if (!IsZero(r.alternativeUp)) candidates[n++] = r.alternativeUp;
  candidates[n++] = v.up;
  const Vec3* chosen = nullptr;
  // Looking straight up with the default vectors, back is (0, 0, -1): the preferred up (0, 0, 1)
  // gives a dot product of -1 and is passed over, and the alternative (0, 1, 0) gives 0 and is
  // taken.
  for (int i = 0; i < n && chosen == nullptr; ++i)
    // A zero vector is no up at all.
    if (!IsZero(candidates[i]) && IsFinite(candidates[i]) && std::fabs(Dot(v.back, candidates[i])) < kParallel)
      chosen = &candidates[i];
  if (chosen == nullptr) return vk::kBadViewDirection;
  // The chosen up need not be perpendicular to the line of sight. Right comes from it first, then
  // the true up from back and right.
  v.right = Normalise(Cross(*chosen, v.back));
  v.up = Normalise(Cross(v.back, v.right));
  v.right = Normalise(Cross(v.up, v.back));
  ComputeTranslation(v);
  return 0;
}

void ResetViews(EngineState& e) {
  RenderState& r = Renderer(e);
  r.perWindowViews = false;
  r.preferredUp = {0, 0, 1};
  r.alternativeUp = {0, 1, 0};
  r.flight = FlightPaths{};
  e.sharedView = DefaultView();
  // The current view, the up vectors and the look vector must all be in place before
  // ComputeCameraMatrix, which reads every one of them.
  e.camera = &e.sharedView;
  r.look = e.sharedView.forward;
  ComputeCameraMatrix(e, true, nullptr);
  NewProjection(e);
}

RenderWindow* FindWindowRecord(RenderState& r, WindowHandle window) {
  // A free record holds a null window, so searching for null would otherwise hand out a free
  // record as if it were in use.
  if (window == nullptr) return nullptr;
  for (auto& w : r.windows)
    if (w->window == window) return w.get();
  return nullptr;
}

uint16_t FindRenderWindow(EngineState& e, WindowHandle window, RenderWindow** record) {
  RenderState& r = Renderer(e);
  size_t position = 0;
  while (position < r.windows.size() && r.windows[position]->window != nullptr) ++position;
  if (position == r.windows.size()) {
    try {
      // Records are held by pointer, so growing the list does not move them, and e.camera may go
      // on pointing into one.
      r.windows.push_back(std::make_unique<RenderWindow>());
    } catch (const std::bad_alloc&) {
      return vk::kInsufficientMemory;
    }
  }
  RenderWindow& w = *r.windows[position];
  w.window = window;
  w.prepared = 0;
  // Only the first 31 positions get a bit, since ShowObject uses the top bit of the mask as a mark
  // of its own. Later windows get 0 and can still have a view, but no visibility of their own.
  w.bit = position < 31 ? 1u << position : 0u;
  w.view = *e.camera;
  *record = &w;
  return 0;
}

uint16_t WindowRecord(EngineState& e, WindowHandle window, RenderWindow** record) {
  *record = FindWindowRecord(Renderer(e), window);
  if (*record != nullptr) return 0;
  return FindRenderWindow(e, window, record);
}

void SyncWindowViews(EngineState& e) {
  RenderState& r = Renderer(e);
  if (r.perWindowViews) return;
  // Free records are passed over, because FindRenderWindow copies the current view into a record
  // when it is claimed.
  for (auto& w : r.windows)
    if (w->window != nullptr && &w->view != e.camera) w->view = *e.camera;
  r.perWindowViews = true;
}

ViewRecord& DrawingView(EngineState& e, RenderWindow& record) {
  return Renderer(e).perWindowViews ? record.view : e.sharedView;
}

uint16_t SetPerspective(EngineState& e, float fieldOfView, float nearDistance, float farDistance) {
  LightState& l = e.world.light;
  e.camera->orthographic = 0;
  e.camera->fieldOfView = fieldOfView * kDegree;
  // A distance of 0 selects the default. The near and far distances lie in the world's light
  // state, not in the view, so setting them for one view changes them for the others too.
  l.nearCurrent = nearDistance != 0 ? nearDistance : l.nearDefault;
  l.farCurrent = farDistance != 0 ? farDistance : l.farDefault;
  NewProjection(e);
  return 0;
}

uint16_t SetOrthographic(EngineState& e, float size, float nearDistance, float farDistance) {
  LightState& l = e.world.light;
  e.camera->orthographic = 1;
  e.camera->orthographicSize = size;
  l.nearCurrent = nearDistance != 0 ? nearDistance : l.nearDefault;
  l.farCurrent = farDistance != 0 ? farDistance : l.farDefault;
  NewProjection(e);
  return 0;
}

uint16_t SetEye(EngineState& e, Vec3 eye) {
  e.camera->eye = eye;
  ComputeTranslation(*e.camera);
  return 0;
}

uint16_t SetViewDirection(EngineState& e, Vec3 look) {
  Renderer(e).look = look;
  return ComputeCameraMatrix(e, true, nullptr);
}

uint16_t LookAt(EngineState& e, Vec3 eye, Vec3 target) {
  e.camera->eye = eye;
  Renderer(e).look = target - eye;
  uint16_t error = ComputeCameraMatrix(e, true, nullptr);
  // ComputeCameraMatrix returns before its own translation step when it fails, which would leave
  // the terms belonging to the old eye.
  if (error != 0) ComputeTranslation(*e.camera);  // the eye has moved all the same
  return error;
}

uint16_t SetViewAngles(EngineState& e, float azimuth, float elevation, float distance) {
  Vec3 look{0, distance, 0};
  // A distance of nearly 0 would leave a zero look vector, which ComputeCameraMatrix refuses, so a
  // length of 1 stands in.
  if (std::fabs(distance) < 0.00001f) look.y = 1;
  // Elevation must come first, while the look vector still lies along y. Turned by an azimuth of
  // 90 degrees first, it would lie along the x axis and the elevation would have no effect.
  look = RotateAboutAxis(kAxisX, look, -elevation * kDegree);
  look = RotateAboutAxis(kAxisZ, look, azimuth * kDegree);
  return SetViewDirection(e, look);
}

uint16_t MoveEye(EngineState& e, float right, float forward, float up) {
  ViewRecord& v = *e.camera;
  // Uses the unit vector back rather than forward, whose length is the look distance and would
  // scale the step. Forward is unchanged, so the look point moves along with the eye.
  v.eye = v.eye + v.right * right - v.back * forward + v.up * up;
  ComputeTranslation(v);
  return 0;
}

// Turns the view about a fixed eye: kind 0 about the preferred up, kind 1 about the view's own
// right. Forward and up get the same rotation and so stay perpendicular.
uint16_t PanView(EngineState& e, int16_t kind, float angle) {
  ViewRecord& v = *e.camera;
  Vec3 axis;
  if (kind == 0)
    axis = Renderer(e).preferredUp;
  else if (kind == 1)
    axis = v.right;
  else
    return vk::kBadPanMode;
  float a = angle * kDegree;
  v.forward = RotateAboutAxis(axis, v.forward, a);
  v.up = Normalise(RotateAboutAxis(axis, v.up, a));
  RotateView(v);
  return 0;
}

// Swings the eye round the look point, which stays where it is. With the eye at (0, -10, 0) and
// forward (0, 10, 0), half a turn of kind 0 gives E = (0, 10, 0): the eye goes to (0, 10, 0) and
// forward becomes (0, -10, 0).
uint16_t PivotView(EngineState& e, int16_t kind, float angle) {
  ViewRecord& v = *e.camera;
  Vec3 axis;
  if (kind == 0)
    axis = kAxisZ;
  else if (kind == 1)
    axis = v.right;
  else if (kind == 2)
    axis = v.up;
  else
    return vk::kBadPivotMode;
  float a = angle * kDegree;
  Vec3 look = v.eye + v.forward;
  Vec3 E = RotateAboutAxis(axis, -v.forward, a);
  if (kind != 2) {
    // Rotates the tip of the up vector, measured from the look point, then takes off the rotated
    // eye, which leaves the rotated up. Kind 2 turns about up itself, so up needs no change.
    Vec3 U = RotateAboutAxis(axis, v.up - v.forward, a);
    v.up = Normalise(U - E);
  }
  v.eye = look + E;
  v.forward = -E;
  RotateView(v);
  return 0;
}

// Does not turn the view by itself: the vectors count from the next ComputeCameraMatrix or PanView
// on.
uint16_t SetUpVectors(EngineState& e, Vec3 up, Vec3 alternative) {
  RenderState& r = Renderer(e);
  r.preferredUp = Normalise(up);
  r.alternativeUp = Normalise(alternative);
  return 0;
}

uint16_t RollView(EngineState& e, float angle) {
  ViewRecord& v = *e.camera;
  v.up = Normalise(RotateAboutAxis(v.forward, v.up, angle * kDegree));
  RotateView(v);
  return 0;
}

// Up and the eye stay, so reversing forward reverses right as well, and the camera faces the other
// way without turning upside down.
uint16_t TurnBehind(EngineState& e) {
  ViewRecord& v = *e.camera;
  v.forward = -v.forward;
  RotateView(v);
  return 0;
}

uint16_t SelectView(EngineState& e, WindowHandle window) {
  // Comes before e.camera moves, because the first call copies the view that is current now into
  // the windows. A null window switches per-window views on too.
  SyncWindowViews(e);
  if (window == nullptr) {
    e.camera = &e.sharedView;
    return 0;
  }
  RenderWindow* record = nullptr;
  if (uint16_t error = WindowRecord(e, window, &record)) return error;
  e.camera = &record->view;
  return 0;
}

// The source window must already have a record, while the destination gets one if needed. With no
// window recorded at all the call fails, even for the shared view alone.
uint16_t CopyView(EngineState& e, WindowHandle from, WindowHandle to) {
  RenderState& r = Renderer(e);
  SyncWindowViews(e);
  bool anyRecord = false;
  for (auto& w : r.windows) anyRecord = anyRecord || w->window != nullptr;
  if (!anyRecord) return vk::kBadWindowHandle;
  const ViewRecord* source = &e.sharedView;
  if (from != nullptr) {
    RenderWindow* record = FindWindowRecord(r, from);
    if (record == nullptr) return vk::kBadWindowHandle;
    source = &record->view;
  }
  ViewRecord* destination = &e.sharedView;
  if (to != nullptr) {
    RenderWindow* record = nullptr;
    if (uint16_t error = WindowRecord(e, to, &record)) return error;
    destination = &record->view;
  }
  *destination = *source;
  return 0;
}

// Reading a view also switches per-window views on.
uint16_t GetView(EngineState& e, WindowHandle window, ViewReport* report) {
  if (report == nullptr || report->size != sizeof(ViewReport)) return vk::kStructureIsIncorrectLength;
  SyncWindowViews(e);
  const ViewRecord* v = &e.sharedView;
  if (window != nullptr) {
    RenderWindow* record = FindWindowRecord(Renderer(e), window);
    if (record == nullptr) return vk::kBadWindowHandle;
    v = &record->view;
  }
  ToArray(v->eye, report->eye);
  ToArray(v->eye + v->forward, report->lookPoint);
  ToArray(v->back, report->back);
  ToArray(v->up, report->up);
  ToArray(v->right, report->right);
  // Back points away from the line of sight, so a level view has back.z 0 and gives 90 - 90 = 0,
  // and looking straight down has back.z 1 and gives 0 - 90 = -90.
  report->elevation = Acosf(Clamp1(v->back.z)) / kDegree - 90.0f;
  float h = Sqrtf(static_cast<double>(v->back.x) * v->back.x + static_cast<double>(v->back.y) * v->back.y);
  float azimuth;
  if (h > 0.00001f) {
    // The arcsine covers only half the circle, and the sign of back.y picks the other half.
    // Looking along +y, back is (0, -1, 0): a becomes 180 degrees, the azimuth 360, and the last
    // step brings it to 0. Looking along +x gives 90.
    float a = Asinf(Clamp1(v->back.x / h));
    if (v->back.y < 0) a = kPi - a;
    if (a > kPi) a -= 2 * kPi;
    azimuth = 180.0f + a / kDegree;
  } else {
    // Looking straight up or down leaves no horizontal direction to measure, so the azimuth
    // settles at about 180.
    azimuth = 180.0f - h;
  }
  if (azimuth > 180.0f) azimuth -= 360.0f;
  report->azimuth = azimuth;
  report->fieldOfView = v->fieldOfView / kDegree;
  report->orthographicSize = v->orthographicSize;
  report->orthographic = v->orthographic;
  return 0;
}

bool BuildFlightPoints(const float* points, const int16_t* counts, uint16_t count, std::vector<Vec3>* path) {
  path->clear();
  if (points == nullptr) return false;
  for (uint16_t i = 0; i < count; ++i) {
    int repeat = counts != nullptr ? counts[i] : 1;
    Vec3 p = FromArray(points + 3 * size_t{i});
    // Repeating a point draws the curve closer to it: two points with counts 1 and 3 make a path
    // of four. A count of 0 or less leaves the point out.
    for (int k = 0; k < repeat; ++k) path->push_back(p);
  }
  return !path->empty();
}

Vec3 AverageFlightPoints(const std::vector<Vec3>& path, float t) {
  // The path must not be empty, or the subtraction wraps round; BuildFlightPoints returns false
  // for an empty one. Returning the end points directly also keeps log(0) out of the sums below.
  const size_t n = path.size() - 1;
  if (n == 0 || t <= 0) return path.front();
  if (t >= 1) return path.back();
  // The Bernstein weights C(n, i) t^i (1 - t)^(n - i), formed one from the next as logarithms so
  // that a path of many points neither underflows nor overflows.
  const double lt = std::log(static_cast<double>(t)), lu = std::log1p(-static_cast<double>(t));
  double logWeight = static_cast<double>(n) * lu;
  double x = 0, y = 0, z = 0;
  for (size_t i = 0; i <= n; ++i) {
    double w = std::exp(logWeight);
    x += w * path[i].x;
    y += w * path[i].y;
    z += w * path[i].z;
    // For three points at t = 0.5 the first weight is 0.25; the factors 2/1 and then 1/2, each
    // times t / (1 - t) = 1, give 0.5 and 0.25.
    if (i < n) logWeight += std::log(static_cast<double>(n - i) / static_cast<double>(i + 1)) + lt - lu;
  }
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

uint16_t SetFlightPath(EngineState& e, const FlightPathRecord* record, const float* cameraPoints,
                       const int16_t* cameraCounts, const float* targetPoints, const int16_t* targetCounts,
                       const float* upPoints, const int16_t* upCounts) {
  FlightPaths& f = Renderer(e).flight;
  // The old path goes first, so after a null record or any error no path is set. The new one is
  // built aside and moved in only when complete.
  f = FlightPaths{};
  if (record == nullptr) return 0;
  if (record->reserved != 0) return vk::kBadFlightData;
  FlightPaths next;
  next.flags = record->flags;
  try {
    if (next.flags & kFlightRideClay) {
      TrapState* row = FindDefinedTrap(e, record->trap);
      if (row == nullptr) return vk::kUndefinedTrap;
      if (!(row->flags & kRowLaunched)) return vk::kUnlaunchedTrap;
      next.trap = record->trap;
    } else if (!BuildFlightPoints(cameraPoints, cameraCounts, record->cameraPoints, &next.camera)) {
      return vk::kBadFlightData;
    }
    if (!BuildFlightPoints(targetPoints, targetCounts, record->targetPoints, &next.target)) return vk::kBadFlightData;
    // The up path is optional: with both its start and end at 0, the up points are not looked at
    // and the view's usual up vectors serve.
    if (record->upStart != 0 || record->upEnd != 0) {
      next.upStart = record->upStart;
      next.upEnd = record->upEnd;
      if (!BuildFlightPoints(upPoints, upCounts, record->upPoints, &next.up)) return vk::kBadFlightData;
    }
  } catch (const std::bad_alloc&) {
    return vk::kBadFlightData;
  }
  next.set = true;
  f = std::move(next);
  return 0;
}

uint16_t FlightView(EngineState& e, float fraction) {
  RenderState& r = Renderer(e);
  const FlightPaths& f = r.flight;
  if (!f.set) return vk::kUndefinedFlightPath;
  float t = fraction > 0 ? (fraction < 1 ? fraction : 1.0f) : 0.0f;  // NaN too gives 0
  Vec3 C, S;
  if (f.flags & kFlightRideClay) {
    // The trap is looked up again for each view, since its state may have changed after the path
    // was set.
    TrapState* row = FindDefinedTrap(e, f.trap);
    if (row == nullptr) return vk::kUndefinedTrap;
    if (!(row->flags & kRowLaunched)) return vk::kUnlaunchedTrap;
    ClayPosition at;
    // The fraction runs over the clay's first segment: 0 is its start and 1 its endTime.
    if (uint16_t error = ClayPositionAtTime(e, *row, t * row->segments[0].endTime, 0, &at)) return error;
    C = at.position;
    S = row->P;
  } else {
    C = AverageFlightPoints(f.camera, t);
    S = f.camera.front();
  }
  Vec3 T = AverageFlightPoints(f.target, t);
  Vec3 upOverride;
  bool withUp = !f.up.empty();
  if (withUp) {
    if (t <= f.upStart)
      upOverride = f.up.front();
    else if (t >= f.upEnd)
      upOverride = f.up.back();
    else
      upOverride = AverageFlightPoints(f.up, (t - f.upStart) / (f.upEnd - f.upStart));
  }
  ViewRecord& v = *e.camera;
  bool newForward;
  if (f.flags & kFlightLookAtTarget) {
    r.look = T - C;
    newForward = true;
  } else {
    // Looks along the line from the start of the camera path to the target, not from where the
    // camera is now. When that equals the present forward, only the up and right axes are worked
    // out again.
    r.look = T - S;
    newForward = !Same(r.look, v.forward);
  }
  if (uint16_t error = ComputeCameraMatrix(e, newForward, withUp ? &upOverride : nullptr)) return error;
  // The eye moves only once the axes are accepted, so a refused direction leaves it in place.
  // ComputeCameraMatrix used the old eye, hence the second translation.
  v.eye = C;
  ComputeTranslation(v);
  return 0;
}

// The size of flightRate is the seconds for the whole path from 0 to 1, and its sign is the
// direction. From 0 with rate 2, 1000 ms gives 1000 / 2001, about 0.5; a flight from 0.5 to 1 at
// that rate ends after about one second.
void UpdateFlightCamera(EngineState& e, RenderWindow& record, uint32_t now) {
  if (record.flightRate == 0) return;
  float f =
      static_cast<float>(now - record.flightStartTime) / (record.flightRate * 1000.0f + 1.0f) + record.flightStart;
  ViewRecord* previous = e.camera;
  e.camera = &DrawingView(e, record);
  bool going = record.flightRate > 0 ? f < record.flightEnd : f > record.flightEnd;
  if (going) {
    FlightView(e, f);
  } else {
    FlightView(e, record.flightEnd);
    // Cleared before the callback, so that a new flight started from inside it is not wiped out.
    record.flightRate = 0;
  }
  e.camera = previous;
  // Called after e.camera is put back, so the callback finds the caller's current view.
  if (!going && record.flightDone != nullptr) record.flightDone(record.window);
}

uint16_t FlightAuto(EngineState& e, WindowHandle window, float start, float end, float duration,
                    FlightDoneCallback done) {
  RenderState& r = Renderer(e);
  if (!r.flight.set) return vk::kUndefinedFlightPath;
  RenderWindow* record = nullptr;
  if (uint16_t error = WindowRecord(e, window, &record)) return error;
  // A flight still running is cut short here, and its own callback hears of it before the record
  // is overwritten.
  if (record->flightRate != 0 && record->flightDone != nullptr) record->flightDone(record->window);
  auto clamp = [](float x) { return x > 0 ? (x < 1 ? x : 1.0f) : 0.0f; };
  start = clamp(start);
  end = clamp(end);
  record->flightStart = start;
  record->flightEnd = end;
  record->flightDone = done;
  record->flightStartTime = r.platform->Milliseconds();
  if (start == end || !(duration > 0)) {
    // Nothing to animate: the camera goes to the end at once, and the flight is over.
    record->flightRate = 0;
    ViewRecord* previous = e.camera;
    e.camera = &DrawingView(e, *record);
    uint16_t error = FlightView(e, end);
    e.camera = previous;
    if (done != nullptr) done(record->window);
    return error;
  }
  record->flightRate = start > end ? -duration : duration;
  // Sets the camera to the start position at once, without waiting for the next frame.
  UpdateFlightCamera(e, *record, record->flightStartTime);
  if (record->ticker != nullptr) record->ticker->Resume();
  return 0;
}

uint16_t GetSceneExtent(EngineState& e, SceneExtent* extent) {
  if (extent == nullptr) return 0;
  std::shared_lock<vk::SharedMutex> hold(e.world.lock);
  const SceneStore& s = e.world.store;
  // The bounds start inside out, so the first vertex replaces both ends of each axis.
  SceneExtent x{1e20f, -1e20f, 1e20f, -1e20f, 1e20f, -1e20f};
  bool seen = false;
  for (const SceneObject& o : s.objects) {
    if (o.flags & (kObjectText | kObjectBackground)) continue;
    for (uint32_t k = 0; k < o.vertexCount && size_t{o.firstVertex} + k < s.vertices.size(); ++k) {
      Vec3 p = s.vertices[o.firstVertex + k];
      x.lowX = std::fmin(x.lowX, p.x);
      x.highX = std::fmax(x.highX, p.x);
      x.lowY = std::fmin(x.lowY, p.y);
      x.highY = std::fmax(x.highY, p.y);
      x.lowZ = std::fmin(x.lowZ, p.z);
      x.highZ = std::fmax(x.highZ, p.z);
      seen = true;
    }
  }
  *extent = seen ? x : SceneExtent{};
  return 0;
}

// The mask holds a bit per window, and its top bit marks it as restricted. Hiding an object from
// the one window in 0x80000002 leaves 0x80000000, which is still distinct from the unrestricted 0.
// Without a window, show clears the restriction and hide does nothing.
uint16_t ShowObject(EngineState& e, WindowHandle window, uint32_t id, int32_t group, int16_t show) {
  uint32_t bit = 0;
  if (window != nullptr) {
    RenderWindow* record = nullptr;
    if (uint16_t error = WindowRecord(e, window, &record)) return error;
    bit = record->bit;
    if (bit == 0) return vk::kTooManyWindowsToRestrictObjectVisibility;
  } else if (show == 0) {
    return 0;
  }
  std::unique_lock<vk::SharedMutex> hold(e.world.lock);
  SceneStore& s = e.world.store;
  for (SceneObject& o : s.objects) {
    // An id of 0 and the groups 0 and -1 match nothing, so passing them leaves that way of
    // choosing objects out.
    bool byId = id != 0 && o.objectNumber == id;
    bool byGroup = group != 0 && group != -1 && o.modelInstance == group;
    if (!byId && !byGroup) continue;
    if (bit == 0)
      o.visibility = 0;
    else if (show != 0)
      o.visibility |= bit | 0x80000000u;
    else
      o.visibility = (o.visibility & ~bit) | 0x80000000u;
    // The lists depend on the visibility masks, so they are marked to be built again.
    s.pending |= kPendingBackgroundLists | kPendingObjectLists;
  }
  return 0;
}

uint16_t ModelStatus(EngineState& e, uint32_t model, int16_t* animating) {
  std::shared_lock<vk::SharedMutex> hold(e.world.lock);
  const std::vector<ModelInstance>& instances = e.world.instances;
  // Model 0 skips the check and goes straight to ModelAnimating. For others the range test must
  // come first, as it guards the index.
  if (model != 0 && (model >= instances.size() || instances[model].state == kInstanceFree))
    return vk::kInvalidOrUndefinedModelValue;
  if (animating != nullptr) *animating = ModelAnimating(e.world, model) ? 1 : 0;
  return 0;
}

}  // namespace vk::engine
