// CProjectorView: the projected scene of one projector view, apart from its window. It keeps
// the view's state (clays of the current target, shots, texts, countdown, pie, aim point), the
// projection from room positions to pixels, plans a full frame as draw steps and runs the
// animation steps through a draw list. The window side (win/projector_view_window.h) is its
// host: it paints the planned steps, renders draw lists and answers repaint requests.
//
//   CProjectorView view(app, host);  view.Attach(&frame, &projectorWindow);
//   view.PrepareFlight(0, launch);                   // the clay's start, end and size in pixels
//   view.DrawClayFrame(nullptr, trap, 0, nowMs, clayPosition, nullptr);   // animation thread
//   std::vector<ProjectorStep> steps;  view.DrawProjectorView(steps, 0);  // draw lock held
//
// Two locks: the draw lock around composing a frame and every animation step, the projection
// lock around one projection; the projection lock is taken inside the draw lock, never around it.
//
// Threads: the window thread makes every call but the animation steps (DrawClayFrame,
// DrawGameTargetFrame, DrawGameTargetStep, FlushDrawList) and the conversions (AngleToScreen,
// ProjectPoint), which the projector window's loop makes too. The rule for every field: what an
// animation step or a conversion reads is written under the draw lock, or is atomic, or is set
// before the window's loop starts (the frame and the owner at Attach) and not changed while it
// runs. What the animation steps read of the main window comes from the flight's own copy
// (SetStepFrame, given before the loop starts and taken back once it was joined,
// projector_window.h); every other call reads the main window's frame. A conversion writes no
// field: it reads the projection rectangle from the settings into its own copy.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/panels/text_table.h"
#include "projector/draw_list.h"
#include "projector/projector_frame.h"
#include "projector/projector_results.h"
#include "projector/projector_steps.h"
#include "projector/trap_houses.h"
#include "projector/wall_picture.h"

class CAppData;
class CGameTarget;
class ProjectorRecording;
struct ProjectRecord;

// What the view asks of its window.
class ProjectorViewHost {
 public:
  virtual ~ProjectorViewHost() = default;
  // Invalidates the rectangle (null: the client area) without erasing; updateNow paints at once.
  virtual void Invalidate(const PixelRect* rect, bool updateNow) = 0;
  // The window's device to measure text tables on.
  virtual TextTableDevice& MeasureDevice() = 0;
  // The countdown font (Arial, height -280, bold, antialiased) and its release.
  virtual void* MakeCountdownFont() = 0;
  virtual void FreeFont(void* font) = 0;
  // True while both shift keys are held down.
  virtual bool BothShiftKeysDown() = 0;
  // A text of the root message section.
  virtual CString RootText(int number) = 0;
  // The list rendered into the window over the background cache with the clay brush's colour;
  // false (nothing drawn) without a cache.
  virtual bool RenderDrawList(CDrawList& list, std::uint32_t clayArgb) = 0;
  // The frozen scene kept as the background (on) or dropped with the cache (off).
  virtual void FreezeBackground(bool on) = 0;
  virtual void DropFrozenBitmap() = 0;
  // The wall picture's cache dropped, to be built again at the next erase.
  virtual void DropBackgroundCache() = 0;
  // Whether a file exists (the wall picture's folders are searched with it).
  virtual bool FileExists(const CString& path) = 0;
  // The size of a picture file (loaded once and kept); false when it does not load.
  virtual bool PictureSize(const CString& path, int& width, int& height) = 0;
  // The three clay pictures made again in the clays' colours (COLORREF).
  virtual void MakeClayPictures(std::uint32_t colourA, std::uint32_t colourB) = 0;
};

// The aim point the gun-motion client reports during a flight: a plane point (u across, v above
// the eye, metres), a word flag (0: an aim) and a grade (255: none; bit 6: drawn dim).
struct ProjectorAimRecord {
  float u = 0, v = 0;
  std::uint16_t flag = 0;
  std::uint8_t grade = 0;
};

// What the main window hands PrepareFlight for one clay.
struct ProjectorLaunch {
  int trap = 0;
  float start[3] = {};
  float second[3] = {};
  float end[3] = {};
  double size = 0;      // the clay's size (m)
  double time = 0;      // seconds
  int secondPlane = 0;  // flag
};

