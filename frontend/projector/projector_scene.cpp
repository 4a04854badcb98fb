// The full frame of a projector view as draw steps, the text blocks' places beside their clays,
// and the animation steps of a clay through a draw list.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/app_data.h"
#include "modes/game_target.h"
#include "projector/projector_panel.h"
#include "projector/projector_recording.h"
#include "projector/projector_view.h"

namespace {

constexpr double kScenePi = 3.14159265358979323846;
constexpr std::uint32_t kWallGrey = 0xFF808080;
constexpr std::uint32_t kTrapAColour = 0xFFC688E0;  // RGB (198, 136, 224)
constexpr std::uint32_t kTrapBColour = 0xFF83ADE0;  // RGB (131, 173, 224)
constexpr std::uint32_t kFirstShotArgb = 0xFF00FF50;
constexpr std::uint32_t kSecondShotArgb = 0xFFFF0050;
// The top byte is opacity: 0x80 is about half, so the scene shows through the disc and the path
// dots.
constexpr std::uint32_t kClayDiscArgb = 0x80282828;
constexpr std::uint32_t kClayOutlineArgb = 0xE0ABD4DE;
constexpr std::uint32_t kPathArgb = 0x80FFFFFF;
constexpr std::uint32_t kGameStartArgb = 0xE0A0A0A0;

ProjectorStep SceneStep(ProjectorOp op, float x, float y, float w, float h, std::uint32_t argb, float width = 1.0f) {
  ProjectorStep step;
  step.op = op;
  step.x = x;
  step.y = y;
  step.w = w;
  step.h = h;
  step.argb = argb;
  step.width = width;
  return step;
}

// Ellipse steps take a bounding box, so the centre is moved back by half the diameter: centre
// (100, 50) with diameter 6 gives a box from (97, 47).
ProjectorStep CentredStep(ProjectorOp op, PixelPoint centre, float diameter, std::uint32_t argb, float width = 1.0f) {
  ProjectorStep step = SceneStep(op, static_cast<float>(centre.x) - diameter / 2,
                                 static_cast<float>(centre.y) - diameter / 2, diameter, diameter, argb, width);
  step.antialias = true;
  return step;
}

// Strict on all four sides: a rectangle that only touches the outer edge does not count as inside.
bool Inside(const PixelRect& inner, const PixelRect& outer) {
  return inner.left > outer.left && inner.top > outer.top && inner.right < outer.right && inner.bottom < outer.bottom;
}

}  // namespace

// With colouring by trap the fixed pair above replaces the colours chosen for the traps; otherwise
// the trap houses' colour is turned from COLORREF into ARGB.
std::uint32_t CProjectorView::TrapColour(int colourIndex) const {
  if ((m_displayOptions & kColourByTrap) != 0) return colourIndex == 0 ? kTrapAColour : kTrapBColour;
  return ColorRefToArgb(m_trapHouses->ClayColour(colourIndex));
}

// The banner goes to the top only when every shown clay starts in the lowest third of the view:
// with a height of 900 each start must lie below y = 600. With the side panel on, or no clay
// shown, the answer is false.
bool CProjectorView::BannerAtTop() const {
  if ((m_displayMode & kSidePanel) != 0) return false;
  const int h = m_height.load();
  int shown = 0, low = 0;
  for (int i = 0; i < kSlots; ++i) {
    if ((m_shownBits & (1u << i)) == 0) continue;
    ++shown;
    if (m_slots[i].start.y > 2 * h / 3) ++low;
  }
  return shown != 0 && low == shown;
}

// The inset for a clay outside the view, a quarter of the view each way. Slot 0 is at the left;
// slot 1 is at the right unless bit 0x10000 moves it over. Bit 0x40000 puts the insets at the
// bottom, which PlaceTextBlocks chooses when the banner is at the top, so the two keep to opposite
// ends.
PixelRect CProjectorView::GetCornerRect(int slot) const {
  const int w = m_width.load() / 4;
  const int h = m_height.load() / 4;
  const bool left = slot == 0 || (m_outsideBits & 0x10000) != 0;
  const bool bottom = (m_outsideBits & 0x40000) != 0;
  const int x = left ? 0 : m_width.load() - w;
  const int y = bottom ? m_height.load() - h : 0;
  return PixelRect{x, y, x + w, y + h};
}

