// The online score card: its JSON document for a table of layouts and logs (compared as text and
// read back by Python's json with the key order kept), the dialog each upload mode runs, and the
// card's upload with its flags.
#include "results/online_scorecard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/json/json.h"
#include "data/shot_log.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "memory_platform.h"

namespace {

// One shot of the log: target, shot number (1 first, 2 second), kill.
struct CardShot {
  int target;
  int shotNumber;
  bool kill;
};

// Adds the shots in the order given, so a case has to list a target's first shot before its
// second. Station and kind are the same for every shot; the cases differ only in target, shot
// number and kill.
CShotLog MakeCardLog(const std::vector<CardShot>& shots) {
  CShotLog log;
  for (const CardShot& s : shots) {
    ShotInfo info;
    info.target = s.target;
    info.station = 1;
    info.shotNumber = s.shotNumber;
    info.kind = -1;
    info.kills = s.kill ? 1 : 0;
    log.AddShot(&info, s.shotNumber, 0);
  }
  return log;
}

// In the cases below, options 0 is the default form, 1 adds totals per target, 2 gives each clay
// its own array, and 3 sets both bits. Points left at 1/1 produce a card without score members.
ScorecardLayout MakeCardLayout(int options, int standCount, const std::vector<ScorecardLayout::Target>& targets,
                               int first = 1, int second = 1) {
  ScorecardLayout layout;
  layout.discipline = L"sporting";
  layout.options = options;
  layout.standCount = standCount;
  layout.targets = targets;
  layout.firstPoints = first;
  layout.secondPoints = second;
  return layout;
}

// The date is fixed because kCardHead holds it as text, "05/03/2026". The hits and clays are
// handed to the builder beside the log and end up in the round's and the document's totals.
std::string CardText(const ScorecardLayout& layout, const CShotLog& log, int hits, int clays) {
  CJsonRoot root;
  BuildScorecardJson(layout, log, hits, clays, ScorecardDate{5, 3, 2026}, root);
  return root.ToText().ToUtf8();
}

// The document as Python's json reads it, written again compactly with the members in the order
// read (repeated names kept). Native only: the Windows build's test runs where no Python is.
#ifndef _WIN32
std::string ReadBackInPython(const std::string& text) {
  const std::string path = ::testing::TempDir() + "online_scorecard_card.json";
  {
    // The inner block closes the file, and so flushes it, before Python opens it.
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  const std::string script =
      "import json,sys\n"
      "class P(list): pass\n"
      "def enc(v):\n"
      "  if isinstance(v, P): return '{' + ','.join(json.dumps(k) + ':' + enc(x) for k, x in v) + '}'\n"
      "  if isinstance(v, list): return '[' + ','.join(enc(x) for x in v) + ']'\n"
      "  return json.dumps(v)\n"
      "d = json.load(open(sys.argv[1], encoding='utf-8'), object_pairs_hook=P)\n"
      "sys.stdout.write(enc(d) + '\\n')\n";
  const std::string scriptPath = ::testing::TempDir() + "online_scorecard_read.py";
  {
    std::ofstream out(scriptPath, std::ios::binary);
    out << script;
  }
  const std::string command = std::string(VK_SYSTEM_PYTHON) + " " + scriptPath + " " + path;
  // Stays empty if the pipe can't be opened or the script prints nothing, so the caller's
  // comparison with the card fails.
  std::string result;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.append(buffer, n);
    pclose(pipe);
  }
  std::remove(path.c_str());
  std::remove(scriptPath.c_str());
  return result;
}
#endif

const std::string kCardHead = R"([{"context":"d","discipline":"sporting","date":"05/03/2026","rounds":[{"stands":[)";
// Wraps the expected stands in the fixed head and the totals. The totals appear twice, once
// closing the round and once closing the document: for 7 and 9 both places read
// "hit_total":7,"clay_total":9.
std::string CardOf(const std::string& stands, int hits, int clays) {
  const std::string totals = R"("hit_total":)" + std::to_string(hits) + R"(,"clay_total":)" + std::to_string(clays);
  return kCardHead + stands + "]," + totals + "}]," + totals + "}]\n";
}

using T = ScorecardLayout::Target;

// One layout with its shots; stands is the JSON expected between the brackets of the "stands"
// array, which CardOf completes.
struct CardCase {
  const char* name;
  ScorecardLayout layout;
  std::vector<CardShot> shots;
  std::string stands;
};

TEST(OnlineScorecardJson, CardsOfLayoutsAndLogs) {
  // Stand 1: target 1 killed first, target 2 missed then killed, target 4 never shot; stand 2:
  // target 3 never shot.
  const std::vector<T> twoStands = {{1, false}, {1, false}, {2, false}, {1, false}};
  const std::vector<CardShot> twoStandShots = {{1, 1, true}, {2, 1, false}, {2, 2, true}};
  // Two cases traced. With points 3/2, target 1 falls to the first shot for 3 and target 2 to the
  // second for 2, so the stand scores 5; target 4 was never shot and adds neither an entry nor a
  // clay, hence clay_total 2 for a stand of three targets. With totals by target, a single clay
  // counts 1 in first_trap_clay_total and a pair counts 1 of its 2, while an unshot target leaves
  // an empty object where the default form leaves it out.
  const CardCase cases[] = {
      {"default form, points 1/1: no score anywhere", MakeCardLayout(0, 2, twoStands), twoStandShots,
       R"({"targets":[{"clays":[{"hit":true}]},{"clays":[{"hit":true}]}],"hit_total":2,"clay_total":2},)"
       R"({"hit_total":0,"clay_total":0})"},
      {"default form, points 3/2: the second barrel's points", MakeCardLayout(0, 2, twoStands, 3, 2), twoStandShots,
       R"({"targets":[{"clays":[{"hit":true,"score":3}]},{"clays":[{"hit":true,"score":2}]}],)"
       R"("hit_total":2,"clay_total":2,"score_total":5},{"hit_total":0,"clay_total":0,"score_total":0})"},
      {"a single clay missed twice",
       MakeCardLayout(0, 1, {{1, false}}, 3, 2),
       {{1, 1, false}, {1, 2, false}},
       R"({"targets":[{"clays":[{"hit":false,"score":0}]}],"hit_total":0,"clay_total":1,"score_total":0})"},
      {"a pair: one clay per entry",
       MakeCardLayout(0, 1, {{1, true}}),
       {{1, 1, true}, {1, 2, false}},
       R"({"targets":[{"clays":[{"hit":true},{"hit":false}]}],"hit_total":1,"clay_total":2})"},
      {"by target: totals per target, half of a pair's clays first",
       MakeCardLayout(1, 1, {{1, false}, {1, true}, {1, false}}),
       {{1, 1, false}, {1, 2, false}, {2, 1, true}, {2, 2, false}},
       R"({"targets":[{"clays":[{"hit":false}],"hit_total":0,"clay_total":1,"first_trap_clay_total":1}],)"
       R"("hit_total":0,"clay_total":1,"first_trap_clay_total":1},)"
       R"({"targets":[{"clays":[{"hit":true},{"hit":false}],"hit_total":1,"clay_total":2,"first_trap_clay_total":1}],)"
       R"("hit_total":1,"clay_total":2,"first_trap_clay_total":1},{})"},
      {"by target with points",
       MakeCardLayout(1, 1, {{1, false}}, 3, 2),
       {{1, 1, false}, {1, 2, true}},
       R"({"targets":[{"clays":[{"hit":true,"score":2}],"hit_total":1,"clay_total":1,"first_trap_clay_total":1,)"
       R"("score_total":2}],"hit_total":1,"clay_total":1,"first_trap_clay_total":1,"score_total":2})"},
      {"separate targets: one clays array per clay",
       MakeCardLayout(2, 1, {{1, true}}),
       {{1, 1, true}, {1, 2, true}},
       R"({"targets":[{"clays":[{"hit":true}],"clays":[{"hit":true}]}],"hit_total":2,"clay_total":2})"},
      {"by target wins over separate targets",
       MakeCardLayout(3, 1, {{1, true}}),
       {{1, 1, true}, {1, 2, true}},
       R"({"targets":[{"clays":[{"hit":true},{"hit":true}],"hit_total":2,"clay_total":2,"first_trap_clay_total":1}],)"
       R"("hit_total":2,"clay_total":2,"first_trap_clay_total":1})"},
      {"nothing shot", MakeCardLayout(0, 1, {{1, false}}), {}, R"({"hit_total":0,"clay_total":0})"},
  };
  for (const CardCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CShotLog log = MakeCardLog(c.shots);
    // 7 and 9 match no count in the cases, so the outer totals can only come from the arguments
    // and not from adding up the stands.
    const std::string text = CardText(c.layout, log, 7, 9);
    EXPECT_EQ(text, CardOf(c.stands, 7, 9));
#ifndef _WIN32
    // Equality here shows that the text is valid JSON, has no spare blanks and keeps its members
    // in order.
    EXPECT_EQ(ReadBackInPython(text), text);
#endif
  }
}

TEST(OnlineScorecardJson, TextsAreEscapedAndTheLayoutIsRead) {
  ScorecardLayout layout = MakeCardLayout(0, 1, {{1, false}});
  // The quotation mark needs a backslash and U+0141 becomes an ASCII escape, while & and = stay as
  // they are in JSON.
  layout.discipline = L"d\"t&l=\u0141";
  const std::string text = CardText(layout, MakeCardLog({{1, 1, true}}), 1, 1);
  EXPECT_NE(text.find("\"discipline\":\"d\\\"t&l=\\u0141\""), std::string::npos) << text;
#ifndef _WIN32
  EXPECT_EQ(ReadBackInPython(text), text);
#endif
}

// An upload mode with the remembered password, and the prompt and automatic flag that should
// follow from them.
struct ModeCase {
  int mode;
  const wchar_t* password;
  int prompt;
  bool automatic;
};

TEST(OnlineScorecardUpload, EachModeRunsItsDialog) {
  // Only mode 1 with a remembered password sends automatically; without one it asks for the
  // password. Mode 2 gets the manual prompt, as mode 0 does. The password is passed on in each
  // case, even where the dialog waits for the user.
  const ModeCase cases[] = {
      {0, L"", kPromptManual, false},    {0, L"pw", kPromptManual, false},  {1, L"", kPromptPassword, false},
      {1, L"pw", kPromptPassword, true}, {3, L"", kPromptAutomatic, false}, {3, L"pw", kPromptAutomatic, false},
      {2, L"pw", kPromptManual, false},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    const ScorecardUploadRequest r = ChooseScorecardDialog(c.mode, c.password);
    EXPECT_EQ(r.prompt, c.prompt);
    EXPECT_EQ(r.automatic, c.automatic);
    EXPECT_EQ(r.password, CString(c.password));
  }
}

// Answers the card's questions with fixed values and keeps what it was asked: each dialog request
// goes into dialogs, and warnings counts the notices about a repeated upload. A test sets answer
// before the upload to decide how the dialog ends.
class RecordingScorecardHost : public ScorecardHost {
 public:
  ScorecardLayout layout = MakeCardLayout(0, 1, {{1, false}});
  ScorecardUploadResult answer;
  std::vector<ScorecardUploadRequest> dialogs;
  int warnings = 0;
  ScorecardLayout CurrentLayout() override { return layout; }
  void GetCounters(int* hits, int* clays) override {
    *hits = 1;
    *clays = 1;
  }
  ScorecardDate Today() override { return {5, 3, 2026}; }
  void WarnAlreadyUploaded() override { ++warnings; }
  ScorecardUploadResult RunUploadDialog(const ScorecardUploadRequest& request) override {
    dialogs.push_back(request);
    return answer;
  }
  int TestLogin(const CString&, const CString&) override { return 0; }
  // The site is opened by the window side only.
  void OpenWebsite() override {}
};

// The members are destroyed in reverse order, so the shooter goes before the app it was built
// from, and the app before its platform. Reordering them would break construction too.
struct CardApp {
  vk::testing::FakePlatform platform;
  std::unique_ptr<CAppData> app;
  std::unique_ptr<CUserDetails> shooter;
  CardApp() {
    app = std::make_unique<CAppData>(platform);
    app->SetDefaults(2);
    shooter = std::make_unique<CUserDetails>(*app, L"Ann");
    shooter->Email = L"ann@example.org";
  }
};

// The answer holds, in order, the button (1 for OK, 2 for Cancel), whether the card was sent,
// whether to remember the password, and the password typed. The last three fields are what
// UploadCard returns, the uploaded flag and the password the shooter is left with.
struct UploadCase {
  const char* name;
  int mode;
  const wchar_t* remembered;
  ScorecardUploadResult answer;
  int result;
  bool uploaded;
  const wchar_t* passwordAfter;
};

TEST(OnlineScorecardUpload, DialogEndsSetTheFlagsAndThePassword) {
  // The typed password is stored only when the dialog ends with OK and asks to remember it, even
  // if the sending failed. Cancel keeps the old one. A return of 0 doesn't mean the card was sent:
  // OK after a failure and a cancelled automatic upload both give 0 with IsUploaded false, while a
  // cancelled manual upload gives -1.
  const UploadCase cases[] = {
      {"OK, done, remembered", 0, L"", {1, true, true, L"typed"}, 0, true, L"typed"},
      {"OK, done, not remembered", 0, L"old", {1, true, false, L"typed"}, 0, true, L"old"},
      {"OK after a failure", 3, L"", {1, false, true, L"typed"}, 0, false, L"typed"},
      {"Cancel: nothing changes", 0, L"old", {2, false, true, L"typed"}, -1, false, L"old"},
      {"automatic, done", 1, L"pw", {1, true, false, L"pw"}, 0, true, L"pw"},
      {"automatic, cancelled after a refusal", 1, L"pw", {2, false, true, L"typed"}, 0, false, L"pw"},
  };
  for (const UploadCase& c : cases) {
    SCOPED_TRACE(c.name);
    CardApp app;
    app.shooter->OnlineScores = c.mode;
    app.shooter->password = c.remembered;
    RecordingScorecardHost host;
    host.answer = c.answer;
    // The card works on the shooter and the host given here, so both are declared before it and
    // outlive it.
    COnlineScorecard card(app.shooter.get(), host);
    EXPECT_EQ(card.UploadCard(MakeCardLog({{1, 1, true}})), c.result);
    EXPECT_EQ(card.IsUploaded(), c.uploaded);
    EXPECT_EQ(app.shooter->password, CString(c.passwordAfter));
    // Stops the test before dialogs[0] is read if no dialog ran.
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(host.dialogs[0].email, CString(L"ann@example.org"));
    EXPECT_EQ(host.dialogs[0].json.ToUtf8(),
              CardOf(R"({"targets":[{"clays":[{"hit":true}]}],"hit_total":1,"clay_total":1})", 1, 1));
  }
}

TEST(OnlineScorecardUpload, SecondUploadWarnsAndRunsNoDialogUntilTheNextRound) {
  CardApp app;
  RecordingScorecardHost host;
  host.answer = {1, true, false, L""};
  COnlineScorecard card(app.shooter.get(), host);
  const CShotLog log = MakeCardLog({{1, 1, true}});
  ASSERT_EQ(card.UploadCard(log), 0);
  // The repeated call still returns 0; only the warning and the unchanged number of dialogs tell
  // it from a real upload.
  EXPECT_EQ(card.UploadCard(log), 0);
  EXPECT_EQ(host.warnings, 1);
  EXPECT_EQ(host.dialogs.size(), 1u);

  card.Reset();  // the next round
  // Reset leaves the card incomplete, yet the upload below goes ahead: the log passed in is
  // enough.
  EXPECT_FALSE(card.IsComplete());
  EXPECT_EQ(card.UploadCard(log), 0);
  EXPECT_EQ(host.dialogs.size(), 2u);
  EXPECT_EQ(host.warnings, 1);
}

TEST(OnlineScorecardUpload, LayoutIsReadFromTheLayoutDefinition) {
  CardApp app;
  CWorldDefinition world(*app.app);
  world.SetStandCount(2);
  // Targets are numbered from 1 in the world and from 0 in the layout, so GetTarget(1) becomes
  // targets[0]. Setting secondTrap is what turns target 2 into a pair.
  world.GetTarget(1)->stand = 1;
  world.GetTarget(2)->stand = 2;
  world.GetTarget(2)->secondTrap = 3;
  // The first two numbers come back as firstPoints and secondPoints; with 3 and 2 the layout
  // scores points.
  world.SetScoring(3, 2, 5, 10);
  const ScorecardLayout layout = ScorecardLayoutOf(world);
  EXPECT_EQ(layout.standCount, 2);
  // At least two, since the world may hold more targets than the ones set here; the assertion
  // guards the indexing below.
  ASSERT_GE(layout.targets.size(), 2u);
  EXPECT_EQ(layout.targets[0].stand, 1);
  EXPECT_FALSE(layout.targets[0].pair);
  EXPECT_EQ(layout.targets[1].stand, 2);
  EXPECT_TRUE(layout.targets[1].pair);
  EXPECT_EQ(layout.firstPoints, 3);
  EXPECT_EQ(layout.secondPoints, 2);
  EXPECT_TRUE(layout.ScoresPoints());
}

}  // namespace
