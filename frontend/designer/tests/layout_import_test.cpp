// The layout import over an in-memory data folder, reading packages that a Python script writes
// as another program would (make_layout_files.py).
#include "designer/layout_import.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "layout_files.h"
#include "memory_platform.h"

namespace {

// Reads a package from the real disk, where the build has put it, while what the import writes
// goes to the in-memory file system. Binary mode keeps line ends and control bytes as they are.
class DiskPackage : public PackageStream {
 public:
  explicit DiskPackage(const std::string& path) : m_file(path, std::ios::binary) {}
  bool IsOpen() const { return m_file.is_open(); }
  std::size_t Read(void* out, std::size_t size) override {
    m_file.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
    // A read that reaches the end of the file still reports the bytes that came, and later reads
    // give 0. The cut-short package depends on this.
    return static_cast<std::size_t>(m_file.gcount());
  }

 private:
  std::ifstream m_file;
};

class TestImportPort : public LayoutImportPort {
 public:
  std::map<std::uint32_t, std::string> store;  // competition key -> record and layout
  std::vector<std::string> records;
  CString chosen;  // empty: the dialog is cancelled
  CString dialogTitle, dialogFilter;

  // The error is set only when opening fails. The 2 comes back in the text of the box, as "cannot
  // be opened (2)".
  std::unique_ptr<PackageStream> OpenPackage(const CString& path, int* error) override {
    auto package = std::make_unique<DiskPackage>(path.ToUtf8());
    if (package->IsOpen()) return package;
    *error = 2;
    return nullptr;
  }
  CString FromAnsi(std::string_view bytes) override {
    CString text;
    // Each byte becomes the character of the same value. Without the step through unsigned char, a
    // byte such as 0xE9 could be sign-extended to 0xFFE9 where char is signed.
    for (const char c : bytes) text += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return text;
  }
  bool ChooseFile(void*, const CString& title, const CString& filter, CString* path) override {
    dialogTitle = title;
    dialogFilter = filter;
    *path = chosen;
    return !chosen.IsEmpty();
  }
  // The key is the first four bytes of the record, in the machine's byte order. A known key makes
  // emplace return false and keeps the first path, but the record is still added to records, so
  // that list counts calls, not new competitions.
  bool AddCompetition(const std::uint8_t (&record)[20], const CString& layoutPath) override {
    records.emplace_back(reinterpret_cast<const char*>(record), 20);
    std::uint32_t key = 0;
    std::memcpy(&key, record, 4);
    return store.emplace(key, layoutPath.ToUtf8()).second;
  }
};

struct ImportFixture {
  vk::testing::StartedApp started;
  CAppData& app = *started.app;
  vk::testing::MemoryFileSystem& files = started.platform.files;
  TestImportPort port;
  CString imported = app.dataFolder + L"Imported\\";

  ImportFixture() {
    // The box texts checked by the tests come from here: !1 is filled with the package path, !2
    // with the error and !3 with the list of names.
    auto& texts = started.platform.texts;
    texts[{L"", 402}] = L"Import";
    texts[{L"", 403}] = L"Layouts (*.wdf;*.wrc)|*.wdf;*.wrc|";
    texts[{L"", 630}] = L"!1 cannot be opened (!2).";
    texts[{L"", 631}] = L"!1 is not a layout package.";
    texts[{L"", 632}] = L"Not written from !1:\r\n!3";
    texts[{L"", 634}] = L"The competition of !1 is known.";
  }
  // Each call uses a new CLayoutImport, so a competition can be known the second time only through
  // what the port has stored. In these tests the result is 1 for a package with a competition and
  // 0 otherwise, also when the package is refused.
  int Package(const char* name, CString* path = nullptr) {
    CLayoutImport import(app, port);
    const int result = import.ImportPackage(nullptr, CString::FromUtf8(designer_files::Path(name)));
    if (path != nullptr) *path = import.GetPath();
    return result;
  }
  // Gives each box as "caption|style|text" and empties the list, so a check sees only the boxes
  // since the last call.
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& box : started.platform.boxes)
      out.push_back(box.caption.ToUtf8() + "|" + std::to_string(box.style) + "|" + box.text.ToUtf8());
    started.platform.boxes.clear();
    return out;
  }
  std::string Written(const wchar_t* name) { return files.Bytes(imported + name); }
};

const std::string kLayout = "#Version 4\r\nStand 0,0,0\r\nTrap 5,5,0\r\n#Target \"One\",1,1,0,0,0,90.00\r\n";

