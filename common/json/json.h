// JSON: a tree of nodes that keeps every value as text, a writer (compact or indented) and an
// incremental parser that is fed a byte stream in pieces and hands over one complete value at a
// time. Portable; the text type is CString.
//
// Numbers keep the text in which they were read or given, so a number read is written back
// unchanged. Booleans hold "true" or "false" whether built or read, and are written as such.
// The writer escapes names and values and writes pure ASCII: every character beyond it becomes
// a \u escape (a surrogate pair above U+FFFF), whatever the width of wchar_t.
//
// Byte input is UTF-8; a byte that starts no valid UTF-8 sequence is taken as the Latin-1
// character of that value, so the text of an 8-bit peer is not lost.
#pragma once
#include "platform/core/cstring.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Node types; the numbers are part of the interface (callers test them).
enum JsonNodeType : int {
  kJsonRootPending = -1,  // parser root before the first value
  kJsonNull = 0,
  kJsonString = 1,
  kJsonNumber = 2,
  kJsonBool = 3,
  kJsonNamedString = 4,
  kJsonNamedNumber = 5,
  kJsonNamedBool = 6,
  kJsonNamedNull = 7,
  kJsonArray = 8,   // named or not
  kJsonObject = 9,  // named or not
};

class CJsonNode {
 public:
  CJsonNode() = default;
  // Names and values are CString whole, never cut at a zero character: a text read from
  // "\u0000" keeps it, and lookups compare the whole name.
  CJsonNode(int type, const CString& name, const CString& value) { Init(type, name, value); }
  ~CJsonNode();
  CJsonNode(const CJsonNode&) = delete;
  CJsonNode& operator=(const CJsonNode&) = delete;

  // Sets type, name and value (null leaves a text empty); children are not touched.
  void Init(int type, const CString& name, const CString& value);

  int GetType() const noexcept { return type_; }
  const CString& GetName() const noexcept { return name_; }
  const CString& GetValueText() const noexcept { return value_; }
  bool IsContainer() const noexcept { return type_ == kJsonArray || type_ == kJsonObject; }

  // Adders append at the end and return the new child (AddBool returns nothing).
  CJsonNode* AddString(const CString& name, const CString& text);
  CJsonNode* AddInt(const CString& name, int32_t value);
  CJsonNode* AddUnsigned(const CString& name, uint32_t value);
  // Six significant digits ("%g"). A value that is not finite has no JSON form: a null.
  CJsonNode* AddDouble(const CString& name, double value);
  void AddBool(const CString& name, bool value);
  CJsonNode* AddArray(const CString& name);
  CJsonNode* AddObject(const CString& name);
  CJsonNode* AddArrayString(const CString& text);
  CJsonNode* AddArrayNumber(const CString& numberText);
  CJsonNode* AddArrayIntValue(int32_t value);
  CJsonNode* AddArrayDouble(double value);
  CJsonNode* AddUnnamedArray();
  CJsonNode* AddUnnamedObject();
  // Takes ownership of a node built elsewhere (the parser uses it).
  CJsonNode* AppendChild(std::unique_ptr<CJsonNode> child);

  void DeleteChildren();
  // Removes the first child with the name; the caller owns it. Null when there is none.
  std::unique_ptr<CJsonNode> DetachChild(const CString& name);
  // Scalars: name and value of the source (this node keeps its type). Containers of the same
  // type: deep copies of the source's children appended. Other container types: nothing.
  void CopyFrom(const CJsonNode& source);

  CJsonNode* FindChild(const CString& name) const;
  CJsonNode* GetChild(unsigned index) const;
  int GetChildCount() const noexcept { return static_cast<int>(children_.size()); }

  // Named lookups: a missing child gives the default; a child of an unsuitable type 0/false.
  // Integer forms cut a fraction toward zero and take an exponent into account.
  CString GetString(const CString& name, const CString& def = CString()) const;
  double GetDouble(const CString& name, double def = 0) const;
  int GetInt(const CString& name, int def = 0) const;           // saturates at the int range
  int64_t GetLong(const CString& name, int64_t def = 0) const;  // saturates at the 64-bit range
  bool GetBool(const CString& name, bool def = false) const;
  double AsDouble() const;
  int AsInt() const;
  int64_t AsLong() const;
  bool IsTrue() const;  // a boolean holding true
  bool IsNull() const;

  // Negative level: compact text. 0 or more: indented, this node at that level. The text lives
  // in this node until it is written again or destroyed.
  const CString& ToText(int level);
  const CString& ToCompactText() { return ToText(-1000); }
  // Compact text followed by the suffix ("\n", "\r\n").
  const CString& TextWithSuffix(const wchar_t* suffix);
  // Appends the node's text (no buffer of its own is touched); for writers of large trees.
  void WriteTo(std::wstring& out, int level) const;

 private:
  int type_ = kJsonNull;
  CString name_;
  CString value_;
  std::vector<std::unique_ptr<CJsonNode>> children_;
  CString text_;

