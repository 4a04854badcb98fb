// The choke and clay editors driven as a user would under Wine, on the equipment of a temporary
// data folder (the shipped file with an eighth choke and a sixth clay), read back from the file.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/user_details.h"
#include "data/win/edit_choke_dlg.h"
#include "foundation/app_data.h"
#include "foundation/win/app_platform_win.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "win_test_support.h"

namespace t = vk::testing;

namespace {

using vk::testing::ProgramFolder;

// Reads the file itself and not the lists in memory, so a test can tell what was saved from what
// is only held.
std::string EquipmentFileText(const CString& path) {
  std::string bytes;
  TheAppData.Platform().Files().ReadAll(path, bytes);
  return bytes;
}

// CB_GETCURSEL gives the zero-based index, or CB_ERR (-1) when nothing is selected.
int ComboSelection(HWND dlg, int id) { return static_cast<int>(SendDlgItemMessageW(dlg, id, CB_GETCURSEL, 0, 0)); }
int ComboCount(HWND dlg, int id) { return static_cast<int>(SendDlgItemMessageW(dlg, id, CB_GETCOUNT, 0, 0)); }

// TheAppData on a data folder of its own with the shipped equipment, an eighth choke (key 8),
// a sixth clay and Bob, whose gun uses the eighth choke.
class EquipmentEditors : public ::testing::Test {
 protected:
  // The order matters: the data folder must be set before BuildFilePaths derives the equipment
  // path from it, and a file left by an earlier run must be deleted before Reload, or its added
  // records would break the counts of 7 and 5. TheAppData is shared by the whole process, so the
  // measures and users are set afresh here and cleared again in TearDown.
  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(ProgramFolder(), L"eng"));
    UseAppDataSettings();
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    TheAppData.dataFolder = CString(temp) + L"vk_equipment_editors\\";
    TheAppData.ImperialMeasures = 0;
    ASSERT_TRUE(TheAppData.BuildFilePaths());
    DeleteFileW(TheAppData.equipmentFile);
    Reload();
    ASSERT_EQ(TheAppData.chokes.size(), 7u);
    ASSERT_EQ(TheAppData.clays.size(), 5u);
    auto eighth = std::make_unique<ChokeRecord>();
    eighth->name = L"Trap 3/4";
    eighth->distance1 = 25;
    eighth->pattern1 = 0.7;
    eighth->distance2 = 40;
    eighth->pattern2 = 1.1;
    // AddChokeRecord hands out the key, and the next line pins it to 8 because Bob's gun refers to
    // that number. The clay gets no key here and is pushed directly.
    TheAppData.AddChokeRecord(std::move(eighth));
    ASSERT_EQ(TheAppData.chokes.back()->key, 8);
    auto sixth = std::make_unique<ClayRecord>();
    sixth->name = L"Sporting";
    TheAppData.clays.push_back(std::move(sixth));
    // Saved once so that the tests start with memory and file in agreement.
    ASSERT_EQ(TheAppData.WriteEquipmentFile().step, SaveResult::Saved);
    Users(TheAppData).DeleteAll();
    CUserDetails* bob = Users(TheAppData).Add(std::make_unique<CUserDetails>(TheAppData, L"Bob"));
    auto gun = std::make_unique<CGunDetails>(TheAppData, gun::kShotgun);
    gun->Barrel(2).choke = 8;
    bob->guns.Add(std::move(gun));
  }
  void TearDown() override {
    Users(TheAppData).DeleteAll();
    TheAppData.ImperialMeasures = 0;
  }
  // Empties all four lists first, so whatever they hold afterwards came from the file. A failed
  // ASSERT in here leaves only this function, not the test that called it.
  static void Reload() {
    TheAppData.pellets.clear();
    TheAppData.shotLoads.clear();
    TheAppData.chokes.clear();
    TheAppData.clays.clear();
    ASSERT_TRUE(TheAppData.ReadEquipmentFile());
  }
  // Looks the expected text up in the loaded messages, so the tests do not repeat the wording.
  static CString Text(const wchar_t* section, UINT n) {
    CMessageSection texts;
    texts.LoadSubSection(RootMessageSection, section);
    return texts.GetText(n);
  }
};

