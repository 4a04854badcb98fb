/*
 * Carries the shot tests' calls to the main view and its engine binding, both reached through
 * View(); the side pane, stand window, gun-motion and projector calls go to their own owners. Shot
 * and PerfectShot work on the caller's record in place, and DrawShotObjects and ShowResult can
 * then draw from that record. Nothing is kept here between calls, so the caller holds the record
 * and passes it on.
 */
#include "app/win/frame_shot_tests.h"

#include <cstring>

#include "app/frame_core.h"
#include "app/frame_ports.h"
#include "app/win/frame_session_window.h"
#include "app/win/frame_views.h"

namespace {

constexpr std::uint32_t kPatternPlayMode = 1;
constexpr std::uint16_t kPatternPlayHeads = 0x3F;
constexpr float kPatternPlayStep = 20.0f;
constexpr unsigned kOwnWorldFlag = 0x10000;

}  // namespace

// The main view's binding steers the unit, as the target cycle's does.
CVKGraphView& FrameShotTests::View() { return m_windows.views.mainView; }

int FrameShotTests::StopUnit(int code) { return View().SimStop(code); }

void FrameShotTests::SendSimValues() { View().Engine().SetSimValues(false); }

int FrameShotTests::PlayWithShotRequest(int trapA, int trapB, const ShotRecord& request) {
  // Every head shoots with the same request, one 208-byte record after the other.
  std::uint8_t records[2 * sizeof(ShotRecord)] = {};
  std::memcpy(records, &request, kShotRecordBasicSize);
  // The second copy starts at the basic size, not at sizeof(ShotRecord): the records lie back to
  // back at bytes 0 and 208, and whatever is left of the buffer stays zero.
  std::memcpy(records + kShotRecordBasicSize, &request, kShotRecordBasicSize);
  return View().SimPlay(trapA, trapB, 0, kPatternPlayMode, kPatternPlayHeads, 1.0f, kPatternPlayStep, records, true);
}

int FrameShotTests::Shot(int trap, ShotRecord& record) {
  return View().Engine().Shot(static_cast<std::uint32_t>(trap), &record);
}

int FrameShotTests::PerfectShot(int trap, ShotRecord& record) {
  // The engine call takes a point record too; it is dropped here, so the caller gets the code and
  // the shot record.
  PerfectShotPoint point{};
  return View().Engine().PerfectShot(static_cast<std::uint32_t>(trap), &record, &point);
}

void FrameShotTests::SetMainView() { View().SetView(); }

void FrameShotTests::DrawShotObjects(const ShotRecord& record) {
  View().DrawShotObjects(m_frame.GetLayout(), record, m_frame.App().ClaySizeMultiplier2, nullptr, kOwnWorldFlag);
}

void FrameShotTests::ShowResult(int trap, const ShotRecord& record, int message, unsigned flags) {
  SimClayResult entry{};
  entry.trap = trap;
  entry.head = 1;
  // Just the basic part is copied; any bytes of entry.shot beyond it keep their zeros.
  std::memcpy(static_cast<void*>(&entry.shot), &record, kShotRecordBasicSize);
  GraphShotResult result;
  View().ShowResult(m_frame.GetLayout(), entry, 0, trap, &result, static_cast<unsigned>(message), flags);
}

void FrameShotTests::RepaintMainView() {
  if (View().m_hWnd) View().Invalidate();
}

void FrameShotTests::ShowMainViewText(const CString& text) { View().SetMessage(text, nullptr, 0); }

CString FrameShotTests::FormatDistance(double metres) { return View().FormatDistance(metres, false); }

int FrameShotTests::SidePaneWidth() {
  // -1 stands for no splitter window, so a caller must not take it as a width to restore.
  return m_windows.sideSplitter.m_hWnd ? m_windows.sideSplitter.GetSplitterPos() : -1;
}

void FrameShotTests::SetSidePaneWidth(int width) {
  if (!m_windows.sideSplitter.m_hWnd) return;
  m_windows.sideSplitter.SetSplitterPos(width);
  m_windows.frame.UpdateLayout();
}

void FrameShotTests::ShowMainFormInSidePanel() { m_windows.sessionWindow.ShowMainFormPanel(); }

void FrameShotTests::ShowStandWindow() { m_afterShow.ShowStandWindow(true); }

// The gun-motion client's aim from its zeroed sensor; none while no client runs or before a sample.
bool FrameShotTests::GunMotionAim(double* horizontal, double* vertical) {
  // Exists() is asked first, so CurrentAim is not called without a client.
  return m_frame.MotionClient().Exists() && m_frame.MotionClient().CurrentAim(horizontal, vertical);
}

bool FrameShotTests::ProjectorFlightTime(int* milliseconds) {
  // On false, *milliseconds is left as the caller had it.
  if (!m_frame.HasProjectorWindow()) return false;
  *milliseconds = m_frame.ProjectorWindow().FlightTimeMs();
  return true;
}
