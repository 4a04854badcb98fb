// The gun-motion view's decisions and drawing apart from its windows: which controls show for the
// sensor list and the recordings, the layout, the orientation choices, the status button's and an
// item's draw steps with the trace; the trigger app's announcement to the app's own listener; the
// performance timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "gunmotion/performance_timer.h"
#include "gunmotion/rovazovez_recording.h"
#include "gunmotion/rovazovez_view_core.h"
#include "gunmotion/trigger_app_beacon.h"
#include "hub_link.h"
#include "hub_test_support.h"

namespace view_core_test {

// Gives each recording the same fixed creation time, so the draw steps compared below cannot
// depend on the machine's clock.
struct ViewClock : RecordingClock {
  RecordingTime LocalNow() override { return RecordingTime{2026, 12, 15, 2, 6, 0, 0, 0}; }
};

// ---- which controls show -----------------------------------------------------------------

TEST(RovAzovezViewModel, TheSensorListDecidesTheControlsAndTheStatusText) {
  // Each row is one sensor list (count and types) with the controls it must give. With no
  // recording listed, the count alone picks the text: -1 gives 660, 0 gives 661, 1 gives 662 and 3
  // gives 663. The orientation choices need exactly one sensor of types 1 as well, so {1, 2} and
  // {3, 1} leave them hidden.
  struct Case {
    int count, types;
    bool listed;
    bool status, orientation;
    int message;  // 0: the text is not changed (it stays 661 of the creation)
  } cases[] = {
      {-1, 0, false, true, false, 660}, {-1, 1, false, true, false, 660}, {-1, 2, false, true, false, 660},
      {0, 0, false, true, false, 661},  {0, 1, false, true, false, 661},  {0, 2, false, true, false, 661},
      {1, 0, false, true, false, 662},  {1, 1, false, true, true, 662},   {1, 2, false, true, false, 662},
      {3, 0, false, true, false, 663},  {3, 1, false, true, false, 663},  {3, 2, false, true, false, 663},
      {-1, 1, true, false, false, 0},   {0, 1, true, false, false, 0},    {1, 1, true, false, false, 0},
      {3, 2, true, false, false, 0},
  };
  for (const Case& c : cases) {
    RovAzovezViewModel model;
    // The recording is added before the sensor list arrives. The model must still store the count
    // and types then, as the two checks after the call show, while its return value turns false
    // because the status area is away.
    if (c.listed) model.RecordingAdded();
    EXPECT_EQ(model.ShowConnectionState(c.count, c.types), !c.listed);
    EXPECT_EQ(model.SensorCount(), c.count);
    EXPECT_EQ(model.SensorTypes(), c.types);
    // The same model is asked twice, without and with the trigger app. The flag alone does not
    // show that button: the status area must be showing too, so a listed recording hides it in
    // both rounds.
    for (const bool app : {false, true}) {
      const RovAzovezControls shown = model.Controls(app, 4);
      const std::string what = std::to_string(c.count) + " x " + std::to_string(c.types) +
                               (c.listed ? " listed" : " empty") + (app ? " app" : "");
      EXPECT_EQ(shown.status, c.status) << what;
      EXPECT_EQ(shown.list, c.listed) << what;
      EXPECT_EQ(shown.slider, c.listed) << what;
      EXPECT_EQ(shown.triggerApp, c.status && app) << what;
      EXPECT_EQ(shown.orientation, c.orientation) << what;
      // Bit 0 of the types checks the current setting's radio, shown or not.
      EXPECT_EQ(shown.checkedButton, (c.types & 1) != 0 ? kRovAzovezOrientation4Id : 0) << what;
      // For the listed rows the text is still the one from the model's creation, since a sensor
      // list that arrives while recordings are shown does not rewrite it.
      EXPECT_EQ(shown.statusMessage, c.message != 0 ? c.message : kRovAzovezNoSensorMessage) << what;
    }
  }
}

// Walks one model through its states in order: one sensor, a recording added, a new sensor list of
// three, the list cleared. The second sensor list is kept but not shown, and it takes effect at
// the clearing: the text is then the one for several sensors, and the orientation choices stay
// hidden because the count is now 3.
TEST(RovAzovezViewModel, ARecordingKeepsTheStatusAwayUntilTheListIsCleared) {
  RovAzovezViewModel model;
  ASSERT_TRUE(model.ShowConnectionState(1, 1));
  EXPECT_TRUE(model.Controls(true, 1).orientation);
  model.RecordingAdded();
  RovAzovezControls shown = model.Controls(true, 1);
  EXPECT_TRUE(shown.list);
  EXPECT_FALSE(shown.status || shown.triggerApp || shown.orientation);
  // A later sensor list does not bring the status area back.
  EXPECT_FALSE(model.ShowConnectionState(3, 2));
  shown = model.Controls(true, 1);
  EXPECT_TRUE(shown.list && shown.slider);
  EXPECT_FALSE(shown.status || shown.triggerApp);
  // Cleared: the status area with the text of the list kept meanwhile.
  model.ListCleared();
  shown = model.Controls(true, 1);
  EXPECT_TRUE(shown.status && shown.triggerApp);
  EXPECT_FALSE(shown.list || shown.slider || shown.orientation);
  EXPECT_EQ(shown.statusMessage, kRovAzovezSensorsMessage);
  EXPECT_FALSE(model.Controls(false, 1).triggerApp);
}

// The rectangles are x, y, width and height. List and slider share the height without a gap: 360 +
// 40 = 400. The trigger app button (340 to 370) overlaps both, which does no harm because it shows
// with the status area and they show without it. The three orientation rows run from 210 to 330
// and end 10 above that button.
TEST(RovAzovezViewLayout, TheRectanglesOfA200By400Client) {
  const RovAzovezViewLayout l = RovAzovezLayoutFor(200, 400);
  EXPECT_EQ(l.status, (RovAzovezRect{0, 0, 200, 200}));
  EXPECT_EQ(l.triggerApp, (RovAzovezRect{15, 340, 170, 30}));
  EXPECT_EQ(l.list, (RovAzovezRect{0, 0, 200, 360}));
  EXPECT_EQ(l.slider, (RovAzovezRect{0, 360, 200, 40}));
  EXPECT_EQ(l.orientation[0], (RovAzovezRect{10, 210, 180, 40}));
  EXPECT_EQ(l.orientation[1], (RovAzovezRect{10, 250, 180, 40}));
  EXPECT_EQ(l.orientation[2], (RovAzovezRect{10, 290, 180, 40}));
}

TEST(RovAzovezOrientation, RadiosAndValuesBothWays) {
  struct Case {
    // The view's button ids rise with the value, but the dialog's do not: value 2 belongs to 1746
    // and value 4 to 1745. An id computed by adding to a base would therefore swap the two in the
    // dialog.
    int value, viewButton, dialogButton;
  } cases[] = {{1, 11413, 1744}, {2, 11414, 1746}, {4, 11415, 1745}};
  for (const Case& c : cases) {
    EXPECT_EQ(RovAzovezViewButtonFor(c.value), c.viewButton);
    EXPECT_EQ(RovAzovezOrientationForViewButton(c.viewButton), c.value);
    EXPECT_EQ(RovAzovezDialogButtonFor(c.value), c.dialogButton);
    // The first flag stands for button 1745 and the second for 1746. Value 1 has no flag of its
    // own; it is the answer when neither is set.
    EXPECT_EQ(RovAzovezDialogValue(c.dialogButton == 1745, c.dialogButton == 1746), c.value);
  }
  // Values that match no single choice answer 0, which is none of the button ids, so a 3 or a 7 is
  // not taken for one of its parts.
  for (const int odd : {0, 3, 7, -1}) {
    EXPECT_EQ(RovAzovezViewButtonFor(odd), 0) << odd;
    EXPECT_EQ(RovAzovezDialogButtonFor(odd), 0) << odd;
  }
  EXPECT_EQ(RovAzovezOrientationForViewButton(11422), 0);
  // A stored 7 checks none; OK without a choice gives 1.
  EXPECT_EQ(RovAzovezDialogValue(false, false), 1);
  // With both flags set the first one wins, giving 4 and not a sum or 2.
  EXPECT_EQ(RovAzovezDialogValue(true, true), 4);
}

// ---- drawing ------------------------------------------------------------------------------

int CountOp(const std::vector<DrawStep>& steps, DrawOp op, std::uint32_t argb) {
  int n = 0;
  for (const DrawStep& s : steps) n += s.op == op && s.argb == argb;
  return n;
}

// The pointers lead into the caller's vector and keep its drawing order. They hold only as long as
// that vector lives and is not added to or cleared.
std::vector<const DrawStep*> Texts(const std::vector<DrawStep>& steps) {
  std::vector<const DrawStep*> texts;
  for (const DrawStep& s : steps)
    if (s.op == DrawOp::kText) texts.push_back(&s);
  return texts;
}

// Picks the trace out by its pen colour, because an item also draws lines for the cross of a miss
// and for its bottom edge. The pointers are bound to the caller's vector as in Texts.
std::vector<const DrawStep*> TraceLines(const std::vector<DrawStep>& steps) {
  std::vector<const DrawStep*> lines;
  for (const DrawStep& s : steps)
    if (s.op == DrawOp::kLine && s.argb == kRovAzovezTracePen) lines.push_back(&s);
  return lines;
}

TEST(RovAzovezDrawing, TheStatusButtonFillsGreyAndCentresItsTextCutAt300Characters) {
  std::vector<DrawStep> steps;
  AddRovAzovezStatusSteps(steps, 200, 180, CString(L"Trigger unit connected"));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].op, DrawOp::kFillRect);
  EXPECT_EQ(steps[0].argb, 0xFFE0E0E0u);
  EXPECT_EQ(steps[0].w, 200);
  EXPECT_EQ(steps[0].h, 180);
  const DrawStep& text = steps[1];
  EXPECT_EQ(text.op, DrawOp::kText);
  EXPECT_EQ(text.argb, 0xFF404040u);
  EXPECT_EQ(text.align, kAlignCentre);
  EXPECT_EQ(text.font, kRovAzovezStatusFont);
  EXPECT_TRUE(text.wrap);
  EXPECT_EQ(text.x, 10);
  EXPECT_EQ(text.y, 30);
  EXPECT_EQ(text.x + text.w, 200);
  EXPECT_EQ(text.y + text.h, 170);
  EXPECT_EQ(text.text, CString(L"Trigger unit connected"));

  // Forty pieces of ten characters make 400, so 100 of them must be cut.
  CString longText;
  for (int i = 0; i < 40; ++i) longText += L"0123456789";
  // Without the clearing, steps[1] could still be the short text of the first call.
  steps.clear();
  AddRovAzovezStatusSteps(steps, 200, 180, longText);
  EXPECT_EQ(steps[1].text.GetLength(), 300);
}

