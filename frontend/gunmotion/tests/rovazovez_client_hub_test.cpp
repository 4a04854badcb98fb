// The gun-motion client against the hub's own server and agent on a free port of 127.0.0.1, against
// a scripted peer where the bytes matter, and end to end with the trigger app's hub link and the
// emulated trigger unit.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../../../triggerapp/tests/page_test_support.h"
#include "gunmotion/rovazovez_client.h"
#include "hub_test_support.h"
#include "hub_link.h"

namespace client_hub_test {

using hubtest::kWaitMs;
using hubtest::WaitFor;

struct HubClock : RecordingClock {
  RecordingTime LocalNow() override { return RecordingTime{2026, 12, 1, 14, 9, 30, 0, 0}; }
};

struct LaunchRecorder : HubLauncher {
  int calls = 0;
  int StartHub() override {
    ++calls;
    return 0;
  }
};

struct HubPosts : RovAzovezOwner {
  std::mutex mutex;
  std::vector<int> owner;
  std::vector<std::pair<std::intptr_t, int>> windows;
  void PostToOwner(int wParam) override {
    std::lock_guard<std::mutex> lock(mutex);
    owner.push_back(wParam);
  }
  void PostToWindow(std::intptr_t window, int wParam) override {
    std::lock_guard<std::mutex> lock(mutex);
    windows.emplace_back(window, wParam);
  }
  int Count(int wParam) {
    std::lock_guard<std::mutex> lock(mutex);
    int n = 0;
    for (int p : owner) n += p == wParam;
    return n;
  }
  size_t WindowPosts() {
    std::lock_guard<std::mutex> lock(mutex);
    return windows.size();
  }
};

CRovAzovezClient::Timing QuickTiming() {
  CRovAzovezClient::Timing t;
  t.retryPeriodMs = 20;
  t.retryForMs = 200;
  t.shutdownWaitMs = kWaitMs;  // a hub that takes "shutdown" closes the connection, which ends the wait
  return t;
}

struct ClientRig {
  HubClock clock;
  LaunchRecorder launcher;
  HubPosts posts;
  // Before the hub: the hub's stop still tells its window the connection count.
  hubtest::RecordingWindow window;
  hubtest::RunningHub hub;
  std::unique_ptr<CRovAzovezClient> client;

