/*
 * Holds the constant table of game targets and builds picture file names from its rows. A row's
 * frames value decides the form of its names: one frame gives the bare image name, more give
 * numbered names. The header fixes the array's size, so a row added here does not compile until
 * kGameTargetKindCount is raised, while a row too few compiles and leaves a zeroed last entry with
 * a null image. The display numbers do not follow the row order (row 0 has 223, row 1 has 200), so
 * neither can be computed from the other.
 */
#include "sessions/game_kinds.h"

// clang-format off
const GameTargetKind kGameTargetKinds[kGameTargetKindCount] = {
    // display, image, frames, hr, cx, hx, hy, fall, subTarget
    {223, L"rabbit",        1,  0.05f, 0.35f, 0.175f, 0.18f, nullptr, nullptr},
    {200, L"boar",          1,  0.2f,  1.5f,  0.75f,  0.68f, nullptr, nullptr},
    {228, L"runningrabbit", 1,  0.05f, 0.35f, 0.175f, 0.14f, nullptr, nullptr},
    {224, L"rabbitlr",      7,  0.08f, 0.35f, 0.175f, 0.14f, nullptr, nullptr},
    {225, L"rabbitrl",      7,  0.08f, 0.35f, 0.175f, 0.14f, nullptr, nullptr},
    {226, L"rat",           1,  0.03f, 0.3f,  0.1f,   0.1f,  nullptr, nullptr},
    {229, L"squirrel",      1,  0.03f, 0.3f,  0.14f,  0.14f, nullptr, nullptr},
    {201, L"boarlr",        7,  0.2f,  1.35f, 0.65f,  0.65f, nullptr, nullptr},
    {202, L"boarrl",        7,  0.2f,  1.35f, 0.65f,  0.65f, nullptr, nullptr},
    {211, L"boarfront",     1,  0.2f,  1.5f,  0.75f,  0.68f, nullptr, nullptr},
    {212, L"frontrlboar",   4,  0.2f,  1.35f, 0.65f,  0.65f, nullptr, nullptr},
    {203, L"deera",         1,  0.18f, 1.8f,  0.95f,  0.85f, nullptr, nullptr},
    {204, L"deerb",         1,  0.18f, 1.8f,  0.65f,  0.85f, nullptr, nullptr},
    {205, L"deerc",         1,  0.18f, 1.8f,  0.65f,  0.85f, nullptr, nullptr},
    {206, L"deerlr",        18, 0.18f, 1.8f,  1.0f,   0.85f, nullptr, nullptr},
    {207, L"deerrl",        18, 0.18f, 1.8f,  0.65f,  0.9f,  nullptr, nullptr},
    {227, L"runningdeer",   1,  0.15f, 1.8f,  0.65f,  0.9f,  nullptr, nullptr},
    {208, L"duck",          1,  0.04f, 0.4f,  0.18f,  0.2f,  nullptr, nullptr},
    {209, L"ducklr",        8,  0.05f, 0.35f, 0.175f, 0.14f, nullptr, nullptr},
    {210, L"duckrl",        8,  0.05f, 0.35f, 0.175f, 0.14f, nullptr, nullptr},
    {230, L"teal",          7,  0.05f, 0.35f, 0.175f, 0.14f, nullptr, nullptr},
    {221, L"pigeonlr",      8,  0.06f, 0.65f, 0.35f,  0.38f, nullptr, nullptr},
    {222, L"pigeonrl",      8,  0.06f, 0.65f, 0.3f,   0.38f, nullptr, nullptr},
    {219, L"pheasantlr",    8,  0.06f, 0.35f, 0.175f, 0.14f, nullptr, nullptr},
    {220, L"pheasantrl",    8,  0.06f, 0.35f, 0.175f, 0.14f, nullptr, nullptr},
    {213, L"grouselr",      6,  0.04f, 0.4f,  0.24f,  0.22f, nullptr, nullptr},
    {214, L"grouserl",      6,  0.04f, 0.4f,  0.2f,   0.25f, nullptr, nullptr},
    {215, L"multibirda",    7,  0.05f, 1.35f, 1.05f,  0.65f, L"multibirdhit",  nullptr},
    {216, L"multibirdb",    7,  0.05f, 1.35f, 0.27f,  0.68f, L"multibirdhit",  nullptr},
    {217, L"multibirdc",    6,  0.04f, 3.4f,  1.4f,   1.85f, L"multibirdhitc", nullptr},
    {218, L"multibird",     7,  0.05f, 1.35f, 1.05f,  0.65f, L"multibirdhit",  nullptr},
    {231, L"nato11",        1,  0.1f,  1.0f,  0.5f,   1.1f,  nullptr, nullptr},
    {232, L"lollipop",      1,  0.05f, 0.65f, 0.325f, 0.81f, nullptr, L"0.05/0.05/nato11a"},
};
// clang-format on

CString GameKindPictureName(const GameTargetKind& kind, int frame) {
  CString name;
  if (frame < 1 || frame > kind.frames) {
    // Frame 0 and numbers past the last end here: rabbitlr has 7 frames, so frame 8 gives an empty
    // name. A zeroed row has no valid frame, so its null image never reaches Format.
    return name;
  }
  if (kind.frames == 1) {
    name.Format(L"%ls.png", kind.image);
  } else {
    // The number is not padded: frame 3 of teal gives "teal_3.png".
    name.Format(L"%ls_%d.png", kind.image, frame);
  }
  return name;
}
