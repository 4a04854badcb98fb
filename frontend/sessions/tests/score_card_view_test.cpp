// The score card's window: its list, its section buttons against recording outputs, the score
// upload to the local HTTPS server, and screenshots of a card.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fake_session_frame.h"
#include "common/json/json.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/web_hosts.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "sessions/layout_sessions.h"
#include "sessions/score_upload.h"
#include "sessions/win/report_card_outputs.h"
#include "sessions/win/score_card_view.h"
#include "web_test_support.h"
#include "win_test_support.h"

namespace {

using vk::testing::FakeSessionFrame;
using vk::testing::U8;
using Strings = std::vector<std::string>;

using vk::testing::ProgramFolder;

// The fake frame with the shipped root texts and the program's folder as install folder.
class WinFrame : public FakeSessionFrame {
 public:
  WinFrame() {
    // The boxes below are compared with the real English wording, so the texts have to be loaded
    // before a test can raise one.
    LoadRootMessageSection(ProgramFolder(), L"eng");
    settings.installFolder = ProgramFolder();
  }
  CString RootMessage(int n, const std::vector<CString>& items) override {
    // The section numbers its items from 1 and the vector from 0. At most 20 are passed on;
    // further ones are left out.
    for (size_t i = 0; i < items.size() && i < 20; ++i) {
      RootMessageSection.SetStringItem(static_cast<int>(i) + 1, items[i]);
    }
    return RootMessageSection.GetTextWithItems(static_cast<UINT>(n));
  }
};

// Stands for a printer or a PDF writer and logs each stage. It writes into the log of the outputs
// object that made it, so one list shows the order from the choice of the target to Finish.
class RecordingOutput : public PageOutput {
 public:
  RecordingOutput(Strings& log, FILE* file, bool failFinish) : m_log(log), m_file(file), m_failFinish(failFinish) {}
  bool Begin(int pages) override {
    m_log.push_back("Begin " + std::to_string(pages));
    return true;
  }
  bool WritePage(const PageItemList& page) override {
    std::string texts;
    // Keeps only what the tests look for: texts, image paths and the filled boxes, each closed by
    // a bar so that neighbours can be searched for together.
    for (const PageItem& item : page.Items()) {
      if (item.kind == kPageText || item.kind == kPageImage) {
        texts += U8(item.text) + "|";
      }
      // A kill mark's green fill.
      if (item.kind == kPageFilledRectangle) texts += "kill|";
    }
    m_log.push_back("WritePage " + texts);
    // Puts a recognisable beginning into the file, so a test can prove the right file was opened.
    // A printer has no file and passes null.
    if (m_file != nullptr) {
      std::fputs("%PDF-1.3\n", m_file);
    }
    return true;
  }
  // Can fail only at the very end, when the page has already been written, which is the late
  // failure the view has to report.
  bool Finish() override {
    m_log.push_back("Finish");
    return !m_failFinish;
  }

