// Numbers in the front-end's text files, read the way the files have always been read: an
// integer is the leading digits after blanks and a sign (0 when there are none), a real the
// leading decimal number with a point. Neither depends on the user's locale.
#pragma once
#include <cstdint>

#include "platform/core/cstring.h"

// The leading integer, limited to the range of int; 0 when the text has none.
int TextToInt(const wchar_t* text);
// The leading integer taken modulo 2^32, so "-1" and "4294967295" both give 0xFFFFFFFF.
std::uint32_t TextToUnsigned(const wchar_t* text);
// The leading decimal number; 0 when the text has none or it is not finite.
double TextToReal(const wchar_t* text);
// The leading hexadecimal number (an optional "0x"), modulo 2^32.
std::uint32_t HexTextToUnsigned(const wchar_t* text);
// True when the text starts (after blanks) with a decimal number: an optional sign, then a
// digit or a point followed by a digit.
bool TextStartsWithNumber(const wchar_t* text);
// A number typed into an edit: one finite decimal number with blanks around it and nothing
// else. False (value untouched) for an empty text, a word, trailing letters or an overflow.
bool TypedNumber(const wchar_t* text, double& value);
// True when the text starts (after blanks) with a hexadecimal digit.
bool TextStartsWithHex(const wchar_t* text);
// The integer as decimal text ("%d"), the form TextToInt reads back.
CString IntText(int value);
// The real in the caller's printf format ("%0.2f").
CString RealText(double value, const wchar_t* format);
