// The projector options' values to and from the settings and a layout's ".custom" file, the
// sliders, the edge records, and the projector test's aiming.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/layout_services.h"
#include "data/world_definition.h"
#include "common/utf.h"
#include "memory_platform.h"
#include "projector/projector_options.h"
#include "projector/projector_test.h"

namespace {

using vk::testing::StartedApp;

// Members are built in this order and destroyed in reverse: the app exists before the reference
// and the layout that take it, and the store is declared ahead of the layout because the layout is
// handed it by reference.
struct OptionsFixture {
  StartedApp started;
  CAppData& app;
  MemoryProfileFileStore store;
  CWorldDefinition layout;
  OptionsFixture() : app(*started.app), layout(app) {
    layout.SetProfileFiles(store);
    layout.SetPathAndNames(L"C:\\Program Files\\Velkora\\Layouts4\\room.wdf");
  }
  // The default is an empty string, so a key that is absent and a key that holds empty text read
  // the same here.
  CString Custom(const wchar_t* key) { return layout.ReadSetting(nullptr, key, L""); }
};

// The display boxes stand for bits 2, 4, 8 and 32 in that order; bit 1 has no box and is set by
// each store, so 0 comes back as 1. In the arcade value, bit 1 is the box, and the bits 4, 8 and
// 0x10 together pick the entry: 0xC gives 1, 0x10 gives 2, 8 gives 3, and anything else in the
// table gives 0. That is why 4 alone is stored back as 0.
TEST(ProjectorOptions, DisplayAndArcadeBitsGoBothWays) {
  struct Case {
    unsigned display, arcade;
    bool boxes[4];
    bool arcadeBox;
    int entry;
    unsigned storedDisplay, storedArcade;
  };
  const Case cases[] = {
      {0, 0, {false, false, false, false}, false, 0, 1, 0},
      {1 | 2 | 32, 1 | 0xC, {true, false, false, true}, true, 1, 1 | 2 | 32, 1 | 0xC},
      {4 | 8, 0x10, {false, true, true, false}, false, 2, 1 | 4 | 8, 0x10},
      {2 | 4 | 8 | 32, 8 | 1, {true, true, true, true}, true, 3, 1 | 2 | 4 | 8 | 32, 9},
      {0, 4, {false, false, false, false}, false, 0, 1, 0},  // 4 alone names no entry
      // bits the dialog does not show stay as they were
      {0x40 | 2, 0x20 | 0x10, {true, false, false, false}, false, 2, 0x40 | 1 | 2, 0x20 | 0x10},
  };
  for (const Case& c : cases) {
    OptionsFixture f;
    f.app.ProjDisplayOptions = c.display;
    // The frame's arcade options are off while the dialog is up: it shows those it is given.
    f.app.ArcadeOptions = 0;
    // The arcade value is passed in by the caller, since the app's own field has been zeroed and
    // would show every arcade row as empty.
    const ProjectorOptionsForm form = LoadProjectorOptions(f.app, &f.layout, true, c.arcade);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(form.display[i], c.boxes[i]) << c.display << " box " << i;
    EXPECT_EQ(form.arcade, c.arcadeBox) << c.arcade;
    EXPECT_EQ(form.arcadeEntry, c.entry) << c.arcade;
    ASSERT_TRUE(StoreProjectorOptions(form, f.app, &f.layout));
    EXPECT_EQ(f.app.ProjDisplayOptions, c.storedDisplay) << c.display;
    // Storing leaves the arcade field alone; the new value is worked out from the form by a
    // separate call, which also carries along bits such as 0x20 that were loaded but have no
    // control.
    EXPECT_EQ(ProjectorOptionsArcade(form), c.storedArcade) << c.arcade;
    EXPECT_EQ(f.app.ArcadeOptions, 0u) << "the frame's to set";
  }
}

// One slider step is 5 percent, so position 37 is labelled 185% and stored as 37 / 20 = 1.85. The
// way back multiplies by 20 and clamps to 20..100: 0.5 would be 10 and becomes 20, and 9.0 would
// be 180 and becomes 100. A multiplier below 1.0 therefore opens at the slider's 100%.
TEST(ProjectorOptions, SlidersStoreAFifthOfTheirPositionAndShowFiveTimesItInPercent) {
  EXPECT_EQ(OptionsSliderLabel(37), CString(L"185%"));
  EXPECT_EQ(OptionsSliderPosition(1.85), 37);
  EXPECT_EQ(OptionsSliderPosition(0.5), 20);
  EXPECT_EQ(OptionsSliderPosition(9.0), 100);
  OptionsFixture f;
  ProjectorOptionsForm form = LoadProjectorOptions(f.app, &f.layout, true, f.app.ArcadeOptions);
  form.claySlider = 37;
  form.trapSlider = 100;
  // The trap option is a plain number in the form, and -1 has to come through the store unchanged.
  form.trapOption = -1;
  form.clayColour = 0x123456;
  StoreProjectorOptions(form, f.app, &f.layout);
  EXPECT_DOUBLE_EQ(f.app.ClaySizeMultiplier, 1.85);
  EXPECT_DOUBLE_EQ(f.app.TrapSizeMultiplier, 5.0);
  EXPECT_EQ(f.app.ProjectorTrapOption, -1);
  EXPECT_EQ(f.app.ProjectClayColour, 0x123456u);
}

TEST(ProjectorOptions, TheLayoutsBackgroundOpensAsItsChoice) {
  struct Case {
    const wchar_t* background;
    const wchar_t* rect;
    int globalWide;
    const wchar_t* globalPicture;
    int prefer;
    int choice, scope;
    const wchar_t* picture;
    bool selection;
    const wchar_t* preview;
  };
  const Case cases[] = {
      {L"*wide*", L"", 0, L"", 0, kOptionsWide, 1, L"", false, L"canvas.jpg"},
      {L"*default*", L"", 1, L"", 0, kOptionsStandard, 1, L"", false, L"canvas.jpg"},
      {L"C:\\Pics\\hall.jpg", L"1,2,30,40", 0, L"C:\\Pics\\global.jpg", 0, kOptionsOwnPicture, 1, L"C:\\Pics\\hall.jpg",
       true, L"C:\\Pics\\hall.jpg"},
      {L"", L"", 1, L"", 1, kOptionsWide, 2, L"", false, L"canvas.jpg"},
      {L"", L"", 0, L"C:\\Pics\\global.jpg", 0, kOptionsOwnPicture, 0, L"C:\\Pics\\global.jpg", false,
       L"C:\\Pics\\global.jpg"},
  };
  for (const Case& c : cases) {
    OptionsFixture f;
    // An empty table entry leaves the key unwritten, so those rows run with a layout that has no
    // background of its own.
    if (c.background[0] != 0) f.layout.WriteSettingText(nullptr, L"Background", c.background);
    if (c.rect[0] != 0) f.layout.WriteSettingText(nullptr, L"BackgroundRect", c.rect);
    f.app.ProjectorWideScreen = c.globalWide;
    f.app.ProjectorImageFile = c.globalPicture;
    f.app.PreferLayoutImage = c.prefer;
    const ProjectorOptionsForm form = LoadProjectorOptions(f.app, &f.layout, true, f.app.ArcadeOptions);
    const std::string name = vk::Utf8(std::wstring(c.background));
    EXPECT_EQ(form.background, c.choice) << name;
    EXPECT_EQ(form.scope, c.scope) << name;
    EXPECT_EQ(form.picture, CString(c.picture)) << name;
    EXPECT_EQ(form.hasSelection, c.selection) << name;
    EXPECT_EQ(OptionsPreviewPicture(form), CString(c.preview)) << name;
    // The rectangle means something only with a selection; its text "1,2,30,40" fills the
    // PixelRect in the same order.
    if (c.selection) EXPECT_EQ(form.selection, (PixelRect{1, 2, 30, 40}));
  }
}

// Scope 1 writes the layout's keys and leaves the globals as they were; scopes 0 and 2 empty the
// layout's keys and write the globals, with 2 also setting the preference flag. A picture and its
// rectangle are stored only when the own picture is the choice, so scope 0 with the wide canvas
// empties the global picture as well.
TEST(ProjectorOptions, OkWritesTheLayoutsOrTheGlobalBackground) {
  struct Case {
    int scope, choice;
    const wchar_t* picture;
    const wchar_t* background;  // the layout's after OK
    const wchar_t* rect;
    const wchar_t* globalPicture;
    const wchar_t* globalRect;
    int wide, prefer;
  };
  const Case cases[] = {
      // this layout without an own picture: the canvas marks, no rectangle
      {1, kOptionsStandard, L"", L"*default*", L"", L"C:\\old.jpg", L"", 0, 0},
      {1, kOptionsWide, L"", L"*wide*", L"", L"C:\\old.jpg", L"", 0, 0},
      // an own picture left over with a canvas ticked is no picture
      {1, kOptionsWide, L"C:\\Pics\\hall.jpg", L"*wide*", L"", L"C:\\old.jpg", L"", 0, 0},
      {1, kOptionsOwnPicture, L"C:\\Pics\\hall.jpg", L"C:\\Pics\\hall.jpg", L"5,6,70,80", L"C:\\old.jpg", L"", 0, 0},
      // all layouts: the layout's keys go, the globals are written
      {0, kOptionsWide, L"", L"", L"", L"", L"", 1, 0},
      {2, kOptionsOwnPicture, L"C:\\Pics\\hall.jpg", L"", L"", L"C:\\Pics\\hall.jpg", L"5,6,70,80", 0, 1},
  };
  for (const Case& c : cases) {
    OptionsFixture f;
    // Both places start with old values, so a key that should be emptied but is skipped shows up
    // as "before.jpg", "9,9,99,99" or "old.jpg".
    f.layout.WriteSettingText(nullptr, L"Background", L"C:\\Pics\\before.jpg");
    f.layout.WriteSettingText(nullptr, L"BackgroundRect", L"9,9,99,99");
    f.app.ProjectorImageFile = L"C:\\old.jpg";
    f.app.ProjectorWideScreen = 0;
    f.app.PreferLayoutImage = 0;
    ProjectorOptionsForm form = LoadProjectorOptions(f.app, &f.layout, true, f.app.ArcadeOptions);
    form.scope = c.scope;
    form.background = c.choice;
    form.picture = c.picture;
    // Every row carries a selection, including those with a canvas, which shows that the rectangle
    // is dropped along with the picture and not because nothing was selected.
    form.hasSelection = true;
    form.selection = PixelRect{5, 6, 70, 80};
    ASSERT_TRUE(StoreProjectorOptions(form, f.app, &f.layout));
    const std::string name =
        std::to_string(c.scope) + " " + std::to_string(c.choice) + " " + vk::Utf8(std::wstring(c.picture));
    EXPECT_EQ(f.Custom(L"Background"), CString(c.background)) << name;
    EXPECT_EQ(f.Custom(L"BackgroundRect"), CString(c.rect)) << name;
    EXPECT_EQ(f.app.ProjectorImageFile, CString(c.globalPicture)) << name;
    EXPECT_EQ(f.app.ProjectorImageRect, CString(c.globalRect)) << name;
    EXPECT_EQ(f.app.ProjectorWideScreen, c.wide) << name;
    EXPECT_EQ(f.app.PreferLayoutImage, c.prefer) << name;
  }
}

// The edit shows the size of the number and the box its sign: -4 opens as "4" with the box ticked,
// and typing "4" with the tick gives -4 again. Empty text is stored as 0, so loading with the
// controls hidden and then storing turns a saved 5 into 0.
TEST(ProjectorOptions, TheResultsTimeIsSignedByItsBoxAndZeroWhenHidden) {
  struct Case {
    int stored;
    bool shown;
    const wchar_t* text;
    bool negative;
    const wchar_t* typed;
    bool tick;
    int after;
  };
  const Case cases[] = {
      {5, true, L"5", false, L"7", false, 7},
      {-4, true, L"4", true, L"4", true, -4},
      {5, true, L"5", false, L"", false, 0},
      {5, false, L"", false, L"", false, 0},  // hidden controls: the empty edit is 0
  };
  for (const Case& c : cases) {
    OptionsFixture f;
    f.app.ProjectionResultsTimeout = c.stored;
    ProjectorOptionsForm form = LoadProjectorOptions(f.app, &f.layout, c.shown, f.app.ArcadeOptions);
    EXPECT_EQ(form.resultsText, CString(c.text)) << c.stored;
    EXPECT_EQ(form.resultsNegative, c.negative) << c.stored;
    form.resultsText = c.typed;
    form.resultsNegative = c.tick;
    StoreProjectorOptions(form, f.app, &f.layout);
    EXPECT_EQ(f.app.ProjectionResultsTimeout, c.after) << c.stored;
  }
}

// A canvas needs no file, but the own picture choice needs a path before OK is enabled. Until
// there is one, the view falls back to the wide canvas. Going back to the standard canvas ignores
// the path, which is still in the form.
TEST(ProjectorOptions, OkIsOfferedWithACanvasOrAnOwnPicture) {
  ProjectorOptionsForm form;
  form.background = kOptionsOwnPicture;
  EXPECT_FALSE(OptionsOkEnabled(form));
  EXPECT_EQ(OptionsViewPicture(form), CString(L"canvas_wide.jpg"));
  form.picture = L"C:\\a.jpg";
  EXPECT_TRUE(OptionsOkEnabled(form));
  EXPECT_EQ(OptionsViewPicture(form), CString(L"C:\\a.jpg"));
  form.background = kOptionsStandard;
  EXPECT_EQ(OptionsViewPicture(form), CString(L"canvas.jpg"));
  EXPECT_EQ(OptionsPreviewPicture(form), CString(L"canvas.jpg"));
}

// The rectangle is left, top, right, bottom, and heights are taken relative to the shooter: the
// top edge at 2.1 with the shooter at 1.5 gives y = 0.6, the bottom at 0.6 gives -0.9. Index 0
// picks left or top, 2 right or bottom. Inches are subtracted first and then scaled by 0.0254, so
// 80 - 60 = 20 inches.
TEST(ProjectorOptions, EdgeRecordsInMetresAndFromInches) {
  const double metres[4] = {-1.2, 2.1, 1.4, 0.6};
  const double inches[4] = {-40, 80, 50, 20};
  struct Case {
    const double* rect;
    double shooter;
    bool imperial;
    int across, up, flags;
    int count;
    float x0, y0, x1;
  };
  const Case cases[] = {
      {metres, 1.5, false, 0, 0, 0, 1, -1.2f, 0.6f, 0},
      {metres, 1.5, false, 2, 2, 0, 1, 1.4f, -0.9f, 0},
      {inches, 60, true, 0, 0, 0, 1, -40 * 0.0254f, 20 * 0.0254f, 0},
      {inches, 60, true, 2, 2, 0, 1, 50 * 0.0254f, -40 * 0.0254f, 0},
      {metres, 1.5, false, 1, 1, 1, 1, -0.8f, 0, 0},
      {metres, 1.5, false, 1, 1, 2, 1, 0.8f, 0, 0},
      {metres, 1.5, false, 1, 1, 3, 2, -0.8f, 0, 0.8f},
  };
  for (const Case& c : cases) {
    // With both indices at 1 the rectangle is not used: its middle would be x = 0.1, yet the
    // records lie at -0.8 or 0.8 and at y = 0. Flag 1 asks for the left one, flag 2 for the right
    // one, and 3 gives both, left first.
    const ProjectionEdgeAim aim = ProjectionEdgeRecords(c.rect, c.shooter, c.imperial, c.across, c.up, c.flags);
    const std::string name = std::to_string(c.across) + "," + std::to_string(c.up) + " f" + std::to_string(c.flags);
    ASSERT_EQ(aim.count, c.count) << name;
    EXPECT_NEAR(aim.records[0].x, c.x0, 1e-5) << name;
    EXPECT_NEAR(aim.records[0].y, c.y0, 1e-5) << name;
    EXPECT_EQ(aim.records[0].reference, 0x80) << name;
    EXPECT_EQ(aim.records[0].laserMode, 1) << name;
    EXPECT_EQ(aim.records[0].head, 1) << name;
    EXPECT_EQ(aim.records[0].flags, 2) << name;
    // The second record is looked at only when the count says it is there; the other rows leave x1
    // at zero as a filler.
    if (c.count == 2) EXPECT_NEAR(aim.records[1].x, c.x1, 1e-5) << name;
  }
}

// ---- the projector test ----

class FakeTestPort : public ProjectorTestPort {
 public:
  // The lists keep calls in the order they arrive, so an index tells which aim and which head a
  // record belongs to.
  std::vector<SimTargetRecord> sent;
  std::vector<PixelPoint> markers;
  std::vector<bool> adjustments;
  std::vector<int> cells;
  CString text;
  // Heads are numbered from 1, so a failHead of 0 matches neither and every read succeeds.
  std::uint16_t failHead = 0, failError = 0;
  std::uint16_t SimTarget(const SimTargetRecord& record) override {
    sent.push_back(record);
    return 0;
  }
  // A failing head returns before the query is filled. Otherwise the numbers differ by head, 10
  // and -1 for the first and 20 and -2 for the second, so swapped heads would show in the text.
  std::uint16_t GetLaserAdjust(int head, LaserAdjustEntry& query) override {
    if (head == failHead) return failError;
    query.result[0] = static_cast<std::int16_t>(head * 10);
    query.result[1] = static_cast<std::int16_t>(-head);
    return 0;
  }
  void SendAdjustments(bool model) override { adjustments.push_back(model); }
  PixelPoint PlaneToPixel(double across, double height) override {
    // The cast cuts towards zero at 100 pixels to the unit, so 0.015 lands on pixel 1.
    return PixelPoint{static_cast<int>(across * 100), static_cast<int>(height * 100)};
  }
  void CalibrationCell(int n, ProjectionModel::PlanePoint& plane, PixelPoint& pixel) override {
    cells.push_back(n);
    // The values are all derived from the cell number but differ in scale and sign, so a mixed-up
    // axis or a plane point used as a pixel is noticed.
    plane.x = n;
    plane.y = -n;
    pixel = PixelPoint{n * 10, n * 20};
  }
  void SetMarker(int x, int y) override { markers.push_back(PixelPoint{x, y}); }
  void ShowAdjustment(const CString& t) override { text = t; }
};

// Left, top, right, bottom: 2.56 wide and 2.28 high. Over 128 columns a cell is 0.02 wide, and the
// centre of column 64 is -1.28 + 64.5 * 0.02 = 0.01.
const double kTestRect[4] = {-1.28, 2.28, 1.28, 0.0};

// Opening sends the adjustments once, then one record for each head at cell (64, 64), and places a
// single marker for both. Row 64's middle is 1.14 + 2.28 / 256 below the top; taking off the
// constructor's 1.0 leaves about 0.131 for y.
TEST(ProjectorTest, OpeningAimsBothHeadsAtTheCentreCell) {
  FakeTestPort port;
  ProjectorTestCore test(kTestRect, 1.0, 0.0, port);
  test.Open();
  EXPECT_EQ(port.adjustments, std::vector<bool>{true});
  ASSERT_EQ(port.sent.size(), 2u);
  for (int head = 1; head <= 2; ++head) {
    const SimTargetRecord& r = port.sent[static_cast<size_t>(head - 1)];
    EXPECT_EQ(r.head, head);
    EXPECT_EQ(r.reference, 0);
    EXPECT_EQ(r.laserMode, 2);
    EXPECT_EQ(r.flags, 2);
    EXPECT_NEAR(r.x, 0.01, 1e-6);                            // the centre of column 64 of 2.56 m
    EXPECT_NEAR(r.y, 2.28 - 1.14 - 2.28 / 256 - 1.0, 1e-6);  // the middle of row 64
  }
  ASSERT_EQ(port.markers.size(), 1u);
  EXPECT_EQ(port.markers[0].x, 1);
  EXPECT_EQ(test.CellX(), 64);
  EXPECT_EQ(test.CellY(), 64);
  EXPECT_EQ(port.text, CString(L"Head 1 adjustment: 10, -1 / Head 2 adjustment: 20, -2"));
}

// Each head's reading is formatted on its own, so an error replaces only that head's half of the
// text. Aiming at a cell refreshes this text, and Open is not needed first.
TEST(ProjectorTest, AFailedAdjustmentReadShowsTheErrorForThatHeadOnly) {
  struct Case {
    std::uint16_t head, error;
    const wchar_t* text;
  };
  const Case cases[] = {
      {1, 7, L"Error 7 / Head 2 adjustment: 20, -2"},
      {2, 55, L"Head 1 adjustment: 10, -1 / Error 55"},
  };
  for (const Case& c : cases) {
    FakeTestPort port;
    port.failHead = c.head;
    port.failError = c.error;
    ProjectorTestCore test(kTestRect, 1.0, 0.0, port);
    test.AimAtCell(0, 0, 0);
    EXPECT_EQ(port.text, CString(c.text)) << c.head;
  }
}

// Eighteen presses run through cells 0 to 15 and then 0 and 1, leaving the counter at 2, the next
// cell. Each press sends two records, so records 10 and 11 are heads 1 and 2 at cell 5, whose
// plane x is 5 and whose marker x is 50.
TEST(ProjectorTest, TheTestButtonVisitsTheSixteenCellsAndStartsAgain) {
  FakeTestPort port;
  ProjectorTestCore test(kTestRect, 1.0, 0.0, port);
  for (int i = 0; i < 18; ++i) test.NextCalibrationCell();
  std::vector<int> expected;
  for (int i = 0; i < 18; ++i) expected.push_back(i % 16);
  EXPECT_EQ(port.cells, expected);
  ASSERT_EQ(port.sent.size(), 36u);
  EXPECT_EQ(port.sent[10].head, 1);
  EXPECT_EQ(port.sent[11].head, 2);
  EXPECT_FLOAT_EQ(port.sent[11].x, 5.0f);
  EXPECT_EQ(port.sent[11].flags, 2);
  EXPECT_EQ(port.markers[5].x, 50);
  EXPECT_EQ(test.Counter(), 2);
}

// A pixel becomes a cell by x * 128 / size, rounded down: 100 of 200 gives 64, and 199 gives 127,
// the last cell. Codes 1 and 4 aim with flags 2, codes 2 and 5 with flags 0. Code 6 sends nothing
// and leaves the starting cell (64, 64).
TEST(ProjectorTest, PictureNotificationsAimAtThePointedCell) {
  struct Case {
    int code, x, y;
    size_t sent;
    int mode, cx, cy;
  };
  const Case cases[] = {
      {1, 100, 50, 2, 2, 64, 32}, {4, 0, 0, 2, 2, 0, 0},     {2, 199, 199, 2, 0, 127, 127},
      {5, 150, 25, 2, 0, 96, 16}, {6, 10, 10, 0, 0, 64, 64},  // a selection is no aim
  };
  for (const Case& c : cases) {
    FakeTestPort port;
    ProjectorTestCore test(kTestRect, 1.0, 0.0, port);
    test.OnPicture(c.code, c.x, c.y, 200, 200);
    ASSERT_EQ(port.sent.size(), c.sent) << c.code;
    if (c.sent > 0) EXPECT_EQ(port.sent[0].flags, c.mode) << c.code;
    EXPECT_EQ(test.CellX(), c.cx) << c.code;
    EXPECT_EQ(test.CellY(), c.cy) << c.code;
  }
}

// The first aim uses flags 0, but each change of the adjustments aims again at the remembered cell
// with flags 2. Two records for each of three aims make six, and record 2 is the first head of the
// first repeat.
TEST(ProjectorTest, TheAdjustmentBoxSendsTheModelsListOrNoneAndAimsAgain) {
  FakeTestPort port;
  ProjectorTestCore test(kTestRect, 1.0, 0.0, port);
  test.AimAtCell(10, 20, 0);
  test.ApplyAdjustments(false);
  test.ApplyAdjustments(true);
  EXPECT_EQ(port.adjustments, (std::vector<bool>{false, true}));
  ASSERT_EQ(port.sent.size(), 6u);
  EXPECT_EQ(port.sent[2].x, port.sent[0].x);
  EXPECT_EQ(port.sent[2].flags, 2);
  EXPECT_EQ(test.CellX(), 10);
}

}  // namespace
