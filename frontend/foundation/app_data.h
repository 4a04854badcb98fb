// CAppData: the front-end's one configuration object, TheAppData. Every part of the
// front-end reads it directly: the install, data and layouts folders, the path of every data
// file, the settings of "velkora.ini", the equipment of "velkora.ccc", the recent layouts and
// the calibration values of the simulator unit.
//
// Start-up, in this order (after the root message section is loaded):
//
//   TheAppData.SetDefaults(2);
//   CString missing;
//   if (!TheAppData.BuildFilePaths(&missing)) -> root message 503 with item 1 = missing; stop
//   TheAppData.ReadIniFile();                     // false on the first run: defaults stay
//   ...
//   if (!TheAppData.ReadEquipmentFile()) -> root message 504; stop
//   TheAppData.CopyLayoutFolder();
//
// and TheAppData.WriteIniFile() whenever settings change and at exit.
//
// Settings are public members named after their keys in "velkora.ini" (SoundData.Enable is
// SoundData.Enable), each in the type of its key: text CString, int, unsigned, short, double,
// float (the keys the engine takes in single precision), colours std::uint32_t.
//
// Files are reached only through the platform's FileSystem, and data files only in the data
// folder: when the system gives no shared data folder, every data-file path is empty,
// BuildFilePaths names the folder in the missing list, and nothing is read or written in
// whatever the current folder happens to be.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/app_platform.h"
#include "foundation/calibration_values.h"
#include "foundation/cartridge_list.h"
#include "foundation/equipment.h"
#include "foundation/text_list.h"
#include "platform/core/cstring.h"
#include "vkgraph.h"

class SimulatorControlServices;

// The template of the record that opens the simulator link.
struct SimOpenTemplate {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  CString description;
  CString serial;
  int heads = 0;
};

class CUserDetailsArray;
class SquadList;
// Defaults of the competition settings (the store's checksum text: eleven printable characters;
// the export key: 24 hex digits, three little-endian words).
inline constexpr wchar_t kCompetitionSealDefault[] = L"VkCmpStore1";
inline constexpr wchar_t kCompetitionExportKeyDefault[] = L"5b1e7a3c9d024f86a7c3e1d2";

// The longest release delay the configuration dialog takes (seconds): "TrapDelay",
// "InterShotDelay", "VoiceReleaseDelay", "OnReportDelay" and "RandomLaunchDelay" are held to 0 up
// to it when "velkora.ini" is read.
inline constexpr double kLongestReleaseDelay = 10;

class CAppData {
 public:
  // Finds the folders and the user's language (the platform must outlive the object).
  explicit CAppData(AppPlatform& platform);
  ~CAppData();
  CAppData(const CAppData&) = delete;
  CAppData& operator=(const CAppData&) = delete;

  AppPlatform& Platform() const { return *m_platform; }

  // ---- folders ------------------------------------------------------------------------
  CString installFolder;  // the program's folder, with its '\'
  CString dataFolder;     // common application data + "Velkora\"; empty when not found
  CString layoutsFolder;  // data folder + "Layouts4\"
  CString language;       // "eng" until the system or the start-up says otherwise
  // Why the data folder is empty (the system's words); empty when it was found.
  CString dataFolderProblem;

  // ---- data files (BuildFilePaths) ----------------------------------------------------
  CString settingsFile;           // data: velkora.ini
  CString usersFile;              // data: velkora.usf (copied from velkora.usg when missing)
  CString oldUsersFile;           // data: velkora.usr
  CString squadsFile;             // data: velkora.sqd
  CString equipmentFile;          // data: velkora.ccc
  CString simulatorSoundFile;     // install: vksound.wav
  CString simulatorFirmwareFile;  // install: QentraV4.hex (not shipped; need not exist)
  CString imagerFirmwareFile;     // install: ImagerPAS106V4.hex (not shipped; need not exist)
  CString defaultLayoutFile;      // install: Layouts4\default.wdf
  CString starterLayoutFile;      // install: Layouts4\trap-starter.wdf
  CString testPlateLayoutFile;    // install: Layouts4\testplate.wdf
  CString userGuideFile;          // install: VKManual\ENG\guide.html
  CString configTreeFile;         // install: velkora.cft

