// The online score cards' dialogs on real windows, posting to the test servers that
// web_test_servers.py runs around this program: the upload typed, refused and retried, sent
// automatically, cancelled while the service is slow; the account dialog's login test and its
// buttons; the card saved to a file; pictures of both dialogs.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/json/json.h"
#include "data/shot_log.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "results/online_scorecard.h"
#include "results/win/online_scorecard_subscriber_dlg.h"
#include "results/win/online_scorecard_upload_dlg.h"
#include "web_test_support.h"
#include "win_test_support.h"

namespace {

namespace t = vk::testing;

// The login the test servers accept (web_test_servers.py).
constexpr wchar_t kServerPassword[] = L"s3cret \u0141&=";

std::string Utf8(const std::wstring& s) { return CString(s.c_str()).ToUtf8(); }
std::string DialogText(HWND dlg, int id) { return Utf8(t::GetText(dlg, id)); }

// Fetches a text by its number, so the tests compare with the message file that SetUp loaded and
// not with wording of their own.
std::string SectionText(UINT n) {
  CMessageSection section;
  section.LoadSubSection(RootMessageSection, L"OnlineScorecards");
  return CString(section.GetText(n)).ToUtf8();
}

// A card of a layout whose name needs encoding, as the card builds it.
CString BuiltCard() {
  CShotLog log;
  ShotInfo info;
  info.target = 1;
  info.station = 1;
  info.shotNumber = 1;
  info.kind = -1;
  info.kills = 1;
  log.AddShot(&info, 1, 0);
  ScorecardLayout layout;
  // &, =, + and % all have a meaning in an encoded form, so a card sent without escaping would
  // reach the server cut or changed.
  layout.discipline = L"d&t=l+%";
  layout.standCount = 1;
  layout.targets = {{1, false}};
  CJsonRoot root;
  BuildScorecardJson(layout, log, 1, 1, ScorecardDate{14, 12, 2026}, root);
  return root.ToText();
}

// Paints the window into a memory bitmap (never the screen) and writes it as a PNG file.
bool PaintToPng(HWND window, const std::string& name) {
  // The window's rectangle includes its frame and title, which is why the picture is this size and
  // the print asks for the non-client part.
  RECT r{};
  ::GetWindowRect(window, &r);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
  bmi.bmiHeader.biWidth = w;
  // A negative height stores the rows from the top down, the order in which the pixels are copied
  // out below.
  bmi.bmiHeader.biHeight = -h;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC memory = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateDIBSection(memory, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) {
    ::DeleteDC(memory);
    return false;
  }
  // The former bitmap is kept so that it can be put back before ours is deleted; a bitmap can't be
  // deleted properly while a DC holds it.
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  constexpr LPARAM kPrintAll = PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN;
  ::SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(memory), kPrintAll);
  // Each control paints itself at its place (the dialog's own print leaves them out here).
  for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if ((::GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) == 0) continue;
    RECT c{};
    ::GetWindowRect(child, &c);
    // Moves the origin so that a control drawing at 0,0 lands at its place in the picture: one at
    // screen x 130 in a window at 100 is drawn at 30.
    POINT previous{};
    ::SetViewportOrgEx(memory, c.left - r.left, c.top - r.top, &previous);
    // Saved after the origin has moved, so RestoreDC only lifts the clipping and whatever the
    // control changed; the origin is set back by its own call afterwards.
    const int saved = ::SaveDC(memory);
    ::IntersectClipRect(memory, 0, 0, c.right - c.left, c.bottom - c.top);
    // Labels and buttons paint into a given DC through WM_PAINT; the others print.
    wchar_t kind[32] = {};
    ::GetClassNameW(child, kind, 32);
    const bool paintsGivenDc = ::lstrcmpiW(kind, L"Static") == 0 || ::lstrcmpiW(kind, L"Button") == 0;
    ::SendMessageW(child, paintsGivenDc ? WM_PAINT : WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory),
                   PRF_CLIENT | PRF_ERASEBKGND);
    ::RestoreDC(memory, saved);
    ::SetViewportOrgEx(memory, previous.x, previous.y, nullptr);
  }
  std::vector<unsigned> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  const auto* source = static_cast<const unsigned*>(bits);
  // GDI doesn't keep the fourth byte of a pixel in a defined state, so it is cleared. The copy has
  // to be made before the bitmap is deleted, because that frees the bits.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = source[i] & 0xFFFFFFu;
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  return t::WritePng(t::TempFolder() + name, w, h, pixels.data());
}

