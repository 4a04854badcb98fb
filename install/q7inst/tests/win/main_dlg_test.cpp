// The install dialog CMainDlg under Wine: with a page site of the test's own, its size and title
// from the configuration, the page localised on its timer, a link that runs a command and its
// chain; with the web browser control in place over a document of the test's own (this Wine's
// control makes none), the same through the control's events; and the box, with no window left,
// when the control cannot be made or activated.
#include "main_dlg.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fake_control.h"
#include "thread_windows.h"
#include "fake_document.h"
#include "platform/testing/ui_recorder.h"
#include "win_commands.h"
#include "win_devices.h"
#include "win_profile.h"

namespace q7 {
namespace {

// Held outside the page because the dialog's run is over, and its page with it, when the test
// looks at the results.
struct PageRecord {
  std::map<std::string, std::string> html;
  std::vector<std::string> options, navigated;
  std::string value;
};

// A page that is always ready and notes what the dialog's logic does to it, so that logic can run
// without a browser.
class FakePage : public IPageHost {
 public:
  explicit FakePage(PageRecord& record) : record_(record) {}
  bool HasDocument() override { return true; }
  bool HasLanguageList() override { return true; }
  void AddLanguage(const std::string& display, const std::string& code, bool) override {
    record_.options.push_back(display + "|" + code);
  }
  std::string LanguageValue() override { return record_.value; }
  void SetLanguageValue(const std::string& code) override { record_.value = code; }
  // Of these ids just "t1" has a text in the fixture's configuration; the others show that ids
  // without one are left alone.
  std::vector<std::string> ElementIds() override { return {"t1", "tx", "acrobat", "kx2270"}; }
  void SetInnerHtml(const std::string& id, const std::string& html) override { record_.html[id] = html; }
  // Ignored here; display is checked in the test that runs over the fake document.
  void ShowElement(const std::string&, bool) override {}
  void Navigate(const std::string& address) override { record_.navigated.push_back(address); }

 private:
  PageRecord& record_;
};

// Takes the control's place: it gives the dialog a FakePage and keeps the event sink, through
// which a test can report navigations itself. The sink was handed over by the dialog, so tests use
// it while the dialog is running.
class FakeSite : public IPageSite {
 public:
  bool fails = false;
  std::string address;
  IPageEvents* events = nullptr;
  PageRecord page;
  std::unique_ptr<IPageHost> Create(HWND, const std::string& start, IPageEvents& pageEvents, HRESULT* error) override {
    *error = fails ? E_ACCESSDENIED : S_OK;
    // The error is set before this return, so the caller gets both a null page and its reason,
    // E_ACCESSDENIED.
    if (fails) return nullptr;
    address = start;
    events = &pageEvents;
    return std::make_unique<FakePage>(page);
  }
};

// The control's page with the test's document in place of the one this Wine's control cannot
// make; every navigation the control reports is noted with its outcome.
class DocumentPage : public CBrowserPage {
 public:
  DocumentPage(IPageEvents& events, IUnknown* document, std::vector<std::string>& outcomes)
      : CBrowserPage(events), document_(document), outcomes_(outcomes) {}

 protected:
  ComRef<IHTMLDocument2> FetchDocument() override { return Query<IHTMLDocument2>(document_, IID_IHTMLDocument2); }
  // The base class decides first and its answer is passed on unchanged. The entry is added after
  // that call has returned, so a test that waits for the entry knows the base's handling is over.
  bool BeforeNavigate(const std::wstring& address) override {
    const bool cancel = CBrowserPage::BeforeNavigate(address);
    outcomes_.push_back(Utf8(address) + (cancel ? " cancelled" : ""));
    return cancel;
  }

 private:
  IUnknown* document_;
  // Lives in the site, so the list can still be read when the page is gone.
  std::vector<std::string>& outcomes_;
};

class DocumentSite : public CBrowserPageSite {
 public:
  explicit DocumentSite(IUnknown* document) : document_(document) {}
  // The page is owned by the caller of MakePage and this is just a view of it; it stays null until
  // a page is made, which the tests check before asking for the browser.
  DocumentPage* page = nullptr;
  IPageEvents* events = nullptr;
  std::vector<std::string> outcomes;

