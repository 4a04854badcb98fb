// The time from a sensor's "gm" line to the gun-motion client's current sample: a sensor peer
// sends through the hub's own server and agent on loopback, the client handles the relayed line
// on its connection thread, and this thread watches the client's message count. Prints the
// median and the 99th percentile at each rate.
//
//   client_latency [seconds per rate]      (default 5; 50 and 500 samples a second)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "gunmotion/rovazovez_client.h"
#include "hub_agent.h"
#include "hub_server.h"
#include "net/hub_socket.h"

namespace {

using Clock = std::chrono::steady_clock;

struct LatencyClock : RecordingClock {
  RecordingTime LocalNow() override { return RecordingTime{}; }
};

struct NoLauncher : HubLauncher {
  int StartHub() override { return -1; }  // the hub runs in this process
};

bool SendAll(hubnet::Socket s, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
    const int n = hubnet::Send(s, text.data() + sent, static_cast<int>(text.size() - sent));
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const long asked = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 5;
  const int seconds = asked >= 1 && asked <= 3600 ? static_cast<int>(asked) : 5;
  hubnet::Startup();
  CRovAzovezServer::Options options;
  options.port = 0;
  options.discoveryPort = 0;
  options.bindAddress = "127.0.0.1";
  std::unique_ptr<CRovAzovezServer> server = CRovAzovezServer::Create(options);
  if (!server) return 1;
  CRovAzovezAgent agent;
  agent.RegisterCommands(server.get());
  agent.StartThread();
  server->Start();

  LatencyClock clock;
  NoLauncher launcher;
  CRovAzovezClient client(nullptr, launcher, clock, L"latency", L"");
  client.SetHubAddress(server->GetPort());
  client.Connect();
  while (!client.IsConnected() || agent.GetHubName() != CString(L"latency"))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

  const hubnet::Socket sensor = hubnet::TcpConnect("127.0.0.1", server->GetPort(), 2000);
  if (sensor == hubnet::kInvalidSocket) return 1;
  hubnet::SetNoDelay(sensor);
  SendAll(sensor, "[\"addsensor\",{\"type\":2,\"name\":\"latency\"}]\n");
  while (client.SensorCount() != 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  client.TargetLaunched(true, 0, 0);

  for (int rate : {50, 500}) {
    std::vector<double> micros;
    const auto period = std::chrono::microseconds(1000000 / rate);
    auto next = Clock::now();
    for (int i = 0; i < rate * seconds; ++i) {
      std::this_thread::sleep_until(next);
      next += period;
      char line[256];
      std::snprintf(line, sizeof line,
                    "[\"gm\",{\"m\":1,\"time\":%.3f,\"q\":{\"w\":0,\"x\":0,\"y\":0,\"z\":0},\"acc\":{\"x\":0.01,"
                    "\"y\":0.02,\"z\":1},\"gyro\":{\"x\":0,\"y\":0.05,\"z\":-0.02}}]\n",
                    i / static_cast<double>(rate));
      const int before = client.MessagesHandled();
      const auto sent = Clock::now();
      if (!SendAll(sensor, line)) return 1;
      while (client.MessagesHandled() == before) {
        if (Clock::now() - sent > std::chrono::seconds(5)) return 1;
      }
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    }
    std::sort(micros.begin(), micros.end());
    std::printf("%d samples a second, %zu samples: median %.0f us, 99th percentile %.0f us\n", rate, micros.size(),
                micros[micros.size() / 2], micros[micros.size() * 99 / 100]);
  }
  hubnet::Close(sensor);
  client.Shutdown();
  server->Stop();
  agent.StopThread();
  return 0;
}
