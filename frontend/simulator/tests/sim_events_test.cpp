// The simulator's events as SimEventState keeps and posts them: the messages of each event, the
// slots, the first shots and the event log, event 4's answer, and a reader on another thread
// copying records while the engine's thread writes them.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "simulator/main_window_services.h"
#include "simulator/sim_events.h"
#include "quiet_main_window.h"
#include "simulator_test_support.h"

namespace {

using vk::testing::PostedMessage;
using vk::testing::RecordingPoster;
using vk::testing::ShotRecordBytes;

constexpr unsigned kWmUser = 0x400;
void* const kMain = reinterpret_cast<void*>(0x1000);
void* const kDialog = reinterpret_cast<void*>(0x2000);

struct Fixture {
  SimEventState state;
  RecordingPoster poster;
  Fixture() { state.SetPoster(&poster); }
  std::uint16_t Event(int event, int value = 0, const void* data = nullptr) {
    return state.OnSimulatorEvent(event, value, data);
  }
};

class AnswerShots : public QuietMainWindow {
 public:
  int answer = 0;
  std::vector<const void*> asked;
  int AcceptShot(int type, const void* record) override {
    EXPECT_EQ(type, 0);
    asked.push_back(record);
    return answer;
  }
};

TEST(SimEvents, EachEventPostsItsMessage) {
  Fixture f;
  f.state.SetEventWindow(kDialog);
  f.state.SetImagerReportsWanted(true);
  const auto raw = ShotRecordBytes(1, 2, 0, 0, 0);
  const auto evaluated = ShotRecordBytes(2, 0, 1, 0, 0);
  struct Case {
    int event, value;
    const void* data;
    PostedMessage expected;  // lParam 1 stands for "a kept record's address"
  };
  const Case cases[] = {
      {0, 53, nullptr, {kDialog, kWmUser + 27, 0, 0}},    {2, 0, nullptr, {kDialog, kWmUser + 20, 0, 0}},
      {3, 7, nullptr, {kDialog, kWmUser + 21, 7, 0}},     {4, 0, nullptr, {kDialog, kWmUser + 22, 0, 0}},
      {5, 0, raw.data(), {kDialog, kWmUser + 22, 1, 1}},  {6, 0, evaluated.data(), {kDialog, kWmUser + 22, 2, 1}},
      {10, 0, raw.data(), {kDialog, kWmUser + 23, 0, 1}}, {12, 3, nullptr, {kDialog, kWmUser + 26, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    f.poster.Clear();
    f.Event(c.event, c.value, c.data);
    auto posted = f.poster.Messages();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].window, c.expected.window);
    EXPECT_EQ(posted[0].message, c.expected.message);
    EXPECT_EQ(posted[0].wParam, c.expected.wParam);
    if (c.expected.lParam == 0) {
      EXPECT_EQ(posted[0].lParam, 0);
    } else {
      SimShotSlot copy;
      ASSERT_TRUE(f.state.CopyPosted(posted[0].lParam, copy));
      EXPECT_EQ(std::memcmp(copy.bytes, c.data, sizeof copy.bytes), 0);
    }
  }
  // Events the front-end does not use post nothing.
  f.poster.Clear();
  for (int e : {1, 7, 8, 9, 11, 13, 14, 15, 16, 17}) EXPECT_EQ(f.Event(e, 1, raw.data()), 0);
  EXPECT_TRUE(f.poster.Messages().empty());
}

TEST(SimEvents, WithoutAnEventWindowNothingIsPostedAndShotsAreRefused) {
  Fixture f;
  const auto raw = ShotRecordBytes(1, 1, 0, 0, 0);
  const auto evaluated = ShotRecordBytes(9, 1, 0, 1, 0);
  EXPECT_EQ(f.Event(4), 1);
  EXPECT_EQ(f.Event(5, 0, raw.data()), 0);
  EXPECT_EQ(f.Event(6, 0, evaluated.data()), 0);
  EXPECT_EQ(f.Event(2), 0);
  EXPECT_TRUE(f.poster.Messages().empty());
  // The records are still kept.
  SimShotSlot copy;
  ASSERT_TRUE(f.state.CopyRawShot(1, copy));
  EXPECT_EQ(copy.bytes[100], raw[100]);
  ASSERT_TRUE(f.state.CopyEvaluatedShot(0, copy));
  EXPECT_EQ(copy.bytes[100], evaluated[100]);
}

TEST(SimEvents, EventFourAnswer) {
  Fixture f;
  AnswerShots main;
  f.state.SetMainWindow(kMain, &main);
  const std::uint8_t spot[540] = {};

  f.state.SetEventWindow(kMain);
  main.answer = 1;
  EXPECT_EQ(f.Event(4, 0, spot), 1);
  main.answer = 0;
  EXPECT_EQ(f.Event(4, 0, spot), 0);
  ASSERT_EQ(main.asked.size(), 2u);
  EXPECT_EQ(main.asked[0], spot);  // the engine's own record, on its thread

  // A set-up dialog holding the event window takes every shot; the main window is not asked.
  f.state.SetEventWindow(kDialog);
  main.answer = 1;
  EXPECT_EQ(f.Event(4, 0, spot), 0);
  EXPECT_EQ(main.asked.size(), 2u);

  // The main window gone: its window no longer counts as the main window's.
  f.state.SetEventWindow(kMain);
  f.state.SetMainWindow(nullptr, nullptr);
  EXPECT_EQ(f.Event(4, 0, spot), 0);
  f.state.SetEventWindow(nullptr);
  EXPECT_EQ(f.Event(4, 0, spot), 1);
}

TEST(SimEvents, SlotsByTheRecordsIndex) {
  Fixture f;
  f.state.SetEventWindow(kDialog);
  struct Case {
    int event;
    int index;   // the record's slot index
    int posted;  // the slot whose address is posted
  };
  const Case cases[] = {{5, 0, 0}, {5, 1, 1}, {5, 2, 2}, {5, 3, 0}, {5, 0xFFFF, 0},
                        {6, 0, 0}, {6, 2, 2}, {6, 1, 1}, {6, 7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.event << " " << c.index);
    f.state.Clear();
    f.state.SetEventWindow(kDialog);
    f.poster.Clear();
    const auto record = ShotRecordBytes(static_cast<std::uint8_t>(40 + c.index), c.event == 5 ? c.index : 0,
                                        c.event == 6 ? c.index : 0, 0, 0);
    f.Event(c.event, 0, record.data());
    SimShotSlot posted, bySlot, slot0;
    ASSERT_TRUE(f.state.CopyPosted(f.poster.Messages().at(0).lParam, posted));
    auto copy = [&](int slot, SimShotSlot& out) {
      return c.event == 5 ? f.state.CopyRawShot(slot, out) : f.state.CopyEvaluatedShot(slot, out);
    };
    ASSERT_TRUE(copy(c.posted, bySlot));
    ASSERT_TRUE(copy(0, slot0));  // slot 0 always has the latest record
    EXPECT_EQ(posted.bytes[100], record[100]);
    EXPECT_EQ(bySlot.bytes[100], record[100]);
    EXPECT_EQ(slot0.bytes[100], record[100]);
    for (int other = 1; other < 3; ++other) {
      if (other != c.posted) {
        EXPECT_FALSE(copy(other, bySlot)) << other;
      }
    }
  }
  SimShotSlot any;
  EXPECT_FALSE(f.state.CopyPosted(reinterpret_cast<std::intptr_t>(&any), any));
  EXPECT_FALSE(f.state.CopyPosted(0, any));
}

TEST(SimEvents, FirstShotsSinceTheCallAndTheLog) {
  Fixture f;
  f.state.SetEventWindow(kMain);
  const auto hit = ShotRecordBytes(1, 0, 1, 1, 0);
  const auto near = ShotRecordBytes(2, 0, 2, 0, 1);
  const auto wrongMiss = ShotRecordBytes(3, 0, 1, 0, 0, 1);
  f.Event(2);
  f.Event(4);
  f.Event(6, 0, hit.data());
  f.Event(6, 0, near.data());
  f.Event(6, 0, wrongMiss.data());
  f.Event(3, 1);
  EXPECT_EQ(f.state.GetEventLog().ToUtf8(), "A B H N wM L ");
  EXPECT_EQ(f.state.FirstShotCount(), 2);
  SimShotSlot first;
  ASSERT_TRUE(f.state.CopyFirstShot(0, first));
  EXPECT_EQ(first.bytes[100], hit[100]);
  ASSERT_TRUE(f.state.CopyFirstShot(1, first));
  EXPECT_EQ(first.bytes[100], near[100]);
  EXPECT_FALSE(f.state.CopyFirstShot(2, first));

  // A new call empties them and starts the log again; so do errors and the release.
  f.Event(2);
  EXPECT_EQ(f.state.FirstShotCount(), 0);
  EXPECT_EQ(f.state.GetEventLog().ToUtf8(), "A ");
  f.Event(6, 0, wrongMiss.data());
  EXPECT_EQ(f.state.FirstShotCount(), 1);
  f.state.ResetFirstShots();
  EXPECT_EQ(f.state.FirstShotCount(), 0);
  f.Event(0, 53);
  EXPECT_EQ(f.state.GetEventLog().ToUtf8(), "X ");
  f.Event(12, 1);
  EXPECT_EQ(f.state.GetEventLog().ToUtf8(), "R ");
}

// A replayed shot is put into slot 0 by the frame: it becomes the only first shot, and the unit's
// next evaluated shot follows it in slot 1.
TEST(SimEvents, TheFramesOwnFirstShot) {
  Fixture f;
  f.state.SetEventWindow(kMain);
  const auto hit = ShotRecordBytes(1, 0, 1, 1, 0);
  const auto near = ShotRecordBytes(2, 0, 2, 0, 1);
  f.Event(6, 0, hit.data());
  f.Event(6, 0, hit.data());
  ASSERT_EQ(f.state.FirstShotCount(), 2);
  SimShotSlot replayed{};
  replayed.bytes[100] = 77;
  EXPECT_FALSE(f.state.SetFirstShot(2, replayed));
  ASSERT_TRUE(f.state.SetFirstShot(0, replayed));
  EXPECT_EQ(f.state.FirstShotCount(), 1);
  SimShotSlot out;
  ASSERT_TRUE(f.state.CopyFirstShot(0, out));
  EXPECT_EQ(out.bytes[100], 77);
  EXPECT_FALSE(f.state.CopyFirstShot(1, out));
  f.Event(6, 0, near.data());
  ASSERT_TRUE(f.state.CopyFirstShot(1, out));
  EXPECT_EQ(out.bytes[100], near[100]);
  // Slot 1 only after slot 0.
  f.state.ResetFirstShots();
  EXPECT_FALSE(f.state.SetFirstShot(1, replayed));
  EXPECT_EQ(f.state.FirstShotCount(), 0);
}

TEST(SimEvents, ImagerReportsOnlyWhileWanted) {
  Fixture f;
  f.state.SetEventWindow(kDialog);
  const auto report = ShotRecordBytes(5, 0, 0, 0, 0);
  f.Event(10, 0, report.data());
  SimShotSlot copy;
  EXPECT_FALSE(f.state.CopyImagerReport(copy));
  EXPECT_TRUE(f.poster.Messages().empty());
  f.state.SetImagerReportsWanted(true);
  f.Event(10, 0, report.data());
  ASSERT_TRUE(f.state.CopyImagerReport(copy));
  EXPECT_EQ(copy.bytes[100], report[100]);
  EXPECT_EQ(f.poster.Messages().size(), 1u);
}

TEST(SimEvents, TheThunkReachesTheProcessState) {
  SimEventState& state = SimEventState::Instance();
  state.Clear();
  RecordingPoster poster;
  state.SetPoster(&poster);
  state.SetEventWindow(kDialog);
  EXPECT_EQ(SimulatorEventThunk(3, 2, nullptr, 77), 0);
  EXPECT_EQ(SimulatorEventThunk(4, 0, nullptr, 77), 0);
  state.SetEventWindow(nullptr);
  EXPECT_EQ(SimulatorEventThunk(4, 0, nullptr, 77), 1);
  EXPECT_EQ(state.GetEventLog().ToUtf8(), "L B B ");
  EXPECT_EQ(poster.Messages().size(), 2u);
  state.SetPoster(nullptr);
  state.Clear();
}

// The engine's thread writes records whose every byte is its sequence number while the window
// thread copies them out: a copy is never torn, the log only grows by whole codes, and
// ThreadSanitizer (scripts/tsan.sh) finds no race.
TEST(SimEvents, TheWindowThreadReadsWhileShotsArrive) {
  Fixture f;
  AnswerShots main;
  f.state.SetMainWindow(kMain, &main);
  f.state.SetEventWindow(kMain);
  constexpr int kShots = 3000;
  std::atomic<bool> done{false};
  std::thread engine([&] {
    std::vector<std::uint8_t> record(540);
    for (int i = 0; i < kShots; ++i) {
      std::memset(record.data(), i & 0xFF, record.size());
      record[16] = record[24] = static_cast<std::uint8_t>(1 + i % 2);
      record[17] = record[25] = record[26] = record[27] = 0;  // no "w" in the log
      if (i % 50 == 0) f.Event(2);
      f.Event(4, 0, record.data());
      f.Event(5, 0, record.data());
      f.Event(6, 0, record.data());
    }
    done = true;
  });
  int torn = 0;
  auto whole = [&](const SimShotSlot& s) {
    for (std::size_t b = 30; b < sizeof s.bytes; ++b)
      if (s.bytes[b] != s.bytes[30]) return false;
    return true;
  };
  while (!done) {
    for (const PostedMessage& m : f.poster.Messages()) {
      SimShotSlot copy;
      if (m.lParam && f.state.CopyPosted(m.lParam, copy) && !whole(copy)) ++torn;
    }
    SimShotSlot first;
    if (f.state.CopyFirstShot(0, first) && !whole(first)) ++torn;
    CString log = f.state.GetEventLog();
    if (log.GetLength() % 2 != 0) ++torn;
    f.state.ResetFirstShots();
    f.poster.Clear();
  }
  engine.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(main.asked.size(), static_cast<size_t>(kShots));
}

}  // namespace
