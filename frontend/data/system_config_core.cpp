/*
 * Carries settings between the application data and two dialogs, reached through an abstract form,
 * and tests the entered room size on the simulator. Start fills the system dialog, the handlers
 * react to single controls, and Ok checks the entries before it writes them to CAppData. The
 * advanced dialog edits its own values struct, which reaches the application data only through the
 * system dialog's Ok. Lengths are kept in metres and shown in inches or metres, so a flag must
 * match the unit of the text on the form whenever a length is read. Handlers that lend pending
 * values to the host put the stored ones back afterwards.
 */
#include "data/system_config_core.h"

#include <algorithm>
#include <cmath>

#include "foundation/number_text.h"
#include "foundation/played_sounds.h"
#include "foundation/units.h"
#include "foundation/wind_speed.h"

namespace {

constexpr int kSysConfigRoomTestPause = 750;
// The one SimTarget result that TestRoomBoundary treats as a refused point.
constexpr std::uint16_t kSysConfigPointRefused = 13;

CString SysConfigReal(double value) { return RealText(value, L"%0.2f"); }

int SysConfigInt(ConfigurationForm& form, int id) { return TextToInt(form.Text(id)); }
double SysConfigRealOf(ConfigurationForm& form, int id) { return TextToReal(form.Text(id)); }

// The length edits of the system dialog that follow the display unit.
constexpr int kSysConfigLengths[] = {kCfgShooterToWall, kCfgSimulatorToWall, kCfgSimulatorHeight, kCfgSimulatorOffset,
                                     kCfgCeiling,       kCfgWallLeft,        kCfgWallRight,       kCfgZoom,
                                     kCfgHorizon};
// These labels receive one common text, so their order need not match the edits above.
constexpr int kSysConfigUnitLabels[] = {1231, 1232, 1233, 1235, 1236, 1237, 1238, kCfgZoomUnit, kCfgHorizonUnit};

// The altitude is not in this list because its imperial unit is the foot, not the inch. OnImperial
// loops over exactly these four.
constexpr int kAdvLengths[] = {kAdvSlopeHeight, kAdvSlopeLength, kAdvSideWallLeft, kAdvSideWallRight};

// Inches of a metre limit, rounded up or down to a whole inch.
double InchesUp(double metres) { return std::ceil(metres / kMetresPerInch - 1e-9); }
// The 1e-9 absorbs floating-point error, so a limit meant as 72 inches that computes to
// 71.9999999999 does not fall to 71. Rounding a maximum down and a minimum up keeps whole-inch
// limits inside the metric ones: 2.5 m is 98.43 inches, so 98 as a maximum and 99 as a minimum.
double InchesDown(double metres) { return std::floor(metres / kMetresPerInch + 1e-9); }

// A path without a backslash is returned whole; one that ends in a backslash gives an empty name.
CString FileNamePart(const CString& path) {
  const int slash = path.ReverseFind(L'\\');
  return slash >= 0 ? path.Mid(slash + 1) : path;
}

}  // namespace

// ---- the advanced dialog ------------------------------------------------------------------------

AdvancedConfigCore::AdvancedConfigCore(CAppData& app, ConfigurationHost& host) : m_app(app), m_host(host) {
  // The dialog works on this copy, so cancelling it leaves the application data as it was.
  values.shotDotSize = app.ShotDotSize;
  values.poiFormat = app.POIFormat;
  values.distanceFormat = app.DistanceFormat;
  values.softwareRendering = app.SoftwareRendering;
  values.laserStart = app.LaserStartingPosition;
  values.imperial = app.ImperialMeasures > 0;
  values.holdPoint = app.HoldPoint;
  values.ceiling = app.CeilingHeight;
  values.slopeHeight = app.SlopeHeight;
  values.slopeLength = app.SlopeLength;
  values.sideWallLeft = app.SideWallLeft;
  values.sideWallRight = app.SideWallRight;
  values.simInverted = app.SimInverted;
  values.latitude = app.Latitude;
  values.altitude = app.Height;
  values.temperature = app.Temperature;
  const AccessShooter shooter = host.CurrentShooter();
  UserAccessFile file(app, &shooter);
  values.accessMode = file.GetAccessMode();
  if (values.accessMode < 0) {
    // Made with access control off: turning it on with the built-in password for everyone would
    // lock the venue behind a password printed in the manual. The dialog still offers it on.
    file.CreateNew(0, host.UserIds());
    // The box starts out ticked, but that alone does not switch access control on: StoreAccess
    // compares this value with the mode in the file and asks for a password first where one is
    // needed.
    values.accessMode = 1;
  }
  values.paymentChoice = file.ShootersPay() ? 1 : 0;
  values.secondFlag = file.IsSecondFlagOn() ? 1 : 0;
}

// Follows m_shownImperial, the unit of the text now on the form, and not values.imperial, which
// changes only when Ok succeeds.
CString AdvancedConfigCore::LengthText(double metres) const {
  return FormatDistanceText(metres, kUnitInches, m_shownImperial);
}

// The inverse of LengthText, in metres: a typed 10 gives 0.254 while inches are shown and 10 while
// metres are shown.
double AdvancedConfigCore::ReadLength(ConfigurationForm& form, int id) const {
  const double shown = SysConfigRealOf(form, id);
  return m_shownImperial ? shown * kMetresPerInch : shown;
}

void AdvancedConfigCore::SetUnitLabels(ConfigurationForm& form) {
  for (int id : {1230, 1231, 1235, 1236}) form.SetText(id, form.Message(m_shownImperial ? kAdvInches : kAdvMetres));
  const int first = m_shownImperial ? 165 : 160;
  // Labels 1232 to 1234 take three consecutive messages, 165 to 167 for imperial and 160 to 162
  // for metric.
  for (int i = 0; i < 3; ++i) form.SetText(1232 + i, form.Message(first + i));
}

void AdvancedConfigCore::EnableAccessControls(ConfigurationForm& form) {
  const bool on = values.accessMode > 0;
  for (int id : {kAdvShootersPay, kAdvSecondFlag, kAdvAdminSettings}) form.Enable(id, on);
  // The payment options depend on the box as ticked on the form, since values.secondFlag is not
  // updated until Ok.
  form.Enable(kAdvPaymentOptions, on && form.Checked(kAdvSecondFlag));
}

