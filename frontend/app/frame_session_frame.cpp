// What a session, its timers and the score card read and ask of the frame, answered from the
// frame's layout, shooter and gun and the session window.
#include "app/frame_session_frame.h"

#include "app/frame_session.h"
#include "data/gun_details.h"
#include "data/layout_text.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "sessions/shooting_session.h"

// Answers a session's questions by passing them to the frame (layout, shooter, gun), to the
// session window or to the platform behind the application data, holding nothing itself but
// references to those three. The target record, position and gun lookups copy plain values out;
// when they find nothing they return false and leave the output untouched, so a caller must test
// the result before reading it. Opening a layout or setting the shooter changes the frame's own
// state, which outlasts the call.
bool FrameSessionAnswers::ReadTargetRecord(const LayoutTarget* record, TargetRecordValues& values) {
  if (record == nullptr) return false;
  values.name = record->name;
  values.station = record->stand;
  values.trapA = record->firstTrap;
  values.trapB = record->secondTrap;
  // A mark of 0 or less is reported as -1, so a reader sees one value for no marked trap: 3 stays
  // 3, 0 becomes -1.
  values.firstTrap = record->markedTrap > 0 ? record->markedTrap : -1;
  return true;
}

void FrameSessionAnswers::BuildOlympicTrapTargets() {
  CWorldDefinition& layout = m_frame.Layout();
  // A layout without a table number draws from table 1: 0 gives 1, while 5 stays 5.
  const int table = layout.GetTrenchTable() > 0 ? layout.GetTrenchTable() : 1;
  layout.BuildOlympicTrapTargets(table, layout.NoMarkedTrap(), nullptr, 0);
}

void FrameSessionAnswers::BuildRandomTrapTargets() { m_frame.Layout().BuildRandomTrapTargets(nullptr, 0); }

int FrameSessionAnswers::LayoutOptions(int word) {
  return word == 0 ? m_frame.Layout().DisciplineFlags() : m_frame.Layout().PlayOptions();
}

CString FrameSessionAnswers::LayoutDisplayName() { return m_frame.Layout().GetDisplayName(); }

CString FrameSessionAnswers::LayoutName() {
  const CWorldDefinition& layout = m_frame.Layout();
  if (!layout.GetLayoutName().IsEmpty()) return layout.GetLayoutName();
  const CString& path = layout.GetPath();
  // ReverseFind gives -1 when there is no backslash, so adding 1 then starts at 0 and keeps the
  // whole text. For C:\a\b.lay the last backslash is at 4 and Mid(5) gives b.lay, extension
  // included.
  return path.Mid(path.ReverseFind(L'\\') + 1);
}

int FrameSessionAnswers::LayoutTargetCount() { return m_frame.Layout().GetTargetCount(); }

const LayoutTarget* FrameSessionAnswers::LayoutTargetRecord(int n) {
  const CWorldDefinition& layout = m_frame.Layout();
  return n >= 1 && n <= layout.GetTargetCount() ? layout.GetTarget(n) : nullptr;
}

CString FrameSessionAnswers::LayoutDisciplineCode() { return m_frame.Layout().GetDiscipline(); }

int FrameSessionAnswers::TargetListOffset() {
  const int rounds = m_frame.Layout().GetRoundCount();
  return rounds > 0 ? rounds : 1;
}

bool FrameSessionAnswers::GetStationPosition(const CWorldDefinition* world, int station, double position[3]) {
  const LayoutStand* stand = world != nullptr ? world->GetStand(station) : nullptr;
  if (stand == nullptr) return false;
  position[0] = stand->x;
  position[1] = stand->y;
  position[2] = stand->z;
  return true;
}

bool FrameSessionAnswers::GetTrapPosition(const CWorldDefinition* world, int trap, double position[3]) {
  const LayoutTrap* record = world != nullptr ? world->GetTrap(trap) : nullptr;
  if (record == nullptr) return false;
  position[0] = record->x;
  position[1] = record->y;
  position[2] = record->z;
  return true;
}

bool FrameSessionAnswers::GetCurrentShooter(ShooterValues& shooter) {
  return ShooterValuesOf(m_frame.CurrentUser(), shooter);
}

bool FrameSessionAnswers::GetCurrentGun(GunValues& gun) {
  const CGunDetails* currentGun = m_frame.CurrentGun();
  if (currentGun == nullptr) return false;
  gun.id = currentGun->GunID;
  gun.name = currentGun->name;
  // Barrels are numbered from 1 but the array from 0, so barrel 1 goes to index 0.
  gun.muzzleVelocity[0] = currentGun->Barrel(1).velocity;
  gun.muzzleVelocity[1] = currentGun->Barrel(2).velocity;
  return true;
}

