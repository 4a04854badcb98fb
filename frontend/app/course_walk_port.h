// The course walk as the frame drives it: the walk command (32888) starts and ends it, the frame's
// timer 5 steps it, the target's stop stops it and the score card names what the walk shows.
// The program's is the window side's (it owns the designer's CWalkCourse); none without windows.
#pragma once
#include "platform/core/cstring.h"

struct LayoutTarget;

class CourseWalkPort {
 public:
  virtual ~CourseWalkPort() = default;
  virtual bool IsWalking() = 0;
  // A new walk over the loaded layout with the flags (bit 0 launches each target, bit 1 walks the
  // preview list); the step period in milliseconds, negative when no walk could start.
  virtual int Start(int flags) = 0;
  // One tick: 2 when the walk has finished, 3 when it was stopped, else 0.
  virtual int Step() = 0;
  // The user's stop: the next step ends the walk.
  virtual void Stop() = 0;
  // The walk deleted, the target current before it current again; the projector's walk text
  // cleared.
  virtual void End() = 0;
  // The target record the walk shows now (none between records).
  virtual const LayoutTarget* CurrentRecord() = 0;
  // The name of the record being walked to.
  virtual CString Text() = 0;
};
