// The undo history: whole layout texts, one a step, with the restore record of the change.
#include <utility>

#include "designer/world.h"

namespace designer {

void World::PushUndoState(std::unique_ptr<UndoRestoreRecord> record) {
  if (m_undoIndex > kUndoCap - 2) {
    m_undoNames.erase(m_undoNames.begin());
    m_undoTexts.erase(m_undoTexts.begin());
    m_undoRecords.erase(m_undoRecords.begin());
    --m_undoIndex;
  }
  // A change after an undo drops the steps that could have been redone.
  const size_t keep = m_undoIndex < 0 ? 0 : static_cast<size_t>(m_undoIndex) + 1;
  m_undoNames.resize(keep);
  m_undoTexts.resize(keep);
  m_undoRecords.resize(keep);
  m_undoNames.push_back(m_layoutName);
  m_undoTexts.push_back(WriteLayout());
  m_undoRecords.push_back(std::move(record));
  ++m_undoIndex;
}

void World::Undo() {
  if (m_undoIndex > 0) StepTo(m_undoIndex - 1);
}

void World::Redo() {
  if (m_undoIndex + 1 < GetUndoCount()) StepTo(m_undoIndex + 1);
}

void World::StepTo(int step) {
  // Pointers do not survive a step, numbers do.
  const int edited = m_editedTarget != nullptr ? GetTargetNumber(m_editedTarget) : 0;
  const bool hadEdited = m_editedTarget != nullptr;
  const std::vector<DraftReferences> drafts = NoteDraftReferences();
  if (m_windows != nullptr) m_windows->ReleaseCapture();
  ClearAll();
  const auto k = static_cast<size_t>(step);
  m_layoutName = m_undoNames[k];
  ReadLayout(m_undoTexts[k], true);
  ResolveDraftReferences(drafts);
  if (const UndoRestoreRecord* record = m_undoRecords[k].get()) {
    for (std::int32_t number : record->objects) {
      WorldObject* object = GetObjectByNumber(number);
      if (object == nullptr) continue;
      m_selection.Add(object, false);
      object->OnRestore(*record);
    }
  }
  m_undoIndex = step;
  m_services.view.RedrawViewNow();
  m_services.sideBar.Refresh();
  if (hadEdited) {
    m_editedTarget = GetTarget(edited);
    LayoutTarget* open = m_services.sideBar.EditingTarget();
    if (open != nullptr && m_editedTarget != nullptr) open->CopyReferences(*m_editedTarget);
  }
}

}  // namespace designer
