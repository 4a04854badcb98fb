// The side panels' stand and gun combos filled from a layout and a users list, on real controls
// under Wine, the stand combo drawn by the panel's helper (with a screenshot).
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>

#include "data/gun_details.h"
#include "data/user_details.h"
#include "data/win/panel_combos.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "panel_test_windows.h"
#include "platform/testing/dialog_harness.h"

using panel_test::BinFolder;
using panel_test::Panel;

TEST(PanelCombos, StandCombo) {
  Panel p;
  CWorldDefinition layout(TheAppData);
  const wchar_t* names[] = {L"Stand A", L"", L"Stand C"};
  for (const wchar_t* name : names) {
    LayoutStand* s = layout.AddStand();
    ASSERT_NE(s, nullptr);
    wcsncpy(s->name, name, layout::kNameSize - 1);
  }
  FillStandCombo(p.helper, &layout);
  HWND combo = GetDlgItem(p.host, 1362);
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);
  const LPARAM data[] = {-1, -2, -3, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.helper.GetComboItemData(1362, i, 99), data[i]) << i;
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 3, 0), 10);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), p.helper.ItemHeight());
  EXPECT_EQ(std::wstring(p.helper.GetComboItemText(1362, 0).GetString()), L"Stand A");
  MEASUREITEMSTRUCT m{};
  m.CtlID = 1362;
  m.itemData = 0;
  p.helper.MeasureComboItem(&m);
  EXPECT_EQ(m.itemHeight, 10u);
  m.itemData = static_cast<ULONG_PTR>(-2);
  p.helper.MeasureComboItem(&m);
  EXPECT_EQ(m.itemHeight, static_cast<UINT>(p.helper.ItemHeight()));

  // Without a layout: one entry, item data -1.
  FillStandCombo(p.helper, nullptr);
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(p.helper.GetComboItemData(1362, 0, 99), -1);

  // Dropped down, drawn by the helper: the screenshot shows the separator line.
  FillStandCombo(p.helper, &layout);
  struct Drawer : public CWindowImpl<Drawer> {
    DECLARE_WND_CLASS(L"VKPanelsTestDrawer")
    BEGIN_MSG_MAP(Drawer)
    END_MSG_MAP()
  };
  // The host forwards the combo's owner drawing to the helper.
  static CPanelViewHelper* helper = nullptr;
  helper = &p.helper;
  const auto proc = [](HWND w, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    if (msg == WM_DRAWITEM) {
      helper->DrawComboItem(reinterpret_cast<DRAWITEMSTRUCT*>(lp));
      return TRUE;
    }
    if (msg == WM_MEASUREITEM) {
      helper->MeasureComboItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lp));
      return TRUE;
    }
    return DefWindowProcW(w, msg, wp, lp);
  };
  const auto previous = SetWindowLongPtrW(p.host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+proc));
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  vk::testing::PumpMessages();
  RedrawWindow(p.host, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  vk::testing::PumpMessages();
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  GetComboBoxInfo(combo, &info);
  RECT list{};
  GetWindowRect(info.hwndList, &list);
  EXPECT_GT(list.bottom - list.top, 3 * p.helper.ItemHeight());
  EXPECT_TRUE(vk::testing::SaveScreenshot(info.hwndList, "stand_combo.png"));
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  SetWindowLongPtrW(p.host, GWLP_WNDPROC, previous);
}

TEST(PanelCombos, GunComboListsOwnGunsThenOtherShootersSharedGuns) {
  ASSERT_TRUE(LoadRootMessageSection(CString(BinFolder().c_str()), L"eng"));
  CUserDetailsArray users(TheAppData);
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
  const wchar_t* texts[] = {L"Cleo's first", L"Cleo's second", L"Ann's shared (shared)", L"Bob's shared (shared)"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::wstring(p.helper.GetComboItemText(1139, i).GetString()), texts[i]) << i;
  EXPECT_EQ(p.helper.GetComboItemData(1139, 0, 0), reinterpret_cast<LPARAM>(first));
  EXPECT_EQ(p.helper.GetComboItemData(1139, 3, 0), reinterpret_cast<LPARAM>(bobsShared));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  // Filled again for another shooter: the old entries go; a gun not listed selects nothing.
  FillGunCombo(p.helper, 1139, users, bob, first);
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);  // Bob's two, Ann's and Cleo's shared
  EXPECT_EQ(std::wstring(p.helper.GetComboItemText(1139, 3).GetString()), L"Cleo's second (shared)");
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
}