// Handles the thread's messages one at a time until the check holds, noting every new text of
// the status line on the way.
bool PumpNotingStatus(HWND dlg, std::vector<std::string>& statuses, const std::function<bool()>& check, DWORD ms) {
  // The status line is read after each single message, since two texts can follow each other
  // within one emptying of the queue. Empty texts and repeats of the last one are skipped.
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
      // The message just handled may have destroyed the dialog.
      if (::IsWindow(dlg)) {
        const std::string status = DialogText(dlg, IDC_SCORECARD_STATUS);
        if (!status.empty() && (statuses.empty() || statuses.back() != status)) statuses.push_back(status);
      }
    }
    // The check may read a flag that changes without any message, so the wait below lasts at most
    // 5 ms before it is tried again.
    if (check()) return true;
    // The unsigned difference stays right when the tick counter wraps round to zero.
    if (::GetTickCount() - start >= ms) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// The count covers uploads whose dialog is already gone. Messages are pumped meanwhile; false
// means that some were still running after ms.
bool WaitForUploadsToEnd(DWORD ms) {
  return t::PumpUntil([] { return RunningScorecardUploads() == 0; }, ms);
}

class ScorecardWin : public ::testing::Test {
 protected:
  // The texts and the picture control's window class have to be there before a dialog is created.
  // The leading "!" makes the dialogs use plain HTTP for the test server.
  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(t::ProgramFolder(), L"eng"));
    CInteractivePictureControl::RegisterControlClass();
    plainHost = L"!" + t::HttpServer();
  }
  // A worker left over from one test could post its card during the next and change what the
  // server reports as the last one.
  void TearDown() override { EXPECT_TRUE(WaitForUploadsToEnd(10000)); }

  CString plainHost;
};

