// The calibration page's action table both ways, its enabled states, the large buttons, and the
// request record byte for byte with the outputs the library writes into it.
#include <gtest/gtest.h>

#include <vector>

#include "setup/calibration_core.h"

namespace {

TEST(CalibrationActions, StoredWordsOpenWithTheirControls) {
  struct Row {
    std::uint16_t action;
    // The expected controls, built in small lambdas so that each row names just the boxes that are
    // set and the rest keep their defaults.
    CalibrationChoice expected;
  } rows[] = {
      {0x402,
       [] {
         CalibrationChoice c;
         c.steps = c.check02 = c.check400 = true;
         return c;
       }()},
      {0x209,
       [] {
         CalibrationChoice c;
         c.steps = c.check01 = c.check08 = c.check200 = true;
         return c;
       }()},
      {0x400, CalibrationChoice{}},  // 0x400 alone chooses nothing
      {0x20,
       [] {
         CalibrationChoice c;
         c.radio20 = true;
         return c;
       }()},
  };
  // The action is printed in decimal when a check fails, so 0x402 appears as 1026.
  for (const Row& r : rows) {
    const CalibrationChoice c = CalibrationChoiceFromAction(r.action);
    EXPECT_EQ(c.steps, r.expected.steps) << r.action;
    EXPECT_EQ(c.check01, r.expected.check01) << r.action;
    EXPECT_EQ(c.check02, r.expected.check02) << r.action;
    EXPECT_EQ(c.check400, r.expected.check400) << r.action;
    EXPECT_EQ(c.check08, r.expected.check08) << r.action;
    EXPECT_EQ(c.check200, r.expected.check200) << r.action;
    EXPECT_EQ(c.radio20, r.expected.radio20) << r.action;
    // radio20 has its own check above; no row may set one of the other three.
    EXPECT_EQ(c.radio10 || c.radio40 || c.radio80, false) << r.action;
  }
}

TEST(CalibrationActions, EveryWordOfTheTableComesBackFromItsControls) {
  // 0x60B is 0x01, 0x02 and 0x08 with both fine bits, 0x200 and 0x400. A lone 0x400 can't be in
  // this list: it chooses no control, so it would come back as 0.
  for (std::uint16_t a : {0x01, 0x02, 0x402, 0x08, 0x208, 0x0B, 0x60B, 0x10, 0x20, 0x40, 0x80})
    EXPECT_EQ(CalibrationActionFromChoice(CalibrationChoiceFromAction(a)), a) << a;
}

// 1649 is enabled only with 1444 and 1644 checked alone; once 1643 is checked it is disabled,
// and its bit is still reported while it stays checked.
TEST(CalibrationActions, Box1649DisabledBy1643KeepsItsBit) {
  CalibrationChoice c = CalibrationChoiceFromAction(0x402);
  EXPECT_TRUE(CalibrationEnabledStates(c).check400);
  c.check01 = true;
  const CalibrationEnabled e = CalibrationEnabledStates(c);
  EXPECT_FALSE(e.check400);
  EXPECT_TRUE(e.calibrate);
  // 0x400 + 0x02 + 0x01: the word is built from what is checked, not from what is enabled.
  EXPECT_EQ(CalibrationActionFromChoice(c), 0x403);
}

TEST(CalibrationActions, EnabledStates) {
  CalibrationChoice none;
  EXPECT_FALSE(CalibrationEnabledStates(none).calibrate);
  EXPECT_FALSE(CalibrationEnabledStates(none).check01);
  CalibrationChoice steps;
  steps.steps = true;
  CalibrationEnabled e = CalibrationEnabledStates(steps);
  EXPECT_FALSE(e.calibrate);  // 1444 without a box checked
  EXPECT_TRUE(e.check01 && e.check02 && e.check08);
  EXPECT_FALSE(e.check200);
  // check08 is what opens check200, just as it gives Calibrate something to run.
  steps.check08 = true;
  e = CalibrationEnabledStates(steps);
  EXPECT_TRUE(e.calibrate && e.check200);
  EXPECT_FALSE(e.check400);
  CalibrationChoice radio;
  // A radio choice is complete by itself, so Calibrate is enabled while the boxes that belong to
  // steps stay disabled.
  radio.radio40 = true;
  e = CalibrationEnabledStates(radio);
  EXPECT_TRUE(e.calibrate);
  EXPECT_FALSE(e.check01 || e.check02 || e.check08 || e.check200 || e.check400);
}

// The large buttons; Calibrate runs the controls' word AND the supported mask: 0x18 with 1446
// runs 0.
TEST(CalibrationActions, LargeButtonsAndTheSupportedMask) {
  EXPECT_EQ(CalibrationLargeButtonAction(1140, 0x1FF), 0x10);
  EXPECT_EQ(CalibrationLargeButtonAction(1141, 0x1FF), 0x03);
  EXPECT_EQ(CalibrationLargeButtonAction(1142, 0x1FF), 0x08);  // 0x200 is not among the defaults
  // The button's word is 0x208, cut down by the mask: 0x7FF keeps all of it, 0x1FF leaves 0x08 and
  // 0x07 leaves 0.
  EXPECT_EQ(CalibrationLargeButtonAction(1142, 0x7FF), 0x208);
  EXPECT_EQ(CalibrationLargeButtonAction(1142, 0x07), 0);
  EXPECT_EQ(CalibrationLargeButtonAction(1139, 0x1FF), 0);
  CalibrationChoice c;
  c.radio20 = true;
  EXPECT_EQ(CalibrationActionFromChoice(c) & 0x18, 0);
}

TEST(CalibrationRequestRecord, TheBytesAndTheOutputs) {
  CalibrationRequest r = MakeCalibrationRequest(0x402, 0x00010203, 0x11223344, 0x55667788, 0x99AABBCC);
  // Starting from zeros means the final comparison also catches a byte written outside the fields
  // listed here.
  std::vector<std::uint8_t> expected(1353, 0);
  // Writes the low n bytes of v, lowest first, as the record stores its numbers.
  auto put = [&](size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) expected[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  // The record begins with its own size: 1353 is 0x549, so the bytes are 49 05 00 00.
  put(0, 1353, 4);
  put(4, 0x402, 2);
  // The fields are packed: this four-byte value follows the two-byte action directly at offset 6,
  // with no padding.
  put(6, 0x00010203, 4);
  put(10, 80, 4);
  put(14, 0x11223344, 4);
  put(22, 0x55667788, 4);
  put(26, 0x99AABBCC, 4);
  put(42, 100, 2);
  put(90, 227, 4);
  EXPECT_EQ(std::vector<std::uint8_t>(r.begin(), r.end()), expected);
  EXPECT_EQ(ReadCalibrationOutputs(r).dataAddress, 0u);
  r[127] = 42;
  // The address takes bytes 1345 to 1348, lowest first, so 0x10 and 0x7F at its ends give
  // 0x7F000010.
  r[1345] = 0x10;
  r[1348] = 0x7F;
  r[1349] = 0x00;
  // The length fills the last four bytes, 1349 to 1352; 0x02 in the second of them is 0x200.
  r[1350] = 0x02;
  const CalibrationOutputs o = ReadCalibrationOutputs(r);
  EXPECT_EQ(o.serial, 42u);
  EXPECT_EQ(o.dataAddress, 0x7F000010u);
  EXPECT_EQ(o.dataLength, 0x200u);
}

TEST(CalibrationUpload, ThePathOfASerialNumber) {
  EXPECT_EQ(CalibrationUploadPath(42), CString(L"/caldata/000042"));
  // Six digits is a minimum: shorter numbers are filled with zeros, and a seven-digit one is kept
  // whole.
  EXPECT_EQ(CalibrationUploadPath(1234567), CString(L"/caldata/1234567"));
}

}  // namespace
