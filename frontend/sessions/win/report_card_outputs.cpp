/*
 * Makes a fresh results report on each call, dated with the local clock at that moment and told
 * whether the dialogs' units are non-metric.
 */
#include "sessions/win/report_card_outputs.h"

#include "foundation/win/dialog_helper.h"
#include "results/results_report.h"

std::unique_ptr<ResultsReportPages> PagesReportOutputs::MakeReport() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  DateParts date;
  date.year = now.wYear;
  date.month = now.wMonth;
  date.day = now.wDay;
  date.hour = now.wHour;
  date.minute = now.wMinute;
  date.second = now.wSecond;
  CDialogHelper units(nullptr);
  return std::make_unique<ResultsReport>(m_platform, !units.UsesMetricUnits(), date);
}
