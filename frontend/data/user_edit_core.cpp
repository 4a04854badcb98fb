/*
 * Takes the edited shooter fields from text to stored values and carries the effects further.
 * Check looks without changing anything and gives the first refusal it meets; Store then writes
 * the fields into the shooter and notes what changed; Finish uses those notes to rename him in the
 * squads and recompute his guns' angles. Two free functions stand apart: one chooses how a
 * password entry is kept, the other builds the score-card page's address.
 */
#include "data/user_edit_core.h"

#include <cmath>
#include <cwchar>

#include "foundation/web_hosts.h"

using namespace user_edit;

namespace {

// The host setting with its scheme mark taken off, for ResolveWebHost.
class UnmarkedHost : public WebHostSettings {
 public:
  explicit UnmarkedHost(CString host) : m_host(std::move(host)) {}
  CString GetHostSetting(const wchar_t*) const override { return m_host; }

 private:
  CString m_host;
};

}  // namespace

// The whole trimmed text must be one finite number; on false, metres is left untouched. The range
// is not tested here but in Check.
bool UserEditCore::ReadEyeHeight(const CString& text, double& metres) const {
  CString t = text;
  t.Trim();
  if (t.IsEmpty()) return false;
  wchar_t* end = nullptr;
  const double value = std::wcstod(t.GetString(), &end);
  if (end == nullptr || *end != L'\0' || !std::isfinite(value)) return false;
  metres = m_imperial ? value * kMetresPerInch : value;
  return true;
}

UserEditRefusal UserEditCore::Check(const UserEditFields& fields) const {
  UserEditRefusal r;
  if (m_mustHaveGun && m_user.guns.GetCount() == 0) {
    r.message = kNeedsGun;
    return r;
  }
  if (m_users != nullptr) {
    for (int i = 0; i < m_users->GetCount(); ++i) {
      const CUserDetails* other = m_users->Get(i);
      // He is skipped by address, so keeping his own name, or changing only its case, is no clash.
      if (other != &m_user && other->name.CompareNoCase(fields.name) == 0) {
        r.message = kNameTaken;
        r.item = other->name;
        return r;
      }
    }
  }
  if (!CUserDetailsArray::CheckName(fields.name) || fields.name.GetLength() > kLongestName) {
    r.message = kNameUnfit;
    return r;
  }
  CString eye = fields.eyeHeight;
  eye.Trim();
  wchar_t* end = nullptr;
  const double shown = std::wcstod(eye.GetString(), &end);
  const double min = m_imperial ? kEyeMinInches : kEyeMinMetres;
  const double max = m_imperial ? kEyeMaxInches : kEyeMaxMetres;
  // The range test is negated so that "nan", which wcstod accepts and which fails both
  // comparisons, is refused too.
  if (eye.IsEmpty() || *end != L'\0' || !(shown >= min && shown <= max)) {
    r.message = kEyeHeightLabel;
    r.min = min;
    r.max = max;
    return r;
  }
  if (m_accessOn && fields.password.Compare(fields.confirmation) != 0) r.message = kPasswordsDiffer;
  return r;
}

UserEditChanges UserEditCore::Store(const UserEditFields& fields) {
  UserEditChanges changes;
  // Taken before the name is overwritten: Finish needs it to find him in the squads.
  changes.oldName = m_user.name;
  changes.nameChanged = m_user.name.Compare(fields.name) != 0;
  m_user.name = fields.name;
  double metres = m_user.eyeHeight;
  if (ReadEyeHeight(fields.eyeHeight, metres)) {
    // The shown text has two decimals (one in inches): an untouched field is no change.
    const double shownStep = m_imperial ? 0.05 * kMetresPerInch : 0.005;
    // A stored 1.6256 shown as 1.63 differs by 0.0044, so the exact height stays; typing 1.64
    // differs by 0.0144 and is stored.
    changes.eyeHeightChanged = std::fabs(metres - m_user.eyeHeight) > shownStep;
    if (changes.eyeHeightChanged) m_user.eyeHeight = metres;
  }
  m_user.Handicap = fields.handicap;
  m_user.Email = fields.email;
  m_user.OnlineScores = fields.onlineScores;
  return changes;
}

// Call after Store, as it reads the new name and height from the shooter. Either pointer may be
// null, which skips that part.
void UserEditCore::Finish(const UserEditChanges& changes, ShooterSquads* squads, PoiCalculator* poi) {
  if (changes.nameChanged && squads != nullptr && squads->RenameMember(changes.oldName, m_user.name) > 0)
    squads->WriteSquads();
  if (changes.eyeHeightChanged && poi != nullptr) {
    for (int i = 0; i < m_user.guns.GetCount(); ++i) {
      CGunDetails& gun = *m_user.guns.Get(i);
      poi->UpdatePoiAngles(gun, &m_user, m_user.eyeHeight, 3, gun.FirstFireBarrel);
    }
  }
}

PasswordStore ChoosePasswordStore(bool accessControlOn, bool hasRecord, bool recordIsLevel1, const CString& password,
                                  bool level1Ticked) {
  if (!accessControlOn) return PasswordStore::kNothing;
  // A typed password is decided first; the level counts only when the password is empty and a
  // record exists.
  if (!password.IsEmpty()) return hasRecord ? PasswordStore::kSetPassword : PasswordStore::kOutputs;
  if (hasRecord && recordIsLevel1 != level1Ticked) return PasswordStore::kSetLevel;
  return PasswordStore::kNothing;
}

CString ScorecardsPageAddress(const WebHostSettings& settings) {
  CString setting = settings.GetHostSetting(kOnlineScorecardsHostKey);
  setting.Trim();
  CString address = L"https://";
  if (!setting.IsEmpty() && (setting[0] == L'!' || setting[0] == L'*')) {
    if (setting[0] == L'!') address = L"http://";
    setting = setting.Mid(1);
    // A bare mark names no host of its own: it is not the default's.
    if (setting.IsEmpty()) return CString();
  }
  CString host;
  // The wrapper hands over the setting without its mark, which would otherwise be taken as part of
  // the host.
  if (!ResolveWebHost(UnmarkedHost(setting), kOnlineScorecardsHostKey, &host)) return CString();
  address += host;
  return address;
}
