// The squad credits dialog driven as a user would: the list, a cell edited in place through the
// cell editor, Cancel, reset, the search box, OK with a value that cannot be written, and a
// screenshot.
#include "sessions/win/squad_credits_dlg.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "data/user_details.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "quiet_results_outputs.h"
#include "squad_test_support.h"
#include "win_test_support.h"

namespace {

namespace t = vk::testing;
using Strings = std::vector<std::string>;

using vk::testing::ProgramFolder;

// Answers the new-password question from a queue. An empty queue returns false, as a cancelled
// dialog would, and no test here fills it, so a shooter without a record stays without one.
class TypedPasswords : public PasswordQuestions {
 public:
  std::deque<CString> typed;
  bool AskPassword(UserAccessFile&, int, ProjectorMessageTarget*) override { return false; }
  bool AskNewPassword(const AccessShooter*, CString& password) override {
    if (typed.empty()) return false;
    password = typed.front();
    typed.pop_front();
    return true;
  }
};

class NoPrinter : public QuietResultsOutputs {};

// A printer that keeps the pages' texts.
class RecordingPrinter : public PageOutput {
 public:
  // The log is held by reference, so the outputs object that owns it has to outlive the printer it
  // hands out. In return the choice of printer and the pages end up in one list, in the order they
  // happened.
  explicit RecordingPrinter(Strings& log) : m_log(log) {}
  bool Begin(int pages) override {
    m_log.push_back("Begin " + std::to_string(pages));
    return true;
  }
  bool WritePage(const PageItemList& page) override {
    std::string texts;
    // Texts are joined with a bar and an image is its path in angle brackets, so a title, a logo
    // and a heading give "Title|<path>|Heading". Other kinds of item, such as lines, leave no
    // trace.
    for (const PageItem& item : page.Items()) {
      if (item.kind == kPageText) texts += (texts.empty() ? "" : "|") + t::Utf8(item.text.GetString());
      if (item.kind == kPageImage) texts += "|<" + t::Utf8(item.text.GetString()) + ">";
    }
    m_log.push_back(texts);
    return true;
  }
  bool Finish() override {
    m_log.push_back("Finish");
    return true;
  }

