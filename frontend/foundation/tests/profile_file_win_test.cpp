// Profile files through the system's profile functions, on a file of the test's own.
#include <windows.h>

#include <gtest/gtest.h>

#include "foundation/win/profile_file_win.h"

namespace {

// GetTempPathW ends the path with a backslash, so a file name can be appended directly.
CString TempFolder() {
  wchar_t path[MAX_PATH];
  GetTempPathW(MAX_PATH, path);
  return CString(path);
}

TEST(ProfileFileWin, ReadsWritesRemovesAndListsInFileOrder) {
  const CString path = TempFolder() + L"vk_profile_test.ini";
  // A file left by an interrupted run would break the checks for an empty section below.
  DeleteFileW(path);
  WinProfileFile f(path);
  EXPECT_TRUE(f.SectionKeys(L"Voices").empty());
  EXPECT_EQ(f.ReadString(L"Voices", L"x", L"fallback").ToUtf8(), "fallback");
  EXPECT_TRUE(f.RemoveKey(L"Voices", L"x"));  // no file: nothing to remove

  std::vector<CString> names;
  for (int i = 0; i < 300; ++i) {  // more than fits the first buffer
    CString name;
    // Each name has 11 characters, 12 with its terminator, so 300 of them need 3600 characters.
    name.Format(L"VoiceSet%03d", i);
    names.push_back(name);
    ASSERT_TRUE(f.WriteString(L"Voices", name, L"1"));
  }
  // The long value goes into a section of its own, so the key count of [Voices] stays at 300.
  const CString longValue(L'v', 2000);
  ASSERT_TRUE(f.WriteString(L"VoiceSet007", L"Directory", longValue));
  // Section and key are looked up in another case than they were written in.
  std::vector<CString> keys = f.SectionKeys(L"voices");
  ASSERT_EQ(keys.size(), names.size());
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], names[i]) << i;
  EXPECT_EQ(f.ReadString(L"voiceset007", L"DIRECTORY", L""), longValue);
  EXPECT_TRUE(f.RemoveKey(L"Voices", L"VoiceSet001"));
  EXPECT_EQ(f.SectionKeys(L"Voices").size(), names.size() - 1);
  EXPECT_EQ(f.ReadString(L"Voices", L"VoiceSet001", L"gone").ToUtf8(), "gone");
  DeleteFileW(path);
}

}  // namespace
