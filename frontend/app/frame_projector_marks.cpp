/*
 * Puts the muzzle alignment's and the coaching script's output on the projector. Both classes
 * fetch their view or view group afresh on each call and keep no pointer to it, so a projector
 * window may come and go between calls, and a call without one draws nothing. Coaching marks go to
 * the whole group, while the blank screen and the flight that clay positions are read from belong
 * to the projector window's view alone.
 */
#include "app/frame_projector_marks.h"

// ---- the muzzle alignment -------------------------------------------------------------------

void ProjectorMuzzlePort::ShowMessage(const CString& text, int kind, int flags) {
  CProjectorView* view = m_host.View();
  if (view == nullptr) return;
  // No text takes the message off, whatever the placement asked.
  view->ShowMessage(text.IsEmpty() ? nullptr : text.GetString(), kind, static_cast<unsigned>(flags));
}

void ProjectorMuzzlePort::ClearText(int block) {
  if (CProjectorView* view = m_host.View()) view->ClearText(static_cast<unsigned>(block));
}

void ProjectorMuzzlePort::ResetView() {
  if (CProjectorView* view = m_host.View()) view->Reset();
}

bool ProjectorMuzzlePort::AngleToScreen(double x, double y, int& px, int& py) {
  CProjectorView* view = m_host.View();
  if (view == nullptr) return false;
  PixelPoint pixel;
  view->AngleToScreen(pixel, x, y);
  const PixelRect client = view->Client();
  // The right and bottom edges lie outside: in a client area from 0 to 800, x = 799 is accepted
  // and 800 refused. The caller's px and py are written only on success, so they keep their old
  // values on false.
  if (pixel.x < client.left || pixel.x >= client.right || pixel.y < client.top || pixel.y >= client.bottom)
    return false;
  px = pixel.x;
  py = pixel.y;
  return true;
}

// ---- coaching -------------------------------------------------------------------------------

bool ProjectorCoachingMarks::HasViews() {
  CProjectorViewGroup* group = m_group();
  return group != nullptr && group->Count() > 0;
}

void ProjectorCoachingMarks::BlankScreenOff() {
  if (CProjectorView* view = m_windowView()) view->SetBlankScreen(false, true);
}

void ProjectorCoachingMarks::ResetTrack() {
  if (CProjectorViewGroup* group = m_group()) group->ResetTrack();
}

namespace {

void ProjectorMarksToDouble(const float position[3], double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = position[i];
}

}  // namespace

void ProjectorCoachingMarks::AddHoldPoint(int trap, const float position[3]) {
  CProjectorViewGroup* group = m_group();
  if (group == nullptr) return;
  double p[3];
  ProjectorMarksToDouble(position, p);
  group->AddFirstMark(trap, p);
}

void ProjectorCoachingMarks::AddKillPoint(int trap, const float position[3]) {
  CProjectorViewGroup* group = m_group();
  if (group == nullptr) return;
  double p[3];
  ProjectorMarksToDouble(position, p);
  group->AddSecondMark(trap, p);
}

void ProjectorCoachingMarks::SetScoreCounts(int target, int value) {
  if (CProjectorViewGroup* group = m_group()) group->SetScoreCounts(target, value != 0);
}

void ProjectorCoachingMarks::SetSessionState(int state) {
  if (CProjectorViewGroup* group = m_group()) group->OnSessionState(state);
}

void ProjectorCoachingMarks::ShowClaysAt(int trapA, int trapB, int ms) {
  CProjectorViewGroup* group = m_group();
  CProjectorView* window = m_windowView();
  // Only a missing group ends the call; without a window the clays are still drawn, with no
  // position.
  if (group == nullptr) return;
  // The window's flight (its clay states) is the one its view owns.
  ClayStateSource* flight = window != nullptr ? window->Owner() : nullptr;
  const int traps[2] = {trapA, trapB};
  for (int slot = 0; slot < 2; ++slot) {
    if (traps[slot] <= 0) continue;
    double at[3] = {};
    // The flight counts in seconds, so 1500 ms asks for 1.5. When it has no clay then,
    // DrawClayFrame is still called with a null position, as skipping it would leave the earlier
    // picture standing.
    const bool has = flight != nullptr && flight->GetClayStateAtTime(traps[slot], ms / 1000.0, at);
    const float position[3] = {static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2])};
    group->DrawClayFrame(nullptr, traps[slot], slot, ms, has ? position : nullptr, nullptr);
  }
}

void ProjectorCoachingMarks::Redraw(bool now) {
  if (CProjectorViewGroup* group = m_group()) group->Redraw(now);
}