// The place of a text block on a clock face round the end of its clay: position 0 is straight
// above, 3 to the right, 6 below, 9 to the left. Flag 2 asks for that place even when the clay has
// an inset; flag 1 also stores the result in the table.
PixelRect CProjectorView::GetTextBlockRect(int block, int position, unsigned flags) {
  const int index = block == 2 ? 1 : 0;
  CTextTable& table = *m_blocks[index];
  const double w = table.GetTotalWidth();
  const double h = table.GetTotalHeight();
  const double angle = ((position & 0xFFFF) * 30 - 90) * kScenePi / 180.0;
  // The distance grows with the block's own size. A block 200 wide at position 3 has its centre
  // 250 pixels right of the clay on the far ring and 200 on the near one, which bit 0x10000
  // selects.
  const double scale = (position & 0x10000) != 0 ? 1.0 : 1.25;
  const PixelPoint end = m_slots[index].end;
  const int cx = end.x + static_cast<int>(std::cos(angle) * w * scale);
  const int cy = end.y + static_cast<int>(std::sin(angle) * h * scale);
  PixelRect rect;
  if ((flags & 2) != 0 || (m_outsideBits & (1u << index)) == 0) {
    // Never smaller than the rectangle last drawn, so when the text gets shorter the new rectangle
    // still has the extent of the old one.
    const int dw = std::max(m_blockDrawn[index].Width(), static_cast<int>(w));
    const int dh = std::max(m_blockDrawn[index].Height(), static_cast<int>(h));
    rect = CentredRect(PixelPoint{cx, cy}, dw, dh);
  } else {
    rect = GetCornerRect(index);
    // The block of an outside clay keeps its inset's columns but is centred down the view. It is
    // then shifted 20 pixels inwards, so in a view 1280 wide the left one spans 20 to 340 and the
    // right one 940 to 1260.
    const int top = (m_height.load() - static_cast<int>(h)) / 2;
    rect.top = top;
    rect.bottom = top + static_cast<int>(h);
    const int shift = (index == 0 || (m_outsideBits & 0x10000) != 0) ? 20 : -20;
    rect.left += shift;
    rect.right += shift;
  }
  if ((flags & 1) != 0) {
    const TableRect bounds = ToTableRect(rect);
    table.SetRect(&bounds);
  }
  return rect;
}

// Returns the free positions as bits 0 to 11, with bit 0x10000 added when they are on the near
// ring, or 0 when neither ring has one. Free positions 3 and 4 on the far ring give 0x18. The near
// ring is looked at only when the far one is full.
unsigned CProjectorView::FindFreeTextPositions(int block, int step, const PixelRect* avoid) {
  const PixelRect client = Client();
  for (int pass = 0; pass < 3; ++pass) {
    const unsigned ring = pass == 0 ? 0u : 0x10000u;
    unsigned mask = 0;
    int position = 0;
    // The step must share no factor with 12 for all twelve positions to be visited. The callers'
    // 1, 5, 7 and 11 do so; a step of 4 would try just 0, 4 and 8. The result is a mask, so the
    // order of the visits does not show in it.
    for (int tried = 0; tried < 12; ++tried, position = (position + step) % 12) {
      const PixelRect rect = GetTextBlockRect(block, static_cast<int>(ring) | position, 2);
      // A position is free when the block lies wholly within the view and meets neither the
      // avoided rectangle nor the start or end mark of a shown clay, including the other slot's.
      if (!Inside(rect, client)) continue;
      bool meets = avoid != nullptr && RectsMeet(rect, *avoid);
      for (int i = 0; i < kSlots && !meets; ++i) {
        if ((m_shownBits & (1u << i)) == 0) continue;
        const ClaySlot& slot = m_slots[i];
        meets = RectsMeet(rect, CentredRect(slot.start, 6, 6)) ||
                RectsMeet(rect, CentredRect(slot.end, 2 * slot.size, 2 * slot.size));
      }
      if (!meets) mask |= 1u << position;
    }
    if (mask != 0) return mask | ring;
  }
  return 0;
}

namespace {

// The position of a found mask: its lowest or highest bit, the near ring in bit 0.
int PositionOf(unsigned mask, bool highest) {
  // Bit 0x10000 is the ring and not a position, so only the low twelve bits decide whether
  // anything was found.
  if ((mask & 0xFFF) == 0) return -1;
  int index = -1;
  for (int i = 0; i < 12; ++i) {
    if ((mask & (1u << i)) == 0) continue;
    if (index < 0 || highest) index = i;
  }
  return (mask & 0x10000) != 0 ? (index | 1) : index;
}

int RingPosition(int position) { return (position & 1) != 0 ? (position & ~1) | 0x10000 : position; }

}  // namespace

