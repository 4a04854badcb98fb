// The reader: characters with line counting and comments, and tokens with one of push-back.
#include <cmath>

#include "world_run.h"

namespace vk::engine {

// A word's position here is its token code, and the order also decides matching: MatchKeyword
// takes the first candidate that fits, so a longer spelling must stand before any word that is its
// beginning. "**" precedes "*", "MOVEX" precedes "MOVE", and "AS" comes after "ASIN"; with "AS"
// first, the text ASIN would match AS, see a letter follow and be read as a plain name.
const char* const kKeywords[kKeywordCount] = {"**",
                                              "*",
                                              "/",
                                              "AND",
                                              "&",
                                              "OR",
                                              "|",
                                              "XOR",
                                              "^",
                                              "<<",
                                              ">>",
                                              "<=",
                                              ">=",
                                              "<>",
                                              "!=",
                                              "=",
                                              "<",
                                              ">",
                                              ")",
                                              "-",
                                              "+",
                                              "~",
                                              "!",
                                              "NOT",
                                              "SQRT",
                                              "ABS",
                                              "INT",
                                              "SIN",
                                              "COS",
                                              "TAN",
                                              "ASIN",
                                              "ACOS",
                                              "ATAN",
                                              "LOG",
                                              "LN",
                                              "EXP",
                                              "(",
                                              "FUNCTION",
                                              "FUNC",
                                              "IF",
                                              "ELSE",
                                              "WHILE",
                                              "BREAK",
                                              "RETURN",
                                              "PUSH",
                                              "POP",
                                              "DISCARD",
                                              "ENTER",
                                              "EXIT",
                                              "STATE",
                                              "SAVE",
                                              "RESTORE",
                                              "APPLY",
                                              "PREAPPLY",
                                              "POSTAPPLY",
                                              "PRE",
                                              "POST",
                                              "END",
                                              "ERROR",
                                              "RGB",
                                              "MATERIAL",
                                              "LOCAL",
                                              "GLOBAL",
                                              "OBJECT",
                                              "TRAP",
                                              "STAR",
                                              "CLIP",
                                              "NORTH",
                                              "FONT",
                                              "SET",
                                              "REFLECTANCE",
                                              "SHININESS",
                                              "LIGHT",
                                              "FOG",
                                              "SHADOW",
                                              "TEXTURE",
                                              "BACKGROUND",
                                              "TRANSLUCENT",
                                              "TRANSLUCENCE",
                                              "DEPTH",
                                              "SMOOTH",
                                              "AMBIENT",
                                              "NONOBSCURING",
                                              "NON-OBSCURING",
                                              "EFFECTS",
                                              "ON",
                                              "OFF",
                                              "#",
                                              "COLOUR",
                                              "VIEW",
                                              "LINE",
                                              "FACE",
                                              "CUBE",
                                              "SPHERE",
                                              "CYLINDER",
                                              "PRISM",
                                              "CONE",
                                              "POLYGON",
                                              "MESH",
                                              "TEXTCENTRE",
                                              "CENTRE",
                                              "TEXTRIGHT",
                                              "RIGHT",
                                              "TEXT",
                                              "MODEL",
                                              "POSE",
                                              "ANIMATE",
                                              "ANIM",
                                              "WALK",
                                              "TURN",
                                              "PAUSE",
                                              "SHOW",
                                              "MOVEX",
                                              "MOVEY",
                                              "MOVEZ",
                                              "MOVE",
                                              "SCALEX",
                                              "SCALEY",
                                              "SCALEZ",
                                              "SCALE",
                                              "ROTX",
                                              "ROTY",
                                              "ROTZ",
                                              "REFLECTX",
                                              "REFLECTY",
                                              "REFLECTZ",
                                              "SHEARXY",
                                              "SHEARXZ",
                                              "SHEARYX",
                                              "SHEARYZ",
                                              "SHEARZX",
                                              "SHEARZY",
                                              "DELETEMODEL",
                                              "DELETE",
                                              "RESET",
                                              "AS",
                                              ",",
                                              "{",
                                              "}",
                                              ":"};

// The constants are compared with fixed numbers, not with the strings above, so adding or moving a
// word means changing the table, the constants and these numbers together.
static_assert(kTokOpenParen == 36 && kTokFunction == 37 && kTokEnd == 57 && kTokFont == 68 && kTokHash == 87 &&
                  kTokLine == 90 && kTokModel == 104 && kTokMoveX == 112 && kTokDeleteModel == 132 && kTokAs == 135 &&
                  kTokColon == 139,
              "token codes are keyword table positions");

namespace {

// Shared cap for string literals and names. Going past it fails the run; the text is not cut
// short.
constexpr size_t kLongestName = 65535;

// Upper case is enough, because ReadSourceChar has already folded letters outside strings.
bool IsLetter(int c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// For each first character, the keywords that begin with it, in table order.
struct KeywordIndex {
  uint8_t count[256] = {};
  // Each row holds 40 codes, so no first character may begin more than 40 keywords; S is at 21. A
  // code must also fit in a byte, which the 140 table entries do.
  uint8_t codes[256][40] = {};
  KeywordIndex() {
    for (uint16_t k = 0; k < kKeywordCount; ++k) {
      auto c = static_cast<unsigned char>(kKeywords[k][0]);
      codes[c][count[c]++] = static_cast<uint8_t>(k);
    }
  }
};

// Built on the first call and constant afterwards, so every scan shares one index.
const KeywordIndex& Keywords() {
  static const KeywordIndex index;
  return index;
}

}  // namespace

void WorldRun::BeginRead() {
  Cursor& c = cursor_;
  if (c.charPushedBack) {
    c.charPushedBack = false;
  } else if (c.linePending) {
    ++c.line;
    c.linePending = false;
  }
}

int WorldRun::RawChar() {
  Cursor& c = cursor_;
  // The kNoPosition test has to come first, since that value is no valid index. The position does
  // not move at the end, so further reads keep returning -1, and lastWasEnd tells PutBackChar
  // there is nothing to step over.
  if (c.pos == kNoPosition || text_[c.pos] == 0) {
    c.endOfSource = c.lastWasEnd = true;
    return -1;
  }
  c.lastWasEnd = false;
  auto ch = static_cast<unsigned char>(text_[c.pos++]);
  // A form feed ends a line just as a carriage return does, and both come back as '\r' so that
  // callers test for one value.
  if (ch == '\r' || ch == '\f') {
    c.linePending = true;
    return '\r';
  }
  return ch;
}

// The filtered view of the text that the token readers use. The end of the source reads as a line
// end, so the last statement needs no terminator of its own. Outside strings, comments vanish into
// their line end and letters turn upper case: "set x ; note" arrives as SET X, a blank and a line
// end.
int WorldRun::ReadSourceChar() {
  BeginRead();
  for (;;) {
    int ch = RawChar();
    if (ch < 0 || ch == '\r') return '\r';
    if (ch == '\t' || ch == ' ') return ' ';
    // Other control characters are dropped, among them the line feed after a carriage return, so a
    // CR LF pair counts as one line.
    if (ch < 32) continue;
    if (!inString_) {
      // Inside a string both characters are ordinary text, which is why this test depends on
      // inString_.
      if (ch == '\'' || ch == ';') return SkipToLineEnd();
      if (ch >= 'a' && ch <= 'z') return ch - 'a' + 'A';
    }
    return ch;
  }
}

// Consumes the line end as well, so a comment looks to the caller exactly like the end of its
// line.
int WorldRun::SkipToLineEnd() {
  BeginRead();
  for (;;) {
    int ch = RawChar();
    if (ch < 0 || ch == '\r') return '\r';
  }
}

// Undoes one read only. Stepping back a single position is enough because the last raw character
// consumed is the one returned: skipped control characters lie before it, and after a comment it
// is the line end. Once the end of the source was returned nothing had been consumed, so nothing
// is undone.
void WorldRun::PutBackChar() {
  if (cursor_.lastWasEnd || cursor_.pos == kNoPosition || cursor_.pos == 0) return;
  --cursor_.pos;
  cursor_.charPushedBack = true;
}

// Continues reading elsewhere. The pushed-back token is dropped because it belongs to the old
// place, and linePending lets a saved position just after a line end keep its uncounted line.
void WorldRun::JumpTo(size_t pos, uint16_t line, bool linePending) {
  cursor_ = Cursor{pos, line, linePending, false, false, false};
  pushedToken_ = kNoToken;
}

// The first error wins, so failures that follow from it while callers unwind replace neither its
// code nor its line. The constant false lets a caller fail and return in one statement.
bool WorldRun::Fail(uint16_t error) {
  if (error_ == 0) {
    error_ = error;
    errorLine_ = cursor_.line;
  }
  return false;
}

// Returns the next token code and leaves its details in value_, str_, name_, stringFlag_ and
// foundIndex_. A pushed-back token is returned without touching these, so they still describe it,
// and without being counted again. After an error every fresh read yields kTokFailed, which lets
// parsing loops run out.
uint16_t WorldRun::NextToken() {
  if (pushedToken_ != kNoToken) {
    uint16_t t = pushedToken_;
    pushedToken_ = kNoToken;
    return t;
  }
  if (error_ != 0) return kTokFailed;
  // Counts tokens, not loop passes, so a loop that never ends is stopped whatever its body holds.
  // With a limit of 1000 the 1001st token fails.
  if (++tokens_ > world_.limits.tokensPerRun) {
    Fail(kErrLoopIterationOverflow);
    return kTokFailed;
  }
  // str_ is not reset here; it keeps its text until a string literal or a string variable replaces
  // it.
  value_ = 0;
  stringFlag_ = false;
  name_.clear();

  int c = ReadSourceChar();
  while (c == ' ') c = ReadSourceChar();
  if (c == '\r') return kTokLineEnd;
  // Strings and numbers are recognised by their first character before keywords are tried. A
  // leading point starts a number, so .5 needs no zero.
  if (c == '"') return ReadStringToken();
  if (IsDigit(c) || c == '.') return ReadNumberToken(c);

  uint16_t code = 0;
  bool isName = false;
  if (MatchKeyword(c, &code, &isName)) return code;
  // Digits were taken above, so a name starts with a letter or an underscore; a lone '$' or '@'
  // ends up here as an error.
  if (!isName && !IsLetter(c) && c != '_') {
    Fail(kErrUnrecognisedSymbol);
    return kTokFailed;
  }
  return ReadNameToken(c);
}

// Tries each keyword sharing the first character, which the caller has already consumed, so
// comparing starts at the second. Every attempt begins from the same saved cursor. Restoring the
// whole cursor matters because looking ahead can cross a line end: testing "<<" on a '<' that
// closes its line reads that end, and its pending line count must be undone too.
bool WorldRun::MatchKeyword(int first, uint16_t* code, bool* isName) {
  const KeywordIndex& index = Keywords();
  auto f = static_cast<unsigned char>(first);
  const Cursor start = Save();
  for (int i = 0; i < index.count[f]; ++i) {
    uint16_t k = index.codes[f][i];
    const char* word = kKeywords[k];
    bool matched = true;
    for (const char* p = word + 1; *p != 0; ++p) {
      if (ReadSourceChar() != static_cast<unsigned char>(*p)) {
        matched = false;
        break;
      }
    }
    if (matched) {
      if (IsLetter(first)) {
        // A keyword that begins a longer name is no keyword: the text is the name.
        const Cursor end = Save();
        // Looks one character past the word. TEXTS matches TEXT but is followed by S, so the whole
        // is a name. Digits do not extend a keyword: MOVE2 reads as MOVE and then the number 2.
        int next = ReadSourceChar();
        Restore(end);
        if (IsLetter(next) || next == '_') {
          // The search can stop here, since any shorter keyword later in the row would be followed
          // by a letter as well. Rewinding lets ReadNameToken collect the full name.
          Restore(start);
          *isName = true;
          return false;
        }
      }
      *code = k;
      return true;
    }
    Restore(start);
  }
  return false;
}

// Collects into name_, which NextToken has emptied. While inString_ is set, case is kept and
// comment characters are text, so each way out has to clear it; left set, it would make the rest
// of the source read as string text.
uint16_t WorldRun::ReadStringToken() {
  inString_ = true;
  for (;;) {
    int c = ReadSourceChar();
    if (c == '\r') {
      inString_ = false;
      Fail(kErrUnmatchedQuote);
      return kTokFailed;
    }
    if (c == '"') {
      // A doubled quote stands for one: "a""b" gives a"b. Any other character after a quote
      // belongs to the next token and goes back, to be read again with the normal rules.
      if (ReadSourceChar() != '"') {
        PutBackChar();
        break;
      }
    }
    if (name_.size() >= kLongestName) {
      inString_ = false;
      Fail(kErrStringTooLong);
      return kTokFailed;
    }
    name_.push_back(static_cast<char>(c));
  }
  inString_ = false;
  str_ = name_;
  stringFlag_ = true;
  return kTokString;
}

// Reads unsigned decimals without an exponent; a minus sign is a token of its own. All digits are
// gathered as one integer and the decimals counted, then scaled once: 2.50 gathers 250 with 2
// decimals and gives 2.5. A point with no digits gives 0.
uint16_t WorldRun::ReadNumberToken(int first) {
  float value = 0;
  bool point = false;
  int decimals = 0;
  for (int c = first;; c = ReadSourceChar()) {
    if (IsDigit(c)) {
      value = value * 10.0f + static_cast<float>(c - '0');
      // The count stops at 1000 so that it cannot overflow on endless digits; beyond 38 its exact
      // value no longer matters.
      if (point && decimals < 1000) ++decimals;
    } else if (c == '.') {
      if (point) {
        Fail(kErrMultipleDecimalPoints);
        return kTokFailed;
      }
      point = true;
    } else {
      PutBackChar();
      break;
    }
  }
  // Ten to the 39th is past the range of a float, so from 39 decimals on the divisor is infinity
  // and a finite value becomes 0.
  if (decimals > 0) value /= decimals > 38 ? INFINITY : static_cast<float>(std::pow(10.0, decimals));
  value_ = value;
  return kTokNumber;
}

// Reads the rest of a name and looks it up. A '$' is kept in the name and ends it, so A and A$ are
// different names and A$B reads as A$ followed by B.
uint16_t WorldRun::ReadNameToken(int first) {
  name_.push_back(static_cast<char>(first));
  for (;;) {
    int c = ReadSourceChar();
    if (IsLetter(c) || IsDigit(c) || c == '_' || c == '$') {
      if (name_.size() >= kLongestName) {
        Fail(kErrNameTooLong);
        return kTokFailed;
      }
      name_.push_back(static_cast<char>(c));
      if (c == '$') {
        stringFlag_ = true;
        break;
      }
    } else {
      PutBackChar();
      break;
    }
  }
  uint32_t index = 0;
  // Symbols are searched before globals, so a symbol hides a global of the same name. foundIndex_
  // points into symbols_ or into the globals depending on which token is returned.
  if (FindSymbol(name_, false, &index)) {
    foundIndex_ = index;
    const Symbol& s = symbols_[index];
    if (s.isString)
      str_ = s.text;
    else
      value_ = s.value;
    return kTokVariable;
  }
  if (FindGlobal(name_, &index)) {
    foundIndex_ = index;
    value_ = world_.source.globals[index].value;
    return kTokGlobalName;
  }
  // An unknown name is no error at this level; name_ holds the spelling, and the caller decides
  // what it means.
  return kTokUnknownName;
}

}  // namespace vk::engine
