#include "app/test_server_core.h"

#include <algorithm>
#include <array>

std::string TestErrorLine(const std::string& text) { return "! " + text + "\r\n"; }

std::optional<std::string> TestLineAssembler::Feed(const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size && m_length < kTestLineCapacity; ++i) {
    const char c = data[i];
    if (c == '\r' || c == '\n') {
      std::string line(m_line, m_length);
      m_length = 0;
      return line;  // the rest of the block is dropped
    }
    m_line[m_length++] = c;
  }
  return std::nullopt;
}

TestRequest ParseTestRequest(const std::string& line) {
  TestRequest r;
  const std::size_t space = line.find(' ');
  if (space == std::string::npos || space == 0) {
    r.command = line;
    return r;
  }
  r.command = line.substr(0, space);
  std::size_t start = line.find_first_not_of(' ', space);
  if (start == std::string::npos) return r;
  // Split at each space, as the text list does: two spaces make an empty word between them.
  while (true) {
    const std::size_t next = line.find(' ', start);
    if (next == std::string::npos) {
      r.arguments.push_back(line.substr(start));
      break;
    }
    r.arguments.push_back(line.substr(start, next - start));
    start = next + 1;
  }
  return r;
}

void TestCommandTable::Add(const TestCommandEntry& entry) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_entries.push_back(entry);
}

void TestCommandTable::Clear() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_entries.clear();
}

std::optional<TestCommandEntry> TestCommandTable::FindByName(const std::string& name) const {
  std::lock_guard<std::mutex> hold(m_lock);
  for (const TestCommandEntry& e : m_entries) {
    if (e.name == name) return e;
  }
  return std::nullopt;
}

std::optional<TestCommandEntry> TestCommandTable::FindByCode(int code, const void* window) const {
  std::lock_guard<std::mutex> hold(m_lock);
  for (const TestCommandEntry& e : m_entries) {
    if (e.code == code && e.window == window) return e;
  }
  return std::nullopt;
}

std::size_t TestCommandTable::Count() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_entries.size();
}

bool IsDrivableCommand(long id) {
  // Exit, shoot the target, the layout or from the target on, release, the demonstration, the
  // rifle target, ring-target practice, the test plate, the arcade menu and its restart (Escape),
  // the course designer's opening and its close, and the trap exercises editor (which no menu
  // item or key sends).
  static constexpr std::array<long, 14> kDrivable = {57665, 32775, 32776, 32852, 32909, 32994, 32999,
                                                     33030, 32799, 32958, 32984, 32877, 32955, 32904};
  return std::find(kDrivable.begin(), kDrivable.end(), id) != kDrivable.end();
}

std::optional<long> ParseCommandId(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return std::nullopt;
  const std::string& word = arguments[0];
  if (word.empty() || word.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string TestStatusText(const TestStatus& status) {
  std::string text = "L:" + status.layoutName + "\n-\n";
  if (status.squadShooting) {
    for (const TestStatusMember& m : status.members) text += "U:" + m.user + "\nG:" + m.gun + "\n-\n";
    return text;
  }
  text += "U:" + status.user + "\nG:" + status.gun + "\nS:" + status.score + "\n-\n";
  return text;
}
