// The hub link against the hub's own server and agent on a free port of 127.0.0.1, with the page
// and the emulated unit: the road unit -> link -> hub -> consumer and back.
#include "../../motionhub/tests/hub_test_support.h"
#include "common/json/json.h"
#include "page_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace trigger::test {
namespace {

constexpr int kWaitMs = 30000;  // only a bound: each wait ends as soon as its condition holds

uint16_t FreePort() {
  hubnet::Startup();
  const hubnet::Socket listener = hubnet::TcpListen(0, "127.0.0.1", 1);
  const uint16_t port = hubnet::LocalPort(listener);
  hubnet::Close(listener);
  return port;
}

struct HubRig {
  ManualClock clock;
  CEmulatedTriggerRadio radio{clock};
  CVelkoraTriggerUnit unit{radio, clock};
  RecordingView view;
  ManualDispatcher dispatcher{clock};
  MemoryUnitMemory memory;
  uint16_t hubPort = FreePort();
  CRovAzovezAgent agent;
  std::unique_ptr<CRovAzovezServer> server;
  std::unique_ptr<CRovAzovezConnection> link;
  std::unique_ptr<PageHubLinkAdapter> adapter;
  std::unique_ptr<CMainPage> page;

  HubRig() {
    HubLinkOptions options;
    options.hubPort = hubPort;
    options.announcePort = 0;
    link = std::make_unique<CRovAzovezConnection>(clock, options);
    adapter = std::make_unique<PageHubLinkAdapter>(*link);
    page = std::make_unique<CMainPage>(unit, *adapter, view, dispatcher, memory, testing::TempDir());
  }
  ~HubRig() {
    unit.Close();
    link->Stop();
    if (server) server->Stop();
    agent.StopThread();
  }
  bool StartHub() {
    CRovAzovezServer::Options options;
    options.port = hubPort;
    options.discoveryPort = 0;
    options.bindAddress = "127.0.0.1";
    server = CRovAzovezServer::Create(options);
    if (!server) return false;
    agent.RegisterCommands(server.get());
    agent.StartThread();
    server->Start();
    return true;
  }
  void Pump() {
    radio.WaitIdle();
    while (dispatcher.RunOne()) radio.WaitIdle();
  }
  bool PumpUntil(const std::function<bool()>& condition) {
    return hubtest::WaitFor(
        [&] {
          Pump();
          return condition();
        },
        kWaitMs);
  }
  bool SendDatagram(const std::string& text) {
    const hubnet::Socket s = hubnet::UdpBind(0, "127.0.0.1", false);
    hubnet::Address to;
    to.ip = 0x7f000001;
    to.port = link->Context().AnnouncePort();
    const bool sent =
        hubnet::SendTo(s, text.data(), static_cast<int>(text.size()), to) == static_cast<int>(text.size());
    hubnet::Close(s);
    return sent;
  }
};

TEST(HubLinkTest, SamplesAreScaledAndFormattedAsGmLines) {
  const int acc[3] = {8192, 0, -8192};
  const double rotation[3] = {0, 0.5, -0.25};
  EXPECT_EQ(
      CRovAzovezConnection::FormatSample(1.23456, acc, rotation),
      "[\"gm\",{\"m\":1,\"time\":1.235,\"q\":{\"w\":0,\"x\":0,\"y\":0,\"z\":0},\"acc\":{\"x\":1.00003,\"y\":0,\"z\":"
      "-1.00003},\"gyro\":{\"x\":0,\"y\":0.5,\"z\":-0.25}}]\n");
}

TEST(HubLinkTest, TheRoadFromTheUnitThroughTheHubAndBack) {
  HubRig rig;
  rig.radio.AddUnit(Rig::kAddress);
  const int acc[3] = {8192, 0, -8192};
  const int gyro[3] = {148, -176, -164};
  rig.radio.SetMotion(0, acc, gyro);
  rig.page->StartTriggerUnit();
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.unit.IsReady() && rig.view.texts[kStatusText] == "Connected OK"; }));
  EXPECT_FALSE(rig.link->IsConnected());  // no hub yet
  EXPECT_EQ(rig.view.texts[kHintText], "Fire at any time to check settings.");

  // A hub started after the app is reached by the next attempt, and the ready unit registered.
  ASSERT_TRUE(rig.StartHub());
  rig.clock.Advance(4999);
  rig.Pump();
  rig.clock.Advance(1);
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.agent.GetSensorCount() == 1; }));
  ASSERT_TRUE(rig.PumpUntil([&] {
    return rig.view.texts[kHintText] == "Fire at any time to check settings.  Registered with Velkora for gun motion";
  }));

  hubtest::TestClient consumer;
  ASSERT_TRUE(consumer.Connect(rig.hubPort));
  ASSERT_TRUE(consumer.Send("[\"filter\",{\"notify\":1}][\"gmsensors\",null]"));
  // The sensor list shows the unit as sensor type 2.
  ASSERT_TRUE(consumer.ReadUntil("\"sensors\":[{\"name\":\"---\",\"type\":2}]", kWaitMs));
  ASSERT_TRUE(consumer.Send("[\"targetlaunched\",null]"));
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.radio.IsStreaming(0); }));
  EXPECT_EQ(rig.radio.Received(0).back(), "~GM=1\r\n");

  rig.clock.Advance(10);
  ASSERT_TRUE(consumer.ReadUntil("\"acc\":{\"x\":1.00003,\"y\":0,\"z\":-1.00003}", kWaitMs));
  EXPECT_NE(consumer.Received().find("[\"gm\",{\"m\":1,\"time\":0.010,"), std::string::npos);

  // After "zerogm" the rotations are measured from the next sample.
  ASSERT_TRUE(consumer.Send("[\"zerogm\",null]"));
  const std::string zeroed = "\"gyro\":{\"x\":0,\"y\":0,\"z\":0}}]\r\n";
  ASSERT_TRUE(hubtest::WaitFor(
      [&] {
        rig.clock.Advance(10);
        consumer.Drain(1);
        return consumer.Received().find(zeroed) != std::string::npos;
      },
      kWaitMs));

  ASSERT_TRUE(consumer.Send("[\"targetended\",null]"));
  ASSERT_TRUE(rig.PumpUntil([&] { return !rig.radio.IsStreaming(0); }));
  EXPECT_EQ(rig.radio.Received(0).back(), "~GM=0\r\n");

  // An announcement while connected keeps the connection; a datagram that is none is reported.
  ASSERT_TRUE(rig.SendDatagram("DVelkora4"));
  ASSERT_TRUE(rig.SendDatagram("Dx"));
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.view.texts[kHintText] == "Unknown command"; }));
  EXPECT_TRUE(rig.link->IsConnected());
  EXPECT_EQ(rig.server->GetConnectionCount(), 2);
  EXPECT_EQ(rig.agent.GetSensorCount(), 1);

  // The link closing its connection leaves no sensor.
  rig.link->Stop();
  ASSERT_TRUE(hubtest::WaitFor([&] { return rig.agent.GetSensorCount() == 0; }, kWaitMs));
}

