// The side panels' shooter and gun combos filled from a users list, on real controls under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/gun_details.h"
#include "data/user_details.h"
#include "data/win/panel_combos.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "panel_test_windows.h"
#include "platform/testing/dialog_harness.h"

using panel_test::BinFolder;
using panel_test::Panel;

// The shooters of the list by name with each shooter as the entry's data, the shooter chosen;
// with flags bit 0 only those who own a gun.
TEST(PanelCombos, ShooterComboListsTheUsersOrThoseWithGuns) {
  // The array takes over each user, and the pointers kept here are only borrowed: they are good as
  // long as `users` lives.
  CUserDetailsArray users(TheAppData);
  CUserDetails* ann = users.Add(std::make_unique<CUserDetails>(TheAppData, L"Ann"));
  CUserDetails* bob = users.Add(std::make_unique<CUserDetails>(TheAppData, L"Bob"));
  CUserDetails* cleo = users.Add(std::make_unique<CUserDetails>(TheAppData, L"Cleo"));
  // Bob, in the middle, gets no gun, so the filter moves Cleo from index 2 to index 1 and a
  // selection by the position in the users list would be noticed.
  for (CUserDetails* owner : {ann, cleo}) owner->guns.Add(std::make_unique<CGunDetails>(TheAppData, 0));

  Panel p;
  // The fill finds the combo by its id, so the control has to exist first. Without `CBS_SORT` the
  // entries stay in the order they were added.
  p.Control(L"COMBOBOX", 1044, 10, 120, 200, 200, CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL);
  struct Case {
    unsigned flags;
    const CUserDetails* shooter;
    std::vector<const CUserDetails*> listed;
    LRESULT chosen;
  };
  const Case cases[] = {
      {0, bob, {ann, bob, cleo}, 1},
      {1, cleo, {ann, cleo}, 1},
      {1, bob, {ann, cleo}, CB_ERR},  // without a gun: not listed, nothing chosen
  };
  // The same combo is filled three times without being emptied here, so the count also proves that
  // the fill removes the earlier entries: 3 entries, then 2.
  for (const Case& c : cases) {
    FillShooterCombo(p.helper, 1044, users, c.shooter, c.flags);
    const LRESULT n = SendDlgItemMessageW(p.host, 1044, CB_GETCOUNT, 0, 0);
    // Stops the test on a difference, because the loop below uses `n` to index the expected list.
    ASSERT_EQ(n, static_cast<LRESULT>(c.listed.size())) << c.flags;
    for (int i = 0; i < n; ++i) {
      const CUserDetails* u = c.listed[static_cast<size_t>(i)];
      EXPECT_EQ(p.helper.GetComboItemText(1044, i), u->name) << i;
      // The entry's data is the address of the user object itself, so an entry must not be used
      // after its user is gone.
      EXPECT_EQ(p.helper.GetComboItemData(1044, i, 0), reinterpret_cast<LPARAM>(u)) << i;
    }
    EXPECT_EQ(SendDlgItemMessageW(p.host, 1044, CB_GETCURSEL, 0, 0), c.chosen) << c.flags;
  }
}

// Cleo's two guns come first whether shared or not, followed by what the others share, in the
// order of the users. Of the five guns Bob's unshared one is left out, which makes 4.
TEST(PanelCombos, GunComboListsOwnGunsThenOtherShootersSharedGuns) {
  ASSERT_TRUE(LoadRootMessageSection(CString(BinFolder().c_str()), L"eng"));
  CUserDetailsArray users(TheAppData);
  // Adds a gun to its owner and returns a borrowed pointer for the later comparison; `Sharing` 1
  // offers it to the other shooters, 0 keeps it to the owner.
  auto gun = [&](CUserDetails* owner, const wchar_t* name, int sharing) {
    auto made = std::make_unique<CGunDetails>(TheAppData, 0);
    made->name = name;
    made->Sharing = sharing;
    return owner->guns.Add(std::move(made));
  };
  CUserDetails* ann = users.Add(std::make_unique<CUserDetails>(TheAppData, L"Ann"));
  CUserDetails* bob = users.Add(std::make_unique<CUserDetails>(TheAppData, L"Bob"));
  CUserDetails* cleo = users.Add(std::make_unique<CUserDetails>(TheAppData, L"Cleo"));
  gun(ann, L"Ann's shared", 1);
  CGunDetails* bobsShared = gun(bob, L"Bob's shared", 1);
  gun(bob, L"Bob's own", 0);
  CGunDetails* first = gun(cleo, L"Cleo's first", 0);
  CGunDetails* second = gun(cleo, L"Cleo's second", 1);

  Panel p;
  p.Control(L"COMBOBOX", 1139, 10, 120, 200, 200, CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL);
  FillGunCombo(p.helper, 1139, users, cleo, second);
  HWND combo = GetDlgItem(p.host, 1139);
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);
  // Only the guns of others get the addition to their name; Cleo's second is shared too but
  // appears plain in her own list.
  const wchar_t* texts[] = {L"Cleo's first", L"Cleo's second", L"Ann's shared (shared)", L"Bob's shared (shared)"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::wstring(p.helper.GetComboItemText(1139, i).GetString()), texts[i]) << i;
  EXPECT_EQ(p.helper.GetComboItemData(1139, 0, 0), reinterpret_cast<LPARAM>(first));
  EXPECT_EQ(p.helper.GetComboItemData(1139, 3, 0), reinterpret_cast<LPARAM>(bobsShared));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  // Filled again for another shooter: the old entries go; a gun not listed selects nothing.
  FillGunCombo(p.helper, 1139, users, bob, first);
  // For Bob, `first` is Cleo's unshared gun. It is not in his list, so nothing is selected, not
  // even the entry chosen before.
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);  // Bob's two, Ann's and Cleo's shared
  EXPECT_EQ(std::wstring(p.helper.GetComboItemText(1139, 3).GetString()), L"Cleo's second (shared)");
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
}
