// Fakes of the main window, the projector window and the view's window for the projector's tests.
#pragma once
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "data/target_round.h"
#include "foundation/app_data.h"
#include "memory_platform.h"
#include "projector/projector_frame.h"
#include "projector/projector_panel.h"
#include "projector/projector_view.h"
#include "vkgraph.h"

namespace vk::testing {

// The engine's projection made plain: the plane point is the room point's x and z, on the wall,
// unless a test sets its own. Base: ProjectorFrame, or an interface that extends it.
template <typename Base = ProjectorFrame>
class FakeProjectorFrameOf : public Base {
 public:
  double eye = 1.0;
  int target = 1;
  int trapA = 1, trapB = 2;
  int clayType = 1;
  double station[3] = {0, 0, 0};
  double stationHeading = 0;
  bool hasStation = true;
  float horizontal = 0, wall = 2.25f;
  float duration = 0;
  // The room's ceiling above the shooter: the settings', as the frame answers, once given.
  const CAppData* app = nullptr;
  double ceiling = 0;
  std::vector<std::unique_ptr<ProjectorPanel>> panels;
  std::vector<std::array<double, 3>> traps;
  std::function<std::uint16_t(int, ProjectRecord&)> project = [](int, ProjectRecord& r) -> std::uint16_t {
    r.u = r.point[0];
    r.v = r.point[2];
    r.surface = 0;
    return 0;
  };
  std::atomic<int> projections{0};

  double EyeHeight() override { return eye; }
  int CurrentTarget() override { return target; }
  int TrapA() override { return trapA; }
  int TrapB() override { return trapB; }
  int ClayType(int) override { return clayType; }
  bool CurrentStation(double position[3]) override {
    for (int i = 0; i < 3; ++i) position[i] = station[i];
    return hasStation;
  }
  double StationHeading() override { return stationHeading; }
  std::uint16_t Project(int trap, ProjectRecord& record) override {
    ++projections;
    return project(trap, record);
  }
  void DisplayOffsets(float& h, float& w) override {
    h = horizontal;
    w = wall;
  }
  double CeilingAboveShooter() override {
    return app != nullptr ? static_cast<double>(app->CeilingHeight) - app->ShooterHeight : ceiling;
  }
  float SlotDuration(int) override { return duration; }
  int ProjectionMode() override { return 0; }
  bool SimulatorOpen() override { return false; }
  int CountTraps() override { return static_cast<int>(traps.size()); }
  bool TrapPosition(int index, double position[3]) override {
    for (int i = 0; i < 3; ++i) position[i] = traps[static_cast<std::size_t>(index)][static_cast<std::size_t>(i)];
    return true;
  }
  int CountPanels() override { return static_cast<int>(panels.size()); }
  const ProjectorPanel* Panel(int index) override { return panels[static_cast<std::size_t>(index)].get(); }
  std::vector<TargetStateRow>* GameTargetStates() override { return statesOnWall ? &states : nullptr; }
  // The engine's game-target position: positionAt(trap, record), counted.
  std::uint16_t ClayPositionEx(int trap, ClayPositionRecordEx& record) override {
    ++positionRequests;
    lastRequestMode = record.position.mode;
    return positionAt(trap, record);
  }
  std::vector<TargetStateRow> states;
  bool statesOnWall = false;
  std::function<std::uint16_t(int, ClayPositionRecordEx&)> positionAt = [](int, ClayPositionRecordEx&) {
    return std::uint16_t{4};
  };
  int positionRequests = 0;
  int lastRequestMode = -1;
};
using FakeProjectorFrame = FakeProjectorFrameOf<>;

// The projector window's clay states: a straight flight, with some times refused.
class FakeClayStates : public ClayStateSource {
 public:
  std::vector<double> asked;
  std::vector<double> refused;
  bool GetClayStateAtTime(int, double seconds, double position[3]) override {
    asked.push_back(seconds);
    for (double t : refused)
      if (std::fabs(t - seconds) < 1e-9) return false;
    position[0] = seconds;
    position[1] = 20 * seconds;
    position[2] = 1 + seconds;
    return true;
  }
};

// Text measured at 8 pixels a character and 16 a line.
class MeasuringDevice : public TextTableDevice {
 public:
  void* Handle() override { return nullptr; }
  void MeasureText(void*, const CString& text, TableRect& rect) override {
    rect.right = rect.left + 8 * text.GetLength();
    rect.bottom = rect.top + 16;
  }
  // The fake draws nothing: the tests read the planned steps.
  void DrawText(void*, const CString&, const TableRect&, unsigned, std::uint32_t) override {}
  void FillBackground(const TableRect&) override {}         // as DrawText
  void FillShading(const TableRect&) override {}            // as DrawText
  void Line(int, int, int, int, std::uint32_t) override {}  // as DrawText
  void Frame(const TableRect&, std::uint32_t) override {}   // as DrawText
  void ResultBox(int, int, int, wchar_t) override {}        // as DrawText
  // Pictures of this size answer for any path that ends in "vkshow.png" (none when 0).
  int showWidth = 0, showHeight = 0;
  std::vector<CString> imagesAsked;
  bool ImageSize(const CString& path, int& width, int& height) override {
    imagesAsked.push_back(path);
    const bool show = showWidth > 0 && path.GetLength() >= 10 && path.Mid(path.GetLength() - 10) == L"vkshow.png";
    width = show ? showWidth : 0;
    height = show ? showHeight : 0;
    return show;
  }
  void DrawImage(const CString&, const TableRect&) override {}  // as DrawText
};

class FakeViewHost : public ProjectorViewHost {
 public:
  struct Invalidation {
    bool whole;
    PixelRect rect;
    bool now;
  };
  std::mutex lock;
  std::vector<Invalidation> invalidations;
  MeasuringDevice device;
  int fontsMade = 0, fontsFreed = 0;
  bool shiftKeys = false;
  bool hasCache = true;
  std::atomic<int> rendered{0};
  std::vector<DrawItem> lastItems;
  int frozen = -1;

