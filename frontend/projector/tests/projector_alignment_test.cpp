// The projector alignment dialog's portable half on the fake engine: the order the 4 x 4 cells
// are walked, where PointAt sends both heads, the 500 ms guard, a point after both heads' shots
// (or the single head's) and the centre after the last cell.
#include "projector/projector_alignment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graph_view_fixture.h"
#include "projector/projector_options.h"
#include "projector_test_support.h"

namespace vk::testing {
namespace {

class AlignmentOwner : public ProjectionDialogOwner {
 public:
  AlignmentOwner(CAppData& app, GraphView& view) : model(app), m_view(view) {}
  ProjectionModel model;
  std::vector<std::string> marks;
  ProjectionModel& Model() override { return model; }
  GraphView& SimulatorView() override { return m_view; }
  CProjectorView* ProjectorView() override { return nullptr; }
  void SetMarkPixel(int x, int y) override { marks.push_back(std::to_string(x) + "," + std::to_string(y)); }
  void SetMarkMode(int, int, const double*) override {}  // nothing to do: the alignment draws no rectangle
  void ShowFirstMark(bool) override {}                   // nothing to do: the alignment's mark is the pixel
  void ShowSecondMark(bool) override {}                  // nothing to do: the alignment's mark is the pixel
  void HideOwner(bool) override {}                       // nothing to do: the alignment keeps its owner shown
  void* Window() override { return nullptr; }

