/*
 * Holds the users and their guns and keeps them in a text file of "key: value" lines.
 * CUserDetailsArray owns the users, finds users and guns and gives out ids, while a CUserDetails
 * holds one person's settings, guns and results. A removal takes the object out of its list, tells
 * the watchers while it still lives and hands it to the caller. LoadFromFile applies each line to
 * the current user or gun and afterwards gives ids to those that have none; FormatFile must write
 * the keys it reads. New user ids also stay above those in the access file where possible. Users
 * creates the configuration's list on first use.
 */
#include "data/user_details.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <string>
#include <vector>

#include "data/hold_points.h"
#include "data/shot_group.h"
#include "data/layout_text.h"
#include "data/user_access_file.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/file_system.h"
#include "foundation/text_file.h"

// ---- CUserDetails -----------------------------------------------------------------------------

CUserDetails::CUserDetails(const CAppData& settings, const CString& userName) : name(userName), m_settings(&settings) {}

double CUserDetails::GetEyeHeight(bool ownOnly) const {
  double h = eyeHeight;
  if (shootingPosition == L'P' || shootingPosition == L'K') {
    const double p = shootingPosition == L'P' ? m_settings->ProneProportion : m_settings->KneelingProportion;
    // A negative proportion is a fixed height, a positive one a factor: -0.4 gives 0.4, while 0.5
    // with a height of 1.6 gives 0.8.
    h = p < 0 ? -p : h * p;
  }
  // A horizon height of 0 or more replaces the user's height, whatever the position; a negative
  // one means none is set.
  if (!ownOnly && m_settings->HorizonHeight >= 0) return m_settings->HorizonHeight;
  return h;
}

CGunDetails* CUserDetails::FindGunById(int id) const {
  for (const auto& gun : guns) {
    if (gun->GunID == id) return gun.get();
  }
  return nullptr;
}

// The copy gets neither the name nor the GunID of the original; what is not assigned here keeps
// the constructor's value. Sharing 0 keeps it out of the searches for shared guns. The list owns
// the gun that is returned.
CGunDetails* CUserDetails::AddGunCopy(const CGunDetails& from) {
  auto gun = std::make_unique<CGunDetails>(*m_settings, gun::kShotgun);
  gun->barrelLength = from.barrelLength;
  gun->gauge = from.gauge;
  gun->barrels[0] = from.barrels[0];
  gun->barrels[1] = from.barrels[1];
  gun->muzzleAdjustment[0] = from.muzzleAdjustment[0];
  gun->muzzleAdjustment[1] = from.muzzleAdjustment[1];
  gun->BarrelConfiguration = from.BarrelConfiguration;
  gun->DistanceBetweenBarrels = from.DistanceBetweenBarrels;
  gun->BeadBarrelDistance = from.BeadBarrelDistance;
  gun->BarrelWithLaser = from.BarrelWithLaser;
  gun->FirstFireBarrel = from.FirstFireBarrel;
  gun->Sharing = 0;
  return guns.Add(std::move(gun));
}

void CUserDetails::LendEyeHeight(double height) {
  // Must run before the next lines change what OwnEyeHeight reads. With an own height of 1.6,
  // lending 1.7 and then 1.8 still remembers 1.6.
  m_ownEyeHeight = OwnEyeHeight();  // a second loan keeps the first one's own
  m_eyeHeightLent = true;
  m_lentEyeHeight = height;
  eyeHeight = height;
}

void CUserDetails::ReturnEyeHeight() {
  if (!m_eyeHeightLent) return;
  // The flag has to be still set here, or OwnEyeHeight would answer with the lent height. A height
  // changed during the loan stays: lent 1.7 and set to 1.75, it remains 1.75.
  eyeHeight = OwnEyeHeight();
  m_eyeHeightLent = false;
}

// FormatFile saves this value, so a height on loan does not reach the users file.
double CUserDetails::OwnEyeHeight() const {
  // Exactly the value lent: a height set since is his own.
  return m_eyeHeightLent && eyeHeight == m_lentEyeHeight ? m_ownEyeHeight : eyeHeight;
}

void CUserDetails::CopyHoldPointsFrom(const CUserDetails& user) {
  for (int i = 0; i < users::kHoldPointTargets; ++i) {
    holdPoints[i][0] = user.holdPoints[i][0];
    holdPoints[i][1] = user.holdPoints[i][1];
  }
  // Takes the height as it stands now, which can be one lent to the other user.
  eyeHeight = user.eyeHeight;
}

