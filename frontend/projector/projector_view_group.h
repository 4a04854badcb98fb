// CProjectorViewGroup: every projector view driven at once. The main window keeps one for its
// life: its own embedded view first, then the projector window's view while that is shown; each
// call is made, in order, on each view. The group borrows its views and never frees them.
//
//   CProjectorViewGroup group;  group.Init();
//   group.Add(&embedded);  group.Add(&projectorWindowView);
//   group.SetText(1, L"25 / 25", 0);  group.Redraw(true);
#pragma once
#include <vector>

#include "projector/projector_view.h"

class CProjectorViewGroup {
 public:
  void Init() { std::vector<CProjectorView*>().swap(m_views); }
  void Add(CProjectorView* view) {
    if (view != nullptr) m_views.push_back(view);
  }
  void Free() { Init(); }
  int Count() const { return static_cast<int>(m_views.size()); }
  CProjectorView* View(int index) const {
    return index >= 0 && index < Count() ? m_views[static_cast<std::size_t>(index)] : nullptr;
  }

  void AddHitMark(int index, float x, float y, int value);
  void ClearText(unsigned flags);
  void Reset();
  void ClearCounters();
  void SetText(int block, const wchar_t* text, unsigned flags);
  void PrepareFlight(int slot, const ProjectorLaunch& launch, CGameTarget* gameTarget = nullptr);
  void PrepareGameTargets(bool keep);
  void ClearGameTargets();
  void OnSessionState(int state);
  // Each view samples the slot's clay path over the slot's own duration.
  void DrawShot(int slot);
  void ComputeShotSpread();
  void DrawClayFrame(CDrawList* list, int trap, int slot, int nowMs, const float* position,
                     const float* shotComponents);
  void SetScoreSource(ProjectorScoreSource* scores, const wchar_t* targetName);
  void ResetTrack();
  void AddFirstMark(int trap, const double position[3]);
  void AddSecondMark(int trap, const double position[3]);
  void UpdateHitMark(int index, const float* point, int value);
  void PlaceTextBlocks(bool redraw);
  void SetDisplayBit(bool on);
  void SetCountdown(int n);
  void SetScoreCounts(int target, bool show);
  void ShowMessage(const wchar_t* text, int kind, unsigned flags);
  void SetBackgroundRect(const PixelRect* source);
  void LoadBackgroundImage(const CString& name, double angle, const PixelRect* source, PictureNameSource from);
  // Each view's whole window invalidated without erasing; with update, painted at once.
  void Redraw(bool update);

 private:
  // Calls op on each view; a view that went away during the call ends it quietly.
  template <typename Op>
  void ForEach(Op op) {
    const std::size_t n = m_views.size();
    for (std::size_t i = 0; i < n && i < m_views.size(); ++i) op(*m_views[i]);
  }
  std::vector<CProjectorView*> m_views;  // borrowed
};
