// Sharing a layout: the form sent, the share page opened, and every failure shown with no
// page opened; against the local HTTPS server and against recorded sessions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "foundation/app_data.h"
#include "foundation/win/layout_upload.h"
#include "foundation/win/message_section.h"
#include "foundation/win/web_client.h"
#include "platform/testing/ui_recorder.h"
#include "web_test_support.h"
#include "memory_platform.h"
#include "win_test_support.h"

namespace {

using vk::testing::Utf8;

using vk::testing::U8;

// Host settings held in a map. A key that was not set gives an empty string.
class FixedHosts : public WebHostSettings {
 public:
  std::map<std::wstring, CString> values;
  CString GetHostSetting(const wchar_t* key) const override {
    auto it = values.find(key);
    return it == values.end() ? CString() : it->second;
  }
};

// Stands in for the web browser. The address is recorded before the result is decided, so an
// opening that fails still counts as one attempt.
class RecordingOpener : public SharePageOpener {
 public:
  bool fail = false;
  std::vector<CString> opened;
  bool OpenWebPage(HWND, const CString& address, DWORD* error) override {
    opened.push_back(address);
    if (error) *error = fail ? ERROR_FILE_NOT_FOUND : 0;
    return !fail;
  }
};

// A simulator unit with a fixed serial number. When it is not connected it leaves the caller's
// variable untouched, so a caller must go by the return value.
class Unit : public SimulatorSerialSource {
 public:
  explicit Unit(int serial, bool connected = true) : m_serial(serial), m_connected(connected) {}
  bool GetUnitSerialNumber(int* serial) override {
    if (m_connected) *serial = m_serial;
    return m_connected;
  }

 private:
  int m_serial;
  bool m_connected;
};

using vk::testing::ProgramFolder;

class LayoutUpload : public ::testing::Test {
 protected:
  // The texts of the boxes are compared in English, so the messages have to be loaded before a
  // test body runs. The process number in the folder name keeps test programs running at the same
  // time out of each other's files.
  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(ProgramFolder(), L"eng"));
    SetSharePageOpener(&opener);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    folder.Format(L"%lsvk-layout-upload-%lu\\", temp, GetCurrentProcessId());
    CreateDirectoryW(folder, nullptr);
    hosts.values[kLayoutShareHostKey] = vk::testing::HttpsServer();
  }
  // The opener is a member of the fixture and is about to be destroyed, so it must be unregistered
  // here. The files go before the folder because RemoveDirectoryW removes only an empty one.
  void TearDown() override {
    SetSharePageOpener(nullptr);
    for (const CString& f : files) DeleteFileW(f);
    RemoveDirectoryW(folder);
  }

  // A layout file with these bytes; its path.
  CString Layout(const wchar_t* name, const std::string& bytes) {
    const CString path = folder + name;
    if (FILE* f = _wfopen(path, L"wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    // A test may write the same name twice. The path is then listed twice, and the second delete
    // in TearDown simply finds nothing.
    files.push_back(path);
    return path;
  }

  // Checks the caption of each box on the way, so callers need to compare only the texts.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : ui.boxes()) {
      EXPECT_EQ(Utf8(b.caption), "Share layout");
      out.push_back(Utf8(b.text));
    }
    return out;
  }

  vk::testing::UiRecorder ui;
  RecordingOpener opener;
  FixedHosts hosts;
  CString folder;
  std::vector<CString> files;
};

// The whole way over HTTPS: the service gets the fields as the form parser reads them, and the
// page of its token opens.
TEST_F(LayoutUpload, TheLayoutIsPostedAndItsSharePageOpens) {
  // ANSI bytes ("\xE9" is e-acute in the system's code page), cut at the first zero byte.
  const CString path = Layout(L"Trap 5.vkl", std::string("WORLD 1\r\nTrap caf\xE9\r\n\0after the zero", 35));
  CLayoutUpload upload;
  upload.SetHostSettings(hosts);
  Unit unit(123456);
  EXPECT_EQ(upload.ReadSimulatorSerial(&unit), 0);
  EXPECT_EQ(upload.GetSerial(), 123456);
  ASSERT_EQ(upload.Upload(path), kLayoutUploadShared);
  EXPECT_TRUE(ui.boxes().empty());
  // ASSERT and not EXPECT, because the next line indexes the first entry.
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(U8(opener.opened[0]), "https://" + U8(hosts.values[kLayoutShareHostKey]) + "/velkoralayouts2?t=Ab3_x-9");

  wchar_t e = 0;
  const char latin = '\xE9';
  MultiByteToWideChar(CP_ACP, 0, &latin, 1, &e, 1);
  const std::string received = vk::testing::AskHttpServer(L"/lastupload");
  // The value of "c" is not known in advance. The marker is 7 characters long, so the value starts
  // at c + 7 and runs to the next quote. It is checked to be digits only and then put into the
  // expected text, which lets everything else be compared exactly.
  const size_t c = received.find("[\"c\", \"");
  ASSERT_NE(c, std::string::npos) << received;
  const size_t cEnd = received.find('"', c + 7);
  const std::string number = received.substr(c + 7, cEnd - c - 7);
  EXPECT_FALSE(number.empty());
  EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << number;
  // The list of pairs fixes the order of the fields too. The layout ends after its second line
  // break: 20 of the 35 bytes written are sent, and the zero byte and the 14 after it are not.
  char expected[512];
  std::snprintf(expected, sizeof expected,
                "[[\"serial\", \"123456\"], [\"c\", \"%s\"], [\"filename\", \"Trap 5.vkl\"], "
                "[\"layout\", \"WORLD 1\\r\\nTrap caf\\u%04x\\r\\n\"]]",
                number.c_str(), static_cast<unsigned>(e));
  EXPECT_EQ(received, expected);
}

