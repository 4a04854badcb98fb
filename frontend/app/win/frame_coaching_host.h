// What the coaching script has of the main frame's windows: the side bar, the media player and the
// stop-motion sliders of the main form and the target tools panel.
#pragma once
#include "app/frame_coaching.h"
#include "sessions/win/coaching_side_bar.h"

class CMainFrame;

class FrameCoachingHost final : public CoachingHost {
 public:
  explicit FrameCoachingHost(CMainFrame& frame) : m_frame(frame) {}
  CoachingSideBarPort& CoachingSideBar() override;
  CoachingMediaPort& CoachingMedia() override { return m_media; }
  void SetCoachingSliders(int position) override;
  bool IsCoachingSideBarVisible() override;

 private:
  CMainFrame& m_frame;
  CMciMediaPlayer m_media;
};
