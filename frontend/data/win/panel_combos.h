// The side panels' combos that list a layout's stands and the shooters' guns, filled through the
// panel's helper (which draws and measures the stand combo's entries).
//
//   FillStandCombo(m_panel, &layout);      // WM_DRAWITEM / WM_MEASUREITEM of 1362 to the helper
//   FillGunCombo(m_panel, 1139, users, user, gun);
#pragma once

class CGunDetails;
class CPanelViewHelper;
class CUserDetails;
class CUserDetailsArray;
class CWorldDefinition;

// Combo 1362: the stands (item data -1 - i), a separator (0), then the layout's views (1, 2, ...);
// without a layout one entry, root message 701, item data -1. Entry 0 is selected.
void FillStandCombo(CPanelViewHelper& panel, const CWorldDefinition* layout);

// The user's guns (root message 490 with item 1 = the gun's name), then the guns every other
// user of the list shares (491), each with the gun as item data; the gun selected. Unshared
// guns of other users are not listed.
void FillGunCombo(CPanelViewHelper& panel, int id, const CUserDetailsArray& users, const CUserDetails* user,
                  const CGunDetails* gun);
