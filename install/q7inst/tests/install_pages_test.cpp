/*
 * Exercises the logic behind the setup's HTML pages: links that run commands, localisation by
 * timer, the language list, detours for port and scanner, and the search for a TWAIN message path.
 * CInstallPages works against fakes that note its calls. Start sets the language, NavigateComplete
 * starts a timer, and LocaliseTick fills in the page once it has a document. The later tests load
 * the medium's own ini and pages, read them with ParsePage and put them behind MediumPage, so the
 * same logic shows which elements, texts or pages are lacking.
 */
#include "install_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/no_files.h"

namespace q7 {
namespace {

class FakePage : public IPageHost {
 public:
  bool document = true, list = true;
  std::vector<std::string> ids{"t1", "t12", "tx", "title", "acrobat", "kx2270"};
  std::vector<std::string> options;  // "display|code|selected"
  std::string value;
  std::map<std::string, std::string> html;
  std::map<std::string, bool> shown;
  std::vector<std::string> navigated;

  bool HasDocument() override { return document; }
  bool HasLanguageList() override { return list; }
  void AddLanguage(const std::string& display, const std::string& code, bool selected) override {
    options.push_back(display + "|" + code + (selected ? "|selected" : ""));
    if (selected) value = code;
  }
  std::string LanguageValue() override { return value; }
  void SetLanguageValue(const std::string& code) override { value = code; }
  std::vector<std::string> ElementIds() override { return ids; }
  void SetInnerHtml(const std::string& id, const std::string& text) override { html[id] = text; }
  void ShowElement(const std::string& id, bool show) override { shown[id] = show; }
  void Navigate(const std::string& address) override { navigated.push_back(address); }
};

class FakeWindow : public IPageWindow {
 public:
  std::string title;
  // Running timers by id, with their period in milliseconds. A stopped timer is erased, so an
  // empty map means nothing ticks any more.
  std::map<unsigned, unsigned> timers;
  std::vector<std::string> posted;
  bool pdf = false, scanner = false;
  std::string auxMark;
  void SetTitle(const std::string& text) override { title = text; }
  void StartTimer(unsigned id, unsigned periodMs) override { timers[id] = periodMs; }
  void StopTimer(unsigned id) override { timers.erase(id); }
  void PostDetectKx2270(bool other) override { posted.push_back(other ? "kx2270 1" : "kx2270 0"); }
  void PostDeviceConnected(int w, int l) override {
    posted.push_back("connected " + std::to_string(w) + " " + std::to_string(l));
  }
  bool PdfViewerRegistered() override { return pdf; }
  bool ScannerSupportInstalled() override { return scanner; }
  std::string AuxInstallerMark() override { return auxMark; }
  void SetWaitCursor(bool) override {}
};

class FakeDevices : public IDeviceDetection {
 public:
  std::vector<std::string> calls;
  void Arm(bool armed) override { calls.push_back(armed ? "arm" : "disarm"); }
  void SetLastPageCommand(const std::string& name) override { calls.push_back("last " + name); }
  void WritePortLists() override { calls.push_back("ports"); }
  void SetPortDeviceFlag() override { calls.push_back("port flag"); }
};

class PagesWork : public IWorkFile {
 public:
  std::map<std::string, std::u16string> device;
  void DeleteDeviceSection() override { device.clear(); }
  void WriteDeviceValue(const std::string& key, const std::u16string& value) override { device[key] = value; }
  std::u16string ReadDeviceValue(const std::string& key, size_t) override {
    auto it = device.find(key);
    return it == device.end() ? std::u16string() : it->second;
  }
};

using testing::NoFiles;
using testing::Program;

class PagesCommands : public ICommandHost {
 public:
  std::vector<std::string> started;
  std::unique_ptr<IStartedProgram> Start(uintptr_t owner, const std::string& file, const std::string& parameters,
                                         uint32_t*) override {
    // The owner comes first in the entry, so the tests also see that the handle given to
    // CInstallPages, 77, reaches the program start.
    started.push_back(std::to_string(owner) + " " + file + " " + parameters);
    return std::make_unique<Program>();
  }
  void WaitFor(IStartedProgram&) override {}
  std::string ErrorText(uint32_t) override { return ""; }
  void ShowWarning(uintptr_t, const std::string&) override {}
  void SetWaitCursor(bool) override {}
};

class PagesDialog : public IInstallDialog {
 public:
  std::vector<std::string> calls;
  bool HasWindow() override { return true; }
  void Hide() override { calls.push_back("hide"); }
  void Show() override { calls.push_back("show"); }
  void StartCloseTimer() override { calls.push_back("close timer"); }
  void Navigate(const std::string& page) override { calls.push_back("navigate " + page); }
  void SetResetInstallFlags(bool) override {}
  bool HasPendingAuxCommand() override { return false; }
  void StartAuxTimer() override {}
  void SetPendingAuxCommand(std::unique_ptr<InstallCommand>) override {}
};

class PagesConfigHost : public IConfigHost {
 public:
  // With group 1 alone installed, ELL=Greek,4 is not offered because it needs group 4; a language
  // without a group number is.
  std::vector<std::string> groups{"1"};
  void ShowMessage(const std::string&, const std::string&, bool) override {}
  std::vector<std::string> InstalledLanguageGroups() override { return groups; }
  std::string UserLanguage() override { return "DEU"; }
};

// DES=*DEU makes DES an alias of DEU. [Strings.enu] has no entry 12 while [Strings.deu] does, and
// the language switch test relies on that gap. Byte F6 is the Latin-1 ö; the page is expected to
// get it converted, not as that raw byte.
const char kPagesIns[] =
    "[Layout]\r\nTitle=Setup\r\n"
    "[Config]\r\nDefaultLanguage=ENU\r\n"
    "[Languages]\r\nENU=English\r\nDEU=Deutsch\r\nDES=*DEU\r\nELL=Greek,4\r\n"
    "[Command.install.drivers.usb]\r\nInvoke=drivers.exe\r\nCmdLine=/q\r\nChain=after\r\n"
    "[Command.after]\r\nInvoke=after.exe\r\n"
    "[Command.install.q7ocr]\r\nInvoke=ocr.exe\r\n"
    "[Strings.deu]\r\nTitle=Einrichtung\r\n1=Eins\r\n12=Zw\xF6lf\r\n"  // ANSI: Latin-1
    "[Strings.enu]\r\nTitle=Setup EN\r\n1=One\r\n";

// Members are built in the order of their declarations, whatever the initialiser list says. Keep
// host and profile ahead of config, work ahead of info, and pages behind everything its
// constructor is given.
class InstallPages : public ::testing::Test {
 protected:
  explicit InstallPages(const std::string& ins = kPagesIns)
      : profile(ins),
        config("velkora", "D:\\medium", profile, host),
        info(work),
        env{config, files, commands, work},
        pages(config, info, window, devices, dialog, env, 77) {}

