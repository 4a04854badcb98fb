/*
 * Keeps one text log of calls and one table of answers for the whole process, both under a single
 * mutex. A StandInCall builds its line privately and appends it when destroyed, so lines stand in
 * the order in which calls end and do not mix between threads. StandInAnswer sets the values that
 * Answer looks up by name.
 */
#include "standin_log.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}
std::string& Log() {
  static std::string log;
  return log;
}
std::uint32_t VersionFromEnvironment() {
  char text[16] = "";
  const DWORD n = GetEnvironmentVariableA("VK_STANDIN_VERSION", text, sizeof text);
  // If the value does not fit, Windows returns the size it needs, so 16 or more falls back to the
  // default just as an unset variable does.
  return n > 0 && n < sizeof text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 16)) : 0x40045u;
}

std::map<std::string, std::uint32_t>& Answers() {
  // A program started by a test takes its version from the environment (hex digits).
  static std::map<std::string, std::uint32_t> answers = {{"VKVersion", VersionFromEnvironment()}};
  return answers;
}

}  // namespace

StandInCall::StandInCall(const char* name) : m_line(name), m_name(name) {}

StandInCall::~StandInCall() {
  std::lock_guard<std::mutex> hold(Lock());
  Log() += m_line + "\n";
}

void StandInCall::AddNumber(std::uint64_t v) {
  char text[32];
  std::snprintf(text, sizeof text, " %llx", static_cast<unsigned long long>(v));
  m_line += text;
}

void StandInCall::AddReal(double v) {
  char text[32];
  std::snprintf(text, sizeof text, " %g", v);
  m_line += text;
}

std::uint32_t StandInCall::Answer() const {
  // The mutex is not recursive, so the caller must not hold it already.
  std::lock_guard<std::mutex> hold(Lock());
  auto it = Answers().find(m_name);
  return it == Answers().end() ? 0 : it->second;
}

extern "C" int32_t __stdcall StandInLog(char* buffer, int32_t size) {
  std::lock_guard<std::mutex> hold(Lock());
  const std::string& log = Log();
  if (buffer && size > 0) {
    // One byte is kept for the terminator: a buffer of 10 takes at most 9 characters. The full
    // length is returned either way, so a call with a null buffer tells the size needed.
    const size_t n = std::min<size_t>(log.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, log.data(), n);
    buffer[n] = 0;
  }
  return static_cast<int32_t>(log.size());
}

extern "C" void __stdcall StandInClear() {
  std::lock_guard<std::mutex> hold(Lock());
  Log().clear();
}

extern "C" void __stdcall StandInAnswer(const char* name, uint32_t answer) {
  std::lock_guard<std::mutex> hold(Lock());
  Answers()[name] = answer;
}
