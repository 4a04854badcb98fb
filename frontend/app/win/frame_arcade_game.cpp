/*
 * Joins the arcade game to the main frame in both directions: the frame makes, restarts and
 * destroys the game and passes timers to it, and the game reaches the projector view, the unit and
 * the layout through the ArcadePort overrides. MakeArcadeGame has to come first, since it chooses
 * between the two possible views and loads the "Arcade" texts. The view is looked up again at each
 * call through View(), so a projector window that is gone is met as null. Mouse clicks come back
 * through OnViewMouse, and timers through the frame's window.
 */
#include "app/win/frame_arcade_game.h"

#include <cstdio>
#include <cstdlib>

#include "app/frame_training.h"
#include "app/shortcut_store.h"
#include "app/frame_core.h"
#include "app/frame_ports.h"
#include "app/win/frame_projector_window.h"
#include "app/win/frame_views.h"
#include "app/win/shortcut_dialogs.h"
#include "sessions/win/score_card_view.h"
#include "data/gun_details.h"
#include "data/target_round.h"
#include "data/user_details.h"
#include "projector/win/projector_view_window.h"
#include "projector/win/projector_window.h"
#include "simulator/sim_events.h"

namespace {

// PostRoundTarget posts this to the frame with the target in WPARAM and the round in LPARAM; the
// frame's handler has to use the same number and order.
constexpr UINT kArcadeRoundTargetMessage = WM_USER + 55;
constexpr int kArcadeStatusPlacement = 5;
constexpr unsigned kArcadeStatusFlags = 0x100;
constexpr int kArcadeErrorKind = 1;

}  // namespace

// ArcadeWindows holds references, so the copy kept here still points at the frame's own windows,
// which must outlive this object.
FrameArcadeGame::FrameArcadeGame(FrameCore& frame, FrameWindowPort& window, ShortcutProfileFiles& shortcutFiles,
                                 const ArcadeWindows& windows)
    : m_frame(frame), m_window(window), m_shortcutFiles(shortcutFiles), m_windows(windows) {}

FrameArcadeGame::~FrameArcadeGame() = default;

// The callback carries a raw pointer to this object, so it is taken off the view before the game
// goes. Afterwards MakeArcadeGame may build a new game, on either view.
void FrameArcadeGame::Destroy() {
  if (CProjectorViewWindow* window = ViewWindow()) window->SetMouseCallback(nullptr, nullptr);
  m_game.reset();
}

// The embedded view is read through a reference to the frame's own unique_ptr, so a window made,
// replaced or dropped later is seen here without any notice. Null means that the chosen window
// does not exist now.
CProjectorViewWindow* FrameArcadeGame::ViewWindow() {
  if (m_secondView) return m_windows.projectorView.get();
  CProjectorWindow* window = m_windows.projector.Window();
  return window != nullptr ? &window->ViewWindow() : nullptr;
}

CProjectorView* FrameArcadeGame::View() {
  CProjectorViewWindow* window = ViewWindow();
  return window != nullptr ? &window->View() : nullptr;
}

// A game already made is returned as it is and secondView is then ignored: the game stays on its
// first view until Destroy. Without a view no game is made and null is returned, so a later call
// can try again.
CArcadeGame* FrameArcadeGame::MakeArcadeGame(bool secondView) {
  if (m_game != nullptr) return m_game.get();
  m_secondView = secondView;
  if (View() == nullptr) return nullptr;
  if (!m_section.IsLoaded()) m_section.LoadSubSection(RootMessageSection, L"Arcade");
  // ArcadePort is a private base, so the conversion has to happen inside this class; make_unique
  // could not do it from a plain *this.
  ArcadePort& port = *this;
  m_game = std::make_unique<CArcadeGame>(port);
  m_frame.SettingsPart().NoteArcadeGameMade();
  return m_game.get();
}

void FrameArcadeGame::UnblankArcadeView() {
  if (CProjectorView* view = View()) view->SetBlankScreen(false, false);
}

void FrameArcadeGame::StopUnitQuietly(int code) {
  if (!m_frame.SimulatorOpened()) return;
  // The stop's own event must not reach the frame as a simulator event.
  SimEventState& events = SimEventState::Instance();
  // The event window is set aside only while SimStop runs and then put back, so later events reach
  // the frame again. A return between the two calls would leave the frame without simulator
  // events.
  void* window = events.EventWindow();
  events.SetEventWindow(nullptr);
  m_windows.views.mainView.SimStop(code);
  events.SetEventWindow(window);
}