 private:
  Strings& m_log;
};

// The print dialog answered with a range (0 and 0: all) on a colour or a grey printer.
class PrinterOutputs : public QuietResultsOutputs {
 public:
  Strings log;
  int from = 0, to = 0;
  bool colour = true;
  bool Available() override { return true; }
  std::unique_ptr<PageOutput> ChoosePrinter(HWND, const CString& documentName, int maxPage) override {
    log.push_back("ChoosePrinter " + t::Utf8(documentName.GetString()) + " " + std::to_string(maxPage));
    return std::make_unique<RecordingPrinter>(log);
  }
  std::unique_ptr<PageOutput> ChoosePrinterRange(HWND, const CString& documentName, int maxPage, int& first, int& last,
                                                 bool* inColour) override {
    // The page count offered to the print dialog is logged before the range is answered, so a test
    // can check it whatever range it chose.
    log.push_back("ChoosePrinterRange " + t::Utf8(documentName.GetString()) + " " + std::to_string(maxPage));
    first = from;
    last = to;
    // The colour answer is optional for the caller, so the pointer is written through only when
    // there is one.
    if (inColour != nullptr) *inColour = colour;
    return std::make_unique<RecordingPrinter>(log);
  }
};

// Asks the list control itself, so the tests see the text on show and not the dialog's data. The
// message takes the row in WPARAM and the column, buffer and buffer size in the LVITEMW; a text
// longer than 79 characters would be cut.
std::string Cell(HWND dlg, int row, int column) {
  wchar_t text[80] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 80;
  ::SendDlgItemMessageW(dlg, IDC_CREDITS_LIST, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(&item));
  return t::Utf8(text);
}

// The order is name, paid, shot, credit left: "Ann Example 50 40 10" is 50 paid, 40 shot and 10
// left.
std::string Row(HWND dlg, int row) {
  return Cell(dlg, row, 0) + " " + Cell(dlg, row, 1) + " " + Cell(dlg, row, 2) + " " + Cell(dlg, row, 3);
}

int RowCount(HWND dlg) {
  return static_cast<int>(::SendDlgItemMessageW(dlg, IDC_CREDITS_LIST, LVM_GETITEMCOUNT, 0, 0));
}

// A double-click in the middle of a cell, as the list reports it.
void DoubleClickCell(HWND dlg, int row, int column) {
  HWND list = ::GetDlgItem(dlg, IDC_CREDITS_LIST);
  RECT r{};
  // LVM_GETSUBITEMRECT reads its input from the rectangle it is about to fill: the column from top
  // and the kind of bounds from left. Both must be set before the message is sent.
  r.top = column;
  r.left = LVIR_BOUNDS;
  ::SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  NMITEMACTIVATE activate{};
  activate.hdr.hwndFrom = list;
  activate.hdr.idFrom = IDC_CREDITS_LIST;
  activate.hdr.code = NM_DBLCLK;
  // iSubItem stays 0 here, so the column reaches the dialog only through ptAction, the middle of
  // the cell in the list's client coordinates.
  activate.iItem = row;
  activate.ptAction = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::SendMessageW(dlg, WM_NOTIFY, IDC_CREDITS_LIST, reinterpret_cast<LPARAM>(&activate));
}

// Types into the open cell editor and presses Enter.
void TypeIntoCell(HWND dlg, const wchar_t* text) {
  // The editor must already be open on a cell. Setting the text replaces the old value whole, and
  // Enter goes straight to the editor as a character message, so no keyboard focus is needed.
  HWND editor = ::GetDlgItem(dlg, IDC_CREDITS_EDIT);
  ::SetWindowTextW(editor, text);
  ::SendMessageW(editor, WM_CHAR, VK_RETURN, 1);
  // Whatever the Enter posted is handled here, before the caller reads the cells.
  t::PumpMessages();
}

// Only the bits named in stateMask are changed. The list reports the new selection to the dialog
// by itself, so unlike the double-click this needs no hand-made notification.
void SelectRow(HWND dlg, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendDlgItemMessageW(dlg, IDC_CREDITS_LIST, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(&item));
}

// Three users with ids 1 to 3, the first two with a record in the access file. The app is declared
// first and so destroyed last, because shooters only points at users kept in the app's array.
class SquadCreditsDlgTest : public ::testing::Test {
 protected:
  t::SquadApp app;
  UserPointers shooters;
  TypedPasswords passwords;
  NoPrinter outputs;

  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(ProgramFolder(), L"eng"));
    SetPasswordQuestions(&passwords);
    const wchar_t* names[] = {L"Ann Example", L"Bob Sample", L"Cleo Trial"};
    CUserDetailsArray& users = Users(*app.app);
    for (int i = 0; i < 3; ++i) {
      CUserDetails* user = users.Add(std::make_unique<CUserDetails>(*app.app, names[i]));
      user->UserID = i + 1;
      shooters.push_back(user);
    }
    ASSERT_TRUE(app.MakeAccessFile({1, 2}));  // Cleo has no record yet
    AccessShooter ann{1, L""};
    UserAccessFile file(*app.app, &ann);
    ASSERT_TRUE(file.LoadCurrentUserLevel());
    // Counter 1 is the targets shot and counter 2 the targets owed, a credit being negative. Paid
    // is shot minus owed, 40 - (-10) = 50, and credit left is the owed count with its sign turned,
    // 10.
    file.SetCounter1(40);   // shot 40
    file.SetCounter2(-10);  // paid for 50
  }
  // The handler set in SetUp points at a member of this fixture, so it has to be cleared before
  // the fixture goes. GoogleTest runs TearDown even when an assertion in SetUp failed.
  void TearDown() override { SetPasswordQuestions(nullptr); }
  // The whole file as bytes: comparing it before and after catches a change in any field, not just
  // in the counters.
  std::string AccessBytes() { return app.platform.files.Bytes(app.app->DataFilePath(L"velkora.dua")); }
};