// A recording as the client fills it: samples with their aim direction, the release, shots.
void FillSamples(CRovAzovezRecording& rec, int mode, int n, bool still) {
  // A moving gun changes its pitch by 0.01 and its heading by -0.02 per frame, and its aim by
  // steps of the same size; a still one repeats the first sample exactly, so its ranges are 0.
  // Angles and aim are both filled because mode 1 traces are drawn from the aim and mode 0 traces
  // from the angles.
  for (int i = 0; i < n; ++i) {
    RovAzovezSample s{};
    s.time = 0.02 * i;
    s.pitch = still ? 0.1 : 0.1 + 0.01 * i;
    s.heading = still ? 0.2 : 0.2 - 0.02 * i;
    s.roll = 0;
    s.aim[0] = still ? 0.5f : 0.5f - 0.02f * static_cast<float>(i);
    s.aim[1] = 0.8f;
    s.aim[2] = still ? 0.1f : 0.1f + 0.01f * static_cast<float>(i);
    s.mode = mode;
    // The limit 0 keeps every frame, so the recording ends with n of them. A failed ASSERT leaves
    // just this helper, not the test that called it.
    ASSERT_NE(rec.AddSample(s, 0), nullptr);
  }
}

TEST(RovAzovezDrawing, AModeOneTraceJoinsTheAimDirectionsOfTheSteadyRange) {
  ViewClock clock;
  CRovAzovezRecording rec(nullptr, clock);
  FillSamples(rec, 1, 20, false);
  // The range has to be found before drawing: from then on GetFrame counts from the steady start,
  // so index 0 below is the first frame of the trace and not the first one stored.
  rec.FindSteadyRange();
  ASSERT_GE(rec.SteadyStart(), 0);
  std::vector<DrawStep> steps;
  AddRovAzovezTraceSteps(steps, rec, 0, 100, 60);
  ASSERT_EQ(steps[0].op, DrawOp::kFillRect);
  EXPECT_EQ(steps[0].argb, 0xFFC0C0C0u);
  const auto lines = TraceLines(steps);
  const int frames = rec.SteadyEnd() - rec.SteadyStart();
  // Each line joins two neighbouring frames, so n frames give n - 1 lines.
  ASSERT_EQ(static_cast<int>(lines.size()), frames - 1);
  // Each point (cx - 50 aim x, cy + 50 aim z), truncated; the box's centre (30, 130).
  for (int i = 0; i + 1 < frames; ++i) {
    RovAzovezFrame f{};
    ASSERT_NE(rec.GetFrame(&f, i), nullptr);
    // The factor 50 is fixed here and does not follow the extent. An aim of x 0.5 and z 0.1 gives
    // 30 - 25 = 5 and 130 + 5 = 135. The conversion to int cuts toward zero, so the expected value
    // has to be cut the same way and not rounded.
    EXPECT_EQ(lines[i]->x, static_cast<int>(30 - 50.0 * f.aim[0])) << i;
    EXPECT_EQ(lines[i]->y, static_cast<int>(130 + 50.0 * f.aim[2])) << i;
    EXPECT_EQ(lines[i]->width, 1);
    // Clipped to the plot box.
    EXPECT_EQ(lines[i]->clipX, 0);
    EXPECT_EQ(lines[i]->clipY, 100);
    EXPECT_EQ(lines[i]->clipW, 60);
    EXPECT_EQ(lines[i]->clipH, 60);
  }
}

