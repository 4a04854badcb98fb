// The unit's link and read-back against the emulated trigger unit on its own thread, with the
// clock moved by hand.
#include "trigger_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace trigger::test {
namespace {

using Hooks = CEmulatedTriggerRadio::Hooks;

TEST(TriggerLinkTest, TheConnectionRunsThroughItsStatesAndReadsTheSettingsBack) {
  Rig rig;
  const int unit = rig.Start();
  EXPECT_EQ(rig.driver.StepStates(), (std::vector<int>{kFound, kDeviceOpened, kServiceFound, kCharacteristicsFound,
                                                       kSubscribed, kReady, kReady}));
  // Ready once after the version, again after the last setting.
  ASSERT_EQ(rig.driver.TextsBeforeReady().size(), 2u);
  // The first Ready comes from a marker that the V reply queues. It is raised before the CFG
  // answer arrives, so V is still the last text received.
  EXPECT_EQ(rig.driver.TextsBeforeReady()[0], "V 020104\r\n");
  EXPECT_EQ(rig.driver.TextsBeforeReady()[1], "AW 00,05,0a\r\n");
  EXPECT_EQ(rig.radio.Received(unit),
            (std::vector<std::string>{"~V?\r\n", "~CFG?\r\n", "~N?\r\n", "~AM?\r\n", "~AW?\r\n"}));
  EXPECT_EQ(rig.unit.StatusEvent().Detail(), CVelkoraTriggerUnit::kServiceUuid);
  EXPECT_TRUE(rig.unit.IsConnected());
  EXPECT_TRUE(rig.unit.IsReady());
  // The version is everything after "V ", with its line end kept.
  EXPECT_EQ(rig.unit.Version(), "020104\r\n");
  EXPECT_EQ(rig.unit.Cfg0(), 1);
  // The unit answers "CFG-01,04,1d4c", and the second field is in tens: 04 gives 40.
  EXPECT_EQ(rig.unit.Cfg1(), 40);
  EXPECT_EQ(rig.unit.NReply(), "VKT-0001\r\n");
  // One for each accepted reply: V, CFG, N, AM and AW.
  EXPECT_EQ(rig.unit.ReplyCounter(), 5u);
  EXPECT_EQ(rig.radio.Cccd(unit), ble::CccdValue::kNotify);
  // The unit that first got this far is remembered.
  EXPECT_EQ(rig.driver.RememberedUnitAddress(), Rig::kAddress);
  // Nothing is pending: no resend follows.
  rig.Advance(3000, 1000);
  // Three seconds would be enough for several resends, as an unanswered command is written again
  // after one second.
  EXPECT_EQ(rig.radio.Received(unit).size(), 5u);
}

TEST(TriggerLinkTest, WrittenSettingsGoOutOnePerAcceptedReplyAndAreReadBack) {
  Rig rig;
  const int unit = rig.Start();
  ASSERT_TRUE(rig.unit.IsReady());
  // Drops the commands of the first read-back, so that the list below starts with the first
  // written setting.
  rig.radio.ClearReceived(unit);
  // The number on the wire is one higher than the one set: 2 goes out as 03. The read-back stores
  // the wire number as it is, so Cfg0 gives 3 afterwards.
  ASSERT_TRUE(rig.unit.SetCfg0(2));
  // Sent in whole tens: 45 goes out as 04 and comes back as 40, so the last digit is lost.
  ASSERT_TRUE(rig.unit.SetCfg1(45));
  // 7500 is 1d4c in hex. In the same way 600 below goes out as 0258, and 10 as 0a.
  ASSERT_TRUE(rig.unit.SetCfg2(7500));
  ASSERT_TRUE(rig.unit.SetAm(600));
  ASSERT_TRUE(rig.unit.SetAw(0, 0));
  ASSERT_TRUE(rig.unit.SetAw(1, 5));
  ASSERT_TRUE(rig.unit.SetAw(2, 10));
  EXPECT_TRUE(rig.unit.WriteSettings());
  rig.Settle();
  EXPECT_EQ(rig.radio.Received(unit),
            (std::vector<std::string>{"~CFG=03,04,1d4c\r\n", "~AM=0258\r\n", "~AW=00,05,0a\r\n", "~CFG?\r\n", "~N?\r\n",
                                      "~AM?\r\n", "~AW?\r\n"}));
  EXPECT_EQ(rig.radio.Settings(unit), (std::vector<int>{3, 4, 7500, 600, 0, 5, 10}));
  // The fresh read-back ends in another Ready with the values as the unit keeps them.
  const std::vector<int> states = rig.driver.StepStates();
  // Two were raised while connecting and one after the write. This read-back starts at "~CFG?" and
  // not at "~V?", so no V reply queues the extra Ready marker.
  EXPECT_EQ(std::count(states.begin(), states.end(), kReady), 3);
  EXPECT_EQ(rig.unit.Cfg0(), 3);
  EXPECT_EQ(rig.unit.Cfg1(), 40);
}

TEST(TriggerLinkTest, NamesAreComparedExactlyAndLateNamesAreTaken) {
  {
    Rig rig;
    rig.driver.answerUpTo = 0;  // only listen
    // Differs from the unit's name "VKTrigger" only in the case of its letters, so it must end up
    // among the other devices.
    rig.radio.AddOtherDevice("vktrigger", "aa:00:00:00:00:01");
    rig.radio.AddOtherDevice("Headset", "aa:00:00:00:00:02");
    rig.unit.StartSearch(&rig.driver);
    rig.Settle();
    EXPECT_TRUE(rig.driver.StepStates().empty());
    // The end of the enumeration is timed on the manual clock, so the search completes only once
    // the test has moved the clock this far.
    rig.Advance(CEmulatedTriggerRadio::kEnumerationMs, 1000);
    EXPECT_EQ(rig.driver.StepStates(), std::vector<int>{kSearchCompleted});
    const std::vector<ble::DeviceInfo> others = rig.unit.OtherDevices();
    ASSERT_EQ(others.size(), 2u);
    EXPECT_EQ(others[0].name, "vktrigger");
  }
  {
    Rig rig;
    rig.driver.answerUpTo = 0;
    Hooks late;
    late.lateName = true;
    rig.Start(late);
    EXPECT_EQ(rig.driver.StepStates(), std::vector<int>{kFound});
    // An empty device turns a missing one into a failed comparison below, where reading an empty
    // optional would be undefined.
    const ble::DeviceInfo found = rig.unit.StatusEvent().Device().value_or(ble::DeviceInfo{});
    EXPECT_EQ(found.name, "VKTrigger");
    EXPECT_EQ(found.address, Rig::kAddress);
  }
}

TEST(TriggerLinkTest, OnlyTheFoundUnitsRemovalIsALoss) {
  Rig rig;
  // With no answer from the driver the search keeps running after the first find, so the second
  // unit is reported too and becomes the found one.
  rig.driver.answerUpTo = 0;
  const int first = rig.radio.AddUnit("c0:ff:ee:00:00:0a");
  rig.radio.AddUnit("c0:ff:ee:00:00:0b");
  rig.unit.StartSearch(&rig.driver);
  rig.Settle();
  ASSERT_EQ(rig.unit.StatusEvent().Device().value_or(ble::DeviceInfo{}).address, "c0:ff:ee:00:00:0b");  // the last
  // The first unit has been replaced as the found one, so its removal must leave the list at the
  // two finds.
  rig.radio.PowerOff(first);
  rig.Settle();
  EXPECT_EQ(rig.driver.StepStates(), (std::vector<int>{kFound, kFound}));
  // Units are numbered from 0 in the order they were added, so this is the second one, the unit
  // now held as found.
  rig.radio.PowerOff(1);
  rig.Settle();
  EXPECT_EQ(rig.driver.StepStates().back(), kLost);
}

TEST(TriggerLinkTest, APoweredOffUnitIsLost) {
  Rig rig;
  const int unit = rig.Start();
  ASSERT_TRUE(rig.unit.IsReady());
  rig.radio.PowerOff(unit);
  rig.Settle();
  EXPECT_EQ(rig.driver.StepStates().back(), kLost);
  EXPECT_FALSE(rig.unit.IsConnected());
  EXPECT_FALSE(rig.unit.IsReady());
}

TEST(TriggerLinkTest, TheDescriptorGetsNotifyElseIndicateElseNone) {
  struct Case {
    uint32_t properties;
    ble::CccdValue written;
  };
  const Case cases[] = {
      {ble::kPropertyNotify | ble::kPropertyIndicate, ble::CccdValue::kNotify},
      {ble::kPropertyIndicate, ble::CccdValue::kIndicate},
      {ble::kPropertyRead, ble::CccdValue::kNone},
  };
  for (const Case& c : cases) {
    Rig rig;
    // The driver subscribes but does not ask for the version, so the only text that can arrive is
    // the one from the pull below.
    rig.driver.answerUpTo = kSubscribed;
    Hooks hooks;
    hooks.notifyProperties = c.properties;
    const int unit = rig.Start(hooks);
    rig.radio.PullTrigger(unit);  // the emulated unit sends only once a descriptor asks for it
    rig.Settle();
    // Subscribed is reached in all three cases, even when the characteristic offers neither notify
    // nor indicate. Only the descriptor's value and the arriving text tell them apart.
    EXPECT_EQ(rig.driver.StepStates().back(), kSubscribed);
    EXPECT_EQ(rig.radio.Cccd(unit), c.written);
    EXPECT_EQ(rig.unit.TakeReceivedText().has_value(), c.written != ble::CccdValue::kNone);
  }
}

TEST(TriggerLinkTest, StepsWithoutASoundContinuationFail) {
  struct Case {
    const char* what;
    Hooks hooks;
    std::vector<int> states;
  };
  Hooks open;
  open.unreachableOpen = true;
  Hooks services;
  services.failServices = true;
  Hooks noService;
  noService.noUnitService = true;
  Hooks characteristics;
  characteristics.failCharacteristics = true;
  Hooks cccd;
  cccd.failCccd = true;
  const Case cases[] = {
      {"no device object", open, {kFound, kFailed}},
      {"service query fails", services, {kFound, kDeviceOpened, kFailed}},
      {"no unit service", noService, {kFound, kDeviceOpened, kFailed}},
      {"characteristic query fails", characteristics, {kFound, kDeviceOpened, kServiceFound, kFailed}},
      {"descriptor write fails", cccd, {kFound, kDeviceOpened, kServiceFound, kCharacteristicsFound, kFailed}},
  };
  // The driver would answer every step up to Ready, so each list ends where the hook breaks the
  // chain, and kFailed as its last entry shows that nothing was tried after it.
  for (const Case& c : cases) {
    Rig rig;
    rig.Start(c.hooks);
    EXPECT_EQ(rig.driver.StepStates(), c.states) << c.what;
  }
}

TEST(TriggerLinkTest, NotificationsAreTakenOldestFirst) {
  Rig rig;
  rig.Start();
  // The read-back has already parsed these lines, yet they are still here to take: parsing a reply
  // does not remove its text from this queue.
  EXPECT_EQ(rig.unit.TakeReceivedText(), std::optional<std::string>("V 020104\r\n"));
  EXPECT_EQ(rig.unit.TakeReceivedText(), std::optional<std::string>("CFG-01,04,1d4c\r\n"));
  // The answers to N, AM and AW are left, which makes five texts in all.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(rig.unit.TakeReceivedText());
  EXPECT_FALSE(rig.unit.TakeReceivedText());
}

TEST(TriggerLinkTest, ASecondSearchStartsNoWatcherAndASecondCloseDoesNothing) {
  Rig rig;
  rig.driver.answerUpTo = 0;
  rig.radio.AddUnit(Rig::kAddress);
  rig.unit.StartSearch(&rig.driver);
  rig.unit.StartSearch(&rig.driver);
  rig.Settle();
  rig.Advance(CEmulatedTriggerRadio::kEnumerationMs, 1000);
  EXPECT_EQ(rig.radio.ActiveScanners(), 1);
  // A single kFound for two StartSearch calls: a second watcher would have reported the unit
  // again.
  EXPECT_EQ(rig.driver.StepStates(), (std::vector<int>{kFound, kSearchCompleted}));
  // A stopped search can start again.
  rig.unit.StopSearch();
  EXPECT_EQ(rig.radio.ActiveScanners(), 0);
  rig.unit.StartSearch(&rig.driver);
  rig.Settle();
  EXPECT_EQ(rig.radio.ActiveScanners(), 1);

  rig.unit.Close();
  EXPECT_EQ(rig.radio.ActiveScanners(), 0);
  EXPECT_EQ(rig.radio.OpenHandlers(), 0);
  // Counted after the first Close, so that anything the second Close or the refused search raised
  // would show as a longer list.
  const size_t before = rig.driver.States().size();
  rig.unit.Close();
  rig.unit.StartSearch(&rig.driver);  // a closed unit searches no more
  rig.Settle();
  EXPECT_EQ(rig.radio.ActiveScanners(), 0);
  EXPECT_EQ(rig.driver.States().size(), before);
}

TEST(TriggerLinkTest, AClosedDeviceLeavesNoHandlersAndReportsNothing) {
  Rig rig;
  const int unit = rig.Start();
  ASSERT_GT(rig.radio.OpenHandlers(), 0);
  rig.unit.CloseDevice();
  EXPECT_EQ(rig.unit.StatusEvent().State(), kClosed);
  EXPECT_FALSE(rig.unit.StatusEvent().Device());
  EXPECT_EQ(rig.radio.OpenHandlers(), 0);
  // Taken after the close. The pull and the power-off below would otherwise add a text and a loss
  // to the list.
  const size_t before = rig.driver.States().size();
  rig.radio.PullTrigger(unit);
  rig.radio.PowerOff(unit);
  rig.Settle();
  EXPECT_EQ(rig.driver.States().size(), before);
}

TEST(TriggerLinkTest, MotionLinesBecomeSamplesTimedFromTheStreamsStart) {
  Rig rig;
  const int unit = rig.Start();
  ASSERT_TRUE(rig.unit.IsReady());
  const int acc[3] = {8192, 0, -8192};
  const int gyro[3] = {100, -200, 300};
  rig.radio.SetMotion(unit, acc, gyro);
  // Moves the clock well away from zero before the stream starts, so that the sample times below
  // can only fit if they count from the start of the stream.
  rig.Advance(250, 50);  // nothing streams yet
  EXPECT_TRUE(rig.driver.Samples().empty());
  rig.unit.StartRovAzovez();
  rig.Settle();
  EXPECT_EQ(rig.radio.Received(unit).back(), "~GM=1\r\n");
  // Three steps of 10 ms give one sample each, at 0.010, 0.020 and 0.030 s after the start.
  rig.Advance(30, 10);
  const std::vector<Sample> samples = rig.driver.Samples();
  ASSERT_EQ(samples.size(), 3u);
  EXPECT_DOUBLE_EQ(samples[0].time, 0.010);
  EXPECT_DOUBLE_EQ(samples[2].time, 0.030);
  EXPECT_EQ(samples[2].acc[0], 8192);
  EXPECT_EQ(samples[2].acc[2], -8192);
  EXPECT_EQ(samples[2].gyro[1], -200);
  rig.unit.StopRovAzovez();
  rig.Settle();
  EXPECT_EQ(rig.radio.Received(unit).back(), "~GM=0\r\n");
  EXPECT_FALSE(rig.radio.IsStreaming(unit));
  // Five more steps that would each have brought a sample if the stream were still running.
  rig.Advance(50, 10);
  EXPECT_EQ(rig.driver.Samples().size(), 3u);
}

TEST(TriggerLinkTest, AGyroLineIsPairedWithTheMotionLineBeforeIt) {
  Rig rig;
  rig.Start();
  rig.clock.Advance(7);
  // The acceleration line alone hands on no sample. Its values are kept until the gyro line
  // completes them, so the two lines make one sample.
  ASSERT_TRUE(rig.unit.ParseReply("GM 000100020003\r\n"));
  ASSERT_TRUE(rig.unit.ParseReply("GY fffe00007fff\r\n"));
  const std::vector<Sample> samples = rig.driver.Samples();
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].acc[0], 1);
  EXPECT_EQ(samples[0].acc[2], 3);
  // Fields are signed 16-bit hex: fffe is 65534 - 65536 = -2, while 7fff stays 32767.
  EXPECT_EQ(samples[0].gyro[0], -2);
  EXPECT_EQ(samples[0].gyro[2], 32767);
}

