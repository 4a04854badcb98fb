/*
 * Works out what the competition windows show and do, reaching the frame and the panel's window
 * only through interfaces. The free functions turn the store's lists, the users or an outcome into
 * plain values and keep nothing between calls. The panel core holds the round's state: StartRound
 * sets it, EndRound ends it, and RefreshShooter reads it to offer either one fixed pair or the
 * full lists. What RefreshShooter last showed stays in m_shown, and ShooterChosen looks up the
 * window's indexes there, so the two must always describe the same lists.
 */
#include "sessions/competition_dialogs_core.h"

#include "data/gun_details.h"
#include "data/user_details.h"
#include "foundation/file_system.h"

namespace {

constexpr wchar_t kCompetitionLayoutExtension[] = L".comp";
// The length of the extension above in characters; the two change together.
constexpr int kCompetitionExtensionLength = 5;

// Session notification bits (CShootingSession::NotifyPanel): the shooter or gun changed, and
// the countdown's seconds.
constexpr std::uintptr_t kNoticeShooterBits = 0x6;
constexpr std::uintptr_t kNoticeCountdownBit = 0x10;

// Groups 8 pixels apart and from the edges; combos from 2 % to 98 % of their group; the
// alignment button in the right half; pictures 24 pixels square, 4 apart.
constexpr int kPanelGap = 8;
constexpr int kPanelComboLeft = 2;
constexpr int kPanelComboWidth = 96;
constexpr int kPanelAlignLeft = 50;
constexpr int kPanelAlignWidth = 48;
constexpr int kPanelPicture = 24;
constexpr int kPanelPictureGap = 4;

// Multiplies before dividing, since percent / 100 alone would be 0 in integers. The result is cut,
// not rounded: 2 % of 288 is 5.
int PanelShare(int width, int percent) { return width * percent / 100; }

}  // namespace

// ---- finished competitions ------------------------------------------------------------------

CString RetiredLayoutPath(const CString& path) {
  // Without a backslash ReverseFind gives -1, so the name starts at 0 and the whole path is the
  // name.
  const int nameStart = path.ReverseFind(L'\\') + 1;
  const int length = path.GetLength();
  // Also keeps "d\.comp" from becoming the bare folder "d\"; "d\a.comp" gives "d\a".
  if (length - nameStart <= kCompetitionExtensionLength) return {};  // nothing left of the name
  if (path.Right(kCompetitionExtensionLength).CompareNoCase(kCompetitionLayoutExtension) != 0) return {};
  return path.Left(length - kCompetitionExtensionLength);
}

RetiredCompetitions RetireFinishedCompetitions(CCompetitionStore& store, FileSystem& files) {
  CCompetitionList current, finished;
  store.List(&current, &finished);
  RetiredCompetitions result;
  // Count and names cover every finished competition, including those whose layout the loop then
  // leaves alone.
  result.count = finished.GetCount();
  for (int i = 0; i < finished.GetCount(); ++i) {
    const CCompetition* c = finished.Get(i);
    if (!result.names.IsEmpty()) result.names += L"\r\n";
    result.names += c->name;
    // The record keeps the path in ANSI, so it goes back through the store's own code page before
    // the file system sees it.
    const CString path = store.CodePage().FromAnsi(c->layoutPath);
    const CString plain = RetiredLayoutPath(path);
    // Never over another file: the layout then stays a competition's.
    if (plain.IsEmpty() || files.Exists(plain) || !files.Exists(path)) continue;
    files.MoveOver(plain, path);
  }
  return result;
}

// ---- the open dialog ------------------------------------------------------------------------

std::vector<OpenCompetitionRow> OpenCompetitionRows(const CCompetitionList& list) {
  std::vector<OpenCompetitionRow> rows;
  for (int i = 0; i < list.GetCount(); ++i) {
    const CCompetition* c = list.Get(i);
    OpenCompetitionRow row;
    row.name = c->name;
    row.lastValidSecond = c->lastValidSecond;
    row.rounds.Format(L"%d / %d", static_cast<int>(c->roundsShot), static_cast<int>(c->roundsAllowed));
    // The position in the list leads from a row back to its competition, whatever order the rows
    // are shown in.
    row.index = i;
    rows.push_back(row);
  }
  return rows;
}

// ---- the intro ------------------------------------------------------------------------------

CompetitionIntroItems CompetitionIntroRound(const CCompetition& competition) {
  if (competition.expired) return {1, 1};
  // The round about to be shot, not the last one shot: after 3 of 10 rounds this gives 4 and 10.
  return {competition.GetRoundNumber(), competition.GetRoundsAllowed()};
}

CompetitionShooterChoice ChooseCompetitionShooters(const CUserDetailsArray& users, const CUserDetails* preset) {
  CompetitionShooterChoice choice;
  for (int i = 0; i < users.GetCount(); ++i) {
    CUserDetails* u = users.Get(i);
    if (u == nullptr || u->guns.GetCount() == 0) continue;
    // Taken before the push, the size is the index this user is about to get. It counts listed
    // users only: with A gunless, then B and the preset C, the selection is 1, not 2.
    if (u == preset) choice.selected = static_cast<int>(choice.users.size());
    choice.users.push_back(u);
  }
  // A preset shooter who is not listed: the first listed one, so start always has a shooter.
  if (choice.selected < 0 && !choice.users.empty()) choice.selected = 0;
  return choice;
}

