#include "platform/win/control_impl.h"

namespace {

// The innermost handler running on this thread. (A plain pointer into the handlers' own frames:
// in the Windows build a thread_local with a destructor is destroyed after its storage is freed.)
thread_local vk::win::ControlFrame* t_innermostControl = nullptr;

}  // namespace

namespace vk::win {

void EnterControl(ControlFrame& frame, void* object) {
  frame.object = object;
  frame.windowGone = false;
  frame.outer = t_innermostControl;
  t_innermostControl = &frame;
}

bool LeaveControl(ControlFrame& frame) {
  t_innermostControl = frame.outer;
  return frame.windowGone && !IsInControl(frame.object);
}

bool IsInControl(void* object) {
  for (ControlFrame* f = t_innermostControl; f != nullptr; f = f->outer)
    if (f->object == object) return true;
  return false;
}

void MarkControlDeleted(void* object) {
  for (ControlFrame* f = t_innermostControl; f != nullptr; f = f->outer)
    if (f->object == object) f->windowGone = true;
}

}  // namespace vk::win
