// The coaching script against recording ports: reading, conditions, pages, the hold and the
// frame's codes; and the side bar's geometry and countdown.
#include "sessions/coaching_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sessions/coaching_side_bar_layout.h"

namespace {

std::string Narrow(const CString& s) { return s.ToUtf8(); }

// Stands in for the side bar and writes each call as its name and values, such as Preview:50, so
// that a page is compared as one list and the order of its controls is checked with it.
class RecordingSideBar : public CoachingSideBarPort {
 public:
  std::vector<std::string> calls;
  CCoachingScript* script = nullptr;
  void SetScript(CCoachingScript* s) override { script = s; }
  void Clear() override { calls.push_back("Clear"); }
  void FinishPage() override { calls.push_back("Finish"); }
  void AddTitle(const CString& t) override { calls.push_back("Title:" + Narrow(t)); }
  void AddText(const CString& t) override { calls.push_back("Text:" + Narrow(t)); }
  void AddPicture(const CString& f) override { calls.push_back("Picture:" + Narrow(f)); }
  void AddPreviewButton(int speed) override { calls.push_back("Preview:" + std::to_string(speed)); }
  void AddNextButton(bool enabled) override { calls.push_back(enabled ? "Next:on" : "Next:off"); }
  void AddCheckKillButton() override { calls.push_back("CheckKill"); }
  void AddCheckHoldButton() override { calls.push_back("CheckHold"); }
  void AddRestartButton() override { calls.push_back("Restart"); }
  void AddReleaseButton(const CString& s) override { calls.push_back("Release:" + Narrow(s)); }
  void AddButton(const CString& t, int id) override {
    calls.push_back("Button:" + Narrow(t) + ":" + std::to_string(id));
  }
  void AddSlider() override { calls.push_back("Slider"); }
  void AddTrapChoices(const CString& a, const CString& b) override {
    calls.push_back("Traps:" + Narrow(a) + "|" + Narrow(b));
  }
  void RepaintNow() override { calls.push_back("Repaint"); }
  // The page's controls (Clear and Finish left out).
  std::vector<std::string> Page() const {
    std::vector<std::string> page;
    for (const std::string& c : calls)
      if (c != "Clear" && c != "Finish") page.push_back(c);
    return page;
  }
};

// Answers the script's questions from plain fields that a test sets beforehand, and records what
// the script does in two lists: calls for the frame's own methods, codes for the posted coaching
// codes. The order between the two lists is not kept, and stopMotionTrap holds only the last trap
// set.
class RecordingFrame : public CoachingFramePort {
 public:
  int trapA = 1, trapB = 0, kind = 0, target = 3, firstTrapValue = 0;
  int stopMotionTrap = -1;
  // One clay position for each trap index; all six numbers differ, so a test can tell both the
  // trap and the axis a value came from.
  float clay[2][3] = {{1, 2, 3}, {4, 5, 6}};
  bool projectorWindow = false, projectorViews = true;
  std::string folder = "/install/";
  std::vector<std::string> calls;
  std::vector<std::pair<unsigned, std::intptr_t>> codes;
  int TrapA() override { return trapA; }
  int TrapB() override { return trapB; }
  int TargetKind() override { return kind; }
  int CurrentTarget() override { return target; }
  int FirstTrapValue() override { return firstTrapValue; }
  CString TrapName(int trap) override { return trap == 2 ? CString(L"High house") : CString(); }
  // Joins without adding a separator, so folder must end in one. Backslashes are turned so that
  // results compare alike on every platform.
  CString InstallFilePath(const CString& name) override {
    CString path = CString::FromUtf8(folder) + name;
    path.Replace(L'\\', L'/');
    return path;
  }
  void SetStopMotionTrap(int trap) override { stopMotionTrap = trap; }
  bool GetStopMotionPosition(float position[3], int i) override {
    for (int k = 0; k < 3; ++k) position[k] = clay[i][k];
    return true;
  }
  void LeaveStopMotion() override { calls.push_back("LeaveStopMotion"); }
  void SetStopMotionSliders(int position) override { calls.push_back("Sliders:" + std::to_string(position)); }
  void PostCoachingCode(unsigned code, std::intptr_t value) override { codes.emplace_back(code, value); }
  bool HasProjectorWindow() override { return projectorWindow; }
  void ProjectorBlankScreenOff() override { calls.push_back("BlankOff"); }
  bool HasProjectorViews() override { return projectorViews; }
  void ResetTrack() override { calls.push_back("ResetTrack"); }
  void AddHoldPoint(int trap, const float p[3]) override { calls.push_back(Mark("Hold", trap, p)); }
  void AddKillPoint(int trap, const float p[3]) override { calls.push_back(Mark("Kill", trap, p)); }
  void SetScoreCounts(int t, int v) override {
    calls.push_back("Counts:" + std::to_string(t) + "," + std::to_string(v));
  }
  void RedrawProjectors(bool now) override { calls.push_back(now ? "Redraw:now" : "Redraw"); }
  // Keeps only the x coordinate, cut to a whole number: a hold point for trap 1 at x 10 reads
  // Hold:1@10. Points in a test must therefore differ in x.
  static std::string Mark(const char* kind, int trap, const float p[3]) {
    return std::string(kind) + ":" + std::to_string(trap) + "@" + std::to_string(static_cast<int>(p[0]));
  }
  int CodeCount(unsigned code) const {
    int n = 0;
    for (const auto& c : codes) n += c.first == code ? 1 : 0;
    return n;
  }
};

class RecordingMedia : public CoachingMediaPort {
 public:
  std::vector<std::string> played;
  void PlayMedia(const CString& path) override { played.push_back(Narrow(path)); }
};

struct Coach {
  RecordingFrame frame;
  RecordingSideBar bar;
  RecordingMedia media;
  // Declared last because it works on the three ports: they are built before it and destroyed
  // after it, so the side bar still exists when the script detaches from it. The null file name
  // reads no script; tests load their text themselves.
  CCoachingScript script{frame, bar, media, nullptr};
  // Empties the side bar's record after reading but not the frame's lists. No page is shown yet;
  // that takes GoToPage or Restart.
  void Load(const std::string& text) {
    script.LoadText(text);
    bar.calls.clear();
  }
  void Single() { frame.trapA = 1, frame.trapB = 0, frame.kind = 0; }
  // Kind 2 is a report pair and kind 1 a simultaneous one. The first trap value is 1 because -1
  // would add the kCoachNoFirstTrap condition.
  void ReportPair() { frame.trapA = 1, frame.trapB = 2, frame.kind = 2, frame.firstTrapValue = 1; }
  void SimultaneousPair() { frame.trapA = 1, frame.trapB = 2, frame.kind = 1, frame.firstTrapValue = 1; }
};

// ---- reading and parsing -----------------------------------------------------------------------

TEST(CoachingScriptRead, CommentsBlanksAndPieces) {
  Coach c;
  const std::string longLine = "Text " + std::string(345, 'a');  // 350 characters
  c.Load("# a comment\r\n   Page 1\r\n\r\n      \r\n  # indented\r\n" + longLine + "\r\n[S]Title  Two words \r\n");
  // Five lines are left: the comment and the two blank lines go, and the long line counts twice
  // because its 350 characters are cut at 299. The first piece has no line end; the second has the
  // remaining 51 characters and one.
  ASSERT_EQ(c.script.lines.size(), 5u);
  EXPECT_EQ(Narrow(c.script.lines[0]), "Page 1\n");
  EXPECT_EQ(Narrow(c.script.lines[1]), "# indented\n");  // kept: a key beginning with '#'
  EXPECT_EQ(c.script.lines[2].GetLength(), kCoachingPieceLength);
  EXPECT_EQ(Narrow(c.script.lines[3]), std::string(350 - 299, 'a') + "\n");
  CString key, value;
  unsigned flags = 0;
  CCoachingScript::ParseLine(c.script.lines[4], &key, &value, &flags);
  EXPECT_EQ(Narrow(key), "Title");
  EXPECT_EQ(Narrow(value), "Two words ");
  EXPECT_EQ(flags, kCoachSingle);
}

// Letters inside a leading bracket become flag bits and ! adds kCoachNot; an unknown letter such
// as the x in [SxR] is passed over. The line end is not part of the value.
TEST(CoachingScriptRead, ParseLineTable) {
  struct Case {
    const wchar_t* line;
    const char* key;
    const char* value;
    unsigned flags;
  } cases[] = {
      {L"Text hello world", "Text", "hello world", 0},
      {L"[!DP] Text x", "Text", "x", kCoachNot | kCoachPair | kCoachSimultaneous},
      {L"[SxR]Page 3\n", "Page", "3", kCoachSingle | kCoachReport},
      {L"[E", "", "", kCoachNoFirstTrap},  // a prefix that never closes runs to the end
      {L"NextButton", "NextButton", "", 0},
      {L"PreviewButton \r\n", "PreviewButton", "", 0},
      {L"Title S [D] !", "Title", "S [D] !", 0},  // letters outside the prefix are text
  };
  for (const Case& k : cases) {
    CString key, value;
    // Starts nonzero, so a row that expects 0 proves that ParseLine clears the flags itself.
    unsigned flags = 99;
    EXPECT_EQ(CCoachingScript::ParseLine(k.line, &key, &value, &flags), 0);
    EXPECT_EQ(Narrow(key), k.key) << Narrow(k.line);
    EXPECT_EQ(Narrow(value), k.value) << Narrow(k.line);
    EXPECT_EQ(flags, k.flags) << Narrow(k.line);
  }
}

TEST(CoachingScriptRead, NumbersAndPagesThatAreNotNumbers) {
  EXPECT_EQ(CoachingNumber(L"50"), 50);
  EXPECT_EQ(CoachingNumber(L"12x"), 12);
  EXPECT_EQ(CoachingNumber(L"x"), 0);
  EXPECT_EQ(CoachingNumber(L""), 0);
  EXPECT_EQ(CoachingNumber(L"99999999999999999999"), 2147483647);
  Coach c;
  // Page x has no digits and so reads as page 0, which keeps its text out of reach.
  c.Load("Page x\nText never\nPage 2\nText two\n");
  EXPECT_EQ(c.script.FindPage(0, nullptr), -1);  // page 0 is never shown
  EXPECT_EQ(c.script.FindPage(2, nullptr), 2);
  c.script.GoToPage(1);  // "Page x" is no page 1
  EXPECT_TRUE(c.bar.calls.empty());
  EXPECT_EQ(c.script.currentPage, 0);
  c.script.GoToPage(2);
  EXPECT_EQ(c.bar.Page(), (std::vector<std::string>{"Text:two"}));
}

TEST(CoachingScriptRead, MalformedScriptsShowWhatTheyCanWithoutCrashing) {
  // The length 16 keeps the zero byte inside its script instead of ending the text there. The
  // script with NextTarget twice asks to move on once more than there are traps.
  const std::string scripts[] = {
      "",
      "[",
      "[[[[!!!!",
      "Page",
      "Page 1",
      "Page 1\n[",
      "Page 1\n]]] Text\n",
      "\xff\xfe\x00P\x00a\x00g\x00",
      std::string("Page 1\nText a\0b\n", 16),
      "Page 1\nNextTarget\nNextTarget\nCheckKillPoint\nSetHoldKillPoints\nWaitForShots\n",
      std::string(5000, '['),
      "Page 2147483647\nText last\n",
  };
  for (const std::string& s : scripts) {
    Coach c;
    c.frame.trapB = 2;
    c.Load(s);
    c.script.Restart();
    c.script.NextPage();
    c.script.OnSlider(10);
    c.script.SetHoldKillPoints();
    SUCCEED();
  }
  Coach c;
  // The largest int as a page number: one more would overflow, so the search for a later page is
  // tried at its limit.
  c.Load("Page 2147483647\nText last\n");
  c.script.GoToPage(2147483647);
  EXPECT_EQ(c.script.currentPage, 2147483647);
  c.script.NextPage();  // no page after the last: nothing changes
  EXPECT_EQ(c.script.currentPage, 2147483647);
}

TEST(CoachingScriptRead, AMissingScriptShowsNothingAndRestartChangesOnlyTheTrapAndPreparing) {
  Coach c;
  c.frame.folder = "/nonexistent-folder-81/";
  EXPECT_NE(c.script.Load(L"bh.dcs"), 0);
  EXPECT_TRUE(c.script.lines.empty());
  c.script.preparing = true;
  c.frame.trapA = 4;
  c.script.Restart();
  EXPECT_EQ(c.script.firstTrap, 4);
  EXPECT_FALSE(c.script.preparing);
  EXPECT_EQ(c.script.currentPage, 0);
  EXPECT_TRUE(c.bar.calls.empty());
  EXPECT_TRUE(c.frame.calls.empty());
  EXPECT_TRUE(c.frame.codes.empty());
}

TEST(CoachingScriptRead, AScriptFileShowsPageOneAtConstruction) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "coaching81";
  std::filesystem::create_directories(folder / "Coaching");
  {
    std::ofstream f(folder / "Coaching" / "t.dcs", std::ios::binary);
    // Resources stands before the first page; its pics/ is put in front of both a.png and s.wav
    // below.
    f << "\xEF\xBB\xBFResources pics/\r\nPage 1\r\nTitle Welcome\r\nGraphic a.png\r\nPlaySound s.wav\r\n";
  }
  RecordingFrame frame;
  frame.folder = folder.generic_string() + "/";  // one separator throughout, on Windows too
  RecordingSideBar bar;
  RecordingMedia media;
  {
    // Given a file name, the constructor reads the script and shows page 1 by itself. The block
    // around it ends the script's life while bar still exists, so the detaching can be checked.
    CCoachingScript script(frame, bar, media, L"t.dcs");
    EXPECT_EQ(bar.script, &script);
    EXPECT_EQ(Narrow(script.resourcePath), "pics/");
    EXPECT_EQ(script.currentPage, 1);
    // The relative resource path resolves against the install folder.
    EXPECT_EQ(bar.Page(),
              (std::vector<std::string>{"Title:Welcome", "Picture:" + frame.folder + "pics/a.png", "Repaint"}));
    EXPECT_EQ(media.played, (std::vector<std::string>{frame.folder + "pics/s.wav"}));
  }
  EXPECT_EQ(bar.script, nullptr);  // the side bar no longer calls a deleted script
  std::filesystem::remove_all(folder);
}