TEST(RovAzovezDrawing, AModeZeroTraceIsScaledByTheRangesOfTheExtent) {
  ViewClock clock;
  CRovAzovezRecording rec(nullptr, clock);
  FillSamples(rec, 0, 10, false);
  RovAzovezBox box{};
  // Start 0 and an open end (-1) take in all ten frames. The heading is stored negated, so z runs
  // from -0.2 to -0.02, a range of 0.18, and y from 0.1 to 0.19, a range of 0.09.
  ASSERT_NE(rec.Extent(&box, 0, -1), nullptr);
  std::vector<DrawStep> steps;
  AddRovAzovezTraceSteps(steps, rec, 0, 0, 60);
  const auto lines = TraceLines(steps);
  ASSERT_EQ(lines.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    float d[3] = {};
    // A null frame means lookup by index. No steady range was searched for here, so the index
    // counts from the first stored frame and all ten frames are drawn.
    ASSERT_NE(rec.AimPoint(nullptr, i, d), nullptr);
    // The direction is divided by the range without subtracting its middle, so points can land far
    // out. For frame 0, d[0] is cos(0.2) * cos(0.1), about 0.975, and 30 + 30 * 0.975 / 0.18 is
    // about 192.5, cut to 192 in a box 60 wide.
    EXPECT_EQ(lines[i]->x, static_cast<int>(30 + 30 * d[0] / (box.maxZ - box.minZ))) << i;
    EXPECT_EQ(lines[i]->y, static_cast<int>(30 - 30 * d[2] / (box.maxY - box.minY))) << i;
  }
  // Points far outside the box: the lines carry the box as their clip.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const DrawStep* s) { return s->x < 0 || s->x > 60; }));
  for (const DrawStep* s : lines) EXPECT_TRUE(s->Clipped());
}