  enum KeyMode { kKeyByName, kKeyAlways, kKeyNever };
  CJsonNode* Add(int type, const CString& name, const CString& value);
  void Write(std::wstring& out, int level, KeyMode mode) const;
};

// Owner of one tree.
class CJsonRoot {
 public:
  CJsonRoot() = default;
  virtual ~CJsonRoot();
  CJsonRoot(const CJsonRoot&) = delete;
  CJsonRoot& operator=(const CJsonRoot&) = delete;

  CJsonNode* NewRootArray();
  CJsonNode* NewRootObject();
  void Clear();
  CJsonNode* GetRoot() const noexcept { return root_.get(); }
  // Takes over a tree (for example one that a parser handed out).
  void SetRoot(std::unique_ptr<CJsonNode> root) { root_ = std::move(root); }

  // Compact text and one "\n"; empty without a root.
  CString ToText() const;
  CString ToPrettyText() const;

 protected:
  std::unique_ptr<CJsonNode> root_;
};

// The class callers instantiate.
class CJsonHelper : public CJsonRoot {};

// Appends the escaped form of a text (without quotes) and returns out.
CString& EscapeString(const CString& text, CString& out);
void EscapeStringTo(std::wstring_view text, std::wstring& out);

// Text from bytes: UTF-8, with a byte that starts no valid sequence taken as Latin-1.
CString MakeWideString(std::string_view bytes);
CString MakeWideString(const char* bytes);

// True when the text is a number in JSON's grammar.
bool IsJsonNumberText(std::wstring_view text);

// Streaming parser, fed a byte stream in pieces.
class CJsonParser {
 public:
  enum State : int {
    kStart = 0,        // expecting the top-level value
    kObjectKey = 1,    // in an object, expecting a key or "}"
    kColon = 2,        // after a key, expecting ":"
    kMemberValue = 3,  // after ":", expecting the member's value
    kArrayValue = 4,   // in an array, expecting a value or "]"
    kDone = 5,         // a complete top-level value was read
    kError = 6,
    kAfterValue = 7,  // expecting "," or a closing bracket
    kInString = 8,
    kEscape = 9,
    kUnicode = 10,
    kInteger = 11,
    kFraction = 12,
    kExponent = 13,
    kLiteral = 14,
  };
  // The root and this many nested containers parse; one more is an error.
  static constexpr int kMaxDepth = 20;

  CJsonParser() { Reset(); }
  ~CJsonParser();
  CJsonParser(const CJsonParser&) = delete;
  CJsonParser& operator=(const CJsonParser&) = delete;

  // Feeds one piece (a negative length: up to the terminating zero). Returns -1 in the error
  // state; else the index just after a top-level value completed in this piece, or the length
  // when the piece was used up. A top-level number or literal ends at the blank after it (the
  // blank is used with it). After a value or an error further calls return 0 or -1 until Reset.
  int Parse(const char* bytes, int length);
  // At the end of the stream: completes a pending top-level number or literal. -1 when the
  // input was malformed or a value was cut short, else 0 (a complete value, or no input).
  int Finish();
  // True when one complete value is held.
  bool IsComplete() const noexcept { return state_ == kDone; }
  bool HasError() const noexcept { return state_ == kError; }
  int GetState() const noexcept { return state_; }
  // After Parse returned -1: the index in that piece of the byte that was malformed; -1 when the
  // parser was in the error state before the piece.
  int ErrorIndex() const noexcept { return errorIndex_; }

  CJsonNode* GetRoot() const noexcept { return root_.get(); }
  // Hands the tree to the caller; the parser has none until Reset.
  std::unique_ptr<CJsonNode> DetachRoot() { return std::move(root_); }
  std::unique_ptr<CJsonNode> TakeValue() { return DetachRoot(); }
  void Reset();

 private:
  enum NumberPhase {
    kSign,
    kFirstDigit,
    kLeadingZero,
    kDigits,
    kFracFirst,
    kFracDigits,
    kExpSign,
    kExpFirst,
    kExpDigits
  };

  int state_ = kStart;
  std::string token_;  // bytes of the string, number or literal being read
  CString pendingKey_;
  bool keyRead_ = false;
  unsigned escapeCode_ = 0;
  int escapeDigits_ = 0;
  unsigned highSurrogate_ = 0;  // waiting for the low half of a \u pair
  NumberPhase numberPhase_ = kSign;
  std::unique_ptr<CJsonNode> root_;
  CJsonNode* current_ = nullptr;
  CJsonNode* stack_[kMaxDepth] = {};
  int depth_ = 0;
  int errorIndex_ = -1;

  bool ValueStart(char c);
  bool Structural(char c);
  bool OpenContainer(int type);
  void CloseContainer();
  bool CompleteString();
  bool CompleteScalar(int unnamedType, const CString& value);
  bool NumberByte(char c);
  bool NumberCanEnd() const;
  bool EndNumberOrLiteral();
  bool EndAndStructural(char c);
  bool UnicodeDigit(char c);
  void Fail() { state_ = kError; }
};
