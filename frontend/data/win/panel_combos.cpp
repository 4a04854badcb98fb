/*
 * Fills the panels' shooter and gun combos, with the object's pointer as the data of each entry.
 * Shooters are handed to the panel helper in one batch, while guns are added one at a time, the
 * user's own first.
 */
#include "data/win/panel_combos.h"

#include <vector>

#include "data/user_details.h"
#include "foundation/panels/win/panel_view_helper.h"
#include "foundation/win/message_section.h"

void FillShooterCombo(CPanelViewHelper& panel, int id, const CUserDetailsArray& users, const CUserDetails* user,
                      unsigned flags) {
  std::vector<CPanelViewHelper::ComboRecord> records;
  for (int i = 0; i < users.GetCount(); ++i) {
    const CUserDetails* u = users.Get(i);
    // The last field says whether the shooter has a gun, for the helper's filter.
    records.push_back({u->name.GetString(), u, u->guns.GetCount() > 0});
  }
  panel.FillRecordCombo(id, records, user, flags);
}

void FillGunCombo(CPanelViewHelper& panel, int id, const CUserDetailsArray& users, const CUserDetails* user,
                  const CGunDetails* gun) {
  constexpr UINT kOwnGunMessage = 490;
  constexpr UINT kSharedGunMessage = 491;
  HWND combo = ::GetDlgItem(panel.GetWindow(), id);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  auto add = [&](const CGunDetails* g, UINT message) {
    RootMessageSection.SetStringItem(1, g->name);
    const int index = panel.AddComboItem(id, RootMessageSection.GetTextWithItems(message), reinterpret_cast<LPARAM>(g));
    // If the wanted gun is not among those listed, nothing is selected here.
    if (g == gun) ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  };
  if (user != nullptr) {
    for (const auto& g : user->guns) add(g.get(), kOwnGunMessage);
  }
  for (int i = 0; i < users.GetCount(); ++i) {
    const CUserDetails* other = users.Get(i);
    // The user's own guns are already in, so his shared ones would otherwise appear twice. Without
    // a user, only shared guns are listed.
    if (other == user) continue;
    for (const auto& g : other->guns) {
      if (g->Sharing == 1) add(g.get(), kSharedGunMessage);
    }
  }
}
