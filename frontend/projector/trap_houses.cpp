/*
 * Works out where trap houses, bunkers, sporting traps and skeet towers stand on a projector view
 * and turns them into drawing steps. PlaceTrapHouses comes first: it projects the launch points to
 * pixel anchors and stores the style, the placed bits, the pictures and the scales.
 * GetTrapHouseRect makes rectangles from that stored state, both for the drawing methods and for
 * repainting the old houses at the next placement. The measuring methods project two points and
 * take their distance in pixels, so sizes follow the view's projection. The clay colours are
 * loaded separately and need no placement.
 */
#include "projector/trap_houses.h"

#include <algorithm>
#include <cmath>

#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "projector/projector_view.h"
#include "projector/wall_picture.h"

namespace {

constexpr double kTowerFootHeight = 0.1;  // metres: where a skeet tower stands on the picture
constexpr double kPoleHeight = 0.75;
constexpr int kSharedHouse = 0;

ProjectorStep HousePicture(const CString& path, const PixelRect& r) {
  ProjectorStep step = MakeShapeStep(ProjectorOp::kPicture, r.left, r.top, r.Width(), r.Height(), 0);
  step.picture = ProjectorPicture::kFile;
  step.text = path;
  return step;
}

// Only the pair -999, -999 means unplaced; a point with one such coordinate still counts as
// placed.
bool Placed(PixelPoint p) { return p.x != CTrapHouses::kUnplaced || p.y != CTrapHouses::kUnplaced; }

}  // namespace

// Nothing is put between folder and name, so installFolder must end in a backslash.
CString CTrapHouses::InstallPicture(const wchar_t* name) const { return m_app.installFolder + name; }

// Both sizes start at 0, so with an empty path a caller that ignores the answer, as the bunker
// case does, reads 0.
bool CTrapHouses::PictureSize(const CString& path, int& width, int& height) {
  width = height = 0;
  if (path.IsEmpty() || !m_host.PictureSize(path, width, height)) return false;
  return width > 0;
}

// Traps count from 1 here and from 0 in the frame, so 0 (no trap) is refused before the
// subtraction. On failure position is left untouched, and the caller needs a value of its own.
bool CTrapHouses::TrapPosition(int trap, float position[3]) {
  ProjectorFrame* frame = m_view.Frame();
  double p[3];
  if (frame == nullptr || trap < 1 || !frame->TrapPosition(trap - 1, p)) return false;
  for (int i = 0; i < 3; ++i) position[i] = static_cast<float>(p[i]);
  return true;
}

// Only the layout's own style is stored on the first path; the 0 for scoring rules and a setting
// other than -1 are returned without changing m_style.
int CTrapHouses::GetTrapOption(bool withFrame) {
  if (withFrame && m_layout != nullptr) {
    if (m_layout->HasScoringRules()) return 0;
    if (m_app.ProjectorTrapOption != -1) return m_app.ProjectorTrapOption;
    m_style = m_layout->TrapHouseOption();
    return m_style;
  }
  if (m_style >= 0) return m_style;
  m_style = m_app.ProjectorTrapOption;
  return m_style;
}

void CTrapHouses::InvalidatePlaced() {
  PixelRect r;
  // The test also fills r: GetTrapHouseRect is reached only for styles that can share a house, so
  // when separate is false r holds the shared rectangle.
  const bool separate =
      m_style == kSporting || m_style == kSkeetTowers || !GetTrapHouseRect(r, kSharedHouse, nullptr, 0);
  if (!separate) m_host.Invalidate(&r, false);
  if (GetTrapHouseRect(r, 1, nullptr, 0)) m_host.Invalidate(&r, false);
  if ((m_bits & 2) != 0 && GetTrapHouseRect(r, 2, nullptr, 0)) m_host.Invalidate(&r, false);
}

