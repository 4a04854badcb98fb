/*
 * Reads numbers out of wide text by scanning a prefix: blanks, a sign, then digits, with whatever
 * follows ignored. The two decimal integer readers share LeadingInteger and differ in how they fit
 * its magnitude into 32 bits, while TextToReal leans on TextStartsWithNumber for its null and
 * shape checks. TypedNumber is the strict one, which must consume the whole text.
 */
#include "foundation/number_text.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/hex.h"

namespace {

const wchar_t* SkipSpace(const wchar_t* p) {
  while (*p == L' ' || *p == L'\t' || *p == L'\r' || *p == L'\n' || *p == L'\v' || *p == L'\f') ++p;
  return p;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Sign and magnitude of the leading digits, the magnitude capped well above 2^32.
bool LeadingInteger(const wchar_t* text, bool& negative, std::uint64_t& magnitude) {
  const wchar_t* p = SkipSpace(text);
  negative = false;
  // The comparison sees the sign itself; p then stands on the character after it.
  if (*p == L'-' || *p == L'+') negative = *p++ == L'-';
  magnitude = 0;
  if (!IsDigit(*p)) return false;
  for (; IsDigit(*p); ++p) {
    // Digits past 2^40 are scanned but dropped, so a long run cannot wrap: twenty nines stop at
    // 9999999999999, still large enough for the callers' range checks.
    if (magnitude < (1ull << 40)) magnitude = magnitude * 10 + static_cast<unsigned>(*p - L'0');
  }
  return true;
}

}  // namespace

int TextToInt(const wchar_t* text) {
  if (!text) return 0;
  bool negative;
  std::uint64_t m;
  if (!LeadingInteger(text, negative, m)) return 0;
  // The negative side reaches one further: 2147483648 does not fit an int, so it is negated in 64
  // bits before narrowing to INT_MIN.
  if (negative)
    return m > static_cast<std::uint64_t>(INT_MAX) + 1 ? INT_MIN : static_cast<int>(-static_cast<std::int64_t>(m));
  return m > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(m);
}

std::uint32_t TextToUnsigned(const wchar_t* text) {
  if (!text) return 0;
  bool negative;
  std::uint64_t m;
  if (!LeadingInteger(text, negative, m)) return 0;
  if (m > 0xFFFFFFFFull) m = 0xFFFFFFFFull;
  std::uint32_t v = static_cast<std::uint32_t>(m);
  return negative ? 0u - v : v;
}

double TextToReal(const wchar_t* text) {
  if (!TextStartsWithNumber(text)) return 0;
  const wchar_t* p = SkipSpace(text);
  bool negative = false;
  if (*p == L'-' || *p == L'+') negative = *p++ == L'-';
  // Digits are gathered as text and converted by the C library in the "C" form; the
  // user's locale never decides what a decimal point is.
  std::string digits;
  for (; IsDigit(*p); ++p) digits += static_cast<char>(*p);
  if (*p == L'.') {
    digits += '.';
    for (++p; IsDigit(*p); ++p) digits += static_cast<char>(*p);
  }
  // An exponent counts only when a digit follows it, so "2em" reads as 2. p[2] is read only after
  // a sign in p[1], which keeps the lookahead inside the text.
  if ((*p == L'e' || *p == L'E') && (IsDigit(p[1]) || ((p[1] == L'-' || p[1] == L'+') && IsDigit(p[2])))) {
    digits += 'e';
    ++p;
    if (*p == L'-' || *p == L'+') digits += static_cast<char>(*p++);
    for (; IsDigit(*p); ++p) digits += static_cast<char>(*p);
  }
  // strtod is affected by LC_NUMERIC; the front-end never changes it from "C".
  double v = std::strtod(digits.c_str(), nullptr);
  // An overflow such as "1e999" comes back from strtod as infinity and becomes 0.
  if (!std::isfinite(v)) return 0;
  return negative ? -v : v;
}

std::uint32_t HexTextToUnsigned(const wchar_t* text) {
  if (!text) return 0;
  const wchar_t* p = SkipSpace(text);
  if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') && vk::HexDigit(p[2]) >= 0) p += 2;
  std::uint32_t v = 0;
  // The shift pushes out the oldest digits: "123456789" gives 0x23456789.
  for (int d; (d = vk::HexDigit(*p)) >= 0; ++p) v = (v << 4) | static_cast<std::uint32_t>(d);
  return v;
}

bool TypedNumber(const wchar_t* text, double& value) {
  if (!text) return false;
  const wchar_t* begin = text;
  while (*begin == L' ') ++begin;
  if (*begin == 0) return false;
  wchar_t* end = nullptr;
  const double typed = std::wcstod(begin, &end);
  while (end != nullptr && *end == L' ') ++end;
  // begin is not on a space, so end still equals begin when nothing was converted. "12 " passes;
  // "12 mm" stops at the m.
  if (end == nullptr || end == begin || *end != 0 || !std::isfinite(typed)) return false;
  value = typed;
  return true;
}

bool TextStartsWithNumber(const wchar_t* text) {
  if (!text) return false;
  const wchar_t* p = SkipSpace(text);
  if (*p == L'-' || *p == L'+') ++p;
  return IsDigit(*p) || (*p == L'.' && IsDigit(p[1]));
}

CString IntText(int value) {
  CString text;
  text.Format(L"%d", value);
  return text;
}

// The format must hold exactly one conversion, for a double, since the argument is passed
// unchecked.
CString RealText(double value, const wchar_t* format) {
  CString text;
  text.Format(format, value);
  return text;
}

bool TextStartsWithHex(const wchar_t* text) { return text && vk::HexDigit(*SkipSpace(text)) >= 0; }
