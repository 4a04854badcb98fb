// What the coaching script has of the main frame's windows: the side bar, the media player and the
// stop-motion sliders of the main form and the target tools panel, and the projector views it marks.
#pragma once
#include "app/frame_coaching.h"
#include "sessions/win/coaching_side_bar.h"

class CMainFormView;
class CTargetToolsPanelForm;
class FrameProjectorWindow;

// The frame's windows the coaching script reaches.
struct CoachingWindows {
  CCoachingSideBar& sideBar;
  CMainFormView& mainForm;
  CTargetToolsPanelForm& targetTools;
  FrameProjectorWindow& projector;
};

class FrameCoachingHost final : public CoachingHost {
 public:
  explicit FrameCoachingHost(const CoachingWindows& windows);
  CoachingSideBarPort& CoachingSideBar() override;
  CoachingMediaPort& CoachingMedia() override { return m_media; }
  void SetCoachingSliders(int position) override;
  bool IsCoachingSideBarVisible() override;
  ProjectorCoachingMarks& CoachingProjector() override {  // the marks over the frame's projector window
    return m_marks;
  }

 private:
  CoachingWindows m_windows;
  CMciMediaPlayer m_media;
  ProjectorCoachingMarks m_marks;
};
