/*
 * Walks through a course's targets, or its previews, as a state machine that the caller drives by
 * calling Step repeatedly. Each stop goes from kWalkNext through kWalkMoving to kWalkPause, with
 * kWalkPrepare, kWalkLaunch and kWalkWaiting in between when kWalkLaunchEach is set. Start keeps
 * plain pointers to the frame and layout, so both must outlive the walk. Stepping should end at
 * kWalkDone or kWalkEnded, since neither changes the state and another Step would repeat the
 * restoring.
 */
#include "designer/walk_course.h"

#include "data/world_definition.h"

namespace designer {

int CWalkCourse::Start(WalkFrame& frame, const CWorldDefinition& layout, std::uint32_t flags) {
  m_frame = &frame;
  m_layout = &layout;
  m_flags = flags;
  m_index = 0;
  // Must be read before Step, which already selects the first target.
  m_savedTarget = frame.GetCurrentTarget();
  m_state = kWalkNext;
  Step();
  return kWalkPeriod;
}

// Returns 0 when the entry names no target, so callers can test the number directly. With 10
// targets, a stand of 4 gives 4 and a stand of 12 gives 0.
int CWalkCourse::PreviewTarget(int n) const {
  const ::LayoutTarget* entry = m_layout != nullptr ? m_layout->GetPreview(n) : nullptr;
  if (entry == nullptr) return 0;
  // An entry names a target by its number when both its words are 0.
  const int target = entry->stand;
  if (entry->markedTrap != 0 || entry->kind != 0) return 0;
  return target >= 1 && target <= m_layout->GetTargetCount() ? target : 0;
}

// A preview that names no target falls back to the target numbered m_index, where
// GetCurrentTargetRecord returns null.
const ::LayoutTarget* CWalkCourse::ShownRecord() const {
  if (m_layout == nullptr) return nullptr;
  if ((m_flags & kWalkPreviews) != 0) {
    if (const int target = PreviewTarget(m_index)) return m_layout->GetTarget(target);
  }
  return m_index >= 1 && m_index <= m_layout->GetTargetCount() ? m_layout->GetTarget(m_index) : nullptr;
}

const ::LayoutTarget* CWalkCourse::GetCurrentTargetRecord() const {
  // In kWalkNext, m_index still belongs to the stop just left. The comparison relies on the
  // finished and stopped states being numbered after all the running ones.
  if (m_state == kWalkNext || m_state >= kWalkFinished || m_layout == nullptr) return nullptr;
  if ((m_flags & kWalkPreviews) != 0) {
    const int target = PreviewTarget(m_index);
    return target != 0 ? m_layout->GetTarget(target) : nullptr;
  }
  return m_index >= 1 && m_index <= m_layout->GetTargetCount() ? m_layout->GetTarget(m_index) : nullptr;
}

void CWalkCourse::ShowText(unsigned n) {
  if (m_frame == nullptr) return;
  const ::LayoutTarget* record = ShownRecord();
  CString target, station;
  if (record != nullptr) {
    target = record->name;
    if (const LayoutStand* stand = m_layout->GetStand(record->stand)) station = stand->name;
  }
  const CString text = m_frame->WalkMessage(n, target, station);
  m_frame->SetViewStatusText(text);
  m_frame->ShowOnProjector(text);
}

int CWalkCourse::Step() {
  if (m_frame == nullptr || m_layout == nullptr) return kWalkContinue;
  WalkFrame& frame = *m_frame;
  switch (m_state) {
    case kWalkNext: {
      frame.SetViewStatusText(CString());
      if ((m_flags & kWalkPreviews) == 0) {
        if (m_index >= m_layout->GetTargetCount()) {
          m_state = kWalkFinished;
          return kWalkContinue;
        }
        m_text = m_layout->GetTarget(m_index + 1)->name;
        frame.SelectTarget(m_index + 1);
      } else {
        if (m_index >= m_layout->GetPreviewCount()) {
          m_state = kWalkFinished;
          return kWalkContinue;
        }
        m_text = m_layout->GetPreview(m_index + 1)->name;
        if (const int target = PreviewTarget(m_index + 1)) frame.SelectTarget(target);
      }
      frame.RepaintView();
      // Raised only after the selection, so the later states and ShowText find the current stop in
      // m_index. With 5 targets, index 4 selects target 5, and index 5 then finishes.
      ++m_index;
      m_state = kWalkMoving;
      return kWalkContinue;
    }
    case kWalkMoving:
      if (frame.IsViewMoving()) return kWalkContinue;
      m_state = (m_flags & kWalkLaunchEach) != 0 ? kWalkPrepare : kWalkPause;
      ShowText(1);
      if (const ::LayoutTarget* record = GetCurrentTargetRecord()) frame.SelectScoreCardEntry(record->name);
      frame.RepaintScoreCard();
      return kWalkContinue;
    case kWalkPause:
      m_state = kWalkNext;
      return kWalkContinue;
    case kWalkPrepare:
      // A launch that can't be prepared skips to the pause, so the walk goes on to the next stop.
      m_state = frame.PrepareLaunch() ? kWalkLaunch : kWalkPause;
      return kWalkContinue;
    case kWalkLaunch:
      frame.PostRelease();
      m_state = kWalkWaiting;
      return kWalkContinue;
    case kWalkWaiting:
      if (frame.AreFlightsOver()) {
        frame.EndTarget();
        m_state = kWalkPause;
      }
      return kWalkContinue;
    case kWalkFinished:
      frame.SelectTarget(m_savedTarget);
      frame.RepaintView();
      frame.SelectScoreCardEntry(frame.GetStationName());
      frame.RepaintScoreCard();
      return kWalkDone;
    case kWalkStopped:
      // Stop can come while flights are still under way, so the target is ended before the saved
      // one returns. The score card was already reset in Stop.
      frame.EndTarget();
      frame.SelectTarget(m_savedTarget);
      frame.RepaintView();
      return kWalkEnded;
    default:
      return kWalkContinue;
  }
}

void CWalkCourse::Stop() {
  if (m_frame == nullptr) {
    m_state = kWalkStopped;
    return;
  }
  m_frame->SetViewStatusText(CString());
  m_state = kWalkStopped;
  m_frame->SelectScoreCardEntry(m_frame->GetStationName());
  m_frame->RepaintScoreCard();
}

// Restores the saved target at once, without waiting for the next Step; the state stays
// kWalkStopped.
int CWalkCourse::RestoreIfStopped() {
  if (m_state != kWalkStopped || m_frame == nullptr) return 0;
  m_frame->SelectTarget(m_savedTarget);
  m_frame->RepaintView();
  return 1;
}

}  // namespace designer