TEST(CoachingScriptRead, WithoutResourcesTheValuesStandAlone) {
  Coach c;
  c.Load("Page 1\nGraphic a.png\nGraphic C:\\pics\\b.png\nPlaySound \\\\server\\s.wav\n");
  c.script.GoToPage(1);
  EXPECT_TRUE(c.script.resourcePath.IsEmpty());
  // Only a relative name is joined to the install folder; a drive letter or a leading double
  // backslash leaves the path as written. One Repaint closes the list although there are two
  // pictures.
  EXPECT_EQ(c.bar.Page(), (std::vector<std::string>{"Picture:/install/a.png", "Picture:C:\\pics\\b.png", "Repaint"}));
  EXPECT_EQ(c.media.played, (std::vector<std::string>{"\\\\server\\s.wav"}));
}

// ---- conditions ----------------------------------------------------------------------------------

TEST(CoachingConditions, TextsForSingleAndPair) {
  // On a Text line [!DP] hides the text from both kinds of pair, although for a report pair only
  // the pair bit holds. On a Page line the same prefix lets a report pair through, as a later test
  // shows, so the two kinds of line need different tests of the bits.
  const std::string script = "Page 1\n[S] Text single\n[!S] Text not single\n[!DP] Text hidden for pairs\n";
  Coach c;
  c.Load(script);
  c.Single();
  c.script.GoToPage(1);
  EXPECT_EQ(c.bar.Page(), (std::vector<std::string>{"Text:single", "Text:hidden for pairs"}));
  for (bool simultaneous : {false, true}) {
    c.bar.calls.clear();
    simultaneous ? c.SimultaneousPair() : c.ReportPair();
    c.script.GoToPage(1);
    EXPECT_EQ(c.bar.Page(), (std::vector<std::string>{"Text:not single"}));
  }
}

