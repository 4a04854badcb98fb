// The course designer's trap on the fake engine through temporary bindings: its layout lines
// both ways, the engine's records byte by byte, the order of the engine calls and where they
// stop, the rules that keep a flight the engine can fly, and every rejection put back with its
// box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "designer/tests/designer_test_hosts.h"
#include "designer/trap.h"
#include "fake_engine.h"
#include "foundation/equipment.h"
#include "foundation/tests/memory_platform.h"
#include "simulator/designer_trap_engines.h"

namespace {

using designer::Trap;
using designer::TrapPoint;
using vk::testing::Entry;

// A flight along the trap's aim: y = 10 t, z = 5 t - t², over 2.5 s; the sample's distances follow.
struct DesignerTrapBench {
  vk::testing::FakePlatform platform;
  std::unique_ptr<CAppData> app;
  vk::testing::FakeEngine engine;
  std::unique_ptr<DesignerTrapEngines> engines;
  vk::testing::MemoryFileSystem files;
  designer::testing::TestView view;
  designer::testing::TestSideBar sideBar;

  DesignerTrapBench() {
    app = std::make_unique<CAppData>(platform);
    app->SetDefaults(2);
    app->BuildFilePaths();
    app->clays.clear();
    for (const wchar_t* name : {L"Midi", L"Standard", L"Rabbit"}) {
      auto clay = std::make_unique<ClayRecord>();
      clay->name = name;
      clay->mass = static_cast<double>(app->clays.size() + 1) / 10.0;
      app->clays.push_back(std::move(clay));
    }
    engines = std::make_unique<DesignerTrapEngines>(*app, engine);
    designer::RegisterTrapKind(*engines);
    engine.On<Entry::VKLaunchTrap>([](std::uint32_t, LaunchRecord* r) {
      r->duration = 2.5F;
      return std::uint16_t(0);
    });
    engine.On<Entry::VKGetClayPositionEx>([](std::uint32_t, ClayPositionRecordEx* s) {
      const float t = s->position.time;
      s->position.position[0] = 0;
      s->position.position[1] = 10 * t;
      s->position.position[2] = 5 * t - t * t;
      s->velocity[0] = 0;
      s->velocity[1] = 10;
      s->velocity[2] = 5 - 2 * t;
      s->horizontalDistance = 10 * t;
      s->distance = std::hypot(10 * t, 5 * t - t * t);
      return std::uint16_t(0);
    });
  }
  ~DesignerTrapBench() {
    Trap::SetEngineSource(nullptr);
    designer::WorldObject::UnregisterMaker(L"trap");
    designer::World::SetLineHooks({});
  }
  std::unique_ptr<designer::World> Open(const wchar_t* text) {
    return std::make_unique<designer::World>(designer::WorldServices{files, L"C:\\CDLayouts", view, sideBar}, L"Test",
                                             text, designer::World::kOpenText);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const std::string& n : engine.Names())
      if (n.rfind("VKDefine", 0) == 0 || n.rfind("VKCalibrate", 0) == 0 || n.rfind("VKLaunchTrap", 0) == 0 ||
          n == "VKGetClayPositionEx" || n == "VKFreeTrap" || n == "VKSimStop")
        names.push_back(n);
    return names;
  }
};

template <class T>
T DesignerTrapRecord(const vk::testing::FakeEngine& engine, Entry entry, size_t arg) {
  const auto calls = engine.CallsOf(entry);
  T record{};
  EXPECT_FALSE(calls.empty());
  if (calls.empty()) return record;
  const auto& bytes = calls.back().args.at(arg).bytes;
  EXPECT_GE(bytes.size(), sizeof(T));
  std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof(T)));
  return record;
}

std::wstring TrapLine(const Trap& trap) { return std::wstring(trap.GetLayoutLine().View()); }

