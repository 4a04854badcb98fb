/*
 * Collects the marks of one projector step as items with pixel rectangles, groups them into areas
 * to repaint and turns each area into drawing steps. The Add methods fill the list, and some of
 * them first bring a mark that has left the screen back to its edge. MergeRects then numbers the
 * items by cluster, and PlanCluster emits the steps of one cluster in coordinates relative to its
 * rectangle. MergeRects must run after the last Add and before PlanCluster, which selects items by
 * that number. Erase items enlarge the areas but draw nothing.
 */
#include "projector/draw_list.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "modes/game_target.h"

namespace {

constexpr double kDrawListPi = 3.14159265358979323846;
constexpr std::uint32_t kAimMarkArgb = 0xFFC040C0;
constexpr std::uint32_t kDimAimMarkArgb = 0xFF808080;
// The edge and circle colours have alpha below 0xFF, so the scene shows through them; 0x80 is
// about half opaque.
constexpr std::uint32_t kEdgeFillArgb = 0xC0404040;
constexpr std::uint32_t kEdgeOutlineArgb = 0xA0E0F0FF;
constexpr std::uint32_t kCircleArgb = 0x80FF0000;

// The kinds that ClampToScreen replaces with an edge arrow; other kinds are only moved.
bool IsClayKind(int kind) {
  return kind == kDrawClayA || kind == kDrawClayB || kind == kDrawPicture || kind == kDrawRoundClay;
}

// Fills a step from a rectangle, subtracting the cluster's corner: a left of 110 with dx 100 gives
// x 10.
ProjectorStep StepIn(ProjectorOp op, const PixelRect& r, int dx, int dy, std::uint32_t argb, float width = 1.0f) {
  ProjectorStep step;
  step.op = op;
  step.x = static_cast<float>(r.left - dx);
  step.y = static_cast<float>(r.top - dy);
  step.w = static_cast<float>(r.Width());
  step.h = static_cast<float>(r.Height());
  step.argb = argb;
  step.width = width;
  return step;
}

}  // namespace