CompetitionGunChoice ChooseShooterGuns(const CUserDetails* shooter, const CGunDetails* preset) {
  CompetitionGunChoice choice;
  // No shooter leaves the list empty and the selection at -1.
  if (shooter == nullptr) return choice;
  for (const auto& gun : shooter->guns) {
    if (gun.get() == preset) choice.selected = static_cast<int>(choice.guns.size());
    choice.guns.push_back(gun.get());
  }
  if (choice.selected < 0 && !choice.guns.empty()) choice.selected = 0;
  return choice;
}

CompetitionIntroState CompetitionIntroButtons(bool started, bool shooterChosen, bool gunChosen) {
  CompetitionIntroState b;
  const bool chosen = shooterChosen && gunChosen;
  b.startShown = !started;
  b.startEnabled = !started && chosen;
  b.okShown = started;
  b.okEnabled = started && chosen;
  b.startGroupShown = !started;
  return b;
}

// ---- the end of a round ---------------------------------------------------------------------

CompetitionEndState CompetitionEndRoundState(int pendingUploads, int canShoot) {
  CompetitionEndState s;
  s.uploadText = pendingUploads > 0 ? kCompetitionBestWaiting : kCompetitionNothingPending;
  s.uploadEnabled = pendingUploads > 0;
  // CanShoot also gives 1 for an expired competition, so expiry alone does not set this.
  s.noRoundLeft = canShoot < 0;
  return s;
}

int CompetitionExportMessage(const CompetitionExportResult& result) {
  switch (result.outcome) {
    case CompetitionExportResult::Written:
      return 0;
    case CompetitionExportResult::NothingToExport:
      return kCompetitionNothingToExport;
    case CompetitionExportResult::NoRandomBytes:
    case CompetitionExportResult::CannotWrite:
      return kCompetitionExportFailed;
  }
  return kCompetitionExportFailed;
}

// ---- the panel ------------------------------------------------------------------------------

bool CompetitionPanelCore::StartRound(bool ask) {
  if (ask && !m_window.Ask(kCompetitionStartQuestion, kCompetitionStartCaption, false)) return false;
  // A refused start (its box shown) leaves the round where it was.
  if (!m_frame.StartSession()) return false;
  m_window.EnableItem(kPanelStartRound, false);
  m_window.EnableItem(kPanelAbandon, true);
  // Must be set before RefreshShooter, which reads it to list just the current shooter and gun.
  m_running = true;
  m_abandoned = false;
  RefreshShooter(m_frame.CurrentShooter(), m_frame.CurrentGun());
  return true;
}

bool CompetitionPanelCore::Abandon() {
  // With no target counted yet there is nothing to lose, so the round ends without a question.
  if (m_frame.TargetsScored() != 0 && !m_window.Ask(kCompetitionAbandonQuestion, kCompetitionAbandonCaption, true)) {
    return false;
  }
  EndRound(true, true);
  return true;
}

void CompetitionPanelCore::Cancel() { EndRound(true, true); }

// Only an abandoned round has its session finished here; otherwise the frame is just taken out of
// session mode.
void CompetitionPanelCore::Close(bool abandoned) { EndRound(abandoned, abandoned); }

void CompetitionPanelCore::EndRound(bool abandoned, bool finish) {
  m_window.HideAndDisable();
  // Set before the frame is called, so whatever those calls lead to already reads the new value,
  // while IsRunning stays true until both have returned. It then keeps its value until the next
  // StartRound.
  m_abandoned = abandoned;
  if (finish) m_frame.FinishSession();
  m_frame.EndSessionMode();
  m_running = false;
}

void CompetitionPanelCore::RefreshShooter(CUserDetails* shooter, CGunDetails* gun) {
  CompetitionPanelWindow::Combos combos;
  combos.running = m_running;
  if (m_running) {
    if (shooter != nullptr) {
      combos.shooters.push_back(shooter);
      combos.shooter = 0;
    }
    if (gun != nullptr) {
      combos.guns.push_back(gun);
      combos.gun = 0;
    }
  } else {
    if (const CUserDetailsArray* users = m_frame.Users()) {
      for (int i = 0; i < users->GetCount(); ++i) {
        CUserDetails* u = users->Get(i);
        if (u == nullptr || u->guns.GetCount() == 0) continue;
        // A shooter who owns no gun is never listed, so the selection stays at -1 for him.
        if (u == shooter) combos.shooter = static_cast<int>(combos.shooters.size());
        combos.shooters.push_back(u);
      }
      if (shooter != nullptr) users->GetAvailableGuns(combos.guns, shooter);
    }
    // The guns arrive as a finished list, so the current one's index has to be searched for; -1
    // remains when it is not among them.
    for (std::size_t i = 0; i < combos.guns.size(); ++i) {
      if (combos.guns[i] == gun) combos.gun = static_cast<int>(i);
    }
  }
  // Depends on the shooter's own guns, not on the list shown, and applies during a round too.
  combos.alignEnabled = shooter != nullptr && shooter->guns.GetCount() > 0;
  if (const CUserDetailsArray* users = m_frame.Users()) Watch(*users);
  // Stored before the window is called, so a choice reported while it fills its combos is already
  // looked up in the new lists.
  m_shown = combos;
  m_window.ShowCombos(combos);
}

