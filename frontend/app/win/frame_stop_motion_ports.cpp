/*
 * Freezes clays through the main view and turns a frozen clay's position into a computed shot, a
 * drawn pattern, a result or a laser point. PerfectShotAt is the shared step: it builds the shot
 * from the current gun and the clay's time, and DrawPatternAt and ShowClayResult draw what it
 * returns. The clay record comes from the caller each time, so a clay has to be frozen or
 * otherwise positioned before the methods that take one. ShowRawShot goes round that step and
 * sends a shot with a given spot straight to the engine.
 */
#include "app/win/frame_stop_motion_ports.h"

#include "app/win/main_frame.h"
#include "data/gun_details.h"
#include "foundation/win/message_section.h"
#include "vkgraph_paths.h"

namespace {

constexpr float kStopMotionEyeHeight = 1.5f;

}  // namespace

int FrameStopMotionPorts::FreezeTarget(int trap, int head, int position, int, unsigned flags,
                                       ClayPositionRecordEx* clay) {
  // Trap numbers start at 1. For anything lower the clay record is cleared, so that the caller
  // does not go on with an earlier clay's position.
  if (trap <= 0) {
    if (clay) *clay = ClayPositionRecordEx{};
    return -1;
  }
  int value = 0;
  // The target comes from the cycle state, and the unnamed kind argument is not used. The view
  // also writes a value, which is dropped here.
  return m_frame.ViewWindows().mainView.FreezeTarget(m_frame.CycleState().currentTarget, trap, head, position, clay,
                                                     flags, &value);
}

double FrameStopMotionPorts::LastFlightTime() { return m_frame.ViewWindows().mainView.Launch().duration; }

bool FrameStopMotionPorts::PerfectShotAt(int trap, int barrel, const ClayPositionRecordEx& clay, ShotRecord* shot) {
  // Without a gun *shot stays untouched; past this point it is overwritten even when the engine
  // then fails.
  if (m_frame.CurrentGun() == nullptr) return false;
  *shot = ShotRecord{};
  m_frame.CurrentGun()->FillShotParameters(*shot, barrel, clay.position.time);
  // Sets bits 1 to 3 and keeps the others, so options 0x1 becomes 0xF. This has to come before the
  // PerfectShot call, which is given the record.
  if (m_frame.App().DistanceFormat != 0) shot->options = static_cast<std::uint16_t>(shot->options | 0xE);
  PerfectShotPoint point{};
  return m_frame.ViewWindows().mainView.Engine().PerfectShot(static_cast<std::uint32_t>(trap), shot, &point) == 0;
}

int FrameStopMotionPorts::DrawPatternAt(int trap, int barrel, const ClayPositionRecordEx& clay, bool halo, bool game) {
  ShotRecord shot{};
  // 0 means that nothing was drawn, for want of a gun or of a computed shot.
  if (!PerfectShotAt(trap, barrel, clay, &shot)) return 0;
  std::int32_t haloId = 0;
  CVKGraphView& view = m_frame.ViewWindows().mainView;
  // A non-null pointer asks for the halo; the id written through it is not kept.
  return view.DrawShotObjects(m_frame.GetLayout(), shot, m_frame.App().ClaySizeMultiplier2, halo ? &haloId : nullptr,
                              game ? GraphView::kDrawGame : 0u);
}

void FrameStopMotionPorts::LookAtClay(const ClayPositionRecordEx& clay) {
  CVKGraphView& view = m_frame.ViewWindows().mainView;
  const float* eye = view.StandEyeNow();
  const float* at = clay.position.position;
  // Just the eye's x and y come from the stand; the height is the fixed one, whatever the view's
  // own third value is.
  view.Engine().Look(eye[0], eye[1], kStopMotionEyeHeight, at[0], at[1], at[2]);
  if (view.m_hWnd) view.Invalidate();
}

