// The exposure dialog's portable half on the fake engine: the nine aim points, the records the
// engine receives byte for byte, spots kept per head and aged by a hand-moved clock, the boxes'
// drawing, and everything put back at the end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vkgraph_field.h"  // before the fake, so it records the field-of-view request's bytes

#include "graph_view_fixture.h"
#include "setup/exposure_core.h"

namespace {

using vk::testing::Entry;
using vk::testing::FakeCall;
using vk::testing::ViewBench;

class HandClock : public ExposureClock {
 public:
  std::uint32_t now = 50000;
  std::uint32_t Milliseconds() override { return now; }
};

template <class T>
T RecordOf(const FakeCall& call, size_t arg) {
  T r{};
  EXPECT_EQ(call.args.at(arg).bytes.size(), sizeof(T)) << call.name;
  std::memcpy(&r, call.args.at(arg).bytes.data(), std::min(sizeof(T), call.args.at(arg).bytes.size()));
  return r;
}

std::vector<std::uint8_t> BytesOf(const void* p, size_t n) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  return std::vector<std::uint8_t>(b, b + n);
}

// A spot record as the unit's event carries it: x, y, width, height and the head at +16.
SimShotSlot SpotRecord(int head, int x, int y, int width = 6, int height = 6) {
  SimShotSlot s{};
  auto put = [&](size_t at, int v) {
    s.bytes[at] = static_cast<std::uint8_t>(v & 0xFF);
    s.bytes[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  };
  put(4, x);
  put(6, y);
  put(8, width);
  put(10, height);
  put(16, head);
  return s;
}

struct Bench : ViewBench {
  HandClock clock;
  int dialog = 0;  // its address is the dialog's window
  int mainWindow = 0;
  std::unique_ptr<ExposureCore> core;

  explicit Bench(int heads) {
    app->SimulatorHeadCount = static_cast<short>(heads);
    app->UsableWallLeft = 2.0f;
    app->UsableWallRight = 3.0f;
    app->CeilingHeight = 2.4f;
    app->ShooterHeight = 1.6f;
    app->HorizonHeight = 1.5;
    app->CameraGain = 8;
    app->CameraExposure = 40;
    app->ShotSoundFile = L"C:\\Program Files\\Velkora\\shot.wav";
    SimEventState::Instance().Clear();
    SimEventState::Instance().SetEventWindow(&mainWindow);
    core = std::make_unique<ExposureCore>(*app, *view, clock, shooter.get(), nullptr);
  }
  ~Bench() { SimEventState::Instance().Clear(); }
};

TEST(ExposureAimPoints, TheNineButtonsOnTheRoomsUsableWall) {
  const ExposureRoom room{2.0f, 3.0f, 2.4f, 1.6f};
  struct Row {
    int button;
    float x, y;
  } rows[] = {
      {1716, 0.5f - 2.375f, -0.4f + 1.14f}, {1717, 0.5f, -0.4f + 1.14f}, {1718, 0.5f + 2.375f, -0.4f + 1.14f},
      {1719, 0.5f - 2.375f, -0.4f},         {1720, 0.5f, -0.4f},         {1721, 0.5f + 2.375f, -0.4f},
      {1722, 0.5f - 2.375f, -0.4f - 1.14f}, {1723, 0.5f, -0.4f - 1.14f}, {1724, 0.5f + 2.375f, -0.4f - 1.14f},
  };
  for (const Row& r : rows) {
    int a = 0, b = 0;
    ASSERT_TRUE(ExposureButtonPlace(r.button, a, b)) << r.button;
    const WallPoint p = ExposureAimPoint(room, a, b);
    EXPECT_NEAR(p.x, r.x, 1e-5) << r.button;
    EXPECT_NEAR(p.y, r.y, 1e-5) << r.button;
  }
  int a = 7, b = 7;
  EXPECT_FALSE(ExposureButtonPlace(1715, a, b));
  EXPECT_FALSE(ExposureButtonPlace(1725, a, b));
}

TEST(ExposureRecords, TheTargetAndFieldOfViewRecords) {
  const SimTargetRecord t = ExposureTargetRecord(WallPoint{0.5f, -0.4f}, 2);
  std::uint8_t expected[18] = {};
  const float x = 0.5f, y = -0.4f;
  std::memcpy(expected, &x, 4);
  std::memcpy(expected + 4, &y, 4);
  expected[10] = 1;  // laser state 1
  expected[12] = 2;  // head 2
  expected[16] = 1;  // the last word
  EXPECT_EQ(BytesOf(&t, sizeof t), BytesOf(expected, sizeof expected));

  const FieldOfViewRequest f = ExposureFieldRequest(WallPoint{0.5f, -0.4f});
  std::uint8_t field[132] = {};
  field[0] = 132;
  for (int at : {4, 12}) {
    std::memcpy(field + at, &x, 4);
    std::memcpy(field + at + 4, &y, 4);
  }
  const float margin = 0.05f;
  std::memcpy(field + 40, &margin, 4);
  EXPECT_EQ(BytesOf(&f, sizeof f), BytesOf(field, sizeof field));
}

// The imager record of each head for the trackbars' ends, on a one-head and a two-head unit.
TEST(ExposureCoreTest, TrackbarsSendEachHeadItsImagerRecordByteForByte) {
  struct Row {
    int heads, gainPosition, exposure;
  } rows[] = {{1, -2, -100}, {1, 2, 100}, {2, -2, 100}, {2, 2, -100}};
  for (const Row& r : rows) {
    Bench b(r.heads);
    b.core->Begin(&b.dialog);
    b.engine.ClearCalls();
    b.core->SetPositions(r.gainPosition, r.exposure);
    const auto calls = b.engine.CallsOf(Entry::VKSimImagerV4);
    ASSERT_EQ(calls.size(), static_cast<size_t>(r.heads));
    for (int h = 0; h < r.heads; ++h) {
      EXPECT_EQ(calls[h].args[0].value, static_cast<std::uint64_t>(h + 1));
      std::uint8_t expected[34] = {34};
      const std::int16_t gain = static_cast<std::int16_t>(r.gainPosition * 4);
      const std::int16_t exposure = static_cast<std::int16_t>(r.exposure);
      std::memcpy(expected + 12, &gain, 2);
      std::memcpy(expected + 14, &exposure, 2);
      expected[32] = 2;
      EXPECT_EQ(calls[h].args[1].bytes, BytesOf(expected, sizeof expected)) << r.heads << " " << r.gainPosition;
    }
    EXPECT_EQ(b.core->Gain(), r.gainPosition * 4);
    EXPECT_EQ(b.core->Exposure(), r.exposure);
    // The laser aimed again, at each head.
    EXPECT_EQ(b.engine.CallsOf(Entry::VKSimTarget).size(), static_cast<size_t>(r.heads));
    b.core->End();
  }
}

// Initialisation in its order, the laser at the centre of each head the unit has.
TEST(ExposureCoreTest, BeginTakesTheEventWindowAndAimsEveryHeadAtTheCentre) {
  for (int heads : {1, 2}) {
    Bench b(heads);
    b.engine.On<Entry::VKFieldOfView>([](std::uint16_t head, FieldOfViewRequest* r) {
      r->aim[0] = 10.0f * head;
      r->aim[1] = -1.0f;
      return std::uint16_t(0);
    });
    EXPECT_EQ(b.core->GainPosition(), 2);
    EXPECT_EQ(b.core->ExposurePosition(), 40);
    b.core->Begin(&b.dialog);
    b.core->LoadShotSound();
    EXPECT_EQ(b.app->HorizonHeight, -1.5);  // the override off while open
    EXPECT_TRUE(SimEventState::Instance().ImagerReportsWanted());
    EXPECT_EQ(SimEventState::Instance().EventWindow(), &b.dialog);
    // The environment with Ann's own eye height, then the aim, then the sound.
    std::vector<std::string> order;
    for (const std::string& n : b.engine.Names())
      if (n == "VKSetShooter" || n == "VKSimTarget" || n == "VKFieldOfView" || n == "VKLoadSound") order.push_back(n);
    std::vector<std::string> expected = {"VKSetShooter"};
    for (int h = 0; h < heads; ++h) {
      expected.push_back("VKSimTarget");
      expected.push_back("VKFieldOfView");
    }
    expected.push_back("VKLoadSound");
    EXPECT_EQ(order, expected);
    const auto shooter = b.engine.CallsOf(Entry::VKSetShooter);
    ASSERT_EQ(shooter.size(), 1u);
    float eye = 0;
    std::memcpy(&eye, shooter[0].args[0].bytes.data() + offsetof(ShooterRecord, eyeHeight), 4);
    EXPECT_FLOAT_EQ(eye, 1.7f);
    const auto targets = b.engine.CallsOf(Entry::VKSimTarget);
    const auto fields = b.engine.CallsOf(Entry::VKFieldOfView);
    for (int h = 0; h < heads; ++h) {
      const SimTargetRecord t = RecordOf<SimTargetRecord>(targets[h], 0);
      EXPECT_FLOAT_EQ(t.x, 0.5f);
      EXPECT_FLOAT_EQ(t.y, -0.4f);
      EXPECT_EQ(t.head, h + 1);
      EXPECT_EQ(t.laserMode, 1);
      EXPECT_EQ(fields[h].args[0].value, static_cast<std::uint64_t>(h + 1));
      const FieldOfViewRequest f = RecordOf<FieldOfViewRequest>(fields[h], 1);
      EXPECT_FLOAT_EQ(f.aim[0], 0.5f);
      EXPECT_FLOAT_EQ(f.secondAim[1], -0.4f);
      EXPECT_FLOAT_EQ(f.margin, 0.05f);
      EXPECT_TRUE(b.core->Spot(h + 1).expectedKnown);
      EXPECT_FLOAT_EQ(b.core->Spot(h + 1).expected.x, 10.0f * (h + 1));
    }
    b.core->End();
  }
}

// A refused aim asks no field of view for that head; a corner button aims at the corner.
TEST(ExposureCoreTest, ARefusedAimAsksNoFieldOfView) {
  Bench b(2);
  b.engine.Answer(Entry::VKSimTarget, 13);
  b.core->Begin(&b.dialog);
  EXPECT_TRUE(b.engine.CallsOf(Entry::VKFieldOfView).empty());
  b.engine.Answer(Entry::VKSimTarget, 0);
  b.engine.ClearCalls();
  b.core->ChooseTarget(1724);
  const auto targets = b.engine.CallsOf(Entry::VKSimTarget);
  ASSERT_EQ(targets.size(), 2u);
  const SimTargetRecord t = RecordOf<SimTargetRecord>(targets[1], 0);
  EXPECT_NEAR(t.x, 2.875f, 1e-5);
  EXPECT_NEAR(t.y, -1.54f, 1e-5);
  EXPECT_EQ(b.core->Target(), 1724);
  b.core->End();
}

// Spots: the head of the record; heads 0 and 3, and head 2 of a one-head unit, ignored.
TEST(ExposureCoreTest, SpotsAreKeptForTheHeadsTheUnitHas) {
  struct Row {
    int heads, head;
    bool kept;
  } rows[] = {{2, 1, true}, {2, 2, true}, {2, 0, false}, {2, 3, false}, {1, 2, false}, {1, 1, true}};
  for (const Row& r : rows) {
    Bench b(r.heads);
    b.core->Begin(&b.dialog);
    EXPECT_EQ(b.core->OnSpot(SpotRecord(r.head, 300, 200), false, false), r.kept ? r.head : 0);
    if (r.kept) {
      EXPECT_TRUE(b.core->Spot(r.head).present);
      EXPECT_EQ(b.core->Spot(r.head).x, 300);
      EXPECT_EQ(b.core->Spot(r.head).y, 200);
    } else {
      EXPECT_FALSE(b.core->Spot(1).present);
      EXPECT_FALSE(b.core->Spot(2).present);
    }
    b.core->End();
  }
}

// WM_USER+22: only the raw shot record (wParam 1) is a spot.
TEST(ExposureCoreTest, OnlyTheRawShotMessageIsASpot) {
  Bench b(2);
  b.core->Begin(&b.dialog);
  const SimShotSlot record = SpotRecord(1, 320, 320);
  EXPECT_EQ(b.core->OnShotMessage(0, &record, false), 0);
  EXPECT_EQ(b.core->OnShotMessage(2, &record, false), 0);
  EXPECT_EQ(b.core->OnShotMessage(1, nullptr, false), 0);
  EXPECT_FALSE(b.core->Spot(1).present);
  EXPECT_EQ(b.core->OnShotMessage(1, &record, false), 1);
  EXPECT_TRUE(b.core->Spot(1).present);
  EXPECT_TRUE(b.core->Spot(1).indicator);
  b.core->End();
}

// A raw shot shows the indicator and, checked, plays the loaded sound; an imager report does
// neither. Then silence: the indicator goes after 600 ms, the spot after 1000 ms.
TEST(ExposureCoreTest, ASpotFollowedBySilenceLosesItsIndicatorThenItsSpot) {
  Bench b(2);
  b.core->Begin(&b.dialog);
  b.engine.ClearCalls();
  EXPECT_EQ(b.core->OnSpot(SpotRecord(2, 320, 320), true, true), 2);
  EXPECT_FALSE(b.core->Spot(2).indicator);
  EXPECT_TRUE(b.core->Spot(2).imagerReport);
  EXPECT_TRUE(b.engine.CallsOf(Entry::VKPlaySound).empty());
  EXPECT_EQ(b.core->OnSpot(SpotRecord(1, 320, 320), false, false), 1);
  EXPECT_TRUE(b.engine.CallsOf(Entry::VKPlaySound).empty());
  EXPECT_EQ(b.core->OnSpot(SpotRecord(1, 320, 320), false, true), 1);
  EXPECT_EQ(b.engine.CallsOf(Entry::VKPlaySound).size(), 1u);
  EXPECT_TRUE(b.core->Spot(1).indicator);
  struct Step {
    std::uint32_t after;
    bool indicator, spot;
    unsigned redraw;
  } steps[] = {{100, true, true, 0},   {600, true, true, 0},    {601, false, true, 0},
               {1000, false, true, 0}, {1001, false, false, 3}, {1500, false, false, 0}};
  const std::uint32_t start = b.clock.now;
  for (const Step& s : steps) {
    b.clock.now = start + s.after;
    EXPECT_EQ(b.core->OnTimer(), s.redraw) << s.after;
    EXPECT_EQ(b.core->Spot(1).indicator, s.indicator) << s.after;
    EXPECT_EQ(b.core->Spot(1).present, s.spot) << s.after;
  }
  b.core->End();
}

// The box: nothing without a spot or a head; the spot scaled from 640 units, yellow or cyan, a
// size of 0 still a pixel and one beyond the box clipped to it.
TEST(ExposureCoreTest, TheBoxDrawsTheSpotScaledFromTheImagersUnits) {
  Bench b(1);
  b.core->Begin(&b.dialog);
  EXPECT_FALSE(b.core->Draw(1, 160, 120).spot);
  b.core->OnSpot(SpotRecord(1, 320, 320, 64, 32), false, false);
  EXPECT_FALSE(b.core->Draw(2, 160, 120).spot);  // no second head
  ExposureBoxDrawing d = b.core->Draw(1, 160, 120);
  ASSERT_TRUE(d.spot);
  EXPECT_EQ(d.colour, kExposureYellow);
  EXPECT_EQ(d.ellipse.left, 80 - 8);
  EXPECT_EQ(d.ellipse.right, 80 + 8);
  EXPECT_EQ(d.ellipse.top, 60 - 3);
  EXPECT_EQ(d.ellipse.bottom, 60 + 3);
  EXPECT_EQ(d.dot.left, 80);
  EXPECT_EQ(d.dot.top, 60);
  EXPECT_EQ(d.dot.right, 81);
  EXPECT_EQ(d.dot.bottom, 61);
  struct Row {
    int x, y, w, h;
    bool report;
  } rows[] = {
      {320, 320, 0, 0, false}, {320, 320, 5000, 5000, true}, {65535, 65535, 10, 10, false}, {0, 0, 65535, 3, true}};
  for (const Row& r : rows) {
    b.core->OnSpot(SpotRecord(1, r.x, r.y, r.w, r.h), r.report, false);
    d = b.core->Draw(1, 160, 120);
    ASSERT_TRUE(d.spot);
    EXPECT_EQ(d.colour, r.report ? kExposureCyan : kExposureYellow);
    for (const ExposureRect& rect : {d.ellipse, d.dot}) {
      EXPECT_GE(rect.left, 0) << r.x << " " << r.w;
      EXPECT_GE(rect.top, 0);
      EXPECT_GT(rect.right, rect.left);
      EXPECT_GT(rect.bottom, rect.top);
      EXPECT_LE(rect.right, 160);
      EXPECT_LE(rect.bottom, 120);
    }
  }
  b.core->End();
}

// A target button clears the stored spots.
TEST(ExposureCoreTest, ATargetButtonClearsTheSpots) {
  Bench b(2);
  b.core->Begin(&b.dialog);
  b.core->OnSpot(SpotRecord(1, 320, 320), false, false);
  b.core->OnSpot(SpotRecord(2, 320, 320), true, false);
  b.core->ChooseTarget(1716);
  EXPECT_FALSE(b.core->Spot(1).present);
  EXPECT_FALSE(b.core->Spot(2).present);
  b.core->End();
}

// Destruction in its order, and everything as before.
TEST(ExposureCoreTest, EndPutsEverythingBack) {
  Bench b(2);
  b.core->Begin(&b.dialog);
  b.engine.ClearCalls();
  b.core->End();
  EXPECT_FALSE(SimEventState::Instance().ImagerReportsWanted());
  EXPECT_EQ(SimEventState::Instance().EventWindow(), &b.mainWindow);
  EXPECT_EQ(b.app->HorizonHeight, 1.5);
  std::vector<std::string> order;
  for (const std::string& n : b.engine.Names())
    if (n == "VKSetShooter" || n == "VKSimTarget") order.push_back(n);
  EXPECT_EQ(order, (std::vector<std::string>{"VKSimTarget", "VKSimTarget", "VKSetShooter"}));
  for (const FakeCall& c : b.engine.CallsOf(Entry::VKSimTarget)) {
    const SimTargetRecord t = RecordOf<SimTargetRecord>(c, 0);
    EXPECT_EQ(t.laserMode, 0);
  }
  // The override back in force: the environment with it.
  const auto shooter = b.engine.CallsOf(Entry::VKSetShooter);
  ASSERT_EQ(shooter.size(), 1u);
  float eye = 0;
  std::memcpy(&eye, shooter[0].args[0].bytes.data() + offsetof(ShooterRecord, eyeHeight), 4);
  EXPECT_FLOAT_EQ(eye, 1.5f);
  // A second end does nothing.
  b.engine.ClearCalls();
  b.core->End();
  EXPECT_TRUE(b.engine.Calls().empty());
}

// An override of 0 (everyone at the floor's height) is switched off too while the dialog is open.
TEST(ExposureCoreTest, AZeroOverrideIsSwitchedOffAndComesBack) {
  Bench b(1);
  b.app->HorizonHeight = 0;
  b.core->Begin(&b.dialog);
  EXPECT_LT(b.app->HorizonHeight, 0);
  b.core->End();
  EXPECT_EQ(b.app->HorizonHeight, 0);
}

}  // namespace