PixelRect InflatedRect(const PixelRect& rect, int by) {
  return PixelRect{rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

// The right and bottom edges are exclusive, so rectangles that only touch do not meet: 0..10 and
// 10..20 give 10 < 10, false. For the same reason an empty rectangle meets nothing.
bool RectsMeet(const PixelRect& a, const PixelRect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// An empty rectangle is ignored rather than joined, as its position would otherwise stretch the
// result.
PixelRect UnionRect(const PixelRect& a, const PixelRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return PixelRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

// The far edges are computed from the near ones, so an odd size is not lost in the halving: width
// 5 around x 10 gives 8..13.
PixelRect CentredRect(PixelPoint centre, int width, int height) {
  return PixelRect{centre.x - width / 2, centre.y - height / 2, centre.x - width / 2 + width,
                   centre.y - height / 2 + height};
}

CDrawList::CDrawList(const PixelRect& client) : m_client(client) { m_items.reserve(kMaxItems); }

// Returns the item's index, or -1 when the list is full and the item is dropped. The cap equals
// the reserved capacity, so adding does not reallocate the items.
int CDrawList::Append(const DrawItem& item) {
  if (Count() >= kMaxItems) return -1;
  m_items.push_back(item);
  return Count() - 1;
}

int CDrawList::AddErase(PixelPoint centre, int width, int height) {
  return AddErase(CentredRect(centre, width, height));
}

int CDrawList::AddErase(const PixelRect& rect) {
  DrawItem item;
  item.rect = rect;
  return Append(item);
}

// Clamps like a mark of the same rectangle, then adds a margin of 6 pixels. The margin comes after
// the clamp because a larger box would count as off the screen later than the mark itself.
int CDrawList::AddClampedErase(const PixelRect& rect) {
  DrawItem item;
  item.rect = rect;
  ClampToScreen(item);
  item.kind = kDrawErase;
  item.rect = InflatedRect(item.rect, 6);
  return Append(item);
}

// Despite its name it adds only an erase area, the circle's bounding square with 12 pixels more on
// each side: radius 30 gives a box of 84 by 84.
int CDrawList::AddOutline(PixelPoint centre, int radius) {
  DrawItem item;
  item.rect = CentredRect(centre, 2 * radius, 2 * radius);
  ClampToScreen(item);
  item.kind = kDrawErase;
  item.rect = InflatedRect(item.rect, 12);
  return Append(item);
}

// The size is half the width. Type 2 gets a square box, others a flat one: size 10 gives 20 by 12,
// as 10 * 3 / 5 is 6. Off the screen, the clamp replaces both the kind and the box chosen here.
int CDrawList::AddClay(PixelPoint centre, int size, int clayType, int slot) {
  DrawItem item;
  item.kind = clayType == 2 ? kDrawRoundClay : (slot == 0 ? kDrawClayA : kDrawClayB);
  const int half = clayType == 2 ? size : size * 3 / 5;
  item.rect = PixelRect{centre.x - size, centre.y - half, centre.x + size, centre.y + half};
  ClampToScreen(item);
  return Append(item);
}

int CDrawList::AddAimMark(PixelPoint centre, bool flag) {
  DrawItem item;
  item.kind = kDrawAimMark;
  item.rect = CentredRect(centre, 20, 20);
  item.flag = flag ? 1 : 0;
  return Append(item);
}

// The box grows with the square of the elapsed time: 500 ms gives 7 pixels (7.5 cut) each way from
// the centre, 1000 ms gives 30. The angle is cut to whole degrees.
int CDrawList::AddBurst(PixelPoint centre, int elapsedMs, double angleDegrees, std::uint32_t colour) {
  DrawItem item;
  item.kind = kDrawBurst;
  const double t = elapsedMs / 1000.0;
  const int d = static_cast<int>(t * t * 30.0);
  item.rect = PixelRect{centre.x - d, centre.y - d, centre.x + d, centre.y + d};
  item.value = static_cast<int>(angleDegrees);
  item.colour = colour;
  return Append(item);
}

int CDrawList::AddPicture(const PixelRect& rect, ProjectorPicture picture) {
  DrawItem item;
  item.kind = kDrawPicture;
  item.rect = rect;
  item.picture = picture;
  return Append(item);
}

// The item shares ownership of the picture, so the caller may release its own reference before the
// steps are planned.
int CDrawList::AddPicture(const PixelRect& rect, std::shared_ptr<const GamePicture> picture) {
  DrawItem item;
  item.kind = kDrawPicture;
  item.rect = rect;
  item.gamePicture = std::move(picture);
  return Append(item);
}

// The target is only stored here and is read in PlanItem, so it must outlive the planning. A null
// target draws nothing.
int CDrawList::AddHitZones(const PixelRect& rect, CGameTarget* target, int mode) {
  DrawItem item;
  item.kind = kDrawHitZones;
  item.rect = rect;
  item.gameTarget = target;
  item.value = mode;
  return Append(item);
}

// The colour is kept in COLORREF order, red in the low byte, and becomes ARGB in PlanItem.
int CDrawList::AddShotSquare(PixelPoint centre, int value) {
  DrawItem item;
  item.kind = kDrawShotSquare;
  item.rect = CentredRect(centre, 20, 20);
  item.value = value;
  // RGB (0, 255, 80) for a first mark, else RGB (255, 0, 80).
  item.colour = value == 1 ? 0x0050FF00u : 0x005000FFu;
  return Append(item);
}

int CDrawList::AddCircle(PixelPoint centre, int radius) {
  DrawItem item;
  item.kind = kDrawCircle;
  item.rect = CentredRect(centre, 2 * radius, 2 * radius);
  return Append(item);
}

// The slots are in the order A, B, round, which differs from the parameters' order; PlanItem
// indexes them the same way. A missing B or round picture falls back to A's, and with none at all
// PlanItem can draw ellipses.
void CDrawList::SetClayPictures(ProjectorPicture clayA, ProjectorPicture roundClay, ProjectorPicture clayB) {
  m_clayPictures[0] = clayA;
  m_clayPictures[1] = clayB != ProjectorPicture::kNone ? clayB : clayA;
  m_clayPictures[2] = roundClay != ProjectorPicture::kNone ? roundClay : clayA;
}

// Acts only on a box wholly beyond the left, right or top edge; one partly visible, or below the
// bottom, stays as it is. A clay becomes an arrow at that edge, while other kinds keep their size
// and kind. Returns whether anything changed; an empty client area changes nothing.
bool CDrawList::ClampToScreen(DrawItem& item) const {
  if (m_client.IsEmpty()) return false;
  PixelRect& r = item.rect;
  const int width = r.Width();
  const int height = r.Height();
  // Taken before the top clamp moves the box, so a side arrow keeps the clay's own height on the
  // screen.
  const int centreY = (r.top + r.bottom) / 2;
  int sideways = 0;  // -1 moved from the left, 1 from the right
  bool down = false;
  if (r.right <= m_client.left) {
    r.left = m_client.left;
    r.right = r.left + width;
    sideways = -1;
  } else if (r.left >= m_client.right) {
    r.right = m_client.right;
    r.left = r.right - width;
    sideways = 1;
  }
  if (r.bottom <= m_client.top) {
    r.top = m_client.top;
    r.bottom = r.top + height;
    down = true;
  }
  if (sideways == 0 && !down) return false;
  if (!IsClayKind(item.kind)) return true;
  if (sideways != 0) {
    // A vertical box twice as high as wide on the edge, around the clay's old centre line.
    const int w = std::max(width, 2);
    r = sideways < 0 ? PixelRect{m_client.left, centreY - w, m_client.left + w, centreY + w}
                     : PixelRect{m_client.right - w, centreY - w, m_client.right, centreY + w};
    item.kind = sideways < 0 ? kDrawEdgeLeft : kDrawEdgeRight;
  }
  if (down) {
    // At least 2, so the arrow of a tiny clay still has an area.
    const int w = std::max(width, 2);
    const int centreX = (r.left + r.right) / 2;
    // This replaces a side box entirely. A clay 20 wide beyond the top left corner of a client
    // area starting at 0 has its side box at 0..20, so this one spans -10..30 and is then shifted
    // to 0..40, 30 high.
    r = PixelRect{centreX - w, m_client.top, centreX + w, m_client.top + w * 3 / 2};
    if (sideways != 0) {
      // Keep the box on the screen beside the edge it left by.
      if (r.left < m_client.left) r = PixelRect{m_client.left, r.top, m_client.left + 2 * w, r.bottom};
      if (r.right > m_client.right) r = PixelRect{m_client.right - 2 * w, r.top, m_client.right, r.bottom};
    }
    item.kind = sideways < 0 ? kDrawEdgeUpLeft : (sideways > 0 ? kDrawEdgeUpRight : kDrawEdgeUp);
  }
  return true;
}

// Fills clusters with the items' joint rectangles, at most limit of them, and returns their
// number. The inflation only decides which items are near enough to join; the rectangles
// themselves are not inflated. With inflation 4, spans 0..10 and 12..20 join as 0..20.
int CDrawList::MergeRects(std::vector<PixelRect>& clusters, int limit, int inflation) {
  clusters.clear();
  for (DrawItem& item : m_items) item.cluster = -1;
  for (std::size_t first = 0; first < m_items.size(); ++first) {
    if (m_items[first].cluster >= 0) continue;
    // Items not reached by now keep cluster -1 and so belong to no returned area.
    if (static_cast<int>(clusters.size()) >= limit) break;
    const int number = static_cast<int>(clusters.size());
    PixelRect area = m_items[first].rect;
    m_items[first].cluster = number;
    bool grew = true;
    // Repeated until nothing joins, since a grown area can reach an item that an earlier pass left
    // out.
    while (grew) {
      grew = false;
      for (DrawItem& other : m_items) {
        if (other.cluster >= 0) continue;
        if (!RectsMeet(InflatedRect(other.rect, inflation), area)) continue;
        other.cluster = number;
        area = UnionRect(area, other.rect);
        grew = true;
      }
    }
    clusters.push_back(area);
  }
  // Clusters that overlap become one, the later ones' items renumbered.
  bool merged = true;
  // Joint rectangles can overlap although their items did not: a wide strip and a tall strip
  // meeting at a corner span a square that may cover an earlier cluster. Each merge restarts the
  // search, because the union may meet others and the erase shifts the indexes.
  while (merged) {
    merged = false;
    for (std::size_t a = 0; a < clusters.size() && !merged; ++a) {
      for (std::size_t b = a + 1; b < clusters.size(); ++b) {
        if (!RectsMeet(clusters[a], clusters[b])) continue;
        clusters[a] = UnionRect(clusters[a], clusters[b]);
        // Keeps item numbers equal to indexes in clusters: merging 2 into 0 turns 2 into 0 and 3
        // into 2. Items at -1 match neither case.
        for (DrawItem& item : m_items) {
          if (item.cluster == static_cast<int>(b))
            item.cluster = static_cast<int>(a);
          else if (item.cluster > static_cast<int>(b))
            --item.cluster;
        }
        clusters.erase(clusters.begin() + static_cast<std::ptrdiff_t>(b));
        merged = true;
        break;
      }
    }
  }
  return static_cast<int>(clusters.size());
}

// Appends the steps in the order the items were added, so later items are painted over earlier
// ones.
void CDrawList::PlanCluster(int cluster, const PixelRect& rect, bool claySteps, std::uint32_t brushArgb,
                            std::uint32_t outlineArgb, std::vector<ProjectorStep>& steps) const {
  for (const DrawItem& item : m_items) {
    if (item.cluster != cluster || item.kind == kDrawErase) continue;
    PlanItem(item, rect.left, rect.top, claySteps, brushArgb, outlineArgb, steps);
  }
}

void CDrawList::PlanItem(const DrawItem& item, int dx, int dy, bool claySteps, std::uint32_t brushArgb,
                         std::uint32_t outlineArgb, std::vector<ProjectorStep>& steps) const {
  const PixelRect& r = item.rect;
  const float left = static_cast<float>(r.left - dx);
  const float top = static_cast<float>(r.top - dy);
  const float right = static_cast<float>(r.right - dx);
  const float bottom = static_cast<float>(r.bottom - dy);
  // Takes the points as alternating x and y. The outline follows the fill so that it lies on top;
  // an outline colour of 0 means none.
  auto polygon = [&](std::vector<float> points, std::uint32_t fill, std::uint32_t outline) {
    ProjectorStep step;
    step.op = ProjectorOp::kFillPolygon;
    step.argb = fill;
    step.points = std::move(points);
    step.antialias = true;
    steps.push_back(step);
    if (outline != 0) {
      step.op = ProjectorOp::kFramePolygon;
      step.argb = outline;
      step.width = 1.0f;
      steps.push_back(step);
    }
  };
  switch (item.kind) {
    case kDrawClayA:
    case kDrawClayB:
    case kDrawRoundClay: {
      const int index = item.kind == kDrawClayA ? 0 : (item.kind == kDrawClayB ? 1 : 2);
      // A picture takes precedence over the ellipse. Without one, the clay yields steps only when
      // claySteps is set.
      if (m_clayPictures[index] != ProjectorPicture::kNone) {
        ProjectorStep step = StepIn(ProjectorOp::kPicture, r, dx, dy, 0);
        step.picture = m_clayPictures[index];
        steps.push_back(step);
      } else if (claySteps) {
        ProjectorStep step = StepIn(ProjectorOp::kFillEllipse, r, dx, dy, brushArgb);
        step.antialias = true;
        steps.push_back(step);
        if (outlineArgb != 0) {
          step.op = ProjectorOp::kFrameEllipse;
          step.argb = outlineArgb;
          steps.push_back(step);
        }
      }
      break;
    }
    case kDrawAimMark: {
      const std::uint32_t argb = item.flag != 0 ? kAimMarkArgb : kDimAimMarkArgb;
      const float cx = (left + right) / 2;
      const float cy = (top + bottom) / 2;
      // A line step holds its start in x and y and its extent in w and h, so the horizontal stroke
      // leaves h alone and the vertical one sets w to 0.
      ProjectorStep across;
      across.op = ProjectorOp::kLine;
      across.argb = argb;
      across.x = left;
      across.y = cy;
      across.w = right - left;
      steps.push_back(across);
      ProjectorStep down = across;
      down.x = cx;
      down.y = top;
      down.w = 0;
      down.h = bottom - top;
      steps.push_back(down);
      break;
    }
    case kDrawPicture: {
      ProjectorStep step = StepIn(ProjectorOp::kPicture, r, dx, dy, 0);
      step.picture = item.picture;
      step.gamePicture = item.gamePicture;
      steps.push_back(step);
      break;
    }
    case kDrawBurst: {
      const double cx = (left + right) / 2.0;
      const double cy = (top + bottom) / 2.0;
      // Keeps the fragments 5 pixels inside the box, room for their 3-pixel side: a box 60 wide
      // gives a reach of 25.
      const double reach = (r.Width() - 10) / 2.0;
      const double angles[3] = {0.0, 140.0, 240.0};
      const double spreads[3] = {90.0, 90.0, 130.0};
      // Three small triangles fly outwards, each with two corners 4 pixels apart on its spoke and
      // a third 3 pixels off the outer one. With value 0 and reach 25 the first has corners (25,
      // 0), (25, 3) and (21, 0) from the centre.
      for (int i = 0; i < 3; ++i) {
        const double b = (item.value + angles[i]) * kDrawListPi / 180.0;
        const double e = b + spreads[i] * kDrawListPi / 180.0;
        const double p1x = cx + reach * std::cos(b);
        const double p1y = cy + reach * std::sin(b);
        polygon({static_cast<float>(p1x), static_cast<float>(p1y), static_cast<float>(p1x + 3 * std::cos(e)),
                 static_cast<float>(p1y + 3 * std::sin(e)), static_cast<float>(cx + (reach - 4) * std::cos(b)),
                 static_cast<float>(cy + (reach - 4) * std::sin(b))},
                ColorRefToArgb(item.colour), 0);
      }
      break;
    }
    case kDrawEdgeLeft:
    case kDrawEdgeUpLeft:
    case kDrawEdgeUp:
    case kDrawEdgeUpRight:
    case kDrawEdgeRight: {
      const float mid = (top + bottom) / 2;
      const float centre = (left + right) / 2;
      // Side and top arrows have their tip at the middle of the screen edge; the corner ones are
      // right-angled triangles filling the box's upper left or upper right corner.
      std::vector<float> points;
      switch (item.kind) {
        case kDrawEdgeLeft:
          points = {left, mid, right, top, right, bottom};
          break;
        case kDrawEdgeRight:
          points = {right, mid, left, top, left, bottom};
          break;
        case kDrawEdgeUp:
          points = {centre, top, left, bottom, right, bottom};
          break;
        case kDrawEdgeUpLeft:
          points = {left, top, right, top, left, bottom};
          break;
        default:
          points = {left, top, right, top, right, bottom};
          break;
      }
      polygon(points, kEdgeFillArgb, kEdgeOutlineArgb);
      break;
    }
    case kDrawCircle: {
      ProjectorStep step = StepIn(ProjectorOp::kFillEllipse, r, dx, dy, kCircleArgb);
      step.antialias = true;
      steps.push_back(step);
      break;
    }
    case kDrawShotSquare:
      steps.push_back(StepIn(ProjectorOp::kFrameRect, r, dx, dy, ColorRefToArgb(item.colour), 2.0f));
      break;
    case kDrawHitZones: {
      const CTargetShapeSet* zones = item.gameTarget != nullptr ? item.gameTarget->GetHitModel() : nullptr;
      if (zones == nullptr) break;
      std::vector<DrawStep> shapes;
      zones->Draw(shapes, ShapeRect{left, top, right - left, bottom - top}, item.gameTarget->GetImageWidth(),
                  item.value, 0);
      // The shapes were drawn into a rectangle already relative to the cluster, so no further
      // offset is taken off.
      AppendShapeSteps(shapes, 0, 0, steps);
      break;
    }
    default:
      break;
  }
}

// Converts shape steps to projector steps, moved by -dx and -dy, and appends them after those
// already there. Sizes and line extents are not positions, so they stay unchanged.
void AppendShapeSteps(const std::vector<DrawStep>& shapes, float dx, float dy, std::vector<ProjectorStep>& steps) {
  for (const DrawStep& shape : shapes) {
    ProjectorStep step;
    switch (shape.op) {
      case DrawOp::kFillRect:
        step.op = ProjectorOp::kFillRect;
        break;
      case DrawOp::kFrameRect:
        step.op = ProjectorOp::kFrameRect;
        break;
      case DrawOp::kLine:
        step.op = ProjectorOp::kLine;
        break;
      case DrawOp::kFillEllipse:
        step.op = ProjectorOp::kFillEllipse;
        break;
      case DrawOp::kFrameEllipse:
        step.op = ProjectorOp::kFrameEllipse;
        break;
      case DrawOp::kFillPolygon:
        step.op = ProjectorOp::kFillPolygon;
        break;
      case DrawOp::kFramePolygon:
        step.op = ProjectorOp::kFramePolygon;
        break;
      default:
        continue;  // hit zones have no texts
    }
    step.x = shape.x - dx;
    step.y = shape.y - dy;
    step.w = shape.w;
    step.h = shape.h;
    step.argb = shape.argb;
    step.width = shape.width;
    step.antialias = true;
    // Even entries are x and odd ones y: the point 30, 40 with dx 10 and dy 5 becomes 20, 35.
    for (std::size_t i = 0; i < shape.points.size(); ++i)
      step.points.push_back(shape.points[i] - ((i % 2) == 0 ? dx : dy));
    steps.push_back(step);
  }
}
