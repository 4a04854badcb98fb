// The layout's game targets on the projector: placed from their room positions, drawn in the
// frame (standing on the wall, or in their clay slot with their hit zones) and moved by the
// animation steps through a draw list.
#include <algorithm>
#include <cmath>
#include <memory>

#include "data/target_round.h"
#include "foundation/app_data.h"
#include "modes/game_target.h"
#include "projector/projector_view.h"
#include "vkgraph.h"

namespace {

// The engine's request for a game target that falls (or waits for its delay) while it moves.
constexpr std::uint16_t kGameTargetRequest = 256;

// Both zone flags lie within the 0x30000 that DrawGameTarget tests before it draws hit zones, so
// states 0 and 1 show zones and other states do not.
std::uint32_t GameStateFlags(int state) {
  if (state == 0) return 0x10000;
  if (state == 1) return 0x20000;
  return 2;  // gone: the highlight pictures, no zones
}

}  // namespace

// The position is where the aim point stands, so the top left corner lies ax to the left and ay
// above it. With a 0.4 x 0.6 target, aim (0.2, 0.3) and position (1, 5, 2), the corners are (0.8,
// 5, 2.3) and (1.2, 5, 1.7). Without zones the position itself is the top left corner. On false
// rect is untouched.
bool CProjectorView::PlaceGameTarget(ProjectorConversions& frame, int trap, CGameTarget& target,
                                     const float position[3], PixelRect& rect, int& aimOffset) {
  double ax = 0, ay = 0;
  if (const CTargetShapeSet* zones = target.GetHitModel()) zones->GetAimPoint(ax, ay);
  const double w = target.GetImageWidth();
  const double h = target.GetImageHeight();
  const float cornerA[3] = {static_cast<float>(position[0] - ax), position[1], static_cast<float>(position[2] + ay)};
  PixelPoint a, b, c, d;
  if (ProjectPointWith(frame, trap, cornerA, a, true) != 0) return false;
  // The target's width in pixels where it is (the start mark's radius in the clay marks).
  const float across[3] = {static_cast<float>(position[0] + w), position[1], position[2]};
  // A failed projection here does not end the placing: aimOffset keeps the caller's value. The
  // difference is negative where pixels grow to the right.
  if (ProjectPointWith(frame, trap, position, b, true) == 0 && ProjectPointWith(frame, trap, across, c, true) == 0)
    aimOffset = b.x - c.x;
  const float cornerD[3] = {static_cast<float>(position[0] - ax + w), position[1],
                            static_cast<float>(position[2] + ay - h)};
  if (ProjectPointWith(frame, trap, cornerD, d, true) != 0) return false;
  rect = PixelRect{a.x, a.y, d.x, d.y};
  return true;
}

// Rows and rectangles share their index, so a row without a game target still keeps its place with
// a default rectangle. The placing is done before the lock is taken, and the lock covers only the
// swap. The table is kept by pointer, so it has to live until ClearGameTargets or the next call
// replaces it.
void CProjectorView::PrepareGameTargets(bool keep) {
  std::vector<TargetStateRow>* states = m_frame != nullptr ? m_frame->GameTargetStates() : nullptr;
  std::vector<PixelRect> rects;
  if (states != nullptr) {
    rects.resize(states->size());
    for (std::size_t i = 0; i < states->size(); ++i) {
      TargetStateRow& row = (*states)[i];
      row.state = keep ? 0 : 3;
      CGameTarget* target = row.gameTarget != nullptr ? row.gameTarget->AsGameTarget() : nullptr;
      if (target == nullptr) continue;
      // The highlight pictures are built once, whichever set is shown now.
      const bool normal = target->NormalImagesSelected();
      target->ShowHighlightImages();
      if (normal) target->ShowNormalImages();
      int offset = 0;
      PlaceGameTarget(*m_frame, target->GetTrapNumber(), *target, target->GetStartPosition(), rects[i], offset);
    }
  }
  std::lock_guard<std::mutex> lock(m_drawLock);
  m_gameStates = states;
  m_gameRects = std::move(rects);
}

void CProjectorView::ClearGameTargets() {
  std::lock_guard<std::mutex> lock(m_drawLock);
  m_gameStates = nullptr;
  m_gameRects.clear();
}

// The index is that of the target-state row. The pointer leads into m_gameRects and is void after
// the next PrepareGameTargets or ClearGameTargets.
const PixelRect* CProjectorView::GetGameTargetRect(int index) const {
  if (index < 0 || index >= static_cast<int>(m_gameRects.size())) return nullptr;
  return &m_gameRects[static_cast<std::size_t>(index)];
}

