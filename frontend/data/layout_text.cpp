/*
 * Reads numbers and names out of layout text and builds the messages shown for layouts.
 * LayoutMessage takes the platform's text, turns to a built-in table when that is empty, and
 * passes the result to SubstituteItems for the caller's values. LayoutDouble can return infinity
 * or NaN, which TruncateToInt brings into the range of int. The functions share no state.
 */
#include "data/layout_text.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>

namespace {

struct FallbackText {
  const wchar_t* section;  // null: the root section
  unsigned number;
  const wchar_t* text;
};

// The texts of the English message file, for a message file that lacks them: a stand or target
// must never be left without a name.
const FallbackText kFallbackTexts[] = {
    {nullptr, kMessageCaption, L"Velkora"},
    {nullptr, kMessageStandName, L"Stand !1"},
    {nullptr, kMessageFixedTargetFirst, L"Stand !1, trap 1"},
    {nullptr, kMessageFixedTargetSecond, L"Stand !1, trap 2"},
    {nullptr, kMessageAtaTarget, L"Stand !1, trap !2"},
    {nullptr, kMessageTrenchTarget, L"Table !1, target !2: stand !3, pass !4"},
    {nullptr, kMessageRandomDoubleTarget, L"Stand !1, pass !2: scheme !3"},
    {nullptr, kMessageTiltChanged, L"This layout sets the simulator's tilt angle to !1 degrees."},
    {nullptr, kMessageRoomMeasuredAgain,
     L"The room has been measured again since this layout's anchor points were set up, so its room "
     L"stands are no longer placed from them.\n\nPlease set up the anchor points again."},
    {nullptr, kMessageFollowingPairsReset,
     L"The following pairs of this layout need a second laser head: on this simulator they are shot "
     L"as report pairs."},
};

// Null names the root section and matches only another null.
bool SameSection(const wchar_t* a, const wchar_t* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return CString(a).CompareNoCase(b) == 0;
}

}  // namespace

int LayoutInt(const wchar_t* text) {
  if (text == nullptr) return 0;
  wchar_t* end = nullptr;
  errno = 0;
  const long long value = std::wcstoll(text, &end, 10);
  // Text beyond even long long arrives here held at that type's limit, so it is caught as well.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

double LayoutDouble(const wchar_t* text) {
  if (text == nullptr) return 0;
  return std::wcstod(text, nullptr);
}

int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  // Checked before the cast, because converting a double outside the range of int is undefined.
  if (value >= 2147483647.0) return INT_MAX;
  if (value <= -2147483648.0) return INT_MIN;
  return static_cast<int>(value);
}

// Blanks are trimmed after the cut: with size 6, "Trap one" is cut to "Trap " and stored as
// "Trap". A size of zero or less writes nothing.
void CopyLayoutName(wchar_t* field, int size, const wchar_t* text) {
  if (size <= 0) return;
  int n = 0;
  if (text != nullptr) {
    if (*text == L'"') ++text;
    while (n < size - 1 && text[n] != 0) {
      field[n] = text[n];
      ++n;
    }
  }
  while (n > 0 && (field[n - 1] == L' ' || field[n - 1] == L'\t')) --n;
  field[n] = 0;
}

CString SubstituteItems(const CString& text, const std::vector<CString>& items) {
  CString out;
  const int length = text.GetLength();
  for (int i = 0; i < length;) {
    const wchar_t c = text[i];
    // All following digits belong to the number, so "!12" is item 12, never item 1 and a 2. A "!"
    // without a digit is copied, and inserted items are not scanned again.
    if (c == L'!' && i + 1 < length && std::iswdigit(static_cast<wint_t>(text[i + 1]))) {
      int j = i + 1;
      unsigned long n = 0;
      while (j < length && std::iswdigit(static_cast<wint_t>(text[j]))) {
        // Stops n at four digits so that it cannot overflow; further digits are still skipped.
        if (n < 1000) n = n * 10 + static_cast<unsigned long>(text[j] - L'0');
        ++j;
      }
      if (n >= 1 && n <= items.size()) out += items[n - 1];
      i = j;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

CString LayoutMessage(AppPlatform& platform, const wchar_t* section, unsigned n, const std::vector<CString>& items) {
  CString text = platform.SectionText(section, n);
  if (text.IsEmpty()) {
    // When the table has no match either, the message stays empty.
    for (const FallbackText& f : kFallbackTexts) {
      if (f.number == n && SameSection(f.section, section)) {
        text = f.text;
        break;
      }
    }
  }
  return SubstituteItems(text, items);
}

// Follows the quote and blank rules of CopyLayoutName, but without a length limit.
CString LayoutFieldText(const CString& field) {
  CString text = field;
  if (!text.IsEmpty() && text[0] == L'"') text = text.Mid(1);
  while (!text.IsEmpty() && (text[text.GetLength() - 1] == L' ' || text[text.GetLength() - 1] == L'\t'))
    text = text.Left(text.GetLength() - 1);
  return text;
}
