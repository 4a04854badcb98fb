/*
 * Broadcasts the announcement pair from a fresh UDP socket, either in the caller's thread through
 * the free function or in a detached thread through Start. Start reports only whether the thread
 * began; the count of datagrams sent is lost there.
 */
#include "gunmotion/trigger_app_beacon.h"

#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include "hub_protocol.h"
#include "net/hub_socket.h"

int SendTriggerAppAnnouncement(const TriggerAppBeaconTarget& target) {
  if (!hubnet::Startup()) return 0;
  const hubnet::Socket s = hubnet::UdpBind(0, nullptr, false);
  if (s == hubnet::kInvalidSocket) return 0;
  hubnet::SetBroadcast(s, true);
  hubnet::Address to;
  to.ip = target.ip;
  to.port = target.port;
  int sent = 0;
  for (const char* text : {hub::kAnnouncementFirst, hub::kAnnouncementSecond}) {
    const int size = static_cast<int>(std::strlen(text));
    // A datagram counts only when SendTo reports its whole length, so the result is 0, 1 or 2.
    if (hubnet::SendTo(s, text, size, to) == size) ++sent;
  }
  if (target.holdMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(target.holdMs));
  hubnet::Close(s);
  return sent;
}

bool TriggerAppBeacon::Start() const {
  const TriggerAppBeaconTarget target = m_target;
  try {
    std::thread([target] { SendTriggerAppAnnouncement(target); }).detach();
  } catch (const std::system_error&) {
    return false;  // no thread, no announcement: the user may click again
  }
  return true;
}
