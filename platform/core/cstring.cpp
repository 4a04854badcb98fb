/*
 * Keeps wide text in one reference-counted block: a header, the characters and an ending zero.
 * Copies share the block and only raise its count. Edits in place first call Detach, which gives
 * the string a block of its own with enough room; Assign builds a fresh block, and edits such as
 * Insert build a new string and move it in. A default-made or emptied string points at one static
 * block whose count is never changed, so it needs no allocation. The counts are atomic, but a
 * single string object has no lock.
 */
#include "cstring.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <new>
#include <stdexcept>

#include "common/utf.h"

struct CString::Data {
  std::atomic<int> refs;  // -1: the shared empty buffer, never freed
  int length;
  int capacity;  // characters, not counting the ending zero
  // The characters start right behind the header in the same allocation, so one free() releases
  // both.
  wchar_t* chars() { return reinterpret_cast<wchar_t*>(this + 1); }
};

namespace {

int Len(const wchar_t* s) { return s ? static_cast<int>(std::wcslen(s)) : 0; }

// Covers ASCII and Latin-1 only and ignores the locale: 0xC9 becomes 0xE9, while letters beyond
// Latin-1 stay as they are.
wchar_t FoldCase(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c + 32);
  // Latin-1 capitals (but the multiplication sign).
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<wchar_t>(c + 32);
  return c;
}

wchar_t Upper(wchar_t c) {
  if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - 32);
  // 0xF7 is the division sign, not a letter. 0xFF is left out because its capital lies outside
  // Latin-1.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<wchar_t>(c - 32);
  return c;
}

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }

// A null set means white space. wcschr also finds the ending zero of the set, so a zero character
// is ruled out separately.
bool InSet(wchar_t c, const wchar_t* set) { return set ? std::wcschr(set, c) != nullptr && c != 0 : IsSpace(c); }

}  // namespace

// The one empty buffer shared by every empty string.
static struct {
  // The zero must follow the header directly, because chars() looks for the text there.
  CString::Data header;
  wchar_t zero[1];
} g_empty = {{{-1}, 0, 0}, {0}};

// The caller owns the result, with a count of 1 and an empty text. The extra character is for the
// ending zero.
CString::Data* CString::Allocate(int capacity) {
  if (capacity < 0) throw std::length_error("CString");
  void* p = std::malloc(sizeof(Data) + (static_cast<size_t>(capacity) + 1) * sizeof(wchar_t));
  if (!p) throw std::bad_alloc();
  // malloc gives raw memory, so the header with its atomic is constructed in place; Release
  // destroys it before free().
  Data* d = new (p) Data;
  d->refs.store(1);
  d->length = 0;
  d->capacity = capacity;
  d->chars()[0] = 0;
  return d;
}

void CString::Release(Data* d) noexcept {
  if (d == &g_empty.header) return;
  // fetch_sub returns the count before the subtraction, so 1 means that this was the last holder.
  if (d->refs.fetch_sub(1) == 1) {
    d->~Data();
    std::free(d);
  }
}

CString::CString() noexcept : d_(&g_empty.header) {}
// Starts on the shared empty block because Assign releases whatever d_ points to.
CString::CString(const wchar_t* s) : d_(&g_empty.header) { Assign(s, Len(s)); }
CString::CString(const wchar_t* s, int length) : d_(&g_empty.header) { Assign(s, s ? std::max(length, 0) : 0); }
CString::CString(std::wstring_view s) : d_(&g_empty.header) { Assign(s.data(), static_cast<int>(s.size())); }
CString::CString(wchar_t ch, int repeat) : d_(&g_empty.header) {
  if (repeat <= 0) return;
  Detach(repeat);
  std::fill_n(d_->chars(), repeat, ch);
  d_->length = repeat;
  d_->chars()[repeat] = 0;
}
CString::CString(const CString& o) noexcept : d_(o.d_) {
  if (d_ != &g_empty.header) d_->refs.fetch_add(1);
}
// The source is left as a valid empty string, and the count stays as it is because the holder
// merely changes.
CString::CString(CString&& o) noexcept : d_(o.d_) { o.d_ = &g_empty.header; }
CString::~CString() { Release(d_); }

// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): the same buffer, itself included, is left alone
CString& CString::operator=(const CString& o) noexcept {
  if (d_ != o.d_) {
    if (o.d_ != &g_empty.header) o.d_->refs.fetch_add(1);
    Release(d_);
    d_ = o.d_;
  }
  return *this;
}
CString& CString::operator=(CString&& o) noexcept {
  if (this != &o) {
    Release(d_);
    d_ = o.d_;
    o.d_ = &g_empty.header;
  }
  return *this;
}
CString& CString::operator=(const wchar_t* s) {
  Assign(s, Len(s));
  return *this;
}
CString& CString::operator=(wchar_t ch) {
  Assign(&ch, 1);
  return *this;
}

// The length must not be negative; s needs no ending zero. The new block has no spare room.
void CString::Assign(const wchar_t* s, int length) {
  if (length == 0) {
    Empty();
    return;
  }
  // s may point into our own buffer.
  Data* nd = Allocate(length);
  std::memcpy(nd->chars(), s, static_cast<size_t>(length) * sizeof(wchar_t));
  nd->chars()[length] = 0;
  nd->length = length;
  // Released only after the copy, both for a source inside this block and so that a failed
  // allocation leaves the old text intact.
  Release(d_);
  d_ = nd;
}

// Afterwards this string is the sole holder of its block, with room for at least minCapacity
// characters and the text unchanged. Pointers into the old block may be invalid.
void CString::Detach(int minCapacity) {
  bool shared = d_ == &g_empty.header || d_->refs.load() > 1;
  if (!shared && d_->capacity >= minCapacity) return;
  int cap = std::max(minCapacity, d_->length);
  // Growing by half keeps repeated appends cheap: a full block of 100 that needs 101 gets 150. A
  // shared block is copied without this reserve.
  if (!shared) cap = std::max(cap, d_->capacity + d_->capacity / 2);
  Data* nd = Allocate(cap);
  // One character more than the length, to take the ending zero along.
  std::memcpy(nd->chars(), d_->chars(), (static_cast<size_t>(d_->length) + 1) * sizeof(wchar_t));
  nd->length = d_->length;
  Release(d_);
  d_ = nd;
}

int CString::GetLength() const noexcept { return d_->length; }
void CString::Empty() noexcept {
  Release(d_);
  d_ = &g_empty.header;
}
const wchar_t* CString::GetString() const noexcept { return d_->chars(); }

wchar_t CString::GetAt(int i) const {
  if (i < 0 || i >= d_->length) throw std::out_of_range("CString::GetAt");
  return d_->chars()[i];
}
void CString::SetAt(int i, wchar_t ch) {
  if (i < 0 || i >= d_->length) throw std::out_of_range("CString::SetAt");
  // Other strings may share the block; without this the write would change them too.
  Detach(d_->length);
  d_->chars()[i] = ch;
}

void CString::Append(const wchar_t* s, int length) {
  if (!s || length <= 0) return;
  if (d_->length == 0) {
    Assign(s, length);
    return;
  }
  // Keep s alive if it points into our own buffer. Only then: a copy held here shares the buffer,
  // and every append would copy the whole text instead of growing it in place.
  const std::less_equal<const wchar_t*> atMost;
  // std::less_equal orders pointers into unrelated blocks as well, for which the built-in
  // comparison promises no result.
  const bool inside = atMost(d_->chars(), s) && atMost(s, d_->chars() + d_->length);
  // The second holder makes Detach see a shared block and copy it, so s stays readable until keep
  // goes out of scope.
  CString keep = inside ? *this : CString();
  Detach(d_->length + length);
  std::memmove(d_->chars() + d_->length, s, static_cast<size_t>(length) * sizeof(wchar_t));
  d_->length += length;
  d_->chars()[d_->length] = 0;
}
CString& CString::operator+=(const CString& s) {
  Append(s.GetString(), s.GetLength());  // Append keeps our buffer alive should s be this string
  return *this;
}
CString& CString::operator+=(const wchar_t* s) {
  Append(s, Len(s));
  return *this;
}
CString& CString::operator+=(wchar_t ch) {
  Append(&ch, 1);
  return *this;
}