TEST(CoachingConditions, ConditionBits) {
  // A pair takes both traps: with trap A at 0 the target counts as single and its kind of 1 adds
  // nothing. Report is set for a single too. In these rows only a first trap value of -1 sets
  // kCoachNoFirstTrap.
  struct Case {
    int trapA, trapB, kind, firstTrap;
    unsigned expected;
  } cases[] = {
      {1, 0, 0, 0, kCoachSingle},
      {1, 0, 2, 0, kCoachSingle | kCoachReport},
      {1, 2, 1, 1, kCoachPair | kCoachSimultaneous},
      {1, 2, 2, 2, kCoachPair | kCoachReport},
      {1, 2, 2, -1, kCoachPair | kCoachReport | kCoachNoFirstTrap},
      {0, 2, 1, 0, kCoachSingle},
  };
  for (const Case& k : cases) {
    Coach c;
    c.frame.trapA = k.trapA, c.frame.trapB = k.trapB, c.frame.kind = k.kind, c.frame.firstTrapValue = k.firstTrap;
    EXPECT_EQ(c.script.GetConditions(), k.expected) << k.trapA << k.trapB << k.kind << k.firstTrap;
  }
}

TEST(CoachingConditions, APageForReportPairsIsPassedOverForSimultaneousPairs) {
  Coach c;
  // On a Page line [!DP] excludes only when both bits hold. A report pair has just the pair bit
  // and gets page 3; a simultaneous pair has both, and the search goes on to page 4.
  c.Load("Page 1\nText one\nPage 2\nText two\n[!DP] Page 3\nText three\nPage 4\nText four\n");
  c.ReportPair();
  c.script.GoToPage(3);
  EXPECT_EQ(c.script.currentPage, 3);
  c.SimultaneousPair();
  c.script.GoToPage(3);
  EXPECT_EQ(c.script.currentPage, 4);
}