 protected:
  // Keeps the event sink and a plain pointer before ownership moves to the caller; the tests need
  // both while the dialog is open.
  std::unique_ptr<CBrowserPage> MakePage(IPageEvents& pageEvents) override {
    events = &pageEvents;
    auto made = std::make_unique<DocumentPage>(pageEvents, document_, outcomes);
    page = made.get();
    return made;
  }

 private:
  IUnknown* document_;
};

std::wstring Shown(const wchar_t* text) { return text ? text : L"(nothing)"; }

// The variant owns the string, so VariantClear frees it as well. The call's result is not looked
// at; callers wait for the navigation to turn up among the outcomes.
void NavigateTo(IWebBrowser2* browser, const wchar_t* address) {
  VARIANT url;
  VariantInit(&url);
  url.vt = VT_BSTR;
  url.bstrVal = SysAllocString(address);
  browser->Navigate2(&url, nullptr, nullptr, nullptr, nullptr);
  VariantClear(&url);
}

// Answers the configuration with fixed values, so the tests do not depend on the languages or the
// user of the machine, and no message box holds them up.
class QuietHost : public IConfigHost {
 public:
  void ShowMessage(const std::string&, const std::string&, bool) override {}
  std::vector<std::string> InstalledLanguageGroups() override { return {"1"}; }
  std::string UserLanguage() override { return "ENU"; }
};

std::string DialogTemp() { return CWinInstallFiles().TemporaryFolder(); }

// Takes the file's bytes as UTF-16 text; an odd last byte is dropped by the division. A file that
// does not exist gives an empty string, so a search in it fails, and so does the test, when the
// command did not run.
std::wstring ReadWide(const std::string& path) {
  std::ifstream in(Wide(path).c_str(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

// An icon of one colour, 32 by 32 (0x00RRGGBB).
void WriteSolidIcon(const std::string& path, uint32_t rgb) {
  constexpr uint32_t n = 32;
  std::string d;
  auto put16 = [&](uint16_t v) { d.append(reinterpret_cast<const char*>(&v), 2); };
  auto put32 = [&](uint32_t v) { d.append(reinterpret_cast<const char*>(&v), 4); };
  for (uint16_t v : {0, 1, 1}) put16(v);  // an icon file of one image
  d += static_cast<char>(n);              // its directory entry
  d += static_cast<char>(n);
  for (uint16_t v : {0, 1, 32}) put16(v);
  // Size of the image data: 40 for the header, 4096 for the colours and 128 for the mask, 4264
  // bytes in all.
  put32(40 + n * n * 4 + n * 4);
  // The image starts after the 6-byte file header and this one 16-byte entry.
  put32(22);
  // An icon's bitmap header gives the height of colours and mask together, hence 64 for 32 rows.
  for (uint32_t v : {40u, n, 2 * n}) put32(v);  // the bitmap's header, its colours and mask
  for (uint16_t v : {1, 32}) put16(v);
  // Six zero fields bring the header to its 40 bytes: 12 and 4 are written above, 24 here.
  for (int k = 0; k < 6; ++k) put32(0);
  // The top byte is the alpha; FF makes each pixel opaque.
  for (uint32_t k = 0; k < n * n; ++k) put32(0xFF000000u | rgb);
  // The mask has one bit per pixel, so a row of 32 takes 4 bytes; zero bits let the colour show.
  d.append(n * 4, '\0');
  std::ofstream(Wide(path).c_str(), std::ios::binary) << d;
}

// An icon drawn at 32 by 32 on white (0x00RRGGBB, rows top first); empty without an icon.
std::vector<uint32_t> Drawn(HICON icon) {
  if (icon == nullptr) return {};
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 32;
  // A negative height puts the top row first, so the pixel at column x and row y is at y * 32 + x.
  info.bmiHeader.biHeight = -32;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 32, 32};
  // Transparent parts of the icon show this white, so equal icons give equal pixels.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
  // GDI may queue drawing calls; they have to be finished before the bitmap's memory is read
  // directly.
  GdiFlush();
  std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + 32 * 32);
  // The top byte is not part of the colour and can differ with how a pixel was drawn, so it is
  // cleared before comparing.
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return pixels;
}

std::string Program() {
  wchar_t own[MAX_PATH];
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  const std::string path = Utf8(own);
  // The command program is expected beside the test program; adding 1 keeps the backslash.
  return path.substr(0, path.find_last_of('\\') + 1) + "q7inst_command_program.exe";
}

// Each test gets a medium of its own in the temporary folder: a small command program and a
// configuration. RunDialog puts the real configuration, work file and dialog together over it, and
// tests choose just the page site.
class MainDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // The browser control and the registered fake class need COM on this thread, in a
    // single-threaded apartment.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    medium = DialogTemp() + "q7dialog.test";
    files.CreateFolder(medium);
    // FALSE allows overwriting, so a copy left by an interrupted run does not get in the way.
    CopyFileW(Wide(Program()).c_str(), Wide(medium + "\\command.exe").c_str(), FALSE);
    // The two titles differ, so a test can tell the title before localisation from the one after
    // it. The command "setup" chains to "second", and each has its own output file, which shows
    // that it ran.
    std::ofstream(Wide(medium + "\\velkoratest.ins").c_str(), std::ios::binary)
        << "[Layout]\r\nWidth=500\r\nHeight=400\r\nTitle=Dialog test\r\nPage=index.html\r\n"
           "[Config]\r\nDefaultLanguage=ENU\r\n[Languages]\r\nENU=English\r\n"
           "[Command.setup]\r\nInvoke=command.exe\r\nCmdLine=first.out\r\nPostExec=wait\r\nChain=second\r\n"
           "[Command.second]\r\nInvoke=command.exe\r\nCmdLine=second.out\r\nPostExec=wait\r\n"
           "[Strings.enu]\r\nTitle=Setup EN\r\n1=One\r\n";
  }
  void TearDown() override {
    // The list names files that some tests never make; deleting those just fails. The folder can
    // be removed only once it is empty, so it comes last.
    for (const char* name : {"command.exe", "velkoratest.ins", "first.out", "second.out", "velkoratest.ico"})
      DeleteFileW(Wide(medium + "\\" + name).c_str());
    RemoveDirectoryW(Wide(medium).c_str());
    // The work file is outside the medium and would otherwise carry its values into the next test.
    DeleteFileW(Wide(DialogTemp() + "q7dialog-work.ini").c_str());
    CoUninitialize();
  }