TEST(TriggerLinkTest, AUnitAtAnotherAddressIsFlaggedAndNotOpenedUntilAccepted) {
  Rig rig;
  rig.driver.remembered = Rig::kAddress;
  rig.Start({}, Rig::kOtherAddress);
  // The driver returns at kFound when the event is flagged as another unit, so it neither stops
  // the search nor connects. The test makes those calls itself below.
  EXPECT_EQ(rig.driver.StepStates(), std::vector<int>{kFound});
  EXPECT_TRUE(rig.unit.StatusEvent().IsOtherUnit());
  rig.unit.StopSearch();
  rig.unit.Connect();  // refused
  rig.Settle();
  EXPECT_EQ(rig.driver.StepStates(), std::vector<int>{kFound});
  EXPECT_FALSE(rig.unit.IsConnected());

  // Accepting stores the new address through the owner and clears the flag, and only then does
  // Connect go through.
  rig.unit.AcceptFoundUnit();
  EXPECT_EQ(rig.driver.RememberedUnitAddress(), Rig::kOtherAddress);
  EXPECT_FALSE(rig.unit.StatusEvent().IsOtherUnit());
  // From here the driver answers again by itself, from the opened device through to the version
  // request.
  rig.unit.Connect();
  rig.Settle();
  EXPECT_TRUE(rig.unit.IsReady());
}

