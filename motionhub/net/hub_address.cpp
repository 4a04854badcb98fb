// Address helpers shared by both socket layers.
#include "hub_socket.h"

namespace hubnet {

// The whole 127.0.0.0/8 block is this computer.
bool IsLoopback(const Address& a) { return (a.ip >> 24) == 127; }

std::string IpToString(const Address& a) {
  return std::to_string(a.ip >> 24) + "." + std::to_string((a.ip >> 16) & 255) + "." +
         std::to_string((a.ip >> 8) & 255) + "." + std::to_string(a.ip & 255);
}

std::string ToString(const Address& a) { return IpToString(a) + ":" + std::to_string(a.port); }

}  // namespace hubnet
