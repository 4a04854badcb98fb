// "velkora.ccc" and its records, the comma splitter, the shipped equipment and the
// cartridge catalogue.
#include <gtest/gtest.h>

#include "foundation/app_data.h"
#include "memory_platform.h"

namespace {

using vk::testing::FakePlatform;
using vk::testing::MemoryFileSystem;
using vk::testing::TextModeBytes;

using vk::testing::U8;

using vk::testing::ShippedFile;

// Checks the path of the equipment file from text to records and back, then the cartridge
// catalogue read along with it. SplitFields cuts a line into fields, the record constructors take
// those fields, and Format writes a line that has to read back the same. The larger tests put
// whole files into an in-memory file system, call ReadEquipmentFile, look at the lists and the
// reported problems, and often save and read again through a restarted app. Each test builds its
// own platform, so no files or scripted faults pass from one to the next.
std::vector<std::string> Fields(const wchar_t* line) {
  std::vector<std::string> out;
  for (const CString& f : SplitFields(line).items) out.push_back(U8(f));
  return out;
}

TEST(Equipment, SplitFields) {
  struct Case {
    const wchar_t* line;
    std::vector<std::string> fields;
  };
  // Blanks before a field are dropped, but those before a comma stay. An empty field counts at the
  // front or in the middle but not at the end: ",a" gives two fields, and so does "a,b,". Inside
  // quotes a comma is plain text and a doubled quote stands for one; without a closing quote the
  // field runs on over the commas. Splitting stops at the first line break.
  const Case cases[] = {
      {L" 2.4, , 5", {"2.4", "", "5"}},
      {L"a,b,c", {"a", "b", "c"}},
      {L"a,b,", {"a", "b"}},
      {L"a,b, ", {"a", "b"}},
      {L",a", {"", "a"}},
      {L"", {}},
      {L"   ", {}},
      {L"x, y\r\nz, w", {"x", "y"}},
      {L"name with blank , 1", {"name with blank ", "1"}},
      {L"\"Trap, heavy\", 2.41", {"Trap, heavy", "2.41"}},
      {L"\"say \"\"hi\"\"\", 1", {"say \"hi\"", "1"}},
      {L"\"\", 1", {"", "1"}},
      {L"\"unclosed, 1", {"unclosed, 1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Fields(c.line), c.fields) << U8(c.line);
}

TEST(Equipment, PelletMaterialAndLines) {
  struct Case {
    const wchar_t* line;
    unsigned char material;
    const char* written;
  };
  // The third field decides the material: "L", "Lead" and "1" give 1, while "S", "2" and a
  // lower-case "l" give 2. Format writes L for 1 and S for both 2 and 0. The name stays text, so
  // 7.5 is not rewritten as 7.50 the way the diameter would be.
  const Case cases[] = {
      {L"7.5, 2.41, L, 1.00", 1, "7.5, 2.41, L, 1.00"},
      {L"7.5, 2.41, Lead, 1", 1, "7.5, 2.41, L, 1.00"},
      {L"7.5, 2.41, 1, 0.9", 1, "7.5, 2.41, L, 0.90"},
      {L"Steel 4, 3.3, S, 0.75", 2, "Steel 4, 3.30, S, 0.75"},
      {L"Steel 4, 3.3, l, 0.75", 2, "Steel 4, 3.30, S, 0.75"},
      {L"Steel 4, 3.3, 2, 0.75", 2, "Steel 4, 3.30, S, 0.75"},
      {L"x, 1, L", 0, ", 0.00, S, 0.00"},  // too few fields: empty
  };
  for (const Case& c : cases) {
    PelletRecord p(SplitFields(c.line));
    EXPECT_EQ(p.material, c.material) << U8(c.line);
    EXPECT_EQ(U8(p.Format()), c.written) << U8(c.line);
  }
}

TEST(Equipment, ShotLoadKeepsThirtyCounts) {
  CString line = L"32 g, 32";
  // The line carries 32 counts after the name and the weight. The last two, 31 and 32, have to be
  // dropped, so index 29 holds 30 and the formatted line ends there.
  for (int i = 1; i <= 32; ++i) line.AppendFormat(L", %d", i);
  ShotLoadRecord r(SplitFields(line));
  ASSERT_EQ(r.counts.size(), 30u);
  EXPECT_EQ(r.counts[29], 30);
  CString expected = L"32 g, 32";
  for (int i = 1; i <= 30; ++i) expected.AppendFormat(L", %d", i);
  EXPECT_EQ(r.Format(), expected);
  // Two fields are too few for a shot load, and then not even the name is taken.
  ShotLoadRecord shortLine(SplitFields(L"x, 5"));
  EXPECT_TRUE(shortLine.name.IsEmpty());
  EXPECT_TRUE(shortLine.counts.empty());
}

TEST(Equipment, ChokeAndClayRecords) {
  ChokeRecord c(SplitFields(L"Modified, 20, 0.6, 35, 1.08, 5"));
  EXPECT_EQ(U8(c.Format()), "Modified, 20.0000, 0.6000, 35.0000, 1.0800, 5");
  // The key is the one field a choke line may lack. -1 marks it as not given, and ParseEquipment
  // later hands out a real key.
  ChokeRecord noKey(SplitFields(L"Modified, 20, 0.6, 35, 1.08"));
  EXPECT_EQ(noKey.key, -1);
  EXPECT_DOUBLE_EQ(noKey.pattern2, 1.08);
  // Fewer than five fields: the record stays empty, its name too.
  ChokeRecord tooShort(SplitFields(L"Damaged, 20, 0.6, 35"));
  EXPECT_TRUE(tooShort.name.IsEmpty());
  EXPECT_EQ(tooShort.distance1, 0);
  EXPECT_EQ(tooShort.pattern1, 0);
  EXPECT_EQ(tooShort.key, -1);

  // A clay needs no more than its name. The 18 values it lacks stay zero and are still written, so
  // the saved line has its full length.
  ClayRecord onlyName(SplitFields(L"Odd"));
  EXPECT_EQ(U8(onlyName.Format()),
            "Odd, 0.0000, 0.000000, 0.000000, 0.0000, 0.0000, 0.0000, 0.0000, 0.0000, 0, 0, 0, 0.0000, 0.0000, "
            "0, 0, 0, 0.0000, 0.0000");
  EXPECT_EQ(onlyName.GetKind(), 1);
  // The kind is settled while the record is built from its fields, and the case of the name does
  // not matter.
  EXPECT_EQ(ClayRecord(SplitFields(L"Rabbit, 0.11")).GetKind(), 2);
  EXPECT_EQ(ClayRecord(SplitFields(L"RABBIT")).GetKind(), 2);
  ClayRecord typed;
  typed.name = L"Rabbit";  // named in the editor: a plain clay until the file is read again
  EXPECT_EQ(typed.GetKind(), 1);
  EXPECT_TRUE(typed.IsNamed(L"rabbit"));

  ClayRecord fresh;  // the editor's defaults
  EngineClayBlock block;
  fresh.ToEngineClay(block);
  // The block holds the 18 values in the order in which a clay line gives them after the name.
  const float expected[18] = {0.11f, 0.009f, 0.003f, 0.8f, 1.0f, 1.2f, 2.0f, 0.4f, -6,
                              100,   10,     1.55f,  1.2f, 14,   -6,   -17,  1.0f, 0};
  for (int i = 0; i < 18; ++i) EXPECT_FLOAT_EQ(block.values[i], expected[i]) << i;
}

TEST(Equipment, NamesWithCommasAndQuotesRoundTrip) {
  ChokeRecord c;
  // Format has to quote this name. Bare, its comma would make two fields and push the later values
  // one place on, so the key would not come back as 3.
  c.name = L"Mine, \"tight\"";
  c.key = 3;
  ChokeRecord back(SplitFields(c.Format()));
  EXPECT_EQ(back.name, c.name);
  EXPECT_EQ(back.key, 3);
  PelletRecord p;
  // Two things call for quotes here: the comma, and the leading blank, which the splitter drops
  // from an unquoted field.
  p.name = L" 7,5";
  p.diameter = 2.4;
  p.material = 1;
  PelletRecord pb(SplitFields(p.Format()));
  EXPECT_EQ(pb.name, p.name);
  EXPECT_DOUBLE_EQ(pb.diameter, 2.4);
}

// Started with the shipped equipment and catalogue in the install folder.
struct EquipmentApp : vk::testing::StartedApp {
  EquipmentApp()
      : StartedApp(49, false, [](FakePlatform& p) {
          // Both files go into the program folder and none into the data folder, so the first
          // ReadEquipmentFile has to fetch the equipment from here.
          p.files.AddFile(p.programFolder + L"velkora.ccc", ShippedFile("velkora.ccc"));
          p.files.AddFile(p.programFolder + L"velkora.car", ShippedFile("velkora.car"));
        }) {}
};

TEST(Equipment, ShippedFileLoadsSavesAndReloadsTheSame) {
  EquipmentApp e;
  CAppData& a = *e.app;
  ASSERT_TRUE(a.ReadEquipmentFile());  // first run: copied from the install folder
  EXPECT_EQ(e.platform.files.Bytes(a.equipmentFile), ShippedFile("velkora.ccc"));
  EXPECT_TRUE(a.equipmentProblems.empty());
  EXPECT_TRUE(e.platform.damaged.empty());
  ASSERT_EQ(a.pellets.size(), 19u);
  ASSERT_EQ(a.shotLoads.size(), 14u);
  ASSERT_EQ(a.chokes.size(), 7u);
  ASSERT_EQ(a.clays.size(), 5u);
  // There is one count per pellet size, so a position in counts is also a position in pellets:
  // counts[7] below belongs to the 7.5 pellet at index 7.
  for (const auto& l : a.shotLoads) EXPECT_EQ(l->counts.size(), a.pellets.size());
  EXPECT_EQ(U8(a.pellets[7]->name), "7.5");
  EXPECT_DOUBLE_EQ(a.pellets[7]->diameter, 2.41);
  EXPECT_EQ(U8(a.shotLoads[6]->name), "28 g");
  EXPECT_EQ(a.shotLoads[6]->loadWeight, 28);
  EXPECT_EQ(U8(a.clays[4]->name), "Rabbit");
  EXPECT_EQ(a.clays[4]->GetKind(), 2);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(a.chokes[static_cast<size_t>(i)]->key, i + 1);
  // Each shot load is its weight in pellets of each size (lead, 11.1 g/cm3): a 28 g load of
  // 2.41 mm pellets holds 28 / (11.1 * pi / 6 * 0.241^3) = 344 of them.
  EXPECT_EQ(a.shotLoads[6]->counts[7], 344);

  // Saved: the same bytes; read again: the same records.
  ASSERT_TRUE(a.WriteEquipmentFile().ok());
  // This holds only while Format keeps the decimals, line ends and section order of the shipped
  // file.
  EXPECT_EQ(e.platform.files.Bytes(a.equipmentFile), ShippedFile("velkora.ccc"));
  // Restart makes a second app on the same in-memory files. The first is still used for the
  // comparison below, so it has to stay alive.
  auto b = e.Restart();
  ASSERT_TRUE(b->ReadEquipmentFile());
  EXPECT_EQ(b->FormatEquipmentFile(), a.FormatEquipmentFile());
  EXPECT_EQ(b->pellets.size(), 19u);
}

TEST(Equipment, TheUsersOwnFileIsNeverReplacedByTheShippedOne) {
  EquipmentApp e;
  // The file holds no pellets and a single choke, unlike the shipped 19 and 7, so the counts below
  // tell which of the two files was read.
  e.platform.files.AddFile(e.app->equipmentFile, TextModeBytes("[PELLETS]\n0\n0\n\n[CHOKES]\n1\nMine, 1, 2, 3, 4, 9\n"
                                                               "\n[CLAYS]\n0\n"));
  ASSERT_TRUE(e.app->ReadEquipmentFile());
  ASSERT_EQ(e.app->chokes.size(), 1u);
  EXPECT_EQ(U8(e.app->chokes[0]->name), "Mine");
  EXPECT_TRUE(e.app->pellets.empty());
}

TEST(Equipment, NoFileAnywhere) {
  FakePlatform p;
  CAppData a(p);
  a.BuildFilePaths();
  EXPECT_FALSE(a.ReadEquipmentFile());
  FakePlatform noData;
  // Without a common data folder the equipment file has no path. The file stored under its bare
  // name must not be picked up in its place, and saving has to answer NoPath instead of writing
  // there.
  noData.commonData.Empty();
  noData.files.AddFile(L"velkora.ccc", TextModeBytes("[CHOKES]\n1\nHere, 1, 2, 3, 4, 1\n"));
  CAppData b(noData);
  b.BuildFilePaths();
  EXPECT_FALSE(b.ReadEquipmentFile());
  EXPECT_TRUE(b.chokes.empty());
  EXPECT_EQ(b.WriteEquipmentFile().step, SaveResult::NoPath);
}

TEST(Equipment, ChokesWithoutKeysGetTheNextKeysAfterReading) {
  EquipmentApp e;
  e.app->ParseEquipment(
      TextModeBytes("[CHOKES]\n4\nA, 1, 1, 2, 2, 3\nB, 1, 1, 2, 2\nC, 1, 1, 2, 2, 7\nD, 1, 1, 2, 2\n"));
  ASSERT_EQ(e.app->chokes.size(), 4u);
  // Keys are given once all lines are read, counting on from the largest: 3 and 7 are taken, so B
  // gets 8 and D gets 9. Numbering line by line could hand out a key that a later choke already
  // has.
  const int keys[] = {3, 8, 7, 9};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(e.app->chokes[i]->key, keys[i]) << i;
  EXPECT_TRUE(e.app->equipmentProblems.empty());  // a choke without a key is no damage

  // Nothing above the largest possible key: the smallest keys still free.
  EquipmentApp top;
  top.app->ParseEquipment(
      TextModeBytes("[CHOKES]\n4\nA, 1, 1, 2, 2, 2147483647\nB, 1, 1, 2, 2\nC, 1, 1, 2, 2, 0\nD, 1, 1, 2, 2\n"));
  ASSERT_EQ(top.app->chokes.size(), 4u);
  // No int is larger than 2147483647, so counting on would overflow. The search goes up from 0
  // instead: C already has 0, so B gets 1 and D gets 2.
  const int wrapped[] = {2147483647, 1, 0, 2};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(top.app->chokes[i]->key, wrapped[i]) << i;
}

// Each kind of damage, with the line it is reported on, and everything else still read.
TEST(Equipment, DamagedLinesAreReportedAndTheRestIsRead) {
  struct Case {
    const char* what;
    std::string text;
    // Line number, counted from 1, and kind, in the order reported. The whole list is compared, so
    // an extra or a missing report fails the case.
    std::vector<std::pair<int, FileLineProblem::Kind>> problems;
    size_t pellets, shotLoads, chokes, clays;
  };
  // A sound list to put after a damaged one: its single clay in the result shows that the reader
  // found the next header again.
  const char* clays =
      "\n[CLAYS]\n1\nStandard, 0.105, 0.0095, 0.00275, 0.8, 1, 1.2, 2, 0.4, -6, 100, 10, 1.55, 1.2, 14, -6, -17, 1, "
      "0\n";
  const std::string good = std::string(
                               "[PELLETS]\n2\n9, 2.03, L, 1\n8, 2.29, L, 1\n1\n24 g, 24, 494, 344\n"
                               "\n[CHOKES]\n2\nCyl, 20, 0.8, 35, 1.45, 1\nFull, 20, 0.5, 35, 0.92, 2\n") +
                           clays;
  using K = FileLineProblem;
  const Case cases[] = {
      {"sound", good, {}, 2, 1, 2, 1},
      {"choke line with too few values",
       "[CHOKES]\n2\nCyl, 20, 0.8\nFull, 20, 0.5, 35, 0.92, 2\n\n[CLAYS]\n0\n",
       {{3, K::TooFewValues}},
       0,
       0,
       2,
       0},
      {"value that is not a number",
       "[CHOKES]\n2\nCyl, twenty, 0.8, 35, 1.45, 1\nFull, 20, 0.5, 35, 0.92, 2\n",
       {{3, K::NotANumber}},
       0,
       0,
       2,
       0},
      {"count larger than the list: the next list is not swallowed",
       (std::string("[CHOKES]\n5\nCyl, 20, 0.8, 35, 1.45, 1\nFull, 20, 0.5, 35, 0.92, 2\n") + clays),
       {{2, K::ListTooShort}},
       0,
       0,
       2,
       1},
      {"count smaller than the list: the extra lines are read",
       (std::string("[CHOKES]\n1\nCyl, 20, 0.8, 35, 1.45, 1\nFull, 20, 0.5, 35, 0.92, 2\n") + clays),
       {{4, K::ListTooLong}},
       0,
       0,
       2,
       1},
      {"pellet count too small: the pellet lines are not taken for shot loads",
       "[PELLETS]\n1\n9, 2.03, L, 1\n8, 2.29, L, 1\n1\n24 g, 24, 494, 344\n",
       {{4, K::ListTooLong}},
       2,
       1,
       0,
       0},
      {"count that is not a number",
       "[CHOKES]\ntwo\nCyl, 20, 0.8, 35, 1.45, 1\nFull, 20, 0.5, 35, 0.92, 2\n",
       {{2, K::BadCount}},
       0,
       0,
       2,
       0},
      {"count line lost",
       (std::string("[CHOKES]\n\n[CLAYS]\n1\n") + "Mini, 0.04\n"),
       {{2, K::BadCount}, {5, K::TooFewValues}},
       0,
       0,
       0,
       1},
      {"header in lower case: its list is not read",
       (std::string("[chokes]\n1\nCyl, 20, 0.8, 35, 1.45, 1\n") + clays),
       {{1, K::OutsideLists}, {2, K::OutsideLists}, {3, K::OutsideLists}},
       0,
       0,
       0,
       1},
      {"shot load with too many counts",
       "[PELLETS]\n0\n1\nbig, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, "
       "24, 25, "
       "26, 27, 28, 29, 30, 31\n",
       {{4, K::TooManyValues}},
       0,
       1,
       0,
       0},
      {"unquoted comma in a name",
       "[CHOKES]\n1\nMine, tight, 20, 0.5, 35, 0.9, 4\n",
       {{3, K::TooManyValues}},
       0,
       0,
       1,
       0},
      {"bytes that are not UTF-8", "[CHOKES]\n1\nCyl\xFF, 20, 0.8, 35, 1.45, 1\n", {{3, K::BadEncoding}}, 0, 0, 1, 0},
      {"file ends inside a list", "[CHOKES]\n3\nCyl, 20, 0.8, 35, 1.45, 1\n", {{2, K::ListTooShort}}, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    // A new app for each case keeps the files and the platform's reports of one case out of the
    // next.
    EquipmentApp e;
    e.platform.files.AddFile(e.app->equipmentFile, TextModeBytes(c.text));
    ASSERT_TRUE(e.app->ReadEquipmentFile()) << c.what;
    std::vector<std::pair<int, FileLineProblem::Kind>> got;
    for (const FileLineProblem& p : e.app->equipmentProblems) got.emplace_back(p.line, p.kind);
    EXPECT_EQ(got, c.problems) << c.what;
    EXPECT_EQ(e.app->pellets.size(), c.pellets) << c.what;
    EXPECT_EQ(e.app->shotLoads.size(), c.shotLoads) << c.what;
    EXPECT_EQ(e.app->chokes.size(), c.chokes) << c.what;
    EXPECT_EQ(e.app->clays.size(), c.clays) << c.what;
    // Reported to the user once, with the file's path.
    EXPECT_EQ(e.platform.damaged.size(), c.problems.empty() ? 0u : 1u) << c.what;
    if (!e.platform.damaged.empty()) {
      EXPECT_EQ(e.platform.damaged[0].first, e.app->equipmentFile);
    }
  }
}

TEST(Equipment, DamagedRecordKeepsItsPlaceAndTheFileIsMendedOnSave) {
  EquipmentApp e;
  e.platform.files.AddFile(e.app->equipmentFile,
                           TextModeBytes("[PELLETS]\n0\n0\n\n[CHOKES]\n3\nCyl, 20, 0.8, 35, 1.45, 1\nBroken, 20\n"
                                         "Full, 20, 0.5, 35, 0.92, 2\nExtra, 20, 0.6, 35, 1.0, 9\n\n[CLAYS]\n0\n"));
  ASSERT_TRUE(e.app->ReadEquipmentFile());
  ASSERT_EQ(e.app->chokes.size(), 4u);
  EXPECT_TRUE(e.app->chokes[1]->name.IsEmpty());  // too short: an empty record
  EXPECT_EQ(e.app->chokes[1]->key, 10);           // given a key after the largest read
  EXPECT_EQ(e.app->chokes[2]->key, 2);            // the chokes after it are where they were
  ASSERT_TRUE(e.app->WriteEquipmentFile().ok());
  auto b = e.Restart();
  ASSERT_TRUE(b->ReadEquipmentFile());
  // Saving wrote the real count of 4 and a full line with key 10 for the broken choke, so the
  // second read finds nothing to report.
  EXPECT_TRUE(b->equipmentProblems.empty());
  EXPECT_EQ(b->FormatEquipmentFile(), e.app->FormatEquipmentFile());
}

TEST(Equipment, ShotLoadFromADamagedLineIsSavedReadable) {
  EquipmentApp e;
  e.platform.files.AddFile(e.app->equipmentFile,
                           TextModeBytes("[PELLETS]\n0\n2\n, 0\n24 g, 24, 2016\n\n[CHOKES]\n0\n"));
  ASSERT_TRUE(e.app->ReadEquipmentFile());
  ASSERT_EQ(e.app->shotLoads.size(), 2u);
  EXPECT_TRUE(e.app->shotLoads[0]->counts.empty());
  ASSERT_TRUE(e.app->WriteEquipmentFile().ok());
  auto b = e.Restart();
  ASSERT_TRUE(b->ReadEquipmentFile());
  // An empty load has to be written in a form the reader accepts without complaint; otherwise one
  // damaged line would be reported again after every save.
  EXPECT_TRUE(b->equipmentProblems.empty());
  EXPECT_EQ(b->FormatEquipmentFile(), e.app->FormatEquipmentFile());
}

TEST(Equipment, SaveFailureKeepsThePreviousFile) {
  EquipmentApp e;
  ASSERT_TRUE(e.app->ReadEquipmentFile());
  const std::string before = e.platform.files.Bytes(e.app->equipmentFile);
  // Changes the data, so that a save which got through in spite of the fault would leave bytes
  // that differ from before.
  e.app->chokes.clear();
  for (MemoryFileSystem::Op failing :
       {MemoryFileSystem::Op::Write, MemoryFileSystem::Op::Copy, MemoryFileSystem::Op::Replace}) {
    // Only the chosen step answers non-zero and fails; the other steps run as usual. The function
    // outlives this statement, so it holds its own copy of failing.
    e.platform.files.fault = [failing](MemoryFileSystem::Op op, const CString&) { return op == failing ? 32 : 0; };
    EXPECT_FALSE(e.app->WriteEquipmentFile().ok());
    EXPECT_EQ(e.platform.files.Bytes(e.app->equipmentFile), before);
    EXPECT_FALSE(e.platform.files.HasFile(e.app->equipmentFile + L".tmp"));
  }
  EXPECT_EQ(e.platform.saveFailures.size(), 3u);
  e.platform.files.fault = nullptr;
  ASSERT_TRUE(e.app->WriteEquipmentFile().ok());
  // The backup is the file as it stood just before the save that succeeded, with the chokes still
  // in it.
  EXPECT_EQ(e.platform.files.Bytes(e.app->equipmentFile + L".bak"), before);
}

// ---- cartridge catalogue ------------------------------------------------------------------

void AddGunTexts(FakePlatform& p) {
  const wchar_t* weights[] = {
      L"16 g", L"18 g", L"21 g", L"24 g", L"26 g", L"27 g", L"28 g", L"30 g", L"32 g (1 1/8 oz)",
      L"34 g", L"36 g", L"40 g", L"42 g", L"46 g"};
  // The position counted from 220 becomes shotWeight: "24 g" has id 223 and gives 3. That position
  // is later used as an index into shotLoads, so the order matters.
  for (unsigned i = 0; i < 14; ++i) p.texts[{L"Gun", 220 + i}] = weights[i];
  const wchar_t* sizes[] = {L"12", L"11", L"10", L"9.5", L"9",   L"8.5", L"8", L"7.5 (2.4 mm)", L"7", L"6", L"5", L"4",
                            L"3",  L"2",  L"1",  L"BB",  L"BBB", L"T",   L"F"};
  // Sizes work the same way from 240: "7.5 (2.4 mm)" has id 247 and gives 7, the index of the 7.5
  // pellet.
  for (unsigned i = 0; i < 19; ++i) p.texts[{L"Gun", 240 + i}] = sizes[i];
  p.texts[{L"Gun", 239}] = L" 32";  // outside the range: never matched
}

TEST(Cartridges, ReadingTheCatalogue) {
  FakePlatform p;
  AddGunTexts(p);
  // A hyphen line closes a record, and the end of the file closes the last one. An unknown name
  // such as Colour and a line without an equals sign are passed over without spoiling the record
  // around them.
  p.files.AddFile(p.programFolder + L"velkora.car",
                  TextModeBytes("Name=Acme Trap 24\nShotWeight=24\nShotSize=7.5\nVelocity=400\nIndex=12\n-\n"
                                "Name=\nShotWeight=28\n-\n"  // no model: dropped
                                "Name=Borealis Club\nIndex=5\n-\n"
                                "Name=Corvid Light\nShotWeight=32\nShotSize=13\nColour=red\nno equals\n-\n"
                                "Name=Nomake\n"));  // last, no hyphen
  CAppData a(p);
  a.BuildFilePaths();
  CCartridgeList list;
  EXPECT_EQ(list.Load(p, a.dataFolder, a.installFolder), 4);
  const auto& r = list.records;
  // The name is cut at its first blank, with the make before it and the model after. Nomake has no
  // blank and goes into the model, so that record is kept while the one with the empty name is
  // dropped.
  EXPECT_EQ(U8(r[0]->make), "Acme");
  EXPECT_EQ(U8(r[0]->model), "Trap 24");
  EXPECT_EQ(r[0]->Index, 12);
  EXPECT_EQ(r[0]->shotWeight, 3);
  EXPECT_EQ(r[0]->shotSize, 7);
  EXPECT_DOUBLE_EQ(r[0]->velocity, 400);
  EXPECT_EQ(r[1]->Index, 5);
  EXPECT_EQ(r[1]->shotWeight, 8);  // the default when no line gives it
  EXPECT_EQ(r[2]->shotWeight, 8);  // "32" matches "32 g (1 1/8 oz)" up to its first blank
  EXPECT_EQ(r[2]->shotSize, 8);    // no text "13": the default
  EXPECT_DOUBLE_EQ(r[2]->velocity, 420);
  EXPECT_EQ(r[2]->Index, 13);  // no index: the next above every index read
  EXPECT_EQ(U8(r[3]->model), "Nomake");
  EXPECT_EQ(r[3]->Index, 14);
  // The key is a record's Index and not its place in the list; a key that no record has gives
  // null.
  EXPECT_EQ(list.FindEntryByKey(5), r[1].get());
  EXPECT_EQ(list.FindEntryByKey(6), nullptr);

  // Two without an index after one whose index is 5 get 6 and 7.
  p.files.AddFile(a.DataFilePath(L"velkora.car"), TextModeBytes("Name=A a\nIndex=5\n-\nName=B b\n-\nName=C c\n-\n"));
  // The same list is used again, so Init comes before the second Load. records[1] and records[2]
  // are then B and C of the new file.
  list.Init();
  EXPECT_EQ(list.Load(p, a.dataFolder, a.installFolder), 3);  // the data folder's file first
  EXPECT_EQ(list.records[1]->Index, 6);
  EXPECT_EQ(list.records[2]->Index, 7);
}

TEST(Cartridges, FindMessageIndex) {
  CCartridgeList::MessageText texts = [](unsigned n) -> CString {
    switch (n) {
      case 10:
        return L" 7";
      case 11:
        return L"7 mm";
      case 12:
        return L"Seven";
      default:
        return L"";
    }
  };
  // The answer is an offset from the first id, here 10. A text also matches by the part before its
  // first blank, so "7" passes over " 7" and finds "7 mm" at id 11, which gives 1.
  EXPECT_EQ(CCartridgeList::FindMessageIndex(texts, 10, 3, L"7", 99), 1);  // a leading blank does not cut
  EXPECT_EQ(CCartridgeList::FindMessageIndex(texts, 10, 3, L" 7", 99), 0);
  EXPECT_EQ(CCartridgeList::FindMessageIndex(texts, 10, 3, L"SEVEN", 99), 2);
  // A count of 2 covers ids 10 and 11 only, so "Seven" at 12 is out of reach and the fallback 99
  // comes back.
  EXPECT_EQ(CCartridgeList::FindMessageIndex(texts, 10, 2, L"seven", 99), 99);
}

TEST(Cartridges, EquipmentReadingReloadsTheCatalogue) {
  EquipmentApp e;
  // The texts have to be in place before the read, because loading the catalogue turns weights and
  // sizes into positions by matching them.
  AddGunTexts(e.platform);
  ASSERT_TRUE(e.app->ReadEquipmentFile());
  ASSERT_NE(e.app->cartridges, nullptr);
  EXPECT_EQ(e.app->cartridges->records.size(), 9u);
  const CartridgeRecord* acme = e.app->cartridges->FindEntryByKey(2);
  ASSERT_NE(acme, nullptr);
  EXPECT_EQ(U8(acme->model), "Trap 28");
  // shotWeight and shotSize index the equipment lists directly, so the catalogue is right only
  // while the Gun texts and these lists keep the same order.
  EXPECT_EQ(U8(e.app->shotLoads[static_cast<size_t>(acme->shotWeight)]->name), "28 g");
  EXPECT_EQ(U8(e.app->pellets[static_cast<size_t>(acme->shotSize)]->name), "7.5");
  ASSERT_TRUE(e.app->ReadEquipmentFile());  // read again: the catalogue is not doubled
  EXPECT_EQ(e.app->cartridges->records.size(), 9u);
}

}  // namespace
