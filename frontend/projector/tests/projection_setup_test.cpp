// The projector set-up wizard's portable half on the fake engine: the outline of each stage in
// millimetres and the laser's walk round it with a highlighted edge, the default screen, the
// spins, Back from the first cross point, the sixteen cross points with the 500 ms guard, and
// what OK and Cancel leave in the settings and the model.
#include "projector/projection_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fake_layout_engine.h"
#include "graph_view_fixture.h"

namespace vk::testing {
namespace {

// Answers the core from maps and a clock that moves only when a test moves it. Text returns the
// number it was asked for, so a caption such as 300 shows which text was chosen. A stopped timer
// is erased, so its absence from the map means stopped, and Pause notes its length without
// waiting.
class RecordingSetupWindow : public ProjectionSetupWindow {
 public:
  std::map<unsigned, unsigned> timers;
  std::map<int, CString> items;
  std::map<int, bool> enabled, shown;
  std::vector<CString> pictures;
  std::vector<unsigned> pauses;
  std::uint32_t tick = 10000;
  int closed = 0;
  CString help;

  void StartTimer(unsigned id, unsigned ms) override { timers[id] = ms; }
  void StopTimer(unsigned id) override { timers.erase(id); }
  CString Text(int n) override { return CString(std::to_wstring(n).c_str()); }
  void SetItemText(int id, const CString& text) override { items[id] = text; }
  CString ItemText(int id) override { return items[id]; }
  void EnableItem(int id, bool on) override { enabled[id] = on; }
  void ShowItem(int id, bool on) override { shown[id] = on; }
  void ShowPicture(const CString& path) override { pictures.push_back(path); }
  void Pause(unsigned ms) override { pauses.push_back(ms); }
  std::uint32_t TickCount() override { return tick; }
  void Close(int result) override { closed = result; }
  void ShowHelp(const CString& page) override { help = page; }
};

// Holds a real ProjectionModel, so the tests can see what the wizard leaves in it, but has no
// projector view and only records the marks and the hiding of the owner.
class RecordingOwner : public ProjectionDialogOwner {
 public:
  RecordingOwner(CAppData& app, GraphView& view) : model(app), m_view(view) {}
  ProjectionModel model;
  std::vector<std::string> calls;
  bool hidden = false;
  ProjectionModel& Model() override { return model; }
  GraphView& SimulatorView() override { return m_view; }
  CProjectorView* ProjectorView() override { return nullptr; }
  void SetMarkPixel(int x, int y) override { calls.push_back("mark " + std::to_string(x) + "," + std::to_string(y)); }
  void SetMarkMode(int mode, int variant, const double*) override {
    calls.push_back("mode " + std::to_string(mode) + "," + std::to_string(variant));
  }
  void ShowFirstMark(bool on) override { calls.push_back(on ? "first on" : "first off"); }
  void ShowSecondMark(bool on) override { calls.push_back(on ? "second on" : "second off"); }
  void HideOwner(bool h) override { hidden = h; }
  void* Window() override { return nullptr; }

 private:
  GraphView& m_view;
};

struct SetupBench : ViewBench {
  RecordingSetupWindow window;
  FakeLayoutEngine unit;
  std::unique_ptr<RecordingOwner> owner;
  std::unique_ptr<ProjectionSetupCore> core;
  int dialog = 0;
  int mainWindow = 0;

  explicit SetupBench(int heads = 2, bool emptyScreen = false) {
    app->SimulatorHeadCount = static_cast<short>(heads);
    app->SimulatorToRight = 0.25f;
    app->UsableWallLeft = 1.75f;   // wall left 2.0
    app->UsableWallRight = 2.25f;  // wall right 2.0
    app->CeilingHeight = 2.5f;
    app->ShooterHeight = 1.5f;  // wall top 1.0 above the eye
    app->ProjDisplayOptions = 0;
    app->ShotSoundFile = L"shot.wav";
    SimEventState::Instance().Clear();
    // A main window is registered first, so that a test can check that closing the wizard hands
    // the events back to it.
    SimEventState::Instance().SetEventWindow(&mainWindow);
    owner = std::make_unique<RecordingOwner>(*app, *view);
    owner->model.SetEngine(&unit);
    if (emptyScreen) owner->model.SetRect(0, 0, 0, 0);
    core = std::make_unique<ProjectionSetupCore>(*app, *owner, window);
    core->Prepare();
    core->Begin(&dialog);
    engine.ClearCalls();
  }
  // The event state is shared by the whole process and holds pointers to members of this bench;
  // left uncleared, they would dangle into the next test.
  ~SetupBench() { SimEventState::Instance().Clear(); }

