// The system configuration dialog (template 204) and its advanced dialog (template 238), portable:
// what their controls show, the checks and the storing of OK, the unit switch, the defaults, the
// language list and the room boundary test. The dialogs' windows are a ConfigurationForm; the
// main window lends the rest as a ConfigurationHost.
//
//   SystemConfigCore core(app, host, &access);
//   core.Start(form);                       // the dialog's start: lists, fill, unit labels
//   if (core.Ok(form)) EndDialog(1);        // else a warning was shown and nothing stored
#pragma once
#include <cstdint>
#include <vector>

#include "data/release_settings.h"
#include "data/user_access_file.h"
#include "foundation/app_data.h"
#include "platform/core/cstring.h"
#include "vkgraph.h"

class MaintenanceUnit;

enum SystemConfigControls {
  kCfgRoomTest = 1001,
  kCfgDefaults = 1002,
  kCfgAdvanced = 1003,
  kCfgSecondOk = 1004,
  kCfgClaySpeed = 1016,
  kCfgTrapDelay = 1017,
  kCfgInterShotDelay = 1018,
  kCfgArThreshold = 1019,
  kCfgZoom = 1021,
  kCfgShooterToWall = 1023,
  kCfgSimulatorToWall = 1024,
  kCfgSimulatorHeight = 1025,
  kCfgTilt = 1026,
  kCfgSimulatorOffset = 1027,
  kCfgCeiling = 1028,
  kCfgWallLeft = 1029,
  kCfgWallRight = 1030,
  kCfgHorizon = 1031,
  kCfgReplay = 1034,
  kCfgShowSecond = 1035,
  kCfgSoundData = 1036,
  kCfgWindDirectionMax = 1039,
  kCfgWindDirectionMin = 1040,
  kCfgWindSpeedMax = 1041,
  kCfgWindSpeedMin = 1042,
  kCfgSpeech = 1138,
  kCfgShotSound = 1139,
  kCfgUnifiedView = 1140,
  kCfgLanguage = 1141,
  kCfgVoice = 1142,
  kCfgHorizonUnit = 1239,
  kCfgExposureButton = 1240,
  kCfgDelaysButton = 1299,
  kCfgVoiceReleaseButton = 1300,
  kCfgOwnEyeHeight = 1444,
  kCfgWindUnit = 1454,
  kCfgClayHalo = 1503,
  kCfgStatistics = 1504,
  kCfgZoomUnit = 1553,
  kCfgExposure = 1569,
  kCfgExposure2 = 1571,
  kCfgFontSize = 1572,
  kCfgMicrophoneId = 1779,
  kCfgMicrophoneText = 1785,
  kCfgMicrophoneThreshold = 1786,
  kCfgHorizonLabel = 1822,
};

enum AdvancedConfigControls {
  kAdvLaserStart = 1002,
  kAdvSlopeLength = 1032,
  kAdvImperial = 1033,
  kAdvDistanceFormat = 1035,
  kAdvLatitude = 1036,
  kAdvSimInverted = 1037,
  kAdvSoftwareRendering = 1038,
  kAdvAltitude = 1039,
  kAdvTemperature = 1040,
  kAdvAccessControl = 1041,
  kAdvSideWallLeft = 1042,
  kAdvSideWallRight = 1043,
  kAdvShootersPay = 1044,
  kAdvSecondFlag = 1045,
  kAdvSlopeHeight = 1031,
  kAdvPoiFormat = 1138,
  kAdvAdminSettings = 4,
  kAdvPaymentOptions = 5,
  kAdvMaintenance = 10,
};

// Messages of section "SystemConfig" (and the root section's 601, 602).
enum SystemConfigMessages {
  kCfgCaption = 1,
  kCfgMetres = 50,
  kCfgInches = 70,
  kCfgMicrophoneUnit = 114,
  kCfgMicrophoneComputer = 115,
  kCfgWidthChanged = 220,
  kCfgSaveLayoutDelays = 221,
  kCfgLanguageChanged = 224,
  kCfgLaserStartChanged = 223,
  kCfgSystemLanguage = 250,
  kCfgTiltedRoom = 601,
  kCfgPointRefused = 602,
};

// Messages of section "AdvancedConfig".
enum AdvancedConfigMessages {
  kAdvCaption = 1,
  kAdvMetres = 50,
  kAdvInches = 70,
  kAdvSlopeTooHigh = 221,
  kAdvRenderingRestart = 220,
  // Access control stays off: the administrator did not choose a password of his own.
  kAdvAccessStaysOff = 230,
};