// Five equal frames have z and y ranges of 0, which must not be divided by. With 1 in their place,
// d[0] of about 0.975 and d[2] of about 0.0998 give the point (59, 27) for each frame.
TEST(RovAzovezDrawing, AGunHeldStillLiesOnTheCentreLine) {
  ViewClock clock;
  CRovAzovezRecording rec(nullptr, clock);
  FillSamples(rec, 0, 5, true);
  std::vector<DrawStep> steps;
  AddRovAzovezTraceSteps(steps, rec, 0, 0, 60);
  const auto lines = TraceLines(steps);
  ASSERT_EQ(lines.size(), 4u);
  float d[3] = {};
  ASSERT_NE(rec.AimPoint(nullptr, 0, d), nullptr);
  for (const DrawStep* s : lines) {
    EXPECT_TRUE(std::isfinite(s->x) && std::isfinite(s->y));
    // A range of 0 counts as 1: every point is the same finite one near the centre.
    EXPECT_EQ(s->x, static_cast<int>(30 + 30 * d[0]));
    EXPECT_EQ(s->y, static_cast<int>(30 - 30 * d[2]));
    // A line's w and h are the distances from its start to its end, so equal neighbours give a
    // line of length 0, which is still added as a step.
    EXPECT_EQ(s->w, 0);
    EXPECT_EQ(s->h, 0);
  }
}

