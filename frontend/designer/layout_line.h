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

// A decimal number truncated towards zero; 0 for no number or one beyond 32 bits.
int ReadTruncated(const CString& text);

}  // namespace designer