TEST_F(SquadCreditsDlgTest, PaidIsEditedInPlaceAndWrittenAtOk) {
  CSquadCreditsDlg dlg(*app.app, outputs);
  t::UiRecorder ui;
  // The script has to be handed over before DoModal, which blocks until the dialog closes. It runs
  // against the open dialog, and its last click is what closes it.
  ui.Drive([&](HWND w) {
    EXPECT_EQ(RowCount(w), 3);
    EXPECT_EQ(Row(w, 0), "Ann Example 50 40 10");
    EXPECT_EQ(Row(w, 2), "Cleo Trial 0 0 0");
    // NoPrinter leaves Print disabled, while Reset waits for a selected row.
    EXPECT_FALSE(t::IsEnabled(w, IDC_CREDITS_PRINT));
    EXPECT_FALSE(t::IsEnabled(w, IDC_CREDITS_RESET));
    // A double-click on the shot column edits nothing.
    DoubleClickCell(w, 0, kCreditsShot);
    EXPECT_FALSE(t::IsVisible(w, IDC_CREDITS_EDIT));
    // Paid, typed as 100.
    DoubleClickCell(w, 0, kCreditsPaid);
    EXPECT_TRUE(t::IsVisible(w, IDC_CREDITS_EDIT));
    EXPECT_EQ(t::Utf8(t::GetText(w, IDC_CREDITS_EDIT)), "50");
    ::SetWindowTextW(::GetDlgItem(w, IDC_CREDITS_EDIT), L"100");
    t::PumpMessages();
    // Enter has not been sent yet, so the picture shows the cell in the middle of an edit.
    EXPECT_TRUE(t::SaveScreenshot(w, "squad_credits_editing.png"));
    TypeIntoCell(w, L"100");
    EXPECT_FALSE(t::IsVisible(w, IDC_CREDITS_EDIT));
    // The shot count is fixed, so a new paid value moves the credit: 100 - 40 = 60.
    EXPECT_EQ(Row(w, 0), "Ann Example 100 40 60");
    // Credit left of Bob, typed as 5.
    DoubleClickCell(w, 1, kCreditsLeft);
    TypeIntoCell(w, L"5");
    // Editing the credit works the other way round and moves paid: 0 shot + 5 left = 5.
    EXPECT_EQ(Row(w, 1), "Bob Sample 5 0 5");
    t::PumpMessages();
    EXPECT_TRUE(t::SaveScreenshot(w, "squad_credits.png"));
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr, &shooters), IDOK);
  ASSERT_EQ(ui.modals().size(), 1U);
  EXPECT_EQ(ui.modals()[0].resource, 263U);
  EXPECT_EQ(t::Utf8(ui.modals()[0].caption), "Squad credits");
  EXPECT_TRUE(ui.boxes().empty());
  // What is stored is shot and owed: 40 - 100 = -60 for Ann, and for Bob the credit of 5 with its
  // sign turned.
  EXPECT_EQ(app.Counters(1), "40/-60");
  EXPECT_EQ(app.Counters(2), "0/-5");
}

// The payment options chosen through button 1002 reach the header only at the credits' OK.
TEST_F(SquadCreditsDlgTest, PaymentOptionsAreAppliedAtTheCreditsOk) {
  struct Case {
    int paymentButton;
    int creditsButton;
    std::uint32_t optionsAfter;
  };
  // Both dialogs have to be answered with OK for the options to reach the file; a Cancel in either
  // leaves them at 0.
  const Case cases[] = {{IDOK, IDOK, 6}, {IDOK, IDCANCEL, 0}, {IDCANCEL, IDOK, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(app.MakeAccessFile({1, 2}));
    // The cache is static, so it is cleared once the file has been made anew. Otherwise the
    // options written in the first round could show up in the second.
    UserAccessFile::ResetCache();
    const std::string before = AccessBytes();
    CSquadCreditsDlg dlg(*app.app, outputs);
    t::UiRecorder ui;
    // Each flag starts at the opposite of what is expected below, so a script that never ran would
    // fail the checks.
    bool enabled = false, refuseShown = true, perTargetShown = false;
    ui.Drive([&](HWND w) {
      enabled = t::IsEnabled(w, IDC_CREDITS_PAYMENT);
      // This click returns only when the payment dialog has closed: the second script runs inside
      // it, and then the credits dialog gets its own answer.
      t::Click(w, IDC_CREDITS_PAYMENT);
      return t::Click(w, c.creditsButton);
    });
    // Scripts are used in the order the modal dialogs open, so this one gets the payment dialog.
    ui.Drive([&](HWND w) {
      refuseShown = ::IsDlgButtonChecked(w, IDC_PAYMENT_REFUSE) == BST_CHECKED;
      perTargetShown = ::IsDlgButtonChecked(w, IDC_PAYMENT_PER_TARGET) == BST_CHECKED;
      t::Click(w, IDC_PAYMENT_REFUSE);
      t::Click(w, IDC_PAYMENT_PER_CLAY);
      return t::Click(w, c.paymentButton);
    });
    dlg.DoModal(nullptr, &shooters);
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(refuseShown);
    EXPECT_TRUE(perTargetShown);
    ASSERT_EQ(ui.modals().size(), 2U);
    EXPECT_EQ(ui.modals()[1].resource, 289U);
    std::uint32_t options = 0;
    // The options are a 32-bit word at byte 8 of the file. The bytes are a temporary that lives to
    // the end of this statement, long enough for the copy.
    std::memcpy(&options, AccessBytes().data() + 8, 4);
    EXPECT_EQ(options, c.optionsAfter) << c.paymentButton << " " << c.creditsButton;
    if (c.optionsAfter == 0) {
      EXPECT_EQ(AccessBytes(), before);
    }
    EXPECT_TRUE(ui.boxes().empty());
  }
  // The cache would outlive this test's app and its file, so it is emptied for the tests that
  // follow.
  UserAccessFile::ResetCache();
}

TEST_F(SquadCreditsDlgTest, CancelWritesNothing) {
  const std::string before = AccessBytes();
  CSquadCreditsDlg dlg(*app.app, outputs);
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    DoubleClickCell(w, 0, kCreditsPaid);
    TypeIntoCell(w, L"100");
    EXPECT_EQ(Row(w, 0), "Ann Example 100 40 60");
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(nullptr, &shooters), IDCANCEL);
  EXPECT_EQ(AccessBytes(), before);
}

