/*
 * Supplies the history pages with dates and target pictures, draws rifle groups and target plots
 * on screen, and sends built pages to a printer or a PDF file. Both outputs run through the same
 * page loop: the caller's builder fills a list for one page number, and the output writes it
 * before the next is built. Layouts needed for pictures are loaded on first demand and kept by
 * path in the page source, so repeated paints do not read them again.
 */
#include "modes/win/history_pages_win.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/win/date_text.h"
#include "modes/win/game_pictures_win.h"
#include "results/page_items.h"
#include "results/win/pdf_file.h"
#include "sessions/win/card_graphics.h"
#include "sessions/win/session_results_dlg.h"

namespace {

// Writes every page between the output's Begin and Finish; false when a step failed.
bool WriteEachHistoryPage(PageOutput& output, int pages, const HistoryPageBuilder& build) {
  // One list serves all pages and is emptied before each, or a page would repeat the items of
  // those before it.
  PageItemList list;
  for (int p = 0; p < pages; ++p) {
    list.Clear();
    build(p, list);
    if (!output.WritePage(list)) return false;
  }
  return true;
}

// Begin, every page and Finish (Finish also after a page that failed).
bool WriteHistoryPages(PageOutput& output, int pages, const HistoryPageBuilder& build) {
  if (!output.Begin(pages)) return false;
  const bool written = WriteEachHistoryPage(output, pages, build);
  // Finish stands on the left because && would skip it when a page had failed.
  return output.Finish() && written;
}

}  // namespace

WinHistoryPageSource::WinHistoryPageSource(CAppData& app, CMessageSection& section, const CString& historyPath)
    : m_app(app), m_section(section), m_historyPath(historyPath) {}

WinHistoryPageSource::~WinHistoryPageSource() = default;

CString WinHistoryPageSource::EntryDate(std::int64_t utcSeconds) {
  CDateText date;
  date.InitFromTime(utcSeconds);
  return date.Format(1);
}

CString WinHistoryPageSource::HeaderDate(std::int64_t utcSeconds) {
  CDateText date;
  date.InitFromTime(utcSeconds);
  return date.FormatWithSection(m_section, 170);
}

// Gives the layout a group was shot on, or null when the entry is not from a target group, has no
// readable path, or its layout cannot be loaded. The object stays owned by the map, so callers
// must not delete it.
const CWorldDefinition* WinHistoryPageSource::FindGroupLayout(const TargetHistoryEntry& group) {
  CString path;
  if (!group.fromTargetGroup || !group.ReadLayoutPath(m_historyPath, path)) return nullptr;
  auto found = m_layouts.find(path.GetString());
  if (found == m_layouts.end()) {
    std::unique_ptr<CWorldDefinition> layout;
    // A layout moved away since is no box while the dialog paints: its pictures stay out.
    if (::GetFileAttributesW(path.GetString()) != INVALID_FILE_ATTRIBUTES) {
      layout = std::make_unique<CWorldDefinition>(m_app);
      if (layout->Load(path.GetString(), 0) != CWorldDefinition::kLoadOk) layout.reset();
    }
    // A failed load is stored as null too, so a missing layout is not looked for again at every
    // paint.
    found = m_layouts.emplace(path.GetString(), std::move(layout)).first;
  }
  return found->second.get();
}

bool WinHistoryPageSource::FindTargetPicture(const TargetHistoryEntry& entry, HistoryTargetPicture& picture) {
  const CWorldDefinition* layout = FindGroupLayout(entry);
  return layout != nullptr && FindLayoutTargetPicture(*layout, entry.targetNumber, picture);
}

void DrawRifleGroup(HDC dc, const RECT& area, const RifleTargetScore& group, double markerScale, int flags) {
  // The target is drawn in the largest square that fits, centred in the area: 300 x 200 at the
  // origin gives a side of 200 with left 50 and top 0. An empty area draws nothing.
  const LONG side = std::min(area.right - area.left, area.bottom - area.top);
  if (side <= 0) return;
  const float left = static_cast<float>(area.left + (area.right - area.left - side) / 2);
  const float top = static_cast<float>(area.top + (area.bottom - area.top - side) / 2);
  const rifle::DrawRect square{left, top, left + static_cast<float>(side), top + static_cast<float>(side)};
  std::vector<DrawStep> steps;
  group.DrawRings(steps, square);
  // The shots follow the rings in the list so that they are drawn over them.
  group.DrawShots(steps, square, nullptr, markerScale, flags);
  Gdiplus::Graphics graphics(dc);
  // The fonts are made at the first drawing and then shared by later calls, not built anew for
  // each paint.
  static const CardFonts fonts;
  DrawCardSteps(graphics, dc, steps, fonts);
}

// Draws in list order, so a later step covers an earlier one.
void DrawTargetPlotSteps(HDC dc, const std::vector<PlotStep>& steps) {
  Gdiplus::Graphics graphics(dc);
  for (const PlotStep& step : steps) {
    const Gdiplus::RectF box(step.x, step.y, step.w, step.h);
    if (step.kind == PlotStep::kPicture) {
      // The cast gives null for a missing picture or one of another kind, and the step is then
      // passed over while the rest is still drawn.
      const auto* picture = dynamic_cast<const GdiplusGamePicture*>(step.picture);
      if (picture != nullptr && picture->Bitmap() != nullptr) graphics.DrawImage(picture->Bitmap(), box);
    } else {
      Gdiplus::SolidBrush brush{Gdiplus::Color(step.argb)};
      graphics.FillEllipse(&brush, box);
    }
  }
}

// Choosing no printer counts as success, so false means that a step of the printing failed.
bool PrintHistoryPages(ResultsOutputs& outputs, HWND owner, const CString& jobName, int pages,
                       const HistoryPageBuilder& build) {
  std::unique_ptr<PageOutput> printer = outputs.ChoosePrinter(owner, jobName, pages);
  // The printer's output prints the chosen range of the pages written (none beyond the last).
  return printer == nullptr || WriteHistoryPages(*printer, pages, build);
}

void SaveHistoryPdf(ResultsOutputs& outputs, HWND owner, CMessageSection& section, int titleMessage, int filterMessage,
                    int failedMessage, int captionMessage, int pages, const HistoryPageBuilder& build) {
  CString path;
  const CString title = section.GetText(static_cast<UINT>(titleMessage));
  const CString filter = section.GetText(static_cast<UINT>(filterMessage));
  // Leaving the file choice without a path ends quietly, with no message.
  if (!outputs.ChooseSavePath(owner, title, filter, path)) return;
  auto fail = [&](int error) {
    // The error number and the path are set as items 1 and 2 before the message is shown, since
    // its text may refer to them.
    section.SetIntItem(1, error);
    section.SetStringItem(2, path.GetString());
    section.ShowMessageBox(owner, static_cast<UINT>(failedMessage), static_cast<UINT>(captionMessage),
                           MB_OK | MB_ICONWARNING);
  };
  // A name that no longer fits the system's paths is refused, not cut.
  if (const int error = AddPdfEnding(path)) {
    fail(error);
    return;
  }
  // Half a file is no file: nothing is left behind.
  const int error = WritePdfFile(
      path, [&outputs](std::FILE* file) { return outputs.MakePdf(file); }, pages,
      [&build, pages](PageOutput& pdf) { return WriteEachHistoryPage(pdf, pages, build); });
  if (error != 0) fail(error);
}