void AdvancedConfigCore::Fill(ConfigurationForm& form) {
  // Must come first: LengthText, the altitude and SetUnitLabels below depend on it.
  m_shownImperial = values.imperial;
  form.ClearList(kAdvPoiFormat);
  form.AddListEntry(kAdvPoiFormat, form.Message(200), 0);
  form.AddListEntry(kAdvPoiFormat, form.Message(201), 1);
  // A stored value other than 1 selects the first entry.
  form.SelectListEntry(kAdvPoiFormat, values.poiFormat == 1 ? 1 : 0);
  form.ClearList(kAdvLaserStart);
  form.AddListEntry(kAdvLaserStart, form.Message(171), 0);
  form.AddListEntry(kAdvLaserStart, form.Message(172), 1);
  form.SelectListEntry(kAdvLaserStart, values.laserStart == 1 ? 1 : 0);
  form.SetChecked(kAdvDistanceFormat, values.distanceFormat > 0);
  form.SetChecked(kAdvSoftwareRendering, values.softwareRendering > 0);
  form.SetChecked(kAdvAccessControl, values.accessMode > 0);
  form.SetChecked(kAdvShootersPay, values.paymentChoice > 0);
  form.SetChecked(kAdvSecondFlag, values.secondFlag > 0);
  form.SetChecked(kAdvImperial, values.imperial);
  form.SetChecked(kAdvSimInverted, values.simInverted > 0);
  // With access control in use, only an administrator may change these controls; without an access
  // object nobody counts as one, so they are disabled. With mode 0 the enabled states are left as
  // the form has them.
  if (values.accessMode != 0) {
    const bool administrator = access != nullptr && access->IsAdministrator();
    form.Enable(kAdvAccessControl, administrator);
    const bool on = administrator && values.accessMode > 0;
    form.Enable(kAdvShootersPay, on);
    form.Enable(kAdvSecondFlag, on);
    form.Enable(kAdvAdminSettings, on);
    form.Enable(kAdvPaymentOptions, on && values.secondFlag > 0);
  }
  form.SetText(kAdvSlopeHeight, LengthText(values.slopeHeight));
  form.SetText(kAdvSlopeLength, LengthText(values.slopeLength));
  form.SetText(kAdvSideWallLeft, LengthText(values.sideWallLeft));
  form.SetText(kAdvSideWallRight, LengthText(values.sideWallRight));
  form.SetText(kAdvLatitude, SysConfigReal(values.latitude));
  form.SetText(kAdvAltitude, SysConfigReal(m_shownImperial ? values.altitude / kMetresPerFoot : values.altitude));
  form.SetText(kAdvTemperature, SysConfigReal(values.temperature));
  form.Enable(kAdvMaintenance, simulatorReady);
  SetUnitLabels(form);
}

void AdvancedConfigCore::OnAccessControl(ConfigurationForm& form) {
  const AccessShooter shooter = m_host.CurrentShooter();
  UserAccessFile file(m_app, &shooter);
  // Prefers the access object supplied to the dialog and falls back on the file opened here.
  UserAccessFile& asking = access != nullptr ? *access : file;
  const bool checked = form.Checked(kAdvAccessControl);
  if (values.accessMode < 0 && checked) {
    values.accessMode = 1;
  } else if (values.accessMode >= 0) {
    // The password is asked for both ways, on and off. If it is not confirmed, the mode stays and
    // the line below sets the box back to match it.
    if (asking.AskAdministratorPassword(nullptr) == 1) values.accessMode = checked ? 1 : 0;
  }
  form.SetChecked(kAdvAccessControl, values.accessMode > 0);
  EnableAccessControls(form);
}

void AdvancedConfigCore::OnSecondFlag(ConfigurationForm& form) {
  form.Enable(kAdvPaymentOptions, values.accessMode > 0 && form.Checked(kAdvSecondFlag));
}

// The edits must be read before m_shownImperial changes, because ReadLength interprets the text by
// that flag. With the order reversed, 1.27 typed as metres would be taken as inches instead of
// becoming 50 inches.
void AdvancedConfigCore::OnImperial(ConfigurationForm& form) {
  double lengths[4];
  for (int i = 0; i < 4; ++i) lengths[i] = ReadLength(form, kAdvLengths[i]);
  // The altitude converts by feet: 100 feet are held as 30.48 metres while the unit changes.
  const double altitude = SysConfigRealOf(form, kAdvAltitude) * (m_shownImperial ? kMetresPerFoot : 1.0);
  m_shownImperial = form.Checked(kAdvImperial);
  SetUnitLabels(form);
  for (int i = 0; i < 4; ++i) form.SetText(kAdvLengths[i], LengthText(lengths[i]));
  form.SetText(kAdvAltitude, SysConfigReal(m_shownImperial ? altitude / kMetresPerFoot : altitude));
}

void AdvancedConfigCore::OnAdminSettings(ConfigurationForm& form) {
  const AccessShooter shooter = m_host.CurrentShooter();
  UserAccessFile file(m_app, &shooter);
  CString password;
  // The new password is only held here; StoreAccess writes it when the system dialog is accepted.
  if (form.RunAdminSettings(access != nullptr ? *access : file, password)) values.newAdminPassword = password;
}

