// JSON tree and writer.
#include "json.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/utf.h"

namespace {

// Builds, queries and writes JSON trees in which values are kept as text. The adders turn typed
// values into text and go through Add and AppendChild, so a parent owns its children; lookups go
// the other way, finding a child by name and parsing its text on request. Writing recurses from
// WriteTo through Write into one shared wide string, with names and string values escaped by
// EscapeStringTo. A negative level selects compact output all the way down. CJsonRoot owns one
// tree, and replacing or clearing it destroys the old nodes.
CString Ascii(const char* s) {
  std::wstring w;
  for (; *s; ++s) w += static_cast<wchar_t>(static_cast<unsigned char>(*s));
  return CString(std::wstring_view(w));
}

bool IsNumberType(int type) { return type == kJsonNumber || type == kJsonNamedNumber; }
bool IsBoolType(int type) { return type == kJsonBool || type == kJsonNamedBool; }
bool IsNullType(int type) { return type == kJsonNull || type == kJsonNamedNull; }

// Leading sign and digits, clamped to [lo, hi].
int64_t ParseDecimal(const CString& text, int64_t lo, int64_t hi) {
  const wchar_t* p = text.GetString();
  bool negative = false;
  if (*p == L'-' || *p == L'+') negative = *p++ == L'-';
  int64_t v = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p) {
    int d = *p - L'0';
    if (!negative) {
      // Tested before multiplying, so v never overflows. With hi 2147483647 and v 214748364, digit
      // 7 still fits, while digit 8 lowers the bound to 214748363 and returns hi.
      if (v > (hi - d) / 10) return hi;
      v = v * 10 + d;
    } else {
      // Negative numbers are built downward from zero, because the magnitude of lo does not fit in
      // the positive range; INT64_MIN is reached exactly this way.
      if (v < (lo + d) / 10) return lo;
      v = v * 10 - d;
    }
  }
  return v;
}

double ParseDouble(const CString& text) {
  std::string s = text.ToUtf8();
  return std::strtod(s.c_str(), nullptr);
}

// Integer value of a number text. A JSON number with an exponent ("1e3", "1E+21" as other
// writers put large values) goes through its floating value, so it is not cut at the "e".
int64_t ParseInteger(const CString& text, int64_t lo, int64_t hi) {
  const std::wstring_view t = text.View();
  // Without an exponent the digits are read directly, which keeps 64-bit values exact where a
  // double would round them. Text with an "e" that is no JSON number also goes this way and yields
  // its leading digits.
  if (t.find_first_of(L"eE") == std::wstring_view::npos || !IsJsonNumberText(t)) return ParseDecimal(text, lo, hi);
  const double v = std::trunc(ParseDouble(text));
  // The comparisons come before the cast, since casting an out-of-range double to an integer is
  // undefined. An exponent too large for a double gives infinity and ends here as well.
  if (v >= -static_cast<double>(lo)) return hi;  // -lo is 2^31 or 2^63, exact as a double
  if (v <= static_cast<double>(lo)) return lo;
  return static_cast<int64_t>(v);
}

void Indent(std::wstring& out, int level) {
  // The indent stops growing at 20 spaces. The test also keeps a negative level from turning into
  // a huge size_t.
  if (level > 0) out.append(static_cast<size_t>(std::min(level, 20)), L' ');
}

void HexEscape(std::wstring& out, unsigned unit) {
  static const wchar_t kHex[] = L"0123456789abcdef";
  out += L"\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

void Quoted(std::wstring& out, const CString& text) {
  out += L'"';
  EscapeStringTo(text.View(), out);
  out += L'"';
}

}  // namespace

