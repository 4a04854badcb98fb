// The test server's portable side: how received bytes become request lines, how a line splits
// into its command word and arguments, the registered commands (shared by the listener thread
// and the window thread, so locked), the password attempts of one connection and the status
// reply. CTestServer (win/test_server.h) puts sockets around it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Request codes the frame answers (the command's code, the message's wParam).
enum TestServerCode : int {
  kTestPassword = 1,
  kTestUsers = 2,
  kTestSquads = 3,
  kTestStatus = 4,
  kTestCommand = 5,
  kTestProjector = 6,
  kTestUnit = 7,
};
inline constexpr std::uint16_t kDefaultTestServerPort = 7610;
inline constexpr std::size_t kTestLineCapacity = 256;
// How long a reply waits for a client that takes no more bytes before the client is dropped.
inline constexpr unsigned kTestSendWaitMs = 2000;

// Protocol texts, as a test client reads them.
inline constexpr char kTestBusyLine[] = "Test client already connnected.  Try again later!\r\n";
inline constexpr char kTestOk[] = "OK\n.\n";
inline constexpr char kTestErr[] = "ERR\n.\n";
inline constexpr char kTestFileEnd[] = "\r\n.\r\n";
inline constexpr char kTestParameterMissing[] = "Parameter missing";
// "! %s\r\n" with the error's text.
std::string TestErrorLine(const std::string& text);

// Bytes of one connection become lines. A CR or LF ends the line and drops the rest of the block
// it came in; a line that fills the 256-byte buffer without one is never processed, and every
// later byte is dropped until the connection ends.
class TestLineAssembler {
 public:
  // The line the block completed (possibly empty, which the caller ignores), or none.
  std::optional<std::string> Feed(const char* data, std::size_t size);
  void Reset() { m_length = 0; }

 private:
  char m_line[kTestLineCapacity] = {};
  std::size_t m_length = 0;
};

struct TestRequest {
  std::string command;
  std::vector<std::string> arguments;
};
// The word before the first space (the whole line when it has none or begins with one); after
// it, the spaces skipped and the rest split at each space.
TestRequest ParseTestRequest(const std::string& line);

// One registered command. kind 1: the request travels as a block and the window answers;
// kind 0: the window receives lParam; other kinds post nothing.
struct TestCommandEntry {
  int kind = 1;
  std::string name;
  void* window = nullptr;  // the window that receives the request
  int code = 0;
  std::intptr_t lParam = 0;
};

class TestCommandTable {
 public:
  void Add(const TestCommandEntry& entry);
  void Clear();
  // The first entry of that exact name (case-sensitive), copied under the lock.
  std::optional<TestCommandEntry> FindByName(const std::string& name) const;
  // The first entry with that code and window: how the window learns a request's kind.
  std::optional<TestCommandEntry> FindByCode(int code, const void* window) const;
  std::size_t Count() const;

 private:
  mutable std::mutex m_lock;
  std::vector<TestCommandEntry> m_entries;
};

// A request as it crosses from the listener thread to the window thread: the command and the
// request's own arguments, and the connection it came on (a reply to a connection that ended
// is not sent to the next one).
struct TestRequestBlock {
  TestCommandEntry command;
  std::vector<std::string> arguments;
  std::uint32_t connection = 0;
};

// Wrong passwords of one connection: the third one drops it.
class TestPasswordGate {
 public:
  static constexpr int kAllowedFailures = 3;
  // Counts a failure; true when the connection must now be dropped.
  bool Failed() { return ++m_failures >= kAllowedFailures; }
  void Reset() { m_failures = 0; }
  int Failures() const { return m_failures; }

 private:
  int m_failures = 0;
};

// The commands a test client may have the frame run ("command <id>").
bool IsDrivableCommand(long id);
// The one argument of "command" as a command id; none when it is not a plain decimal number.
std::optional<long> ParseCommandId(const std::vector<std::string>& arguments);

// The status reply's values.
struct TestStatusMember {
  std::string user;
  std::string gun;
};
struct TestStatus {
  std::string layoutName;
  bool squadShooting = false;
  std::vector<TestStatusMember> members;  // the squad's members that shoot (state 1)
  std::string user;                       // empty when there is none
  std::string gun;
  std::string score;
  std::string card;  // the names of the score card's entries, joined by '|' ("status card")
};
std::string TestStatusText(const TestStatus& status);