void CUserDetails::LoadHoldPoints(const CWorldDefinition& layout) {
  CHoldPointScope scope;
  const int count =
      layout.GetTargetCount() < users::kHoldPointTargets ? layout.GetTargetCount() : users::kHoldPointTargets;
  // The layout counts targets from 1 and the array from 0. Entries past the layout's last target
  // keep their earlier values.
  for (int n = 1; n <= count; ++n) {
    holdPoints[n - 1][0] = ReadHoldPointSetting(layout, n, 1, *this);
    holdPoints[n - 1][1] = ReadHoldPointSetting(layout, n, 2, *this);
  }
}

// Returns -1 and leaves the sequence alone when the layout has none of the three flags.
int CUserDetails::BuildTargetSequence(CWorldDefinition& layout) {
  const int flags = layout.DisciplineFlags();
  // The table and marking the layout was last built with (the user's choice): a squad shoots
  // what was chosen, not table 1.
  const int table = layout.GetTrenchTable() > 0 ? layout.GetTrenchTable() : 1;
  const bool noMark = layout.NoMarkedTrap();
  // The order decides when a layout has several flags: kOlympic comes before kOlympic2013, and
  // that before kTrench.
  if ((flags & layout::kOlympic) != 0) {
    layout.BuildOlympicTrapTargets(table, noMark, targetSequence, users::kSequenceSize);
  } else if ((flags & layout::kOlympic2013) != 0) {
    layout.BuildRandomTrapTargets(targetSequence, users::kSequenceSize);
  } else if ((flags & layout::kTrench) != 0) {
    layout.BuildUniversalTrenchTargets(table, noMark, targetSequence, users::kSequenceSize);
  } else {
    return -1;
  }
  return 0;
}

// Created at the first call, so a user who does not shoot has no log. The user keeps ownership of
// the returned object.
CShotLog* CUserDetails::GetShotLog() {
  if (!m_shotLog) m_shotLog = std::make_unique<CShotLog>();
  return m_shotLog.get();
}

void CUserDetails::AddTargetToLog(const ShotInfo* first, const ShotInfo* second, int flags) {
  GetShotLog()->AddTarget(first, second, flags);
}

CShotGroup* CUserDetails::GetShotGroup() {
  if (!m_shotGroup) m_shotGroup = std::make_unique<CShotGroup>(m_settings);
  return m_shotGroup.get();
}

// Counts targets from 1 and answers for practical layouts alone. The entry is filled anew from the
// shot group at each call. The pointer holds until a layout with another number of targets makes
// the results start over.
const TargetGroupEntry* CUserDetails::GetTargetRecord(const CWorldDefinition& layout, int n) {
  if ((layout.PlayOptions() & layout::kPractical) == 0) return nullptr;
  const int count = layout.GetTargetCount();
  if (n < 1 || n > count) return nullptr;
  // Results of a layout with another number of targets mean nothing for this one.
  if (m_targetResults.size() != static_cast<size_t>(count)) m_targetResults.assign(static_cast<size_t>(count), {});
  TargetGroupEntry& entry = m_targetResults[static_cast<size_t>(n - 1)];
  GetShotGroup()->MakeHistoryEntry(entry, n);
  return &entry;
}

// Counts from 0, unlike GetTargetRecord, and returns what that method last stored without
// refreshing it.
const TargetGroupEntry* CUserDetails::GetTargetResult(int i) const {
  if (i < 0 || i >= GetTargetResultCount()) return nullptr;
  return &m_targetResults[static_cast<size_t>(i)];
}

// ---- CUserDetailsArray ------------------------------------------------------------------------

CUserDetailsArray::CUserDetailsArray(CAppData& settings) : m_settings(&settings) {}

// Clears the pointers directly: StopWatching would erase from m_watchers during the loop, and a
// watcher that lives longer must not reach into a list that is gone.
CUserDetailsArray::~CUserDetailsArray() {
  for (UserListWatcher* watcher : m_watchers) watcher->m_watched = nullptr;
}

void UserListWatcher::Watch(const CUserDetailsArray& users) {
  // A repeated call for the same list must not register the watcher twice, or it would be told
  // twice. For another list, the former one is left first.
  if (m_watched == &users) return;
  StopWatching();
  users.m_watchers.push_back(this);
  m_watched = &users;
}

void UserListWatcher::StopWatching() {
  if (m_watched == nullptr) return;
  auto& watchers = m_watched->m_watchers;
  // The list holds plain pointers, so a watcher has to be taken out before it is destroyed.
  watchers.erase(std::remove(watchers.begin(), watchers.end(), this), watchers.end());
  m_watched = nullptr;
}