// Chooses where the blocks stand and completes the inset bits, which the drawing later reads. It
// needs the slots' pixels, the shown bits and the text flags to be set already.
void CProjectorView::PlaceTextBlocks(bool redraw) {
  const bool one = (m_textFlags & 1) != 0;
  const bool two = (m_textFlags & 2) != 0;
  if (one && two) {
    // High positions lie on the left of the clock face and low ones on the right. The clay further
    // left therefore takes its highest free position and the other its lowest, which keeps the
    // blocks from crossing between the clays.
    const bool leftFirst = m_slots[0].start.x < m_slots[1].start.x;
    m_textPosition[0] = PositionOf(FindFreeTextPositions(1, leftFirst ? 11 : 1, nullptr), leftFirst);
    // Block 1 must be settled first, because its rectangle is what block 2 has to avoid.
    const PixelRect first = GetTextBlockRect(1, RingPosition(m_textPosition[0]), 2);
    m_textPosition[1] = PositionOf(FindFreeTextPositions(2, leftFirst ? 5 : 7, &first), !leftFirst);
    // Only clay 2 is outside and block 1 begins in the right half, so the second inset moves to
    // the left. The assignment also drops the top and bottom bits, which is why it comes before
    // the next step sets them.
    if ((m_outsideBits & 0xFFFF) == 2 && first.left > m_width.load() / 2) m_outsideBits = 0x10002;
  } else {
    m_textPosition[0] = one ? PositionOf(FindFreeTextPositions(1, 1, nullptr), false) : -1;
    m_textPosition[1] = -1;
  }
  // Either bit also serves as the sign that the insets have been placed: PlanClayMarks skips an
  // outside clay while both are clear.
  if (m_outsideBits != 0) m_outsideBits |= BannerAtTop() ? 0x40000u : 0x20000u;
  if (!redraw) return;
  for (int i = 0; i < kSlots; ++i) {
    if ((m_shownBits & (1u << i)) == 0) continue;
    // A block without a free position has -1 here; it is treated as position 0, straight above the
    // clay, as in the drawing.
    const PixelRect rect = GetTextBlockRect(i + 1, RingPosition(std::max(m_textPosition[i], 0)), 2);
    m_host.Invalidate(&rect, false);
    if ((m_outsideBits & (1u << i)) != 0) {
      const PixelRect corner = GetCornerRect(i);
      m_host.Invalidate(&corner, false);
    }
  }
}

// Plans the marks of each shown clay: the inset if it is outside the view, its game target, the
// disc at its end, and last the hit zones or the start mark. Later steps cover earlier ones.
void CProjectorView::PlanClayMarks(std::vector<ProjectorStep>& steps) {
  for (int i = 0; i < kSlots; ++i) {
    if ((m_shownBits & (1u << i)) == 0) continue;
    // A copy on purpose: the inset moves the points below, and the slot itself must keep its real
    // pixels for text placement and the next frame.
    ClaySlot slot = m_slots[i];
    const float s = static_cast<float>(slot.size);
    const std::uint32_t trapColour = TrapColour(slot.colourIndex);
    // A game target placed in the slot: its start mark is its width, in grey.
    const bool game = (m_placedMask & (1u << i)) != 0 && slot.gameTarget != nullptr;
    const float r = game ? static_cast<float>(std::abs(slot.aimOffset)) : 3.0f;
    const std::uint32_t startArgb = game ? kGameStartArgb : trapColour;
    if ((m_outsideBits & (1u << i)) != 0) {
      if ((m_outsideBits & 0x60000) == 0) continue;
      const PixelRect box = GetCornerRect(i);
      steps.push_back(SceneStep(ProjectorOp::kFillRect, static_cast<float>(box.left), static_cast<float>(box.top),
                                static_cast<float>(box.Width()), static_cast<float>(box.Height()), 0xA0E0F0FF));
      steps.push_back(SceneStep(ProjectorOp::kFrameRect, static_cast<float>(box.left), static_cast<float>(box.top),
                                static_cast<float>(box.Width()), static_cast<float>(box.Height()), 0xFF282828, 2.0f));
      // Moves the middle of the start-to-end line to the middle of the inset without scaling. With
      // an inset from 0 to 320, a start at 1500 and an end at 1700, dx is 160 - 1600 = -1440, so
      // the marks land at 60 and 260. The target rectangle takes the same shift so that it stays
      // with them.
      const int dx = (box.left + box.right) / 2 - (slot.start.x + slot.end.x) / 2;
      const int dy = (box.top + box.bottom) / 2 - (slot.start.y + slot.end.y) / 2;
      slot.start = PixelPoint{slot.start.x + dx, slot.start.y + dy};
      slot.end = PixelPoint{slot.end.x + dx, slot.end.y + dy};
      const PixelRect& t = slot.targetRect;
      slot.targetRect = PixelRect{t.left + dx, t.top + dy, t.right + dx, t.bottom + dy};
    }
    if (game) DrawGameTarget(&steps, nullptr, i, slot.gameTarget, &slot.targetRect, slot.breakSeconds, 1);
    steps.push_back(CentredStep(ProjectorOp::kFillEllipse, slot.end, 2 * s, kClayDiscArgb));
    if ((m_displayOptions & kColourByTrap) != 0)
      steps.push_back(CentredStep(ProjectorOp::kFrameEllipse, slot.end, 2 * s, trapColour, 3.0f));
    steps.push_back(CentredStep(ProjectorOp::kFrameEllipse, slot.end, 2 * s, kClayOutlineArgb, 1.0f));
    // A game target with a hit model shows its zones in place of the start mark; without one the
    // mark is drawn with the radius found above.
    const CTargetShapeSet* zones = game ? slot.gameTarget->GetHitModel() : nullptr;
    if (zones != nullptr) {
      std::vector<DrawStep> shapes;
      const PixelRect& t = slot.targetRect;
      zones->DrawInRect(shapes, static_cast<float>(t.left), static_cast<float>(t.top), static_cast<float>(t.right),
                        static_cast<float>(t.bottom), slot.gameTarget->GetImageWidth(), 0, 0);
      AppendShapeSteps(shapes, 0, 0, steps);
    } else {
      steps.push_back(CentredStep(ProjectorOp::kFillEllipse, slot.start, 2 * r, startArgb));
    }
  }
}