// Compares code units without regard to the locale and stops at the first zero character; null
// counts as empty text.
int CString::Compare(const wchar_t* s) const noexcept { return std::wcscmp(GetString(), s ? s : L""); }
int CString::CompareNoCase(const wchar_t* s) const noexcept {
  const wchar_t* a = GetString();
  const wchar_t* b = s ? s : L"";
  for (;; ++a, ++b) {
    wchar_t x = FoldCase(*a), y = FoldCase(*b);
    // The ending zero takes part, so a prefix sorts first: "ab" against "ABC" compares 0 with 'c'
    // and gives -1.
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

int CString::Find(wchar_t ch, int start) const noexcept {
  if (start < 0 || start >= d_->length) return -1;
  const wchar_t* p = std::wmemchr(GetString() + start, ch, static_cast<size_t>(d_->length - start));
  return p ? static_cast<int>(p - GetString()) : -1;
}
int CString::Find(const wchar_t* sub, int start) const noexcept {
  // Unlike the search for one character, start may equal the length: empty text is found there.
  if (!sub || start < 0 || start > d_->length) return -1;
  size_t pos = View().find(sub, static_cast<size_t>(start));
  return pos == std::wstring_view::npos ? -1 : static_cast<int>(pos);
}
int CString::ReverseFind(wchar_t ch) const noexcept {
  size_t pos = View().rfind(ch);
  return pos == std::wstring_view::npos ? -1 : static_cast<int>(pos);
}
int CString::FindOneOf(const wchar_t* chars) const noexcept {
  if (!chars) return -1;
  size_t pos = View().find_first_of(chars);
  return pos == std::wstring_view::npos ? -1 : static_cast<int>(pos);
}

CString CString::Left(int count) const {
  count = std::clamp(count, 0, d_->length);
  // The whole text is returned as a sharing copy, without an allocation.
  return count == d_->length ? *this : CString(GetString(), count);
}
CString CString::Right(int count) const {
  count = std::clamp(count, 0, d_->length);
  return count == d_->length ? *this : CString(GetString() + d_->length - count, count);
}
CString CString::Mid(int first) const { return Mid(first, d_->length); }
CString CString::Mid(int first, int count) const {
  first = std::clamp(first, 0, d_->length);
  // Out-of-range values are cut, not refused: with 5 characters, first 3 and count 10 give the
  // last 2.
  count = std::clamp(count, 0, d_->length - first);
  if (first == 0 && count == d_->length) return *this;
  return CString(GetString() + first, count);
}

CString& CString::MakeUpper() {
  if (d_->length == 0) return *this;
  Detach(d_->length);
  for (int i = 0; i < d_->length; ++i) d_->chars()[i] = Upper(d_->chars()[i]);
  return *this;
}
CString& CString::MakeLower() {
  if (d_->length == 0) return *this;
  Detach(d_->length);
  for (int i = 0; i < d_->length; ++i) d_->chars()[i] = FoldCase(d_->chars()[i]);
  return *this;
}
// The right end goes first, so that TrimLeft has less to copy.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(const wchar_t* chars) { return TrimRight(chars).TrimLeft(chars); }
CString& CString::TrimLeft(const wchar_t* chars) {
  int i = 0;
  while (i < d_->length && InSet(d_->chars()[i], chars)) ++i;
  if (i > 0) *this = Mid(i);
  return *this;
}
CString& CString::TrimRight(const wchar_t* chars) {
  int n = d_->length;
  while (n > 0 && InSet(d_->chars()[n - 1], chars)) --n;
  if (n < d_->length) *this = Left(n);
  return *this;
}

// Works from left to right and does not search the replacement again: "aaa" with "aa" replaced by
// "b" gives "ba" and returns 1.
int CString::Replace(const wchar_t* from, const wchar_t* to) {
  int fromLen = Len(from);
  if (fromLen == 0) return 0;
  CString out;
  int count = 0, pos = 0;
  for (int hit; (hit = Find(from, pos)) >= 0; pos = hit + fromLen) {
    out.Append(GetString() + pos, hit - pos);
    out += to ? to : L"";
    ++count;
  }
  // Without a hit the string keeps its block, shared or not.
  if (count) {
    out.Append(GetString() + pos, d_->length - pos);
    *this = std::move(out);
  }
  return count;
}
int CString::Replace(wchar_t from, wchar_t to) {
  int count = 0;
  for (int i = 0; i < d_->length; ++i) {
    if (d_->chars()[i] == from) {
      // Detached at the first hit only, so a string without one goes on sharing. The loop fetches
      // chars() anew each time because the block may have changed here.
      if (!count) Detach(d_->length);
      d_->chars()[i] = to;
      ++count;
    }
  }
  return count;
}
int CString::Remove(wchar_t ch) {
  CString out;
  int removed = 0;
  for (int i = 0; i < d_->length; ++i) {
    if (d_->chars()[i] == ch)
      ++removed;
    else
      out += d_->chars()[i];
  }
  if (removed) *this = std::move(out);
  return removed;
}
int CString::Insert(int index, const wchar_t* s) {
  // An index outside the text means its nearer end. The result is the new length: "X" put into
  // "ab" at 1 gives "aXb" and 3.
  index = std::clamp(index, 0, d_->length);
  *this = Left(index) + s + Mid(index);
  return d_->length;
}
int CString::Delete(int index, int count) {
  // Nothing to delete is no error; the unchanged length is returned.
  if (index < 0 || index >= d_->length || count <= 0) return d_->length;
  count = std::min(count, d_->length - index);
  *this = Left(index) + Mid(index + count);
  return d_->length;
}

// pos carries the state between calls: start with 0 and stop when it is -1, which comes with an
// empty result. Runs of delimiters count as one: "a,,b" gives "a" with pos 2, then "b" with pos 5,
// then -1.
CString CString::Tokenize(const wchar_t* delimiters, int& pos) const {
  if (pos < 0) return CString();
  const wchar_t* set = delimiters ? delimiters : L"";
  // The loops test for a zero character because wcschr would match it with the ending zero of the
  // set; it counts as text.
  int i = pos;
  while (i < d_->length && std::wcschr(set, d_->chars()[i]) && d_->chars()[i]) ++i;
  if (i >= d_->length) {
    pos = -1;
    return CString();
  }
  int j = i;
  while (j < d_->length && !(std::wcschr(set, d_->chars()[j]) && d_->chars()[j])) ++j;
  pos = j + 1;
  return Mid(i, j - i);
}

void CString::Format(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}
void CString::AppendFormat(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  AppendFormatV(format, args);
  va_end(args);
}
void CString::FormatV(const wchar_t* format, va_list args) {
  // Built apart, so an argument may point into this string's own text, as in s.Format(L"%ls!",
  // s.GetString()).
  CString out;
  out.AppendFormatV(format, args);
  *this = std::move(out);
}
void CString::AppendFormatV(const wchar_t* format, va_list args) {
  if (!format) return;
  // vswprintf gives no length for a short buffer, so grow until it fits.
  for (size_t cap = 256; cap <= (1u << 24); cap *= 4) {
    // Sizes run 256, 1024, 4096 and so on up to 16777216 characters; if the last fails too, the
    // string stays unchanged.
    std::wstring buf(cap, L'\0');
    va_list copy;
    // vswprintf uses up its argument list, so each try needs a fresh copy.
    va_copy(copy, args);
    int n = std::vswprintf(&buf[0], cap, format, copy);
    va_end(copy);
    if (n >= 0 && static_cast<size_t>(n) < cap) {
      Append(buf.data(), n);
      return;
    }
  }
}

// The caller may write up to max(minLength, length) characters and should then call ReleaseBuffer,
// since the stored length does not follow the writes. Even an empty string gets a block of its own
// here.
wchar_t* CString::GetBuffer(int minLength) {
  Detach(std::max(minLength, d_->length));
  return d_->chars();
}
wchar_t* CString::GetBufferSetLength(int length) {
  length = std::max(length, 0);
  wchar_t* p = GetBuffer(length);
  // Characters beyond the old text are uninitialised until the caller fills them.
  d_->length = length;
  p[length] = 0;
  return p;
}
void CString::ReleaseBuffer(int newLength) {
  // The static empty block must never be written.
  if (d_ == &g_empty.header) return;
  // A negative length means up to the first zero, which the caller must then have written. A
  // length above the capacity is cut to it.
  if (newLength < 0) newLength = static_cast<int>(std::wcslen(d_->chars()));
  newLength = std::min(newLength, d_->capacity);
  d_->length = newLength;
  d_->chars()[newLength] = 0;
}

CString CString::FromUtf8(std::string_view s) { return CString(std::wstring_view(vk::Wide(s))); }

std::string CString::ToUtf8() const { return vk::Utf8(View()); }

CString operator+(const CString& a, const CString& b) {
  // r shares a's block at first; the append detaches it, so a keeps its text.
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, const wchar_t* b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const wchar_t* a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, wchar_t b) {
  CString r(a);
  r += b;
  return r;
}
