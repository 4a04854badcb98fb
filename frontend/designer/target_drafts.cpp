// The World's drafts: the targets the target pages are making or changing.
#include <algorithm>

#include "designer/layout_target.h"
#include "designer/world.h"

namespace designer {

// The World becomes the owner and the caller gets a plain pointer. That pointer stays valid while
// other drafts are added, because the vector moves its unique_ptrs and not the targets, and it
// ends with TakeDraft's new owner or with DeleteDraft. A null draft is not stored.
LayoutTarget* World::HoldDraft(std::unique_ptr<LayoutTarget> draft) {
  if (draft == nullptr) return nullptr;
  draft->SetWorld(this);
  m_drafts.push_back(std::move(draft));
  return m_drafts.back().get();
}

bool World::IsDraft(const LayoutTarget* target) const {
  return target != nullptr &&
         std::any_of(m_drafts.begin(), m_drafts.end(), [target](const auto& d) { return d.get() == target; });
}

// Hands ownership to the caller, or null when the target is not a draft. The selection and the
// edited target are left as they are; DeleteDraft is the one that clears them.
std::unique_ptr<LayoutTarget> World::TakeDraft(LayoutTarget* draft) {
  const auto found =
      std::find_if(m_drafts.begin(), m_drafts.end(), [draft](const auto& d) { return d.get() == draft; });
  if (found == m_drafts.end()) return nullptr;
  std::unique_ptr<LayoutTarget> taken = std::move(*found);
  // The moved-from entry is null and must go at once, since other loops over m_drafts dereference
  // their entries.
  m_drafts.erase(found);
  return taken;
}

// Returns false for null and for a target that is not a draft, such as one in the layout, which is
// then left alone.
bool World::DeleteDraft(LayoutTarget* draft) {
  if (!IsDraft(draft)) return false;
  // Nothing may keep pointing at it.
  if (m_selection.GetCurrentTarget() == draft) m_selection.SetCurrentTarget(nullptr);
  if (m_editedTarget == draft) m_editedTarget = nullptr;
  TakeDraft(draft).reset();
  return true;
}

namespace {

// A draft's references in a fixed order, with the kind each must have.
constexpr int kDraftReferenceKinds[5] = {kKindStand, kKindTrap, kKindTrap, kKindGame, kKindGame};

// The order must match kDraftReferenceKinds: stand at 0, traps at 1 and 2, game points at 3 and 4.
// ResolveDraftReferences uses the same indices.
std::array<WorldObject*, 5> DraftReferencesOf(const LayoutTarget& draft) {
  return {draft.GetStand(), draft.GetTrap(1), draft.GetTrap(2), draft.GetGame(1), draft.GetGame(2)};
}

}  // namespace

// Notes object numbers in place of pointers, so that ResolveDraftReferences can find the objects
// again after the pointers have changed.
std::vector<World::DraftReferences> World::NoteDraftReferences() const {
  std::vector<DraftReferences> noted;
  for (const auto& draft : m_drafts) {
    DraftReferences entry{draft.get(), {}};
    const std::array<WorldObject*, 5> references = DraftReferencesOf(*draft);
    // Only the pointers are compared: a reference that is no object of the World notes 0.
    for (size_t i = 0; i < references.size(); ++i)
      entry.numbers[i] = references[i] != nullptr ? GetObjectNumber(references[i]) : 0;
    noted.push_back(entry);
  }
  return noted;
}

void World::ResolveDraftReferences(const std::vector<DraftReferences>& noted) {
  for (const DraftReferences& entry : noted) {
    // A draft a closing page deleted meanwhile is gone.
    const auto found =
        std::find_if(m_drafts.begin(), m_drafts.end(), [&entry](const auto& d) { return d.get() == entry.draft; });
    if (found == m_drafts.end()) continue;
    LayoutTarget& draft = **found;
    // Read before the setters below change the draft; it decides which pair of launcher slots is
    // written.
    const bool hadGame = draft.HasGame();
    std::array<WorldObject*, 5> resolved{};
    for (size_t i = 0; i < resolved.size(); ++i) {
      WorldObject* object = entry.numbers[i] > 0 ? GetObjectByNumber(entry.numbers[i]) : nullptr;
      // The number alone is not enough: if the stand was noted as 4 and object 4 is now a trap,
      // the reference becomes null and does not point at the trap.
      resolved[i] = object != nullptr && object->GetKind() == kDraftReferenceKinds[i] ? object : nullptr;
    }
    // Null is written too, so an old pointer does not stay behind when its object cannot be found.
    draft.SetStand(resolved[0]);
    if (hadGame) {
      draft.SetGameLauncher(1, resolved[3]);
      draft.SetGameLauncher(2, resolved[4]);
    } else {
      draft.SetTrap(1, resolved[1]);
      draft.SetTrap(2, resolved[2]);
    }
  }
}

void World::ForgetInDrafts(const WorldObject* object) {
  for (const auto& draft : m_drafts) draft->Forget(object);
}

}  // namespace designer