// The order matters: the old rectangles are invalidated while the old anchors still stand, then
// the state is reset, the anchors are projected, and last come pictures and scales, which need the
// new bits and start points.
unsigned CTrapHouses::PlaceTrapHouses(int trapA, int trapB, int style, bool show) {
  const bool before = m_bits != 0;
  if (before) InvalidatePlaced();
  if (style < 0) style = GetTrapOption(true);
  m_style = style;
  m_bits = 0;
  m_trap[0] = trapA;
  m_trap[1] = trapB;
  for (PixelPoint& a : m_anchor) a = PixelPoint{kUnplaced, kUnplaced};
  m_poleFoot = m_poleTop = PixelPoint{kUnplaced, kUnplaced};
  ProjectorFrame* frame = m_view.Frame();
  const int width = m_view.Client().right;

  // The centre of the traps, and for a bunker their span across.
  const float* extent = m_view.TrapExtent();
  PixelPoint centre;
  const bool hasCentre = m_view.ProjectPoint(trapA, extent, centre, true) == 0;
  // An end of the bunker's span that cannot be projected keeps its place 50 pixels outside the
  // client area. The extent holds three points of three coordinates, the centre first and the two
  // ends at offsets 3 and 6.
  int spanLeft = -50, spanRight = width + 50;
  if (style == kBunker) {
    PixelPoint p;
    if (m_view.ProjectPoint(trapA, extent + 3, p, true) == 0) spanLeft = p.x;
    if (m_view.ProjectPoint(trapA, extent + 6, p, true) == 0) spanRight = p.x;
  }

  // Where each house stands: the clay's start, or for skeet the foot of its tower.
  float tower[2][3] = {};
  // At most two towers fit the arrays, and without a frame the count is 0, which makes each later
  // tower lookup fail its range test.
  const int towerCount = frame != nullptr ? std::min(frame->CountTraps(), 2) : 0;
  for (int i = 0; i < towerCount; ++i)
    if (TrapPosition(i + 1, tower[i])) tower[i][2] = static_cast<float>(kTowerFootHeight);
  float start[2][3] = {};
  // Sets the slot's bit only when the position is known and its projection succeeds, and otherwise
  // puts the anchor back to unplaced, so the two agree. For skeet the tower follows the trap's
  // number, not the slot: trap 1 takes the first, any other trap the second.
  auto place = [&](int index, int trap) {
    float* position = start[index];
    bool known = false;
    if (style == kSkeetTowers) {
      const int t = trap == 1 ? 0 : 1;
      known = t < towerCount;
      if (known) std::copy(tower[t], tower[t] + 3, position);
    } else {
      known = m_layout != nullptr && m_layout->ClayStart(trap, position);
    }
    if (known && m_view.ProjectPoint(trap, position, m_anchor[index], false) == 0)
      m_bits |= 1u << index;
    else
      m_anchor[index] = PixelPoint{kUnplaced, kUnplaced};
  };
  if (trapA > 0) place(0, trapA);
  if (trapB > 0) {
    place(1, trapB);
  } else if (style == kSkeetTowers && frame != nullptr && frame->CountTraps() > 1) {
    // With no trap B, a skeet field still shows both towers: slot B takes the one trap A does not
    // use, so trap A = 1 gives index 1.
    const int other = trapA == 1 ? 1 : 0;
    if (m_view.ProjectPoint(trapA, tower[other], m_anchor[1], false) == 0) m_bits |= 2;
    std::copy(tower[other], tower[other] + 3, start[1]);
  }

  // Both anchors move to the centre's column and keep their rows, so afterwards only the distance
  // in rows can keep the two from sharing one house.
  if ((style == kTrapHouse || style == kBunker) && hasCentre) {
    for (int i = 0; i < 2; ++i)
      if (Placed(m_anchor[i])) m_anchor[i].x = centre.x;
  }
  if (style == kSkeetTowers && m_layout != nullptr) {
    float pole[3];
    if (m_layout->TowerPole(pole) && m_view.ProjectPoint(trapA, pole, m_poleFoot, false) == 0) {
      pole[2] += static_cast<float>(kPoleHeight);
      // Drawing tests the pole's foot alone, so a top that cannot be projected must clear both
      // points.
      if (m_view.ProjectPoint(trapA, pole, m_poleTop, false) != 0) m_poleFoot = m_poleTop = {kUnplaced, kUnplaced};
    }
  }

  // -1 stands for no size known. When show is false the pictures stay empty too, and
  // DrawTrapHousePictures then adds nothing.
  m_forcedWidth = -1;
  m_scale[0] = m_scale[1] = -1.0;
  m_rabbitBits = 0;
  m_heightOffset[0] = m_heightOffset[1] = 0;
  m_picture[0].Empty();
  m_picture[1].Empty();
  const double heading = frame != nullptr ? frame->StationHeading() : 0.0;
  if (show) {
    switch (style) {
      case kTrapHouse:
        m_picture[0] = InstallPicture(TrapHousePicture(heading));
        m_scale[0] = ProjectedSize(trapA, start[0], 2.1, 0);
        // House B's scale stays -1 in this style, so the forced width is what sizes it when it is
        // drawn separately. A failed projection gives -2 here, and three quarters of the picture's
        // own size applies instead.
        m_forcedWidth = static_cast<int>(2.1 * m_scale[0]);
        break;
      case kBunker: {
        m_picture[0] = InstallPicture(L"images\\bunker.png");
        const int cx = hasCentre ? centre.x : width / 2;
        // The picture is centred, so it takes twice the longer side plus 30: a centre at 500 with
        // ends at 380 and 640 gives 2 * 140 + 30 = 310. A result below the picture's own width is
        // dropped.
        const int forced = 2 * std::max(std::abs(cx - spanLeft), std::abs(spanRight - cx)) + 30;
        int pw = 0, ph = 0;
        PictureSize(m_picture[0], pw, ph);
        m_forcedWidth = forced < pw ? -1 : forced;
        break;
      }
      case kSporting:
        for (int i = 0; i < 2; ++i) {
          const int trap = m_trap[i];
          if (trap <= 0) continue;
          const bool rabbit = m_layout != nullptr && m_layout->LaunchesRabbits(trap);
          if (rabbit) m_rabbitBits |= 1u << i;
          m_picture[i] = InstallPicture(rabbit ? L"images\\rabbittrap.png" : L"images\\sportingtrap.png");
          // The picture is set before this test because an empty m_picture[0] stops all house
          // drawing; trap B can thus show when trap A has no anchor.
          if ((m_bits & (1u << i)) == 0) continue;
          float position[3];
          if (!TrapPosition(trap, position)) std::copy(start[i], start[i] + 3, position);
          m_scale[i] = ProjectedSize(trap, position, 1.0, 1.0);
          // A scale of -1 means the projection failed, and the bit is taken back so that the trap
          // is not drawn. A scale of 0 keeps the trap, without a stand.
          if (m_scale[i] > 0)
            m_heightOffset[i] = TrapHeightOffset(trap);
          else if (m_scale[i] < 0)
            m_bits &= ~(1u << i);
        }
        break;
      case kSkeetTowers: {
        m_picture[0] = InstallPicture(HighTowerPicture(heading));
        m_picture[1] = InstallPicture(LowTowerPicture(heading));
        const int t = SkeetTowerTrap(m_layout != nullptr ? m_layout->StationNumber() : 1) - 1;
        if (t < towerCount) m_scale[0] = ProjectedSize(trapA, tower[t], 0, 1.8);
        // For skeet the picture slots mean high and low tower, not A and B. Trap 1 belongs to the
        // high tower, so if trap A is another trap the high picture goes to rectangle 2.
        m_highHouse = trapA == 1 ? 1 : 2;
        break;
      }
      default:
        break;
    }
  }
  // A placement that had houses before and has none now must repaint as well, to remove the old
  // ones.
  if (m_bits != 0 || before) {
    if (m_view.IncrementalDrawing()) m_host.DropBackgroundCache();
    m_host.Invalidate(nullptr, false);
  }
  return m_bits;
}

