// The one place every modal box and every modal loop of the system passes through.
//
// A program shows real boxes and runs real modal loops. A test executable answers them
// instead: it links platform_testing (VkUiSeamHook is exported from the test's own .exe), and
// every box or modal window shown by any module of the process, the libraries included, is
// recorded and answered. Nothing here blocks in a test:
//   - a message box is answered from a queue;
//   - a modal dialog or property sheet is created modeless and handed, alive, to the test's
//     hook, which may drive it (set texts, click buttons) and end it; a window that the hook
//     did not end is closed with the hook's answer.
// A program that a test starts runs in the process mode instead: when the environment variable
// VK_UI_LOG names a file, every box and modal window is appended to it (kind "box", "dialog" or
// "sheet", caption, text, resource; tab-separated, one UTF-8 line each) and answered with its
// first button; a modal window is cancelled. With VK_UI_ANSWERS naming a file of answers
// ("<template>\t<control>=<text>\t...\t<button>" a line), a modal dialog of a template listed
// there first gets those texts (a drop list the entry of that text) and that button pressed, and a
// line "save\t<path>" (or "open\t<path>") answers the next save-file (open-file) box with that file.
// A program a person uses while a script watches it shows its boxes as usual: with VK_UI_RECORD
// naming a file, each message box is also appended to that file, a line as in the log above.
#pragma once
#include <windows.h>
#include <commdlg.h>
#include <prsht.h>

struct _browseinfoA;  // BROWSEINFOA of <shlobj.h>

extern "C" {
// What a box or modal window would have shown; texts are wide whatever the caller used.
struct VkUiRequest {
  int kind;  // VkUiKind
  HWND owner;
  const wchar_t* text;     // box text; empty for modal windows
  const wchar_t* caption;  // box caption, or the modal window's title
  UINT style;              // MB_* flags for message boxes
  HWND window;             // the live modal window (dialog or property sheet), else null
  UINT_PTR resource;       // dialog template id (or 0 for a named template / a sheet)
  OPENFILENAMEW* file;     // a save-file or open-file dialog's settings; the hook fills its file name
  // PrintDlgW through the seam: true when a printer was chosen. With PD_RETURNDC the chosen
  // printer's device context is in dialog->hDC (the caller deletes it).
  bool RunPrintDialog(PRINTDLGW* dialog);

  // The shell's folder browser: the hook writes the chosen item's name here and answers IDOK,
  // or answers IDCANCEL.
  wchar_t* answerText;
  UINT answerSize;  // characters, terminator included
  // The print dialog's settings: the hook writes the chosen printer's name to answerText, may
  // choose a page range (nFromPage, nToPage and PD_PAGENUMS) and answers IDOK, or IDCANCEL.
  PRINTDLGW* print;
  // The colour chooser's settings: the hook writes the chosen colour to rgbResult and answers
  // IDOK, or answers IDCANCEL.
  CHOOSECOLORW* colour;
};
enum VkUiKind {
  VkUiMessageBox = 1,
  VkUiModalDialog = 2,
  VkUiModalPropertySheet = 3,
  VkUiSaveFileDialog = 4,
  VkUiBrowseForFolder = 5,
  VkUiPrintDialog = 6,
  VkUiOpenFileDialog = 7,
  VkUiChooseColour = 8
};
// Exported by a test executable; answers the request (IDOK, IDYES, ...; the modal result for
// a modal window that the hook did not end).
typedef int(__cdecl* VkUiSeamHookFn)(const VkUiRequest* request);
}

namespace vk::ui {

int ShowMessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style);
// Byte texts in the system's ANSI code page, shown as such.
int ShowMessageBoxA(HWND owner, const char* text, const char* caption, UINT style);

// DialogBoxParamW through the seam: the dialog's result (EndDialog or EndModal), -1 when the
// dialog cannot be created.
INT_PTR RunModalDialog(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param);

// Ends a modal dialog. True when the seam runs that dialog (the result is kept and the dialog
// hidden); false otherwise, and the caller then uses EndDialog.
bool EndModal(HWND dialog, INT_PTR result);

// PropertySheetW through the seam for a modal sheet: 1 or more after OK or Apply, 0 after
// Cancel, -1 on failure.
INT_PTR RunModalPropertySheet(PROPSHEETHEADERW* header);

// GetSaveFileNameW through the seam: true when a file was chosen (its name in file->lpstrFile).
bool RunSaveFileDialog(OPENFILENAMEW* file);
// GetOpenFileNameW through the seam, asked as the save-file dialog is.
bool RunOpenFileDialog(OPENFILENAMEW* file);

// PrintDlgW through the seam: true when a printer was chosen. With PD_RETURNDC the chosen
// printer's device context is in dialog->hDC (the caller deletes it).
bool RunPrintDialog(PRINTDLGW* dialog);

// ChooseColorW through the seam: true when a colour was chosen (in colour->rgbResult).
bool RunColourDialog(CHOOSECOLORW* colour);

// The shell's folder browser (SHBrowseForFolderA with the caller's settings): the chosen item's
// display name, or its path when it has one, into name (size bytes); false when cancelled. A test
// is asked with the title as caption and chooses the name.
bool BrowseForFolderA(_browseinfoA* info, char* name, size_t size);

// True when a test answers the boxes of this process.
bool IsAnswered();

}  // namespace vk::ui
