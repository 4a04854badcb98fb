// CReportGeneratorDlg: the replay log's shots of one shooter, filtered by layout, station, gun,
// place in a pair and days, listed with check boxes and printed or saved as a PDF (table pages
// of the checked shots, then their statistics page), or shown in the statistics dialog. The log
// is read on a worker thread while a progress bar runs.
//
//   CReportGeneratorDlg dlg(app, outputs, host, logPath);
//   dlg.DoModal(frameWindow);
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "designer/layout_target_names.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "results/report_generator.h"
#include "results/report_output.h"
#include "results/results_report.h"
#include "results/win/report_outputs.h"

class CAppData;

// The shots the statistics dialog is opened on.
struct ReportStatisticsRequest {
  CUserDetails* shooter = nullptr;
  CString title;
  const CShotLog* shots = nullptr;
  const LayoutTargetNameList* stations = nullptr;
  std::int64_t first = 0, last = 0;  // file times of the oldest and newest shot listed
};

// What the dialog needs of the program above it.
class ReportGeneratorHost {
 public:
  virtual ~ReportGeneratorHost() = default;
  // The main window's shooter (may be null).
  virtual CUserDetails* CurrentShooter() = 0;
  // The 3D view's result text of a shot made with its message (771 or 772).
  virtual CString ShotResult(const CReplayShot& shot, int message) = 0;
  // The results report that lays out the statistics page.
  virtual std::unique_ptr<ResultsReportPages> MakeReport() = 0;
  virtual void ShowStatistics(HWND owner, const ReportStatisticsRequest& request) = 0;
};

class CReportGeneratorDlg : public CDialogImpl<CReportGeneratorDlg>, private ReportGeneratorTexts {
 public:
  enum { IDD = 277 };
  enum : int {
    kShooterCombo = 1219,
    kLayoutCombo = 1220,
    kStationCombo = 1362,
    kGunCombo = 1139,
    kPlaceCombo = 1221,
    kFirstDayPicker = 1446,
    kLastDayPicker = 1447,
    kShotList = 1445,
    kProgressBar = 1137,
    kProgressText = 1450,
    kFilterGroup = 1451,
    kPrintButton = 1001,
    kPdfButton = 1004,
    kStatisticsButton = 1005,
    kHelpButton = 9,
  };
  static constexpr UINT kLoadFinished = WM_USER + 20;
  static constexpr UINT_PTR kProgressTimer = 15;

  // The log at logPath, read with the configuration's shooters and chokes. All must outlive the
  // dialog.
  CReportGeneratorDlg(CAppData& app, ReportOutputs& outputs, ReportGeneratorHost& host, const CString& logPath);
  ~CReportGeneratorDlg() override;

  BEGIN_MSG_MAP(CReportGeneratorDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(kLoadFinished, OnLoadFinished)
    COMMAND_ID_HANDLER(IDOK, OnClose)
    COMMAND_ID_HANDLER(IDCANCEL, OnClose)
    COMMAND_ID_HANDLER(kHelpButton, OnHelp)
    COMMAND_ID_HANDLER(kPrintButton, OnPrint)
    COMMAND_ID_HANDLER(kPdfButton, OnSavePdf)
    COMMAND_ID_HANDLER(kStatisticsButton, OnStatistics)
    COMMAND_HANDLER(kShooterCombo, CBN_SELCHANGE, OnShooterChanged)
    COMMAND_HANDLER(kLayoutCombo, CBN_SELCHANGE, OnLayoutChanged)
    COMMAND_HANDLER(kStationCombo, CBN_SELCHANGE, OnFilterChanged)
    COMMAND_HANDLER(kGunCombo, CBN_SELCHANGE, OnFilterChanged)
    COMMAND_HANDLER(kPlaceCombo, CBN_SELCHANGE, OnFilterChanged)
    NOTIFY_HANDLER(kFirstDayPicker, DTN_DATETIMECHANGE, OnDayChanged)
    NOTIFY_HANDLER(kLastDayPicker, DTN_DATETIMECHANGE, OnDayChanged)
    NOTIFY_HANDLER(kShotList, LVN_ITEMCHANGED, OnListItemChanged)
  END_MSG_MAP()

  const ReportGenerator& Generator() const { return m_generator; }

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLoadFinished(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnClose(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  LRESULT OnPrint(WORD, WORD, HWND, BOOL&);
  LRESULT OnSavePdf(WORD, WORD, HWND, BOOL&);
  LRESULT OnStatistics(WORD, WORD, HWND, BOOL&);
  LRESULT OnShooterChanged(WORD, WORD, HWND, BOOL&);
  LRESULT OnLayoutChanged(WORD, WORD, HWND, BOOL&);
  LRESULT OnFilterChanged(WORD, WORD, HWND, BOOL&);
  LRESULT OnDayChanged(int, LPNMHDR, BOOL&);
  LRESULT OnListItemChanged(int, LPNMHDR, BOOL&);

  // ReportGeneratorTexts
  CString Text(int n) override;
  bool Imperial() override;
  CString ShotResult(const CReplayShot& shot, int message) override;

  void StopScan();
  void FillLayouts(const CString* select);
  void FillStations(int select);
  void FillGuns(int select);
  // Refills the list from the filter controls and keeps them as the saved filter.
  void Refresh();
  void FillList();
  CUserDetails* SelectedShooter() const;
  const CString* SelectedLayout() const;
  int ComboData(int id) const;
  int PickerDay(int id) const;
  void SetPickerDay(int id, std::int64_t fileTime);
  CString BuildTitle() const;
  // The table pages and the statistics page; false when a page was not taken.
  // Begin, the pages and Finish; WriteReportPages writes the pages alone.
  bool WritePages(PageOutput& output, int tablePages);
  bool WriteReportPages(PageOutput& output, int tablePages);
  void ReportFailure(int message, int error, const CString& path);

  ReportOutputs& m_outputs;
  ReportGeneratorHost& m_host;
  CMessageSection m_section;
  CDialogHelper m_helper;
  CReplayLog m_log;
  LayoutTargetNameList m_stations;
  ReportGenerator m_generator;
  CUserDetails* m_shooter = nullptr;  // chosen in combo 1219
  std::vector<CString> m_layouts;     // of the shooter in combo 1220, data: the place here
  std::thread m_scan;
  bool m_scanning = false;
  bool m_ownChange = false;  // a check change made by the dialog itself
  bool m_loading = false;    // the pickers are set from the scan
};