TEST_F(EquipmentEditors, ANewChokeIsWrittenWithTheNextKey) {
  t::UiRecorder ui;
  std::wstring listEntry, shownName;
  // These start as the opposite of what is expected, so the test fails if the steps in Drive are
  // never run.
  bool listEnabled = true, deleteVisible = true;
  // The steps are handed over before DoModal, which does not return until the dialog has ended.
  // What they see goes into locals and is checked afterwards.
  ui.Drive([&](HWND dlg) {
    t::Click(dlg, choke_edit::kNew);
    shownName = t::GetText(dlg, choke_edit::kName);
    listEnabled = t::IsEnabled(dlg, choke_edit::kList);
    deleteVisible = t::IsVisible(dlg, choke_edit::kDelete);
    t::SetText(dlg, choke_edit::kName, L"Trap 1/2");
    t::SetText(dlg, choke_edit::kDistance1, L"25");
    t::SetText(dlg, choke_edit::kPattern1, L"0.9");
    t::SetText(dlg, choke_edit::kDistance2, L"40");
    t::SetText(dlg, choke_edit::kPattern2, L"1.3");
    // Read before OK: the list's own text already follows the name being typed, although the list
    // is disabled for a new choke.
    listEntry = t::GetText(dlg, choke_edit::kList);
    return t::Click(dlg, IDOK);
  });
  CEditChokeDlg dlg(TheAppData);
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  EXPECT_EQ(ui.modals().at(0).resource, 206u);
  EXPECT_EQ(shownName, Text(L"Choke", 110).GetString());
  EXPECT_FALSE(listEnabled);
  EXPECT_FALSE(deleteVisible);
  EXPECT_EQ(listEntry, L"Trap 1/2");
  EXPECT_TRUE(ui.boxes().empty());
  // Replaces the lists with the file's content, so the checks below prove that the choke was
  // saved, with key 9 following the fixture's 8.
  Reload();
  ASSERT_EQ(TheAppData.chokes.size(), 9u);
  const ChokeRecord& added = *TheAppData.chokes.back();
  EXPECT_EQ(std::wstring(added.name.GetString()), L"Trap 1/2");
  EXPECT_EQ(added.key, 9);
  EXPECT_DOUBLE_EQ(added.distance2, 40);
  EXPECT_DOUBLE_EQ(added.pattern1, 0.9);
}

TEST_F(EquipmentEditors, AUsedChokeStaysAnUnusedOneGoesAndThePointsMustRise) {
  auto unused = std::make_unique<ChokeRecord>();
  unused->name = L"Spare";
  unused->distance1 = 20;
  unused->pattern1 = 0.8;
  unused->distance2 = 35;
  unused->pattern2 = 1.2;
  TheAppData.AddChokeRecord(std::move(unused));
  // The spare choke has to be in the file before the dialog opens, or the later check that
  // deletion leaves the file alone would prove nothing.
  ASSERT_EQ(TheAppData.WriteEquipmentFile().step, SaveResult::Saved);
  t::UiRecorder ui;
  bool firstDeletable = true, eighthDeletable = false;
  int countAfterRefusal = 0, countAfterDelete = 0, selectionAfterDelete = -1;
  std::wstring nameAfterDelete;
  ui.Answer(IDOK);   // 112
  ui.Answer(IDYES);  // 111 for the ninth
  ui.Drive([&](HWND dlg) {
    firstDeletable = t::IsEnabled(dlg, choke_edit::kDelete);
    t::SelectComboIndex(dlg, choke_edit::kList, 7);
    // The button is enabled even for a choke in use. The refusal comes only after the click, as
    // message 112, and the count stays at 9.
    eighthDeletable = t::IsEnabled(dlg, choke_edit::kDelete);
    t::Click(dlg, choke_edit::kDelete);
    countAfterRefusal = ComboCount(dlg, choke_edit::kList);
    t::SelectComboIndex(dlg, choke_edit::kList, 8);
    t::Click(dlg, choke_edit::kDelete);
    countAfterDelete = ComboCount(dlg, choke_edit::kList);
    selectionAfterDelete = ComboSelection(dlg, choke_edit::kList);
    nameAfterDelete = t::GetText(dlg, choke_edit::kName);
    // Equal distances: refused, the dialog stays.
    t::SelectComboIndex(dlg, choke_edit::kList, 1);
    // Copying distance 1 makes the two points equal in distance, which breaks the order rule and
    // brings message 113.
    t::SetText(dlg, choke_edit::kDistance2, t::GetText(dlg, choke_edit::kDistance1));
    t::Click(dlg, IDOK);
    return IDCANCEL;
  });
  CEditChokeDlg dlg(TheAppData);
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
  EXPECT_FALSE(firstDeletable);
  EXPECT_TRUE(eighthDeletable);
  EXPECT_EQ(countAfterRefusal, 9);
  EXPECT_EQ(countAfterDelete, 8);
  EXPECT_EQ(selectionAfterDelete, 0) << "the last entry went: the first is shown";
  EXPECT_EQ(nameAfterDelete, Text(L"Gun", 210).GetString());
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, Text(L"Choke", 112).GetString());
  EXPECT_NE(boxes[1].text.find(L"Spare"), std::wstring::npos);
  // The low four bits of a message box style select its buttons; the mask drops the icon and other
  // flags.
  EXPECT_EQ(boxes[1].style & 0xF, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(boxes[2].text, Text(L"Choke", 113).GetString());
  // Cancelled: gone from memory, still in the file until the next save.
  EXPECT_EQ(TheAppData.chokes.size(), 8u);
  EXPECT_NE(EquipmentFileText(TheAppData.equipmentFile).find("Spare"), std::string::npos);
  ASSERT_EQ(TheAppData.WriteEquipmentFile().step, SaveResult::Saved);
  EXPECT_EQ(EquipmentFileText(TheAppData.equipmentFile).find("Spare"), std::string::npos);
  // The refused edit was made on position 1, so its record must still hold the old distance.
  EXPECT_DOUBLE_EQ(TheAppData.chokes[1]->distance2, 35) << "nothing stored after the refusal";
}