// Lays out the idle screen as one table of five rows. The table is a member because the step keeps
// only a pointer to it, so it has to outlive this call.
void CProjectorView::PlanIdleScreen(std::vector<ProjectorStep>& steps) {
  TextTableDevice& device = m_host.MeasureDevice();
  if (!m_idleTable) m_idleTable = std::make_unique<CTextTable>(nullptr, L"", 350);
  CTextTable& table = *m_idleTable;
  table.installFolder = m_app.installFolder;
  table.Clear();
  for (int i = 0; i < CTextTable::kFontSlots; ++i) table.SetFont(i, m_blockFonts[i]);
  const CString welcome = m_host.RootText(800);
  TableRect measured{0, 0, 2000, 1000};
  device.MeasureText(m_blockFonts[5], welcome, measured);
  // The welcome text's measured width, but at least 300, is the least width the screen is given,
  // even when the text itself is not shown.
  const int e = std::max(measured.Width(), 300);
  const int cx = m_width.load() / 2;
  const int cy = m_height.load() / 2;
  // The wide picture from the install folder (not the current folder, which may be anywhere).
  CString folder = m_app.installFolder;
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != L'\\') folder += L'\\';
  int w = 0, h = 0;
  const bool wide = device.ImageSize(folder + L"Images\\vkshow.png", w, h) && w > 0;
  // Worked out only while the rectangle is empty and then kept, so a changed view size has no
  // effect on it until it is emptied.
  if (m_idleRect.IsEmpty()) {
    if (w > 400 && h > 0) {
      // The picture is scaled to its row of 250 pixels. One of 800 x 400 becomes 500 wide, so k is
      // 250 and the rectangle 600 wide with the 50-pixel margins. A picture no wider than 400
      // falls through to the text's width.
      const int k = std::max(w * 250 / h, e) / 2;
      m_idleRect = PixelRect{cx - k - 50, cy - 200, cx + k + 50, cy + 150};
    }
    if (m_idleRect.IsEmpty()) m_idleRect = PixelRect{cx - e / 2, cy - 200, cx + e / 2, cy + 150};
  }
  // The row heights 10, 250, 15, 45 and 30 add up to the 350 given here, which is also the
  // rectangle's height; a change to one row has to be carried into both.
  table.CreateRows(5, 350);
  table.SetRow(0, L"", 10, 0);
  table.SetRow(1, wide ? L"%2%vkshow.png" : L"%2%vklogo.png", 250, 0);
  table.SetRow(2, L"", 15, 0);
  // The welcome line appears only with arcade bit 1; otherwise its row stays empty so the rows
  // below do not move.
  table.SetRow(3, (m_app.ArcadeOptions & 1) != 0 ? welcome.GetString() : L"", 45, 0);
  CString last = L"=*4*";
  last +=
      m_ownerLine.IsEmpty() ? CString(L"Velkora dry-fire trainer (c) its makers, all rights reserved") : m_ownerLine;
  table.SetRow(4, last.GetString(), 30, 0);
  ProjectorStep step =
      SceneStep(ProjectorOp::kTextTable, static_cast<float>(m_idleRect.left), static_cast<float>(m_idleRect.top),
                static_cast<float>(m_idleRect.Width()), static_cast<float>(m_idleRect.Height()), 0xFFFFFFFF);
  step.table = &table;
  step.flags = CTextTable::kBackground;
  step.measure = m_idleRect.Width();
  steps.push_back(step);
}