class CProjectorView {
 public:
  static constexpr int kMaxShots = 80;
  static constexpr int kMaxHitMarks = 30;
  static constexpr int kMaxCountdown = 99;
  static constexpr int kSlots = 2;
  // Engine answer for a point it projects on no surface.
  static constexpr int kNoDirectProjection = 13;

  // Display options (ProjDisplayOptions).
  enum DisplayOptions : unsigned {
    kUseProjectionRect = 0x1,
    kShowTextBlocks = 0x2,
    kShowClays = 0x4,
    kColourByTrap = 0x8,
  };
  enum IdleFlags : unsigned { kIdleScreen = 0x1, kWindOn = 0x2, kShotAimPoints = 0x4 };
  enum DisplayMode : unsigned { kResultPanels = 0x1, kSidePanel = 0x2 };
  enum SkipFlags : int { kSkipClayMarks = 0x1, kSkipTextBlocks = 0x2 };

  struct Shot {
    int target = 0;
    int trap = 0;
    int value = 0;  // 1 first mark of a target, 2 the second
    double position[3] = {};
    PixelPoint point;
  };
  struct HitMark {
    float x = 0, y = 0;
    int value = 0;
  };
  struct ClaySlot {
    PixelPoint start, second, end;
    float endPosition[3] = {};
    int size = 0;
    int colourIndex = 0;
    int intensity = 128;
    PixelPoint breakPoint;
    double breakSeconds = -1.0;
    int breakMs = 0;
    PixelRect breakRect;
    CGameTarget* gameTarget = nullptr;  // the slot's moving game target (borrowed)
    PixelRect targetRect;
    int aimOffset = 0;         // the target's width in pixels at its position
    float aimX = 0, aimY = 0;  // its aim point in the rectangle (pixels)
    // The animation's last step.
    bool drawn = false;
    PixelPoint lastClay;
    int lastSize = 0;
    PixelPoint lastAim{-100, -100};
  };
  struct ClayPath {
    int trap = 0;
    std::vector<std::array<float, 3>> replay;  // screen points {x, y, radius} of a recording
    std::vector<std::array<double, 3>> samples;
    std::vector<bool> sampled;
  };

  CProjectorView(CAppData& app, ProjectorViewHost& host);
  ~CProjectorView();
  CProjectorView(const CProjectorView&) = delete;
  CProjectorView& operator=(const CProjectorView&) = delete;

  ProjectorFrame* Frame() const { return m_frame; }
  ClayStateSource* Owner() const { return m_owner; }
  CTrapHouses& TrapHouses() { return *m_trapHouses; }
  // The current targets' trap houses placed again (the main window's targets changed).
  void ShowCurrentTargets(bool redraw);
  // The main frame and the projector window (null for the main window's own view).
  void Attach(ProjectorFrame* frame, ClayStateSource* owner) {
    m_frame = frame;
    m_owner = owner;
  }
  // What the animation steps read of the main window while a flight's loop runs (null: the
  // frame's, as every other call).
  void SetStepFrame(ProjectorConversions* flight) { m_stepFrame = flight; }
  // The window's client size (WM_SIZE).
  void SetClientSize(int width, int height);
  PixelRect Client() const;

  // ---- conversions ----
  // A plane point (u across, v above the eye, metres) to a pixel; flags bit 0 takes the offset
  // from "SIMULATORTORIGHT" instead of the 3D view. Answers 0.
  int AngleToScreen(PixelPoint& out, double u, double v, const double* rect = nullptr, unsigned flags = 0);
  // A room position to a pixel for a trap: 0, the engine's answer (the point untouched), or -1
  // for a ceiling point without unfold. Flags bit 0 computes a point the engine answers 13 for.
  // answer, when given, gets the engine's plane point and surface.
  int ProjectPoint(int trap, const float position[3], PixelPoint& out, bool unfold, unsigned flags = 0,
                   ProjectRecord* answer = nullptr);
  // The ceiling point (u, v) laid out above the wall.
  void UnfoldCeiling(float& u, float& v);
  double ClaySizeAtDistance(double distance) const;

