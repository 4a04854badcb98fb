/*
 * Runs the arcade menu from drawing to choice and builds the status line. OpenMenu has ShowMenu
 * size the rectangle and fill the table, then starts the time-out and marks the menu as up. A shot
 * becomes a pixel in ShotPixel, a click already is one, and both go through SelectCell to
 * FinishChoice, which either calls Restart or starts the time-out again. m_current, m_leading and
 * the column count must describe the table as drawn, because a hit cell is turned back into an
 * entry from them. The functions before the class hold the rules that need no port.
 */
#include "sessions/arcade_game.h"

#include <algorithm>

#include "data/shot_log.h"
#include "foundation/played_sounds.h"

namespace {

// The field-of-view request's mode word (surface 0, flags 0x47) and its margin.
constexpr std::uint32_t kArcadeFieldMode = 4653056;
constexpr float kArcadeFieldStep = 0.05f;
constexpr float kArcadeMenuPitch = 0.1f;
constexpr int kArcadeTitleHeight = 35;
constexpr int kArcadeRowHeight = 100;
constexpr unsigned kArcadeCellStyle = 2;
constexpr int kArcadeNoNameMessage = 701;
constexpr unsigned kArcadeSoundFlags = 0x20003;
constexpr int kArcadeWorldFlags = 7;
constexpr int kArcadeWideColumns = 5;

bool ArcadeCommandIs(const CString& command, const wchar_t* word) { return command.CompareNoCase(word) == 0; }

CString ArcadeTwoPlaces(double value) {
  CString text;
  text.Format(L"%0.2f", value);
  return text;
}

}  // namespace

// ---- plain rules -------------------------------------------------------------------------

void ArcadeMenuGrid(const CArcadeMenus& menus, int width, int cells, int& rows, int& columns) {
  // The rows are a division rounded up: width 3 with 7 cells gives (7 + 2) / 3 = 3 rows, and 26
  // cells without a width give 5 columns and (26 + 4) / 5 = 6 rows.
  if (width >= 1) {
    columns = width;
    rows = (cells + width - 1) / width;
  } else if (cells > CArcadeMenus::kLayouts) {
    columns = kArcadeWideColumns;
    rows = (cells + kArcadeWideColumns - 1) / kArcadeWideColumns;
  } else {
    rows = menus.GetRows(cells);
    columns = menus.GetColumns(cells);
  }
}

// The pitch is added to the eye height as it stands. For a height of 1.6, a low of -0.9 would
// reach 0.7 and becomes -0.6, and a high of 1.2 would reach 2.8 and becomes 0.9.
void ClampArcadeMenuPitch(double shooterHeight, float& low, float& high) {
  if (shooterHeight + low < 1.0) low = static_cast<float>(1.0 - shooterHeight);
  if (high + shooterHeight > 2.5) high = static_cast<float>(2.5 - shooterHeight);
}

TableRect ArcadeFallbackRect(ArcadePoint centre) {
  return TableRect{centre.x - 200, centre.y - 120, centre.x + 200, centre.y + 100};
}

// A rectangle no wider than half the client area is returned as it is; a wider one shrinks around
// its centre and never grows. With a client width of 1920, a rectangle from 200 to 1600 and a
// natural width of 800, the centre is 900 and the result runs from 500 to 1300.
TableRect NarrowArcadeMenuRect(const TableRect& rect, int clientWidth, int naturalWidth) {
  const int width = rect.Width();
  if (clientWidth / 2 >= width) return rect;
  int w = naturalWidth;
  // A natural width that is missing or no smaller than the rectangle is replaced by three quarters
  // of the client width, capped at the rectangle's own width.
  if (w < 1 || w >= width) w = std::min(clientWidth * 3 / 4, width);
  TableRect narrowed = rect;
  const int centre = (rect.left + rect.right) / 2;
  narrowed.left = centre - w / 2;
  narrowed.right = narrowed.left + w;
  return narrowed;
}

// A menu with several list flags lists one kind only, the first match in this order. ShowMenu and
// ChooseArcadeAction both ask here, so the cells drawn and the action taken agree.
unsigned ArcadeListKind(unsigned menuFlags) {
  for (unsigned kind : {kArcadeTargets, kArcadeGuns, kArcadeShortcuts, kArcadeRounds}) {
    if ((menuFlags & kind) != 0) return kind;
  }
  return 0;
}