// Asking for trap B while its bit is clear uses trap A's anchor and scale, so the drawing loops
// test the bit first.
bool CTrapHouses::GetTrapHouseRect(PixelRect& out, int which, const CString* picture, double size) {
  const bool useB = which == 2 && (m_bits & 2) != 0;
  const CString& path = picture != nullptr ? *picture : (useB && !m_picture[1].IsEmpty() ? m_picture[1] : m_picture[0]);
  int pw = 0, ph = 0;
  if (!PictureSize(path, pw, ph)) return false;
  PixelPoint anchor = m_anchor[useB ? 1 : 0];
  const int w = pw * 3 / 4;
  const int h = ph * 3 / 4;
  // A picture 1 pixel wide gives 1 * 3 / 4 = 0, which must not reach the division by w.
  if (w <= 0) return false;
  double scale = m_scale[useB ? 1 : 0];
  if (size > 0 && m_view.Owner() != nullptr) {
    const float origin[3] = {0, 0, 0};
    scale = ProjectedWidth(m_trap[useB ? 1 : 0], origin, nullptr, w / 2, size / 2);
  }
  const double m = m_app.TrapSizeMultiplier;
  int width = 0, height = 0;
  // The height keeps the picture's proportions: a 200 x 120 picture gives w 150 and h 90, and a
  // scale of 75 with multiplier 1 makes it 75 x 45. A forced width stretches the picture across
  // only.
  if (scale > 0) {
    width = static_cast<int>(scale * m);
    height = static_cast<int>(h * scale * m / w);
  } else if (m_forcedWidth > 0) {
    width = static_cast<int>(m_forcedWidth * m);
    height = h;
  } else {
    width = static_cast<int>(w * m);
    height = static_cast<int>(h * m);
  }
  // With trap B placed, the shared house stands midway between the anchors; false for anchors too
  // far apart sends the caller on to separate houses.
  if (which == kSharedHouse && (m_bits & 2) != 0 && !SharedHouseAnchor(m_anchor[0], m_anchor[1], anchor)) return false;
  const int style = m_style < 0 ? m_app.ProjectorTrapOption : m_style;
  const unsigned rabbitBit = which == 2 ? 2u : 1u;
  // Towers and rabbit traps stand with their lower edge on the anchor; the others begin there and
  // reach down.
  const bool stands = style == kSkeetTowers || (m_rabbitBits & rabbitBit) != 0;
  const int left = anchor.x - width / 2;
  out = stands ? PixelRect{left, anchor.y - height, left + width, anchor.y}
               : PixelRect{left, anchor.y, left + width, anchor.y + height};
  return true;
}

