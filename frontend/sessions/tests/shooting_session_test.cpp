/*
 * Checks the base behaviour of a shooting session against a fake frame that records what the
 * session asks of it. Sessions are given the frame by Attach or Start, are driven through their
 * virtual methods, and the tests then read the frame's recorded calls, uploads, panel messages and
 * shown distances. One test pins the position of the virtual methods in the table, and the others
 * cover the refusal to start, the packing of panel values, and distances in metres and yards.
 */
#include "sessions/shooting_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_session_frame.h"
#include "sessions/layout_sessions.h"

namespace {

using vk::testing::FakeSessionFrame;

// A session that overrides nothing.
class PlainSession : public CShootingSession {};

// The numbers after the calls are the slot positions that SlotsKeepTheirOrder checks. Calls go
// through the base pointer, so they are dispatched through the table just as for a derived
// session.
TEST(ShootingSession, OverridingNothingGivesTheFramesDefaultInEverySlot) {
  FakeSessionFrame frame;
  frame.SetSingleTargets(2);
  // 1.25 has an exact binary form, so the speed read back further down can be compared with
  // EXPECT_EQ.
  frame.settings.ClaySpeed = 1.25;
  auto* session = new PlainSession;
  CShootingSession* base = session;

  base->Attach(&frame, 1);  // 1
  EXPECT_EQ(base->GetFrame(), &frame);
  EXPECT_EQ(base->GetPanelWindow(), nullptr);  // 2
  EXPECT_EQ(base->UsesCustomSidebar(), 0);     // 3
  EXPECT_EQ(base->Start(&frame), 0);           // 4
  EXPECT_EQ(frame.calls, std::vector<std::string>{"CheckFlightData"});
  // Start has just recorded its flight data check; it is cleared so that the later test for an
  // empty list covers only the calls from OnStopped on.
  frame.calls.clear();
  base->OnStopped(&frame);  // 5
  LaunchRecord launch{};
  launch.size = 106;
  const LaunchRecord before = launch;
  EXPECT_EQ(base->AdjustLaunch(&launch), 0);  // 7
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit is meant
  EXPECT_EQ(std::memcmp(&launch, &before, sizeof launch), 0);
  ShotRecord barrels[2] = {};
  EXPECT_EQ(base->OnGunParametersSet(barrels), 0);  // 8
  // Starts with a text so that a default that cleared or replaced it would show.
  CString status = L"Ready";
  EXPECT_EQ(base->BeginTarget(&status), 0);  // 10
  EXPECT_EQ(status, L"Ready");
  EXPECT_EQ(base->GetTargetSpeed(), 1.25);  // 11
  EXPECT_EQ(base->CountdownTick(), 0);      // 12
  EXPECT_EQ(base->SelectNextTarget(), -1);  // 13
  EXPECT_EQ(base->Release(), -1);           // 14
  SimShotRecord event{};
  EXPECT_EQ(base->OnEngineEvent(1, &event), -1);  // 15
  EXPECT_EQ(base->OnEngineEvent(2, &event), -1);
  EXPECT_EQ(base->EvaluateShot(&event, &barrels[0]), 0);  // 16
  EXPECT_EQ(base->FilterDisplayFlags(0x4000), 0x4000);    // 17
  EXPECT_EQ(base->FilterDisplayFlags(0x5000), 0x5000);
  int counted = 0;
  EXPECT_EQ(base->ScoreTarget(1, 1, &counted), 0);  // 18
  EXPECT_EQ(counted, 0);
  EXPECT_EQ(base->ChargeTarget(2), 0);                         // 19
  EXPECT_EQ(vk::testing::U8(base->GetNoHitText()), "msg430");  // 20
  EXPECT_TRUE(base->AdvanceTarget());                          // 21
  base->OnFinished(5, 2, 0);                                   // 22
  base->OnTargetAbort();                                       // 23
  EXPECT_TRUE(base->ConfirmChange());                          // 24
  EXPECT_EQ(base->GetStationName(), nullptr);                  // 25
  EXPECT_EQ(base->GetShotLog(), nullptr);                      // 26
  base->SetSightAdjustment(1, 2);                              // 27
  // The same variable goes through all seven codes, and its value is checked once after the loop.
  int launchMode = 1;
  for (int code = 1; code <= 7; ++code) {
    EXPECT_EQ(base->OnFrameEvent(code, &launchMode), 0) << code;  // 28
  }
  EXPECT_EQ(launchMode, 1);
  EXPECT_EQ(base->OnAttached(), 0);  // 30
  base->OnStepTimer();               // 31
  // None of these asked anything of the frame.
  EXPECT_TRUE(frame.calls.empty());
  EXPECT_TRUE(frame.sequences.empty());
  EXPECT_TRUE(frame.boxes.empty());
  EXPECT_TRUE(frame.panelMessages.empty());

  EXPECT_EQ(base->PrepareTrap(3, nullptr, 4), 1);  // 6: the engine prepares it, adjusted by the session
  EXPECT_EQ(frame.calls, std::vector<std::string>{"PrepareTrapInEngine 3 4"});
  EXPECT_EQ(frame.adjuster, base);

  // The list is compared whole, so the entry left by PrepareTrap has to go first.
  frame.calls.clear();
  base->UploadScore();  // 29: the session's score to the score service
  EXPECT_EQ(frame.calls, std::vector<std::string>{"GetScoreString 0"});
  ASSERT_EQ(frame.uploads.size(), 1u);

  // Station and trap share the height 1.5, so the distance is the 3-4-5 triangle: sqrt(9 + 16) =
  // 5.
  frame.stationPositions[1] = {0, 0, 1.5};
  frame.trapPositions[1] = {3, 4, 1.5};
  base->ShowTargetDistances(frame.Layout(), 1, 1, 0);  // 9
  ASSERT_EQ(frame.shownDistances.size(), 1u);
  EXPECT_DOUBLE_EQ(frame.shownDistances[0].first, 5.0);

  delete base;  // 0
}

// The slots keep their order: pointers to virtual members hold 1 + the byte offset in the
// table under the ABI both builds use, where the destructor takes two entries.
template <typename Member>
int SlotOf(Member member) {
  // Only the first word of the member pointer is copied, the one holding 1 + offset. With 8-byte
  // pointers Attach sits in the third entry, at offset 16: (17 - 1) / 8 = 2, less 1 for the
  // destructor's second entry gives slot 1.
  std::ptrdiff_t value = 0;
  std::memcpy(&value, &member, sizeof value);
  return static_cast<int>((value - 1) / static_cast<std::ptrdiff_t>(sizeof(void*))) - 1;
}

// A virtual method inserted, removed or moved in the class shifts those after it, and the checks
// fail from that point on.
TEST(ShootingSession, SlotsKeepTheirOrder) {
  using S = CShootingSession;
  EXPECT_EQ(SlotOf(&S::Attach), 1);
  EXPECT_EQ(SlotOf(&S::GetPanelWindow), 2);
  EXPECT_EQ(SlotOf(&S::UsesCustomSidebar), 3);
  EXPECT_EQ(SlotOf(&S::Start), 4);
  EXPECT_EQ(SlotOf(&S::OnStopped), 5);
  EXPECT_EQ(SlotOf(&S::PrepareTrap), 6);
  EXPECT_EQ(SlotOf(&S::AdjustLaunch), 7);
  EXPECT_EQ(SlotOf(&S::OnGunParametersSet), 8);
  EXPECT_EQ(SlotOf(&S::ShowTargetDistances), 9);
  EXPECT_EQ(SlotOf(&S::BeginTarget), 10);
  EXPECT_EQ(SlotOf(&S::GetTargetSpeed), 11);
  EXPECT_EQ(SlotOf(&S::CountdownTick), 12);
  EXPECT_EQ(SlotOf(&S::SelectNextTarget), 13);
  EXPECT_EQ(SlotOf(&S::Release), 14);
  EXPECT_EQ(SlotOf(&S::OnEngineEvent), 15);
  EXPECT_EQ(SlotOf(&S::EvaluateShot), 16);
  EXPECT_EQ(SlotOf(&S::FilterDisplayFlags), 17);
  EXPECT_EQ(SlotOf(&S::ScoreTarget), 18);
  EXPECT_EQ(SlotOf(&S::ChargeTarget), 19);
  EXPECT_EQ(SlotOf(&S::GetNoHitText), 20);
  EXPECT_EQ(SlotOf(&S::AdvanceTarget), 21);
  EXPECT_EQ(SlotOf(&S::OnFinished), 22);
  EXPECT_EQ(SlotOf(&S::OnTargetAbort), 23);
  EXPECT_EQ(SlotOf(&S::ConfirmChange), 24);
  EXPECT_EQ(SlotOf(&S::GetStationName), 25);
  EXPECT_EQ(SlotOf(&S::GetShotLog), 26);
  EXPECT_EQ(SlotOf(&S::SetSightAdjustment), 27);
  EXPECT_EQ(SlotOf(&S::OnFrameEvent), 28);
  EXPECT_EQ(SlotOf(&S::UploadScore), 29);
  EXPECT_EQ(SlotOf(&S::OnAttached), 30);
  EXPECT_EQ(SlotOf(&S::OnStepTimer), 31);
}

TEST(ShootingSession, StartRefusesWithoutFlightData) {
  FakeSessionFrame frame;
  PlainSession session;
  frame.flightDataWarning = 1;
  EXPECT_EQ(session.Start(&frame), -1);
  // Attach was not called here: Start itself takes the frame, and keeps it even when it refuses.
  EXPECT_EQ(session.GetFrame(), &frame);
  frame.flightDataWarning = 2;  // another warning bit: the flight data is there
  EXPECT_EQ(session.Start(&frame), 0);
}

TEST(ShootingSession, PanelNotificationOfScoredTargets) {
  FakeSessionFrame frame;
  CSingleTargetShootingSession session;
  session.Attach(&frame, 0);
  session.NotifyPanel(kPanelTargetScored, CShootingSession::ScoredTargetsValue(3, 2));
  ASSERT_EQ(frame.panelMessages.size(), 1u);
  EXPECT_EQ(frame.panelMessages[0].panel, frame.mainForm);
  EXPECT_EQ(frame.panelMessages[0].code, 16);
  // The first count travels in the high 16 bits and the second in the low 16, so 3 and 2 make
  // 0x30002.
  EXPECT_EQ(frame.panelMessages[0].value >> 16, 3);
  EXPECT_EQ(frame.panelMessages[0].value & 0xFFFF, 2);
  // The second count is cut to 16 bits: 0x12345 becomes 0x2345, and its top bit does not spill
  // into the 100.
  EXPECT_EQ(CShootingSession::ScoredTargetsValue(100, 0x12345), (100 << 16) | 0x2345);

  // Without a panel nothing is sent.
  PlainSession plain;
  // The frame is shared with the session above, so a count still at 1 means that this call added
  // no message.
  plain.Attach(&frame, 0);
  plain.NotifyPanel(kPanelSessionAttached, 0);
  EXPECT_EQ(frame.panelMessages.size(), 1u);
}

TEST(ShootingSession, TargetDistances) {
  struct Case {
    const char* what;
    int imperial;
    int trapB;
    double a, b;
  };
  // A yard is 0.9144 m, so 9.144 m is 10 yards and 18.288 m is 20. Trap 0 as the second one means
  // there is none, and its distance is then -1 in either unit.
  const Case cases[] = {
      {"one trap, metres", 0, 0, 9.144, -1.0},
      {"one trap, yards", 1, 0, 10.0, -1.0},
      {"a pair, metres", 0, 2, 9.144, 18.288},
      {"a pair, yards", 1, 2, 10.0, 20.0},
  };
  for (const Case& c : cases) {
    // A new frame for each case keeps the count of shown distances at one.
    FakeSessionFrame frame;
    frame.settings.ImperialMeasures = c.imperial;
    frame.stationPositions[3] = {1, 2, 1.6};
    // Each trap is moved from the station along one axis only, so the distance equals the offset.
    // The second offset is negative, yet its distance comes out positive. Adding and subtracting
    // the station's coordinates can round, hence the tolerance in the checks.
    frame.trapPositions[1] = {1 + 9.144, 2, 1.6};
    frame.trapPositions[2] = {1, 2 - 18.288, 1.6};
    PlainSession session;
    session.Attach(&frame, 0);
    session.ShowTargetDistances(frame.Layout(), 3, 1, c.trapB);
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(session.GetDistanceA(), c.a, 1e-9);
    EXPECT_NEAR(session.GetDistanceB(), c.b, 1e-9);
    ASSERT_EQ(frame.shownDistances.size(), 1u);
    EXPECT_NEAR(frame.shownDistances[0].first, c.a, 1e-9);
    EXPECT_NEAR(frame.shownDistances[0].second, c.b, 1e-9);
  }
}

}  // namespace
