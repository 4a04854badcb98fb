/*
 * Cuts a byte stream into command lines, keeping an unfinished line between calls, and frames
 * answers with a closing "." line.
 */
#include "control_lines.h"

namespace simunit {

std::vector<std::string> ControlLines::Feed(const char* data, std::size_t size) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = data[i];
    if (c == '\n') {
      if (!m_line.empty() && m_line.back() == '\r') m_line.pop_back();
      // Past the limit, bytes are discarded until the line feed, so the tail of an overlong line
      // cannot pass as a command.
      lines.push_back(m_overlong ? std::string(kOverlong) : m_line);
      m_line.clear();
      m_overlong = false;
    } else if (m_line.size() < kMaxLine) {
      m_line.push_back(c);
    } else {
      m_overlong = true;
    }
  }
  return lines;
}

std::string ControlReply(const std::string& answer) {
  std::string reply;
  reply.reserve(answer.size() + 4);
  for (char c : answer) {
    if (c != '\r') reply.push_back(c);
  }
  if (!reply.empty() && reply.back() != '\n') reply.push_back('\n');
  return reply + ".\n";
}

}  // namespace simunit
