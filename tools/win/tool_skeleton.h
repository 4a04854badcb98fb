// The Win32 side of the tools' skeleton: the progress dialog and the engine's progress callback,
// the boxes (through the modal seam), loading and binding VKGraph beside the program, and the
// main-program pattern with the introduction dialog.
#pragma once

#include <windows.h>

#include <string>

#include "tools/tool_session.h"
#include "tools/tool_texts.h"

namespace vk::tools::win {

// The tool's per-process state.
struct ToolProcess {
  const ToolConstants* tool = nullptr;
  HINSTANCE resources = nullptr;  // the module holding the dialogs and the icon
  HMODULE library = nullptr;      // VKGraph, when loaded
  HWND progress = nullptr;        // the progress dialog, when open
  int16_t cancel = 0;             // set by the interrupt question
  std::string folder;             // the program's folder, with its trailing backslash
};
ToolProcess& Process();

// Opens the progress dialog when it is not open (clearing the cancel flag) and shows the action;
// an empty text closes it.
void ShowProgress(const std::string& action);
INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The engine's progress callback: show is the user value (1), or 0 to only let the dialogs breathe.
int32_t __stdcall SimProgressProc(int32_t show, int32_t step, int32_t count, int32_t page);
// Closes the progress dialog and shows one box captioned with the tool's name.
int ShowToolError(UINT type, const std::string& text);
// Yes/No with the question icon, No the default: IDYES or IDNO.
int AskToolQuestion(const std::string& question);

// The folder of the running program, with its trailing backslash.
std::string ProgramFolder();
// Loads "VKGraph.Priv.dll", else "VKGraph.dll", from the program's folder and binds the tool's
// functions. 0, or 1 on failure (the box already shown).
int LoadVKGraphLibrary();
// VKClose, then unloads VKGraph.
void UnloadVKGraphLibrary();
// The bound function of the tool's table (by name, or "#211" for an ordinal), or null.
FARPROC BoundFunction(const char* name);

// The engine through the bound functions.
class VKGraphBinding : public ToolEngine {
 public:
  uint32_t Version() override;
  uint16_t SimOpen(uint16_t flags, SimOpenRecord* record) override;
  uint16_t SimProgramImager(uint16_t head, const char* fileName) override;
  uint16_t SimReadCalibration() override;
  uint16_t SimWriteCalibration(CalibrationWriteRecord* request) override;
  uint16_t SimReadServoTypes(uint8_t types[4]) override;
  uint16_t SimWriteServoTypes(const uint8_t types[4]) override;
  uint16_t SimReadServoOffsets(int16_t offsets[4]) override;
  uint16_t SimWriteServoOffsets(const int16_t offsets[4]) override;
  uint16_t SimSaveMemory(SimBackupRequest* request) override;
  uint16_t SimRestoreMemory(SimBackupRequest* request) override;
};

// The tool's windows and boxes.
class WindowsToolUi : public ToolUi {
 public:
  void ShowProgress(const std::string& action) override;
  void Breathe() override;
  int ShowToolError(unsigned type, const std::string& text) override;
  bool AskToolQuestion(const std::string& question) override;
  bool ChooseSaveFile(std::string* path) override;
};

// The session of this process (engine binding and windows), made on first use.
ToolSession& Session();

// The main-program pattern: load VKGraph, check its version (greater than the tool's limit), run
// the introduction dialog (template 102) with its message loop, unload. Returns 0.
int RunToolMain(const ToolConstants& tool, HINSTANCE resources, DLGPROC introduction);

// The introduction dialog's common handling: icon and text on WM_INITDIALOG; Continue runs
// operation after the dialog is gone, then quits; Cancel quits.
INT_PTR IntroductionDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, void (*operation)());
// The icon and the introduction text.
void InitialiseIntroduction(HWND dialog);

}  // namespace vk::tools::win