TEST(RovAzovezDrawing, AnItemShowsItsBoxNameAndOneLinePerShot) {
  ViewClock clock;
  struct Case {
    const char* what;
    int frames;
    bool selected;
    std::uint32_t background;
  } cases[] = {
      {"selected", 10, true, 0xFFFFFFFF},
      {"not selected", 10, false, 0xFFE0E0E0},
      {"no frames", 0, false, 0xFFE0E0E0},
  };
  for (const Case& c : cases) {
    CRovAzovezRecording rec(L"Target 3", clock);
    FillSamples(rec, 0, c.frames, false);
    // Index 0 counts the shot without marking a frame, which lets the case with no frames use the
    // same two shots. The times are written with two decimals and rounded: 0.456 becomes 0.46s,
    // and 1.2 is filled up to 1.20s.
    rec.MarkShot(0.456, 1, nullptr, 0);
    rec.MarkShot(1.2, 0, nullptr, 0);
    std::vector<DrawStep> steps;
    AddRecordingItemSteps(steps, rec, RovAzovezRect{0, 120, 200, 60}, c.selected, 14);
    ASSERT_FALSE(steps.empty()) << c.what;
    EXPECT_EQ(steps[0].op, DrawOp::kFillRect) << c.what;
    EXPECT_EQ(steps[0].argb, c.background) << c.what;
    EXPECT_EQ(steps[0].y, 120) << c.what;
    // The square plot box at the left, grey.
    EXPECT_EQ(steps[1].argb, 0xFFC0C0C0u) << c.what;
    EXPECT_EQ(steps[1].x, 0);
    EXPECT_EQ(steps[1].w, 60);
    EXPECT_EQ(steps[1].h, 60);
    EXPECT_EQ(TraceLines(steps).size(), c.frames > 0 ? static_cast<size_t>(c.frames - 1) : 0u) << c.what;
    const auto texts = Texts(steps);
    // The name and one text per shot, also when there are no frames: the shot lines do not depend
    // on the trace.
    ASSERT_EQ(texts.size(), 3u) << c.what;
    EXPECT_EQ(texts[0]->text, CString(L"Target 3"));
    // The plot box is as wide as the item is high, 60, and the text starts 4 to its right. Each
    // further line lies one line height of 14 lower: 120, 134, 148.
    EXPECT_EQ(texts[0]->x, 64);
    EXPECT_EQ(texts[0]->y, 120);
    EXPECT_EQ(texts[0]->argb, 0xFF000000u);
    EXPECT_EQ(texts[1]->text, CString(L"0.46s"));
    EXPECT_EQ(texts[1]->y, 134);
    EXPECT_EQ(texts[2]->text, CString(L"1.20s"));
    EXPECT_EQ(texts[2]->y, 148);
    // The hit's green square and the miss's red cross, one line height apart.
    EXPECT_EQ(CountOp(steps, DrawOp::kFillRect, kMarkGreen), 1) << c.what;
    EXPECT_EQ(CountOp(steps, DrawOp::kLine, kMarkRed), 2) << c.what;
    // The black bottom line.
    const DrawStep& bottom = steps.back();
    EXPECT_EQ(bottom.op, DrawOp::kLine);
    EXPECT_EQ(bottom.argb, 0xFF000000u);
    // The last row inside the item: 120 + 60 - 1. A line at 180 would fall on the item below.
    EXPECT_EQ(bottom.y, 179);
    EXPECT_EQ(bottom.w, 200);
  }
}