// The checks and questions come before the first assignment to values, so a false return leaves
// them unchanged.
bool AdvancedConfigCore::Ok(ConfigurationForm& form) {
  const double unit = m_shownImperial ? kMetresPerInch : 1.0;
  struct Check {
    int id;
    int label;
    double minimum;
    double maximum;
  };
  // Limits are in the unit shown, because they are compared with the typed numbers and quoted in
  // the warning. The ceiling is held in metres and is divided to match: 2.54 m becomes 100 inches.
  const Check checks[] = {
      {kAdvSlopeHeight, 130, 0, values.ceiling / unit},
      {kAdvSlopeLength, 131, m_shownImperial ? -90.0 : -2.5, m_shownImperial ? 90.0 : 2.5},
      {kAdvSideWallLeft, 134, 0, m_shownImperial ? 90.0 : 2.5},
      {kAdvSideWallRight, 135, 0, m_shownImperial ? 90.0 : 2.5},
  };
  for (const Check& c : checks) {
    const double v = SysConfigRealOf(form, c.id);
    if (v < c.minimum || v > c.maximum) {
      form.RangeWarning(c.id, c.label, c.minimum, c.maximum, false);
      return false;
    }
  }
  const double slopeHeight = ReadLength(form, kAdvSlopeHeight);
  const double slopeLength = ReadLength(form, kAdvSlopeLength);
  // A rising slope has to end above the ceiling. With a ceiling of 2.5, height 1.0 and length 1.0
  // reach 2.0 and are refused, while length 1.6 reaches 2.6 and passes.
  if (slopeLength > 0 && values.ceiling >= slopeHeight + slopeLength) {
    form.Notice(kAdvSlopeTooHigh);
    return false;
  }
  const bool rendering = form.Checked(kAdvSoftwareRendering);
  // Asks only when software rendering goes from off to on; Cancel keeps the dialog open with
  // nothing taken over.
  if (values.softwareRendering == 0 && rendering && !form.AskOkCancel(kAdvRenderingRestart)) return false;

  values.accessMode = form.Checked(kAdvAccessControl) ? 1 : 0;
  values.secondFlag = form.Checked(kAdvSecondFlag) ? 1 : 0;
  values.paymentChoice = form.Checked(kAdvShootersPay) ? 1 : 0;
  values.poiFormat = form.SelectedListIndex(kAdvPoiFormat) == 1 ? 1 : 0;
  values.distanceFormat = form.Checked(kAdvDistanceFormat) ? 1 : 0;
  values.softwareRendering = rendering ? 1 : 0;
  // A negative result, as from a list without a selection, becomes 0.
  values.laserStart = std::max(0, form.SelectedListData(kAdvLaserStart));
  values.imperial = form.Checked(kAdvImperial);
  values.slopeHeight = slopeHeight;
  values.slopeLength = slopeLength;
  values.sideWallLeft = ReadLength(form, kAdvSideWallLeft);
  values.sideWallRight = ReadLength(form, kAdvSideWallRight);
  values.simInverted = form.Checked(kAdvSimInverted) ? 1 : 0;
  values.latitude = SysConfigRealOf(form, kAdvLatitude);
  values.altitude = SysConfigRealOf(form, kAdvAltitude) * (m_shownImperial ? kMetresPerFoot : 1.0);
  values.temperature = SysConfigRealOf(form, kAdvTemperature);
  return true;
}

// ---- the system dialog ------------------------------------------------------------------------

SystemConfigCore::SystemConfigCore(CAppData& app, ConfigurationHost& host, UserAccessFile* access)
    : imperial(app.ImperialMeasures > 0),
      windUnit(app.WindUnits),
      cameraGain(app.CameraGain),
      delays(DelaySettings::From(app)),
      advanced(app, host),
      m_app(app),
      m_host(host),
      m_access(access) {
  // Keeps at most 16 characters; an empty language from the host falls back to "eng".
  localeCode = host.LocaleLanguage().Left(16);
  if (localeCode.IsEmpty()) localeCode = L"eng";
}

CString SystemConfigCore::LengthText(double metres) const { return FormatDistanceText(metres, kUnitInches, imperial); }

double SystemConfigCore::ReadLength(ConfigurationForm& form, int id) const {
  const double shown = SysConfigRealOf(form, id);
  return imperial ? shown * kMetresPerInch : shown;
}

void SystemConfigCore::Start(ConfigurationForm& form) {
  const ConfigLayout layout = m_host.CurrentLayout();
  // A present layout with a maximum delay above 0 takes over the trap delay: the edit then shows
  // the layout's minimum, and Ok hands changes to the host instead of the application data.
  layoutDelays = layout.present && layout.maximumDelay > 0;
  if (layoutDelays) {
    layoutMinimum = layout.minimumDelay;
    layoutMaximum = layout.maximumDelay;
    // The random part is the span between the limits: 1.0 to 3.5 seconds gives 2.5. Ok adds it to
    // the typed minimum to get the maximum back.
    delays.randomLaunchDelay = layout.maximumDelay - layout.minimumDelay;
  }
  // The order matters from here: FillControls reads secondOk and the language list, and sets the
  // imperial flag that the unit labels follow.
  secondOk = true;
  BuildLanguageList();
  FillControls(form, m_app);
  SetLengthUnitLabels(form);
}

// Each entry is joined as "deu.Deutsch": three letters of code, a dot, then the name. FillControls
// and Ok split it again by those positions, and the list data is the index in this vector plus 1.
int SystemConfigCore::BuildLanguageList() {
  static const wchar_t* const kKnown[][2] = {
      {L"eng", L"English"}, {L"ita", L"Italiano"}, {L"deu", L"Deutsch"}, {L"fra", L"Fran\u00e7ais"}};
  languages.clear();
  for (const CString& path : m_host.LanguageFiles()) {
    CString name;
    if (!m_host.LanguageFileName(path, name)) continue;
    const CString file = FileNamePart(path);
    // Five characters are the least that can hold the code, which sits at zero-based positions 2
    // to 4.
    if (file.GetLength() < 5) continue;
    const CString code = file.Mid(2, 3);
    // A file without a name of its own gets one from the table by its code; if the code is not
    // there either, the file is left out.
    if (name.IsEmpty())
      for (const auto& known : kKnown)
        if (code.CompareNoCase(known[0]) == 0) name = known[1];
    if (name.IsEmpty()) continue;
    languages.push_back(code + L"." + name);
  }
  return static_cast<int>(languages.size());
}

