// The frame first: windows.h comes after the engine's binding.
#include "app/win/main_frame.h"

#include "app/win/frame_projector_window.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "app/win/frame_report_bitmap.h"
#include "data/target_round.h"
#include "modes/game_target.h"
#include "projector/win/projector_window.h"
#include "foundation/win/message_section.h"

namespace {
// The projector window's caption (root message).
constexpr UINT kProjectorCaptionMessage = 23;
// Values of ProjViewState: 2 is maximised and 3 is hidden while maximised. The code here writes 0
// when the window is hidden at normal size or its saved place cannot be used.
constexpr int kProjectorMaximised = 2;
constexpr int kProjectorHiddenMaximised = 3;
}  // namespace

FrameProjectorWindow::FrameProjectorWindow(CMainFrame& frame) : m_frame(frame) {}

FrameProjectorWindow::~FrameProjectorWindow() { Destroy(); }

// The object can outlive its window, so both are tested; most methods here do nothing when this is
// false.
bool FrameProjectorWindow::Exists() { return m_window && m_window->IsWindow(); }

bool FrameProjectorWindow::IsVisible() { return Exists() && m_window->IsWindowVisible(); }

void FrameProjectorWindow::Destroy() {
  // Whoever holds a pointer lets go before the object goes. The pane view belongs to the frame and
  // lives on, so it drops its practice target before m_practice is freed, and the group is emptied
  // before the window and its view are destroyed.
  m_frame.ProjectorViewsFrame().SetAnimatedView(nullptr);
  if (CProjectorView* view = ViewAt(0)) view->SetPracticeTarget(nullptr);
  m_practice[0].reset();
  m_practice[1].reset();
  m_group.Free();
  if (m_window) {
    if (m_window->IsWindow()) m_window->DestroyWindow();
    m_window.reset();
  }
}

// The group keeps plain pointers to the views, so it has to be filled again whenever the projector
// window is shown or hidden. A window that exists but is hidden is left out, unlike in ViewAt.
void FrameProjectorWindow::RebuildGroup() {
  m_group.Free();
  if (m_frame.projectorView && m_frame.projectorView->IsWindow()) m_group.Add(&m_frame.projectorView->View());
  if (IsVisible()) m_group.Add(&m_window->View());
}

// Makes the window and brings it up to date, but leaves showing it to Show. If creation fails,
// m_window is emptied again, so Exists tells the caller how it went.
void FrameProjectorWindow::Create() {
  CAppData& app = m_frame.App();
  ProjectorWindowEngine& engine = *this;
  m_window = std::make_unique<CProjectorWindow>(app, app.installFolder, engine);
  // The settings hold a corner and a size while the rectangle needs edges: left 1920 with width
  // 1280 gives right 3200.
  RECT rect{app.ProjViewLeft, app.ProjViewTop, app.ProjViewLeft + app.ProjViewWidth,
            app.ProjViewTop + app.ProjViewHeight};
  Win32ProjectorMonitors monitors;
  ProjectorWindowCore& core = m_window->Core();
  core.FindProjectorMonitor(monitors);
  const PixelRect saved{rect.left, rect.top, rect.right, rect.bottom};
  if (core.IsPlacementUsable(saved) == 0 || app.ProjViewWidth <= 0 || app.ProjViewHeight <= 0) {
    // A place off every monitor: the system chooses one.
    app.ProjViewState = 0;
    rect = RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
  }
  const CString caption = RootMessageSection.GetText(kProjectorCaptionMessage);
  // CW_USEDEFAULT serves only as a mark here: without a usable saved place CreateOn gets a fixed
  // rectangle of 800 by 600 at the origin.
  const RECT* place = rect.left == CW_USEDEFAULT ? nullptr : &rect;
  if (m_window->CreateOn(m_frame.m_hWnd, place != nullptr ? *place : RECT{0, 0, 800, 600}, caption.GetString(),
                         app.ProjectionViewStyle != 0) == nullptr) {
    m_window.reset();
    return;
  }
  // The core and the view are tied to the frame before the steps below, which already draw through
  // them.
  core.SetFrame(&m_frame.ProjectorViewsFrame());
  CProjectorView& view = m_window->View();
  view.Attach(&m_frame.ProjectorViewsFrame(), &core);
  m_frame.ProjectorViewsFrame().SetAnimatedView(&view);  // the game targets' animation steps
  const int placed = m_window->PlaceOnProjectorMonitor(monitors);
  // This can override the 0 set above for an unusable place: with two active monitors the state
  // ends as 2, and Show then opens the window maximised.
  if (placed != 0 || core.ActiveMonitorCount() > 1) {
    app.ProjViewState = kProjectorMaximised;
    if (core.ActiveMonitorCount() > 1 && app.AutoExtendProjection != 0) CProjectorWindow::RunDisplaySwitch(L"/extend");
  }
  // The main view's text sizes, and the layout's caption beside the logo.
  if (app.ResultFontSize > 0) m_window->ViewWindow().SetTextFonts(app.ResultFontSize);
  // The new view has missed everything the views were told before it existed, so caption,
  // background, game targets, current targets and wind are handed to it now. Game targets are
  // prepared with the session's running state as the keep flag.
  m_frame.ProjectorSteps().ShowLayoutCaption();
  SetProjectorBackground();
  m_frame.ProjectorLaunch().PrepareGameTargets(m_frame.TargetRun().SessionRunning());
  ShowCurrentTargets();
  m_frame.ProjectorLaunch().ShowWind();
}

