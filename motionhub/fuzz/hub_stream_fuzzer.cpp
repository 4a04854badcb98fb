// libFuzzer target: what a client sends the hub over TCP before any upgrade: commands as leading
// words or JSON, one after another on lines, and HTTP requests for files or the WebSocket upgrade.
// However the stream arrives in pieces, the hub reads the same commands from it.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "hub_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hubfuzz::ReadEveryWay(std::string(reinterpret_cast<const char*>(data), size), vk::fuzz::Hash(data, size));
  hub::IsDiscoveryRequest(reinterpret_cast<const char*>(data), static_cast<int>(size));
  return 0;
}