// Appends the frame back to front, so the order of the sections is what covers what. It also
// records state used afterwards: the rectangles of the text blocks and of the middle block, and
// the tables' fonts and measurements. With incremental drawing and a finished scene the text
// blocks are left out, and the clay marks too unless a placed target was hit. The skip flags leave
// out either group for a single call.
void CProjectorView::DrawProjectorView(std::vector<ProjectorStep>& steps, int skipFlags) {
  const float w = static_cast<float>(m_width.load());
  const float h = static_cast<float>(m_height.load());
  // 2. Background: the wall picture's cache, or its grey.
  steps.push_back(SceneStep(ProjectorOp::kBackground, 0, 0, w, h, kWallGrey));
  // 3. Layout panels.
  if (m_frame != nullptr) {
    const int trap = m_frame->TrapA();
    for (int i = 0; i < m_frame->CountPanels(); ++i) {
      const ProjectorPanel* panel = m_frame->Panel(i);
      if (panel == nullptr) continue;
      const float half = panel->width / 2;
      // The corners run round the outline (foot left, foot right, top right, top left), since the
      // polygon joins them in this order. The panel is drawn as a flat face at y; its depth is not
      // used.
      const float corners[4][3] = {{panel->x - half, panel->y, panel->z},
                                   {panel->x + half, panel->y, panel->z},
                                   {panel->x + half, panel->y, panel->z + panel->height},
                                   {panel->x - half, panel->y, panel->z + panel->height}};
      ProjectorStep step;
      step.op = ProjectorOp::kFillPolygon;
      step.argb = ColorRefToArgb(PanelFillColour(*panel));
      bool all = true;
      for (const auto& corner : corners) {
        PixelPoint p;
        // One corner that cannot be projected drops the whole panel, because a polygon from the
        // remaining corners would have a wrong shape.
        if (ProjectPoint(trap, corner, p, false) != 0) {
          all = false;
          break;
        }
        step.points.push_back(static_cast<float>(p.x));
        step.points.push_back(static_cast<float>(p.y));
      }
      if (all) steps.push_back(step);
    }
  }
  // 4. Trap houses: the layout's game traps, else the chosen pictures (drawn into the background
  // cache with incremental drawing).
  if (m_trapHouses->DrawTrapHouses(steps) == 0 && !m_incremental && m_trapHouses->HasPicture())
    m_trapHouses->DrawTrapHousePictures(steps);
  // 5. The round's game targets standing on the wall.
  PlanGameTargets(steps);
  // 6. Shot squares.
  if (m_showShots) {
    for (const Shot& shot : m_shots) {
      // Only shots at the filtered target are marked, each in a square of 20 pixels with the shot
      // in its centre.
      if (shot.target != m_shotFilter) continue;
      steps.push_back(SceneStep(ProjectorOp::kFrameRect, static_cast<float>(shot.point.x - 10),
                                static_cast<float>(shot.point.y - 10), 20, 20,
                                shot.value == 1 ? kFirstShotArgb : kSecondShotArgb, 2.0f));
    }
  }
  // 7. A rifle session's aim and panel, else the result panels of display-mode bit 0, else the
  // clays' marks.
  if (m_session != nullptr) {
    DrawRifleAim(steps);
    DrawRiflePanel(steps);
  } else if ((m_displayMode & kResultPanels) != 0) {
    // Result panels without the side panel draw nothing here, and the clay marks still stay away
    // because this branch has been taken.
    if ((m_displayMode & kSidePanel) != 0) {
      DrawSidePanel(steps);
      DrawScorePanel(steps);
      // Both charts are made from the shot group, so without one only the two panels appear.
      if (HasShotGroup()) {
        DrawScoreChart(steps);
        DrawSpreadChart(steps);
      }
    }
  } else if (m_session == nullptr && (m_displayMode & kResultPanels) == 0 && (m_displayOptions & kShowClays) != 0 &&
             m_shownBits != 0 && m_allowClays && (!m_incremental || !m_finished || (m_placedMask & m_hitMask) != 0) &&
             (skipFlags & kSkipClayMarks) == 0)
    PlanClayMarks(steps);
  // 8. Clay paths.
  for (int i = 0; i < kSlots; ++i) {
    if ((m_pathBits & (1u << i)) == 0) continue;
    const ClayPath& path = m_paths[i];
    // Replayed points are already screen pixels with their dot size, so they need no projection.
    // When there are any, they stand in for the flight samples below.
    for (const auto& q : path.replay)
      steps.push_back(SceneStep(ProjectorOp::kFillEllipse, q[0] - q[2], q[1] - q[2], q[2], q[2], kPathArgb));
    if (!path.replay.empty()) continue;
    double station[3] = {};
    // Without a frame or a current station the distance stays 0, and every dot of the path gets
    // the same size.
    const bool hasStation = m_frame != nullptr && m_frame->CurrentStation(station);
    for (std::size_t k = 0; k < path.samples.size(); ++k) {
      if (!path.sampled[k]) continue;
      const float room[3] = {static_cast<float>(path.samples[k][0]), static_cast<float>(path.samples[k][1]),
                             static_cast<float>(path.samples[k][2])};
      PixelPoint p;
      // A sample that does not project leaves a gap in the path; the samples after it are still
      // drawn.
      if (ProjectPoint(path.trap, room, p, true) != 0) continue;
      double distance = 0;
      if (hasStation) {
        const double d[3] = {room[0] - station[0], room[1] - station[1], room[2] - station[2]};
        distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      }
      const float q = static_cast<float>(std::max(ClaySizeAtDistance(distance), 3.0));
      steps.push_back(SceneStep(ProjectorOp::kFillEllipse, static_cast<float>(p.x) - q, static_cast<float>(p.y) - q, q,
                                q, kPathArgb));
    }
  }
  // 9. The gun-motion trace.
  if (m_recording != nullptr && m_recording->SampleCount() > 0) {
    // The three-phase trace accepts a single sample, while the flat one needs at least two to have
    // anything to join.
    if (m_recording->Kind() == 2)
      DrawRovAzovezTrace3D(steps, *m_recording);
    else if (m_recording->SampleCount() > 1)
      PlanFlatTrace(steps, *m_recording);
  }
  // 10. Aim point.
  if (m_showAim) {
    const float x = static_cast<float>(m_aimPoint.x);
    const float y = static_cast<float>(m_aimPoint.y);
    // A ring of radius 20 with two lines through its centre. For a line step w and h are the run
    // from x and y, so 40 and 0 is a horizontal stroke.
    steps.push_back(SceneStep(ProjectorOp::kFrameEllipse, x - 20, y - 20, 40, 40, 0xFFFFFFFF));
    steps.push_back(SceneStep(ProjectorOp::kLine, x - 20, y, 40, 0, 0xFFFFFFFF));
    steps.push_back(SceneStep(ProjectorOp::kLine, x, y - 20, 0, 40, 0xFFFFFFFF));
  }
  // 11. Text blocks.
  const bool blocksShown = (m_textFlags & 3) != 0;
  if ((m_displayOptions & kShowTextBlocks) != 0 && m_allowText && !(m_incremental && m_finished) &&
      (skipFlags & kSkipTextBlocks) == 0) {
    for (int index = 0; index < 2; ++index) {
      if ((m_textFlags & (1u << index)) == 0) continue;
      CTextTable& table = *m_blocks[index];
      // The default place holds only for a block that has neither a free position nor an inset;
      // otherwise the place is worked out afresh from the clay's current pixels.
      PixelRect rect = TextBlockDefaultRect(index + 1);
      if ((m_displayOptions & kColourByTrap) != 0 && table.GetRowCount() > 0) {
        const std::uint32_t argb = index == 0 ? kTrapAColour : kTrapBColour;
        table.SetRowColour(0, ArgbToColorRef(argb));
      }
      if (m_textPosition[index] != -1 || (m_outsideBits & (1u << index)) != 0)
        rect = GetTextBlockRect(index + 1, RingPosition(std::max(m_textPosition[index], 0)), 0);
      ProjectorStep step =
          SceneStep(ProjectorOp::kTextTable, static_cast<float>(rect.left), static_cast<float>(rect.top),
                    static_cast<float>(rect.Width()), static_cast<float>(rect.Height()), 0xFFFFFFFF);
      step.table = &table;
      step.flags = CTextTable::kBackground;
      steps.push_back(step);
      // Remembered because GetTextBlockRect makes the next rectangle at least this large.
      m_blockDrawn[index] = rect;
    }
  }
  // 12. Banner.
  if ((m_bannerFlags & 1) != 0 && !m_banner.IsEmpty()) {
    if (!m_bannerTable) m_bannerTable = std::make_unique<CTextTable>(nullptr, L"", 800);
    m_bannerTable->Reset(m_banner.GetString(), 800);
    for (int i = 0; i < CTextTable::kFontSlots; ++i) m_bannerTable->SetFont(i, m_blockFonts[i]);
    // The banner takes the end of the view that the insets leave free. Its fonts are set before
    // the measuring, since the row heights depend on them.
    const PixelRect rect = BannerRect(BannerAtTop());
    m_bannerTable->Measure(m_host.MeasureDevice(), rect.Width(), rect.Width());
    ProjectorStep step = SceneStep(ProjectorOp::kTextTable, static_cast<float>(rect.left), static_cast<float>(rect.top),
                                   static_cast<float>(rect.Width()), static_cast<float>(rect.Height()), 0xFFFFFFFF);
    step.table = m_bannerTable.get();
    step.flags = CTextTable::kBackground;
    step.measure = rect.Width();
    steps.push_back(step);
  }
  // 13. Corner logos and caption (the window side places them at their own sizes).
  if (!blocksShown) {
    // The logos and the caption depend on the text flags alone: they stay away while a flag is
    // set, even if the block itself was left out above.
    ProjectorStep logo = SceneStep(ProjectorOp::kPicture, w - 10, h - 10, 0, 0, 0);
    logo.picture = ProjectorPicture::kLogo;
    steps.push_back(logo);
    ProjectorStep brand = SceneStep(ProjectorOp::kPicture, 10, h - 10, 0, 0, 0);
    brand.picture = ProjectorPicture::kBrandLogo;
    steps.push_back(brand);
    if (!m_caption.IsEmpty()) {
      ProjectorStep caption = SceneStep(ProjectorOp::kText, w - 20, h - 10, 0, 0, 0xFFC0C0C0);
      caption.text = m_caption;
      caption.font = ProjectorFont::kBlockFont3;
      steps.push_back(caption);
    }
  }
  // 14. Status box.
  if ((m_statusMode & 0x10000) != 0) {
    // Bit 0x10000 shows the box and bit 1 picks its content: 0x10001 gives message 664 in white,
    // 0x10000 message 665 in red.
    const bool ready = (m_statusMode & 1) != 0;
    ProjectorStep box = SceneStep(ProjectorOp::kText, 100, 20, 1000, 40, ready ? 0xFFFFFFFF : 0xFFC00000);
    box.text = m_host.RootText(ready ? 664 : 665);
    box.font = ProjectorFont::kArialBold12;
    box.flags = 1;  // on a rounded grey box
    steps.push_back(box);
  }
  // 15. The wind indicator.
  if ((m_idleFlags & kWindOn) != 0 && !m_middle) DrawWindIndicator(steps);
  // 16. The middle-screen block, centred across, at its bounding rectangle's top or centred.
  if (m_middle) {
    CTextTable& block = *m_middle;
    block.Measure(m_host.MeasureDevice(), -1, 0);
    // The first measuring gives the block's own width, which is then limited to 640 and to the
    // view less 400. In a view 900 wide a block of 700 gets 500 and is measured again, because the
    // narrower width can change its height. A limit of 0 or less skips the second measuring.
    const int width = std::min(block.GetTotalWidth(), std::min(640, m_width.load() - 400));
    if (width > 0) block.Measure(m_host.MeasureDevice(), width, width);
    const int height = block.GetTotalHeight();
    const TableRect& bounds = block.GetBoundingRect();
    const int top = bounds.IsEmpty() ? (m_height.load() - height) / 2 : bounds.top;
    const int left = (m_width.load() - std::max(width, 0)) / 2;
    m_middleRect = PixelRect{left, top, left + std::max(width, 0), top + height};
    ProjectorStep step = SceneStep(ProjectorOp::kTextTable, static_cast<float>(left), static_cast<float>(top),
                                   static_cast<float>(m_middleRect.Width()), static_cast<float>(height), 0xFFFFFFFF);
    step.table = &block;
    step.flags = CTextTable::kBackground | CTextTable::kCentreVertically;
    step.measure = std::max(width, 0);
    steps.push_back(step);
  } else if ((m_idleFlags & kIdleScreen) != 0 && m_shownBits == 0 && !m_showAim) {
    // 17. Otherwise the idle screen.
    PlanIdleScreen(steps);
  }
  // 18. Countdown.
  if (!m_countdown.IsEmpty()) {
    ProjectorStep count = SceneStep(ProjectorOp::kText, w / 2, h / 2, 0, 0, 0x80FFFFFF);
    count.text = m_countdown;
    count.font = ProjectorFont::kCountdown;
    count.centred = true;
    steps.push_back(count);
  }
  // 19. Timer pie.
  if (m_session == nullptr && m_pieValue >= 0 && m_pieTotal != 0) {
    // The value's share of the circle in degrees: 15 of 60 gives 90, so green runs from the top to
    // the right and the rest covers the other 270. The product is taken in 64 bits because an int
    // would overflow for values above 5965232.
    const int a = static_cast<int>(static_cast<long long>(m_pieValue) * 360 / m_pieTotal);
    ProjectorStep green = SceneStep(ProjectorOp::kFillPie, 10, 10, 40, 40, 0xFF00FF00);
    green.start = -90;
    green.sweep = static_cast<float>(a);
    green.antialias = true;
    steps.push_back(green);
    ProjectorStep rest = green;
    rest.start = static_cast<float>(a - 90);
    rest.sweep = static_cast<float>(360 - a);
    // At value 0 the green part has no sweep and the full circle turns yellow; any higher value
    // leaves the rest red.
    rest.argb = m_pieValue <= 0 ? 0xFFFFFF00 : 0xFFFF0000;
    steps.push_back(rest);
  }
}