void FrameSessionAnswers::SetShooterOnlineScores(CUserDetails* user, const CString& email, int onlineScores) {
  if (user == nullptr) return;
  // Only the record in memory changes; nothing here writes it to a file.
  user->Email = email;
  user->OnlineScores = onlineScores;
}

WindowHandle FrameSessionAnswers::MainFormWindow() { return m_window.MainFormWindow(); }

void FrameSessionAnswers::ShowTargetDistances(double first, double second) {
  m_window.ShowTargetDistances(first, second);
}

int FrameSessionAnswers::GetTargetListSelection() { return m_window.GetTargetListSelection(); }

std::intptr_t FrameSessionAnswers::GetTargetListItemData(int index) { return m_window.GetTargetListItemData(index); }

void FrameSessionAnswers::SelectTargetListItem(int index) { m_window.SelectTargetListEntry(index); }

// The list refilled is the window's target list.
void FrameSessionAnswers::FillStandCombo() { m_window.FillTargetList(); }

bool FrameSessionAnswers::GetScoreString(int groupSize, CString& marks) {
  return m_window.GetScoreString(groupSize, marks);
}

void FrameSessionAnswers::SendPanelNotification(WindowHandle panel, int code, int value) {
  if (panel != nullptr) m_window.SendPanelNotification(panel, code, value);
}

CString FrameSessionAnswers::RootMessage(int n, const std::vector<CString>& items) {
  // Root messages take the same path as SectionMessage, with a null section in place of a name.
  return SubstituteItems(m_app.Platform().SectionText(nullptr, static_cast<unsigned>(n)), items);
}

int FrameSessionAnswers::ShowMessageBox(const CString& text, const CString& caption, unsigned style) {
  return m_app.Platform().ShowMessageBox(m_window.FrameWindow(), text, caption, style);
}

RandomSource& FrameSessionAnswers::Random() { return ProcessRandomSource(); }

CString FrameSessionAnswers::SectionMessage(const wchar_t* section, int n, const std::vector<CString>& items) {
  return SubstituteItems(m_app.Platform().SectionText(section, static_cast<unsigned>(n)), items);
}

void FrameSessionAnswers::LoadWorldInViews(const CString& path) {
  m_frame.LoadWorld(path);
  // Cleared after the load, so that any message put up while loading goes too.
  m_frame.ClearViewMessages();
}

bool FrameSessionAnswers::OpenLayoutFile(const CString& path, int flags) {
  // References, not copies: the assignments below write the frame's own saved layout and target.
  CString& savedLayoutPath = m_frame.SavedLayoutPath();
  int& savedTarget = m_frame.SavedTarget();
  // A path already saved is never overwritten. If A is open and B is borrowed, A is saved;
  // borrowing C next still leaves A as the layout to return to.
  const bool remember = (flags & 4) != 0 && savedLayoutPath.IsEmpty();
  if (remember) {
    // Read before the open, which makes the new layout current when it succeeds.
    savedLayoutPath = m_frame.CurrentLayoutPath();
    savedTarget = m_frame.Cycle().currentTarget;
  }
  if (m_frame.OpenLayout(path, flags)) return true;
  // Nothing was borrowed: the layout before stays the user's own.
  if (remember) {
    // Undoes only what this call saved; a layout kept by an earlier borrowing stays.
    savedLayoutPath.Empty();
    savedTarget = 0;
  }
  return false;
}

void FrameSessionAnswers::SetTitle(const CString& title) { m_window.SetTitle(title); }

WindowHandle FrameSessionAnswers::SidePanelContainer() { return m_window.SidePanelContainer(); }

void FrameSessionAnswers::SetShooter(int shooterId, int gunId, int flags) {
  CUserDetailsArray* users = m_app.users.get();
  if (users == nullptr) return;
  CUserDetails* user = nullptr;
  // Ends at the first user with the number; empty slots are skipped.
  for (int i = 0; i < users->GetCount() && user == nullptr; ++i) {
    if (users->Get(i) != nullptr && users->Get(i)->UserID == shooterId) user = users->Get(i);
  }
  // An unknown number leaves the frame's present shooter and gun as they are.
  if (user == nullptr) return;
  CGunDetails* gun = user->FindGunById(gunId);
  // Shared guns are searched second, so the shooter's own gun wins when both carry the number.
  if (gun == nullptr) gun = users->FindSharedGunById(gunId);
  // The gun may still be null here; the frame's SetShooter settles that case.
  m_frame.SetShooter(user, gun, flags);
}