  // ---- main window operations ----
  void AttachWindow();
  void SetBlankScreen(bool on, bool reset);
  void ShowMessage(const wchar_t* text, int kind, unsigned flags);
  void SetText(int block, const wchar_t* text, unsigned flags);
  void ClearText(unsigned flags);
  void UpdateTextBlocks(void* const fonts[6]);
  void SetCountdown(int n);
  void SetStatusIndicator(int value, int total);
  void SetOverlayMode(int mode);
  void SetOverlayFlag(bool on);
  void SetDisplayMode(unsigned bits);
  unsigned DisplayMode() const { return m_displayMode; }  // the mode last set
  void SetDisplayFlags(unsigned bits);
  void ReloadDisplayOptions();
  void LoadDisplayOptions();
  void SetMarkerFlags(int a, int b);
  void ToggleClays();
  void Redraw();
  // The whole window invalidated without erasing; painted at once with updateNow.
  void Invalidate(bool updateNow = false) { m_host.Invalidate(nullptr, updateNow); }
  void SetShowShotAim(bool on);
  // The middle-screen block of the arcade menus: made with text block 1's fonts on first use,
  // else cleared, for the caller to fill.
  CTextTable& GetFormattedTextBlock();
  void ClearFormattedText();
  // The block's cell under the point (column x 65536 + row), or -1.
  int HitTestFormattedText(PixelPoint point) const;
  bool HasFormattedText() const { return m_middle != nullptr; }
  // The block as it stands (null: none), for marking a cell without emptying it.
  CTextTable* FormattedTextBlock() { return m_middle.get(); }
  // The wind dial's speed (m/s), direction (degrees) and text in the user's wind unit.
  void SetWind(bool on, double speed, int direction);
  const CString& WindText() const { return m_windText; }
  void SetCaption(const wchar_t* text) { m_caption = text; }
  void SetOwnerLine(const wchar_t* text) { m_ownerLine = text; }
  void SetIncrementalDrawing(bool on) { m_incremental = on; }
  // The rifle session drawn instead of the live scene (null: the live scene again); the rifle
  // panels draw it. Marks the target finished and clears both text blocks; with reset, Reset.
  void SetSession(ProjectorRifleSession* rifleSession, bool reset);
  ProjectorRifleSession* Session() const { return m_session; }
  // The score panel's source: the current user and the user's shot group, and the target's name.
  void SetScoreSource(ProjectorScoreSource* scores, const wchar_t* targetName);
  // The side panel's practice target (null: none).
  void SetPracticeTarget(ProjectorPracticeTarget* target) { m_practice = target; }
  // The gun-motion recording whose trace layer 9 draws (mode 1: strong colours); null none.
  void ShowResults(ProjectorRecording* recording, int mode);
  void OnSessionState(int /*state*/) {}  // the view keeps no session state

  // ---- wall picture ----
  // The wall picture found for the name (empty: the canvas) and its source rectangle (null or
  // empty: the whole picture); the cache is built again. 1 when the file exists, else 0 (the
  // path is kept all the same). The angle is accepted and not used: the picture is not turned.
  int LoadBackgroundImage(const CString& name, double angle, const PixelRect* source, PictureNameSource from,
                          const WallAnchor* anchor = nullptr);
  void SetBackgroundRect(const PixelRect* source);
  CString WallPicture() const {
    std::lock_guard<std::mutex> lock(m_wallLock);
    return m_wallPicture;
  }
  PixelRect WallSource() const {
    std::lock_guard<std::mutex> lock(m_wallLock);
    return m_wallSource;
  }

  // ---- targets in flight ----
  void Reset();
  // The clay's start, end and size in pixels; a game target is placed at the start in the slot.
  int PrepareFlight(int slot, const ProjectorLaunch& launch, CGameTarget* gameTarget = nullptr);
  void BreakClay(int slot, int flightMs, const float* shotPosition, int clayType);
  bool HasFlight(int slot) const { return m_slots[Slot(slot)].breakSeconds > 0; }
  // Whether the slot's clay broke at or before nowMs of its flight (asked by the loop).
  bool BrokenBy(int slot, int nowMs);
  int SampleClayPath(int slot, double seconds);
  void ClearCounters();
  void AddShot(int value, int trap, const double position[3]);
  void ClearShots() {
    std::lock_guard<std::mutex> lock(m_drawLock);
    m_shots.clear();
  }
  // Only the shot marks of the target are drawn (show), or none; the steps draw them too.
  void SetShotFilter(int target, bool show) {
    std::lock_guard<std::mutex> lock(m_drawLock);
    m_shotFilter = target;
    m_showShots = show;
  }
  void AddHitMark(int index, float x, float y, int value);
  void UpdateHitMark(int index, const float* point, int value);
  void SetAimPoint(double x, double y, bool show);
  void ComputeTrapExtent();
  void SetTargetHit(int slot, CGameTarget* target, bool redraw);
  void ClearTargetHits();
  void InvalidateScoreLine();
  void SetPathDisplay(unsigned bits) { m_pathBits = bits; }
  // The recording's samples (its gun direction from the station, 25 m out) and the clay paths of
  // its shots as screen points kept in the recording for this view.
  void ProjectRecording(ProjectorRecording& recording, int shotCount);
  // Both clay paths from the recording's screen points; show: 0 none, 1 path 0, else both.
  void SetReplayPaths(ProjectorRecording& recording, int show);
  // The clays' start and end points and sizes kept in the recording for this view, and back; a
  // recording that keeps none for it changes nothing (false).
  bool LoadClaysFromRecording(ProjectorRecording& recording);
  bool StoreClayPositions(ProjectorRecording& recording);
  ProjectorRecording* Recording() const { return m_recording; }

