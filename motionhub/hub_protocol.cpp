// Hub messages and answers.
#include "hub_protocol.h"

namespace hub {

// Reads the hub's commands out of decoded messages and builds the texts and discovery answers it
// sends. A message arrives as a JSON array, object or string, or as a leading word with an
// optional value; GetCommandName and ArgumentObject hide that difference, and ToRelayText writes
// the message out again. The text builders each fill a local JSON tree and return its text, so
// they share no state. In the table, two names may carry one id, as "rmsensor" and "removesensor"
// do.
const CommandName kCommands[15] = {
    {L"gm", kCmdGm},
    {L"fire", kCmdFire},
    {L"register", kCmdRegister},
    {L"info", kCmdInfo},
    {L"filter", kCmdFilter},
    {L"addsensor", kCmdAddSensor},
    {L"rmsensor", kCmdRemoveSensor},
    {L"removesensor", kCmdRemoveSensor},
    {L"gmsensors", kCmdSensors},
    {L"restart", kCmdRestart},
    {L"shutdown", kCmdShutdown},
    {L"targetlaunched", kCmdTargetLaunched},
    {L"targetended", kCmdTargetEnded},
    {L"zerogm", kCmdZero},
    {L"realtime", kCmdRealtime},
};

namespace {

bool IsStringNode(const CJsonNode* n) { return n && (n->GetType() == kJsonString || n->GetType() == kJsonNamedString); }

const CJsonNode* NoneIfNull(const CJsonNode* n) { return n && !n->IsNull() ? n : nullptr; }

// A "data" member that is JSON null yields no arguments; the object itself stands in only when
// "data" is absent.
const CJsonNode* ObjectArguments(const CJsonNode* o) {
  const CJsonNode* data = o->FindChild(L"data");
  return NoneIfNull(data ? data : o);
}

}  // namespace

bool CHubMessage::GetCommandName(CString* name) const {
  if (wordForm) {
    *name = word;
    return !word.IsEmpty();
  }
  if (!value) return false;
  const CJsonNode* n = nullptr;
  switch (value->GetType()) {
    case kJsonArray:
      n = value->GetChild(0);
      break;
    case kJsonObject:
      n = value->FindChild(L"name");
      break;
    case kJsonString:
      n = value.get();
      break;
    default:
      break;
  }
  // Also catches a missing node, such as an object without "name", so the name is left untouched
  // on failure.
  if (!IsStringNode(n)) return false;
  *name = n->GetValueText();
  return true;
}

// The result points into the tree that value owns, so it must not outlive the message.
const CJsonNode* CHubMessage::ArgumentObject() const {
  if (!value) return nullptr;
  if (wordForm) return value->GetType() == kJsonObject ? ObjectArguments(value.get()) : NoneIfNull(value.get());
  switch (value->GetType()) {
    case kJsonObject:
      return ObjectArguments(value.get());
    case kJsonArray:
      return NoneIfNull(value->GetChild(1));
    default:
      return nullptr;
  }
}

CString CHubMessage::ToRelayText(const wchar_t* suffix) const {
  std::wstring out;
  if (wordForm) {
    // A word "filter" with the value {"a":1} becomes ["filter",{"a":1}]; without a value it
    // becomes ["filter"].
    out += L"[\"";
    EscapeStringTo(word.View(), out);
    out += L"\"";
    if (value) {
      out += L',';
      value->WriteTo(out, -1000);
    }
    out += L']';
  } else if (value) {
    value->WriteTo(out, -1000);
  }
  if (suffix) out += suffix;
  return CString(std::wstring_view(out));
}

CString InfoText(const CString& hubName) {
  CJsonHelper tree;
  CJsonNode* o = tree.NewRootObject();
  o->AddString(L"name", L"info");
  o->AddObject(L"info")->AddString(L"name", hubName);
  return tree.ToText();
}

CString EventText(int commandId, const CJsonNode* arguments) {
  CJsonHelper tree;
  CJsonNode* o = tree.NewRootObject();
  switch (commandId) {
    case kCmdTargetLaunched:
      o->AddString(L"name", L"targetlaunched");
      o->AddInt(L"flags", arguments ? arguments->GetInt(L"flags", 0) : 0);
      break;
    case kCmdTargetEnded:
      o->AddString(L"name", L"targetended");
      break;
    case kCmdZero:
      o->AddString(L"name", L"zerogm");
      break;
    case kCmdRealtime:
      o->AddString(L"name", L"realtime");
      o->AddInt(L"enable", arguments ? arguments->GetInt(L"enable", 1) : 1);
      break;
    default:
      // Other ids have no event text; the caller gets an empty string.
      return CString();
  }
  return tree.ToText();
}

CString PingText() {
  CJsonHelper tree;
  tree.NewRootObject()->AddString(L"name", L"ping");
  return tree.ToText();
}

CString SensorListText(const SensorInfo* sensors, int count) {
  CJsonHelper tree;
  CJsonNode* o = tree.NewRootObject();
  o->AddString(L"name", L"gmsensors");
  CJsonNode* data = o->AddObject(L"data");
  data->AddInt(L"count", count);
  CJsonNode* list = data->AddArray(L"sensors");
  for (int i = 0; i < count; ++i) {
    CJsonNode* s = list->AddUnnamedObject();
    s->AddString(L"name", sensors[i].name);
    s->AddInt(L"type", sensors[i].type);
  }
  return tree.ToText();
}

// The length is tested first, so a shorter datagram is never read past its end; bytes after the
// third are ignored.
bool IsDiscoveryRequest(const char* bytes, int count) {
  return count >= 3 && bytes[0] == 'g' && bytes[1] == 'm' && bytes[2] == '?';
}

std::string DiscoveryAnswer(const CString& name, size_t maxBytes) {
  std::string text = name.ToUtf8();
  // Two bytes go to the "0 " prefix: 256 leaves 254 for the name. The test keeps the unsigned
  // subtraction from wrapping.
  const size_t room = maxBytes > 2 ? maxBytes - 2 : 0;
  if (text.size() > room) {
    // text[cut] is the first byte dropped. While it is a UTF-8 continuation byte the cut moves
    // back, so a three-byte character starting at 253 is dropped whole and 253 bytes remain.
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    text.resize(cut);
  }
  return "0 " + text;
}

}  // namespace hub