// Fills the form from the stored settings or, for Defaults, from a temporary set. Microphone,
// voice and language come from the stored settings in both cases, so Defaults does not reset them
// to default values.
void SystemConfigCore::FillControls(ConfigurationForm& form, const CAppData& from) {
  const CAppData& global = m_app;
  // Set before the first LengthText call, which chooses the unit by it.
  imperial = from.ImperialMeasures > 0;
  // The speed is stored as a fraction and shown in percent. Rounding matters: 0.29 * 100 is
  // slightly below 29 in binary and would be cut to 28.
  form.SetText(kCfgClaySpeed, IntText(static_cast<int>(std::lround(from.ClaySpeed * 100))));
  form.SetText(kCfgZoom, LengthText(from.ZoomDistance));
  form.SetText(kCfgTrapDelay, SysConfigReal(layoutDelays ? layoutMinimum : from.TrapDelay));
  form.SetText(kCfgInterShotDelay, SysConfigReal(from.InterShotDelay));
  form.SetText(kCfgMicrophoneText,
               form.Message(global.MicrophoneId.IsEmpty() ? kCfgMicrophoneUnit : kCfgMicrophoneComputer));
  form.SetText(kCfgArThreshold, IntText(from.ARThreshold));
  form.SetText(kCfgMicrophoneThreshold, IntText(global.MicrophoneThreshold));
  form.SetText(kCfgMicrophoneId, global.MicrophoneId);
  form.SetPosition(kCfgExposure, from.CameraExposure);
  form.SetPosition(kCfgExposure2, from.CameraExposure2);
  form.SetText(kCfgShooterToWall, LengthText(from.ShooterToWall));
  form.SetText(kCfgSimulatorToWall, LengthText(from.SimulatorToWall));
  form.SetText(kCfgSimulatorHeight, LengthText(from.SimulatorHeight));
  form.SetText(kCfgTilt, IntText(static_cast<int>(from.TiltAngle)));
  // The shown offset has the opposite sign to SimulatorToRight, and the shown wall widths are
  // shifted by it. With SimulatorToRight 0.5 and stored walls of 2.5 left and 1.5 right, the form
  // shows -0.5, 3.0 and 1.0; ReadRoomValues reverses this.
  form.SetText(kCfgSimulatorOffset, LengthText(-static_cast<double>(from.SimulatorToRight)));
  form.SetText(kCfgCeiling, LengthText(from.CeilingHeight));
  form.SetText(kCfgWallLeft, LengthText(static_cast<double>(from.UsableWallLeft) + from.SimulatorToRight));
  form.SetText(kCfgWallRight, LengthText(static_cast<double>(from.UsableWallRight) - from.SimulatorToRight));
  // A negative HorizonHeight stands for the shooter's own eye height; the edit then shows the
  // host's eye height and is disabled.
  const bool ownEyes = from.HorizonHeight < 0;
  form.SetChecked(kCfgOwnEyeHeight, ownEyes);
  form.SetText(kCfgHorizon, LengthText(ownEyes ? m_host.RawEyeHeight() : from.HorizonHeight));
  for (int id : {kCfgHorizonLabel, kCfgHorizon, kCfgHorizonUnit}) form.Enable(id, !ownEyes);
  form.SetChecked(kCfgReplay, from.Replay > 0);
  form.SetChecked(kCfgSoundData, from.SoundData.Enable != 0);
  form.SetChecked(kCfgClayHalo, from.ShowClayHalo > 0);
  form.SetChecked(kCfgStatistics, from.ShowStatistics > 0);
  form.SetChecked(kCfgShowSecond, from.ShowSecond > 0);

  form.ClearList(kCfgUnifiedView);
  form.AddListEntry(kCfgUnifiedView, form.Message(240), 0);
  if (secondOk) form.AddListEntry(kCfgUnifiedView, form.Message(241), 1);
  // The second entry may be selected only if it was added above.
  form.SelectListEntry(kCfgUnifiedView, secondOk && from.UnifiedView == 1 ? 1 : 0);

  form.ClearList(kCfgSpeech);
  for (int i = 0; i < 3; ++i) form.AddListEntry(kCfgSpeech, form.Message(211 + i), i);
  form.SelectListEntry(kCfgSpeech, std::clamp(from.SpeechLevel, 0, 2));

  form.ClearList(kCfgVoice);
  const std::vector<VoiceSetEntry> voices = m_host.VoiceSets();
  // Here voice is the position to select, while the list data is that position plus 1. Without a
  // match the first voice is selected.
  int voice = 0;
  for (int i = 0; i < static_cast<int>(voices.size()); ++i) {
    form.AddListEntry(kCfgVoice, voices[i].description, i + 1);
    if (!global.Voice.IsEmpty() && voices[i].name.CompareNoCase(global.Voice) == 0) voice = i;
  }
  if (!voices.empty()) form.SelectListEntry(kCfgVoice, voice);

  form.ClearList(kCfgShotSound);
  // Only the file names are compared, so a different folder does not matter. An unknown file
  // selects the first sound.
  const CString shotFile = FileNamePart(from.ShotSoundFile);
  int shot = 0;
  for (int i = 0; i < 6; ++i) {
    form.AddListEntry(kCfgShotSound, form.Message(230 + i), i);
    if (shotFile.CompareNoCase(FileNamePart(sounds::kShotChoices[i])) == 0) shot = i;
  }
  form.SelectListEntry(kCfgShotSound, shot);

  form.ClearList(kCfgLanguage);
  // Position 0 is the system language, so a language at index i stands at position i + 1. An empty
  // or unmatched UserLanguage leaves 0 selected.
  form.AddListEntry(kCfgLanguage, form.Message(kCfgSystemLanguage, localeCode), 0);
  int language = 0;
  for (int i = 0; i < static_cast<int>(languages.size()); ++i) {
    const CString& entry = languages[i];
    const int dot = entry.Find(L'.');
    form.AddListEntry(kCfgLanguage, dot >= 0 ? entry.Mid(dot + 1) : entry, i + 1);
    if (!global.UserLanguage.IsEmpty() && entry.Left(3).CompareNoCase(global.UserLanguage) == 0) language = i + 1;
  }
  form.SelectListEntry(kCfgLanguage, language);

  form.SetPosition(kCfgFontSize, from.ResultFontSize);
  form.SetText(kCfgWindDirectionMin, IntText(from.WindDirectionMin));
  form.SetText(kCfgWindDirectionMax, IntText(from.WindDirectionMax));
  // Must precede the speed texts: windUnit records the unit they are shown in, and OnWindUnit
  // later reads them back by it.
  windUnit = std::clamp(from.WindUnits, 0, 4);
  form.SetText(kCfgWindSpeedMin, SysConfigReal(WindSpeed(from.WindSpeedMin).InUnit(windUnit)));
  form.SetText(kCfgWindSpeedMax, SysConfigReal(WindSpeed(from.WindSpeedMax).InUnit(windUnit)));
  form.ClearList(kCfgWindUnit);
  for (int i = 0; i < 5; ++i) form.AddListEntry(kCfgWindUnit, form.Message(90 + i), i);
  form.SelectListEntry(kCfgWindUnit, windUnit);
}

void SystemConfigCore::SetLengthUnitLabels(ConfigurationForm& form) {
  for (int id : kSysConfigUnitLabels) form.SetText(id, form.Message(imperial ? kCfgInches : kCfgMetres));
}