TEST(DesignerTrap, ReadsTheThreeLineFormsAndTheirEdges) {
  DesignerTrapBench b;
  // Eight fields: a rabbit thrown dome on its side; its clay comes back from "#Clay".
  auto world = b.Open(
      L"Trap 1,\"Low rabbit\",1.00,2.00,0.00,1.00,22.00,0.00: DrawTrap 1.00,2.00,0.00,90.00:\r\n"
      L"#Clay 1, Rabbit,\r\n");
  ASSERT_EQ(world->GetObjectCount(), 1);
  auto* rabbit = static_cast<Trap*>(world->GetTrap(1));
  EXPECT_EQ(rabbit->GetFlightMode(), Trap::kModeRabbit);
  EXPECT_EQ(rabbit->GetBankAngle(), 90.0F);
  EXPECT_EQ(rabbit->GetClayName(), L"Rabbit");
  EXPECT_FALSE(rabbit->ClayColour());
  EXPECT_EQ(rabbit->GetDirection(), 0.0F);
  EXPECT_EQ(rabbit->Samples().size(), 26U);
  EXPECT_EQ(DesignerTrapRecord<LaunchRecord>(b.engine, Entry::VKLaunchTrap, 1).clay.mass, 0.3F);  // the clay "Rabbit"

  // A ninth field "0.00" is the speed-and-angle form: the values stay as read.
  Trap speed(L" 1,\"S\",0,0,1.5,0,20,1.5,0.00,12.00,10.00,14.00,30.00,25.00,180.00: DrawTrap 0,0,1.5,90:");
  EXPECT_TRUE(speed.IsValid());
  EXPECT_EQ(speed.GetFlightMode(), Trap::kModeSpeedAngle);
  EXPECT_EQ(speed.GetLaunchAngle(), 12.0F);
  EXPECT_EQ(speed.GetLowestAngle(), 10.0F);
  EXPECT_EQ(speed.GetHighestAngle(), 14.0F);
  EXPECT_EQ(speed.GetOscillation(), 30.0F);
  EXPECT_EQ(speed.GetLaunchSpeed(), 25.0F);
  EXPECT_EQ(speed.GetBankAngle(), 180.0F);
  EXPECT_TRUE(speed.HasAngleRange());

  // The apex form is converted at once: the engine fits it and the launch values come from the
  // flight (sample 0's velocity (0, 10, 5): 26.57 degrees, 11.18).
  b.engine.ClearCalls();
  Trap apex(L" 1,\"Left, high\",0,0,0,0,20,0,5,3,3,3,10,0: DrawTrap 0,0,0,90:");
  EXPECT_TRUE(apex.IsValid());
  EXPECT_EQ(apex.GetName(), L"Left, high");
  EXPECT_EQ(apex.GetFlightMode(), Trap::kModeSpeedAngle);
  EXPECT_EQ(apex.GetApexDistance(), 0.0F);
  EXPECT_NEAR(apex.GetLaunchAngle(), 26.565F, 0.01F);
  EXPECT_NEAR(apex.GetLaunchSpeed(), 11.180F, 0.01F);
  EXPECT_EQ(apex.GetOscillation(), 10.0F);
  EXPECT_EQ(b.Names(), (std::vector<std::string>{
                           "VKDefineTrap",        "VKCalibrateTrap",     "VKSimStop",           "VKDefineTrap",
                           "VKCalibrateTrap",     "VKLaunchTrap",        "VKGetClayPositionEx", "VKGetClayPositionEx",
                           "VKGetClayPositionEx", "VKGetClayPositionEx", "VKGetClayPositionEx", "VKGetClayPositionEx",
                           "VKGetClayPositionEx", "VKGetClayPositionEx", "VKGetClayPositionEx", "VKGetClayPositionEx",
                           "VKGetClayPositionEx", "VKGetClayPositionEx", "VKGetClayPositionEx", "VKGetClayPositionEx",
                           "VKGetClayPositionEx", "VKGetClayPositionEx", "VKGetClayPositionEx", "VKGetClayPositionEx",
                           "VKGetClayPositionEx", "VKGetClayPositionEx", "VKGetClayPositionEx", "VKGetClayPositionEx",
                           "VKGetClayPositionEx", "VKGetClayPositionEx", "VKGetClayPositionEx", "VKGetClayPositionEx",
                           "VKFreeTrap"}));

  // Fifteen fields are the speed-and-angle line; a sixteenth makes the line invalid, and so do
  // fewer than eight.
  const CString fifteen = L" 1,\"A\",0,0,0,0,20,0,0,12,12,12,0,20,0";
  EXPECT_TRUE(Trap(fifteen).IsValid());
  EXPECT_FALSE(Trap(fifteen + L",7").IsValid());
  EXPECT_FALSE(Trap(L" 1,\"A\",0,0,0,0,20").IsValid());
  // A ':' in the quoted name does not end the record.
  Trap colon(L" 1,\"Peg: 3\",0,0,0,0,20,0,0,12,12,12,0,20,0: DrawTrap 0,0,0,90:");
  EXPECT_EQ(colon.GetName(), L"Peg: 3");
  EXPECT_EQ(colon.GetLaunchSpeed(), 20.0F);
}