// Tell is called once for each registered watcher. A watcher that joins during the round is not in
// the copy and hears nothing of this event.
template <typename Tell>
void CUserDetailsArray::TellWatchers(Tell tell) {
  // A watcher's answer may end another watcher (a session closed with its panel): the list is
  // asked again before each call.
  const std::vector<UserListWatcher*> watchers = m_watchers;
  // Loops over the copy, since a change to m_watchers in a callback would invalidate its
  // iterators.
  for (UserListWatcher* watcher : watchers) {
    if (std::find(m_watchers.begin(), m_watchers.end(), watcher) != m_watchers.end()) tell(*watcher);
  }
}

// The watchers are told when the gun is out of the list but still alive, so they can drop their
// pointers to it. A user in no list has no one to tell. Null means that the gun was not his.
std::unique_ptr<CGunDetails> CUserDetails::RemoveGun(const CGunDetails* gun) {
  std::unique_ptr<CGunDetails> out = guns.Remove(gun);
  if (out != nullptr && m_list != nullptr)
    m_list->TellWatchers([this, &out](UserListWatcher& watcher) { watcher.OnGunLeaving(*this, *out); });
  return out;
}

CUserDetails* CUserDetailsArray::Get(int i) const {
  return i >= 0 && i < GetCount() ? m_users[static_cast<size_t>(i)].get() : nullptr;
}

// Sets the way back to the list that RemoveGun needs to reach the watchers. The returned pointer
// stays valid when the vector grows, because the vector moves the owning pointers and not the
// users.
CUserDetails* CUserDetailsArray::Add(std::unique_ptr<CUserDetails> user) {
  if (!user) return nullptr;
  user->m_list = this;
  m_users.push_back(std::move(user));
  return m_users.back().get();
}

std::unique_ptr<CUserDetails> CUserDetailsArray::RemoveUser(const CUserDetails* user) {
  for (auto it = m_users.begin(); it != m_users.end(); ++it) {
    if (it->get() != user) continue;
    // Moved out before the erase, which would otherwise destroy the user.
    std::unique_ptr<CUserDetails> out = std::move(*it);
    m_users.erase(it);
    // Cleared before the call, so a gun that a watcher removes from the leaving user starts no
    // second round of notices.
    out->m_list = nullptr;
    TellWatchers([&out](UserListWatcher& watcher) { watcher.OnUserLeaving(*out); });
    return out;
  }
  return nullptr;
}

// Compares addresses without following the pointer, so it can be asked about a user who may be
// gone already.
bool CUserDetailsArray::Contains(const CUserDetails* user) const {
  for (const auto& u : m_users) {
    if (u.get() == user) return true;
  }
  return false;
}

CUserDetails* CUserDetailsArray::FindUserById(int id) const {
  for (const auto& u : m_users) {
    if (u->UserID == id) return u.get();
  }
  return nullptr;
}

// A null name is looked up as an empty one. The first of several users with the same name is
// returned.
CUserDetails* CUserDetailsArray::FindUserByName(const wchar_t* userName) const {
  for (const auto& u : m_users) {
    if (u->name == (userName != nullptr ? userName : L"")) return u.get();
  }
  return nullptr;
}

CGunDetails* CUserDetailsArray::FindSharedGun(const wchar_t* gunName) const {
  for (const auto& u : m_users) {
    for (const auto& g : u->guns) {
      if (g->Sharing == 1 && g->name == (gunName != nullptr ? gunName : L"")) return g.get();
    }
  }
  return nullptr;
}

// Compares the low 16 bits of the ids: 0x10005 and 5 count as the same gun. FindGunById compares
// the whole id.
CGunDetails* CUserDetailsArray::FindSharedGunById(int id) const {
  for (const auto& u : m_users) {
    for (const auto& g : u->guns) {
      if (g->Sharing == 1 && (g->GunID & 0xFFFF) == (id & 0xFFFF)) return g.get();
    }
  }
  return nullptr;
}

// Looks at both barrels and at guns that are not shared, so null means that no listed gun has this
// choke.
CGunDetails* CUserDetailsArray::FindGunUsingChoke(int choke) const {
  for (const auto& u : m_users) {
    for (const auto& g : u->guns) {
      if (g->barrels[0].choke == choke || g->barrels[1].choke == choke) return g.get();
    }
  }
  return nullptr;
}

