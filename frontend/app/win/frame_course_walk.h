// The course walk in the main window: the walk command (32888) makes a CWalkCourse over the loaded
// layout, the frame's timer 5 steps it; the main 3D view shows the walk's text and moves to each
// target's stand, the score card follows, the projector shows the text too.
#pragma once
#include <memory>

#include "app/course_walk_port.h"
#include "designer/walk_course.h"
#include "designer/win/walk_course_texts.h"

class FrameCore;
class FrameViews;
class FrameProjectorWindow;
class CProjectorViewWindow;
class CScoreCardView;

// The main window's windows the walk shows its text and targets in.
struct CourseWalkWindows {
  CWindow& frame;
  FrameViews& views;
  CScoreCardView& scoreCard;
  const std::unique_ptr<CProjectorViewWindow>& projectorView;
  FrameProjectorWindow& projector;
};

class FrameCourseWalk : public CourseWalkPort, public designer::WalkFrame {
 public:
  FrameCourseWalk(FrameCore& frame, const CourseWalkWindows& windows) : m_frame(frame), m_windows(windows) {}
  FrameCourseWalk(const FrameCourseWalk&) = delete;
  FrameCourseWalk& operator=(const FrameCourseWalk&) = delete;

  designer::CWalkCourse* Walk() const { return m_walk.get(); }

  // CourseWalkPort
  bool IsWalking() override { return m_walk != nullptr; }  // a walk exists only while it runs
  int Start(int flags) override;
  int Step() override;
  void Stop() override;
  void End() override;
  const LayoutTarget* CurrentRecord() override;
  CString Text() override;

  // WalkFrame
  int GetCurrentTarget() const override;
  bool SelectTarget(int number) override;
  bool PrepareLaunch() override;
  bool AreFlightsOver() override;
  void EndTarget() override;
  CString GetStationName() override;
  void PostRelease() override;
  bool IsViewMoving() override;
  void SetViewStatusText(const CString& text) override;
  void RepaintView() override;
  void SelectScoreCardEntry(const CString& name) override;
  void RepaintScoreCard() override;
  void ShowOnProjector(const CString& text) override;
  CString WalkMessage(unsigned n, const CString& item1, const CString& item2) override;

 private:
  FrameCore& m_frame;
  CourseWalkWindows m_windows;
  std::unique_ptr<designer::CWalkCourse> m_walk;
  designer::WalkCourseTexts m_texts;
  // The walk ends its own targets: the frame's stop then is not the user's.
  bool m_stepping = false;
};
