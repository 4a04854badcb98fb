/*
 * Answers the modal requests handed to the exported VkUiSeamHook and keeps a record of them. The
 * hook sorts a request by kind to a helper, which appends to a record list and takes the front of
 * the matching answer queue; when that queue is empty a default applies, a cancel for everything
 * but message boxes. Tests fill the queues and copy the records through UiRecorder, which holds no
 * data of its own: the state is in globals under one lock, shared by all recorders, so an answer
 * has to be queued before the code that needs it runs.
 */
#include "ui_recorder.h"

#include <mutex>

#include "../ui_seam.h"

namespace {

// Guards every list and queue here, g_choices included. It is not recursive, so nothing that may
// come back into the hook can run while it is held.
std::mutex g_lock;
std::vector<vk::testing::RecordedBox> g_boxes;
std::vector<vk::testing::RecordedModal> g_modals;
std::deque<int> g_answers;
std::deque<vk::testing::ModalDriver> g_drivers;
std::vector<vk::testing::RecordedSaveFile> g_saveFiles;
std::deque<std::wstring> g_savePaths;
std::vector<vk::testing::RecordedPrint> g_prints;
std::deque<vk::testing::RecordedPrint> g_printAnswers;
std::vector<COLORREF> g_colours;
std::deque<COLORREF> g_colourAnswers;

// The dialog's filter: pairs of texts, each ended by a NUL, the list by another.
std::wstring FilterText(const wchar_t* filter) {
  std::wstring text;
  // Each step skips one text and its NUL, and the empty text at the end of the list stops the
  // loop: "Text\0*.txt\0\0" becomes "Text|*.txt|". A null filter gives an empty string.
  for (const wchar_t* p = filter; p != nullptr && *p != 0; p += wcslen(p) + 1) text += std::wstring(p) + L"|";
  return text;
}

int AnswerSaveFile(const VkUiRequest* r) {
  OPENFILENAMEW* f = r->file;
  std::wstring path;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    // Recorded before an answer is looked for, so cancelled dialogs appear too, and lpstrFile
    // still holds the name the caller proposed.
    g_saveFiles.push_back({f->lpstrTitle ? f->lpstrTitle : L"", FilterText(f->lpstrFilter), f->nFilterIndex,
                           f->lpstrDefExt ? f->lpstrDefExt : L"", f->lpstrFile ? f->lpstrFile : L"", f->nMaxFile,
                           f->Flags, r->kind == VkUiOpenFileDialog});
    if (!g_savePaths.empty()) {
      path = g_savePaths.front();
      g_savePaths.pop_front();
    }
  }
  if (path.empty() || f->lpstrFile == nullptr) return IDCANCEL;
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
  // name. For "C:\dump" the result is 3.
  const size_t name = path.find_last_of(L"\\/") + 1;
  // The search for a dot starts at the name, so one in a folder does not count: "C:\a.b\dump" with
  // "txt" becomes "C:\a.b\dump.txt".
  if (f->lpstrDefExt != nullptr && *f->lpstrDefExt != 0 && path.find(L'.', name) == std::wstring::npos)
    path += std::wstring(L".") + f->lpstrDefExt;
  // The 1 is for the closing NUL: a path of 7 characters needs nMaxFile of at least 8. A longer
  // one cancels and leaves the caller's buffer as it was.
  if (path.size() + 1 > f->nMaxFile) return IDCANCEL;
  wcscpy(f->lpstrFile, path.c_str());
  f->nFileOffset = static_cast<WORD>(name);
  return IDOK;
}
std::deque<std::wstring> g_choices;

// The mask drops icon and default-button flags, so MB_YESNO | MB_ICONWARNING still gives IDYES.
// MB_OK and MB_OKCANCEL both end in the default case.
int DefaultAnswer(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return IDYES;
    case MB_RETRYCANCEL:
      return IDCANCEL;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    default:
      return IDOK;
  }
}

int AnswerModal(const VkUiRequest* r) {
  vk::testing::ModalDriver driver;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_modals.push_back({r->kind, r->owner, r->caption, r->resource});
    if (!g_drivers.empty()) {
      // Taken off the queue before it runs, so a modal window opened by this driver gets the next
      // driver and not the same one again.
      driver = std::move(g_drivers.front());
      g_drivers.pop_front();
    }
  }
  // Called after the lock is released, because the driver may show boxes or dialogs that enter the
  // hook again on this thread.
  return driver ? driver(r->window) : IDCANCEL;
}

