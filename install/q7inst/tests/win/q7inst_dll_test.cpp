// The launcher vk4inst and q7inst.dll as the medium runs them: vk4inst started in a medium folder
// with the library beside it, boxes answered through the modal seam's log (VK_UI_LOG), the
// registry read back with "reg query", the work file q7inst.ini read back through the profile
// functions.
#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "device_records.h"
#include "win_profile.h"

namespace q7 {
namespace {

// Drives the launcher end to end from a throwaway medium folder and checks what it leaves behind.
// The fixture fills the folder with the launcher, its library, a helper program and a
// configuration, then clears the log, the work file and the registry keys an earlier run may have
// left. A test may change the configuration or add a device file, and must do so before Launch,
// which runs the launcher to its end and returns the log. Device and Query then read the work file
// and the registry. The tests share fixed paths and machine-wide keys, so they cannot run in
// parallel.
std::wstring TempFolder() {
  wchar_t folder[MAX_PATH + 1] = L"";
  GetTempPathW(MAX_PATH + 1, folder);
  return folder;
}

std::wstring OwnFolder() {
  wchar_t own[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  std::wstring path = own;
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

// Binary mode keeps the \r\n pairs and record bytes as given. The stream is a temporary, so the
// file is closed when the statement ends and a program started next sees it whole.
void WriteBytes(const std::wstring& path, const std::string& bytes) {
  std::ofstream(path.c_str(), std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, so a log that was never written reads the
// same as an empty one.
std::string ReadBytes(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a command line in a folder with VK_UI_LOG set, its output into a file; its exit code.
DWORD RunProgram(const std::wstring& commandLine, const std::wstring& folder, const std::wstring& output = L"") {
  // TRUE makes the file handle inheritable; together with the inherit flag of CreateProcessW it
  // lets the child write to it.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = output.empty() ? nullptr
                              : CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  if (out) {
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = start.hStdError = out;
  }
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into its command line buffer, so it gets a copy that can be changed.
  std::wstring line = commandLine;
  const BOOL started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &start, &process);
  // The child holds its own inherited handle, so this one can go whether or not the start
  // succeeded.
  if (out) CloseHandle(out);
  // Differs from the 0 that Launch expects, so a launcher that did not start fails the test there.
  if (!started) return 0xFFFFFFFF;
  // There is no time limit: a program that stays open blocks the whole test run.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

constexpr wchar_t kVendorKey[] = L"HKLM\\SOFTWARE\\Tessavina International Ltd";
constexpr wchar_t kUsbFlags[] = L"HKLM\\SYSTEM\\CurrentControlSet\\Control\\UsbFlags";

// The tests depend on these values: Title appears in kDialog, the [Models] entry becomes
// PrintModel, [Command.setup] is the auto-run's target, and the OS entry is rewritten to make the
// check fail.
const char kIns[] =
    "[Layout]\r\nWidth=500\r\nHeight=400\r\nTitle=Velkora test setup\r\nPage=index.html\r\n"
    "[Config]\r\nOS=10\r\n"
    "[Languages]\r\nENU=English\r\nDEU=Deutsch\r\n"
    "[Models]\r\nvid_0403.pid_d8b2=Velkora unit\r\n"
    "[Command.setup]\r\nInvoke=setup.exe\r\nCmdLine=setup.out\r\nPostExec=show\r\nIfAutoRun=wait, close\r\n"
    "[Strings.enu]\r\n25=This Windows is not supported\r\n";

class Vk4inst : public ::testing::Test {
 protected:
  void SetUp() override {
    medium = TempFolder() + L"q7inst-medium.test";
    CreateDirectoryW(medium.c_str(), nullptr);
    const std::wstring install = OwnFolder() + L"install\\";
    // An assertion that fails in SetUp skips the test body, but TearDown still runs and removes
    // what was copied.
    ASSERT_TRUE(CopyFileW((install + L"vk4inst.exe").c_str(), (medium + L"\\vk4inst.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((install + L"q7inst.dll").c_str(), (medium + L"\\q7inst.dll").c_str(), FALSE));
    // The name must match Invoke=setup.exe in kIns.
    ASSERT_TRUE(
        CopyFileW((OwnFolder() + L"q7inst_command_program.exe").c_str(), (medium + L"\\setup.exe").c_str(), FALSE));
    WriteBytes(medium + L"\\velkora.ins", kIns);
    log = medium + L"\\ui.log";
    DeleteFileW(log.c_str());
    // The work file lies outside the medium and TearDown leaves it, so it is cleared here;
    // otherwise values from the previous test would satisfy the checks.
    DeleteFileW(work.c_str());
    // What an earlier run left (reg.exe's answers into a file: a missing key is fine).
    const std::wstring out = medium + L"\\reg.out";
    // Uses the 64-bit view, as Query does, so that the key removed is the one read back later.
    RunProgram(L"reg.exe delete \"" + std::wstring(kVendorKey) + L"\" /f /reg:64", medium, out);
    RunProgram(L"reg.exe delete \"" + std::wstring(kUsbFlags) + L"\" /v IgnoreHWSerNum0403D8B2 /f", medium, out);
    RunProgram(L"reg.exe delete \"" + std::wstring(kUsbFlags) + L"\\fffe00810100\" /f", medium, out);
  }
  void TearDown() override {
    // RemoveDirectoryW removes only empty folders, so a file that a new test puts in the medium
    // must be added to this list.
    for (const wchar_t* name : {L"vk4inst.exe", L"q7inst.dll", L"setup.exe", L"velkora.ins", L"ui.log", L"setup.out",
                                L"device.bin", L"reg.out"})
      DeleteFileW((medium + L"\\" + name).c_str());
    RemoveDirectoryW(medium.c_str());
  }

  // vk4inst with the command line; what the seam's log recorded.
  std::string Launch(const std::wstring& commandLine) {
    // The child inherits this process's environment, so the variable must be set before the start;
    // it is cleared again afterwards.
    SetEnvironmentVariableW(L"VK_UI_LOG", log.c_str());
    const DWORD code =
        RunProgram(L"\"" + medium + L"\\vk4inst.exe\"" + (commandLine.empty() ? L"" : L" " + commandLine), medium);
    SetEnvironmentVariableW(L"VK_UI_LOG", nullptr);
    EXPECT_EQ(code, 0u);
    return ReadBytes(log);
  }
  // "reg query" of a key (and value), in the 64-bit view; its output.
  std::string Query(const std::wstring& arguments) {
    const std::wstring out = medium + L"\\reg.out";
    RunProgram(L"reg.exe query " + arguments + L" /reg:64", medium, out);
    return ReadBytes(out);
  }
  // A missing key and an empty value both give "", so comparing with "" covers either case.
  std::string Device(const char* key) {
    wchar_t value[1024] = L"";
    GetPrivateProfileStringW(L"Device", Wide(key).c_str(), L"", value, 1024, work.c_str());
    return Utf8(value);
  }

  std::wstring medium, log, work = TempFolder() + L"q7inst.ini";
};

// The install dialog (template 101) with its title, the web browser control in it; the seam's log
// cancels it.
const char kDialog[] = "dialog\tVelkora test setup\t\t101\r\n";

TEST_F(Vk4inst, NoCommandLineMarksTheDeviceAndInstallsWithoutDeviceValues) {
  const std::string ui = Launch(L"");
  EXPECT_EQ(ui, kDialog) << "the dialog and no box";

  // The digits match vid_0403 and pid_d8b2 in kIns. The search covers the type and data columns as
  // reg.exe prints them, four blanks apart.
  EXPECT_NE(Query(L"\"" + std::wstring(kUsbFlags) + L"\" /v IgnoreHWSerNum0403D8B2").find("REG_BINARY    01"),
            std::string::npos);
  EXPECT_NE(Query(L"\"" + std::wstring(kUsbFlags) + L"\\fffe00810100\" /v osvc").find("REG_BINARY    0000"),
            std::string::npos);
  EXPECT_NE(Query(L"\"" + std::wstring(kUsbFlags) + L"\\fffe008f0100\" /v osvc").find("REG_BINARY    0000"),
            std::string::npos);
  const std::string library = Utf8(medium) + "\\q7inst.dll";
  EXPECT_NE(Query(L"\"" + std::wstring(kVendorKey) + L"\\Q7coinst\" /v Installer").find(library), std::string::npos);
  const std::string product = Query(L"\"" + std::wstring(kVendorKey) + L"\\velkora\"");
  EXPECT_NE(product.find("InstallerPath    REG_SZ    " + library), std::string::npos) << product;
  EXPECT_NE(product.find("AuxInstaller    REG_SZ"), std::string::npos) << product;

  EXPECT_EQ(Device("Package"), "velkora");
  EXPECT_EQ(Device("Installer"), library);
  // The language depends on the system, so only its presence is checked.
  EXPECT_FALSE(Device("Language").empty());
  EXPECT_EQ(Device("HardwareId"), "");
}

TEST_F(Vk4inst, AMissingFileIsTheSameAsNoCommandLine) {
  const std::string ui = Launch(L"C:\\no-such-device-file.bin");
  EXPECT_EQ(ui, kDialog);
  EXPECT_EQ(Device("Package"), "velkora");
  EXPECT_EQ(Device("HardwareId"), "");
}

TEST_F(Vk4inst, ARecordsFileGivesTheDeviceValuesAndTheModel) {
  DeviceValues values{{0, u"USB\\VID_0403&PID_D8B2&REV_0600"}, {2, u"COM3"}};
  // The first call, without a buffer, gives the size needed; the second fills a string of that
  // size.
  std::string bytes(WriteRecords(values, nullptr, 0), '\0');
  WriteRecords(values, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
  // A path with a blank, quoted, and the file cut inside its end marker: the records stay whole.
  const std::wstring file = medium + L"\\device.bin";
  WriteBytes(file, bytes.substr(0, bytes.size() - 2));
  Launch(L"\"" + file + L"\"");
  EXPECT_EQ(Device("HardwareId"), "USB\\VID_0403&PID_D8B2&REV_0600");
  EXPECT_EQ(Device("Port"), "COM3");
  // The model is found although the case and form differ: VID_0403&PID_D8B2 in the hardware ID
  // matches the key vid_0403.pid_d8b2, and REV_0600 plays no part.
  EXPECT_EQ(Device("PrintModel"), "Velkora unit");
  EXPECT_EQ(Device("Package"), "velkora");
}

TEST_F(Vk4inst, AFailedOsCheckShowsItsMessageAndNoDialog) {
  std::string ins = kIns;
  // Replaces the five characters of OS=10 with a list of 5.1 and 6.0, so the check fails on a
  // system that reports version 10. The message expected is entry 25 of [Strings.enu].
  ins.replace(ins.find("OS=10"), 5, "OS=5.1 6.0");
  WriteBytes(medium + L"\\velkora.ins", ins);
  const std::string ui = Launch(L"");
  EXPECT_NE(ui.find("This Windows is not supported"), std::string::npos) << ui;
  EXPECT_EQ(ui.find("dialog\t"), std::string::npos) << ui;
  EXPECT_EQ(Device("Package"), "") << "nothing written after the check";
}

TEST_F(Vk4inst, AnAutoRunThatClosesNeverShowsTheDialog) {
  // Value 8 is read back as AutoRun, and its text selects [Command.setup].
  DeviceValues values{{8, u"setup"}};
  std::string bytes(WriteRecords(values, nullptr, 0), '\0');
  WriteRecords(values, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
  WriteBytes(medium + L"\\device.bin", bytes);
  // The relative name works because RunProgram starts the launcher with the medium as its current
  // folder.
  const std::string ui = Launch(L"device.bin");
  EXPECT_EQ(ui, "") << "no box and no dialog";
  const std::string out = ReadBytes(medium + L"\\setup.out");
  EXPECT_FALSE(out.empty()) << "the auto-run's program ran (and was waited for)";
  EXPECT_EQ(Device("AutoRun"), "setup");
}

// The vendor keys hold the path of a library that installers load: no access list of ours gives
// everyone the right to change them.
TEST_F(Vk4inst, TheVendorKeysKeepTheDefaultSecurity) {
  Launch(L"");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tessavina International Ltd\\velkora", 0,
                          READ_CONTROL | KEY_WOW64_64KEY, &key),
            ERROR_SUCCESS);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL dacl = nullptr;
  // The list returned points into the descriptor, so the descriptor is freed only after the loop,
  // while the key can be closed at once.
  ASSERT_EQ(
      GetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &descriptor),
      ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_NE(dacl, nullptr) << "a key without an access list is open to everyone";
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  // The SID for everyone, S-1-1-0, has a single subauthority, hence the count of 1.
  ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    // Only entries that allow access can grant rights; a deny entry for everyone would do no harm.
    if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    // The SID is stored inside the entry, beginning at SidStart, so that field's address is the
    // SID. Read access passes: KEY_READ is 0x20019 and shares no bit with the mask 0xC0006,
    // whereas KEY_WRITE, 0x20006, leaves 6 and fails.
    if (EqualSid(reinterpret_cast<PSID>(&allowed->SidStart), everyone))
      EXPECT_EQ(allowed->Mask & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | WRITE_DAC | WRITE_OWNER), 0u)
          << "everyone may change the key";
  }
  FreeSid(everyone);
  LocalFree(descriptor);
}

}  // namespace
}  // namespace q7
