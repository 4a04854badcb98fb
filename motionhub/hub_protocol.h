// The hub's protocol: command ids, the message forms and their arguments, the texts the hub
// sends, and the discovery datagrams.
#pragma once
#include "common/json/json.h"

#include <memory>
#include <string>
#include <string_view>

namespace hub {

constexpr uint16_t kDefaultPort = 11711;
constexpr uint16_t kDiscoveryPort = 11717;
constexpr uint16_t kAnnouncementPort = 9192;

// The hub's internal command numbers.
enum CommandId : int {
  kCmdGm = 1,
  kCmdFire = 2,
  kCmdRegister = 3,
  kCmdInfo = 4,
  kCmdFilter = 5,
  kCmdAddSensor = 6,
  kCmdRemoveSensor = 7,
  kCmdSensors = 8,
  kCmdRestart = 9,
  kCmdShutdown = 10,
  kCmdTargetLaunched = 11,
  kCmdTargetEnded = 12,
  kCmdZero = 13,
  kCmdRealtime = 14,
};

struct CommandName {
  const wchar_t* name;
  int id;
};
// Every command the hub knows, in the order it registers them.
extern const CommandName kCommands[15];

// Notify-mask bit of the connections that receive relayed samples.
constexpr uint32_t kNotifySamples = 1;

// One decoded message. The leading-word form ("filter {...}") keeps the word as its name and the
// value after it (or none) as its arguments.
struct CHubMessage {
  std::unique_ptr<CJsonNode> value;
  CString word;  // the leading word, empty for the JSON forms
  bool wordForm = false;

  // The command name; false when the message has none that is a string.
  bool GetCommandName(CString* name) const;
  // The arguments' object: an object's "data" member or the object itself, an array's item 1,
  // the value after a leading word; null when there is none (a JSON null counts as none).
  const CJsonNode* ArgumentObject() const;
  // The whole message written again as compact JSON (a leading-word message as the array
  // [word, value]), followed by the suffix.
  CString ToRelayText(const wchar_t* suffix) const;
};

// Texts the hub sends (each ends with its line end).
CString InfoText(const CString& hubName);
CString EventText(int commandId, const CJsonNode* arguments);  // targetlaunched, targetended, zerogm, realtime
CString PingText();
struct SensorInfo {
  CString name;
  int type;
};
CString SensorListText(const SensorInfo* sensors, int count);
constexpr char kUnknownAnswer[] = "?\n";

// Discovery: true when the datagram asks for hubs ("gm?" first).
bool IsDiscoveryRequest(const char* bytes, int count);
// The answer "0 " and the name; a name that would make the datagram longer than maxBytes is cut
// at a character boundary.
constexpr size_t kMaxDiscoveryAnswer = 256;
std::string DiscoveryAnswer(const CString& name, size_t maxBytes = kMaxDiscoveryAnswer);
// The front-end's announcement datagrams.
constexpr char kAnnouncementFirst[] = "0 ?";
constexpr char kAnnouncementSecond[] = "DVelkora4";

}  // namespace hub