// The controls of a configuration dialog as the core reads and writes them.
class ConfigurationForm {
 public:
  virtual ~ConfigurationForm() = default;
  virtual CString Text(int id) = 0;
  virtual void SetText(int id, const CString& text) = 0;
  virtual bool Checked(int id) = 0;
  virtual void SetChecked(int id, bool checked) = 0;
  virtual void Enable(int id, bool enable) = 0;
  // Drop lists: emptied, filled with text and data, selected by index; the data of the selected
  // entry, -1 when none is.
  virtual void ClearList(int id) = 0;
  virtual void AddListEntry(int id, const CString& text, int data) = 0;
  virtual void SelectListEntry(int id, int index) = 0;
  virtual int SelectedListIndex(int id) = 0;
  virtual int SelectedListData(int id) = 0;
  // Trackbars.
  virtual int Position(int id) = 0;
  virtual void SetPosition(int id, int position) = 0;
  // Message n of the dialog's section, item 1 replaced when given.
  virtual CString Message(int n, const CString& item1 = CString()) = 0;
  // The helper's warnings (root messages 541 and 545); the range warning selects the field.
  virtual void RangeWarning(int id, int label, double minimum, double maximum, bool integer) = 0;
  virtual void OrderWarning(int label1, int label2) = 0;
  // Message n of the dialog's section: a Yes/No question (true for Yes), an OK/Cancel question
  // (true for OK), a notice.
  virtual bool AskYesNo(int message) = 0;
  virtual bool AskOkCancel(int message) = 0;
  virtual void Notice(int message) = 0;
  // A notice of section "AdvancedConfig", over the system dialog.
  virtual void AdvancedNotice(int message) = 0;
  // The administrator settings dialog without its store flag: true after OK with the new password.
  virtual bool RunAdminSettings(UserAccessFile& access, CString& password) = 0;
};

// The main window's current layout as the dialog sees it.
struct ConfigLayout {
  bool present = false;
  CString path;
  double minimumDelay = 0;
  double maximumDelay = 0;
  int simulatorAngle = 0;
};

struct VoiceSetEntry {
  CString name;
  CString description;
};

struct VoiceReleaseChoice {
  int result = 2;
  CString microphoneId;
  int unitThreshold = 0;
  int microphoneThreshold = 0;
};

struct ExposureChoice {
  int result = 2;
  int gain = 0;
  int exposure = 0;
};

// What the main window lends the dialogs.
class ConfigurationHost {
 public:
  virtual ~ConfigurationHost() = default;
  virtual ConfigLayout CurrentLayout() = 0;
  // The layout file loaded afresh into a temporary layout (its simulator angle not pushed into the
  // settings).
  virtual ConfigLayout LoadLayoutFile(const CString& path) = 0;
  // The current layout's delays in memory, and into its custom settings.
  virtual void SetLayoutDelays(double minimum, double maximum) = 0;
  virtual void SaveLayoutDelays(double minimum, double maximum) = 0;
  // The current shooter's own (raw) eye height, and the shooter the access questions speak for.
  virtual double RawEyeHeight() = 0;
  virtual AccessShooter CurrentShooter() = 0;
  virtual std::vector<int> UserIds() = 0;
  // The 3D view.
  virtual bool IsSimulatorReady() = 0;
  virtual void SetEnvironment() = 0;
  virtual std::uint16_t SimTarget(const SimTargetRecord& record) = 0;
  virtual void SimStop() = 0;
  virtual void PlaySoundFile(const CString& path) = 0;
  virtual void WriteSetup(int software) = 0;
  virtual void ShowScene(int scene) = 0;
  virtual void RepaintViews() = 0;
  virtual void Sleep(int milliseconds) = 0;
  // The user's default locale's abbreviated language name, lower case; empty when none.
  virtual CString LocaleLanguage() = 0;
  // The install folder's "Messages\vk???.cmf" files (full paths), and message 6 of a file's
  // section "Velkora": false when the section does not open.
  virtual std::vector<CString> LanguageFiles() = 0;
  virtual bool LanguageFileName(const CString& path, CString& name) = 0;
  virtual std::vector<VoiceSetEntry> VoiceSets() = 0;
  // The set-up dialogs of other parts, over the configuration dialog.
  virtual VoiceReleaseChoice RunVoiceRelease(const CString& microphoneId, int unitThreshold,
                                             int microphoneThreshold) = 0;
  virtual ExposureChoice RunExposure() = 0;
  // The unit as the maintenance dialog works on it.
  virtual MaintenanceUnit* Maintenance() = 0;
};