// Returns 1 when the timer was taken and 0 when it belongs to someone else.
int FrameArcadeGame::OnTimer(unsigned id) {
  // Checked before the game, so an error message is also removed after the game has been
  // destroyed. A window timer repeats until it is killed, hence the stop on the first tick.
  if (id == kErrorMessageTimer) {
    ::KillTimer(m_windows.frame.m_hWnd, id);
    if (CProjectorView* view = View()) view->ShowMessage(nullptr, 0, 0);
    return 1;
  }
  return m_game != nullptr && m_game->OnTimer(id) ? 1 : 0;
}

// Takes exactly four arguments, for example "aim", "1", "400", "300" for head 1 and spot 400,300.
// Text that is not a number counts as 0, as atoi reads it.
std::string FrameArcadeGame::AimReport(const std::vector<std::string>& arguments) {
  if (arguments.size() != 4 || arguments[0] != "aim") return "aim=bad";
  if (m_game == nullptr || !m_game->IsActive()) return "aim=none";
  ArcadeShot shot;
  shot.head = std::atoi(arguments[1].c_str());
  shot.spotX = std::atoi(arguments[2].c_str());
  shot.spotY = std::atoi(arguments[3].c_str());
  ArcadePoint pixel;
  const int error = m_game->ShotPixel(shot, pixel);
  // The pixel is looked up in the menu only when ShotPixel returned 0; after an error the cell is
  // reported as -1, the same as a pixel outside the cells.
  const int cell = error == 0 ? MenuCellAt(pixel) : -1;
  const TableRect& menu = m_game->MenuRect();
  // Eight numbers of at most 11 characters make 88, the fixed text adds 27 and the terminator 1:
  // 116 in all, so 128 is enough. A field added to the report needs this sum done again.
  char text[128];
  std::snprintf(text, sizeof text, "aim=%d pixel=%d,%d cell=%d menu=%d,%d,%d,%d", error, pixel.x, pixel.y, cell,
                menu.left, menu.top, menu.right, menu.bottom);
  return text;
}

void FrameArcadeGame::Restart() {
  if (m_game != nullptr) m_game->Restart();
}

// Static because the view takes a plain function pointer; user is the object that ListenForClicks
// passed along. Messages other than a left button press are ignored.
void FrameArcadeGame::OnViewMouse(CProjectorViewWindow* view, UINT message, WPARAM, LPARAM lParam, void* user) {
  auto* self = static_cast<FrameArcadeGame*>(user);
  if (message != WM_LBUTTONDOWN || self->m_game == nullptr) return;
  // LOWORD and HIWORD are unsigned, so the cast to short keeps positions left of or above the view
  // negative: 0xFFFF becomes -1, not 65535.
  const ArcadePoint point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  // The first argument tells the game whether the click came from the view it plays on.
  self->m_game->OnProjectorClick(view == self->ViewWindow(), point);
}

// ---- ArcadePort ------------------------------------------------------------------------------

void FrameArcadeGame::StartTimer(unsigned id, int ms) {
  ::SetTimer(m_windows.frame.m_hWnd, id, static_cast<UINT>(ms), nullptr);
}

void FrameArcadeGame::KillTimer(unsigned id) { ::KillTimer(m_windows.frame.m_hWnd, id); }

CString FrameArcadeGame::RootText(int n) { return RootMessageSection.GetText(static_cast<UINT>(n)); }

// Gives an empty string, not null, while the section is not loaded or has no such text.
CString FrameArcadeGame::Text(int n) {
  const wchar_t* text = m_section.IsLoaded() ? m_section.GetText(static_cast<UINT>(n)) : nullptr;
  return text != nullptr ? CString(text) : CString();
}

std::unique_ptr<CArcadeMenus> FrameArcadeGame::ReadMenus() { return std::make_unique<CArcadeMenus>(m_frame.App()); }

CTextTable& FrameArcadeGame::MenuTable() { return View()->GetFormattedTextBlock(); }

CTextTable* FrameArcadeGame::CurrentMenuTable() {
  CProjectorView* view = View();
  return view != nullptr ? view->FormattedTextBlock() : nullptr;
}

void FrameArcadeGame::ClearMenuTable() {
  if (CProjectorView* view = View()) view->ClearFormattedText();
}

int FrameArcadeGame::MenuCellAt(ArcadePoint point) {
  CProjectorView* view = View();
  return view != nullptr ? view->HitTestFormattedText(PixelPoint{point.x, point.y}) : -1;
}

