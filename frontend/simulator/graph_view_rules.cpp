/*
 * Turns plain inputs such as text, gun details, key codes, step settings and pixel sizes into
 * finished values, and keeps no state between calls. The keyboard functions work as a set:
 * ActionOfKey reads the current move and turn steps, and the two step functions change those steps
 * in the caller's variables. The overlay functions share one pixel coordinate system, and ButtonAt
 * tests the very rectangles PlaceButtons returns, so a change of layout moves the click areas too.
 * FormatDistance and InsertItems produce the pieces and the final wording of a result message.
 */
#include "simulator/graph_view_rules.h"

#include <cctype>
#include <cmath>

#include "data/gun_details.h"

namespace graph_view {

void ApplyWorldOptions(std::string& text, const std::string& library) {
  static const std::string kOptions = "#Options";
  bool anyOptions = false;
  // An options line without the keyword does not end the search, so a later "#Options" line can
  // still ask for the library. The first match returns at once, which keeps the library from being
  // appended twice.
  for (std::size_t at = text.find(kOptions); at != std::string::npos; at = text.find(kOptions, at + 1)) {
    anyOptions = true;
    const std::size_t start = at + kOptions.size();
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Only the copied line is lowered, so the layout text keeps its case. The cast to unsigned
    // char is needed because tolower is undefined for negative char values.
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (line.find("uselibrary") != std::string::npos) {
      text += library;
      return;
    }
  }
  if (!anyOptions && text.find(" as 13") == std::string::npos) {
    text += "\r\nrgb 200,200,200 as 13\r\n";
    text += "rgb 217,215,144 as 14\r\n";
  }
}

// With a gun given, entries must point to at least two elements, as both are written together.
void ApplyGunToShooter(ShooterRecord& record, BarrelEntry* entries, const CGunDetails* gun, int flags,
                       double eyeHeight) {
  if (eyeHeight > 0) record.eyeHeight = static_cast<float>(eyeHeight);
  if (gun) {
    record.barrelInUse = static_cast<std::uint16_t>(gun->BarrelWithLaser > 2 ? 2 : gun->BarrelWithLaser);
    const float b = static_cast<float>(gun->BeadBarrelDistance);
    const float d = static_cast<float>(gun->DistanceBetweenBarrels);
    bool set = true;
    // The zeros are a real result for guns that are not shotguns: both entries are overwritten
    // with 0, 0.
    float places[2][2] = {};
    if (gun->GunType != gun::kShotgun) {
      // Rifles and pistols: the sight line itself.
    } else if (gun->BarrelConfiguration == gun::kOverAndUnder) {
      // With b = 0.03 and d = 0.02 the vertical places are 0.03 and 0.05, both at lateral 0.
      places[0][1] = b;
      places[1][1] = b + d;
    } else if (gun->BarrelConfiguration == gun::kSideBySide) {
      // The spacing is split around the centre: d = 0.02 gives lateral places -0.01 and 0.01 at
      // the same height.
      places[0][0] = -d / 2;
      places[0][1] = b;
      places[1][0] = d / 2;
      places[1][1] = b;
    } else if (gun->BarrelConfiguration == gun::kSingleBarrel) {
      places[0][1] = b;
      places[1][1] = b;
    } else {
      // An unknown configuration leaves both entries as the caller filled them.
      set = false;
    }
    if (set) {
      for (int i = 0; i < 2; ++i) {
        entries[i].lateral = places[i][0];
        entries[i].vertical = places[i][1];
      }
    }
  }
  if (flags & 1) {
    record.muzzleAngle1 = 0;
    record.muzzleAngle2 = 0;
  }
}

KeyAction ActionOfKey(unsigned key, double moveStep, double turnStep) {
  KeyAction a;
  const auto m = static_cast<float>(moveStep);
  const auto t = static_cast<float>(turnStep);
  auto set = [&a](KeyAction::Kind kind, int axis, float angle) {
    a.kind = kind;
    a.axis = axis;
    a.angle = angle;
  };
  switch (key) {
    case kKeyPageUp:
      set(KeyAction::kPivot, 1, t);
      break;
    case kKeyPageDown:
      set(KeyAction::kPivot, 1, -t);
      break;
    case kKeyEnd:
      set(KeyAction::kPivot, 0, t);
      break;
    case kKeyHome:
      set(KeyAction::kPivot, 0, -t);
      break;
    case kKeyLeft:
      set(KeyAction::kPan, 0, -t);
      break;
    case kKeyRight:
      set(KeyAction::kPan, 0, t);
      break;
    case kKeyUp:
      set(KeyAction::kPan, 1, -t);
      break;
    case kKeyDown:
      set(KeyAction::kPan, 1, t);
      break;
    case kKeyInsert:
      a.kind = KeyAction::kPerspective;
      break;
    case kKeyDelete:
      a.kind = KeyAction::kOrthographic;
      break;
    case kKeyAdd:
      a.kind = KeyAction::kMove;
      a.move[2] = m;
      break;
    case kKeySubtract:
      a.kind = KeyAction::kMove;
      a.move[2] = -m;
      break;
    default:
      // Pad 0 is left out, so it yields kNone like an unknown key.
      if (key > kKeyPad0 && key <= kKeyPad9) {
        const int n = static_cast<int>(key - kKeyPad0);
        if (n == 5) {
          a.kind = KeyAction::kRenderOnly;
          break;
        }
        a.kind = KeyAction::kMove;
        // Pad 7 gives column 0 and row 2, a move of -m, +m; pad 6 gives column 2 and row 1, a move
        // of +m, 0.
        const int column = (n - 1) % 3;  // 0 left, 1 middle, 2 right
        const int row = (n - 1) / 3;     // 0 bottom row (1, 2, 3), 2 top row (7, 8, 9)
        a.move[0] = column == 0 ? -m : column == 2 ? m : 0.0f;
        a.move[1] = row == 0 ? -m : row == 2 ? m : 0.0f;
      }
      break;
  }
  return a;
}

// Repeated key-downs speed the motion up. With pcSpeed 1 the move step runs 0.5, 0.55, 0.6 and the
// turn step 0, 0.5, 1.0, until a key-up resets both.
void StepsAfterKeyDown(double pcSpeed, double& moveStep, double& turnStep) {
  moveStep += 0.05 * pcSpeed;
  turnStep += 0.5 * pcSpeed;
}

void StepsAfterKeyUp(double pcSpeed, double& moveStep, double& turnStep) {
  moveStep = 0.5 * pcSpeed;
  turnStep = 0;
}

// The sign of step is ignored and the goal is never overshot: from 10 to 100 by 40 the positions
// are 50, 90, 100. A step of 0 jumps straight to the goal.
int NextSlide(int position, int goal, int step) {
  step = std::abs(step);
  if (step == 0) return goal;
  if (position < goal) return position + step >= goal ? goal : position + step;
  if (position > goal) return position - step <= goal ? goal : position - step;
  return goal;
}

// Right and bottom edges are outside, so rectangles that touch never both claim a point.
bool Contains(const TextRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

PanelPlace PlacePanel(int viewWidth, int viewHeight, int tableWidth, int tableHeight, bool caption, bool second,
                      bool resultPanel) {
  PanelPlace p;
  // The extra 38 px hold the title band. In a view 600 high the panel ends at 540, the band spans
  // 506 to 536, and the table's share of the panel ends at 502.
  const int height = tableHeight + (caption ? 38 : 0);
  int width = tableWidth;
  if (caption && width < 200) width = 200;  // the band is at least 200 px wide
  p.panel.bottom = viewHeight - 60;
  p.panel.top = p.panel.bottom - height;
  if (second) {
    p.panel.right = viewWidth - 60;
    p.panel.left = p.panel.right - width;
  } else {
    p.panel.left = 90;
    p.panel.right = p.panel.left + width;
  }
  // The rectangles are filled in even when the panel does not fit, so callers must check this
  // flag.
  p.shown = p.panel.top > 0;
  p.box = TextRect{p.panel.left - 30, p.panel.top - 30, p.panel.right + 30, p.panel.bottom + 30};
  if (caption) {
    const int middle = (p.panel.left + p.panel.right) / 2;
    p.band = TextRect{middle - 100, viewHeight - 94, middle + 100, viewHeight - 64};
  }
  if (resultPanel) {
    // Centred on the shaded box's top-right corner.
    p.help = TextRect{p.box.right - 20, p.box.top - 20, p.box.right + 21, p.box.top + 21};
  }
  return p;
}

std::vector<StripButton> PlaceButtons(unsigned mask, int viewWidth) {
  std::vector<StripButton> out;
  int right = viewWidth - 5;
  // An unset bit takes no room. For mask 257 and width 800, bit 256 gets x 770 to 795 and bit 1
  // gets 740 to 765; a click in the 5 px gap hits nothing.
  for (unsigned bit : {512u, 256u, 2u, 1u}) {
    if (!(mask & bit)) continue;
    out.push_back({bit, TextRect{right - 25, 5, right, 30}});
    right -= 30;
  }
  return out;
}

unsigned ButtonAt(unsigned mask, int viewWidth, int x, int y) {
  for (const StripButton& b : PlaceButtons(mask, viewWidth))
    if (Contains(b.rect, x, y)) return b.bit;
  return 0;
}

CString FormatDistance(double metres, bool imperial, bool longForm) {
  CString s;
  if (!imperial) {
    s.Format(L"%0.2fm", metres);
    return s;
  }
  // Imperial text drops the sign, while the metric text above keeps it and ignores longForm.
  const double inches = std::fabs(metres) * 39.37;
  if (longForm) {
    s.Format(L"%0.2fyds", inches / 36.0);
    return s;
  }
  // Tenths of an inch first: 71.96 inches is 6' 0.0", not 5' 12.0".
  const long tenths = std::lround(inches * 10.0);
  // One foot is 120 tenths of an inch: 1 m is 394 tenths, so 3 feet and 34 tenths, shown as 3'
  // 3.4".
  const long feet = tenths / 120;
  const double rest = static_cast<double>(tenths - feet * 120) / 10.0;
  s.Format(L"%d' %0.1f\"", static_cast<int>(feet), rest);
  return s;
}

CString InsertItems(const CString& text, const std::vector<CString>& items) {
  CString out;
  const int n = text.GetLength();
  for (int i = 0; i < n; ++i) {
    if (text[i] == L'!' && i + 1 < n && text[i + 1] >= L'0' && text[i + 1] <= L'9') {
      int number = text[i + 1] - L'0';
      int used = 1;
      if (i + 2 < n && text[i + 2] >= L'0' && text[i + 2] <= L'9') {
        const int two = number * 10 + (text[i + 2] - L'0');
        // Two digits count only if such an item exists. With 12 items "!12" takes the twelfth,
        // while "!13" becomes the first item followed by a plain 3.
        if (two >= 1 && two <= static_cast<int>(items.size())) {
          number = two;
          used = 2;
        }
      }
      if (number >= 1 && number <= static_cast<int>(items.size())) {
        out += items[static_cast<std::size_t>(number - 1)];
        // Skips the digits, and the loop's own increment passes the "!". Inserted text is not
        // scanned again, so an item may itself contain "!1".
        i += used;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace graph_view