int FrameStopMotionPorts::ShowClayResult(int trap, bool firstView, int barrel, const ClayPositionRecordEx& clay,
                                         const CString& speed, const CString& trapName, const CString& barrelText,
                                         unsigned resultFlags) {
  CVKGraphView& view = firstView ? m_frame.ViewWindows().mainView : m_frame.ViewWindows().secondView;
  RootMessageSection.SetStringItem(13, speed);
  RootMessageSection.SetStringItem(14, trapName);
  RootMessageSection.SetStringItem(15, barrelText);
  SimClayResult entry{};
  entry.trap = trap;
  int marker = 0;
  // The result is shown in either case. Without a computed shot, or when DrawShot fails, marker
  // stays 0 and message 773 is used in place of 428.
  if (PerfectShotAt(trap, barrel, clay, &entry.shot)) {
    DrawClayRecord drawing{};
    drawing.size = sizeof drawing;
    drawing.parts = 1;
    drawing.points = 20;
    drawing.stipplePattern = 0xF0F0;
    drawing.stippleRepeat = 1;
    drawing.lineColour = drawing.curtainColour = drawing.markerColour = 4;
    if (view.Engine().DrawShot(static_cast<std::uint32_t>(trap), &drawing) == 0)
      marker = static_cast<int>(drawing.object);
  }
  GraphShotResult result{};
  // Barrels count from 1 here and from 0 in the view, so barrel 2 is passed as 1.
  view.ShowResult(m_frame.GetLayout(), entry, barrel - 1, trap, &result, marker != 0 ? 428u : 773u, resultFlags);
  return marker;
}

void FrameStopMotionPorts::PointLaserAtClay(int head, int trap, const ClayPositionRecordEx& clay) {
  CVKGraphView& view = m_frame.ViewWindows().mainView;
  ProjectRecord projected{};
  for (int i = 0; i < 3; ++i) projected.point[i] = clay.position.position[i];
  // When the point cannot be projected, the unit gets no new target and its laser is left as it
  // was.
  if (view.Engine().Project(static_cast<std::uint32_t>(trap), &projected) != 0) return;
  SimTargetRecord target{};
  target.x = projected.u;
  target.y = projected.v;
  target.reference = projected.surface;
  target.laserMode = 2;
  target.head = static_cast<std::uint16_t>(head);
  target.options = 1;
  view.SimTarget(&target);
}

bool FrameStopMotionPorts::ShowRawShot(int trap, int barrel, int spotX, int spotY, unsigned resultFlags) {
  if (m_frame.CurrentGun() == nullptr) return false;
  CVKGraphView& view = m_frame.ViewWindows().mainView;
  SimClayResult entry{};
  entry.trap = trap;
  m_frame.CurrentGun()->FillShotParameters(entry.shot, barrel, 0);
  // Set after the gun's parameters are filled in, so that the given spot stands. Both values must
  // fit in 16 signed bits, -32768 to 32767.
  entry.shot.spotX = static_cast<std::int16_t>(spotX);
  entry.shot.spotY = static_cast<std::int16_t>(spotY);
  if (view.Engine().Shot(static_cast<std::uint32_t>(trap), &entry.shot) != 0) return false;
  // The old drawings go only once the engine has accepted the shot; after a failure they stay on
  // show.
  view.Objects().DeleteAll();
  GraphShotResult result{};
  view.ShowResult(m_frame.GetLayout(), entry, 0, trap, &result, 770, resultFlags);
  const float* eye = view.StandEyeNow();
  // Look needs result.pattern, which ShowResult is handed to fill, so the two calls cannot change
  // places.
  view.Engine().Look(eye[0], eye[1], kStopMotionEyeHeight, result.pattern[0], result.pattern[1], result.pattern[2]);
  return true;
}

bool FrameStopMotionPorts::SecondBarrelChosen() {
  CTargetToolsPanelForm& tools = m_frame.targetToolsPanel;
  return tools.m_hWnd != nullptr && tools.Panel().SecondHeadChosen();
}