  // Data folder + name (the name may hold sub-folders); empty when there is no data folder.
  void DataFilePath(CString& out, const wchar_t* name) const;
  void InstallFilePath(CString& out, const wchar_t* name) const;
  CString DataFilePath(const wchar_t* name) const;
  CString InstallFilePath(const wchar_t* name) const;

  // Sets every data-file path. The install files that must exist and do not, and a data
  // folder that cannot be found or made, are listed in missing, each after "\r\n". True when
  // nothing is missing.
  bool BuildFilePaths(CString* missing = nullptr);
  // Makes the data folder's layouts folder and copies the shipped "shooter.*" and "*.tex"
  // files of the install folder's "Layouts4\" into it, overwriting; failures are skipped.
  void CopyLayoutFolder();

  // ---- settings (velkora.ini) ---------------------------------------------------------
  // Mode 2: every default (start-up); other modes: the settings only (the values marked as
  // start-up values keep what they hold), as the configuration dialog offers them.
  void SetDefaults(int mode);
  // Reads the settings file; true when it held ShooterToWall, false when it cannot be read.
  bool ReadIniFile();
  // One "Key=value" line; true when the key is known and its value was taken.
  bool ParseIniLine(const wchar_t* line);
  // Saves every setting (the previous file is kept as "velkora.ini.bak"). A failure is
  // reported to the user and leaves the file as it was.
  SaveResult WriteIniFile();
  // The whole settings file as written.
  CString FormatIniFile();
  // Lines of the file that were not taken (unknown keys, lines without '=', values that are
  // not numbers, comments of the user's own): written back as they were at the next save.
  std::vector<CString> keptIniLines;

  // ---- equipment (velkora.ccc) --------------------------------------------------------
  std::vector<std::unique_ptr<PelletRecord>> pellets;
  std::vector<std::unique_ptr<ShotLoadRecord>> shotLoads;
  std::vector<std::unique_ptr<ChokeRecord>> chokes;
  std::vector<std::unique_ptr<ClayRecord>> clays;
  std::unique_ptr<CCartridgeList> cartridges;  // made at the first reading

  // ---- shooters (the users file, read and written by the shooter data) ------------------
  std::shared_ptr<CUserDetailsArray> users;
  // ---- squads (the squads file, read and written by the squad code) ----------------------
  // Empty until start-up reads the file; freed, with every squad, when the object goes.
  std::shared_ptr<SquadList> squads;
  // Lines of the last reading that could not be read as they stand (also reported).
  std::vector<FileLineProblem> equipmentProblems;

  // Appends the four lists from the equipment file, gives keys to the chokes without one
  // and reloads the cartridge catalogue. On the first run the shipped file of the install
  // folder is copied to the data folder first. False when the file cannot be read.
  bool ReadEquipmentFile();
  // Appends the lists from the text of an equipment file (the reading of ReadEquipmentFile).
  void ParseEquipment(const std::string& fileBytes);
  SaveResult WriteEquipmentFile();
  CString FormatEquipmentFile() const;

  void AddChokeRecord(std::unique_ptr<ChokeRecord> record);
  bool DeleteChokeRecord(const ChokeRecord* record);
  bool DeleteClayRecord(const ClayRecord* record);
  ChokeRecord* FindChokeByKey(int key) const;