  // Runs the dialog from the medium's folder, as the launcher does.
  void RunDialog() { RunDialog(site); }
  void RunDialog(IPageSite& pages) {
    // The current folder belongs to the whole process, so it is put back at the end for the tests
    // that follow.
    const std::string before = files.CurrentFolder();
    files.SetCurrentFolder(medium);
    CWinProfile profile(medium + "\\velkoratest.ins");
    QuietHost host;
    CInstallConfig config("velkoratest", medium, profile, host);
    CWinWorkFile work(DialogTemp() + "q7dialog-work.ini");
    CDeviceInstallInfo info(work);
    CWinDeviceSystem devices;
    CWinPortListFile ports(DialogTemp() + "q7dialog-work.ini");
    // The dialog is given the objects declared above it, so they come first and are destroyed
    // after it.
    CMainDlg dialog(GetModuleHandleW(nullptr), "velkoratest", {files, commands, work, pages, devices, ports});
    dialog.Run(0, config, info);
    // Read once the dialog has ended, from the work file and not from the dialog, so it shows what
    // was really stored.
    language = ReadDeviceValue(work, 3);
    files.SetCurrentFolder(before);
  }

  std::string medium;
  CWinInstallFiles files;
  CWinCommandHost commands;
  FakeSite site;
  std::u16string language;
};

TEST_F(MainDialog, SizeTitleTextsAndALinkWithItsChain) {
  vk::testing::UiRecorder ui;
  RECT client{};
  std::wstring titleBefore, titleAfter;
  CInstallPages::Navigation link = CInstallPages::Navigation::Go;
  // The callback plays the user and has to be set before RunDialog, which does not return until
  // the dialog has ended. It gathers values into locals, and they are checked afterwards.
  ui.Drive([&](HWND dialog) {
    GetClientRect(dialog, &client);
    wchar_t text[100] = L"";
    GetWindowTextW(dialog, text, 100);
    titleBefore = text;
    site.events->NavigateComplete("file:///" + medium + "\\index.html");
    // Sent directly, so the test does not wait for the real timer. SendMessage returns when the
    // message has been handled, so the title can be read straight away.
    SendMessageW(dialog, WM_TIMER, CInstallPages::kLocaliseTimer, 0);  // the localisation tick
    GetWindowTextW(dialog, text, 100);
    titleAfter = text;
    // The command link must be taken over by the dialog and not navigated to, so Cancel is the
    // expected answer further down.
    link = site.events->BeforeNavigate("q7inst://setup/now");
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);  // the dialog ends itself
    return IDOK;
  });
  RunDialog();
  ASSERT_EQ(ui.modals().size(), 1u);
  EXPECT_EQ(ui.modals()[0].resource, 101u);
  EXPECT_TRUE(ui.boxes().empty());
  // The configured 500 by 400 is the client area, without the frame and title bar.
  EXPECT_EQ(client.right - client.left, 500);
  EXPECT_EQ(client.bottom - client.top, 400);
  EXPECT_EQ(site.address, "file://" + medium + "\\index.html");
  EXPECT_EQ(titleBefore, L"Dialog test");
  EXPECT_EQ(titleAfter, L"Setup EN");
  // The configuration's "ENU=English" arrives at the page with its code in lower case.
  EXPECT_EQ(site.page.options, (std::vector<std::string>{"English|enu"}));
  // The configuration's string "1" goes to the element "t1". Comparing the whole map also shows
  // that no other element was written.
  EXPECT_EQ(site.page.html, (std::map<std::string, std::string>{{"t1", "One"}}));
  EXPECT_EQ(language, u"enu");
  EXPECT_EQ(link, CInstallPages::Navigation::Cancel);
  // The command ran, was waited for, and its chain after it, in the medium's folder.
  EXPECT_NE(ReadWide(medium + "\\first.out").find(L"first.out"), std::wstring::npos);
  EXPECT_NE(ReadWide(medium + "\\second.out").find(L"second.out"), std::wstring::npos);
}