TEST(HubLinkTest, AnAnnouncementConnectsToItsSender) {
  HubRig rig;
  rig.page->StartTriggerUnit();
  rig.Pump();
  ASSERT_NE(rig.link->Context().AnnouncePort(), 0);
  ASSERT_TRUE(rig.StartHub());
  // The first loopback attempt failed and the next is 5 s away on the test's clock: only the
  // announcement can connect the link now.
  ASSERT_TRUE(rig.SendDatagram("DVelkora4\n"));
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.link->IsConnected(); }));
  EXPECT_TRUE(hubtest::WaitFor([&] { return rig.server->GetConnectionCount() == 1; }, kWaitMs));
}

TEST(HubLinkTest, ASearchAgainBeforeAnyRegistrationLeavesTheConnectionOpen) {
  HubRig rig;
  ASSERT_TRUE(rig.StartHub());
  hubtest::TestClient consumer;
  ASSERT_TRUE(consumer.Connect(rig.hubPort));
  rig.page->StartTriggerUnit();  // no unit in reach
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.link->IsConnected(); }));
  rig.clock.Advance(CEmulatedTriggerRadio::kEnumerationMs);
  rig.Pump();
  ASSERT_EQ(rig.view.texts[kStatusText], "Searching for trigger unit (again)...");
  // Whatever the page sent went before this on the same connection: once its answer is here,
  // the hub has read everything before it.
  ASSERT_TRUE(rig.link->Context().SendLine("[\"gmsensors\",null]\n"));
  ASSERT_TRUE(consumer.ReadUntil("\"gmsensors\"", kWaitMs));
  rig.Pump();
  EXPECT_TRUE(rig.link->IsConnected());
  EXPECT_EQ(rig.server->GetConnectionCount(), 2);
}

TEST(HubLinkTest, HubMessagesSwitchTheStreamByTheirNameOnly) {
  HubRig rig;
  rig.radio.AddUnit(Rig::kAddress);
  rig.page->StartTriggerUnit();
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.unit.IsReady(); }));
  struct Case {
    const char* line;
    bool streaming;  // afterwards
  };
  const Case cases[] = {
      {"{\"name\":\"startgm\"}", true},
      {"{\"name\":\"stopgm\"}", false},
      {"{\"name\":\"targetlaunched\",\"flags\":1}", true},
      {"{\"name\":\"TargetEnded\"}", true},  // the comparison is exact
      {"{\"name\":5}", true},                // no string name
      {"{\"name\":\"targetended\"}", false},
      {"{\"data\":{\"name\":\"startgm\"}}", false},
  };
  for (const Case& c : cases) {
    CJsonParser parser;
    ASSERT_GT(parser.Parse(c.line, -1), 0) << c.line;
    ASSERT_TRUE(parser.GetRoot()) << c.line;
    rig.link->Context().HandleHubMessage(*parser.GetRoot());
    rig.Pump();
    EXPECT_EQ(rig.radio.IsStreaming(0), c.streaming) << c.line;
  }
  EXPECT_FALSE(rig.link->Context().TakeZeroRequest());
  CJsonParser zero;
  ASSERT_GT(zero.Parse("{\"name\":\"zerogm\"}", -1), 0);
  rig.link->Context().HandleHubMessage(*zero.GetRoot());
  EXPECT_TRUE(rig.link->Context().TakeZeroRequest());
}

}  // namespace
}  // namespace trigger::test