// The counterpart of the trap-house step in DrawProjectorView: with incremental drawing the chosen
// pictures go into the cache here, without it into the frame there, so they are not planned in
// both.
void CProjectorView::PlanBackgroundCache(std::vector<ProjectorStep>& steps) {
  if (m_trapHouses->DrawTrapHouses(steps) == 0 && m_incremental && m_trapHouses->HasPicture())
    m_trapHouses->DrawTrapHousePictures(steps);
}

// Undoes the finished state and allows both text and clay marks again before the repaint, so the
// frame that follows can contain them.
void CProjectorView::FreezeScene(bool on) {
  m_finished = false;
  m_allowText = true;
  m_allowClays = true;
  m_host.FreezeBackground(on);
  Repaint();
}

// Marks the scene finished, which in incremental drawing holds back the text blocks until
// FreezeScene clears it. The slots forget their last clay, so the next animation does not begin by
// removing one that is no longer on the screen.
void CProjectorView::ClearAnimation() {
  m_finished = true;
  m_flyingGameSteps = 0;
  for (auto& slot : m_slots) slot.drawn = false;
  Reset();
  m_host.DropFrozenBitmap();
}

// ---- animation ------------------------------------------------------------------------------

int CProjectorView::FlushDrawList(CDrawList& list) {
  // The mutex is not recursive, so a caller must have released it; DrawClayFrame closes its own
  // locked block before it calls this.
  std::lock_guard<std::mutex> lock(m_drawLock);
  return m_host.RenderDrawList(list, ColorRefToArgb(m_app.ProjectClayColour)) ? 1 : 0;
}