TEST_F(MainDialog, WithoutAPageHostABoxAndCancel) {
  vk::testing::UiRecorder ui;
  site.fails = true;
  RunDialog();
  ASSERT_EQ(ui.boxes().size(), 1u);
  // The number is E_ACCESSDENIED, the error FakeSite reported, so the box passes on the site's own
  // reason.
  EXPECT_EQ(ui.boxes()[0].text, L"The install page could not be shown (error 0x80070005).");
  // Still the title from the layout section: nothing has been localised this early.
  EXPECT_EQ(ui.boxes()[0].caption, L"Dialog test");
  EXPECT_TRUE(ui.modals().empty()) << "the dialog ended before it was shown";
}

// The web browser control in the dialog's client area, its events running the pages' logic, which
// works on the page's document (here the test's own).
TEST_F(MainDialog, TheBrowserControlInTheDialog) {
  FakeDocument* fake = FakeDocumentCreate();
  for (auto [tag, id] : std::vector<std::pair<const wchar_t*, const wchar_t*>>{
           {L"body", L""}, {L"h1", L"t1"}, {L"select", L"lang"}, {L"p", L"acrobat"}, {L"p", L"kx2270"}})
    FakeDocumentAdd(fake, tag, id);
  IUnknown* document = FakeDocumentObject(fake);
  // Counted before the control exists, to be compared once the dialog and the site are gone.
  const int windowsBefore = testing::ThreadWindows();
  {
    DocumentSite pages(document);
    vk::testing::UiRecorder ui;
    RECT control{};
    bool reported = false, linkTaken = false, scannerTaken = false;
    std::wstring title;
    ui.Drive([&](HWND dialog) {
      if (HWND child = GetWindow(dialog, GW_CHILD)) GetWindowRect(child, &control);
      IWebBrowser2* browser = pages.page ? pages.page->Browser() : nullptr;
      // Leaves the dialog at once when no control was made; the waiting flags stay false and the
      // assertion on them reports it.
      if (!browser) return IDCANCEL;
      // The control reports through messages, so the test has to pump them; the start page must be
      // the first outcome before the link is tried.
      reported = testing::PumpUntil([&] { return !pages.outcomes.empty(); });  // the start page's navigation
      NavigateTo(browser, L"q7inst://setup/now");
      // The link may add exactly one entry. It is cancelled, so no navigation of its own follows.
      linkTaken = testing::PumpUntil([&] { return pages.outcomes.size() == 2; });
      // What the control sends once a page has loaded, which this Wine's cannot.
      pages.events->NavigateComplete(medium + "\\index.html");
      // With the start page reported as loaded, the tick localises the fake document: title, text
      // and language list.
      SendMessageW(dialog, WM_TIMER, CInstallPages::kLocaliseTimer, 0);
      wchar_t text[100] = L"";
      GetWindowTextW(dialog, text, 100);
      title = text;
      NavigateTo(browser, L"q7inst://install.q7ocr");
      // The link is the third entry. The page shown in its place is set through the document's
      // location, so it is checked there and not among the outcomes.
      scannerTaken = testing::PumpUntil([&] { return pages.outcomes.size() == 3; });
      SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return IDOK;
    });
    RunDialog(pages);
    // The flags and outcomes mean something only if the dialog was shown once.
    ASSERT_EQ(ui.modals().size(), 1u);
    EXPECT_TRUE(ui.boxes().empty());
    EXPECT_EQ(control.right - control.left, 500) << "the control fills the client area";
    EXPECT_EQ(control.bottom - control.top, 400);
    ASSERT_TRUE(reported && linkTaken && scannerTaken) << pages.outcomes.size() << " navigations reported";
    EXPECT_NE(pages.outcomes[0].find("index.html"), std::string::npos) << pages.outcomes[0];
    EXPECT_EQ(pages.outcomes[0].find("cancelled"), std::string::npos) << "the start page is let through";
    EXPECT_EQ(pages.outcomes[1], "q7inst://setup/now cancelled");
    EXPECT_EQ(pages.outcomes[2], "q7inst://install.q7ocr cancelled");
    // The link's command ran with its chain; the page was localised.
    EXPECT_NE(ReadWide(medium + "\\first.out").find(L"first.out"), std::wstring::npos);
    EXPECT_NE(ReadWide(medium + "\\second.out").find(L"second.out"), std::wstring::npos);
    EXPECT_EQ(title, L"Setup EN");
    EXPECT_EQ(Shown(FakeDocumentInnerHtml(fake, L"t1")), L"One");
    EXPECT_EQ(Shown(FakeDocumentOptions(fake, L"lang")), L"English=enu;");
    EXPECT_EQ(Shown(FakeDocumentValue(fake, L"lang")), L"enu");
    EXPECT_EQ(Shown(FakeDocumentDisplay(fake, L"kx2270")), L"none");
    // No scanner software here: its page.
    EXPECT_EQ(Shown(FakeDocumentLocation(fake)), L"notwain.html");
  }
  EXPECT_EQ(testing::ThreadWindows(), windowsBefore) << "a window was left behind";
  // The test's own reference; what is then left on the count would have been kept by the page or
  // the dialog.
  document->Release();
  EXPECT_EQ(FakeDocumentReferences(fake), 0);
  FakeDocumentDestroy(fake);
}