// A browser without a choice queued is cancelled.
int AnswerBrowse(const VkUiRequest* r) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_modals.push_back({r->kind, r->owner, r->caption, r->resource});
  if (g_choices.empty()) return IDCANCEL;
  std::wstring name = std::move(g_choices.front());
  g_choices.pop_front();
  // An empty name has already left the queue here, so it cancels this browser only.
  if (name.empty() || !r->answerText || r->answerSize == 0) return IDCANCEL;
  // Copies at most answerSize - 1 characters and a NUL, so a longer name is cut short.
  lstrcpynW(r->answerText, name.c_str(), static_cast<int>(r->answerSize));
  return IDOK;
}

int AnswerPrint(const VkUiRequest* r) {
  PRINTDLGW* d = r->print;
  vk::testing::RecordedPrint answer;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    // No printer is known yet, so the name stays empty, and the two page fields hold the limits of
    // the dialog.
    g_prints.push_back({L"", d->nMinPage, d->nMaxPage, d->Flags});
    if (g_printAnswers.empty()) return IDCANCEL;
    answer = g_printAnswers.front();
    g_printAnswers.pop_front();
  }
  if (answer.printer.empty() || r->answerText == nullptr) return IDCANCEL;
  lstrcpynW(r->answerText, answer.printer.c_str(), static_cast<int>(r->answerSize));
  // With from at 0 the flags and page numbers stay as the caller set them.
  if (answer.from > 0) {
    d->Flags |= PD_PAGENUMS;
    d->nFromPage = answer.from;
    d->nToPage = answer.to;
  }
  return IDOK;
}

int AnswerColour(const VkUiRequest* r) {
  std::lock_guard<std::mutex> lock(g_lock);
  // Read before the answer overwrites the same field, so the record holds the colour the chooser
  // was opened with.
  g_colours.push_back(r->colour->rgbResult);
  if (g_colourAnswers.empty()) return IDCANCEL;
  r->colour->rgbResult = g_colourAnswers.front();
  g_colourAnswers.pop_front();
  return IDOK;
}

}  // namespace

// Any kind not tested for here is treated as a message box. The call returns only when the answer
// is known, and for a modal window that means after its driver has finished.
extern "C" __declspec(dllexport) int __cdecl VkUiSeamHook(const VkUiRequest* r) {
  if (r->kind == VkUiModalDialog || r->kind == VkUiModalPropertySheet) return AnswerModal(r);
  if (r->kind == VkUiSaveFileDialog || r->kind == VkUiOpenFileDialog) return AnswerSaveFile(r);
  if (r->kind == VkUiBrowseForFolder) return AnswerBrowse(r);
  if (r->kind == VkUiPrintDialog) return AnswerPrint(r);
  if (r->kind == VkUiColourDialog) return AnswerColour(r);
  std::lock_guard<std::mutex> lock(g_lock);
  g_boxes.push_back({r->owner, r->text, r->caption, r->style});
  if (!g_answers.empty()) {
    int a = g_answers.front();
    g_answers.pop_front();
    return a;
  }
  return DefaultAnswer(r->style);
}

namespace vk::testing {

// Cleared at both ends so that unused answers do not reach the next test. As the state is shared,
// a second recorder made while one is alive wipes the first one's too.
UiRecorder::UiRecorder() { Clear(); }
UiRecorder::~UiRecorder() { Clear(); }

void UiRecorder::Answer(int answer) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_answers.push_back(answer);
}

void UiRecorder::Drive(ModalDriver driver) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_drivers.push_back(std::move(driver));
}

void UiRecorder::Choose(std::wstring name) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_choices.push_back(std::move(name));
}

// Returns a copy made under the lock, so the caller can go through it while further boxes are
// recorded.
std::vector<RecordedBox> UiRecorder::boxes() const {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_boxes;
}

void UiRecorder::AnswerSaveFile(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_savePaths.push_back(path);
}

std::vector<RecordedSaveFile> UiRecorder::saveFiles() const {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_saveFiles;
}

std::vector<RecordedModal> UiRecorder::modals() const {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_modals;
}

void UiRecorder::AnswerPrint(const std::wstring& printer, WORD from, WORD to) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_printAnswers.push_back({printer, from, to, 0});
}

std::vector<RecordedPrint> UiRecorder::prints() const {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_prints;
}

void UiRecorder::AnswerColour(COLORREF colour) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_colourAnswers.push_back(colour);
}

std::vector<COLORREF> UiRecorder::colours() const {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_colours;
}

// Drops unused answers together with the records, so a call in mid-test means queueing again.
void UiRecorder::Clear() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_boxes.clear();
  g_modals.clear();
  g_answers.clear();
  g_drivers.clear();
  g_saveFiles.clear();
  g_savePaths.clear();
  g_choices.clear();
  g_prints.clear();
  g_printAnswers.clear();
  g_colours.clear();
  g_colourAnswers.clear();
}

}  // namespace vk::testing
