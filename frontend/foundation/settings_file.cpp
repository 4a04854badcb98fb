// "velkora.ini": the settings of CAppData, one "Key=value" line each, grouped under comment
// banners. One table gives every key with its member, its type and when it is written, so
// reading and writing cannot drift apart.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <type_traits>

#include "foundation/app_data.h"
#include "foundation/number_text.h"
#include "foundation/played_sounds.h"
#include "foundation/text_file.h"
#include "foundation/web_hosts.h"

namespace {

// The kind decides three things that must agree: the member's type (KindType), the text written
// (ValueText) and the way that text is read (StoreValue). A new kind needs an entry in each of
// them.
enum class Kind {
  Group,  // a banner, not a key
  Text,
  LayoutName,  // written as the file name, read back into the install folder's Layouts4
  Int,
  Uint,
  Int16,
  Real,
  Real32,
  Colour,    // "%08x", read as hexadecimal
  Flag,      // 0 or 1
  Colours4,  // four colours "%08x,%08x,%08x,%08x"
};

// Tested by ShouldWrite at each save. A key that fails its condition is left out of the file, so
// the next read does not touch its member and the value set before that read stands.
enum class When {
  Always,
  NotEmpty,
  NotZero,
  AboveZero,
  ZeroOrAbove,
  FirstNotZero,  // the first of the four colours
  ExposureRule,  // CameraExposure2: see WriteValue
  Never,         // read, never written
};

// Declared without a body, so a kind that has no specialisation below, such as Group, cannot be
// used with VK_SLOT: it stops the build instead of giving a wrong cast.
template <Kind K>
struct KindType;
template <>
struct KindType<Kind::Text> {
  using type = CString;
};
template <>
struct KindType<Kind::LayoutName> {
  using type = CString;
};
template <>
struct KindType<Kind::Int> {
  using type = int;
};
template <>
struct KindType<Kind::Uint> {
  using type = unsigned;
};
template <>
struct KindType<Kind::Int16> {
  using type = short;
};
template <>
struct KindType<Kind::Real> {
  using type = double;
};
template <>
struct KindType<Kind::Real32> {
  using type = float;
};
template <>
struct KindType<Kind::Colour> {
  using type = std::uint32_t;
};
template <>
struct KindType<Kind::Flag> {
  using type = bool;
};
// The array type keeps its length, so the check in VK_SLOT refuses a member with more or fewer
// than four colours.
template <>
struct KindType<Kind::Colours4> {
  using type = std::uint32_t[4];
};

struct Key {
  const wchar_t* name;  // the key, or a group's title
  Kind kind;
  // Returns the address of the member in the given object. A function is used instead of a member
  // pointer so that one table can hold members of different types and nested ones such as
  // SoundData.Enable. It is null for a group, so the kind must be tested before it is called.
  void* (*slot)(CAppData&);
  When write;
  bool read;  // false: written, never read
};

// The lambda captures nothing, which lets it convert to the plain function pointer in Key. The
// address loses its type as void*, so the assertion is what ties the member to its kind: a double
// member listed as Real32 would not compile, where At would otherwise read it as a float.
#define VK_SLOT(kind, member)                                                                              \
  ([](CAppData& a) -> void* {                                                                              \
    static_assert(std::is_same_v<std::remove_reference_t<decltype(a.member)>, KindType<Kind::kind>::type>, \
                  "the member " #member " does not have the type of its key");                             \
    return &a.member;                                                                                      \
  })
#define VK_KEY(name, kind, member) \
  { name, Kind::kind, VK_SLOT(kind, member), When::Always, true }
#define VK_KEY_IF(name, kind, member, when) \
  { name, Kind::kind, VK_SLOT(kind, member), When::when, true }
// For values that the file shows but that are not taken back from it. The key still has to be in
// the table: ParseIniLine then counts its line as known, where an unknown line would be kept and
// stand in the file a second time after the next save.
#define VK_KEY_WRITTEN(name, kind, member) \
  { name, Kind::kind, VK_SLOT(kind, member), When::Always, false }
// The title sits in the name field and the slot is null. FindKey and FormatIniFile both test for
// Group before they treat an entry as a key.
#define VK_GROUP(title) \
  { title, Kind::Group, nullptr, When::Always, false }

// The order here is the order of the lines in the file, and a group's banner stands above the keys
// that follow it. Names must differ by more than case, since FindKey returns the first match.
// "Layout" must stay out of the table because ParseIniLine handles it before looking here.
const Key kKeys[] = {
    VK_GROUP(L"User and simulator details"),
    VK_KEY_IF(L"UserLanguage", Text, UserLanguage, NotEmpty),
    VK_KEY_IF(L"Voice", Text, Voice, NotEmpty),

    VK_GROUP(L"Last used settings (Distances are stored in metres)"),
    VK_KEY(L"WDFName", LayoutName, WDFName),
    VK_KEY_IF(L"SquadLayoutName", LayoutName, SquadLayoutName, NotEmpty),
    VK_KEY(L"Target", Int, Target),
    VK_KEY(L"User", Int, User),
    VK_KEY(L"ViewNumber", Int, ViewNumber),
    VK_KEY(L"InitialUserName", Text, InitialUserName),
    VK_KEY(L"InitialGunName", Text, InitialGunName),
    VK_KEY(L"ShooterToWall", Real32, ShooterToWall),
    VK_KEY(L"ShooterHeight", Real32, ShooterHeight),
    VK_KEY(L"SimulatorToWall", Real32, SimulatorToWall),
    VK_KEY(L"SimulatorHeight", Real32, SimulatorHeight),
    VK_KEY(L"SimulatorToRight", Real32, SimulatorToRight),
    VK_KEY(L"SimulatorCentrePos", Real32, SimulatorCentrePos),
    VK_KEY(L"SimulatorCentreHeight", Real32, SimulatorCentreHeight),
    VK_KEY_WRITTEN(L"TiltAngle", Real32, TiltAngle),
    VK_KEY(L"CeilingHeight", Real32, CeilingHeight),
    VK_KEY_WRITTEN(L"UsableWall", Real32, UsableWall),
    VK_KEY(L"UsableWallLeft", Real32, UsableWallLeft),
    VK_KEY(L"UsableWallRight", Real32, UsableWallRight),
    VK_KEY_WRITTEN(L"UsableCeiling", Real32, UsableCeiling),
    VK_KEY(L"UsableCeilingLeft", Real32, UsableCeilingLeft),
    VK_KEY(L"UsableCeilingRight", Real32, UsableCeilingRight),
    VK_KEY(L"SlopeHeight", Real32, SlopeHeight),
    VK_KEY(L"SlopeLength", Real32, SlopeLength),
    VK_KEY(L"SideWallLeft", Real32, SideWallLeft),
    VK_KEY(L"SideWallRight", Real32, SideWallRight),
    VK_KEY(L"SimInverted", Int16, SimInverted),
    VK_KEY(L"SoundData.Attenuation", Real, SoundData.Attenuation),
    VK_KEY(L"SoundData.HiddenAttenuation", Real, SoundData.HiddenAttenuation),
    VK_KEY(L"SoundData.Enable", Int16, SoundData.Enable),
    VK_KEY(L"SoundData.DistanceNear", Int16, SoundData.DistanceNear),
    VK_KEY(L"SoundData.DistanceFar", Int16, SoundData.DistanceFar),
    VK_KEY(L"SoundData.FrequencyNear", Int16, SoundData.FrequencyNear),
    VK_KEY(L"SoundData.FrequencyFar", Int16, SoundData.FrequencyFar),

    VK_GROUP(L"Local settings (Wind speed is in metres per second)"),
    VK_KEY(L"Latitude", Real32, Latitude),
    VK_KEY(L"Height", Real32, Height),
    VK_KEY(L"Temperature", Real32, Temperature),
    VK_KEY(L"RelativeHumidity", Real32, RelativeHumidity),
    VK_KEY(L"Pressure", Real32, Pressure),
    VK_KEY(L"Orientation", Real32, Orientation),
    VK_KEY(L"Year", Int, Year),
    VK_KEY(L"Month", Int, Month),
    VK_KEY(L"Day", Int, Day),
    VK_KEY(L"Hour", Int, Hour),
    VK_KEY(L"Minute", Int, Minute),
    VK_KEY(L"WindDirectionMin", Int, WindDirectionMin),
    VK_KEY(L"WindDirectionMax", Int, WindDirectionMax),
    VK_KEY(L"WindSpeedMin", Real, WindSpeedMin),
    VK_KEY(L"WindSpeedMax", Real, WindSpeedMax),
    VK_KEY(L"WindUnits", Int, WindUnits),
    VK_KEY(L"HorizonHeight", Real, HorizonHeight),
    VK_KEY(L"PCSpeed", Real, PCSpeed),
    VK_KEY(L"ClaySpeed", Real, ClaySpeed),
    VK_KEY(L"TrapDelay", Real, TrapDelay),
    VK_KEY(L"TargetBackground", Text, TargetBackground),
    VK_KEY(L"InterShotDelay", Real, InterShotDelay),
    VK_KEY(L"Zoom", Int, Zoom),
    VK_KEY(L"ZoomDistance", Real, ZoomDistance),
    VK_KEY(L"BlinkTime", Real, BlinkTime),
    VK_KEY(L"ARThreshold", Int, ARThreshold),
    VK_KEY(L"MicrophoneThreshold", Int, MicrophoneThreshold),
    VK_KEY(L"MicrophoneId", Text, MicrophoneId),
    VK_KEY(L"ServoCycles", Int, ServoCycles),
    VK_KEY(L"ServoExerciseCycles", Int, ServoExerciseCycles),
    VK_KEY(L"VoiceReleaseDelay", Real, VoiceReleaseDelay),
    VK_KEY(L"OnReportDelay", Real, OnReportDelay),
    VK_KEY(L"FixedLaunchDelay", Real, FixedLaunchDelay),
    VK_KEY(L"RandomLaunchDelay", Real, RandomLaunchDelay),
    VK_KEY(L"AutoReleaseInterval", Real, AutoReleaseInterval),
    VK_KEY(L"AutoReleaseOverride", Int, AutoReleaseOverride),
    VK_KEY(L"AutoReleaseSound", Int, AutoReleaseSound),
    VK_KEY(L"MinConsecutiveShotInterval", Int, MinConsecutiveShotInterval),
    VK_KEY(L"TargetDistanceSound", Real, TargetDistanceSound),
    VK_KEY_IF(L"LaserAim", Real, LaserAim, AboveZero),
    VK_KEY(L"LaserStartingPosition", Int, LaserStartingPosition),

    VK_GROUP(L"Camera settings and shot dot size"),
    VK_KEY(L"ImagerTypes", Uint, ImagerTypes),
    VK_KEY(L"CameraExposure", Int, CameraExposure),
    VK_KEY_IF(L"CameraExposure2", Int, CameraExposure2, ExposureRule),
    VK_KEY(L"CameraGain", Int, CameraGain),
    VK_KEY(L"CameraColourGain", Int, CameraColourGain),
    VK_KEY(L"CameraDacOffset", Int, CameraDacOffset),
    VK_KEY(L"ShotDotSize", Int, ShotDotSize),

    VK_GROUP(L"Options selected (0=not selected, 1=selected)"),
    VK_KEY(L"ImperialMeasures", Int, ImperialMeasures),
    VK_KEY(L"Replay", Int, Replay),
    VK_KEY(L"HoldPoint", Int, HoldPoint),
    VK_KEY(L"ShowSecond", Int, ShowSecond),
    VK_KEY(L"SoftwareRendering", Int, SoftwareRendering),
    VK_KEY(L"POIFormat", Int, POIFormat),

    VK_GROUP(L"Report Generator selection criteria"),
    VK_KEY(L"ReportGenShooter", Int, ReportGenShooter),
    VK_KEY(L"ReportGenLayoutName", Text, ReportGenLayoutName),
    VK_KEY(L"ReportGenGun", Int, ReportGenGun),
    VK_KEY(L"ReportGenTarget", Int, ReportGenTarget),
    VK_KEY(L"ReportGenShot", Int, ReportGenShot),
    VK_KEY(L"ReportGenStartDate", Uint, ReportGenStartDate),
    VK_KEY(L"ReportGenEndDate", Uint, ReportGenEndDate),

    VK_GROUP(L"Shooting positions"),
    VK_KEY(L"KneelingProportion", Real, KneelingProportion),
    VK_KEY(L"ProneProportion", Real, ProneProportion),

    VK_GROUP(L"Internal values"),
    VK_KEY(L"MinCD", Real32, MinCD),
    VK_KEY(L"MaxCD", Real32, MaxCD),
    VK_KEY(L"MaxMach", Real32, MaxMach),
    VK_KEY(L"CDCurvePower", Real32, CDCurvePower),
    VK_KEY(L"MuzzleAdjustLimit", Real, MuzzleAdjustLimit),

    VK_GROUP(L"Calibration data"),
    VK_KEY(L"DebugData", Text, DebugData),
    VK_KEY(L"Reprogram", Text, Reprogram),
    VK_KEY(L"CalibrationAction", Uint, CalibrationAction),
    VK_KEY(L"ExtraFunctions", Text, ExtraFunctions),
    VK_KEY(L"LeadData", Flag, LeadData),
    VK_KEY(L"DistanceFormat", Int, DistanceFormat),
    VK_KEY(L"DimensionChanges", Int, DimensionChanges),
    VK_KEY(L"WindowMaximized", Int, WindowMaximized),
    VK_KEY(L"WindowLeft", Int, WindowLeft),
    VK_KEY(L"WindowTop", Int, WindowTop),
    VK_KEY(L"WindowWidth", Int, WindowWidth),
    VK_KEY(L"WindowHeight", Int, WindowHeight),
    VK_KEY(L"FrontViewLeft", Int, FrontViewLeft),
    VK_KEY(L"FrontViewTop", Int, FrontViewTop),
    VK_KEY(L"FrontViewVisible", Int, FrontViewVisible),
    VK_KEY(L"SideBarState", Int, SideBarState),
    VK_KEY(L"ResultFontSize", Int, ResultFontSize),
    VK_KEY(L"ViewScene", Int, ViewScene),
    VK_KEY(L"ClaySizeMultiplier2", Real, ClaySizeMultiplier2),
    VK_KEY(L"MaxWallWidth", Real, MaxWallWidth),
    VK_KEY(L"MinDistanceFromWall", Real, MinDistanceFromWall),
    VK_KEY(L"MuzzleAlignOptions", Uint, MuzzleAlignOptions),
    VK_KEY(L"AlignBeforeRifleTarget", Uint, AlignBeforeRifleTarget),
    VK_KEY(L"ProjViewLeft", Int, ProjViewLeft),
    VK_KEY(L"ProjViewTop", Int, ProjViewTop),
    VK_KEY(L"ProjViewWidth", Int, ProjViewWidth),
    VK_KEY(L"ProjViewHeight", Int, ProjViewHeight),
    VK_KEY(L"ProjViewState", Int, ProjViewState),
    VK_KEY(L"ProjectionViewStyle", Int, ProjectionViewStyle),
    VK_KEY(L"ProjectorWideScreen", Int, ProjectorWideScreen),
    VK_KEY(L"PreferLayoutImage", Int, PreferLayoutImage),
    VK_KEY(L"ProjectorTrapOption", Int, ProjectorTrapOption),
    VK_KEY(L"ArcadeOptions", Uint, ArcadeOptions),
    VK_KEY(L"ProjectClayColour", Colour, ProjectClayColour),
    VK_KEY(L"ProjectionDisplay", Uint, ProjectionDisplay),
    VK_KEY(L"ProjDisplayOptions", Uint, ProjDisplayOptions),
    VK_KEY(L"ProjectionSetup", Uint, ProjectionSetup),
    VK_KEY(L"ProjectorAlignMuzzle", Uint, ProjectorAlignMuzzle),
    VK_KEY(L"AutoExtendProjection", Uint, AutoExtendProjection),
    VK_KEY(L"ClaySizeMultiplier", Real, ClaySizeMultiplier),
    VK_KEY(L"TrapSizeMultiplier", Real, TrapSizeMultiplier),
    VK_KEY(L"ProjScreenLeft", Real, ProjScreenLeft),
    VK_KEY(L"ProjScreenTop", Real, ProjScreenTop),
    VK_KEY(L"ProjScreenRight", Real, ProjScreenRight),
    VK_KEY(L"ProjScreenBottom", Real, ProjScreenBottom),
    VK_KEY(L"ProjectionRegionLeft", Int, ProjectionRegionLeft),
    VK_KEY(L"ProjectionRegionTop", Int, ProjectionRegionTop),
    VK_KEY(L"ProjectionRegionRight", Int, ProjectionRegionRight),
    VK_KEY(L"ProjectionRegionBottom", Int, ProjectionRegionBottom),
    VK_KEY(L"UnifiedView", Uint, UnifiedView),
    VK_KEY(L"ViewState", Uint, ViewState),
    VK_KEY_IF(L"ProjectorImageFile", Text, ProjectorImageFile, NotEmpty),
    VK_KEY_IF(L"ProjectorImageRect", Text, ProjectorImageRect, NotEmpty),
    VK_KEY_IF(L"ProjectionRestartInterval", Int, ProjectionRestartInterval, AboveZero),
    VK_KEY(L"ProjectionResultsTimeout", Int, ProjectionResultsTimeout),
    VK_KEY(L"TestDistance", Real, TestDistance),
    VK_KEY(L"ServoDistance", Real, ServoDistance),
    VK_KEY(L"CameraViewRatio", Real, CameraViewRatio),
    VK_KEY(L"CameraViewWidth", Real, CameraViewWidth),
    VK_KEY(L"MaxCameraError", Real, MaxCameraError),
    VK_KEY(L"IRDotSize", Int, IRDotSize),
    VK_KEY(L"CameraWidth", Int, CameraWidth),
    VK_KEY(L"CameraHeight", Int, CameraHeight),

    VK_GROUP(L"User preferences"),
    VK_KEY(L"FlyAround", Int, FlyAround),
    VK_KEY(L"WalkBetweenStands", Int, WalkBetweenStands),
    VK_KEY(L"SpeechLevel", Int, SpeechLevel),
    VK_KEY(L"UseDirectSound", Int, UseDirectSound),
    VK_KEY(L"NetworkMode", Int, NetworkMode),
    VK_KEY(L"NetworkChannel", Uint, NetworkChannel),
    VK_KEY(L"ShowClayHalo", Int, ShowClayHalo),
    VK_KEY(L"ShowStatistics", Int, ShowStatistics),
    VK_KEY(L"ShotSoundFile", Text, ShotSoundFile),
    VK_KEY(L"RifleShotSoundFile", Text, RifleShotSoundFile),
    VK_KEY(L"RovAzovezServer", Text, RovAzovezServer),
    VK_KEY(L"OnlineScorecardsHost", Text, OnlineScorecardsHost),
    VK_KEY(L"LayoutShareHost", Text, LayoutShareHost),
    VK_KEY(L"WebServicesHost", Text, WebServicesHost),
    VK_KEY(L"CompetitionSeal", Text, CompetitionSeal),
    VK_KEY(L"CompetitionExportKey", Text, CompetitionExportKey),
    VK_KEY(L"RovAzovezSensorOrientation", Int, RovAzovezSensorOrientation),
    VK_KEY(L"FixedCameraDistanceFromWall", Real, FixedCameraDistanceFromWall),
    VK_KEY(L"FixedCameraHorizontalOffset", Real, FixedCameraHorizontalOffset),
    VK_KEY(L"FixedCameraHeight", Real, FixedCameraHeight),
    VK_KEY(L"FixedCameraTiltAngle", Real, FixedCameraTiltAngle),
    VK_KEY(L"FixedCameraFlags", Int, FixedCameraFlags),
    VK_KEY(L"FixedCameraHorzScale0", Real, FixedCameraHorzScale0),
    VK_KEY(L"FixedCameraHorzScale1", Real, FixedCameraHorzScale1),
    VK_KEY(L"FixedCameraVertScale0", Real, FixedCameraVertScale0),
    VK_KEY(L"FixedCameraVertScale1", Real, FixedCameraVertScale1),
    VK_KEY(L"TargetDistance", Real, TargetDistance),
    VK_KEY(L"TargetDiameter", Real, TargetDiameter),
    VK_KEY(L"TargetHeight", Real, TargetHeight),
    VK_KEY(L"ShotsPerTarget", Int, ShotsPerTarget),
    VK_KEY(L"ShotTime", Int, ShotTime),
    VK_KEY(L"TargetTime", Int, TargetTime),
    VK_KEY(L"TargetTrigger", Int, TargetTrigger),
    VK_KEY(L"TargetCountdown", Int, TargetCountdown),
    VK_KEY(L"TargetAdjustX", Int, TargetAdjustX),
    VK_KEY(L"TargetAdjustY", Int, TargetAdjustY),
    VK_KEY_IF(L"ShowCoaching", Int, ShowCoaching, NotZero),
    VK_KEY_IF(L"ShowShotResultsMode", Int, ShowShotResultsMode, ZeroOrAbove),
    VK_KEY_IF(L"ShowConfigTree", Int, ShowConfigTree, AboveZero),
    VK_KEY_IF(L"AutoUpgradeFirmware", Int, AutoUpgradeFirmware, ZeroOrAbove),
    VK_KEY_IF(L"SuppressWarnings", Int, SuppressWarnings, NotZero),
    VK_KEY_IF(L"DemoMode", Int, DemoMode, ZeroOrAbove),
    VK_KEY_IF(L"ProjectionColours", Colours4, ProjectionColours, FirstNotZero),

    // Read, never written.
    VK_KEY_IF(L"ProjectClayOutlineColour", Colour, ProjectClayOutlineColour, Never),
};

#undef VK_SLOT
#undef VK_KEY
#undef VK_KEY_IF
#undef VK_KEY_WRITTEN
#undef VK_GROUP

// IsOwnComment recognises these lines by their whole text. If one is changed, the old wording in
// files already saved counts as a foreign line and is kept from then on, next to the new one. The
// same goes for the group titles in the table.
const wchar_t kStarLine[] = L"'*********************************************************************************";
const wchar_t kHeaderLine[] = L"'**              Velkora .ini file created on ....................              **";
const wchar_t kFooterLine[] = L"'**                       End of Velkora .ini file                              **";
const wchar_t kDashLine[] = L"'---------------------------------------------------------------------------------";
const wchar_t kKeptTitle[] = L"Lines kept as they were read";

// The cast is unchecked, so T must be exactly the KindType of the key's kind, and the key must not
// be a group, whose slot is null. The callers get this right by switching on the kind, or by using
// a write condition that belongs to one type.
template <class T>
T& At(const Key& k, CAppData& a) {
  return *static_cast<T*>(k.slot(a));
}

// Group titles are passed over, so a line such as "Internal values=1" is unknown and does not lead
// to an entry with a null slot.
const Key* FindKey(const CString& name) {
  for (const Key& k : kKeys)
    if (k.kind != Kind::Group && name.CompareNoCase(k.name) == 0) return &k;
  return nullptr;
}

// The comment lines the writer makes itself: they are made again, never kept.
bool IsOwnComment(const CString& line) {
  // Built once, at the first call, from the same constants and table that the writer uses, so a
  // new group is recognised without a change here. The title of the kept lines is in the set too;
  // without it each read and save would add another copy of that title to the kept lines.
  static const std::set<CString> own = [] {
    std::set<CString> s{kStarLine, kHeaderLine, kFooterLine, kDashLine, CString(L"' ") + kKeptTitle};
    for (const Key& k : kKeys)
      if (k.kind == Kind::Group) s.insert(CString(L"' ") + k.name);
    return s;
  }();
  return own.count(line) > 0;
}

// The text before the first '=' without trailing blanks.
CString KeyOfLine(const CString& line) {
  int eq = line.Find(L'=');
  // A line without "=" gives an empty name, which matches no key.
  CString name = eq >= 0 ? line.Left(eq) : CString();
  return name.TrimRight(L" \t");
}

// ReadIniFile parses a line only when its first character passes this test. A comment starting
// with "'" therefore never counts as a setting, even with "=" in it, and neither does a key with a
// blank in front; both are kept as they stand.
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// One line of a text value: a line break inside would start a line of its own.
CString OneLine(const CString& text) {
  CString t = text;
  // Without this, the text "a", a line break and "Target=5" would come back as a shortened value
  // and a changed Target. Each of the two characters becomes a blank, so a "\r\n" pair leaves two.
  t.Replace(L'\r', L' ');
  t.Replace(L'\n', L' ');
  return t;
}

// Decides in two steps. The first switch settles the conditions that need no number; what falls
// through compares the member as a number. The member is only read here, never changed.
bool ShouldWrite(const Key& k, CAppData& a) {
  switch (k.write) {
    case When::Always:
    // Written in any case; the rule affects the value, not whether the line appears.
    case When::ExposureRule:
      return true;
    case When::Never:
      return false;
    case When::NotEmpty:
      return !At<CString>(k, a).IsEmpty();
    case When::FirstNotZero:
      // The first colour speaks for the set: when it is 0 the whole line is left out, whatever the
      // other three hold.
      return At<std::uint32_t[4]>(k, a)[0] != 0;
    default:
      break;
  }
  // A kind other than Real is read as an int here, so NotZero, AboveZero and ZeroOrAbove may be
  // given to Int and Real keys alone. On a Real32 or Int16 member this would read through the
  // wrong type. The int fits a double exactly, so one comparison below serves both.
  double v = k.kind == Kind::Real ? At<double>(k, a) : At<int>(k, a);
  switch (k.write) {
    case When::NotZero:
      return v != 0;
    case When::AboveZero:
      return v > 0;
    case When::ZeroOrAbove:
      return v >= 0;
    default:
      return true;
  }
}

// Gives the text after the "=" in a form that StoreValue reads back. Real numbers get four
// decimals, so finer digits are lost in a save: 0.5133 returns unchanged, while 0.00004 is written
// as "0.0000" and returns as 0.
CString ValueText(const Key& k, CAppData& a) {
  CString s;
  switch (k.kind) {
    case Kind::Text:
      return OneLine(At<CString>(k, a));
    case Kind::LayoutName: {
      const CString& path = At<CString>(k, a);
      // Cuts the folder off: in "Layouts4\Skeet" the last backslash is at 8, so the text from 9
      // on, "Skeet", is written. Without a backslash ReverseFind gives -1 and the whole text is
      // taken. StoreValue puts the Layouts4 folder in front again, so a path into another folder
      // does not survive a save and a read.
      return OneLine(path.Mid(path.ReverseFind(L'\\') + 1));
    }
    case Kind::Int:
      // A negative second exposure stands for the first one unless ImagerTypes is 65535. With
      // ImagerTypes 1, CameraExposure 48 and CameraExposure2 -1 the line reads
      // "CameraExposure2=48"; with 65535 it reads "-1". The member itself is not changed here;
      // ReadIniFile makes the same replacement in the member.
      s.Format(L"%d", k.write == When::ExposureRule && a.ImagerTypes != 65535 && a.CameraExposure2 < 0
                          ? a.CameraExposure
                          : At<int>(k, a));
      return s;
    case Kind::Uint:
      s.Format(L"%u", At<unsigned>(k, a));
      return s;
    case Kind::Int16:
      s.Format(L"%d", static_cast<int>(At<short>(k, a)));
      return s;
    case Kind::Real:
      s.Format(L"%0.4f", At<double>(k, a));
      return s;
    case Kind::Real32:
      s.Format(L"%0.4f", static_cast<double>(At<float>(k, a)));
      return s;
    case Kind::Colour:
      // Eight digits with leading zeros and no prefix: 0x000989ff is written as "000989ff".
      s.Format(L"%08x", static_cast<unsigned>(At<std::uint32_t>(k, a)));
      return s;
    case Kind::Flag:
      s.Format(L"%d", At<bool>(k, a) ? 1 : 0);
      return s;
    case Kind::Colours4: {
      const std::uint32_t* c = At<std::uint32_t[4]>(k, a);
      s.Format(L"%08x,%08x,%08x,%08x", static_cast<unsigned>(c[0]), static_cast<unsigned>(c[1]),
               static_cast<unsigned>(c[2]), static_cast<unsigned>(c[3]));
      return s;
    }
    case Kind::Group:
      break;
  }
  return s;
}

// "yes", "y", "true" or a number other than 0 are set; "no", "n", "false" or 0 are clear.
bool ReadFlag(const CString& value, bool& flag) {
  // Works on a trimmed copy because the words are compared whole: " Yes " counts as "yes", but
  // "yes please" matches no word, is no number either, and leaves the flag as it was.
  CString v = value;
  v.Trim();
  if (v.CompareNoCase(L"yes") == 0 || v.CompareNoCase(L"y") == 0 || v.CompareNoCase(L"true") == 0) {
    flag = true;
    return true;
  }
  if (v.CompareNoCase(L"no") == 0 || v.CompareNoCase(L"n") == 0 || v.CompareNoCase(L"false") == 0) {
    flag = false;
    return true;
  }
  if (!TextStartsWithNumber(v)) return false;
  // Any whole number other than 0 sets the flag, so 2 and -1 do as well; the next save writes them
  // as 1.
  flag = TextToInt(v) != 0;
  return true;
}

// Stores the value in the key's member; false when the value cannot be read (the member keeps
// what it held).
bool StoreValue(const Key& k, CAppData& a, const wchar_t* valueText) {
  // A modifiable copy, as TrimLineEnd works on the string it is given. Text and layout names
  // accept any value, an empty one included; the other kinds can refuse, and ParseIniLine passes
  // that refusal on so that the line is kept.
  CString value = valueText;
  switch (k.kind) {
    case Kind::Text:
      At<CString>(k, a) = TrimLineEnd(value);
      return true;
    case Kind::LayoutName:
      TrimLineEnd(value);
      // An empty name stays empty. With the folder put in front it would become the path of
      // Layouts4 itself and no longer count as "no layout", for instance in the NotEmpty test of
      // SquadLayoutName.
      At<CString>(k, a) = value.IsEmpty() ? CString() : a.InstallFilePath(L"Layouts4\\") + value;
      return true;
    case Kind::Flag:
      return ReadFlag(value, At<bool>(k, a));
    case Kind::Colour:
      if (!TextStartsWithHex(value)) return false;
      At<std::uint32_t>(k, a) = HexTextToUnsigned(value);
      return true;
    case Kind::Colours4: {
      CTextList fields = SplitFields(value);
      // Only the first field is checked. It is tested before anything is stored, so a refused line
      // leaves all four colours alone.
      if (fields.GetCount() == 0 || !TextStartsWithHex(fields[0])) return false;
      std::uint32_t* c = At<std::uint32_t[4]>(k, a);
      // Fields past the fourth are ignored, and with fewer than four the remaining colours keep
      // what they held: two fields set c[0] and c[1] only.
      for (int i = 0; i < fields.GetCount() && i < 4; ++i) c[i] = HexTextToUnsigned(fields[i]);
      return true;
    }
    default:
      break;
  }
  // The kinds left at this point are all numbers, so one test serves them. It has to come before
  // the conversion, which would otherwise overwrite the member with a value for text that holds no
  // number.
  if (!TextStartsWithNumber(value)) return false;
  switch (k.kind) {
    case Kind::Int:
      At<int>(k, a) = TextToInt(value);
      break;
    case Kind::Uint:
      At<unsigned>(k, a) = TextToUnsigned(value);
      break;
    case Kind::Int16:
      At<short>(k, a) = static_cast<short>(TextToInt(value));
      break;
    case Kind::Real:
      At<double>(k, a) = TextToReal(value);
      break;
    case Kind::Real32: {
      // Beyond a float's range the value would be written back as infinity, which reads as no
      // number: it reads as 0 now, as text that is no number does.
      const double v = TextToReal(value);
      // A NaN fails the comparison as well and becomes 0. For example, 1e39 is a valid double but
      // above the largest float, about 3.4e38, so it is stored as 0.
      At<float>(k, a) = std::fabs(v) <= std::numeric_limits<float>::max() ? static_cast<float>(v) : 0.0f;
      break;
    }
    default:
      return false;
  }
  return true;
}

}  // namespace

// Mode 2 resets the members in the "all" blocks too: the layout, target and user, the window and
// projection view places, and the calibration. With another mode those keep what they hold. Run it
// before ReadIniFile, which changes only what the file names and leaves the rest at these values.
// The list of recent layouts and the kept lines are not touched.
void CAppData::SetDefaults(int mode) {
  const bool all = mode == 2;
  const int country = m_platform->UserCountry();
  const bool usa = country == 1;

  // User and simulator details
  UserLanguage.Empty();
  Voice = usa ? L"USFemale" : L"";

  // Last used settings
  if (all) {
    WDFName.Empty();
    Target = 0;
    User = 0;
    testServerPort = 7610;  // no settings key: a test names another through the environment
  }
  SquadLayoutName.Empty();
  ViewNumber = 0;
  InitialUserName.Empty();
  InitialGunName.Empty();
  ShooterToWall = 2.25f;
  ShooterHeight = 1.7f;
  SimulatorToWall = 1.5f;
  SimulatorHeight = 1.0f;
  SimulatorToRight = 0;
  // This and SimulatorCentreHeight repeat the values of SimulatorToRight and SimulatorHeight, the
  // pairing that ReadIniFile restores after each read. Change them together.
  SimulatorCentrePos = 0;
  SimulatorCentreHeight = 1.0f;
  TiltAngle = 0;
  CeilingHeight = 2.4f;
  UsableWall = 1.7f;
  UsableWallLeft = 2.5f;
  UsableWallRight = 2.5f;
  UsableCeiling = 1.0f;
  UsableCeilingLeft = 2.5f;
  UsableCeilingRight = 2.5f;
  SlopeHeight = 0;
  SlopeLength = 0;
  SideWallLeft = 0;
  SideWallRight = 0;
  SimInverted = 0;
  SoundData.Attenuation = 0;
  SoundData.HiddenAttenuation = -15.0;
  SoundData.Enable = 0;
  SoundData.DistanceNear = 5;
  SoundData.DistanceFar = 80;
  SoundData.FrequencyNear = 5000;
  SoundData.FrequencyFar = 200;

  // Options first: the wind units follow the measures.
  ImperialMeasures = m_platform->UsesImperialMeasures() ? 1 : 0;
  Replay = 1;
  HoldPoint = 0;
  ShowSecond = 0;
  SoftwareRendering = 1;
  POIFormat = usa ? 1 : 0;

  // Local settings
  Latitude = 52.0f;
  Height = 100.0f;
  Temperature = 20.0f;
  RelativeHumidity = 50.0f;
  Pressure = 1000.0f;
  Orientation = 0;
  // Only the year is taken from the platform; the day and time are fixed at 21 March, 12:00.
  Year = m_platform->CurrentYear();
  Month = 3;
  Day = 21;
  Hour = 12;
  Minute = 0;
  WindDirectionMin = 270;
  WindDirectionMax = 270;
  WindSpeedMin = 0;
  WindSpeedMax = 0;
  // Gives 3 with imperial measures in any country, 3 with metric measures in country 44, and 2
  // with metric measures elsewhere. ImperialMeasures must already hold its new value here, or the
  // units would follow the old setting.
  WindUnits = (ImperialMeasures || country == 44) ? 3 : 2;
  HorizonHeight = -1.6;
  PCSpeed = 1.0;
  ClaySpeed = 1.0;
  TrapDelay = usa ? 0.3 : 0.2;
  if (all) TargetBackground.Empty();
  InterShotDelay = usa ? 3.5 : 0;
  Zoom = 75;
  ZoomDistance = 8.0;
  BlinkTime = 0;
  ARThreshold = 60;
  MicrophoneThreshold = 200;
  MicrophoneId.Empty();
  ServoCycles = 20;
  ServoExerciseCycles = 10;
  VoiceReleaseDelay = 0;
  OnReportDelay = 0;
  FixedLaunchDelay = 0;
  RandomLaunchDelay = 0;
  AutoReleaseInterval = -5.0;
  AutoReleaseOverride = 0;
  AutoReleaseSound = 0;
  MinConsecutiveShotInterval = 200;
  TargetDistanceSound = -40.0;
  // Negative, so the AboveZero condition keeps the key out of the file until a positive value is
  // set.
  LaserAim = -1.0;
  LaserStartingPosition = usa ? 0 : 1;

  // Camera settings
  ImagerTypes = 65535;
  CameraExposure = 48;
  CameraExposure2 = 48;
  CameraGain = 0;
  CameraColourGain = 7;
  CameraDacOffset = 0;
  ShotDotSize = 12;

  // Report generator
  ReportGenShooter = 0;
  ReportGenLayoutName.Empty();
  ReportGenGun = 0;
  ReportGenTarget = 0;
  ReportGenShot = 0;
  ReportGenStartDate = 0;
  ReportGenEndDate = 0;

  // Shooting positions, internal values
  KneelingProportion = 0.75;
  ProneProportion = -0.3;
  MinCD = 0.44f;
  MaxCD = 1.03f;
  MaxMach = 1.73f;
  CDCurvePower = 10.0f;
  MuzzleAdjustLimit = 0;

  // Calibration data
  if (all) {
    DebugData.Empty();
    Reprogram.Empty();
    ExtraFunctions = L"NO";
    LeadData = false;
    WindowMaximized = 1;
    WindowLeft = WindowTop = WindowWidth = WindowHeight = -1;
    FrontViewLeft = FrontViewTop = -1;
    FrontViewVisible = 1;
    SideBarState = 4;
    ResultFontSize = 18;
    ViewScene = 0;
    ClaySizeMultiplier2 = 3.0;
    MaxWallWidth = 7.5;
    MinDistanceFromWall = 1.2;
    ProjViewLeft = 10;
    ProjViewTop = 50;
    ProjViewWidth = 700;
    ProjViewHeight = 500;
    ProjViewState = 0;
    ProjectionViewStyle = 1;
    ProjectorWideScreen = 0;
    PreferLayoutImage = 1;
    ProjectorTrapOption = -1;
    ViewState = 3;
    TestDistance = 1.5;
    ServoDistance = 1.0;
    // Held in double precision as written, so the single-precision values the engine takes
    // are those of 0.5133 and 0.758 and a save and a read change nothing.
    CameraViewRatio = 0.5133;
    CameraViewWidth = 0.758;
    MaxCameraError = 20.0;
    IRDotSize = 10;
    CameraWidth = 164;
    CameraHeight = 128;
  }
  CalibrationAction = 2;
  DistanceFormat = 1;
  DimensionChanges = 0;
  MuzzleAlignOptions = 1;
  AlignBeforeRifleTarget = usa ? 0 : 1;
  ArcadeOptions = 17;
  ProjectClayColour = 0x000989ff;
  ProjectionDisplay = 0;
  ProjDisplayOptions = 6;
  ProjectionSetup = 0;
  ProjectorAlignMuzzle = 0;
  AutoExtendProjection = 1;
  ClaySizeMultiplier = 1.0;
  TrapSizeMultiplier = 1.0;
  ProjScreenLeft = ProjScreenTop = ProjScreenRight = ProjScreenBottom = 0;
  ProjectionRegionLeft = ProjectionRegionTop = ProjectionRegionRight = ProjectionRegionBottom = 0;
  UnifiedView = 0;
  ProjectorImageFile.Empty();
  ProjectorImageRect.Empty();
  ProjectionRestartInterval = 0;
  ProjectionResultsTimeout = 3;

  // User preferences
  FlyAround = 0;
  WalkBetweenStands = 1;
  SpeechLevel = usa ? 2 : 1;
  UseDirectSound = 0;
  NetworkMode = 0;
  NetworkChannel = 1;
  ShowClayHalo = 0;
  ShowStatistics = 0;
  // The same full path that ReadIniFile falls back to when the file named in the settings does not
  // exist; keep the two alike, here and for the rifle.
  ShotSoundFile = InstallFilePath(sounds::kShot);
  RifleShotSoundFile = InstallFilePath(sounds::kRifleShot);
  RovAzovezServer.Empty();
  // Host names of the web services ("host" or "host:port"; empty means the default).
  OnlineScorecardsHost = kScorecardsHostDefault;
  LayoutShareHost = kLayoutShareHostDefault;
  WebServicesHost = kWebServicesHostDefault;
  CompetitionSeal = kCompetitionSealDefault;
  CompetitionExportKey = kCompetitionExportKeyDefault;
  RovAzovezSensorOrientation = 2;
  FixedCameraDistanceFromWall = 1.0;
  FixedCameraHorizontalOffset = 0;
  FixedCameraHeight = 0.8;
  FixedCameraTiltAngle = 0.4;
  FixedCameraFlags = 0;
  FixedCameraHorzScale0 = FixedCameraHorzScale1 = FixedCameraVertScale0 = FixedCameraVertScale1 = 1.0;
  TargetDistance = 10.0;
  TargetDiameter = 0.1;
  TargetHeight = 1.4;
  ShotsPerTarget = 10;
  ShotTime = 0;
  TargetTime = 0;
  TargetTrigger = 1;
  TargetCountdown = 3;
  TargetAdjustX = 0;
  TargetAdjustY = 0;
  ShowCoaching = 0;
  ShowShotResultsMode = 1;
  ShowConfigTree = 0;
  // With -1 the ZeroOrAbove condition leaves the key out of the file, so "not chosen" is stored as
  // a missing line and a later read leaves this default in place. DemoMode below works the same
  // way.
  AutoUpgradeFirmware = -1;
  SuppressWarnings = 0;
  DemoMode = -1;
  // With the first colour at 0 the ProjectionColours line is not written.
  for (std::uint32_t& c : ProjectionColours) c = 0;
  // A file can set this colour, but a save does not write it. The line was taken when read, so it
  // is not among the kept lines either.
  ProjectClayOutlineColour = 0x00ffffff;

  if (all) {
    // The unit's stored calibration as a first-generation unit leaves the factory.
    calibration = CalibrationValues();
    // Follows the assignment above, which replaces the whole calibration and would wipe the type
    // and the head limits if it came later.
    calibration.deviceType = 1;
    calibration.SetHeadLimitsForDevice();
    SetEnvironmentDefaults();
    simOpen.vendorId = 0x0403;
    simOpen.productId = 0xD8B2;
    simOpen.description = L"Velkora Simulator";
    simOpen.serial.Empty();
    simOpen.heads = 2;
  }
}

// True means the line is dealt with and need not be kept, not that a member changed: a key that is
// written but not read also gives true. False covers a null line, a line without "=", an unknown
// key and a value that cannot be read; ReadIniFile then keeps the text for the next save.
bool CAppData::ParseIniLine(const wchar_t* line) {
  if (!line) return false;
  CString text = line;
  int eq = text.Find(L'=');
  if (eq < 0) return false;
  CString name = KeyOfLine(text);
  CString value = text.Mid(eq + 1);
  // This key may stand in the file many times, and each line adds a path in file order. The table
  // cannot express that, since a key there has one member and a repeated line replaces the value
  // before it.
  if (name.CompareNoCase(L"Layout") == 0) {
    recentLayouts.Add(TrimLineEnd(value));
    return true;
  }
  const Key* k = FindKey(name);
  if (!k) return false;
  if (!k->read) return true;  // known: written for other readers, never taken back
  if (!StoreValue(*k, *this, value)) return false;
  // Copies the number the file gave. Without a readable ViewNumber line SavedViewNumber keeps what
  // it held.
  if (name.CompareNoCase(L"ViewNumber") == 0) SavedViewNumber = ViewNumber;
  return true;
}

// Returns whether a readable ShooterToWall line was found, not whether the file was read: a
// missing file and a file without that line both give false. Members whose keys are absent keep
// their values, so the defaults must be set first. When a key is repeated, the last readable line
// wins.
bool CAppData::ReadIniFile() {
  std::string bytes;
  if (settingsFile.IsEmpty() || !Files().ReadAll(settingsFile, bytes)) return false;
  // Cleared only after the bytes have been read, so a failed read leaves both lists as they were,
  // and a second successful read does not add the same lines twice.
  recentLayouts.RemoveAll();
  keptIniLines.clear();
  bool heldShooterToWall = false;

  CTextFile in;
  in.OpenBytes(bytes);
  for (CString line; in.ReadLine(line);) {
    TrimLineEnd(line);
    // The test trims a copy because Trim changes the string, and a kept line must retain its
    // leading blanks. Blank lines are dropped; the writer sets its own around the banners.
    CString blank = line;
    if (blank.Trim().IsEmpty()) continue;
    bool taken = false;
    // A line with bytes that were not UTF-8 is kept, not read; once saved, its bytes stand as
    // the replacement character, and such a line is still not read (it would otherwise change a
    // setting after the next save).
    if (!in.LastLineMalformed() && line.Find(L'\xFFFD') < 0 && IsAsciiLetter(line[0])) {
      taken = ParseIniLine(line);
      // Counts only when the value was stored: "ShooterToWall=abc" is kept as text and does not
      // make the result true.
      if (taken && KeyOfLine(line).CompareNoCase(L"ShooterToWall") == 0) heldShooterToWall = true;
    }
    // Whatever was not taken goes back into the file at the next save, except the
    // banners that the writer makes again.
    if (!taken && !IsOwnComment(line)) keptIniLines.push_back(line);
  }

  // The release delays as the configuration dialog takes them: a file edited by hand or damaged
  // must not keep the frame asleep for hours before a launch, nor count past an int's milliseconds.
  for (double* delay : {&TrapDelay, &InterShotDelay, &VoiceReleaseDelay, &OnReportDelay, &RandomLaunchDelay})
    *delay = !(*delay > 0) ? 0 : std::min(*delay, kLongestReleaseDelay);
  // The centre values always follow the two simulator values after a read, so what the file says
  // under SimulatorCentrePos and SimulatorCentreHeight has no effect.
  SimulatorCentrePos = SimulatorToRight;
  SimulatorCentreHeight = SimulatorHeight;
  // Done after the last line, since the result depends on three keys that may stand in any order
  // in an edited file.
  if (ImagerTypes != 65535 && CameraExposure2 < 0) CameraExposure2 = CameraExposure;
  // A sound that has been moved or deleted is replaced by the default in the member, so the next
  // save writes the default path too. The default itself is not checked.
  if (!Files().Exists(ShotSoundFile)) ShotSoundFile = InstallFilePath(sounds::kShot);
  if (!Files().Exists(RifleShotSoundFile)) RifleShotSoundFile = InstallFilePath(sounds::kRifleShot);
  return heldShooterToWall;
}

// Builds the whole text in memory: header, the table's keys under their banners, the recent
// layouts, the kept lines, footer. It is not a pure query, as it sets CameraWidth and CameraHeight
// to half the imager frame, replacing what was read: a frame 328 wide gives 164. The frame size
// must therefore be right before a save.
CString CAppData::FormatIniFile() {
  // The settings are written from the imager frame of the unit in use.
  CameraWidth = imagerFrameWidth / 2;
  CameraHeight = imagerFrameHeight / 2;

  CString out;
  auto line = [&out](const CString& text) { out += text + L"\n"; };
  // What a banner adds is dropped again on reading: the blank lines by the blank test, the dashes
  // and the title by IsOwnComment. That keeps repeated saves from making the file grow.
  auto banner = [&](const wchar_t* title) {
    line(L"");
    line(kDashLine);
    line(CString(L"' ") + title);
    line(kDashLine);
    line(L"");
  };
  line(kStarLine);
  line(kHeaderLine);
  line(kStarLine);
  for (const Key& k : kKeys) {
    if (k.kind == Kind::Group) {
      banner(k.name);
    } else if (ShouldWrite(k, *this)) {
      line(CString(k.name) + L"=" + ValueText(k, *this));
    }
  }
  // The full path is written here, unlike the LayoutName keys, so these layouts may lie in any
  // folder. The order of the list is the order they are read back in.
  for (const CString& path : recentLayouts.items) line(L"Layout=" + OneLine(path));
  // The banner appears only when there is something under it. These lines pass through as text, so
  // settings that this table does not know survive a read and a save, though they move down to
  // this place.
  if (!keptIniLines.empty()) {
    banner(kKeptTitle);
    for (const CString& kept : keptIniLines) line(OneLine(kept));
  }
  line(kStarLine);
  line(kFooterLine);
  line(kStarLine);
  return out;
}

// The text is complete before SaveFileSafely is called, so formatting does not happen while the
// file is being written. A failure is both reported through the platform and returned, so a caller
// that shows the result itself would tell the user twice.
SaveResult CAppData::WriteIniFile() {
  SaveResult result = SaveFileSafely(Files(), settingsFile, Utf8TextFileBytes(FormatIniFile()));
  if (!result.ok()) m_platform->ReportSaveFailure(result);
  return result;
}
