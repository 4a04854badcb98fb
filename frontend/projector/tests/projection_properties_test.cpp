// The projection properties dialog's portable half on the fake engine: each button moves the
// whole rectangle by a millimetre and points head 1 at (0, 0) again, reset goes back to the
// starting rectangle, OK applies it to the settings, Cancel and the options button leave them.
#include "projector/projection_properties.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graph_view_fixture.h"

namespace vk::testing {
namespace {

// Close keeps the last result instead of ending anything, so closed == 0 means that the dialog is
// still open.
class RecordingPropertiesWindow : public ProjectionPropertiesWindow {
 public:
  int closed = 0;
  CString help;
  void Close(int result) override { closed = result; }
  void ShowHelp(const wchar_t* page) override { help = page; }
};

// Options bit 0 is set, so the model starts from these four settings, a rectangle 2.5 m wide and
// 1.5 m high, and not from the default one. They must be written before the core is built. The
// null projector view leaves the core without a dot to place, and Open sends the first target to
// the engine.
struct PropertiesBench : ViewBench {
  RecordingPropertiesWindow window;
  std::unique_ptr<ProjectionPropertiesCore> core;
  PropertiesBench() {
    app->ProjDisplayOptions = 1;
    app->ProjScreenLeft = -1.0;
    app->ProjScreenTop = 2.0;
    app->ProjScreenRight = 1.5;
    app->ProjScreenBottom = 0.5;
    core = std::make_unique<ProjectionPropertiesCore>(*app, *view, nullptr, window);
    core->Open();
  }
  // Rebuilds the target records from the raw argument bytes the fake engine kept, in call order.
  // The smaller of the two sizes is copied into a zeroed record, so a short argument leaves zeros
  // and a long one cannot overrun it.
  std::vector<SimTargetRecord> Targets() const {
    std::vector<SimTargetRecord> out;
    for (const FakeCall& c : engine.CallsOf(Entry::VKSimTarget)) {
      SimTargetRecord r{};
      std::memcpy(&r, c.args.at(0).bytes.data(), std::min(sizeof r, c.args.at(0).bytes.size()));
      out.push_back(r);
    }
    return out;
  }
};

TEST(ProjectionProperties, OpeningPointsHeadOneAtTheEyesStraightAheadPoint) {
  PropertiesBench b;
  const std::vector<SimTargetRecord> targets = b.Targets();
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].x, 0.0f);
  EXPECT_EQ(targets[0].y, 0.0f);
  EXPECT_EQ(targets[0].reference, 0);
  EXPECT_EQ(targets[0].laserMode, 1);
  EXPECT_EQ(targets[0].head, 1);
  EXPECT_EQ(targets[0].options, 1);
  const double* r = b.core->Model().rect;
  EXPECT_DOUBLE_EQ(r[0], -1.0);
  EXPECT_DOUBLE_EQ(r[1], 2.0);
  EXPECT_DOUBLE_EQ(r[2], 1.5);
  EXPECT_DOUBLE_EQ(r[3], 0.5);
  PixelPoint dot;
  EXPECT_FALSE(b.core->DotPixel(dot));  // no projector view: no dot
}

TEST(ProjectionProperties, EachButtonMovesTheWholeRectangleByAMillimetre) {
  struct Case {
    int id;
    double dx, dy;
  };
  // Heights are measured upwards from the floor, so Up adds to top and bottom alike. Three presses
  // of Right take left from -1.0 to -0.997 and right from 1.5 to 1.503.
  const Case cases[] = {{kPropertiesDown, 0, -0.001},
                        {kPropertiesUp, 0, 0.001},
                        {kPropertiesRight, 0.001, 0},
                        {kPropertiesLeft, -0.001, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    PropertiesBench b;
    // Drops the target sent by Open, so that the count of three below covers the presses alone.
    b.engine.ClearCalls();
    for (int i = 0; i < 3; ++i) b.core->OnCommand(c.id);
    const double* r = b.core->Model().rect;
    EXPECT_NEAR(r[0], -1.0 + 3 * c.dx, 1e-12);
    EXPECT_NEAR(r[2], 1.5 + 3 * c.dx, 1e-12);
    EXPECT_NEAR(r[1], 2.0 + 3 * c.dy, 1e-12);
    EXPECT_NEAR(r[3], 0.5 + 3 * c.dy, 1e-12);
    EXPECT_NEAR(r[2] - r[0], 2.5, 1e-12);  // the size stays
    EXPECT_NEAR(r[1] - r[3], 1.5, 1e-12);
    EXPECT_EQ(b.Targets().size(), 3u);  // head 1 pointed again after each press
    EXPECT_EQ(b.window.closed, 0);
    EXPECT_EQ(b.app->ProjScreenLeft, -1.0);  // nothing published before OK
  }
}

TEST(ProjectionProperties, ResetGoesBackToTheStartingRectangle) {
  PropertiesBench b;
  b.core->OnCommand(kPropertiesRight);
  b.core->OnCommand(kPropertiesUp);
  // The options change after the dialog was opened: reset has to read the settings again rather
  // than return to a rectangle remembered from the start, which would give -1.0 and 1.5 for left
  // and right.
  b.app->ProjDisplayOptions = 0;  // without bit 0 the default rectangle under the ceiling
  b.app->CeilingHeight = 2.5f;
  b.core->OnCommand(kPropertiesReset);
  const double* r = b.core->Model().rect;
  EXPECT_DOUBLE_EQ(r[0], -1.2);
  EXPECT_DOUBLE_EQ(r[2], 1.2);
  EXPECT_NEAR(r[1], 2.1, 1e-6);
  EXPECT_NEAR(r[3], 0.6, 1e-6);
}

TEST(ProjectionProperties, OkAppliesTheRectangleAndTheOtherEndsLeaveTheSettings) {
  struct Case {
    int id;
    int result;
    bool applied;
  };
  // One press left and one down make the pending rectangle -1.001, 1.999, 1.499, 0.499. Only
  // result 1 may publish it. The options button closes with its own id, which lets the caller tell
  // it from Cancel.
  const Case cases[] = {{1, 1, true}, {2, 2, false}, {kPropertiesOptions, kPropertiesOptions, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    PropertiesBench b;
    b.core->OnCommand(kPropertiesLeft);
    b.core->OnCommand(kPropertiesDown);
    // Clears the calls made so far, so the single stop expected below can only come from the
    // command that ends the dialog.
    b.engine.ClearCalls();
    b.core->OnCommand(c.id);
    EXPECT_EQ(b.window.closed, c.result);
    ASSERT_EQ(b.engine.CallsOf(Entry::VKSimStop).size(), 1u);  // the laser stops on every end
    EXPECT_NEAR(b.app->ProjScreenLeft, c.applied ? -1.001 : -1.0, 1e-9);
    EXPECT_NEAR(b.app->ProjScreenRight, c.applied ? 1.499 : 1.5, 1e-9);
    EXPECT_NEAR(b.app->ProjScreenTop, c.applied ? 1.999 : 2.0, 1e-9);
    EXPECT_NEAR(b.app->ProjScreenBottom, c.applied ? 0.499 : 0.5, 1e-9);
  }
}

TEST(ProjectionProperties, HelpOpensItsPage) {
  PropertiesBench b;
  b.core->OnCommand(kPropertiesHelp);
  EXPECT_EQ(b.window.help, CString(L"ProjectionProperties"));
  EXPECT_EQ(b.window.closed, 0);
}

}  // namespace
}  // namespace vk::testing
