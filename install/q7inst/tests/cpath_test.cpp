/*
 * Checks how a path is split into drive, folder, name and extension, and how it is put together
 * again when one part is set. The system's folders come from a fake with fixed answers, so the
 * results do not depend on the machine.
 */
#include "cpath.h"

#include <gtest/gtest.h>

namespace q7 {
namespace {

class FakeFolders : public IFolders {
 public:
  std::string WindowsFolder() override { return "C:\\Windows"; }
  // Ends in a separator while the Windows and system folders do not, so the Kinds test shows that
  // both forms come out with exactly one.
  std::string TemporaryFolder() override { return "C:\\Users\\ann\\Temp\\"; }
  std::string SystemFolder() override { return "C:\\Windows\\system32"; }
  std::string NewTemporaryFile() override { return "C:\\Users\\ann\\Temp\\ZEB1A2.tmp"; }
};

TEST(CPath, Parts) {
  struct Case {
    const char* text;
    const char *drive, *folder, *name, *extension;
  } cases[] = {
      {"C:\\medium\\setup.exe", "C:", "\\medium\\", "setup", ".exe"},
      {"D:setup.exe", "D:", "", "setup", ".exe"},
      {"\\\\server\\share\\data.cab", "", "\\\\server\\share\\", "data", ".cab"},
      {"drivers\\dpinst", "", "drivers\\", "dpinst", ""},
      {"C:\\a.b\\file", "C:", "\\a.b\\", "file", ""},
      {"C:\\folder\\", "C:", "\\folder\\", "", ""},
      {"archive.tar.gz", "", "", "archive.tar", ".gz"},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    CPath path(c.text);
    EXPECT_EQ(path.Full(), c.text);
    EXPECT_EQ(path.Drive(), c.drive) << c.text;
    EXPECT_EQ(path.Folder(), c.folder) << c.text;
    EXPECT_EQ(path.Name(), c.name) << c.text;
    EXPECT_EQ(path.Extension(), c.extension) << c.text;
  }
}

TEST(CPath, SettingAPartRebuildsTheWhole) {
  CPath path("C:\\medium\\setup.exe");
  // The dot is supplied when it is missing, and SetFolder below likewise supplies the closing
  // separator.
  path.SetExtension("ini");
  EXPECT_EQ(path.Full(), "C:\\medium\\setup.ini");
  path.SetFolder("\\Temp");
  EXPECT_EQ(path.Full(), "C:\\Temp\\setup.ini");
  path.SetName("q7inst");
  path.SetExtension(".ini");
  EXPECT_EQ(path.Full(), "C:\\Temp\\q7inst.ini");
  path.SetDrive("");
  path.SetFolder("");
  EXPECT_EQ(path.Full(), "q7inst.ini");
  path.SetExtension("");
  EXPECT_EQ(path.Full(), "q7inst");
}

TEST(CPath, Kinds) {
  FakeFolders folders;
  EXPECT_EQ(CPath(PathKind::kWindows, folders).Full(), "C:\\Windows\\");
  EXPECT_EQ(CPath(PathKind::kTemporary, folders).Full(), "C:\\Users\\ann\\Temp\\");
  EXPECT_EQ(CPath(PathKind::kSystem, folders).Full(), "C:\\Windows\\system32\\");
  // This kind names a file, so its last part is split into name and extension and gets no closing
  // separator.
  const CPath file(PathKind::kTemporaryFile, folders);
  EXPECT_EQ(file.Name(), "ZEB1A2");
  EXPECT_EQ(file.Extension(), ".tmp");
  // The work file: the temporary folder and "q7inst.ini".
  CPath work(PathKind::kTemporary, folders);
  work.SetName("q7inst");
  work.SetExtension("ini");
  EXPECT_EQ(work.Full(), "C:\\Users\\ann\\Temp\\q7inst.ini");
}

}  // namespace
}  // namespace q7
