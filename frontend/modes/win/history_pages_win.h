// What the history and squad results dialogs share in the program: the pages' dates, the
// pictures and game targets of layout targets (layouts read once per dialog), the screen drawing
// of a rifle group and of a target plot, and the print and PDF steps over the results outputs.
#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/win/message_section.h"
#include "modes/history_pages.h"
#include "platform/core/cstring.h"
#include "results/target_plot.h"

class CAppData;
class CWorldDefinition;
class ResultsOutputs;

class WinHistoryPageSource : public HistoryPageSource, public ShotGroupLayouts {
 public:
  // The section gives the header's date format (170); the history file the layout records.
  WinHistoryPageSource(CAppData& app, CMessageSection& section, const CString& historyPath);
  ~WinHistoryPageSource() override;
  WinHistoryPageSource(const WinHistoryPageSource&) = delete;
  WinHistoryPageSource& operator=(const WinHistoryPageSource&) = delete;

  CString EntryDate(std::int64_t utcSeconds) override;
  CString HeaderDate(std::int64_t utcSeconds) override;
  bool FindTargetPicture(const TargetHistoryEntry& entry, HistoryTargetPicture& picture) override;
  const CWorldDefinition* FindGroupLayout(const TargetHistoryEntry& group) override;

 private:
  CAppData& m_app;
  CMessageSection& m_section;
  CString m_historyPath;
  // By path; null for a layout that could not be read.
  std::map<std::wstring, std::unique_ptr<CWorldDefinition>> m_layouts;
};

// A rifle group on the screen: its face and shots in the largest square of the area, centred.
void DrawRifleGroup(HDC dc, const RECT& area, const RifleTargetScore& group, double markerScale, int flags);

// A target plot on the screen (GDI+): its picture, then its marks.
void DrawTargetPlotSteps(HDC dc, const std::vector<PlotStep>& steps);

// Builds page p (from 0) into the cleared list.
using HistoryPageBuilder = std::function<void(int page, PageItemList& list)>;

// The print dialog for the pages, then the job (named jobName) with the pages of the range the
// user chose. False when the printer failed (cancelling is no failure).
bool PrintHistoryPages(ResultsOutputs& outputs, HWND owner, const CString& jobName, int pages,
                       const HistoryPageBuilder& build);

// The save dialog (title and filter messages of the section), ".pdf" added to a name without
// an extension, then the pages as a PDF file. A file that cannot be made or written is removed
// and reported with failedMessage (!1 the error number, !2 the path; caption captionMessage).
void SaveHistoryPdf(ResultsOutputs& outputs, HWND owner, CMessageSection& section, int titleMessage, int filterMessage,
                    int failedMessage, int captionMessage, int pages, const HistoryPageBuilder& build);