void CTrapHouses::DrawTrapStand(std::vector<ProjectorStep>& steps, const PixelRect& picture, int /*trap*/, int a) {
  if (a <= 0 || picture.Height() <= 0) return;
  const double x = picture.left;
  const double top = picture.bottom;
  const double w = picture.Width();
  constexpr std::uint32_t kStand = 0xFF8080A0;
  steps.push_back(MakeShapeStep(ProjectorOp::kFrameRect, x, top, w, a, kStand, 2.0));
  // Rounding up keeps a section no higher than the picture: 100 pixels under a picture 40 high
  // make 3 sections of 33.3. The check above keeps the divisor from being 0.
  const int n = static_cast<int>(std::ceil(static_cast<double>(a) / picture.Height()));
  const double section = static_cast<double>(a) / n;
  for (int k = 0; k < n; ++k) {
    const double y = top + k * section;
    steps.push_back(MakeShapeStep(ProjectorOp::kLine, x, y, w, section, kStand, 2.0));
    // The negative width runs this line from the right edge down to the left, which completes the
    // cross.
    steps.push_back(MakeShapeStep(ProjectorOp::kLine, x + w, y, -w, section, kStand, 2.0));
  }
}

void CTrapHouses::DrawTrapHousePictures(std::vector<ProjectorStep>& steps) {
  if (!HasPicture() || m_view.Session() != nullptr) return;
  PixelRect r;
  // Two traps in one house: one picture between them.
  if (m_style != kSporting && m_style != kSkeetTowers && GetTrapHouseRect(r, kSharedHouse, nullptr, 0)) {
    steps.push_back(HousePicture(m_picture[0], r));
  } else {
    for (int which = 1; which <= 2; ++which) {
      if ((m_bits & (1u << (which - 1))) == 0) continue;
      if (m_style == kSkeetTowers) {
        const CString& tower = which == m_highHouse ? m_picture[0] : m_picture[1];
        if (GetTrapHouseRect(r, which, &tower, 0)) steps.push_back(HousePicture(tower, r));
        continue;
      }
      const CString& picture = which == 2 && !m_picture[1].IsEmpty() ? m_picture[1] : m_picture[0];
      if (!GetTrapHouseRect(r, which, &picture, 0)) continue;
      steps.push_back(HousePicture(picture, r));
      const int offset = m_heightOffset[which - 1];
      if (offset > 0 && (m_layout == nullptr || !m_layout->SuppressTrapStands()))
        DrawTrapStand(steps, r, m_trap[which - 1], offset);
    }
  }
  if (m_style == kSkeetTowers && Placed(m_poleFoot)) {
    const double x = m_poleFoot.x;
    ProjectorStep column =
        MakeShapeStep(ProjectorOp::kFillRect, x - 3.5, m_poleTop.y, 7, m_poleFoot.y - m_poleTop.y, 0xFFC0C0B0);
    column.antialias = true;
    steps.push_back(column);
    ProjectorStep light =
        MakeShapeStep(ProjectorOp::kLine, x + 3, m_poleTop.y, 0, m_poleFoot.y - m_poleTop.y, 0xFFE0E0E0, 2.2);
    light.antialias = true;
    steps.push_back(light);
    ProjectorStep dark = light;
    dark.x = static_cast<float>(x - 3);
    dark.argb = 0xFF808080;
    steps.push_back(dark);
  }
}

CString CTrapHouses::LoadGameImage(const CString& name) {
  const CString path = GameImagePath(m_app.installFolder, name);
  int w = 0, h = 0;
  // A device's name gives no path: nothing is opened.
  return !path.IsEmpty() && PictureSize(path, w, h) ? path : CString();
}