// Without a connected unit the e-mail address (when there is one) names the sharer.
TEST_F(LayoutUpload, TheSharerIsTheUnitElseTheAddress) {
  struct Case {
    SimulatorSerialSource* engine;
    const wchar_t* email;
    int serial;
    const char* first;  // the body up to the "c" field
  };
  // The absent unit holds 77 but must not deliver it, so the serial stays 0 and the address is
  // used. The serial -1 is a real number with all bits set: GetSerial keeps -1, while the form
  // carries it unsigned as 4294967295.
  Unit absent(77, false), unit77(77), unitAllBits(-1);
  const Case cases[] = {
      {nullptr, L"", 0, ""},
      {nullptr, L"ann@example.org", 0, "email=ann%40example.org&"},
      {&absent, L"ann@example.org", 0, "email=ann%40example.org&"},
      {&unit77, L"ann@example.org", 77, "serial=77&"},
      {&unitAllBits, L"", -1, "serial=4294967295&"},
  };
  const CString path = Layout(L"a.vkl", "abc");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    // Made anew for each case, so sent[0] is this case's request. The scope is declared after the
    // sessions and therefore ends before they are destroyed.
    vk::testing::RecordingWebSessions sessions;
    vk::testing::ScopedWebSessions scope(sessions);
    sessions.reply.status = 200;
    sessions.reply.body = "tok";
    CLayoutUpload upload;
    upload.SetHostSettings(hosts);
    upload.SetEmail(c.email);
    upload.ReadSimulatorSerial(c.engine);
    EXPECT_EQ(upload.GetSerial(), c.serial);
    ASSERT_EQ(upload.Upload(path), kLayoutUploadShared);
    ASSERT_EQ(sessions.sent.size(), 1u);
    const auto& sent = sessions.sent[0];
    EXPECT_EQ(U8(sent.path), "/layoutupload");
    EXPECT_EQ(sent.flags, kWebPostHttps);
    // The 2 extra characters take in "c=", so "serial=77&" is compared over 12 characters. With an
    // empty prefix the body must start with "c=" at once, which proves that neither a serial nor
    // an e-mail field was sent.
    EXPECT_EQ(sent.body.compare(0, std::strlen(c.first) + 2, std::string(c.first) + "c="), 0) << sent.body;
    const std::string tail = "&filename=a.vkl&layout=abc";
    EXPECT_EQ(sent.body.substr(sent.body.size() - tail.size()), tail) << sent.body;
  }
}

