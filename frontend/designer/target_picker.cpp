/*
 * Builds up a target from clicks on the canvas: a click on a free object adds it and a click on a
 * chosen one takes it out again. Open decides which draft is worked on, Pick sends the object
 * under the cursor to the rule for its kind, and Next or Cancel settles which draft lives on. The
 * three text members must follow the slots, so the choosing methods update both together. Traps
 * and game points exclude each other within one target.
 */
#include "designer/target_picker.h"

#include "designer/target_list_page.h"
#include "designer/world.h"

namespace designer {

void TargetPicker::Open() {
  Selection& selection = m_world.GetSelection();
  LayoutTarget* current = selection.GetCurrentTarget();
  if (current == nullptr) {
    current = m_world.HoldDraft(std::make_unique<LayoutTarget>(&m_world));
    selection.SetCurrentTarget(current);
  }
  // A complete target is one to return to, so it is kept untouched in m_starting while a copy is
  // changed. Both are then drafts of the World until Next or Cancel deletes one. An incomplete
  // target is changed directly.
  if (current->IsComplete()) {
    m_starting = current;
    m_working = m_world.HoldDraft(current->Clone());
    selection.SetCurrentTarget(m_working);
  } else {
    m_working = current;
  }
  m_standText = m_working->GetStand() != nullptr ? kPickChosen : kPickStandNone;
  const bool first = m_working->GetTrap(1) != nullptr || m_working->GetGame(1) != nullptr;
  const bool second = m_working->GetTrap(2) != nullptr || m_working->GetGame(2) != nullptr;
  m_firstText = first ? kPickChosen : kPickFirstNone;
  m_secondText = second ? kPickChosen : kPickSecondNone;
  // Must follow the assignments above, since it overrides the second text: a game point without a
  // flight takes no partner.
  if (m_working->GetGame(1) != nullptr && !m_working->GetGame(1)->IsDefined()) m_secondText = kPickNoSecondGame;
}

bool TargetPicker::CanGoNext() const { return m_working != nullptr && m_working->IsComplete(); }

// True means that a stand, trap or game point was under the cursor, even if the rules then left
// the target as it was, as for a trap when a game point is already chosen.
bool TargetPicker::Pick() {
  if (m_working == nullptr) return false;
  WorldObject* object = m_world.FindObjectUnderCursor();
  if (object == nullptr) return false;
  switch (object->GetKind()) {
    case kKindStand:
      if (m_working->References(object)) {
        m_working->Forget(object);
        m_standText = kPickStandNone;
      } else {
        // Another stand replaces the chosen one directly, while launchers have to be taken out
        // before others fit.
        m_working->SetStand(object);
        m_standText = kPickChosen;
      }
      break;
    case kKindTrap:
      ChooseTrap(object);
      break;
    case kKindGame:
      ChooseGame(object);
      break;
    default:
      return false;
  }
  m_world.GetSelection().SelectTarget(m_working);
  m_world.GetView().InvalidateView();
  if (m_working->GetStand() != nullptr) m_world.GetSideBar().PreviewTarget(*m_working);
  return true;
}

void TargetPicker::ChooseTrap(WorldObject* trap) {
  LayoutTarget& t = *m_working;
  if (t.HasGame()) return;
  // Looked up before Forget, after which the slot could no longer be told.
  const int slot = t.TrapSlotOf(trap);
  if (slot != -1) {
    t.Forget(trap);
    if (slot == 1) {
      m_firstText = kPickFirstNone;
      // The second trap stays in slot 2 when the first goes. The next trap picked fills slot 1,
      // and the second text then returns to kPickChosen. A third trap is ignored while both slots
      // are taken.
      if (t.GetTrap(2) != nullptr) m_secondText = kPickSecondLeft;
    } else {
      m_secondText = kPickSecondNone;
    }
    return;
  }
  if (t.GetTrap(1) == nullptr) {
    t.SetTrap(1, trap);
    m_firstText = kPickChosen;
    if (t.GetTrap(2) != nullptr) m_secondText = kPickChosen;
  } else if (t.GetTrap(2) == nullptr) {
    t.SetTrap(2, trap);
    m_secondText = kPickChosen;
  }
}

void TargetPicker::ChooseGame(WorldObject* game) {
  LayoutTarget& t = *m_working;
  if (t.HasTrap()) return;
  const int slot = t.GameSlotOf(game);
  if (slot != -1) {
    // Asked while the game point is still in the target; Forget therefore comes last in this
    // branch.
    if (t.HasGameWithoutFlight()) {
      m_firstText = kPickFirstNone;
      m_secondText = kPickSecondNone;
    } else if (slot == 1) {
      m_firstText = kPickFirstNone;
      if (t.GetGame(2) != nullptr) m_secondText = kPickSecondLeft;
    } else {
      m_secondText = kPickSecondNone;
    }
    t.Forget(game);
    return;
  }
  if (t.GetGame(1) == nullptr) {
    t.SetGameLauncher(1, game);
    m_firstText = kPickChosen;
    if (!game->IsDefined()) {
      // A game point without flight launches alone.
      t.SetGameLauncher(2, nullptr);
      m_secondText = kPickNoSecondGame;
    }
  } else if (t.GetGame(2) == nullptr && t.GetGame(1)->IsDefined() && game->IsDefined()) {
    // Reached only when both points have a flight; otherwise the click changes nothing.
    t.SetGameLauncher(2, game);
    m_secondText = kPickChosen;
  }
}

int TargetPicker::Next() {
  // The starting target was the final page's working copy; the changed copy goes on instead.
  if (m_starting != nullptr) m_world.DeleteDraft(m_starting);
  // Cleared along with the deleted draft, so that a later Cancel cannot hand it back to the
  // selection.
  m_starting = nullptr;
  return kPanelTargetFinal;
}

int TargetPicker::Cancel() {
  Selection& selection = m_world.GetSelection();
  LayoutTarget* working = m_working;
  m_working = nullptr;
  if (m_starting != nullptr) {
    // The final page needs a current target to return to: with none, its Open would start an empty
    // one.
    selection.SetCurrentTarget(m_starting);
    m_world.DeleteDraft(working);
    m_starting = nullptr;
    return kPanelTargetFinal;
  }
  selection.Clear(true, true, false);
  m_world.DeleteDraft(working);
  m_world.GetView().InvalidateView();
  return kPanelTargetList;
}

}  // namespace designer