TEST_F(SquadCreditsDlgTest, ResetSearchAndAShooterWhoseValueCannotBeWritten) {
  CSquadCreditsDlg dlg(*app.app, outputs);
  t::UiRecorder ui;
  // The one queued answer is for the question Reset asks. The notice about Cleo at OK comes second
  // and has no answer queued.
  ui.Answer(IDYES);
  ui.Drive([&](HWND w) {
    // Cleo has no record and the password dialog is cancelled: her edit is shown all the same.
    DoubleClickCell(w, 2, kCreditsLeft);
    TypeIntoCell(w, L"7");
    EXPECT_EQ(Row(w, 2), "Cleo Trial 7 0 7");
    // The search keeps the hidden rows' edits.
    t::SetText(w, IDC_CREDITS_SEARCH, L"ann");
    // The search ignores case. From here on row numbers count the listed rows, so row 0 is whoever
    // is listed first.
    EXPECT_EQ(RowCount(w), 1);
    EXPECT_EQ(Row(w, 0), "Ann Example 50 40 10");
    SelectRow(w, 0);
    EXPECT_TRUE(t::IsEnabled(w, IDC_CREDITS_RESET));
    t::Click(w, IDC_CREDITS_RESET);
    EXPECT_EQ(Row(w, 0), "Ann Example 0 0 0");
    t::SetText(w, IDC_CREDITS_SEARCH, L"");
    EXPECT_EQ(RowCount(w), 3);
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr, &shooters), IDOK);
  // An unwritten value does not keep the dialog open: DoModal returns IDOK, the second box names
  // Cleo, and GetUnwritten still has her name afterwards.
  ASSERT_EQ(ui.boxes().size(), 2U);
  EXPECT_NE(t::Utf8(ui.boxes()[0].text).find("reset the account of Ann Example"), std::string::npos);
  EXPECT_NE(t::Utf8(ui.boxes()[1].text).find("could not be written: Cleo Trial."), std::string::npos);
  EXPECT_EQ(t::Utf8(ui.boxes()[1].caption), "Squad credits");
  EXPECT_EQ(dlg.GetUnwritten(), std::vector<CString>{L"Cleo Trial"});
  // One failure does not hold back the others. Ann's reset is in the file, while the dash shows
  // that Cleo still has no record.
  EXPECT_EQ(app.Counters(1), "0/0");
  EXPECT_EQ(app.Counters(3), "-");
}

