/*
 * Receives the engine's events, keeps copies of their records and tells the current event window
 * by posted message. An event is first stored or logged under the lock, then posted after the lock
 * is released, so the window thread can fetch the record by the address in lParam. Just event 4
 * asks the main window for an answer. The window pointers, the poster and the imager switch are
 * atomics outside the lock.
 */
#include "simulator/sim_events.h"

#include <cstddef>
#include <cstring>

#include "simulator/main_window_services.h"

namespace {

// Fields of the records the events carry.
constexpr std::size_t kRawSlotAt = 16;
constexpr std::size_t kEvaluatedSlotAt = 24;
constexpr std::size_t kFlagsAt = 26;
constexpr std::size_t kHitAt = 212;
constexpr std::size_t kNearMissAt = 214;

// Slot number from the record's 16-bit word at the given offset. With kSlots at 3, words 1 and 2
// select their own slot; 0, 3 or more fall back to slot 0, which keeps the array index in range.
int SlotOf(const SimShotSlot& s, std::size_t at) {
  const int n = s.U16(at);
  return n >= 1 && n < SimEventState::kSlots ? n : 0;
}

}  // namespace

SimEventState& SimEventState::Instance() {
  static SimEventState state;
  return state;
}

void SimEventState::SetMainWindow(void* window, MainWindowServices* services) {
  // Cleared in the order the engine thread reads them, so it never pairs a window with
  // services that are going away.
  m_mainServices.store(services);
  m_mainWindow.store(window);
}

void SimEventState::ResetFirstShots() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_firstCount = 0;
}

int SimEventState::FirstShotCount() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_firstCount;
}

CString SimEventState::GetEventLog() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return CString(m_log.View());
}

bool SimEventState::SetFirstShot(int i, const SimShotSlot& record) {
  std::lock_guard<std::mutex> hold(m_lock);
  // Shots must fill without a gap: with nothing kept, i = 1 is refused.
  if (i < 0 || i > 1 || i > m_firstCount) return false;
  m_first[i] = record;
  // Replacing shot 0 drops a kept shot 1, as the count goes from 2 back to 1.
  m_firstCount = i + 1;
  return true;
}

bool SimEventState::SetFirstShotHit(int i, bool hit) {
  // The hit word of the evaluated shot block, which follows the record's 32-byte head.
  constexpr std::size_t kHitWordAt = 32 + offsetof(ShotRecord, broken);
  const std::uint16_t word = hit ? 1 : 0;
  std::lock_guard<std::mutex> hold(m_lock);
  // The bound is the count, not the array size: slots past it may still hold bytes from before the
  // last reset.
  if (i < 0 || i >= m_firstCount) return false;
  std::memcpy(m_first[i].bytes + kHitWordAt, &word, sizeof word);
  return true;
}

bool SimEventState::CopyFirstShot(int i, SimShotSlot& out) const {
  std::lock_guard<std::mutex> hold(m_lock);
  if (i < 0 || i >= m_firstCount) return false;
  out = m_first[i];
  return true;
}

bool SimEventState::CopyRawShot(int slot, SimShotSlot& out) const {
  std::lock_guard<std::mutex> hold(m_lock);
  // The kept flag tells a slot that was never filled from a record whose bytes happen to be zero.
  if (slot < 0 || slot >= kSlots || !m_rawKept[slot]) return false;
  out = m_raw[slot];
  return true;
}

bool SimEventState::CopyEvaluatedShot(int slot, SimShotSlot& out) const {
  std::lock_guard<std::mutex> hold(m_lock);
  if (slot < 0 || slot >= kSlots || !m_evaluatedKept[slot]) return false;
  out = m_evaluated[slot];
  return true;
}

bool SimEventState::CopyImagerReport(SimShotSlot& out) const {
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_imagerKept) return false;
  out = m_imagerReport;
  return true;
}

// Matches the address against the known slots without reading through it, so a foreign lParam
// merely yields null. No lock is needed, since the slots' addresses never change.
const SimShotSlot* SimEventState::FindPosted(std::intptr_t lParam) const {
  const auto* p = reinterpret_cast<const SimShotSlot*>(lParam);
  for (int i = 0; i < kSlots; ++i)
    if (p == &m_raw[i] || p == &m_evaluated[i]) return p;
  return p == &m_imagerReport ? p : nullptr;
}

bool SimEventState::CopyPosted(std::intptr_t lParam, SimShotSlot& out) const {
  const SimShotSlot* p = FindPosted(lParam);
  if (!p) return false;
  // The copy holds what the slot contains now: if a later shot reused the slot before the message
  // was handled, that later record is returned.
  std::lock_guard<std::mutex> hold(m_lock);
  out = *p;
  return true;
}

