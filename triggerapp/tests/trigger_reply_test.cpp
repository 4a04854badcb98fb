// The unit's reply parser, field readers and settings, against a unit that takes commands and
// answers nothing, so that each reply's own effect and the text written next are seen alone.
#include "trigger_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace trigger::test {
namespace {

// Reading starts at the position and ends at the width, at the first character that is not a hex
// digit or at the end of the text. "12" from position 1 gives 2, although four digits were
// allowed.
TEST(TriggerFieldsTest, HexFieldsReadUpToTheirWidthAndStopAtOtherCharacters) {
  struct Case {
    const char* text;
    size_t position;
    int width;
    int field;
    int signed16;
  };
  const Case cases[] = {
      {"ffff", 0, 4, 0xffff, -1},
      {"8000", 0, 4, 0x8000, -32768},
      {"7fff", 0, 4, 0x7fff, 32767},
      {"12,4", 0, 4, 0x12, 0x12},                // a short group: the digits read
      {"A2Fb", 0, 4, 0xa2fb, 0xa2fb - 0x10000},  // either case
      {"x123", 0, 4, 0, 0},                      // no digit
      {"1d4c9", 0, 4, 0x1d4c, 0x1d4c},           // width 4: the fifth digit is not read
      {"04", 0, 2, 4, 4},
      {"12", 1, 4, 2, 2},
      {"12", 2, 4, 0, 0},  // at the end
      {"12", 9, 4, 0, 0},  // beyond the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CVelkoraTriggerUnit::ParseHexField(c.text, c.position, c.width), c.field) << c.text;
    // The signed reader takes no width and works on four digits, so the signed16 column is
    // compared only in rows of width 4. There a2fb is 41723 - 65536 = -23813.
    if (c.width == 4) {
      EXPECT_EQ(CVelkoraTriggerUnit::ParseSignedHex16(c.text, c.position), c.signed16) << c.text;
    }
  }
}

TEST(TriggerFieldsTest, SettersTakeTheirRangesOnly) {
  ManualClock clock;
  CEmulatedTriggerRadio radio(clock);
  CVelkoraTriggerUnit unit(radio, clock);
  // The values a unit holds before any setter or reply. The refused rows below expect to find them
  // unchanged.
  EXPECT_EQ(unit.Cfg0(), 0);
  EXPECT_EQ(unit.Cfg1(), 40);
  EXPECT_EQ(unit.Cfg2(), 7500);
  EXPECT_EQ(unit.Am(), 600);
  EXPECT_EQ(unit.Aw0(), 0);
  EXPECT_EQ(unit.Aw1(), 5);
  EXPECT_EQ(unit.Aw2(), 10);

  // Each row calls a setter, then reads the value back. A refused value must leave the old one in
  // place.
  struct Case {
    std::function<bool()> set;
    bool taken;
    std::function<int()> read;
    int after;
  };
  // The rows share one unit, so their order matters: a row that is refused has to come before the
  // row that changes the same setting, or its expected value would no longer be the default.
  const Case cases[] = {
      {[&] { return unit.SetCfg0(1); }, false, [&] { return unit.Cfg0(); }, 0},
      {[&] { return unit.SetCfg0(3); }, false, [&] { return unit.Cfg0(); }, 0},
      {[&] { return unit.SetCfg0(6); }, false, [&] { return unit.Cfg0(); }, 0},
      {[&] { return unit.SetCfg0(4); }, true, [&] { return unit.Cfg0(); }, 4},
      {[&] { return unit.SetCfg1(0); }, false, [&] { return unit.Cfg1(); }, 40},
      {[&] { return unit.SetCfg1(240); }, false, [&] { return unit.Cfg1(); }, 40},
      {[&] { return unit.SetCfg1(239); }, true, [&] { return unit.Cfg1(); }, 239},
      {[&] { return unit.SetCfg2(2499); }, false, [&] { return unit.Cfg2(); }, 7500},
      {[&] { return unit.SetCfg2(30000); }, true, [&] { return unit.Cfg2(); }, 30000},
      {[&] { return unit.SetAm(-1); }, false, [&] { return unit.Am(); }, 600},
      {[&] { return unit.SetAm(20001); }, false, [&] { return unit.Am(); }, 600},
      {[&] { return unit.SetAm(0); }, true, [&] { return unit.Am(); }, 0},
      {[&] { return unit.SetAw(3, 1); }, false, [&] { return unit.Aw2(); }, 10},
      {[&] { return unit.SetAw(-1, 1); }, false, [&] { return unit.Aw0(); }, 0},
      {[&] { return unit.SetAw(1, 100); }, false, [&] { return unit.Aw1(); }, 5},
      {[&] { return unit.SetAw(2, 99); }, true, [&] { return unit.Aw2(); }, 99},
  };
  int row = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(c.set(), c.taken) << "row " << row;
    EXPECT_EQ(c.read(), c.after) << "row " << row;
    ++row;
  }
}

