/*
 * Checks the seam through which message boxes, file dialogs and colour choosers are shown. While a
 * UiRecorder exists, calls are recorded and take their answers from queues that the test fills
 * beforehand. With nothing queued, a message box gives its first button, and the file and colour
 * dialogs are cancelled. The last test instead starts a separate program, finds its real box on
 * the screen, and compares the record file and the exit code with what was shown and answered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "platform/ui_seam.h"

using vk::testing::UiRecorder;

TEST(UiSeam, BoxesAreRecordedAndAnsweredInOrder) {
  UiRecorder ui;
  ASSERT_TRUE(vk::ui::IsAnswered());
  ui.Answer(IDNO);
  EXPECT_EQ(vk::ui::ShowMessageBoxW(nullptr, L"Save?", L"Velkora", MB_YESNO | MB_ICONQUESTION), IDNO);
  // No queued answer left: the first button of the style.
  EXPECT_EQ(vk::ui::ShowMessageBoxA(nullptr, "Gone", "Caption", MB_OK | MB_ICONERROR), IDOK);

  auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, L"Save?");
  EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  // The narrow strings of the A variant are recorded as wide text, so both variants can be checked
  // alike.
  EXPECT_EQ(boxes[1].caption, L"Caption");
  EXPECT_EQ(boxes[1].text, L"Gone");
}

TEST(UiSeam, SaveFileDialogsAreRecordedAndAnsweredAsTheDialogWould) {
  UiRecorder ui;
  ui.AnswerSaveFile(L"C:\\dumps\\unit");
  ui.AnswerSaveFile(L"C:\\dumps\\unit.bin");
  // The buffer works both ways: its content on entry is recorded as the initial file, and the
  // answer is written over it.
  wchar_t file[MAX_PATH] = L"first";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrTitle = L"Dump";
  // Names and patterns alternate, each closed by a null, and the literal's own terminator supplies
  // the second null that ends the list. The record shows each inner null as a bar.
  ofn.lpstrFilter = L"Dumps (*.VKM)\0*.VKM\0All files\0*.*\0";
  ofn.lpstrDefExt = L"VKM";
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.Flags = OFN_OVERWRITEPROMPT;
  ASSERT_TRUE(vk::ui::RunSaveFileDialog(&ofn));
  EXPECT_STREQ(file, L"C:\\dumps\\unit.VKM") << "the default extension added to a name without one";
  // "C:\dumps\" has 9 characters, so the file name begins at index 9.
  EXPECT_EQ(ofn.nFileOffset, 9);
  // The structure is used again unchanged, so the first answer is now the initial file. This name
  // has an extension already, and VKM is not added.
  ASSERT_TRUE(vk::ui::RunSaveFileDialog(&ofn));
  EXPECT_STREQ(file, L"C:\\dumps\\unit.bin");
  EXPECT_FALSE(vk::ui::RunSaveFileDialog(&ofn)) << "nothing queued: cancelled";

  const auto dialogs = ui.saveFiles();
  // The cancelled call is recorded as well, which makes three.
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[0].title, L"Dump");
  EXPECT_EQ(dialogs[0].filter, L"Dumps (*.VKM)|*.VKM|All files|*.*|");
  EXPECT_EQ(dialogs[0].defaultExtension, L"VKM");
  EXPECT_EQ(dialogs[0].initialFile, L"first");
  EXPECT_EQ(dialogs[0].flags, static_cast<DWORD>(OFN_OVERWRITEPROMPT));
  EXPECT_EQ(dialogs[1].initialFile, L"C:\\dumps\\unit.VKM");
  EXPECT_FALSE(dialogs[0].open);
}

TEST(UiSeam, OpenFileDialogsShareTheAnswersAndAreMarked) {
  UiRecorder ui;
  // Open and save dialogs draw on the same queue and the same list of records. Only the open flag
  // tells them apart.
  ui.AnswerSaveFile(L"C:\\firmware\\unit.hex");
  wchar_t file[MAX_PATH] = L"";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrTitle = L"Firmware";
  ofn.lpstrFilter = L"Firmware (*.hex)\0*.hex\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.Flags = OFN_FILEMUSTEXIST;
  ASSERT_TRUE(vk::ui::RunOpenFileDialog(&ofn));
  EXPECT_STREQ(file, L"C:\\firmware\\unit.hex");
  EXPECT_FALSE(vk::ui::RunOpenFileDialog(&ofn)) << "nothing queued: cancelled";
  const auto dialogs = ui.saveFiles();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_TRUE(dialogs[0].open);
  EXPECT_EQ(dialogs[0].title, L"Firmware");
  EXPECT_EQ(dialogs[0].flags, static_cast<DWORD>(OFN_FILEMUSTEXIST));
}

TEST(UiSeam, ColourChoosersAreRecordedAndAnswered) {
  UiRecorder ui;
  COLORREF custom[16] = {};
  CHOOSECOLORW choose{};
  choose.lStructSize = sizeof choose;
  choose.lpCustColors = custom;
  choose.Flags = CC_FULLOPEN;
  choose.rgbResult = RGB(1, 2, 3);
  EXPECT_FALSE(vk::ui::RunColourDialog(&choose)) << "nothing queued: cancelled";
  // A cancelled chooser must leave the caller's colour as it was.
  EXPECT_EQ(choose.rgbResult, RGB(1, 2, 3));
  ui.AnswerColour(RGB(0, 128, 255));
  ASSERT_TRUE(vk::ui::RunColourDialog(&choose));
  EXPECT_EQ(choose.rgbResult, RGB(0, 128, 255));
  const auto colours = ui.colours();
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(colours[0].flags, static_cast<DWORD>(CC_FULLOPEN));
  EXPECT_TRUE(colours[0].customColours);
  EXPECT_EQ(colours[0].initial, RGB(1, 2, 3));
}

namespace {

// Keeps the path up to and including the last backslash, so C:\t\a.exe and x.log give C:\t\x.log.
// Without a backslash, npos + 1 wraps to 0 and the bare name is returned.
std::wstring BesideThisProgram(const wchar_t* name) {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.rfind(L'\\') + 1) + name;
}

}  // namespace

// A program that no test answers (a person uses it while a script watches) shows its box for real,
// and with VK_UI_RECORD the box is in that file before it is answered; the answer is the person's.
TEST(UiSeam, AWatchedProgramShowsItsBoxesAndRecordsThem) {
  const std::wstring record = BesideThisProgram(L"ui_record_probe.log");
  // A file left from an earlier run would spoil the exact comparison below.
  DeleteFileW(record.c_str());
  // The quotes keep a path with spaces together. The string is not const because CreateProcessW
  // may write to its command line.
  std::wstring command = L"\"" + BesideThisProgram(L"ui_record_probe.exe") + L"\"";
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  // The child inherits this process's environment, so the variable is set only around the start
  // and does not reach programs started later.
  SetEnvironmentVariableW(L"VK_UI_RECORD", record.c_str());
  const BOOL started =
      CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process);
  SetEnvironmentVariableW(L"VK_UI_RECORD", nullptr);
  ASSERT_TRUE(started) << GetLastError();
  CloseHandle(process.hThread);

  HWND box = nullptr;
  // Polls every 50 ms for up to a minute; the unsigned difference stays right when the tick count
  // wraps. #32770 is the system's dialog class, and comparing the process id excludes a box of the
  // same title from another program.
  for (DWORD t = GetTickCount(); box == nullptr && GetTickCount() - t < 60000; Sleep(50)) {
    HWND found = FindWindowW(L"#32770", L"Record probe");
    DWORD owner = 0;
    if (found != nullptr) GetWindowThreadProcessId(found, &owner);
    if (owner == process.dwProcessId && IsWindowVisible(found)) box = found;
  }
  EXPECT_NE(box, nullptr) << "the box was not shown";
  // Read before the answer is posted, which proves that the record does not wait for the box to
  // close.
  EXPECT_EQ(vk::testing::ReadFileBytes(record), "box\tRecord probe\tSeen and recorded\t0\r\n");
  if (box != nullptr) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
  DWORD exitCode = 0;
  // A program that hangs is ended with 99, which cannot pass for IDCANCEL, so the test fails and
  // does not wait forever.
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  EXPECT_EQ(exitCode, static_cast<DWORD>(IDCANCEL)) << "the person's answer";
  DeleteFileW(record.c_str());
}
