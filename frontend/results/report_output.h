// What reports are printed and written through: a page output (a printer's job or a PDF file)
// and the results report that lays out a shooter's statistics and shots as pages. Results
// output provides the real ones; callers take them through these interfaces.
#pragma once
#include <vector>

#include "platform/core/cstring.h"
#include "results/page_items.h"

class CShotLog;
class CUserDetails;
class CWorldDefinition;
class LayoutTargetNameList;

// Where pages go. False from a step that failed.
class PageOutput {
 public:
  virtual ~PageOutput() = default;
  virtual bool Begin(int pages) = 0;
  virtual bool WritePage(const PageItemList& page) = 0;
  virtual bool Finish() = 0;
};

// Options of the results report's pages.
enum ResultsReportOptions : int {
  kReportFirstPage = 0x1,
  kReportSessionPages = 0x2,
  kReportStatistics = 0x10,
};

// The results report of one output (a print job or a file): a shooter's first page with the
// statistics, then pages listing the shots.
class ResultsReportPages {
 public:
  virtual ~ResultsReportPages() = default;
  // The layouts the shots cover, with their station names (null: none, not owned).
  virtual void SetStatistics(const LayoutTargetNameList* stations) = 0;
  virtual int CountPages(CUserDetails* shooter, const CShotLog* log, const CWorldDefinition* layout, int options) = 0;
  // The first page; the number of the log's shots it lists.
  virtual int BuildPages(PageItemList& page, CUserDetails* shooter, const CShotLog* log, const CWorldDefinition* layout,
                         const CString* label, int options) = 0;
  // A page of shots from first on, its title at top; the number of the next shot not yet listed.
  virtual int BuildSessionPage(PageItemList& page, CUserDetails* shooter, const CShotLog* log, const CString& title,
                               int first, int top, int options) = 0;
};