TEST(LayoutImport, ACompetitionBeforeItsLayoutGivesACompLayoutAndIsKnownTheSecondTime) {
  ImportFixture f;
  CString path;
  EXPECT_EQ(f.Package("competition.wrc", &path), 1);
  EXPECT_EQ(path, f.imported + L"club-round.wdf.comp");
  EXPECT_EQ(f.Written(L"club-round.wdf.comp"), kLayout);
  EXPECT_FALSE(f.files.HasFile(f.imported + L"club-round.wdf"));
  EXPECT_EQ(f.Written(L"Views\\sky.bmp").size(), 42u);
  ASSERT_EQ(f.port.records.size(), 1u);
  // The bytes 67 12 00 00 are 0x1267, which is 4711, the key looked up below. Eight bytes, ten
  // characters of date and two zeros make 20; the length is passed because the text contains
  // zeros. The literal is split before "31" because "\0" followed by 31 would be read as the
  // single octal escape "\031".
  EXPECT_EQ(f.port.records[0], std::string("\x67\x12\0\0\3\0\0\0"
                                           "31/12/2026\0\0",
                                           20));
  EXPECT_EQ(f.port.store[4711], path.ToUtf8());
  EXPECT_TRUE(f.Boxes().empty());

  // The same package again still gives 1; the only difference is the box, as AddCompetition now
  // returns false.
  EXPECT_EQ(f.Package("competition.wrc"), 1);
  const std::string package = designer_files::Path("competition.wrc");
  EXPECT_EQ(f.Boxes(), std::vector<std::string>{"Import|64|The competition of " + package + " is known."});
}

TEST(LayoutImport, WrongFilesAreRefusedWithTheirBoxes) {
  ImportFixture f;
  CString path;
  EXPECT_EQ(f.Package("second-word.wrc", &path), 0);
  EXPECT_TRUE(path.IsEmpty());
  EXPECT_EQ(f.Package("early-time.idx", &path), 0);  // not a package at all
  EXPECT_EQ(f.Package("no-such-file.wrc", &path), 0);
  const std::string folder = designer_files::Folder();
  // The boxes come in the order of the calls. A file that opens but is no package and a file that
  // cannot be opened get different texts.
  EXPECT_EQ(f.Boxes(), (std::vector<std::string>{"Import|48|" + folder + "/second-word.wrc is not a layout package.",
                                                 "Import|48|" + folder + "/early-time.idx is not a layout package.",
                                                 "Import|48|" + folder + "/no-such-file.wrc cannot be opened (2)."}));
  EXPECT_FALSE(f.files.HasFile(f.imported + L"x.wdf"));
}

TEST(LayoutImport, RecordsOfAPackage) {
  ImportFixture f;
  CString path;
  // The second layout record has no name of its own.
  EXPECT_EQ(f.Package("two-layouts.wrc", &path), 0);
  // The path is that of the first layout; the record without a name neither replaces it nor raises
  // a box.
  EXPECT_EQ(path, f.imported + L"first.wdf");
  EXPECT_EQ(f.Written(L"first.wdf"), kLayout);
  // Picture names with folders of either separator: their last component in "Views\".
  EXPECT_EQ(f.Package("pictures.wrc", &path), 0);
  EXPECT_EQ(f.Written(L"Views\\back.bmp"), "BM1");
  EXPECT_EQ(f.Written(L"Views\\front.bmp"), "BM2");
  EXPECT_EQ(path, f.imported + L"views.wdf");
  // Competition records shorter and longer than 20 bytes.
  EXPECT_EQ(f.Package("short-competition.wrc"), 1);
  EXPECT_EQ(f.Package("long-competition.wrc", &path), 1);
  EXPECT_EQ(path, f.imported + L"l.wdf.comp");
  EXPECT_EQ(f.Written(L"l.wdf.comp"), kLayout) << "the 10 bytes after the record were skipped";
  ASSERT_EQ(f.port.records.size(), 2u);
  // The short record has 8 bytes, and the other 12 are filled with zeros up to the fixed 20.
  EXPECT_EQ(f.port.records[0], std::string("\1\2\3\4\5\6\7\x08", 8) + std::string(12, '\0'));
  std::string first20;
  // The values 11 to 30 are the first 20 bytes of the long record. If the rest were not skipped,
  // the layout after it would be read from the wrong place.
  for (char c = 11; c <= 30; ++c) first20.push_back(c);
  EXPECT_EQ(f.port.records[1], first20);
  // An unknown record is skipped whole: its payload is not read as a header.
  EXPECT_EQ(f.Package("unknown-type.wrc", &path), 0);
  EXPECT_EQ(path, f.imported + L"u.wdf");
  EXPECT_FALSE(f.files.HasFile(f.imported + L"inner.wdf"));
  // A layout cut short by the end of the package: what came is written.
  EXPECT_EQ(f.Package("cut-short.wrc", &path), 0);
  EXPECT_EQ(f.Written(L"cut.wdf"), kLayout);
  EXPECT_TRUE(f.Boxes().empty());
}

