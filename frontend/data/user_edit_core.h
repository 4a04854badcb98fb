// The shooter dialog's logic at OK, portable: the checks in their order, the store, which access
// record write the password and level call for, the squads' renames and the guns' points of
// impact after an eye-height change; and the address of the online score cards' page.
//
//   UserEditCore core(user, &users, imperial, accessOn, mustHaveGun);
//   UserEditRefusal r = core.Check(fields);          // r.message 0: every check passed
//   UserEditChanges changes = core.Store(fields);
//   switch (ChoosePasswordStore(...)) ...             // SetPassword, SetLevel or the outputs
//   core.Finish(changes, squads, poi);               // renames, one squads write, POI angles
#pragma once
#include "data/gun_edit_core.h"
#include "data/user_details.h"
#include "foundation/units.h"
#include "platform/core/cstring.h"

class WebHostSettings;

namespace user_edit {
// Messages of section "EditUser".
enum Message : unsigned {
  kCaption = 1,
  kEyeHeightLabel = 105,
  kNeedsGun = 132,
  kNameTaken = 133,  // !1 the other shooter's name
  kPasswordsDiffer = 131,
  kNameUnfit = 134,  // a colon, a line break, or too long
};
// The eye height's limits, in metres and in inches.
constexpr double kEyeMinMetres = 0.3, kEyeMaxMetres = 3.0;
constexpr double kEyeMinInches = 12, kEyeMaxInches = 120;
constexpr int kLongestName = 120;
constexpr int kFirstHandicap = 16;
}  // namespace user_edit

// What the dialog's fields hold at OK.
struct UserEditFields {
  CString name;
  CString eyeHeight;  // as typed, in the shown unit
  int handicap = user_edit::kFirstHandicap;
  CString password;
  CString confirmation;
  CString email;
  int onlineScores = 1;
};

// The first check that failed: its message (0 when all passed; kEyeHeightLabel for the range
// warning of the eye height, with its limits), and the other shooter's name for kNameTaken.
struct UserEditRefusal {
  unsigned message = 0;
  CString item;
  double min = 0, max = 0;
};

struct UserEditChanges {
  bool nameChanged = false;
  bool eyeHeightChanged = false;
  CString oldName;
};

// The squads a renamed shooter's membership is kept in; the sessions' squad list fills it.
class ShooterSquads {
 public:
  virtual ~ShooterSquads() = default;
  // Renames the member of the old name in every squad; how many squads changed.
  virtual int RenameMember(const CString& oldName, const CString& newName) = 0;
  // The squads file written; false when it was not.
  virtual bool WriteSquads() = 0;
  // The name of the first squad with a member of that name; empty when none has him.
  virtual CString SquadWithMember(const CString& name) = 0;
};

class UserEditCore {
 public:
  // users: the list the name must differ from (none: no name check against others).
  UserEditCore(CUserDetails& user, const CUserDetailsArray* users, bool imperial, bool accessControlOn,
               bool mustHaveGun)
      : m_user(user), m_users(users), m_imperial(imperial), m_accessOn(accessControlOn), m_mustHaveGun(mustHaveGun) {}

  // OK's checks in order: a gun when one is needed (132), the name against the others ignoring
  // letter case (133) and what the users file can hold (134), the eye height's range, the two
  // passwords (131, only with access control on).
  UserEditRefusal Check(const UserEditFields& fields) const;
  // Name, eye height (inches to metres), handicap, the score-card login and choice.
  UserEditChanges Store(const UserEditFields& fields);
  // The renames in the squads with one squads write when any changed, and with a new eye height
  // both barrels' points of impact of every gun (poi none: the 3D view is not there).
  void Finish(const UserEditChanges& changes, ShooterSquads* squads, PoiCalculator* poi);

  // The eye height typed, in metres; false when it is not a number.
  bool ReadEyeHeight(const CString& text, double& metres) const;

 private:
  CUserDetails& m_user;
  const CUserDetailsArray* m_users;
  bool m_imperial;
  bool m_accessOn;
  bool m_mustHaveGun;
};

// Which access record write the password and the level-1 box call for at OK.
enum class PasswordStore {
  kNothing,  // no password typed and the level unchanged (or no record and none typed)
  kSetPassword,
  kSetLevel,
  kOutputs,  // no record yet: the caller writes one with the password and level
};
PasswordStore ChoosePasswordStore(bool accessControlOn, bool hasRecord, bool recordIsLevel1, const CString& password,
                                  bool level1Ticked);

// The online score cards' page: "http://" for a host setting beginning with '!', "https://"
// otherwise (a leading '*' dropped); empty when the host is not valid (nothing is opened).
CString ScorecardsPageAddress(const WebHostSettings& settings);