// Both limits are allowed values. On failure the warning names the field and its limits, and the
// caller stops.
bool SystemConfigCore::CheckInt(ConfigurationForm& form, int id, int label, int minimum, int maximum) {
  const int v = SysConfigInt(form, id);
  if (v >= minimum && v <= maximum) return true;
  form.RangeWarning(id, label, minimum, maximum, true);
  return false;
}

bool SystemConfigCore::CheckReal(ConfigurationForm& form, int id, int label, double minimum, double maximum) {
  const double v = SysConfigRealOf(form, id);
  // The small tolerance lets a value pass that equals a limit apart from floating-point error.
  if (v >= minimum - 1e-9 && v <= maximum + 1e-9) return true;
  form.RangeWarning(id, label, minimum, maximum, false);
  return false;
}

// A length against limits in the display unit (the limits the warning shows).
bool SystemConfigCore::CheckLength(ConfigurationForm& form, int id, int label, double minimum, double maximum) {
  return CheckReal(form, id, label, minimum, maximum);
}

// Checks the room edits in a fixed order and stops at the first failure, so one warning appears at
// a time. It writes nothing, which lets Ok and RoomTest share it.
bool SystemConfigCore::ValidateRoomValues(ConfigurationForm& form) {
  const AdvancedConfigValues& adv = advanced.values;
  const double ceiling = ReadLength(form, kCfgCeiling);
  // Rule 5's limits (display unit), which rule 1 quotes too.
  double ceilingMinimum = imperial ? 72 : 2.0;
  double ceilingMaximum = imperial ? 180 : 5.0;
  // A rising slope caps the ceiling at its upper end: height 1.5 plus length 1.0 allows 2.5 m, or
  // 98 whole inches.
  if (adv.slopeHeight > 0 && adv.slopeLength > 0) {
    const double sum = adv.slopeHeight + adv.slopeLength;
    ceilingMaximum = imperial ? InchesDown(sum) : sum;
  } else if (adv.slopeHeight < 0) {
    ceilingMinimum = imperial ? InchesUp(-adv.slopeHeight) : -adv.slopeHeight;
  }
  // Compared in metres, while the limits for the warning are converted to the unit shown. It comes
  // before the other checks, which is why the ceiling limits are worked out first.
  if (adv.slopeHeight > ceiling) {
    const double minimum = imperial ? InchesUp(adv.slopeHeight) : adv.slopeHeight;
    form.RangeWarning(kCfgCeiling, 126, minimum, ceilingMaximum, false);
    return false;
  }
  if (!CheckLength(form, kCfgSimulatorToWall, 122, imperial ? 18 : 0.5, imperial ? 118 : 3.0)) return false;
  if (!CheckLength(form, kCfgShooterToWall, 121, imperial ? 36 : 1, imperial ? 180 : 5)) return false;
  if (!CheckInt(form, kCfgTilt, 124, 0, 60)) return false;
  if (!CheckLength(form, kCfgCeiling, 126, ceilingMinimum, ceilingMaximum)) return false;
  // The typed ceiling is the upper limit, so it is checked before this line.
  if (!CheckLength(form, kCfgSimulatorHeight, 123, imperial ? 2 : 0.04, imperial ? InchesDown(ceiling) : ceiling))
    return false;
  if (!CheckLength(form, kCfgWallLeft, 127, imperial ? 36 : 1, imperial ? 240 : 6)) return false;
  if (!CheckLength(form, kCfgWallRight, 128, imperial ? 36 : 1, imperial ? 240 : 6)) return false;
  // The offset may go no further than the wall on that side, and at most 2.0 m. Walls of 1.5 left
  // and 3.0 right allow -1.5 to 2.0, or -59 to 78 in whole inches.
  const double left = std::min(2.0, ReadLength(form, kCfgWallLeft));
  const double right = std::min(2.0, ReadLength(form, kCfgWallRight));
  return CheckLength(form, kCfgSimulatorOffset, 125, imperial ? -InchesDown(left) : -left,
                     imperial ? InchesDown(right) : right);
}

void SystemConfigCore::ReadRoomValues(ConfigurationForm& form, CAppData& to) {
  to.ShooterToWall = static_cast<float>(ReadLength(form, kCfgShooterToWall));
  to.SimulatorToWall = static_cast<float>(ReadLength(form, kCfgSimulatorToWall));
  to.SimulatorHeight = static_cast<float>(ReadLength(form, kCfgSimulatorHeight));
  to.TiltAngle = static_cast<float>(SysConfigInt(form, kCfgTilt));
  // Must be set before the two wall widths, which are stored shifted by this value.
  to.SimulatorToRight = static_cast<float>(-ReadLength(form, kCfgSimulatorOffset));
  to.CeilingHeight = static_cast<float>(ReadLength(form, kCfgCeiling));
  to.UsableWallLeft = static_cast<float>(ReadLength(form, kCfgWallLeft) - to.SimulatorToRight);
  to.UsableWallRight = static_cast<float>(ReadLength(form, kCfgWallRight) + to.SimulatorToRight);
  // The centre fields are copies of the offset and height just read, so they have to follow those
  // assignments.
  to.SimulatorCentrePos = to.SimulatorToRight;
  to.SimulatorCentreHeight = to.SimulatorHeight;
}