TEST(CoachingConditions, SkippingPagesAndNoLaterPage) {
  Coach c;
  // [P] needs a simultaneous pair, which a report pair is not, so page 3 is passed over and the
  // search ends at page 4.
  c.Load("Page 1\nText one\nPage 2\nText two\n[P] Page 3\nText three\nPage 4\nText four\n");
  c.ReportPair();
  c.script.GoToPage(2);
  c.bar.calls.clear();
  c.script.NextPage();
  EXPECT_EQ(c.script.currentPage, 4);
  EXPECT_EQ(c.bar.Page(), (std::vector<std::string>{"Text:four"}));

  // The same step without a page 4. NextPage must find its target before it clears the side bar or
  // leaves stop motion, otherwise page 2 would be gone with nothing to replace it.
  Coach d;
  d.Load("Page 1\nText one\nPage 2\nText two\n[P] Page 3\nText three\n");
  d.ReportPair();
  d.script.GoToPage(2);
  d.bar.calls.clear();
  d.frame.calls.clear();
  d.script.NextPage();
  EXPECT_EQ(d.script.currentPage, 2);
  EXPECT_TRUE(d.bar.calls.empty());  // the side bar keeps page 2
  EXPECT_TRUE(d.frame.calls.empty());
}

// ---- page keys ------------------------------------------------------------------------------------