  explicit ClientRig(const CString& name = L"PC (unit 12)", bool startHub = true,
                     const CRovAzovezClient::Timing& timing = QuickTiming()) {
    if (startHub) {
      EXPECT_TRUE(hub.Start());
      hub.server->SetWindow(&window);
    }
    client = std::make_unique<CRovAzovezClient>(&posts, launcher, clock, name, L"", timing);
  }
  ~ClientRig() { client.reset(); }
  // Connected and registered (the hub took the name) with the sensor list answered.
  bool ConnectToHub() {
    client->SetHubAddress(hub.Port());
    if (client->Connect() != 0) return false;
    return WaitFor([&] { return posts.Count(kRovAzovezSensorList) >= 1; }) &&
           WaitFor([&] { return hub.agent.GetHubName() == client->DeviceName(); });
  }
};

TEST(RovAzovezClientHub, TheFirstBytesAreRegisterFilterAndTheSensorListRequest) {
  hubnet::Startup();
  const hubnet::Socket listener = hubnet::TcpListen(0, "127.0.0.1", 4);
  ASSERT_NE(listener, hubnet::kInvalidSocket);
  ClientRig rig(L"Jo\"s PC (unit 7)", false);
  rig.client->SetHubAddress(hubnet::LocalPort(listener));
  ASSERT_EQ(rig.client->Connect(), 0);
  EXPECT_EQ(rig.client->Connect(), -1);  // one connection thread at a time
  hubtest::TestClient peer;
  ASSERT_TRUE(WaitFor([&] {
    const hubnet::Socket s = hubnet::Accept(listener, nullptr);
    if (s != hubnet::kInvalidSocket) peer.Adopt(s);
    return s != hubnet::kInvalidSocket;
  }));
  hubnet::SetNonBlocking(peer.GetSocket(), false);
  const std::string expected =
      "[\"register\",{\"name\":\"Jo\\\"s PC (unit 7)\"}][\"filter\",{\"notify\":1}][\"gmsensors\",null]";
  ASSERT_TRUE(peer.ReadBytes(expected.size()));
  EXPECT_EQ(peer.Received(), expected);

  // A scripted list of two sensors: the count and the types ored.
  ASSERT_TRUE(
      peer.Send("{\"name\":\"gmsensors\",\"data\":{\"count\":2,\"sensors\":[{\"name\":\"a\",\"type\":1},"
                "{\"name\":\"b\",\"type\":2}]}}\n"));
  ASSERT_TRUE(WaitFor([&] { return rig.posts.Count(kRovAzovezSensorList) == 1; }));
  EXPECT_EQ(rig.client->SensorCount(), 2);
  EXPECT_EQ(rig.client->SensorTypes(), 3u);
  hubnet::Close(listener);
}

TEST(RovAzovezClientHub, RegistersWithTheHubAndHearsItsSensorAndTargets) {
  ClientRig rig;
  ASSERT_TRUE(rig.ConnectToHub());
  EXPECT_EQ(rig.client->SensorCount(), 0);

  // A sensor of type 2 (the hub takes one sensor at a time).
  hubtest::TestClient sensor;
  ASSERT_TRUE(sensor.Connect(rig.hub.Port()));
  ASSERT_TRUE(sensor.Send("[\"addsensor\",{\"type\":2,\"name\":\"trigger\"}]\n"));
  ASSERT_TRUE(WaitFor([&] { return rig.posts.Count(kRovAzovezSensorList) >= 2 && rig.client->SensorCount() == 1; }));
  EXPECT_EQ(rig.client->SensorTypes(), 2u);

  // The target's launch (flags 0 and 1) and end reach the sensor; a suppressed launch sends nothing.
  EXPECT_EQ(rig.client->TargetLaunched(false, 0, 55), 0);
  ASSERT_TRUE(sensor.ReadUntil("{\"name\":\"targetlaunched\",\"flags\":0}"));
  rig.client->TargetLaunched(false, 1, 55);
  ASSERT_TRUE(sensor.ReadUntil("{\"name\":\"targetlaunched\",\"flags\":1}"));
  sensor.Received().clear();
  rig.client->TargetLaunched(true, 0, 55);
  sensor.Drain(200);
  EXPECT_EQ(sensor.Received(), "");
  rig.client->MarkLaunch(2);

  // The sensor's samples and pull come back relayed.
  ASSERT_TRUE(
      sensor.Send("[\"gm\",{\"m\":1,\"time\":0.020,\"acc\":{\"x\":0,\"y\":0.5,\"z\":0.5},"
                  "\"gyro\":{\"x\":0,\"y\":0,\"z\":0}}]\n[\"fire\",{}]\n"));
  ASSERT_TRUE(WaitFor([&] { return rig.posts.Count(kRovAzovezFire) == 1; }));
  EXPECT_EQ(rig.client->StoredSamples(), 1);
  EXPECT_EQ(rig.client->CurrentSample().acceleration[1], 8192);

  rig.client->TargetEnded();
  ASSERT_TRUE(sensor.ReadUntil("{\"name\":\"targetended\"}"));
  EXPECT_EQ(rig.client->NotifyWindow(), 0);

  // The realtime request is the one message beyond these; the hub takes it without a word.
  EXPECT_TRUE(rig.client->SetRealtime(true));

  // "shutdown" reaches the hub's window and ends the hub; the client's thread is gone after it.
  rig.client->Shutdown();
  EXPECT_TRUE(WaitFor([&] { return rig.window.closeRequested.load(); }));
  EXPECT_FALSE(rig.client->IsConnected());
  EXPECT_FALSE(rig.client->HasConnectionThread());
  EXPECT_TRUE(sensor.WaitClosed());
}

// A hub on the port, as VKMotion started again serves it. It has no window, so it does not end on
// "shutdown": its client's rig does not wait for that.
CRovAzovezClient::Timing NoShutdownWait() {
  CRovAzovezClient::Timing t = QuickTiming();
  t.shutdownWaitMs = 0;
  return t;
}
struct HubOnPort {
  CRovAzovezAgent agent;
  std::unique_ptr<CRovAzovezServer> server;
  explicit HubOnPort(uint16_t port) {
    CRovAzovezServer::Options options;
    options.port = port;
    options.discoveryPort = 0;
    options.bindAddress = "127.0.0.1";
    server = CRovAzovezServer::Create(options);
    if (!server) return;
    agent.RegisterCommands(server.get());
    agent.StartThread();
    server->Start();
  }
  ~HubOnPort() {
    if (server) server->Stop();
    agent.StopThread();
  }
};

TEST(RovAzovezClientHub, AStoppedHubFailsTheNextSendAndIsLookedForUntilItIsBack) {
  ClientRig rig(L"PC (unit 12)", true, NoShutdownWait());
  ASSERT_TRUE(rig.ConnectToHub());
  const uint16_t port = rig.hub.Port();
  rig.client->TargetLaunched(true, 0, 91);
  rig.hub.server->Stop();
  // The hub's end reaches the owner and the window a launch named.
  ASSERT_TRUE(WaitFor([&] { return rig.posts.Count(kRovAzovezConnectionEnded) == 1; }));
  EXPECT_EQ(rig.posts.WindowPosts(), 1u);
  EXPECT_TRUE(rig.client->IsConnected());  // until a send finds it
  EXPECT_FALSE(rig.client->SetRealtime(false));
  EXPECT_FALSE(rig.client->IsConnected());
  // The reconnect finds no hub, gives up after its retries and says so; the owner's join starts
  // the next attempt, and so on while no hub answers. A send meanwhile is skipped (its message
  // lost) and starts no second attempt beside the one running.
  for (int ended = 2; ended <= 3; ++ended) {
    ASSERT_TRUE(WaitFor([&] { return rig.posts.Count(kRovAzovezConnectionEnded) == ended; }));
    rig.client->JoinEndedConnection();
    EXPECT_TRUE(rig.client->HasConnectionThread());
    EXPECT_FALSE(rig.client->SetRealtime(true));
    EXPECT_FALSE(rig.client->IsConnected());
  }
  // The hub started again: the attempt under way, or the next, registers with it.
  HubOnPort again(port);
  ASSERT_NE(again.server, nullptr);
  // (The owner joins as its window thread would: an attempt that ran out before the hub listened
  // is followed by the next.)
  ASSERT_TRUE(WaitFor([&] {
    rig.client->JoinEndedConnection();
    return again.agent.GetHubName() == rig.client->DeviceName();
  }));
  EXPECT_TRUE(rig.client->IsConnected());
  EXPECT_TRUE(rig.client->SetRealtime(false));
  // Ended on purpose: no thread is left, and nothing is looked for again.
  rig.client->Shutdown();
  EXPECT_FALSE(rig.client->HasConnectionThread());
  const int ends = rig.posts.Count(kRovAzovezConnectionEnded);
  EXPECT_FALSE(rig.client->SetRealtime(true));
  EXPECT_FALSE(rig.client->HasConnectionThread());
  EXPECT_EQ(rig.posts.Count(kRovAzovezConnectionEnded), ends);
}

// The owner's join of a connection the hub ended connects again by itself: a hub started again
// meanwhile gets the registration, and the samples it relays arrive, with no send first.
TEST(RovAzovezClientHub, AHubStartedAgainIsConnectedAgainWhenTheEndIsJoined) {
  ClientRig rig(L"PC (unit 12)", true, NoShutdownWait());
  ASSERT_TRUE(rig.ConnectToHub());
  const uint16_t port = rig.hub.Port();
  rig.hub.server->Stop();
  ASSERT_TRUE(WaitFor([&] { return rig.posts.Count(kRovAzovezConnectionEnded) == 1; }));
  HubOnPort again(port);
  ASSERT_NE(again.server, nullptr);
  const int listsBefore = rig.posts.Count(kRovAzovezSensorList);
  rig.client->JoinEndedConnection();
  ASSERT_TRUE(WaitFor([&] { return again.agent.GetHubName() == rig.client->DeviceName(); }));
  ASSERT_TRUE(WaitFor([&] { return rig.posts.Count(kRovAzovezSensorList) > listsBefore; }));
  hubtest::TestClient sensor;
  ASSERT_TRUE(sensor.Connect(port));
  ASSERT_TRUE(sensor.Send("[\"addsensor\",{\"type\":2,\"name\":\"trigger\"}]\n"));
  ASSERT_TRUE(WaitFor([&] { return rig.client->SensorCount() == 1; }));
  const int handled = rig.client->MessagesHandled();
  ASSERT_TRUE(
      sensor.Send("[\"gm\",{\"m\":1,\"time\":0.020,\"acc\":{\"x\":0,\"y\":0.5,\"z\":0.5},"
                  "\"gyro\":{\"x\":0,\"y\":0,\"z\":0}}]\n"));
  ASSERT_TRUE(WaitFor([&] { return rig.client->MessagesHandled() > handled; }));
  EXPECT_EQ(rig.client->CurrentSample().acceleration[1], 8192);
  rig.client->Shutdown();
}

TEST(RovAzovezClientHub, AConnectBeforeTheHubListensIsRetriedOnTheClientsThread) {
  const uint16_t port = [] {
    hubnet::Startup();
    const hubnet::Socket l = hubnet::TcpListen(0, "127.0.0.1", 1);
    const uint16_t p = hubnet::LocalPort(l);
    hubnet::Close(l);
    return p;
  }();
  HubClock clock;
  LaunchRecorder launcher;
  HubPosts posts;
  CRovAzovezClient::Timing timing = QuickTiming();
  timing.retryForMs = kWaitMs;
  timing.shutdownWaitMs = 0;  // this hub has no window: it does not end on "shutdown"
  CRovAzovezClient client(&posts, launcher, clock, L"late", L"", timing);
  EXPECT_EQ(client.StartHub(), 0);
  EXPECT_EQ(launcher.calls, 1);
  client.SetHubAddress(port);
  ASSERT_EQ(client.Connect(), 0);  // returns at once: the window thread never waits
  CRovAzovezAgent agent;
  CRovAzovezServer::Options options;
  options.port = port;
  options.discoveryPort = 0;
  options.bindAddress = "127.0.0.1";
  std::unique_ptr<CRovAzovezServer> server = CRovAzovezServer::Create(options);
  ASSERT_NE(server, nullptr);
  agent.RegisterCommands(server.get());
  agent.StartThread();
  server->Start();
  ASSERT_TRUE(WaitFor([&] { return agent.GetHubName() == CString(L"late"); }));
  EXPECT_TRUE(client.IsConnected());
  client.Shutdown();
  server->Stop();
  agent.StopThread();
}

TEST(RovAzovezClientHub, AHundredConnectAndShutdownCyclesLeaveNothingBehind) {
  ClientRig rig(L"cycles", true);
  rig.hub.server->SetWindow(nullptr);  // "shutdown" then leaves the hub running for the next cycle
  CRovAzovezClient::Timing timing = QuickTiming();
  timing.shutdownWaitMs = 0;
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    CRovAzovezClient client(&rig.posts, rig.launcher, rig.clock, L"cycles", L"", timing);
    client.SetHubAddress(rig.hub.Port());
    ASSERT_EQ(client.Connect(), 0);
    ASSERT_TRUE(WaitFor([&] { return client.IsConnected(); }));
    client.TargetLaunched(false, 0, 0);
    if (i % 2) client.Shutdown();  // else the destructor ends it
  }
  ASSERT_TRUE(WaitFor([&] { return rig.hub.server->GetConnectionCount() == 0; }));
}