// Checks and questions come first and return false before any setting is written; from the
// ClaySpeed assignment on, the values are stored without a further refusal.
bool SystemConfigCore::Ok(ConfigurationForm& form) {
  if (SysConfigInt(form, kCfgWindSpeedMax) < SysConfigInt(form, kCfgWindSpeedMin)) {
    form.OrderWarning(203, 202);
    return false;
  }
  if (!CheckInt(form, kCfgClaySpeed, 102, 10, 500)) return false;
  if (!CheckReal(form, kCfgTrapDelay, 103, 0, kLongestReleaseDelay) ||
      !CheckReal(form, kCfgInterShotDelay, 104, 0, kLongestReleaseDelay))
    return false;
  if (!CheckInt(form, kCfgArThreshold, 105, 1, 255)) return false;
  if (!CheckInt(form, kCfgZoom, 107, imperial ? 36 : 1, imperial ? 500 : 20)) return false;
  if (!ValidateRoomValues(form)) return false;
  if (!CheckInt(form, kCfgWindSpeedMin, 202, 0, 60)) return false;
  // The typed minimum is the lower limit here, so equal speeds are accepted.
  if (!CheckInt(form, kCfgWindSpeedMax, 203, SysConfigInt(form, kCfgWindSpeedMin), 60)) return false;
  if (!CheckInt(form, kCfgWindDirectionMin, 200, 0, 359) || !CheckInt(form, kCfgWindDirectionMax, 201, 0, 359))
    return false;
  bool widthChanged = false;
  if (m_app.DimensionChanges > 0) {
    // Compares the narrower side with the stored half width in whole centimetres, so conversion
    // errors below that do not raise the question. The comparison is made only when
    // DimensionChanges is already above 0.
    const double shown = std::min(ReadLength(form, kCfgWallLeft), ReadLength(form, kCfgWallRight));
    widthChanged = std::lround(shown * 100) != std::lround(m_app.GetUsableWallHalfWidth(false) * 100);
    if (widthChanged && !form.AskYesNo(kCfgWidthChanged)) return false;
  }
  if (advanced.values.laserStart != m_app.LaserStartingPosition && !form.AskYesNo(kCfgLaserStartChanged)) return false;
  // Raised only after both questions, so a refusal at the second one does not count a change.
  if (widthChanged) ++m_app.DimensionChanges;

  CAppData& app = m_app;
  // Converts percent back to a fraction, 85 to 0.85. The pass through float means the double holds
  // the nearest float value.
  app.ClaySpeed = static_cast<double>(static_cast<float>(SysConfigInt(form, kCfgClaySpeed) / 100.0));
  app.InterShotDelay = SysConfigRealOf(form, kCfgInterShotDelay);
  const double trapDelay = SysConfigRealOf(form, kCfgTrapDelay);
  if (layoutDelays) {
    // The typed delay moves the whole range: with a span of 2.5, typing 2.0 gives a maximum of
    // 4.5.
    const double maximum = trapDelay + delays.randomLaunchDelay;
    if (trapDelay != layoutMinimum || maximum != layoutMaximum) {
      m_host.SetLayoutDelays(trapDelay, maximum);
      layoutMinimum = trapDelay;
      layoutMaximum = maximum;
      // The new delays have already gone to the host above; the answer decides only whether
      // SaveLayoutDelays is called as well.
      if (form.AskYesNo(kCfgSaveLayoutDelays)) m_host.SaveLayoutDelays(trapDelay, maximum);
    }
  } else {
    app.TrapDelay = trapDelay;
    app.VoiceReleaseDelay = delays.voiceReleaseDelay;
    app.FixedLaunchDelay = delays.fixedLaunchDelay;
    app.RandomLaunchDelay = delays.randomLaunchDelay;
    app.OnReportDelay = app.TrapDelay;
  }
  app.ARThreshold = SysConfigInt(form, kCfgArThreshold);
  app.MicrophoneThreshold = SysConfigInt(form, kCfgMicrophoneThreshold);
  app.MicrophoneId = form.Text(kCfgMicrophoneId);
  app.ZoomDistance = static_cast<double>(static_cast<float>(ReadLength(form, kCfgZoom)));
  app.CameraExposure = form.Position(kCfgExposure);
  app.CameraExposure2 = form.Position(kCfgExposure2);
  app.CameraGain = cameraGain;
  ReadRoomValues(form, app);
  app.Replay = form.Checked(kCfgReplay) ? 1 : 0;
  app.ShowSecond = form.Checked(kCfgShowSecond) ? 1 : 0;
  app.SoundData.Enable = form.Checked(kCfgSoundData) ? 1 : 0;
  app.ShowClayHalo = form.Checked(kCfgClayHalo) ? 1 : 0;
  app.ShowStatistics = form.Checked(kCfgStatistics) ? 1 : 0;
  app.UnifiedView = static_cast<unsigned>(std::max(0, form.SelectedListData(kCfgUnifiedView)));
  app.SpeechLevel = std::max(0, form.SelectedListData(kCfgSpeech));
  // Keeps the index within the six sounds; a missing selection becomes the first.
  const int shot = std::clamp(form.SelectedListData(kCfgShotSound), 0, 5);
  app.ShotSoundFile = app.InstallFilePath(sounds::kShotChoices[shot]);
  app.ResultFontSize = form.Position(kCfgFontSize);
  const int unit = std::clamp(form.SelectedListData(kCfgWindUnit), 0, 4);
  app.WindUnits = unit;
  // Speeds are stored in metres per second, converted from the unit selected in the list.
  WindSpeed wind;
  wind.Set(SysConfigRealOf(form, kCfgWindSpeedMin), unit);
  app.WindSpeedMin = wind.MetresPerSecond();
  wind.Set(SysConfigRealOf(form, kCfgWindSpeedMax), unit);
  app.WindSpeedMax = wind.MetresPerSecond();
  app.WindDirectionMin = SysConfigInt(form, kCfgWindDirectionMin);
  app.WindDirectionMax = SysConfigInt(form, kCfgWindDirectionMax);
  app.ImperialMeasures = imperial ? 1 : 0;
  // Data 0 or an index outside the list stores an empty code, which FillControls shows as the
  // system language.
  const int language = form.SelectedListData(kCfgLanguage);
  app.UserLanguage = language > 0 && language <= static_cast<int>(languages.size())
                         ? languages[static_cast<size_t>(language - 1)].Left(3)
                         : CString();
  const int voice = form.SelectedListData(kCfgVoice);
  // The list is fetched again, and the data saved at filling time is used as an index into it, so
  // both calls must give the same order for the name to match.
  const std::vector<VoiceSetEntry> voices = m_host.VoiceSets();
  app.Voice =
      voice > 0 && voice <= static_cast<int>(voices.size()) ? voices[static_cast<size_t>(voice - 1)].name : CString();
  // The point where accepted advanced values reach the application data.
  const AdvancedConfigValues& adv = advanced.values;
  app.POIFormat = adv.poiFormat;
  app.ShotDotSize = adv.shotDotSize;
  app.DistanceFormat = adv.distanceFormat;
  app.HoldPoint = adv.holdPoint;
  app.LaserStartingPosition = adv.laserStart;
  app.SlopeHeight = static_cast<float>(adv.slopeHeight);
  app.SlopeLength = static_cast<float>(adv.slopeLength);
  app.SideWallLeft = static_cast<float>(adv.sideWallLeft);
  app.SideWallRight = static_cast<float>(adv.sideWallRight);
  app.SimInverted = static_cast<short>(adv.simInverted);
  app.Latitude = static_cast<float>(adv.latitude);
  app.Height = static_cast<float>(adv.altitude);
  app.Temperature = static_cast<float>(adv.temperature);
  const double horizon = ReadLength(form, kCfgHorizon);
  // The sign carries the check box: 1.6 with the box ticked is stored as -1.6, which FillControls
  // reads as own eye height.
  app.HorizonHeight = form.Checked(kCfgOwnEyeHeight) ? -horizon : horizon;
  StoreAccess(form);
  // Compared before the assignment, so the setup is written only when the rendering choice has
  // changed.
  if (adv.softwareRendering != app.SoftwareRendering) {
    m_host.WriteSetup(adv.softwareRendering);
    app.SoftwareRendering = adv.softwareRendering;
  }
  return true;
}

