// The 3D view's native test bench: a started configuration object, the fake engine, a window
// side that records what the view asks of it, and a main window that answers from fields.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vkgraph_paths.h"  // before the fake, so it records the drawing records' bytes

#include "data/gun_details.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "fake_engine.h"
#include "quiet_main_window.h"
#include "data/shot_log.h"
#include "foundation/tests/memory_platform.h"
#include "simulator/graph_view.h"

namespace vk::testing {

// Stands in for the view's window and for the main window, so that GraphView runs with neither a
// screen nor a real clock. ViewBench builds the view on a FakeEngine, a FakeGraphViewHost and,
// unless told otherwise, a FakeMainWindow. A test sets their public fields before it calls the
// view and reads the recorded lists afterwards. What the view asks for comes straight from those
// fields: tick, for instance, stays at 1000 until a test changes it.
class FakeGraphViewHost : public GraphViewHost {
 public:
  int window = 0;  // its address is the view's window
  int parent = 0;
  int repaints = 0;
  std::vector<std::pair<unsigned, unsigned>> timersStarted;
  std::vector<unsigned> timersStopped;
  int width = 800, height = 600;
  bool captured = false;
  std::uint32_t tick = 1000;
  std::vector<unsigned> pauses;
  CString folder = L"C:\\Work";
  std::vector<CString> folders;  // every folder set
  std::vector<CString> sounds;
  int fontsMade = 0, fontsFreed = 0;
  std::vector<std::vector<int>> colours;
  std::vector<CString> images;
  bool imagesLoad = true;

  void* Window() override { return &window; }
  void* ParentWindow() override { return &parent; }
  void Repaint() override { ++repaints; }
  void StartTimer(unsigned id, unsigned ms) override { timersStarted.emplace_back(id, ms); }
  void StopTimer(unsigned id) override { timersStopped.push_back(id); }
  void ClientSize(int& w, int& h) override {
    w = width;
    h = height;
  }
  void TakeFocus() override {}
  void CaptureMouse() override { captured = true; }
  void ReleaseMouse() override { captured = false; }
  std::uint32_t TickCount() override { return tick; }
  void Pause(unsigned ms) override { pauses.push_back(ms); }
  CString CurrentFolder() override { return folder; }
  // Changes what CurrentFolder answers as well as logging the path, so a view that switches folder
  // and then restores it leaves two entries in folders and the first path in folder.
  bool SetCurrentFolder(const CString& f) override {
    folder = f;
    folders.push_back(f);
    return true;
  }
  void PlaySoundFile(const CString& path) override { sounds.push_back(path); }
  // The handle is a number, not memory: height 12 gives 24 plain and 25 bold, so each pair of
  // height and weight has its own value. It must not be dereferenced, and height 0 without bold
  // would come out as null.
  void* MakeFont(int height, bool bold) override {
    ++fontsMade;
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(height * 2 + (bold ? 1 : 0)));
  }
  void FreeFont(void*) override { ++fontsFreed; }
  void SetColour(int r, int g, int b, int a) override { colours.push_back({r, g, b, a}); }
  // The path is logged before the answer is given, so a test with imagesLoad false still sees
  // which picture was tried.
  bool DrawImage(const CString& path, const TextRect&) override {
    images.push_back(path);
    return imagesLoad;
  }
  void DrawLines(const std::vector<int>&) override {}
  // Events: every wait is kept; a set event's wait returns at once.
  std::vector<unsigned> eventWaits;
  // Overwritten by each wait, so it tells about the latest one, while eventWaits keeps them all.
  bool eventSetBeforeWait = false;
  // Holds a reference to the host that made it and writes to it in Wait, so an event must not be
  // used after its host is gone.
  class Event : public GraphViewEvent {
   public:
    explicit Event(FakeGraphViewHost& host) : m_host(host) {}
    void Set() override { m_set = true; }
    // Does not block: an event that was not set answers false at once, as a timeout would. The set
    // state is not used up, so a second wait answers true again.
    bool Wait(unsigned ms) override {
      m_host.eventWaits.push_back(ms);
      m_host.eventSetBeforeWait = m_set;
      return m_set;
    }

   private:
    FakeGraphViewHost& m_host;
    bool m_set = false;
  };
  std::unique_ptr<GraphViewEvent> MakeEvent() override { return std::make_unique<Event>(*this); }
};

