/*
 * Splits, joins and filters text, and reads and writes files of keys and values. KeyedTextFile
 * works on a CTextFile its user has set: ReadLines takes lines from it and sorts them by kind
 * through ParseLine, while the Write methods format a value and all end in WriteString. SplitValue
 * breaks a value into fields with quotes and empty fields respected, which the plainer
 * CTextList::Split does not do. The resource loader is one global function pointer shared by all
 * callers.
 */
#include "foundation/text_list.h"

#include <cwchar>
#include <string>

namespace {

ResourceTextLoader g_loader = nullptr;

bool IsLineEnd(wchar_t c) { return c == L'\r' || c == L'\n'; }

}  // namespace

void SetResourceTextLoader(ResourceTextLoader loader) { g_loader = loader; }

// Gives an empty text until a loader has been set.
CString LoadResourceTextById(unsigned id) { return g_loader ? g_loader(id) : CString(); }

// A run of separators counts as one: "a,,b" gives "a" and "b", and "a," only "a". A separator at
// the very start does give an empty first item.
int CTextList::Split(const wchar_t* text, wchar_t separator) {
  items.clear();
  if (!text || !*text) return 0;
  const wchar_t* start = text;
  const wchar_t* p = text;
  while (*p) {
    if (*p == separator) {
      items.emplace_back(start, static_cast<int>(p - start));
      while (*p == separator) ++p;
      start = p;
    } else {
      ++p;
    }
  }
  if (p > start) items.emplace_back(start, static_cast<int>(p - start));
  return GetCount();
}

// The result refers to a member and changes with the next Join. A null separator puts nothing
// between the items.
const CString& CTextList::Join(const wchar_t* separator) {
  joined.Empty();
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && separator) joined += separator;
    joined += items[i];
  }
  return joined;
}

// Splits at the first separator only, so with ":" the line "A: b:c" has the value "b:c". Blanks
// before the separator stay in the key, and blanks at the end stay in the value. When it returns
// false, key and value still hold the previous pair.
bool KeyedTextFile::ParseLine(const wchar_t* line, wchar_t separator) {
  if (!line) return false;
  const wchar_t* p = SkipBlanks(line);
  if (!*p || *p == L'#' || *p == L'\'') return false;
  const wchar_t* sep = p;
  while (*sep && *sep != separator && !IsLineEnd(*sep)) ++sep;
  if (*sep != separator) return false;
  const wchar_t* v = SkipBlanks(sep + 1);
  const wchar_t* end = v;
  while (*end && !IsLineEnd(*end)) ++end;
  key = CString(p, static_cast<int>(sep - p));
  value = CString(v, static_cast<int>(end - v));
  return true;
}

// With a comma, the text a,"b,c",,d gives four fields: a, then b,c without its quotes, an empty
// one, and d. Blanks before a field are skipped, those after an unquoted one are kept. Bit 1 of
// flags decides whether a separator at the end adds a last empty field: "a," gives two fields with
// it and one without.
CTextList KeyedTextFile::SplitValue(const wchar_t* text, wchar_t separator, int flags) {
  CTextList list;
  if (!text) return list;
  const wchar_t* p = text;
  bool afterSeparator = false;  // a new field has begun after a separator
  while (*p && !IsLineEnd(*p)) {
    while (*p == L' ') ++p;
    if (!*p || IsLineEnd(*p)) break;
    if (*p == L'"') {
      const wchar_t* start = ++p;
      while (*p && !IsLineEnd(*p) && *p != L'"') ++p;
      if (*p != L'"') {  // unterminated: the field keeps its opening quote
        list.Add(CString(start - 1, static_cast<int>(p - start + 1)));
        // The broken field takes the rest of the line, so no empty field may follow it.
        afterSeparator = false;
        break;
      }
      list.Add(CString(start, static_cast<int>(p - start)));
      ++p;  // the closing quote
      afterSeparator = *p && !IsLineEnd(*p);
      if (afterSeparator) ++p;  // the character after it is taken as the separator
      continue;
    }
    const wchar_t* start = p;
    while (*p && !IsLineEnd(*p) && *p != separator) ++p;
    list.Add(CString(start, static_cast<int>(p - start)));
    afterSeparator = *p == separator;
    if (afterSeparator) ++p;
    // Two separators in a row: the empty field between them.
    while (afterSeparator && *p == separator) {
      list.Add(CString());
      ++p;
    }
  }
  if ((flags & 1) && afterSeparator && list.GetCount() > 0) list.Add(CString());
  return list;
}

bool KeyedTextFile::WriteString(const wchar_t* keyText, const wchar_t* valueText) {
  if (!file) return false;
  CString line(keyText ? keyText : L"");
  // A key of 4 characters with a keyWidth of 10 gets 6 blanks. A longer key is not cut, and no
  // more than 25 blanks are added.
  int pad = keyWidth - line.GetLength();
  if (keyWidth > 0 && pad > 0) line += CString(L' ', pad > 25 ? 25 : pad);
  line += L": ";
  line += valueText ? valueText : L"";
  line += L"\n";
  return file->WriteString(line);
}

