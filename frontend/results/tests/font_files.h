// What the font and PDF tests share: the source font's bytes and the output of the checking tools
// (qpdf, pdftotext, pdffonts, fontTools) they run.
#pragma once
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace results_test {

inline std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// DejaVu Sans, as the system ships it (content/Fonts).
inline const std::vector<uint8_t>& DejaVu() {
  static const std::vector<uint8_t> font = ReadFile(VK_DEJAVU_FONT);
  return font;
}

// The command's standard output, then "#exit" and its status.
inline std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    out += "#exit " + std::to_string(pclose(pipe));
  }
  return out;
}

}  // namespace results_test
