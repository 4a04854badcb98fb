// The keyboard shortcut file and the frame's three shortcut commands: what Save writes, how the
// index is read, which shortcut a key or an accelerator finds, the save dialog's rules, and what
// the commands load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/layout_loading.h"
#include "app/shortcut_commands.h"
#include "app/shortcut_store.h"
#include "data/layout_services.h"
#include "foundation/app_data.h"
#include "foundation/profile_file.h"
#include "memory_platform.h"

namespace {

using vk::testing::U8;

// The data folder's and the install folder's shortcut files in memory.
struct ShortcutFiles {
  // The order of these members matters: app is built on platform, so platform must be declared
  // before it.
  vk::testing::FakePlatform platform;
  CAppData app{platform};
  MemoryProfileFileStore files;

  CString DataPath() const { return app.dataFolder + L"velkora.sct"; }
  CString InstallPath() const { return app.installFolder + L"velkora.sct"; }
  MemoryProfileFile& File(const CString& path) {
    // Open is called for its effect alone: it makes sure the file exists in the store, so that the
    // pointer from Find can be dereferenced.
    files.Open(path);
    return *files.Find(path);
  }
  MemoryProfileFile& Data() { return File(DataPath()); }
  // The whole file object is replaced, not just its text, so a setting such as failWrites has to
  // be made after this call.
  void PutData(const std::wstring& text) { Data() = MemoryProfileFile(text); }
  std::string DataText() { return CString(Data().Text()).ToUtf8(); }
};

// Three shortcuts: "1" without an accelerator, "A" on accelerator 3, "Z" on 10.
const wchar_t kThreeShortcuts[] =
    L"[Index]\nShortcut65=3\nShortcut49=-\nShortcut90=10\n"
    L"[Shortcut49]\nName=Skeet one\nAccl=0\nKey=49\nLayout=skeet\nTarget=1\nUserId=2\nGunId=3\n"
    L"[Shortcut65]\nName=Trap A\nAccl=3\nKey=65\nLayout=trap-starter\nTarget=4\nUserId=7\nGunId=12\n"
    L"[Shortcut90]\nName=Sporting Z\nAccl=10\nKey=90\nLayout=sporting\nTarget=2\nUserId=-1\nGunId=-1\n";

TEST(ShortcutStore, ANewStoreHasTheDefaultsAndTheDataFoldersFile) {
  ShortcutFiles f;
  CShortcutStore store(f.app, f.files);
  // A new store holds 90, -1 and -1 rather than zeros. The save and read tests below rely on these
  // to notice a default slipping in for a real value.
  EXPECT_EQ(store.target, 90);
  EXPECT_EQ(store.userId, -1);
  EXPECT_EQ(store.gunId, -1);
  EXPECT_EQ(store.accelerator, 0);
  EXPECT_EQ(store.key, 0);
  EXPECT_FALSE(store.ReadOnly());
  EXPECT_EQ(U8(store.FilePath()), U8(f.DataPath()));
  // Nothing has read the index yet, so even position 0 gives null instead of reading it on demand.
  EXPECT_EQ(store.GetIndexEntry(0), nullptr);
}

// The expected text is compared whole, so it fixes the order of entries and the line ends: the
// shortcut's own section first, then its line in the index. Accelerator 0 is written as Accl=0 in
// the section but as "-" in the index. The section number is the key's character code, so '7'
// gives Shortcut55.
TEST(ShortcutStore, SaveWritesItsSevenEntriesInOrderAndTheIndex) {
  struct Case {
    int accelerator;
    int key;
    const char* text;
  } cases[] = {
      {3, 'A',
       "[Shortcut65]\r\nName=Trap, Ann\r\nAccl=3\r\nKey=65\r\nLayout=trap-starter\r\nTarget=4\r\nUserId=7\r\n"
       "GunId=12\r\n[Index]\r\nShortcut65=3\r\n"},
      {0, '7',
       "[Shortcut55]\r\nName=Trap, Ann\r\nAccl=0\r\nKey=55\r\nLayout=trap-starter\r\nTarget=4\r\nUserId=7\r\n"
       "GunId=12\r\n[Index]\r\nShortcut55=-\r\n"},
  };
  for (const Case& c : cases) {
    ShortcutFiles f;
    CShortcutStore store(f.app, f.files);
    // Never the new record's 90, -1, -1: the frame's own values.
    store.Save(ShortcutSetup{L"trap-starter", 4, 7, 12}, L"Trap, Ann", c.accelerator, c.key);
    EXPECT_EQ(f.DataText(), c.text) << c.key;
    // A second store does the reading, so the values must come from the file and not from what the
    // first one still holds.
    CShortcutStore back(f.app, f.files);
    ASSERT_EQ(back.Load(c.key), 0);
    EXPECT_EQ(U8(back.name), "Trap, Ann");
    EXPECT_EQ(U8(back.layout), "trap-starter");
    EXPECT_EQ(back.target, 4);
    EXPECT_EQ(back.userId, 7);
    EXPECT_EQ(back.gunId, 12);
    EXPECT_EQ(back.accelerator, c.accelerator);
    EXPECT_EQ(back.key, c.key);
  }
}

TEST(ShortcutStore, AReadOnlyStoreWritesNothing) {
  ShortcutFiles f;
  f.File(f.InstallPath()) = MemoryProfileFile(kThreeShortcuts);
  // The text is taken back from the file object rather than from the constant, which uses bare \n
  // line ends while the object writes \r\n.
  const std::wstring installed = f.File(f.InstallPath()).Text();
  CShortcutStore store(f.app, f.files);
  // OpenReadOnly moves the store to the install folder's file and returns the number of index
  // entries it read there.
  EXPECT_EQ(store.OpenReadOnly(), 3);
  EXPECT_TRUE(store.ReadOnly());
  EXPECT_EQ(U8(store.FilePath()), U8(f.InstallPath()));
  ASSERT_EQ(store.Load('A'), 0);
  EXPECT_EQ(U8(store.name), "Trap A");
  store.Save(ShortcutSetup{L"skeet", 1, 2, 3}, L"New", 4, 'B');
  EXPECT_EQ(store.WriteInt(L"Target", 5), -1);
  EXPECT_EQ(store.WriteString(L"Name", L"x"), -1);
  // Freeing the index clears the flag; the install folder's copy still takes no write.
  store.FreeIndex();
  EXPECT_FALSE(store.ReadOnly());
  // The refusal therefore cannot rest on the flag alone; the store must still know that its path
  // is the installed copy.
  EXPECT_EQ(store.WriteInt(L"Target", 5), -1);
  store.Save(ShortcutSetup{L"skeet", 1, 2, 3}, L"New", 4, 'B');
  EXPECT_EQ(f.File(f.InstallPath()).Text(), installed);
  // The data folder's file is checked too, since a refused save must not end up there instead.
  EXPECT_EQ(f.Data().Text(), L"");
}

TEST(ShortcutStore, AWriteThatFailsIsReportedAndLeavesTheFileAsItWas) {
  ShortcutFiles f;
  f.PutData(kThreeShortcuts);
  const std::string before = f.DataText();
  // The flag is set only after the text is in place and the reference copy taken, so just the
  // store's own writes fail.
  f.Data().failWrites = true;
  CShortcutStore store(f.app, f.files);
  store.Load('A');
  EXPECT_EQ(store.WriteInt(L"Target", 9), -1);
  store.Save(ShortcutSetup{L"skeet", 1, 2, 3}, L"New", 4, 'B');
  // WriteInt reports its failure by -1, but for Save the unchanged text is the only evidence
  // looked at. Neither the new section nor its index line may have been written.
  EXPECT_EQ(f.DataText(), before);
}

TEST(ShortcutStore, TheIndexIsReadOnceAndAnEmptyOneHoldsNothing) {
  ShortcutFiles f;
  f.PutData(kThreeShortcuts);
  CShortcutStore store(f.app, f.files);
  EXPECT_EQ(store.ReadIndex(), 3);
  // ReadIndex returns how many entries this call read, not how many are held. Zero on a second
  // call therefore does not mean an empty index.
  EXPECT_EQ(store.ReadIndex(), 0);
  ASSERT_NE(store.GetIndexEntry(2), nullptr);
  // Positions follow the order in the file, 65, 49, 90, so position 2 is Shortcut90 and position 3
  // is past the end.
  EXPECT_EQ(U8(*store.GetIndexEntry(2)), "Shortcut90");
  EXPECT_EQ(store.GetIndexEntry(3), nullptr);
  ASSERT_NE(store.FindIndexEntry('1'), nullptr);
  EXPECT_EQ(U8(*store.FindIndexEntry('1')), "Shortcut49");
  EXPECT_EQ(store.FindIndexEntry('B'), nullptr);
  store.FreeIndex();
  // Freeing the index is what allows it to be read again, so a store that should see later changes
  // to the file has to do this first.
  EXPECT_EQ(store.ReadIndex(), 3);

  ShortcutFiles empty;
  CShortcutStore none(empty.app, empty.files);
  // The install folder's copy without an index: the flag OpenReadOnly set is cleared again.
  EXPECT_EQ(none.OpenReadOnly(), 0);
  EXPECT_FALSE(none.ReadOnly());
  EXPECT_EQ(none.GetIndexEntry(0), nullptr);
  // With no index, lookups answer "not found" in their own ways: null for an entry, 0 for a key
  // and -1 for a load.
  EXPECT_EQ(none.FindKeyByAccelerator(3), 0);
  EXPECT_EQ(none.Load('A'), -1);
}

// Shortcut66 stands before Shortcut65 in the index and both use accelerator 3, so 'B' wins
// although 'A' is the lower key. Looking up 0 finds nothing, even though Shortcut67 has Accl=0:
// zero means no accelerator and is never matched.
TEST(ShortcutStore, AnAcceleratorFindsTheFirstShortcutInIndexOrder) {
  ShortcutFiles f;
  f.PutData(
      L"[Index]\nShortcut66=3\nShortcut65=3\nShortcut67=-\n"
      L"[Shortcut65]\nName=A\nAccl=3\nKey=65\n[Shortcut66]\nName=B\nAccl=3\nKey=66\n"
      L"[Shortcut67]\nName=C\nAccl=0\nKey=67\n");
  struct Case {
    int accelerator;
    int key;
  } cases[] = {{3, 'B'}, {4, 0}, {0, 0}, {-1, 0}};
  for (const Case& c : cases) {
    // Each case starts with a store that has read nothing, so the lookup has to fetch the index by
    // itself.
    CShortcutStore store(f.app, f.files);
    EXPECT_EQ(store.FindKeyByAccelerator(c.accelerator), c.key) << c.accelerator;
  }
}

// Of the seven index lines four remain: 48, 53, 65 and 90. Digits come before letters because
// their codes are lower. The limit applies after ordering: with 2 the result is Zero and Five, not
// Z, which comes first in the file.
TEST(ShortcutStore, KeysAreListedInKeyOrderOnePerKey) {
  ShortcutFiles f;
  // Out of order, a key outside the two ranges, a section whose Key is 0, a name of another kind.
  f.PutData(
      L"[Index]\nShortcut90=-\nShortcut200=-\nShortcut65=1\nShortcut53=-\nShortcut49=-\nShortcut48=2\nOther=1\n"
      L"[Shortcut90]\nName=Z\nKey=90\n[Shortcut200]\nName=Far\nKey=200\n[Shortcut65]\nName=A\nKey=65\nAccl=1\n"
      L"[Shortcut53]\nName=Five\nKey=53\n[Shortcut49]\nName=Absent\nKey=0\n[Shortcut48]\nName=Zero\nKey=48\n"
      L"[Other]\nName=Other\nKey=1\n");
  struct Case {
    int maximum;
    const char* names;
  } cases[] = {
      {16, "Zero Five A Z "},
      {2, "Zero Five "},
      {0, ""},
  };
  for (const Case& c : cases) {
    CShortcutStore store(f.app, f.files);
    std::vector<ShortcutRecord> records;
    const int n = store.AssignKeys(records, c.maximum);
    std::string names;
    for (const ShortcutRecord& r : records) names += U8(r.name) + " ";
    EXPECT_EQ(names, c.names) << c.maximum;
    // The return value must agree with the list also when the limit is 0 and nothing is listed.
    EXPECT_EQ(n, static_cast<int>(records.size()));
  }
  CShortcutStore store(f.app, f.files);
  EXPECT_EQ(store.Load('1'), -1);  // Shortcut49's Key is 0: absent
  EXPECT_EQ(store.Load(200), 0);   // loads by number, but no key lists it
  std::vector<ShortcutRecord> records;
  store.AssignKeys(records, 16);
  EXPECT_EQ(records.back().section.ToUtf8(), "Shortcut90");
  // The first record is '0' (code 48), which shows that the digit range starts at 0 and not at 1.
  EXPECT_EQ(records.front().key, '0');
}

TEST(ShortcutStore, ValuesReadAsTheProfileReadersReadThem) {
  ShortcutFiles f;
  const std::wstring longName(250, L'n');
  // Each entry is odd in its own way: a name over the length limit, a number that is only letters,
  // one with letters after it, a negative one behind a space, and an empty one.
  f.PutData(L"[Index]\nShortcut65=-\nShortcut66=\n[Shortcut65]\nName=" + longName +
            L"\nKey=65\nTarget=abc\nUserId=12x\nGunId= -4\nAccl=\n");
  CShortcutStore store(f.app, f.files);
  EXPECT_TRUE(store.IsKeyUsed('A'));   // "-" counts as used
  EXPECT_FALSE(store.IsKeyUsed('B'));  // listed without a value
  EXPECT_FALSE(store.IsKeyUsed('C'));
  ASSERT_EQ(store.Load('A'), 0);
  EXPECT_EQ(store.name.GetLength(), 200);
  // "abc" reads as 0 and not as the new record's 90, because the entry is present. "12x" below
  // gives 12, as reading stops at the first character that is not a digit.
  EXPECT_EQ(store.target, 0);
  EXPECT_EQ(store.userId, 12);
  EXPECT_EQ(store.gunId, -4);
  EXPECT_EQ(store.accelerator, 0);
  EXPECT_EQ(U8(store.section), "Shortcut65");
}

// The table also fixes the order of the checks. An unusable key comes first and stays open; a
// taken accelerator comes before the question about replacing, so '1' with 3 is refused outright
// instead of asking. An accelerator held by the same key is not a conflict, so 'A' with 3 only
// asks.
TEST(ShortcutStore, TheSaveDialogsRules) {
  ShortcutFiles f;
  f.PutData(kThreeShortcuts);
  using K = SaveShortcutCheck::Kind;
  struct Case {
    int key;
    int accelerator;
    K kind;
    // The name the dialog puts in its message: the shortcut under the key when asking, the
    // accelerator's owner when refusing, and empty when there is nothing to say.
    const char* holder;
  } cases[] = {
      {'C', 0, K::kAccept, ""},                  // free key, no accelerator
      {'C', 4, K::kAccept, ""},                  // free key, free accelerator
      {'C', 3, K::kAcceleratorTaken, "Trap A"},  // the accelerator held by another
      {0, 0, K::kStayOpen, ""},                  // no key
      {'!', 0, K::kStayOpen, ""},                // a key no shortcut can have
      {'a', 0, K::kStayOpen, ""},                // lower case is not a key
      {'1', 0, K::kAskReplace, "Skeet one"},     // a used key asks first
      {'A', 3, K::kAskReplace, "Trap A"},        // its own accelerator
      {'1', 3, K::kAcceleratorTaken, "Trap A"},  // a used key, another's accelerator
      {'Z', 4, K::kAskReplace, "Sporting Z"},    // a used key with a free accelerator
  };
  for (const Case& c : cases) {
    CShortcutStore store(f.app, f.files);
    const SaveShortcutCheck check = CheckSaveShortcut(store, c.accelerator, c.key);
    EXPECT_EQ(check.kind, c.kind) << c.key << " " << c.accelerator;
    EXPECT_EQ(U8(check.holder), c.holder) << c.key << " " << c.accelerator;
  }
}

// ---- the commands, with the frame and the dialogs faked ----------------------------------------

struct FakeShortcutFrame : ShortcutFrame {
  // Calls are logged in the order they come, so a test can check that confirming precedes stopping
  // and stopping precedes loading, and that nothing else was called.
  std::vector<std::string> log;
  bool confirm = true;
  ShortcutSetup setup{L"trap-starter", 4, 7, 12};
  ShortcutSetup CurrentSetup() override { return setup; }
  SetupNames CurrentSetupNames() override { return {L"trap-starter", L"Station 4", L"Ann", L"Miroku"}; }
  bool ConfirmChange() override {
    log.emplace_back("confirm");
    return confirm;
  }
  void StopTarget() override { log.emplace_back("stop"); }
  // The two ways of loading log different words, "file" and "installed", so a test sees which one
  // a command took as well as its flags and shortcut values.
  bool LoadLayoutFile(const CString& path, int flags, const LayoutShortcut* s) override {
    log.push_back("file " + U8(path) + " " + std::to_string(flags) + Of(s));
    return true;
  }
  int LoadInstalledLayout(const CString& name, int flags, const LayoutShortcut* s) override {
    log.push_back("installed " + U8(name) + " " + std::to_string(flags) + Of(s));
    return 0;
  }
  // The text reads target/user/gun, such as " 4/7/12"; a null shortcut gives " none", so a load
  // without one would show in the log.
  static std::string Of(const LayoutShortcut* s) {
    if (s == nullptr) return " none";
    return " " + std::to_string(s->target) + "/" + std::to_string(s->userId) + "/" + std::to_string(s->gunId);
  }
};

struct FakeShortcutDialogs : ShortcutDialogs {
  NewShortcut save;
  // The default is 2, a cancelled dialog, so a test has to ask for a choice explicitly.
  int selectResult = 2;
  ShortcutRecord selected;
  std::vector<ShortcutFrame::SetupNames> shown;
  int selects = 0;
  NewShortcut RunSaveShortcut(const ShortcutFrame::SetupNames& names) override {
    shown.push_back(names);
    return save;
  }
  int RunSelectShortcut(ShortcutRecord& chosen) override {
    ++selects;
    // The record is handed over only with result 1. On a cancel the caller's record stays
    // untouched.
    if (selectResult == 1) chosen = selected;
    return selectResult;
  }
};

// The files come as a base class and the fakes are declared before commands, because commands is
// built from references to all of them and must come last.
struct ShortcutCommandsFixture : ShortcutFiles {
  FakeShortcutFrame frame;
  FakeShortcutDialogs dialogs;
  ShortcutCommands commands{app, files, frame, dialogs};
};

TEST(ShortcutCommands, SaveWritesTheFramesSetUpUnderTheDialogsChoice) {
  ShortcutCommandsFixture f;
  // The leading 1 is the dialog's accepted result; name, accelerator and key follow. The layout
  // and the numbers checked below come from the frame's own setup instead.
  f.dialogs.save = {1, L"Trap, Ann", 3, 'A'};
  EXPECT_TRUE(f.commands.Run(32926));
  ASSERT_EQ(f.dialogs.shown.size(), 1u);
  EXPECT_EQ(U8(f.dialogs.shown[0].target), "Station 4");
  CShortcutStore back(f.app, f.files);
  ASSERT_EQ(back.Load('A'), 0);
  EXPECT_EQ(U8(back.layout), "trap-starter");
  EXPECT_EQ(back.target, 4);
  EXPECT_EQ(back.userId, 7);
  EXPECT_EQ(back.gunId, 12);
  EXPECT_EQ(back.accelerator, 3);
  EXPECT_EQ(U8(back.name), "Trap, Ann");
  // Cancel writes nothing.
  ShortcutCommandsFixture cancelled;
  // Apart from the result 2 the values would make a valid shortcut, so only the cancel can be the
  // reason that nothing is written.
  cancelled.dialogs.save = {2, L"x", 0, 'B'};
  cancelled.commands.Run(32926);
  EXPECT_EQ(cancelled.Data().Text(), L"");
}

// Each case's log shows how far the command got. A refused session ends it before the dialog
// opens, so selects stays 0. The target is stopped only once there is a usable choice: an empty
// layout, one with a path and one with a drive all end at "confirm", with the running target left
// alone.
TEST(ShortcutCommands, SelectAsksTheSessionThenLoadsTheChoiceWithFlags11) {
  struct Case {
    const char* what;
    bool confirm;
    int result;
    const wchar_t* layout;
    int key;
    std::vector<std::string> log;
    int selects;
  } cases[] = {
      {"refused by the session", false, 1, L"skeet", 'A', {"confirm"}, 0},
      {"cancelled", true, 2, L"skeet", 'A', {"confirm"}, 1},
      {"chosen",
       true,
       1,
       L"skeet",
       'A',
       {"confirm", "stop", "file C:\\Program Files\\Velkora\\Layouts4\\skeet.wdf 11 4/7/12"},
       1},
      {"Enter without a choice", true, 1, L"", 0, {"confirm"}, 1},
      {"a path as the layout", true, 1, L"..\\x", 'A', {"confirm"}, 1},
      {"a drive as the layout", true, 1, L"C:x", 'A', {"confirm"}, 1},
  };
  for (const Case& c : cases) {
    ShortcutCommandsFixture f;
    f.frame.confirm = c.confirm;
    f.dialogs.selectResult = c.result;
    // The record is filled for every case, even the cancelled one, so a command that ignored the
    // dialog's result would load it and show up in the log.
    f.dialogs.selected.layout = c.layout;
    f.dialogs.selected.key = c.key;
    f.dialogs.selected.target = 4;
    f.dialogs.selected.userId = 7;
    f.dialogs.selected.gunId = 12;
    // True means the command was one of these, not that anything was loaded; it comes back for
    // refused and cancelled cases too.
    EXPECT_TRUE(f.commands.Run(32939));
    EXPECT_EQ(f.frame.log, c.log) << c.what;
    EXPECT_EQ(f.dialogs.selects, c.selects) << c.what;
  }
}

// The accelerator is the command number less 32928, so 32931 is F3 and 32938 is F10. Unlike the
// select command, these log neither "confirm" nor "stop" and go straight to the installed layout
// by name. User and gun numbers of -1 are passed on as they are.
TEST(ShortcutCommands, AnAcceleratorRunsItsKeysShortcut) {
  struct Case {
    const char* what;
    unsigned command;
    const wchar_t* file;
    std::vector<std::string> log;
  } cases[] = {
      {"Shift+Alt+F3", 32931, kThreeShortcuts, {"installed trap-starter 11 4/7/12"}},
      {"Shift+Alt+F10", 32938, kThreeShortcuts, {"installed sporting 11 2/-1/-1"}},
      {"an unused accelerator", 32932, kThreeShortcuts, {}},
      {"no file", 32931, L"", {}},
      {"its section gone", 32931, L"[Index]\nShortcut65=3\n", {}},
  };
  for (const Case& c : cases) {
    ShortcutCommandsFixture f;
    f.PutData(c.file);
    EXPECT_TRUE(f.commands.Run(c.command));
    // An empty log covers three different dead ends: no shortcut on the accelerator, no file at
    // all, and an index line whose section is missing. Each ends quietly, without opening a
    // dialog.
    EXPECT_EQ(f.frame.log, c.log) << c.what;
    EXPECT_TRUE(f.dialogs.shown.empty());
    EXPECT_EQ(f.dialogs.selects, 0);
  }
  ShortcutCommandsFixture f;
  // These are neighbours of the handled numbers: one below save, one below the first accelerator
  // and one above select. False leaves them for others to handle.
  for (unsigned other : {32925u, 32928u, 32940u}) EXPECT_FALSE(f.commands.Run(other)) << other;
}

}  // namespace
