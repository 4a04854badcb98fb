// The fixed kinds of game targets (animals, birds and figures shown instead of a clay). The
// course designer turns every row into an entry of its kind list; row 0 is the default kind.
#pragma once
#include "platform/core/cstring.h"

struct GameTargetKind {
  int display;           // message number of the kind's display name in the designer's section
  const wchar_t* image;  // base name of the pictures, below kGameImageFolder
  int frames;            // number of picture frames
  float hr;              // the kind's values, as the game list file keys "hr", "cx", "hx", "hy"
  float cx;
  float hx;
  float hy;
  const wchar_t* fall;       // picture set shown after a hit, or null
  const wchar_t* subTarget;  // a second target carried by the kind ("0.05/0.05/nato11a"), or null
};

constexpr int kGameTargetKindCount = 33;
extern const GameTargetKind kGameTargetKinds[kGameTargetKindCount];

// Folder of the pictures below the install folder.
inline constexpr wchar_t kGameImageFolder[] = L"Images\\Game\\";

// File name of picture frame n (from 1): "rabbit.png" for a kind of one frame, "deerlr_1.png"
// to "deerlr_18.png" for a kind of 18; empty for a frame the kind does not have.
CString GameKindPictureName(const GameTargetKind& kind, int frame);
