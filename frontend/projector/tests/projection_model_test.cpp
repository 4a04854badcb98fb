// The projection model: its starting rectangle, what Apply writes (settings always, the unit's
// points only when they were replaced) and the sixteen cells of the grid on the plane and in
// projector pixels.
#include "projector/projection_model.h"

#include <gtest/gtest.h>

#include <memory>

#include "fake_layout_engine.h"
#include "projector_test_support.h"

namespace vk::testing {
namespace {

// The default rectangle follows from these settings: its top is 2.5 - 0.4 = 2.1 m above the floor
// and its bottom 2.1 - 1.5 = 0.6 m. SimulatorToRight moves plane x values by 0.25, and the frame's
// eye repeats ShooterHeight.
struct ModelBench {
  ProjectorFixture f{1280, 1024};
  FakeLayoutEngine engine;
  ModelBench() {
    f.App().ProjDisplayOptions = 0;
    f.App().CeilingHeight = 2.5f;
    f.App().ShooterHeight = 1.5f;
    f.App().SimulatorToRight = 0.25f;
    f.frame.eye = 1.5;
  }
  // Only the first offset is set, which is enough to tell one saved entry from another. The caller
  // owns the result until it is added to a list.
  std::unique_ptr<CLaserPosition> Position(float x, float y, float offset) {
    auto p = std::make_unique<CLaserPosition>(f.App());
    p->x = x;
    p->y = y;
    p->kind = 1;
    p->offsetKind = 1;
    p->offsets[0][0] = offset;
    return p;
  }
};

TEST(ProjectionModel, TheRectangleStartsFromTheSettingsOnlyWithDisplayOptionBit0) {
  struct Case {
    unsigned options;
    double left, top, right, bottom;
  };
  // Options 2 has a bit set but not bit 0, so the stored settings are still passed over; only
  // options 1 picks them up.
  const Case cases[] = {
      {0, -1.2, 2.1, 1.2, 0.6},  // 0.4 m below the 2.5 m ceiling, 1.5 m high
      {2, -1.2, 2.1, 1.2, 0.6},
      {1, -0.8, 2.3, 1.9, 0.4},
  };
  for (const Case& c : cases) {
    ModelBench b;
    b.f.App().ProjDisplayOptions = c.options;
    b.f.App().ProjScreenLeft = -0.8;
    b.f.App().ProjScreenTop = 2.3;
    b.f.App().ProjScreenRight = 1.9;
    b.f.App().ProjScreenBottom = 0.4;
    // The rectangle is taken in the constructor, so the options and the four settings have to be
    // in place before this line.
    ProjectionModel model(b.f.App());
    EXPECT_DOUBLE_EQ(model.rect[0], c.left) << c.options;
    EXPECT_DOUBLE_EQ(model.rect[1], c.top) << c.options;
    EXPECT_DOUBLE_EQ(model.rect[2], c.right) << c.options;
    EXPECT_DOUBLE_EQ(model.rect[3], c.bottom) << c.options;
  }
}

TEST(ProjectionModel, ApplyWithUnchangedPointsWritesOnlyTheFourSettings) {
  ModelBench b;
  ProjectionModel model(b.f.App());
  model.SetEngine(&b.engine);
  model.SetRect(-1, 2, 3, 0.5);
  EXPECT_EQ(model.Apply(), 0);
  EXPECT_EQ(b.f.App().ProjScreenLeft, -1);
  EXPECT_EQ(b.f.App().ProjScreenTop, 2);
  EXPECT_EQ(b.f.App().ProjScreenRight, 3);
  EXPECT_EQ(b.f.App().ProjScreenBottom, 0.5);
  // This list is never filled; it only supplies the path a save would have used, to show that
  // Apply created no file there.
  CLaserPositionList probe(b.f.App(), false, nullptr);
  EXPECT_FALSE(b.f.started.platform.files.HasFile(probe.FilePath()));
}

TEST(ProjectionModel, NewPointsAreSavedForTheUnitsSerialAndReadBack) {
  ModelBench b;
  ProjectionModel model(b.f.App());
  model.SetEngine(&b.engine);
  CLaserPositionList collected(b.f.App(), false, nullptr);
  collected.Add(b.Position(-0.5f, 0.25f, 0.012f));
  collected.Add(b.Position(0.75f, -0.5f, -0.02f));
  model.SetPoints(collected);
  EXPECT_EQ(collected.GetCount(), 0);  // the entries moved, none deleted twice
  EXPECT_EQ(model.ChangedFlags(), ProjectionModel::kPointsChanged);
  ASSERT_EQ(model.Apply(), 0);
  EXPECT_EQ(model.ChangedFlags(), 0);

  CLaserPositionList other(b.f.App(), false, nullptr);
  // A serial with nothing saved is no error: loading answers 0 and leaves the list empty. The
  // points went to 1234, the serial Apply used here.
  ASSERT_EQ(other.LoadFromFile(nullptr, 4321), 0);
  EXPECT_EQ(other.GetCount(), 0);
  CLaserPositionList back(b.f.App(), false, nullptr);
  ASSERT_EQ(back.LoadFromFile(nullptr, 1234), 0);
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_FLOAT_EQ(back.Get(0)->x, -0.5f);
  EXPECT_FLOAT_EQ(back.Get(1)->y, -0.5f);
  EXPECT_NEAR(back.Get(0)->offsets[0][0], 0.012f, 1e-6);
  EXPECT_EQ(back.Get(1)->kind, 1);

  // Loading appends what the unit has saved.
  ProjectionModel again(b.f.App());
  again.SetEngine(&b.engine);
  EXPECT_EQ(again.LoadPoints(), 0);
  EXPECT_EQ(again.Points().GetCount(), 2);
}

TEST(ProjectionModel, ASaveThatFailsIsAnsweredAndThePointsStayChanged) {
  ModelBench b;
  ProjectionModel model(b.f.App());
  model.SetEngine(&b.engine);
  CLaserPositionList collected(b.f.App(), false, nullptr);
  collected.Add(b.Position(0, 0, 0.01f));
  model.SetPoints(collected);
  // Both ways of getting the file onto the disk fail with code 5, while other file operations go
  // on working.
  b.f.started.platform.files.fault = [](MemoryFileSystem::Op op, const CString&) {
    return op == MemoryFileSystem::Op::Replace || op == MemoryFileSystem::Op::Write ? 5 : 0;
  };
  model.SetRect(-1, 2, 1, 1);
  EXPECT_NE(model.Apply(), 0);
  // The flag survives the failed save, so the points still count as unsaved. The rectangle's
  // settings are written all the same, as the next check shows.
  EXPECT_EQ(model.ChangedFlags(), ProjectionModel::kPointsChanged);
  EXPECT_EQ(b.f.App().ProjScreenRight, 1);
}

TEST(ProjectionModel, CellsLieOnA4By4GridAndAnyOtherIndexIsTheCentre) {
  ModelBench b;
  ProjectionModel model(b.f.App());  // -1.2 .. 1.2, 2.1 .. 0.6
  struct Case {
    int cell;
    double column, row;  // 128ths from the left and from the top
  };
  // Column and row are cell % 4 and cell / 4, 40/128 apart: cell 5 is column 1, row 1, so 4.5 + 40
  // = 44.5 and 3.5 + 40 = 43.5.
  const Case cases[] = {{0, 4.5, 3.5}, {5, 44.5, 43.5}, {15, 124.5, 123.5}, {-1, 64.5, 63.5}, {16, 64.5, 63.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    ProjectionModel::PlanePoint plane;
    // Starting at -1 makes an output that was never written fail the checks, since cell 0 already
    // lies near pixel 45, 28.
    PixelPoint pixel{-1, -1};
    model.CellToScreen(b.f.view.get(), c.cell, &plane, &pixel);
    EXPECT_NEAR(plane.x, -1.2 + 2.4 * c.column / 128 + 0.25, 1e-9);
    EXPECT_NEAR(plane.y, 2.1 - 1.5 * c.row / 128 - 1.5, 1e-9);
    EXPECT_NEAR(pixel.x, 1280 * c.column / 128, 1);
    EXPECT_NEAR(pixel.y, 1024 * c.row / 128, 1);
  }
  ProjectionModel::PlanePoint only;
  model.CellToScreen(nullptr, 0, &only, nullptr);  // no view: the plane point alone
  // Cell 0 by hand: -1.2 + 2.4 * 4.5 / 128 + 0.25 = -0.865625.
  EXPECT_NEAR(only.x, -0.865625, 1e-9);
}

}  // namespace
}  // namespace vk::testing
