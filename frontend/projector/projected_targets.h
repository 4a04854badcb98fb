// The layout's "Precision" setting: the projected targets' position offsets, one "x,y" pair per
// slot 0 to the layout's target count (slot n belongs to target n; slot 0 is carried along),
// joined with single blanks.
#pragma once
#include <vector>

#include "platform/core/cstring.h"

struct PrecisionOffset {
  int x = 0, y = 0;
};

// Slots 0 to targetCount. An item that is not exactly two whole numbers, and every slot without an
// item, is 0, 0; items beyond the last slot have no slot and are ignored.
std::vector<PrecisionOffset> ParsePrecision(const CString& text, int targetCount);
// One "%d,%d" pair per slot, joined with single blanks.
CString FormatPrecision(const std::vector<PrecisionOffset>& slots);