void EscapeStringTo(std::wstring_view text, std::wstring& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    // NOLINTNEXTLINE(bugprone-signed-char-misuse): a wide character, whose code units are never negative
    unsigned c = static_cast<unsigned>(text[i]);
    // Each case that writes a short escape uses continue to move the loop to the next character;
    // break leads on to the range tests below.
    switch (c) {
      case '"':
        out += L"\\\"";
        continue;
      case '\\':
        out += L"\\\\";
        continue;
      case 8:
        out += L"\\b";
        continue;
      case 9:
        out += L"\\t";
        continue;
      case 10:
        out += L"\\n";
        continue;
      case 12:
        out += L"\\f";
        continue;
      case 13:
        out += L"\\r";
        continue;
      default:
        break;
    }
    if (c >= 32 && c < 128) {
      out += static_cast<wchar_t>(c);
      continue;
    }
    if (c < 32) {  // other control characters: escaped, never dropped
      HexEscape(out, c);
      continue;
    }
    // A code point: a UTF-16 pair of the text (Windows) or one UTF-32 unit (native).
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      // NOLINTNEXTLINE(bugprone-signed-char-misuse): as above
      unsigned low = static_cast<unsigned>(text[i + 1]);
      // Only a matching low half is consumed together with the high one. Otherwise the high half
      // becomes U+FFFD below and the next unit is handled on its own.
      if (low >= 0xDC00 && low <= 0xDFFF) {
        HexEscape(out, c);
        HexEscape(out, low);
        ++i;
        continue;
      }
    }
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      HexEscape(out, 0xFFFD);  // a lone surrogate or no character at all
    } else if (c > 0xFFFF) {
      // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give
      // d83d and whose low ten bits 0x200 give de00.
      c -= 0x10000;
      HexEscape(out, 0xD800 + (c >> 10));
      HexEscape(out, 0xDC00 + (c & 0x3FF));
    } else {
      HexEscape(out, c);
    }
  }
}

CString& EscapeString(const CString& text, CString& out) {
  std::wstring s;
  EscapeStringTo(text.View(), s);
  out += CString(std::wstring_view(s));
  return out;
}

CString MakeWideString(const char* bytes) { return bytes ? MakeWideString(std::string_view(bytes)) : CString(); }

CString MakeWideString(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  // Every pass removes at least one byte, so malformed input cannot stall the loop. A lone byte
  // 0xE9 becomes U+00E9.
  while (!s.empty()) {
    const vk::Utf8Char c = vk::DecodeUtf8(s);
    if (c.length == 0) {
      out += static_cast<wchar_t>(static_cast<unsigned char>(s[0]));  // Latin-1
      s.remove_prefix(1);
    } else {
      vk::AppendWide(out, c.code);
      s.remove_prefix(c.length);
    }
  }
  return CString(std::wstring_view(out));
}

bool IsJsonNumberText(std::wstring_view t) {
  size_t i = 0, n = t.size();
  auto digit = [&](size_t k) { return k < n && t[k] >= L'0' && t[k] <= L'9'; };
  if (i < n && t[i] == L'-') ++i;
  if (!digit(i)) return false;
  // After a leading zero no further digit is taken, so "01" stops at index 1 and fails the final
  // length test.
  if (t[i] == L'0')
    ++i;
  else
    while (digit(i)) ++i;
  if (i < n && t[i] == L'.') {
    ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  if (i < n && (t[i] == L'e' || t[i] == L'E')) {
    ++i;
    if (i < n && (t[i] == L'+' || t[i] == L'-')) ++i;
    if (!digit(i)) return false;
    while (digit(i)) ++i;
  }
  // The whole text must be used up: trailing blanks or letters make it no number.
  return i == n;
}

// ---- CJsonNode

CJsonNode::~CJsonNode() = default;

void CJsonNode::Init(int type, const CString& name, const CString& value) {
  type_ = type;
  name_ = name;
  value_ = value;
}

CJsonNode* CJsonNode::Add(int type, const CString& name, const CString& value) {
  return AppendChild(std::make_unique<CJsonNode>(type, name, value));
}

CJsonNode* CJsonNode::AppendChild(std::unique_ptr<CJsonNode> child) {
  // The vector holds pointers, so node addresses handed out earlier stay valid when it grows. The
  // child must not be null, as lookups and Write dereference every entry. Names are not checked
  // for duplicates.
  children_.push_back(std::move(child));
  return children_.back().get();
}

CJsonNode* CJsonNode::AddString(const CString& name, const CString& text) { return Add(kJsonNamedString, name, text); }

CJsonNode* CJsonNode::AddInt(const CString& name, int32_t value) {
  return Add(kJsonNamedNumber, name, Ascii(std::to_string(value).c_str()));
}

CJsonNode* CJsonNode::AddUnsigned(const CString& name, uint32_t value) {
  // A value above INT_MAX, such as 4294967295, reads back whole through GetLong but is clamped by
  // GetInt.
  return Add(kJsonNamedNumber, name, Ascii(std::to_string(value).c_str()));
}

CJsonNode* CJsonNode::AddDouble(const CString& name, double value) {
  if (!std::isfinite(value)) return Add(kJsonNamedNull, name, nullptr);
  char buf[32];
  // Large values come out with an exponent: 1234567 is stored as "1.23457e+06", which GetInt reads
  // back as 1234570 through ParseInteger.
  std::snprintf(buf, sizeof buf, "%g", value);
  return Add(kJsonNamedNumber, name, Ascii(buf));
}

void CJsonNode::AddBool(const CString& name, bool value) { Add(kJsonNamedBool, name, value ? L"true" : L"false"); }
CJsonNode* CJsonNode::AddArray(const CString& name) { return Add(kJsonArray, name, nullptr); }
CJsonNode* CJsonNode::AddObject(const CString& name) { return Add(kJsonObject, name, nullptr); }
CJsonNode* CJsonNode::AddArrayString(const CString& text) { return Add(kJsonString, nullptr, text); }
// The text is stored unchecked; Write puts null in its place if it does not follow the JSON number
// grammar.
CJsonNode* CJsonNode::AddArrayNumber(const CString& numberText) { return Add(kJsonNumber, nullptr, numberText); }

CJsonNode* CJsonNode::AddArrayIntValue(int32_t value) {
  return Add(kJsonNumber, nullptr, Ascii(std::to_string(value).c_str()));
}

CJsonNode* CJsonNode::AddArrayDouble(double value) {
  if (!std::isfinite(value)) return Add(kJsonNull, nullptr, nullptr);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", value);
  return Add(kJsonNumber, nullptr, Ascii(buf));
}

CJsonNode* CJsonNode::AddUnnamedArray() { return Add(kJsonArray, nullptr, nullptr); }
CJsonNode* CJsonNode::AddUnnamedObject() { return Add(kJsonObject, nullptr, nullptr); }

void CJsonNode::DeleteChildren() { children_.clear(); }

std::unique_ptr<CJsonNode> CJsonNode::DetachChild(const CString& name) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if ((*it)->name_ == name) {
      // Ownership is moved out first, so erase destroys only an emptied pointer and not the node.
      std::unique_ptr<CJsonNode> child = std::move(*it);
      children_.erase(it);
      return child;
    }
  }
  return nullptr;
}