// Every failure is shown, and no page opens.
TEST_F(LayoutUpload, FailuresAreShownAndOpenNoPage) {
  // The files that exist all have the same content, so the local server's different answers to
  // refused.vkl and badtoken.vkl go with the file name.
  struct Case {
    const char* name;
    const wchar_t* host;  // null: the trusted HTTPS server
    const wchar_t* file;  // null: a file that does not exist
    bool openerFails;
    int result;
    std::string box;  // the start of the text shown
  } cases[] = {
      {"service refuses", nullptr, L"refused.vkl", false, kLayoutUploadFailed,
       "The layout-sharing service did not accept the layout (status 500)"},
      {"reply is not a token", nullptr, L"badtoken.vkl", false, kLayoutUploadFailed,
       "The layout-sharing service did not answer with a share link"},
      {"unknown authority", L"untrusted", L"a.vkl", false, kLayoutUploadFailed,
       "The layout-sharing service could not be reached (error 12045)"},
      {"missing file", nullptr, nullptr, false, kLayoutUploadFailed, "The layout file "},
      {"host setting is not a host", L"https://layouts.velkora.example/x", L"a.vkl", false, kLayoutUploadFailed,
       "The address of the layout-sharing service in the settings (LayoutShareHost = "
       "https://layouts.velkora.example/x) is not a host name"},
      {"browser does not start", nullptr, L"a.vkl", true, kLayoutUploadFailed,
       "The layout was shared, but its page could not be opened in the web browser (error 2)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorders belong to the fixture and would otherwise carry boxes and addresses over from
    // the case before.
    ui.Clear();
    opener.opened.clear();
    opener.fail = c.openerFails;
    // A copy for each case, so that a replaced host does not reach the next one. The word
    // "untrusted" is only a marker for the address of the second test server; another non-null
    // host is used as written.
    FixedHosts these = hosts;
    if (c.host)
      these.values[kLayoutShareHostKey] =
          CString(c.host) == L"untrusted" ? vk::testing::UntrustedServer() : CString(c.host);
    const CString path = c.file ? Layout(c.file, "WORLD 1\r\n") : folder + L"missing.vkl";
    // The server's count is not reset between cases, so only the difference is checked.
    const int postsBefore = vk::testing::ServerPostCount("https");
    CLayoutUpload upload;
    upload.SetHostSettings(these);
    EXPECT_EQ(upload.Upload(path), c.result);
    const auto texts = BoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    // Only the start is compared, since some texts go on with details such as the path of the
    // missing file.
    EXPECT_EQ(texts[0].substr(0, c.box.size()), c.box) << texts[0];
    // The one case with an address is the browser that does not start: the upload succeeded and
    // the opener was called, but it reported failure.
    EXPECT_EQ(opener.opened.size(), c.openerFails ? 1u : 0u);
    // A post is counted even when the service refuses it or its reply is unusable. A missing file
    // or a bad host setting must stop the upload before anything is sent.
    const bool reachesService = !c.host && c.file;
    EXPECT_EQ(vk::testing::ServerPostCount("https"), postsBefore + (reachesService ? 1 : 0));
  }
  // With an unknown certificate authority the connection has to be given up before the form goes
  // out, so this server must not have seen a single post.
  EXPECT_EQ(vk::testing::ServerPostCount("untrusted"), 0);
}

// Without an internet session the caller shows root message 622; nothing is shown here.
TEST_F(LayoutUpload, NoInternetSessionIsLeftToTheCaller) {
  vk::testing::RecordingWebSessions sessions;
  vk::testing::ScopedWebSessions scope(sessions);
  sessions.refuseOpen = true;
  CLayoutUpload upload;
  upload.SetHostSettings(hosts);
  // This failure has its own result code and no box, unlike those above. A box here as well would
  // tell the user twice.
  EXPECT_EQ(upload.Upload(Layout(L"a.vkl", "abc")), kLayoutUploadNoInternet);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_TRUE(opener.opened.empty());
  // rfind with position 0 can match only at the start, so this is a "starts with" test.
  EXPECT_EQ(Utf8(RootMessageSection.GetText(622)).rfind("The layout could not be shared", 0), 0u);
}

// By default the host is the setting of the configuration object.
TEST_F(LayoutUpload, TheHostIsTheSettingOfTheConfigurationObject) {
  vk::testing::RecordingWebSessions sessions;
  vk::testing::ScopedWebSessions scope(sessions);
  sessions.reply.status = 200;
  sessions.reply.body = "t0k";
  // The configuration object is global. The old host is put back straight after the upload, ahead
  // of the ASSERT lines, which could leave the test early.
  const CString kept = TheAppData.LayoutShareHost;
  TheAppData.LayoutShareHost = L"share.example.org:8443";
  CLayoutUpload upload;
  EXPECT_EQ(upload.Upload(Layout(L"a.vkl", "abc")), kLayoutUploadShared);
  TheAppData.LayoutShareHost = kept;
  ASSERT_EQ(sessions.sent.size(), 1u);
  // The port is split off for the connection but stays in the address of the share page.
  EXPECT_EQ(U8(sessions.sent[0].hostName), "share.example.org");
  EXPECT_EQ(sessions.sent[0].port, 8443);
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(U8(opener.opened[0]), "https://share.example.org:8443/velkoralayouts2?t=t0k");
}

// The shell is given only plain https addresses, so nothing else can be started through it.
TEST(SharePage, TheSystemOpenerOpensOnlyPlainHttpsAddresses) {
  // The rows cover a local path, other schemes, a missing host, and then a space, a quote, a line
  // break, a backslash and a non-ASCII character inside an otherwise good https address.
  const wchar_t* refused[] = {
      L"C:\\Windows\\notepad.exe",
      L"file:///C:/Windows/notepad.exe",
      L"http://layouts.velkora.example/velkoralayouts2?t=a",
      L"https://",
      L"https://h/p?t=a b",
      L"https://h/p?t=a\" --x",
      L"https://h/p?t=\r\n",
      L"https://h\\..\\x.exe",
      L"https://h/p?t=\u00E9",
  };
  for (const wchar_t* address : refused) {
    // Starts at 0 so that the expected error code can only have come from the call.
    DWORD error = 0;
    EXPECT_FALSE(SystemSharePageOpener().OpenWebPage(nullptr, address, &error)) << U8(address);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

}  // namespace