TEST(DesignerTrap, WritesTheExactLinesOfEveryMode) {
  DesignerTrapBench b;
  auto world = b.Open(L"");
  auto first = std::make_unique<Trap>(L" 1,\"One\",0,0,0,0,20,0,0,12,10,14,30,25,180");
  world->AddObject(std::move(first), true);
  auto second = std::make_unique<Trap>(L" 2,\"Left, high\",3,4,1.5,3,24,0,0,9,9,9,0,18,0");
  Trap* trap = second.get();
  world->AddObject(std::move(second), true);
  EXPECT_EQ(TrapLine(*trap),
            L"Trap 2,\"Left, high\",3.00,4.00,1.50,3.00,24.00,1.50,0,9.00,9.00,9.00,0.00,18.00,0.00: "
            L"DrawTrap 3.00,4.00,1.50,90.00:\r\n");
  trap->SetClayName(L"Standard");
  trap->SetClayColour(0xff8000);
  EXPECT_EQ(TrapLine(*trap).substr(TrapLine(*trap).find(L"#Clay")), L"#Clay 2, Standard,ff8000\r\n");
  trap->SetClayName(L"");
  EXPECT_EQ(TrapLine(*trap).substr(TrapLine(*trap).find(L"#Clay")), L"#Clay 2, ,ff8000\r\n");

  // A new trap is in apex mode until its flight is edited; a rabbit writes eight fields.
  Trap apex;
  EXPECT_EQ(TrapLine(apex),
            L"Trap 1337,\"\",0.00,0.00,0.00,0.00,10.00,0.00,0.50,0.40,0.40,0.40,0.00,0.00: "
            L"DrawTrap 0.00,0.00,0.00,90.00:\r\n");
  TrapPoint aim{10, 0, 0};
  apex.SetFlightMode(Trap::kModeRabbit, &aim);
  EXPECT_EQ(TrapLine(apex),
            L"Trap 1337,\"\",0.00,0.00,0.00,10.00,0.00,0.00: DrawTrap 0.00,0.00,0.00,360.00:\r\n"
            L"#Clay 1337, Rabbit,\r\n");

  // What is written reads back the same, the three modes and the clay included.
  auto* rabbit = world->AddObject(std::make_unique<Trap>(L" 3,\"R\",0,0,0,0,15,0"), true);
  static_cast<Trap*>(rabbit)->SetClayName(L"Rabbit");
  const CString text = world->WriteLayout();
  auto again = b.Open(text.GetString());
  EXPECT_EQ(again->WriteLayout(), text);
  EXPECT_EQ(static_cast<Trap*>(again->GetTrap(2))->GetName(), L"Left, high");
  EXPECT_EQ(static_cast<Trap*>(again->GetTrap(3))->GetFlightMode(), Trap::kModeRabbit);
}

