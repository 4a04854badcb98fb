/*
 * Cuts layout lines into tokens and pieces and turns pieces into numbers. The functions share no
 * state, so callers chain them freely: a line is split first, then its pieces go to the number
 * readers. Text that is no number reads as 0 instead of raising an error.
 */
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
  // Just the one ending delimiter is dropped, so "#Info  two" leaves " two" with its second blank.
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
    // The last piece is stored even when empty, so the result holds at least one piece and
    // pieces[0] is valid for any text.
    if (comma < 0) return pieces;
    start = comma + 1;
  }
}

std::vector<CString> QuotedPieces(const CString& text) {
  std::vector<CString> pieces;
  const int length = text.GetLength();
  int start = 0;
  while (start <= length) {
    const int comma = text.Find(L',', start);
    CString piece = comma < 0 ? text.Mid(start) : text.Mid(start, comma - start);
    piece.Trim();
    // Past length ends the loop; a start equal to length still yields the empty piece after a
    // trailing comma.
    int next = comma < 0 ? length + 1 : comma + 1;
    const int quote = piece.Find(L'"');
    // A lone quote means the comma split a quoted text: "Left, high",3 first gives "Left, then is
    // rejoined up to the closing quote.
    if (comma >= 0 && quote >= 0 && quote == piece.ReverseFind(L'"')) {
      const int close = text.Find(L'"', comma + 1);
      if (close >= 0) {
        piece += L"," + text.Mid(comma + 1, close - comma - 1) + L"\"";
        const int after = text.Find(L',', close + 1);
        next = after < 0 ? length + 1 : after + 1;
      }
    }
    pieces.push_back(piece);
    start = next;
  }
  return pieces;
}

int FindOutsideQuotes(const CString& text, wchar_t ch) {
  bool quoted = false;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] == L'"') quoted = !quoted;
    if (!quoted && text[i] == ch) return i;
  }
  return -1;
}

float ReadDecimal(const CString& text) {
  const float value = std::wcstof(text.GetString(), nullptr);
  return std::isfinite(value) ? value : 0.0F;
}

int ReadTruncated(const CString& text) {
  const double value = std::wcstod(text.GetString(), nullptr);
  // Tested before the cast, since converting a double outside the int range is undefined.
  if (!std::isfinite(value) || value > 2147483647.0 || value < -2147483648.0) return 0;
  return static_cast<int>(value);
}

}  // namespace designer