TEST(CoachingPage, PreviewSpeeds) {
  // No value means 100, while a value without digits reads as 0.
  struct Case {
    const char* value;
    int expected;
  } cases[] = {{"", 100}, {"100", 100}, {"0", 0}, {"x", 0}, {"50", 50}};
  for (const Case& k : cases) {
    Coach c;
    c.Load(std::string("Page 1\nPreviewButton ") + k.value + "\n");
    c.script.GoToPage(1);
    EXPECT_EQ(c.bar.Page(), (std::vector<std::string>{"Preview:" + std::to_string(k.expected)})) << k.value;
  }
  // The side bar turns 100, 0 and below into the normal-speed button; 50 previews at half speed.
  Coach c;
  c.script.Preview(50);
  // The last code is compared because Preview takes the hold first, and that posts a code of its
  // own.
  EXPECT_EQ(c.frame.codes.back(), (std::pair<unsigned, std::intptr_t>{kCoachPreview, 50}));
}

TEST(CoachingPage, ReleaseButtonNextButtonsAndTrapChoices) {
  Coach c;
  c.frame.trapA = 1, c.frame.trapB = 2;
  // After SelectFirstTarget a NextButton is added disabled, so the first one on this page is on
  // and the second off. Trap 1 has no name in the fake frame and is shown by its number.
  // ShowViewPoint and the unknown key add no control.
  c.Load(
      "Page 1\nNextButton\nReleaseButton\nSelectFirstTarget\nNextButton\nButton Yes please\nRestartButton\n"
      "TargetSlider\nShowViewPoint\nUnknownKey 5\nPage 2\nNextButton\n");
  c.script.GoToPage(1);
  EXPECT_EQ(c.bar.Page(), (std::vector<std::string>{"Next:on", "Release:", "Traps:Trap 1|High house", "Next:off",
                                                    "Button:Yes please:-1", "Restart", "Slider"}));
  EXPECT_EQ(c.script.pageFlags, 1);
  c.bar.calls.clear();
  c.script.NextPage();
  EXPECT_EQ(c.bar.Page(), (std::vector<std::string>{"Next:on"}));  // the flag goes with the page
}

