// The system and advanced configuration dialogs' logic over a recording form and a fake main
// window: the language list, the fill and its exceptions, OK's checks in their order and what it
// stores, the room rules at their limits, the delays, the unit switch, the room boundary test and
// the access file's header as OK leaves it.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/system_config_core.h"
#include "memory_platform.h"

namespace vk::testing {
namespace {

// One entry for each thing the dialog showed, in order. An order warning keeps its two labels in
// id and label; the limits are filled by range warnings and are 0 otherwise.
struct Warning {
  char kind;  // 'r' range, 'o' order, 'y' yes/no, 'c' OK/Cancel, 'n' notice, 'a' advanced notice
  int id;     // the field, or the message
  int label;
  double minimum;
  double maximum;
};

// Stands in for the dialog window. Tests play the user by writing texts, checks and selected
// directly, then call the dialog logic. The maps are read with operator[], so a control that was
// never set reads as empty text, unchecked or position 0 instead of failing.
class RecordingForm : public ConfigurationForm {
 public:
  std::map<int, CString> texts;
  std::map<int, bool> checks;
  std::map<int, bool> enabled;
  std::map<int, std::vector<std::pair<CString, int>>> lists;
  std::map<int, int> selected;
  std::map<int, int> positions;
  std::vector<Warning> warnings;
  std::deque<bool> answers;  // for the questions, in order; true when none is left
  int adminRuns = 0;
  bool adminAnswer = false;
  CString adminPassword = L"own-secret";

  CString Text(int id) override { return texts[id]; }
  void SetText(int id, const CString& text) override { texts[id] = text; }
  bool Checked(int id) override { return checks[id]; }
  void SetChecked(int id, bool checked) override { checks[id] = checked; }
  void Enable(int id, bool enable) override { enabled[id] = enable; }
  // Dropping the selection along with the entries means a list that is refilled without a new
  // selection reports -1, not a stale index.
  void ClearList(int id) override {
    lists[id].clear();
    selected[id] = -1;
  }
  void AddListEntry(int id, const CString& text, int data) override { lists[id].emplace_back(text, data); }
  void SelectListEntry(int id, int index) override { selected[id] = index; }
  // Looks with count first, because operator[] would create a 0 for an unknown list, and 0 means
  // that the first entry is selected.
  int SelectedListIndex(int id) override { return selected.count(id) ? selected[id] : -1; }
  // Gives -1 both for no selection and for an index past the end of the list.
  int SelectedListData(int id) override {
    const int i = SelectedListIndex(id);
    return i >= 0 && i < static_cast<int>(lists[id].size()) ? lists[id][static_cast<size_t>(i)].second : -1;
  }
  int Position(int id) override { return positions[id]; }
  void SetPosition(int id, int position) override { positions[id] = position; }
  CString Message(int n, const CString& item1) override {
    CString text;
    text.Format(L"m%d", n);
    if (!item1.IsEmpty()) text += L" " + item1;
    return text;
  }
  void RangeWarning(int id, int label, double minimum, double maximum, bool) override {
    warnings.push_back({'r', id, label, minimum, maximum});
  }
  void OrderWarning(int label1, int label2) override { warnings.push_back({'o', label1, label2, 0, 0}); }
  // Takes the next prepared answer. An empty queue answers true, so a test that prepares nothing
  // passes through the questions; the warnings list still shows that they were asked.
  bool Answer() {
    if (answers.empty()) return true;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  bool AskYesNo(int message) override {
    warnings.push_back({'y', message, 0, 0, 0});
    return Answer();
  }
  bool AskOkCancel(int message) override {
    warnings.push_back({'c', message, 0, 0, 0});
    return Answer();
  }
  void Notice(int message) override { warnings.push_back({'n', message, 0, 0, 0}); }
  void AdvancedNotice(int message) override { warnings.push_back({'a', message, 0, 0, 0}); }
  // The password is written back when the answer is yes and is otherwise left as the caller passed
  // it. The counter shows how often the administrator dialog was opened.
  bool RunAdminSettings(UserAccessFile&, CString& password) override {
    ++adminRuns;
    if (adminAnswer) password = adminPassword;
    return adminAnswer;
  }
  CString ListText(int id) {
    const int i = SelectedListIndex(id);
    return i >= 0 ? lists[id][static_cast<size_t>(i)].first : CString();
  }
};

// Stands in for the main window and the simulator. Environment changes, targets, pauses and stops
// go into one list, calls, so a test can compare their order across the different kinds of call.
class FakeHost : public ConfigurationHost {
 public:
  ConfigLayout layout;
  ConfigLayout loaded;
  // Setting the delays and saving them are kept apart, because the dialog asks before it saves.
  std::vector<std::pair<double, double>> layoutDelaysSet, layoutDelaysSaved;
  double rawEyeHeight = 1.65;
  bool simulatorReady = true;
  std::vector<std::string> calls;              // "target x y laser", "sleep n", "stop", "environment"
  std::map<int, std::uint16_t> targetAnswers;  // by the number of the SimTarget call
  int targetCalls = 0;
  std::vector<CString> played;
  std::vector<int> setups;
  CString locale = L"deu";
  std::vector<CString> languageFiles;
  std::map<std::wstring, std::pair<bool, CString>> languageNames;
  std::vector<VoiceSetEntry> voices{{L"USFemale", L"American English, female"}, {L"UKMale", L"British, male"}};
  std::vector<float> environmentWalls;  // ShooterToWall at each SetEnvironment
  // Not owned. ConfigFixture points it at its settings; while it is null SetEnvironment records
  // the call without the wall distance.
  CAppData* app = nullptr;

