// The install dialog CMainDlg under Wine with a page site of the test's own (this Wine has no HTML
// engine): its size and title from the configuration, the page localised on its timer, a link
// that runs a command and its chain, and the box when no page host can be made.
#include "main_dlg.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/ui_recorder.h"
#include "win_commands.h"
#include "win_devices.h"
#include "win_profile.h"

namespace q7 {
namespace {

struct PageRecord {
  std::map<std::string, std::string> html;
  std::vector<std::string> options, navigated;
  std::string value;
};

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
  std::vector<std::string> ElementIds() override { return {"t1", "tx", "acrobat", "kx2270"}; }
  void SetInnerHtml(const std::string& id, const std::string& html) override { record_.html[id] = html; }
  void ShowElement(const std::string&, bool) override {}
  void Navigate(const std::string& address) override { record_.navigated.push_back(address); }

 private:
  PageRecord& record_;
};

class FakeSite : public IPageSite {
 public:
  bool fails = false;
  std::string address;
  IPageEvents* events = nullptr;
  PageRecord page;
  std::unique_ptr<IPageHost> Create(HWND, const std::string& start, IPageEvents& pageEvents) override {
    if (fails) return nullptr;
    address = start;
    events = &pageEvents;
    return std::make_unique<FakePage>(page);
  }
};

class QuietHost : public IConfigHost {
 public:
  void ShowMessage(const std::string&, const std::string&, bool) override {}
  std::vector<std::string> InstalledLanguageGroups() override { return {"1"}; }
  std::string UserLanguage() override { return "ENU"; }
};

std::string Temp() { return CWinInstallFiles().TemporaryFolder(); }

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
  put32(40 + n * n * 4 + n * 4);
  put32(22);
  for (uint32_t v : {40u, n, 2 * n}) put32(v);  // the bitmap's header, its colours and mask
  for (uint16_t v : {1, 32}) put16(v);
  for (int k = 0; k < 6; ++k) put32(0);
  for (uint32_t k = 0; k < n * n; ++k) put32(0xFF000000u | rgb);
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
  info.bmiHeader.biHeight = -32;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 32, 32};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
  GdiFlush();
  std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + 32 * 32);
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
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
  return path.substr(0, path.find_last_of('\\') + 1) + "q7inst_command_program.exe";
}

class MainDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    medium = Temp() + "q7dialog.test";
    files.CreateFolder(medium);
    CopyFileW(Wide(Program()).c_str(), Wide(medium + "\\command.exe").c_str(), FALSE);
    std::ofstream(Wide(medium + "\\velkoratest.ins").c_str(), std::ios::binary)
        << "[Layout]\r\nWidth=500\r\nHeight=400\r\nTitle=Dialog test\r\nPage=index.html\r\n"
           "[Config]\r\nDefaultLanguage=ENU\r\n[Languages]\r\nENU=English\r\n"
           "[Command.setup]\r\nInvoke=command.exe\r\nCmdLine=first.out\r\nPostExec=wait\r\nChain=second\r\n"
           "[Command.second]\r\nInvoke=command.exe\r\nCmdLine=second.out\r\nPostExec=wait\r\n"
           "[Strings.enu]\r\nTitle=Setup EN\r\n1=One\r\n";
  }
  void TearDown() override {
    for (const char* name : {"command.exe", "velkoratest.ins", "first.out", "second.out", "velkoratest.ico"})
      DeleteFileW(Wide(medium + "\\" + name).c_str());
    RemoveDirectoryW(Wide(medium).c_str());
    DeleteFileW(Wide(Temp() + "q7dialog-work.ini").c_str());
  }

  // Runs the dialog from the medium's folder, as the launcher does.
  void RunDialog() {
    const std::string before = files.CurrentFolder();
    files.SetCurrentFolder(medium);
    CWinProfile profile(medium + "\\velkoratest.ins");
    QuietHost host;
    CInstallConfig config("velkoratest", medium, profile, host);
    CWinWorkFile work(Temp() + "q7dialog-work.ini");
    CDeviceInstallInfo info(work);
    CWinDeviceSystem devices;
    CWinPortListFile ports(Temp() + "q7dialog-work.ini");
    CMainDlg dialog(GetModuleHandleW(nullptr), "velkoratest", {files, commands, work, site, devices, ports});
    dialog.Run(0, config, info);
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
  ui.Drive([&](HWND dialog) {
    GetClientRect(dialog, &client);
    wchar_t text[100] = L"";
    GetWindowTextW(dialog, text, 100);
    titleBefore = text;
    site.events->NavigateComplete("file:///" + medium + "\\index.html");
    SendMessageW(dialog, WM_TIMER, CInstallPages::kLocaliseTimer, 0);  // the localisation tick
    GetWindowTextW(dialog, text, 100);
    titleAfter = text;
    link = site.events->BeforeNavigate("q7inst://setup/now");
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);  // the dialog ends itself
    return IDOK;
  });
  RunDialog();
  ASSERT_EQ(ui.modals().size(), 1u);
  EXPECT_EQ(ui.modals()[0].resource, 101u);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(client.right - client.left, 500);
  EXPECT_EQ(client.bottom - client.top, 400);
  EXPECT_EQ(site.address, "file://" + medium + "\\index.html");
  EXPECT_EQ(titleBefore, L"Dialog test");
  EXPECT_EQ(titleAfter, L"Setup EN");
  EXPECT_EQ(site.page.options, (std::vector<std::string>{"English|enu"}));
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
  EXPECT_NE(ui.boxes()[0].text.find(L"cannot be shown"), std::wstring::npos);
  EXPECT_EQ(ui.boxes()[0].caption, L"Dialog test");
  EXPECT_TRUE(ui.modals().empty()) << "the dialog ended before it was shown";
}

// The big icon: the medium's "<product key>.ico" when it has one, else the library's own (101).
TEST_F(MainDialog, IconFromTheMediumElseTheLibrarysOwn) {
  HICON ownIcon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  const std::vector<uint32_t> own = Drawn(ownIcon);
  DestroyIcon(ownIcon);
  ASSERT_EQ(own.size(), 32u * 32u);
  EXPECT_EQ(own[16 * 32 + 6], 0x1E5AC8u) << "the library's icon: blue left of its arrow";
  for (const bool file : {false, true}) {
    if (file) WriteSolidIcon(medium + "\\velkoratest.ico", 0xFF00FF);
    vk::testing::UiRecorder ui;
    std::vector<uint32_t> shown;
    ui.Drive([&](HWND dialog) {
      shown = Drawn(reinterpret_cast<HICON>(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0)));
      SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return IDOK;
    });
    RunDialog();
    ASSERT_EQ(shown.size(), 32u * 32u) << "no icon; file " << file;
    if (file) {
      EXPECT_EQ(shown[16 * 32 + 6], 0xFF00FFu);
      EXPECT_EQ(shown[31 * 32 + 31], 0xFF00FFu);
    } else {
      EXPECT_EQ(shown, own);
    }
  }
}

}  // namespace
}  // namespace q7