// ---- the hold and the codes ----------------------------------------------------------------------

TEST(CoachingHold, TakingTheHoldPostsCodeFourOnce) {
  Coach c;
  c.frame.trapA = 3, c.frame.trapB = 5;
  c.script.TakeHold();
  c.script.OnSlider(100);
  c.script.Preview(0);
  c.script.SelectTrap(1, false);
  EXPECT_TRUE(c.script.holding);
  EXPECT_EQ(c.frame.CodeCount(kCoachTakeHold), 1);
  EXPECT_EQ(c.frame.codes.front().first, kCoachTakeHold);
}

TEST(CoachingHold, SelectTrapSetsTheStopMotionTrapAndPostsThree) {
  Coach c;
  c.frame.trapA = 3, c.frame.trapB = 5;
  c.script.SelectTrap(1, true);
  // Index 1 stands for trap B, which is 5 here; the frame is given the trap's number, not the
  // index.
  EXPECT_EQ(c.frame.stopMotionTrap, 5);
  EXPECT_EQ(c.script.firstTrap, 5);
  EXPECT_EQ(c.script.trapIndex, 1);
  EXPECT_TRUE(c.script.IsCurrentTrap(5));
  EXPECT_FALSE(c.script.IsCurrentTrap(3));
  EXPECT_EQ(c.frame.codes,
            (std::vector<std::pair<unsigned, std::intptr_t>>{{kCoachTakeHold, 0}, {kCoachSelectTrap, 0}}));
  c.script.SelectTrap(0, false);
  EXPECT_EQ(c.frame.stopMotionTrap, 3);
  EXPECT_EQ(c.script.firstTrap, 5);  // without setFirst the first trap stays
  EXPECT_TRUE(c.script.IsCurrentTrap(3));
}

TEST(CoachingHold, TheSliderRecordsTheFrozenClayIntoTheArmedPoint) {
  Coach c;
  c.frame.trapA = 1, c.frame.trapB = 2;
  // Page 1 arms the kill point of trap A, so the slider copies clay[0] there. On page 2 NextTarget
  // moves to trap index 1 and CheckHoldPoint arms its hold point, so clay[1] goes there and trap
  // A's points stay as they were.
  c.Load("Page 1\nCheckKillPoint\nPage 2\nNextTarget\nCheckHoldPoint\n");
  c.script.GoToPage(1);
  c.script.OnSlider(0);  // nothing armed before the page: armed now, so the clay goes in
  c.script.OnSlider(512);
  EXPECT_EQ(c.frame.calls.back(), "Sliders:512");
  EXPECT_EQ(c.script.trapPoints[0].kill[2], 3.0f);
  c.script.NextPage();  // trap B, its hold point
  c.script.OnSlider(700);
  EXPECT_EQ(c.script.trapIndex, 1);
  EXPECT_EQ(c.script.trapPoints[1].hold[0], 4.0f);
  EXPECT_EQ(c.script.trapPoints[0].hold[0], 0.0f);
  EXPECT_EQ(c.script.trapPoints[0].kill[0], 1.0f);
}

TEST(CoachingHold, HoldAndKillMarksPerTrap) {
  // The first trap gets both marks and is marked first. In a report pair the second trap gets both
  // too; in a simultaneous pair, kind 1, it gets only its kill mark, so there are 3 marks instead
  // of 4.
  struct Case {
    int kind;
    bool trapBFirst;
    std::vector<std::string> marks;
  } cases[] = {
      {2, false, {"Hold:1@10", "Kill:1@11", "Hold:2@20", "Kill:2@21"}},
      {1, false, {"Hold:1@10", "Kill:1@11", "Kill:2@21"}},
      {2, true, {"Hold:2@20", "Kill:2@21", "Hold:1@10", "Kill:1@11"}},
      {1, true, {"Hold:2@20", "Kill:2@21", "Kill:1@11"}},
  };
  for (const Case& k : cases) {
    Coach c;
    c.frame.trapA = 1, c.frame.trapB = 2, c.frame.kind = k.kind;
    // The x values name their points, since Mark keeps nothing else: the tens give the trap, and a
    // last digit of 0 means hold, 1 means kill.
    c.script.trapPoints[0] = {{10, 0, 0}, {11, 0, 0}};
    c.script.trapPoints[1] = {{20, 0, 0}, {21, 0, 0}};
    c.script.firstTrap = k.trapBFirst ? 2 : 1;
    c.script.SetHoldKillPoints();
    std::vector<std::string> expected = {"ResetTrack"};
    expected.insert(expected.end(), k.marks.begin(), k.marks.end());
    expected.push_back("Counts:3,1");
    expected.push_back("Redraw:now");
    EXPECT_EQ(c.frame.calls, expected) << k.kind << k.trapBFirst;
  }
  Coach single;
  single.script.firstTrap = 1;
  single.script.SetHoldKillPoints();
  EXPECT_EQ(single.frame.calls.size(), 5u);  // reset, the one trap's two marks, counts, redraw
  Coach none;
  none.frame.projectorViews = false;
  none.script.SetHoldKillPoints();
  EXPECT_TRUE(none.frame.calls.empty());
}