TEST(DesignerTrap, FillsTheEngineRecordsByteForByte) {
  DesignerTrapBench b;
  Trap trap(L" 1,\"A\",1,2,3,1,22,0,0,12,10,14,30,25,180");
  struct Case {
    int variant;
    float centre, low, high;
  };
  for (const Case& c : {Case{0, 12, 10, 14}, Case{1, 10, 10, 10}, Case{2, 12, 12, 12}, Case{3, 14, 14, 14}}) {
    const TrapDefinition d = trap.BuildTrapDefinition(c.variant);
    std::uint8_t bytes[70];
    std::memcpy(bytes, &d, sizeof bytes);
    auto at = [&bytes](int offset) {
      float v;
      std::memcpy(&v, bytes + offset, 4);
      return v;
    };
    std::int32_t size;
    std::uint32_t number;
    std::uint16_t flags;
    std::memcpy(&size, bytes, 4);
    std::memcpy(&number, bytes + 4, 4);
    std::memcpy(&flags, bytes + 68, 2);
    EXPECT_EQ(size, 70);
    EXPECT_EQ(number, 1337U);
    EXPECT_EQ(at(8), 1.0F);
    EXPECT_EQ(at(16), 3.0F);
    EXPECT_EQ(at(20), 1.0F);
    EXPECT_EQ(at(24), 22.0F);
    EXPECT_EQ(at(28), 0.0F);  // the aim's height as read
    EXPECT_EQ(at(32), 25.0F);
    EXPECT_EQ(at(36), c.centre) << c.variant;
    EXPECT_EQ(at(40), c.low) << c.variant;
    EXPECT_EQ(at(44), c.high) << c.variant;
    EXPECT_EQ(at(48), 30.0F);
    EXPECT_EQ(at(52), 180.0F);
    EXPECT_EQ(at(56) + at(60) + at(64), 0.0F);
    EXPECT_EQ(flags, kTrapAngle);
  }
  // Apex mode sends the apex values, a rabbit zeros.
  Trap apex;
  EXPECT_EQ(apex.BuildTrapDefinition(0).speedOrMeasuringDistance, 0.5F);
  EXPECT_EQ(apex.BuildTrapDefinition(0).lowest, 0.4F);
  EXPECT_EQ(apex.BuildTrapDefinition(0).flags, 0);
  Trap rabbit(L" 1,\"R\",0,0,0,0,15,0");
  EXPECT_EQ(rabbit.BuildTrapDefinition(0).flags, kTrapRolling);
  EXPECT_EQ(rabbit.BuildTrapDefinition(0).elevationOrMeasuredHeight, 0.0F);

  // The launch: size 106, the clay named exactly (case counts) or the list's first.
  const LaunchRecord standard = trap.BuildEngineClay();
  EXPECT_EQ(standard.size, 106);
  EXPECT_EQ(standard.clay.mass, 0.2F);
  EXPECT_EQ(standard.windDirection, 0.0F);
  EXPECT_EQ(standard.windSpeed, 0.0F);
  EXPECT_EQ(standard.windHeight, 10.0F);
  EXPECT_EQ(standard.roughness, 1.0F);
  EXPECT_EQ(standard.sideways + standard.elevationVariation + standard.duration, 0.0F);
  EXPECT_EQ(standard.head, 1);
  trap.SetClayName(L"rabbit");
  EXPECT_EQ(trap.BuildEngineClay().clay.mass, 0.1F);
  trap.SetClayName(L"Rabbit");
  EXPECT_EQ(trap.BuildEngineClay().clay.mass, 0.3F);
  b.app->clays.erase(b.app->clays.begin() + 1);
  trap.SetClayName(L"");
  EXPECT_EQ(trap.BuildEngineClay().clay.mass, 0.1F);  // no "Standard": the first
}