// While there is no document (this Wine's control makes none) the dialog's own navigation goes
// through the control, to the page beside the current one.
TEST_F(MainDialog, WithoutADocumentTheControlGoesToThePage) {
  // No document can be fetched, so a move to another page has no location to set and must use the
  // control itself.
  DocumentSite pages(nullptr);
  vk::testing::UiRecorder ui;
  bool taken = false;
  ui.Drive([&](HWND dialog) {
    IWebBrowser2* browser = pages.page ? pages.page->Browser() : nullptr;
    if (!browser) return IDCANCEL;
    NavigateTo(browser, L"q7inst://install.q7ocr");
    // Three entries are needed: the start page, the cancelled link, and the page the dialog went
    // to instead. That last one is a real navigation, so it is reported like any other.
    taken = testing::PumpUntil([&] { return pages.outcomes.size() >= 3; });
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return IDOK;
  });
  RunDialog(pages);
  ASSERT_TRUE(taken) << pages.outcomes.size() << " navigations reported";
  EXPECT_EQ(pages.outcomes[1], "q7inst://install.q7ocr cancelled");
  // The folder in the address shows that the bare page name was resolved against the current
  // page's place.
  EXPECT_NE(pages.outcomes[2].find("q7dialog.test\\notwain.html"), std::string::npos) << pages.outcomes[2];
  EXPECT_EQ(pages.outcomes[2].find("cancelled"), std::string::npos);
}

