// The layouts' Windows services: ".custom" files through the system's profile functions agree
// with the memory double, and layout message files are read through the message library.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/win/layout_services_win.h"
#include "data/world_definition.h"
#include "memory_platform.h"

namespace vk::testing {
namespace {

// GetTempPathW ends its answer with a backslash, so callers append a name to it directly.
CString TempFolder() {
  wchar_t path[MAX_PATH];
  GetTempPathW(MAX_PATH, path);
  return CString(path);
}

// Takes the text as bytes and converts nothing, so line ends and UTF-8 reach the disk as the test
// spells them. CREATE_ALWAYS empties a file left by an earlier run.
void WriteBytes(const CString& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// One operation on a layout's settings, and what it answers, as text.
struct Step {
  // Printed with both answers when the two layouts disagree.
  const char* what;
  // Whatever the operation answers (flag, number or text) is turned into text, so one comparison
  // serves every step.
  std::function<CString(CWorldDefinition&)> run;
};

// %g drops trailing zeros: 0.25 gives "0.25", and a true from a write gives "1".
CString Number(double v) {
  CString text;
  text.Format(L"%g", v);
  return text;
}

// Two layouts that differ in their profile store run the same steps. Their answers must match step
// by step, and so must the files they leave behind.
TEST(LayoutServicesWin, TheSystemsProfileFunctionsAgreeWithTheDouble) {
  // The text holds blanks around the equals sign, an indented key, a rectangle one number short,
  // an empty value and a comment between two keys, so both readers have to treat these alike.
  const std::string start =
      "[VelkoraSystem]\r\nSimAngle = 5\r\n  MinDelay=0.5  \r\nRect=1,2,3\r\nEmpty=\r\n"
      "[Fred]\r\nViewAngle_1=30\r\n; a comment\r\nHoldPoint_1.1=0.25\r\n";
  StartedApp app;
  const CString path = TempFolder() + L"vk_layout_settings.custom";
  WriteBytes(path, start);
  WinProfileFileStore system;
  MemoryProfileFileStore memory;
  // Open hands back a reference to the store's file. Assigning a file parsed from the same text
  // through it gives the double the starting contents that the disk has.
  static_cast<MemoryProfileFile&>(memory.Open(path)) = MemoryProfileFile(CString::FromUtf8(start).ToStdWString());
  // Both layouts share one app, so a step that consults the program's settings sees the same ones
  // on either side.
  CWorldDefinition onDisk(*app.app), inMemory(*app.app);
  onDisk.SetProfileFiles(system);
  inMemory.SetProfileFiles(memory);
  // Each layout gets one target, because the step that loads view angle index 0 needs a target to
  // load it for.
  for (CWorldDefinition* l : {&onDisk, &inMemory}) {
    l->SetCustomSettingsPath(path);
    l->AddTarget();
  }

  // The numbers start unset: ReadSettingRect has to fill all four, even for the three in
  // "Rect=1,2,3".
  auto rect = [](CWorldDefinition& l, const wchar_t* key) {
    int r[4];
    l.ReadSettingRect(nullptr, key, r);
    CString text;
    text.Format(L"%d %d %d %d", r[0], r[1], r[2], r[3]);
    return text;
  };
  // The order matters, since each step works on what the earlier ones left: "read replaced" must
  // come after the 9 has taken the place of 5, and "other keys stay" after ViewAngle_1 has gone
  // from the same section.
  const Step steps[] = {
      {"read", [](CWorldDefinition& l) { return l.ReadSetting(nullptr, L"simangle", L"none"); }},
      {"read int", [](CWorldDefinition& l) { return Number(l.ReadSettingInt(nullptr, L"SimAngle", -1)); }},
      {"read blanks", [](CWorldDefinition& l) { return l.ReadSetting(nullptr, L"MinDelay", L"none"); }},
      {"read empty", [](CWorldDefinition& l) { return Number(l.ReadSettingInt(nullptr, L"Empty", 42)); }},
      {"read missing", [](CWorldDefinition& l) { return l.ReadSetting(nullptr, L"Missing", L"fallback"); }},
      {"read section", [](CWorldDefinition& l) { return Number(l.ReadSettingDouble(L"fred", L"HoldPoint_1.1", -1)); }},
      {"short rect", [&](CWorldDefinition& l) { return rect(l, L"Rect"); }},
      {"load sim angle", [](CWorldDefinition& l) { return Number(l.LoadSimAngle()); }},
      {"load view angle", [](CWorldDefinition& l) { return Number(l.LoadViewAngle(0, L"Fred")); }},
      {"write text", [](CWorldDefinition& l) { return Number(l.WriteSettingText(nullptr, L"Note", L"a b, c")); }},
      {"read it", [](CWorldDefinition& l) { return l.ReadSetting(nullptr, L"Note", L"none"); }},
      {"write rect",
       [&](CWorldDefinition& l) {
         // A full rectangle replaces the short one. It is read back as "rect", which must find the
         // key written as "Rect".
         const int r[4] = {-1, 2, 300, 4};
         l.WriteSettingRect(nullptr, L"Rect", r);
         return rect(l, L"rect");
       }},
      {"save delays",
       [](CWorldDefinition& l) {
         // Loading after saving brings the delays back through the store before the getters are
         // asked.
         l.SaveDelays(0.25, 3);
         l.LoadDelays();
         return Number(l.GetMinimumDelay()) + L" " + Number(l.GetMaximumDelay());
       }},
      {"new section",
       [](CWorldDefinition& l) {
         // The starting text has no section for Anna, so this write must create one. The read then
         // spells section and key in another case.
         l.SaveViewAngle(2, L"Anna", 75);
         return l.ReadSetting(L"ANNA", L"viewangle_2", L"none");
       }},
      {"replace", [](CWorldDefinition& l) { return Number(l.WriteSettingInt(nullptr, L"SIMANGLE", 9)); }},
      {"read replaced", [](CWorldDefinition& l) { return Number(l.LoadSimAngle()); }},
      {"remove", [](CWorldDefinition& l) { return Number(l.WriteSetting(nullptr, L"MinDelay")); }},
      {"removed", [](CWorldDefinition& l) { return l.ReadSetting(nullptr, L"MinDelay", L"gone"); }},
      {"remove missing", [](CWorldDefinition& l) { return Number(l.WriteSetting(L"Nobody", L"Nothing")); }},
      {"remove in section", [](CWorldDefinition& l) { return Number(l.WriteSetting(L"Fred", L"ViewAngle_1")); }},
      {"other keys stay", [](CWorldDefinition& l) { return l.ReadSetting(L"Fred", L"HoldPoint_1.1", L"gone"); }},
      {"laser start",
       [](CWorldDefinition& l) {
         l.SaveLaserStart(3);
         return Number(l.LoadLaserStart());
       }},
  };
  // Both layouts take a step before either goes on to the next, so the first message names the
  // step where they part.
  for (const Step& step : steps) {
    const CString disk = step.run(onDisk);
    const CString mem = step.run(inMemory);
    EXPECT_EQ(disk, mem) << step.what << ": " << disk.ToUtf8() << " / " << mem.ToUtf8();
  }
  // The file the system wrote reads, through the double, as the double's own.
  std::ifstream in(path.ToUtf8(), std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. Binary mode above keeps the line ends as they were written.
  std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  MemoryProfileFile reread(CString::FromUtf8(written).ToStdWString());
  MemoryProfileFile& mine = static_cast<MemoryProfileFile&>(memory.Open(path));
  // Anna is the section that the steps added. The key lists are compared as vectors, so the order
  // of the keys must match too.
  for (const wchar_t* section : {L"VelkoraSystem", L"Fred", L"Anna"}) {
    const std::vector<CString> keys = mine.SectionKeys(section);
    EXPECT_EQ(reread.SectionKeys(section), keys) << CString(section).ToUtf8();
    // The two defaults differ on purpose: a key that neither side could read would give "?"
    // against "!" and fail instead of passing as equal.
    for (const CString& key : keys)
      EXPECT_EQ(reread.ReadString(section, key, L"?"), mine.ReadString(section, key, L"!"));
  }
  DeleteFileW(path);
}

// Puts a real message file below a temporary install folder and reads it through
// TextorLayoutTexts.
TEST(LayoutServicesWin, LayoutMessageFilesThroughTheMessageLibrary) {
  // The trailing backslash is needed, because the folder is used as a plain prefix for the paths
  // below it.
  const CString install = TempFolder() + L"vk_layout_texts\\";
  // CreateDirectoryW makes one level at a time, hence three calls from the outside in. Their
  // results are not checked, so folders that already exist do no harm.
  CreateDirectoryW(install, nullptr);
  CreateDirectoryW(install + L"Messages", nullptr);
  CreateDirectoryW(install + L"Messages\\Layouts4", nullptr);
  WriteBytes(install + L"Messages\\Layouts4\\trap-one.cmf",
             "[eng]\r\n1=Info\r\n3=Trap \xC3\xA9t\xC3\xA9\r\n[eng_targets]\r\n2=Second target\r\n"
             "[fra]\r\n3=Fosse\r\n");
  StartedApp app;
  app.app->installFolder = install;
  TextorLayoutTexts texts;
  CWorldDefinition layout(*app.app);
  layout.SetLayoutTexts(texts);
  layout.SetPathAndNames(L"C:\\x\\trap-one.wdf");
  // The name is text 3 of the section called after the language, here "eng"; the file is found by
  // the layout's name, trap-one.
  EXPECT_EQ(layout.GetDisplayName(), L"Trap \u00e9t\u00e9");
  CString text = L"unchanged";
  EXPECT_TRUE(layout.GetLayoutText(2, text, nullptr, L"targets"));
  EXPECT_EQ(text, L"Second target");
  // Set again so that the failing calls that follow can be seen to leave the caller's text alone.
  text = L"unchanged";
  EXPECT_FALSE(layout.GetLayoutText(5, text, nullptr, L"targets"));
  EXPECT_FALSE(layout.GetLayoutText(1, text, nullptr, L"stands"));        // no such section: no box either
  EXPECT_FALSE(layout.GetLayoutText(1, text, L"other-layout", nullptr));  // no such file
  EXPECT_EQ(text, L"unchanged");
  // With no file to ask, the name is made from the layout's own: the hyphen becomes a blank and
  // the first letter a capital.
  layout.GetLayoutDisplayName(text, L"other-layout");
  EXPECT_EQ(text, L"Other layout");
  // The same layout answers in the new language without being given its path again.
  app.app->language = L"fra";
  EXPECT_EQ(layout.GetDisplayName(), L"Fosse");
  DeleteFileW(install + L"Messages\\Layouts4\\trap-one.cmf");
}

}  // namespace
}  // namespace vk::testing
