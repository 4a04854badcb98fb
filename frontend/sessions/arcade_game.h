// CArcadeGame: arcade mode. Between targets a menu of the menu file (arcade_menus.h) is shown
// as a table on the projector; the shooter picks an entry by shooting at it (or an operator
// clicks it in the projector window), the game carries it out and hands the target cycle back
// to the main frame. It also writes the projector's status line.
//
//   CArcadeGame game(port);
//   game.Open();                     // the "Root" menu; timer 35 closes it after 10 s
//   game.OnShot(&shot);              // a raw shot of the unit while IsActive()
//   game.OnTimer(35);                // the time-out: the next arcade target
//
// The game reaches the projector view, the engine, the frame and the clock only through
// ArcadePort; times come from its clock, so tests move them. A shot that comes within 250 ms
// of a choice is swallowed (it was meant for the menu), and a cell that names nothing does
// nothing. Portable.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/panels/text_table.h"
#include "platform/core/cstring.h"
#include "sessions/arcade_menus.h"
#include "sessions/session_frame.h"
#include "vkgraph.h"
#include "vkgraph_field.h"

class CShotLog;

// What the game reads of a raw shot record of the unit.
struct ArcadeShot {
  int spotX = 0, spotY = 0;  // the imager's spot (bytes 4 and 6)
  int head = 0;              // the head that saw it (byte 16), 1 or 2
};

struct ArcadePoint {
  int x = 0, y = 0;
};

// A member of the active squad as the status line lists him.
struct ArcadeSquadMember {
  CString name;
  int number = 0;     // his squad entry's number
  int nextRound = 0;  // the round of the layout target that is his next target; 0: none
  bool turn = false;  // the shooter whose turn it is
};

// What the status line shows besides the given text.
struct ArcadeStatusValues {
  CString scoreText;  // the frame's score text
  CString marks;      // the score card's marks (empty in squad card mode)
  CString targetName;
  bool squadCardMode = false;
  int roundCount = 0;  // the layout's rounds
  std::vector<ArcadeSquadMember> squad;
  bool exercise = false;  // a current exercise of a training plan
  CString exerciseName, exerciseEntry, trainingShooter;
};

// Timer of the menu's time-out.
constexpr unsigned kArcadeTimer = 35;

// Frame commands and messages the game posts.
enum ArcadeFrameCommand : int {
  kArcadeAlignMuzzle = 32867,
};

// What the arcade game reaches. The main frame implements it over its projector view, the
// simulator view's engine binding, itself and the window timers; tests record it.
class ArcadePort {
 public:
  virtual ~ArcadePort() = default;
  // ---- clock and timer 35 ----
  virtual std::uint32_t Now() = 0;  // milliseconds
  virtual void Wait(int ms) = 0;
  virtual void StartTimer(unsigned id, int ms) = 0;
  virtual void KillTimer(unsigned id) = 0;
  // ---- texts ----
  virtual ArcadeTexts& Texts() = 0;  // section "Arcade"
  virtual CString RootText(int n) = 0;
  // The menu file read anew.
  virtual std::unique_ptr<CArcadeMenus> ReadMenus() = 0;
  // ---- the projector view ----
  // The view's menu table, made or emptied.
  virtual CTextTable& MenuTable() = 0;
  // The view's menu table as it stands; null when it has none.
  virtual CTextTable* CurrentMenuTable() = 0;
  virtual void ClearMenuTable() = 0;
  // The menu table's cell under the pixel: column x 65536 + row, or -1.
  virtual int MenuCellAt(ArcadePoint point) = 0;
  // The views' text blocks cleared and reset, their message cleared.
  virtual void ClearTextBlocks() = 0;
  virtual void Repaint() = 0;
  // The view's clicks reach OnProjectorClick from now on.
  virtual void ListenForClicks() = 0;
  // A plane angle (yaw, pitch) to a pixel: 0 or the error.
  virtual int AngleToScreen(ArcadePoint& out, double u, double v) = 0;
  // The projection's two stored horizontal limits.
  virtual void ProjectionLimits(double& left, double& right) = 0;
  virtual int ClientWidth() = 0;
  virtual void* GuiFont() = 0;
  // A message on the game's view for some seconds.
  virtual void ShowViewMessage(const CString& text, int seconds) = 0;
  // The status line on every projector view (placement 5, flag 0x100).
  virtual void ShowStatusLine(const CString& text) = 0;
  // ---- the engine ----
  virtual bool SimulatorOpen() = 0;
  virtual int HeadCount() = 0;  // 1 or 2
  virtual int FieldOfView(FieldOfViewRequest& request, int heads) = 0;
  virtual int Aim(AimRequest& request) = 0;
  // The laser parked at a static target.
  virtual void SimTarget(float x, float y, int head, int flags) = 0;
  virtual void PlaySoundFile(const wchar_t* file, unsigned flags) = 0;
  // ---- the frame ----
  virtual void RunArcadeTarget() = 0;
  // LoadInstalledLayout (flags) and the current layout first in the recent layouts.
  virtual void LoadInstalledLayout(const CString& name, int flags) = 0;
  virtual void PostFrameCommand(int id) = 0;
  // WM_USER+55 (target, round).
  virtual void PostRoundTarget(int target, int round) = 0;
  virtual void SelectTargetListEntry(int target) = 0;
  virtual CString LayoutDisplayName() = 0;
  virtual double ShooterHeight() = 0;
  virtual int LayoutTargetCount() = 0;
  virtual CString LayoutTargetName(int n) = 0;  // from 1
  virtual int SquadOrderCount() = 0;
  virtual CString SquadOrderName(int order) = 0;  // from 0; empty when it has none
  // The current shooter's available guns; current gets the current one's index (-1 none).
  virtual std::vector<CString> AvailableGuns(int& current) = 0;
  // Gun g current (SetShooter with flag 5), shooter and gun shown on the main form.
  virtual void SelectGun(int gun) = 0;
  // The keyboard shortcuts in key order: their names and their layouts.
  virtual std::vector<CString> ShortcutNames() = 0;
  virtual CString ShortcutLayout(int index) = 0;
  virtual ArcadeStatusValues StatusValues(unsigned flags) = 0;
};