  // ---- calibration --------------------------------------------------------------------
  CalibrationValues calibration;
  // Imager types 0xFFFF, camera exposure, gain, colour gain and DAC offset 0, second
  // exposure -1.
  void ClearImagerSettings();
  // Section 1 "Manual", 0 "Auto" of the install folder's calibration defaults file
  // ("caldefaultsnew.txt" for device types above 1); a file that cannot be read changes
  // nothing.
  void ReadCalibrationDefaults(int manual);
  // Clears the servo offsets, sets the head limits of the device type and reads the
  // section that the setting Reprogram chooses ("AUTO": Auto, else Manual).
  void LoadCalibrationDefaults();
  // The imager frame of the open unit (328 x 256 or 712 x 584); CameraWidth and
  // CameraHeight are written as half of it.
  int imagerFrameWidth = 328;
  int imagerFrameHeight = 256;
  SimOpenTemplate simOpen;
  // Run-time values of the open unit (the engine binding sets them): its number of heads and its
  // head-1 imager type.
  short SimulatorHeadCount = 2;
  int SimulatorImagerType = 1;
  // 1 when the user's default locale measures in the US system (set at start-up, no key).
  int UsMeasurementLocale = 0;

  // ---- engine set-up records ----------------------------------------------------------
  // The engine's combined environment record (VKEnvironment) is where the configuration keeps
  // what has no key of its own: the unit's head blocks and reference points, the barrel pairs
  // and lengths, the physics constants, the servo mark distance. The keyed settings stay the
  // members above and are written into their places by GetEnvironmentRecord, each time the
  // record is handed out, so the two never disagree. SetDefaults(2) fills it.
  EnvironmentRecord environment{};
  // The target table handed over with it: one row per target row of the calibration.
  static constexpr int kMaxTargetTable = 255;
  ServoCalibrationPoint targetTable[kMaxTargetTable] = {};
  int targetTableCount = 0;

  EnvironmentRecord& GetEnvironmentRecord();
  void GetPhysicalRecord(PhysicalRecord* record) const;
  void GetRoomRecord(RoomRecord* record) const;
  // The record and the first count (up to 4) barrel entries.
  void GetShooterRecord(ShooterRecord* record, BarrelEntry* barrels, int count) const;
  void GetSimCalibrationRecord(SimulatorRecord* record) const;

  // ---- the unit's own calibration data ------------------------------------------------
  // Puts the integer calibration values into the environment record (general values,
  // reference points, head blocks) and the target table.
  void ApplyCalibrationDefaults();
  // Reads the unit's calibration data into the calibration values and applies them. Flags:
  // kReadServoOffsets reads the four servo offsets first; kReadOnly stops after reading the
  // EEPROM (nothing decoded). 0 on success; -1 on failure with nothing applied: an engine error
  // (its number in *error), or data the values cannot hold (an error box has said so; *error 0).
  enum { kReadServoOffsets = 1, kReadOnly = 2 };
  int ReadSimulatorCalibration(SimulatorControlServices& services, int flags, int* error = nullptr);
  // Writes the calibration values to the unit where its data live (flash file or EEPROM). Flags:
  // kWriteServoOffsets writes the servo offsets too; kWriteSignatureOnly writes no image. The
  // engine's error number (reported in the engine's error box), or -1 when nothing was written
  // because the values cannot be stored (an error box has said why).
  enum { kWriteServoOffsets = 1, kWriteSignatureOnly = 2 };
  int WriteCalibrationData(SimulatorControlServices& services, int flags);
  // Back to the installed calibration defaults on the unit and in the engine: the first failure
  // writing or reading the unit (an engine error number or -1), 0 when it holds the defaults (the
  // engine's answer to them does not count). Where the unit keeps its data is read from it first;
  // a unit that keeps none yet gets the EEPROM form.
  int ResetSimulatorCalibration(SimulatorControlServices& services);

  // ---- layouts ------------------------------------------------------------------------
  CTextList recentLayouts;  // full paths, newest first
  void AddRecentLayout(const CString& path);
  // From index i on (only i without search) the first entry that is not empty, exists, has
  // a '\' and is not named "New-Layout.wdf"; null when none.
  const CString* GetRecentLayout(int i, bool search) const;
  int SavedViewNumber = 0;

  double GetUsableWallHalfWidth(bool larger) const;