void SimEventState::Clear() {
  std::lock_guard<std::mutex> hold(m_lock);
  for (int i = 0; i < kSlots; ++i) {
    m_raw[i] = m_evaluated[i] = SimShotSlot();
    m_rawKept[i] = m_evaluatedKept[i] = false;
  }
  m_first[0] = m_first[1] = m_imagerReport = SimShotSlot();
  m_imagerKept = false;
  m_firstCount = 0;
  m_log.Empty();
  // The poster is not reset here; it stays as SetPoster left it.
  m_eventWindow.store(nullptr);
  m_mainServices.store(nullptr);
  m_mainWindow.store(nullptr);
  m_imagerReportsWanted.store(false);
}

void SimEventState::Post(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
  // Without a poster the message is dropped, and a failed post is ignored; the kept record remains
  // readable by slot.
  if (SimulatorMessagePoster* poster = m_poster.load()) poster->PostWindowMessage(window, message, wParam, lParam);
}

std::uint16_t SimEventState::OnSimulatorEvent(std::int32_t event, std::int32_t value, const void* data) {
  // Read once, so that the whole event deals with the same window even if a dialog swaps it
  // meanwhile.
  void* const window = m_eventWindow.load();
  SimShotSlot record;
  const bool hasRecord = data != nullptr && (event == 5 || event == 6 || event == 10);
  // Copied before the lock is taken. The engine's record must supply at least sizeof record.bytes
  // bytes for events 5, 6 and 10.
  if (hasRecord) std::memcpy(record.bytes, data, sizeof record.bytes);

  switch (event) {
    case 0:
    case 2:
    case 12: {
      {
        std::lock_guard<std::mutex> hold(m_lock);
        m_log = event == 0 ? L"X " : event == 2 ? L"A " : L"R ";
        if (event == 2) m_firstCount = 0;
      }
      if (window) {
        if (event == 0) Post(window, kLinkError, 0, 0);
        if (event == 2) Post(window, kCallHeard, 0, 0);
        if (event == 12) Post(window, kReleaseArmed, static_cast<std::uintptr_t>(value), 0);
      }
      return 0;
    }
    case 3:
    case 4: {
      {
        std::lock_guard<std::mutex> hold(m_lock);
        m_log += event == 3 ? L"L " : L"B ";
      }
      if (event == 3) {
        if (window) Post(window, kFlightEnded, static_cast<std::uintptr_t>(value), 0);
        return 0;
      }
      if (!window) return 1;
      // Posted before the decision, so the window hears of the shot spot even when AcceptShot then
      // refuses it.
      Post(window, kShot, 0, 0);
      if (window != m_mainWindow.load()) return 0;  // a set-up dialog takes every shot
      MainWindowServices* main = m_mainServices.load();
      // Called with the lock released, so AcceptShot may use this object's locking readers. Just
      // an answer of exactly 1 refuses; any other value, or no services, takes the shot.
      return main ? static_cast<std::uint16_t>(main->AcceptShot(0, data) == 1 ? 1 : 0) : 0;
    }
    case 5: {
      if (!hasRecord) return 0;
      const int slot = SlotOf(record, kRawSlotAt);
      {
        std::lock_guard<std::mutex> hold(m_lock);
        // Slot 0 always mirrors the latest shot, whatever its number, so slot 0 can be read
        // without knowing n.
        m_raw[0] = m_raw[slot] = record;
        m_rawKept[0] = m_rawKept[slot] = true;
      }
      if (window) Post(window, kShot, 1, reinterpret_cast<std::intptr_t>(&m_raw[slot]));
      return 0;
    }
    case 6: {
      if (!hasRecord) return 0;
      const int slot = SlotOf(record, kEvaluatedSlotAt);
      {
        std::lock_guard<std::mutex> hold(m_lock);
        if (record.U16(kFlagsAt) != 0) m_log += L"w";
        // A hit outranks a near miss. For example, nonzero flags with a zero hit word and a
        // nonzero near-miss word append "wN ".
        m_log += record.U16(kHitAt) != 0 ? L"H " : record.U16(kNearMissAt) != 0 ? L"N " : L"M ";
        m_evaluated[0] = m_evaluated[slot] = record;
        m_evaluatedKept[0] = m_evaluatedKept[slot] = true;
        // A third evaluated shot still fills its slot and the log, but is left out here until
        // event 2 or ResetFirstShots sets the count back to 0.
        if (m_firstCount < 2) m_first[m_firstCount++] = record;
      }
      if (window) Post(window, kShot, 2, reinterpret_cast<std::intptr_t>(&m_evaluated[slot]));
      return 0;
    }
    case 10: {
      // Unwanted reports are dropped before storing, so the previously kept report survives.
      if (!hasRecord || !m_imagerReportsWanted.load()) return 0;
      {
        std::lock_guard<std::mutex> hold(m_lock);
        m_imagerReport = record;
        m_imagerKept = true;
      }
      if (window) Post(window, kImagerReport, 0, reinterpret_cast<std::intptr_t>(&m_imagerReport));
      return 0;
    }
    default:
      return 0;
  }
}

// A plain function, as the engine's callback needs; it reaches the state through the singleton
// rather than the user value.
std::uint16_t VKAPI SimulatorEventThunk(std::int32_t event, std::int32_t value, void* data, std::int32_t) {
  return SimEventState::Instance().OnSimulatorEvent(event, value, data);
}
