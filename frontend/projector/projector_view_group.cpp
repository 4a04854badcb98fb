/*
 * Fans each call out to the views the group holds. Every method wraps its arguments in a lambda
 * and hands it to ForEach, which runs it on one view after another before returning, so an empty
 * group does nothing. The group keeps only the view pointers, not the values passed through: a
 * view added later gets none of the earlier calls and has to be brought up to date by its owner.
 */
#include "projector/projector_view_group.h"

void CProjectorViewGroup::AddHitMark(int index, float x, float y, int value) {
  // Capturing by reference is enough, since the lambda is used up before this method returns.
  ForEach([&](CProjectorView& v) { v.AddHitMark(index, x, y, value); });
}
void CProjectorViewGroup::ClearText(unsigned flags) {
  ForEach([&](CProjectorView& v) { v.ClearText(flags); });
}
void CProjectorViewGroup::Reset() {
  ForEach([](CProjectorView& v) { v.Reset(); });
}
void CProjectorViewGroup::ClearCounters() {
  ForEach([](CProjectorView& v) { v.ClearCounters(); });
}
void CProjectorViewGroup::SetText(int block, const wchar_t* text, unsigned flags) {
  ForEach([&](CProjectorView& v) { v.SetText(block, text, flags); });
}
void CProjectorViewGroup::PrepareFlight(int slot, const ProjectorLaunch& launch, CGameTarget* gameTarget) {
  // The views all get the same gameTarget pointer, which is null when the caller leaves it out.
  ForEach([&](CProjectorView& v) { v.PrepareFlight(slot, launch, gameTarget); });
}
void CProjectorViewGroup::OnSessionState(int state) {
  ForEach([&](CProjectorView& v) { v.OnSessionState(state); });
}
void CProjectorViewGroup::DrawShot(int slot) {
  // This asks for path samples rather than a drawing; the fixed -1.0 leaves callers no way to
  // choose a duration.
  ForEach([&](CProjectorView& v) { v.SampleClayPath(slot, -1.0); });
}
void CProjectorViewGroup::ComputeShotSpread() {
  ForEach([](CProjectorView& v) { v.ComputeTrapExtent(); });
}
void CProjectorViewGroup::DrawClayFrame(CDrawList* list, int trap, int slot, int nowMs, const float* position,
                                        const float* shotComponents) {
  // One list is shared: with two views, the second is handed the list the first has already worked
  // on.
  ForEach([&](CProjectorView& v) { v.DrawClayFrame(list, trap, slot, nowMs, position, shotComponents); });
}
void CProjectorViewGroup::SetScoreSource(ProjectorScoreSource* scores, const wchar_t* targetName) {
  ForEach([&](CProjectorView& v) { v.SetScoreSource(scores, targetName); });
}
void CProjectorViewGroup::ResetTrack() {
  ForEach([](CProjectorView& v) { v.ClearShots(); });
}
void CProjectorViewGroup::AddFirstMark(int trap, const double position[3]) {
  // The leading 1 is what tells this mark from AddSecondMark, which passes 2 through the same
  // AddShot.
  ForEach([&](CProjectorView& v) { v.AddShot(1, trap, position); });
}
void CProjectorViewGroup::AddSecondMark(int trap, const double position[3]) {
  ForEach([&](CProjectorView& v) { v.AddShot(2, trap, position); });
}
void CProjectorViewGroup::UpdateHitMark(int index, const float* point, int value) {
  ForEach([&](CProjectorView& v) { v.UpdateHitMark(index, point, value); });
}
void CProjectorViewGroup::PlaceTextBlocks(bool redraw) {
  ForEach([&](CProjectorView& v) { v.PlaceTextBlocks(redraw); });
}
void CProjectorViewGroup::SetDisplayBit(bool on) {
  ForEach([&](CProjectorView& v) { v.SetShowShotAim(on); });
}
void CProjectorViewGroup::SetCountdown(int n) {
  ForEach([&](CProjectorView& v) { v.SetCountdown(n); });
}
void CProjectorViewGroup::SetScoreCounts(int target, bool show) {
  // Despite the name, this sets which shots are filtered, not a count.
  ForEach([&](CProjectorView& v) { v.SetShotFilter(target, show); });
}
void CProjectorViewGroup::ShowMessage(const wchar_t* text, int kind, unsigned flags) {
  ForEach([&](CProjectorView& v) { v.ShowMessage(text, kind, flags); });
}
void CProjectorViewGroup::SetBackgroundRect(const PixelRect* source) {
  ForEach([&](CProjectorView& v) { v.SetBackgroundRect(source); });
}
void CProjectorViewGroup::LoadBackgroundImage(const CString& name, double angle, const PixelRect* source,
                                              PictureNameSource from) {
  ForEach([&](CProjectorView& v) { v.LoadBackgroundImage(name, angle, source, from); });
}
void CProjectorViewGroup::Redraw(bool update) {
  ForEach([&](CProjectorView& v) { v.Invalidate(update); });
}

void CProjectorViewGroup::PrepareGameTargets(bool keep) {
  ForEach([&](CProjectorView& v) { v.PrepareGameTargets(keep); });
}

void CProjectorViewGroup::ClearGameTargets() {
  ForEach([](CProjectorView& v) { v.ClearGameTargets(); });
}
