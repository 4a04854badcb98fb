// The World's drafts: the targets the target pages are making or changing.
#include <algorithm>

#include "designer/world.h"

namespace designer {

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

std::unique_ptr<LayoutTarget> World::TakeDraft(LayoutTarget* draft) {
  const auto found =
      std::find_if(m_drafts.begin(), m_drafts.end(), [draft](const auto& d) { return d.get() == draft; });
  if (found == m_drafts.end()) return nullptr;
  std::unique_ptr<LayoutTarget> taken = std::move(*found);
  m_drafts.erase(found);
  return taken;
}

bool World::DeleteDraft(LayoutTarget* draft) {
  if (!IsDraft(draft)) return false;
  // Nothing may keep pointing at it.
  if (m_selection.GetCurrentTarget() == draft) m_selection.SetCurrentTarget(nullptr);
  if (m_editedTarget == draft) m_editedTarget = nullptr;
  TakeDraft(draft).reset();
  return true;
}

}  // namespace designer