// The user's own guns come first, shared or not, then the shared guns of the others. The list is
// appended to, and the result counts the new entries: with 2 already there and 3 added, it is 3.
int CUserDetailsArray::GetAvailableGuns(std::vector<CGunDetails*>& list, const CUserDetails* user) const {
  const size_t before = list.size();
  if (user != nullptr) {
    for (const auto& g : user->guns) list.push_back(g.get());
  }
  for (const auto& u : m_users) {
    // The user's own guns are in the list already; without this his shared ones would appear
    // twice.
    if (u.get() == user) continue;
    for (const auto& g : u->guns) {
      if (g->Sharing == 1) list.push_back(g.get());
    }
  }
  return static_cast<int>(list.size() - before);
}

namespace {

// One past the highest id in use; when a file holds the largest id there is, the lowest free one
// instead (one past it would overflow and repeat an id).
int NextFreeId(std::vector<int> used) {
  // Starting at 0 ignores ids of 0 and below and gives 1 for an empty list. Ids 1, 2 and 5 give 6:
  // a gap is not filled while there is room above.
  int highest = 0;
  for (int id : used) highest = std::max(highest, id);
  if (highest < INT_MAX) return highest + 1;
  // Needs ascending order to find the first gap: 1, 2, 4 and INT_MAX give 3. Repeated ids and
  // those below 1 are smaller than next and are passed over.
  std::sort(used.begin(), used.end());
  int next = 1;
  for (int id : used) {
    if (id == next)
      ++next;
    else if (id > next)
      break;
  }
  return next;
}

}  // namespace

// Reads the access file at each call, which is why LoadFromFile calls it once for a whole load. A
// 0 from a file without records changes nothing in NextFreeId.
std::vector<int> CUserDetailsArray::UsedUserIds() const {
  std::vector<int> used;
  used.reserve(m_users.size() + 1);
  for (const auto& u : m_users) used.push_back(u->UserID);
  // A deleted shooter's record stays in the access file: a new shooter given his id again would
  // inherit his level and credit.
  used.push_back(UserAccessFile(*m_settings, nullptr).HighestUserId());
  return used;
}

std::vector<int> CUserDetailsArray::UsedGunIds() const {
  std::vector<int> used;
  for (const auto& u : m_users) {
    for (const auto& g : u->guns) used.push_back(g->GunID);
  }
  return used;
}

// Reserves nothing: two calls give the same id unless the first one has been stored in a listed
// user in between.
int CUserDetailsArray::NextUserId() const { return NextFreeId(UsedUserIds()); }

int CUserDetailsArray::NextGunId() const { return NextFreeId(UsedGunIds()); }

// A colon would make the reader take the rest of the name as a gun name, and a line break would
// end the value in the middle.
bool CUserDetailsArray::CheckName(const CString& userName) {
  return userName.Find(L':') < 0 && userName.Find(L'\r') < 0 && userName.Find(L'\n') < 0;
}

// ---- the users file ---------------------------------------------------------------------------

namespace {

// A line of 400 characters is read as pieces of 299 and 101, and the second is treated as a line
// of its own.
constexpr int kLinePiece = 299;  // characters the reader takes at a time
// Has no colon and starts with a dash, the two signs by which LoadFromFile picks it out.
const wchar_t kGunMarker[] = L"---Gun---";

// The lines of the users file as SaveToFile writes them: "key<blanks>: value".
class UsersFileWriter {
 public:
  void Key(const wchar_t* key, const CString& value) {
    // Pads short keys so that the colons line up; a longer key is not cut. The reader drops the
    // blanks before the colon again.
    CString line = key;
    while (line.GetLength() < users::kKeyWidth) line += L' ';
    m_text += line + L": " + value + L"\n";
  }
  // The wide type takes signed fields and the unsigned NoFireTime without changing their value.
  void Int(const wchar_t* key, long long value) {
    CString text;
    text.Format(L"%lld", value);
    Key(key, text);
  }
  // The format must take exactly one double; it also sets how many places survive a save and a
  // load.
  void Real(const wchar_t* key, double value, const wchar_t* format) {
    CString text;
    text.Format(format, value);
    Key(key, text);
  }
  void Line(const wchar_t* text) { m_text += CString(text) + L"\n"; }
  const CString& Text() const { return m_text; }

