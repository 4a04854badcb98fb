// The rules of the 3D graph view that need no engine and no window, each tested by a table:
// the world text's options, the shooter record of a gun, the keyboard's moves and steps, the
// slide of the panels, the placement of the overlay's panels and buttons, and distances as text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/cstring.h"
#include "vkgraph.h"

class CGunDetails;

namespace graph_view {

// The layout text as the engine is given it: a line "#Options ... uselibrary" appends the world
// library; without any "#Options" line and without " as 13" the two colour lines are appended.
void ApplyWorldOptions(std::string& text, const std::string& library);

// The shooter record and its first two position entries for a gun (none: the settings' values
// stay): the laser barrel and the barrels' lateral and vertical places; flags bit 0 clears the
// two muzzle angles; an eye height above 0 replaces the record's.
void ApplyGunToShooter(ShooterRecord& record, BarrelEntry* entries, const CGunDetails* gun, int flags,
                       double eyeHeight);

// Windows' key codes the view handles.
enum Key : unsigned {
  kKeyPageUp = 0x21,
  kKeyPageDown = 0x22,
  kKeyEnd = 0x23,
  kKeyHome = 0x24,
  kKeyLeft = 0x25,
  kKeyUp = 0x26,
  kKeyRight = 0x27,
  kKeyDown = 0x28,
  kKeyInsert = 0x2D,
  kKeyDelete = 0x2E,
  kKeyPad0 = 0x60,
  kKeyPad9 = 0x69,
  kKeyAdd = 0x6B,
  kKeySubtract = 0x6D,
};
// Mouse key state bits.
enum MouseKeys : unsigned { kMouseLeft = 0x1, kMouseShift = 0x4, kMouseControl = 0x8 };

// What a key does with move step m and turn step t.
struct KeyAction {
  enum Kind { kNone, kPivot, kPan, kMove, kPerspective, kOrthographic, kRenderOnly } kind = kNone;
  int axis = 0;  // pivot and pan: the kind argument
  float angle = 0;
  float move[3] = {};
};
KeyAction ActionOfKey(unsigned key, double moveStep, double turnStep);

// The steps after a key-down and after a key-up, with the setting PCSpeed.
void StepsAfterKeyDown(double pcSpeed, double& moveStep, double& turnStep);
void StepsAfterKeyUp(double pcSpeed, double& moveStep, double& turnStep);

// One tick of the panel's slide towards its goal.
int NextSlide(int position, int goal, int step);

// ---- the overlay's geometry ----
enum Area : int { kNoArea = 0, kTitleArea = 1, kHelpArea = 2, kButtonArea = 3 };

struct OverlayRects {
  TextRect messagePanel{};
  TextRect titleBand{};
  TextRect helpBox[2]{};
  TextRect buttonStrip{};
};
bool Contains(const TextRect& r, int x, int y);
inline bool IsEmpty(const TextRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// A panel of the measured table size at the bottom of a view.
struct PanelPlace {
  bool shown = false;
  TextRect panel{};  // the text's area, with the band below it for a caption
  TextRect box{};    // the shaded background: the panel and 30 px around it
  TextRect band{};   // the caption's title band (empty without a caption)
  TextRect help{};   // the help box (result panels)
};
PanelPlace PlacePanel(int viewWidth, int viewHeight, int tableWidth, int tableHeight, bool caption, bool second,
                      bool resultPanel);

// The strip's buttons for a mask, from the right: bits 512, 256, 2, 1 (set ones only).
struct StripButton {
  unsigned bit;
  TextRect rect;
};
std::vector<StripButton> PlaceButtons(unsigned mask, int viewWidth);
// The bit of the button at a point, 0 for none.
unsigned ButtonAt(unsigned mask, int viewWidth, int x, int y);

// Metres as the user reads them: "%0.2fm", or in imperial measures feet and inches (short form)
// or yards (long form). The inches are rounded to tenths before the feet are taken, so 1.8278 m
// is 6' 0.0" and never 5' 12.0".
CString FormatDistance(double metres, bool imperial, bool longForm);

// "!n" (1..12) of a message text replaced by the items.
CString InsertItems(const CString& text, const std::vector<CString>& items);

}  // namespace graph_view