// Adds one animation step of one clay to a draw list: first what removes the previous step, then
// the clay at its new place or, once it is hit or has no position, its burst. It works only with
// incremental drawing. Without a list it makes one for this call and draws it at once.
void CProjectorView::DrawClayFrame(CDrawList* list, int trap, int slotNumber, int nowMs, const float* position,
                                   const float* shotComponents, const ProjectorAimRecord* aim) {
  ProjectorConversions* frame = StepFrame();
  if (!m_incremental || frame == nullptr) return;
  ClaySlot& slot = m_slots[Slot(slotNumber)];
  int size = 4;
  PixelPoint pixel;
  // A position that does not project ends the step before anything is changed, so the last clay
  // stays recorded and a later step can still remove it.
  if (position != nullptr && ProjectPointWith(*frame, trap, position, pixel, true) != 0) return;
  std::unique_ptr<CDrawList> own;
  if (list == nullptr) {
    own = std::make_unique<CDrawList>(Client());
    list = own.get();
  }
  {
    std::lock_guard<std::mutex> lock(m_drawLock);
    // The exchange reads and clears the request at once, so a single step carries it out. The
    // 40-pixel square round (30, 30) is exactly where the timer pie is drawn.
    if (m_pieErase.exchange(false)) list->AddErase(PixelPoint{30, 30}, 40, 40);
    if (m_showShots) {
      for (const Shot& shot : m_shots)
        if (shot.target == m_shotFilter) list->AddShotSquare(shot.point, shot.value);
    }
    if (position != nullptr) {
      double station[3] = {};
      frame->CurrentStation(station);
      const double d[3] = {position[0] - station[0], position[1] - station[1], position[2] - station[2]};
      // The size follows the distance from the shooter's station but is kept at 3 or more, so a
      // far clay remains visible.
      size = std::max(static_cast<int>(ClaySizeAtDistance(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]))), 3);
    }
    bool hasAim = false, bright = false;
    PixelPoint aimPixel;
    // An aim mark needs a record with flag 0, a grade below 255 and the option for shot aim
    // points; grade bit 0x40 takes away its brightness.
    if (aim != nullptr && aim->flag == 0 && aim->grade < 255 && (m_idleFlags & kShotAimPoints) != 0) {
      AngleToScreenWith(frame, aimPixel, aim->u, aim->v);
      hasAim = true;
      bright = (aim->grade & 0x40) == 0;
    }
    // The previous clay and aim mark are dealt with before the new ones are added, with 2 pixels
    // more in size for the clay. Holding both Shift keys leaves this out. An aim at x = -100 means
    // that no mark was drawn.
    if (slot.drawn && !m_host.BothShiftKeysDown()) {
      list->AddOutline(slot.lastClay, slot.lastSize + 2);
      if (slot.lastAim.x >= -99) list->AddErase(slot.lastAim, 21, 21);
    }
    const unsigned bit = slotNumber == 1 ? 2u : 1u;
    if ((m_hitMask & bit) != 0 || size <= 0 || position == nullptr) {
      slot.drawn = false;
      if (slot.breakSeconds > 0) {
        // The last burst is erased before the time is checked, so the first step after 1000 ms
        // removes it and adds no new one.
        list->AddErase(slot.breakRect);
        const int elapsed = nowMs - slot.breakMs;
        if (elapsed < 1000) {
          const PixelPoint clay = position != nullptr ? pixel : slot.lastClay;
          // The burst drifts from the break point towards the clay by intensity/256 of the way: a
          // break at x = 400, a clay at 480 and an intensity of 64 give 420. Without a position
          // the last drawn clay is used.
          const PixelPoint centre{slot.breakPoint.x + (clay.x - slot.breakPoint.x) * slot.intensity / 256,
                                  slot.breakPoint.y + (clay.y - slot.breakPoint.y) * slot.intensity / 256};
          // The burst follows the direction of the shot's components, or 75 degrees when there are
          // none.
          const double angle =
              shotComponents != nullptr ? std::atan2(shotComponents[1], shotComponents[0]) * 180.0 / kScenePi : 75.0;
          const int index = list->AddBurst(centre, elapsed, angle, ArgbToColorRef(TrapColour(slot.colourIndex)));
          // A negative index means that no burst was added, and the earlier rectangle is then
          // kept.
          if (index >= 0) slot.breakRect = list->Item(index).rect;
        }
      }
    } else {
      const int clayType = frame->ClayType(trap);
      list->AddClay(pixel, size, clayType, slotNumber == 1 ? 1 : 0);
      if (hasAim) list->AddAimMark(aimPixel, bright);
      // The value outside the view tells the next step that there is no mark to erase.
      slot.lastAim = hasAim ? aimPixel : PixelPoint{-100, -100};
      slot.lastClay = pixel;
      slot.drawn = true;
    }
    slot.lastSize = size;
  }
  // A list made here is drawn now; the caller flushes its own.
  if (own) FlushDrawList(*own);
}
