// The side panels' combos that list the shooters and their guns, filled through the panel's
// helper.
//
//   FillShooterCombo(m_panel, 1044, users, user, 0);
//   FillGunCombo(m_panel, 1139, users, user, gun);
#pragma once

class CGunDetails;
class CPanelViewHelper;
class CUserDetails;
class CUserDetailsArray;

// The users of the list by name, each with the user as item data (with flags bit 0 those
// without a gun are left out); the user selected.
void FillShooterCombo(CPanelViewHelper& panel, int id, const CUserDetailsArray& users, const CUserDetails* user,
                      unsigned flags);

// The user's guns (root message 490 with item 1 = the gun's name), then the guns every other
// user of the list shares (491), each with the gun as item data; the gun selected. Unshared
// guns of other users are not listed.
void FillGunCombo(CPanelViewHelper& panel, int id, const CUserDetailsArray& users, const CUserDetails* user,
                  const CGunDetails* gun);