void CompetitionPanelCore::ShooterChosen(int shooterEntry, int gunEntry) {
  // An index of -1 or past the end gives null instead of reading outside the list.
  const auto entry = [](const auto& list, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)] : nullptr;
  };
  CUserDetails* shooter = entry(m_shown.shooters, shooterEntry);
  if (shooter == nullptr) {
    RefreshShooter(m_frame.CurrentShooter(), m_frame.CurrentGun());
    return;
  }
  // The frame gives a shooter who does not own the gun (nor may share it) his first gun.
  constexpr int kApplyGunKeepTarget = 5;
  m_frame.SetShooter(shooter, entry(m_shown.guns, gunEntry), kApplyGunKeepTarget);
  // Reads the pair back from the frame, which may have settled on another gun than the one passed.
  RefreshShooter(m_frame.CurrentShooter(), m_frame.CurrentGun());
}

void CompetitionPanelCore::OnUserLeaving(CUserDetails& user) { RefreshWithout(&user, nullptr); }

void CompetitionPanelCore::OnGunLeaving(CUserDetails&, CGunDetails& gun) { RefreshWithout(nullptr, &gun); }

void CompetitionPanelCore::RefreshWithout(const CUserDetails* user, const CGunDetails* gun) {
  CUserDetails* shooter = m_frame.CurrentShooter();
  CGunDetails* current = m_frame.CurrentGun();
  if (shooter == user) shooter = nullptr;
  // A leaving user takes his guns along, so a current gun of his is dropped even when someone else
  // is the shooter. When only a gun leaves, user is null and the shooter stays.
  if (current == gun || (user != nullptr && user->HasGun(current))) current = nullptr;
  RefreshShooter(shooter, current);
}

CompetitionPanelCore::Notice CompetitionPanelCore::Notification(std::uintptr_t code) {
  // One notice comes out per code and the shooter bits win: 0x14 carries 0x4 and 0x10 and gives
  // kRefreshShooter.
  if ((code & kNoticeShooterBits) != 0) return Notice::kRefreshShooter;
  if ((code & kNoticeCountdownBit) != 0) return Notice::kCountdown;
  return Notice::kNone;
}

CompetitionPanelPlaces CompetitionPanelLayout(int clientWidth, int clientHeight, const CompetitionPanelPlaces& now) {
  CompetitionPanelPlaces p = now;
  const int leftGroupRight = now.roundGroup.x + now.roundGroup.width;
  for (CompetitionBox* group : {&p.roundGroup, &p.shooterGroup, &p.gunGroup}) {
    // A group at y 10 with height 100 in a client 90 high is cut to 80.
    if (group->y + group->height > clientHeight) group->height = clientHeight - group->y;
  }
  p.shooterGroup.x = leftGroupRight + kPanelGap;
  // With the round group ending at 208 in a client 800 wide, the shooter group starts at 216 and
  // is 288 wide. The gun group then starts at 512 and takes what is left up to the right-hand gap,
  // 280.
  p.shooterGroup.width = (clientWidth - leftGroupRight - 2 * kPanelGap) / 2;
  p.gunGroup.x = p.shooterGroup.x + p.shooterGroup.width + kPanelGap;
  p.gunGroup.width = clientWidth - p.gunGroup.x - kPanelGap;
  // Needs the group's final x and width, so it runs after both groups are placed. In the example
  // the shooter combo gets x 221 and width 276.
  auto inGroup = [](CompetitionBox& box, const CompetitionBox& group, int leftPercent, int widthPercent) {
    box.x = group.x + PanelShare(group.width, leftPercent);
    box.width = PanelShare(group.width, widthPercent);
  };
  inGroup(p.shooterCombo, p.shooterGroup, kPanelComboLeft, kPanelComboWidth);
  inGroup(p.gunCombo, p.gunGroup, kPanelComboLeft, kPanelComboWidth);
  inGroup(p.align, p.gunGroup, kPanelAlignLeft, kPanelAlignWidth);
  const CompetitionBox* groups[2] = {&p.shooterGroup, &p.gunGroup};
  for (int i = 0; i < 4; ++i) {
    const CompetitionBox& group = *groups[i / 2];
    CompetitionBox& picture = p.pictures[i];
    // i / 2 picks the group and i % 2 the place in it. Picture 3 is the gun group's second: 512 +
    // 5 + 28 = 545.
    picture.x = group.x + PanelShare(group.width, kPanelComboLeft) + (i % 2) * (kPanelPicture + kPanelPictureGap);
    picture.width = kPanelPicture;
    picture.height = kPanelPicture;
  }
  return p;
}
