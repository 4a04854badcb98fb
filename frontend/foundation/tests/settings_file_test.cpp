// "velkora.ini": the complete file of a fresh data folder, every key read back, edited files,
// the locale's defaults and the safe save.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/app_data.h"
#include "memory_platform.h"

namespace {

using vk::testing::FakePlatform;
using vk::testing::MemoryFileSystem;
using vk::testing::StartedApp;
using vk::testing::TextModeBytes;

const CString kIni = L"C:\\ProgramData\\Velkora\\velkora.ini";

std::string FixtureText(const char* name) { return vk::testing::SourceFile(std::string("tests/") + name); }

std::vector<std::string> Lines(const std::string& bytes) {
  std::string text = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

using vk::testing::U8;

TEST(SettingsFile, FreshDataFolderGetsTheCompleteFileOfDefaults) {
  StartedApp s;
  EXPECT_FALSE(s.app->ReadIniFile());  // first run: no file
  ASSERT_TRUE(s.app->WriteIniFile().ok());
  EXPECT_EQ(s.platform.files.Bytes(kIni), TextModeBytes(FixtureText("fresh_velkora.ini")));
  EXPECT_FALSE(s.platform.files.HasFile(kIni + L".bak"));  // nothing to keep yet
  EXPECT_FALSE(s.platform.files.HasFile(kIni + L".tmp"));
  EXPECT_TRUE(s.platform.saveFailures.empty());
}

TEST(SettingsFile, DefaultsFollowTheUserLocale) {
  struct Case {
    const char* what;
    int country;
    bool imperial;
    const char* voice;
    double trapDelay, interShotDelay;
    int laserStart, poi, speech, imperialMeasures, windUnits;
    unsigned alignBeforeRifle;
  };
  const Case cases[] = {
      {"USA", 1, true, "USFemale", 0.3, 3.5, 0, 1, 2, 1, 3, 0},
      {"UK", 44, false, "", 0.2, 0, 1, 0, 1, 0, 3, 1},
      {"Germany", 49, false, "", 0.2, 0, 1, 0, 1, 0, 2, 1},
      {"metric country measuring in US units", 33, true, "", 0.2, 0, 1, 0, 1, 1, 3, 1},
  };
  for (const Case& c : cases) {
    StartedApp s(c.country, c.imperial);
    const CAppData& a = *s.app;
    EXPECT_EQ(U8(a.Voice), c.voice) << c.what;
    EXPECT_DOUBLE_EQ(a.TrapDelay, c.trapDelay) << c.what;
    EXPECT_DOUBLE_EQ(a.InterShotDelay, c.interShotDelay) << c.what;
    EXPECT_EQ(a.LaserStartingPosition, c.laserStart) << c.what;
    EXPECT_EQ(a.POIFormat, c.poi) << c.what;
    EXPECT_EQ(a.SpeechLevel, c.speech) << c.what;
    EXPECT_EQ(a.ImperialMeasures, c.imperialMeasures) << c.what;
    EXPECT_EQ(a.WindUnits, c.windUnits) << c.what;
    EXPECT_EQ(a.AlignBeforeRifleTarget, c.alignBeforeRifle) << c.what;
    EXPECT_EQ(a.MuzzleAlignOptions, 1u) << c.what;
    EXPECT_EQ(a.Year, 2026) << c.what;
  }
}

TEST(SettingsFile, SettingsOnlyDefaultsKeepTheStartUpValues) {
  StartedApp s;
  CAppData& a = *s.app;
  a.WDFName = L"C:\\x\\trap.wdf";
  a.WindowLeft = 40;
  a.ExtraFunctions = L"YES";
  a.CameraViewRatio = 0.6;
  a.ShooterToWall = 9;
  a.Zoom = 30;
  a.SetDefaults(1);
  EXPECT_EQ(U8(a.WDFName), "C:\\x\\trap.wdf");
  EXPECT_EQ(a.WindowLeft, 40);
  EXPECT_EQ(U8(a.ExtraFunctions), "YES");
  EXPECT_DOUBLE_EQ(a.CameraViewRatio, 0.6);
  EXPECT_FLOAT_EQ(a.ShooterToWall, 2.25f);  // a setting: back to its default
  EXPECT_EQ(a.Zoom, 75);
  a.SetDefaults(2);
  EXPECT_TRUE(a.WDFName.IsEmpty());
  EXPECT_EQ(a.WindowLeft, -1);
  EXPECT_EQ(U8(a.ExtraFunctions), "NO");
}

// Every written key with a value other than its default: a file of such values is read and
// written again, and each key must come back with the value given. A key that reads into
// the wrong member, or is not read, or is written from the wrong member, shows here.
TEST(SettingsFile, EveryKeyReadsBackWhatWasWritten) {
  StartedApp s;
  // Sound files that exist, so they are kept as read.
  s.platform.files.AddFolder(L"D:");
  s.platform.files.AddFile(L"D:\\bang.wav", "RIFF");

  std::vector<std::string> fresh = Lines(FixtureText("fresh_velkora.ini"));
  std::string edited;
  std::vector<std::pair<std::string, std::string>> given;  // key, value
  int serial = 0;
  for (const std::string& line : fresh) {
    size_t eq = line.find('=');
    if (line.empty() || line[0] == '\'' || eq == std::string::npos) {
      edited += line + "\n";
      continue;
    }
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    ++serial;
    std::string v;
    if (key == "ShotSoundFile" || key == "RifleShotSoundFile") {
      v = "D:\\bang.wav";
    } else if (key == "WDFName") {
      v = "sporting.wdf";
    } else if (key == "ProjectClayColour") {
      v = "00a0b0c0";
    } else if (key == "LeadData") {
      v = "1";
    } else if (key == "ImagerTypes") {
      v = "3";
    } else if (key == "TrapDelay" || key == "InterShotDelay" || key == "VoiceReleaseDelay" || key == "OnReportDelay" ||
               key == "RandomLaunchDelay") {
      // Within the release delays' range (held on read).
      char b[32];
      std::snprintf(b, sizeof b, "%0.4f", 0.05 * (serial % 100 + 1));
      v = b;
    } else if (value.find('.') != std::string::npos && value.find_first_not_of("-0123456789.") == std::string::npos) {
      char b[32];
      std::snprintf(b, sizeof b, "%0.4f", std::strtod(value.c_str(), nullptr) + 0.25 * serial);
      v = b;
    } else if (!value.empty() && value.find_first_not_of("-0123456789") == std::string::npos) {
      v = std::to_string(std::strtol(value.c_str(), nullptr, 10) + serial);
    } else {
      v = "text " + std::to_string(serial) + " \xC3\xA9";
    }
    given.emplace_back(key, v);
    edited.append(key).append("=").append(v).append("\n");
  }
  s.platform.files.AddFile(kIni, TextModeBytes(edited));

  auto b = s.Restart();
  EXPECT_TRUE(b->ReadIniFile());
  b->imagerFrameWidth = 712;
  b->imagerFrameHeight = 584;
  ASSERT_TRUE(b->WriteIniFile().ok());
  std::vector<std::string> written = Lines(s.platform.files.Bytes(kIni));

  auto writtenValue = [&](const std::string& key) -> std::string {
    for (const std::string& l : written)
      if (l.compare(0, key.size() + 1, key + "=") == 0) return l.substr(key.size() + 1);
    return "(absent)";
  };
  // Keys whose value comes from elsewhere than the line read.
  auto expected = [&](const std::string& key, const std::string& v) -> std::string {
    if (key == "TiltAngle") return "0.0000";  // never read
    if (key == "UsableWall") return "1.7000";
    if (key == "UsableCeiling") return "1.0000";
    if (key == "SimulatorCentrePos") return writtenValue("SimulatorToRight");
    if (key == "SimulatorCentreHeight") return writtenValue("SimulatorHeight");
    if (key == "CameraWidth") return "356";  // half the imager frame
    if (key == "CameraHeight") return "292";
    return v;
  };
  ASSERT_EQ(given.size(), 197u);
  for (const auto& [key, v] : given) EXPECT_EQ(writtenValue(key), expected(key, v)) << key;
  EXPECT_EQ(U8(b->WDFName), "C:\\Program Files\\Velkora\\Layouts4\\sporting.wdf");
  EXPECT_TRUE(b->LeadData);
  EXPECT_TRUE(b->keptIniLines.empty());
}

TEST(SettingsFile, ValuesOfEveryTypeSurviveASaveAndARead) {
  StartedApp s;
  CAppData& a = *s.app;
  a.LeadData = true;
  a.MaxCameraError = 20.5;
  a.ReportGenStartDate = 3000000000u;  // beyond the range of a signed number
  a.ReportGenEndDate = 0xFFFFFFFFu;
  a.ProjectClayColour = 0xfedcba98;
  a.ProjectionColours[0] = 0x00ff0000;
  a.ProjectionColours[3] = 0x12345678;
  a.SimInverted = -2;
  a.SoundData.FrequencyNear = 32000;
  a.ShooterToWall = 3.1f;
  a.Latitude = -33.8688f;
  a.UserLanguage = L"fra";
  a.InitialUserName = L"Ren\u00e9e M\u00fcller \U0001F3AF";
  a.SquadLayoutName = L"C:\\Elsewhere\\squad.wdf";
  a.ProjectorImageFile = L"C:\\Pictures\\wall.png";
  a.ShowCoaching = 2;
  a.DemoMode = 0;
  a.AutoUpgradeFirmware = 1;
  a.ShowConfigTree = 1;
  a.SuppressWarnings = -1;
  a.LaserAim = 0.75;
  a.ProjectionRestartInterval = 30;
  ASSERT_TRUE(a.WriteIniFile().ok());

  auto b = s.Restart();
  b->ReadIniFile();
  EXPECT_TRUE(b->LeadData);
  EXPECT_DOUBLE_EQ(b->MaxCameraError, 20.5);
  EXPECT_EQ(b->ReportGenStartDate, 3000000000u);
  EXPECT_EQ(b->ReportGenEndDate, 0xFFFFFFFFu);
  EXPECT_EQ(b->ProjectClayColour, 0xfedcba98u);
  EXPECT_EQ(b->ProjectionColours[0], 0x00ff0000u);
  EXPECT_EQ(b->ProjectionColours[1], 0u);
  EXPECT_EQ(b->ProjectionColours[3], 0x12345678u);
  EXPECT_EQ(b->SimInverted, -2);
  EXPECT_EQ(b->SoundData.FrequencyNear, 32000);
  EXPECT_FLOAT_EQ(b->ShooterToWall, 3.1f);
  EXPECT_FLOAT_EQ(b->Latitude, -33.8688f);
  EXPECT_EQ(U8(b->UserLanguage), "fra");
  EXPECT_EQ(b->InitialUserName, a.InitialUserName);
  // Squad layouts are kept by name and found in the shipped layouts.
  EXPECT_EQ(U8(b->SquadLayoutName), "C:\\Program Files\\Velkora\\Layouts4\\squad.wdf");
  EXPECT_EQ(b->ProjectorImageFile, a.ProjectorImageFile);
  EXPECT_EQ(b->ShowCoaching, 2);
  EXPECT_EQ(b->DemoMode, 0);
  EXPECT_EQ(b->AutoUpgradeFirmware, 1);
  EXPECT_EQ(b->ShowConfigTree, 1);
  EXPECT_EQ(b->SuppressWarnings, -1);
  EXPECT_DOUBLE_EQ(b->LaserAim, 0.75);
  EXPECT_EQ(b->ProjectionRestartInterval, 30);
  // And written again, the file is the same.
  std::string first = s.platform.files.Bytes(kIni);
  ASSERT_TRUE(b->WriteIniFile().ok());
  EXPECT_EQ(s.platform.files.Bytes(kIni), first);
}

TEST(SettingsFile, KeysWrittenOnlyUnderTheirConditions) {
  struct Case {
    const char* key;
    std::function<void(CAppData&)> set;
    bool written;
  };
  const Case cases[] = {
      {"UserLanguage", [](CAppData&) {}, false},
      {"UserLanguage", [](CAppData& a) { a.UserLanguage = L"deu"; }, true},
      {"LaserAim", [](CAppData& a) { a.LaserAim = 0; }, false},
      {"LaserAim", [](CAppData& a) { a.LaserAim = 0.01; }, true},
      {"ShowShotResultsMode", [](CAppData& a) { a.ShowShotResultsMode = -1; }, false},
      {"ShowShotResultsMode", [](CAppData& a) { a.ShowShotResultsMode = 0; }, true},
      {"ShowConfigTree", [](CAppData& a) { a.ShowConfigTree = -3; }, false},
      {"ShowCoaching", [](CAppData& a) { a.ShowCoaching = -3; }, true},
      {"ProjectionColours", [](CAppData& a) { a.ProjectionColours[1] = 5; }, false},
      {"ProjectionRestartInterval", [](CAppData& a) { a.ProjectionRestartInterval = 0; }, false},
      {"ProjectClayOutlineColour", [](CAppData& a) { a.ProjectClayOutlineColour = 1; }, false},
  };
  for (const Case& c : cases) {
    StartedApp s;
    c.set(*s.app);
    bool found = false;
    for (const std::string& l : Lines(s.app->FormatIniFile().ToUtf8()))
      if (l.compare(0, std::strlen(c.key) + 1, std::string(c.key) + "=") == 0) found = true;
    EXPECT_EQ(found, c.written) << c.key;
  }
}

TEST(SettingsFile, LineReadingRules) {
  struct Case {
    const char* line;
    bool taken;
    std::function<bool(const CAppData&)> check;
  };
  const Case cases[] = {
      {"shootertowall=3", true, [](const CAppData& a) { return a.ShooterToWall == 3.0f; }},
      {"SHOOTERHEIGHT=1.85", true, [](const CAppData& a) { return a.ShooterHeight == 1.85f; }},
      {"Zoom = 90", true, [](const CAppData& a) { return a.Zoom == 90; }},
      {"Zoom=12abc", true, [](const CAppData& a) { return a.Zoom == 12; }},
      {"Zoom=abc", false, [](const CAppData& a) { return a.Zoom == 75; }},
      {"Zoom=", false, [](const CAppData& a) { return a.Zoom == 75; }},
      {"Temperature=-7.5e1", true, [](const CAppData& a) { return a.Temperature == -75.0f; }},
      {"Temperature=nan", false, [](const CAppData& a) { return a.Temperature == 20.0f; }},
      {"ImagerTypes=-1", true, [](const CAppData& a) { return a.ImagerTypes == 0xFFFFFFFFu; }},
      {"ProjectClayColour=0x00ff00", true, [](const CAppData& a) { return a.ProjectClayColour == 0xff00u; }},
      {"ProjectClayColour=zz", false, [](const CAppData& a) { return a.ProjectClayColour == 0x000989ffu; }},
      {"ProjectionColours=ff,1", true,
       [](const CAppData& a) { return a.ProjectionColours[0] == 0xffu && a.ProjectionColours[1] == 1u; }},
      {"MicrophoneId=Mic 2  \r", true, [](const CAppData& a) { return a.MicrophoneId == L"Mic 2"; }},
      {"WDFName=", true, [](const CAppData& a) { return a.WDFName.IsEmpty(); }},
      {"ViewNumber=4", true, [](const CAppData& a) { return a.ViewNumber == 4 && a.SavedViewNumber == 4; }},
      {"TiltAngle=5", true, [](const CAppData& a) { return a.TiltAngle == 0.0f; }},
      {"NoSuchKey=1", false, [](const CAppData&) { return true; }},
      {"NoEquals", false, [](const CAppData&) { return true; }},
      {"SoundData.Enable=1", true, [](const CAppData& a) { return a.SoundData.Enable == 1; }},
      {"SimInverted=70000", true, [](const CAppData& a) { return a.SimInverted == static_cast<short>(70000); }},
      {"Target=99999999999", true, [](const CAppData& a) { return a.Target == 2147483647; }},
  };
  for (const Case& c : cases) {
    StartedApp s;
    EXPECT_EQ(s.app->ParseIniLine(CString::FromUtf8(c.line)), c.taken) << c.line;
    EXPECT_TRUE(c.check(*s.app)) << c.line;
  }
}

// The flag was written as 0 or 1 but read as set only from "yes" or "y": a set flag did not
// survive a save. Both forms are read now.
TEST(SettingsFile, LeadDataReadsWhatIsWrittenAndTheOlderWords) {
  struct Case {
    const char* value;
    bool taken;
    bool flag;
  };
  const Case cases[] = {
      {"1", true, true},   {"0", true, false}, {"yes", true, true},  {"Y", true, true}, {"YES  ", true, true},
      {"no", true, false}, {"n", true, false}, {"true", true, true}, {"2", true, true}, {"maybe", false, false},
  };
  for (const Case& c : cases) {
    StartedApp s;
    EXPECT_EQ(s.app->ParseIniLine(CString::FromUtf8(std::string("LeadData=") + c.value)), c.taken) << c.value;
    EXPECT_EQ(s.app->LeadData, c.flag) << c.value;
  }
  StartedApp s;
  s.app->LeadData = true;
  ASSERT_TRUE(s.app->WriteIniFile().ok());
  auto b = s.Restart();
  b->ReadIniFile();
  EXPECT_TRUE(b->LeadData);
}

TEST(SettingsFile, AfterReadingRules) {
  StartedApp s;
  s.platform.files.AddFile(kIni, TextModeBytes("SimulatorToRight=0.25\nSimulatorCentrePos=0.5\n"
                                               "SimulatorHeight=1.2\nSimulatorCentreHeight=3\n"
                                               "ImagerTypes=2\nCameraExposure=30\nCameraExposure2=-1\n"
                                               "ShotSoundFile=C:\\gone.wav\n"
                                               "Layout=C:\\L\\one.wdf\nLayout=C:\\L\\two.wdf\n"));
  CAppData& a = *s.app;
  EXPECT_FALSE(a.ReadIniFile());  // no ShooterToWall in it
  EXPECT_FLOAT_EQ(a.SimulatorCentrePos, 0.25f);
  EXPECT_FLOAT_EQ(a.SimulatorCentreHeight, 1.2f);
  EXPECT_EQ(a.CameraExposure2, 30);
  EXPECT_EQ(U8(a.ShotSoundFile), "C:\\Program Files\\Velkora\\shot.wav");
  ASSERT_EQ(a.recentLayouts.GetCount(), 2);
  EXPECT_EQ(U8(a.recentLayouts[0]), "C:\\L\\one.wdf");
  EXPECT_EQ(U8(a.recentLayouts[1]), "C:\\L\\two.wdf");

  // Without imager information a negative second exposure stays as it is, and is written so.
  StartedApp t;
  t.platform.files.AddFile(kIni, TextModeBytes("ImagerTypes=65535\nCameraExposure2=-1\nShooterToWall=2\n"));
  EXPECT_TRUE(t.app->ReadIniFile());
  EXPECT_EQ(t.app->CameraExposure2, -1);
  EXPECT_NE(t.app->FormatIniFile().Find(L"\nCameraExposure2=-1\n"), -1);
  // With imager information a negative one is written as the first exposure.
  t.app->ImagerTypes = 1;
  t.app->CameraExposure = 44;
  EXPECT_NE(t.app->FormatIniFile().Find(L"\nCameraExposure2=44\n"), -1);
}

// The release delays as the configuration dialog takes them (0 to 10 s), whatever a file edited
// by hand or damaged holds: the frame sleeps them before a launch and counts them in an int's
// milliseconds.
TEST(SettingsFile, TheReleaseDelaysAreHeldToTheDialogsRange) {
  struct Case {
    const char* text;
    double held;
  } cases[] = {
      {"2.5", 2.5}, {"0", 0}, {"10", 10}, {"10.01", 10}, {"3000000", 10}, {"1e300", 10}, {"-0.5", 0}, {"-1e300", 0},
  };
  for (const Case& c : cases) {
    StartedApp s;
    std::string text = "ShooterToWall=2\n";
    for (const char* key : {"TrapDelay", "InterShotDelay", "VoiceReleaseDelay", "OnReportDelay", "RandomLaunchDelay"})
      text += std::string(key) + "=" + c.text + "\n";
    s.platform.files.AddFile(kIni, TextModeBytes(text));
    CAppData& a = *s.app;
    EXPECT_TRUE(a.ReadIniFile()) << c.text;
    for (double delay : {a.TrapDelay, a.InterShotDelay, a.VoiceReleaseDelay, a.OnReportDelay, a.RandomLaunchDelay})
      EXPECT_DOUBLE_EQ(delay, c.held) << c.text;
  }
}

// A file edited by hand: unknown keys, duplicates, lines without '=', values that are not
// numbers, bytes that are not UTF-8, comments of the user's own and a very long line.
TEST(SettingsFile, EditedFileLoadsWhatItCanAndKeepsTheRestOnSave) {
  StartedApp s;
  const std::string longPath = "C:\\Layouts\\" + std::string(250, 'x') + ".wdf";
  std::string text = FixtureText("edited_velkora.ini");
  text += "Layout=" + longPath + "\n";
  s.platform.files.AddFile(kIni, TextModeBytes(text));
  CAppData& a = *s.app;
  EXPECT_TRUE(a.ReadIniFile());
  EXPECT_FLOAT_EQ(a.ShooterToWall, 3.5f);  // the last of two lines
  EXPECT_FLOAT_EQ(a.ShooterHeight, 1.7f);  // "tall" is no number: the default stays
  EXPECT_EQ(a.Zoom, 60);
  EXPECT_EQ(U8(a.InitialGunName), "Over & under");
  ASSERT_EQ(a.recentLayouts.GetCount(), 2);
  EXPECT_EQ(U8(a.recentLayouts[1]), longPath);  // long lines are read whole

  const std::vector<std::string> kept = {
      "' My own note about this computer",
      "FutureSetting=5",
      "ShooterHeight=tall",
      "JustAWord",
      "1=2",
      "; a semicolon comment",
      "  Indented=4",
      "Broken=\xEF\xBF\xBD here",
  };
  std::vector<std::string> keptRead;
  keptRead.reserve(a.keptIniLines.size());
  for (const CString& l : a.keptIniLines) keptRead.push_back(U8(l));
  EXPECT_EQ(keptRead, kept);

  ASSERT_TRUE(a.WriteIniFile().ok());
  const std::string saved = s.platform.files.Bytes(kIni);
  std::vector<std::string> lines = Lines(saved);
  int shooterToWall = 0;
  for (const std::string& l : lines) shooterToWall += l.compare(0, 14, "ShooterToWall=") == 0;
  EXPECT_EQ(shooterToWall, 1);  // a duplicate is written once, with the value in use
  for (const std::string& k : kept) EXPECT_NE(std::find(lines.begin(), lines.end(), k), lines.end()) << k;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Layout=" + longPath), lines.end());

  // Read and saved again: nothing is lost or doubled.
  auto b = s.Restart();
  EXPECT_TRUE(b->ReadIniFile());
  std::vector<std::string> keptAgain;
  for (const CString& l : b->keptIniLines) keptAgain.push_back(U8(l));
  EXPECT_EQ(keptAgain, kept);
  ASSERT_TRUE(b->WriteIniFile().ok());
  EXPECT_EQ(s.platform.files.Bytes(kIni), saved);
}

TEST(SettingsFile, DamagedLineOfAKnownKeyIsKeptButNeverRead) {
  StartedApp s;
  s.platform.files.AddFile(kIni, TextModeBytes("ShooterToWall=3.5\nShooterToWall=4\xFF m\nZoom=\xFF"
                                               "7\n"));
  ASSERT_TRUE(s.app->ReadIniFile());
  EXPECT_FLOAT_EQ(s.app->ShooterToWall, 3.5f);
  ASSERT_EQ(s.app->keptIniLines.size(), 2u);
  ASSERT_TRUE(s.app->WriteIniFile().ok());
  const std::string saved = s.platform.files.Bytes(kIni);
  // Read and saved again: the damaged lines are still kept and still change nothing.
  auto b = s.Restart();
  ASSERT_TRUE(b->ReadIniFile());
  EXPECT_FLOAT_EQ(b->ShooterToWall, 3.5f);
  EXPECT_EQ(b->Zoom, s.app->Zoom);
  EXPECT_EQ(b->keptIniLines.size(), 2u);
  ASSERT_TRUE(b->WriteIniFile().ok());
  EXPECT_EQ(s.platform.files.Bytes(kIni), saved);
}

TEST(SettingsFile, TextWithALineBreakStaysOnItsLine) {
  StartedApp s;
  s.app->InitialUserName = L"Ann\r\nWDFName=evil.wdf";
  ASSERT_TRUE(s.app->WriteIniFile().ok());
  auto b = s.Restart();
  b->ReadIniFile();
  EXPECT_EQ(U8(b->InitialUserName), "Ann  WDFName=evil.wdf");
  EXPECT_TRUE(b->WDFName.IsEmpty());
}

// ---- the safe save ------------------------------------------------------------------------

// A settings file saved once ("old"), then changed ("new"): what is on disk after a save that
// fails at one step.
struct SavedTwice {
  StartedApp s;
  std::string oldBytes;
  SavedTwice() {
    s.app->Zoom = 11;
    EXPECT_TRUE(s.app->WriteIniFile().ok());
    oldBytes = s.platform.files.Bytes(kIni);
    s.app->Zoom = 22;
    s.platform.files.log.clear();
  }
  std::string NewBytes() { return Utf8TextFileBytes(s.app->FormatIniFile()); }
  int ZoomOnDisk() {
    auto b = s.Restart();
    b->ReadIniFile();
    return b->Zoom;
  }
};

TEST(SettingsFile, SaveKeepsThePreviousFileAndLeavesNoTemporaryFile) {
  SavedTwice t;
  ASSERT_TRUE(t.s.app->WriteIniFile().ok());
  EXPECT_EQ(t.s.platform.files.Bytes(kIni), t.NewBytes());
  EXPECT_EQ(t.s.platform.files.Bytes(kIni + L".bak"), t.oldBytes);
  EXPECT_FALSE(t.s.platform.files.HasFile(kIni + L".tmp"));
  ASSERT_TRUE(t.s.app->WriteIniFile().ok());  // twice: the same three names, no more
  int files = 0;
  for (const CString& p : t.s.platform.files.FilePaths()) files += p.Find(L"velkora.ini") >= 0;
  EXPECT_EQ(files, 2);
  // The file is replaced in one step, never removed or renamed away first.
  for (const auto& [op, path] : t.s.platform.files.log)
    EXPECT_FALSE(op == MemoryFileSystem::Op::Remove && path == kIni) << "the settings file was removed";
}

TEST(SettingsFile, AFailedStepIsReportedAndLeavesThePreviousFile) {
  struct Case {
    MemoryFileSystem::Op op;
    const wchar_t* pathEnd;
    SaveResult::Step step;
  };
  const Case cases[] = {
      {MemoryFileSystem::Op::Write, L".tmp", SaveResult::WriteTemporary},
      {MemoryFileSystem::Op::Copy, L".bak", SaveResult::KeepPrevious},
      {MemoryFileSystem::Op::Replace, L"velkora.ini", SaveResult::PutInPlace},
  };
  for (const Case& c : cases) {
    SavedTwice t;
    t.s.platform.files.fault = [&](MemoryFileSystem::Op op, const CString& path) {
      return op == c.op && path.Right(static_cast<int>(wcslen(c.pathEnd))) == c.pathEnd ? 5 : 0;
    };
    SaveResult r = t.s.app->WriteIniFile();
    EXPECT_EQ(r.step, c.step);
    EXPECT_EQ(r.error, 5);
    EXPECT_EQ(r.path, kIni);
    ASSERT_EQ(t.s.platform.saveFailures.size(), 1u);
    EXPECT_EQ(t.s.platform.saveFailures[0].step, c.step);
    EXPECT_EQ(t.s.platform.files.Bytes(kIni), t.oldBytes) << "step " << c.step;
    EXPECT_FALSE(t.s.platform.files.HasFile(kIni + L".tmp")) << "step " << c.step;
    t.s.platform.files.fault = nullptr;
    EXPECT_EQ(t.ZoomOnDisk(), 11);
    // The next save goes through.
    EXPECT_TRUE(t.s.app->WriteIniFile().ok());
    EXPECT_EQ(t.ZoomOnDisk(), 22);
  }
}

// The program stopped after n changes of the files during a save (nothing after them happens,
// not even the tidying up): the settings file is the old one or the new one, never missing,
// never half-written, and the next start reads it and saves again.
TEST(SettingsFile, StoppedBetweenAnyTwoStepsTheFileIsOldOrNew) {
  for (int n = 0; n <= 4; ++n) {
    SavedTwice t;
    t.s.platform.files.changesBeforeStop = n;
    t.s.app->WriteIniFile();
    t.s.platform.files.changesBeforeStop = -1;
    const std::string onDisk = t.s.platform.files.Bytes(kIni);
    EXPECT_TRUE(onDisk == t.oldBytes || onDisk == t.NewBytes()) << "stopped after " << n;
    int zoom = t.ZoomOnDisk();
    EXPECT_TRUE(zoom == 11 || zoom == 22) << "stopped after " << n;
    EXPECT_EQ(zoom, n >= 3 ? 22 : 11) << "stopped after " << n;  // write, copy, replace
    auto b = t.s.Restart();
    b->ReadIniFile();
    EXPECT_TRUE(b->WriteIniFile().ok()) << "stopped after " << n;
  }
}

// Without the shared data folder nothing is read from or written to the current folder.
TEST(SettingsFile, NoDataFolderNoSettingsFile) {
  FakePlatform p;
  p.commonData.Empty();
  p.files.AddFile(L"velkora.ini", TextModeBytes("ShooterToWall=9\n"));
  p.files.AddFolder(L"Velkora");
  CAppData a(p);
  a.SetDefaults(2);
  CString missing;
  EXPECT_FALSE(a.BuildFilePaths(&missing));
  EXPECT_NE(missing.Find(L"shared application data folder"), -1);
  EXPECT_TRUE(a.settingsFile.IsEmpty());
  EXPECT_FALSE(a.ReadIniFile());
  EXPECT_FLOAT_EQ(a.ShooterToWall, 2.25f);
  p.files.log.clear();
  SaveResult r = a.WriteIniFile();
  EXPECT_EQ(r.step, SaveResult::NoPath);
  EXPECT_EQ(p.saveFailures.size(), 1u);
  EXPECT_TRUE(p.files.log.empty());
}

}  // namespace
