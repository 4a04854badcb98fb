// What a projector view reads of a gun-motion recording to draw the gun's trace, and the screen
// points it keeps in it. The main window hands the view its recording through this port
// (app/frame_projector.h adapts CRovAzovezRecording); the tests give fakes.
#pragma once

// One sample of the trace, counted from the recording's first steady frame.
struct ProjectorTraceSample {
  double time = 0;           // seconds, alignment offset added
  int mode = 0;              // the sensor mode: 1 gives flat angles (a, b)
  int marker = 0;            // 1 the first frame after the first shot, 2 after the second, else 0
  double a = 0, b = 0;       // horizontal and vertical components of the aim (mode 1)
  double direction[3] = {};  // the gun's direction (x across, y away, z up)
};

// The clays of a replayed target as one view drew them: the shown bits (bit 0 slot 0, bit 1 slot
// 1) and each slot's start and end pixels and size.
struct ProjectorClayPositions {
  unsigned shown = 0;
  int start[2][2] = {};
  int end[2][2] = {};
  int size[2] = {};
};

class ProjectorRecording {
 public:
  virtual ~ProjectorRecording() = default;
  // 2 = the three-phase trace of the two markers.
  virtual int Kind() = 0;
  virtual int SampleCount() = 0;
  // False outside the samples.
  virtual bool Sample(int i, ProjectorTraceSample& out) = 0;
  virtual int ShotCount() = 0;
  // Shot i's time (seconds) and the clay's room position at that shot; false outside the shots.
  virtual bool Shot(int i, double& time, double position[3]) = 0;
  // The sensor's heading offset (radians).
  virtual double Heading() = 0;
  // The screen points one view (its key) keeps in the recording: x and y of every sample, and
  // x, y and dot size of the clay paths of slots 0 and 1. Null when no room could be had.
  virtual float* AllocTracePoints(const void* key, int n) = 0;
  virtual float* TracePoints(const void* key) = 0;
  virtual float* AllocPathPoints(const void* key, int slot, int n) = 0;
  virtual float* PathPoints(const void* key, int slot, int& count) = 0;
  // The clays one view keeps in the recording: false when none are kept (load) or there is no
  // room for another view (store).
  virtual bool StoreClays(const void* key, const ProjectorClayPositions& clays) = 0;
  virtual bool LoadClays(const void* key, ProjectorClayPositions& clays) = 0;
};
