// The emulated unit's text commands over a byte stream (the stand-in driver library's loopback
// control port): lines end with LF (a CR before it is dropped), each is answered with the
// command's answer lines and a line ".". An overlong line is answered with an error once its
// end comes, and never run.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace simunit {

class ControlLines {
 public:
  static constexpr std::size_t kMaxLine = 4096;
  // The complete lines the bytes ended, in order; an overlong one comes back as "\x01".
  std::vector<std::string> Feed(const char* data, std::size_t size);
  static constexpr char kOverlong[] = "\x01";

 private:
  std::string m_line;
  bool m_overlong = false;
};

// The answer as sent: its lines, each ending with LF, then ".\n".
std::string ControlReply(const std::string& answer);

}  // namespace simunit