 private:
  CString m_text;
};

// These key texts must agree with ReadBarrelKey: one it does not know is skipped at loading, and
// its value is lost without a message.
void WriteBarrel(UsersFileWriter& w, int n, const GunBarrel& b) {
  const CString prefix = n == 1 ? L"Barrel 1 " : L"Barrel 2 ";
  w.Int(prefix + L"choke", b.choke);
  w.Int(prefix + L"cartridge", b.cartridge);
  w.Int(prefix + L"shot weight", b.shotWeight);
  w.Int(prefix + L"shot size", b.shotSize);
  w.Real(prefix + L"velocity", b.velocity, L"%0.4f");
  w.Real(prefix + L"POI distance", b.poiDistance, L"%0.4f");
  w.Int(prefix + L"POI option", b.poiOption);
  w.Real(prefix + L"POI percentage", b.poiPercentage, L"%0.4f");
  w.Real(prefix + L"POI high", b.poiHigh, L"%0.4f");
  w.Real(prefix + L"POI angle", b.poiAngle, L"%0.6f");
}

void WriteGun(UsersFileWriter& w, const CGunDetails& g) {
  w.Key(L"Gun name", g.name);
  w.Int(L"GunID", g.GunID);
  w.Int(L"GunType", g.GunType);
  w.Int(L"NumShots", g.NumShots);
  w.Int(L"Sharing", g.Sharing);
  // The gun type decides which keys are written, so values that belong to the other type are not
  // saved.
  if (g.GunType == gun::kShotgun) {
    // The rifle branch writes this key too, because the reader puts a user's first gun into the
    // list when it meets it. Without this line that gun would be dropped at loading.
    w.Real(L"Barrel length", g.barrelLength, L"%0.4f");
    w.Real(L"Gauge", g.gauge, L"%0.4f");
    for (int n = 1; n <= 2; ++n) {
      w.Line(L"");
      WriteBarrel(w, n, g.Barrel(n));
      // This angle is kept in the gun and not in GunBarrel, so WriteBarrel cannot write it.
      w.Real(n == 1 ? L"Barrel 1 POI horz angle" : L"Barrel 2 POI horz angle", g.horizontalPoiAngle[n - 1], L"%0.6f");
    }
    w.Line(L"");
    w.Real(L"Muzzle adjustment X", g.muzzleAdjustment[0], L"%0.6f");
    w.Real(L"Muzzle adjustment Y", g.muzzleAdjustment[1], L"%0.6f");
    w.Line(L"");
    w.Int(L"BarrelConfiguration", g.BarrelConfiguration);
    w.Real(L"DistanceBetweenBarrels", g.DistanceBetweenBarrels, L"%0.4f");
    w.Real(L"BeadBarrelDistance", g.BeadBarrelDistance, L"%0.4f");
    w.Int(L"BarrelWithLaser", g.BarrelWithLaser);
    w.Int(L"FirstFireBarrel", g.FirstFireBarrel);
  } else {
    w.Real(L"Barrel length", g.rifle.barrelLength, L"%0.4f");
    w.Real(L"BarrelTwistLength", g.rifle.twist, L"%0.4f");
    w.Int(L"TwistDirection", g.rifle.rightHand);
    w.Real(L"ChamberLength", g.rifle.extraTravel, L"%0.4f");
    // A typed bore area is a few square millimetres: four places would keep none of it.
    w.Real(L"BoreArea", g.rifle.boreArea, L"%g");
    w.Real(L"BC", g.bullet.bc, L"%0.4f");
    w.Int(L"BCModel", g.bullet.dragModel);
    // A rifle uses the first barrel's velocity and, on the next line, the bead distance under
    // names of its own; ReadGunKey puts them back into the same fields.
    w.Real(L"MuzzleVelocity", g.barrels[0].velocity, L"%0.4f");
    w.Real(L"SightHeight", g.BeadBarrelDistance, L"%0.4f");
    w.Real(L"ZeroDistance", g.ZeroDistance, L"%0.4f");
    w.Int(L"Calibre", g.Calibre);
    w.Int(L"TwistRatio", g.TwistRatio);
    w.Int(L"NoFireTime", g.NoFireTime);
  }
}

// Line ends are cut at the end of the text but not at its start. A text of blanks alone gives an
// empty string, as start then meets end.
CString Trimmed(const CString& text) {
  int start = 0;
  int end = text.GetLength();
  while (start < end && (text[start] == L' ' || text[start] == L'\t')) ++start;
  while (end > start &&
         (text[end - 1] == L' ' || text[end - 1] == L'\t' || text[end - 1] == L'\r' || text[end - 1] == L'\n')) {
    --end;
  }
  return text.Mid(start, end - start);
}

// Keeps blanks at the end, so a user name that ends in one reads back unchanged.
CString WithoutLeadingBlanks(const CString& text) {
  int start = 0;
  while (start < text.GetLength() && (text[start] == L' ' || text[start] == L'\t')) ++start;
  return text.Mid(start);
}

// What the reader keeps between lines.
struct ReaderState {
  // Null until the first "User name" line; keys before it are skipped.
  CUserDetails* user = nullptr;
  // Stays valid when pending moves into the list, as the move hands over ownership and the gun
  // keeps its address.
  CGunDetails* gun = nullptr;            // the current gun, listed or pending
  std::unique_ptr<CGunDetails> pending;  // the current gun while it is not listed yet
};

// Splits the key into barrel prefix and field name, so both barrels share one chain of
// comparisons. The whole gun is passed because the horizontal angle lies outside GunBarrel. False
// means an unknown field.
bool ReadBarrelKey(const CString& key, const CString& value, CGunDetails& g) {
  for (int n = 1; n <= 2; ++n) {
    const CString prefix = n == 1 ? L"Barrel 1 " : L"Barrel 2 ";
    if (key.Left(prefix.GetLength()) != prefix) continue;
    const CString suffix = key.Mid(prefix.GetLength());
    GunBarrel& b = g.Barrel(n);
    if (suffix == L"choke") {
      b.choke = LayoutInt(value);
    } else if (suffix == L"cartridge") {
      b.cartridge = LayoutInt(value);
    } else if (suffix == L"shot weight") {
      b.shotWeight = LayoutInt(value);
    } else if (suffix == L"shot size") {
      b.shotSize = LayoutInt(value);
    } else if (suffix == L"velocity") {
      b.velocity = LayoutDouble(value);
    } else if (suffix == L"POI distance") {
      b.poiDistance = LayoutDouble(value);
    } else if (suffix == L"POI option") {
      b.poiOption = LayoutInt(value);
    } else if (suffix == L"POI percentage") {
      b.poiPercentage = LayoutDouble(value);
    } else if (suffix == L"POI high") {
      b.poiHigh = LayoutDouble(value);
    } else if (suffix == L"POI angle") {
      b.poiAngle = LayoutDouble(value);
    } else if (suffix == L"POI horz angle") {
      g.horizontalPoiAngle[n - 1] = LayoutDouble(value);
    } else {
      return false;
    }
    return true;
  }
  return false;
}

bool ReadGunKey(const CString& key, const CString& value, CGunDetails& g) {
  // Both conversions are made up front, and the matching branch takes the one that fits its field.
  const double real = LayoutDouble(value);
  const int integer = LayoutInt(value);
  if (key == L"GunID") {
    g.GunID = integer;
  } else if (key == L"GunType") {
    g.GunType = integer;
  } else if (key == L"NumShots") {
    g.NumShots = integer;
  } else if (key == L"Sharing") {
    g.Sharing = integer;
  } else if (key == L"Gauge") {
    g.gauge = real;
  } else if (key == L"Muzzle adjustment X") {
    g.muzzleAdjustment[0] = real;
  } else if (key == L"Muzzle adjustment Y") {
    g.muzzleAdjustment[1] = real;
  } else if (key == L"BarrelConfiguration") {
    g.BarrelConfiguration = integer;
  } else if (key == L"DistanceBetweenBarrels") {
    g.DistanceBetweenBarrels = real;
  } else if (key == L"BeadBarrelDistance" || key == L"SightHeight") {
    // Written under the first name for a shotgun and under the second for a rifle.
    g.BeadBarrelDistance = real;
  } else if (key == L"BarrelWithLaser") {
    g.BarrelWithLaser = integer;
  } else if (key == L"FirstFireBarrel") {
    g.FirstFireBarrel = integer;
  } else if (key == L"BarrelTwistLength") {
    g.rifle.twist = static_cast<float>(real);
  } else if (key == L"TwistDirection") {
    g.rifle.rightHand = static_cast<std::int16_t>(integer);
  } else if (key == L"ChamberLength") {
    g.rifle.extraTravel = static_cast<float>(real);
  } else if (key == L"BoreArea") {
    g.rifle.boreArea = static_cast<float>(real);
  } else if (key == L"BC") {
    g.bullet.bc = static_cast<float>(real);
  } else if (key == L"BCModel") {
    g.bullet.dragModel = static_cast<std::int16_t>(integer);
  } else if (key == L"MuzzleVelocity") {
    g.barrels[0].velocity = real;
  } else if (key == L"ZeroDistance") {
    g.ZeroDistance = real;
  } else if (key == L"Calibre") {
    g.Calibre = integer;
  } else if (key == L"TwistRatio") {
    g.TwistRatio = integer;
  } else if (key == L"NoFireTime") {
    // Parsed as unsigned, since the field can hold values such as 3000000000 that do not fit a
    // 32-bit int.
    g.NoFireTime = static_cast<std::uint32_t>(std::wcstoull(value, nullptr, 10));
  } else {
    return ReadBarrelKey(key, value, g);
  }
  return true;
}

}  // namespace