TEST_F(ScorecardWin, TypedPasswordSendsTheCardToThePlainServer) {
  const CString card = BuiltCard();
  COnlineScorecardUploadDlg dlg(plainHost, t::ProgramFolder());
  // An unescaped + would arrive as a space and an unescaped & would end the field, so the server's
  // answer below shows whether the address was encoded.
  dlg.m_email = L"ann+1&x@example.org";
  dlg.m_json = card;
  std::vector<std::string> statuses;
  std::string prompt, okLabel;
  // Both start as the opposite of what is expected, so the test fails if the callback never runs.
  bool okBefore = true, okTyped = false;
  t::UiRecorder ui;
  // The callback is only registered here; it runs while DoModal shows the dialog. What it captures
  // is therefore checked after DoModal returns.
  ui.Drive([&](HWND w) {
    prompt = DialogText(w, IDC_SCORECARD_PROMPT);
    okBefore = t::IsEnabled(w, IDOK);
    t::SetText(w, IDC_SCORECARD_PASSWORD, kServerPassword);
    okTyped = t::IsEnabled(w, IDOK);
    EXPECT_TRUE(PaintToPng(w, "online_scorecard_upload_typed.png"));
    t::Click(w, IDOK);
    EXPECT_FALSE(t::IsEnabled(w, IDOK));  // busy
    EXPECT_TRUE(PumpNotingStatus(
        w, statuses, [&] { return dlg.m_state.done.load(); }, 20000));
    okLabel = DialogText(w, IDOK);
    EXPECT_TRUE(t::IsEnabled(w, IDOK));
    EXPECT_TRUE(PaintToPng(w, "online_scorecard_upload_done.png"));
    // The first click on OK sent the card; now that it is done, the second one closes the dialog.
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  EXPECT_EQ(prompt, SectionText(207));
  EXPECT_FALSE(okBefore);
  EXPECT_TRUE(okTyped);
  // The whole sequence is compared, so a step that is missing, added or out of order fails.
  EXPECT_EQ(statuses, (std::vector<std::string>{SectionText(222), SectionText(223), SectionText(224)}));
  EXPECT_EQ(okLabel, SectionText(10));
  EXPECT_TRUE(dlg.m_state.done);
  // Nothing in the test sets this: remembering is the dialog's default.
  EXPECT_TRUE(dlg.m_remember);
  EXPECT_EQ(dlg.m_password, CString(kServerPassword));

  // The server read the form's three fields and the card as it was built, members in order.
  EXPECT_EQ(t::AskHttpServer(L"/lastscorecard/fields"), "email,password,json");
  EXPECT_EQ(t::AskHttpServer(L"/lastscorecard/email"), "ann+1&x@example.org");
  std::string built = card.ToUtf8();
  built.pop_back();  // the text's newline
  EXPECT_EQ(t::AskHttpServer(L"/lastscorecard/card"), built);
  EXPECT_EQ(t::AskHttpServer(L"/lastscorecard/https"), "False");
}

TEST_F(ScorecardWin, RefusedPasswordCanBeTypedAgain) {
  COnlineScorecardUploadDlg dlg(plainHost, t::ProgramFolder());
  dlg.m_email = L"ann@example.org";
  dlg.m_json = BuiltCard();
  // This prompt shows text 201 where the untouched default of the test before shows 207.
  dlg.m_prompt = kPromptAutomatic;
  std::vector<std::string> statuses;
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    EXPECT_EQ(DialogText(w, IDC_SCORECARD_PROMPT), SectionText(201));
    t::SetText(w, IDC_SCORECARD_PASSWORD, L"wrong");
    t::Click(w, IDOK);
    // Waits for busy to drop and not for done, because a refused upload never sets done.
    EXPECT_TRUE(PumpNotingStatus(
        w, statuses, [&] { return !dlg.m_state.busy.load(); }, 20000));
    EXPECT_EQ(statuses.back(), SectionText(226));
    EXPECT_TRUE(t::IsEnabled(w, IDOK));
    // The same dialog takes the second password, so a refusal must leave it open with its fields
    // and OK usable.
    t::SetText(w, IDC_SCORECARD_PASSWORD, kServerPassword);
    t::Click(w, IDOK);
    EXPECT_TRUE(PumpNotingStatus(
        w, statuses, [&] { return dlg.m_state.done.load(); }, 20000));
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  EXPECT_EQ(statuses.back(), SectionText(224));
  EXPECT_TRUE(dlg.m_state.done);
}

TEST_F(ScorecardWin, AutomaticModeSendsAndClosesWithoutAClick) {
  COnlineScorecardUploadDlg dlg(plainHost, t::ProgramFolder());
  dlg.m_email = L"auto@example.org";
  dlg.m_json = BuiltCard();
  dlg.m_password = kServerPassword;
  bool closedItself = false;
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    // A window that was destroyed counts as not visible as well, so hiding and closing both
    // satisfy this.
    closedItself = t::PumpUntil([&] { return !::IsWindowVisible(w); }, 20000);
    return IDCANCEL;  // only if it stayed open
  });
  // The second proof: had the dialog stayed open, the callback's IDCANCEL would come back here.
  EXPECT_EQ(dlg.RunAutomatic(), IDOK);
  EXPECT_TRUE(closedItself);
  EXPECT_TRUE(dlg.m_state.done);
  EXPECT_EQ(t::AskHttpServer(L"/lastscorecard/email"), "auto@example.org");
}

TEST_F(ScorecardWin, AutomaticModeRefusedStaysOpen) {
  COnlineScorecardUploadDlg dlg(plainHost, t::ProgramFolder());
  dlg.m_email = L"auto@example.org";
  dlg.m_json = BuiltCard();
  dlg.m_password = L"remembered but wrong";
  std::vector<std::string> statuses;
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    EXPECT_TRUE(PumpNotingStatus(
        w, statuses, [&] { return !dlg.m_state.busy.load(); }, 20000));
    // The opposite of the accepted case: after a refusal the window has to wait for the user.
    EXPECT_TRUE(::IsWindowVisible(w));
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(dlg.RunAutomatic(), IDCANCEL);
  // back() on an empty vector is undefined, so the test stops here if no status was seen.
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), SectionText(226));
  EXPECT_FALSE(dlg.m_state.done);
}