TEST(DesignerTrap, SamplesTheFlightAndStopsOnEveryRejection) {
  DesignerTrapBench b;
  Trap trap(L" 1,\"A\",0,0,0,0,20,0,0,12,12,12,0,20,0");
  b.engine.ClearCalls();
  ASSERT_EQ(trap.RecomputeFlight(), 1);
  // Speed and angle: no fitting; 26 samples at T × i / 25, then the trap is freed.
  const auto names = b.Names();
  ASSERT_EQ(names.size(), 30U);
  EXPECT_EQ(names[0], "VKSimStop");
  EXPECT_EQ(names[1], "VKDefineTrap");
  EXPECT_EQ(names[2], "VKLaunchTrap");
  EXPECT_EQ(names.back(), "VKFreeTrap");
  const auto samples = b.engine.CallsOf(Entry::VKGetClayPositionEx);
  ClayPositionRecordEx tenth{};
  std::memcpy(&tenth, samples[10].args[1].bytes.data(), sizeof tenth);
  EXPECT_EQ(tenth.size, 74);
  EXPECT_FLOAT_EQ(tenth.position.time, 1.0F);
  EXPECT_EQ(trap.FarthestSample(), 25);
  EXPECT_EQ(trap.HighestSample(), 25);  // z = 5t - t² rises until t = 2.5
  EXPECT_FLOAT_EQ(trap.SignedSampleDistance(25), 25.0F);
  EXPECT_FLOAT_EQ(trap.GetAimHandle().y, 25.0F);

  // Every answer but 0 of define, fit, launch or a sample is a rejection: no samples taken, the
  // old ones kept (2 an unknown index, 62 a trap still launched, 999 a missing engine, 37, 6).
  const float reach = trap.SignedSampleDistance(25);
  struct Case {
    Entry entry;
    std::uint16_t answer;
  };
  for (const Case& c :
       {Case{Entry::VKDefineTrap, 37}, Case{Entry::VKDefineTrap, 2}, Case{Entry::VKDefineTrap, 999},
        Case{Entry::VKLaunchTrap, 6}, Case{Entry::VKLaunchTrap, 62}, Case{Entry::VKGetClayPositionEx, 2}}) {
    DesignerTrapBench again;
    Trap t(L" 1,\"A\",0,0,0,0,20,0,0,12,12,12,0,20,0");
    ASSERT_EQ(t.RecomputeFlight(), 1);
    if (c.entry == Entry::VKDefineTrap)
      again.engine.On<Entry::VKDefineTrap>([&c](const TrapDefinition*) { return c.answer; });
    if (c.entry == Entry::VKLaunchTrap)
      again.engine.On<Entry::VKLaunchTrap>([&c](std::uint32_t, LaunchRecord* r) {
        r->duration = 1;
        return c.answer;
      });
    if (c.entry == Entry::VKGetClayPositionEx)
      again.engine.On<Entry::VKGetClayPositionEx>([&c](std::uint32_t, ClayPositionRecordEx* s) {
        s->horizontalDistance = 99;
        return c.answer;
      });
    EXPECT_EQ(t.RecomputeFlight(), -1) << c.answer;
    EXPECT_FLOAT_EQ(t.SignedSampleDistance(25), reach) << c.answer;
  }
  // A fitting answer counts too, in apex mode; and so does a library that does not load.
  {
    DesignerTrapBench again;
    Trap rabbit(L" 1,\"R\",0,0,0,0,15,0");
    ASSERT_EQ(rabbit.Samples().size(), 26U);
    again.engine.Answer(Entry::VKCalibrateTrap, 24);
    EXPECT_EQ(rabbit.RecomputeFlight(), -1);
    again.engine.Answer(Entry::VKCalibrateTrap, 0);
    again.engine.loadFails = true;
    EXPECT_EQ(rabbit.RecomputeFlight(), -1);
    EXPECT_EQ(rabbit.Samples().size(), 26U);
  }
}

TEST(DesignerTrap, KeepsLaunchAnglesTheEngineCanFly) {
  DesignerTrapBench b;
  // A flat flight from a trap on the ground is launched at 0.9 degrees, and a speed of 0 is 0.9.
  b.engine.On<Entry::VKGetClayPositionEx>([](std::uint32_t, ClayPositionRecordEx* s) {
    s->velocity[1] = 10;
    s->velocity[2] = 0.1F;  // 0.57 degrees
    return std::uint16_t(0);
  });
  Trap rabbit(L" 1,\"R\",0,0,0,0,15,0");
  EXPECT_EQ(rabbit.GetLaunchAngle(), 0.9F);
  EXPECT_EQ(rabbit.GetLowestAngle(), 0.9F);
  b.engine.On<Entry::VKGetClayPositionEx>([](std::uint32_t, ClayPositionRecordEx*) { return std::uint16_t(0); });
  rabbit.RecomputeFlight();
  EXPECT_EQ(rabbit.GetLaunchSpeed(), 0.9F);

  struct Case {
    float z, angle, expected;
  };
  for (const Case& c : {Case{0, 0, 0.9F}, Case{0, 0.5F, 0.9F}, Case{0, 1, 1}, Case{0, -0.5F, -0.5F},
                        Case{2, 0.5F, 0.9F}, Case{-1, 0.5F, 0.5F}}) {
    Trap t(L" 1,\"A\",0,0,0,0,20,0,0,12,12,12,0,20,0");
    t.SetPosition(0, 0, c.z);
    t.SetLaunchAngle(c.angle);
    EXPECT_EQ(t.GetLaunchAngle(), c.expected) << c.z << " " << c.angle;
    EXPECT_EQ(t.GetHighestAngle(), c.expected);
    t.SetLaunchAngles(c.angle, c.angle, 5);
    EXPECT_EQ(t.GetLowestAngle(), c.expected);
    EXPECT_EQ(t.GetHighestAngle(), 5.0F);
  }
  Trap t(L" 1,\"A\",0,0,0,0,20,0,0,12,12,12,0,20,0");
  t.SetLaunchSpeed(-3);
  EXPECT_EQ(t.GetLaunchSpeed(), 0.9F);
  t.SetOscillation(100, false);
  t.SetOscillation(200, true);
  EXPECT_EQ(t.GetOscillation(), 180.0F);
  t.SetOscillation(80, false);
  t.SetOscillation(200, true);
  EXPECT_EQ(t.GetOscillation(), 0.0F);
  t.SetOscillation(200, false);
  EXPECT_EQ(t.GetOscillation(), 200.0F);
}