void FrameProjectorWindow::LoadTrapImages() {
  // With no current target (0 or less) the first target's images are used.
  const LayoutTarget* target = m_frame.CurrentLayout().GetTarget(
      m_frame.CycleState().currentTarget > 0 ? m_frame.CycleState().currentTarget : 1);
  const LayoutTrap* trapA = m_frame.CurrentLayout().GetTrap(m_frame.CycleState().trapA);
  // Trap B is optional: a number of 0 or less gives a null pointer, which is passed on as it is.
  const LayoutTrap* trapB =
      m_frame.CycleState().trapB > 0 ? m_frame.CurrentLayout().GetTrap(m_frame.CycleState().trapB) : nullptr;
  EachView([&](CProjectorView& view, int) {
    // The trap houses get their layout before the images are loaded.
    view.TrapHouses().SetLayout(&m_frame.ProjectorViewsFrame());
    view.TrapHouses().LoadTrapImages(target, trapA, trapB);
  });
}

// The trap images are loaded first, so that the targets are shown with the houses of the current
// traps.
void FrameProjectorWindow::ShowCurrentTargets() {
  LoadTrapImages();
  EachView([](CProjectorView& view, int) { view.ShowCurrentTargets(true); });
}

namespace {

// "left,top,right,bottom" of the own picture's shown part; left empty when it is not four numbers.
void FrameProjectorReadSelection(const CString& text, PixelRect& rect) {
  // The numbers are read into v first, so a text such as "10,20,300", which yields only three,
  // leaves rect unchanged.
  int v[4] = {};
  if (swscanf(text.GetString(), L"%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]) == 4)
    rect = PixelRect{v[0], v[1], v[2], v[3]};
}

}  // namespace

// Picks one wall picture for both views. The layout's Background setting wins over everything;
// next comes the layout's image for the current target, if the user prefers those; last the user's
// own picture. The shown part of the picture is chosen along with the name.
void FrameProjectorWindow::SetProjectorBackground() {
  CAppData& app = m_frame.App();
  CString name;
  PictureNameSource source = PictureNameSource::kUserSettings;
  PixelRect rect;
  if (app.PreferLayoutImage != 0) {
    LayoutImageInfo info;
    const int target = m_frame.CycleState().currentTarget > 0 ? m_frame.CycleState().currentTarget : 1;
    if (const CString* image = m_frame.CurrentLayout().GetImage(target, &info)) {
      name = *image;
      source = PictureNameSource::kLayoutFile;  // a shared layout names it: only our folders
      rect = PixelRect{info.rect[0], info.rect[1], info.rect[2], info.rect[3]};
    }
  }
  if (name.IsEmpty()) name = app.ProjectorImageFile;
  // The stored selection belongs to the user's own picture, so it is applied only when that file
  // is the one chosen.
  if (name == app.ProjectorImageFile && !name.IsEmpty()) FrameProjectorReadSelection(app.ProjectorImageRect, rect);
  // The layout's own background, chosen in the projector options for this layout only.
  const CString own = m_frame.CurrentLayout().ReadSetting(nullptr, L"Background", L"");
  // The two starred names stand for the built-in canvases, which are shown with an empty
  // selection, so a rectangle picked up earlier is dropped.
  if (own == L"*wide*" || own == L"*default*") {
    name = own == L"*wide*" ? L"canvas_wide.jpg" : L"canvas.jpg";
    rect = PixelRect{};
  } else if (!own.IsEmpty()) {
    name = own;
    int r[4] = {};
    m_frame.CurrentLayout().ReadSettingRect(nullptr, L"BackgroundRect", r);
    rect = PixelRect{r[0], r[1], r[2], r[3]};
    source = PictureNameSource::kUserSettings;
  }
  if (m_frame.projectorView && m_frame.projectorView->IsWindow())
    m_frame.projectorView->View().LoadBackgroundImage(name, 0, &rect, source);
  // A window that does not exist yet misses nothing, as Create calls this method again.
  if (Exists()) m_window->View().LoadBackgroundImage(name, 0, &rect, source);
}

// Hiding keeps the window and its contents, so a later show reuses it; only the first show, or one
// after the window was destroyed, creates it. The state stored on hiding decides the size it comes
// back with.
void FrameProjectorWindow::Show(bool show, bool blank) {
  CAppData& app = m_frame.App();
  if (!show) {
    if (Exists()) {
      // The zoomed state is read before the window is hidden. A maximised window is stored as 3,
      // and the next show turns that into 2 again.
      app.ProjViewState = m_window->IsZoomed() ? kProjectorHiddenMaximised : 0;
      m_window->ShowWindow(SW_HIDE);
    }
    // Done after hiding, since RebuildGroup goes by visibility; the group calls then reach the
    // pane view alone.
    RebuildGroup();
    m_frame.roomLayoutWindow.SetShowProjection(false);
    return;
  }
  if (!Exists()) {
    Create();
    // When creation fails nothing further is touched: the group, the room plan and the focus stay
    // as they were.
    if (!Exists()) return;
    m_frame.ProjectorSteps().OnWindowCreated(blank);
  }
  // States 2 and 3 both mean the window was last maximised; any other value shows it at normal
  // size.
  const bool maximised = app.ProjViewState == kProjectorMaximised || app.ProjViewState == kProjectorHiddenMaximised;
  m_window->ShowWindow(maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
  if (maximised && m_window->Core().HasProjectorMonitor()) m_window->RestorePlacement();
  // Shown again maximised, the window is no longer the hidden one of state 3 (the size it keeps
  // brings no WM_SIZE to say so), which the next start would leave hidden.
  if (maximised) app.ProjViewState = kProjectorMaximised;
  SetForegroundWindow(m_window->m_hWnd);
  // Has to follow ShowWindow, because a window that is not visible yet would be left out of the
  // group.
  RebuildGroup();
  m_window->View().Redraw();
  // The room plan marks the projected picture on the front wall.
  m_frame.roomLayoutWindow.SetShowProjection(true);
  // The projector takes no focus of its own: the keys stay with the main view.
  if (m_frame.MainView().m_hWnd) ::SetFocus(m_frame.MainView().m_hWnd);
}

// Hides the window only in the maximised state. ProjViewState deliberately stays 2 and true tells
// the caller that the window was hidden; PlaceAgain shows it again.
bool FrameProjectorWindow::HideForDisplayChange() {
  if (!Exists() || m_frame.App().ProjViewState != kProjectorMaximised) return false;
  m_window->ShowWindow(SW_HIDE);
  return true;
}

void FrameProjectorWindow::PlaceAgain() {
  if (!Exists()) return;
  m_frame.App().ProjViewState = kProjectorMaximised;
  // The blank screen is lifted while the window is moved and emptied, and put back as the last
  // step on the view.
  m_window->View().SetBlankScreen(false, false);
  m_window->PlaceOnProjectorMonitor();
  m_window->ShowWindow(SW_SHOWMAXIMIZED);
  m_window->View().Reset();
  m_window->View().ShowMessage(nullptr, 0, 0);
  m_window->View().SetBlankScreen(true, true);
  // The window has been shown again, so the group can take its view in.
  RebuildGroup();
}

void FrameProjectorWindow::ShowIdleScreen() {
  if (!Exists()) return;
  m_window->View().ShowMessage(L"", 0, 0);
  m_window->View().SetBlankScreen(true, true);
}

// The blank screen is lifted before the core starts the launch, so that the flight is not hidden
// behind it.
void FrameProjectorWindow::LaunchTarget(int trapA, int trapB, int kind, double speed, int precisionA, int precisionB) {
  if (!Exists()) return;
  m_window->View().SetBlankScreen(false, false);
  m_window->Core().LaunchTarget(&m_frame.ProjectorViewsFrame(), trapA, trapB, kind, speed, precisionA, precisionB);
}

void FrameProjectorWindow::BeginSession() {
  if (Exists()) m_window->Core().BeginSession(&m_frame.ProjectorViewsFrame());
}

void FrameProjectorWindow::RecordTargetTime() {
  if (Exists()) m_window->Core().RecordTargetTime(&m_frame.ProjectorViewsFrame());
}

int FrameProjectorWindow::HitTarget(int trap, int index, const ShotRecord& shot) {
  // A missing window answers 0, so the caller needs no test of its own.
  if (!Exists()) return 0;
  return m_window->Core().HitTarget(&m_frame.ProjectorViewsFrame(), trap, index, shot.shotTime, shot.patternCentre,
                                    &shot);
}

void FrameProjectorWindow::StartTarget() {
  if (Exists()) m_window->Core().StartTarget(&m_frame.ProjectorViewsFrame());
}

void FrameProjectorWindow::MarkShotTime() {
  // The engine's thread: the window may be made or gone meanwhile, so only the frame's note is
  // reached, on the clock the window's loop reads.
  m_frame.ProjectorViewsFrame().ShotHeard(ProjectorClockNowMs());
}

void FrameProjectorWindow::ShowMessage(const CString& text, unsigned flags) {
  if (!Exists()) return;
  // The flags are the view's placement of the message (5: the banner), shown until cleared.
  m_window->View().ShowMessage(text.GetString(), static_cast<int>(flags), 0);
}

void FrameProjectorWindow::ClearMessage() {
  if (Exists()) m_window->View().ShowMessage(nullptr, 0, 0);
}

// 0 also stands for a missing window, here and in FlightTimeMs.
int FrameProjectorWindow::FramesPerSecond() { return Exists() ? m_window->Core().FramesPerSecond() : 0; }

int FrameProjectorWindow::FlightTimeMs() { return Exists() ? m_window->Core().GetFlightTimeMs() : 0; }

// The formatted text block's cells as painted: each written cell's text and a point inside it
// (found through the view's own hit test, as a click is), "cell=<column>,<row>@<x>,<y>:<text>".
static std::string ReportProjectorMenuCells(CProjectorView& view, int width, int height) {
  CTextTable* block = view.FormattedTextBlock();
  if (block == nullptr) return "\ncells=0";
  struct Box {
    // The start values are inside out, so the first hit sets all four edges.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  };
  std::map<int, Box> boxes;
  // Every second pixel in each direction is tested, which cuts the hit tests to a quarter; a cell
  // less than two pixels wide or high can be missed.
  for (int y = 0; y < height; y += 2)
    for (int x = 0; x < width; x += 2) {
      const int cell = view.HitTestFormattedText(PixelPoint{x, y});
      if (cell < 0) continue;
      Box& b = boxes[cell];
      b.left = std::min(b.left, x);
      b.top = std::min(b.top, y);
      b.right = std::max(b.right, x);
      b.bottom = std::max(b.bottom, y);
    }
  std::string out = "\ncells=" + std::to_string(boxes.size());
  for (const auto& [cell, b] : boxes) {
    // A cell number is column * 65536 + row: 131075 is column 2, row 3. The map is ordered by this
    // number, so cells come out column by column.
    const int column = cell / 65536, row = cell % 65536;
    std::string shown;
    for (const wchar_t* c = block->GetCell(row, column).GetString(); *c != 0; ++c)
      shown += *c >= 32 && *c < 127 ? char(*c) : '_';
    // The middle of the box is given as the point to click: edges 10 and 50 give 30.
    out += "\ncell=" + std::to_string(column) + "," + std::to_string(row) + "@" +
           std::to_string((b.left + b.right) / 2) + "," + std::to_string((b.top + b.bottom) / 2) + ":" + shown;
  }
  return out;
}

// Paints or copies the projector view, counts its colours, writes the copy to a file and adds the
// state of the view and the window's core. A burst request comes first and has no fallback;
// asShown takes the frame last shown and falls back to a fresh painting. Without a window, or
// without a kept burst, the answer is "none".
std::string FrameProjectorWindow::Report(const CString& folder, bool asShown, bool burst) {
  if (!Exists()) return "none";
  CProjectorViewWindow& view = m_window->ViewWindow();
  RECT client{};
  view.GetClientRect(&client);
  const int w = client.right, h = client.bottom;
  int wall = 0, other = 0, canvas = 0, house = 0;
  bool missing = false;  // no burst kept yet
  FrameReportBitmap copy(w, h);
  // If the bitmap cannot be made, the report still goes out, with all pixel counts at 0 and no
  // file.
  if (copy.bits != nullptr) {
    if (burst)
      missing = !view.CopyBurstFrame(copy.dc, w, h);
    else if (!asShown || !view.CopyShownFrame(copy.dc, w, h))
      view.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(copy.dc), PRF_CLIENT);
    const std::uint32_t* pixels = copy.Pixels();
    for (int i = 0; i < w * h; ++i) {
      // Each pixel is either wall or other, so the two add up to w * h. The canvas and house
      // counts are taken besides: 0x0080C0 has blue 192 and red 0, so it counts as other and as
      // canvas.
      const std::uint32_t p = pixels[i] & 0xFFFFFFu;
      ((p == 0x808080u) ? wall : other) += 1;
      const int r = static_cast<int>(p >> 16), g = static_cast<int>((p >> 8) & 0xFF), b = static_cast<int>(p & 0xFF);
      if (b > r + 40 && b > 180) ++canvas;                                                      // the canvas's sky
      if (std::abs(r - 176) <= 8 && std::abs(g - 172) <= 8 && std::abs(b - 160) <= 8) ++house;  // a house's face
    }
    // The copy as a bitmap file, to be looked at.
    if (!missing)
      copy.Write(folder + (burst ? L"projector-burst.bmp" : asShown ? L"projector-shown.bmp" : L"projector.bmp"));
  }
  if (missing) return "none";
  // The flights the release prepared on the view (the slots that hold an end position) and the
  // wind dial's text.
  CProjectorView& shown = m_window->View();
  // One bit for each slot: flights in slots 0 and 1 give 3. An end position of exactly zero on all
  // three axes reads as no flight.
  int prepared = 0;
  for (int slot = 0; slot < CProjectorView::kSlots; ++slot) {
    const float* end = shown.SlotAt(slot).endPosition;
    if (end[0] != 0 || end[1] != 0 || end[2] != 0) prepared |= 1 << slot;
  }
  std::string wind;
  // Spaces become underscores here too, because the fields of this line are separated by spaces.
  // Picture and banner have lines of their own and keep theirs.
  for (const wchar_t* c = shown.WindText().GetString(); *c != 0; ++c) wind += *c > 32 && *c < 127 ? char(*c) : '_';
  const float* extent = shown.TrapExtent();
  // The flights the window sampled for its clays (bit i: track i holds samples).
  const ProjectorWindowCore& core = m_window->Core();
  // 1 for the first track, 2 for the second, 3 when both hold samples.
  const int tracks = (core.Track(0).sampleCount > 0 ? 1 : 0) | (core.Track(1).sampleCount > 0 ? 2 : 0);
  char text[480];
  std::snprintf(text, sizeof text,
                "state=%d shown=%d maximised=%d fps=%d width=%d height=%d wall=%d other=%d canvas=%d house=%d "
                "prepared=%d wind=%s idle=%d mode=%u blink=%d extent=%.2f,%.2f,%.2f flying=%d birds=%d tracks=%d "
                "box=%d marks=%d trace=%d",
                m_frame.App().ProjViewState, IsVisible() ? 1 : 0, m_window->IsZoomed() ? 1 : 0, core.FramesPerSecond(),
                w, h, wall, other, canvas, house, prepared, wind.empty() ? "-" : wind.c_str(),
                (shown.IdleFlags() & CProjectorView::kIdleScreen) != 0 ? 1 : 0, shown.DisplayMode(),
                static_cast<int>(core.LastShotTime() * 1000.0), static_cast<double>(extent[0]),
                static_cast<double>(extent[1]), static_cast<double>(extent[2]), core.AnimationRunning() ? 1 : 0,
                shown.FlyingGameSteps(), tracks, (shown.StatusMode() & 0x10000) != 0 ? 1 : 0, shown.DrawnShotCount(),
                shown.Recording() != nullptr ? 1 : 0);
  // The wall picture's file, so that a missing canvas can be told from one not drawn.
  std::string picture;
  for (const wchar_t* c = shown.WallPicture().GetString(); *c != 0; ++c)
    picture += *c >= 32 && *c < 127 ? char(*c) : '_';
  // The banner's text while it shows, so that a test can read what the wall says.
  std::string banner;
  const CString bannerText = shown.BannerShown() ? shown.BannerText() : CString();
  for (const wchar_t* c = bannerText.GetString(); *c != 0; ++c) banner += *c >= 32 && *c < 127 ? char(*c) : '_';
  // The cells, the picture and the banner are added outside the fixed buffer, so their length is
  // not limited by its 480 characters.
  return text + ReportProjectorMenuCells(shown, w, h) + "\npicture=" + (picture.empty() ? "-" : picture) +
         "\nbanner=" + banner;
}

std::string FrameProjectorWindow::GamesReport() {
  const auto held = [this](int index) {
    CProjectorView* view = ViewAt(index);
    // -1 tells a missing view from one that holds no game targets, which gives 0.
    return view != nullptr ? view->GameTargetCount() : -1;
  };
  const std::vector<TargetStateRow>* rows = m_frame.ProjectorViewsFrame().GameTargetStates();
  // The delay is turned from seconds into whole milliseconds, rounded: 0.7504 becomes 750. It
  // stays -1 when there is no second game rule or it is not a game target.
  GameRule* second = m_frame.CycleState().gameTargetB;
  const CGameTarget* bird = second != nullptr ? second->AsGameTarget() : nullptr;
  const int follow = bird != nullptr ? static_cast<int>(bird->GetFollowDelay() * 1000.0 + 0.5) : -1;
  return "window=" + std::to_string(held(1)) + " pane=" + std::to_string(held(0)) +
         " frame=" + std::to_string(rows != nullptr ? static_cast<int>(rows->size()) : 0) +
         " followB=" + std::to_string(follow);
}

// ---- the launch steps --------------------------------------------------------------------------

CProjectorView* FrameProjectorWindow::ViewAt(int index) {
  // 0 is the pane view and any other index the projector window's. The window's view is returned
  // even while it is hidden; null means there is no such view now.
  if (index == 0)
    return m_frame.projectorView && m_frame.projectorView->IsWindow() ? &m_frame.projectorView->View() : nullptr;
  return Exists() ? &m_window->View() : nullptr;
}

void FrameProjectorWindow::PrepareGameTargets(bool keep) {
  EachView([keep](CProjectorView& view, int) {
    // The trap extent is computed afresh before the game targets are prepared on the view.
    view.ComputeTrapExtent();
    view.PrepareGameTargets(keep);
  });
}

// Goes to the group, so a projector window that was hidden when the group was last rebuilt takes
// no part.
void FrameProjectorWindow::ComputeShotSpread() { m_group.ComputeShotSpread(); }

void FrameProjectorWindow::ClearGameTargets() {
  // The layout that owned them is gone: no view keeps a pointer to them.
  SetPracticeTarget(nullptr);
  EachView([](CProjectorView& view, int) {
    view.ClearGameTargets();
    view.ClearTargetHits();
  });
}

void FrameProjectorWindow::ResetForLayout() {
  EachView([](CProjectorView& view, int) {
    view.Reset();
    view.ClearText(3);
    view.ShowMessage(L"", 0, 0);
    view.ClearShots();
  });
}

void FrameProjectorWindow::ResetForLaunch(bool unblank) {
  EachView([](CProjectorView& view, int) {
    view.ClearText(3);
    view.ShowMessage(L"", 0, 0);
    view.Reset();
    view.ClearTargetHits();
  });
  // The overlay flag and the blank screen are handled on the projector window alone. With unblank
  // false a blank wall stays blank although its view has been cleared.
  if (!Exists()) return;
  m_window->View().SetOverlayFlag(false);
  if (unblank) m_window->View().SetBlankScreen(false, false);
}

void FrameProjectorWindow::PrepareFlight(int slot, const ProjectorLaunch& launch, CGameTarget* target) {
  EachView([&](CProjectorView& view, int) { view.PrepareFlight(slot, launch, target); });
}

void FrameProjectorWindow::SetScoreCounts(int target, bool show) {
  EachView([&](CProjectorView& view, int) { view.SetShotFilter(target, show); });
}

void FrameProjectorWindow::SetDisplayModes(unsigned paneMode, unsigned windowMode) {
  // The two views can show different things at once, so each gets its own mode by its index.
  EachView([&](CProjectorView& view, int i) { view.SetDisplayMode(i == 0 ? paneMode : windowMode); });
}

void FrameProjectorWindow::SetScoreSource(ProjectorScoreSource* scores, const wchar_t* targetName) {
  EachView([&](CProjectorView& view, int) { view.SetScoreSource(scores, targetName); });
}

// Each view needs its own GamePracticeTarget, since the object is bound to one view. A null target
// only detaches and frees the old ones.
void FrameProjectorWindow::SetPracticeTarget(CGameTarget* target) {
  for (int i = 0; i < 2; ++i) {
    CProjectorView* view = ViewAt(i);
    // The view lets go of the old object before it is freed. The object is freed even when the
    // view is gone, which is why the loop runs over the slots and not over the existing views.
    if (view != nullptr) view->SetPracticeTarget(nullptr);
    m_practice[i].reset();
    if (view == nullptr || target == nullptr) continue;
    m_practice[i] = std::make_unique<GamePracticeTarget>(*view, *target);
    view->SetPracticeTarget(m_practice[i].get());
  }
}

void FrameProjectorWindow::MarkTargetHit(int slot, CGameTarget* target) {
  EachView([&](CProjectorView& view, int) { view.SetTargetHit(slot, target, true); });
}

void FrameProjectorWindow::RedrawUnblanked() {
  // Lifted first, so that the redraw below already shows the picture.
  if (Exists()) m_window->View().SetBlankScreen(false, false);
  EachView([](CProjectorView& view, int) { view.Redraw(); });
}

void FrameProjectorWindow::SetWind(bool on, double speed, int direction) {
  if (Exists()) m_window->View().SetWind(on, speed, direction);
}

void FrameProjectorWindow::CurrentWind(double& speed, double& direction) {
  // The wind comes from the main view's launch record, so it is what that launch holds and not a
  // value read from the settings.
  const LaunchRecord& launch = m_frame.MainView().Launch();
  speed = launch.windSpeed;
  direction = launch.windDirection;
}

std::uint16_t FrameProjectorWindow::FallingBird(int trap, const ShotRecord& shot, FallingBirdRecord& fall) {
  // This and the engine calls below hand the engine's result code back unchanged; the main view's
  // binding does the work, so they do not need the projector window to exist.
  return m_frame.MainView().Engine().FallingBird(static_cast<std::uint32_t>(trap), &shot, &fall);
}

std::uint16_t FrameProjectorWindow::SimHitTarget(int trap) {
  return m_frame.MainView().Engine().SimHitTarget(static_cast<std::uint32_t>(trap));
}

std::uint16_t FrameProjectorWindow::PerfectShot(int trap, ShotRecord& shot, PerfectShotPoint& point) {
  return m_frame.MainView().Engine().PerfectShot(static_cast<std::uint32_t>(trap), &shot, &point);
}

// ---- the engine, through the main 3D view's binding ------------------------------------------------

std::uint16_t FrameProjectorWindow::GetClayPosition(int trap, ClayPositionRecord& record) {
  return m_frame.MainView().Engine().GetClayPosition(static_cast<std::uint32_t>(trap), &record);
}

std::uint16_t FrameProjectorWindow::GetClayPositionEx(int trap, ClayPositionRecordEx& record) {
  return m_frame.MainView().Engine().GetClayPositionEx(static_cast<std::uint32_t>(trap), &record);
}

std::uint16_t FrameProjectorWindow::SimGetTrapTime(int trap, SimTrapTimeRecord& record) {
  CVKGraphFunc& engine = m_frame.MainView().Engine();
  // An engine without the unit's trap time: the window's own clock runs alone.
  if (engine.Entries().VKSimGetTrapTime == nullptr) return ProjectorWindowCore::kErrorNoTrapTime;
  return engine.SimGetTrapTime(static_cast<std::uint32_t>(trap), &record);
}