TEST(LayoutImport, NamesThatLeaveTheFolderAreRefusedAndListed) {
  ImportFixture f;
  CString path;
  EXPECT_EQ(f.Package("evil.wrc", &path), 0);
  EXPECT_EQ(path, f.imported + L"good.wdf");
  // Goes through the paths of the whole file system instead of testing a few likely places, so a
  // file written anywhere outside the import folder is found.
  for (const CString& file : f.files.FilePaths())
    EXPECT_EQ(file.Left(f.imported.GetLength()).CompareNoCase(f.imported), 0) << file.ToUtf8();
  // A refused name is not cut down to its last component: "..\..\evil.wdf" must not turn up as
  // "evil.wdf" in the import folder.
  EXPECT_FALSE(f.files.HasFile(f.imported + L"evil.wdf"));
  EXPECT_FALSE(f.files.HasFile(f.imported + L"x.wdf"));
  const std::string package = designer_files::Path("evil.wrc");
  // Names are listed as they stand in the package, but the very long one only by its length, which
  // keeps the box readable.
  EXPECT_EQ(f.Boxes(), std::vector<std::string>{"Import|48|Not written from " + package +
                                                ":\r\n..\\..\\evil.wdf\r\nC:\\x.wdf\r\n(a name of 100000 bytes)\r\n"
                                                "..\\up.bmp"});

  struct Case {
    const wchar_t* name;
    const wchar_t* kept;
  };
  // These two lie on either side of the length limit: 259 characters are kept, 260 give an empty
  // name.
  const std::wstring long259(259, L'a');
  const std::wstring long260(260, L'a');
  // An empty result means the name is refused. Separators of both kinds are cut, so "x\y/z.wdf"
  // gives "z.wdf", but ".." refuses the name even when a usable component follows, as in
  // "..\a.wdf". So does a drive, as in "D:a.wdf", or nothing after the last separator.
  for (const Case& c : {Case{L"a.wdf", L"a.wdf"}, Case{L"x\\y/z.wdf", L"z.wdf"}, Case{L"", L""}, Case{L".", L""},
                        Case{L"a\\..", L""}, Case{L"..\\a.wdf", L""}, Case{L"a\\", L""}, Case{L"D:a.wdf", L""},
                        Case{long259.c_str(), long259.c_str()}, Case{long260.c_str(), L""}})
    EXPECT_EQ(ImportedFileName(c.name), CString(c.kept)) << CString(c.name).ToUtf8();
}

TEST(LayoutImport, ALayoutThatCannotBeWrittenIsListedAndThePicturesStillCome) {
  ImportFixture f;
  // Fails only writes to paths ending in ".wdf", with error 5; 0 lets the operation go on, so the
  // pictures of the same package are written.
  f.files.fault = [](vk::testing::MemoryFileSystem::Op op, const CString& path) {
    return op == vk::testing::MemoryFileSystem::Op::Write && path.Right(4) == L".wdf" ? 5 : 0;
  };
  CString path;
  EXPECT_EQ(f.Package("pictures.wrc", &path), 0);
  EXPECT_TRUE(path.IsEmpty());
  EXPECT_EQ(f.Written(L"Views\\back.bmp"), "BM1");
  // A failed write is listed with its full target path, unlike a refused name, which is listed as
  // the package has it.
  EXPECT_EQ(f.Boxes(), std::vector<std::string>{"Import|48|Not written from " + designer_files::Path("pictures.wrc") +
                                                ":\r\n" + f.imported.ToUtf8() + "views.wdf"});
}

TEST(LayoutImport, TheDialogChoosesACopyOrAPackage) {
  ImportFixture f;
  // Cancelled.
  {
    CLayoutImport import(f.app, f.port);
    // The port's chosen path is still empty, so ChooseFile returns false, which stands for a
    // cancelled dialog.
    EXPECT_EQ(import.Import(nullptr), CLayoutImport::kCancelled);
    EXPECT_EQ(f.port.dialogTitle, CString(L"Import"));
    EXPECT_EQ(f.port.dialogFilter, CString(L"Layouts (*.wdf;*.wrc)|*.wdf;*.wrc|"));
  }
  // A layout file in capitals is copied, over an earlier copy.
  f.files.AddFolder(L"C:\\Downloads");
  f.files.AddFile(L"C:\\Downloads\\X.WDF", kLayout);
  f.port.chosen = L"C:\\Downloads\\X.WDF";
  // The second pass finds the copy made by the first, so it succeeds only if an existing file is
  // overwritten.
  for (int i = 0; i < 2; ++i) {
    CLayoutImport import(f.app, f.port);
    EXPECT_EQ(import.Import(nullptr), 0);
    EXPECT_EQ(import.GetPath(), f.imported + L"X.WDF");
  }
  EXPECT_EQ(f.Written(L"X.WDF"), kLayout);
  // A copy that fails gives the system's error and no path.
  {
    f.port.chosen = L"C:\\Downloads\\gone.wdf";
    CLayoutImport import(f.app, f.port);
    // The name ends in ".wdf", so the file is copied, not opened as a package, and the error is
    // that of the copy.
    EXPECT_EQ(import.Import(nullptr), vk::testing::MemoryFileSystem::kFileNotFound);
    EXPECT_TRUE(import.GetPath().IsEmpty());
  }
  // Any other file is read as a package.
  {
    f.port.chosen = CString::FromUtf8(designer_files::Path("plain.wrc"));
    CLayoutImport import(f.app, f.port);
    EXPECT_EQ(import.Import(nullptr), 0);
    EXPECT_EQ(import.GetPath(), f.imported + L"plain-layout.wdf");
  }
  // This covers the failed copy too: its error is given only as the result, without a box.
  EXPECT_TRUE(f.Boxes().empty());
}

}  // namespace