  PagesConfigHost host;
  CIniText profile;
  CInstallConfig config;
  PagesWork work;
  CDeviceInstallInfo info;
  NoFiles files;
  PagesCommands commands;
  CommandEnvironment env;
  FakeWindow window;
  FakeDevices devices;
  PagesDialog dialog;
  CInstallPages pages;
  FakePage page;
};

// An address without a scheme, drive or leading slash replaces what follows the last slash or
// backslash of the current page: D:\medium\notwain.html with index.html gives
// D:\medium\index.html. If the current address has no folder, the new one stands alone.
TEST(PageAddresses, RelativeToTheCurrentPage) {
  struct Case {
    const char* current;
    const char* address;
    const char* expected;
  } cases[] = {
      {"file://D:\\medium\\index.html", "notwain.html", "file://D:\\medium\\notwain.html"},
      {"D:\\medium\\notwain.html", "index.html", "D:\\medium\\index.html"},
      {"file:///D:/medium/index.html", "porttype.html", "file:///D:/medium/porttype.html"},
      {"file:///D:/medium/index.html", "about:blank", "about:blank"},
      {"file:///D:/medium/index.html", "E:\\other.html", "E:\\other.html"},
      {"file:///D:/medium/index.html", "/top.html", "/top.html"},
      {"index.html", "notwain.html", "notwain.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(PageAddress(c.current, c.address), c.expected) << c.current << " " << c.address;
}

// The scheme has to open the address and matches in any case. The name ends at the next slash, so
// the trailing /start is dropped. A link without a name is still a link; for other addresses the
// name is not compared.
TEST(PageLinks, NamesAndOtherAddresses) {
  struct Case {
    const char* address;
    bool link;
    const char* name;
  } cases[] = {
      {"q7inst://install.drivers.usb/start", true, "install.drivers.usb"},
      {"Q7INST://setlang", true, "setlang"},
      {"q7inst://", true, ""},
      {"file:///D:/medium/index.html", false, ""},
      {"xq7inst://setlang", false, ""},
  };
  for (const Case& c : cases) {
    std::string name;
    EXPECT_EQ(PageLinkName(c.address, &name), c.link) << c.address;
    if (c.link) {
      EXPECT_EQ(name, c.name) << c.address;
    }
  }
}

// Chain=after makes one link start two programs in order, the second without parameters and so
// with a trailing space in the log. A command link is answered with Cancel, a page address with
// NewPage, and about:blank with Go.
TEST_F(InstallPages, ALinkRunsItsCommandWithTheChainAndTheBrowserStays) {
  pages.Start("DEU");
  EXPECT_EQ(pages.BeforeNavigate("q7inst://install.drivers.usb/start", &page), CInstallPages::Navigation::Cancel);
  EXPECT_EQ(commands.started, (std::vector<std::string>{"77 D:\\medium\\drivers.exe /q", "77 D:\\medium\\after.exe "}));
  // The driver link arms the detection, whereas setlang and discover.port disarm it in the tests
  // below.
  EXPECT_EQ(devices.calls, (std::vector<std::string>{"arm", "ports", "last install.drivers.usb"}));
  EXPECT_EQ(window.posted, (std::vector<std::string>{"kx2270 1"}));
  EXPECT_EQ(pages.BeforeNavigate("file:///D:/medium/next.html", &page), CInstallPages::Navigation::NewPage);
  EXPECT_EQ(pages.BeforeNavigate("about:blank", &page), CInstallPages::Navigation::Go);
}

// DES is resolved at Start, so the texts, the selected option and the stored language use deu. The
// window title comes from [Layout] at first and from [Strings.deu] once the page is localised.
TEST_F(InstallPages, APageIsLocalisedOnceWithItsLanguageList) {
  pages.Start("DES");  // an alias of German
  EXPECT_EQ(pages.Language(), "deu");
  EXPECT_EQ(window.title, "Setup");
  pages.NavigateComplete("file:///D:/medium/index.html");
  EXPECT_EQ(window.timers[CInstallPages::kLocaliseTimer], 10u);
  // A tick without a document changes nothing and leaves the timer running, which lets a slow page
  // be localised by a later tick.
  page.document = false;
  pages.LocaliseTick(page);
  EXPECT_EQ(window.timers.count(CInstallPages::kLocaliseTimer), 1u) << "still loading";
  page.document = true;
  pages.LocaliseTick(page);
  EXPECT_EQ(window.timers.count(CInstallPages::kLocaliseTimer), 0u);
  EXPECT_EQ(page.options, (std::vector<std::string>{"English|enu", "Deutsch|deu|selected"}))
      << "the alias and the uninstalled group's language are not offered";
  EXPECT_EQ(page.value, "deu");
  // An id takes a text when it is a t followed by a number: t12 gets entry 12. tx and title do not
  // fit and stay as the page has them.
  EXPECT_EQ(page.html, (std::map<std::string, std::string>{{"t1", "Eins"}, {"t12", "Zwölf"}}))
      << "tx and title are left alone";
  EXPECT_EQ(window.title, "Einrichtung");
  EXPECT_FALSE(page.shown["kx2270"]);
  EXPECT_TRUE(page.shown["acrobat"]) << "no program for .pdf";
  EXPECT_EQ(work.device["Language"], u"deu");
}

// The link carries no language itself; the new one is read from the page's list, which is why the
// test sets page.value first. The loaded page is rewritten in place, and no timer tick is needed.
TEST_F(InstallPages, SetLangTakesTheListsValue) {
  pages.Start("DEU");
  page.value = "enu";
  page.ids = {"t1", "t12"};
  EXPECT_EQ(pages.BeforeNavigate("Q7INST://setlang", &page), CInstallPages::Navigation::Cancel);
  EXPECT_EQ(pages.Language(), "enu");
  EXPECT_EQ(page.html, (std::map<std::string, std::string>{{"t1", "One"}, {"t12", ""}}))
      << "a missing text empties its element";
  EXPECT_EQ(window.title, "Setup EN");
  EXPECT_EQ(work.device["Language"], u"enu");
  EXPECT_EQ(devices.calls, (std::vector<std::string>{"disarm"}));
}

// A page without the language list stops the localisation timer once loaded (it used to tick
// every 10 ms for as long as the page stayed).
TEST_F(InstallPages, APageWithoutTheListStopsTheTimer) {
  pages.Start("DEU");
  page.list = false;
  pages.NavigateComplete("file:///D:/medium/porttype.html");
  pages.LocaliseTick(page);
  EXPECT_TRUE(window.timers.empty());
  EXPECT_TRUE(page.html.empty());
  EXPECT_FALSE(page.shown["kx2270"]);
}

// Value 2 of the device information is the port. Without it the page moves to porttype.html; with
// COM3 the window gets the connected message instead and the page stays, so navigated keeps its
// single entry.
TEST_F(InstallPages, DiscoverPortWithAndWithoutAPort) {
  pages.Start("DEU");
  pages.RunPageCommand("discover.port", &page);
  EXPECT_EQ(page.navigated, (std::vector<std::string>{"porttype.html"}));
  info.Set(2, u"COM3");
  pages.RunPageCommand("discover.port", &page);
  EXPECT_EQ(window.posted.back(), "connected 0 0");
  EXPECT_EQ(page.navigated.size(), 1u);
  EXPECT_EQ(devices.calls, (std::vector<std::string>{"disarm", "port flag", "disarm", "port flag"}));
}

// Without scanner support the command goes to notwain.html and ocr.exe is not started. The kx2270
// message is posted on both tries, so it does not depend on that check; the kx2270 driver link
// posts 0 where this one posts 1.
TEST_F(InstallPages, ScannerSoftwareMissingShowsItsPage) {
  pages.Start("DEU");
  pages.RunPageCommand("install.q7ocr", &page);
  EXPECT_EQ(page.navigated, (std::vector<std::string>{"notwain.html"}));
  EXPECT_TRUE(commands.started.empty());
  window.scanner = true;
  pages.RunPageCommand("install.q7ocr", &page);
  EXPECT_EQ(commands.started, (std::vector<std::string>{"77 D:\\medium\\ocr.exe "}));
  pages.RunPageCommand("install.drivers.kx2270", &page);
  EXPECT_EQ(window.posted, (std::vector<std::string>{"kx2270 1", "kx2270 1", "kx2270 0"}));
}

// An empty mark means the auxiliary installer has not reported its run, so the tick keeps both the
// pending command and the timer. Once the mark is there, the tick stops the timer, performs the
// actions, here home to index.html, and resets the caller's pointer, so a later tick has no
// command left to act on.
TEST_F(InstallPages, TheAuxiliaryActionRunsOnceTheInstallerHasMarkedItsRun) {
  window.timers[CInstallPages::kAuxTimer] = 1000;
  auto pending = std::make_unique<InstallCommand>();
  pending->auxInstallerRunning = "wait, home";  // nothing to wait for: no program of its own
  pages.AuxTick(pending, commands);
  EXPECT_NE(pending, nullptr);
  EXPECT_EQ(window.timers.count(CInstallPages::kAuxTimer), 1u);
  window.auxMark = "C:\\aux.exe";
  pages.AuxTick(pending, commands);
  EXPECT_EQ(pending, nullptr);
  EXPECT_TRUE(window.timers.empty());
  EXPECT_EQ(dialog.calls, (std::vector<std::string>{"navigate index.html"}));
}

class UninstalledLanguages : public InstallPages {
 protected:
  UninstalledLanguages() : InstallPages("[Languages]\r\nELL=Greek,4\r\n[Strings.ell]\r\n1=x\r\n") {}
};

TEST_F(UninstalledLanguages, TheListStaysEmptyAndThePageIsNotLocalised) {
  pages.Start("ELL");
  pages.NavigateComplete("file:///D:/medium/index.html");
  pages.LocaliseTick(page);
  EXPECT_TRUE(page.options.empty());
  EXPECT_TRUE(page.html.empty());
  EXPECT_TRUE(window.timers.empty()) << "nothing will change on this page: no more ticks";
}

// An ini folder held in memory. IniFiles gives full paths, and Read cuts them back to the bare
// file name to find the entry; an absent key reads as empty.
struct TwainFiles : ITwainFolder {
  std::map<std::string, std::map<std::string, std::string>> ini;  // file -> "section|key" -> value
  std::vector<std::string> existing;
  std::vector<std::string> IniFiles(const std::string& folder) override {
    std::vector<std::string> files;
    files.reserve(ini.size());
    for (const auto& f : ini) files.push_back(folder + "\\" + f.first);
    return files;
  }
  std::string Read(const std::string& file, const std::string& section, const std::string& key, size_t) override {
    const auto& values = ini[file.substr(file.find_last_of('\\') + 1)];
    auto it = values.find(section + "|" + key);
    return it == values.end() ? "" : it->second;
  }
  bool Exists(const std::string& path) override {
    for (const std::string& e : existing)
      if (e == path) return true;
    return false;
  }
};

TEST(TwainSearch, APathWithItsDeviceFile) {
  TwainFiles files;
  EXPECT_FALSE(FindTwainMessagePath(files, "C:\\Windows"));
  files.ini["a.ini"] = {{"Config|sTelquinPath", "C:\\Telquin"}};  // no device
  files.ini["b.ini"] = {{"Config|sTelquinPath", "C:\\Telquin\\"}, {"Device|Bav32", "q7"}};
  EXPECT_FALSE(FindTwainMessagePath(files, "C:\\Windows")) << "q7.dev is not there";
  files.existing = {"C:\\Telquin\\q7.dev"};
  EXPECT_TRUE(FindTwainMessagePath(files, "C:\\Windows"));
  files.ini["b.ini"]["Device|Bav"] = "other";
  EXPECT_FALSE(FindTwainMessagePath(files, "C:\\Windows")) << "Bav before Bav32";
}

// --- The medium's own pages

struct PageElement {
  std::string tag, id;
};
struct PageFile {
  std::vector<PageElement> elements;
  std::vector<std::string> links;  // every href
  std::string fault;               // empty when the page is well-formed
};

// Binary mode keeps the line ends, so byte positions in a fault message match the file. A file
// that cannot be opened reads as empty text, in which ParsePage finds no fault, so callers have to
// check for emptiness themselves.
std::string ReadMedium(const std::string& name) {
  std::ifstream in(std::string(VK_TEST_SOURCE_DIR) + "/../medium/" + name, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : std::string();
}

// Reads a page written as well-formed markup: every element closed in order, void elements
// closed in their tag, attribute values quoted, the contents of style and script skipped.
PageFile ParsePage(const std::string& text) {
  static const std::set<std::string> kVoid{"meta", "link", "br", "hr", "img", "input"};
  PageFile page;
  // Elements opened and not yet closed, innermost last. Void elements closed in their own tag do
  // not enter it.
  std::vector<std::string> open;
  size_t at = 0;
  // Keeps the first fault; the main loop then stops, and later calls change nothing. at is
  // captured by reference, so the message gives the position reached.
  auto fail = [&](const std::string& why) {
    if (page.fault.empty()) page.fault = why + " at byte " + std::to_string(at);
  };
  // Reads a lower-cased name from the given offset and moves at past it; an empty result means no
  // name character was there. The casts to unsigned char keep isalnum and tolower defined for
  // bytes above 127.
  auto name = [&](size_t from) {
    size_t end = from;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-')) ++end;
    std::string n = text.substr(from, end - from);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    at = end;
    return n;
  };
  while ((at = text.find('<', at)) != std::string::npos && page.fault.empty()) {
    if (text.compare(at, 4, "<!--") == 0) {
      // at stays on the closing mark, and the next search for a tag goes on from there. With npos
      // that search finds nothing either, so the loop ends.
      at = text.find("-->", at);
      if (at == std::string::npos) fail("an unclosed comment");
      continue;
    }
    if (text.compare(at, 2, "<!") == 0) {
      at = text.find('>', at);
      continue;
    }
    if (text.compare(at, 2, "</") == 0) {
      const std::string tag = name(at + 2);
      // In <p><b>x</p></b> the stack holds p and b when </p> arrives; b is on top, so the crossed
      // nesting is caught here.
      if (open.empty() || open.back() != tag) fail("</" + tag + "> closes nothing open");
      if (!open.empty()) open.pop_back();
      at = text.find('>', at);
      continue;
    }
    PageElement element{name(at + 1), ""};
    if (element.tag.empty()) fail("a bare <");
    // ended means the tag's > was seen, closed that it came as />. Text that runs out inside a tag
    // leaves ended false.
    bool closed = false, ended = false;
    while (at < text.size() && page.fault.empty()) {
      while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
      if (text.compare(at, 2, "/>") == 0 || text.compare(at, 1, ">") == 0) {
        closed = text[at] == '/';
        ended = true;
        at += closed ? 2 : 1;
        break;
      }
      const std::string attribute = name(at);
      if (attribute.empty() || text.compare(at, 2, "=\"") != 0) {
        fail("an attribute without a quoted value in <" + element.tag + ">");
        break;
      }
      // at stands on the equals sign, so the value starts two bytes on. For id="a" the closing
      // quote is at + 3, and the length is 3 - 2 = 1.
      const size_t end = text.find('"', at + 2);
      if (end == std::string::npos) {
        fail("an unclosed attribute value");
        break;
      }
      const std::string value = text.substr(at + 2, end - at - 2);
      if (attribute == "id") element.id = value;
      if (attribute == "href") page.links.push_back(value);
      at = end + 1;
    }
    if (!ended) fail("an unclosed <" + element.tag);
    if (kVoid.count(element.tag) != 0 && !closed) fail("<" + element.tag + "> not closed in its tag");
    if (kVoid.count(element.tag) == 0 && closed) fail("<" + element.tag + "/> is no element in a page");
    // Style and script hold raw text, where a < opens no tag: the b in a<b{} is no element.
    // Jumping to the end tag leaves that tag to the next round, which pops the element pushed
    // below.
    if (element.tag == "style" || element.tag == "script") {
      at = text.find("</" + element.tag, at);
      if (at == std::string::npos) fail("an unclosed <" + element.tag + ">");
    }
    if (!closed) open.push_back(element.tag);
    page.elements.push_back(element);
  }
  // Whatever is still open when the text runs out, such as the p of <p>x, is a fault too, unless
  // an earlier one was recorded.
  if (page.fault.empty() && !open.empty()) page.fault = "<" + open.back() + "> is never closed";
  return page;
}

// One of the medium's pages as the browser shows it: what the pages' logic asks of it is noted,
// and whatever it asks for that the page lacks.
class MediumPage : public IPageHost {
 public:
  explicit MediumPage(const PageFile& file) : file_(file) {}
  std::set<std::string> missing;
  std::map<std::string, std::string> html;
  std::vector<std::string> navigated;
  int options = 0;

  bool HasDocument() override { return true; }
  // The list counts when the element with the id lang is a select. If there is no such element,
  // Find notes it as missing, and the logic is told there is no list.
  bool HasLanguageList() override { return Find("lang") && Find("lang")->tag == "select"; }
  void AddLanguage(const std::string&, const std::string&, bool) override {
    if (HasLanguageList()) ++options;
  }
  std::string LanguageValue() override { return ""; }
  void SetLanguageValue(const std::string&) override { Find("lang"); }
  std::vector<std::string> ElementIds() override {
    std::vector<std::string> ids;
    for (const PageElement& e : file_.elements)
      if (!e.id.empty()) ids.push_back(e.id);
    return ids;
  }
  void SetInnerHtml(const std::string& id, const std::string& text) override {
    if (Find(id)) html[id] = text;
  }
  // Find is called for its side effect: an id that the logic wants to show or hide and the page
  // lacks ends up in missing.
  void ShowElement(const std::string& id, bool) override { Find(id); }
  void Navigate(const std::string& address) override { navigated.push_back(address); }
  // Gives the first element with the id, or null after noting the id as missing. A mere probe is
  // noted as well, so ElementIds walks the elements itself.
  const PageElement* Find(const std::string& id) {
    for (const PageElement& e : file_.elements)
      if (e.id == id) return &e;
    missing.insert(id);
    return nullptr;
  }

 private:
  const PageFile& file_;
};

class MediumPages : public InstallPages {
 protected:
  MediumPages() : InstallPages(ReadMedium("velkora.ins")) {}
};

const char* const kMediumPages[] = {"index.html", "notwain.html", "porttype.html"};

bool IsMediumPage(const std::string& name) {
  return std::find(std::begin(kMediumPages), std::end(kMediumPages), name) != std::end(kMediumPages);
}

// Every page is well-formed with unique ids, and is localised in every language of the medium:
// every element the logic looks for is there, and every text element gets a text it can hold.
TEST_F(MediumPages, EveryPageHasWhatTheLogicAsksForInEveryLanguage) {
  // The browser cannot set the inner HTML of these.
  static const std::set<std::string> kNoInnerHtml{"html",  "head",  "title", "style", "script", "select",
                                                  "table", "tbody", "thead", "tfoot", "tr",     "col"};
  ASSERT_TRUE(profile.Exists());
  for (const char* name : kMediumPages) {
    const std::string text = ReadMedium(name);
    ASSERT_FALSE(text.empty()) << name;
    const PageFile file = ParsePage(text);
    EXPECT_EQ(file.fault, "") << name;
    std::set<std::string> ids;
    for (const PageElement& e : file.elements) {
      if (e.id.empty()) continue;
      EXPECT_TRUE(ids.insert(e.id).second) << name << ": id " << e.id << " twice";
      std::string localised;
      // English serves here to learn whether the id takes a text at all; that each language really
      // fills it is checked after the tick.
      if (LocalisedText(profile, "enu", e.id, &localised)) {
        EXPECT_EQ(kNoInnerHtml.count(e.tag), 0u) << name << ": " << e.id << " is a <" << e.tag << ">";
      }
    }
    // A new MediumPage for each language makes html and missing show what this one tick asked for,
    // with nothing left from the language before.
    for (const std::string& language : config.Languages()) {
      MediumPage page(file);
      window.pdf = false;  // so the note about the PDF reader is asked for too
      // The entries have the form DEU=Deutsch, and Start takes the part before the equals sign.
      pages.Start(language.substr(0, language.find('=')));
      pages.NavigateComplete(std::string("file://D:\\medium\\") + name);
      pages.LocaliseTick(page);
      EXPECT_GT(page.options, 0) << name << " " << language << ": not localised";
      EXPECT_TRUE(page.missing.empty()) << name << " lacks " << *page.missing.begin();
      for (const std::string& id : ids) {
        std::string localised;
        // pages.Language() is used, not the entry's own code, because an alias is localised with
        // its target's texts. An id the logic did not fill is inserted by html[id] as empty and so
        // fails as well.
        if (LocalisedText(profile, pages.Language(), id, &localised)) {
          EXPECT_FALSE(page.html[id].empty()) << name << " " << pages.Language() << ": no text for " << id;
        }
      }
    }
  }
}

// Every link of a page runs a command of the medium or a built-in one, or goes to a page of the
// medium; every page the logic itself goes to is on the medium.
TEST_F(MediumPages, EveryLinkAndEveryPageTheLogicGoesToIsThere) {
  // Names with handling of their own in the page logic; a link to one of them passes even if the
  // ini has no such command.
  static const std::set<std::string> kBuiltIn{"setlang", "discover.port", "install.q7ocr", "install.drivers.usb",
                                              "install.drivers.kx2270"};
  pages.Start("ENU");
  for (const char* name : kMediumPages) {
    const PageFile file = ParsePage(ReadMedium(name));
    MediumPage page(file);
    for (const std::string& link : file.links) {
      std::string command;
      if (PageLinkName(link, &command)) {
        EXPECT_TRUE(config.ReadCommand(command, "enu") != nullptr || kBuiltIn.count(command) != 0)
            << name << ": " << link << " runs nothing";
        // The link is really followed, against the fakes: a command that moves the page shows up
        // in navigated, and one that starts a program in commands.started. Both are checked
        // further down.
        EXPECT_EQ(pages.BeforeNavigate(link, &page), CInstallPages::Navigation::Cancel);
      } else {
        EXPECT_TRUE(IsMediumPage(link)) << name << ": " << link;
      }
    }
    for (const std::string& gone : page.navigated) EXPECT_TRUE(IsMediumPage(gone)) << name << " went to " << gone;
  }
  // The start page, the pages of the scanner and the port, and home after a command.
  MediumPage page(ParsePage(ReadMedium("index.html")));
  pages.RunPageCommand("install.q7ocr", &page);
  pages.RunPageCommand("discover.port", &page);
  EXPECT_EQ(page.navigated, (std::vector<std::string>{"notwain.html", "porttype.html"}));
  EXPECT_EQ(config.StartPage(), "D:\\medium\\index.html");
  EXPECT_FALSE(commands.started.empty()) << "the install link ran its program";
  // Pages that a command's actions go to arrive through the dialog, not through the page's own
  // Navigate. The prefix has 9 characters, hence substr(9), and rfind from position 0 can match at
  // the start alone.
  for (const std::string& call : dialog.calls)
    if (call.rfind("navigate ", 0) == 0) {
      EXPECT_TRUE(IsMediumPage(call.substr(9))) << call;
    }
}

// The checker itself finds what a browser would read differently from what was meant.
TEST(MediumPageReader, FindsBadMarkup) {
  // These two must pass: nesting with a closed void element, and a style whose < is skipped. The
  // bad rows each hit another rule: crossed nesting, a missing end tag, an unquoted value, an open
  // void element, a closed non-void one, an end tag with nothing open, an unclosed value, and a
  // tag cut off before its >.
  EXPECT_EQ(ParsePage("<p id=\"a\"><b>x</b></p><br />").fault, "");
  EXPECT_EQ(ParsePage("<style>a<b{}</style>").fault, "");
  for (const char* bad :
       {"<p><b>x</p></b>", "<p>x", "<p id=a>x</p>", "<br>", "<p/>", "</p>", "<p id=\"x>", "<p id=\"x\""})
    EXPECT_NE(ParsePage(bad).fault, "") << bad;
}

}  // namespace
}  // namespace q7
