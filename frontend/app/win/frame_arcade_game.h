// The main frame's arcade game: made on the first arcade use over the projector window's view
// (or the embedded projector view), it reaches that view, the simulator view's engine, the frame
// and the window timers through ArcadePort, and takes the frame's timers it does not know.
// The main frame owns one.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/frame_arcade.h"
#include "app/target_cycle.h"
#include "foundation/win/message_section.h"
#include "sessions/arcade_game.h"

class CProjectorView;
class CProjectorViewWindow;
class CScoreCardView;
class FrameCore;
class FrameProjectorWindow;
class FrameViews;
class FrameWindowPort;
class ShortcutProfileFiles;

// The main window's windows the arcade game plays in.
struct ArcadeWindows {
  CWindow& frame;
  FrameViews& views;
  CScoreCardView& scoreCard;
  const std::unique_ptr<CProjectorViewWindow>& projectorView;
  FrameProjectorWindow& projector;
};

class FrameArcadeGame final : public FrameArcadePort, public ArcadeTimerHook, private ArcadePort, private ArcadeTexts {
 public:
  // The timer that takes the "Error %d" message off the view again.
  static constexpr unsigned kErrorMessageTimer = 39801;

  // window: the main form shows the gun chosen; shortcutFiles: the layouts of the shortcut keys.
  FrameArcadeGame(FrameCore& frame, FrameWindowPort& window, ShortcutProfileFiles& shortcutFiles,
                  const ArcadeWindows& windows);
  ~FrameArcadeGame() override;
  FrameArcadeGame(const FrameArcadeGame&) = delete;
  FrameArcadeGame& operator=(const FrameArcadeGame&) = delete;

  // ---- FrameArcadePort ----
  CArcadeGame* MakeArcadeGame(bool secondView) override;
  CArcadeGame* ArcadeGameMade() override { return m_game.get(); }
  ArcadeTimerHook* GameTimers() override { return m_game != nullptr ? this : nullptr; }
  void UnblankArcadeView() override;
  void StopUnitQuietly(int code) override;
  // ---- ArcadeTimerHook ----
  int OnTimer(unsigned id) override;
  bool IsActive() override { return m_game != nullptr && m_game->IsActive(); }
  void Restart() override;
  // The game goes with the frame's window (its OnDestroy).
  void Destroy();
  // The test server's "projector aim <head> <x> <y>": where the up menu puts a unit shot with that
  // spot, "aim=<error> pixel=<x>,<y> cell=<n> menu=<rectangle>" (n -1: no cell), or "aim=none" without a menu.
  std::string AimReport(const std::vector<std::string>& arguments);

 private:
  CProjectorViewWindow* ViewWindow();
  CProjectorView* View();
  static void OnViewMouse(CProjectorViewWindow* view, UINT message, WPARAM wParam, LPARAM lParam, void* user);

  // ---- ArcadePort ----
  std::uint32_t Now() override { return GetTickCount(); }
  void Wait(int ms) override { Sleep(static_cast<DWORD>(ms)); }
  void StartTimer(unsigned id, int ms) override;
  void KillTimer(unsigned id) override;
  ArcadeTexts& Texts() override { return *this; }
  CString RootText(int n) override;
  std::unique_ptr<CArcadeMenus> ReadMenus() override;
  CTextTable& MenuTable() override;
  CTextTable* CurrentMenuTable() override;
  void ClearMenuTable() override;
  int MenuCellAt(ArcadePoint point) override;
  void ClearTextBlocks() override;
  void Repaint() override;
  void ListenForClicks() override;
  int AngleToScreen(ArcadePoint& out, double u, double v) override;
  void ProjectionLimits(double& left, double& right) override;
  int ClientWidth() override;
  void* GuiFont() override { return GetStockObject(DEFAULT_GUI_FONT); }
  void ShowViewMessage(const CString& text, int seconds) override;
  void ShowStatusLine(const CString& text) override;
  bool SimulatorOpen() override;
  int HeadCount() override;
  int FieldOfView(FieldOfViewRequest& request, int heads) override;
  int Aim(AimRequest& request) override;
  void SimTarget(float x, float y, int head, int flags) override;
  void PlaySoundFile(const wchar_t* file, unsigned flags) override;
  void RunArcadeTarget() override;
  void LoadInstalledLayout(const CString& name, int flags) override;
  void PostFrameCommand(int id) override;
  void PostRoundTarget(int target, int round) override;
  void SelectTargetListEntry(int target) override;
  CString LayoutDisplayName() override;
  double ShooterHeight() override;
  int LayoutTargetCount() override;
  CString LayoutTargetName(int n) override;
  int SquadOrderCount() override;
  CString SquadOrderName(int order) override;
  std::vector<CString> AvailableGuns(int& current) override;
  void SelectGun(int gun) override;
  std::vector<CString> ShortcutNames() override;
  CString ShortcutLayout(int index) override;
  ArcadeStatusValues StatusValues(unsigned flags) override;
  // ---- ArcadeTexts: section "Arcade" ----
  CString Text(int n) override;

  FrameCore& m_frame;
  FrameWindowPort& m_window;
  ShortcutProfileFiles& m_shortcutFiles;
  ArcadeWindows m_windows;
  CMessageSection m_section;
  std::unique_ptr<CArcadeGame> m_game;
  bool m_secondView = false;
};