// The order of the tests is the priority. Flags 0x28 during an exercise give 4, because 8 is
// tested before 0x20; 0x20 alone gives 7 with an exercise and 3 without one.
int ArcadeStatusMessage(unsigned flags, bool exercise) {
  if ((flags & 0x10) != 0) return (flags & 8) != 0 ? 6 : 9;
  if ((flags & 8) != 0) return 4;
  if ((flags & 0x40) != 0) return 8;
  if ((flags & 0x20) != 0 && exercise) return 7;
  if ((flags & 0x80) != 0) return 60;
  return flags != 0 ? 3 : 2;
}

// Item texts are appended without being scanned again, so a "!1" inside an item stays as it is. A
// number with no item, such as "!0", is dropped from the output, while a "!" without a digit after
// it is copied.
CString FormatArcadeMessage(const CString& text, const std::vector<CString>& items) {
  CString out;
  const int length = text.GetLength();
  for (int i = 0; i < length; ++i) {
    const wchar_t c = text[i];
    if (c != L'!' || i + 1 >= length || text[i + 1] < L'0' || text[i + 1] > L'9') {
      out += c;
      continue;
    }
    int n = 0;
    int j = i + 1;
    // At most two digits are read, enough for the twelve status items: "!123" is item 12 followed
    // by a plain "3".
    for (; j < length && j < i + 3 && text[j] >= L'0' && text[j] <= L'9'; ++j) n = n * 10 + (text[j] - L'0');
    if (n >= 1 && n <= static_cast<int>(items.size())) out += items[static_cast<size_t>(n - 1)];
    // The loop's own increment then goes on with the first character after the number.
    i = j - 1;
  }
  return out;
}

CString ArcadeSquadStatus(ArcadeTexts& texts, const std::vector<ArcadeSquadMember>& squad, int roundCount) {
  // One pass more than there are rounds, so that members without a next target come last. With 2
  // rounds and A next in round 2, B in round 1 and C at 0, the order is B, A, C; members of the
  // same round keep their squad order.
  const int last = roundCount + 1;
  CString out;
  for (int round = 1; round <= last; ++round) {
    for (const ArcadeSquadMember& member : squad) {
      const bool counts = member.nextRound == round || (member.nextRound <= 0 && round == last);
      if (!counts) continue;
      CString message = member.turn ? texts.Text(51) : CString();
      // Message 50 also serves the shooter whose turn it is when message 51 has no text.
      if (message.IsEmpty()) message = texts.Text(50);
      CString number;
      number.Format(L"%d", member.number);
      if (!out.IsEmpty()) out += L"|";
      out += FormatArcadeMessage(message, {member.name, number});
    }
  }
  return out;
}

// An item found at the cell decides alone; index and leading matter only when item is null.
ArcadeAction ChooseArcadeAction(const CArcadeMenu& menu, const CArcadeMenu* item, int index, int leading) {
  if (item != nullptr) {
    const CString& command = item->command;
    if (!command.IsEmpty() && command[0] == L'[') return ArcadeAction::kSubMenu;
    if (command.IsEmpty()) return ArcadeAction::kNothing;
    // Tested before the command words, so a layout that happens to be named "align" is loaded and
    // not taken for the command.
    if ((item->flags & kArcadeWorldItem) != 0) return ArcadeAction::kLoadWorld;
    if (ArcadeCommandIs(command, L"align")) return ArcadeAction::kAlign;
    if (ArcadeCommandIs(command, L"startround")) return ArcadeAction::kStartRound;
    return ArcadeAction::kFinish;
  }
  // A cell past what the menu lists names nothing: the menu stays up.
  const unsigned kind = ArcadeListKind(menu.flags);
  if (kind == 0 || index < 0 || index >= leading) return ArcadeAction::kNothing;
  switch (kind) {
    case kArcadeTargets:
      return ArcadeAction::kTarget;
    case kArcadeGuns:
      return ArcadeAction::kGun;
    case kArcadeShortcuts:
      return ArcadeAction::kShortcut;
    default:
      return ArcadeAction::kSquadOrder;
  }
}

// ---- the game ------------------------------------------------------------------------------

CArcadeGame::CArcadeGame(ArcadePort& port) : m_port(port) {
  // Starting offsets for two heads, used until ComputeMenuRect gets a field of view from the
  // engine; a single head starts at 0.
  if (m_port.HeadCount() == 2) {
    m_offsets[0][0] = -kHeadLateral;
    m_offsets[1][0] = kHeadLateral;
  }
}

CArcadeGame::~CArcadeGame() = default;

