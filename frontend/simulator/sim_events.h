// SimEventState: the one record of the simulator's events in the process, and
// SimulatorEventThunk, the callback every binding hands to VKSimOpen. The engine calls the thunk
// on its reader or motion thread, one event at a time; each event is kept here and posted to the
// window that holds the simulator event window:
//
//   event  log           kept                                   message (wParam, lParam)
//   0      set "X "                                             WM_USER+27 (0, 0)
//   2      set "A "      first shots emptied                    WM_USER+20 (0, 0)
//   3      append "L "                                          WM_USER+21 (trap, 0)
//   4      append "B "                                          WM_USER+22 (0, 0); the answer below
//   5                    raw slot 0 and slot n (record +16)     WM_USER+22 (1, that slot)
//   6      "w", then     evaluated slot 0 and slot n (+24),     WM_USER+22 (2, that slot)
//          "H "/"N "/"M " the first two since the call
//   10                   imager report, only while wanted       WM_USER+23 (0, the report)
//   12     set "R "                                             WM_USER+26 (value, 0)
//
// Event 4 is answered 1 (refused) without an event window; the main window's AcceptShot decides
// while the main window holds it; a set-up dialog holding it takes every shot (0).
//
// The engine thread writes the slots, the first shots and the log under one lock, held only to
// copy, never while posting or calling out; the window thread reads them by copying out under the
// same lock (CopyPosted with the lParam of a message, or by slot). A posted slot address stays
// valid for the life of the process.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/core/cstring.h"
#include "vkgraph.h"

class MainWindowServices;

// Posts a window message (the system's PostMessage); false when it could not be posted.
class SimulatorMessagePoster {
 public:
  virtual ~SimulatorMessagePoster() = default;
  virtual bool PostWindowMessage(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

// A record of the simulator's events as kept: the first 460 bytes of its SimShotRecord.
struct SimShotSlot {
  alignas(4) std::uint8_t bytes[kSimShotRecordBasicSize];

  std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8); }
};

class SimEventState {
 public:
  static constexpr unsigned kWmUser = 0x400;
  enum Message : unsigned {
    kCallHeard = kWmUser + 20,
    kFlightEnded = kWmUser + 21,
    kShot = kWmUser + 22,
    kImagerReport = kWmUser + 23,
    kReleaseArmed = kWmUser + 26,
    kLinkError = kWmUser + 27,
  };
  static constexpr int kSlots = 3;

  // The process's one state.
  static SimEventState& Instance();

  SimEventState() = default;
  SimEventState(const SimEventState&) = delete;
  SimEventState& operator=(const SimEventState&) = delete;

  // ---- window thread ----
  // The window that receives the messages (null: none). A dialog that needs them keeps the
  // value it found and puts it back when it closes.
  void SetEventWindow(void* window) { m_eventWindow.store(window); }
  void* EventWindow() const { return m_eventWindow.load(); }
  // The main window and what it answers for event 4 (both null when it goes away).
  void SetMainWindow(void* window, MainWindowServices* services);
  void SetImagerReportsWanted(bool wanted) { m_imagerReportsWanted.store(wanted); }
  bool ImagerReportsWanted() const { return m_imagerReportsWanted.load(); }
  // Who posts the messages (the binding that opens the link sets it).
  void SetPoster(SimulatorMessagePoster* poster) { m_poster.store(poster); }

  void ResetFirstShots();
  int FirstShotCount() const;
  // The frame's own first shot i (0 or 1; a replayed shot): the first shots become those up to
  // it. False for another i, or a slot 1 without a slot 0.
  bool SetFirstShot(int i, const SimShotSlot& record);
  // A verdict the frame reached itself (a pointing exercise's) in kept first shot i's hit word;
  // false when the slot holds no shot.
  bool SetFirstShotHit(int i, bool hit);
  CString GetEventLog() const;
  // Copies of what was kept; false when there is no such record.
  bool CopyFirstShot(int i, SimShotSlot& out) const;
  bool CopyRawShot(int slot, SimShotSlot& out) const;
  bool CopyEvaluatedShot(int slot, SimShotSlot& out) const;
  bool CopyImagerReport(SimShotSlot& out) const;
  // The record whose address a message carried in lParam; false for any other address.
  bool CopyPosted(std::intptr_t lParam, SimShotSlot& out) const;

  // Back to the state at start (tests).
  void Clear();

  // ---- engine thread ----
  std::uint16_t OnSimulatorEvent(std::int32_t event, std::int32_t value, const void* data);

 private:
  std::atomic<void*> m_eventWindow{nullptr};
  std::atomic<void*> m_mainWindow{nullptr};
  std::atomic<MainWindowServices*> m_mainServices{nullptr};
  std::atomic<bool> m_imagerReportsWanted{false};
  std::atomic<SimulatorMessagePoster*> m_poster{nullptr};

  mutable std::mutex m_lock;  // the records, the count and the log
  SimShotSlot m_raw[kSlots] = {};
  SimShotSlot m_evaluated[kSlots] = {};
  SimShotSlot m_first[2] = {};
  SimShotSlot m_imagerReport = {};
  bool m_rawKept[kSlots] = {}, m_evaluatedKept[kSlots] = {}, m_imagerKept = false;
  int m_firstCount = 0;
  CString m_log;

  void Post(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
  const SimShotSlot* FindPosted(std::intptr_t lParam) const;
};

// The callback given to VKSimOpen (opened with flag 0x080, so it gets the open record's user
// value, which it does not use).
std::uint16_t VKAPI SimulatorEventThunk(std::int32_t event, std::int32_t value, void* data, std::int32_t user);