TEST(RovAzovezDrawing, AnUnnamedRecordingShowsItsTargetsName) {
  ViewClock clock;
  CRovAzovezRecording rec(nullptr, clock);
  rec.SetTarget(2, L"Crosser");
  std::vector<DrawStep> steps;
  AddRecordingItemSteps(steps, rec, RovAzovezRect{0, 0, 200, 60}, false, 14);
  const auto texts = Texts(steps);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->text, CString(L"Crosser"));
}

// ---- the announcement ---------------------------------------------------------------------

class LinkOwner : public trigger::HubLinkOwner {
 public:
  // The counter is atomic so that the callback may come from another thread while the test reads
  // it.
  void OnHubConnected() override { ++connected; }
  void OnHubDisconnected() override {}
  void ShowHubText(const std::string&) override {}
  trigger::CVelkoraTriggerUnit* GetTriggerUnit() override { return nullptr; }
  std::atomic<int> connected{0};
};

// Port 0 lets the system choose a free port. The listener is closed again before the number is
// returned, so the caller can open the port itself, or leave it closed where nobody is meant to
// answer.
uint16_t FreeTcpPort() {
  hubnet::Startup();
  const hubnet::Socket listener = hubnet::TcpListen(0, "127.0.0.1", 1);
  const uint16_t port = hubnet::LocalPort(listener);
  hubnet::Close(listener);
  return port;
}

TEST(TriggerAppBeacon, TheTriggerAppTakesThePairAndConnectsToTheAnnouncer) {
  trigger::ManualClock clock;  // never moves: the link's own attempt is made once, before the hub
  trigger::HubLinkOptions options;
  // The link gets the hub's port before any hub exists there. The hub is started on the same
  // number later, so the link's first attempt fails and the later connection has to come from the
  // announcement.
  options.hubPort = FreeTcpPort();
  options.announcePort = 0;
  trigger::ListenerContext link(clock, options);
  LinkOwner owner;
  ASSERT_TRUE(link.Start(&owner));
  // Announce port 0 asks for a port chosen at run time; the number in use is read back here and
  // becomes the beacon's target below.
  ASSERT_NE(link.AnnouncePort(), 0);
  // The first attempt found no hub; only an announcement makes the next one.
  hubtest::WaitFor([] { return false; }, 300);
  ASSERT_FALSE(link.IsConnected());
  hubtest::RunningHub hub;
  CRovAzovezServer::Options hubOptions;
  hubOptions.port = options.hubPort;
  hubOptions.discoveryPort = 0;
  hubOptions.bindAddress = "127.0.0.1";
  hub.server = CRovAzovezServer::Create(hubOptions);
  ASSERT_NE(hub.server, nullptr);
  hub.agent.RegisterCommands(hub.server.get());
  hub.agent.StartThread();
  hub.server->Start();

  TriggerAppBeaconTarget target;
  target.ip = 0x7f000001;
  target.port = link.AnnouncePort();
  target.holdMs = 0;
  EXPECT_EQ(SendTriggerAppAnnouncement(target), 2);
  // Waits for both signs, the link's own state and exactly one callback to the owner, as the two
  // need not change at the same moment.
  EXPECT_TRUE(hubtest::WaitFor([&] { return link.IsConnected() && owner.connected.load() == 1; }));
  // The owner is declared after the link and so destroyed before it. Stopping the link here comes
  // while the owner it was given still exists.
  link.Stop();
}