// ---- plain rules ----
// Rows and columns of a menu of n cells: the width when it is 1 or more; else, above 25 cells,
// 5 columns; else the file's cell layout.
void ArcadeMenuGrid(const CArcadeMenus& menus, int width, int cells, int& rows, int& columns);
// The pitch range kept between 1.0 m and 2.5 m above the floor for the shooter's eye height.
void ClampArcadeMenuPitch(double shooterHeight, float& low, float& high);
// The menu's rectangle when the engine gives no field of view: around the point of yaw 0.
TableRect ArcadeFallbackRect(ArcadePoint centre);
// The menu's rectangle narrowed to the table on a wide projector.
TableRect NarrowArcadeMenuRect(const TableRect& rect, int clientWidth, int naturalWidth);
// The leading cells' count written for a menu: what it lists first.
unsigned ArcadeListKind(unsigned menuFlags);
// The status message for the status line's flags.
int ArcadeStatusMessage(unsigned flags, bool exercise);
// The squad's order as the status line shows it (message 50 or 51 per member, "|" between).
CString ArcadeSquadStatus(ArcadeTexts& texts, const std::vector<ArcadeSquadMember>& squad, int roundCount);
// "!n" of a message replaced by items[n - 1].
CString FormatArcadeMessage(const CString& text, const std::vector<CString>& items);

// What a chosen cell does.
enum class ArcadeAction {
  kNothing,     // stays up
  kSubMenu,     // another menu of the file
  kLoadWorld,   // an installed layout
  kAlign,       // the muzzle aligned
  kStartRound,  // WM_USER+55 (0, 0)
  kFinish,      // an item without a known command: the menu closes
  kTarget,      // target g + 1 of the layout
  kGun,         // gun g
  kShortcut,    // shortcut g's layout
  kSquadOrder,  // squad order g
};
ArcadeAction ChooseArcadeAction(const CArcadeMenu& menu, const CArcadeMenu* item, int index, int leading);

class CArcadeGame : public ArcadeGame {
 public:
  static constexpr std::uint32_t kGuardMs = 250;
  static constexpr int kMarkMs = 100;
  static constexpr int kErrorSeconds = 5;
  static constexpr float kHeadLateral = 0.3f;

  explicit CArcadeGame(ArcadePort& port);
  ~CArcadeGame() override;
  CArcadeGame(const CArcadeGame&) = delete;
  CArcadeGame& operator=(const CArcadeGame&) = delete;

  // The menus read anew and "Root" shown; null within 250 ms of the last action.
  CArcadeMenus* Open();
  void OpenMenu(const wchar_t* name);
  void ComputeMenuRect();
  void ShowMenu(CArcadeMenu* menu);
  // The item of a table cell (row from 1 below the title); null when it names none.
  CArcadeMenu* ItemAtCell(int row, int column) const;
  void OnShot(const ArcadeShot* shot);
  // Where a shot lands on the projector: 0 and the pixel, else the engine's or the view's error
  // (-1 for a head the unit does not have).
  int ShotPixel(const ArcadeShot& shot, ArcadePoint& pixel);
  // True when the chosen entry finished the menu.
  bool SelectCell(ArcadePoint point);
  bool OnTimer(unsigned id);
  // A click in a projector view (fromGameView: the game's own view).
  void OnProjectorClick(bool fromGameView, ArcadePoint point);
  void Restart();
  bool IsActive();
  void ShowStatus(const CString& text, unsigned flags, const CShotLog* log);
  void ShowStatusMessage(int n, unsigned flags, const CShotLog* log);
  // The sessions' result display: the display mode is the status flags.
  void ShowResult(int message, const CShotLog* log, int displayMode) override {
    ShowStatusMessage(message, static_cast<unsigned>(displayMode), log);
  }

  // ---- state, read by the frame and the tests ----
  bool MenuUp() const { return m_menuUp; }
  bool Armed() const { return m_armed; }
  int LeadingCells() const { return m_leading; }
  const TableRect& MenuRect() const { return m_menuRect; }
  const CArcadeMenu* CurrentMenu() const { return m_current; }
  CArcadeMenus* Menus() const { return m_menus.get(); }
  const CString& StatusText() const { return m_status; }
  float AimOffset(int head, int axis) const { return m_offsets[head == 2 ? 1 : 0][axis == 1 ? 1 : 0]; }

 private:
  struct StaticTarget {
    float x = 0, y = 0;
    std::uint16_t head = 0, flags = 0;
  };
  void Acted() {
    m_lastAction = m_port.Now();
    m_acted = true;
  }
  bool WithinGuard();
  int MenuColumns(const CArcadeMenu& menu) const;
  void FinishChoice(bool finished);

  ArcadePort& m_port;
  StaticTarget m_parked;
  bool m_menuUp = false;
  bool m_armed = false;
  int m_timeout = 10;  // seconds
  std::uint32_t m_lastAction = 0;
  bool m_acted = false;
  int m_leading = 0;
  std::unique_ptr<CArcadeMenus> m_menus;
  CArcadeMenu* m_current = nullptr;
  CString m_status;
  FieldOfViewRequest m_fieldOfView{};
  TableRect m_menuRect;
  float m_offsets[2][2] = {};  // yaw, pitch of head 1 and head 2
};
