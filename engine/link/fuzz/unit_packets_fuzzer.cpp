// libFuzzer target: the byte stream from the simulator unit as the link's reader thread sees it.
// The reader cuts it into packets (length byte, type, payload) as the bytes arrive and hands each
// to the dispatcher: replies go to their slots, the unit's status reports to the motion side,
// which decodes the imagers' spots and raises the events of the heads. However the bytes arrive,
// the reader cuts the same packets from them.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "catalogue.h"
#include "fuzz_input.h"
#include "motion.h"
#include "packets.h"
#include "sim_link.h"

namespace {

class FuzzLinkPlatform : public vk::link::LinkPlatform {
 public:
  uint32_t Now() override { return now += 7; }
  void Sleep(uint32_t ms) override { now += ms; }
  uint16_t LoadDriver(vk::link::D2xxDriver**) override { return 1; }
  void UnloadDriver() override {}
  std::unique_ptr<vk::link::SerialPort> OpenBridgePort() override { return nullptr; }
  std::unique_ptr<vk::link::DataSignal> CreateDataSignal() override { return nullptr; }
  void Warn(const char*, const char*) override {}
  uint32_t now = 1000;
};

struct Packet {
  bool refused;  // a length byte that announces no packet
  uint8_t type;
  std::string payload;
  bool operator==(const Packet& o) const { return refused == o.refused && type == o.type && payload == o.payload; }
};

// What the reader makes of the bytes arriving in pieces: the packets and the refused length bytes,
// in order.
std::vector<Packet> Cut(const std::string& bytes, const std::vector<size_t>& arrivals) {
  std::vector<Packet> packets;
  vk::link::PacketCollector packet;
  size_t pos = 0;
  for (size_t waiting : arrivals) {
    // The bytes waiting in the driver's queue; the reader takes a length byte alone, then as much
    // of the packet's rest as waits.
    std::vector<uint8_t> queue(bytes.begin() + static_cast<long>(pos),
                               bytes.begin() + static_cast<long>(pos + waiting));
    pos += waiting;
    size_t at = 0;
    while (at < queue.size()) {
      if (!packet.collecting()) {
        if (!packet.Begin(queue[at++])) packets.push_back({true, 0, std::string()});
        continue;
      }
      const uint32_t want = std::min<uint32_t>(static_cast<uint32_t>(queue.size() - at), packet.remaining());
      std::memcpy(packet.Tail(), queue.data() + at, want);
      packet.Commit(want);
      at += want;
      if (packet.complete()) {
        VK_FUZZ_CHECK(packet.payloadLength() + 2 <= vk::link::kMaxPacketLength);
        packets.push_back({false, packet.type(),
                           std::string(reinterpret_cast<const char*>(packet.payload()), packet.payloadLength())});
        packet.Reset();
      }
    }
  }
  return packets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const uint64_t hash = vk::fuzz::Hash(data, size);
  const std::vector<Packet> packets = Cut(bytes, size ? std::vector<size_t>{size} : std::vector<size_t>{});
  VK_FUZZ_CHECK(Cut(bytes, std::vector<size_t>(size, 1)) == packets);
  vk::fuzz::Choices choices(hash);
  VK_FUZZ_CHECK(Cut(bytes, vk::fuzz::Pieces(size, choices)) == packets);

  // The dispatcher and the motion side, in a state of the input's choosing: which reports the
  // link asked for, the imager types, and heads idle, launched or stopped.
  FuzzLinkPlatform platform;
  vk::engine::EngineState engine;
  engine.setup.ShotLatency = 40;
  engine.setup.MaxSpotDiameter = static_cast<int16_t>(choices.Below(2) * 20);
  vk::link::SimLink link(&platform);
  vk::motion::Motion motion(link, engine);
  link.SetHooks(&motion);
  link.motionControlFlags = static_cast<uint8_t>(choices.Next());
  static const uint32_t kHeadStates[] = {
      0, vk::link::kHeadLaunched | vk::link::kHeadStoppedWhileOther,
      vk::link::kHeadLaunched | vk::link::kHeadBatchAcknowledged,
      vk::link::kHeadLaunched | vk::link::kHeadBatchAcknowledged | vk::link::kHeadLastBatchAcknowledged,
      vk::link::kHeadStopMotionStatic};
  for (int head = 0; head < 2; ++head) {
    link.imagers[head].type = static_cast<uint8_t>(choices.Below(4));
    link.heads[head].state = kHeadStates[choices.Below(5)];
  }
  for (const Packet& p : packets) {
    if (p.refused) continue;
    // The payload in a buffer of its exact size, so that a read past it is caught (never null,
    // as the reader's own buffer is not).
    std::unique_ptr<uint8_t[]> payload(new uint8_t[p.payload.size()]);
    std::memcpy(payload.get(), p.payload.data(), p.payload.size());
    link.DispatchPacket(p.type, payload.get(), static_cast<uint32_t>(p.payload.size()));
  }
  const vk::link::ReplySlots slots = link.SlotsCopy();
  slots.Status();
  VK_FUZZ_CHECK(slots.flashBlockLength <= sizeof slots.flashBlock);
  VK_FUZZ_CHECK(slots.imagerMemoryLength <= sizeof slots.imagerMemory);
  return 0;
}
