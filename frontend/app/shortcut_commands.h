// The main frame's keyboard shortcut commands: save the current set-up as a shortcut
// (Shift+Ctrl+F10, 32926), choose one from the grid of shortcuts (Ctrl+F10, 32939), or run one
// directly by its accelerator (Shift+Alt+F1..F10, 32929..32938).
//
//   ShortcutCommands shortcuts(app, files, frameSide, dialogs);
//   if (shortcuts.Run(id)) return;   // one of the three
#pragma once
#include "app/shortcut_store.h"
#include "platform/core/cstring.h"

class CAppData;
class ProfileFileStore;
struct LayoutShortcut;

// What the commands ask of the frame (FrameCore hands it).
class ShortcutFrame {
 public:
  virtual ~ShortcutFrame() = default;
  // The set-up a shortcut saves, and its texts for the save dialog: the layout, the target's
  // name, the shooter's and the gun's names (empty when none).
  virtual ShortcutSetup CurrentSetup() = 0;
  struct SetupNames {
    CString layout, target, shooter, gun;
  };
  virtual SetupNames CurrentSetupNames() = 0;
  // The current session allows a change of layout (true without a session).
  virtual bool ConfirmChange() = 0;
  virtual void StopTarget() = 0;
  // FrameCore's loads (frame_core.cpp).
  virtual bool LoadLayoutFile(const CString& path, int flags, const LayoutShortcut* shortcut) = 0;
  virtual int LoadInstalledLayout(const CString& name, int flags, const LayoutShortcut* shortcut) = 0;
};

// The two dialogs, modal over the active window.
class ShortcutDialogs {
 public:
  virtual ~ShortcutDialogs() = default;
  struct NewShortcut {
    int result = 2;  // 1 OK
    CString name;
    int accelerator = 0;
    int key = 0;
  };
  virtual NewShortcut RunSaveShortcut(const ShortcutFrame::SetupNames& shown) = 0;
  // The dialog's result; on 1 `chosen` holds the shortcut chosen (key 0: none was).
  virtual int RunSelectShortcut(ShortcutRecord& chosen) = 0;
};

// The name a shortcut keeps of a layout: its file name without folder and extension.
CString ShortcutLayoutName(const CString& path);

// The load flags of a shortcut's layout: the layouts folder's copy first, stored as the start
// layout, the "CDLayouts\" copy of a missing file.
inline constexpr int kShortcutLoadFlags = 11;
inline constexpr unsigned kSaveShortcutCommand = 32926;
inline constexpr unsigned kSelectShortcutCommand = 32939;
inline constexpr unsigned kFirstRunShortcutCommand = 32929;
inline constexpr unsigned kLastRunShortcutCommand = 32938;

class ShortcutCommands {
 public:
  ShortcutCommands(CAppData& app, ProfileFileStore& files, ShortcutFrame& frame, ShortcutDialogs& dialogs)
      : m_app(app), m_files(files), m_frame(frame), m_dialogs(dialogs) {}

  void OnSaveShortcut();
  void OnSelectShortcut();
  // Accelerator n = 1..10.
  void OnRunShortcut(int accelerator);
  // The command when it is one of these; false for another.
  bool Run(unsigned id);

 private:
  CAppData& m_app;
  ProfileFileStore& m_files;
  ShortcutFrame& m_frame;
  ShortcutDialogs& m_dialogs;
};