unsigned CTrapHouses::DrawTrapHouses(std::vector<ProjectorStep>& steps) {
  if (m_layout == nullptr || !m_layout->HasGameTraps()) return 0;
  unsigned drawn = 0;
  for (int which = 1; which <= 2; ++which) {
    if ((m_bits & (1u << (which - 1))) == 0) continue;
    ProjectorFrame* frame = m_view.Frame();
    // The frame's current trap chooses the game picture, while the rectangle still uses the anchor
    // from the last placement.
    const int trap = frame == nullptr ? m_trap[which - 1] : (which == 1 ? frame->TrapA() : frame->TrapB());
    CString name;
    double size = 0;
    if (!m_layout->GameTrap(trap, name, size)) continue;
    const CString path = LoadGameImage(name);
    PixelRect r;
    if (path.IsEmpty() || !GetTrapHouseRect(r, which, &path, size)) continue;
    steps.push_back(HousePicture(path, r));
    // The values 1 and 2 are themselves the bits for trap A and trap B, so no shift is needed.
    drawn |= static_cast<unsigned>(which);
  }
  return drawn;
}

// Projects two opposite corners of the box and takes the larger difference: pixels (100, 200) and
// (142, 206) give 42.
double CTrapHouses::ProjectedSize(int trap, const float point[3], double wd, double dp) {
  const float a[3] = {static_cast<float>(point[0] - wd / 2), static_cast<float>(point[1] - dp / 2), point[2]};
  const float b[3] = {static_cast<float>(point[0] + wd / 2), static_cast<float>(point[1] + dp / 2), point[2]};
  PixelPoint pa, pb;
  if (m_view.ProjectPoint(trap, a, pa, true) != 0) return -1;
  if (m_view.ProjectPoint(trap, b, pb, true) != 0) return -1;
  return std::max(std::abs(pb.x - pa.x), std::abs(pb.y - pa.y));
}

int CTrapHouses::TrapHeightOffset(int trap) {
  if (trap < 1) return 0;
  float position[3];
  if (!TrapPosition(trap, position)) return 0;
  float foot[3] = {position[0], position[1], 0};
  PixelPoint p, f;
  if (m_view.ProjectPoint(trap, position, p, true) != 0 || m_view.ProjectPoint(trap, foot, f, true) != 0) return 0;
  // Rows grow downward, so a trap at row 300 with its foot at 340 gives 40; a foot at or above the
  // trap gives 0.
  return f.y > p.y ? f.y - p.y : 0;
}

// A known pixel saves only the first projection; point is still read for the moved end and must
// match it. The right and bottom edges count as outside.
int CTrapHouses::ProjectedWidth(int trap, const float point[3], const PixelPoint* known, int fallback, double length) {
  PixelPoint p;
  if (known != nullptr)
    p = *known;
  else if (m_view.ProjectPoint(trap, point, p, true) != 0)
    return fallback;
  const PixelRect client = m_view.Client();
  if (p.x < client.left || p.x >= client.right || p.y < client.top || p.y >= client.bottom) return fallback;
  const float moved[3] = {static_cast<float>(point[0] + length), point[1], point[2]};
  PixelPoint q;
  if (m_view.ProjectPoint(trap, moved, q, true) != 0) return fallback;
  return ProjectedWidthFrom(p.x, q.x);
}

void CTrapHouses::LoadTrapImages(const LayoutTarget* target, const LayoutTrap* trapA, const LayoutTrap* trapB) {
  int colour[2] = {-1, -1};
  if (target != nullptr) {
    colour[0] = target->firstClayColour;
    colour[1] = target->secondClayColour;
  }
  if (colour[0] == -1 && trapA != nullptr) colour[0] = trapA->clayColour;
  if (colour[1] == -1 && trapB != nullptr) colour[1] = trapB->clayColour;
  for (int i = 0; i < 2; ++i)
    m_clayColour[i] = colour[i] == -1 ? m_app.ProjectClayColour : static_cast<std::uint32_t>(colour[i]) & 0xFFFFFFu;
  // Set after both colours, so a reader on another thread that sees the flag finds loaded values.
  m_coloursLoaded = true;
  m_host.MakeClayPictures(m_clayColour[0].load(), m_clayColour[1].load());
}

std::uint32_t CTrapHouses::ClayColour(int index) const {
  return m_coloursLoaded ? m_clayColour[index == 1 ? 1 : 0].load() : m_app.ProjectClayColour;
}