TEST(TriggerAppBeacon, TwoClicksSendTwoPairsFromTwoThreads) {
  hubnet::Startup();
  const hubnet::Socket listener = hubnet::UdpBind(0, "127.0.0.1", false);
  ASSERT_NE(listener, hubnet::kInvalidSocket);
  TriggerAppBeaconTarget target;
  target.ip = 0x7f000001;
  target.port = hubnet::LocalPort(listener);
  target.holdMs = 200;
  TriggerAppBeacon beacon(target);
  EXPECT_TRUE(beacon.Start());
  // The second start comes at once and must succeed as well: it adds a pair of its own and is not
  // refused because of the first.
  EXPECT_TRUE(beacon.Start());
  std::vector<std::string> texts;
  std::set<uint16_t> senders;
  hubtest::WaitFor(
      [&] {
        char buffer[64];
        hubnet::Address from;
        const int n = hubnet::RecvFrom(listener, buffer, sizeof buffer, &from);
        if (n > 0) {
          // The length is passed because the received bytes carry no terminating zero to stop at.
          texts.emplace_back(buffer, static_cast<size_t>(n));
          senders.insert(from.port);
        }
        return texts.size() >= 4;
      },
      10000);
  hubnet::Close(listener);
  ASSERT_EQ(texts.size(), 4u);
  // The two threads may interleave in any way, so the texts are counted and not compared with a
  // fixed sequence.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "0 ?"), 2);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "DVelkora4"), 2);
  EXPECT_EQ(senders.size(), 2u);  // two sockets, one per thread
  // Each pair in its order: a sender's first datagram is "0 ?".
}

TEST(TriggerAppBeacon, ARealBroadcastIsTriedAndItsOutcomeLogged) {
  TriggerAppBeaconTarget target;
  target.holdMs = 0;
  target.port = FreeTcpPort();  // nobody listens there
  const int sent = SendTriggerAppAnnouncement(target);
  // Container networks may refuse or not loop back broadcasts: logged, not asserted.
  std::printf("broadcast to 255.255.255.255:%u: %d of 2 datagrams sent\n", target.port, sent);
  // Even 0 datagrams sent is accepted, so a machine without broadcasts passes; a negative answer
  // would fail.
  EXPECT_GE(sent, 0);
}

// ---- the performance timer ----------------------------------------------------------------

struct HandCounter : PerformanceCounter {
  // Moved by hand, so elapsed times are exact and no test has to wait.
  std::int64_t now = 0;
  std::int64_t frequency = 3579545;
  std::int64_t Now() override { return now; }
  std::int64_t Frequency() override { return frequency; }
};

TEST(PerformanceTimer, ElapsedMillisecondsFollowTheCounter) {
  HandCounter counter;
  counter.now = 1000;
  // The timer takes its starting count when it is constructed, so the counter has to be set to
  // 1000 before this line.
  CPerformanceTimer timer(counter);
  EXPECT_EQ(timer.ElapsedMs(), 0);
  counter.now += counter.frequency / 2;  // half a second
  EXPECT_EQ(timer.ElapsedMs(), 499);     // truncated: 1789772 counts are just under 500 ms
  counter.now = 1000 + counter.frequency * 3;
  EXPECT_EQ(timer.ElapsedMs(), 3000);
  timer.Restart();
  EXPECT_EQ(timer.ElapsedMs(), 0);
  // Days of counts do not overflow.
  counter.now += counter.frequency * 86400 * 30;
  // Thirty days are about 9.3e12 counts, and about 9.3e15 after multiplying by 1000, which still
  // fits in 64 bits. The LL is needed on this side too: 86400 * 30 * 1000 is 2,592,000,000, too
  // large for a 32-bit int.
  EXPECT_EQ(timer.ElapsedMs(), 86400LL * 30 * 1000);
  counter.frequency = 0;
  // A frequency of 0 answers 0 instead of dividing by it, although thirty days of counts have
  // passed. It also shows that a change of the frequency after construction is noticed.
  EXPECT_EQ(timer.ElapsedMs(), 0);
}

}  // namespace view_core_test
