// Streaming JSON parser: one byte at a time, so a value may arrive in any number of pieces.
#include "json.h"

#include <cstring>

#include "common/hex.h"
#include "common/utf.h"

namespace {

// Parses JSON from a byte stream as a state machine whose whole position lives in members, so a
// piece may end at any byte. Parse dispatches each byte on state_; strings, numbers and literals
// gather in token_ and become nodes through CompleteScalar, while containers are entered and left
// through OpenContainer and CloseContainer. current_ is the open container, null at the top level,
// and stack_ holds its ancestors. An object key waits in pendingKey_, with keyRead_ set, until its
// value arrives. Once a value is complete or has failed, Reset must come before the next one.
bool IsBlank(char c) { return c == ' ' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

CJsonParser::~CJsonParser() = default;

void CJsonParser::Reset() {
  state_ = kStart;
  token_.clear();
  pendingKey_.Empty();
  keyRead_ = false;
  escapeCode_ = 0;
  escapeDigits_ = 0;
  highSurrogate_ = 0;
  numberPhase_ = kSign;
  current_ = nullptr;
  depth_ = 0;
  // The placeholder must exist before parsing, because the first value is written into it with
  // Init. DetachRoot leaves root_ null, so this also readies the parser for another value.
  root_ = std::make_unique<CJsonNode>(kJsonRootPending, nullptr, nullptr);
}

int CJsonParser::Parse(const char* bytes, int length) {
  if (!bytes)
    length = 0;
  else if (length < 0)
    length = static_cast<int>(std::strlen(bytes));
  errorIndex_ = -1;
  for (int i = 0; i < length; ++i) {
    // Completion is noticed on the following byte, so i is already the index just after the value.
    // For "[][]" this returns 2, and the caller can Reset and continue from there.
    if (state_ == kDone) return i;
    if (state_ == kError) {
      // The failing byte was handled in the previous pass, hence i - 1. At i == 0 the error dates
      // from an earlier piece.
      errorIndex_ = i > 0 ? i - 1 : -1;
      return -1;
    }
    const char c = bytes[i];
    switch (state_) {
      case kStart:
      case kMemberValue:
        if (!ValueStart(c)) Fail();
        break;
      case kArrayValue:
        // The bracket is accepted here only for an empty array; in "[1,]" the array already has a
        // child, so it fails as no value start.
        if (c == ']' && current_->GetChildCount() == 0)
          CloseContainer();
        else if (!ValueStart(c))
          Fail();
        break;
      case kObjectKey:
        if (c == '"') {
          state_ = kInString;
          token_.clear();
        } else if (c == '}' && current_->GetChildCount() == 0) {
          CloseContainer();
        } else if (!IsBlank(c)) {
          Fail();  // a trailing comma ends up here
        }
        break;
      case kColon:
        if (c == ':')
          state_ = kMemberValue;
        else if (!IsBlank(c))
          Fail();
        break;
      case kAfterValue:
        if (!Structural(c)) Fail();
        break;
      case kInString:
        if (c == '"') {
          if (highSurrogate_ || !CompleteString()) Fail();
        } else if (c == '\\') {
          state_ = kEscape;
        } else if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || highSurrogate_) {
          Fail();  // a raw control character (it must be escaped), or a pair's high half without its low half
        } else {
          // Raw bytes are gathered and decoded only when the string ends, so a UTF-8 sequence
          // split between two pieces stays intact.
          token_ += c;
        }
        break;
      case kEscape: {
        static const char kFrom[] = "bfnrt\"/\\";
        static const char kTo[] = "\b\f\n\r\t\"/\\";
        // strchr would match a zero byte with the terminator of kFrom, so zero is excluded first.
        // The two tables run in parallel, and the position in one indexes the other.
        const char* p = c ? std::strchr(kFrom, c) : nullptr;
        if (c == 'u') {
          state_ = kUnicode;
          escapeCode_ = 0;
          escapeDigits_ = 0;
        } else if (p && !highSurrogate_) {
          token_ += kTo[p - kFrom];
          state_ = kInString;
        } else {
          Fail();
        }
        break;
      }
      case kUnicode:
        if (!UnicodeDigit(c)) Fail();
        break;
      case kInteger:
      case kFraction:
      case kExponent:
        if (!NumberByte(c)) Fail();
        break;
      case kLiteral:
        // Five letters suffice for "false"; a sixth is treated as the byte after the literal and
        // fails there.
        if (c >= 'a' && c <= 'z' && token_.size() < 5) {
          token_ += c;
        } else if (!EndAndStructural(c)) {
          Fail();
        }
        break;
      default:
        Fail();
        break;
    }
  }
  if (state_ == kError) {
    errorIndex_ = length - 1;
    return -1;
  }
  return length;
}

// The order of the two tests matters: completing a pending number or literal moves state_ to kDone
// before the second test reads it. Inside a container nothing is completed, so an open array
// fails. Empty or blank input stays in kStart and returns 0, which IsComplete tells apart from a
// finished value.
int CJsonParser::Finish() {
  if (state_ == kError) return -1;
  // A number or literal at the very end finishes here; anything else still open was cut short.
  if ((state_ >= kInteger && state_ <= kLiteral && !current_ && !EndNumberOrLiteral()) ||
      (state_ != kDone && state_ != kStart))
    Fail();
  return state_ == kError ? -1 : 0;
}

bool CJsonParser::ValueStart(char c) {
  if (IsBlank(c)) return true;
  switch (c) {
    case '"':
      state_ = kInString;
      token_.clear();
      return true;
    case '[':
      return OpenContainer(kJsonArray);
    case '{':
      return OpenContainer(kJsonObject);
    case 't':
    case 'f':
    case 'n':
      state_ = kLiteral;
      token_.assign(1, c);
      return true;
    default:
      break;
  }
  if (c == '-' || IsDigit(c)) {
    state_ = kInteger;
    token_.clear();
    numberPhase_ = kSign;
    // The first byte also goes through the number grammar, which stores it and picks the next
    // phase.
    return NumberByte(c);
  }
  return false;
}

bool CJsonParser::OpenContainer(int type) {
  if (!current_) {
    root_->Init(type, nullptr, nullptr);
    current_ = root_.get();
  } else {
    // The root takes no stack slot, so depth_ counts nested containers only. With depth_ at 20 the
    // stack is full and a 21st nested container is refused.
    if (depth_ >= kMaxDepth) return false;
    const bool inObject = current_->GetType() == kJsonObject;
    if (inObject && !keyRead_) return false;
    stack_[depth_++] = current_;
    current_ = current_->AppendChild(std::make_unique<CJsonNode>(type, inObject ? pendingKey_ : CString(), CString()));
    pendingKey_.Empty();
  }
  keyRead_ = false;
  state_ = type == kJsonArray ? kArrayValue : kObjectKey;
  token_.clear();
  return true;
}

void CJsonParser::CloseContainer() {
  // With no ancestor left, the root itself has closed and the value is complete.
  current_ = depth_ > 0 ? stack_[--depth_] : nullptr;
  keyRead_ = false;
  state_ = current_ ? kAfterValue : kDone;
}

bool CJsonParser::Structural(char c) {
  if (!current_) return false;
  if (IsBlank(c)) {
    state_ = kAfterValue;
    return true;
  }
  // The container's own type decides which bracket may close it, so "[1}" is refused.
  if (current_->GetType() == kJsonArray) {
    if (c == ',')
      state_ = kArrayValue;
    else if (c == ']')
      CloseContainer();
    else
      return false;
    return true;
  }
  if (c == ',') {
    if (keyRead_) return false;
    state_ = kObjectKey;
  } else if (c == '}') {
    if (keyRead_) return false;
    CloseContainer();
  } else {
    return false;
  }
  return true;
}

bool CJsonParser::CompleteString() {
  CString text = MakeWideString(token_);
  token_.clear();
  // In an object, the first string is the key and the next one its value; keyRead_ tells them
  // apart.
  if (current_ && current_->GetType() == kJsonObject && !keyRead_) {
    pendingKey_ = text;
    keyRead_ = true;
    state_ = kColon;
    return true;
  }
  return CompleteScalar(kJsonString, text);
}

// Adds a scalar to the current container, or makes it the root.
bool CJsonParser::CompleteScalar(int unnamedType, const CString& value) {
  if (!current_) {
    root_->Init(unnamedType, nullptr, value);
    state_ = kDone;
    return true;
  }
  if (current_->GetType() == kJsonArray) {
    current_->AppendChild(std::make_unique<CJsonNode>(unnamedType, nullptr, value));
  } else {
    if (!keyRead_) return false;
    // The named types lie three above the unnamed ones (number 2 becomes 5), except null, where 0
    // + 3 would be kJsonBool.
    current_->AppendChild(
        std::make_unique<CJsonNode>(unnamedType == kJsonNull ? kJsonNamedNull : unnamedType + 3, pendingKey_, value));
    pendingKey_.Empty();
    keyRead_ = false;
  }
  state_ = kAfterValue;
  return true;
}

// Number grammar of JSON, one byte at a time; a byte that cannot continue the number ends it.
bool CJsonParser::NumberByte(char c) {
  const bool digit = IsDigit(c);
  switch (numberPhase_) {
    case kSign:
      if (c == '-') {
        numberPhase_ = kFirstDigit;
        break;
      }
      [[fallthrough]];
    case kFirstDigit:
      if (!digit) return false;
      numberPhase_ = c == '0' ? kLeadingZero : kDigits;
      break;
    case kLeadingZero:
    case kDigits:
      if (digit && numberPhase_ == kDigits) break;
      if (digit) return false;  // no leading zeros
      if (c == '.') {
        numberPhase_ = kFracFirst;
        state_ = kFraction;
        break;
      }
      if (c == 'e' || c == 'E') {
        numberPhase_ = kExpSign;
        state_ = kExponent;
        break;
      }
      // Returns without reaching the append below: this byte is not part of the number and is
      // judged as a separator or bracket instead.
      return EndAndStructural(c);
    case kFracFirst:
      if (!digit) return false;
      numberPhase_ = kFracDigits;
      break;
    case kFracDigits:
      if (digit) break;
      if (c == 'e' || c == 'E') {
        numberPhase_ = kExpSign;
        state_ = kExponent;
        break;
      }
      return EndAndStructural(c);
    case kExpSign:
      if (c == '+' || c == '-') {
        numberPhase_ = kExpFirst;
        break;
      }
      [[fallthrough]];
    case kExpFirst:
      if (!digit) return false;
      numberPhase_ = kExpDigits;
      break;
    case kExpDigits:
      if (digit) break;
      return EndAndStructural(c);
  }
  token_ += c;
  return true;
}

// Rules out "-", "1.", "1e" and "1e+". This matters for Finish, which can stop a number in any
// phase.
bool CJsonParser::NumberCanEnd() const {
  return numberPhase_ == kLeadingZero || numberPhase_ == kDigits || numberPhase_ == kFracDigits ||
         numberPhase_ == kExpDigits;
}

// The byte after a number or literal: completes it and is then read as a structural character.
// At the top level only a blank may follow.
bool CJsonParser::EndAndStructural(char c) {
  // For "[12," the comma first stores 12, which sets kAfterValue, and Structural then moves on to
  // kArrayValue. kDone at this point means that the scalar was the top-level value.
  if (!EndNumberOrLiteral()) return false;
  if (state_ == kDone) return IsBlank(c);
  return Structural(c);
}

bool CJsonParser::EndNumberOrLiteral() {
  CString text = MakeWideString(token_);
  token_.clear();
  if (state_ == kLiteral) {
    if (text == L"true" || text == L"false") return CompleteScalar(kJsonBool, text);
    // The text is left empty because IsNull requires an empty value.
    if (text == L"null") return CompleteScalar(kJsonNull, CString());
    return false;
  }
  if (!NumberCanEnd()) return false;
  return CompleteScalar(kJsonNumber, text);
}

bool CJsonParser::UnicodeDigit(char c) {
  const int v = vk::HexDigit(c);
  if (v < 0) return false;
  escapeCode_ = escapeCode_ * 16 + static_cast<unsigned>(v);
  if (++escapeDigits_ < 4) return true;
  // Set before the checks; when one of them returns false, Parse replaces this state with the
  // error state.
  state_ = kInString;
  const unsigned code = escapeCode_;
  if (highSurrogate_) {
    if (code < 0xDC00 || code > 0xDFFF) return false;
    // Joins the halves: d83d and de00 give 0x10000 + 0xF400 + 0x200, which is U+1F600.
    vk::AppendUtf8(token_, 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (code - 0xDC00));
    highSurrogate_ = 0;
    return true;
  }
  if (code >= 0xD800 && code <= 0xDBFF) {
    highSurrogate_ = code;
    return true;
  }
  if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low half alone
  vk::AppendUtf8(token_, code);
  return true;
}