TEST(CoachingHold, GoToPageLeavesStopMotionAndTheProjectorsBlankScreen) {
  Coach c;
  c.Load("Page 1\nText x\n");
  c.script.GoToPage(1);
  EXPECT_EQ(c.frame.calls, (std::vector<std::string>{"LeaveStopMotion"}));
  c.frame.calls.clear();
  c.frame.projectorWindow = true;
  // With a projector window the blank screen goes off before stop motion is left; without one, as
  // above, that call is not made.
  c.script.GoToPage(1);
  EXPECT_EQ(c.frame.calls, (std::vector<std::string>{"BlankOff", "LeaveStopMotion"}));
}

TEST(CoachingHold, ReleaseCodesAndPreparing) {
  Coach c;
  c.script.StartRelease();
  EXPECT_TRUE(c.script.preparing);
  c.script.Release();
  // Exactly these two codes are posted: neither step of a release takes the hold.
  EXPECT_EQ(c.frame.codes,
            (std::vector<std::pair<unsigned, std::intptr_t>>{{kCoachStartRelease, 0}, {kCoachRelease, 0}}));
  c.script.Restart();
  EXPECT_FALSE(c.script.preparing);
}

TEST(CoachingHold, RestartEndsAHoldThatNoWaitForShotsEnded) {
  Coach c;
  c.Load("Page 1\nTargetSlider\nPage 2\nWaitForShots\n");
  // The slider takes the hold, and page 1 has no WaitForShots to end it. Restart must clear it, or
  // the next target's slider would find holding still set and post no code.
  c.script.OnSlider(10);
  EXPECT_TRUE(c.script.holding);
  c.script.Restart();  // the next target
  EXPECT_FALSE(c.script.holding);
  c.script.OnSlider(10);
  EXPECT_EQ(c.frame.CodeCount(kCoachTakeHold), 2);  // the new target's hold is taken anew
  c.script.GoToPage(2);
  EXPECT_FALSE(c.script.holding);
}

// ---- the side bar's geometry ----------------------------------------------------------------------

TEST(CoachingSideBarLayout, HeightsAndTops) {
  // Each control starts at the nextTop of the one before, 8 below its bottom: 6 + 20 + 8 = 34,
  // then 62, 90 and, after the slider's height of 30, 128.
  int top = kCoachingFirstTop;
  std::vector<int> tops;
  for (CoachingPlaceKind kind :
       {kCoachPlaceButton, kCoachPlaceNextButton, kCoachPlaceTrapChoice, kCoachPlaceSlider, kCoachPlaceButton}) {
    const CoachingPlace p = CoachingControlPlace(kind, top, 200);
    tops.push_back(p.top);
    EXPECT_EQ(p.bottom - p.top, kind == kCoachPlaceSlider ? 30 : 20);
    EXPECT_EQ(p.right, 194);
    EXPECT_EQ(p.left, kind == kCoachPlaceNextButton ? 100 : kind == kCoachPlaceTrapChoice ? 16 : 6);
    top = p.nextTop;
  }
  EXPECT_EQ(tops, (std::vector<int>{6, 34, 62, 90, 128}));
  EXPECT_EQ(CoachingTextNextTop(50), 58);
  EXPECT_EQ(CoachingContentHeight(156), 164);
}