TEST(TriggerReplyTest, EachReplyHasItsEffectAndWritesItsNextCommand) {
  // One reply and all its effects: whether it is accepted, the read-back flags afterwards, the
  // command it writes, and in check the values it stores. A null check means there is nothing more
  // to look at.
  struct Case {
    const char* text;
    bool accepted;
    uint32_t flags;
    const char* written;  // the command the reply writes at once, or ""
    std::function<void(CVelkoraTriggerUnit&)> check;
  };
  const Case cases[] = {
      {"CFG-03,04,1d4c\r\n", true, CVelkoraTriggerUnit::kFlagCfg, "~N?\r\n",
       [](CVelkoraTriggerUnit& u) {
         // The parser stores 3 although SetCfg0 refuses it: the setter's range does not apply to
         // what the unit reports.
         EXPECT_EQ(u.Cfg0(), 3);
         EXPECT_EQ(u.Cfg1(), 40);  // the field times 10
         EXPECT_EQ(u.Cfg2(), 7500);
       }},
      {"GM ffff80000012\r\n", true, 0, "",
       [](CVelkoraTriggerUnit& u) {
         // The line has no separators, so it is cut every four digits into ffff, 8000 and 0012,
         // which gives -1, -32768 and 18.
         EXPECT_EQ(u.AccX(), -1);
         EXPECT_EQ(u.AccY(), -32768);
         EXPECT_EQ(u.AccZ(), 18);
       }},
      {"GM 12,,7fff1;\r\n", true, 0, "",  // groups at the fixed positions 3, 7, 11, short ones too
       [](CVelkoraTriggerUnit& u) {
         // Position 3 holds "12,,", which stops at the comma and gives 0x12. Position 7 holds
         // "7fff", and position 11 holds "1;", which gives 1.
         EXPECT_EQ(u.AccX(), 0x12);
         EXPECT_EQ(u.AccY(), 0x7fff);
         EXPECT_EQ(u.AccZ(), 1);
       }},
      {"GY 000100020003\r\n", true, 0, "", nullptr},
      {"AM 0A2F\r\n", true, CVelkoraTriggerUnit::kFlagAm, "~AW?\r\n",
       [](CVelkoraTriggerUnit& u) { EXPECT_EQ(u.Am(), 0xa2f); }},
      {"AW 01,02,63\r\n", true, CVelkoraTriggerUnit::kFlagAw, "",
       [](CVelkoraTriggerUnit& u) {
         EXPECT_EQ(u.Aw0(), 1);
         EXPECT_EQ(u.Aw1(), 2);
         // The fields are hex, so 63 is 6 * 16 + 3 = 99.
         EXPECT_EQ(u.Aw2(), 99);
       }},
      {"A-\r\n", true, 0, "", nullptr},
      {"V 123456\r\n", true, CVelkoraTriggerUnit::kFlagV, "~CFG?\r\n",
       [](CVelkoraTriggerUnit& u) {
         EXPECT_EQ(u.Version(), "123456\r\n");
         // "~CFG?" has gone out but stays unanswered here, so the marker behind it is still
         // waiting in the queue.
         EXPECT_EQ(u.QueuedCount(), 1u);  // "*ready"
       }},
      {"N VKT-7\r\n", true, CVelkoraTriggerUnit::kFlagN, "~AM?\r\n",
       [](CVelkoraTriggerUnit& u) { EXPECT_EQ(u.NReply(), "VKT-7\r\n"); }},
      {"E\r\n", true, 0, "", [](CVelkoraTriggerUnit& u) { EXPECT_EQ(u.ErrorCount(), 1); }},
      {"C\r\n", false, 0, "", nullptr},
      {"CFX-01,02,0003\r\n", false, 0, "", [](CVelkoraTriggerUnit& u) { EXPECT_EQ(u.Cfg0(), 0); }},
      {"GX 0001\r\n", false, 0, "", nullptr},
      {"Ax\r\n", false, 0, "", nullptr},
      {"~F\r\n", false, 0, "", nullptr},
      {"AM 0258\n", false, 0, "", [](CVelkoraTriggerUnit& u) { EXPECT_EQ(u.Am(), 600); }},  // no CR
      {"", false, 0, "", nullptr},
      {"x\r", false, 0, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new rig for each row, so that flags, counters, log and settings start from their first
    // values.
    Rig rig;
    // Stopping at Subscribed keeps the driver from sending "~V?", so that any command found below
    // was written by the reply under test.
    rig.driver.answerUpTo = kSubscribed;  // subscribed, nothing asked yet
    CEmulatedTriggerRadio::Hooks silent;
    // The unit takes commands without answering, so a command written by the reply cannot set off
    // a further one.
    silent.silent = true;
    const int unit = rig.Start(silent);
    ASSERT_EQ(rig.driver.StepStates().back(), kSubscribed);

    EXPECT_EQ(rig.unit.ParseReply(c.text), c.accepted);
    rig.Settle();
    // A refused text does not count as a reply.
    EXPECT_EQ(rig.unit.ReplyCounter(), c.accepted ? 1u : 0u);
    EXPECT_EQ(rig.unit.ReadBackFlags(), c.flags);
    // The log adds its own line end after every text, so even the empty text leaves "\r\n" behind.
    EXPECT_EQ(rig.unit.ReceivedTextLog(), std::string(c.text) + "\r\n");  // logged either way
    const std::vector<std::string> written = rig.radio.Received(unit);
    if (*c.written) {
      EXPECT_EQ(written, std::vector<std::string>{c.written});
    } else {
      EXPECT_TRUE(written.empty());
    }
    if (c.check) c.check(rig.unit);
  }
}

TEST(TriggerReplyTest, QueuedMarkersAreNeverWritten) {
  Rig rig;
  rig.driver.answerUpTo = kSubscribed;
  CEmulatedTriggerRadio::Hooks silent;
  silent.silent = true;
  const int unit = rig.Start(silent);
  // "V" queues "*ready": taking it raises Ready and writes nothing.
  ASSERT_TRUE(rig.unit.ParseReply("V 1\r\n"));
  // Lets the "~CFG?" that the V reply writes reach the radio first. Otherwise it could arrive
  // after the clearing and look as if the marker had been written.
  rig.Settle();
  rig.radio.ClearReceived(unit);
  // True means that an entry was taken from the queue, not that something was sent.
  EXPECT_TRUE(rig.unit.SendNextQueued());
  rig.Settle();
  EXPECT_TRUE(rig.radio.Received(unit).empty());
  EXPECT_TRUE(rig.unit.IsReady());
  EXPECT_EQ(rig.driver.StepStates().back(), kReady);
  EXPECT_FALSE(rig.unit.SendNextQueued());  // empty
}

TEST(TriggerReplyTest, StartingTheMotionStreamBeforeReadyWritesNothing) {
  Rig rig;
  rig.driver.answerUpTo = kSubscribed;
  CEmulatedTriggerRadio::Hooks silent;
  silent.silent = true;
  const int unit = rig.Start(silent);
  // The unit is subscribed but not Ready at this point, so both the start and the stop must be
  // dropped without a write.
  rig.unit.StartRovAzovez();
  rig.unit.StopRovAzovez();
  rig.Settle();
  EXPECT_TRUE(rig.radio.Received(unit).empty());
}

TEST(TriggerReplyTest, ALineWithoutCarriageReturnIsWrittenAgainAfterASecondNotBefore) {
  Rig rig;
  CEmulatedTriggerRadio::Hooks noCr;
  noCr.carriageReturn = false;
  const int unit = rig.Start(noCr);
  ASSERT_EQ(rig.radio.Received(unit), std::vector<std::string>{"~V?\r\n"});
  // Three steps of 333 ms end one millisecond short of the second, and the single step after it
  // reaches 1000 ms.
  rig.Advance(999, 333);
  EXPECT_EQ(rig.radio.Received(unit).size(), 1u);
  rig.Advance(1);
  EXPECT_EQ(rig.radio.Received(unit), (std::vector<std::string>{"~V?\r\n", "~V?\r\n"}));
  // Both answers came without a carriage return, so neither was accepted, and the command stayed
  // open for another resend.
  EXPECT_EQ(rig.unit.ReplyCounter(), 0u);
  // Each entry is the text as received, "V 020104" with a bare line feed, followed by the log's
  // own "\r\n".
  EXPECT_EQ(rig.unit.ReceivedTextLog(), "V 020104\n\r\nV 020104\n\r\n");
}

TEST(TriggerReplyTest, AUnitThatNeverAnswersFailsAfterTenResends) {
  Rig rig;
  CEmulatedTriggerRadio::Hooks silent;
  silent.silent = true;
  const int unit = rig.Start(silent);
  // Each round lets one resend interval pass, so the loop uses up all the resends and leaves the
  // unit waiting for an answer to the last one.
  for (int i = 0; i < CVelkoraTriggerUnit::kMaxResends; ++i) rig.Advance(1000, 1000);
  EXPECT_EQ(rig.radio.Received(unit).size(), 11u);  // the first write and ten more
  EXPECT_NE(rig.driver.StepStates().back(), kFailed);
  // The next interval finds no resend left: the unit reports failure and writes nothing, so the
  // count stays at 11.
  rig.Advance(1000, 1000);
  EXPECT_EQ(rig.driver.StepStates().back(), kFailed);
  EXPECT_EQ(rig.radio.Received(unit).size(), 11u);
  rig.Advance(5000, 1000);
  EXPECT_EQ(rig.radio.Received(unit).size(), 11u);  // and it stops there
}

TEST(TriggerReplyTest, ThreeErrorsChangeNothingAndAFourthClosesAMissingNStep) {
  Rig rig;
  CEmulatedTriggerRadio::Hooks noN;
  noN.answerN = false;
  const int unit = rig.Start(noN);
  // V, CFG, then "~N?" answered "E": the read-back waits at N.
  EXPECT_EQ(rig.radio.Received(unit), (std::vector<std::string>{"~V?\r\n", "~CFG?\r\n", "~N?\r\n"}));
  EXPECT_EQ(rig.unit.ErrorCount(), 1);
  // With the "E" that answered "~N?" this makes three errors, one short of the number that closes
  // the step.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(rig.unit.ParseReply("E\r\n"));
  rig.Settle();
  EXPECT_EQ(rig.radio.Received(unit).size(), 3u);
  EXPECT_FALSE(rig.unit.ReadBackFlags() & CVelkoraTriggerUnit::kFlagN);
  EXPECT_TRUE(rig.unit.ParseReply("E\r\n"));  // the fourth
  rig.Settle();
  const std::vector<std::string> written = rig.radio.Received(unit);
  ASSERT_GE(written.size(), 4u);
  // The fourth error makes the unit go on as if N had been answered, so the next command is the
  // one an N reply would have written.
  EXPECT_EQ(written[3], "~AM?\r\n");
  // ... and the read-back completes: AM, AW, Ready again.
  EXPECT_EQ(written.back(), "~AW?\r\n");
  EXPECT_EQ(rig.driver.StepStates().back(), kReady);
  // 31 is 1 + 2 + 4 + 8 + 16, one bit for each of the five steps. The N step therefore counts as
  // done although no N reply came.
  EXPECT_EQ(rig.unit.ReadBackFlags(), 31u);

  // With N answered (the error rule's flag), further errors write nothing.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(rig.unit.ParseReply("E\r\n"));
  rig.Settle();
  EXPECT_EQ(rig.radio.Received(unit), written);
}

TEST(TriggerReplyTest, AnEmptyLogSavesNoFileAndALogReplacesTheEarlierOne) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "trigger_log_test";
  // Clears what an earlier run may have left, or the check that no file exists could fail without
  // cause.
  std::filesystem::remove_all(folder);
  {
    Rig rig;
    rig.driver.folder = folder;
    // No unit was added, so nothing is received and the log stays empty. The search is started
    // only to give the unit its owner, which supplies the folder.
    rig.unit.StartSearch(&rig.driver);
    EXPECT_FALSE(rig.unit.SaveRovAzovezText());
    EXPECT_FALSE(std::filesystem::exists(folder / "rovazovez.txt"));
  }
  // The second version is shorter than the first, so a file that was appended to or not cut to its
  // new length would differ from the log.
  for (const char* version : {"111111", "22"}) {
    Rig rig;
    rig.driver.folder = folder;
    rig.radio.AddUnit(Rig::kAddress, version);
    rig.unit.StartSearch(&rig.driver);
    rig.Settle();
    ASSERT_TRUE(rig.unit.IsReady());
    ASSERT_TRUE(rig.unit.SaveRovAzovezText());
    // Opened as binary so that the line ends are compared byte for byte, without translation on
    // Windows.
    std::ifstream in(folder / "rovazovez.txt", std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, rig.unit.ReceivedTextLog());
    // Searching backwards from position 0 can match only at the start, so this checks the prefix:
    // the V text with its own line end, then the one the log adds.
    EXPECT_EQ(saved.rfind(std::string("V ") + version + "\r\n\r\n", 0), 0u) << saved;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace trigger::test