// The password is dealt with before the header, so the mode is not switched on when setting the
// password has failed. Without an access file there is nothing to store.
void SystemConfigCore::StoreAccess(ConfigurationForm& form) {
  if (m_access == nullptr) return;
  UserAccessFile& access = *m_access;
  const AdvancedConfigValues& adv = advanced.values;
  bool modeOn = adv.accessMode > 0;
  // A password entered in the advanced dialog is dropped if access control ends up off.
  CString password = adv.accessMode != 0 ? adv.newAdminPassword : CString();
  const bool fileOn = access.GetAccessMode() > 0;
  // Access control turned on only once the administrator has a password of his own.
  if (modeOn && !fileOn && password.IsEmpty() && access.AdministratorTakesDefaultPassword()) {
    // Leaving the settings without a new password cancels switching on, and the notice tells the
    // user that access control stays off.
    if (!form.RunAdminSettings(access, password) || password.IsEmpty()) {
      modeOn = false;
      password.Empty();
      form.AdvancedNotice(kAdvAccessStaysOff);
    }
  }
  if (!password.IsEmpty()) {
    // A file with access control on has its password changed; otherwise the password is
    // initialised. A result other than 1 while switching on keeps the mode off.
    const int written =
        fileOn ? access.ChangeAdministratorPassword(password) : access.InitAdministratorPassword(password);
    if (written != 1 && modeOn && !fileOn) {
      modeOn = false;
      form.AdvancedNotice(kAdvAccessStaysOff);
    }
  }
  const bool second = adv.secondFlag > 0;
  const bool pays = adv.paymentChoice != 0;
  // The header is written only if the mode, the second flag or the shooters-pay setting differs
  // from the file.
  if (modeOn != fileOn || second != access.IsSecondFlagOn() || pays != access.ShootersPay()) {
    // Only the shooters-pay bit is the dialog's: the payment dialog's bits stay as stored.
    const std::uint32_t options =
        (access.GetPaymentOptions() & ~static_cast<std::uint32_t>(kPayShootersPay)) | (pays ? kPayShootersPay : 0u);
    access.WriteHeader(modeOn, second, options);
  }
}

// Reads the nine lengths in metres under the old unit before the flag changes, then writes them in
// the new one: 2.54 m becomes 100 inches. The count must match kSysConfigLengths.
void SystemConfigCore::SwitchUnits(ConfigurationForm& form, bool newImperial) {
  double lengths[9];
  for (int i = 0; i < 9; ++i) lengths[i] = ReadLength(form, kSysConfigLengths[i]);
  imperial = newImperial;
  for (int i = 0; i < 9; ++i) form.SetText(kSysConfigLengths[i], LengthText(lengths[i]));
  SetLengthUnitLabels(form);
}

// Brings this dialog's unit in line with the one accepted in the advanced dialog; if they already
// agree, the edits keep their text.
void SystemConfigCore::AfterAdvanced(ConfigurationForm& form) {
  if (advanced.values.imperial != imperial) SwitchUnits(form, advanced.values.imperial);
}

// Fills the form from a temporary set of defaults; the stored settings stay as they are until Ok.
void SystemConfigCore::Defaults(ConfigurationForm& form) {
  CAppData defaults(m_app.Platform());
  defaults.installFolder = m_app.installFolder;
  defaults.SetDefaults(1);
  const ConfigLayout current = m_host.CurrentLayout();
  // The layout is loaded again by its path, so the angle and delays shown come from the file and
  // not from the current layout.
  const ConfigLayout loaded = m_host.LoadLayoutFile(current.path);
  if (layoutDelays) delays.randomLaunchDelay = loaded.maximumDelay - loaded.minimumDelay;
  defaults.TiltAngle = static_cast<float>(loaded.simulatorAngle);
  const bool keptImperial = imperial;
  FillControls(form, defaults);
  // FillControls may have changed the imperial flag but does not touch the length labels.
  if (imperial != keptImperial) SetLengthUnitLabels(form);
  // FillControls has shown layoutMinimum, so the loaded minimum replaces it here. layoutMinimum
  // itself is kept, which lets Ok notice a difference and pass the delays to the host.
  if (layoutDelays) form.SetText(kCfgTrapDelay, SysConfigReal(loaded.minimumDelay));
}

// Only enables or disables the controls; the text stays and is still read by Ok.
void SystemConfigCore::OnOwnEyeHeight(ConfigurationForm& form) {
  const bool checked = form.Checked(kCfgOwnEyeHeight);
  for (int id : {kCfgHorizonLabel, kCfgHorizon, kCfgHorizonUnit}) form.Enable(id, !checked);
}

void SystemConfigCore::OnWindUnit(ConfigurationForm& form) {
  const int unit = form.SelectedListData(kCfgWindUnit);
  // A missing selection or the unit already shown changes nothing, which avoids needless rounding
  // of the texts.
  if (unit < 0 || unit > 4 || unit == windUnit) return;
  for (int id : {kCfgWindSpeedMin, kCfgWindSpeedMax}) {
    WindSpeed wind;
    // The text is still in the old unit, so windUnit must not change until both speeds have been
    // converted.
    wind.Set(SysConfigRealOf(form, id), windUnit);
    form.SetText(id, SysConfigReal(wind.InUnit(unit)));
  }
  windUnit = unit;
}

// Plays the sound straight away as a sample; the choice is stored by Ok.
void SystemConfigCore::OnShotSound(ConfigurationForm& form) {
  const int shot = form.SelectedListData(kCfgShotSound);
  if (shot < 0 || shot > 5) return;
  m_host.PlaySoundFile(m_app.InstallFilePath(sounds::kShotChoices[shot]));
}