 private:
  Strings& m_log;
  FILE* m_file;
  bool m_failFinish;
};

class RecordingOutputs : public ScoreCardOutputs {
 public:
  bool Available() override { return true; }
  std::unique_ptr<PageOutput> ChoosePrinter(HWND owner, const CString& documentName, bool* colour) override {
    log.push_back("ChoosePrinter " + U8(documentName));
    // A null output is the cancelled printer dialog; the colour flag is left untouched then.
    if (!choose) {
      return nullptr;
    }
    *colour = printerColour;
    return std::make_unique<RecordingOutput>(log, nullptr, printFails);
  }
  bool ChooseSavePath(HWND owner, const CString& title, const CString& filter, CString& path) override {
    log.push_back("ChooseSavePath " + U8(title) + " " + U8(filter));
    // The path is handed over even when the choice is cancelled, so the view has to go by the
    // result and not by the path.
    path = savePath;
    return choose;
  }
  std::unique_ptr<PageOutput> MakePdf(FILE* file) override {
    log.push_back("MakePdf");
    return std::make_unique<RecordingOutput>(log, file, failFinish);
  }
  bool EditSubscription(HWND owner, CString& email, int& onlineScores) override {
    log.push_back("EditSubscription");
    email = L"ann@example.org";
    return true;
  }
  Strings log;
  bool choose = true;
  bool printerColour = false;
  bool failFinish = false;
  bool printFails = false;
  CString savePath;
};

// A card window on the screen over a frame of n targets.
struct CardWindow {
  // The order matters: the frame has its targets first, then the window is created, is given the
  // frame and makes its list as a child window.
  explicit CardWindow(int n, int height = 360) : view(outputs) {
    frame.SetSingleTargets(n);
    RECT rect = {40, 40, 40 + 262, 40 + height};
    view.Create(nullptr, &rect, L"Score card", WS_POPUP | WS_VISIBLE | WS_BORDER);
    view.SetFrame(&frame);
    view.CreateList(260);
  }
  ~CardWindow() {
    // A window still open is closed here, while the view, the outputs and the frame all exist;
    // members are destroyed only after this body.
    if (view.IsWindow()) {
      view.DestroyWindow();
    }
  }
  // Asks the list box itself, so it checks the height Windows really uses and not just the one the
  // card calculates.
  int ItemHeight(int i) { return static_cast<int>(::SendMessageW(view.GetList(), LB_GETITEMHEIGHT, i, 0)); }
  int ItemCount() { return static_cast<int>(::SendMessageW(view.GetList(), LB_GETCOUNT, 0, 0)); }

