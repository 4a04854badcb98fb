// The layout details and save-as dialogs through the modal seam: OK follows the name, a click in
// the picture path browses, a chosen picture goes to the projector at once and stays out of the
// layout after Cancel, Remove forgets the layout's picture, and a name that cannot be a file name
// keeps either dialog open with its box.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "designer/win/layout_details_dlg.h"
#include "designer/win/walk_course_texts.h"
#include "designer_test_hosts.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"

namespace designer::testing {
namespace {

struct DetailsHost : LayoutDetailsHost {
  World* world = nullptr;
  std::vector<std::wstring> shown;
  int own = 0;
  World& GetWorld() override { return *world; }
  void ShowBackgroundPicture(const CString& path) override { shown.emplace_back(path.View()); }
  void ShowOwnBackgroundPicture() override { ++own; }
};

struct LayoutDetailsWin : ::testing::Test {
  vk::testing::UiRecorder ui;
  DesignerFixture f;
  std::unique_ptr<World> world;
  DetailsHost host;
  HWND owner = nullptr;
  void SetUp() override {
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
    ASSERT_TRUE(LoadRootMessageSection(TheAppData.installFolder, L"eng"));
    world = f.Open(L"Stand 0,0,0\r\n");
    host.world = world.get();
    owner =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override { DestroyWindow(owner); }
};

TEST_F(LayoutDetailsWin, SaveAsRefusesNamesThatAreNoFileNames) {
  SaveAsDlg dialog;
  dialog.SetName(L"Old");
  ui.Drive([&](HWND d) {
    EXPECT_EQ(vk::testing::GetText(d, SaveAsDlg::kName), L"Old");
    for (const wchar_t* bad : {L"", L"..\\Layouts4\\x", L"a:b"}) {
      vk::testing::SetText(d, SaveAsDlg::kName, bad);
      vk::testing::Click(d, IDOK);
      EXPECT_TRUE(IsWindow(d));
    }
    vk::testing::SetText(d, SaveAsDlg::kName, L"  ");  // blanks only: accepted
    CreateDirectoryA("screenshots", nullptr);
    EXPECT_TRUE(vk::testing::SavePrintedScreenshot(d, "screenshots\\designer_save_as.png"));
    return vk::testing::Click(d, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(owner), IDOK);
  EXPECT_EQ(dialog.GetName(), CString(L"  "));
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 3U);
  EXPECT_EQ(boxes[0].text, L"Please enter a name for the layout.");
  EXPECT_EQ(boxes[0].caption, L"Layout Name");
  EXPECT_EQ(boxes[0].style & MB_ICONWARNING, static_cast<UINT>(MB_ICONWARNING));
  EXPECT_NE(boxes[1].text.find(L"cannot contain"), std::wstring::npos);
  ASSERT_FALSE(ui.modals().empty());
  EXPECT_EQ(ui.modals()[0].resource, 320U);

  SaveAsDlg cancelled;
  ui.Drive([](HWND d) { return vk::testing::Click(d, IDCANCEL); });
  EXPECT_EQ(cancelled.DoModal(owner), IDCANCEL);
}

TEST_F(LayoutDetailsWin, DetailsNamePictureAndCancel) {
  world->SetImagePath(L"C:\\Pictures\\old.jpg");
  CLayoutDetailsDlg dialog(host);
  dialog.SetName(L"Ground");
  dialog.SetDescription(L"Two stands");
  ui.AnswerSaveFile(L"");  // the first browse is cancelled
  ui.AnswerSaveFile(L"C:\\Pictures\\new.png");
  ui.Drive([&](HWND d) {
    EXPECT_EQ(vk::testing::GetText(d, CLayoutDetailsDlg::kName), L"Ground");
    EXPECT_EQ(vk::testing::GetText(d, CLayoutDetailsDlg::kDescription), L"Two stands");
    EXPECT_EQ(vk::testing::GetText(d, CLayoutDetailsDlg::kPicture), L"C:\\Pictures\\old.jpg");
    EXPECT_TRUE(vk::testing::IsEnabled(d, CLayoutDetailsDlg::kRemove));
    // OK follows the name.
    vk::testing::SetText(d, CLayoutDetailsDlg::kName, L"");
    EXPECT_FALSE(vk::testing::IsEnabled(d, IDOK));
    vk::testing::SetText(d, CLayoutDetailsDlg::kName, L"G");
    EXPECT_TRUE(vk::testing::IsEnabled(d, IDOK));
    // A click anywhere in the path browses: cancelled, then a picture.
    HWND path = GetDlgItem(d, CLayoutDetailsDlg::kPicture);
    SendMessageW(path, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 3));
    SendMessageW(path, WM_LBUTTONUP, 0, MAKELPARAM(5, 3));
    EXPECT_EQ(vk::testing::GetText(d, CLayoutDetailsDlg::kPicture), L"C:\\Pictures\\old.jpg");
    SendMessageW(path, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 3));
    SendMessageW(path, WM_LBUTTONUP, 0, MAKELPARAM(40, 3));
    EXPECT_EQ(vk::testing::GetText(d, CLayoutDetailsDlg::kPicture), L"C:\\Pictures\\new.png");
    // A name with a separator stays.
    vk::testing::SetText(d, CLayoutDetailsDlg::kName, L"Left/right");
    vk::testing::Click(d, IDOK);
    EXPECT_TRUE(IsWindow(d));
    CreateDirectoryA("screenshots", nullptr);
    EXPECT_TRUE(vk::testing::SavePrintedScreenshot(d, "screenshots\\designer_layout_details.png"));
    return vk::testing::Click(d, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(owner), IDCANCEL);
  // The projector shows the new picture already; the layout keeps its own.
  EXPECT_EQ(host.shown, std::vector<std::wstring>{L"C:\\Pictures\\new.png"});
  ASSERT_TRUE(world->GetImagePath().has_value());
  EXPECT_EQ(*world->GetImagePath(), CString(L"C:\\Pictures\\old.jpg"));
  const auto files = ui.saveFiles();
  ASSERT_EQ(files.size(), 2U);
  EXPECT_TRUE(files[0].open);
  EXPECT_EQ(files[0].filterIndex, 1U);
  EXPECT_EQ(files[0].maxFile, 260U);
  EXPECT_EQ(files[0].title, L"Background picture");
  EXPECT_EQ(files[0].filter, L"Pictures (*.jpg;*.png;*.bmp)|*.jpg;*.png;*.bmp|All files (*.*)|*.*|");
  EXPECT_NE(files[0].flags & OFN_FILEMUSTEXIST, 0U);
  EXPECT_EQ(ui.boxes().size(), 1U);

  // Remove forgets the layout's picture and one chosen just before; OK gives the name and
  // description back.
  CLayoutDetailsDlg again(host);
  again.SetName(L"Ground");
  ui.AnswerSaveFile(L"C:\\Pictures\\chosen.png");
  ui.Drive([&](HWND d) {
    vk::testing::Click(d, CLayoutDetailsDlg::kBrowse);
    EXPECT_EQ(vk::testing::GetText(d, CLayoutDetailsDlg::kPicture), L"C:\\Pictures\\chosen.png");
    vk::testing::Click(d, CLayoutDetailsDlg::kRemove);
    EXPECT_FALSE(vk::testing::IsEnabled(d, CLayoutDetailsDlg::kRemove));
    EXPECT_EQ(vk::testing::GetText(d, CLayoutDetailsDlg::kPicture), L"");
    vk::testing::SetText(d, CLayoutDetailsDlg::kDescription, L"Three stands");
    return vk::testing::Click(d, IDOK);
  });
  EXPECT_EQ(again.DoModal(owner), IDOK);
  EXPECT_FALSE(world->GetImagePath().has_value());
  EXPECT_EQ(host.own, 1);
  EXPECT_EQ(again.GetDescription(), CString(L"Three stands"));
  EXPECT_FALSE(again.GetPicturePath().has_value());
}

TEST_F(LayoutDetailsWin, TheWalksTextNamesTargetAndStation) {
  WalkCourseTexts texts;
  EXPECT_EQ(texts.Message(1, L"High left", L"Stand 3"), CString(L"High left from Stand 3"));
}

}  // namespace
}  // namespace designer::testing
