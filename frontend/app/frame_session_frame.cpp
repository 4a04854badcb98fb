// FrameCore as the sessions' SessionFrame: what a session, its timers and the score card read
// and ask of the frame, answered from the frame's layout, shooter and gun and its window port.
#include <cmath>

#include "app/frame_core.h"
#include "data/gun_details.h"
#include "data/layout_text.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "sessions/shooting_session.h"

bool FrameCore::ReadTargetRecord(const LayoutTarget* record, TargetRecordValues& values) {
  if (record == nullptr) return false;
  values.name = record->name;
  values.station = record->stand;
  values.trapA = record->firstTrap;
  values.trapB = record->secondTrap;
  values.firstTrap = record->markedTrap > 0 ? record->markedTrap : -1;
  return true;
}

void FrameCore::BuildOlympicTrapTargets() {
  const int table = layout.GetTrenchTable() > 0 ? layout.GetTrenchTable() : 1;
  layout.BuildOlympicTrapTargets(table, layout.NoMarkedTrap(), nullptr, 0);
}

void FrameCore::BuildRandomTrapTargets() { layout.BuildRandomTrapTargets(nullptr, 0); }

int FrameCore::LayoutOptions(int word) { return word == 0 ? layout.DisciplineFlags() : layout.PlayOptions(); }

CString FrameCore::LayoutDisplayName() { return layout.GetDisplayName(); }

CString FrameCore::LayoutName() {
  if (!layout.GetLayoutName().IsEmpty()) return layout.GetLayoutName();
  const CString& path = layout.GetPath();
  return path.Mid(path.ReverseFind(L'\\') + 1);
}

int FrameCore::LayoutTargetCount() { return layout.GetTargetCount(); }

const LayoutTarget* FrameCore::LayoutTargetRecord(int n) {
  return n >= 1 && n <= layout.GetTargetCount() ? layout.GetTarget(n) : nullptr;
}

CString FrameCore::LayoutDisciplineCode() { return layout.GetDiscipline(); }

// The target list holds the rounds (at least one line) and a separator ahead of target 1.
int FrameCore::TargetListOffset() { return layout.GetRoundCount() > 0 ? layout.GetRoundCount() : 1; }

bool FrameCore::GetStationPosition(const CWorldDefinition* world, int station, double position[3]) {
  const LayoutStand* stand = world != nullptr ? world->GetStand(station) : nullptr;
  if (stand == nullptr) return false;
  position[0] = stand->x;
  position[1] = stand->y;
  position[2] = stand->z;
  return true;
}

bool FrameCore::GetTrapPosition(const CWorldDefinition* world, int trap, double position[3]) {
  const LayoutTrap* record = world != nullptr ? world->GetTrap(trap) : nullptr;
  if (record == nullptr) return false;
  position[0] = record->x;
  position[1] = record->y;
  position[2] = record->z;
  return true;
}

bool FrameCore::GetCurrentShooter(ShooterValues& shooter) { return ShooterValuesOf(currentUser, shooter); }

bool FrameCore::GetCurrentGun(GunValues& gun) {
  if (currentGun == nullptr) return false;
  gun.id = currentGun->GunID;
  gun.name = currentGun->name;
  gun.muzzleVelocity[0] = currentGun->Barrel(1).velocity;
  gun.muzzleVelocity[1] = currentGun->Barrel(2).velocity;
  return true;
}

void FrameCore::SetShooterOnlineScores(CUserDetails* user, const CString& email, int onlineScores) {
  if (user == nullptr) return;
  user->Email = email;
  user->OnlineScores = onlineScores;
}

WindowHandle FrameCore::MainFormWindow() { return sessionWindow.MainFormWindow(); }

void FrameCore::ShowTargetDistances(double first, double second) { sessionWindow.ShowTargetDistances(first, second); }

int FrameCore::GetTargetListSelection() { return sessionWindow.GetTargetListSelection(); }

std::intptr_t FrameCore::GetTargetListItemData(int index) { return sessionWindow.GetTargetListItemData(index); }

void FrameCore::SelectTargetListItem(int index) { sessionWindow.SelectTargetListEntry(index); }

void FrameCore::FillStandCombo() { sessionWindow.FillTargetList(); }

bool FrameCore::GetScoreString(int groupSize, CString& marks) { return sessionWindow.GetScoreString(groupSize, marks); }

void FrameCore::OnScoreCardEntryChosen(int, ScoreCardEntry* entry) {
  if (session != nullptr) session->OnFrameEvent(kFrameEventRingEntry, entry);
}

void FrameCore::SendPanelNotification(WindowHandle panel, int code, int value) {
  if (panel != nullptr) sessionWindow.SendPanelNotification(panel, code, value);
}

CString FrameCore::RootMessage(int n, const std::vector<CString>& items) {
  return SubstituteItems(m_app.Platform().SectionText(nullptr, static_cast<unsigned>(n)), items);
}

int FrameCore::ShowMessageBox(const CString& text, const CString& caption, unsigned style) {
  return m_app.Platform().ShowMessageBox(sessionWindow.FrameWindow(), text, caption, style);
}

RandomSource& FrameCore::Random() { return ProcessRandomSource(); }

CString FrameCore::SectionMessage(const wchar_t* section, int n, const std::vector<CString>& items) {
  return SubstituteItems(m_app.Platform().SectionText(section, static_cast<unsigned>(n)), items);
}

void FrameCore::LoadWorldInViews(const CString& path) {
  m_views.LoadWorld(path, 0);
  ClearViewMessages();
}

bool FrameCore::OpenLayoutFile(const CString& path, int flags) {
  const bool remember = (flags & 4) != 0 && savedLayoutPath.IsEmpty();
  if (remember) {
    savedLayoutPath = currentLayoutPath;
    savedTarget = cycle.currentTarget;
  }
  if (commandLine.LoadLayoutFile(path, flags)) return true;
  // Nothing was borrowed: the layout before stays the user's own.
  if (remember) {
    savedLayoutPath.Empty();
    savedTarget = 0;
  }
  return false;
}

void FrameCore::SetTitle(const CString& title) { sessionWindow.SetTitle(title); }

WindowHandle FrameCore::SidePanelContainer() { return sessionWindow.SidePanelContainer(); }

void FrameCore::SetShooter(int shooterId, int gunId, int flags) {
  CUserDetailsArray* users = m_app.users.get();
  if (users == nullptr) return;
  CUserDetails* user = nullptr;
  for (int i = 0; i < users->GetCount() && user == nullptr; ++i) {
    if (users->Get(i) != nullptr && users->Get(i)->UserID == shooterId) user = users->Get(i);
  }
  if (user == nullptr) return;
  CGunDetails* gun = user->FindGunById(gunId);
  if (gun == nullptr) gun = users->FindSharedGunById(gunId);
  SetShooter(user, gun, flags);
}