TEST_F(EquipmentEditors, ClayChangesAreKeptAtTheQuestionOrTheListGoesBack) {
  t::UiRecorder ui;
  ui.Answer(IDYES);     // 160 when the first clay is chosen
  ui.Answer(IDCANCEL);  // 160 when the second is chosen
  int selectionAfterCancel = -1, questionsBeforeEdit = 0;
  std::wstring valueAfterCancel;
  bool deletable = false;
  ui.Drive([&](HWND dlg) {
    deletable = t::IsEnabled(dlg, clay_edit::kDelete);
    t::SetText(dlg, clay_edit::kValues[9], L"120");  // value 10
    // Leaving the edited clay raises the first question. Yes saves the 120 before the list moves
    // to the first clay.
    t::SelectComboIndex(dlg, clay_edit::kList, 0);
    // Returning to the sixth clay must not ask, since nothing was changed on the first one; the
    // box count taken next is therefore still 1.
    t::SelectComboIndex(dlg, clay_edit::kList, 5);
    questionsBeforeEdit = static_cast<int>(ui.boxes().size());
    t::SetText(dlg, clay_edit::kValues[9], L"130");
    // Cancel at this question puts the list back on position 5 and leaves the typed 130 in its
    // field.
    t::SelectComboIndex(dlg, clay_edit::kList, 1);
    selectionAfterCancel = ComboSelection(dlg, clay_edit::kList);
    valueAfterCancel = t::GetText(dlg, clay_edit::kValues[9]);
    // Closing with Cancel asks nothing, although the 130 is still pending: two boxes in all are
    // expected.
    return t::Click(dlg, IDCANCEL);
  });
  CEditClayDlg dlg(TheAppData);
  // Opens the editor on the sixth clay, the only one that may be deleted.
  dlg.m_preselect = 5;
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
  EXPECT_TRUE(deletable);
  EXPECT_EQ(questionsBeforeEdit, 1) << "an unchanged clay asks nothing";
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, Text(L"Clay", 160).GetString());
  EXPECT_EQ(boxes[0].style & 0xF, static_cast<UINT>(MB_YESNOCANCEL));
  EXPECT_EQ(selectionAfterCancel, 5) << "the list stays on the clay being edited";
  EXPECT_EQ(valueAfterCancel, L"130");
  // The 120 kept at the first question is in the file even though the dialog itself was cancelled.
  EXPECT_NE(EquipmentFileText(TheAppData.equipmentFile)
                .find("Sporting, 0.1100, 0.009000, 0.003000, 0.8000, 1.0000, 1.2000, "
                      "2.0000, 0.4000, -6, 120,"),
            std::string::npos);
  EXPECT_EQ(TheAppData.clays[5]->count1, 120) << "the cancelled edit is dropped";
}

TEST_F(EquipmentEditors, AnImperialClayMassIsStoredInKilograms) {
  // Set before the dialog is created, so that it opens with ounces and inches.
  TheAppData.ImperialMeasures = 1;
  t::UiRecorder ui;
  std::wstring massUnit, shownMass;
  ui.Drive([&](HWND dlg) {
    massUnit = t::GetText(dlg, clay_edit::kMassUnit);
    shownMass = t::GetText(dlg, clay_edit::kValues[0]);
    t::SetText(dlg, clay_edit::kValues[0], L"4");
    t::SetText(dlg, clay_edit::kValues[17], L"1");
    t::SaveScreenshot(dlg, "clay_editor_imperial.png");
    return t::Click(dlg, IDOK);
  });
  CEditClayDlg dlg(TheAppData);
  dlg.m_preselect = 5;
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  EXPECT_EQ(massUnit, Text(L"Clay", 61).GetString());
  EXPECT_EQ(shownMass, L"3.880");
  EXPECT_TRUE(ui.boxes().empty());
  // 4 ounces are 0.113398 kg, and the file shows them as 0.1134: it holds kilograms whatever
  // measures the editor uses.
  EXPECT_NEAR(TheAppData.clays[5]->mass, 0.1134, 5e-5);
  EXPECT_NEAR(TheAppData.clays[5]->length, 0.0254, 1e-9);
  EXPECT_NE(EquipmentFileText(TheAppData.equipmentFile).find("Sporting, 0.1134,"), std::string::npos);
}

}  // namespace
