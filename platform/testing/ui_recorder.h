// Test side of the modal seam: records every box and modal window of the process and answers.
//
//   vk::testing::UiRecorder ui;            // one per test; starts empty
//   ui.Answer(IDNO);                       // answers for the next boxes, in order
//   ui.Drive([](HWND dlg) {                // the next modal dialog or sheet, alive
//       SetDlgItemTextW(dlg, 1159, L"Ann");
//       return vk::testing::Click(dlg, IDOK);   // or return an answer: it ends the dialog
//   });
//   ... code that shows boxes and runs modal dialogs ...
//   EXPECT_EQ(ui.boxes().size(), 1u);      // caption, text, style of each box
//   EXPECT_EQ(ui.modals()[0].resource, 221u);
//   ui.AnswerSaveFile(L"C:\\dump");      // the next save-file dialog's choice
//   ui.AnswerPrint(L"Velkora Test Printer"); // the next print dialog's printer
//   ui.AnswerColour(RGB(0, 0, 255));       // the next colour chooser's choice
//
// Boxes beyond the queued answers get the first button of their style (IDOK, IDYES, ...); a
// modal window without a driver is cancelled (IDCANCEL). Drivers run outside the recorder's
// lock, so a driven dialog may show boxes and run further modal dialogs.
#pragma once
#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/utf.h"

namespace vk::testing {

struct RecordedBox {
  HWND owner;
  std::wstring text;
  std::wstring caption;
  UINT style;
};

struct RecordedModal {
  int kind;  // VkUiModalDialog, VkUiModalPropertySheet or VkUiBrowseForFolder
  HWND owner;
  std::wstring caption;  // the window's title when it was handed over
  UINT_PTR resource;     // dialog template id (0 for sheets and named templates)
};

// A save-file or open-file dialog's settings (the filter's separators shown as '|').
struct RecordedSaveFile {
  std::wstring title;
  std::wstring filter;
  DWORD filterIndex;
  std::wstring defaultExtension;
  std::wstring initialFile;
  DWORD maxFile;
  DWORD flags;
  bool open;  // an open-file dialog
};

// A print dialog as it was asked (from and to: its page limits), or an answer: the printer's
// name (empty: Cancel) and the chosen page range (from 0: all pages).
struct RecordedPrint {
  std::wstring printer;
  WORD from = 0;
  WORD to = 0;
  DWORD flags = 0;
};

// A colour chooser as it was asked: its flags and whether it had a custom colour table.
struct RecordedColour {
  DWORD flags = 0;
  bool customColours = false;
  COLORREF initial = 0;
};

// Gets the live modal window; returns the result for a window it did not end itself.
using ModalDriver = std::function<int(HWND window)>;

class UiRecorder {
 public:
  UiRecorder();
  ~UiRecorder();
  UiRecorder(const UiRecorder&) = delete;
  UiRecorder& operator=(const UiRecorder&) = delete;

  void Answer(int answer);
  void Drive(ModalDriver driver);
  // The name the user picks in the next save-file dialog, as typed (the default extension is
  // added to a name without one, as the dialog does); empty: Cancel. Without one queued, Cancel.
  // Open-file dialogs take their answers from the same queue and are recorded with them.
  void AnswerSaveFile(const std::wstring& path);
  // The item chosen in the next folder browser (recorded among the modals); an empty name cancels.
  void Choose(std::wstring name);
  // The printer chosen in the next print dialog (its device context is made for it) and the page
  // range; without one queued, Cancel.
  void AnswerPrint(const std::wstring& printer, WORD from = 0, WORD to = 0);
  std::vector<RecordedPrint> prints() const;
  // The colour chosen in the next colour chooser; without one queued, Cancel.
  void AnswerColour(COLORREF colour);
  std::vector<RecordedColour> colours() const;
  std::vector<RecordedBox> boxes() const;
  std::vector<RecordedModal> modals() const;
  std::vector<RecordedSaveFile> saveFiles() const;
  void Clear();
};

// UTF-8 form of a wide text, for readable test failures.
using vk::Utf8;

}  // namespace vk::testing