// ---- end to end with the trigger app

struct TriggerRig {
  trigger::ManualClock clock;
  trigger::CEmulatedTriggerRadio radio{clock};
  trigger::CVelkoraTriggerUnit unit{radio, clock};
  trigger::test::RecordingView view;
  trigger::test::ManualDispatcher dispatcher{clock};
  trigger::test::MemoryUnitMemory memory;
  std::unique_ptr<trigger::CRovAzovezConnection> link;
  std::unique_ptr<trigger::PageHubLinkAdapter> adapter;
  std::unique_ptr<trigger::CMainPage> page;

  explicit TriggerRig(uint16_t hubPort) {
    trigger::HubLinkOptions options;
    options.hubPort = hubPort;
    options.announcePort = 0;
    link = std::make_unique<trigger::CRovAzovezConnection>(clock, options);
    adapter = std::make_unique<trigger::PageHubLinkAdapter>(*link);
    page = std::make_unique<trigger::CMainPage>(unit, *adapter, view, dispatcher, memory, testing::TempDir());
  }
  ~TriggerRig() {
    unit.Close();
    link->Stop();
  }
  void Pump() {
    radio.WaitIdle();
    while (dispatcher.RunOne()) radio.WaitIdle();
  }
  bool PumpUntil(const std::function<bool()>& condition) {
    return WaitFor([&] {
      Pump();
      return condition();
    });
  }
};