// Puts an accepted choice on the form only. The three stored settings are restored afterwards
// whatever the result, so changes made to them during the call do not outlast it.
void SystemConfigCore::OnVoiceRelease(ConfigurationForm& form) {
  const int kept[2] = {m_app.ARThreshold, m_app.MicrophoneThreshold};
  const CString keptId = m_app.MicrophoneId;
  const VoiceReleaseChoice choice = m_host.RunVoiceRelease(
      form.Text(kCfgMicrophoneId), SysConfigInt(form, kCfgArThreshold), SysConfigInt(form, kCfgMicrophoneThreshold));
  if (choice.result == 1) {
    form.SetText(kCfgMicrophoneText,
                 form.Message(choice.microphoneId.IsEmpty() ? kCfgMicrophoneUnit : kCfgMicrophoneComputer));
    form.SetText(kCfgArThreshold, IntText(choice.unitThreshold));
    form.SetText(kCfgMicrophoneThreshold, IntText(choice.microphoneThreshold));
    form.SetText(kCfgMicrophoneId, choice.microphoneId);
  }
  m_app.ARThreshold = kept[0];
  m_app.MicrophoneThreshold = kept[1];
  m_app.MicrophoneId = keptId;
}

void SystemConfigCore::OnExposure(ConfigurationForm& form) {
  const int kept[3] = {m_app.CameraExposure, m_app.CameraExposure2, m_app.CameraGain};
  // Lends the dialog's pending gain and exposure to the application data for the call, so the host
  // can work from what the form shows instead of the stored values.
  m_app.CameraGain = cameraGain;
  m_app.CameraExposure = form.Position(kCfgExposure);
  const ExposureChoice choice = m_host.RunExposure();
  if (choice.result == 1) {
    form.SetPosition(kCfgExposure, choice.exposure);
    // One chosen exposure goes to both sliders. The gain has no control on this form, so it waits
    // in cameraGain until Ok.
    form.SetPosition(kCfgExposure2, choice.exposure);
    cameraGain = choice.gain;
  }
  m_app.CameraExposure = kept[0];
  m_app.CameraExposure2 = kept[1];
  m_app.CameraGain = kept[2];
}

// Runs the boundary test with the typed room and then restores the stored one. The returns for a
// tilted simulator or an invalid entry come before anything is changed, so they need no restoring.
RoomTestResult SystemConfigCore::RoomTest(ConfigurationForm& form) {
  if (m_app.TiltAngle != 0) return RoomTestResult::kTilted;
  if (!ValidateRoomValues(form)) return RoomTestResult::kInvalid;
  // The environment record and twelve floats are saved. The values here and the pointers in fields
  // below must keep the same order, or a setting would be restored into the wrong field.
  const EnvironmentRecord keptEnvironment = m_app.GetEnvironmentRecord();
  struct {
    float values[12];
  } kept{{m_app.ShooterToWall, m_app.SimulatorToWall, m_app.SimulatorHeight, m_app.TiltAngle, m_app.SimulatorToRight,
          m_app.CeilingHeight, m_app.UsableWallLeft, m_app.UsableWallRight, m_app.SimulatorCentrePos,
          m_app.SimulatorCentreHeight, m_app.UsableWall, m_app.ShooterHeight}};
  ReadRoomValues(form, m_app);
  // Passes the typed room to the host before the test, which reads UsableWall and ShooterHeight
  // from the application data.
  m_host.SetEnvironment();
  const RoomTestResult result = TestRoomBoundary(m_app, m_host, ReadLength(form, kCfgCeiling),
                                                 ReadLength(form, kCfgWallLeft), ReadLength(form, kCfgWallRight));
  float* fields[12] = {
      &m_app.ShooterToWall,      &m_app.SimulatorToWall,       &m_app.SimulatorHeight, &m_app.TiltAngle,
      &m_app.SimulatorToRight,   &m_app.CeilingHeight,         &m_app.UsableWallLeft,  &m_app.UsableWallRight,
      &m_app.SimulatorCentrePos, &m_app.SimulatorCentreHeight, &m_app.UsableWall,      &m_app.ShooterHeight};
  for (int i = 0; i < 12; ++i) *fields[i] = kept.values[i];
  // The stored environment goes back before the second SetEnvironment call, so the host returns to
  // it as well.
  m_app.environment = keptEnvironment;
  m_host.SetEnvironment();
  return result;
}

// Sends nine points in turn: up the left side, across the top, down the right side, along the
// bottom to the middle, and last the centre. It only reads the application data.
RoomTestResult SystemConfigCore::TestRoomBoundary(CAppData& app, ConfigurationHost& host, double ceiling, double left,
                                                  double right) {
  const double w = app.UsableWall;
  // Heights are relative to the shooter's height, so a ceiling of 2.5 with ShooterHeight 1.6 gives
  // a top of 0.9.
  const double top = ceiling - app.ShooterHeight;
  const double points[9][2] = {{-left, -w}, {-left, 0},  {-left, top}, {0, top}, {right, top},
                               {right, 0},  {right, -w}, {0, -w},      {0, 0}};
  bool refused = false;
  for (const auto& p : points) {
    SimTargetRecord target{};
    target.x = static_cast<float>(p[0]);
    target.y = static_cast<float>(p[1]);
    target.laserMode = 1;
    target.head = 1;
    // A refused point is skipped without the pause and the remaining points are still tried; one
    // refusal is enough to make the result kRefused.
    if (host.SimTarget(target) == kSysConfigPointRefused) {
      refused = true;
      continue;
    }
    host.Sleep(kSysConfigRoomTestPause);
    // The same point is sent again with laserMode 0 once the pause is over, before moving on.
    target.laserMode = 0;
    host.SimTarget(target);
  }
  host.SimStop();
  return refused ? RoomTestResult::kRefused : RoomTestResult::kDone;
}

// Runs the test with the stored sizes. It neither changes settings nor calls SetEnvironment, so
// the environment already in force applies.
RoomTestResult SystemConfigCore::TestStoredRoomBoundary(CAppData& app, ConfigurationHost& host) {
  return TestRoomBoundary(app, host, app.CeilingHeight, app.UsableWallLeft, app.UsableWallRight);
}