void CJsonNode::CopyFrom(const CJsonNode& source) {
  // Appending to children_ while iterating over that same vector would invalidate the loop.
  if (&source == this) return;
  if (!source.IsContainer()) {
    name_ = source.name_;
    value_ = source.value_;
    return;
  }
  if (source.type_ != type_) return;
  for (const auto& child : source.children_) {
    // The copy gets the child's type, so the recursive call passes the type test above and fills
    // an empty container.
    CJsonNode* copy = Add(child->type_, child->name_, child->value_);
    if (child->IsContainer()) copy->CopyFrom(*child);
  }
}

CJsonNode* CJsonNode::FindChild(const CString& name) const {
  // Linear search in insertion order: with duplicate names the first child wins.
  for (const auto& child : children_)
    if (child->name_ == name) return child.get();
  return nullptr;
}

CJsonNode* CJsonNode::GetChild(unsigned index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

CString CJsonNode::GetString(const CString& name, const CString& def) const {
  const CJsonNode* c = FindChild(name);
  // Returns the stored text whatever the type: a number gives its digits, and a null from the
  // parser gives an empty text rather than the default.
  return c ? c->value_ : CString(def);
}

double CJsonNode::GetDouble(const CString& name, double def) const {
  const CJsonNode* c = FindChild(name);
  return c ? c->AsDouble() : def;
}

int CJsonNode::GetInt(const CString& name, int def) const {
  const CJsonNode* c = FindChild(name);
  return c ? c->AsInt() : def;
}

int64_t CJsonNode::GetLong(const CString& name, int64_t def) const {
  const CJsonNode* c = FindChild(name);
  return c ? c->AsLong() : def;
}

bool CJsonNode::GetBool(const CString& name, bool def) const {
  const CJsonNode* c = FindChild(name);
  return c ? c->IsTrue() : def;
}

double CJsonNode::AsDouble() const { return IsNumberType(type_) ? ParseDouble(value_) : 0.0; }
int CJsonNode::AsInt() const {
  // The cast loses nothing, because ParseInteger has already clamped to the int range. A string
  // such as "12" is not converted and gives 0.
  return IsNumberType(type_) ? static_cast<int>(ParseInteger(value_, INT_MIN, INT_MAX)) : 0;
}
int64_t CJsonNode::AsLong() const { return IsNumberType(type_) ? ParseInteger(value_, INT64_MIN, INT64_MAX) : 0; }

// "1" is accepted too: older trees kept booleans that way.
bool CJsonNode::IsTrue() const {
  return IsBoolType(type_) && (value_ == L"true" || (value_.GetLength() > 0 && value_[0] == L'1'));
}

bool CJsonNode::IsNull() const { return IsNullType(type_) && value_.IsEmpty(); }

// Starting by name means that a named node written on its own comes out as "name":value, without
// enclosing braces.
void CJsonNode::WriteTo(std::wstring& out, int level) const { Write(out, level, kKeyByName); }

// Inside an object every member is written with its key (an empty one too); inside an array no
// element is, so the text stays valid JSON whatever the caller built.
void CJsonNode::Write(std::wstring& out, int level, KeyMode mode) const {
  if (type_ < kJsonNull || type_ > kJsonObject) return;  // the parser's pending root, unknown types
  // Relies on the enum order: the named scalar types are the contiguous numbers 4 to 7.
  const bool scalarNamed = type_ >= kJsonNamedString && type_ <= kJsonNamedNull;
  const bool withKey =
      mode == kKeyAlways || (mode == kKeyByName && (scalarNamed || (IsContainer() && !name_.IsEmpty())));
  if (withKey) {
    Indent(out, level);
    Quoted(out, name_);
    out += L':';
  } else if (IsContainer()) {
    Indent(out, level);
  }
  switch (type_) {
    case kJsonNull:
    case kJsonNamedNull:
      out += L"null";
      return;
    case kJsonString:
    case kJsonNamedString:
      Quoted(out, value_);
      return;
    case kJsonNumber:
    case kJsonNamedNumber:
      // Keeps the output valid when a caller supplied text such as "abc" as a number.
      out += IsJsonNumberText(value_.View()) ? value_.View() : L"null";
      return;
    case kJsonBool:
    case kJsonNamedBool:
      out += IsTrue() ? L"true" : L"false";
      return;
    default:
      break;
  }
  const KeyMode childMode = type_ == kJsonObject ? kKeyAlways : kKeyNever;
  out += type_ == kJsonArray ? L'[' : L'{';
  // Line breaks appear only at level 0 or more. An object holding "a" with the array [1], at level
  // 0, puts the key one space in, the 1 at column zero, and the closing bracket one space in
  // again.
  if (level >= 0) out += L'\n';
  for (size_t i = 0; i < children_.size(); ++i) {
    if (i) out += level < 0 ? L"," : L",\n";
    // A negative level is passed on unchanged; counting up from -1 would reach 0 and switch
    // indentation on partway down.
    children_[i]->Write(out, level < 0 ? level : level + 1, childMode);
  }
  if (level >= 0) {
    out += L'\n';
    Indent(out, level);
  }
  out += type_ == kJsonArray ? L']' : L'}';
}

const CString& CJsonNode::ToText(int level) {
  std::wstring out;
  WriteTo(out, level);
  // text_ is shared with TextWithSuffix, so a reference returned by an earlier call to either now
  // shows the new text.
  text_ = CString(std::wstring_view(out));
  return text_;
}

const CString& CJsonNode::TextWithSuffix(const wchar_t* suffix) {
  std::wstring out;
  WriteTo(out, -1000);
  // The suffix is added raw, without escaping.
  if (suffix) out += suffix;
  text_ = CString(std::wstring_view(out));
  return text_;
}

// ---- CJsonRoot

CJsonRoot::~CJsonRoot() = default;

CJsonNode* CJsonRoot::NewRootArray() {
  // Any previous tree is destroyed here, and node pointers into it become invalid.
  root_ = std::make_unique<CJsonNode>(kJsonArray, nullptr, nullptr);
  return root_.get();
}

CJsonNode* CJsonRoot::NewRootObject() {
  root_ = std::make_unique<CJsonNode>(kJsonObject, nullptr, nullptr);
  return root_.get();
}

void CJsonRoot::Clear() { root_.reset(); }

CString CJsonRoot::ToText() const {
  if (!root_) return CString();
  std::wstring out;
  root_->WriteTo(out, -1000);
  out += L'\n';
  return CString(std::wstring_view(out));
}

CString CJsonRoot::ToPrettyText() const {
  if (!root_) return CString();
  std::wstring out;
  root_->WriteTo(out, 0);
  return CString(std::wstring_view(out));
}
