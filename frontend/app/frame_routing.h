// The main frame's routing and the small decisions of its window handlers, as data and pure
// functions: which handler each private message and command runs (and which part of the program
// owns it), the minimum tracking size, what a size change keeps, which menu items a popup loses,
// the result box's button and help, the result font size. CMainFrame (win/) dispatches by them.
#pragma once
#include <cstdint>
#include <vector>

// Who owns a handler: the frame's own table, or the part of the program that builds it.
enum class HandlerOwner {
  kTable,        // the routing itself (small handlers defined with the table)
  kFrameWindow,  // creation, destruction and the window handlers
  kTargetCycle,  // selection, running, release, flight end and shot events
  kTimers,
  kSessionControl,
  kShooterAndGun,
  kLayout,
  kCommandLine,
  kReplay,
  kTraining,
  kDesign,
  kShootCommands,
  kShortcuts,
  kAfterShow,
  kSettingsAndViews,
  kTestServer,
  kSessions,
};

struct FrameRoute {
  unsigned first;  // message, or first command id
  unsigned last;   // last command id (= first for one)
  const char* handler;
  HandlerOwner owner;
};

// The private messages (WM_USER + n) in map order.
const std::vector<FrameRoute>& FramePrivateMessages();
// The commands in map order.
const std::vector<FrameRoute>& FrameCommands();
// The command's route; null for a command the frame has no entry for (the chain then decides).
const FrameRoute* FindFrameCommand(unsigned id);
const FrameRoute* FindFramePrivateMessage(unsigned message);

// Commands a menu popup loses each time it opens: always 32843, 32779, 32948, 32977, 32979,
// 32798, 33003; 32994 while "DemoMode" is negative; 32997 without a gun-motion client; 32999 and
// 33011 without the ballistics library; 33019 without Bluetooth.
struct MenuPopupState {
  int demoMode = 0;
  bool gunMotionClient = false;
  bool ballistics = false;
  bool bluetooth = false;
};
std::vector<unsigned> MenuPopupDeletions(const MenuPopupState& state);

// The minimum tracking size: 1000 x 600, or the maximised size less 200 x 150 where that size is
// at most 1000 wide or 600 high.
struct TrackSize {
  int width = 0, height = 0;
};
TrackSize MinimumTrackingSize(int maximisedWidth, int maximisedHeight);

// What a size change keeps ("WindowLeft" ... "WindowMaximized") and does with the stand window.
enum SizeType : unsigned { kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2 };
struct SizeChange {
  bool keepRectangle = false;  // the four rectangle settings take the window's rectangle
  int maximized = 0;           // the new "WindowMaximized"
  bool hideStandWindow = false;
  bool rememberStandWindow = false;  // its visibility is kept first (StandWindowHidden)
  bool restoreStandWindow = false;   // shown again when it was visible before
};
SizeChange SizeChangeFor(unsigned sizeType, bool testPlateLayout);

// The result box's button (WM_USER+40): wParam's high word picks the view (1 the second, else the
// main view), its low word is the state the view handed out.
struct ViewButtonAction {
  enum Kind { kNothing, kStandView, kEvaluateShot } kind = kNothing;
  int view = 0;               // 0 main, 1 second
  unsigned titleMessage = 0;  // 526 after the stand view, 527 after the evaluation
  unsigned newState = 0;
};
ViewButtonAction ViewButtonFor(std::uintptr_t wParam);
// The flags of the shot's evaluation: 0x40000 for a gun that is not a shotgun, with 0x8000 while
// a replay log is open, else 0x4000.
unsigned ViewButtonEvaluationFlags(int gunType, bool replayLogOpen);
// The title's state word: the view in the high word, the new state in the low word.
inline unsigned ViewButtonTitleState(int view, unsigned state) { return (static_cast<unsigned>(view) << 16) | state; }

// The result box's help (WM_USER+41).
const wchar_t* ResultHelpPage(bool shotTest, bool stopMotion);

// The result font size after a size command (32881, 32989, 32990 larger below 40; 32882, 32987
// smaller above 9; 32883 18); other commands leave it.
int ResultFontSizeAfter(unsigned command, int size);

// ---- the resources that produce the commands ----

// A menu item: its command (0: a separator) and the message of its text (0: the literal text).
struct MenuItemEntry {
  unsigned command;
  unsigned message;
  const wchar_t* literal = nullptr;
  bool initiallyDisabled = false;
};
struct MenuPopupEntry {
  unsigned message;  // the popup's text
  std::vector<MenuItemEntry> items;
};
// The main menu (resource 128): its texts are root messages.
const std::vector<MenuPopupEntry>& MainMenuTable();
// The course designer's menu (resource 314): its texts are messages of section "LayoutDesign".
const std::vector<MenuPopupEntry>& DesignerMenuTable();
inline constexpr wchar_t kDesignerMenuSection[] = L"LayoutDesign";

// An accelerator: a virtual key with its modifiers (the accelerator table's flag bits).
enum AcceleratorModifier : unsigned { kAccelShift = 0x04, kAccelControl = 0x08, kAccelAlt = 0x10 };
struct AcceleratorEntry {
  unsigned key;
  unsigned modifiers;
  unsigned command;
};
// Accelerator tables 128 (the frame's) and 314 (the course designer's).
const std::vector<AcceleratorEntry>& MainAcceleratorTable();
const std::vector<AcceleratorEntry>& DesignerAcceleratorTable();
// Toolbar 128: its commands in order (0: a separator), 16 x 15 pixel buttons.
const std::vector<unsigned>& MainToolBarTable();
inline constexpr int kToolBarButtonWidth = 16;
inline constexpr int kToolBarButtonHeight = 15;

// WM_USER+73: the session uploads for codes 1 and 2 only.
inline bool UploadScoreWanted(unsigned code, bool session) { return session && (code == 1 || code == 2); }