TEST(TriggerLinkTest, TheRememberedUnitIsTakenAmongOthers) {
  Rig rig;
  rig.driver.remembered = Rig::kAddress;
  // Added first, so it has index 0. The last check reads that index to show that no command ever
  // reached the wrong unit.
  rig.radio.AddUnit(Rig::kOtherAddress);
  rig.radio.AddUnit(Rig::kAddress);
  rig.unit.StartSearch(&rig.driver);
  rig.Settle();
  EXPECT_TRUE(rig.unit.IsReady());
  EXPECT_EQ(rig.unit.StatusEvent().Device().value_or(ble::DeviceInfo{}).address, Rig::kAddress);
  EXPECT_EQ(rig.radio.Received(0).size(), 0u);
}

TEST(TriggerLinkTest, ATriggerPullOnARealClockArrivesOnTheRadiosThread) {
  // The emulated unit's own timing, as the program runs it: periodic pulls on the steady clock.
  SteadyClock clock;
  CEmulatedTriggerRadio radio(clock);
  CVelkoraTriggerUnit unit(radio, clock);
  Driver driver;
  // The unit's handler points at the driver, which is declared last and so destroyed first. There
  // is no Rig here to close the unit, so the test must do it before returning.
  driver.Attach(unit);
  const int index = radio.AddUnit(Rig::kAddress);
  unit.StartSearch(&driver);
  radio.WaitIdle();
  ASSERT_TRUE(unit.IsReady());
  // Empties the queue of the read-back's texts, so that the next text taken is the one from a
  // pull.
  while (unit.TakeReceivedText()) {
  }
  radio.SetPeriodicPulls(index, 1);
  std::optional<std::string> text;
  // Bounded only so a broken stream cannot hang the run; a pull is due every millisecond.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!text && std::chrono::steady_clock::now() < deadline) {
    radio.WaitIdle();
    text = unit.TakeReceivedText();
    if (!text) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Zero turns the periodic pulls off again before the unit is closed.
  radio.SetPeriodicPulls(index, 0);
  // The reply parser does not accept this line, but it is still delivered as a received text.
  EXPECT_EQ(text, std::optional<std::string>("~F\r\n"));
  unit.Close();
}

}  // namespace
}  // namespace trigger::test
