/*
 * Checks how the hub reads commands and which exact bytes it writes, using only parsed JSON and
 * strings. Message turns JSON text into a CHubMessage; the tests then ask it for its name, its
 * arguments or its relay text. Answers, events and discovery replies are built by free functions
 * and compared as UTF-8, including their line ends, so a change of spacing or member order fails
 * here.
 */
#include "hub_protocol.h"

#include <gtest/gtest.h>

namespace {

// DetachRoot hands the tree over to the message, which has to outlive the local parser. Text that
// is not complete JSON leaves the value empty, which a caller must check before use.
hub::CHubMessage Message(const char* json) {
  CJsonParser p;
  p.Parse(json, -1);
  hub::CHubMessage m;
  if (p.IsComplete()) m.value = p.DetachRoot();
  return m;
}

// The name has to be a string and keeps its letter case. An object with a "data" member has that
// member as its argument; without one the whole object serves, its "name" included. A null
// argument counts as none, but other values need not be objects: the 1 in ["Info",1] is accepted.
TEST(HubProtocol, CommandNameAndArgumentsOfEachForm) {
  struct Case {
    const char* message;
    const char* name;       // null: no usable name
    const char* arguments;  // compact text of the argument object, "-" for none (unused without a name)
  } cases[] = {
      {"[\"filter\",{\"notify\":1}]", "filter", "{\"notify\":1}"},
      {"{\"name\":\"filter\",\"notify\":1}", "filter", "{\"name\":\"filter\",\"notify\":1}"},
      {"{\"name\":\"targetlaunched\",\"data\":{\"flags\":3}}", "targetlaunched", "\"data\":{\"flags\":3}"},
      {"[\"targetlaunched\",{\"flags\":3}]", "targetlaunched", "{\"flags\":3}"},
      {"\"info\"", "info", "-"},
      {"[\"gm\"]", "gm", "-"},
      {"[\"gm\",null]", "gm", "-"},
      {"{\"name\":\"gm\",\"data\":null}", "gm", "-"},
      {"[\"Info\",1]", "Info", "1"},
      {"[5,1]", nullptr, ""},
      {"[]", nullptr, ""},
      {"{\"nm\":\"x\"}", nullptr, ""},
      {"{\"name\":5}", nullptr, ""},
      {"{\"name\":[\"x\"]}", nullptr, ""},
  };
  for (const Case& c : cases) {
    hub::CHubMessage m = Message(c.message);
    ASSERT_TRUE(m.value) << c.message;
    CString name;
    EXPECT_EQ(m.GetCommandName(&name), c.name != nullptr) << c.message;
    if (c.name) {
      EXPECT_EQ(name.ToUtf8(), c.name);
    }
    // Rows without a name end here, as their argument column means nothing.
    if (!c.name) continue;
    const CJsonNode* a = m.ArgumentObject();
    std::string args = a ? const_cast<CJsonNode*>(a)->ToCompactText().ToUtf8() : "-";
    EXPECT_EQ(args, c.arguments) << c.message;
  }
}

// Here the name stands outside the JSON, in word, and the parsed value as a whole is the argument.
// Relaying turns this into the array form, so receivers do not meet the leading word. A word
// without a value has no argument.
TEST(HubProtocol, LeadingWordForm) {
  hub::CHubMessage m = Message("{\"notify\":1}");
  m.wordForm = true;
  m.word = L"filter";
  CString name;
  ASSERT_TRUE(m.GetCommandName(&name));
  EXPECT_EQ(name, L"filter");
  EXPECT_EQ(m.ArgumentObject()->GetInt(L"notify"), 1);
  EXPECT_EQ(m.ToRelayText(L"\r\n").ToUtf8(), "[\"filter\",{\"notify\":1}]\r\n");
  hub::CHubMessage alone;
  alone.wordForm = true;
  alone.word = L"gm";
  EXPECT_EQ(alone.ArgumentObject(), nullptr);
}

// Missing values get defaults: flags becomes 0, also when it is the string "7" and not a number,
// while enable becomes 1 unless a value such as 0 is given. These texts end with a bare LF, unlike
// relayed messages, whose line end the caller passes in.
TEST(HubProtocol, AnswersAndEventsAreByteExact) {
  struct Case {
    // Holds the finished text, so the message parsed for a row has to live only until EventText
    // returns.
    CString text;
    const char* expected;
  } cases[] = {
      {hub::InfoText(L""), "{\"name\":\"info\",\"info\":{\"name\":\"\"}}\n"},
      {hub::InfoText(L"Range \"A\""), "{\"name\":\"info\",\"info\":{\"name\":\"Range \\\"A\\\"\"}}\n"},
      {hub::EventText(hub::kCmdTargetLaunched, Message("{\"flags\":3}").value.get()),
       "{\"name\":\"targetlaunched\",\"flags\":3}\n"},
      {hub::EventText(hub::kCmdTargetLaunched, nullptr), "{\"name\":\"targetlaunched\",\"flags\":0}\n"},
      {hub::EventText(hub::kCmdTargetLaunched, Message("{\"flags\":\"7\"}").value.get()),
       "{\"name\":\"targetlaunched\",\"flags\":0}\n"},
      {hub::EventText(hub::kCmdTargetEnded, nullptr), "{\"name\":\"targetended\"}\n"},
      {hub::EventText(hub::kCmdZero, nullptr), "{\"name\":\"zerogm\"}\n"},
      {hub::EventText(hub::kCmdRealtime, nullptr), "{\"name\":\"realtime\",\"enable\":1}\n"},
      {hub::EventText(hub::kCmdRealtime, Message("{\"enable\":0}").value.get()),
       "{\"name\":\"realtime\",\"enable\":0}\n"},
      {hub::PingText(), "{\"name\":\"ping\"}\n"},
      {hub::SensorListText(nullptr, 0), "{\"name\":\"gmsensors\",\"data\":{\"count\":0,\"sensors\":[]}}\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text.ToUtf8(), c.expected);
  hub::SensorInfo one[] = {{L"---", 2}};
  EXPECT_EQ(hub::SensorListText(one, 1).ToUtf8(),
            "{\"name\":\"gmsensors\",\"data\":{\"count\":1,\"sensors\":[{\"name\":\"---\",\"type\":2}]}}\n");
}

// Blanks between tokens go, but numbers keep the spelling they were sent with: 12.500 does not
// become 12.5, nor 1.0 become 1. Reading them into a double and printing them again would break
// this.
TEST(HubProtocol, RelayedSamplesKeepTheirShapeAndNumbers) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"[\"gm\", {\"m\":1, \"time\":12.500, \"acc\":{\"x\":-1e-3,\"y\":0,\"z\":1.0}, \"ok\":true}]",
       "[\"gm\",{\"m\":1,\"time\":12.500,\"acc\":{\"x\":-1e-3,\"y\":0,\"z\":1.0},\"ok\":true}]\r\n"},
      {"{\"name\":\"fire\",\"t\":0.25}", "{\"name\":\"fire\",\"t\":0.25}\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Message(c.in).ToRelayText(L"\r\n").ToUtf8(), c.out);
}

// A request needs just the first three bytes "gm?", in lower case; whatever follows is ignored.
TEST(HubProtocol, DiscoveryRequestsAndAnswers) {
  struct Request {
    std::string bytes;
    bool answered;
  } requests[] = {{"gm?", true}, {"gm?extra bytes here", true}, {"gm", false}, {"gmx", false}, {"", false},
                  {"GM?", false}};
  for (const Request& r : requests)
    EXPECT_EQ(hub::IsDiscoveryRequest(r.bytes.data(), static_cast<int>(r.bytes.size())), r.answered) << r.bytes;

  EXPECT_EQ(hub::DiscoveryAnswer(L"Range"), "0 Range");
  EXPECT_EQ(hub::DiscoveryAnswer(L""), "0 ");
  // A long name is cut to the datagram, never inside a character.
  const CString longName = CString::FromUtf8(std::string(300, 'n'));
  // The limit covers the whole answer, so the leading "0 " leaves two bytes less for the name.
  EXPECT_EQ(hub::DiscoveryAnswer(longName), "0 " + std::string(hub::kMaxDiscoveryAnswer - 2, 'n'));
  // Each é takes two bytes in UTF-8, so the name has 6 bytes and the full answer 8, one more than
  // the limit of 7 tried next.
  const CString accented = CString::FromUtf8("ab\xC3\xA9\xC3\xA9");  // a b é é
  EXPECT_EQ(hub::DiscoveryAnswer(accented, 7), "0 ab\xC3\xA9");      // 5 bytes of room: the second é does not fit
  EXPECT_EQ(hub::DiscoveryAnswer(accented, 5), "0 ab");              // 3 bytes: the first é would be cut
}

}  // namespace
