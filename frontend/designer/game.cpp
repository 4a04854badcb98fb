/*
 * Reads a game point from its "#Game", "#Flight" and "Trap" texts, lets the designer edit it on
 * the canvas and the page, and writes it back as the same lines. A game point owns its flight, if
 * it has one, and the flight's point 0 is the game point itself, so moves and height changes go to
 * both. Edits end in RebuildPaths, whose hit figures HitTest later turns back into a point index;
 * that index then steers selection, dragging and the height slider. The mode context is shared
 * through one static slot and has to be set before game points are made, because the constructors
 * take kinds and flights from it. GamePointPreviews lends the side bar a playable target, and
 * RegisterGameKind connects the reader and the finish check.
 */
#include "designer/game.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "designer/designer_messages.h"
#include "designer/layout_line.h"
#include "designer/target_check.h"
#include "designer/world.h"
#include "modes/game_target.h"

namespace designer {

namespace {

// One static pointer handed out by reference, so the setter and the getter work on the same slot.
// It is null until SetModeContext is called, and the code that builds flights tests for that.
const GameModeContext*& GameContextSlot() {
  static const GameModeContext* context = nullptr;
  return context;
}

// The game point's texts split at commas: empty pieces are skipped (two commas are one separator)
// and the others trimmed, so a written blank stays a piece of its own.
std::vector<CString> GamePieces(const CString& text) {
  // For example "0,3, ,1.00," gives "0", "3", "" and "1.00": the blank between commas holds its
  // place, while the last comma adds nothing because no character follows it.
  std::vector<CString> pieces;
  int start = 0;
  // The loop runs one step past the last character so that the end of the text closes the final
  // piece as a comma would.
  for (int i = 0; i <= text.GetLength(); ++i) {
    if (i < text.GetLength() && text[i] != L',') continue;
    if (i > start) {
      CString piece = text.Mid(start, i - start);
      piece.Trim();
      pieces.push_back(piece);
    }
    start = i + 1;
  }
  return pieces;
}

CString Unquoted(CString text) {
  text.Remove(L'"');
  return text;
}

// "%.2f," or a blank piece.
CString GameNumberPiece(std::optional<float> value) {
  // The space matters: GamePieces drops an empty piece, and without it every later value would be
  // read one place too early.
  if (!value) return L" ,";
  CString piece;
  piece.Format(L"%.2f,", static_cast<double>(*value));
  return piece;
}

// Adding and subtracting offsets can leave a tiny remainder around zero. Unsnapped, a value such
// as -0.00001 would be written as "-0.00".
float GameSnapped(float v) { return std::fabs(v) < 0.0001F ? 0.0F : v; }

// The finish check's launch of a game point's flight: defined as a game path at the game point,
// then launched along the flight, as the side bar's game preview does.
std::uint16_t GameCheckLaunch(TrapEngine& engine, const WorldObject& object, std::uint32_t number,
                              LaunchRecord& launch) {
  // A game point without a flight has nothing to launch, so it answers the same as an object of
  // another kind.
  const auto* game = dynamic_cast<const Game*>(&object);
  if (game == nullptr || game->GetFlight() == nullptr) return kCheckNotLauncher;
  auto* games = dynamic_cast<GameTrapEngine*>(&engine);
  if (games == nullptr) return kCheckNoEngine;
  TrapDefinition record;
  // Fields not set below go to the engine as zero rather than as whatever was on the stack.
  std::memset(&record, 0, sizeof record);
  record.size = sizeof record;
  record.trap = number;
  record.position[0] = game->GetPosition2D().x;
  record.position[1] = game->GetPosition2D().y;
  record.position[2] = game->GetZ();
  record.flags = kTrapGamePath;
  // The launch refers to the trap by number, so the definition has to come first; its non-zero
  // answer is returned as the result and nothing is launched.
  const std::uint16_t answer = engine.DefineTrap(record);
  if (answer != 0) return answer;
  const CGameFlight& flight = *game->GetFlight();
  return games->LaunchGameTrap(number, flight.FlightRecord(), flight.LaunchRecord(), launch);
}

PlanFigure GameSquare(PlanPoint centre, float side) {
  const float h = side / 2;
  return Polygon({{centre.x - h, centre.y - h},
                  {centre.x - h, centre.y + h},
                  {centre.x + h, centre.y + h},
                  {centre.x + h, centre.y - h}});
}

// An index without a point gives the default PlanPoint instead of a null access.
PlanPoint FlightPointAt(const CGameFlight& flight, int index) {
  const GameFlightPoint* p = flight.Point(index);
  return p != nullptr ? PlanPoint{p->position[0], p->position[1]} : PlanPoint{};
}

}  // namespace

// Keeps the pointer only: the context must outlive the game points and flights that use it.
void Game::SetModeContext(const GameModeContext* context) { GameContextSlot() = context; }

const GameModeContext* Game::GetModeContext() { return GameContextSlot(); }

// FillKinds comes before Reset because Reset picks the starting kind out of the filled list.
Game::Game() : WorldObject(kKindGame) {
  FillKinds();
  Reset();
  SetValid(true);
}

// SetValid(true) is the last step, so each early return leaves the object without it, and Read
// hands such an object back untouched for its caller to judge by IsValid. Reset runs first so that
// pieces the text lacks keep their defaults.
Game::Game(const CString& gameText, const CString& flightText, const CString& trapText) : WorldObject(kKindGame) {
  FillKinds();
  Reset();
  if (GamePieces(trapText).size() > static_cast<size_t>(kMaxTrapPieces)) return;
  ReadTrapText(trapText);
  // A flight belongs to the launcher its "Trap" line gives.
  if (trapText.IsEmpty() && !flightText.IsEmpty()) return;
  if (!flightText.IsEmpty() && GetModeContext() != nullptr) {
    // The first comma parts the flight's name from its points: in "\"Trap 3\",1,2" the name is
    // Trap 3 and "1,2" goes to the flight. Without a comma the whole text is the name and there
    // are no points.
    const int comma = flightText.Find(L',');
    const CString name = Unquoted(comma < 0 ? flightText : flightText.Left(comma));
    const CString points = comma < 0 ? CString() : flightText.Mid(comma + 1);
    m_flight =
        std::make_unique<CGameFlight>(*GetModeContext(), name.IsEmpty() ? CString(L"Trap") : name, points.GetString());
    DropFlightIfShort();
  }
  const std::vector<CString> pieces = GamePieces(gameText);
  if (pieces.empty() || pieces.size() > static_cast<size_t>(kMaxGamePieces)) return;
  ReadGameText(gameText);
  // GetLayoutLine writes piece 2 as a blank when there is no flight, so a game point standing
  // alone isn't taken for one that names a file.
  if (flightText.IsEmpty() && pieces.size() > 2 && !pieces[2].IsEmpty() && GetModeContext() != nullptr) {
    // An older game point names a flight file; it starts at the flight's first point.
    m_flight = std::make_unique<CGameFlight>(*GetModeContext(), Unquoted(pieces[2]));
    // The position is taken before a short flight is dropped, so a file with a single point still
    // places the game point.
    if (m_flight->PointCount() > 0) {
      const GameFlightPoint& first = *m_flight->Point(0);
      SetPosition(first.position[0], first.position[1], first.position[2]);
    }
    DropFlightIfShort();
  }
  SetValid(true);
}

Game::~Game() = default;

void Game::FillKinds() {
  // The user's game list ("velkora.game"), else the designer's own kinds.
  if (GetModeContext() != nullptr && m_kinds.Read(*GetModeContext()) > 0) return;
  // Reached without a context as well as with an empty list, so the kinds always start from the
  // built-in ones here.
  m_kinds.Clear();
  AddBuiltInGameKinds(m_kinds);
}

// Needs m_kinds filled. The starting kind is the rabbit or, where the list has none, its first
// entry; with neither, the kind's fields are left as they are.
void Game::Reset() {
  m_launcherRead = 0;
  m_delay = 1.0F;
  m_hitText.Empty();
  m_hitImage.Empty();
  m_further.fill(std::nullopt);
  m_flight.reset();
  const int rabbit = m_kinds.FindByImage(L"rabbit");
  if (const GameListEntry* entry = m_kinds.Entry(rabbit < 0 ? 0 : rabbit)) SelectKind(*entry);
}

// Pieces 2, 3 and 4 are x, y and height. The quoted name before them counts as a piece even when
// it is "", since the quote marks are characters; missing coordinates stay 0.
void Game::ReadTrapText(const CString& text) {
  const std::vector<CString> pieces = GamePieces(text);
  float xyz[3] = {0, 0, 0};
  for (size_t i = 2; i < pieces.size() && i < 5; ++i) xyz[i - 2] = ReadDecimal(pieces[i]);
  // 0.01 is how a game point on the ground is written (the slider never gives it): it reads back
  // as the ground, so that a layout is written again as it was read.
  if (xyz[2] == kGroundTrapHeight) xyz[2] = 0;
  SetPosition(xyz[0], xyz[1], xyz[2]);
}

// The index of a piece decides its meaning, so this switch and the order of writing in
// GetLayoutLine must change together. Indexes without a case, such as 0, 2 and 18, are passed
// over.
void Game::ReadGameText(const CString& text) {
  const std::vector<CString> pieces = GamePieces(text);
  for (size_t i = 0; i < pieces.size(); ++i) {
    const CString& piece = pieces[i];
    switch (i) {
      case 1:
        m_launcherRead = ReadTruncated(piece);
        break;
      case 3:
        m_delay = ReadDecimal(piece);
        break;
      case 4:
        // A slash marks a hit zone given as text, kept as written; anything else is a radius. A
        // blank keeps the radius already set.
        if (piece.Find(L'/') >= 0)
          m_hitText = piece;
        else if (!piece.IsEmpty())
          m_hitRadius = ReadDecimal(piece);
        break;
      case 5:
        m_kindName = Unquoted(piece);
        break;
      case 6:
        m_imageCount = ReadTruncated(piece);
        break;
      case 7:
        m_width = ReadDecimal(piece);
        break;
      case 8:
        m_hitX = ReadDecimal(piece);
        break;
      case 9:
        m_hitY = ReadDecimal(piece);
        break;
      case 19:
        if (!piece.IsEmpty()) m_hitImage = Unquoted(piece);
        break;
      default:
        // Pieces 10 to 17 land in m_further 0 to 7. A blank one stays without a value and is
        // written as a blank again, which keeps it distinct from 0.00.
        if (i >= 10 && i <= 17 && !piece.IsEmpty()) m_further[i - 10] = ReadDecimal(piece);
        break;
    }
  }
}

// May leave m_flight null, so callers have to test it again afterwards.
void Game::DropFlightIfShort() {
  // A flight of one point is no flight: the game point stands alone.
  if (m_flight && m_flight->PointCount() < 2) m_flight.reset();
}

// With a "Trap" text the coordinates are already absolute and the object is returned as it is.
// Otherwise the launcher number names a trap, and the flight is shifted by that trap's place.
std::unique_ptr<WorldObject> Game::Read(World& world, const CString& gameText, const CString& flightText,
                                        const CString& trapText) {
  auto game = std::make_unique<Game>(gameText, flightText, trapText);
  if (!game->IsValid() || !trapText.IsEmpty()) return game;
  // An older file placed its game point by a trap: the flight was relative to it.
  WorldObject* trap = world.GetTrap(game->m_launcherRead);
  if (trap == nullptr) return game;
  const PlanPoint t = trap->GetPosition2D();
  // With the trap at (10, 5), a flight point at (2, 1) becomes (12, 6), and its height rises by
  // the trap's. The game point is then put on the shifted first point.
  if (CGameFlight* flight = game->m_flight.get()) {
    for (int i = 0; i < flight->PointCount(); ++i) {
      GameFlightPoint* p = flight->EditPoint(i);
      p->position[0] += t.x;
      p->position[1] += t.y;
      p->position[2] += trap->GetZ();
    }
    // Point 0 exists here, because the constructor keeps no flight of fewer than two points.
    const GameFlightPoint& first = *flight->Point(0);
    game->SetPosition(first.position[0], first.position[1], first.position[2]);
  }
  // Hands over what referred to the trap as launcher to the new game point.
  world.RetargetLauncher(trap, game.get());
  return game;
}

// ---- the page's operations ----

void Game::AddFlightPoint(double x, double y, double z) {
  if (GetModeContext() == nullptr) return;
  const auto append = [this](float px, float py, float pz) {
    const int last = m_flight->PointCount() - 1;
    // The time has to be read before the append, while the last point is still the one the new
    // point follows.
    const float before = last >= 0 ? m_flight->Point(last)->time : 0.0F;
    if (m_flight->AppendPoint(px, py, pz, kGameTimingNone, 0) < 0) return;
    // The first point sets off at a speed; every later one is reached two seconds after the one
    // before it.
    if (m_flight->PointCount() == 1)
      m_flight->SetPointVelocity(0, kFirstVelocity);
    else
      m_flight->SetPointTime(m_flight->PointCount() - 1, before + kTimeStep);
  };
  // A new flight begins with the game point's own place, so the first point added by the page
  // becomes index 1 and the flight has its required two points.
  if (!m_flight) {
    m_flight = std::make_unique<CGameFlight>(*GetModeContext());
    const PlanPoint p = GetPosition2D();
    append(p.x, p.y, GetZ());
  }
  append(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  RebuildPaths();
  // The page's changes are undo steps of their own, or the next undo would drop them.
  if (World* world = GetWorld()) world->PushUndoState(nullptr);
}

void Game::RemoveFlightPoint(int index) {
  // Point 0 is the game point itself: the page offers no removal of it.
  if (!m_flight || index < 1 || !m_flight->RemovePoint(index)) return;
  // Removing point 1 of a two-point flight drops the whole flight. The count is then 1, and a
  // selection of 1 falls back to 0, the game point.
  DropFlightIfShort();
  const int count = m_flight ? m_flight->PointCount() : 1;
  if (m_selectedPoint >= count) m_selectedPoint = count - 1;
  RebuildPaths();
  if (World* world = GetWorld()) world->PushUndoState(nullptr);
}

// A negative index is read as 0. Without a flight only index 0 exists, as the game point's own
// place; an index without a point answers 0, 0 and height -1.
void Game::GetPoint(double& x, double& y, double& z, int index) {
  if (index < 0) index = 0;
  if (m_flight) {
    if (const GameFlightPoint* p = m_flight->Point(index)) {
      x = p->position[0];
      y = p->position[1];
      z = p->position[2];
      return;
    }
  } else if (index == 0) {
    const PlanPoint p = GetPosition2D();
    x = p.x;
    y = p.y;
    z = GetZ();
    return;
  }
  x = 0;
  y = 0;
  z = -1;
}

void Game::GetLastPoint(double& x, double& y, double& z) {
  GetPoint(x, y, z, m_flight ? m_flight->PointCount() - 1 : 0);
}

// Sets fields without an undo step, so Reset can use it during construction; SetKind is the form
// for a choice made on the page.
void Game::SelectKind(const GameListEntry& entry) {
  m_hitRadius = entry.hr;
  m_kindName = entry.image;
  m_imageCount = entry.frames;
  m_width = entry.cx;
  m_hitX = entry.hx;
  m_hitY = entry.hy;
  // A kind's hit zone is its own: a rabbit chosen after the lollipop is scored by its radius.
  m_hitText = entry.sizeText ? *entry.sizeText : CString();
  m_hitImage = entry.fall;
}

void Game::SetKind(const GameListEntry& entry) {
  SelectKind(entry);
  if (World* world = GetWorld()) world->PushUndoState(nullptr);
}

void Game::Refresh() {
  RebuildPaths();
  InvalidateView();
}

void Game::SetSliderMarker(double x, double y) { m_slider.SetAnchor(static_cast<float>(x), static_cast<float>(y), 0); }

void Game::ClearPreview() {
  if (World* world = GetWorld()) world->GetSideBar().ClearPreview();
}

void Game::ShowGamePreview() {
  if (World* world = GetWorld()) world->GetSideBar().ShowGamePreview(*this);
}

// Gives null and a count of 0 without a flight. Otherwise the pointer leads into the flight, which
// the game point still owns and may drop on an edit.
const GameFlightPoint* Game::GetFlightPoints(int& count) const {
  count = m_flight ? m_flight->PointCount() : 0;
  return m_flight ? m_flight->Point(0) : nullptr;
}

const GameFlightHeader* Game::GetFlightRequest() const { return m_flight ? &m_flight->FlightRecord() : nullptr; }

// The target gets the flight as a raw pointer while the game point stays its owner. Without a
// context there is no target, and PreviewTarget passes that null on.
std::unique_ptr<CGameTarget> Game::MakePreviewTarget() const {
  if (GetModeContext() == nullptr) return nullptr;
  auto target = std::make_unique<CGameTarget>(*GetModeContext(), nullptr, nullptr);
  if (m_flight) target->SetFlight(m_flight.get());
  target->SetPicture(m_kindName, m_imageCount, m_width, m_hitX, m_hitY);
  return target;
}

// ---- the layout lines ----

int Game::LauncherNumber() const {
  // The World's current number wins, since objects may be renumbered while editing; the number
  // read from the file serves only when the World gives none.
  const World* world = GetWorld();
  const int number = world != nullptr ? world->GetGameTrapNumber(this) : 0;
  return number > 0 ? number : m_launcherRead;
}

CString Game::GetHitZoneLine() const {
  if (m_hitText.Find(L"nato11a") < 0) return CString();
  return L"#Hitzone nato11a,h(0.325 0.76),c(0.325 0.76 0.05 0.05)\r\n";
}

// Each value missing is written as a blank so that the pieces keep the places ReadGameText
// expects. Launcher 3 begins `#Game 0,3,"Trap 3", ,` with a flight and `#Game 0,3, ,1.00,` without
// one at the default delay.
CString Game::GetLayoutLine() const {
  const int launcher = LauncherNumber();
  CString trapName;
  trapName.Format(L"\"Trap %d\"", launcher);
  CString line;
  line.Format(L"#Game 0,%d,", launcher);
  line += m_flight ? trapName + L"," : CString(L" ,");
  line += m_flight ? CString(L" ,") : GameNumberPiece(m_delay);
  line += !m_hitText.IsEmpty() ? m_hitText + L"," : GameNumberPiece(m_hitRadius);
  line += L"\"" + m_kindName + L"\",";
  CString count;
  count.Format(L"%d,", m_flight ? m_imageCount : 1);
  line += count;
  line += GameNumberPiece(m_width);
  line += GameNumberPiece(m_hitX == 0 ? std::nullopt : std::optional<float>(m_hitX));
  line += GameNumberPiece(m_hitY == 0 ? std::nullopt : std::optional<float>(m_hitY));
  for (const std::optional<float>& value : m_further) line += GameNumberPiece(value);
  // Fills place 18, which the reader passes over, so that the hit image falls on place 19.
  line += L" ,";
  if (!m_hitImage.IsEmpty()) line += m_hitImage + L",";
  line += L"\r\n";
  // The flight carries the same "Trap n" name that the "#Game" line has just given.
  if (m_flight) line += m_flight->FormatInline(nullptr, trapName.GetString(), L"#Flight ", 0) + L"\r\n";

  const PlanPoint p = GetPosition2D();
  const double z = GetZ();
  CString trap;
  // The engine's launcher stands on the ground at least.
  trap.Format(L"Trap %d,\"\",%.2f,%.2f,%.2f: DrawTrap %.2f,%.2f,%.2f,%.2f:\r\n", launcher, static_cast<double>(p.x),
              static_cast<double>(p.y), z <= 0 ? static_cast<double>(kGroundTrapHeight) : z, static_cast<double>(p.x),
              static_cast<double>(p.y), z, static_cast<double>(ToLayoutAngle(GetDirection())));
  return line + trap;
}

// ---- the canvas ----

void Game::RebuildPaths() {
  // The order in m_hitPath is a contract with HitTest: the square first, then one segment per step
  // of the flight, then, only while selected, one circle for each point after the first. Three
  // points selected make 1 + 2 + 2 = 5 figures.
  const PlanPoint c = GetPosition2D();
  const PlanFigure square = GameSquare(c, 1.0F);
  m_paintPath.assign(1, square);
  m_hitPath.assign(1, square);
  const int count = m_flight ? m_flight->PointCount() : 0;
  if (count > 1) {
    PlanFigure line;
    // Paint tells the flight's line from the filled circles by this flag.
    line.closed = false;
    line.points.push_back(c);
    PlanPoint previous = c;
    for (int i = 1; i < count; ++i) {
      const PlanPoint p = FlightPointAt(*m_flight, i);
      line.points.push_back(p);
      m_hitPath.push_back(Segment(previous, p));
      previous = p;
    }
    m_paintPath.push_back(line);
  }
  if (GetSelectionState() == 2) {
    for (int i = 1; i < count; ++i) {
      const PlanFigure circle = Circle(FlightPointAt(*m_flight, i), 0.5F);
      m_paintPath.push_back(circle);
      m_hitPath.push_back(circle);
    }
  }
  PlaceWindow();
}

void Game::PlaceWindow() const {
  World* world = GetWorld();
  if (world == nullptr || GetHost() == nullptr || m_hitPath.empty()) return;
  const PlanRect box = FiguresBounds(m_hitPath);
  // World y grows upwards and client y downwards, so the box's greatest y gives the window's upper
  // edge.
  const ClientPoint corner = world->WorldToClient(box.left, box.top + box.height);
  GetHost()->PlaceWindow({corner.x, corner.y, corner.x + world->WorldToPixels(box.width) + 5,
                          corner.y + world->WorldToPixels(box.height) + 2},
                         false);
}

// Besides answering hit or miss it leaves the point's index in m_pointUnderCursor, which selection
// and mouse presses use afterwards. The paths must have been rebuilt for the current flight and
// selection state, or the indexes are wrong.
int Game::HitTest(PlanPoint point) const {
  m_pointUnderCursor = -1;
  const float tolerance = Pixels(5) / 2;
  const bool selected = GetSelectionState() == 2;
  const int count = m_flight ? m_flight->PointCount() : 0;
  // With three points selected, 5 figures less 2 circles gives 3, so figure 3 is point 1 and
  // figure 4 is point 2.
  const size_t firstCircle = m_hitPath.size() - (selected && count > 1 ? static_cast<size_t>(count - 1) : 0);
  bool hit = false;
  // Every figure is tried: the last one hit names the point.
  for (size_t i = 0; i < m_hitPath.size(); ++i) {
    if (!IsInsideOrOnOutline(m_hitPath[i], point, tolerance)) continue;
    hit = true;
    // Unselected, a hit on the flight's line counts as the game point. Selected, a segment sets no
    // index, so the line alone stays -1 and a square or circle hit as well keeps its own.
    if (i == 0 || !selected)
      m_pointUnderCursor = 0;
    else if (i >= firstCircle)
      m_pointUnderCursor = static_cast<int>(i - firstCircle) + 1;
  }
  return hit ? 1 : -1;
}

void Game::Paint(DrawList& list) const {
  for (size_t i = 0; i < m_paintPath.size(); ++i) {
    if (i == 0 || m_paintPath[i].closed)
      list.Fill(DrawSurface::kWorld, m_paintPath[i], kPointArgb);
    else
      list.Stroke(DrawSurface::kWorld, m_paintPath[i], SolidPen(kFlightArgb, 2));
  }
  if (GetSelectionState() <= 0) return;
  const int count = m_flight ? m_flight->PointCount() : 1;
  // m_selectedPoint may be -1, or may have been set against another flight length; the range test
  // keeps the lookup within the flight.
  if (m_selectedPoint < 0 || m_selectedPoint >= count) return;
  const PlanPoint at = m_selectedPoint == 0 ? GetPosition2D() : FlightPointAt(*m_flight, m_selectedPoint);
  // Pixels turns 5 screen pixels into world units, so the frame stands the same distance off the
  // square at any zoom.
  list.Stroke(DrawSurface::kWorld, GameSquare(at, 1.0F + 2 * Pixels(5)), SolidPen(0xFF000000));
}

void Game::DrawPreviewAt(DrawList& list, PlanPoint at) const {
  list.Stroke(DrawSurface::kOverlay, GameSquare(at, 1.0F), SolidPen(kPreviewArgb));
}

void Game::DrawDragOutline(DrawList& list, float dx, float dy) const {
  const PlanPoint c = GetPosition2D();
  list.Fill(DrawSurface::kOverlay, GameSquare({c.x + dx, c.y + dy}, 1.0F), kDragArgb);
}

void Game::MoveTo(float x, float y, float z) {
  // The old place and the height difference must be taken before the base class moves the object,
  // or the flight would be shifted by nothing.
  const PlanPoint old = GetPosition2D();
  const float dz = z - GetZ();
  WorldObject::MoveTo(x, y, z);
  if (m_flight) {
    for (int i = 0; i < m_flight->PointCount(); ++i) {
      GameFlightPoint* p = m_flight->EditPoint(i);
      // Moving from x 10 to 12 takes a flight point at 15 to 17, so the flight keeps its shape.
      p->position[0] = GameSnapped(p->position[0] + x - old.x);
      p->position[1] = GameSnapped(p->position[1] + y - old.y);
      p->position[2] = GameSnapped(p->position[2] + dz);
    }
  }
  RebuildPaths();
  if (GetHost() != nullptr && GetWorld() != nullptr) {
    GetWorld()->GetSideBar().ValueFinal(kControlX);
    GetWorld()->GetSideBar().ValueFinal(kControlY);
  }
}

void Game::HoldWithin(float leastX, float leastY, float greatestX, float greatestY) {
  const PlanPoint p = GetPosition2D();
  const float x = std::clamp(p.x, leastX, greatestX);
  const float y = std::clamp(p.y, leastY, greatestY);
  // Going through MoveTo brings the flight along. Only the game point itself is held to the
  // limits; the flight's other points are not clamped.
  if (x != p.x || y != p.y) MoveTo(x, y, GetZ());
}

void Game::OnWindowCreated() {
  RebuildPaths();
  m_slider.SetValue(SliderValueOf(GetZ(), kLowestGroundHeight));
}

void Game::OnMoved(const float* dx, const float* dy) {
  PlaceWindow();
  m_slider.OnMoved(dx, dy);
}

void Game::OnSelectionChanged() {
  World* world = GetWorld();
  const int state = GetSelectionState();
  if (state == 2 && world != nullptr) {
    world->GetSideBar().ShowPane(kPaneGame);
    const PlanPoint cursor = CursorPoint();
    m_slider.SetAnchor(cursor.x, cursor.y, 0);
    m_slider.Show(true);
    // The index comes from the last HitTest and is -1 when that found no point, in which case the
    // slider changes no height.
    m_selectedPoint = m_pointUnderCursor;
  } else {
    m_slider.Show(false);
    m_selectedPoint = state == 0 ? -1 : 0;
  }
  // Comes last because the circles of the flight points are built only in selection state 2.
  RebuildPaths();
}

void Game::OnDragOffset(float dx, float dy) {
  WorldObject::OnDragOffset(dx, dy);
  World* world = GetWorld();
  if (world == nullptr) return;
  const auto drag = world->GetSelection().GetDragBearingDistance();
  if (drag && drag->distance > Pixels(5)) m_slider.Show(false);
}

void Game::OnDragEnd() {
  if (GetSelectionState() == 2 && GetWorld() != nullptr && m_pointUnderCursor >= 0)
    GetWorld()->GetSideBar().SelectGamePoint(m_pointUnderCursor);
}

void Game::UpdateDrag() {
  m_dragCurrent = CursorPoint();
  if (m_dragStart)
    m_dragVector = BearingAndDistance(m_dragStart->x, m_dragStart->y, m_dragCurrent->x, m_dragCurrent->y);
}

void Game::OnMouseDown() {
  World* world = GetWorld();
  const int point = m_pointUnderCursor;
  // The page answers with the point it shows (SetCurrentPoint); the press decides by its own.
  if (GetSelectionState() == 2 && world != nullptr && point >= 0) world->GetSideBar().SelectGamePoint(point);
  m_selectedPoint = point;
  // Point 0 takes the ordinary path that drags the whole object. Other presses start a drag of
  // their own; one on the line alone moves nothing, since OnMouseMove wants an index above 0.
  if (point == 0) {
    OnLButtonDown();
    return;
  }
  if (GetHost() == nullptr) return;
  // A flight point (or the flight's line) is the game point's own: the selection's drag gives way.
  TakeOverDrag();
  m_dragStart = CursorPoint();
  UpdateDrag();
}

void Game::OnMouseMove() {
  if (GetHost() == nullptr || !GetHost()->HasCapture() || !m_dragStart) return;
  UpdateDrag();
  if (m_selectedPoint <= 0 || !m_flight || !m_dragVector || !m_dragCurrent) return;
  // Small movements within the threshold are taken as a click, so selecting a point doesn't shift
  // it.
  if (m_dragVector->distance <= kDragThreshold || m_flight->EditPoint(m_selectedPoint) == nullptr) return;
  const PlanPoint at = *m_dragCurrent;
  m_slider.Show(false);
  // Only x and y follow the cursor; the height stays with the slider. No undo step is made until
  // the button is released.
  m_flight->SetPointPosition(m_selectedPoint, at.x, at.y);
  if (World* world = GetWorld()) {
    CString text;
    text.Format(L"%.2f", static_cast<double>(at.x));
    world->GetSideBar().ShowChangingValue(kControlX, text);
    text.Format(L"%.2f", static_cast<double>(at.y));
    world->GetSideBar().ShowChangingValue(kControlY, text);
  }
  RebuildPaths();
  if (World* world = GetWorld()) world->GetView().RedrawViewNow();
}

void Game::OnMouseUp() {
  if (GetHost() == nullptr || !GetHost()->HasCapture()) return;
  World* world = GetWorld();
  // Worked out before the drag's values are cleared below. Only a moved flight point is reported
  // here; the game point's own moves end elsewhere.
  const bool moved = m_dragVector && m_dragVector->distance > kDragThreshold && m_selectedPoint > 0 && m_flight;
  if (moved && world != nullptr) {
    SideBarPort& sideBar = world->GetSideBar();
    sideBar.ValueFinal(kControlX);
    sideBar.ValueFinal(kControlY);
    sideBar.SelectGamePoint(m_selectedPoint);
    sideBar.ClearPreview();
    sideBar.ShowGamePreview(*this);
    // Undo would otherwise drop the moved point with the next step.
    world->PushUndoState(nullptr);
  }
  // Clearing the start ends the drag: OnMouseMove does nothing without it.
  m_dragStart.reset();
  m_dragCurrent.reset();
  m_dragVector.reset();
  GetHost()->ReleaseMouse();
}

// While the slider is still moving, the height is set and shown but not recorded; the undo step
// and the new preview wait for the complete value, so one pull is one step.
void Game::OnSliderValue(int value, bool complete) {
  const float height = HeightOfSliderValue(value, kLowestGroundHeight);
  const PlanPoint p = GetPosition2D();
  if (m_selectedPoint == 0) {
    SetPosition(p.x, p.y, height);
    // The game point is its flight's first point.
    if (m_flight) m_flight->SetPointHeight(0, height);
  } else if (m_selectedPoint > 0 && m_flight) {
    m_flight->SetPointHeight(m_selectedPoint, height);
  }
  const CString text = HeightText(height, IsImperial());
  m_slider.SetTipText(text);
  World* world = GetWorld();
  if (world == nullptr) return;
  world->GetSideBar().ShowChangingValue(kControlHeight, text);
  if (!complete) return;
  PushHeightUndo(m_slider);
  world->GetSideBar().ValueFinal(kControlHeight);
  world->GetSideBar().RebuildPreview();
}

// Undoing a height change shows the slider again at the place recorded with it, so the change can
// be carried on from there.
void Game::OnRestore(const UndoRestoreRecord& record) {
  if (record.code != kRestoreHeightSlider) return;
  if (record.data) m_slider.SetAnchor(record.data->x, record.data->y, 1);
  m_slider.Show(true);
}

bool GamePointPreviews::Describe(WorldObject& object, GamePreviewFlight& flight) {
  auto* game = dynamic_cast<Game*>(&object);
  if (game == nullptr || game->GetFlight() == nullptr) return false;
  const PlanPoint at = game->GetPosition2D();
  flight.x = at.x;
  flight.y = at.y;
  flight.height = game->GetZ();
  // Both pointers lead into the game point's own flight and are good only as long as that flight
  // is kept.
  flight.header = &game->GetFlight()->FlightRecord();
  flight.request = &game->GetFlight()->LaunchRecord();
  return true;
}

GamePointPreviews::GamePointPreviews() = default;
GamePointPreviews::~GamePointPreviews() = default;

GameLaunchServices* GamePointPreviews::PreviewTarget(WorldObject& object, bool& hasFlight) {
  auto* game = dynamic_cast<Game*>(&object);
  if (game == nullptr) return nullptr;
  // Replaces, and so destroys, an earlier target that was never followed; the returned pointer
  // stays owned here.
  m_made = game->MakePreviewTarget();
  if (!m_made) return nullptr;
  hasFlight = game->GetFlight() != nullptr;
  // A game point without a flight shows after its start delay.
  if (!hasFlight) m_made->SetStartDelay(game->GetDelay());
  return m_made.get();
}

GameRule* GamePointPreviews::Follow(GameLaunchServices& launched) {
  // Only the target made last is accepted. Moving it to m_followed keeps it alive while it is
  // followed, even when PreviewTarget makes the next one.
  if (!m_made || &launched != static_cast<GameLaunchServices*>(m_made.get())) return nullptr;
  m_followed = std::move(m_made);
  return m_followed.get();
}

void RegisterGameKind(const GameModeContext& context) {
  Game::SetModeContext(&context);
  // The hooks are read, changed in one place and set again, so that those registered by other
  // kinds survive.
  LayoutLineHooks hooks = World::GetLineHooks();
  hooks.readGame = &Game::Read;
  World::SetLineHooks(hooks);
  SetGameLaunchDefiner(&GameCheckLaunch);
}

}  // namespace designer
