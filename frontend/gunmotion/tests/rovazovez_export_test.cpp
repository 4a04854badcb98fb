/*
 * Checks the export file's bytes, both as built in memory and as written through an in-memory file
 * system. The file is one JSON array behind a UTF-8 byte order mark: the align values first, then
 * the log's lines as they are, then the shots. Sample data from SampleLog and TwoShots goes
 * through Export and is compared with a reference file on disk. Other cases cover what writes
 * nothing, how numbers are printed, the limit of ten shots, and text beyond ASCII.
 */
#include "gunmotion/rovazovez_export.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "memory_platform.h"

namespace {

using vk::testing::MemoryFileSystem;

const CString kFolder = L"C:\\ProgramData\\Velkora\\";
const CString kPath = kFolder + kRovAzovezExportName;

// The log of the expected file: two samples with the launch marker between them.
CTextList SampleLog() {
  CTextList log;
  log.Add(
      L"[\"gm\",{\"time\":12.34,\"acc\":{\"x\":0.01,\"y\":-0.02,\"z\":-1},\"gyro\":{\"x\":0.5,\"y\":0,"
      L"\"z\":-0.25},\"m\":0}]");
  log.Add(L"{\"launch\":true}");
  log.Add(
      L"[\"gm\",{\"time\":12.36,\"acc\":{\"x\":0.015,\"y\":-0.02,\"z\":-0.99},\"gyro\":{\"x\":0.4,\"y\":0.1,"
      L"\"z\":-0.2},\"m\":0,\"fire\":1}]");
  return log;
}

// Two shot records as the main window keeps them (times and points in single precision).
std::vector<RovAzovezShotRecord> TwoShots() {
  // 0.8125, 1.5, 0.25 and -2 are exact in binary, while 1.2, 123456.7, -0.001 and 1e-5 are not.
  // The second record therefore shows how single precision values are rounded when printed.
  std::vector<RovAzovezShotRecord> shots(2);
  shots[0].time = 0.8125F;
  shots[0].point[0] = 1.5F;
  shots[0].point[1] = 0.25F;
  shots[0].point[2] = -2.0F;
  shots[0].hit = 1;
  shots[1].time = 1.2F;
  shots[1].point[0] = 123456.7F;
  shots[1].point[1] = -0.001F;
  shots[1].point[2] = 1e-5F;
  shots[1].hit = 0;
  return shots;
}

std::string Expected() {
  // Binary mode keeps line ends and the byte order mark untouched. If the file cannot be opened
  // the result is an empty string, which the size check in the first case catches.
  std::ifstream in(VK_TEST_SOURCE_DIR "/tests/rovazovez_expected.dat", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The folder must have been added to the file system beforehand, otherwise the write fails.
std::string Export(MemoryFileSystem& files) {
  EXPECT_TRUE(WriteRovAzovezExport(kPath, 0.0123456789, -2.5e-7, 0, SampleLog(), TwoShots(), files));
  return files.Bytes(kPath);
}

TEST(RovAzovezExport, WritesTheExpectedBytes) {
  const std::string expected = Expected();
  ASSERT_GT(expected.size(), 100U);
  MemoryFileSystem files;
  files.AddFolder(kFolder);
  files.AddFile(kPath, "the previous export, replaced");
  EXPECT_EQ(Export(files), expected);
  // One path left means the replacement leaves no temporary file behind.
  EXPECT_EQ(files.FilePaths().size(), 1U);
}

TEST(RovAzovezExport, AnEmptyLogWritesNoFile) {
  MemoryFileSystem files;
  files.AddFolder(kFolder);
  EXPECT_FALSE(WriteRovAzovezExport(kPath, 1, 2, 3, CTextList(), TwoShots(), files));
  // The empty log is noticed before any file operation, so an earlier export also survives below.
  EXPECT_TRUE(files.log.empty());
  files.AddFile(kPath, "earlier");
  EXPECT_FALSE(WriteRovAzovezExport(kPath, 1, 2, 3, CTextList(), TwoShots(), files));
  EXPECT_EQ(files.Bytes(kPath), "earlier");
}

// A file that cannot be written: false, and nothing else happens.
TEST(RovAzovezExport, AFileThatCannotBeWrittenIsFalse) {
  MemoryFileSystem missingFolder;
  EXPECT_FALSE(WriteRovAzovezExport(kPath, 0, 0, 0, SampleLog(), TwoShots(), missingFolder));
  EXPECT_FALSE(missingFolder.HasFile(kPath));
  MemoryFileSystem refusing;
  refusing.AddFolder(kFolder);
  refusing.fault = [](MemoryFileSystem::Op, const CString&) { return 5; };  // access denied
  EXPECT_FALSE(WriteRovAzovezExport(kPath, 0, 0, 0, SampleLog(), TwoShots(), refusing));
  EXPECT_FALSE(refusing.HasFile(kPath));
}

TEST(RovAzovezExport, ShotsAndNumbers) {
  CTextList log;
  log.Add(L"{\"launch\":true}");
  // A negative zero keeps its sign, 1e20 gets an exponent while 100000 does not, and NaN and the
  // infinities become null because JSON has no number for them.
  struct Case {
    const char* name;
    double gx;
    std::vector<RovAzovezShotRecord> shots;
    std::string bytes;
  } cases[] = {
      {"no shots", 1e20, {}, "\xEF\xBB\xBF[{\"align\":{\"gx\":1e+20,\"gy\":-0,\"gz\":100000}},{\"launch\":true}]"},
      {"one shot",
       0.1,
       {RovAzovezShotRecord{}},
       "\xEF\xBB\xBF[{\"align\":{\"gx\":0.1,\"gy\":-0,\"gz\":100000}},{\"launch\":true},"
       "{\"shot\":{\"t\":0,\"x\":0,\"y\":0,\"z\":0,\"hit\":0}}]"},
      {"no number",
       std::numeric_limits<double>::quiet_NaN(),
       {},
       "\xEF\xBB\xBF[{\"align\":{\"gx\":null,\"gy\":-0,\"gz\":100000}},{\"launch\":true}]"},
      {"infinite",
       -std::numeric_limits<double>::infinity(),
       {},
       "\xEF\xBB\xBF[{\"align\":{\"gx\":null,\"gy\":-0,\"gz\":100000}},{\"launch\":true}]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RovAzovezExportBytes(c.gx, -0.0, 100000, log, c.shots), c.bytes) << c.name;
  }
}

// A shot record for each marked shot, and at most ten.
TEST(RovAzovezExport, AtMostTenShots) {
  std::vector<RovAzovezShotRecord> shots(12);
  // The hit values 100 to 111 number the shots. The first ten are kept, so 109 must stand right
  // before the closing bracket and 110 must be missing.
  for (int i = 0; i < 12; ++i) shots[static_cast<size_t>(i)].hit = 100 + i;
  const std::string bytes = RovAzovezExportBytes(0, 0, 0, SampleLog(), shots);
  size_t count = 0;
  for (size_t at = bytes.find("{\"shot\""); at != std::string::npos; at = bytes.find("{\"shot\"", at + 1)) ++count;
  EXPECT_EQ(count, 10U);
  EXPECT_NE(bytes.find("\"hit\":109}}]"), std::string::npos);
  EXPECT_EQ(bytes.find("\"hit\":110"), std::string::npos);
}

// The log's texts are written as UTF-8 whatever the width of wchar_t.
TEST(RovAzovezExport, TheLogIsWrittenAsUtf8) {
  CTextList log;
  // The text holds characters of two, three and four UTF-8 bytes. The last one lies beyond U+FFFF
  // and takes a surrogate pair where wchar_t has 16 bits, so the pair has to be joined again into
  // one four-byte sequence.
  log.Add(
      CString::FromUtf8("{\"name\":\"info\",\"data\":\"Schie\xC3\x9F"
                        "stand \xE2\x9C\x93 \xF0\x9F\x8E\xAF\"}"));
  const std::string bytes = RovAzovezExportBytes(0, 0, 0, log, {});
  EXPECT_EQ(bytes,
            "\xEF\xBB\xBF[{\"align\":{\"gx\":0,\"gy\":0,\"gz\":0}},{\"name\":\"info\",\"data\":\"Schie\xC3\x9F"
            "stand \xE2\x9C\x93 \xF0\x9F\x8E\xAF\"}]");
}

#ifdef _WIN32
// The program runs with the user's locale; a German one writes "1,5" for "%g" but the file keeps
// the C locale's numbers.
TEST(RovAzovezExport, AGermanLocaleChangesNoByte) {
  const std::string expected = Expected();
  ASSERT_NE(std::setlocale(LC_ALL, "German_Germany.1252"), nullptr);
  char probe[16];
  std::snprintf(probe, sizeof probe, "%g", 1.5);
  const std::string localised = probe;
  MemoryFileSystem files;
  files.AddFolder(kFolder);
  const std::string bytes = Export(files);
  // The locale belongs to the whole process. It is put back before the assertions, since a failing
  // ASSERT leaves the function at once and later cases would run with the German one.
  std::setlocale(LC_ALL, "C");
  ASSERT_EQ(localised, "1,5");  // the locale was in force
  EXPECT_EQ(bytes, expected);
}
#endif

}  // namespace