// A control that cannot be made, or made but not activated in place: the box with the failure,
// Cancel, and no window left.
TEST_F(MainDialog, WithoutTheControlABoxAndNoWindowLeft) {
  // Differs from kFakeControl in its last byte, 72 for 71, and is registered nowhere.
  constexpr CLSID kNoSuchClass = {0x6f1c2a3e, 0x7b4d, 0x4e5f, {0x9a, 0x61, 0x2c, 0x3d, 0x4e, 0x5f, 0x6a, 0x72}};
  // Registered for the whole test, so its log covers both cases; the first asks for another class
  // and adds nothing.
  testing::FakeControlClass inactive(E_ABORT);
  struct Case {
    CLSID control;
    const wchar_t* text;
  } cases[] = {{kNoSuchClass, L"The install page could not be shown (error 0x80040154)."},
               {testing::kFakeControl, L"The install page could not be shown (error 0x80004004)."}};
  for (const Case& c : cases) {
    // Counted anew for each case, so a window left by one would not hide in the other's count.
    const int windowsBefore = testing::ThreadWindows();
    vk::testing::UiRecorder ui;
    CBrowserPageSite pages(c.control);
    RunDialog(pages);
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, c.text);
    EXPECT_EQ(ui.boxes()[0].caption, L"Dialog test");
    EXPECT_TRUE(ui.modals().empty()) << "the dialog ended before it was shown";
    EXPECT_EQ(testing::ThreadWindows(), windowsBefore) << "a window was left behind";
  }
  // One control's whole life: it gets its site, refuses activation, is closed, loses its site and
  // is released. The comparison is exact, so a missing step, a second attempt or another order
  // fails.
  EXPECT_EQ(inactive.calls, (std::vector<std::string>{"site", "verb -5", "close", "no site", "released"}));
}

// The big icon: the medium's "<product key>.ico" when it has one, else the library's own (101).
TEST_F(MainDialog, IconFromTheMediumElseTheLibrarysOwn) {
  // Loaded without sharing, so the test owns the handle and destroys it once its pixels are
  // copied.
  HICON ownIcon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  const std::vector<uint32_t> own = Drawn(ownIcon);
  DestroyIcon(ownIcon);
  ASSERT_EQ(own.size(), 32u * 32u);
  // Index 518: row 16, column 6.
  EXPECT_EQ(own[16 * 32 + 6], 0x1E5AC8u) << "the library's icon: blue left of its arrow";
  // Without the file first, because once written it stays on the medium until TearDown.
  for (const bool file : {false, true}) {
    if (file) WriteSolidIcon(medium + "\\velkoratest.ico", 0xFF00FF);
    vk::testing::UiRecorder ui;
    std::vector<uint32_t> shown;
    ui.Drive([&](HWND dialog) {
      // Drawn while the dialog is open; afterwards the handle might no longer be valid.
      shown = Drawn(reinterpret_cast<HICON>(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0)));
      SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return IDOK;
    });
    RunDialog();
    ASSERT_EQ(shown.size(), 32u * 32u) << "no icon; file " << file;
    if (file) {
      EXPECT_EQ(shown[16 * 32 + 6], 0xFF00FFu);
      // The last pixel, bottom right: together with the one above it shows the file's single
      // colour across the icon.
      EXPECT_EQ(shown[31 * 32 + 31], 0xFF00FFu);
    } else {
      EXPECT_EQ(shown, own);
    }
  }
}

}  // namespace
}  // namespace q7
