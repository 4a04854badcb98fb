// Small text rules shared by the layout model, its reader and its settings: numbers read the
// way the C library reads them, names cut into their fixed fields, and message texts with
// their numbered items.
#pragma once
#include <vector>

#include "foundation/app_platform.h"
#include "platform/core/cstring.h"

// The leading integer of a text (blanks, a sign, digits), 0 when there is none; values beyond
// the integers are held at the nearest one.
int LayoutInt(const wchar_t* text);
// The leading floating-point number of a text, 0 when there is none.
double LayoutDouble(const wchar_t* text);
// A text field of a layout line: without a leading quote and without trailing blanks.
CString LayoutFieldText(const CString& field);
// A real number as an integer, toward zero; values beyond the integers are held at the nearest
// one and a value that is not a number gives 0 (layout files may hold anything).
int TruncateToInt(double value);

// Copies a name into a fixed field of size characters (the terminator included): without a
// leading double quote, cut to size - 1 characters, without trailing blanks.
void CopyLayoutName(wchar_t* field, int size, const wchar_t* text);
template <int N>
void CopyLayoutName(wchar_t (&field)[N], const wchar_t* text) {
  CopyLayoutName(field, N, text);
}

// The text with every "!n" replaced by item n (items[n - 1]; nothing for an item not given).
CString SubstituteItems(const CString& text, const std::vector<CString>& items);

// Message n of a section below the root message section (the root itself for null) with its
// items; the program's English text when the message file has none.
CString LayoutMessage(AppPlatform& platform, const wchar_t* section, unsigned n, const std::vector<CString>& items);

// The root messages the layouts use.
enum LayoutRootMessage : unsigned {
  kMessageCaption = 1,
  kMessageStandName = 190,           // !1 stand
  kMessageFixedTargetFirst = 191,    // !1 stand
  kMessageFixedTargetSecond = 192,   // !1 stand
  kMessageAtaTarget = 193,           // !1 stand, !2 trap
  kMessageTrenchTarget = 194,        // !1 table, !2 target, !3 stand, !4 pass
  kMessageRandomDoubleTarget = 197,  // !1 stand, !2 pass, !3 scheme
  kMessageTiltChanged = 418,         // !1 the layout's simulator angle
  kMessageRoomMeasuredAgain = 543,
  kMessageFollowingPairsReset = 563,
};
