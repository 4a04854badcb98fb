// The trap layout dialog (template 252) on real windows with the real engine's 3D view of the
// training ground: driven through the modal seam as a user would (count, angle, distance, OK),
// refusals keep it open with their warnings, the values come back, and the view's frames show
// the stand markers (orange posts) where the values put them.
#include <gtest/gtest.h>
#include <windows.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "designer/win/define_trap_layout_dlg.h"
#include "foundation/app_data.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "simulator/engine_object_list.h"
#include "simulator/win/trap_layout_view.h"

namespace {

// The view's last frame, read from GL after the overlay is drawn.
class TrapLayoutRecordingView : public CVKGraphView {
 public:
  int width = 0, height = 0, frames = 0;
  std::vector<unsigned> rgb;
  int DrawOverlay(void* dc, const std::int32_t* client, unsigned stage) override {
    const int result = GraphView::DrawOverlay(dc, client, stage);
    if (stage == 0 && client) {
      ++frames;
      width = client[2] - client[0];
      height = client[3] - client[1];
      std::vector<unsigned char> raw(static_cast<size_t>(width) * height * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
      rgb.assign(static_cast<size_t>(width) * height, 0);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const unsigned char* p = &raw[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
          rgb[static_cast<size_t>(y) * width + x] = (p[0] << 16) | (p[1] << 8) | p[2];
        }
    }
    return result;
  }
  // The markers' orange, shaded to brown by the scene's light: red well above green above blue
  // (the ground is green, the sky blue).
  int MarkerPixels() const {
    int n = 0;
    for (unsigned p : rgb) {
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (r > 60 && r > g + 20 && g > b) ++n;
    }
    return n;
  }
};

class RecordingTrapLayoutView : public CTrapLayoutView {
 public:
  TrapLayoutRecordingView* recording = nullptr;