// The unsigned difference stays right when the millisecond clock wraps: from 0xFFFFFFF0 to 0x10 is
// 32 ms. m_acted keeps the initial m_lastAction of 0 from counting as an action.
bool CArcadeGame::WithinGuard() { return m_acted && m_port.Now() - m_lastAction <= kGuardMs; }

// Stays true for a moment after the menu has closed, so that a late shot is still handed to
// OnShot, which drops it.
bool CArcadeGame::IsActive() { return m_menuUp || (m_acted && m_port.Now() - m_lastAction < kGuardMs); }

CArcadeMenus* CArcadeGame::Open() {
  if (m_acted && m_port.Now() - m_lastAction < kGuardMs) return nullptr;
  // m_current points into the menus owned by m_menus, so it is cleared before they are replaced.
  m_current = nullptr;
  m_menus = m_port.ReadMenus();
  OpenMenu(L"Root");
  return m_menus.get();
}

void CArcadeGame::OpenMenu(const wchar_t* name) {
  // A layout loaded before the first menu opens its start menu from a file read now.
  if (m_menus == nullptr) m_menus = m_port.ReadMenus();
  // An unknown name leaves the table and m_current alone, but the menu still counts as up and the
  // time-out still runs, so the game goes on to the next target.
  ShowMenu(m_menus != nullptr ? m_menus->FindMenu(name) : nullptr);
  m_port.ClearTextBlocks();
  m_port.Repaint();
  m_port.ListenForClicks();
  m_port.StartTimer(kArcadeTimer, m_timeout * 1000);
  if (m_port.SimulatorOpen()) {
    const int heads = m_port.HeadCount() == 2 ? 2 : 1;
    for (int head = 1; head <= heads; ++head) {
      m_parked.x = m_offsets[head - 1][0];
      m_parked.y = m_offsets[head - 1][1];
      m_parked.head = static_cast<std::uint16_t>(head);
      m_port.SimTarget(m_parked.x, m_parked.y, head, m_parked.flags);
    }
  }
  m_menuUp = true;
  m_armed = true;
  // Starts the guard for the new menu too: one opened at 1000 ms ignores shots up to and including
  // 1250 ms.
  Acted();
}

void CArcadeGame::ComputeMenuRect() {
  double left = 0, right = 0;
  m_port.ProjectionLimits(left, right);
  // Aims both heads at the middle of the projection: limits of -0.4 and 0.6 give a yaw of 0.1.
  const float yaw = static_cast<float>((left + right) / 2);
  m_fieldOfView = FieldOfViewRequest{};
  m_fieldOfView.size = sizeof(FieldOfViewRequest);
  m_fieldOfView.aim[0] = m_fieldOfView.secondAim[0] = yaw;
  m_fieldOfView.aim[1] = m_fieldOfView.secondAim[1] = kArcadeMenuPitch;
  m_fieldOfView.surface = static_cast<std::uint16_t>(kArcadeFieldMode & 0xFFFF);
  m_fieldOfView.flags = static_cast<std::uint16_t>(kArcadeFieldMode >> 16);
  m_fieldOfView.margin = kArcadeFieldStep;
  const int heads = m_port.HeadCount() == 2 ? 2 : 1;
  // Only a result of 0 replaces the aim offsets; after an error the earlier ones stay in use and
  // the rectangle is built around yaw 0.
  if (m_port.FieldOfView(m_fieldOfView, heads) == 0) {
    m_offsets[0][0] = m_fieldOfView.aim[0];
    m_offsets[0][1] = m_fieldOfView.aim[1];
    m_offsets[1][0] = m_fieldOfView.secondAim[0];
    m_offsets[1][1] = m_fieldOfView.secondAim[1];
    float x1 = m_fieldOfView.field[0], y1 = m_fieldOfView.field[1];
    float x2 = m_fieldOfView.field[2], y2 = m_fieldOfView.field[3];
    // Must come before the projection, since the limits apply to pitches and not to pixels.
    ClampArcadeMenuPitch(m_port.ShooterHeight(), y1, y2);
    ArcadePoint p1, p2;
    m_port.AngleToScreen(p1, x1, y1);
    m_port.AngleToScreen(p2, x2, y2);
    // Pixel rows grow downwards, so the higher pitch in p2 supplies the top and the lower one in
    // p1 the bottom.
    m_menuRect = TableRect{p1.x, p2.y, p2.x, p1.y};
  } else {
    ArcadePoint centre;
    m_port.AngleToScreen(centre, 0.0, kArcadeMenuPitch);
    m_menuRect = ArcadeFallbackRect(centre);
  }
  // The unit reaches higher (up to 2.5 m) than the projected picture may go: the view puts the
  // menu at the rectangle's top, so a top above the view would cut the title off.
  m_menuRect.top = std::max(m_menuRect.top, 0);
}

