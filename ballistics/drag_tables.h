// The eight standard drag functions (GS, GI, G1, G2, G5, G6, G7, G8), Cd at Mach 0 to 5 in
// steps of 0.05, each followed by a 0. Generated from data/drag-tables.csv.
#pragma once

namespace trajex {

constexpr int kStandardTableCount = 8;
constexpr int kDragTableLength = 102;
constexpr int kDragTableRows = 101;

extern const float kStandardDragTables[kStandardTableCount][kDragTableLength];

}  // namespace trajex