 private:
  GraphView& m_view;
};

class AlignmentWindow : public ProjectorAlignmentWindow {
 public:
  std::vector<CString> texts;
  int rows = 0, clears = 0;
  std::uint32_t tick = 5000;
  void SetItemText(int id, const CString& text) override {
    if (id == kAlignmentPosition) texts.push_back(text);
  }
  void AddRow(double, double, const float*) override { ++rows; }
  void ClearRows() override { ++clears; }
  std::uint32_t TickCount() override { return tick; }
};

struct AlignmentBench : ViewBench {
  AlignmentWindow window;
  std::unique_ptr<AlignmentOwner> owner;
  std::unique_ptr<ProjectorAlignmentCore> core;
  int dialog = 0;
  explicit AlignmentBench(int heads) {
    app->SimulatorHeadCount = static_cast<short>(heads);
    app->ShooterHeight = 1.5f;
    owner = std::make_unique<AlignmentOwner>(*app, *view);
    owner->model.SetRect(-1.2, 2.1, 1.2, 0.6);
    engine.On<Entry::VKAim>([](AimRequest* r) -> std::uint16_t {
      r->errorFirst = 0.01f * r->head;
      r->errorSecond = -0.02f * r->head;
      return 0;
    });
    SimEventState::Instance().Clear();
    core = std::make_unique<ProjectorAlignmentCore>(*app, *owner, window);
    core->Begin(&dialog);
  }
  ~AlignmentBench() { SimEventState::Instance().Clear(); }
  std::vector<SimTargetRecord> Targets() const {
    std::vector<SimTargetRecord> out;
    for (const FakeCall& c : engine.CallsOf(Entry::VKSimTarget)) {
      SimTargetRecord r{};
      std::memcpy(&r, c.args.at(0).bytes.data(), std::min(sizeof r, c.args.at(0).bytes.size()));
      out.push_back(r);
    }
    return out;
  }
  void Shoot(int head) {
    SimShotSlot s{};
    s.bytes[16] = static_cast<std::uint8_t>(head);
    core->OnShot(s);
  }
};

TEST(ProjectorAlignment, TheCellsAreWalkedRowByRowBackAndForth) {
  const int expected[16][2] = {{16, 16}, {48, 16}, {80, 16}, {112, 16}, {112, 48},  {80, 48},  {48, 48},  {16, 48},
                               {16, 80}, {48, 80}, {80, 80}, {112, 80}, {112, 112}, {80, 112}, {48, 112}, {16, 112}};
  for (int a = 0; a < 16; ++a) {
    int cx = 0, cy = 0;
    ProjectorAlignmentCore::CellCentre(a, cx, cy);
    EXPECT_EQ(cx, expected[a][0]) << a;
    EXPECT_EQ(cy, expected[a][1]) << a;
  }
}

TEST(ProjectorAlignment, PointAtSendsBothHeadsToTheCellOfTheRectangle) {
  AlignmentBench b(2);
  b.engine.ClearCalls();
  b.core->PointAt(16, 16, 2);
  // w 2.4, h 1.5: x = -1.2 + 16 x 2.4 / 128 + 2.4 / 256, y = 2.1 - 16 x 1.5 / 128 - 1.5 / 256 - 1.5.
  const std::vector<SimTargetRecord> t = b.Targets();
  ASSERT_EQ(t.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(t[i].x, -0.890625f);
    EXPECT_FLOAT_EQ(t[i].y, 0.406640625f);
    EXPECT_EQ(t[i].head, i + 1);
    EXPECT_EQ(t[i].flags, 2);
    EXPECT_EQ(t[i].options, 1) << "the unit detects the shots at the point";
  }
  EXPECT_EQ(b.window.texts.back(), CString(L"Laser: -0.890625,0.406641  Screen: 0,0  Cell: 16,16"));
  // The centre on opening.
  const ProjectionModel::PlanePoint c = b.core->PlaneAt(64, 64);
  EXPECT_NEAR(c.x, 0.009375, 1e-9);
  EXPECT_NEAR(c.y, 2.1 - 0.75 - 1.5 / 256 - 1.5, 1e-9);
}

// The unit's offset to the right ("SimulatorToRight") moves every laser point of the projection's
// cells: the calibration's (the model's cells), the projector test's and the alignment's lie at
// the rectangle's place plus the offset, and the view's conversion with flag 1 takes it off
// again, so each mark falls on its cell of the picture.
TEST(ProjectorAlignment, TheCellsOfTheCalibrationTheTestAndTheAlignmentAgreeBesideTheUnitsOffset) {
  AlignmentBench b(2);
  b.app->SimulatorToRight = 0.35f;
  const double offset = static_cast<double>(b.app->SimulatorToRight);
  FakeViewHost host;
  CProjectorView view(*b.app, host);
  view.SetClientSize(1280, 750);
  const double* r = b.owner->model.rect;  // -1.2, 2.1, 1.2, 0.6: 2.4 m wide
  for (int n = 0; n < 16; ++n) {
    SCOPED_TRACE(n);
    const int cx = 40 * (n / 4) + 4, cy = 40 * (n % 4) + 4;
    ProjectionModel::PlanePoint calibration;
    PixelPoint pixel;
    b.owner->model.CellToScreen(&view, n, &calibration, &pixel);
    double across = 0, height = 0;
    ProjectorTestCellPoint(r, 1.5, offset, cx, cy, across, height);
    const ProjectionModel::PlanePoint alignment = b.core->PlaneAt(cx, cy);
    EXPECT_NEAR(across, calibration.x, 1e-9);
    EXPECT_NEAR(alignment.x, calibration.x, 1e-9);
    // Heights need no offset: the test's and the alignment's rows are the same (the calibration's
    // lie half a 128th of the height higher, at 3.5, 43.5, ... 128ths below the top).
    EXPECT_NEAR(alignment.y, height, 1e-9);
    EXPECT_NEAR(calibration.y, height + 1.5 / 128, 1e-9);
    // The laser stands the offset right of the cell's place on the wall.
    EXPECT_NEAR(calibration.x, r[0] + cx * 2.4 / 128 + 2.4 / 256 + 0.35, 1e-6);
    // The mark is the cell's place on the picture: its share of the 1280 pixels.
    EXPECT_NEAR(pixel.x, 1280 * (cx * 2.4 / 128 + 2.4 / 256) / 2.4, 1.0);
    PixelPoint marked;
    view.AngleToScreen(marked, alignment.x, alignment.y, r, 1);
    EXPECT_EQ(marked.x, pixel.x);
  }
}

TEST(ProjectorAlignment, ShotsAfterTheGuardAddAPointPerCellAndTheCentreFollowsTheLast) {
  for (int heads : {1, 2}) {
    SCOPED_TRACE(heads);
    AlignmentBench b(heads);
    b.core->Start();
    EXPECT_EQ(b.core->Cell(), 0);
    EXPECT_EQ(b.window.clears, 1);
    b.window.tick += 499;
    b.Shoot(1);
    EXPECT_EQ(b.engine.CallsOf(Entry::VKAim).size(), 0u);  // too soon after the cell was shown
    b.window.tick += 1;
    for (int cell = 0; cell < 16; ++cell) {
      EXPECT_EQ(b.core->Cell(), cell);
      b.Shoot(1);
      if (heads == 2) {
        EXPECT_EQ(b.core->Cell(), cell);  // head 2 still to shoot
        b.Shoot(2);
      }
      b.window.tick += 600;
    }
    EXPECT_EQ(b.core->Cell(), -1);
    ASSERT_EQ(b.core->Points().GetCount(), 16);
    EXPECT_EQ(b.window.rows, 16);
    const CLaserPosition* first = b.core->Points().Get(0);
    EXPECT_FLOAT_EQ(first->x, -0.890625f);
    EXPECT_EQ(first->kind, 1);
    EXPECT_FLOAT_EQ(first->offsets[0][0], 0.01f);
    EXPECT_FLOAT_EQ(first->offsets[0][1], -0.02f);
    EXPECT_FLOAT_EQ(first->offsets[1][0], heads == 2 ? 0.02f : 0.0f);
    const SimTargetRecord last = b.Targets().back();
    EXPECT_FLOAT_EQ(last.x, 0.009375f);  // the centre again
    b.Shoot(1);
    EXPECT_EQ(b.core->Points().GetCount(), 16);  // no cell: shots are not taken
  }
}

}  // namespace
}  // namespace vk::testing
