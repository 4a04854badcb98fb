#include "designer_test_hosts.h"

#include <cwchar>

namespace designer::testing {

namespace {

// Scanning stops at the first part that doesn't match, and the parts not reached stay 0: "3,4"
// gives (3, 4, 0) and text without a leading number gives the origin.
void ReadPoint(const CString& text, float& x, float& y, float& z) {
  double v[3] = {0, 0, 0};
  std::swscanf(text.GetString(), L"%lf,%lf,%lf", &v[0], &v[1], &v[2]);
  x = static_cast<float>(v[0]);
  y = static_cast<float>(v[1]);
  z = static_cast<float>(v[2]);
}

// The kind is a template argument so that each instance is a plain function taking only the text,
// which is the form registered as a maker.
template <ObjectKind kind>
std::unique_ptr<WorldObject> MakeKind(const CString& rest) {
  // Indexed by the kind's numeric value, so the order must follow the ObjectKind enumerators.
  static const wchar_t* const keywords[] = {L"", L"Trap", L"Stand", L"Tree", L"Hill", L"Fence", L"Wall", L"Game"};
  TestKinds::LastText() = std::wstring(rest.View());
  return std::make_unique<TestObject>(kind, keywords[kind], rest);
}

// With an empty trap text, the game text is a trap number. For "2" the constructor has already
// read x = 2, and the position of trap 2 then replaces it with height 0. If no such trap exists,
// the constructor's position stays.
std::unique_ptr<WorldObject> ReadGame(World& world, const CString& game, const CString& flight, const CString& trap) {
  auto made = std::make_unique<TestGame>(game, flight, trap);
  if (trap.IsEmpty()) {
    // An older point placed by its trap: "#Game <trap number>".
    if (WorldObject* placing = world.GetTrap(static_cast<int>(std::wcstol(game.GetString(), nullptr, 10)))) {
      made->SetPosition(placing->GetPosition2D().x, placing->GetPosition2D().y, 0);
      world.RetargetLauncher(placing, made.get());
    }
  }
  return made;
}

// Each entry is "trap number:name:colour", for example "1:Standard:Orange", added in reading
// order.
void ReadClay(WorldObject& trap, const CString& name, const CString& colour) {
  TestKinds::Clays().push_back(std::to_wstring(trap.GetWorld()->GetTrapNumber(&trap)) + L":" +
                               std::wstring(name.View()) + L":" + std::wstring(colour.View()));
}

}  // namespace

TestObject::TestObject(ObjectKind kind, const wchar_t* keywordText, const CString& rest)
    : WorldObject(kind), keyword(keywordText), text(rest) {
  float x = 0, y = 0, z = 0;
  ReadPoint(rest, x, y, z);
  SetPosition(x, y, z);
  SetValid(rest.Find(L"bad") < 0);
}

// Coordinates are rounded to hundredths, so finer digits are lost when a line is written and read
// again. A tree at (3, 4.5, 0) gives "Tree 3.00,4.50,0.00".
CString TestObject::GetLayoutLine() const {
  CString line;
  line.Format(L"%ls %.2f,%.2f,%.2f\r\n", keyword.GetString(), static_cast<double>(GetPosition2D().x),
              static_cast<double>(GetPosition2D().y), static_cast<double>(GetZ()));
  return line;
}

// The results follow the Win32 hit codes: 1 is HTCLIENT and -1 is HTTRANSPARENT.
int TestObject::HitTest(PlanPoint point) const {
  return IsWithinDistance(point.x, point.y, GetPosition2D().x, GetPosition2D().y, 0.5F) ? 1 : -1;
}

namespace {

// Painting, preview and drag outline share this shape, so they agree in size and bearing. Around
// (10, 20) the corners lie at 9.5 or 10.5 and 19.5 or 20.5 before turning.
PlanFigure TestSquare(PlanPoint centre, float bearing) {
  return Rotated(Polygon({{centre.x - 0.5F, centre.y - 0.5F},
                          {centre.x - 0.5F, centre.y + 0.5F},
                          {centre.x + 0.5F, centre.y + 0.5F},
                          {centre.x + 0.5F, centre.y - 0.5F}}),
                 centre, bearing);
}

}  // namespace

void TestObject::Paint(DrawList& list) const {
  const PlanFigure square = TestSquare(GetPosition2D(), GetDirection());
  list.FillAndStroke(DrawSurface::kWorld, square, kFill, SolidPen(0xFF000000));
  if (GetSelectionState() > 0) {
    DrawText label;
    label.text = keyword;
    label.at = GetPosition2D();
    label.argb = 0xFE000000;
    label.boxed = true;
    list.Text(DrawSurface::kOverlay, label);
  }
}

void TestObject::DrawPreviewAt(DrawList& list, PlanPoint at) const {
  list.Stroke(DrawSurface::kOverlay, TestSquare(at, GetDirection()), DashedPen(kPreviewPen, 1, 5));
}

// Only the drawn figure is shifted; the stored position stays as it was.
void TestObject::DrawDragOutline(DrawList& list, float dx, float dy) const {
  list.Stroke(DrawSurface::kOverlay, Moved(TestSquare(GetPosition2D(), GetDirection()), dx, dy), SolidPen(kDragPen, 2));
}

// Records without a code leave no entry, so the list can be shorter than the number of restores.
void TestObject::OnRestore(const UndoRestoreRecord& record) {
  if (record.code) restored.push_back(*record.code);
}

TestGame::TestGame(const CString& game, const CString& flightText, const CString& trapText)
    : WorldObject(kKindGame), flight(flightText), trap(trapText) {
  float x = 0, y = 0, z = 0;
  ReadPoint(game, x, y, z);
  SetPosition(x, y, z);
  SetValid(game.Find(L"bad") < 0);
}

// The flight line appears only when there is flight text, but the trap line is written even when
// its text is empty.
CString TestGame::GetLayoutLine() const {
  CString line;
  line.Format(L"#Game %.2f,%.2f,%.2f\r\n", static_cast<double>(GetPosition2D().x),
              static_cast<double>(GetPosition2D().y), static_cast<double>(GetZ()));
  if (!flight.IsEmpty()) line += L"#Flight " + flight + L"\r\n";
  line += L"Trap " + trap + L": DrawTrap 1\r\n";
  return line;
}

// Games have no keyword maker here; they are created through the readGame hook.
TestKinds::TestKinds() {
  WorldObject::RegisterMaker(L"trap", MakeKind<kKindTrap>);
  WorldObject::RegisterMaker(L"stand", MakeKind<kKindStand>);
  WorldObject::RegisterMaker(L"tree", MakeKind<kKindTree>);
  WorldObject::RegisterMaker(L"hill", MakeKind<kKindHill>);
  WorldObject::RegisterMaker(L"fence", MakeKind<kKindFence>);
  WorldObject::RegisterMaker(L"wall", MakeKind<kKindWall>);
  LayoutLineHooks hooks;
  hooks.readGame = ReadGame;
  hooks.readClay = ReadClay;
  World::SetLineHooks(hooks);
  LastText().clear();
  Clays().clear();
}

TestKinds::~TestKinds() {
  // This list must match the keywords registered in the constructor, or a maker would outlive the
  // test.
  for (const wchar_t* k : {L"trap", L"stand", L"tree", L"hill", L"fence", L"wall"}) WorldObject::UnregisterMaker(k);
  World::SetLineHooks(LayoutLineHooks{});
}

// A function-local static, so makers can write to it without holding a TestKinds object.
std::wstring& TestKinds::LastText() {
  static std::wstring text;
  return text;
}

std::vector<std::wstring>& TestKinds::Clays() {
  static std::vector<std::wstring> clays;
  return clays;
}

}  // namespace designer::testing