int CArcadeGame::MenuColumns(const CArcadeMenu& menu) const {
  if (m_menus == nullptr) return 0;
  const int items = static_cast<int>(menu.items.size());
  // The same count as in ShowMenu. If the two differ, the columns no longer match the drawn table
  // and a hit selects the wrong entry.
  const int cells = std::max(0, items - (m_leading > 0 ? 1 : 0)) + m_leading;
  int rows = 0, columns = 0;
  ArcadeMenuGrid(*m_menus, menu.width, cells, rows, columns);
  return columns;
}

void CArcadeGame::ShowMenu(CArcadeMenu* menu) {
  if (menu == nullptr || m_menus == nullptr) return;
  CTextTable& table = m_port.MenuTable();
  table.ClearVariables();
  table.AddVariable(L"layoutname", m_port.LayoutDisplayName());
  ComputeMenuRect();
  void* font = m_port.GuiFont();
  for (int slot = 0; slot < CTextTable::kFontSlots; ++slot) table.SetFont(slot, font);

  // What the menu lists first.
  const unsigned kind = ArcadeListKind(menu->flags);
  std::vector<CString> leading;
  if (kind == kArcadeTargets) {
    const int count = m_port.LayoutTargetCount();
    for (int i = 0; i < count; ++i) leading.push_back(L"*2*=" + m_port.LayoutTargetName(i + 1));
  } else if (kind == kArcadeGuns) {
    int current = -1;
    const std::vector<CString> guns = m_port.AvailableGuns(current);
    for (int i = 0; i < static_cast<int>(guns.size()); ++i) {
      // The "~" marks the current gun; with current at -1 no gun gets it.
      leading.push_back(CString(L"*2*=") + (i == current ? L"~" : L"") + guns[static_cast<size_t>(i)]);
    }
  } else if (kind == kArcadeShortcuts) {
    for (const CString& name : m_port.ShortcutNames()) leading.push_back(L"=" + name);
  } else if (kind == kArcadeRounds) {
    const int count = m_port.SquadOrderCount();
    for (int i = 0; i < count; ++i) {
      CString name = m_port.SquadOrderName(i);
      if (name.IsEmpty()) name = m_port.RootText(kArcadeNoNameMessage);
      leading.push_back(L"*2*=" + name);
    }
  }
  // Kept for the hit test: cells below this index are list entries, and the menu's own items
  // follow them.
  m_leading = static_cast<int>(leading.size());

  const int items = static_cast<int>(menu->items.size());
  const int cells = std::max(0, items - (m_leading > 0 ? 1 : 0)) + m_leading;
  int rows = 0, columns = 0;
  ArcadeMenuGrid(*m_menus, menu->width, cells, rows, columns);
  // Every cell written has its row, also an item beyond the counted cells.
  if (columns > 0) rows = std::max(rows, (m_leading + items + columns - 1) / columns);

  table.CreateRows(rows + 1, m_menuRect.Width());
  table.SetRow(0, menu->GetDisplayText(m_port.Texts()), kArcadeTitleHeight, 0);
  if (columns > 0) {
    // Row 0 is the title, so with 3 columns index 7 lands in row 3, column 1. SelectCell and
    // ItemAtCell use the inverse, (row - 1) * columns + column.
    auto put = [&](int index, const CString& text) {
      const int row = index / columns + 1;
      table.SetCell(row, index % columns, text, kArcadeCellStyle);
      table.SetRowHeight(row, kArcadeRowHeight);
    };
    for (int i = 0; i < m_leading; ++i) put(i, leading[static_cast<size_t>(i)]);
    for (int k = 0; k < items; ++k)
      put(m_leading + k, menu->items[static_cast<size_t>(k)]->GetDisplayText(m_port.Texts()));
  }
  // Has to follow the filling of the table, whose total width decides how far the rectangle
  // shrinks.
  m_menuRect = NarrowArcadeMenuRect(m_menuRect, m_port.ClientWidth(), table.GetTotalWidth());
  table.SetRect(&m_menuRect);
  m_current = menu;
}

