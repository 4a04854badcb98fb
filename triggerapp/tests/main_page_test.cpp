// The page's presenter with the emulated unit, its work run by hand on the test's clock.
#include "page_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>

namespace trigger::test {
namespace {

using Hooks = CEmulatedTriggerRadio::Hooks;

// The page keeps references to the members above it, so it has to be declared last: members are
// built in order and destroyed in reverse, and the page must go before what it refers to.
struct PageRig {
  ManualClock clock;
  CEmulatedTriggerRadio radio{clock};
  CVelkoraTriggerUnit unit{radio, clock};
  RecordingView view;
  ManualDispatcher dispatcher{clock};
  RecordingHub hub;
  MemoryUnitMemory memory;
  std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "trigger_page_test";
  CMainPage page{unit, hub, view, dispatcher, memory, folder.u8string()};

  // Runs while all members, the page included, still exist, so the unit is closed before the page
  // it reports to is destroyed.
  ~PageRig() { unit.Close(); }
  // Runs the page's queued work and the radio's answers until both are quiet (bounded: a unit
  // that fails at once makes the page retry without end).
  void Pump(int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      // Waiting for the radio first lets its answers reach the queue; an empty queue after that
      // means both are quiet. One piece of work runs per turn, so the limit counts pieces of work.
      radio.WaitIdle();
      if (!dispatcher.RunOne()) return;
    }
  }
  // Moves the clock in steps and pumps after each, so timed work runs close to its due time and
  // whatever it posts is timed from there. The last step is cut to fit: Advance(1999, 1000) moves
  // 1000 and then 999. A step of 0 would never end.
  void Advance(uint32_t ms, uint32_t step = 1) {
    for (uint32_t done = 0; done < ms; done += step) {
      clock.Advance(std::min(step, ms - done));
      Pump();
    }
  }
  void Start() {
    page.StartTriggerUnit();
    Pump();
  }
  int Writes(int index, const std::string& prefix) {
    const std::vector<std::string> received = radio.Received(index);
    return static_cast<int>(std::count_if(received.begin(), received.end(), [&](const std::string& s) {
      // A received line shorter than the prefix compares unequal, so it is simply not counted.
      return s.compare(0, prefix.size(), prefix) == 0;
    }));
  }
};

TEST(MainPageTest, EachStateShowsItsTextsOnTheWayToConnectedOk) {
  PageRig rig;
  rig.radio.AddUnit(Rig::kAddress);
  rig.Start();
  EXPECT_TRUE(rig.hub.started);
  // The whole history is compared, so an extra, missing or reordered text fails. The two
  // "Connected OK" at the end come from the two Ready raises.
  EXPECT_EQ(rig.view.history[kStatusText],
            (std::vector<std::string>{"Connecting to VKTrigger...", "Finding services on VKTrigger...",
                                      "Found services: 00002b00-0000-1000-8000-00805f9b34fb", "Subscribing...",
                                      "Reading settings.", "Reading settings..", "Connected OK", "Connected OK"}));
  EXPECT_EQ(rig.view.texts[kHintText], "Fire at any time to check settings.  Registered with Velkora for gun motion");
  EXPECT_TRUE(rig.page.IsConnectedFlag());
  EXPECT_TRUE(rig.page.AreSettingsShown());
  EXPECT_TRUE(rig.view.shown[kCfg1Box]);
  EXPECT_TRUE(rig.view.shown[kMode0Radio]);
  EXPECT_FALSE(rig.view.shown[kAmBox]);
  EXPECT_TRUE(rig.view.shown[kAdvancedButton]);
  // The box counts in tens of the unit's field: a typed 24 goes out as 02 in the settings test
  // below, and on that scale 40 is a field of 4.
  EXPECT_EQ(rig.view.texts[kCfg1Box], "40");
  EXPECT_EQ(rig.view.texts[kCfg2Box], "7500");
  // The advanced boxes are filled even while their group is hidden, so showing the group later
  // needs no new read from the unit.
  EXPECT_EQ(rig.view.texts[kAmBox], "600");
  EXPECT_EQ(rig.view.texts[kAw2Box], "10");
  EXPECT_EQ(rig.view.texts[kVersionText], "Trigger Unit Version 02.01.04");
  // Filling the boxes wrote nothing back.
  EXPECT_EQ(rig.Writes(0, "~CFG="), 0);
  // The unit used is remembered.
  EXPECT_EQ(rig.memory.Load(), Rig::kAddress);
}

TEST(MainPageTest, EachTextBeforeConnectedAddsADot) {
  PageRig rig;
  Hooks noCr;
  noCr.carriageReturn = false;  // replies are logged but never accepted: "~V?" is asked each second
  rig.radio.AddUnit(Rig::kAddress);
  rig.radio.SetHooks(0, noCr);
  rig.Start();
  EXPECT_EQ(rig.view.texts[kStatusText], "Reading settings..");
  // One second of the clock brings one more question to the unit, and with it one more dot.
  rig.Advance(1000, 500);
  EXPECT_EQ(rig.view.texts[kStatusText], "Reading settings...");
  rig.Advance(1000, 500);
  EXPECT_EQ(rig.view.texts[kStatusText], "Reading settings....");
  EXPECT_FALSE(rig.page.IsConnectedFlag());
}

TEST(MainPageTest, AShotShowsForHundredFiftyMillisecondsAndChangesNothingElse) {
  PageRig rig;
  rig.radio.AddUnit(Rig::kAddress);
  rig.Start();
  const std::map<int, std::string> before = rig.view.texts;
  rig.radio.PullTrigger(0);
  rig.Pump();
  EXPECT_EQ(rig.view.texts[kShotText], "SHOT!");
  EXPECT_TRUE(rig.view.shown[kShotText]);
  EXPECT_FALSE(rig.view.shown[kStatusText]);
  // One millisecond short of kShotMs: the shot must still show here and be gone after the next
  // single step.
  rig.Advance(149);
  EXPECT_TRUE(rig.view.shown[kShotText]);
  rig.Advance(1);
  EXPECT_FALSE(rig.view.shown[kShotText]);
  EXPECT_TRUE(rig.view.shown[kStatusText]);
  std::map<int, std::string> after = rig.view.texts;
  // The shot's own text is taken out of both maps, since it was set during the flash. What remains
  // must match, so a shot that rewrote the status or hint text would fail here.
  after.erase(kShotText);
  std::map<int, std::string> expected = before;
  expected.erase(kShotText);
  EXPECT_EQ(after, expected);
}

TEST(MainPageTest, EveryInRangeChangeWritesTheSettings) {
  PageRig rig;
  rig.radio.AddUnit(Rig::kAddress);
  rig.Start();
  // Typing 240: "2" and "24" are in range, "240" is not.
  for (const char* text : {"2", "24", "240"}) {
    rig.page.OnBoxChanged(kCfg1Box, text);
    rig.Pump();
  }
  // Five lines arrive while connecting, then seven commands for each accepted change: 5 + 2 * 7 =
  // 19. The refused 240 adds none.
  EXPECT_EQ(rig.radio.Received(0).size(), 5u + 2u * 7u);
  EXPECT_EQ(rig.Writes(0, "~CFG=01,00,"), 1);  // 2 / 10
  EXPECT_EQ(rig.Writes(0, "~CFG=01,02,"), 1);  // 24 / 10
  EXPECT_EQ(rig.Writes(0, "~CFG="), 2);

  struct Case {
    PageControl box;
    const char* text;
    const char* written;  // the first queued command, or null for nothing
  };
  // The rows run in order on one unit and build on each other: 02 is left from the typed 24, and
  // 09c4 (2500) stays in force after the first row. A change in any of the accepted boxes sends
  // the settings again from "~CFG=" on, which is why the "abc" and "99" rows expect the same first
  // line.
  const Case cases[] = {
      {kCfg2Box, " +2500x", "~CFG=01,02,09c4\r\n"},
      {kCfg2Box, "2499", nullptr},
      {kAmBox, "-1", nullptr},
      {kAmBox, "abc", "~CFG=01,02,09c4\r\n"},  // no digit reads 0, in range
      {kAw0Box, "100", nullptr},
      {kAw1Box, "99", "~CFG=01,02,09c4\r\n"},
      {kAw2Box, "99999999999999", nullptr},
  };
  for (const Case& c : cases) {
    // Forgets the lines of the row before, so received[0] is the first command this change caused.
    rig.radio.ClearReceived(0);
    rig.page.OnBoxChanged(c.box, c.text);
    rig.Pump();
    const std::vector<std::string> received = rig.radio.Received(0);
    if (c.written) {
      ASSERT_FALSE(received.empty()) << c.text;
      EXPECT_EQ(received[0], c.written) << c.text;
    } else {
      EXPECT_TRUE(received.empty()) << c.text;
    }
  }
  // Refused rows leave no trace: 2500 survived 2499, the fifth value is still 0 after 100, and the
  // last is still 10 because the overlong number saturates and is refused instead of wrapping into
  // range.
  EXPECT_EQ(rig.radio.Settings(0), (std::vector<int>{1, 2, 2500, 0, 0, 99, 10}));

  rig.radio.ClearReceived(0);
  rig.page.OnModeChecked(4);
  rig.Pump();
  ASSERT_FALSE(rig.radio.Received(0).empty());
  // Choosing mode 4 changes the mode bits alone: the first field goes from 1 to 1 + 4 = 5, and its
  // low bit and the other two fields stay.
  EXPECT_EQ(rig.radio.Received(0)[0], "~CFG=05,02,09c4\r\n");
  EXPECT_TRUE(rig.view.Checked(kMode4Radio));
}

TEST(MainPageTest, TheModeRadioFollowsTheModeBitsOfTheFirstField) {
  struct Case {
    int cfg0;
    PageControl selected;
  };
  // The bits worth 2 and 4 decide: 3 is 2 + 1 and selects mode 2, 5 is 4 + 1 and selects mode 4,
  // while 8 and 1 have neither and fall to mode 0.
  const Case cases[] = {{3, kMode2Radio}, {8, kMode0Radio}, {5, kMode4Radio}, {1, kMode0Radio}};
  for (const Case& c : cases) {
    PageRig rig;
    rig.radio.AddUnit(Rig::kAddress);
    // Has to be set before Start, because the page fills its controls from the settings read while
    // connecting.
    rig.radio.SetCfg(0, c.cfg0, 4, 7500);
    rig.Start();
    for (PageControl radio : {kMode0Radio, kMode2Radio, kMode4Radio}) {
      // Compares all three radios, so a second one left checked fails as well.
      EXPECT_EQ(rig.view.Checked(radio), radio == c.selected) << c.cfg0 << " " << radio;
    }
  }
}

TEST(MainPageTest, TheVersionLineShowsThreePairs) {
  struct Case {
    const char* version;
    const char* line;
  };
  // Leading blanks are skipped and the text ends at the next white space. From four characters on
  // it is split into pairs, so "1234" keeps a trailing dot and a seventh digit is dropped; three
  // characters stay unsplit, and an empty version shows "?".
  const Case cases[] = {
      {"123456\r\n", "Trigger Unit Version 12.34.56"},
      {"12345\r\n", "Trigger Unit Version 12.34.5"},
      {"  1234567 beta\r\n", "Trigger Unit Version 12.34.56"},
      {"1234", "Trigger Unit Version 12.34."},
      {"123", "Trigger Unit Version 123"},
      {"\r\n", "Trigger Unit Version ?"},
  };
  for (const Case& c : cases) EXPECT_EQ(CMainPage::VersionLine(c.version), c.line) << c.version;

  PageRig rig;
  rig.radio.AddUnit(Rig::kAddress, "123456");
  rig.Start();
  EXPECT_EQ(rig.view.texts[kVersionText], "Trigger Unit Version 12.34.56");
}

TEST(MainPageTest, DecimalReadingTakesBlanksAndASign) {
  struct Case {
    const char* text;
    int value;
  };
  // The last row is beyond the int range and must stop at INT_MAX, not wrap around.
  const Case cases[] = {{"42", 42}, {"  -7x", -7}, {"+3", 3}, {"", 0}, {"x1", 0}, {"99999999999", INT_MAX}};
  for (const Case& c : cases) EXPECT_EQ(CMainPage::ReadDecimal(c.text), c.value) << c.text;
}

TEST(MainPageTest, RegistrationIsSentOnceAndAgainAfterASearchAgain) {
  PageRig rig;
  rig.radio.AddUnit(Rig::kAddress);
  rig.Start();
  EXPECT_EQ(rig.hub.Count("addsensor"), 1);  // two Ready raises, one registration
  // A direct second call sends nothing, because the page already counts as registered.
  rig.page.RegisterRovAzovez();
  EXPECT_EQ(rig.hub.Count("addsensor"), 1);
  EXPECT_TRUE(rig.page.IsRegistered());

  rig.radio.PowerOff(0);
  rig.Pump();
  EXPECT_EQ(rig.view.texts[kStatusText], "Searching for trigger unit...");
  EXPECT_EQ(rig.view.texts[kHintText], "Power off the trigger unit, wait 10 seconds and then power it on.");
  EXPECT_FALSE(rig.view.shown[kCfg1Box]);
  EXPECT_FALSE(rig.view.shown[kVersionText]);
  // Losing the unit takes its sensor off the hub and clears the registration, which is what allows
  // the second "addsensor" below.
  EXPECT_EQ(rig.hub.sent, (std::vector<std::string>{"addsensor", "rmsensor"}));
  EXPECT_FALSE(rig.page.IsRegistered());

  rig.radio.PowerOn(0);
  // One millisecond short of kSearchAgainMs: the unit is back on, but the page must not search
  // before the wait is over.
  rig.Advance(1999, 1000);
  EXPECT_EQ(rig.view.texts[kStatusText], "Searching for trigger unit...");
  rig.Advance(1);
  EXPECT_EQ(rig.view.texts[kStatusText], "Connected OK");
  EXPECT_EQ(rig.hub.sent, (std::vector<std::string>{"addsensor", "rmsensor", "addsensor"}));
}

TEST(MainPageTest, ASearchWithoutAUnitSearchesAgainAndRemovesNoSensor) {
  PageRig rig;
  rig.Start();
  rig.Advance(CEmulatedTriggerRadio::kEnumerationMs, 1000);
  EXPECT_EQ(rig.view.texts[kStatusText], "Searching for trigger unit (again)...");
  EXPECT_EQ(rig.radio.ActiveScanners(), 0);
  // Covers the wait and a complete second search. The step of 1000 divides the wait of 2000, so
  // the new search starts on time and gets its full length.
  rig.Advance(CMainPage::kSearchAgainMs + CEmulatedTriggerRadio::kEnumerationMs, 1000);
  EXPECT_EQ(rig.view.history[kStatusText].size(), 4u);  // searched again, and ended again
  // With no sensor registered, ending a search must not send "rmsensor" either.
  EXPECT_TRUE(rig.hub.sent.empty());
}

TEST(MainPageTest, AFailedStepRetriesAtOnce) {
  PageRig rig;
  Hooks failing;
  failing.failServices = true;
  rig.radio.AddUnit(Rig::kAddress);
  rig.radio.SetHooks(0, failing);
  rig.page.StartTriggerUnit();
  // The services fail on every attempt and the page retries without a wait, so the queue never
  // becomes quiet; the small limit ends the run after enough texts.
  rig.Pump(40);
  const std::vector<std::string>& history = rig.view.history[kStatusText];
  // Must stop the test when texts are missing, since the next lines index up to history[3].
  ASSERT_GE(history.size(), 4u);
  EXPECT_EQ(history[2], "Retrying...");
  EXPECT_EQ(history[3], "Connecting to VKTrigger...");
}

TEST(MainPageTest, AnotherUnitWaitsForTheUsersChoice) {
  PageRig rig;
  // The remembered address belongs to a unit that is not in reach, so the one found counts as a
  // different unit.
  rig.memory.Save(Rig::kAddress);
  rig.radio.AddUnit(Rig::kOtherAddress);
  rig.page.StartTriggerUnit();
  rig.Pump();
  EXPECT_EQ(rig.view.texts[kStatusText], "Found VKTrigger (not the unit used before)");
  EXPECT_TRUE(rig.view.shown[kUseUnitButton]);
  EXPECT_FALSE(rig.unit.IsConnected());
  rig.page.OnUseUnitClicked();
  rig.Pump();
  EXPECT_EQ(rig.view.texts[kStatusText], "Connected OK");
  EXPECT_FALSE(rig.view.shown[kUseUnitButton]);
  // The chosen unit replaces the remembered one, so it will be the known unit at the next start.
  EXPECT_EQ(rig.memory.Load(), Rig::kOtherAddress);
}

TEST(MainPageTest, TheAdvancedButtonShowsTheGroupAndSavesOnlyAReceivedLog) {
  // Declared outside both blocks because the path is needed after the first rig is gone; both rigs
  // use the same folder.
  std::filesystem::path file;
  {
    PageRig rig;
    // The folder lies in the temporary directory and can survive an earlier run; an old file there
    // would break the check that none was written.
    std::filesystem::remove_all(rig.folder);
    file = rig.folder / "rovazovez.txt";
    rig.page.OnAdvancedClicked();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(rig.view.shown[kAmBox]);
    EXPECT_FALSE(rig.view.shown[kAdvancedButton]);
  }
  {
    PageRig rig;
    rig.radio.AddUnit(Rig::kAddress);
    rig.Start();
    rig.page.OnAdvancedClicked();
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(rig.view.shown[kAw2Box]);
  }
  std::filesystem::remove_all(file.parent_path());
}

TEST(MainPageTest, HubConnectionsAreShownAndEachNewOneRegistersAtOnce) {
  PageRig rig;
  // Set before Start, so the unit becomes ready while there is no hub to register with.
  rig.hub.connected = false;
  rig.radio.AddUnit(Rig::kAddress);
  rig.Start();
  EXPECT_TRUE(rig.hub.sent.empty());
  EXPECT_EQ(rig.view.texts[kHintText], "Fire at any time to check settings.");
  rig.hub.connected = true;
  rig.page.OnHubConnected();
  rig.Pump();
  EXPECT_EQ(rig.hub.Count("addsensor"), 1);
  EXPECT_EQ(rig.view.texts[kHintText], "Fire at any time to check settings.  Registered with Velkora for gun motion");
  // A new connection registers again at once.
  rig.page.OnHubConnected();
  rig.Pump();
  // The page was still registered from before, so the new connection has to clear that first;
  // otherwise the repeated registration would be skipped, as in the test of a direct second call.
  EXPECT_EQ(rig.hub.Count("addsensor"), 2);
  rig.hub.connected = false;
  rig.page.OnHubDisconnected();
  rig.Pump();
  EXPECT_EQ(rig.view.texts[kHintText], "Fire at any time to check settings.");
  rig.page.ShowHubText("Unknown command");
  rig.Pump();
  EXPECT_EQ(rig.view.texts[kHintText], "Unknown command");
  rig.page.OnConnectHubClicked();
  // Checked without a Pump: the click reaches the hub link directly and not through the
  // dispatcher's queue.
  EXPECT_EQ(rig.hub.wakes, 1);
}

}  // namespace
}  // namespace trigger::test
