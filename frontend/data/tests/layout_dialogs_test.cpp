// The trap details and universal trench table dialogs driven as a user would, the trap details
// over a flight source of the test's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/win/trap_details_dlg.h"
#include "data/win/universal_trench_table_dlg.h"
#include "foundation/win/app_platform_win.h"
#include "foundation/win/message_section.h"
#include "memory_platform.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "win_test_support.h"

namespace t = vk::testing;

namespace {

using vk::testing::ProgramFolder;

// Trap n flies from (n, 0, 1) to (n, 10 + n, 1) in 2 + n / 100 seconds.
class FakeFlights : public TrapFlightSource {
 public:
  // One entry per Measure call, so a test can tell how often the dialog measured and which traps
  // it asked about.
  std::vector<std::vector<int>> pages;
  // Answers in the order of the numbers given. The distance from start to end is 10 + n, which the
  // dialog shows as 11.00 for trap 1.
  std::vector<TrapFlightFigures> Measure(const CWorldDefinition&, const std::vector<int>& traps) override {
    pages.push_back(traps);
    std::vector<TrapFlightFigures> out;
    for (const int n : traps) {
      TrapFlightFigures f;
      f.measured = true;
      f.start[0] = f.end[0] = static_cast<float>(n);
      f.start[2] = f.end[2] = 1;
      f.end[1] = static_cast<float>(10 + n);
      f.time = 2.0f + static_cast<float>(n) / 100.0f;
      f.endLength = 20;
      out.push_back(f);
    }
    return out;
  }
};

// Owns the application and the layout a dialog is shown for. The application is declared first
// because the layout is built from it and has to be destroyed before it.
struct Layout {
  vk::testing::StartedApp app;
  std::unique_ptr<CWorldDefinition> layout = std::make_unique<CWorldDefinition>(*app.app);
  // Traps 1..traps (reference 30 m at 2.5 m), a single target on each of the used ones.
  Layout(int traps, const std::vector<int>& used) {
    for (int i = 0; i < traps; ++i) {
      LayoutTrap* trap = layout->AddTrap();
      trap->referenceDistance = 30;
      trap->referenceHeight = 2.5;
    }
    // A number may be repeated or lie beyond the trap count; it simply becomes another target, and
    // the dialog has to merge, sort and drop the numbers itself.
    for (const int n : used) {
      LayoutTarget* target = layout->AddTarget();
      target->stand = 1;
      target->firstTrap = n;
    }
  }
};

// What one page of the dialog shows.
struct Page {
  std::vector<std::wstring> headings;  // of the shown columns
  int shownColumns = 0;
  int shownValues = 0;                          // value fields shown, over all columns
  std::vector<std::vector<std::wstring>> rows;  // [row][shown column]
  bool backShown = false, forwardShown = false, backEnabled = false, forwardEnabled = false;
  std::wstring note;
};

// Copies what the open dialog shows, so that the checks can run after it has closed. It has to be
// called from a Drive callback, while the window exists.
Page Read(HWND dlg) {
  Page p;
  p.rows.resize(CTrapDetailsDlg::kRows);
  for (int c = 0; c < CTrapDetailsDlg::kColumns; ++c) {
    // Counted before hidden columns are skipped, so a value field left showing under a hidden
    // heading raises the total.
    for (const auto& row : CTrapDetailsDlg::kValues) p.shownValues += t::IsVisible(dlg, row[c]) ? 1 : 0;
    if (!t::IsVisible(dlg, CTrapDetailsDlg::kHeadings[c])) continue;
    ++p.shownColumns;
    p.headings.push_back(t::GetText(dlg, CTrapDetailsDlg::kHeadings[c]));
    for (int r = 0; r < CTrapDetailsDlg::kRows; ++r)
      p.rows[r].push_back(t::GetText(dlg, CTrapDetailsDlg::kValues[r][c]));
  }
  p.backShown = t::IsVisible(dlg, IDC_TRAP_DETAILS_BACK);
  p.forwardShown = t::IsVisible(dlg, IDC_TRAP_DETAILS_FORWARD);
  p.backEnabled = t::IsEnabled(dlg, IDC_TRAP_DETAILS_BACK);
  p.forwardEnabled = t::IsEnabled(dlg, IDC_TRAP_DETAILS_FORWARD);
  p.note = t::GetText(dlg, IDC_TRAP_DETAILS_NOTE);
  return p;
}

std::vector<std::wstring> Headings(std::initializer_list<int> traps) {
  std::vector<std::wstring> out;
  for (const int n : traps) out.push_back(L"Trap " + std::to_wstring(n));
  return out;
}

class LayoutDialogsTest : public ::testing::Test {
 protected:
  // The expected texts, such as "Trap 1" and "metres", are English, so the English section is
  // loaded before a test opens a dialog.
  void SetUp() override { ASSERT_TRUE(LoadRootMessageSection(ProgramFolder(), L"eng")); }
};

TEST_F(LayoutDialogsTest, ThreeUsedTrapsShowThreeColumnsWithoutPaging) {
  // Four targets name three different traps. The columns are expected as 1, 2, 4: the repeat
  // merged and the numbers in rising order.
  Layout l(5, {4, 2, 4, 1});
  l.layout->GetTrap(2)->referenceDistance = 0;  // rows 2 and 3 stay empty
  FakeFlights flights;
  Page page;
  bool screenshot = false;
  t::UiRecorder ui;
  // The callback is handed over before DoModal, which does not return until the dialog closes; the
  // click on Cancel at the end is what lets the test go on.
  ui.Drive([&](HWND dlg) {
    page = Read(dlg);
    t::PumpMessages();
    screenshot = t::SaveScreenshot(dlg, "trap_details_three.png");
    return t::Click(dlg, IDCANCEL);
  });
  CTrapDetailsDlg dlg;
  dlg.m_layout = l.layout.get();
  dlg.m_flights = &flights;
  // 2 is IDCANCEL.
  EXPECT_EQ(dlg.DoModal(nullptr), 2);
  EXPECT_EQ(page.shownColumns, 3);
  // Three columns of five rows; a larger number would mean fields of unused columns are still
  // showing.
  EXPECT_EQ(page.shownValues, 15);
  EXPECT_EQ(page.headings, Headings({1, 2, 4}));
  EXPECT_EQ(page.rows[0], (std::vector<std::wstring>{L"11.00", L"12.00", L"14.00"}));
  EXPECT_EQ(page.rows[1], (std::vector<std::wstring>{L"30.00", L"", L"30.00"}));
  EXPECT_EQ(page.rows[2], (std::vector<std::wstring>{L"2.50", L"", L"2.50"}));
  EXPECT_EQ(page.rows[3], (std::vector<std::wstring>{L"2.01", L"2.02", L"2.04"}));
  EXPECT_EQ(page.rows[4], (std::vector<std::wstring>{L"20.00", L"20.00", L"20.00"}));
  EXPECT_FALSE(page.backShown);
  EXPECT_FALSE(page.forwardShown);
  EXPECT_FALSE(page.backEnabled);
  EXPECT_FALSE(page.forwardEnabled);
  EXPECT_NE(page.note.find(L"metres"), std::wstring::npos) << t::Utf8(page.note);
  ASSERT_EQ(flights.pages.size(), 1u);
  EXPECT_EQ(flights.pages[0], (std::vector<int>{1, 2, 4}));
  EXPECT_TRUE(screenshot);
}

TEST_F(LayoutDialogsTest, EightUsedTrapsPageOnePositionAtATime) {
  Layout l(8, {1, 2, 3, 4, 5, 6, 7, 8});
  FakeFlights flights;
  std::vector<Page> pages;
  std::vector<int> starts;
  bool screenshot = false;
  t::UiRecorder ui;
  ui.Drive([&](HWND dlg) {
    pages.push_back(Read(dlg));
    // Eight traps over six columns leave room for two moves, from 1-6 to 2-7 and 3-8.
    for (int i = 0; i < 3; ++i) {  // the third click finds the button disabled
      t::Click(dlg, IDC_TRAP_DETAILS_FORWARD);
      pages.push_back(Read(dlg));
    }
    t::PumpMessages();
    screenshot = t::SaveScreenshot(dlg, "trap_details_eight_last.png");
    t::Click(dlg, IDC_TRAP_DETAILS_BACK);
    pages.push_back(Read(dlg));
    return t::Click(dlg, IDCANCEL);
  });
  CTrapDetailsDlg dlg;
  dlg.m_layout = l.layout.get();
  dlg.m_flights = &flights;
  EXPECT_EQ(dlg.DoModal(nullptr), 2);
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_EQ(pages[0].headings, Headings({1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(pages[0].backShown);
  EXPECT_FALSE(pages[0].backEnabled);
  EXPECT_TRUE(pages[0].forwardEnabled);
  EXPECT_EQ(pages[1].headings, Headings({2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(pages[1].backEnabled);
  EXPECT_TRUE(pages[1].forwardEnabled);
  EXPECT_EQ(pages[2].headings, Headings({3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(pages[2].forwardEnabled);
  EXPECT_EQ(pages[3].headings, Headings({3, 4, 5, 6, 7, 8}));  // "►" disabled: no move
  EXPECT_EQ(pages[4].headings, Headings({2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(pages[2].rows[3].back(), L"2.08");
  // Each page measured anew, the disabled click not at all.
  EXPECT_EQ(flights.pages.size(), 4u);
  EXPECT_TRUE(screenshot);
}

TEST_F(LayoutDialogsTest, ATargetOnATrapBeyondTheLayoutsTrapsIsSkipped) {
  // The layout has three traps. 300 as a first trap and 201, set below as a second trap, must
  // neither get a column nor reach Measure, where they would name traps the layout does not have.
  Layout l(3, {2, 300, 3});
  l.layout->AddTarget()->secondTrap = 201;
  FakeFlights flights;
  Page page;
  t::UiRecorder ui;
  ui.Drive([&](HWND dlg) {
    page = Read(dlg);
    return t::Click(dlg, IDCANCEL);
  });
  CTrapDetailsDlg dlg;
  dlg.m_layout = l.layout.get();
  dlg.m_flights = &flights;
  EXPECT_EQ(dlg.DoModal(nullptr), 2);
  EXPECT_EQ(dlg.Traps(), (std::vector<int>{2, 3}));
  EXPECT_EQ(page.headings, Headings({2, 3}));
  ASSERT_EQ(flights.pages.size(), 1u);
  EXPECT_EQ(flights.pages[0], (std::vector<int>{2, 3}));
}

TEST_F(LayoutDialogsTest, WithoutAFlightSourceOnlyTheReferenceRowsAreFilled) {
  Layout l(2, {1});
  Page page;
  t::UiRecorder ui;
  ui.Drive([&](HWND dlg) {
    page = Read(dlg);
    return t::Click(dlg, IDCANCEL);
  });
  // With m_flights left unset, the distance and the time stay blank, while the reference values
  // come from the layout itself.
  CTrapDetailsDlg dlg;
  dlg.m_layout = l.layout.get();
  EXPECT_EQ(dlg.DoModal(nullptr), 2);
  ASSERT_EQ(page.shownColumns, 1);
  EXPECT_EQ(page.rows[0][0], L"");
  EXPECT_EQ(page.rows[1][0], L"30.00");
  EXPECT_EQ(page.rows[3][0], L"");
  // Without a layout no dialog is opened and DoModal returns -1 at once, so no Drive callback is
  // needed.
  CTrapDetailsDlg none;
  EXPECT_EQ(none.DoModal(nullptr), -1);
}

// The universal trench layout of the table tests: ten traps, the order 1..5 per stand.
std::unique_ptr<Layout> TrenchLayout() {
  // Fifty traps are enough for ten tables of five: table 4 begins at trap 16 and table 7 at trap
  // 31, the first traps expected below.
  auto l = std::make_unique<Layout>(50, std::vector<int>{});
  for (int c = 0; c < layout::kOrderSize; ++c) l->layout->SetOrder(c, c % 5 + 1);
  return l;
}

TEST_F(LayoutDialogsTest, TheTrenchTableDialogPresetsChoosesAndRegenerates) {
  struct Case {
    const char* what;
    int presetTable;
    bool presetFlag;
    int pick;  // combo index to select, or -1
    bool check;
    int button;
    int selectedOnOpen;
    bool checkedOnOpen;
    bool result;
    int table;
    bool flag;
    int firstTrap;  // of the layout's first target afterwards, 0: no targets
  } cases[] = {
      {"preset 4, OK", 4, false, -1, false, IDOK, 3, false, true, 4, false, 16},
      {"preset 4, table 7 with no marked trap", 4, false, 6, true, IDOK, 3, false, true, 7, true, 31},
      {"Cancel changes nothing", 4, true, 8, false, IDCANCEL, 3, true, false, 4, true, 0},
      {"no preset: the first table", -1, false, -1, false, IDOK, 0, false, true, 1, false, 1},
  };
  for (const Case& c : cases) {
    auto l = TrenchLayout();
    // -2 is neither an index nor CB_ERR, which is -1, so it shows up if the callback never ran.
    int selected = -2, entries = 0;
    bool checked = false;
    std::wstring fourth;
    // Starts as true because one case alone takes a picture, and the others must still pass the
    // check below.
    bool screenshot = true;
    t::UiRecorder ui;
    ui.Drive([&](HWND dlg) {
      selected = static_cast<int>(SendDlgItemMessageW(dlg, IDC_TRENCH_TABLE, CB_GETCURSEL, 0, 0));
      entries = static_cast<int>(SendDlgItemMessageW(dlg, IDC_TRENCH_TABLE, CB_GETCOUNT, 0, 0));
      checked = IsDlgButtonChecked(dlg, IDC_TRENCH_NO_MARKED_TRAP) == BST_CHECKED;
      wchar_t text[64] = {};
      SendDlgItemMessageW(dlg, IDC_TRENCH_TABLE, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text));
      fourth = text;
      if (c.pick >= 0) t::SelectComboIndex(dlg, IDC_TRENCH_TABLE, c.pick);
      if (c.check) t::Click(dlg, IDC_TRENCH_NO_MARKED_TRAP);
      if (std::string(c.what) == "preset 4, OK") {
        t::PumpMessages();
        screenshot = t::SaveScreenshot(dlg, "universal_trench_table.png");
      }
      return t::Click(dlg, c.button);
    });
    // Both variables go in as the preset and come out as the choice, so they are fresh copies for
    // a case. Cancel must leave them as they were.
    int table = c.presetTable;
    bool flag = c.presetFlag;
    EXPECT_EQ(ChooseUniversalTrenchTable(nullptr, *l->layout, table, flag), c.result) << c.what;
    EXPECT_EQ(selected, c.selectedOnOpen) << c.what;
    EXPECT_EQ(entries, 10) << c.what;
    EXPECT_EQ(checked, c.checkedOnOpen) << c.what;
    EXPECT_EQ(fourth, L"Table 4") << c.what;
    EXPECT_TRUE(screenshot) << c.what;
    EXPECT_EQ(table, c.table) << c.what;
    EXPECT_EQ(flag, c.flag) << c.what;
    // 0 marks the cancelled case, where nothing may be generated. After OK the targets have been
    // made anew from the chosen table, and the layout remembers the table and the flag.
    if (c.firstTrap == 0) {
      EXPECT_EQ(l->layout->GetTargetCount(), 0) << c.what;
    } else {
      ASSERT_EQ(l->layout->GetTargetCount(), layout::kOrderSize) << c.what;
      EXPECT_EQ(l->layout->GetTarget(1)->firstTrap, c.firstTrap) << c.what;
      EXPECT_EQ(l->layout->GetTrenchTable(), c.table) << c.what;
      EXPECT_EQ(l->layout->NoMarkedTrap(), c.flag) << c.what;
    }
  }
}

}  // namespace