void CProjectorView::PlanGameTargets(std::vector<ProjectorStep>& steps) {
  if (m_gameStates == nullptr || m_session != nullptr) return;
  // The table is the frame's own and can change length after the rectangles were made; the smaller
  // count keeps both indexes in range.
  const std::size_t n = std::min(m_gameStates->size(), m_gameRects.size());
  for (std::size_t i = 0; i < n; ++i) {
    const TargetStateRow& row = (*m_gameStates)[i];
    CGameTarget* target = row.gameTarget != nullptr ? row.gameTarget->AsGameTarget() : nullptr;
    if (target == nullptr) continue;
    PixelRect rect = m_gameRects[i];
    // Time -1 asks for the current picture instead of one from a moment of the animation. The
    // state is read here at planning, so a changed row shows in the next plan.
    DrawGameTarget(&steps, nullptr, 0, target, &rect, -1.0, GameStateFlags(row.state));
  }
}

// Draws into steps, into list or into both, and whichever is null is skipped. A null target or
// rect is taken from the slot. False means nothing was added: no target, no picture, or an empty
// rectangle with a negative time.
bool CProjectorView::DrawGameTarget(std::vector<ProjectorStep>* steps, CDrawList* list, int slotNumber,
                                    CGameTarget* target, PixelRect* rect, double time, unsigned flags) {
  ClaySlot& slot = m_slots[Slot(slotNumber)];
  if (target == nullptr) target = slot.gameTarget;
  if (target == nullptr) return false;
  if (rect == nullptr) rect = &slot.targetRect;
  std::shared_ptr<const GamePicture> picture =
      time >= 0 ? target->GetImageAt(time, flags) : target->GetCurrentImage(flags);
  if (!picture) return false;
  PixelRect r = *rect;
  // Fits the rectangle to the picture's proportions. A 200 x 100 rectangle with a square picture
  // would need height 200, so it is narrowed to 100 and moved right by 50; a 100 x 200 one with a
  // 100 x 50 picture keeps its top and is cut to height 50.
  if ((flags & 0x80000) != 0 && picture->Width() > 0 && picture->Height() > 0) {
    const int width = r.Width();
    const int height = width * picture->Height() / picture->Width();
    if (height > r.Height()) {
      const int fitted = r.Height() * picture->Width() / picture->Height();
      r.left += (width - fitted) / 2;
      r.right = r.left + fitted;
    } else {
      r.bottom = r.top + height;
    }
    // Writes the fitted rectangle back, into the slot itself when the caller gave none.
    if ((flags & 0x200000) != 0) *rect = r;
  }
  double ax = 0, ay = 0;
  const CTargetShapeSet* zones = target->GetHitModel();
  if (zones != nullptr) zones->GetAimPoint(ax, ay);
  const double w = target->GetImageWidth();
  const double h = target->GetImageHeight();
  const PixelPoint aim{r.left + (w > 0 ? static_cast<int>(ax * r.Width() / w) : 0),
                       r.top + (h > 0 ? static_cast<int>(ay * r.Height() / h) : 0)};
  if (r.IsEmpty() && time < 0) return false;
  const bool withZones = (flags & 0x30000) != 0;
  if (steps != nullptr) {
    ProjectorStep step;
    step.op = ProjectorOp::kPicture;
    step.x = static_cast<float>(r.left);
    step.y = static_cast<float>(r.top);
    step.w = static_cast<float>(r.Width());
    step.h = static_cast<float>(r.Height());
    step.gamePicture = picture;
    step.opacity = (flags & 0x100000) != 0 ? 0.5f : 1.0f;
    steps->push_back(step);
    if (withZones && zones != nullptr) {
      std::vector<DrawStep> shapes;
      zones->Draw(shapes,
                  ShapeRect{static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.Width()),
                            static_cast<float>(r.Height())},
                  w, 0, flags);
      AppendShapeSteps(shapes, 0, 0, *steps);
    }
  }
  if (list != nullptr) {
    list->AddPicture(r, picture);
    if (withZones) {
      list->AddHitZones(r, target, 0);
    } else if ((flags & 0x40000) != 0) {
      list->AddErase(aim, 30, 30);
      list->AddAimMark(aim, true);
    }
  }
  return true;
}

void CProjectorView::DrawGameTargetFrame(CDrawList* list, int trap, int slotNumber, CGameTarget* target,
                                         const float position[3], const ProjectorAimRecord* aim, unsigned flags, int dx,
                                         int dy) {
  ProjectorConversions* frame = StepFrame();
  if (frame == nullptr) return;
  // DrawGameTargetStep holds this non-recursive lock already and therefore calls
  // GameTargetFrameLocked directly; going through here would deadlock.
  std::lock_guard<std::mutex> lock(m_drawLock);
  GameTargetFrameLocked(*frame, list, trap, slotNumber, target, position, aim, flags, dx, dy);
}