// The advanced dialog's fields, copied at the system dialog's construction.
struct AdvancedConfigValues {
  int shotDotSize = 0;
  int poiFormat = 0;
  int distanceFormat = 0;
  int softwareRendering = 0;
  int laserStart = 0;
  bool imperial = false;
  int holdPoint = 0;
  double ceiling = 0;
  double slopeHeight = 0;
  double slopeLength = 0;
  double sideWallLeft = 0;
  double sideWallRight = 0;
  int simInverted = 0;
  double latitude = 0;
  double altitude = 0;
  double temperature = 0;
  int accessMode = 0;
  int paymentChoice = 0;
  int secondFlag = 0;
  CString newAdminPassword;
};

// The advanced dialog's logic over its form.
class AdvancedConfigCore {
 public:
  // Without a usable access file a new one is made with access control off (every password the
  // built-in one); the dialog still offers access control on, which the system dialog's OK
  // writes only once the administrator has a password of his own.
  AdvancedConfigCore(CAppData& app, ConfigurationHost& host);

  AdvancedConfigValues values;
  // Set by the owner before each run.
  UserAccessFile* access = nullptr;
  bool simulatorReady = true;

  void Fill(ConfigurationForm& form);
  void SetUnitLabels(ConfigurationForm& form);
  void OnAccessControl(ConfigurationForm& form);
  void OnSecondFlag(ConfigurationForm& form);
  void OnImperial(ConfigurationForm& form);
  void OnAdminSettings(ConfigurationForm& form);
  // The checks of OK in order, then the fields; false keeps the dialog open.
  bool Ok(ConfigurationForm& form);
  CString LengthText(double metres) const;
  double ReadLength(ConfigurationForm& form, int id) const;

 private:
  CAppData& m_app;
  ConfigurationHost& m_host;
  bool m_shownImperial = false;
  void EnableAccessControls(ConfigurationForm& form);
};

enum class RoomTestResult { kTilted, kInvalid, kDone, kRefused };

class SystemConfigCore {
 public:
  SystemConfigCore(CAppData& app, ConfigurationHost& host, UserAccessFile* access);

  // The dialog's own state.
  bool secondOk = true;
  bool imperial = false;
  int windUnit = 0;
  int cameraGain = 0;
  CString localeCode;
  std::vector<CString> languages;  // "code.name"
  DelaySettings delays;            // the delays dialog's copy; its window width the layout's
  bool layoutDelays = false;
  double layoutMinimum = 0;
  double layoutMaximum = 0;
  AdvancedConfigCore advanced;

  // Steps 2 and 3 of the dialog's start.
  void Start(ConfigurationForm& form);
  int BuildLanguageList();
  void FillControls(ConfigurationForm& form, const CAppData& from);
  void SetLengthUnitLabels(ConfigurationForm& form);
  bool Ok(ConfigurationForm& form);
  bool ValidateRoomValues(ConfigurationForm& form);
  void ReadRoomValues(ConfigurationForm& form, CAppData& to);
  void SwitchUnits(ConfigurationForm& form, bool newImperial);
  // Buttons and notifications.
  void Defaults(ConfigurationForm& form);
  void OnOwnEyeHeight(ConfigurationForm& form);
  void OnWindUnit(ConfigurationForm& form);
  void OnShotSound(ConfigurationForm& form);
  void OnVoiceRelease(ConfigurationForm& form);
  void OnExposure(ConfigurationForm& form);
  // After the advanced dialog's OK: its unit choice.
  void AfterAdvanced(ConfigurationForm& form);
  // Button 1001; the caller shows root message 601 or 602 by the result.
  RoomTestResult RoomTest(ConfigurationForm& form);
  // The laser traces the room's boundary through the host. Needs no dialog object (no core is
  // made, so the advanced part reads or makes no access file): the projector set-up tests the
  // room it has just stored with the stored values.
  static RoomTestResult TestRoomBoundary(CAppData& app, ConfigurationHost& host, double ceiling, double left,
                                         double right);
  static RoomTestResult TestStoredRoomBoundary(CAppData& app, ConfigurationHost& host);

  CString LengthText(double metres) const;
  double ReadLength(ConfigurationForm& form, int id) const;

 private:
  CAppData& m_app;
  ConfigurationHost& m_host;
  UserAccessFile* m_access;

  bool CheckInt(ConfigurationForm& form, int id, int label, int minimum, int maximum);
  bool CheckReal(ConfigurationForm& form, int id, int label, double minimum, double maximum);
  bool CheckLength(ConfigurationForm& form, int id, int label, double minimum, double maximum);
  void StoreAccess(ConfigurationForm& form);
};