// Menus that list targets, guns or shortcuts give null for every cell, so their choices go by
// index. A menu of squad orders still offers its items: with 3 orders and 3 columns, row 2, column
// 0 is index 3 and so item 0.
CArcadeMenu* CArcadeGame::ItemAtCell(int row, int column) const {
  if (m_current == nullptr || (m_current->flags & (kArcadeTargets | kArcadeGuns | kArcadeShortcuts)) != 0)
    return nullptr;
  const int columns = MenuColumns(*m_current);
  if (columns < 1 || row < 1 || column < 0 || column >= columns) return nullptr;
  const int total = static_cast<int>(m_current->items.size()) + m_leading;
  const int index = (row - 1) * columns + column;
  if (index < m_leading || index >= total) return nullptr;
  return m_current->items[static_cast<size_t>(index - m_leading)].get();
}

void CArcadeGame::OnShot(const ArcadeShot* shot) {
  // A shot within the guard time is dropped here without extending it or the time-out.
  if (shot == nullptr || !m_menuUp || WithinGuard()) return;
  ArcadePoint pixel;
  const int error = ShotPixel(*shot, pixel);
  // Only the unit's two heads have aim offsets: another head's shot is dropped.
  if (error < 0) return;
  bool finished = false;
  if (error != 0) {
    CString text;
    text.Format(L"Error %d", error);
    m_port.ShowViewMessage(text, kErrorSeconds);
  } else {
    finished = SelectCell(pixel);
  }
  FinishChoice(finished);
}

// Returns the first error met, from the engine's aim or from the projection. With a single head
// the shot's head number is ignored and head 1 is used.
int CArcadeGame::ShotPixel(const ArcadeShot& shot, ArcadePoint& pixel) {
  const bool twoHeads = m_port.HeadCount() == 2;
  const int head = twoHeads ? shot.head : 1;
  if (head != 1 && head != 2) return -1;
  AimRequest request{};
  request.x = twoHeads ? (head == 1 ? -kHeadLateral : kHeadLateral) : 0.0f;
  request.y = m_parked.y;
  request.spotX = static_cast<std::int16_t>(shot.spotX);
  request.spotY = static_cast<std::int16_t>(shot.spotY);
  request.head = static_cast<std::uint16_t>(head);
  const int error = m_port.Aim(request);
  if (error != 0) return error;
  // The aim errors are added to the head's offsets to get the angle to project: a first error of
  // 0.05 at a yaw offset of 0.3 gives 0.35.
  return m_port.AngleToScreen(pixel, request.errorFirst + m_offsets[head - 1][0],
                              request.errorSecond + m_offsets[head - 1][1]);
}

// Called after the choice is carried out, so the guard counts from its end, including the marking
// pause. A choice that leaves the menu open gets the full time-out again.
void CArcadeGame::FinishChoice(bool finished) {
  Acted();
  m_port.KillTimer(kArcadeTimer);
  if (finished)
    Restart();
  else
    m_port.StartTimer(kArcadeTimer, m_timeout * 1000);
}

bool CArcadeGame::SelectCell(ArcadePoint point) {
  const int cell = m_port.MenuCellAt(point);
  // A hit outside the table finishes the menu, unlike a cell that names nothing, which leaves it
  // up.
  if (cell < 0) {
    m_armed = false;
    return true;
  }
  // Unpacks the port's cell number: 131075 is 2 * 65536 + 3, so row 3, column 2.
  const int row = cell & 0xFFFF;
  const int column = cell >> 16;
  m_port.PlaySoundFile(sounds::kReload, kArcadeSoundFlags);
  CTextTable* table = m_port.CurrentMenuTable();
  // Only a written cell is marked: the table would mark a free one with its row's last text.
  if (table != nullptr && column < table->GetCellCount(row)) {
    table->SetCellMarked(row, column, true);
    m_port.Repaint();
    // Holds the mark on the projector before it is taken off again; without the pause it would
    // hardly be seen.
    m_port.Wait(kMarkMs);
    table->SetCellMarked(row, column, false);
    m_port.Repaint();
  }
  if (m_current == nullptr) return false;
  CArcadeMenu* item = ItemAtCell(row, column);
  const int columns = MenuColumns(*m_current);
  // A hit on the title, row 0, gives a negative index, which ChooseArcadeAction answers with
  // kNothing.
  const int index = (row - 1) * columns + column;
  switch (ChooseArcadeAction(*m_current, item, index, m_leading)) {
    case ArcadeAction::kSubMenu:
      // The whole command, bracket included, is the name looked up; if no menu is found, the
      // present one stays.
      ShowMenu(m_menus->FindMenu(item->command));
      m_port.Repaint();
      return false;
    case ArcadeAction::kNothing:
      return false;
    case ArcadeAction::kLoadWorld:
      m_port.LoadInstalledLayout(item->command, kArcadeWorldFlags);
      // False keeps FinishChoice from calling Restart, so loading a layout does not run an arcade
      // target here.
      return false;
    case ArcadeAction::kAlign:
      m_port.PostFrameCommand(kArcadeAlignMuzzle);
      return true;
    case ArcadeAction::kStartRound:
      m_port.PostRoundTarget(0, 0);
      return true;
    case ArcadeAction::kFinish:
      return true;
    case ArcadeAction::kTarget:
      m_port.SelectTargetListEntry(index + 1);
      // List entries count from 0 and targets from 1, so the first cell posts target 1; the number
      // is capped at the layout's target count.
      m_port.PostRoundTarget(std::min(index + 1, m_port.LayoutTargetCount()), -1);
      return true;
    case ArcadeAction::kGun:
      m_port.SelectGun(index);
      m_port.PostFrameCommand(kArcadeAlignMuzzle);
      return true;
    case ArcadeAction::kShortcut:
      m_port.LoadInstalledLayout(m_port.ShortcutLayout(index), kArcadeWorldFlags);
      return false;
    case ArcadeAction::kSquadOrder:
      m_port.PostRoundTarget(0, index);
      return true;
  }
  return false;
}