TEST(CoachingSideBarLayout, Pictures) {
  // A picture is centred and not shrunk: (200 - 100) / 2 = 50 here, and (200 - 300) / 2 = -50 for
  // the wide one below.
  const CoachingPlace narrow = CoachingPicturePlace(10, 200, 100, 40);
  EXPECT_EQ(narrow.left, 50);
  EXPECT_EQ(narrow.right, 150);
  EXPECT_EQ(narrow.bottom, 50);
  EXPECT_EQ(narrow.nextTop, 58);
  const CoachingPlace wide = CoachingPicturePlace(10, 200, 300, 40);
  EXPECT_EQ(wide.right - wide.left, 300);
  EXPECT_EQ(wide.left, -50);  // starts left of the margin
  // A picture without a size still takes a height of 20 and the gap of 8, so 10 + 28 = 38.
  const CoachingPlace missing = CoachingPicturePlace(10, 200, 0, 0);
  EXPECT_EQ(missing.nextTop, 38);
}

TEST(CoachingSideBarLayout, ScrollRangeAndSteps) {
  EXPECT_FALSE(CoachingScrollRange(0, 100).update);
  EXPECT_FALSE(CoachingScrollRange(100, 0).update);
  const CoachingScrollBar shortPage = CoachingScrollRange(80, 100);
  EXPECT_TRUE(shortPage.update);
  EXPECT_FALSE(shortPage.enabled);
  const CoachingScrollBar longPage = CoachingScrollRange(400, 100);
  EXPECT_TRUE(longPage.enabled);
  EXPECT_EQ(longPage.maximum, 400);
  EXPECT_EQ(longPage.page, 100);
  // d is the change of position, held so that the position stays between 0 and content - client,
  // here 400 - 100 = 300: a step of 30 from 290 becomes 10, and a page of 100 from 250 becomes 50.
  // For codes 4 and 5 it is thumb - pos, as in 120 - 50 = 70. Content only 9 taller than the
  // client does not scroll.
  struct Case {
    int code, thumb, pos, content, client, d;
  } cases[] = {
      {1, 0, 0, 400, 100, 30},     {1, 0, 290, 400, 100, 10}, {1, 0, 300, 400, 100, 0},   {0, 0, 50, 400, 100, -30},
      {0, 0, 20, 400, 100, -20},   {0, 0, 0, 400, 100, 0},    {3, 0, 0, 400, 100, 100},   {3, 0, 250, 400, 100, 50},
      {2, 0, 250, 400, 100, -100}, {2, 0, 0, 400, 100, 0},    {4, 120, 50, 400, 100, 70}, {5, 10, 50, 400, 100, -40},
      {8, 0, 50, 400, 100, 0},     {1, 0, 0, 109, 100, 0},    {0, 0, 5, 109, 100, 0},     {1, 0, 0, 80, 100, 0},
      {3, 0, 0, 80, 100, 0},
  };
  for (const Case& k : cases)
    EXPECT_EQ(CoachingScrollChange(k.code, k.thumb, k.pos, k.content, k.client), k.d)
        << k.code << " " << k.pos << " " << k.content;
}

TEST(CoachingSideBarLayout, Countdown) {
  const CoachingCountdown zero = CoachingCountdownTick(1050, 1000, 0);
  EXPECT_TRUE(zero.done);  // released at the first tick
  // 50 ms have passed, which is no full second yet, so 10 are left; the full 1000 ms in the next
  // line take off the first.
  EXPECT_EQ(CoachingCountdownTick(1050, 1000, 10).secondsLeft, 10);
  EXPECT_EQ(CoachingCountdownTick(2000, 1000, 10).secondsLeft, 9);
  EXPECT_FALSE(CoachingCountdownTick(10999, 1000, 10).done);
  const CoachingCountdown end = CoachingCountdownTick(11000, 1000, 10);
  EXPECT_TRUE(end.done);
  // At the end secondsLeft is the full 10 again and not 0, so done has to be looked at first.
  EXPECT_EQ(end.secondsLeft, 10);
  // Across the tick count's wrap.
  const CoachingCountdown wrapped = CoachingCountdownTick(500u, 0xFFFFFF00u, 3);
  // Unsigned subtraction carries over the wrap: 256 ms up to it and 500 after it make 756, less
  // than a second, so 3 remain.
  EXPECT_FALSE(wrapped.done);
  EXPECT_EQ(wrapped.secondsLeft, 3);
}

}  // namespace