 protected:
  std::unique_ptr<CVKGraphView> MakeView() override {
    auto view = std::make_unique<TrapLayoutRecordingView>();
    recording = view.get();
    return view;
  }
};

// Frames drawn after now: pumps until the view drew twice more (paced by the engine).
void AwaitFrames(const TrapLayoutRecordingView* view) {
  const int start = view->frames;
  for (int i = 0; i < 300 && view->frames < start + 2; ++i) {
    vk::testing::PumpMessages();
    Sleep(10);
  }
}

int g_trapLayoutImperial = 0;
int TrapLayoutImperial() { return g_trapLayoutImperial; }

struct TrapLayoutDialog : ::testing::Test {
  vk::testing::UiRecorder ui;
  EngineObjectList ids;
  RecordingTrapLayoutView view;
  void SetUp() override {
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
    LoadRootMessageSection(TheAppData.installFolder, L"eng");
    g_trapLayoutImperial = 0;
    SetImperialMeasuresSource(&TrapLayoutImperial);
  }
  void TearDown() override { SetImperialMeasuresSource(nullptr); }
};

TEST_F(TrapLayoutDialog, SetsOutTheStandsRefusesWhatCannotBeAndGivesTheValuesBack) {
  CDefineTrapLayoutDlg dlg(TheAppData, view);
  dlg.m_standCount = 5;
  dlg.m_standAngle = 17.14;
  dlg.m_standDistance = 14.63;
  dlg.m_objects = &ids;
  int entries = 0, selected = -1, shownMarkers = 0, markersFive = 0, markersOne = 0, keptAfterBad = -1;
  std::wstring angle, distance, unit, entry;
  bool openAfterAngle = false, openAfterDistance = false, shown = false, dialogShot = false;
  size_t boxesAfterAngle = 0;
  ui.Drive([&](HWND w) {
    entries = static_cast<int>(SendDlgItemMessageW(w, 1295, CB_GETCOUNT, 0, 0));
    selected = static_cast<int>(SendDlgItemMessageW(w, 1295, CB_GETCURSEL, 0, 0));
    wchar_t text[32] = L"";
    SendDlgItemMessageW(w, 1295, CB_GETLBTEXT, 239, reinterpret_cast<LPARAM>(text));
    entry = text;
    angle = vk::testing::GetText(w, 1297);
    distance = vk::testing::GetText(w, 1011);
    unit = vk::testing::GetText(w, 1296);
    shown = dlg.LayoutShown();
    shownMarkers = dlg.MarkerCount();
    AwaitFrames(view.recording);
    markersFive = view.recording->MarkerPixels();
    CreateDirectoryA("screenshots", nullptr);
    vk::testing::WritePng("screenshots\\trap_layout_five_stands.png", view.recording->width, view.recording->height,
                          view.recording->rgb.data());
    // The whole dialog printed into memory, the view's last frame put in where the view is.
    std::vector<unsigned> dialogPixels;
    int dialogWidth = 0;
    if (vk::testing::SavePrintedScreenshot(w, "screenshots\\trap_layout_dialog.png", &dialogPixels, &dialogWidth) &&
        dialogWidth > 0) {
      POINT origin{0, 0};
      ClientToScreen(view.recording->m_hWnd, &origin);
      ScreenToClient(w, &origin);
      const int dialogHeight = static_cast<int>(dialogPixels.size()) / dialogWidth;
      for (int y = 0; y < view.recording->height; ++y)
        for (int x = 0; x < view.recording->width; ++x) {
          const int tx = origin.x + x, ty = origin.y + y;
          if (tx < 0 || ty < 0 || tx >= dialogWidth || ty >= dialogHeight) continue;
          dialogPixels[static_cast<size_t>(ty) * dialogWidth + tx] =
              view.recording->rgb[static_cast<size_t>(y) * view.recording->width + x];
        }
      dialogShot =
          vk::testing::WritePng("screenshots\\trap_layout_dialog.png", dialogWidth, dialogHeight, dialogPixels.data());
    }

    // One stand: one marker straight behind the trap.
    vk::testing::SelectComboIndex(w, 1295, 0);
    AwaitFrames(view.recording);
    markersOne = view.recording->MarkerPixels();
    // Outside what the preview shows, the markers stay.
    vk::testing::SetText(w, 1297, L"50");
    keptAfterBad = dlg.MarkerCount();
    vk::testing::SelectComboIndex(w, 1295, 4);
    keptAfterBad += dlg.MarkerCount() == 1 ? 0 : 100;

    // Five at 37 degrees: at most 36, and the dialog stays.
    vk::testing::SetText(w, 1297, L"37");
    vk::testing::Click(w, IDOK);
    openAfterAngle = IsWindow(w) && IsWindowVisible(w);
    boxesAfterAngle = ui.boxes().size();
    // 9.5 m: from 10 to 30 m, and the dialog stays.
    vk::testing::SetText(w, 1297, L"15");
    vk::testing::SetText(w, 1011, L"9.5");
    vk::testing::Click(w, IDOK);
    openAfterDistance = IsWindow(w) && IsWindowVisible(w);
    vk::testing::SetText(w, 1011, L"20");
    return vk::testing::Click(w, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  EXPECT_EQ(entries, 240);
  EXPECT_EQ(selected, 4);
  EXPECT_EQ(entry, L"240");
  EXPECT_EQ(angle, L"17.14");
  EXPECT_EQ(distance, L"14.63");
  EXPECT_EQ(unit, L"m");
  EXPECT_TRUE(shown);
  EXPECT_TRUE(dialogShot);
  EXPECT_EQ(shownMarkers, 5);
  EXPECT_GT(markersFive, markersOne);
  EXPECT_GT(markersOne, 0);
  EXPECT_EQ(keptAfterBad, 1);
  EXPECT_TRUE(openAfterAngle);
  EXPECT_TRUE(openAfterDistance);
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2U);
  EXPECT_EQ(boxesAfterAngle, 1U);
  EXPECT_EQ(boxes[0].text, L"With this many stands the angle between them may be at most 36 degrees.");
  EXPECT_EQ(boxes[0].caption, L"Trap layout");
  EXPECT_EQ(boxes[1].text, L"The distance from the trap must lie between 10 m and 30 m.");
  EXPECT_EQ(dlg.m_standCount, 5);
  EXPECT_DOUBLE_EQ(dlg.m_standAngle, 15);
  EXPECT_DOUBLE_EQ(dlg.m_standDistance, 20);
}

TEST_F(TrapLayoutDialog, ImperialDistancesAreYards) {
  g_trapLayoutImperial = 1;
  CDefineTrapLayoutDlg dlg(TheAppData, view);
  dlg.m_standCount = 2;
  dlg.m_standAngle = 10;
  dlg.m_standDistance = 16 * 0.9144;
  dlg.m_objects = &ids;
  std::wstring distance, unit;
  ui.Drive([&](HWND w) {
    distance = vk::testing::GetText(w, 1011);
    unit = vk::testing::GetText(w, 1296);
    // Two stands allow 90 degrees; 31 yards do not pass.
    vk::testing::SetText(w, 1297, L"90");
    vk::testing::SetText(w, 1011, L"31");
    vk::testing::Click(w, IDOK);
    vk::testing::SetText(w, 1011, L"27");
    return vk::testing::Click(w, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  EXPECT_EQ(distance, L"16.00");
  EXPECT_EQ(unit, L"yd");
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 1U);
  EXPECT_EQ(boxes[0].text, L"The distance from the trap must lie between 10 yd and 30 yd.");
  EXPECT_DOUBLE_EQ(dlg.m_standAngle, 90);
  EXPECT_NEAR(dlg.m_standDistance, 27 * 0.9144, 1e-9);
}

}  // namespace