TEST_F(SquadCreditsDlgTest, PrintsTheListedRowsWithTheirPendingValues) {
  PrinterOutputs printer;
  CSquadCreditsDlg dlg(*app.app, printer);
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    EXPECT_TRUE(t::IsEnabled(w, IDC_CREDITS_PRINT));
    DoubleClickCell(w, 1, kCreditsLeft);
    TypeIntoCell(w, L"5");
    t::SetText(w, IDC_CREDITS_SEARCH, L"b");  // Bob alone is listed, and printed
    t::Click(w, IDC_CREDITS_PRINT);
    // Printing needs no OK first: the pending 5 is on the page although the dialog is cancelled
    // afterwards.
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(nullptr, &shooters), IDCANCEL);
  ASSERT_EQ(printer.log.size(), 4U);
  EXPECT_EQ(printer.log[0], "ChoosePrinterRange Squad credits 1");
  EXPECT_EQ(printer.log[1], "Begin 1");
  const std::string& page = printer.log[2];
  // Searching backwards from position 0 can match only at the start, so this checks that the page
  // begins with the title.
  EXPECT_EQ(page.rfind("Squad credits|", 0), 0U) << page;
  EXPECT_NE(page.find("Images\\VK400Colour.png>|Shooter|Targets paid|Targets shot|Credit left|"), std::string::npos)
      << page;
  // Bob directly after the last heading and the page number directly after Bob show that no other
  // shooter was printed.
  EXPECT_NE(page.find("|Credit left|Bob Sample|5|0|5|Page 1 of 1"), std::string::npos) << page;
  EXPECT_EQ(printer.log[3], "Finish");
}

// 36 shooters fill two pages. The pages the print dialog chose are numbered among themselves,
// and the colour logo goes only to a colour printer.
TEST_F(SquadCreditsDlgTest, TheChosenPagesAreNumberedAmongThemselvesWithTheLogoOfThePrinter) {
  // The added shooters have no record in the access file, so their rows print as zeros. A page
  // takes 35 rows, which leaves Shooter 36 alone on page 2.
  CUserDetailsArray& users = Users(*app.app);
  for (int i = 4; i <= 36; ++i) {
    CUserDetails* user =
        users.Add(std::make_unique<CUserDetails>(*app.app, CString((L"Shooter " + std::to_wstring(i)).c_str())));
    user->UserID = i;
    shooters.push_back(user);
  }
  // from and to are the print dialog's answer. With 2 to 2 the only page printed is the second,
  // yet it reads "Page 1 of 1".
  struct Case {
    int from, to;
    bool colour;
    std::vector<std::string> pageTexts;  // the end of each printed page's texts
    const char* logo;
  } cases[] = {
      {0, 0, true, {"Page 1 of 2", "Page 2 of 2"}, "VK400Colour.png"},
      {2, 2, false, {"|Shooter 36|0|0|0|Page 1 of 1"}, "VK400Grey.png"},
      {1, 1, false, {"Page 1 of 1"}, "VK400Grey.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
    PrinterOutputs printer;
    printer.from = c.from;
    printer.to = c.to;
    printer.colour = c.colour;
    CSquadCreditsDlg dlg(*app.app, printer);
    t::UiRecorder ui;
    ui.Drive([&](HWND w) {
      t::Click(w, IDC_CREDITS_PRINT);
      return t::Click(w, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(nullptr, &shooters), IDCANCEL);
    // Three entries surround the pages: the choice of printer, Begin and Finish. That is why page
    // p is entry p + 2 below.
    ASSERT_EQ(printer.log.size(), c.pageTexts.size() + 3);
    // The dialog is offered the full count of 2 even when one page is chosen.
    EXPECT_EQ(printer.log[0], "ChoosePrinterRange Squad credits 2");
    EXPECT_EQ(printer.log[1], "Begin " + std::to_string(c.pageTexts.size()));
    for (size_t p = 0; p < c.pageTexts.size(); ++p) {
      const std::string& page = printer.log[p + 2];
      const std::string& end = c.pageTexts[p];
      // Taking the smaller size keeps the subtraction from wrapping below zero, which would make
      // substr throw. A page shorter than the expected end then just fails the comparison.
      EXPECT_EQ(page.substr(page.size() - std::min(page.size(), end.size())), end) << page;
      EXPECT_NE(page.find(std::string("Images\\") + c.logo + ">"), std::string::npos) << page;
    }
    EXPECT_EQ(printer.log.back(), "Finish");
  }
}

}  // namespace
