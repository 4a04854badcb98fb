// The layout index over an in-memory install and data folder: the stored index merged with the
// folders' files, the language folder's copies, the index file's records, the category and
// search tests and the details read from a layout file.
#include "designer/layout_index.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "data/layout_services.h"
#include "layout_files.h"
#include "memory_platform.h"

namespace {

// Text 3 of a layout message file, by the layout's file name.
class NamedTexts : public LayoutTexts {
 public:
  // Keyed by the layout's file name without folder or extension, as GetText compares it. Letter
  // case does not matter.
  std::map<std::wstring, std::wstring> names;
  // Answers for text 3 alone. On false, out is left as it was, and the index makes the name from
  // the file name instead, so a test without names gets "Skeet" for skeet.wdf.
  bool GetText(const CString& file, const CString&, unsigned n, CString& out) override {
    // The message file is named as the layout, with its own extension.
    CString name = file.Mid(file.ReverseFind(L'\\') + 1);
    // Cuts at the last dot only, so a dot inside the layout's own name stays part of it.
    name = name.Left(name.ReverseFind(L'.'));
    for (const auto& entry : names) {
      if (n == 3 && name.CompareNoCase(entry.first.c_str()) == 0) {
        out = entry.second.c_str();
        return true;
      }
    }
    return false;
  }
};

// Members are initialised in the order they are declared. started must stay first, since app,
// files and the four folder paths are all taken from it.
struct IndexFixture {
  vk::testing::StartedApp started;
  CAppData& app = *started.app;
  vk::testing::MemoryFileSystem& files = started.platform.files;
  NamedTexts texts;
  CString shipped = app.installFolder + L"Layouts4\\";
  CString language = app.installFolder + L"Layouts4." + app.language + L"\\";
  CString designed = app.dataFolder + L"CDLayouts\\";
  CString imported = app.dataFolder + L"Imported\\";