  std::vector<SimTargetRecord> Targets() const {
    std::vector<SimTargetRecord> out;
    for (const FakeCall& c : engine.CallsOf(Entry::VKSimTarget)) {
      SimTargetRecord r{};
      std::memcpy(&r, c.args.at(0).bytes.data(), std::min(sizeof r, c.args.at(0).bytes.size()));
      out.push_back(r);
    }
    return out;
  }
  // The text has to be in the item before OnEdit, because the core reads it back through ItemText.
  void Type(int id, const wchar_t* text) {
    window.items[id] = text;
    core->OnEdit(id);
  }
};

// Builds a shot slot with its 16-bit spot coordinates low byte first: bytes 4 and 5 give 0x1234,
// bytes 6 and 7 give 0x5678. They differ so that swapped axes or bytes show up in the aim request.
// Byte 16 carries the head.
SimShotSlot SetupShot(int head) {
  SimShotSlot s{};
  s.bytes[4] = 0x34;
  s.bytes[5] = 0x12;
  s.bytes[6] = 0x78;
  s.bytes[7] = 0x56;
  s.bytes[16] = static_cast<std::uint8_t>(head);
  return s;
}

// The order is left, top, right, bottom. Heights count from the eye, upwards positive, so a bottom
// edge below the eye is negative.
void ExpectOutline(const ProjectionSetupCore& core, int l, int t, int r, int b) {
  int o[4];
  core.Outline(o);
  EXPECT_EQ(o[0], l);
  EXPECT_EQ(o[1], t);
  EXPECT_EQ(o[2], r);
  EXPECT_EQ(o[3], b);
}

TEST(ProjectionSetup, EachStagesOutlineInMillimetresAndItsTexts) {
  SetupBench b;
  EXPECT_EQ(b.window.timers[ProjectionSetupCore::kWalkTimer], 500u);
  EXPECT_EQ(SimEventState::Instance().EventWindow(), &b.dialog);
  EXPECT_TRUE(b.owner->hidden);
  // Walls: X 250 mm, 2 m either side, 1 m above the eye, the floor 1.5 m below it.
  ExpectOutline(*b.core, -1750, 1000, 2250, -1500);
  // The edits show metres in the user's terms, not the outline's: heights from the floor, so 1000
  // mm above the eye reads 2.50, and sideways distances from the unit, so -1750 reads 2.00.
  EXPECT_EQ(b.window.items[kSetupTopEdit], L"2.50");
  EXPECT_EQ(b.window.items[kSetupLeftEdit], L"2.00");
  EXPECT_EQ(b.window.items[kSetupRightEdit], L"2.00");
  EXPECT_EQ(b.window.items[kSetupBottomEdit], L"0.00");
  // The bottom of the walls is the floor, fixed at 0.00, so it cannot be edited until the screen
  // stage.
  EXPECT_FALSE(b.window.enabled[kSetupBottomEdit]);
  EXPECT_TRUE(b.window.enabled[kSetupTopEdit]);
  EXPECT_EQ(b.window.items[kSetupTopLabel], L"300");
  EXPECT_EQ(b.window.items[kSetupInstruction], L"280");
  EXPECT_EQ(b.window.pictures.back(), L"Images\\projcal_wall.png");
  EXPECT_FALSE(b.window.enabled[kSetupBack]);

  // Screen: the model's rectangle (-1.2 .. 1.2, 2.1 .. 0.6 above the floor).
  b.core->Next();
  ExpectOutline(*b.core, -950, 600, 1450, -899);  // 0.6 lies a hair below 600 mm: truncated
  EXPECT_EQ(b.window.items[kSetupTopEdit], L"2.10");
  EXPECT_EQ(b.window.items[kSetupBottomEdit], L"0.60");
  EXPECT_TRUE(b.window.enabled[kSetupBottomEdit]);
  EXPECT_EQ(b.window.items[kSetupTopLabel + 3], L"313");
  EXPECT_EQ(b.window.pictures.back(), L"Images\\projcal_screen.png");

  // Centre: the walk stops, the top and bottom groups alone, dy and dx.
  b.core->Next();
  EXPECT_EQ(b.window.timers.count(ProjectionSetupCore::kWalkTimer), 0u);
  EXPECT_TRUE(b.window.shown[kSetupTopEdit]);
  EXPECT_FALSE(b.window.shown[kSetupLeftEdit]);
  EXPECT_EQ(b.window.items[kSetupTopLabel], L"320");
  EXPECT_EQ(b.window.items[kSetupInstruction], L"282");
  // The servos are exercised once on reaching the centre stage, with a pause of one second that
  // the fake window only records.
  EXPECT_EQ(b.engine.CallsOf(Entry::VKSimExerciseServos).size(), 1u);
  EXPECT_EQ(b.window.pauses, std::vector<unsigned>{1000});
  // Passing through the screen stage without an edit leaves the model's rectangle as it was, with
  // no loss from the millimetre rounding of the outline.
  EXPECT_DOUBLE_EQ(b.owner->model.rect[0], -1.2);
  EXPECT_DOUBLE_EQ(b.owner->model.rect[3], 0.6);
}

TEST(ProjectionSetup, TheScreenStarts05MInsideTheWallsWhenNoneIsStored) {
  SetupBench b(2, true);
  b.core->Next();
  // Left, right and bottom move in by 0.5 m while the top stays at the ceiling. On the left 2.0 -
  // 0.5 = 1.5 m from the unit gives 250 - 1500 = -1250 mm, and the bottom is 500 - 1500 = -1000
  // mm.
  ExpectOutline(*b.core, -1250, 1000, 1750, -1000);
  EXPECT_EQ(b.window.items[kSetupTopEdit], L"2.50");
  EXPECT_EQ(b.window.items[kSetupLeftEdit], L"1.50");
  EXPECT_EQ(b.window.items[kSetupRightEdit], L"1.50");
  EXPECT_EQ(b.window.items[kSetupBottomEdit], L"0.50");
}

TEST(ProjectionSetup, TheLaserWalksSixteenPositionsRoundTheOutline) {
  SetupBench b;
  // One tick more than the sixteen positions, to see the walk wrap round to the first.
  for (int i = 0; i < 17; ++i) b.core->OnTimer(ProjectionSetupCore::kWalkTimer);
  const auto t = b.Targets();
  ASSERT_EQ(t.size(), 17u);
  // Clockwise from the top left, four steps to an edge: 4000 / 4 = 1000 mm across and 2500 / 4 =
  // 625 mm down, so the right edge runs 1000, 375, -250, -875. Corners are positions 0, 4, 8 and
  // 12.
  const int expected[16][2] = {{-1750, 1000},  {-750, 1000},  {250, 1000},   {1250, 1000},  {2250, 1000}, {2250, 375},
                               {2250, -250},   {2250, -875},  {2250, -1500}, {1250, -1500}, {250, -1500}, {-750, -1500},
                               {-1750, -1500}, {-1750, -875}, {-1750, -250}, {-1750, 375}};
  for (int i = 0; i < 17; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(t[i].x, expected[i % 16][0] / 1000.0f);
    EXPECT_FLOAT_EQ(t[i].y, expected[i % 16][1] / 1000.0f);
    EXPECT_EQ(t[i].head, 1);
    EXPECT_EQ(t[i].reference, 0);
    EXPECT_EQ(t[i].flags, i % 16 == 0 ? 2 : 0);  // the highlight start, 0 with none
  }
}

TEST(ProjectionSetup, AnEditedEdgeIsWalkedThreeTimesHighlightedThenTheWalkGoesOn) {
  SetupBench b;
  b.Type(kSetupRightEdit, L"2.10");
  // Editing an edge moves the walk to the corner where that edge begins; the right edge begins at
  // position 4, the top right corner.
  EXPECT_EQ(b.core->WalkIndex(), 4);
  for (int i = 0; i < 20; ++i) b.core->OnTimer(ProjectionSetupCore::kWalkTimer);
  const auto t = b.Targets();
  ASSERT_EQ(t.size(), 20u);
  std::vector<int> modes;
  for (const auto& r : t) modes.push_back(r.flags);
  // Flag 2 marks the edge's first position on three laps of positions 4 to 7. Ticks 12 to 15 pass
  // along the same edge once more without the mark, and tick 16 reaches position 8, the bottom
  // right corner.
  const std::vector<int> expectedModes = {2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(modes, expectedModes);
  // The tolerance leaves room for the outline's whole millimetres, where 2.35 m may be cut to
  // 2349.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(t[i].x, 2.35f, 0.0015) << i;  // X + the new right wall
  EXPECT_FLOAT_EQ(t[16].y, -1.5f);                                       // then along the bottom
  EXPECT_EQ(b.core->HighlightStart(), 0);
  EXPECT_EQ(b.core->HighlightRepeats(), 0);
  // The engine's room follows the walls at once, a centimetre wider.
  const auto rooms = b.engine.CallsOf(Entry::VKSetRoom);
  ASSERT_EQ(rooms.size(), 1u);
  RoomRecord room{};
  std::memcpy(&room, rooms[0].args.at(0).bytes.data(), sizeof room);
  // The typed 2.10 and the untouched left wall's 2.00 both gain a centimetre, while the height
  // stays at the ceiling's 2.5.
  EXPECT_FLOAT_EQ(room.rightWall, 2.11f);
  EXPECT_FLOAT_EQ(room.rightEdge, 2.11f);
  EXPECT_FLOAT_EQ(room.leftWall, 2.01f);
  EXPECT_FLOAT_EQ(room.wallHeight, 2.5f);
}

TEST(ProjectionSetup, SpinsMoveAnEdgeBy1CmAndADeltaOf0OrLessAdds) {
  SetupBench b;
  b.core->Next();  // the screen
  struct Case {
    int spin, delta, edit;
    const wchar_t* text;
  };
  // The cases build on one another in a single wizard: the top goes 2.10, 2.11, 2.12 and back to
  // 2.11. Only the sign of the delta counts, so 3 still takes off one centimetre. Left and right
  // are distances from the unit, so adding to the left one moves that edge outwards.
  const Case cases[] = {{kSetupTopSpin, -1, kSetupTopEdit, L"2.11"},   {kSetupTopSpin, 0, kSetupTopEdit, L"2.12"},
                        {kSetupTopSpin, 1, kSetupTopEdit, L"2.11"},    {kSetupBottomSpin, 1, kSetupBottomEdit, L"0.59"},
                        {kSetupLeftSpin, -1, kSetupLeftEdit, L"1.21"}, {kSetupRightSpin, 3, kSetupRightEdit, L"1.19"}};
  for (const Case& c : cases) {
    b.core->OnSpin(c.spin, c.delta);
    EXPECT_EQ(b.window.items[c.edit], c.text) << c.spin << " " << c.delta;
  }
  EXPECT_NEAR(b.core->screenTop, 2.11, 1e-6);
  EXPECT_NEAR(b.core->screenBottom, 0.59, 1e-6);
  EXPECT_NEAR(b.core->screenLeft, 1.21, 1e-9);
  EXPECT_NEAR(b.core->screenRight, 1.19, 1e-9);
  EXPECT_EQ(b.core->HighlightStart(), 4);  // the right edge, spun last

  b.core->Next();  // the centre: the spins move dy and dx, and the laser follows
  b.engine.ClearCalls();
  b.core->OnSpin(kSetupTopSpin, -1);
  b.core->OnSpin(kSetupBottomSpin, 1);
  EXPECT_NEAR(b.core->dy, 0.01, 1e-9);
  EXPECT_NEAR(b.core->dx, -0.01, 1e-9);
  const auto t = b.Targets();
  // One target is sent per spin, so the laser shows the shifted centre at once without the walk
  // timer.
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1].flags, 2);
  EXPECT_EQ(t[1].laserMode, 1);
}

TEST(ProjectionSetup, BackFromTheFirstCrossPointReturnsToTheCentreStage) {
  SetupBench b;
  b.core->Next();
  b.core->Next();
  b.core->Next();
  EXPECT_EQ(b.core->CurrentStep(), ProjectionSetupCore::kFirstCross);
  // The three Next calls above went through the screen and the centre to the first cross point,
  // which has its own picture and instruction.
  EXPECT_EQ(b.window.pictures.back(), L"Images\\projcal_shoot_cross.png");
  EXPECT_EQ(b.window.items[kSetupInstruction], L"288");
  b.core->Back();
  EXPECT_EQ(b.core->CurrentStep(), ProjectionSetupCore::kCentre);
  b.core->Back();
  EXPECT_EQ(b.core->CurrentStep(), ProjectionSetupCore::kScreen);
  EXPECT_EQ(b.window.timers[ProjectionSetupCore::kWalkTimer], 500u);  // the walk again
}

TEST(ProjectionSetup, CrossPointsTakeAShotPerHeadOnlyFrom500MsAfterThePointWasShown) {
  for (int heads : {1, 2}) {
    SCOPED_TRACE(heads);
    SetupBench b(heads);
    // The lambda holds this variable by reference, so changing it later changes what the engine
    // answers for the following shots.
    float answer = 0.001f;
    b.engine.On<Entry::VKAimEx>([&](AimRequestEx* r) -> std::uint16_t {
      r->request.errorFirst = answer;
      r->request.errorSecond = -answer;
      return 0;
    });
    b.core->Next();
    b.core->Next();
    b.core->Next();
    const auto first = b.Targets();
    ASSERT_GE(first.size(), 1u);
    // The last target sent is for the highest head in use, head 2 of two or the only one.
    EXPECT_EQ(first.back().head, heads);
    EXPECT_EQ(first.back().laserMode, 0);
    EXPECT_EQ(first.back().flags, 2);
    // Cell 0 of the screen rectangle: X + left + 4.5/128 of the width.
    EXPECT_FLOAT_EQ(first.back().x, static_cast<float>(0.25 - 1.2 + 2.4 * 4.5 / 128));

    b.window.tick += 499;
    b.core->OnShot(SetupShot(1));
    // A shot that comes too early is dropped before the engine is asked for an aim, so it cannot
    // count towards the head's reading.
    EXPECT_EQ(b.engine.CallsOf(Entry::VKAimEx).size(), 0u);
    b.window.tick += 1;
    for (int point = 0; point < 16; ++point) {
      // Showing the next point starts the 500 ms guard again, so the clock must move on before the
      // first shot at it. With two heads the second shot may follow at the same tick.
      b.window.tick += 600;
      // The reading grows with the point, 0.001 for the first up to 0.016 for the sixteenth, so a
      // point stored in the wrong place would show.
      answer = 0.001f * static_cast<float>(point + 1);
      b.core->OnShot(SetupShot(1));
      if (heads == 2) {
        // With two heads the point is complete only when both have shot; the first shot alone
        // leaves the count as it was.
        EXPECT_EQ(b.core->PointCount(), point);
        b.core->OnShot(SetupShot(2));
      }
      EXPECT_EQ(b.core->PointCount(), point + 1);
    }
    EXPECT_EQ(b.core->CurrentStep(), ProjectionSetupCore::kDone);
    const auto aims = b.engine.CallsOf(Entry::VKAimEx);
    // One aim request per accepted shot and head; a request for the early shot would make this one
    // too many.
    ASSERT_EQ(aims.size(), static_cast<size_t>(16 * heads));
    AimRequestEx aim{};
    std::memcpy(&aim, aims[0].args.at(0).bytes.data(), sizeof aim);
    EXPECT_EQ(aim.size, 40u);
    EXPECT_EQ(aim.request.spotX, 0x1234);
    EXPECT_EQ(aim.request.spotY, 0x5678);
    EXPECT_EQ(aim.request.head, 1);
    EXPECT_EQ(aim.flags, 1);
    // The sound is asked for once over the whole run, not once for a shot or a point.
    EXPECT_EQ(b.engine.CallsOf(Entry::VKPlaySound).size(), 1u);
    EXPECT_EQ(b.window.items[2], L"22");  // Cancel reads "done"
    // When the points are done, Cancel ends the dialog with 1, the same result as OK, so the
    // collected points are kept.
    b.core->Cancel();
    EXPECT_EQ(b.window.closed, 1);
    b.core->Finish(1);
    ASSERT_EQ(b.owner->model.Points().GetCount(), 16);
    // Index 15 is the sixteenth point, and its first offset is head 1's reading of 0.001 * 16.
    EXPECT_NEAR(b.owner->model.Points().Get(15)->offsets[0][0], 0.016f, 1e-6);
    EXPECT_EQ(b.owner->model.Points().Get(15)->kind, 1);
    EXPECT_EQ(b.owner->model.ChangedFlags(), 0);  // applied: saved for the unit
  }
}

TEST(ProjectionSetup, OkStoresTheRoomWithTheRightWallAsShownAndCancelStoresNothing) {
  for (int result : {1, 2}) {
    SCOPED_TRACE(result);
    SetupBench b;
    b.Type(kSetupRightEdit, L"2.10");
    b.Type(kSetupLeftEdit, L"1.90");
    b.Type(kSetupTopEdit, L"2.60");
    b.core->Next();
    b.core->Next();
    // In the centre stage the top edit no longer means a height but the shift dy, here 5 cm
    // upwards.
    b.Type(kSetupTopEdit, L"0.05");  // dy
    // The unit's saved point: OK before the cross was shot keeps it (an empty list would erase it).
    CLaserPositionList saved(*b.app, false, nullptr);
    saved.Add(std::make_unique<CLaserPosition>(*b.app));
    b.owner->model.SetPoints(saved);
    // The walls typed above already sent rooms to the engine. Clearing them means that a room seen
    // below was sent by the ending itself.
    b.engine.ClearCalls();
    if (result == 1) {
      b.core->Ok();
    } else {
      b.core->Cancel();
    }
    EXPECT_EQ(b.window.closed, result);
    EXPECT_EQ(b.engine.CallsOf(Entry::VKSimStop).size(), 1u);
    // End comes before Finish, which gets the dialog's result; after the two, the owner is shown
    // again and the events go back to the main window.
    b.core->End();
    b.core->Finish(result);
    EXPECT_FALSE(b.owner->hidden);
    EXPECT_EQ(SimEventState::Instance().EventWindow(), &b.mainWindow);
    if (result == 1) {
      EXPECT_FLOAT_EQ(b.app->UsableWallRight, 2.35f);  // shown 2.10 = 2.35 - 0.25
      // The settings use the other origin again: 1.90 from the unit less 0.25 is 1.65.
      EXPECT_FLOAT_EQ(b.app->UsableWallLeft, 1.65f);
      EXPECT_FLOAT_EQ(b.app->CeilingHeight, 2.6f);
      // The shift is added to the rectangle: 2.1 + 0.05 = 2.15, in the model and in the settings.
      EXPECT_NEAR(b.owner->model.rect[1], 2.15, 1e-6);
      EXPECT_NEAR(b.app->ProjScreenTop, 2.15, 1e-6);
      // The engine got the typed walls while they were edited, so OK has no room to send.
      EXPECT_EQ(b.engine.CallsOf(Entry::VKSetRoom).size(), 0u);
      EXPECT_EQ(b.owner->model.Points().GetCount(), 1);
    } else {
      EXPECT_FLOAT_EQ(b.app->UsableWallRight, 2.25f);
      EXPECT_FLOAT_EQ(b.app->UsableWallLeft, 1.75f);
      EXPECT_FLOAT_EQ(b.app->CeilingHeight, 2.5f);
      EXPECT_EQ(b.owner->model.rect[1], 2.1);
      // The bench never sets this setting, so 0 shows that Cancel did not write it.
      EXPECT_EQ(b.app->ProjScreenTop, 0);
      // The engine had the typed walls: it gets the stored room back.
      const auto rooms = b.engine.CallsOf(Entry::VKSetRoom);
      ASSERT_EQ(rooms.size(), 1u);
      RoomRecord room{};
      std::memcpy(&room, rooms[0].args.at(0).bytes.data(), sizeof room);
      // The stored wall, 2.25 - 0.25 = 2.0 from the unit, goes back without the extra centimetre
      // that is added while editing.
      EXPECT_FLOAT_EQ(room.rightWall, 2.0f);
    }
  }
}

}  // namespace
}  // namespace vk::testing
