// The small readers every layout line goes through.
#pragma once
#include <vector>

#include "platform/core/cstring.h"

namespace designer {

// The first token of a line (blanks and commas are delimiters; leading ones skipped) and
// everything after the delimiter that ends it. False when the line holds no token.
bool SplitFirstToken(const CString& line, CString& token, CString& rest);

// The pieces of a text at commas, each trimmed of white space at both ends.
std::vector<CString> TrimmedPieces(const CString& text);

// The pieces of a text at commas, trimmed, where a piece holding exactly one double quote takes
// the text up to the next double quote with it (commas inside a quoted text stay in it).
std::vector<CString> QuotedPieces(const CString& text);

// The position of the first occurrence of the character outside double quotes, or -1.
int FindOutsideQuotes(const CString& text, wchar_t ch);

// A decimal number as a float (a leading number; anything else, or a number beyond a float, 0).
float ReadDecimal(const CString& text);

// A decimal number truncated towards zero; 0 for no number or one beyond 32 bits.
int ReadTruncated(const CString& text);

}  // namespace designer