TEST(DesignerTrap, AFlightModeTheEngineRefusesIsPutBackWithItsBox) {
  DesignerTrapBench b;
  auto world = b.Open(L"");
  auto* trap =
      static_cast<Trap*>(world->AddObject(std::make_unique<Trap>(L" 1,\"A\",0,0,0,0,20,0,0,12,10,14,30,25,0"), true));
  const CString before = trap->GetLayoutLine();
  struct Case {
    Entry entry;
    std::uint16_t answer;
  };
  for (const Case& c : {Case{Entry::VKDefineTrap, 37}, Case{Entry::VKDefineTrap, 62}, Case{Entry::VKCalibrateTrap, 6},
                        Case{Entry::VKCalibrateTrap, 2}}) {
    b.engine.Answer(Entry::VKDefineTrap, 0);
    b.engine.Answer(Entry::VKCalibrateTrap, 0);
    b.engine.Answer(c.entry, c.answer);
    b.view.boxes.clear();
    const TrapPoint aim{5, 5, 0};
    trap->SetFlightMode(Trap::kModeSpeedAngle, &aim);
    ASSERT_EQ(b.view.boxes.size(), 1U) << c.answer;
    EXPECT_EQ(b.view.boxes[0].text, L"Flight path is impossible");
    EXPECT_EQ(b.view.boxes[0].caption, L"Sorry, but...");
    EXPECT_EQ(b.view.boxes[0].style, 0x30U);
    EXPECT_EQ(trap->GetLayoutLine(), before) << c.answer;
  }
  b.engine.Answer(Entry::VKDefineTrap, 0);
  b.engine.Answer(Entry::VKCalibrateTrap, 0);
  b.view.boxes.clear();
  const TrapPoint aim{0, -30, 2};
  trap->SetFlightMode(Trap::kModeSpeedAngle, &aim);
  EXPECT_TRUE(b.view.boxes.empty());
  EXPECT_EQ(trap->GetFlightMode(), Trap::kModeSpeedAngle);
  EXPECT_EQ(trap->GetDirection(), 180.0F);
  EXPECT_EQ(trap->GetAim().z, 2.0F);
  EXPECT_EQ(trap->GetApexDistance() + trap->GetApexHeight() + trap->GetApexLow() + trap->GetApexHigh(), 0.0F);
  EXPECT_NEAR(trap->GetLaunchAngle(), 26.565F, 0.01F);

  // Rabbit and back: the bank and the clay follow; apex values come from the aim.
  trap->SetClayName(L"Midi");
  trap->SetFlightMode(Trap::kModeRabbit);
  EXPECT_EQ(trap->GetBankAngle(), 90.0F);
  EXPECT_EQ(trap->GetClayName(), L"Rabbit");
  EXPECT_EQ(trap->GetOscillation(), 0.0F);
  trap->SetFlightMode(Trap::kModeApex);
  EXPECT_EQ(trap->GetBankAngle(), 0.0F);
  EXPECT_FALSE(trap->ClayName());
  EXPECT_FLOAT_EQ(trap->GetApexDistance(), 7.5F);
  EXPECT_FLOAT_EQ(trap->GetApexHeight(), 3.75F);
}