  ConfigLayout CurrentLayout() override { return layout; }
  ConfigLayout LoadLayoutFile(const CString&) override { return loaded; }
  void SetLayoutDelays(double minimum, double maximum) override { layoutDelaysSet.emplace_back(minimum, maximum); }
  void SaveLayoutDelays(double minimum, double maximum) override { layoutDelaysSaved.emplace_back(minimum, maximum); }
  double RawEyeHeight() override { return rawEyeHeight; }
  AccessShooter CurrentShooter() override { return AccessShooter{1, L"Ann"}; }
  std::vector<int> UserIds() override { return {1, 2}; }
  bool IsSimulatorReady() override { return simulatorReady; }
  // Notes the wall distance at the moment of the call. The room test changes the settings for a
  // while and puts them back, so looking afterwards would show the restored value alone.
  void SetEnvironment() override {
    calls.push_back("environment");
    if (app) environmentWalls.push_back(app->ShooterToWall);
  }
  std::uint16_t SimTarget(const SimTargetRecord& r) override {
    char line[96];
    std::snprintf(line, sizeof line, "target %.2f %.2f %u", r.x, r.y, r.laserMode);
    calls.emplace_back(line);
    EXPECT_EQ(r.head, 1);
    EXPECT_EQ(r.flags, 0);
    // The calls are numbered from 0, and the number is taken before it is raised. A call without a
    // prepared answer returns 0, which counts as accepted.
    auto it = targetAnswers.find(targetCalls++);
    return it == targetAnswers.end() ? 0 : it->second;
  }
  void SimStop() override { calls.emplace_back("stop"); }
  void PlaySoundFile(const CString& path) override { played.push_back(path); }
  void WriteSetup(int software) override { setups.push_back(software); }
  void ShowScene(int) override {}
  void RepaintViews() override {}
  void Sleep(int milliseconds) override { calls.push_back("sleep " + std::to_string(milliseconds)); }
  CString LocaleLanguage() override { return locale; }
  std::vector<CString> LanguageFiles() override { return languageFiles; }
  // The name is handed over even when the file is said not to open, so the caller has to go by the
  // return value. A path that was not registered gives false and an empty name.
  bool LanguageFileName(const CString& path, CString& name) override {
    const auto& entry = languageNames[path.ToStdWString()];
    name = entry.second;
    return entry.first;
  }
  std::vector<VoiceSetEntry> VoiceSets() override { return voices; }
  VoiceReleaseChoice RunVoiceRelease(const CString&, int, int) override { return {}; }
  ExposureChoice RunExposure() override { return {}; }
  MaintenanceUnit* Maintenance() override { return nullptr; }
};

// Random bytes for the access file's keys: a counter.
class ConfigPlatform : public FakePlatform {
 public:
  unsigned next = 1;
  bool RandomBytes(void* out, size_t count) override {
    auto* p = static_cast<unsigned char*>(out);
    // Byte i is byte i % 4 of the product, so the pattern repeats every four bytes. Raising next
    // makes each call's bytes differ from the last, while a test run still gets the same sequence
    // every time.
    for (size_t i = 0; i < count; ++i) p[i] = static_cast<unsigned char>((next * 2654435761u) >> (8 * (i % 4)));
    ++next;
    return true;
  }
};

// The data folder is registered after BuildFilePaths, since app->dataFolder is read at that point.
// The caller's platform is passed into the settings and has to outlive them.
std::unique_ptr<CAppData> StartedSettings(ConfigPlatform& platform) {
  auto app = std::make_unique<CAppData>(platform);
  app->SetDefaults(2);
  app->BuildFilePaths();
  platform.files.AddFolder(app->dataFolder);
  return app;
}

// The member order matters: platform is built before owned, which is made from it, and app refers
// to what owned holds. Destruction runs the other way, so the settings go before their platform.
struct ConfigFixture {
  ConfigPlatform platform;
  std::unique_ptr<CAppData> owned = StartedSettings(platform);
  CAppData& app = *owned;
  FakeHost host;
  RecordingForm form;
  ConfigFixture() {
    // The access file's cache is shared by the whole process. It is emptied before and after each
    // test, or one test would see the access file of another.
    UserAccessFile::ResetCache();
    // A count of ten keeps the making of new keys short in the tests.
    UserAccessFile::SetNewKeyIterations(10);
    host.app = &app;
  }
  ~ConfigFixture() { UserAccessFile::ResetCache(); }
  // The same path is both listed and used as the key for the name, because LanguageFileName looks
  // it up by the exact text.
  void AddLanguage(const wchar_t* file, bool opens, const wchar_t* name) {
    const CString path = CString(L"C:\\Program Files\\Velkora\\Messages\\") + file;
    host.languageFiles.push_back(path);
    host.languageNames[path.ToStdWString()] = {opens, name};
  }
  // A started dialog, its OK run; the warnings and questions it met.
  bool StartAndOk(SystemConfigCore& core, const std::map<int, CString>& typed = {}) {
    // Start fills the fields from the settings, so typed values have to be put in afterwards or
    // they would be overwritten.
    core.Start(form);
    for (const auto& t : typed) form.texts[t.first] = t.second;
    return core.Ok(form);
  }
};

TEST(SystemConfigLanguages, EntryZeroTheFilesNamesAndTheStoredCode) {
  {
    ConfigFixture f;
    SystemConfigCore core(f.app, f.host, nullptr);
    // No language file is listed, so the stored code has no entry of its own and OK replaces it
    // with an empty one.
    f.app.UserLanguage = L"ita";
    ASSERT_TRUE(f.StartAndOk(core));
    ASSERT_EQ(f.form.lists[kCfgLanguage].size(), 1u);
    EXPECT_EQ(f.form.lists[kCfgLanguage][0].first, CString(L"m250 deu"));
    EXPECT_EQ(f.form.lists[kCfgLanguage][0].second, 0);
    EXPECT_TRUE(f.app.UserLanguage.IsEmpty()) << "entry 0: the system's language";
  }
  {
    ConfigFixture f;
    f.host.locale = L"";
    // Five files, three entries. The eng and ita files have no name of their own and get one from
    // their code; xyz has neither a name nor a known code and is dropped; fra has a name but does
    // not open and is dropped too. With entry 0 that makes four.
    f.AddLanguage(L"vkeng.cmf", true, L"");
    f.AddLanguage(L"vkita.cmf", true, L"");
    f.AddLanguage(L"vkxyz.cmf", true, L"");
    f.AddLanguage(L"vkfra.cmf", false, L"Fran\u00e7ais");
    f.AddLanguage(L"vkesp.cmf", true, L"Espa\u00f1ol");
    f.app.UserLanguage = L"ITA";
    SystemConfigCore core(f.app, f.host, nullptr);
    core.Start(f.form);
    const auto& list = f.form.lists[kCfgLanguage];
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].first, CString(L"m250 eng")) << "no locale: eng";
    EXPECT_EQ(list[1].first, CString(L"English"));
    EXPECT_EQ(list[2].first, CString(L"Italiano"));
    EXPECT_EQ(list[3].first, CString(L"Espa\u00f1ol"));
    EXPECT_EQ(f.form.SelectedListIndex(kCfgLanguage), 2) << "UserLanguage without case";
    // The code stored by OK is esp, the letters after vk in the file's name, not the displayed
    // name.
    f.form.selected[kCfgLanguage] = 3;
    ASSERT_TRUE(core.Ok(f.form));
    EXPECT_EQ(f.app.UserLanguage, CString(L"esp"));
  }
}

TEST(SystemConfigFill, OwnEyeHeightClaySpeedAndTheChecksInOrder) {
  ConfigFixture f;
  // Differs from the host's raw eye height of 1.65 on purpose: the field must show the raw value,
  // not the stored 1.6 with its sign turned.
  f.app.HorizonHeight = -1.6;
  // The setting is a factor and the field a percentage, so 1.25 is shown as 125.
  f.app.ClaySpeed = 1.25;
  SystemConfigCore core(f.app, f.host, nullptr);
  core.Start(f.form);
  EXPECT_TRUE(f.form.checks[kCfgOwnEyeHeight]);
  EXPECT_EQ(f.form.texts[kCfgHorizon], CString(L"1.65")) << "the shooter's raw eye height";
  EXPECT_FALSE(f.form.enabled[kCfgHorizon]);
  EXPECT_FALSE(f.form.enabled[kCfgHorizonLabel]);
  EXPECT_EQ(f.form.texts[kCfgClaySpeed], CString(L"125"));
  EXPECT_EQ(f.form.lists[kCfgVoice].size(), 2u);

  struct Case {
    std::map<int, CString> typed;
    char kind;
    int idOrLabel;
  };
  // The third row breaks two rules, and the wind order is reported before the clay speed. Equal
  // wind speeds of 61 pass the order check and then fail the range, which shows that the two
  // checks are separate.
  const Case cases[] = {
      {{{kCfgClaySpeed, L"9"}}, 'r', 102},
      {{{kCfgClaySpeed, L"501"}}, 'r', 102},
      {{{kCfgWindSpeedMax, L"3"}, {kCfgWindSpeedMin, L"5"}, {kCfgClaySpeed, L"9"}}, 'o', 203},
      {{{kCfgTrapDelay, L"10.5"}}, 'r', 103},
      {{{kCfgArThreshold, L"0"}}, 'r', 105},
      {{{kCfgZoom, L"21"}}, 'r', 107},
      {{{kCfgWindSpeedMin, L"61"}, {kCfgWindSpeedMax, L"61"}}, 'r', 202},
      {{{kCfgWindDirectionMax, L"360"}}, 'r', 201},
  };
  for (const Case& c : cases) {
    RecordingForm form;
    // Each row gets its own form and dialog over the same settings. That works because a refused
    // OK stores nothing, so the rows cannot affect one another.
    SystemConfigCore each(f.app, f.host, nullptr);
    each.Start(form);
    for (const auto& t : c.typed) form.texts[t.first] = t.second;
    EXPECT_FALSE(each.Ok(form));
    // The first failed check ends OK, so the user meets one warning at a time.
    ASSERT_EQ(form.warnings.size(), 1u);
    EXPECT_EQ(form.warnings[0].kind, c.kind);
    // An order warning carries its first label in id, a range warning its label in label.
    EXPECT_EQ(c.kind == 'o' ? form.warnings[0].id : form.warnings[0].label, c.idOrLabel);
  }
  EXPECT_DOUBLE_EQ(f.app.ClaySpeed, 1.25) << "nothing stored by a refused OK";

  ASSERT_TRUE(core.Ok(f.form));
  EXPECT_NEAR(f.app.HorizonHeight, -1.65, 1e-9) << "minus the shown eye height";
  EXPECT_DOUBLE_EQ(f.app.ClaySpeed, 1.25);
}

TEST(SystemConfigFill, ZoomLimitsFollowTheDisplayUnit) {
  struct Case {
    bool imperial;
    const wchar_t* zoom;
    bool passes;
    double stored;  // metres
  };
  // Metres run from 1 to 20, inches from 36 to 500. The value 20 passes as metres and fails as
  // inches, so the limits must follow the unit. Inches are stored as metres: 36 * 0.0254 = 0.9144
  // and 500 * 0.0254 = 12.7.
  const Case cases[] = {
      {false, L"1", true, 1},      {false, L"20", true, 20},   {false, L"21", false, 0}, {false, L"0", false, 0},
      {true, L"36", true, 0.9144}, {true, L"500", true, 12.7}, {true, L"20", false, 0},  {true, L"501", false, 0},
  };
  for (const Case& c : cases) {
    ConfigFixture f;
    f.app.ImperialMeasures = c.imperial ? 1 : 0;
    SystemConfigCore core(f.app, f.host, nullptr);
    EXPECT_EQ(f.StartAndOk(core, {{kCfgZoom, c.zoom}}), c.passes) << c.imperial << " " << CString(c.zoom).ToUtf8();
    if (c.passes) EXPECT_NEAR(f.app.ZoomDistance, c.stored, 1e-5);
  }
}

TEST(SystemConfigRoom, TheEightRulesAtTheirLimits) {
  struct Case {
    const char* what;
    bool imperial;
    // The slope belongs to the advanced dialog, so these two are set on its values in metres, even
    // in the inch rows, and not typed into the form.
    double slopeHeight, slopeLength;
    std::map<int, CString> typed;
    int refused;  // the field, 0 when all pass
    double minimum, maximum;
  };
  // Limits taken from a metre value are rounded inwards in inches: a slope of 2.6 m is 102.36 in
  // and gives a minimum of 103, a ceiling of 2.4 m is 94.49 in and gives a maximum of 94. The
  // ceiling's own 72 to 180 in is a separate pair, not 2 to 5 m converted. A height of 0.4 and a
  // length of 2.0 add up to the maximum of 2.4, and a height of -2.2 makes 2.2 the minimum.
  const Case cases[] = {
      {"slope above the ceiling", false, 2.6, 0, {{kCfgCeiling, L"2.5"}}, kCfgCeiling, 2.6, 5.0},
      {"slope above the ceiling, inches up", true, 2.6, 0, {{kCfgCeiling, L"100"}}, kCfgCeiling, 103, 180},
      {"simulator to wall at 0.5", false, 0, 0, {{kCfgSimulatorToWall, L"0.5"}}, 0, 0, 0},
      {"simulator to wall below", false, 0, 0, {{kCfgSimulatorToWall, L"0.49"}}, kCfgSimulatorToWall, 0.5, 3.0},
      {"simulator to wall 118 in", true, 0, 0, {{kCfgSimulatorToWall, L"118"}}, 0, 0, 0},
      {"simulator to wall 119 in", true, 0, 0, {{kCfgSimulatorToWall, L"119"}}, kCfgSimulatorToWall, 18, 118},
      {"shooter to wall 5", false, 0, 0, {{kCfgShooterToWall, L"5"}}, 0, 0, 0},
      {"shooter to wall 35 in", true, 0, 0, {{kCfgShooterToWall, L"35"}}, kCfgShooterToWall, 36, 180},
      {"tilt 61", false, 0, 0, {{kCfgTilt, L"61"}}, kCfgTilt, 0, 60},
      {"ceiling 5", false, 0, 0, {{kCfgCeiling, L"5"}}, 0, 0, 0},
      {"ceiling 1.9", false, 0, 0, {{kCfgCeiling, L"1.9"}}, kCfgCeiling, 2.0, 5.0},
      {"slope sum is the maximum", false, 0.4, 2.0, {{kCfgCeiling, L"2.5"}}, kCfgCeiling, 2.0, 2.4},
      {"slope sum in inches", true, 0.4, 2.0, {{kCfgCeiling, L"95"}}, kCfgCeiling, 72, 94},
      {"negative slope is the minimum", false, -2.2, 0, {{kCfgCeiling, L"2.1"}}, kCfgCeiling, 2.2, 5.0},
      {"negative slope in inches", true, -2.2, 0, {{kCfgCeiling, L"86"}}, kCfgCeiling, 87, 180},
      {"simulator height up to the ceiling", false, 0, 0, {{kCfgSimulatorHeight, L"2.4"}}, 0, 0, 0},
      {"simulator height above", false, 0, 0, {{kCfgSimulatorHeight, L"2.41"}}, kCfgSimulatorHeight, 0.04, 2.4},
      {"simulator height 1 in", true, 0, 0, {{kCfgSimulatorHeight, L"1"}}, kCfgSimulatorHeight, 2, 94},
      {"usable left 6.01", false, 0, 0, {{kCfgWallLeft, L"6.01"}}, kCfgWallLeft, 1, 6},
      {"usable right 240 in", true, 0, 0, {{kCfgWallRight, L"240"}}, 0, 0, 0},
      {"offset at minus 2", false, 0, 0, {{kCfgSimulatorOffset, L"-2"}}, 0, 0, 0},
      {"offset beyond a narrow right",
       false,
       0,
       0,
       {{kCfgWallRight, L"1.5"}, {kCfgSimulatorOffset, L"1.6"}},
       kCfgSimulatorOffset,
       -2,
       1.5},
      {"offset in inches", true, 0, 0, {{kCfgSimulatorOffset, L"-79"}}, kCfgSimulatorOffset, -78, 78},
  };
  for (const Case& c : cases) {
    ConfigFixture f;
    f.app.ImperialMeasures = c.imperial ? 1 : 0;
    SystemConfigCore core(f.app, f.host, nullptr);
    // Set before Start, so the slope is already in place when the form is filled and the room
    // values are checked.
    core.advanced.values.slopeHeight = c.slopeHeight;
    core.advanced.values.slopeLength = c.slopeLength;
    core.Start(f.form);
    for (const auto& t : c.typed) f.form.texts[t.first] = t.second;
    EXPECT_EQ(core.ValidateRoomValues(f.form), c.refused == 0) << c.what;
    // Rows that pass have no warning to compare.
    if (c.refused == 0) continue;
    ASSERT_EQ(f.form.warnings.size(), 1u) << c.what;
    EXPECT_EQ(f.form.warnings[0].id, c.refused) << c.what;
    EXPECT_NEAR(f.form.warnings[0].minimum, c.minimum, 1e-9) << c.what;
    EXPECT_NEAR(f.form.warnings[0].maximum, c.maximum, 1e-9) << c.what;
  }
}

TEST(SystemConfigDelays, TheLayoutsOwnDelaysOrTheSettings) {
  {
    ConfigFixture f;
    // A layout with delays of its own, 0.5 to 2.5. The field must show its 0.50 and not the 0.2
    // from the settings.
    f.host.layout = ConfigLayout{true, L"C:\\trap.wdf", 0.5, 2.5, 0};
    f.app.TrapDelay = 0.2;
    SystemConfigCore core(f.app, f.host, nullptr);
    core.Start(f.form);
    EXPECT_EQ(f.form.texts[kCfgTrapDelay], CString(L"0.50"));
    f.form.answers = {true};
    f.form.texts[kCfgTrapDelay] = L"1.0";
    ASSERT_TRUE(core.Ok(f.form));
    ASSERT_EQ(f.host.layoutDelaysSet.size(), 1u);
    EXPECT_DOUBLE_EQ(f.host.layoutDelaysSet[0].first, 1.0);
    // The distance between the delays is kept: the layout had 2.5 - 0.5 = 2, so a new minimum of
    // 1.0 gives a maximum of 3.0.
    EXPECT_DOUBLE_EQ(f.host.layoutDelaysSet[0].second, 3.0);
    ASSERT_EQ(f.form.warnings.size(), 1u);
    EXPECT_EQ(f.form.warnings[0].id, kCfgSaveLayoutDelays);
    EXPECT_EQ(f.host.layoutDelaysSaved, f.host.layoutDelaysSet) << "Yes saves them";
    EXPECT_DOUBLE_EQ(f.app.TrapDelay, 0.2) << "the settings stay";
  }
  {
    ConfigFixture f;
    SystemConfigCore core(f.app, f.host, nullptr);
    // The host has no layout in this part, so the delays go to the settings. With a voice release
    // delay of 0 the typed 0.8 ends up in both TrapDelay and OnReportDelay; the other two come
    // from the values set here.
    core.delays.voiceReleaseDelay = 0;
    core.delays.fixedLaunchDelay = 0.7;
    core.delays.randomLaunchDelay = 1.5;
    ASSERT_TRUE(f.StartAndOk(core, {{kCfgTrapDelay, L"0.8"}}));
    EXPECT_TRUE(f.host.layoutDelaysSet.empty());
    EXPECT_DOUBLE_EQ(f.app.TrapDelay, 0.8);
    EXPECT_DOUBLE_EQ(f.app.OnReportDelay, 0.8);
    EXPECT_DOUBLE_EQ(f.app.FixedLaunchDelay, 0.7);
    EXPECT_DOUBLE_EQ(f.app.RandomLaunchDelay, 1.5);
  }
}

TEST(SystemConfigQuestions, ChangedWidthAndLaserStart) {
  ConfigFixture f;
  f.app.DimensionChanges = 1;
  SystemConfigCore core(f.app, f.host, nullptr);
  core.Start(f.form);
  f.form.texts[kCfgWallLeft] = L"2.2";  // the smaller half width: 220 cm instead of 250
  f.form.answers = {false};
  // The same dialog and form are used again after the refusal, as when the user answers No and
  // then presses OK once more.
  EXPECT_FALSE(core.Ok(f.form));
  EXPECT_EQ(f.form.warnings.back().id, kCfgWidthChanged);
  EXPECT_EQ(f.app.DimensionChanges, 1);
  EXPECT_FLOAT_EQ(f.app.UsableWallLeft, 2.5f) << "No keeps the dialog, nothing stored";
  f.form.answers = {true};
  EXPECT_TRUE(core.Ok(f.form));
  // The counter goes up by one, and not before the change of width has been accepted.
  EXPECT_EQ(f.app.DimensionChanges, 2);

  f.form.warnings.clear();
  // 220.4 cm rounds to the 220 already stored, so the width question stays away and the laser
  // question is the single warning.
  f.form.texts[kCfgWallLeft] = L"2.204";  // the same rounded centimetres
  const int laserStart = f.app.LaserStartingPosition;
  // Turns 0 into 1 and 1 into 0, so the value differs from the stored one whatever the default is.
  core.advanced.values.laserStart = 1 - laserStart;
  f.form.answers = {false};
  EXPECT_FALSE(core.Ok(f.form));
  ASSERT_EQ(f.form.warnings.size(), 1u);
  EXPECT_EQ(f.form.warnings[0].id, kCfgLaserStartChanged);
  // The answer No must leave the setting as it was, just as with the width.
  EXPECT_EQ(f.app.LaserStartingPosition, laserStart);
  f.form.answers = {true};
  EXPECT_TRUE(core.Ok(f.form));
  EXPECT_EQ(f.app.LaserStartingPosition, 1 - laserStart);
}

TEST(SystemConfigUnits, SwitchingShowsInchesAndDefaultsFillOnce) {
  ConfigFixture f;
  f.app.ShooterToWall = 2.0f;
  f.app.WindSpeedMin = 2;
  f.app.WindSpeedMax = 5;
  f.app.TiltAngle = 12;
  SystemConfigCore core(f.app, f.host, nullptr);
  core.Start(f.form);
  // Neither a wind speed nor an angle is a length, so both texts have to survive the switch to
  // inches unchanged.
  const CString windMin = f.form.texts[kCfgWindSpeedMin], tilt = f.form.texts[kCfgTilt];
  // The unit is changed in the advanced values, and AfterAdvanced then rewrites the main form from
  // them. 2.0 m / 0.0254 is 78.74, shown with one decimal in inches and two in metres.
  core.advanced.values.imperial = true;
  core.AfterAdvanced(f.form);
  EXPECT_EQ(f.form.texts[kCfgShooterToWall], CString(L"78.7"));
  EXPECT_EQ(f.form.texts[kCfgZoomUnit], CString(L"m70"));
  EXPECT_EQ(f.form.texts[kCfgWindSpeedMin], windMin);
  EXPECT_EQ(f.form.texts[kCfgTilt], tilt);
  core.advanced.values.imperial = false;
  core.AfterAdvanced(f.form);
  EXPECT_EQ(f.form.texts[kCfgShooterToWall], CString(L"2.00"));

  // Called twice because each call fills the voice list; without clearing it first there would be
  // four entries instead of two.
  core.Defaults(f.form);
  core.Defaults(f.form);
  EXPECT_EQ(f.form.lists[kCfgVoice].size(), 2u) << "one entry per voice set";
  EXPECT_EQ(f.form.texts[kCfgShooterToWall], CString(L"2.25")) << "the default";
  EXPECT_FLOAT_EQ(f.app.ShooterToWall, 2.0f) << "nothing stored";
}

TEST(SystemConfigWind, TheUnitChangeConvertsTheSpeeds) {
  ConfigFixture f;
  f.app.WindSpeedMax = 10;
  SystemConfigCore core(f.app, f.host, nullptr);
  core.Start(f.form);
  // The new selection has to be in place first, since OnWindUnit works from it. Unit 2 shows 3.6
  // times the stored value, so 10 becomes 36.00.
  f.form.selected[kCfgWindUnit] = 2;
  core.OnWindUnit(f.form);
  EXPECT_EQ(f.form.texts[kCfgWindSpeedMax], CString(L"36.00"));
  ASSERT_TRUE(core.Ok(f.form));
  EXPECT_EQ(f.app.WindUnits, 2);
  // The setting keeps its own unit: 36 is turned back into 10 on OK, and WindUnits alone records
  // how to show it.
  EXPECT_NEAR(f.app.WindSpeedMax, 10, 1e-9);
}

TEST(SystemConfigRoomTest, NinePointsEachWithItsPause) {
  {
    ConfigFixture f;
    // A tilted simulator ends the test before anything is sent, not even the environment.
    f.app.TiltAngle = 5;
    SystemConfigCore core(f.app, f.host, nullptr);
    core.Start(f.form);
    EXPECT_EQ(core.RoomTest(f.form), RoomTestResult::kTilted);
    EXPECT_TRUE(f.host.calls.empty());
  }
  ConfigFixture f;
  SystemConfigCore core(f.app, f.host, nullptr);
  core.Start(f.form);
  // Typed into the form and not stored. The left wall of 2.00 appears as x = -2.00 in the calls,
  // the right one as 1.80.
  f.form.texts[kCfgShooterToWall] = L"3.00";
  f.form.texts[kCfgCeiling] = L"2.70";
  f.form.texts[kCfgWallLeft] = L"2.00";
  f.form.texts[kCfgWallRight] = L"1.80";
  // Each point takes two calls, laser on and laser off, so the numbers 0 to 3 belong to the first
  // two points and 4 lights the third. After the refusal that point has neither a pause nor a
  // switch-off, the remaining points still follow, and the result reports the refusal at the end.
  f.host.targetAnswers[4] = 13;  // the third point is refused
  EXPECT_EQ(core.RoomTest(f.form), RoomTestResult::kRefused);
  // UsableWall 1.7, ShooterHeight 1.7: the ceiling's row at 2.7 - 1.7 = 1.
  const std::vector<std::string> expected = {"environment",
                                             "target -2.00 -1.70 1",
                                             "sleep 750",
                                             "target -2.00 -1.70 0",
                                             "target -2.00 0.00 1",
                                             "sleep 750",
                                             "target -2.00 0.00 0",
                                             "target -2.00 1.00 1",
                                             "target 0.00 1.00 1",
                                             "sleep 750",
                                             "target 0.00 1.00 0",
                                             "target 1.80 1.00 1",
                                             "sleep 750",
                                             "target 1.80 1.00 0",
                                             "target 1.80 0.00 1",
                                             "sleep 750",
                                             "target 1.80 0.00 0",
                                             "target 1.80 -1.70 1",
                                             "sleep 750",
                                             "target 1.80 -1.70 0",
                                             "target 0.00 -1.70 1",
                                             "sleep 750",
                                             "target 0.00 -1.70 0",
                                             "target 0.00 0.00 1",
                                             "sleep 750",
                                             "target 0.00 0.00 0",
                                             "stop",
                                             "environment"};
  EXPECT_EQ(f.host.calls, expected);
  // The environment is set once with the typed room and once more after the settings are back, so
  // the simulator does not stay on the test's values.
  ASSERT_EQ(f.host.environmentWalls.size(), 2u);
  EXPECT_FLOAT_EQ(f.host.environmentWalls[0], 3.0f) << "the entered room applied for the test";
  EXPECT_FLOAT_EQ(f.host.environmentWalls[1], 2.25f);
  EXPECT_FLOAT_EQ(f.app.ShooterToWall, 2.25f) << "the settings as before";
  EXPECT_FLOAT_EQ(f.app.CeilingHeight, 2.4f);
}

// The projector set-up's test of the room it stored: the stored walls and ceiling traced, and no
// file touched, even without an access file (the configuration dialog would make one).
TEST(SystemConfigRoomTest, TheStoredRoomIsTracedWithoutWritingAnything) {
  ConfigFixture f;
  f.app.CeilingHeight = 2.7f;
  f.app.UsableWallLeft = 2.0f;
  f.app.UsableWallRight = 1.8f;
  const CString access = f.app.DataFilePath(L"velkora.dua");
  // Checked beforehand, so that the same check after the test proves something.
  ASSERT_FALSE(f.platform.files.HasFile(access));
  // Setting up the fixture may have left entries, and the log must show what the room test itself
  // does.
  f.platform.files.log.clear();
  EXPECT_EQ(SystemConfigCore::TestStoredRoomBoundary(f.app, f.host), RoomTestResult::kDone);
  EXPECT_FALSE(f.platform.files.HasFile(access)) << "a test of the room makes no access file";
  EXPECT_TRUE(f.platform.files.log.empty()) << "nor changes any other file";
  // Nine points of three calls each, laser on, pause and laser off, and one stop make 28. There is
  // no environment call, because the stored room is already the one in use.
  ASSERT_EQ(f.host.calls.size(), 9u * 3u + 1u);
  // Three calls per point put the third point at index 6 and the fifth at index 12.
  EXPECT_EQ(f.host.calls[6], "target -2.00 1.00 1") << "the stored ceiling's row, 2.7 - 1.7";
  EXPECT_EQ(f.host.calls[12], "target 1.80 1.00 1") << "the stored right wall";
  EXPECT_EQ(f.host.calls.back(), "stop");
}

TEST(AdvancedConfig, TheChecksOfOk) {
  // kind 0 means that OK must show nothing at all. The answers are those the user would give if a
  // question came up.
  struct Case {
    const char* what;
    bool imperial;
    double ceiling;
    std::map<int, CString> typed;
    bool renderingBefore;
    std::deque<bool> answers;
    bool passes;
    char kind;
    int idOrMessage;
  };
  // The first two rows share a slope of 2.0 + 0.5 = 2.5: it is refused under a ceiling of 2.6 and
  // passes with one of 2.4. Turning software rendering on asks for confirmation, turning it off
  // does not; that row has a No waiting, which would fail it if a question came. Inches for the
  // side wall end at 90.
  const Case cases[] = {
      {"slope meets a ceiling of 2.6",
       false,
       2.6,
       {{kAdvSlopeHeight, L"2.0"}, {kAdvSlopeLength, L"0.5"}},
       false,
       {},
       false,
       'n',
       kAdvSlopeTooHigh},
      {"a ceiling of 2.4 passes",
       false,
       2.4,
       {{kAdvSlopeHeight, L"2.0"}, {kAdvSlopeLength, L"0.5"}},
       false,
       {},
       true,
       0,
       0},
      {"slope height above the ceiling",
       false,
       2.4,
       {{kAdvSlopeHeight, L"2.5"}},
       false,
       {},
       false,
       'r',
       kAdvSlopeHeight},
      {"rendering on, Cancel",
       false,
       2.4,
       {{kAdvSoftwareRendering, L"1"}},
       false,
       {false},
       false,
       'c',
       kAdvRenderingRestart},
      {"rendering on, OK", false, 2.4, {{kAdvSoftwareRendering, L"1"}}, false, {true}, true, 'c', kAdvRenderingRestart},
      {"rendering off asks nothing", false, 2.4, {}, true, {false}, true, 0, 0},
      {"90 in passes", true, 2.4, {{kAdvSideWallLeft, L"90"}}, false, {}, true, 0, 0},
      {"91 in is refused", true, 2.4, {{kAdvSideWallLeft, L"91"}}, false, {}, false, 'r', kAdvSideWallLeft},
      {"slope length -2.6", false, 2.4, {{kAdvSlopeLength, L"-2.6"}}, false, {}, false, 'r', kAdvSlopeLength},
  };
  for (const Case& c : cases) {
    ConfigFixture f;
    f.app.ImperialMeasures = c.imperial ? 1 : 0;
    f.app.SoftwareRendering = c.renderingBefore ? 1 : 0;
    AdvancedConfigCore core(f.app, f.host);
    // Stands for the ceiling that the main dialog would hand over; the slope checks compare
    // against it.
    core.values.ceiling = c.ceiling;
    core.Fill(f.form);
    for (const auto& t : c.typed) {
      // For the rendering box the row's text is just a marker: the entry ticks the box, and the
      // "1" is not used.
      if (t.first == kAdvSoftwareRendering)
        f.form.checks[t.first] = true;
      else
        f.form.texts[t.first] = t.second;
    }
    // Fill ticks the box from the setting, so switching it off has to happen after Fill.
    if (c.renderingBefore) f.form.checks[kAdvSoftwareRendering] = false;
    f.form.answers = c.answers;
    EXPECT_EQ(core.Ok(f.form), c.passes) << c.what;
    if (c.kind == 0) {
      EXPECT_TRUE(f.form.warnings.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(f.form.warnings.size(), 1u) << c.what;
    EXPECT_EQ(f.form.warnings[0].kind, c.kind) << c.what;
    EXPECT_EQ(f.form.warnings[0].id, c.idOrMessage) << c.what;
  }
}

// Ticks, unticks and ticks the imperial box again. Each time the texts on the form must be
// converted at once, before OK.
TEST(AdvancedConfig, AltitudeInFeetAndTheLengthsFollowTheImperialBox) {
  ConfigFixture f;
  f.app.Height = 100;
  f.app.SideWallLeft = 0.5f;
  AdvancedConfigCore core(f.app, f.host);
  core.Fill(f.form);
  EXPECT_EQ(f.form.texts[kAdvAltitude], CString(L"100.00"));
  f.form.checks[kAdvImperial] = true;
  core.OnImperial(f.form);
  // 100 m is 328.08 ft, and 0.5 m is 19.685 in, shown as 19.7. Altitude goes to feet while the
  // wall goes to inches.
  EXPECT_EQ(f.form.texts[kAdvAltitude], CString(L"328.08"));
  EXPECT_EQ(f.form.texts[kAdvSideWallLeft], CString(L"19.7"));
  // The unit texts beside the fields change along: lengths get the same message 70 as the zoom
  // unit in the main dialog, and the other text gets 166.
  EXPECT_EQ(f.form.texts[1230], CString(L"m70"));
  EXPECT_EQ(f.form.texts[1233], CString(L"m166"));
  f.form.checks[kAdvImperial] = false;
  core.OnImperial(f.form);
  EXPECT_EQ(f.form.texts[kAdvAltitude], CString(L"100.00"));
  f.form.checks[kAdvImperial] = true;
  core.OnImperial(f.form);
  ASSERT_TRUE(core.Ok(f.form));
  // The shown 328.08 ft has lost its further decimals and comes back as 99.9988 m, hence the wide
  // tolerance.
  EXPECT_NEAR(core.values.altitude, 100, 0.01) << "stored in metres";
  EXPECT_TRUE(core.values.imperial);
}

// The access file with its administrator record's password and the header's mode and options.
struct AccessFixture : ConfigFixture {
  // The base fixture is built first, so the settings and the platform exist when the file is
  // written. The user numbers are those that FakeHost reports. Emptying the cache at the end makes
  // the next UserAccessFile start from the written file, as after a restart of the program.
  explicit AccessFixture(int mode, std::uint32_t options = 0) {
    UserAccessFile file(app, nullptr);
    file.CreateNew(mode, {1, 2});
    if (options != 0) file.WriteHeader(mode > 0, false, options);
    UserAccessFile::ResetCache();
  }
  // Reads the header from the file's bytes and not through UserAccessFile, so a test sees what was
  // really written and not a cached copy. If the file is too short the test fails, and a zeroed
  // header is returned.
  UserAccessHeader Header() {
    const std::string bytes = platform.files.Bytes(app.DataFilePath(L"velkora.dua"));
    UserAccessHeader h{};
    EXPECT_GE(bytes.size(), sizeof h);
    if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
    return h;
  }
};

// Plays a user who gives up at every password question, and counts how often the existing password
// was asked for.
struct RefusingQuestions : PasswordQuestions {
  int asked = 0;
  bool AskPassword(UserAccessFile&, int, ProjectorMessageTarget*) override {
    ++asked;
    return false;
  }
  bool AskNewPassword(const AccessShooter*, CString&) override { return false; }
};

TEST(AdvancedConfigAccess, ARefusedAdministratorPasswordLeavesTheBox) {
  AccessFixture f(1);
  RefusingQuestions questions;
  // The pointer is kept globally and refers to a local object, so it must be taken back before the
  // test ends; the call with nullptr after OnAccessControl does that.
  SetPasswordQuestions(&questions);
  AdvancedConfigCore core(f.app, f.host);
  core.Fill(f.form);
  EXPECT_TRUE(f.form.checks[kAdvAccessControl]);
  // The form is changed first, as a click would do, and the handler then has to undo it when the
  // password is refused.
  f.form.checks[kAdvAccessControl] = false;
  core.OnAccessControl(f.form);
  SetPasswordQuestions(nullptr);
  EXPECT_EQ(questions.asked, 1);
  EXPECT_TRUE(f.form.checks[kAdvAccessControl]) << "shown as it was";
  EXPECT_EQ(core.values.accessMode, 1);
}

TEST(SystemConfigAccess, PaymentBitsSurviveOk) {
  // Three options are on at the start, and the dialog changes one of them. OK has to clear that
  // bit and write the other two back, not build the value afresh from its own boxes.
  AccessFixture f(1, kPayShootersPay | kPayRefuseUncovered | kPayPerClay);
  UserAccessFile access(f.app, nullptr);
  SystemConfigCore core(f.app, f.host, &access);
  core.Start(f.form);
  core.advanced.values.paymentChoice = 0;  // the shooters-pay box cleared
  ASSERT_TRUE(core.Ok(f.form));
  EXPECT_EQ(f.Header().paymentOptions, kPayRefuseUncovered | kPayPerClay);
  EXPECT_EQ(f.Header().accessMode, 1);
}

TEST(SystemConfigAccess, NoFileIsMadeWithAccessControlOffAndOnWaitsForAnOwnPassword) {
  struct Case {
    bool adminAnswers;
    int mode;
    bool ownPassword;
  };
  // The administrator dialog is cancelled in the first case and completed in the second. Access
  // control may come on in the second alone, because it needs a password that is not the default
  // one.
  for (const Case& c : {Case{false, 0, false}, Case{true, 1, true}}) {
    ConfigFixture f;
    UserAccessFile access(f.app, nullptr);
    SystemConfigCore core(f.app, f.host, &access);
    EXPECT_EQ(access.GetAccessMode(), 0) << "made with access control off";
    core.Start(f.form);
    // A form of its own, so that what the advanced dialog fills in does not mix with the main form
    // that OK reads.
    RecordingForm advancedForm;
    core.advanced.access = &access;
    core.advanced.Fill(advancedForm);
    // The box is ticked although the mode in the file is still 0; it is a proposal that OK has to
    // confirm through the administrator dialog.
    EXPECT_TRUE(advancedForm.checks[kAdvAccessControl]) << "offered on";
    // Has to be set before OK, which opens the administrator dialog and reads this answer.
    f.form.adminAnswer = c.adminAnswers;
    ASSERT_TRUE(core.Ok(f.form));
    EXPECT_EQ(f.form.adminRuns, 1);
    // Without this the new object could answer from the cache, and the checks would not show what
    // reached the file.
    UserAccessFile::ResetCache();
    UserAccessFile after(f.app, nullptr);
    EXPECT_EQ(after.GetAccessMode(), c.mode);
    EXPECT_EQ(after.AdministratorTakesDefaultPassword(), !c.ownPassword);
    // After a cancelled administrator dialog OK still succeeds, but its last message tells the
    // user that access control stays off.
    if (!c.adminAnswers) {
      ASSERT_FALSE(f.form.warnings.empty());
      EXPECT_EQ(f.form.warnings.back().kind, 'a');
      EXPECT_EQ(f.form.warnings.back().id, kAdvAccessStaysOff);
    }
  }
}

}  // namespace
}  // namespace vk::testing