  WinFrame frame;
  // Declared before the view, which is constructed with a reference to it.
  RecordingOutputs outputs;
  CScoreCardView view;
};

using vk::testing::TempFolder;

TEST(ScoreCardView, ListItemsFollowTheCard) {
  CardWindow w(3);
  w.view.ShowLayout(nullptr);
  ASSERT_EQ(w.ItemCount(), 3);
  EXPECT_EQ(w.ItemHeight(0), 102);  // the legend on the first entry
  EXPECT_EQ(w.ItemHeight(1), 20);
  for (int k = 1; k <= 5; ++k) {
    // Five marks fit into one row of 20; the sixth, after the loop, has to make the list box take
    // the new height of 40.
    w.view.AppendMark(1, L'/');
    EXPECT_EQ(w.ItemHeight(1), 20) << k;
  }
  w.view.AppendMark(1, L'x');
  EXPECT_EQ(w.ItemHeight(1), 40);
  w.view.AppendMark(7, L'x');                            // outside the list: ignored
  EXPECT_EQ(U8(w.view.BuildScoreString(0)), "/////x ");  // the third target takes the pending blank

  w.view.SetLegend(false);
  EXPECT_EQ(w.ItemHeight(0), 20);
  w.view.ShowTarget(2);
  ASSERT_EQ(w.ItemCount(), 2);
  // The blank item behind the single target, 2 pixels high.
  EXPECT_EQ(w.ItemHeight(1), 2);
  w.view.Reset(1);
  EXPECT_EQ(w.ItemCount(), 0);
}

TEST(ScoreCardView, ChoosingARingEntryTellsTheFrame) {
  CardWindow w(2);
  w.view.ShowLayout(nullptr);
  int score = 0;
  // The address of a local serves as the data; it must come back unchanged with the chosen entry.
  w.view.AddRingScores(L"97.", true, 0, &score);
  ASSERT_EQ(w.ItemCount(), 3);
  EXPECT_EQ(w.ItemHeight(2), 34);
  // A plain entry chosen: nothing.
  ::SendMessageW(w.view.GetList(), LB_SETCURSEL, 1, 0);
  // LB_SETCURSEL changes the selection without notifying the parent, so the test sends the
  // notification a user's click would cause.
  w.view.SendMessage(WM_COMMAND, MAKEWPARAM(kScoreCardListId, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(w.view.GetList()));
  EXPECT_FALSE(w.frame.Called("OnScoreCardEntryChosen 1"));
  ::SendMessageW(w.view.GetList(), LB_SETCURSEL, 2, 0);
  w.view.SendMessage(WM_COMMAND, MAKEWPARAM(kScoreCardListId, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(w.view.GetList()));
  // The view reads the selected index from the list box: the same message as before now reaches
  // the frame, because entry 2 holds ring scores.
  EXPECT_TRUE(w.frame.Called("OnScoreCardEntryChosen 2"));
  EXPECT_EQ(w.frame.chosenEntry->data, &score);
  w.view.SendMessage(WM_COMMAND, kAnchorPointsCommand, 0);
  EXPECT_TRUE(w.frame.Called("OnAnchorPoints"));
}

TEST(ScoreCardView, PrintBuildsOnePageOnTheChosenPrinter) {
  CardWindow w(2);
  w.frame.shooter.name = L"Ann";
  w.view.ShowLayout(nullptr);
  w.view.AppendMark(0, L'/');
  // A button message without its flag is not a click.
  w.view.SendMessage(kSectionButtonMessage, kCardButtonPrint, 0);
  // No log entry means the printer dialog was not even opened.
  EXPECT_TRUE(w.outputs.log.empty());
  w.view.SendMessage(kSectionButtonMessage, kCardButtonPrint, 1);
  // Exactly choice, Begin, WritePage and Finish. The test stops on another number, since the lines
  // are read by index below.
  ASSERT_EQ(w.outputs.log.size(), 4u);
  EXPECT_EQ(w.outputs.log[0], "ChoosePrinter Velkora score card");
  EXPECT_EQ(w.outputs.log[1], "Begin 1");
  // Grey logo for a printer without colours; the shooter, the layout, the entries and marks.
  const std::string& page = w.outputs.log[2];
  EXPECT_EQ(page.rfind("WritePage " + U8(ProgramFolder()) + "Images\\VK400Grey.png|", 0), 0u) << page;
  // The bars at both ends make this one unbroken run: shooter, layout name, heading, then T1 with
  // its one mark and T2 with none.
  EXPECT_NE(page.find("|Ann|Sporting One|Score card|T1|kill|T2|"), std::string::npos) << page;
  EXPECT_EQ(w.outputs.log[3], "Finish");

  // A job the printer did not take whole is reported.
  EXPECT_TRUE(w.frame.boxes.empty());
  w.outputs.log.clear();
  // Makes Finish return false for the next output, after the page has been accepted.
  w.outputs.printFails = true;
  w.view.Print();
  ASSERT_EQ(w.frame.boxes.size(), 1u);
  EXPECT_EQ(w.frame.boxes[0],
            "The score card could not be printed: the printer did not take the whole page. / Velkora score card / 48");
  w.frame.boxes.clear();

  w.outputs.log.clear();
  w.outputs.choose = false;
  w.view.Print();
  // After a cancel nothing but the dialog is logged and no box appears: it is not an error.
  EXPECT_EQ(w.outputs.log, Strings{"ChoosePrinter Velkora score card"});
  EXPECT_TRUE(w.frame.boxes.empty());
}

// In the frame's rifle target mode (target kind 1000) the page is titled with the rifle target's
// score and subtitled as a rifle target rather than with the layout's name.
TEST(ScoreCardView, ARifleTargetsPageCarriesItsScore) {
  CardWindow w(1);
  w.frame.shooter.name = L"Ann";
  w.view.ShowLayout(nullptr);
  w.frame.rifleScore = L"27 / 30";
  // Both kinds are printed from the same window, the ordinary one second, so a title left over
  // from the rifle page would show.
  for (int kind : {1000, 0}) {
    SCOPED_TRACE(kind);
    w.frame.cycle.targetKind = kind;
    w.outputs.log.clear();
    w.view.SendMessage(kSectionButtonMessage, kCardButtonPrint, 1);
    ASSERT_EQ(w.outputs.log.size(), 4u);
    const std::string& page = w.outputs.log[2];
    // Compares two truth values, so one line demands the text for kind 1000 and forbids it for 0.
    EXPECT_EQ(page.find("|27 / 30|") != std::string::npos, kind == 1000) << page;
    EXPECT_EQ(page.find("|Rifle target|") != std::string::npos, kind == 1000) << page;
    EXPECT_EQ(page.find("|Sporting One|") != std::string::npos, kind != 1000) << page;
  }
}

// Save PDF as VK2 has it: the save request answered, the PDF writer with the install folder's
// font and logo.
TEST(ScoreCardView, SavePdfThroughTheSaveRequestWritesAWholeFile) {
  WinFrame frame;
  frame.SetSingleTargets(2);
  // The first letter lies outside the Western code page, so the name can only come out right
  // through an embedded font.
  frame.shooter.name = L"\u0141ukasz";
  const CString install = ProgramFolder();
  const CString english = L"eng";
  ReportOutputs report(install, english);
  ScoreCardReportOutputs outputs(report, frame.Settings());
  CScoreCardView view(outputs);
  RECT rect = {40, 40, 40 + 262, 40 + 360};
  view.Create(nullptr, &rect, L"Score card", WS_POPUP | WS_VISIBLE | WS_BORDER);
  view.SetFrame(&frame);
  view.CreateList(260);
  view.ShowLayout(nullptr);
  view.AppendMark(0, L'/');
  const CString pdf = CString::FromUtf8(TempFolder() + "vk_saved_card.pdf");
  // Removes a file from an earlier run, which could otherwise make the checks below pass without
  // anything being saved.
  _wremove(pdf);
  vk::testing::UiRecorder ui;
  // The answer has to be ready before the button message, because that message returns only after
  // the whole save is done.
  ui.AnswerSaveFile(pdf.GetString());
  view.SendMessage(kSectionButtonMessage, kCardButtonSavePdf, 1);
  view.DestroyWindow();
  EXPECT_TRUE(frame.boxes.empty());
  ASSERT_EQ(ui.saveFiles().size(), 1u);
  EXPECT_EQ(ui.saveFiles()[0].defaultExtension, L"pdf");
  FILE* file = _wfopen(pdf, L"rb");
  ASSERT_NE(file, nullptr);
  std::string bytes;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  _wremove(pdf);
  EXPECT_EQ(bytes.rfind("%PDF-1.3\n", 0), 0u);
  // The file's last six characters, newline included. Together with the header this shows that it
  // was written to its end.
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "%%EOF\n");
  EXPECT_NE(bytes.find("/Kids [12 0 R]"), std::string::npos);
  // The logo embedded as the first image, the shooter's name in the page's subset font.
  EXPECT_NE(bytes.find("13 0 obj\n<< /ColorSpace /DeviceRGB"), std::string::npos);
  EXPECT_NE(bytes.find("/F3 16.0 Tf"), std::string::npos);
  EXPECT_NE(bytes.find("/FontFile2 7 0 R"), std::string::npos);
}

TEST(ScoreCardView, SavePdfAddsTheEndingAndReportsFailures) {
  CardWindow w(1);
  w.view.ShowLayout(nullptr);
  const std::string folder = TempFolder();
  const CString name = CString::FromUtf8(folder + "vk_score_card");
  const CString pdf = name + L".pdf";
  _wremove(pdf);
  w.outputs.savePath = name;
  // The chosen name has no ending, so the view has to add ".pdf" before it opens the file.
  w.view.SendMessage(kSectionButtonMessage, kCardButtonSavePdf, 1);
  ASSERT_EQ(w.outputs.log.size(), 5u);
  EXPECT_EQ(w.outputs.log[0], "ChooseSavePath Save the score card PDF files (*.pdf)|*.pdf|All files (*.*)|*.*");
  EXPECT_EQ(w.outputs.log[1], "MakePdf");
  EXPECT_EQ(w.outputs.log[2], "Begin 1");
  EXPECT_NE(w.outputs.log[3].find("Images\\VK400Colour.png|"), std::string::npos);
  // Saving takes the coloured logo without asking; only a printer decides about colour.
  EXPECT_EQ(w.outputs.log[4], "Finish");
  EXPECT_TRUE(w.frame.boxes.empty());
  FILE* file = _wfopen(pdf, L"rb");
  ASSERT_NE(file, nullptr);
  // Nine characters for eight read: the last stays 0 and ends the string for the comparison.
  char head[9] = {};
  EXPECT_EQ(std::fread(head, 1, 8, file), 8u);
  std::fclose(file);
  EXPECT_STREQ(head, "%PDF-1.3");
  _wremove(pdf);

  // A name with its own ending keeps it.
  w.outputs.log.clear();
  w.outputs.savePath = CString::FromUtf8(folder + "vk_card.dat");
  w.view.SavePdf();
  // The file is found under exactly the chosen name, so no second ending was added to ".dat".
  EXPECT_NE(GetFileAttributesW(w.outputs.savePath), INVALID_FILE_ATTRIBUTES);
  _wremove(w.outputs.savePath);

  // A folder that does not exist: the open fails, nothing is written.
  w.outputs.log.clear();
  const CString missing = CString::FromUtf8(folder + "vk_no_such_folder\\card");
  w.outputs.savePath = missing;
  w.view.SavePdf();
  // Only the file dialog is in the log: the file is opened before a PDF writer is made, so a
  // failed open never reaches MakePdf.
  EXPECT_EQ(w.outputs.log.size(), 1u);
  ASSERT_EQ(w.frame.boxes.size(), 1u);
  EXPECT_EQ(w.frame.boxes[0],
            "The score card could not be saved in " + U8(missing) + ".pdf (error -2). / Save the score card / 48");

  // A write that fails after the open: reported the same way, and no part of a file is left.
  w.frame.boxes.clear();
  // This time the open and the page succeed and only Finish fails. The file exists by then and has
  // to be deleted again.
  w.outputs.failFinish = true;
  w.outputs.savePath = name;
  w.view.SavePdf();
  ASSERT_EQ(w.frame.boxes.size(), 1u);
  EXPECT_NE(w.frame.boxes[0].find("could not be saved in " + U8(pdf)), std::string::npos) << w.frame.boxes[0];
  EXPECT_EQ(GetFileAttributesW(pdf), INVALID_FILE_ATTRIBUTES);

  // A name too long for its ending is refused.
  w.frame.boxes.clear();
  w.outputs.failFinish = false;
  // Fills the path up to MAX_PATH - 4 = 256 characters. With ".pdf" it would have 260, which
  // leaves no room for the closing zero.
  w.outputs.savePath = CString::FromUtf8(folder) + CString(L'a', MAX_PATH - 4 - static_cast<int>(folder.size()));
  w.view.SavePdf();
  ASSERT_EQ(w.frame.boxes.size(), 1u);
  EXPECT_NE(w.frame.boxes[0].find("could not be saved"), std::string::npos);

  // Cancelled: nothing.
  w.frame.boxes.clear();
  w.outputs.log.clear();
  w.outputs.choose = false;
  w.view.SavePdf();
  EXPECT_EQ(w.outputs.log.size(), 1u);
  // The outputs still hold a path from the step before, yet a cancelled dialog neither saves nor
  // complains.
  EXPECT_TRUE(w.frame.boxes.empty());
}

TEST(ScoreCardView, UploadGoesThroughTheFramesOnlineCard) {
  CardWindow w(2);
  w.view.SendMessage(kSectionButtonMessage, kCardButtonUpload, 1);
  ASSERT_EQ(w.frame.boxes.size(), 1u);
  // Only the start of the real text is compared. No session has been set yet, so the upload ends
  // with this box.
  EXPECT_EQ(w.frame.boxes[0].rfind("There is no complete round", 0), 0u) << w.frame.boxes[0];

  CCompleteLayoutShootingSession session;
  w.frame.session = &session;
  w.frame.disciplineCode = L"dtl";
  // With a session, a discipline and no address the upload asks for the account first. The
  // recording outputs always confirm, so the card is then sent.
  w.frame.shooter.email = L"";
  w.frame.boxes.clear();
  w.view.UploadScoreCard();
  EXPECT_TRUE(w.frame.boxes.empty());
  EXPECT_EQ(w.outputs.log, Strings{"EditSubscription"});
  EXPECT_TRUE(w.frame.Called("card.Upload"));
}

// Sends a real request and asks the server what it decoded, so encoding, content type and HTTPS
// are checked from the receiving side.
TEST(ScoreUpload, TheLocalServiceReceivesTheFields) {
  struct Case {
    bool gunAndShooter;
    const char* expected;
  };
  const Case cases[] = {
      {true,
       "{\"fields\":[\"data\"],\"keys\":[\"serial_number\",\"layout\",\"score\",\"scorestring\",\"gun\",\"shooter\"],"
       "\"layout\":\"Trap & Co\",\"shooter\":\"A&B+C%=D\",\"content_type\":\"application/x-www-form-urlencoded\","
       "\"https\":true}"},
      {false,
       "{\"fields\":[\"data\"],\"keys\":[\"serial_number\",\"layout\",\"score\",\"scorestring\"],"
       "\"layout\":\"Trap & Co\",\"shooter\":null,\"content_type\":\"application/x-www-form-urlencoded\","
       "\"https\":true}"},
  };
  for (const Case& c : cases) {
    FakeSessionFrame frame;
    frame.unitSerial = 4242;
    // An unencoded & would end the form field early, and the + and % in the shooter's name would
    // be changed on decoding; the server must get both texts back whole.
    frame.layoutName = L"Trap & Co";
    frame.hasScoreString = true;
    frame.scoreString = L"/x/1/ 2";
    frame.hasGun = c.gunAndShooter;
    frame.gun.muzzleVelocity[0] = 400;
    frame.gun.muzzleVelocity[1] = 410;
    frame.hasShooter = c.gunAndShooter;
    frame.shooter.name = L"A&B+C%=D";
    CJsonHelper json;
    ScoreUpload::BuildSessionUpload(frame, json);
    EXPECT_EQ(ScoreUpload::Send(vk::testing::HttpsServer(), kScoreUploadPath, json), 0);
    // The server's answer describes the request it received last, so each case has to be sent and
    // asked about before the next.
    EXPECT_EQ(vk::testing::AskHttpServer(L"/lastscore"), c.expected);
  }
}

class BadHost : public WebHostSettings {
 public:
  // With a blank and a slash this cannot be a host name, so sending has to give up before any
  // connection.
  CString GetHostSetting(const wchar_t* key) const override { return L"not a host/"; }
};

TEST(ScoreUpload, ABadHostSettingSendsNothing) {
  CJsonHelper json;
  json.NewRootObject()->AddInt(L"score", 1);
  // The server is shared with other tests, so the count is compared with its value before the call
  // and not with 0.
  const int before = vk::testing::ServerPostCount("https");
  EXPECT_EQ(ScoreUpload::SendToScoreService(BadHost(), json), -3);
  EXPECT_EQ(vk::testing::ServerPostCount("https"), before);
}

TEST(ScoreMarkPainter, DrawsTheMarksScaledToTheCell) {
  // GDI+ has to be running before the first bitmap or graphics object is made.
  ASSERT_TRUE(EnsureGdiplus());
  // Three cells of 20 side by side: a full mark, a half mark and a character that is no mark and
  // leaves its cell white.
  Gdiplus::Bitmap bitmap(60, 20, PixelFormat32bppARGB);
  Gdiplus::Graphics graphics(&bitmap);
  graphics.Clear(Gdiplus::Color(0xFFFFFFFF));
  ScoreMarkPainter painter;
  painter.Draw(graphics, L'/', 0, 0, 20);
  painter.Draw(graphics, L'1', 20, 0, 20);
  painter.Draw(graphics, L'?', 40, 0, 20);
  EXPECT_EQ(painter.GetStatus(), Gdiplus::Ok);
  struct Pixel {
    int x, y;
    Gdiplus::ARGB argb;
  };
  // The full mark covers 3 to 17, so 17 is still green and 18 white. In the second cell green
  // covers 23 to 29 and red 30 to 36, and the samples at 29 and 31 lie on either side of the
  // change.
  const Pixel pixels[] = {
      {1, 1, 0xFFFFFFFF},   {10, 10, kMarkGreen}, {17, 17, kMarkGreen}, {18, 18, 0xFFFFFFFF}, {24, 10, kMarkGreen},
      {29, 10, kMarkGreen}, {31, 10, kMarkRed},   {36, 10, kMarkRed},   {50, 10, 0xFFFFFFFF},
  };
  for (const Pixel& p : pixels) {
    Gdiplus::Color colour;
    bitmap.GetPixel(p.x, p.y, &colour);
    EXPECT_EQ(colour.GetValue(), p.argb) << p.x << "," << p.y;
  }
}

TEST(ScoreCardView, Screenshots) {
  {
    CardWindow w(10, 330);
    w.frame.SelectTarget(3, 1);  // the current station's band
    w.view.ShowLayout(nullptr);
    const wchar_t* marks[10] = {L"/", L"x", L"1", L"2", L"/", L"//", L"x/", L"/", L"0", L"/"};
    // Marks are added through the view one by one, so the pictures also depend on the list
    // following each change of height.
    for (int t = 0; t < 10; ++t) {
      for (const wchar_t* m = marks[t]; *m != 0; ++m) {
        w.view.AppendMark(t, *m);
      }
    }
    // Lets the waiting paint messages run; without this the picture could show the list before its
    // last marks.
    vk::testing::PumpMessages();
    EXPECT_TRUE(vk::testing::SaveScreenshot(w.view, "score_card_marks.png"));
  }
  {
    CardWindow w(1, 200);
    // Empties the card and turns the legend off, so the picture shows ring entries alone.
    w.view.Reset(1);
    w.view.AddRingScores(L"9.7654", true, 0, nullptr);
    w.view.AddRingScores(L"10", true, kEntryHeader, nullptr);
    // With false this replaces the marks of the second entry instead of adding a third. Twelve
    // marks need a second row of discs.
    w.view.AddRingScores(L"0123456789.8", false, 0, nullptr);
    vk::testing::PumpMessages();
    EXPECT_TRUE(vk::testing::SaveScreenshot(w.view, "score_card_rings.png"));
  }
}

}  // namespace

// Upload as VK2 has it: a shooter without an e-mail address gets the account dialog (327) first;
// what he types there goes to the shooter, then the card is uploaded.
TEST(ScoreCardView, UploadAsksForTheAccountFirst) {
  // The window class must be registered before the dialog opens: a dialog whose template names an
  // unknown class cannot be created.
  CInteractivePictureControl::RegisterControlClass();
  WinFrame frame;
  frame.SetSingleTargets(2);
  frame.disciplineCode = L"sporting";
  frame.shooter.email = L"";
  frame.shooter.onlineScores = 1;
  CCompleteLayoutShootingSession session;
  frame.session = &session;
  frame.onlineCard = std::make_unique<vk::testing::FakeOnlineScorecard>(frame.calls);
  frame.onlineCard->complete = true;
  CUserDetails ann(frame.Settings(), L"Ann");
  frame.shooter.user = &ann;
  // The card belongs to the same user as the frame's shooter, so the answer has to reach both.
  frame.onlineCard->shooter = &ann;
  ReportOutputs report(ProgramFolder(), L"eng");
  ScoreCardReportOutputs outputs(report, frame.Settings());
  CScoreCardView view(outputs);
  RECT rect = {40, 40, 40 + 262, 40 + 360};
  view.Create(nullptr, &rect, L"Score card", WS_POPUP | WS_VISIBLE | WS_BORDER);
  // No list is created here; the upload works on the frame and the outputs alone.
  view.SetFrame(&frame);
  vk::testing::UiRecorder ui;
  // Runs while the dialog is open and has to be set up before the button message, which does not
  // return until the dialog is closed.
  ui.Drive([](HWND w) {
    vk::testing::SetText(w, 1378, L"ann@example.org");
    // The third choice, index 2, is stored as 3, one more than its index, as the check below
    // expects.
    vk::testing::SelectComboIndex(w, 1138, 2);
    return vk::testing::Click(w, IDOK);
  });
  view.SendMessage(kSectionButtonMessage, kCardButtonUpload, 1);
  view.DestroyWindow();
  ASSERT_EQ(ui.modals().size(), 1u);
  EXPECT_EQ(ui.modals()[0].resource, 327u);
  EXPECT_TRUE(frame.Called("SetShooterOnlineScores ann@example.org 3"));
  EXPECT_EQ(ann.Email, L"ann@example.org");
  EXPECT_TRUE(frame.Called("card.Upload"));
}