TEST(DesignerTrap, MovesWithItsAimAndBackWhenTheEngineRefuses) {
  DesignerTrapBench b;
  auto world = b.Open(L"");
  // An apex trap lifted off the ground continues in speed-and-angle form.
  auto* apex = static_cast<Trap*>(world->AddObject(std::make_unique<Trap>(), true));
  ASSERT_EQ(apex->GetFlightMode(), Trap::kModeApex);
  apex->MoveTo(2, 3, 1.5F);
  EXPECT_EQ(apex->GetFlightMode(), Trap::kModeSpeedAngle);
  EXPECT_EQ(apex->GetAim().x, 2.0F);
  EXPECT_EQ(apex->GetAim().y, 13.0F);
  EXPECT_EQ(apex->GetAim().z, 1.5F);

  // Dropping to the ground with a negative lowest angle gives 0.9; below the ground 0, aim at 0.
  struct Case {
    float z, expected;
  };
  for (const Case& c : {Case{0, 0.9F}, Case{-1, 0}}) {
    auto* t =
        static_cast<Trap*>(world->AddObject(std::make_unique<Trap>(L" 1,\"A\",0,0,2,0,20,2,0,5,-10,20,0,20,0"), true));
    t->MoveTo(0, 0, c.z);
    EXPECT_EQ(t->GetLowestAngle(), c.expected) << c.z;
    EXPECT_EQ(t->GetLaunchAngle(), c.expected);
    EXPECT_EQ(t->GetAim().z, 0.0F);
  }

  // A refused flight puts position, aim and direction back, with the box.
  auto* t =
      static_cast<Trap*>(world->AddObject(std::make_unique<Trap>(L" 1,\"A\",1,1,0,1,21,0,0,12,12,12,0,20,0"), true));
  const CString before = t->GetLayoutLine();
  b.engine.Answer(Entry::VKDefineTrap, 37);
  b.view.boxes.clear();
  t->MoveTo(5, 5, 3);
  EXPECT_EQ(t->GetLayoutLine(), before);
  ASSERT_EQ(b.view.boxes.size(), 1U);
  EXPECT_EQ(b.view.boxes[0].text, L"Flight path is impossible.");
}

TEST(DesignerTrap, RaisesARabbitThroughTheSecondView) {
  DesignerTrapBench b;
  Trap rabbit(L" 1,\"R\",0,0,0,0,15,0");
  // Sample 25 lies 25 m along and 6.25 m high: an elevation of 90 is taken as 89.9.
  b.engine.ClearCalls();
  EXPECT_EQ(rabbit.SetRabbitElevation(90), 1);
  const double reach = std::hypot(25.0, 6.25);
  EXPECT_NEAR(rabbit.GetAim().y, std::cos(89.9 * 3.14159265 / 180) * reach, 1e-3);
  EXPECT_NEAR(rabbit.GetAim().z, std::sin(89.9 * 3.14159265 / 180) * reach, 1e-3);
  EXPECT_EQ(b.Names(), (std::vector<std::string>{"VKDefineTrap", "VKCalibrateTrap"}));

  // A refusal (any answer) puts the aim back and says so.
  const TrapPoint aim = rabbit.GetAim();
  b.engine.Answer(Entry::VKCalibrateTrap, 24);
  EXPECT_EQ(rabbit.SetRabbitElevation(30), 0);
  EXPECT_EQ(rabbit.GetAim().y, aim.y);
  EXPECT_EQ(rabbit.GetAim().z, aim.z);
  ASSERT_EQ(b.platform.boxes.size(), 1U);
  EXPECT_EQ(b.platform.boxes[0].text, L"Flight path is impossible.");
  // Not a rabbit: nothing to do.
  Trap speed(L" 1,\"A\",0,0,0,0,20,0,0,12,12,12,0,20,0");
  EXPECT_EQ(speed.SetRabbitElevation(30), 1);
}

}  // namespace
