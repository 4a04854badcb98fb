// The competition store on the Windows file system: the saved file is hidden and every save
// replaces it whole, also when the file and its backup are hidden already.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/win/win_file_system.h"
#include "sessions/competition.h"
#include "sessions/win/competition_win.h"

namespace {

// Each process works in a folder named after its id, so test programs running side by side do not
// meet in one store file.
class WinCompetitionStore : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    // GetTempPathW ends its answer with a backslash, so none stands before the folder's name.
    folder.Format(L"%scompetition-%lu\\", temp, GetCurrentProcessId());
    ASSERT_EQ(files.CreateFolder(folder), 0);
  }
  void TearDown() override {
    // RemoveDirectoryW takes an empty folder only, so a file name that a test starts to write must
    // be added to this list. Names that do not exist fail without harm.
    for (const wchar_t* name : {L"velkora.cmp", L"velkora.cmp.bak", L"velkora.cmp.tmp", L"scores.dcs"}) {
      const CString path = folder + name;
      SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path);
    }
    RemoveDirectoryW(folder);
  }
  // The environment points into the fixture, so a store made from it must end before the fixture
  // does.
  CompetitionEnvironment Environment() {
    CompetitionEnvironment env;
    env.files = &files;
    env.dataFolder = folder;
    env.codePage = &codePage;
    env.randomBytes = SystemRandomBytes;
    return env;
  }
  std::string Bytes(const CString& path) {
    std::string bytes;
    files.ReadAll(path, bytes);
    return bytes;
  }

  WinFileSystem files;
  ThreadAnsiCodePage codePage;
  CString folder;
};

TEST_F(WinCompetitionStore, SavedHiddenAndReplacedWhole) {
  CCompetitionStore store(Environment());
  EXPECT_FALSE(store.Load()) << "no file yet";
  CompetitionDefinition d{};
  d.key = 11;
  d.roundsAllowed = 4;
  std::memcpy(d.closingDay, "31/12/2099", 10);
  SystemCompetitionClock clock;
  EXPECT_GT(CompetitionClosingMoment(d.closingDay, clock), 4000000000LL) << "a moment after 2096";
  ASSERT_TRUE(store.Add(&d, folder + L"Cup.comp"));
  const CString path = folder + L"velkora.cmp";
  DWORD attributes = GetFileAttributesW(path);
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  // One record is 1024 bytes and the file has no header, so its size counts the records.
  EXPECT_EQ(Bytes(path).size(), 1024u);

  // Two more saves: the hidden file and then its hidden backup are replaced.
  d.key = 12;
  ASSERT_TRUE(store.Add(&d, folder + L"Cup.comp"));
  ASSERT_TRUE(store.MarkStarted(11));
  attributes = GetFileAttributesW(path);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(Bytes(path).size(), 2048u);
  // The three saves wrote 1024, 2048 and 2048 bytes. A backup left over from the second save would
  // still have 1024.
  EXPECT_EQ(Bytes(folder + L"velkora.cmp.bak").size(), 2048u) << "the file before the last save";
  EXPECT_EQ(GetFileAttributesW(folder + L"velkora.cmp.tmp"), INVALID_FILE_ATTRIBUTES);

  // A second store sees only what is on disk, so this proves the file and not the first store's
  // memory.
  CCompetitionStore reread(Environment());
  ASSERT_TRUE(reread.Load());
  ASSERT_EQ(reread.GetCount(), 2);
  EXPECT_EQ(reread.GetRecord(0).flags, 0x2u);
  EXPECT_EQ(std::string(reread.GetRecord(0).layoutPath), codePage.ToAnsi(folder + L"Cup.comp"));
}

TEST_F(WinCompetitionStore, ExportWritesTheWholeFileOrNothing) {
  CCompetitionStore store(Environment());
  CompetitionDefinition d{};
  d.key = 13;
  d.roundsAllowed = 2;
  std::memcpy(d.closingDay, "31/12/2099", 10);
  ASSERT_TRUE(store.Add(&d, folder + L"Cup.comp"));
  const CString out = folder + L"scores.dcs";
  ASSERT_TRUE(store.Export(out, 99, nullptr, nullptr).ok());
  const std::string bytes = Bytes(out);
  ASSERT_GE(bytes.size(), 32u);
  // The file is 20 bytes of length, checksum and vector, then blocks of 12; with one block it is
  // 32 bytes.
  EXPECT_EQ((bytes.size() - 20) % 12, 0u);
  const CompetitionExportResult bad = store.Export(folder + L"no such folder\\scores.dcs", 99, nullptr, nullptr);
  EXPECT_EQ(bad.outcome, CompetitionExportResult::CannotWrite);
  EXPECT_NE(bad.error, 0);
}

}  // namespace