// False tells the caller that the timer is not the menu's.
bool CArcadeGame::OnTimer(unsigned id) {
  if (id != kArcadeTimer) return false;
  m_armed = false;
  Restart();
  return true;
}

void CArcadeGame::OnProjectorClick(bool fromGameView, ArcadePoint point) {
  // The guard is not checked here: it holds back shots, not an operator's clicks.
  if (!fromGameView || !m_menuUp) return;
  FinishChoice(SelectCell(point));
}

void CArcadeGame::Restart() {
  m_port.ClearMenuTable();
  m_port.KillTimer(kArcadeTimer);
  m_port.RunArcadeTarget();
  // Taken after the target call returns, so the guard that follows the menu does not include the
  // time spent in it.
  Acted();
  m_menuUp = false;
}

void CArcadeGame::ShowStatus(const CString& text, unsigned flags, const CShotLog* log) {
  const ArcadeStatusValues values = m_port.StatusValues(flags);
  // The message addresses these as "!1" to "!12"; entries left empty print nothing.
  std::vector<CString> items(12);
  items[0] = text;
  items[1] = values.scoreText;
  items[3] = values.squadCardMode ? CString() : values.marks;
  if ((flags & 4) != 0) items[4] = values.targetName;
  if ((flags & 8) != 0 && values.squadCardMode)
    items[5] = ArcadeSquadStatus(m_port.Texts(), values.squad, values.roundCount);
  // The same precedence as in ArcadeStatusMessage: the exercise texts are filled in only when none
  // of 0x10, 8 and 0x40 is set, which is when message 7 is chosen.
  const bool exercise = values.exercise && (flags & 0x20) != 0 && (flags & (0x10 | 8 | 0x40)) == 0;
  if (exercise) {
    items[6] = values.exerciseName;
    items[7] = values.exerciseEntry;
    items[8] = values.trainingShooter;
  }
  if (log != nullptr) {
    items[9] = ArcadeTwoPlaces(log->GetAverageMissDistance());
    items[10] = ArcadeTwoPlaces(log->GetAverageShotTime());
    items[11] = ArcadeTwoPlaces(log->GetAverageDistance());
  }
  const int message = ArcadeStatusMessage(flags, values.exercise);
  m_status = FormatArcadeMessage(m_port.Texts().Text(message), items);
  m_port.ShowStatusLine(m_status);
}

// Formats in two steps: message n takes only the log's averages, "!10" to "!12", and the finished
// text then becomes "!1" of the message that the flags select. Without a log those places stay
// empty.
void CArcadeGame::ShowStatusMessage(int n, unsigned flags, const CShotLog* log) {
  std::vector<CString> items(12);
  if (log != nullptr) {
    items[9] = ArcadeTwoPlaces(log->GetAverageMissDistance());
    items[10] = ArcadeTwoPlaces(log->GetAverageShotTime());
    items[11] = ArcadeTwoPlaces(log->GetAverageDistance());
  }
  ShowStatus(FormatArcadeMessage(m_port.Texts().Text(n), items), flags, log);
}