TEST_F(ScorecardWin, CancelDuringASlowUploadEndsAtOnce) {
  // The server counts over the whole run, so only the difference says something about this test.
  const int postsBefore = t::ServerPostCount("http");
  {
    // The inner block destroys the dialog while its upload is still running, which is the
    // situation under test.
    COnlineScorecardUploadDlg dlg(plainHost, t::ProgramFolder());
    dlg.m_email = L"slow@example.org";
    dlg.m_json = BuiltCard();
    DWORD cancelMs = 0;
    std::vector<std::string> statuses;
    t::UiRecorder ui;
    ui.Drive([&](HWND w) {
      t::SetText(w, IDC_SCORECARD_PASSWORD, kServerPassword);
      t::Click(w, IDOK);
      // Text 223 is the status before the final one, so the upload is under way when Cancel is
      // clicked.
      EXPECT_TRUE(PumpNotingStatus(
          w, statuses, [&] { return !statuses.empty() && statuses.back() == SectionText(223); }, 5000));
      const DWORD start = ::GetTickCount();
      t::Click(w, IDCANCEL);
      cancelMs = ::GetTickCount() - start;
      return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
    // Cancel must not wait for the worker: the click has to return within a second, although the
    // count below shows the upload still running.
    EXPECT_LT(cancelMs, 1000u);
    EXPECT_FALSE(dlg.m_state.done);
    EXPECT_EQ(RunningScorecardUploads(), 1);  // still waiting for the slow answer
  }
  // The dialog is gone; the worker ends alone and reports to nobody.
  EXPECT_TRUE(WaitForUploadsToEnd(10000));
  // Handles whatever the worker may have posted at its end, so that a message to the closed dialog
  // would show up here.
  t::PumpMessages();
  EXPECT_EQ(t::AskHttpServer(L"/lastscorecard/email"), "slow@example.org");
  EXPECT_GE(t::ServerPostCount("http"), postsBefore + 1);
}

TEST_F(ScorecardWin, SaveWritesTheCardOrNothing) {
  const std::string folder = t::TempFolder();
  const std::string saved = folder + "online_scorecard_saved";
  // Removes what an earlier run may have left, so the file read below is the one written now.
  std::remove((saved + ".dsf").c_str());
  const std::string missing = folder + "no_such_folder_scorecard\\card";
  const CString card = BuiltCard();
  COnlineScorecardUploadDlg dlg(plainHost, t::ProgramFolder());
  dlg.m_json = card;
  t::UiRecorder ui;
  // The three answers are used in turn by the three clicks on Save: a good name without extension,
  // a folder that doesn't exist, and a name with Polish letters.
  ui.AnswerSaveFile(CString::FromUtf8(saved).ToStdWString());
  ui.AnswerSaveFile(CString::FromUtf8(missing).ToStdWString());
  // A name outside the ANSI code page is kept as it is.
  const std::wstring wide = CString::FromUtf8(folder).ToStdWString() + L"karta_\u0141\u00f3d\u017a.dsf";
  ui.AnswerSaveFile(wide);
  ui.Drive([&](HWND w) {
    t::Click(w, IDC_SCORECARD_SAVE);
    t::Click(w, IDC_SCORECARD_SAVE);
    t::Click(w, IDC_SCORECARD_SAVE);
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);

  std::ifstream in(saved + ".dsf");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), card.ToUtf8());
  // Windows won't delete a file that this stream still holds open.
  in.close();
  std::remove((saved + ".dsf").c_str());

  const auto files = ui.saveFiles();
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(Utf8(files[0].title), SectionText(140));
  EXPECT_EQ(files[0].defaultExtension, L"dsf");
  EXPECT_NE(files[0].flags & OFN_OVERWRITEPROMPT, 0u);
  const auto boxes = ui.boxes();
  // One box for three saves: only the missing folder brings a warning, and its text names the path
  // with the extension added.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Utf8(boxes[0].caption), SectionText(1));
  EXPECT_EQ(boxes[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
  EXPECT_NE(Utf8(boxes[0].text).find("no_such_folder_scorecard\\card.dsf"), std::string::npos) << Utf8(boxes[0].text);
  EXPECT_EQ(::GetFileAttributesW(CString::FromUtf8(missing + ".dsf")), INVALID_FILE_ATTRIBUTES);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data));
  // At least, not exactly: line ends may take two bytes in the file and one in the text.
  EXPECT_GE(data.nFileSizeLow, static_cast<DWORD>(card.ToUtf8().size()));
  ::DeleteFileW(wide.c_str());
}

TEST_F(ScorecardWin, AccountDialogTestsTheLoginAndKeepsItsChoice) {
  COnlineScorecardSubscriberDlg dlg(plainHost, t::ProgramFolder());
  dlg.m_email = L"";
  dlg.m_mode = 1;
  // Both start true and must turn false: without an e-mail address neither OK nor Test can be
  // used.
  bool okEmpty = true, testEmpty = true;
  std::vector<std::string> modes;
  HWND focusAfterRefusal = nullptr, emailEdit = nullptr;
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    okEmpty = t::IsEnabled(w, IDOK);
    testEmpty = t::IsEnabled(w, IDC_SUBSCRIBER_TEST);
    const HWND list = ::GetDlgItem(w, IDC_SUBSCRIBER_MODE);
    for (int i = 0; i < static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0)); ++i) {
      // CB_GETLBTEXT takes no buffer size, so the list's texts have to stay under 200 characters.
      wchar_t text[200] = {};
      ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      modes.push_back(Utf8(text));
    }
    t::SetText(w, IDC_SUBSCRIBER_EMAIL, L"ann@example.org");
    EXPECT_TRUE(t::IsEnabled(w, IDOK));
    t::SetText(w, IDC_SUBSCRIBER_PASSWORD, kServerPassword);
    // The right password brings the information box, the wrong one the warning; the boxes are
    // checked in that order below.
    t::Click(w, IDC_SUBSCRIBER_TEST);
    t::SetText(w, IDC_SUBSCRIBER_PASSWORD, L"wrong");
    t::Click(w, IDC_SUBSCRIBER_TEST);
    emailEdit = ::GetDlgItem(w, IDC_SUBSCRIBER_EMAIL);
    // Read at once, before the next steps can move the focus: a refused login puts it in the
    // e-mail field.
    focusAfterRefusal = ::GetFocus();
    t::SelectComboIndex(w, IDC_SUBSCRIBER_MODE, 2);
    EXPECT_TRUE(PaintToPng(w, "online_scorecard_account.png"));
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  EXPECT_FALSE(okEmpty);
  EXPECT_FALSE(testEmpty);
  EXPECT_EQ(modes, (std::vector<std::string>{SectionText(120), SectionText(121), SectionText(123)}));
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(Utf8(boxes[0].text), SectionText(131));
  EXPECT_NE(boxes[0].style & MB_ICONINFORMATION, 0u);
  EXPECT_EQ(Utf8(boxes[1].text), SectionText(132));
  EXPECT_EQ(Utf8(boxes[1].caption), SectionText(1));
  EXPECT_EQ(boxes[1].style & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
  EXPECT_EQ(focusAfterRefusal, emailEdit);
  EXPECT_EQ(dlg.m_email, CString(L"ann@example.org"));
  // The list's third entry, index 2, is stored as mode 3, so a place in the list is not the mode's
  // number.
  EXPECT_EQ(dlg.m_mode, 3);
}

TEST_F(ScorecardWin, AccountDialogTestWithoutAServiceSaysSo) {
  // A plain host that is not this machine is never asked.
  COnlineScorecardSubscriberDlg dlg(L"!example.org", t::ProgramFolder());
  // The address is needed for Test to be enabled at all.
  dlg.m_email = L"ann@example.org";
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    t::Click(w, IDC_SUBSCRIBER_TEST);
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  CMessageSection section;
  section.LoadSubSection(RootMessageSection, L"OnlineScorecards");
  // Text 130 has a place for a number, which is 1 in this case; it has to be set before the text
  // is fetched.
  section.SetIntItem(1, 1);
  EXPECT_EQ(boxes[0].text, std::wstring(section.GetTextWithItems(130).View()));
}

}  // namespace