  void Invalidate(const PixelRect* rect, bool now) override {
    std::lock_guard<std::mutex> hold(lock);
    invalidations.push_back(Invalidation{rect == nullptr, rect != nullptr ? *rect : PixelRect(), now});
  }
  TextTableDevice& MeasureDevice() override { return device; }
  void* MakeCountdownFont() override {
    ++fontsMade;
    return &fontsMade;
  }
  void FreeFont(void*) override { ++fontsFreed; }
  bool BothShiftKeysDown() override { return shiftKeys; }
  CString RootText(int number) override {
    CString text;
    text.Format(L"message %d", number);
    return text;
  }
  bool RenderDrawList(CDrawList& list, std::uint32_t) override {
    if (!hasCache) return false;
    std::lock_guard<std::mutex> hold(lock);
    lastItems.clear();
    for (int i = 0; i < list.Count(); ++i) lastItems.push_back(list.Item(i));
    ++rendered;
    return true;
  }
  void FreezeBackground(bool on) override { frozen = on ? 1 : 0; }
  void DropFrozenBitmap() override { frozen = 2; }
  void DropBackgroundCache() override { hasCache = false; }
  std::map<CString, std::pair<int, int>> pictures;  // the pictures that load, and their sizes
  bool PictureSize(const CString& path, int& width, int& height) override {
    const auto it = pictures.find(path);
    if (it == pictures.end()) return false;
    width = it->second.first;
    height = it->second.second;
    return true;
  }
  std::uint32_t clayColours[2] = {};
  int clayPictures = 0;
  void MakeClayPictures(std::uint32_t a, std::uint32_t b) override {
    clayColours[0] = a;
    clayColours[1] = b;
    ++clayPictures;
  }
  std::vector<CString> files;  // the files that exist
  bool FileExists(const CString& path) override {
    for (const CString& f : files)
      if (f == path) return true;
    return false;
  }
};

// A view of 1150 x 820 pixels on the fakes, with the clays shown.
struct ProjectorFixture {
  StartedApp started;
  FakeProjectorFrame frame;
  FakeClayStates clays;
  FakeViewHost host;
  std::unique_ptr<CProjectorView> view;
  explicit ProjectorFixture(int width = 1150, int height = 820) {
    started.app->ProjDisplayOptions = CProjectorView::kShowClays | CProjectorView::kShowTextBlocks;
    started.app->ShooterToWall = 2.25f;
    started.app->ShooterHeight = 1.7f;
    started.app->CeilingHeight = 2.5f;
    started.app->ClaySizeMultiplier = 1.0;
    frame.app = started.app.get();
    view = std::make_unique<CProjectorView>(*started.app, host);
    view->SetClientSize(width, height);
    view->Attach(&frame, &clays);
  }
  CAppData& App() { return *started.app; }
};

}  // namespace vk::testing