// Changes the users as well as writing them, through the ids it gives out.
CString CUserDetailsArray::FormatFile() {
  UsersFileWriter w;
  const CString stars = CString(L"'") + CString(L'*', 52);
  w.Line(stars);
  w.Line(L"'* Velkora User File");
  w.Line(stars);
  for (const auto& u : m_users) {
    // The id is stored before the next user's turn, so NextUserId counts it and does not give it
    // again.
    if (u->UserID <= 0) u->UserID = NextUserId();
    w.Key(L"User name", u->name);
    w.Int(L"UserID", u->UserID);
    w.Real(L"User eye height", u->OwnEyeHeight(), L"%0.4f");
    w.Int(L"Handicap", u->Handicap);
    w.Int(L"NextTarget", u->NextTarget);
    w.Key(L"Email", u->Email);
    w.Int(L"OnlineScores", u->OnlineScores);
    w.Int(L"GunIndex", u->GunIndex);
    w.Int(L"RifleIndex", u->RifleIndex);
    // The first gun gets no marker, because the reader already prepares one at the "User name"
    // line; a marker there would throw that one away.
    bool first = true;
    for (const auto& g : u->guns) {
      if (!first) {
        w.Line(L"");
        w.Line(kGunMarker);
      }
      first = false;
      WriteGun(w, *g);
    }
    w.Line(L"");
    // The leading quote keeps the reader from testing this row of dashes as a gun marker.
    w.Line(CString(L"'") + CString(L'-', 24));
    w.Line(L"");
  }
  return w.Text();
}

