// What the hub's fuzz targets share: a host that records what a connection dispatches and reads
// each message's arguments as the agent does, and a connection fed a stream in pieces.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "hub_connection.h"
#include "hub_protocol.h"

namespace hubfuzz {

class RecordingHost : public IConnectionHost {
 public:
  std::vector<std::string> dispatched;  // "name|relay text"
  void DispatchCommand(const std::shared_ptr<CHubConnection>&, const CString& name, hub::CHubMessage message) override {
    const CJsonNode* arguments = message.ArgumentObject();
    int id = 0;
    for (const hub::CommandName& c : hub::kCommands)
      if (name.CompareNoCase(c.name) == 0) id = c.id;
    // The agent's readings of the arguments.
    if (arguments) {
      arguments->GetLong(L"notify", 0);
      const hub::SensorInfo sensor{arguments->GetString(L"name"), arguments->GetInt(L"type")};
      hub::SensorListText(&sensor, 1);
    }
    if (id >= hub::kCmdTargetLaunched) hub::EventText(id, arguments);
    const CString relay = message.ToRelayText(L"\r\n");
    VK_FUZZ_CHECK(relay.GetLength() >= 2);
    dispatched.push_back(name.ToUtf8() + "|" + relay.ToUtf8());
  }
  std::filesystem::path PublicFolder() const override { return folder; }
  void WakeUp() override {}
  std::filesystem::path folder;
};

// The public folder of this process: one page, as the hub ships it. It goes at the end.
struct PublicPages {
  PublicPages() : dir(std::filesystem::temp_directory_path() / ("vk-fuzz-hub-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "index.html") << "<html>hub</html>\n";
  }
  ~PublicPages() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
};

inline const std::filesystem::path& PublicFolder() {
  static const PublicPages pages;
  return pages.dir;
}

// What one connection made of a stream cut into pieces: the messages dispatched, and whether it
// ended the connection (then nothing after that piece is read, as the server closes it).
struct Reading {
  std::vector<std::string> dispatched;
  bool ended = false;
  bool upgraded = false;
  bool operator==(const Reading& o) const {
    return dispatched == o.dispatched && ended == o.ended && upgraded == o.upgraded;
  }
};

// A piece lies in a buffer of its exact size, so that a read past it is caught.
inline Reading ReadPieces(const std::string& bytes, const std::vector<size_t>& pieces, bool loopback) {
  RecordingHost host;
  host.folder = PublicFolder();
  auto connection = std::make_shared<CHubConnection>(hubnet::kInvalidSocket, &host, loopback);
  Reading reading;
  size_t pos = 0;
  for (size_t n : pieces) {
    std::vector<char> piece(bytes.begin() + static_cast<long>(pos), bytes.begin() + static_cast<long>(pos + n));
    pos += n;
    if (connection->ReceiveBlock(piece.data(), static_cast<int>(n)) != 0) {
      reading.ended = true;
      break;
    }
  }
  reading.dispatched = host.dispatched;
  reading.upgraded = connection->IsUpgraded();
  return reading;
}

// The stream read whole, byte by byte and in pieces of the input's choosing: the same reading.
inline void ReadEveryWay(const std::string& bytes, uint64_t hash) {
  const bool loopback = (hash & 1) != 0;
  const Reading whole =
      ReadPieces(bytes, bytes.empty() ? std::vector<size_t>{} : std::vector<size_t>{bytes.size()}, loopback);
  VK_FUZZ_CHECK(ReadPieces(bytes, std::vector<size_t>(bytes.size(), 1), loopback) == whole);
  vk::fuzz::Choices choices(hash);
  VK_FUZZ_CHECK(ReadPieces(bytes, vk::fuzz::Pieces(bytes.size(), choices), loopback) == whole);
}

}  // namespace hubfuzz