  // ---- scene ----
  // One full frame's steps (the draw lock held by the caller); skip flags kSkipClayMarks and
  // kSkipTextBlocks while a frozen scene is the background.
  void DrawProjectorView(std::vector<ProjectorStep>& steps, int skipFlags);
  void FreezeScene(bool on);
  void ClearAnimation();
  bool BannerAtTop() const;
  // The message shown (its kind 0 when none).
  const CString& BannerText() const { return m_banner; }
  int BannerKind() const { return m_bannerKind; }
  // Whether a frame draws the banner now.
  bool BannerShown() const { return (m_bannerFlags & 1) != 0 && !m_banner.IsEmpty(); }
  // The triangle of an arrow head of size a at the point, turned by the angle (radians).
  // The result panels (result_panels.cpp).
  void DrawSidePanel(std::vector<ProjectorStep>& steps);
  void DrawScorePanel(std::vector<ProjectorStep>& steps);
  void DrawScoreChart(std::vector<ProjectorStep>& steps);
  void DrawSpreadChart(std::vector<ProjectorStep>& steps);
  void DrawRiflePanel(std::vector<ProjectorStep>& steps);
  void DrawRifleAim(std::vector<ProjectorStep>& steps);
  void DrawWindIndicator(std::vector<ProjectorStep>& steps);
  bool HasShotGroup() const { return m_scores != nullptr && m_scores->HasShotGroup(); }
  static ProjectorStep DrawArrowHead(PixelPoint point, double size, double angle, std::uint32_t argb);
  PixelRect GetCornerRect(int slot) const;
  PixelRect GetTextBlockRect(int block, int position, unsigned flags);
  unsigned FindFreeTextPositions(int block, int step, const PixelRect* avoid);
  void PlaceTextBlocks(bool redraw);

  // What the background cache holds over the wall picture: the game traps' pictures, else with
  // incremental drawing the trap houses (the frame draws them otherwise).
  void PlanBackgroundCache(std::vector<ProjectorStep>& steps);

  // ---- animation ----
  // One step of a clay in slot i at now (ms of flight); position null when it is gone.
  // With an aim record (and shot aim points shown) the aim mark moves with the clay.
  void DrawClayFrame(CDrawList* list, int trap, int slot, int nowMs, const float* position, const float* shotComponents,
                     const ProjectorAimRecord* aim = nullptr);
  // ---- game targets ----
  // The rectangles of the round's game targets at their places (highlight pictures built); each
  // entry's state 0 with keep, else 3. Without targets on the wall the list is empty.
  void PrepareGameTargets(bool keep);
  void ClearGameTargets();
  // The rectangle of game target index; null out of range.
  const PixelRect* GetGameTargetRect(int index) const;
  // One step of a game target in slot i at the room position (moved by dx, dy pixels); takes the
  // draw lock. Flags as DrawGameTarget's.
  void DrawGameTargetFrame(CDrawList* list, int trap, int slot, CGameTarget* target, const float position[3],
                           const ProjectorAimRecord* aim, unsigned flags, int dx, int dy);
  // One animation step of a game target: a started target is only marked hit; its position from
  // the engine when none is given or while it falls.
  void DrawGameTargetStep(CDrawList* list, int trap, int slot, CGameTarget* target, const float* position,
                          const ProjectorAimRecord* aim, int dx, int dy);
  // The target's picture (at time, or its current one when time < 0) into the rectangle, as
  // steps and/or draw-list items. Flags: 1 no tumbling, 2 highlight, 0x10000/0x20000 hit zones,
  // 0x40000 aim mark, 0x80000 aspect kept, 0x100000 half opacity, 0x200000 fitted rectangle
  // written back. Target null: the slot's; rect null: the slot's. False when nothing was drawn.
  bool DrawGameTarget(std::vector<ProjectorStep>* steps, CDrawList* list, int slot, CGameTarget* target,
                      PixelRect* rect, double time, unsigned flags);
  unsigned PlacedMask() const { return m_placedMask; }
  int GameTargetCount() const { return static_cast<int>(m_gameRects.size()); }
  // The animation steps that drew a game target in flight (neither falling nor down) since the
  // flight began (ClearAnimation).
  int FlyingGameSteps() const { return m_flyingGameSteps.load(); }

