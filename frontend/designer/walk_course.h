// CWalkCourse: the course walk. The main window makes each target of its loaded layout current in
// turn (or each entry of the layout's preview list), its 3D view moves to the target's station and
// shows the target's and station's names; asked to, the walk launches each target and waits for
// its flights before it goes on. One Step per tick of the main window's timer 5:
//
//   walk = std::make_unique<CWalkCourse>();
//   SetTimer(5, walk->Start(walkFrame, layout, flags));        // 1000 ms
//   on timer 5:  if (int r = walk->Step(); r == 2 || r == 3) { KillTimer(5); walk->RestoreIfStopped(); walk.reset(); }
//   GetStationName: walk && walk->GetCurrentTargetRecord() ? its name : ...
//
// The main window clears kWalkPreviews when its layout has no preview records.
#pragma once
#include <cstdint>

#include "platform/core/cstring.h"

class CWorldDefinition;
struct LayoutTarget;

namespace designer {

// The main window, its 3D view, score card and projector as the walk uses them.
class WalkFrame {
 public:
  virtual ~WalkFrame() = default;
  virtual int GetCurrentTarget() const = 0;
  virtual bool SelectTarget(int number) = 0;
  // False when the current target cannot be launched now.
  virtual bool PrepareLaunch() = 0;
  // True when the current target's clays were launched and every flight has ended.
  virtual bool AreFlightsOver() = 0;
  virtual void EndTarget() = 0;
  virtual CString GetStationName() = 0;
  // WM_USER+20: the release that launches the prepared target.
  virtual void PostRelease() = 0;
  // The view still moves its camera to the station.
  virtual bool IsViewMoving() = 0;
  // The view's status text (empty clears it).
  virtual void SetViewStatusText(const CString& text) = 0;
  virtual void RepaintView() = 0;
  // The score card's caret to the entry of the name.
  virtual void SelectScoreCardEntry(const CString& name) = 0;
  virtual void RepaintScoreCard() = 0;
  // A message of kind 5 with flag 0x100 to the projector; nothing without a projector view.
  virtual void ShowOnProjector(const CString& text) = 0;
  // Message n of section "WalkCourse" with items 1 and 2.
  virtual CString WalkMessage(unsigned n, const CString& item1, const CString& item2) = 0;
};

class CWalkCourse {
 public:
  enum State : std::uint32_t {
    kWalkNext = 0,
    kWalkPause = 1,
    kWalkMoving = 2,
    kWalkPrepare = 4,
    kWalkLaunch = 8,
    kWalkWaiting = 16,
    kWalkFinished = 0x4000,
    kWalkStopped = 0x8000,
  };
  enum Flags : std::uint32_t { kWalkLaunchEach = 0x1, kWalkPreviews = 0x2 };
  // Step's answers.
  enum Result : int { kWalkContinue = 0, kWalkDone = 2, kWalkEnded = 3 };
  static constexpr int kWalkPeriod = 1000;

  CWalkCourse() = default;

  // Remembers its arguments, starts at the first record with one Step; the timer period (ms).
  int Start(WalkFrame& frame, const CWorldDefinition& layout, std::uint32_t flags);
  int Step();
  // The user's stop: the next Step ends the walk with 3.
  void Stop();
  // After a stop: the target current before the walk again, the view repainted; 1, else 0.
  int RestoreIfStopped();
  // The target being shown (none between records and once finished or stopped).
  const ::LayoutTarget* GetCurrentTargetRecord() const;
  // Message n with the shown target's name and its station's name, to the view and projector.
  void ShowText(unsigned n);

  const CString& GetText() const { return m_text; }
  std::uint32_t GetState() const { return m_state; }
  int GetIndex() const { return m_index; }

 private:
  // The target preview entry n (from 1) refers to, or 0.
  int PreviewTarget(int n) const;
  // The record shown at the present index: in preview mode the entry's target when it has one.
  const ::LayoutTarget* ShownRecord() const;

  CString m_text;
  std::uint32_t m_flags = 0;
  std::uint32_t m_state = kWalkPause;
  int m_index = 0;
  WalkFrame* m_frame = nullptr;
  const CWorldDefinition* m_layout = nullptr;
  int m_savedTarget = 0;
};

}  // namespace designer
