#include "designer/layout_line.h"

#include <cmath>
#include <cwchar>

namespace designer {

bool SplitFirstToken(const CString& line, CString& token, CString& rest) {
  const wchar_t* const delimiters = L" ,";
  int start = 0;
  while (start < line.GetLength() && std::wcschr(delimiters, line[start]) != nullptr) ++start;
  int end = start;
  while (end < line.GetLength() && std::wcschr(delimiters, line[end]) == nullptr) ++end;
  if (end == start) return false;
  token = line.Mid(start, end - start);
  rest = end < line.GetLength() ? line.Mid(end + 1) : CString();
  return true;
}

std::vector<CString> TrimmedPieces(const CString& text) {
  std::vector<CString> pieces;
  int start = 0;
  for (;;) {
    const int comma = text.Find(L',', start);
    CString piece = comma < 0 ? text.Mid(start) : text.Mid(start, comma - start);
    piece.Trim();
    pieces.push_back(piece);
    if (comma < 0) return pieces;
    start = comma + 1;
  }
}

int ReadTruncated(const CString& text) {
  const double value = std::wcstod(text.GetString(), nullptr);
  if (!std::isfinite(value) || value > 2147483647.0 || value < -2147483648.0) return 0;
  return static_cast<int>(value);
}

}  // namespace designer
