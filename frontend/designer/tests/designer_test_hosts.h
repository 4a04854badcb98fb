// Test side of the course designer: hosts that record what the World asks of the design view,
// the side bar and the windows, and small objects of every kind whose layout line is their
// keyword and position, registered under the kinds' keywords.
#pragma once
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "designer/designer_messages.h"
#include "designer/trap.h"
#include "designer/world.h"
#include "foundation/equipment.h"
#include "memory_platform.h"

namespace designer::testing {

struct Box {
  std::wstring text, caption;
  unsigned style = 0;
};

class TestView : public DesignViewHost {
 public:
  ClientPoint cursor;
  bool ctrl = false;
  std::deque<int> answers;  // then OK
  std::vector<Box> boxes;
  int invalidations = 0, redraws = 0, viewChanges = 0, focus = 0;

  void InvalidateView() override { ++invalidations; }
  void RedrawViewNow() override { ++redraws; }
  void FocusView() override { ++focus; }
  void ViewChanged() override { ++viewChanges; }
  ClientPoint GetCursorPoint() override { return cursor; }
  bool IsCtrlDown() override { return ctrl; }
  bool imperial = false;
  bool IsImperial() override { return imperial; }
  int ShowMessageBox(const CString& text, const CString& caption, unsigned style) override {
    boxes.push_back({std::wstring(text.View()), std::wstring(caption.View()), style});
    if (answers.empty()) return kAnswerOk;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

class TestSideBar : public SideBarPort {
 public:
  int pane = 0;
  int selectionChanges = 0, refreshes = 0, closes = 0, targetsDeleted = 0;
  std::vector<LayoutTarget*> shown;
  std::vector<std::pair<int, std::wstring>> changing;
  std::vector<int> finals;
  LayoutTarget* editing = nullptr;

  void SelectionChanged(Selection&) override { ++selectionChanges; }
  void ShowTarget(LayoutTarget* target) override { shown.push_back(target); }
  void Refresh() override { ++refreshes; }
  int OpenPane() const override { return pane; }
  void ClosePane() override {
    ++closes;
    pane = 0;
  }
  void ShowPane(int id) override { pane = id; }
  void ShowChangingValue(int control, const CString& text) override { changing.emplace_back(control, text.View()); }
  void ShowChangingNumber(int control, int value) override { changingNumbers.emplace_back(control, value); }
  std::vector<std::pair<int, int>> changingNumbers;
  void ValueFinal(int control) override { finals.push_back(control); }
  void TargetsDeleted() override { ++targetsDeleted; }
  void TrapFlightChanged(WorldObject& trap) override { flightChanges.push_back(&trap); }
  std::vector<WorldObject*> flightChanges;
  LayoutTarget* EditingTarget() override { return editing; }
  int creatingCleared = 0;
  void ClearCreatingTarget() override {
    ++creatingCleared;
    editing = nullptr;
  }
  void RebuildPreview() override { ++previewRebuilds; }
  void PreviewTraps(const std::vector<WorldObject*>& objects) override { previewed = objects; }
  void PreviewGames(const std::vector<WorldObject*>& objects) override { previewed = objects; }
  void PreviewTrap(WorldObject* trap) override { previewed = {trap}; }
  void ClearPreview() override { ++previewClears; }
  void ShowGamePreview(WorldObject& game) override { previewed.push_back(&game); }
  void SelectGamePoint(int point) override { gamePoints.push_back(point); }
  int previewClears = 0;
  std::vector<int> gamePoints;
  int PreviewTarget(LayoutTarget& target) override { return IsValidTargetComposition(target) ? 0 : -1; }
  int LaunchTarget(LayoutTarget& target) override { return IsValidTargetComposition(target) ? 0 : -1; }
  void* SideBarWindow() override { return nullptr; }  // nothing to do: the tests have no side bar window

  int previewRebuilds = 0;
  std::vector<WorldObject*> previewed;
};

// Windows as numbers: an object has a window while it has a host here.
class TestWindows : public WorldWindows {
 public:
  // An object's window as its placement and capture; the messages the window would send come
  // back to the object as the window delivers them (WM_USER+2 and +5).
  struct Host : ObjectHost {
    TestWindows* windows = nullptr;
    WorldObject* object = nullptr;
    int moves = 0, stateChanges = 0, drawn = 0;
    ClientRect placed;
    bool bottom = false;
    void Moved(float dx, float dy) override {
      ++moves;
      if (object != nullptr) object->OnMoved(&dx, &dy);
    }
    void SelectionStateChanged() override {
      ++stateChanges;
      if (object != nullptr) object->OnSelectionChanged();
    }
    void PlaceWindow(const ClientRect& rect, bool atBottom) override {
      placed = rect;
      bottom = atBottom;
    }
    void CaptureMouse() override;
    bool HasCapture() override;
    void ReleaseMouse() override;
    void DrawNow(const DrawList& list) override { drawn += static_cast<int>(list.Commands().size()); }
  };
  enum class Capture { None, Selection, World, Object };
  Capture capture = Capture::None;
  Host* captured = nullptr;
  std::vector<std::unique_ptr<Host>> hosts;
  int created = 0, destroyed = 0, zoomNotices = 0;
  std::vector<std::pair<WorldObject*, bool>> zOrders;  // bottom when true

  void CreateObjectWindow(WorldObject& object) override {
    hosts.push_back(std::make_unique<Host>());
    object.SetHost(hosts.back().get());
    ++created;
    hosts.back()->windows = this;
    if (!deliver) return;
    hosts.back()->object = &object;
    object.CreateDrawingTools();
    object.UpdatePenWidths();
    object.OnWindowCreated();
  }
  // Deliver the windows' messages to the objects (the scenery's tests).
  bool deliver = false;
  void DestroyObjectWindow(WorldObject& object) override {
    object.SetHost(nullptr);
    ++destroyed;
  }
  void NotifyZoomChanged() override { ++zoomNotices; }
  void SetObjectZOrder(WorldObject& object, bool bottom) override { zOrders.emplace_back(&object, bottom); }
  void CaptureForSelection() override {
    capture = Capture::Selection;
    captured = nullptr;
  }
  bool SelectionHasCapture() override { return capture == Capture::Selection; }
  void CaptureForWorld() override {
    capture = Capture::World;
    captured = nullptr;
  }
  bool WorldHasCapture() override { return capture == Capture::World; }
  void ReleaseCapture() override {
    capture = Capture::None;
    captured = nullptr;
  }
};

inline void TestWindows::Host::CaptureMouse() {
  windows->capture = Capture::Object;
  windows->captured = this;
}
inline bool TestWindows::Host::HasCapture() { return windows != nullptr && windows->captured == this; }
inline void TestWindows::Host::ReleaseMouse() {
  if (windows != nullptr) windows->ReleaseCapture();
}

// An object of any kind: its line is "<Keyword> x,y,z\r\n"; a line holding "bad" is not
// understood. It keeps the text its maker was given and the restore codes it was handed.
// It draws a green 1 m square with a black outline, its keyword in a box on the overlay while
// selected, the square's outline in orange on the overlay while dragged, and a blue dashed
// square as its preview.
class TestObject : public WorldObject {
 public:
  static constexpr std::uint32_t kFill = 0xFF00A000;
  static constexpr std::uint32_t kDragPen = 0xFFFF6A00;
  static constexpr std::uint32_t kPreviewPen = 0xFF0000FF;

  TestObject(ObjectKind kind, const wchar_t* keyword, const CString& rest);
  CString GetLayoutLine() const override;
  void OnRestore(const UndoRestoreRecord& record) override;
  // Within half a metre of its position: HTCLIENT.
  int HitTest(PlanPoint point) const override;
  void Paint(DrawList& list) const override;
  void DrawPreviewAt(DrawList& list, PlanPoint at) const override;
  void DrawDragOutline(DrawList& list, float dx, float dy) const override;
  void CreateDrawingTools() override { ++toolsCreated; }
  void UpdatePenWidths() override { ++penUpdates; }

  CString keyword;
  CString text;
  std::vector<int> restored;
  int toolsCreated = 0;
  int penUpdates = 0;
};

// A game point: "#Game x,y,z", its "#Flight" line when it has a flight, and its "Trap" line.
class TestGame : public WorldObject {
 public:
  TestGame(const CString& game, const CString& flight, const CString& trap);
  CString GetLayoutLine() const override;
  CString GetHitZoneLine() const override { return L"#Hitzone 1.5\r\n"; }
  bool IsDefined() const override { return !flight.IsEmpty(); }
  // Within half a metre of its position: HTCLIENT (the target picker's clicks).
  int HitTest(PlanPoint point) const override {
    return IsWithinDistance(point.x, point.y, GetPosition2D().x, GetPosition2D().y, 0.5F) ? 1 : -1;
  }

  CString flight;
  CString trap;
};

// Registers the test objects' makers and line hooks for a test's life.
class TestKinds {
 public:
  TestKinds();
  ~TestKinds();
  static std::wstring& LastText();
  static std::vector<std::wstring>& Clays();
};

// The engine as the traps see it, without the library: a clay thrown along the trap's aim at
// 10 m/s, rising 5 m/s and falling 2 m/s² for 2.5 s; answer holds what define answers (0 flies).
// Registers the trap kind while it lives.
class TestTrapEngines : public TrapEngineSource {
 public:
  std::uint16_t answer = 0;
  int opened = 0;
  bool backwards = false;  // the clay flies away from the aim
  float drift = 0;         // and drifts toward +x by drift × t² metres
  std::vector<std::unique_ptr<ClayRecord>> clays;
  std::vector<Box> boxes;

  TestTrapEngines() {
    clays.push_back(std::make_unique<ClayRecord>());
    clays.back()->name = L"Standard";
    RegisterTrapKind(*this);
  }
  ~TestTrapEngines() override { Trap::SetEngineSource(nullptr); }

  class Binding : public TrapEngine {
   public:
    explicit Binding(TestTrapEngines& owner) : m_owner(owner) {}
    std::uint16_t SimStop() override { return 0; }
    std::uint16_t DefineTrap(const TrapDefinition& d) override {
      m_from = {d.position[0], d.position[1], d.position[2]};
      const BearingDistance aim = BearingAndDistance(d.position[0], d.position[1], d.target[0], d.target[1]);
      m_bearing = m_owner.backwards ? OppositeBearing(aim.bearing) : aim.bearing;
      return m_owner.answer;
    }
    std::uint16_t CalibrateTrap(std::uint32_t, const ClayParameters&) override { return 0; }
    std::uint16_t LaunchTrap(std::uint32_t, LaunchRecord& launch) override {
      launch.duration = 2.5F;
      return 0;
    }
    std::uint16_t GetClayPositionEx(std::uint32_t, ClayPositionRecordEx& s) override {
      const float t = s.position.time;
      const PlanPoint at = PointAtBearing(m_from.x, m_from.y, m_bearing, 10 * t);
      s.position.position[0] = at.x + m_owner.drift * t * t;
      s.position.position[1] = at.y;
      s.position.position[2] = m_from.z + 5 * t - t * t;
      const PlanPoint v = PointAtBearing(0, 0, m_bearing, 10);
      s.velocity[0] = v.x;
      s.velocity[1] = v.y;
      s.velocity[2] = 5 - 2 * t;
      s.horizontalDistance = 10 * t;
      s.distance = 10 * t;
      return 0;
    }
    std::uint16_t SetTrapView(std::uint32_t, const TrapViewRecord&) override {
      return 0;
    }  // nothing to do: the test flight ignores the shooter
    std::uint16_t FreeTrap(std::uint32_t) override { return 0; }

   private:
    TestTrapEngines& m_owner;
    TrapPoint m_from;
    float m_bearing = 0;
  };

  std::unique_ptr<TrapEngine> OpenTemporary() override {
    ++opened;
    return std::make_unique<Binding>(*this);
  }
  std::unique_ptr<TrapEngine> OpenSecondView() override { return OpenTemporary(); }
  const std::vector<std::unique_ptr<ClayRecord>>& Clays() override { return clays; }
  int ShowMessageBox(const CString& text, const CString& caption, unsigned style) override {
    boxes.push_back({std::wstring(text.View()), std::wstring(caption.View()), style});
    return kAnswerOk;
  }
};

struct DesignerFixture {
  TestKinds kinds;
  vk::testing::MemoryFileSystem files;
  TestView view;
  TestSideBar sideBar;
  TestWindows windows;
  static constexpr const wchar_t* kLayouts = L"C:\\ProgramData\\Velkora\\CDLayouts";

  WorldServices Services() { return WorldServices{files, kLayouts, view, sideBar}; }
  std::unique_ptr<World> Open(const wchar_t* text) {
    return std::make_unique<World>(Services(), L"Test", text, World::kOpenText);
  }
  // With windows and the view laid out on an 800 x 600 area centred on the objects.
  std::unique_ptr<World> OpenShown(const wchar_t* text) {
    std::unique_ptr<World> world = Open(text);
    world->AttachWindows(&windows);
    world->OnLayoutArea({0, 0, 800, 600});
    return world;
  }
};

}  // namespace designer::testing