// Works on the whole projector view group, not only on the view the game plays on.
void FrameArcadeGame::ClearTextBlocks() {
  CProjectorViewGroup& group = m_windows.projector.Group();
  group.ClearText(3);
  group.Reset();
  group.ShowMessage(nullptr, 0, 0);
}

void FrameArcadeGame::Repaint() {
  if (CProjectorView* view = View()) view->Invalidate(true);
}

void FrameArcadeGame::ListenForClicks() {
  if (CProjectorViewWindow* window = ViewWindow()) window->SetMouseCallback(&FrameArcadeGame::OnViewMouse, this);
}

// Returns 0 on success. Without a view, out is left untouched; with one it is written even on an
// error, so callers must test the result before using the point.
int FrameArcadeGame::AngleToScreen(ArcadePoint& out, double u, double v) {
  CProjectorView* view = View();
  if (view == nullptr) return CProjectorView::kNoDirectProjection;
  PixelPoint pixel;
  const int error = view->AngleToScreen(pixel, u, v);
  out = ArcadePoint{pixel.x, pixel.y};
  return error;
}

// Elements 0 and 2 of the projection rectangle are its left and right limits. Without a view both
// come out as 0.0, a range of no width.
void FrameArcadeGame::ProjectionLimits(double& left, double& right) {
  CProjectorView* view = View();
  left = view != nullptr ? view->ProjectionRect()[0] : 0.0;
  right = view != nullptr ? view->ProjectionRect()[2] : 0.0;
}

int FrameArcadeGame::ClientWidth() {
  CProjectorView* view = View();
  return view != nullptr ? view->Client().right : 0;
}

// The timer runs on the frame's window, and OnTimer takes the message off again: 5 seconds are set
// as 5000 ms. A second message reuses the same timer id, which restarts the time, so it is shown
// for its full length.
void FrameArcadeGame::ShowViewMessage(const CString& text, int seconds) {
  CProjectorView* view = View();
  if (view == nullptr) return;
  view->ShowMessage(text, kArcadeErrorKind, 0);
  ::SetTimer(m_windows.frame.m_hWnd, kErrorMessageTimer, static_cast<UINT>(seconds * 1000), nullptr);
}

void FrameArcadeGame::ShowStatusLine(const CString& text) {
  m_windows.projector.Group().ShowMessage(text, kArcadeStatusPlacement, kArcadeStatusFlags);
}

bool FrameArcadeGame::SimulatorOpen() { return m_frame.SimulatorOpened(); }

// Limits the configured count to 1 or 2: 0 gives 1, and 3 gives 2.
int FrameArcadeGame::HeadCount() { return m_frame.App().SimulatorHeadCount > 1 ? 2 : 1; }

int FrameArcadeGame::FieldOfView(FieldOfViewRequest& request, int heads) {
  // Head 0 asks for both heads' fields.
  return m_windows.views.SimulatorBinding().FieldOfView(static_cast<std::uint16_t>(heads == 2 ? 0 : 1), &request);
}

int FrameArcadeGame::Aim(AimRequest& request) { return m_windows.views.SimulatorBinding().Aim(&request); }

void FrameArcadeGame::SimTarget(float x, float y, int head, int flags) {
  // Cleared first, so that a field not set below never goes to the unit with a random value.
  SimTargetRecord record{};
  record.x = x;
  record.y = y;
  record.head = static_cast<std::uint16_t>(head);
  record.flags = static_cast<std::uint16_t>(flags);
  // The menu is shot at: a move switches the head's detection off, so it comes on again once the
  // laser is parked.
  record.options = kTargetOptionDetect;
  m_windows.views.mainView.SimTarget(&record);
}

void FrameArcadeGame::PlaySoundFile(const wchar_t* file, unsigned flags) { m_frame.PlaySoundFile(file, flags); }

void FrameArcadeGame::RunArcadeTarget() { m_frame.TargetCyclePart().RunArcadeTarget(0); }

// A negative result is a failed load and leaves the recent list alone. The path is read after the
// load, so it is that of the new layout.
void FrameArcadeGame::LoadInstalledLayout(const CString& name, int flags) {
  if (m_frame.LoadInstalledLayout(name, flags) < 0) return;
  m_frame.App().AddRecentLayout(m_frame.CurrentLayoutPath());
}

// Posted, not sent: the command runs from the message loop after the game's current call has
// returned, not in the middle of it.
void FrameArcadeGame::PostFrameCommand(int id) { m_windows.frame.PostMessage(WM_COMMAND, static_cast<WPARAM>(id), 0); }