  // Renders the list over the background cache (0 without one); takes the draw lock.
  int FlushDrawList(CDrawList& list);
  std::mutex& DrawLock() { return m_drawLock; }

  // ---- state read by the window side and the tests ----
  unsigned DisplayOptions() const { return m_displayOptions.load(); }
  bool IncrementalDrawing() const { return m_incremental; }
  unsigned IdleFlags() const { return m_idleFlags.load(); }
  bool TextBlocksAllowed() const { return m_allowText; }
  bool ClaysAllowed() const { return m_allowClays; }
  const CString& CountdownText() const { return m_countdown; }
  void* CountdownFont() const { return m_countdownFont; }
  int ShotCount() const { return static_cast<int>(m_shots.size()); }
  // The shot marks a frame draws: those of the filter's target while the marks are shown.
  int DrawnShotCount();
  // The status box's mode (bit 16: the box is shown).
  int StatusMode() const { return m_statusMode; }
  const Shot& ShotAt(int index) const { return m_shots[static_cast<std::size_t>(index)]; }
  int HitMarkCount() const { return m_hitMarkCount; }
  const HitMark& HitMarkAt(int index) const { return m_hitMarks[static_cast<std::size_t>(index)]; }
  const ClaySlot& SlotAt(int slot) const { return m_slots[Slot(slot)]; }
  const ClayPath& PathAt(int slot) const { return m_paths[Slot(slot)]; }
  unsigned ShownBits() const { return m_shownBits.load(); }
  unsigned OutsideBits() const { return m_outsideBits.load(); }
  unsigned HitMask() const { return m_hitMask; }
  void SetPlacedMask(unsigned mask) {
    std::lock_guard<std::mutex> lock(m_drawLock);
    m_placedMask = mask;
  }
  // The projection rectangle every conversion uses now: left, top, right, bottom.
  std::array<double, 4> ProjectionRect() const;
  const float* TrapExtent() const { return m_trapExtent; }
  int TextPosition(int block) const { return m_textPosition[block == 2 ? 1 : 0]; }
  CTextTable& TextBlock(int block) { return *m_blocks[block == 2 ? 1 : 0]; }
  bool TextShown(int block) const { return (m_textFlags & (block == 2 ? 2u : 1u)) != 0; }

 private:
  static std::size_t Slot(int slot) { return slot == 1 ? 1 : 0; }
  // The animation steps' frame: the flight's copy while one runs, else the main window's.
  ProjectorConversions* StepFrame() const;
  // The conversions with the frame they read.
  int AngleToScreenWith(ProjectorConversions* frame, PixelPoint& out, double u, double v, const double* rect = nullptr,
                        unsigned flags = 0);
  int ProjectPointWith(ProjectorConversions& frame, int trap, const float position[3], PixelPoint& out, bool unfold,
                       unsigned flags = 0, ProjectRecord* answer = nullptr);
  void UnfoldCeilingWith(ProjectorConversions* frame, float& u, float& v);
  // The rectangle of the settings (display option bit 0) or the default one.
  std::array<double, 4> CurrentProjectionRect() const;
  void Repaint() { m_host.Invalidate(nullptr, true); }
  PixelRect BannerRect(bool top) const;
  std::uint32_t TrapColour(int colourIndex) const;
  void PlanClayMarks(std::vector<ProjectorStep>& steps);
  void PlanIdleScreen(std::vector<ProjectorStep>& steps);
  void PlanFlatTrace(std::vector<ProjectorStep>& steps, ProjectorRecording& recording);
  void DrawRovAzovezTrace3D(std::vector<ProjectorStep>& steps, ProjectorRecording& recording);
  PixelRect TextBlockDefaultRect(int block) const;
  // The game target's rectangle at a room position and its width in pixels there; false when a
  // corner cannot be projected.
  bool PlaceGameTarget(ProjectorConversions& frame, int trap, CGameTarget& target, const float position[3],
                       PixelRect& rect, int& aimOffset);
  // DrawGameTargetFrame with the draw lock held, placed through the frame.
  // True when the target was drawn (not hit, not down).
  bool GameTargetFrameLocked(ProjectorConversions& frame, CDrawList* list, int trap, int slot, CGameTarget* target,
                             const float position[3], const ProjectorAimRecord* aim, unsigned flags, int dx, int dy);
  void PlanGameTargets(std::vector<ProjectorStep>& steps);