bool CProjectorView::GameTargetFrameLocked(ProjectorConversions& frame, CDrawList* list, int trap, int slotNumber,
                                           CGameTarget* target, const float position[3], const ProjectorAimRecord* aim,
                                           unsigned flags, int dx, int dy) {
  if (target == nullptr || position == nullptr) return false;
  ClaySlot& slot = m_slots[Slot(slotNumber)];
  const unsigned bit = slotNumber == 1 ? 2u : 1u;
  if (list == nullptr && m_idleFlags.load() != 0) {
    m_idleFlags &= ~static_cast<unsigned>(kIdleScreen);
    // Not painted at once: the animation thread must not wait for the window's thread.
    m_host.Invalidate(nullptr, false);
  }
  slot.gameTarget = target;
  PixelRect placed;
  int offset = slot.aimOffset;
  if (!PlaceGameTarget(frame, trap, *target, position, placed, offset)) return false;
  slot.aimOffset = offset;
  std::unique_ptr<CDrawList> own;
  if (list == nullptr) {
    own = std::make_unique<CDrawList>(Client());
    list = own.get();
  }
  // The slot's rectangle counts as an old picture only once its bit in m_placedMask is set; before
  // that there is nothing to erase.
  const PixelRect old = (m_placedMask & bit) != 0 ? slot.targetRect : PixelRect();
  slot.targetRect = PixelRect{placed.left + dx, placed.top + dy, placed.right + dx, placed.bottom + dy};
  double ax = 0, ay = 0;
  if (const CTargetShapeSet* zones = target->GetHitModel()) zones->GetAimPoint(ax, ay);
  const double w = target->GetImageWidth();
  const double h = target->GetImageHeight();
  slot.aimX = w > 0 ? static_cast<float>(ax * slot.targetRect.Width() / w) : 0.0f;
  slot.aimY = h > 0 ? static_cast<float>(ay * slot.targetRect.Height() / h) : 0.0f;
  m_placedMask |= bit;
  if (!old.IsEmpty()) list->AddErase(old);
  // An x of -100 means that no aim mark is drawn, so a mark is erased once.
  if (slot.lastAim.x >= -99) {
    list->AddErase(slot.lastAim, 21, 21);
    slot.lastAim = PixelPoint{-100, -100};
  }
  // A hit or landed target is not drawn again, but the erases above are already in the list for
  // its last picture and mark.
  const bool drawn = (m_hitMask & bit) == 0 && !(target->GetLandingTime() > 0);
  if (drawn) {
    DrawGameTarget(nullptr, list, slotNumber, target, &slot.targetRect, -1.0, flags);
    if (aim != nullptr) {
      PixelPoint p;
      AngleToScreenWith(&frame, p, aim->u, aim->v);
      p = PixelPoint{p.x + dx, p.y + dy};
      list->AddAimMark(p, (aim->grade & 0x40) == 0);
      slot.lastAim = p;
    }
  }
  // A list made here is rendered here; one passed in is left to the caller.
  if (own) m_host.RenderDrawList(*own, ColorRefToArgb(m_app.ProjectClayColour));
  return drawn;
}

void CProjectorView::DrawGameTargetStep(CDrawList* list, int trap, int slotNumber, CGameTarget* target,
                                        const float* position, const ProjectorAimRecord* aim, int dx, int dy) {
  if (target == nullptr) return;
  if (target->HasStarted()) {
    SetTargetHit(slotNumber, target, false);
    return;
  }
  const bool falling = target->IsFalling();
  if (falling && !target->HasMotion()) return;
  ProjectorConversions* frame = StepFrame();
  if (frame == nullptr) return;
  std::lock_guard<std::mutex> lock(m_drawLock);
  float at[3] = {};
  // While falling, the given position is ignored and the engine is asked with the fall time and
  // request 256; without a position and not falling, it is asked with mode 0.
  if (position == nullptr || falling) {
    ClayPositionRecordEx record{};
    record.size = sizeof(ClayPositionRecordEx);
    record.position.time = static_cast<float>(target->GetFallTime());
    record.position.mode = falling ? kGameTargetRequest : 0;
    if (frame->ClayPositionEx(trap, record) != 0) return;
    for (int i = 0; i < 3; ++i) at[i] = record.position.position[i];
  } else {
    for (int i = 0; i < 3; ++i) at[i] = position[i];
  }
  // Counts steps that drew a target still in flight; falling and hidden targets do not count.
  if (GameTargetFrameLocked(*frame, list, trap, slotNumber, target, at, aim, 0, dx, dy) && !falling)
    ++m_flyingGameSteps;
}