  // ---- the settings of velkora.ini, by group ------------------------------------------
  // User and simulator details
  CString UserLanguage, Voice;
  // Last used settings (distances in metres)
  CString WDFName, SquadLayoutName;
  int Target = 0, User = 0, ViewNumber = 0;
  CString InitialUserName, InitialGunName;
  float ShooterToWall = 0, ShooterHeight = 0, SimulatorToWall = 0, SimulatorHeight = 0, SimulatorToRight = 0;
  float SimulatorCentrePos = 0, SimulatorCentreHeight = 0, TiltAngle = 0, CeilingHeight = 0;
  float UsableWall = 0, UsableWallLeft = 0, UsableWallRight = 0;
  float UsableCeiling = 0, UsableCeilingLeft = 0, UsableCeilingRight = 0;
  float SlopeHeight = 0, SlopeLength = 0, SideWallLeft = 0, SideWallRight = 0;
  short SimInverted = 0;
  struct {
    double Attenuation = 0, HiddenAttenuation = 0;
    short Enable = 0, DistanceNear = 0, DistanceFar = 0, FrequencyNear = 0, FrequencyFar = 0;
  } SoundData;
  // Local settings (wind speed in m/s)
  float Latitude = 0, Height = 0, Temperature = 0, RelativeHumidity = 0, Pressure = 0, Orientation = 0;
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0;
  int WindDirectionMin = 0, WindDirectionMax = 0;
  double WindSpeedMin = 0, WindSpeedMax = 0;
  int WindUnits = 0;
  double HorizonHeight = 0, PCSpeed = 0, ClaySpeed = 0, TrapDelay = 0;
  CString TargetBackground;
  double InterShotDelay = 0;
  int Zoom = 0;
  double ZoomDistance = 0, BlinkTime = 0;
  int ARThreshold = 0, MicrophoneThreshold = 0;
  CString MicrophoneId;
  int ServoCycles = 0, ServoExerciseCycles = 0;
  double VoiceReleaseDelay = 0, OnReportDelay = 0, FixedLaunchDelay = 0, RandomLaunchDelay = 0;
  double AutoReleaseInterval = 0;
  int AutoReleaseOverride = 0, AutoReleaseSound = 0, MinConsecutiveShotInterval = 0;
  double TargetDistanceSound = 0, LaserAim = 0;
  int LaserStartingPosition = 0;
  // Camera settings and shot dot size
  unsigned ImagerTypes = 0;
  int CameraExposure = 0, CameraExposure2 = 0, CameraGain = 0, CameraColourGain = 0, CameraDacOffset = 0;
  int ShotDotSize = 0;
  // Options selected
  int ImperialMeasures = 0, Replay = 0, HoldPoint = 0, ShowSecond = 0, SoftwareRendering = 0, POIFormat = 0;
  // Report generator selection
  int ReportGenShooter = 0;
  CString ReportGenLayoutName;
  int ReportGenGun = 0, ReportGenTarget = 0, ReportGenShot = 0;
  unsigned ReportGenStartDate = 0, ReportGenEndDate = 0;
  // Shooting positions
  double KneelingProportion = 0, ProneProportion = 0;
  // Internal values (drag model of the shot)
  float MinCD = 0, MaxCD = 0, MaxMach = 0, CDCurvePower = 0;
  double MuzzleAdjustLimit = 0;
  // Calibration data
  CString DebugData, Reprogram;
  unsigned CalibrationAction = 0;
  CString ExtraFunctions;
  bool LeadData = false;
  int DistanceFormat = 0, DimensionChanges = 0;
  int WindowMaximized = 0, WindowLeft = 0, WindowTop = 0, WindowWidth = 0, WindowHeight = 0;
  int FrontViewLeft = 0, FrontViewTop = 0, FrontViewVisible = 0;
  // The test server's port (no settings key; only tests start a server).
  int testServerPort = 7610;
  int SideBarState = 0, ResultFontSize = 0, ViewScene = 0;
  double ClaySizeMultiplier2 = 0, MaxWallWidth = 0, MinDistanceFromWall = 0;
  unsigned MuzzleAlignOptions = 0, AlignBeforeRifleTarget = 0;
  int ProjViewLeft = 0, ProjViewTop = 0, ProjViewWidth = 0, ProjViewHeight = 0, ProjViewState = 0;
  int ProjectionViewStyle = 0, ProjectorWideScreen = 0, PreferLayoutImage = 0, ProjectorTrapOption = 0;
  unsigned ArcadeOptions = 0;
  std::uint32_t ProjectClayColour = 0;
  unsigned ProjectionDisplay = 0, ProjDisplayOptions = 0, ProjectionSetup = 0, ProjectorAlignMuzzle = 0;
  unsigned AutoExtendProjection = 0;
  double ClaySizeMultiplier = 0, TrapSizeMultiplier = 0;
  double ProjScreenLeft = 0, ProjScreenTop = 0, ProjScreenRight = 0, ProjScreenBottom = 0;
  int ProjectionRegionLeft = 0, ProjectionRegionTop = 0, ProjectionRegionRight = 0, ProjectionRegionBottom = 0;
  unsigned UnifiedView = 0, ViewState = 0;
  CString ProjectorImageFile;
  CString ProjectorImageRect;  // the shown part of the own picture, "%d,%d,%d,%d" (empty: all of it)
  int ProjectionRestartInterval = 0, ProjectionResultsTimeout = 0;
  double TestDistance = 0, ServoDistance = 0, CameraViewRatio = 0, CameraViewWidth = 0, MaxCameraError = 0;
  int IRDotSize = 0, CameraWidth = 0, CameraHeight = 0;
  // User preferences
  int FlyAround = 0, WalkBetweenStands = 0, SpeechLevel = 0, UseDirectSound = 0, NetworkMode = 0;
  unsigned NetworkChannel = 0;
  int ShowClayHalo = 0, ShowStatistics = 0;
  CString ShotSoundFile, RifleShotSoundFile, RovAzovezServer;
  // Web services: score cards; layout sharing; score, calibration-data uploads and login test.
  CString OnlineScorecardsHost, LayoutShareHost, WebServicesHost;
  // The competition store's checksum text and the competition export's key (24 hex digits).
  // They only show tampering: anyone holding the program can compute them.
  CString CompetitionSeal, CompetitionExportKey;
  int RovAzovezSensorOrientation = 0;
  double FixedCameraDistanceFromWall = 0, FixedCameraHorizontalOffset = 0, FixedCameraHeight = 0;
  double FixedCameraTiltAngle = 0;
  int FixedCameraFlags = 0;
  double FixedCameraHorzScale0 = 0, FixedCameraHorzScale1 = 0, FixedCameraVertScale0 = 0, FixedCameraVertScale1 = 0;
  double TargetDistance = 0, TargetDiameter = 0, TargetHeight = 0;
  int ShotsPerTarget = 0, ShotTime = 0, TargetTime = 0, TargetTrigger = 0, TargetCountdown = 0;
  int TargetAdjustX = 0, TargetAdjustY = 0;
  int ShowCoaching = 0, ShowShotResultsMode = 0, ShowConfigTree = 0, AutoUpgradeFirmware = 0;
  int SuppressWarnings = 0, DemoMode = 0;
  std::uint32_t ProjectionColours[4] = {};
  // Read, never written
  std::uint32_t ProjectClayOutlineColour = 0;

 private:
  AppPlatform* m_platform;
  FileSystem& Files() const { return m_platform->Files(); }
  void SetEnvironmentDefaults();
  // Root message n, or the English text given when the message file has none.
  CString RootText(unsigned n, const wchar_t* fallback) const;
  void ShowCalibrationError(unsigned message, const wchar_t* fallback) const;
};

// The front-end's configuration object (defined by the Windows program's platform).
extern CAppData TheAppData;