bool KeyedTextFile::WriteInt(const wchar_t* keyText, int v) {
  CString s;
  s.Format(L"%d", v);
  return WriteString(keyText, s);
}

bool KeyedTextFile::WriteUnsigned(const wchar_t* keyText, unsigned v) {
  CString s;
  s.Format(L"%u", v);
  return WriteString(keyText, s);
}

bool KeyedTextFile::WriteDouble(const wchar_t* keyText, double v, const wchar_t* format) {
  // A format passed in has to take exactly one double.
  CString s;
  s.Format(format ? format : L"%f", v);
  return WriteString(keyText, s);
}

// Each line starts out as Malformed and keeps that kind unless a test below recognizes it, so no
// line is dropped. ParseLine works through the members key and value, which hold the last pair
// found afterwards.
std::vector<KeyedTextFile::Line> KeyedTextFile::ReadLines(wchar_t separator) {
  std::vector<Line> lines;
  if (!file) return lines;
  for (CString text; file->ReadLine(text);) {
    Line l{file->LineNumber(), text, Line::Malformed, CString(), CString(), file->LastLineMalformed()};
    const wchar_t* p = SkipBlanks(text);
    while (IsLineEnd(*p)) ++p;
    if (!*p) {
      l.kind = Line::Blank;
    } else if (*p == L'#' || *p == L'\'') {
      l.kind = Line::Comment;
    } else if (ParseLine(text, separator)) {
      l.kind = Line::KeyValue;
      l.key = key;
      l.value = value;
    }
    lines.push_back(l);
  }
  return lines;
}

CString& TrimLineEnd(CString& text) {
  int n = text.GetLength();
  // The first character is never removed: "ab \r\n" becomes "ab", but a lone "\n" stays.
  while (n > 1) {
    wchar_t c = text[n - 1];
    if (c != L'\n' && c != L'\r' && c != L' ') break;
    --n;
  }
  if (n < text.GetLength()) text = text.Left(n);
  return text;
}

// Null becomes an empty text, so callers can read the result without a check. Only spaces are
// skipped; a tab counts as text.
const wchar_t* SkipBlanks(const wchar_t* text) {
  if (!text) return L"";
  while (*text == L' ') ++text;
  return text;
}

CTextFilter::CTextFilter(const wchar_t* text) : m_filter(text ? text : L"") { m_filter.MakeLower(); }

// The filter's characters must appear in the candidate in the same order, with gaps allowed: "vkl"
// matches "Velkora Layout". In mode 1 the first mismatch ends the search, so the filter has to be
// a prefix, such as "vel". Case is ignored, and an empty filter matches everything.
bool CTextFilter::Matches(const wchar_t* candidate, int mode) const {
  if (m_filter.IsEmpty()) return true;
  CString c(candidate ? candidate : L"");
  c.MakeLower();
  int next = 0;
  for (int i = 0; i < c.GetLength() && next < m_filter.GetLength(); ++i) {
    if (c[i] == m_filter[next])
      ++next;
    else if (mode == 1)
      return false;
  }
  return next == m_filter.GetLength();
}

CNumberedTextList::CNumberedTextList(const CTextList& list) {
  // Item 1 holds the numbers and the items from 2 on the texts; a shorter list leaves both empty.
  if (list.GetCount() < 3) return;
  const wchar_t* p = list[1].GetString();
  while (*p) {
    // Reading stops at the slash, so "3/5" gives 3 and 5. A part without digits counts as 0.
    numbers.push_back(static_cast<int>(std::wcstol(p, nullptr, 10)));
    p = std::wcschr(p, L'/');
    if (!p) break;
    ++p;
  }
  for (int i = 2; i < list.GetCount(); ++i) texts.Add(list[i]);
}

// All numbers share the same texts. The pointer leads into this object and is valid only as long
// as it lives.
const CTextList* CNumberedTextList::FindTexts(int number) const {
  for (int n : numbers)
    if (n == number) return &texts;
  return nullptr;
}

bool EndsWithNoCase(const CString& text, const wchar_t* ending) {
  const int n = static_cast<int>(std::wcslen(ending));
  return text.GetLength() >= n && text.Right(n).CompareNoCase(ending) == 0;
}

// "Text|*.txt" becomes "Text", a zero, "*.txt" and two zeros; the Windows file dialogs take the
// double zero as the end of the list. The result holds zeros inside, so copying it as a plain
// zero-terminated string would keep only the first part.
std::wstring FileDialogFilter(const CString& text) {
  std::wstring filter(text.GetString(), static_cast<size_t>(text.GetLength()));
  for (wchar_t& c : filter) {
    if (c == L'|') c = L'\0';
  }
  filter.push_back(L'\0');
  filter.push_back(L'\0');
  return filter;
}
