#include "data/win/panel_combos.h"

#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/panels/win/panel_view_helper.h"
#include "foundation/win/message_section.h"

void FillStandCombo(CPanelViewHelper& panel, const CWorldDefinition* layout) {
  constexpr int id = CPanelViewHelper::kStandComboId;
  HWND combo = ::GetDlgItem(panel.GetWindow(), id);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  const int itemHeight = panel.ItemHeight() > 0 ? panel.ItemHeight() : 16;
  auto add = [&](const wchar_t* text, LPARAM data, int height) {
    const int index = panel.AddComboItem(id, text, data);
    ::SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(index), height);
  };
  const int stands = layout ? layout->GetStandCount() : 0;
  if (stands < 1) {
    add(RootMessageSection.GetText(701), -1, itemHeight);
  } else {
    for (int i = 0; i < stands; ++i) {
      const LayoutStand* stand = layout->GetStand(i + 1);
      const CString name = stand && stand->name[0] ? CString(stand->name) : CString(RootMessageSection.GetText(701));
      add(name, -1 - i, itemHeight);
    }
    add(L"", 0, 10);
    // A layout has no views of its own yet: nothing follows the separator.
  }
  ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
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
    if (g == gun) ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  };
  if (user != nullptr) {
    for (const auto& g : user->guns) add(g.get(), kOwnGunMessage);
  }
  for (int i = 0; i < users.GetCount(); ++i) {
    const CUserDetails* other = users.Get(i);
    if (other == user) continue;
    for (const auto& g : other->guns) {
      if (g->Sharing == 1) add(g.get(), kSharedGunMessage);
    }
  }
}
