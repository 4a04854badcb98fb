// The stand's and the wall's side bar pages, driven on real windows: typed names and texts, the
// stand's check box, the wall's size pictures, values shown grey while they change and black when
// they settle (read back from the rich edits), and the undo step of a text edit that ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <richedit.h>

#include <string>

#include "designer/scenery_kinds.h"
#include "designer/stand.h"
#include "designer/wall.h"
#include "designer/win/scenery_pages.h"
#include "designer_test_hosts.h"
#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"

namespace designer::testing {
namespace {

std::wstring PagesExeFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// The colour of the control's text as shown: all of it selected and its format read.
COLORREF TextColour(HWND page, int id) {
  SendDlgItemMessageW(page, id, EM_SETSEL, 0, -1);
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  SendDlgItemMessageW(page, id, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  SendDlgItemMessageW(page, id, EM_SETSEL, 0, 0);
  return format.crTextColor;
}

std::wstring ItemText(HWND page, int id) {
  wchar_t text[128] = {};
  GetDlgItemTextW(page, id, text, 128);
  return text;
}

// The page shown and painted into memory as a picture: the number of dark pixels (its texts).
int PrintedInk(HWND page, const char* name) {
  ShowWindow(page, SW_SHOWNA);
  std::vector<unsigned> pixels;
  if (!vk::testing::SavePrintedScreenshot(page, name, &pixels)) return -1;
  int ink = 0;
  for (unsigned p : pixels) ink += ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80 ? 1 : 0;
  return ink;
}

struct ScenePages : ::testing::Test {
  DesignerFixture f;
  HWND owner = nullptr;

  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(PagesExeFolder().c_str(), L"eng"));
    CInteractivePictureControl::RegisterControlClass();
    RegisterSceneryKinds();
    TheAppData.installFolder = PagesExeFolder().c_str();
    owner = CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 500, nullptr, nullptr,
                            nullptr, nullptr);
  }
  void TearDown() override { DestroyWindow(owner); }
  // The edit typed into: its text set (EN_CHANGE), then the focus gone elsewhere (EN_KILLFOCUS).
  static void Type(HWND page, int id, const wchar_t* text) {
    SetDlgItemTextW(page, id, text);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
  }
};

TEST_F(ScenePages, TheStandPageTakesTheNameTheCheckBoxAndGreyValues) {
  auto world = f.Open(L"Stand \"Peg\",1.5,-2,0.4: DrawStand 1.5,-2,0.4,90,1:\r\n");
  auto* stand = dynamic_cast<Stand*>(world->GetObjectByNumber(1));
  ASSERT_NE(stand, nullptr);
  StandPropertiesDialog page;
  ASSERT_NE(page.Create(owner, stand), nullptr);
  EXPECT_EQ(ItemText(page, kControlX), L"1.50");
  EXPECT_EQ(ItemText(page, kControlY), L"-2.00");
  EXPECT_EQ(ItemText(page, kControlHeight), L"0.40m");
  EXPECT_EQ(ItemText(page, IDC_SCENERY_NAME), L"Peg");
  EXPECT_EQ(IsDlgButtonChecked(page, IDC_SCENERY_DRAW), static_cast<UINT>(BST_UNCHECKED));  // option 1
  EXPECT_EQ(ItemText(page, 1664), L"Stand");

  const int step = world->GetUndoIndex();
  Type(page, IDC_SCENERY_NAME, L"Peg \"A\": left");
  EXPECT_EQ(std::wstring(stand->GetName().View()), L"Peg ''A''- left");
  EXPECT_EQ(world->GetUndoIndex(), step + 1);

  SendDlgItemMessageW(page, IDC_SCENERY_DRAW, BM_CLICK, 0, 0);
  EXPECT_EQ(stand->GetDrawOption(), 0);
  EXPECT_EQ(world->GetUndoIndex(), step + 2);

  // A value still changing in grey, then black.
  SendMessageW(page, kMsgValueChanging, kControlHeight, reinterpret_cast<LPARAM>(L"3.20m"));
  EXPECT_EQ(ItemText(page, kControlHeight), L"3.20m");
  EXPECT_EQ(TextColour(page, kControlHeight), kChangingValueColour);
  SendMessageW(page, kMsgValueFinal, kControlHeight, 0);
  EXPECT_EQ(TextColour(page, kControlHeight), RGB(0, 0, 0));
  EXPECT_GT(PrintedInk(page, "designer_stand_page.png"), 50);
  page.DestroyWindow();
}

TEST_F(ScenePages, TheWallPageTakesTheTextAndTheLetteringSize) {
  auto world = f.Open(L"Wall 2,3,0,90,20,1,3,\"Club\",0.75,0.2,0.75\r\n");
  auto* wall = dynamic_cast<Wall*>(world->GetObjectByNumber(1));
  ASSERT_NE(wall, nullptr);
  WallPropertiesDialog page;
  ASSERT_NE(page.Create(owner, wall), nullptr);
  EXPECT_EQ(ItemText(page, kControlLength), L"20.00m");
  EXPECT_EQ(ItemText(page, kControlThickness), L"1.00m");
  EXPECT_EQ(ItemText(page, kControlHeight), L"3.00m");
  EXPECT_EQ(ItemText(page, IDC_SCENERY_TEXT), L"Club");
  EXPECT_EQ(page.GetHighlighted(), 1);  // Small
  auto* small = CInteractivePictureControl::FromHandle(GetDlgItem(page, IDC_WALL_SMALL));
  ASSERT_NE(small, nullptr);
  EXPECT_NE(small->Picture(), nullptr);  // the picture file was found

  const int step = world->GetUndoIndex();
  Type(page, IDC_SCENERY_TEXT, L"The \"best\", club");
  EXPECT_EQ(std::wstring(wall->GetText().View()), L"The ''best'', club");
  EXPECT_EQ(world->GetUndoIndex(), step + 1);
  // A click on the Large picture: its size, highlighted, one undo step.
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_WALL_LARGE, 1),
               reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_WALL_LARGE)));
  EXPECT_EQ(wall->GetSizeCode(), 3);
  EXPECT_FLOAT_EQ(wall->GetSizeA(), 1.5F);
  EXPECT_EQ(page.GetHighlighted(), 3);
  EXPECT_EQ(world->GetUndoIndex(), step + 2);
  // The written line keeps the text whole.
  const CString written = world->WriteLayout();
  auto again = f.Open(written.GetString());
  EXPECT_EQ(std::wstring(dynamic_cast<Wall*>(again->GetObjectByNumber(1))->GetText().View()), L"The ''best'', club");

  SendMessageW(page, kMsgValueChanging, kControlThickness, reinterpret_cast<LPARAM>(L"2.50m"));
  EXPECT_EQ(TextColour(page, kControlThickness), kChangingValueColour);
  SendMessageW(page, kMsgValueFinal, kControlThickness, 0);
  EXPECT_EQ(TextColour(page, kControlThickness), RGB(0, 0, 0));
  EXPECT_GT(PrintedInk(page, "designer_wall_page.png"), 50);
  page.DestroyWindow();
}

}  // namespace
}  // namespace designer::testing
