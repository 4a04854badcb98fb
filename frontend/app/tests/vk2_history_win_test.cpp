// A practical layout's target shot in VK2.exe under Wine, on the real engine library and the
// emulated unit: the shooter's group is closed at the target's end and appended to the target
// history. The test hands "targetrecord.dat" to its runner (check_group_history.py), which walks
// it with Python's struct module.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data_folder_aside.h"
#include "vk2_driving.h"

namespace {

using vk2drive::Vk2Process;
using vk2drive::WaitFor;

const char kHistoryUsers[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n";

class Vk2History : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
  }
  static void TearDownTestSuite() { WSACleanup(); }
  Vk2Process vk2;
};

// The demonstration's first target on a layout of grouped shots: one shot during the flight,
// then the flight ends, the group's round marks the card and the history gains the layout's
// record and the target's.
TEST_F(Vk2History, APracticalTargetsGroupIsAppendedToTheTargetHistory) {
  const std::wstring install = vk2drive::MakeUnitInstall(L"history");
  std::string layout = vk2drive::ReadFileBytes(install + L"Layouts4\\demonstration.wdf");
  ASSERT_FALSE(layout.empty());
  const size_t firstLine = layout.find('\n') + 1;
  layout.insert(firstLine, "#Options practical\r\n");
  ASSERT_TRUE(vk2drive::WriteFileBytes(install + L"Layouts4\\practical.wdf", layout));
  const std::string ini =
      "ShooterToWall=3.5\r\nWindowLeft=3000\r\nWindowTop=0\r\nWindowWidth=900\r\nWindowHeight=700\r\n"
      "SuppressWarnings=1\r\nProjectionSetup=1\r\nSoftwareRendering=0\r\nWDFName=practical.wdf\r\nTarget=1\r\n"
      "TrapDelay=0\r\nRandomLaunchDelay=0\r\nVoiceReleaseDelay=0\r\n";
  ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", ini}, {L"velkora.usf", kHistoryUsers}}));
  ASSERT_TRUE(vk2.Start(install));
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();

  ASSERT_EQ(vk2.Command(32775), "OK");
  ASSERT_TRUE(vk2.WaitForArmedOnHeldClock()) << vk2.Boxes() << vk2.Unit("state");
  ASSERT_EQ(vk2.Unit("spot 1 xy 384 320 at 30"), "ok\n.\n");
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  const std::wstring history = vk2drive::DataFolder() + L"targetrecord.dat";
  std::string bytes;
  EXPECT_TRUE(WaitFor(
      [&] {
        bytes = vk2drive::ReadFileBytes(history);
        return bytes.size() > 12;
      },
      120000, 100))
      << vk2.Card() << "\n"
      << vk2.Boxes();
  Sleep(500);  // a second record written just after the first would still be on its way
  bytes = vk2drive::ReadFileBytes(history);
  std::printf("card %s, history %zu bytes\n", vk2.Card().c_str(), bytes.size());
  EXPECT_EQ(vk2.Boxes(), "");

  // The runner walks the file with Python's struct module.
  const char* exportFolder = std::getenv("VELKORA_HISTORY_EXPORT");
  ASSERT_NE(exportFolder, nullptr) << "run through check_group_history.py";
  const std::string folder = std::string(exportFolder) + "\\";
  const std::wstring out(folder.begin(), folder.end());
  ASSERT_TRUE(vk2drive::WriteFileBytes(out + L"targetrecord.dat", bytes));
  ASSERT_TRUE(vk2drive::WriteFileBytes(out + L"expected.txt", "practical.wdf\n1\n"));
}

}  // namespace