TEST(RovAzovezClientHub, TheTriggerAppsUnitRegistersStreamsWhileATargetFliesAndStops) {
  ClientRig rig;
  ASSERT_TRUE(rig.ConnectToHub());
  TriggerRig trig(rig.hub.Port());
  trig.radio.AddUnit(trigger::test::Rig::kAddress);
  const int acc[3] = {8192, 0, 8192};
  const int gyro[3] = {48, -76, -64};
  trig.radio.SetMotion(0, acc, gyro);
  trig.page->StartTriggerUnit();
  ASSERT_TRUE(trig.PumpUntil([&] { return trig.unit.IsReady(); }));
  ASSERT_TRUE(trig.PumpUntil([&] { return rig.client->SensorCount() == 1; }));
  EXPECT_EQ(rig.client->SensorTypes(), 2u);

  rig.client->TargetLaunched(false, 0, 0);
  ASSERT_TRUE(trig.PumpUntil([&] { return trig.radio.IsStreaming(0); }));
  rig.client->MarkLaunch(1);
  ASSERT_TRUE(WaitFor([&] {
    trig.clock.Advance(20);
    trig.Pump();
    return rig.client->RecordingFrameCount() >= 5 && rig.client->StoredSamples() >= 5;
  }));
  const RovAzovezSample cur = rig.client->CurrentSample();
  EXPECT_EQ(cur.mode, 1);
  EXPECT_NEAR(cur.acceleration[0], 16384, 2);  // 8192 counts of 4/32767 g: 1 g

  rig.client->TargetEnded();
  ASSERT_TRUE(trig.PumpUntil([&] { return !trig.radio.IsStreaming(0); }));
}

}  // namespace client_hub_test
