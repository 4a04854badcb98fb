#include "app/shortcut_commands.h"

#include <algorithm>

#include "app/frame_core.h"
#include "app/layout_loading.h"
#include "data/gun_details.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "sessions/shooting_session.h"

namespace {

// The file name of a path without its folder and extension.
CString BareFileName(const CString& path) {
  const CString name = path.Mid(std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/')) + 1);
  const int dot = name.ReverseFind(L'.');
  return dot > 0 ? name.Left(dot) : name;
}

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
    OnRunShortcut(static_cast<int>(id - (kFirstRunShortcutCommand - 1)));
  } else {
    return false;
  }
  return true;
}

ShortcutSetup FrameShortcutSide::CurrentSetup() {
  ShortcutSetup setup;
  setup.layout = BareFileName(m_frame.currentLayoutPath);
  setup.target = m_frame.cycle.currentTarget;
  setup.userId = m_frame.currentUser != nullptr ? m_frame.currentUser->UserID : -1;
  setup.gunId = m_frame.currentGun != nullptr ? m_frame.currentGun->GunID : -1;
  return setup;
}

ShortcutFrame::SetupNames FrameShortcutSide::CurrentSetupNames() {
  SetupNames names;
  names.layout = BareFileName(m_frame.currentLayoutPath);
  const LayoutTarget* target =
      m_frame.cycle.currentTarget > 0 ? m_frame.layout.GetTarget(m_frame.cycle.currentTarget) : nullptr;
  if (target != nullptr) names.target = target->name;
  if (m_frame.currentUser != nullptr) names.shooter = m_frame.currentUser->name;
  if (m_frame.currentGun != nullptr) names.gun = m_frame.currentGun->name;
  return names;
}

bool FrameShortcutSide::ConfirmChange() { return m_frame.session == nullptr || m_frame.session->ConfirmChange(); }

void FrameShortcutSide::StopTarget() { m_frame.StopTarget(); }

bool FrameShortcutSide::LoadLayoutFile(const CString& path, int flags, const LayoutShortcut* shortcut) {
  return m_frame.LoadLayoutFile(path, flags, shortcut);
}

int FrameShortcutSide::LoadInstalledLayout(const CString& name, int flags, const LayoutShortcut* shortcut) {
  return m_frame.LoadInstalledLayout(name, flags, shortcut);
}