class FakeExercise : public QuietExercise {
 public:
  bool accurate = true;
  double value = 7.26;
  ShotRecord asked{};  // the record the view asked about
  // Copies the record, so a test can look at it after the view's own record has changed or gone.
  bool IsPointingAccurate(const ShotRecord& shot) override {
    asked = shot;
    return accurate;
  }
  double GetCurrentValue() override { return value; }
};

// The pointers are borrowed: the test or the bench owns the objects and must keep them alive while
// the view is in use. Null, the default for all of them, stands for "there is none". The index
// arguments are ignored, so any shooter or gun asked for is the same one.
class FakeMainWindow : public QuietMainWindow {
 public:
  // The owner of the view's boxes and engine windows, and the window that hears its messages.
  int mainWindow = 0;
  int messageWindow = 0;
  CWorldDefinition* layout = nullptr;
  int stand = 1, station = 1, firstTrap = 1, secondTrap = 0;
  GameRule* game = nullptr;
  CUserDetails* shooter = nullptr;
  CGunDetails* gun = nullptr;
  ExerciseServices* exercise = nullptr;

  int AcceptShot(int, const void*) override { return 0; }
  void* GetMainWindowHandle() override { return &mainWindow; }
  void* GetMessageWindowHandle() override { return &messageWindow; }
  CWorldDefinition* GetLayout() override { return layout; }
  int GetCurrentStand() override { return stand; }
  int GetCurrentStation() override { return station; }
  int GetFirstTrap() override { return firstTrap; }
  int GetSecondTrap() override { return secondTrap; }
  GameRule* GetGameTarget(int) override { return game; }
  CUserDetails* GetShooter(int) override { return shooter; }
  CGunDetails* GetGun(int) override { return gun; }
  ExerciseServices* GetExercise() override { return exercise; }
};

// Root texts are their own numbers ("440") unless a test sets them.
struct ViewBench {
  // The order of these members matters: app is built from platform, and view from app, engine and
  // host. Destruction runs the other way round, so the view goes first, while what it was given
  // still exists.
  FakePlatform platform;
  std::unique_ptr<CAppData> app;
  FakeEngine engine;
  FakeGraphViewHost host;
  FakeMainWindow main;
  std::unique_ptr<CWorldDefinition> layout;
  std::unique_ptr<CUserDetails> shooter;
  std::unique_ptr<GraphView> view;

  // With withMain false the main window is filled in but not handed to the view, for tests of a
  // view that stands alone.
  explicit ViewBench(bool withMain = true) {
    // Each text is its own number, so an expectation such as "440" names the root text that the
    // view picked.
    for (unsigned n = 420; n <= 460; ++n) platform.texts[{L"", n}] = CString(std::to_wstring(n));
    for (unsigned n : {1u, 517u, 650u, 774u}) platform.texts[{L"", n}] = CString(std::to_wstring(n));
    app = std::make_unique<CAppData>(platform);
    app->SetDefaults(2);
    app->BuildFilePaths();
    app->PCSpeed = 1.0;
    layout = std::make_unique<CWorldDefinition>(*app);
    layout->SetPath(L"C:\\Program Files\\Velkora\\Layouts4\\trap-test.wdf");
    // The stand at (2, 3) and the trap at (2, 18) make a line along x = 2, 15 m long, which keeps
    // sideways distances easy to work out by hand.
    LayoutStand* s = layout->AddStand();
    s->x = 2;
    s->y = 3;
    s->z = 0;
    s->direction = 0;
    s->factor = 1.0;
    LayoutTrap* t = layout->AddTrap();
    t->x = 2;
    t->y = 18;
    LayoutTarget* target = layout->AddTarget();
    target->stand = 1;
    target->firstTrap = 1;
    target->viewAngle = 90;
    shooter = std::make_unique<CUserDetails>(*app, L"Ann");
    shooter->eyeHeight = 1.7;
    main.layout = layout.get();
    main.shooter = shooter.get();
    view = std::make_unique<GraphView>(*app, engine, host);
    if (withMain) view->SetMainFrame(&main);
    // Has to come last: building and wiring the view may already call the engine, and tests count
    // calls from here on.
    engine.ClearCalls();
  }
};

}  // namespace vk::testing
