// The read-only catalogue of commercial cartridges, "velkora.car": blocks of "Key=value"
// lines, each block ended by a line that starts with '-'.
//
//   Name=Acme Trap 24      make "Acme", model "Trap 24"
//   ShotWeight=24          index of the shot-weight text "24 ..." (section "Gun", 220-233)
//   ShotSize=7.5           index of the shot-size text "7.5 ..." (section "Gun", 240-258)
//   Velocity=400           m/s
//   Index=12               the key guns store
//   -
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/cstring.h"

class AppPlatform;

struct CartridgeRecord {
  CString make;
  CString model;
  int Index = -1;
  int shotWeight = 8;  // index into the shot-weight texts and the shot-load list
  int shotSize = 8;    // index into the shot-size texts and the pellet list
  double velocity = 420;
};

class CCartridgeList {
 public:
  std::vector<std::unique_ptr<CartridgeRecord>> records;

  void Init() { records.clear(); }
  void DeleteAll() { records.clear(); }
  void FreeAll() {
    records.clear();
    records.shrink_to_fit();
  }

  // Reads "velkora.car" from the data folder, else from the install folder, appending its
  // cartridges; returns the number of records held.
  int Load(AppPlatform& platform, const CString& dataFolder, const CString& installFolder);

  const CartridgeRecord* FindEntryByKey(int index) const;

  // Message text of a number (a section of the message file).
  using MessageText = std::function<CString(unsigned)>;
  // The first i (0 .. count-1) whose message first + i, up to its first blank (a blank at
  // the very start does not count), equals the text ignoring case; else the default.
  static int FindMessageIndex(const MessageText& section, unsigned first, int count, const CString& text, int def);
  static int FindShotWeightIndex(const MessageText& section, const CString& text) {
    return FindMessageIndex(section, 220, 14, text, 6);
  }
  static int FindShotSizeIndex(const MessageText& section, const CString& text) {
    return FindMessageIndex(section, 240, 19, text, 8);
  }
};
