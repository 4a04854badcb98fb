// The calibration sheet: the main page runs the unit's automatic calibration through the outside
// library "VKCalibrate.dll" of the install folder (when it is there) and sends the calibration
// data it returns to the calibration data service; the firmware page holds the three firmware
// image files the request names. The action table and the request are calibration_core's.
//
//   INT_PTR r = RunCalibrationSheet(frame, TheAppData);   // modal; velkora.ini written after
#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/property_sheet.h"
#include "setup/calibration_core.h"

class CAppData;

enum CalibrationDialogIds {
  IDD_CALIBRATION_MAIN = 329,
  IDD_CALIBRATION_FIRMWARE = 283,
  IDC_CALIBRATION_CONTROLLER = 1378,
  IDC_CALIBRATION_IMAGER_A = 1379,
  IDC_CALIBRATION_IMAGER_B = 1380,
  IDC_CALIBRATION_BROWSE_FIRST = 1001,  // 1001..1003 browse for 1378..1380
  IDC_CALIBRATION_BROWSE_LAST = 1003,
};

class CCalibrationFirmwarePage : public CPropertyPageImpl<CCalibrationFirmwarePage> {
 public:
  enum { IDD = IDD_CALIBRATION_FIRMWARE };
  CCalibrationFirmwarePage(CAppData& app, const wchar_t* title);

  // 0 the controller firmware, 1 "ImagerPAS106V4.hex", 2 "ImagerOV7221V4.hex".
  const CString& Path(int index) const { return m_paths[index]; }
  // The open-file dialog for one path: 1 when a file was chosen (the path and its edit take
  // it), else 2 and nothing changes.
  int Browse(int index);

  BEGIN_MSG_MAP(CCalibrationFirmwarePage)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_RANGE_HANDLER(IDC_CALIBRATION_BROWSE_FIRST, IDC_CALIBRATION_BROWSE_LAST, OnBrowse)
    CHAIN_MSG_MAP(CPropertyPageImpl<CCalibrationFirmwarePage>)
  END_MSG_MAP()

 private:
  CMessageSection m_section;
  CString m_paths[3];

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnBrowse(WORD, WORD id, HWND, BOOL&);
};

class CCalibrationMainPage : public CPropertyPageImpl<CCalibrationMainPage> {
 public:
  enum { IDD = IDD_CALIBRATION_MAIN };
  CCalibrationMainPage(CAppData& app, CCalibrationFirmwarePage& firmware, const wchar_t* title);
  ~CCalibrationMainPage();
  CCalibrationMainPage(const CCalibrationMainPage&) = delete;
  CCalibrationMainPage& operator=(const CCalibrationMainPage&) = delete;

  bool HasLibrary() const { return m_library != nullptr; }
  std::uint16_t SupportedActions() const { return m_supported; }
  // The request filled and handed to the library; its data block uploaded and freed. Without
  // the library nothing happens.
  void RunCalibration(std::uint16_t action);

  BEGIN_MSG_MAP(CCalibrationMainPage)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_RANGE_HANDLER(kCalibrationLargeFirst, kCalibrationLargeLast, OnLargeButton)
    COMMAND_ID_HANDLER(kCalibrationRun, OnCalibrate)
    COMMAND_RANGE_HANDLER(kCalibrationSteps, kCalibrationRadio80, OnActionControl)
    COMMAND_RANGE_HANDLER(kCalibrationCheck01, kCalibrationCheck400, OnActionControl)
    CHAIN_MSG_MAP(CPropertyPageImpl<CCalibrationMainPage>)
  END_MSG_MAP()

 private:
  using VersionFn = std::uint32_t(WINAPI*)();
  using QueryFn = void(WINAPI*)(CalibrationQueryRecord*);
  using CalibrateFn = std::uint16_t(WINAPI*)(std::uint8_t*);
  using FreeFn = void(WINAPI*)(void*);

  CAppData& m_app;
  CCalibrationFirmwarePage& m_firmware;
  CMessageSection m_section;
  CDialogHelper m_helper;
  HMODULE m_library = nullptr;
  VersionFn m_version = nullptr;
  QueryFn m_query = nullptr;
  CalibrateFn m_calibrate = nullptr;
  FreeFn m_free = nullptr;
  std::uint16_t m_supported = kCalibrationAllActions;
  char m_ansiPaths[3][260] = {};

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLargeButton(WORD, WORD id, HWND, BOOL&);
  LRESULT OnCalibrate(WORD, WORD, HWND, BOOL&);
  LRESULT OnActionControl(WORD, WORD, HWND, BOOL&);
  CalibrationChoice Choice() const;
  void ShowChoice(const CalibrationChoice& choice);
  void ShowEnabledStates();
};

class CCalibrationPropertySheet : public CPropertySheetImpl<CCalibrationPropertySheet> {
 public:
  explicit CCalibrationPropertySheet(const wchar_t* caption) : CPropertySheetImpl<CCalibrationPropertySheet>(caption) {}
  BEGIN_MSG_MAP(CCalibrationPropertySheet)
  END_MSG_MAP()
};

// The sheet over the owner, modal; the settings file written after. Its modal result.
INT_PTR RunCalibrationSheet(HWND owner, CAppData& app);

// Posts the calibration data to "/caldata/%06d" of the web services host (verified HTTPS, the
// octet-stream type); a failure asks message 190 of the section (Retry, Cancel). 0 once sent;
// after Cancel the last post's result (-1 when no session could be opened).
int UploadCalibrationData(CAppData& app, HWND owner, CMessageSection& section, std::uint32_t serial,
                          const std::uint8_t* data, std::uint32_t length);
