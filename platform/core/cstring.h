// CString: the front-end's text type, a reference-counted wide string with copy on write.
//
// It follows the familiar window-framework string: GetLength, Mid, Find, Format, GetBuffer and
// ReleaseBuffer, ... Portable (no windows.h). wchar_t is UTF-16 in the Windows build and UTF-32
// in the native one; FromUtf8/ToUtf8 convert correctly for either width.
//
// Format uses the C library's wide printf: write %ls for a wide string (%s means a different
// thing in different runtimes), %hs for a byte string.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

class CString {
 public:
  CString() noexcept;
  CString(const wchar_t* s);  // NOLINT: implicit like the framework's string
  CString(const wchar_t* s, int length);
  CString(wchar_t ch, int repeat = 1);
  CString(std::wstring_view s);
  CString(const CString& other) noexcept;
  CString(CString&& other) noexcept;
  ~CString();

  CString& operator=(const CString& other) noexcept;
  CString& operator=(CString&& other) noexcept;
  CString& operator=(const wchar_t* s);
  CString& operator=(wchar_t ch);

  int GetLength() const noexcept;
  bool IsEmpty() const noexcept { return GetLength() == 0; }
  void Empty() noexcept;
  const wchar_t* GetString() const noexcept;
  operator const wchar_t*() const noexcept { return GetString(); }  // NOLINT
  std::wstring_view View() const noexcept { return std::wstring_view(GetString(), static_cast<size_t>(GetLength())); }
  wchar_t GetAt(int i) const;
  wchar_t operator[](int i) const { return GetAt(i); }
  void SetAt(int i, wchar_t ch);

  CString& operator+=(const CString& s);
  CString& operator+=(const wchar_t* s);
  CString& operator+=(wchar_t ch);
  void Append(const wchar_t* s, int length);
  void AppendChar(wchar_t ch) { *this += ch; }

  int Compare(const wchar_t* s) const noexcept;
  // Case-insensitive for ASCII and the Latin-1 letters the message files use.
  int CompareNoCase(const wchar_t* s) const noexcept;

  int Find(wchar_t ch, int start = 0) const noexcept;
  int Find(const wchar_t* sub, int start = 0) const noexcept;
  int ReverseFind(wchar_t ch) const noexcept;
  int FindOneOf(const wchar_t* chars) const noexcept;

  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;

  CString& MakeUpper();
  CString& MakeLower();
  CString& Trim();
  CString& Trim(const wchar_t* chars);
  CString& TrimLeft(const wchar_t* chars = nullptr);
  CString& TrimRight(const wchar_t* chars = nullptr);
  int Replace(const wchar_t* from, const wchar_t* to);
  int Replace(wchar_t from, wchar_t to);
  int Remove(wchar_t ch);
  int Insert(int index, const wchar_t* s);
  int Delete(int index, int count = 1);
  // Next token after position pos (updated); an empty text and pos = -1 at the end.
  CString Tokenize(const wchar_t* delimiters, int& pos) const;

  void Format(const wchar_t* format, ...);
  void AppendFormat(const wchar_t* format, ...);
  void FormatV(const wchar_t* format, va_list args);
  void AppendFormatV(const wchar_t* format, va_list args);

  // Writable buffer of at least minLength characters (plus the ending zero); ReleaseBuffer
  // takes the length (-1: up to the first zero).
  wchar_t* GetBuffer(int minLength = 0);
  wchar_t* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  static CString FromUtf8(std::string_view utf8);
  std::string ToUtf8() const;
  std::wstring ToStdWString() const { return std::wstring(View()); }

  struct Data;  // opaque: reference count, length, capacity, characters

 private:
  Data* d_;
  void Detach(int minCapacity);
  void Assign(const wchar_t* s, int length);
  static Data* Allocate(int capacity);
  static void Release(Data* d) noexcept;
};

CString operator+(const CString& a, const CString& b);

CString operator+(const CString& a, const wchar_t* b);
CString operator+(const wchar_t* a, const CString& b);
CString operator+(const CString& a, wchar_t b);
inline bool operator==(const CString& a, const CString& b) noexcept { return a.View() == b.View(); }
inline bool operator==(const CString& a, const wchar_t* b) noexcept { return a.Compare(b) == 0; }
inline bool operator==(const wchar_t* a, const CString& b) noexcept { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) noexcept { return !(a == b); }
inline bool operator!=(const CString& a, const wchar_t* b) noexcept { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) noexcept { return a.View() < b.View(); }