// The failure has already been reported when false is returned, so a caller need not do it again.
bool CUserDetailsArray::SaveToFile(const CString& path) {
  const std::string bytes = Utf8TextFileBytes(FormatFile());
  const SaveResult result = SaveFileSafely(m_settings->Platform().Files(), path, bytes);
  if (result.step != SaveResult::Saved) {
    m_settings->Platform().ReportSaveFailure(result);
    return false;
  }
  return true;
}

// Adds to the users already in the list instead of replacing them, and returns the new total. If
// the file cannot be read, the list and m_path stay as they are and the old total comes back.
int CUserDetailsArray::LoadFromFile(const CString& path) {
  std::string bytes;
  if (!m_settings->Platform().Files().ReadAll(path, bytes)) return GetCount();
  m_path = path;
  CTextFile file;
  file.OpenBytes(bytes);
  ReaderState state;
  for (CString whole; file.ReadLine(whole);) {
    for (int start = 0; start < whole.GetLength(); start += kLinePiece) {
      const CString line = whole.Mid(start, kLinePiece);
      const int colon = line.Find(L':');
      if (colon < 0) {
        // The empty test has to come before the look at the first character. Comment lines and
        // dividers without a colon are left here.
        if (state.user == nullptr || line.IsEmpty() || line[0] != L'-') continue;
        if (Trimmed(line) != kGunMarker) continue;
        // A further gun of the user, listed at once; a pending gun that never got its barrel
        // length goes.
        state.pending.reset();
        // Also moves state.gun off the pending gun, which may just have been destroyed.
        state.gun = state.user->guns.Add(std::make_unique<CGunDetails>(*m_settings, gun::kShotgun));
        continue;
      }
      CString key = line.Left(colon);
      // Removes the padding written by UsersFileWriter, without which no key would compare equal.
      while (!key.IsEmpty() && (key[key.GetLength() - 1] == L' ' || key[key.GetLength() - 1] == L'\t')) {
        key = key.Left(key.GetLength() - 1);
      }
      CString value = line.Mid(colon + 1);
      const int end = value.FindOneOf(L"\r\n");
      if (end >= 0) value = value.Left(end);

      if (key == L"User name") {
        const CString userName = WithoutLeadingBlanks(value);
        state.user = Add(std::make_unique<CUserDetails>(*m_settings, userName));
        // Held back until a barrel length arrives, so a user saved without guns does not come back
        // with an empty one.
        state.pending = std::make_unique<CGunDetails>(*m_settings, gun::kShotgun);
        state.gun = state.pending.get();
        // A value such as "left:right" names the user and his first gun on one line. The gun
        // "right" is listed at once, and the later keys still reach it through state.gun. The
        // user's name keeps the whole text.
        const int second = userName.Find(L':');
        if (second >= 0) {
          // Trimmed as a "Gun name" line is, so the name reads back the same once it is written
          // on a line of its own.
          state.gun->name = Trimmed(userName.Mid(second + 1));
          state.user->guns.Add(std::move(state.pending));
        } else {
          // The user is new and has no guns yet, so this gives "Gun 1" until a "Gun name" line
          // replaces it.
          state.gun->name.Format(L"Gun %d", state.user->guns.GetCount() + 1);
        }
        continue;
      }
      if (state.user == nullptr) continue;
      CUserDetails& u = *state.user;
      if (key == L"UserID") {
        u.UserID = LayoutInt(value);
      } else if (key == L"Handicap") {
        u.Handicap = LayoutInt(value);
      } else if (key == L"NextTarget") {
        u.NextTarget = LayoutInt(value);
      } else if (key == L"OnlineScores") {
        u.OnlineScores = LayoutInt(value);
      } else if (key == L"GunIndex") {
        u.GunIndex = LayoutInt(value);
      } else if (key == L"RifleIndex") {
        u.RifleIndex = LayoutInt(value);
      } else if (key == L"User eye height") {
        u.eyeHeight = LayoutDouble(value);
      } else if (key == L"Email") {
        u.Email = Trimmed(value);
      } else if (state.gun != nullptr) {
        CGunDetails& g = *state.gun;
        if (key == L"Gun name") {
          g.name = Trimmed(value);
        } else if (key == L"Barrel length") {
          g.barrelLength = LayoutDouble(value);
          // Kept in both places, because WriteGun takes one or the other by gun type and that type
          // may not have been read yet.
          g.rifle.barrelLength = static_cast<float>(g.barrelLength);
          // The first gun of a user enters the list at its barrel length.
          if (state.pending && state.pending.get() == state.gun) u.guns.Add(std::move(state.pending));
        } else {
          // The result is not used: an unknown key is skipped and loading goes on.
          ReadGunKey(key, value, g);
        }
      }
    }
  }
  // A gun never listed is released with the state; ids for those without one. Each id given
  // counts as used for the next, so a file that holds the largest id there is cannot have the
  // same free id given twice.
  std::vector<int> usedUsers;
  std::vector<int> usedGuns;
  bool usersTaken = false;
  bool gunsTaken = false;
  auto give = [](int& id, std::vector<int>& used) {
    id = NextFreeId(used);
    used.push_back(id);
  };
  for (const auto& u : m_users) {
    // Runs after the whole file is read, so ids that appear further down count as used too. The
    // ids are gathered at the first user without one, which saves reading the access file when
    // nobody needs it.
    if (u->UserID != 0) continue;
    if (!usersTaken) usedUsers = UsedUserIds();
    usersTaken = true;
    give(u->UserID, usedUsers);
  }
  for (const auto& u : m_users) {
    // Gun ids are unique over the whole list and not just within one user, since shared guns are
    // found by id across users.
    for (const auto& g : u->guns) {
      if (g->GunID != 0) continue;
      if (!gunsTaken) usedGuns = UsedGunIds();
      gunsTaken = true;
      give(g->GunID, usedGuns);
    }
  }
  return GetCount();
}

// ---- the configuration object's list ------------------------------------------------------------

CUserDetailsArray& Users(CAppData& app) {
  // The list keeps a pointer to app, so app must outlive other holders of the shared pointer that
  // still use the list.
  if (!app.users) app.users = std::make_shared<CUserDetailsArray>(app);
  return *app.users;
}

int ReadUsersFile(CAppData& app) {
  CUserDetailsArray& list = Users(app);
  FileSystem& files = app.Platform().Files();
  // The old path is used when the new one is empty or its file is not there. SaveUsersFile writes
  // to the new path, so users read from the old file move over at the first save.
  const CString& path = !app.usersFile.IsEmpty() && files.Exists(app.usersFile) ? app.usersFile : app.oldUsersFile;
  // With no path at all, the list stays as it is and its present count is the answer.
  if (path.IsEmpty()) return list.GetCount();
  return list.LoadFromFile(path);
}

bool SaveUsersFile(CAppData& app) { return Users(app).SaveToFile(app.usersFile); }
