/*
 * Turns a menu or accelerator command into a shortcut saved to the store or a layout load asked of
 * the frame. Run picks the handler by command id. Both load paths reduce the stored record to
 * target, user and gun ids and pass them along with the layout, while saving goes from the frame's
 * current set-up through the dialog to the store.
 */
#include "app/shortcut_commands.h"

#include <algorithm>

#include "app/layout_loading.h"
#include "foundation/app_data.h"

namespace {

LayoutShortcut LayoutShortcutOf(const ShortcutRecord& record) {
  LayoutShortcut shortcut;
  shortcut.target = record.target;
  shortcut.userId = record.userId;
  shortcut.gunId = record.gunId;
  return shortcut;
}

}  // namespace

void ShortcutCommands::OnSaveShortcut() {
  const ShortcutDialogs::NewShortcut answer = m_dialogs.RunSaveShortcut(m_frame.CurrentSetupNames());
  if (answer.result != 1) return;
  CShortcutStore store(m_app, m_files);
  store.Save(m_frame.CurrentSetup(), answer.name, answer.accelerator, answer.key);
}

void ShortcutCommands::OnSelectShortcut() {
  if (!m_frame.ConfirmChange()) return;
  ShortcutRecord chosen;
  // Cleared before the dialog runs, so that a result of 1 without a choice can be told from a real
  // one.
  chosen.key = 0;
  if (m_dialogs.RunSelectShortcut(chosen) != 1) return;
  // Enter ends the dialog with 1 and no choice: nothing to apply. A layout that is not a plain
  // name would lead the load out of the installed layouts.
  if (chosen.key == 0 || !IsInstalledLayoutName(chosen.layout)) return;
  m_frame.StopTarget();
  const LayoutShortcut shortcut = LayoutShortcutOf(chosen);
  m_frame.LoadLayoutFile(m_app.installFolder + L"Layouts4\\" + chosen.layout + L".wdf", kShortcutLoadFlags, &shortcut);
}

void ShortcutCommands::OnRunShortcut(int accelerator) {
  CShortcutStore store(m_app, m_files);
  const int key = store.FindKeyByAccelerator(accelerator);
  // Key 0 means no shortcut holds this accelerator; a nonzero Load means its section has no key.
  if (key == 0 || store.Load(key) != 0) return;
  const LayoutShortcut shortcut = LayoutShortcutOf(store);
  m_frame.LoadInstalledLayout(store.layout, kShortcutLoadFlags, &shortcut);
}

bool ShortcutCommands::Run(unsigned id) {
  if (id == kSaveShortcutCommand) {
    OnSaveShortcut();
  } else if (id == kSelectShortcutCommand) {
    OnSelectShortcut();
  } else if (id >= kFirstRunShortcutCommand && id <= kLastRunShortcutCommand) {
    // Maps 32929 to accelerator 1 and 32938 to 10.
    OnRunShortcut(static_cast<int>(id - (kFirstRunShortcutCommand - 1)));
  } else {
    return false;
  }
  return true;
}

CString ShortcutLayoutName(const CString& path) {
  const CString name = path.Mid(std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/')) + 1);
  // Only the last extension goes: "Skeet.v2.wdf" gives "Skeet.v2". A name whose only dot comes
  // first is kept whole.
  const int dot = name.ReverseFind(L'.');
  return dot > 0 ? name.Left(dot) : name;
}
