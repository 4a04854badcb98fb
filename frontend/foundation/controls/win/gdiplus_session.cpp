/*
 * Keeps one GDI+ token for the process behind a mutex, so concurrent callers cannot start it twice
 * and a shut-down ends exactly the start that was made.
 */
#include "foundation/controls/win/gdiplus_session.h"

#include <mutex>

namespace vk::controls {
namespace {

struct GdiplusSession {
  std::mutex lock;
  ULONG_PTR token = 0;
  bool started = false;
};

GdiplusSession& Session() {
  static GdiplusSession session;
  return session;
}

}  // namespace

bool EnsureGdiplusStarted() {
  GdiplusSession& session = Session();
  const std::lock_guard<std::mutex> guard(session.lock);
  if (!session.started) {
    Gdiplus::GdiplusStartupInput input;
    // A failed start leaves the flag false, so the next call tries again.
    session.started = Gdiplus::GdiplusStartup(&session.token, &input, nullptr) == Gdiplus::Ok;
  }
  return session.started;
}

void ShutdownGdiplus() {
  GdiplusSession& session = Session();
  const std::lock_guard<std::mutex> guard(session.lock);
  if (!session.started) return;
  Gdiplus::GdiplusShutdown(session.token);
  session.started = false;
  session.token = 0;
}

}  // namespace vk::controls