  CAppData& m_app;
  ProjectorViewHost& m_host;
  ProjectorFrame* m_frame = nullptr;
  std::atomic<ProjectorConversions*> m_stepFrame{nullptr};  // the flight's copy while its loop runs
  mutable std::mutex m_wallLock;  // the wall picture's path and source, read by the cache's builder
  CString m_wallPicture;
  PixelRect m_wallSource;
  ClayStateSource* m_owner = nullptr;
  std::mutex m_drawLock;
  std::mutex m_projectionLock;
  std::atomic<int> m_width{0};
  std::atomic<int> m_height{0};

  // Read by every conversion (the projection rectangle's bit) and the steps.
  std::atomic<unsigned> m_displayOptions{0};
  unsigned m_displayMode = 0;
  // Set by the window thread's setters, its idle bit cleared by a game target's step.
  std::atomic<unsigned> m_idleFlags{0};
  unsigned m_textFlags = 0;
  bool m_allowText = true;
  bool m_allowClays = true;
  std::atomic<bool> m_incremental{false};
  bool m_finished = false;
  // Set by the release timer's handler, taken by the next clay step.
  std::atomic<bool> m_pieErase{false};

  std::unique_ptr<CTextTable> m_blocks[2];
  CString m_blockText[2];
  int m_textPosition[2] = {-1, -1};
  PixelRect m_blockDrawn[2];
  void* m_blockFonts[6] = {};
  CString m_banner;
  int m_bannerHeight = 30;
  unsigned m_bannerFlags = 0;
  int m_bannerKind = 0;
  CString m_caption;
  CString m_ownerLine;
  std::unique_ptr<CTextTable> m_bannerTable;
  std::unique_ptr<CTextTable> m_idleTable;
  std::unique_ptr<CTextTable> m_middle;
  PixelRect m_idleRect;  // made on the first idle screen after a resize
  PixelRect m_middleRect;
  double m_windSpeed = 0;
  int m_windDirection = 0;
  CString m_windText;
  CString m_countdown;
  void* m_countdownFont = nullptr;
  int m_statusMode = 0;

  // Written and read under the draw lock (the slots' fields, the masks).
  ClaySlot m_slots[kSlots];
  // Read by the projector window's loop beside the draw lock.
  std::atomic<unsigned> m_shownBits{0};
  std::atomic<unsigned> m_outsideBits{0};
  unsigned m_placedMask = 0;
  unsigned m_hitMask = 0;
  std::atomic<int> m_flyingGameSteps{0};  // counted by the steps, read by the window thread

  // The shots and their filter: under the draw lock.
  std::vector<Shot> m_shots;
  int m_shotFilter = -1;
  bool m_showShots = true;
  std::array<HitMark, kMaxHitMarks> m_hitMarks{};
  int m_hitMarkCount = 0;
  ClayPath m_paths[kSlots];
  unsigned m_pathBits = 0;
  PixelPoint m_aimPoint;
  bool m_showAim = false;
  int m_pieValue = -1;
  int m_pieTotal = 5000;
  float m_trapExtent[9] = {};                           // centre, minimum, maximum
  std::vector<PixelRect> m_gameRects;                   // one per entry of the game-target states
  std::vector<TargetStateRow>* m_gameStates = nullptr;  // the round's, borrowed
  ProjectorRecording* m_recording = nullptr;            // borrowed
  int m_recordingMode = 0;
  std::unique_ptr<CTrapHouses> m_trapHouses;
  ProjectorRifleSession* m_session = nullptr;     // borrowed
  ProjectorScoreSource* m_scores = nullptr;       // borrowed
  ProjectorPracticeTarget* m_practice = nullptr;  // borrowed
  CString m_scoreTarget;
};