void FrameArcadeGame::PostRoundTarget(int target, int round) {
  m_windows.frame.PostMessage(kArcadeRoundTargetMessage, static_cast<WPARAM>(target), static_cast<LPARAM>(round));
}

// The list may hold entries ahead of the targets: with an offset of 1, target 3 selects item 4.
void FrameArcadeGame::SelectTargetListEntry(int target) {
  m_frame.SelectTargetListItem(m_frame.TargetListOffset() + target);
}

CString FrameArcadeGame::LayoutDisplayName() { return m_frame.CurrentLayout().GetDisplayName(); }

double FrameArcadeGame::ShooterHeight() { return m_frame.App().ShooterHeight; }

int FrameArcadeGame::LayoutTargetCount() { return m_frame.CurrentLayout().GetTargetCount(); }

CString FrameArcadeGame::LayoutTargetName(int n) {
  const LayoutTarget* target = m_frame.CurrentLayout().GetTarget(n);
  return target != nullptr ? CString(target->name) : CString();
}

int FrameArcadeGame::SquadOrderCount() { return m_frame.CurrentLayout().GetRoundCount(); }

CString FrameArcadeGame::SquadOrderName(int order) {
  const CTargetRound* round = m_frame.GetLayout()->GetSquadOrder(order);
  return round != nullptr ? round->GetName() : CString();
}

// current becomes the position of the frame's gun in the returned names, for example 2 for the
// third, or -1 when there is no user or the gun is not among them. SelectGun takes a position in
// this same order.
std::vector<CString> FrameArcadeGame::AvailableGuns(int& current) {
  std::vector<CGunDetails*> guns;
  if (m_frame.CurrentUser() != nullptr) Users(m_frame.App()).GetAvailableGuns(guns, m_frame.CurrentUser());
  std::vector<CString> names;
  current = -1;
  for (CGunDetails* gun : guns) {
    if (gun == m_frame.CurrentGun()) current = static_cast<int>(names.size());
    names.push_back(gun->name);
  }
  return names;
}

// Fetches the list again instead of keeping the one from AvailableGuns, so a position means the
// same gun only while the user and the guns are unchanged. One out of range is ignored.
void FrameArcadeGame::SelectGun(int gun) {
  std::vector<CGunDetails*> guns;
  if (m_frame.CurrentUser() == nullptr) return;
  Users(m_frame.App()).GetAvailableGuns(guns, m_frame.CurrentUser());
  if (gun < 0 || gun >= static_cast<int>(guns.size())) return;
  m_frame.SetShooter(m_frame.CurrentUser(), guns[static_cast<size_t>(gun)], 5);
  // The gun is read back from the frame, so the form shows what SetShooter left in place.
  m_window.ShowShooter(m_frame.CurrentUser(), m_frame.CurrentGun());
}

std::vector<CString> FrameArcadeGame::ShortcutNames() {
  CShortcutStore store(m_frame.App(), m_shortcutFiles);
  if (store.ReadIndex() == 0) store.OpenReadOnly();
  std::vector<ShortcutRecord> records;
  store.AssignKeys(records, kShortcutKeyCount);
  std::vector<CString> names;
  for (const ShortcutRecord& record : records) names.push_back(record.name);
  return names;
}

// Builds the records the same way as ShortcutNames, so an index into those names finds the
// matching layout. An index out of range gives an empty string.
CString FrameArcadeGame::ShortcutLayout(int index) {
  CShortcutStore store(m_frame.App(), m_shortcutFiles);
  if (store.ReadIndex() == 0) store.OpenReadOnly();
  std::vector<ShortcutRecord> records;
  store.AssignKeys(records, kShortcutKeyCount);
  return index >= 0 && index < static_cast<int>(records.size()) ? records[static_cast<size_t>(index)].layout
                                                                : CString();
}

// The frame's arcade part supplies the values; the entry text is added here because it comes from
// the score card window, and only during an exercise with a card shown.
ArcadeStatusValues FrameArcadeGame::StatusValues(unsigned) {
  ArcadeStatusValues values = m_frame.Arcade().Status();
  const FrameTraining& training = m_frame.Training();
  if (values.exercise && training.ShownCard() != nullptr)
    values.exerciseEntry = m_windows.scoreCard.GetExerciseEntryText(*training.ShownCard(), training.ShownCardEntry());
  return values;
}