  IndexFixture() {
    // The folder members end in a backslash so that a file name can be appended directly; the file
    // system is given each folder without it.
    for (const CString& folder : {shipped, language, designed, imported})
      files.AddFolder(folder.Left(folder.GetLength() - 1));
  }
  // The default text has a version line and nothing else, so any options or description an entry
  // shows must come from elsewhere, such as the stored index.
  void Add(const CString& path, const std::string& text = "#Version 4\r\n") { files.AddFile(path, text); }
  // Build reads the folders, the index file and the message texts, so a test adds its files and
  // names before calling this. The texts are set ahead of Build for the same reason.
  std::unique_ptr<CLayoutIndex> Built() {
    auto index = std::make_unique<CLayoutIndex>(app);
    index->SetLayoutTexts(texts);
    index->Build();
    return index;
  }
};

// Puts kind, name and path into one string, so one comparison checks all three. A failed lookup
// shows as "none" instead of dereferencing null.
std::string Entry(const LayoutIndexEntry* e) {
  if (e == nullptr) return "none";
  return std::to_string(e->kind) + " " + e->name.ToUtf8() + " " + e->path.ToUtf8();
}

TEST(LayoutIndex, TheFoldersGiveTheirKindsAndTheLanguageFolderItsCopies) {
  IndexFixture f;
  f.texts.names[L"trap-olympic-single"] = L"Olympic trap";
  f.Add(f.shipped + L"trap-olympic-single.wdf");
  f.Add(f.shipped + L"skeet.wdf");
  // Has the same file name as a shipped layout, so the two make one entry: the kind stays 1, but
  // the path is this copy's.
  f.Add(f.language + L"skeet.wdf");
  f.Add(f.language + L"only-translated.wdf");  // not among the shipped: not offered
  f.Add(f.designed + L"my-course.WDF");
  f.Add(f.imported + L"from-a-friend.wdf");
  f.Add(f.imported + L"notes.txt");
  auto index = f.Built();
  // Six .wdf files and one .txt give four entries: the two skeet files count once, while
  // only-translated.wdf and notes.txt are left out.
  ASSERT_EQ(index->Count(), 4);
  EXPECT_EQ(Entry(index->FindByPath(f.language + L"skeet.wdf")), "1 Skeet " + (f.language + L"skeet.wdf").ToUtf8());
  // Paths are compared without regard to case, and the entry keeps the spelling of the file found,
  // not that of the question.
  EXPECT_EQ(Entry(index->FindByPath(f.shipped + L"TRAP-olympic-single.wdf")),
            "1 Olympic trap " + (f.shipped + L"trap-olympic-single.wdf").ToUtf8());
  // Without a message text the name comes from the file name: the extension goes, hyphens become
  // blanks and the first letter is raised, so my-course.WDF gives "My course".
  EXPECT_EQ(Entry(index->FindByName(L"MY COURSE")), "2 My course " + (f.designed + L"my-course.WDF").ToUtf8());
  EXPECT_EQ(Entry(index->FindByName(L"from a friend")),
            "4 From a friend " + (f.imported + L"from-a-friend.wdf").ToUtf8());
  EXPECT_EQ(index->FindByPath(f.language + L"only-translated.wdf"), nullptr);
  // A folder that does not exist is answered with -1, which a caller can tell from a count of no
  // files.
  EXPECT_EQ(index->ScanFolder(kLayoutImported, f.app.dataFolder + L"Nowhere\\", false), -1);
}

TEST(LayoutIndex, TheStoredIndexKeepsItsDetailsAndGetsTheKindsOfFilesFound) {
  IndexFixture f;
  // Stored: one layout of the shipped folder with its details, one whose file is gone.
  CLayoutIndex stored(f.app);
  LayoutIndexEntry* kept = stored.Append();
  kept->path = f.shipped + L"woodland.wdf";
  // Stored in lower case on purpose: the "Woodland" expected below can then only come from Build
  // making the name anew.
  kept->name = L"woodland";
  kept->description = L"Birds\r\n\r\nIn the woods";
  kept->kind = kLayoutShipped;
  kept->options = kLayoutOptionGame | kLayoutOptionEditable;
  kept->options2 = kLayoutOption2Practical;
  // All eight bytes differ, so swapped halves or a wrong byte order would show when the value is
  // read back.
  kept->written = 0x0123456789ABCDEFull;
  LayoutIndexEntry* gone = stored.Append();
  gone->path = f.designed + L"deleted.wdf";
  gone->name = L"Deleted";
  gone->kind = kLayoutDesigned;
  LayoutIndexEntry* unknown = stored.Append();  // kind 0: not stored
  unknown->path = L"X:\\lost.wdf";
  // Has to follow the Append calls, as IndexBytes writes the entries as they stand, and precede
  // Built, which reads this file.
  f.files.AddFile(stored.IndexFilePath(), stored.IndexBytes());
  f.Add(f.shipped + L"woodland.wdf");
  f.Add(f.designed + L"new-one.wdf");

  auto index = f.Built();
  // Stored entries come first in their stored order, then the newly found file: woodland, Deleted,
  // New one. The entry of kind 0 never reached the file.
  ASSERT_EQ(index->Count(), 3);
  const LayoutIndexEntry* woodland = index->Get(0);
  EXPECT_EQ(Entry(woodland), "1 Woodland " + (f.shipped + L"woodland.wdf").ToUtf8());  // the name read again
  EXPECT_EQ(woodland->description, CString(L"Birds\r\n\r\nIn the woods"));
  // The woodland file itself has no option line, so these bits show that Build keeps the stored
  // details and does not replace them from the layout file.
  EXPECT_EQ(woodland->options, kLayoutOptionGame | kLayoutOptionEditable);
  EXPECT_EQ(woodland->options2, kLayoutOption2Practical);
  EXPECT_EQ(woodland->written, 0x0123456789ABCDEFull);
  // The game bit is set, yet the practical bit in options2 takes the layout out of the game
  // layouts.
  EXPECT_FALSE(woodland->IsGameLayout());
  EXPECT_EQ(woodland->IsPractical(), 1);
  EXPECT_EQ(index->Get(1)->kind, kLayoutFromIndexFile);  // its file is gone: no mask selects it
  EXPECT_EQ(Entry(index->Get(2)), "2 New one " + (f.designed + L"new-one.wdf").ToUtf8());
  EXPECT_EQ(index->LoadDetails(*index->Get(1)), -1);
  EXPECT_EQ(index->Get(1)->name, CString(L"Deleted"));
}

TEST(LayoutIndex, IndexRecordsAreReadUpToTheFirstOneCutShort) {
  IndexFixture f;
  // Four bytes, lowest first: 0x8000 becomes 00 80 00 00.
  auto le = [](std::uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
  };
  // A text record is a header with the field in the upper 16 bits and the length in 16-bit units
  // in the lower, then the units. For field 2 and "orphan" the header is 0x00020006, followed by
  // 12 bytes.
  auto text = [&le](std::uint32_t field, const std::string& ascii) {
    std::string s = le((field << 16) | static_cast<std::uint32_t>(ascii.size()));
    // The braces make a string of two characters, the letter and a zero byte. With parentheses it
    // would be c copies of the zero byte.
    for (char c : ascii) s += std::string{c, '\0'};
    return s;
  };
  // A -3 tag before any entry takes 4 bytes, not 8; a name record before it is dropped.
  std::string bytes = le(0xFFFFFFFD) + le(7) + text(2, "orphan") + le(0xFFFFFFFF) + le(2) + le(0xFFFFFFFE) +
                      le(0x8000) + text(1, "C:\\a.wdf") + le(0xFFFFFFF0) + le(99) + text(9, "ignored") +
                      le(0xFFFFFFFF) + le(1) + text(1, "C:\\b") + std::string("\0\0x\0", 4) + le(0xFFFFFFFF) + le(1) +
                      le(0x00010010) + "C:";  // cut short
  CLayoutIndex index(f.app);
  // Tag -1 begins an entry and -2 carries its options, each followed by a 4-byte value. The
  // unknown tag 0xFFFFFFF0 is passed over together with its 99, and the unknown field 9 by its
  // length.
  index.ReadIndexBytes(bytes);
  ASSERT_EQ(index.Count(), 3);
  EXPECT_EQ(index.Get(0)->path, CString(L"C:\\a.wdf"));
  EXPECT_EQ(index.Get(0)->options, 0x8000u);
  // The 2 stored after the entry's -1 tag does not become its kind. Reading gives kind 0, and only
  // the folder scan in Build assigns a real one.
  EXPECT_EQ(index.Get(0)->kind, kLayoutFromIndexFile);
  EXPECT_EQ(index.Get(1)->path, CString(L"C:\\b"));  // ends at its first zero unit
  // The last header, 0x00010010, announces 16 units of path but two bytes follow. The entry had
  // already begun, so it stays, with an empty path.
  EXPECT_TRUE(index.Get(2)->path.IsEmpty());
  EXPECT_EQ(index.FindByName(L"orphan"), nullptr);
  EXPECT_TRUE(index.Remove(index.Get(1)));
  EXPECT_EQ(index.Count(), 2);
  LayoutIndexEntry outside;
  // An entry the index does not hold is refused, although the last one left in it has an empty
  // path as well.
  EXPECT_FALSE(index.Remove(&outside));
}

TEST(LayoutIndex, CategoriesByFileNamePrefixAndTheirLabels) {
  IndexFixture f;
  // Tells the two sources of a label apart: cutting "skeet-" from the file name would leave only
  // "English".
  f.texts.names[L"skeet-english"] = L"English skeet";
  CLayoutIndex index(f.app);
  index.SetLayoutTexts(f.texts);
  LayoutIndexEntry dtl;
  dtl.path = L"C:\\L\\trap-down-the-line.wdf";
  dtl.name = L"Trap down the line";
  LayoutIndexEntry skeet;
  skeet.path = L"C:\\L\\Skeet-English.wdf";
  skeet.name = L"English skeet";
  LayoutIndexEntry bare;
  bare.path = L"trap-bare.wdf";
  struct Case {
    const char* what;
    const LayoutIndexEntry* entry;
    const wchar_t* pattern;
    bool useFileName;
    bool matches;
    const wchar_t* label;  // what the label holds afterwards
  } cases[] = {
      {"no pattern matches all", &dtl, nullptr, true, true, L"-"},
      {"an empty pattern nothing", &dtl, L"", true, false, L"-"},
      {"a labelled prefix", &dtl, L"skeet|trap-!", true, true, L"Down the line"},
      {"an unlabelled prefix", &dtl, L"TRAP-", true, true, L"-"},
      {"the message text labels", &skeet, L"skeet-!", true, true, L"English skeet"},
      {"no prefix matches", &dtl, L"skeet|sporting", true, false, L"-"},
      {"a path without a folder", &bare, L"trap", true, false, L"-"},
      {"by the name", &dtl, L"trap d", false, true, L"-"},
  };
  // The label starts as "-", so a case expecting "-" proves it was not written. A pattern is a
  // list of prefixes divided by "|", and a "!" after one asks for the label. For "trap-!" the rest
  // of trap-down-the-line becomes "Down the line".
  for (const Case& c : cases) {
    CString label = L"-";
    EXPECT_EQ(index.MatchesCategory(*c.entry, c.pattern, c.useFileName, &label), c.matches) << c.what;
    EXPECT_EQ(label.ToUtf8(), CString(c.label).ToUtf8()) << c.what;
  }
  LayoutIndexEntry named;
  const struct {
    const wchar_t* name;
    const wchar_t* search;
    bool matches;
  } searches[] = {{L"Skeet", L"skt", true}, {L"Tsk", L"skt", false}, {L"Tsk", L"", true}, {L"Olympic", L"OLY", true}};
  // The letters searched for must occur in order, with gaps allowed and case ignored. "skt" is
  // found in "Skeet", but in "Tsk" no t follows the k.
  for (const auto& s : searches) {
    named.name = s.name;
    EXPECT_EQ(named.MatchesSearch(s.search), s.matches) << named.name.ToUtf8() << " " << CString(s.search).ToUtf8();
  }
}

TEST(LayoutIndex, DetailsComeFromTheLayoutFile) {
  IndexFixture f;
  const CString path = f.designed + L"my-game.wdf";
  f.Add(
      path,
      "#Version 4\r\n#Info \"Birds over the hill\"\r\n#Info Shoot them all\r\n#OPTIONS game, editable, practical\r\n");
  auto index = f.Built();
  LayoutIndexEntry* entry = index->FindByPath(path);
  ASSERT_NE(entry, nullptr);
  // Build only lists a newly found file. Its options and description stay empty until LoadDetails
  // reads the layout.
  EXPECT_EQ(entry->options, 0u);
  EXPECT_TRUE(entry->description.IsEmpty());
  EXPECT_EQ(index->LoadDetails(*entry), 0);
  EXPECT_EQ(entry->name, CString(L"My game"));
  // Each "#Info" line becomes a paragraph, divided by a blank line, and the quotes around the
  // first one are dropped.
  EXPECT_EQ(entry->description, CString(L"Birds over the hill\r\n\r\nShoot them all"));
  EXPECT_EQ(entry->options & (kLayoutOptionGame | kLayoutOptionEditable), kLayoutOptionGame | kLayoutOptionEditable);
  EXPECT_EQ(entry->IsPractical(), 1);
  // A file that went away meanwhile: the reader's answer, the entry as it was.
  f.files.Remove(path);
  // Differs from the "My game" that the file name gives, so a failed load that still rewrote the
  // name would be noticed.
  entry->name = L"Kept";
  EXPECT_NE(index->LoadDetails(*entry), 0);
  EXPECT_EQ(entry->name, CString(L"Kept"));
}

std::string PythonIndex(const char* name) {
  std::string bytes;
  // Opened as binary because text mode on Windows would alter line-end bytes within the records.
  std::ifstream file(designer_files::Path(name), std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // ASSERT_FALSE cannot be used in a function that returns a value. A missing file is reported
  // here by its name, and the test goes on with an empty string.
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

// Index files written by Python's struct module, as another program writes them.
TEST(LayoutIndex, IndexFilesOfAnotherWriter) {
  IndexFixture f;
  const CString mine = f.designed + L"mine.wdf";
  const CString gone = f.designed + L"gone.wdf";
  f.Add(mine);
  // Stored under the name Build looks for in the data folder. Of the two layouts it records, only
  // mine.wdf was added as a file.
  f.files.AddFile(f.app.DataFilePath(L"layouts.idx"), PythonIndex("records.idx"));
  auto index = f.Built();
  ASSERT_EQ(index->Count(), 2);
  const LayoutIndexEntry* kept = index->Get(0);
  EXPECT_EQ(Entry(kept), "2 Mine " + mine.ToUtf8());
  EXPECT_EQ(kept->options, kLayoutOptionEditable);
  EXPECT_EQ(kept->written, 0x01D1020304050607ull);
  EXPECT_EQ(kept->description, CString(L"my own\r\n\r\nlayout"));
  // The file is gone: kind 0, which no mask selects; its stored details stay.
  const LayoutIndexEntry* lost = index->Get(1);
  EXPECT_EQ(Entry(lost), "0 Gone " + gone.ToUtf8());
  for (const std::uint32_t mask : {1u, 2u, 4u, 5u, 7u}) EXPECT_EQ(lost->kind & mask, 0u);
  EXPECT_EQ(lost->options, kLayoutOptionGame);
  EXPECT_EQ(lost->options2, kLayoutOption2Practical);
  EXPECT_FALSE(lost->IsGameLayout()) << "a practical layout is not listed among the game layouts";
  // Written back, the stored index leaves the lost entry out and reads the same again.
  CLayoutIndex again(f.app);
  // Reads the bytes without scanning any folder, so what again holds comes from the written
  // records alone.
  again.ReadIndexBytes(index->IndexBytes());
  ASSERT_EQ(again.Count(), 1);
  EXPECT_EQ(again.Get(0)->written, kept->written);
  EXPECT_EQ(again.Get(0)->description, kept->description);

  struct Case {
    const char* file;
    int count;
    const char* lastDescription;
  };
  // A -3 tag before any entry eats 4 bytes (8 would read its neighbour as a header); unknown tags
  // and fields are passed over; a text ends at its first zero unit. A file cut short keeps what
  // was read whole.
  for (const Case& c : {Case{"early-time.idx", 1, "a"}, Case{"truncated.idx", 2, ""}}) {
    CLayoutIndex read(f.app);
    read.ReadIndexBytes(PythonIndex(c.file));
    ASSERT_EQ(read.Count(), c.count) << c.file;
    EXPECT_EQ(read.Get(0)->path, mine) << c.file;
    EXPECT_EQ(read.Get(0)->options, kLayoutOptionEditable) << c.file;
    // In truncated.idx the last entry lost its description to the cut; in early-time.idx the only
    // entry is also the last.
    EXPECT_EQ(read.Get(c.count - 1)->description.ToUtf8(), c.lastDescription) << c.file;
  }
  CLayoutIndex cut(f.app);
  cut.ReadIndexBytes(PythonIndex("truncated.idx"));
  // The path and the time of the second entry stood before the cut and were read whole, so they
  // are kept.
  EXPECT_EQ(cut.Get(1)->path, gone);
  EXPECT_EQ(cut.Get(1)->written, 0x01D0000000000001ull);
}

TEST(LayoutIndex, FoldersWithinTheFoldersAndTheDetailsOfARealLayout) {
  IndexFixture f;
  f.Add(f.designed + L"club\\new-layout.wdf");
  f.files.AddFolder(f.designed + L"club");
  f.files.AddFolder(f.designed + L".backup");
  f.Add(f.designed + L".backup\\old.wdf");
  f.files.AddFolder(f.designed + L"club\\deeper");
  f.Add(f.designed + L"club\\deeper\\woodland.wdf", vk::testing::ShippedFile("Layouts4/woodland-game.wdf"));
  auto index = f.Built();
  // Folders are searched to any depth shown here, club and club\deeper, and the name is made from
  // the file name without its folders.
  ASSERT_EQ(index->Count(), 2);
  EXPECT_EQ(Entry(index->FindByName(L"NEW LAYOUT")), "2 New layout " + (f.designed + L"club\\new-layout.wdf").ToUtf8());
  EXPECT_EQ(index->FindByName(L"Old"), nullptr) << "a folder beginning with a dot is passed over";
  // The details: the game bit from the "#Game" lines, the file's write time.
  LayoutIndexEntry* woodland = index->FindByName(L"woodland");
  ASSERT_NE(woodland, nullptr);
  // Set after Built, so the time expected below can only have been taken by LoadDetails.
  f.files.SetWriteTime(woodland->path, 0x01DC0102030405ull);
  EXPECT_EQ(index->LoadDetails(*woodland), 0);
  EXPECT_TRUE(woodland->IsGameLayout());
  EXPECT_EQ(woodland->IsPractical(), 0);
  EXPECT_EQ(woodland->written, 0x01DC0102030405ull);
  LayoutIndexEntry* layout = index->FindByName(L"new layout");
  ASSERT_NE(layout, nullptr);
  // Replaces the bare version text after the index was built. LoadDetails reads the file as it is
  // now, and no option line is needed for the game bit.
  f.files.AddFile(layout->path, "#Version 4\r\n#Game 1, 1, \"a\", 0.5, 0.06/0.08/x, y, 8, 0.35, 0.175, 0.14\r\n");
  EXPECT_EQ(index->LoadDetails(*layout), 0);
  EXPECT_TRUE(layout->IsGameLayout()) << "a #Game line of eleven fields marks a game layout";
}

}  // namespace
