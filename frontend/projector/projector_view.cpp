/*
 * Turns room positions into window pixels and keeps the scene state that later paints and
 * animation steps read. A position goes through ProjectPoint to the frame, which answers a plane
 * point; a ceiling point is unfolded above the wall, and AngleToScreenWith scales the result
 * through the projection rectangle. Setters store their value and, where the picture must change
 * at once, ask the host to invalidate. Flights use two slots: number 1 is the second slot with
 * mask bit 2, any other number the first with bit 1. Repaint asks for painting at once, so the
 * draw lock has to be released before it is called.
 */
#include "projector/projector_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/app_data.h"
#include "foundation/wind_speed.h"
#include "vkgraph.h"

namespace {

// A projection rectangle narrower or lower than this is taken as unset.
constexpr double kSmallestProjection = 0.01;
// Left, top, right, bottom on the wall plane. Top is the larger number because v grows upward
// while pixel rows grow downward.
constexpr double kDefaultRect[4] = {-1.0, 2.3, 1.3, 0.66};

// Rounds toward zero, so -0.9 and 0.9 both give pixel 0.
int Truncate(double value) { return static_cast<int>(value); }

}  // namespace

// The trap houses receive *this before the constructor's body runs, when the text blocks are still
// null pointers.
CProjectorView::CProjectorView(CAppData& app, ProjectorViewHost& host)
    : m_app(app), m_host(host), m_trapHouses(std::make_unique<CTrapHouses>(app, *this, host)) {
  for (auto& block : m_blocks) {
    block = std::make_unique<CTextTable>(nullptr, L"", 800);
    block->installFolder = m_app.installFolder;
  }
  // AddShot stops at kMaxShots, so its push_back stays within this capacity and does not move the
  // shots already stored.
  m_shots.reserve(kMaxShots);
  m_displayOptions = m_app.ProjDisplayOptions;
}

CProjectorView::~CProjectorView() {
  // The font goes back through the host that made it, so the host has to outlive the view.
  if (m_countdownFont != nullptr) m_host.FreeFont(m_countdownFont);
}

void CProjectorView::SetClientSize(int width, int height) {
  m_width = width;
  m_height = height;
  m_idleRect = PixelRect();
}

PixelRect CProjectorView::Client() const { return PixelRect{0, 0, m_width.load(), m_height.load()}; }

// ---- conversions ----------------------------------------------------------------------------

std::array<double, 4> CProjectorView::CurrentProjectionRect() const {
  // Both the option bit and the settings are read at every call, so a changed rectangle takes
  // effect with the next conversion.
  const bool configured = (m_displayOptions.load() & kUseProjectionRect) != 0;
  const double rect[4] = {m_app.ProjScreenLeft, m_app.ProjScreenTop, m_app.ProjScreenRight, m_app.ProjScreenBottom};
  // A configured rectangle without width or height would divide by zero: the default one stands.
  const bool usable = configured && std::fabs(rect[2] - rect[0]) >= kSmallestProjection &&
                      std::fabs(rect[1] - rect[3]) >= kSmallestProjection;
  std::array<double, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) out[i] = usable ? rect[i] : kDefaultRect[i];
  return out;
}

std::array<double, 4> CProjectorView::ProjectionRect() const { return CurrentProjectionRect(); }

ProjectorConversions* CProjectorView::StepFrame() const {
  // Loaded once, so that the null test and the returned pointer come from the same value even if
  // SetStepFrame runs in between.
  ProjectorConversions* flight = m_stepFrame.load();
  return flight != nullptr ? flight : m_frame;
}

int CProjectorView::AngleToScreen(PixelPoint& out, double u, double v, const double* rect, unsigned flags) {
  return AngleToScreenWith(m_frame, out, u, v, rect, flags);
}

// Maps the plane point linearly: the left edge of the rectangle becomes pixel column 0 and its top
// edge pixel row 0. Points outside the rectangle are not clipped, so the pixel may be negative or
// beyond the client size. Takes no lock, which lets ProjectPointWith call it while holding the
// projection lock.
int CProjectorView::AngleToScreenWith(ProjectorConversions* frame, PixelPoint& out, double u, double v,
                                      const double* rect, unsigned flags) {
  // Reloaded for every conversion, into a copy of its own: both threads convert.
  const std::array<double, 4> current = CurrentProjectionRect();
  const double width = m_width.load();
  const double height = m_height.load();
  double offset = 0;
  if ((flags & 1) != 0) {
    offset = -static_cast<double>(m_app.SimulatorToRight);
  } else if (frame != nullptr) {
    float horizontal = 0, wall = 0;
    frame->DisplayOffsets(horizontal, wall);
    offset = horizontal;
  }
  double r[4] = {current[0], current[1], current[2], current[3]};
  // A caller's rectangle replaces the current one only if it has a usable width and height; a
  // degenerate one is ignored, since the divisions below need both differences to be nonzero.
  if (rect != nullptr && std::fabs(rect[2] - rect[0]) >= kSmallestProjection &&
      std::fabs(rect[1] - rect[3]) >= kSmallestProjection) {
    for (int i = 0; i < 4; ++i) r[i] = rect[i];
  }
  // v counts from the eye and the rectangle's rows do not, so the eye height is added. Without a
  // frame it is 0 and v is used as it stands.
  const double eye = frame != nullptr ? frame->EyeHeight() : 0.0;
  // With the default rectangle, no offset, u = 0, v = 0 and an eye height of 1.3, a 1000 x 800
  // window gives x = 1000 * 1.0 / 2.3 = 434 and y = 800 * 1.0 / 1.64 = 487.
  out.x = Truncate(width * (u + offset - r[0]) / (r[2] - r[0]));
  out.y = Truncate(height * (r[1] - (eye + v)) / (r[1] - r[3]));
  return 0;
}

void CProjectorView::UnfoldCeiling(float& u, float& v) { UnfoldCeilingWith(m_frame, u, v); }

// Lays a ceiling point out as if the ceiling were folded up to continue the wall; both coordinates
// are changed in place. Without a frame they stay as they are.
void CProjectorView::UnfoldCeilingWith(ProjectorConversions* frame, float& u, float& v) {
  if (frame == nullptr) return;
  float horizontal = 0, wall = 0;
  frame->DisplayOffsets(horizontal, wall);
  const double c = frame->CeilingAboveShooter();
  if (v == 0.0f || c == 0.0) return;  // on the wall's top edge, or no ceiling above the eye
  // k is how far the point lies beyond height c on the unfolded plane. With wall = 4, c = 2 and
  // the point (1, -2), k = (4 - 2) * 2 / 2 = 2, which gives u = 1 + 1 * 2 / 2 = 2 and v = 2 + 2 =
  // 4. At v = -wall, k is 0: u is kept and the point lands exactly at height c.
  const double k = (wall + v) * c / -static_cast<double>(v);
  u = static_cast<float>(u + u * k / c);
  v = static_cast<float>(k + c);
}

// Without a frame the answer is 13 even with flags bit 0, because the substitute computation needs
// the frame's station.
int CProjectorView::ProjectPoint(int trap, const float position[3], PixelPoint& out, bool unfold, unsigned flags,
                                 ProjectRecord* answered) {
  if (m_frame == nullptr) return kNoDirectProjection;
  return ProjectPointWith(*m_frame, trap, position, out, unfold, flags, answered);
}

int CProjectorView::ProjectPointWith(ProjectorConversions& frame, int trap, const float position[3], PixelPoint& out,
                                     bool unfold, unsigned flags, ProjectRecord* answered) {
  // Held to the end of the function. The mutex is not recursive, so what runs below must not call
  // ProjectPoint again; the helpers taking a frame lock nothing.
  std::lock_guard<std::mutex> lock(m_projectionLock);
  ProjectRecord record{};
  for (int i = 0; i < 3; ++i) record.point[i] = position[i];
  int answer = frame.Project(trap, record);
  // The engine found no surface and the caller accepts a computed point: the line from the
  // station's eye through the position is extended to the wall distance. With the station at (0,
  // 0, 0), an eye height of 1.5, a wall distance of 10 and the position (3, 4, 2.5), r is 5, so u
  // = 10 * 3 / 5 = 6 and v = 10 * 1 / 5 = 2.
  if (answer == kNoDirectProjection && (flags & 1) != 0) {
    double station[3] = {};
    frame.CurrentStation(station);
    const double dx = position[0] - station[0];
    const double dy = position[1] - station[1];
    const double r = std::sqrt(dx * dx + dy * dy);
    // A point straight above or below the station has no direction on the wall.
    if (r <= 0.0) return kNoDirectProjection;
    const double d = m_app.ShooterToWall;
    const double eye = frame.EyeHeight();
    record.u = static_cast<float>(d * dx / r);
    record.v = static_cast<float>(d * (position[2] - station[2] - eye) / r);
    // Marked as a wall point, so the ceiling step below leaves it alone.
    record.surface = 0;
    answer = 0;
  }
  if (answer != 0) return answer;
  // Handed out before the ceiling test, so the caller gets the record even when the answer is -1.
  // Its u and v are not unfolded; PrepareFlight unfolds them itself.
  if (answered != nullptr) *answered = record;
  float u = record.u, v = record.v;
  if (record.surface != 0) {
    if (!unfold) return -1;
    UnfoldCeilingWith(&frame, u, v);
  }
  // The flags are not passed on: bit 0 asks for a computed point here, but in AngleToScreenWith it
  // selects a different horizontal offset.
  return AngleToScreenWith(&frame, out, u, v);
}

// Below 60 the size shrinks with distance in whole steps; from 60 on it is the multiplier itself.
// With a multiplier of 2, a distance of 33 gives floor(45 * 2 / 9) = 10 and a distance of 60 gives
// 2.
double CProjectorView::ClaySizeAtDistance(double distance) const {
  const double c = m_app.ClaySizeMultiplier;
  if (distance < 60.0) return std::floor((78.0 - distance) * c / 9.0);
  return c;
}

// ---- main window operations -----------------------------------------------------------------

void CProjectorView::AttachWindow() {
  m_finished = false;
  for (auto& slot : m_slots) slot.drawn = false;
  m_pathBits = 0;
  if (m_frame == nullptr) return;
  const unsigned arcade = m_app.ArcadeOptions;
  const bool was = m_incremental.load();
  // The second test reads bits 2 to 4 as one number: options 0x10 give 4 and pass unless the
  // projection mode is 1, while 0x14 gives 5 and fails. A simulator that is not open turns
  // incremental drawing on whatever the options say.
  m_incremental =
      (arcade & 0x8) != 0 || (((arcade >> 2) & 7) == 4 && m_frame->ProjectionMode() != 1) || !m_frame->SimulatorOpen();
  // The cache holds the trap houses only with incremental drawing, so one built before the switch
  // to it lacks them and has to be rebuilt.
  if (!was && m_incremental) m_host.DropBackgroundCache();
}

// Without reset only the flag changes and nothing is repainted. With reset, switching on also
// empties the scene, while switching off just repaints.
void CProjectorView::SetBlankScreen(bool on, bool reset) {
  if (on)
    m_idleFlags |= kIdleScreen;
  else
    m_idleFlags &= ~static_cast<unsigned>(kIdleScreen);
  if (!reset) return;
  if (on) {
    // Takes the side panel off and leaves the result panels' bit as it was.
    m_displayMode &= kResultPanels;
    {
      // Released at the end of this block, because Reset below takes the same non-recursive lock.
      std::lock_guard<std::mutex> lock(m_drawLock);
      for (auto& slot : m_slots) slot.drawn = false;
    }
    m_pathBits = 0;
    for (auto& block : m_blocks) block->Clear();
    for (auto& text : m_blockText) text.Empty();
    m_textFlags = 0;
    Reset();
  }
  Repaint();
}

// At a width of 1600 the margin is 100 + 30, so the band runs from 130 to 1470; with a banner
// height of 30 the top band covers rows 22 to 52.
PixelRect CProjectorView::BannerRect(bool top) const {
  const int w = m_width.load();
  const int h = m_height.load();
  const int margin = w / 16 + 30;
  if (top) return PixelRect{margin, 22, w - margin, m_bannerHeight + 22};
  return PixelRect{margin, h - m_bannerHeight - 22, w - margin, h - 22};
}

// An empty text does not erase the stored one; it sets the kind to 0, and bit 0 of the flags then
// decides whether BannerShown still holds. Kind 5 sets that bit by itself.
void CProjectorView::ShowMessage(const wchar_t* text, int kind, unsigned flags) {
  // Taken before the flags and the height change, since both can move the band and the old place
  // has to be invalidated too.
  const PixelRect oldBand = BannerRect(BannerAtTop());
  const bool empty = text == nullptr || *text == 0;
  if (!empty) m_banner = text;
  // The rifle panels keep the screen unless the message asks to show over them.
  const bool rifle = m_session != nullptr;
  if (empty || (rifle && (flags & 0x200) == 0)) kind = 0;
  m_bannerKind = kind;
  m_bannerFlags = flags;
  if (kind == 5 || (flags & 1) != 0)
    m_bannerFlags |= 1;
  else
    m_bannerFlags &= ~1u;
  // Bit 0x100 fits the band to the text as measured with the block fonts. Without it, kind 5 uses
  // 30 pixels and other kinds keep the height of the message before.
  if ((flags & 0x100) != 0 && !empty) {
    CTextTable measure(nullptr, m_banner.GetString(), 800);
    for (int i = 0; i < CTextTable::kFontSlots; ++i) measure.SetFont(i, m_blockFonts[i]);
    const int width = m_width.load() - 2 * (m_width.load() / 16);
    // Before the first resize the width is 0; the lower limit of 1 keeps the wrapping width
    // positive.
    measure.Measure(m_host.MeasureDevice(), 0, std::max(width, 1));
    m_bannerHeight = measure.GetTotalHeight();
  } else if (kind == 5) {
    m_bannerHeight = 30;
  }
  m_host.Invalidate(&oldBand, false);
  const PixelRect band = BannerRect(BannerAtTop());
  m_host.Invalidate(&band, false);
  Repaint();
}

// Both blocks stand 40 pixels off the bottom and their own side, and grow upward. In a 1000 x 800
// window a 200 x 100 table as block 2 gets left 760, top 660, right 960, bottom 760. The size
// comes from the table, so it must have been measured first.
PixelRect CProjectorView::TextBlockDefaultRect(int block) const {
  const CTextTable& table = *m_blocks[block == 2 ? 1 : 0];
  const int w = table.GetTotalWidth();
  const int h = table.GetTotalHeight();
  const int bottom = m_height.load() - 40;
  if (block == 2) {
    const int right = m_width.load() - 40;
    return PixelRect{right - w, bottom - h, right, bottom};
  }
  return PixelRect{40, bottom - h, 40 + w, bottom};
}

void CProjectorView::SetText(int block, const wchar_t* text, unsigned flags) {
  const int index = block == 2 ? 1 : 0;
  CTextTable& table = *m_blocks[index];
  m_blockText[index] = text != nullptr ? text : L"";
  // Text, fonts, then Measure: the measured size depends on the first two, and the rectangle below
  // depends on that size.
  table.Reset(m_blockText[index].GetString(), 800);
  for (int i = 0; i < CTextTable::kFontSlots; ++i) table.SetFont(i, m_blockFonts[i]);
  m_textFlags |= index == 0 ? 1u : 2u;
  // The block's own size: cells as wide as their text, wrapped at the table's maximum width.
  table.Measure(m_host.MeasureDevice(), -1, 0);
  if ((flags & 1) != 0) {
    PixelRect rect = TextBlockDefaultRect(block);
    const TableRect bounds = ToTableRect(rect);
    table.SetRect(&bounds);
    PixelRect dirty = rect;
    dirty.right = std::max(dirty.right, dirty.left + m_blockDrawn[index].Width());
    // The bottom edge is fixed, so a taller earlier text reached higher up. If the old block was
    // 100 pixels high and the new one is 60, all 100 are repainted.
    dirty.top = std::min(dirty.top, dirty.bottom - m_blockDrawn[index].Height());
    m_host.Invalidate(&dirty, true);
  }
  // Kept also when nothing was invalidated, as the next SetText compares its new rectangle with
  // this one.
  m_blockDrawn[index] = TextBlockDefaultRect(block);
}

// Bit 1 stands for block 1 and bit 2 for block 2. Clearing blocks that were not shown causes no
// repaint.
void CProjectorView::ClearText(unsigned flags) {
  bool wasShown = false;
  // Flags 3 clear both blocks: there are two.
  for (int index = 0; index < 2; ++index) {
    const unsigned bit = index == 0 ? 1u : 2u;
    if ((flags & bit) == 0) continue;
    if ((m_textFlags & bit) != 0) wasShown = true;
    m_blocks[index]->Clear();
    m_blockText[index].Empty();
    m_textFlags &= ~bit;
  }
  if (wasShown) Repaint();
}

// The pointers are also kept in m_blockFonts, from which SetText, ShowMessage and a new middle
// block take them later. Nothing is measured or repainted here.
void CProjectorView::UpdateTextBlocks(void* const fonts[6]) {
  for (int i = 0; i < CTextTable::kFontSlots; ++i) {
    m_blockFonts[i] = fonts[i];
    for (auto& block : m_blocks) block->SetFont(i, fonts[i]);
  }
}

void CProjectorView::SetCountdown(int n) {
  if (n > 0) {
    wchar_t text[8];
    // The limit of 99 keeps the number at two digits, well inside the buffer: 150 is shown as 99.
    std::swprintf(text, 8, L"%d", std::min(n, kMaxCountdown));
    m_countdown = text;
    if (m_countdownFont == nullptr) m_countdownFont = m_host.MakeCountdownFont();
  } else {
    m_countdown.Empty();
    if (m_countdownFont != nullptr) m_host.FreeFont(m_countdownFont);
    // Set to null so that the destructor does not free the font again and the next countdown makes
    // a new one.
    m_countdownFont = nullptr;
  }
  // Any call ends the idle screen, including one that only removes the countdown.
  m_idleFlags &= ~static_cast<unsigned>(kIdleScreen);
  Repaint();
}

// The view keeps ownership of the block, and the returned reference is valid until
// ClearFormattedText destroys it.
CTextTable& CProjectorView::GetFormattedTextBlock() {
  if (m_middle) {
    m_middle->Clear();
  } else {
    m_middle = std::make_unique<CTextTable>(nullptr, L"", 800);
    m_middle->installFolder = m_app.installFolder;
    for (int i = 0; i < CTextTable::kFontSlots; ++i) m_middle->SetFont(i, m_blockFonts[i]);
  }
  return *m_middle;
}

void CProjectorView::ClearFormattedText() {
  if (!m_middle) return;
  m_middle.reset();
  Repaint();
}

// Answers -1 both without a block and for a point outside its cells. A hit packs column and row
// into one number: 131075 is 2 * 65536 + 3, column 2 and row 3.
int CProjectorView::HitTestFormattedText(PixelPoint point) const {
  int cell = -1;
  if (!m_middle || !m_middle->HitTest(point.x, point.y, ToTableRect(m_middleRect), cell, false)) return -1;
  return cell;
}

// Switching the wind off clears only the flag; the last speed, direction and text stay stored.
void CProjectorView::SetWind(bool on, double speed, int direction) {
  if (on) {
    m_idleFlags |= kWindOn;
    m_windSpeed = speed;
    m_windDirection = direction;
    // The speed in the user's wind unit, named by the configuration's unit texts.
    const int unit = m_app.WindUnits;
    const CString name = m_app.Platform().SectionText(L"SystemConfig", static_cast<unsigned>(unit + 90));
    m_windText.Format(L"%0.2f%ls", WindSpeed(speed).InUnit(unit), name.GetString());
  } else {
    m_idleFlags &= ~static_cast<unsigned>(kWindOn);
  }
  // The dial's 60 pixel square, 10 pixels from the top right corner: columns 930 to 990 in a
  // window 1000 wide.
  const PixelRect square{m_width.load() - 70, 10, m_width.load() - 10, 70};
  m_host.Invalidate(&square, true);
}

// A total of 0 keeps the total of an earlier call, so the value can be updated alone.
void CProjectorView::SetStatusIndicator(int value, int total) {
  if (total != 0) m_pieTotal = total;
  m_pieValue = value;
  // A negative value removes the pie. With incremental drawing this is left to the animation, so
  // no paint is requested here.
  if (m_incremental && value < 0) {
    m_pieErase = true;  // the next clay step erases it
    return;
  }
  const PixelRect square{10, 10, 50, 50};
  m_host.Invalidate(&square, true);
}

int CProjectorView::DrawnShotCount() {
  std::lock_guard<std::mutex> lock(m_drawLock);
  if (!m_showShots) return 0;
  int drawn = 0;
  for (const Shot& shot : m_shots)
    if (shot.target == m_shotFilter) ++drawn;
  return drawn;
}

// Bit 0x10000 belongs to SetOverlayFlag and survives a mode change: from 0x10002, mode 3 gives
// 0x10003. The same bit in the argument is ignored.
void CProjectorView::SetOverlayMode(int mode) {
  m_statusMode = (mode & ~0x10000) | (m_statusMode & 0x10000);
  Repaint();
}

void CProjectorView::SetOverlayFlag(bool on) {
  m_statusMode = on ? (m_statusMode | 0x10000) : (m_statusMode & ~0x10000);
  Repaint();
}

// Only a change of the side panel's bit repaints; a change of the other bits shows with the next
// paint.
void CProjectorView::SetDisplayMode(unsigned bits) {
  const bool changed = ((bits ^ m_displayMode) & kSidePanel) != 0;
  m_displayMode = bits;
  if (changed) Repaint();
}

// The caller decides bits 1 to 3, the settings all others. Bits 0x4 with settings 0x3 give 0x5, so
// the configured projection rectangle cannot be switched on or off from here.
void CProjectorView::SetDisplayFlags(unsigned bits) {
  m_displayOptions = (bits & 0xEu) | (m_app.ProjDisplayOptions & ~0xEu);
}

void CProjectorView::ReloadDisplayOptions() { m_displayOptions = m_app.ProjDisplayOptions; }

void CProjectorView::LoadDisplayOptions() { ReloadDisplayOptions(); }

// A negative b lets the clays follow a: (1, -1) allows texts and clays, (1, 0) only texts, (0, 1)
// only clays.
void CProjectorView::SetMarkerFlags(int a, int b) {
  m_allowText = a > 0;
  m_allowClays = b < 0 ? a > 0 : b != 0;
  Repaint();
}

// The text permission decides the direction and the clays are set to match, so after (0, 1) in
// SetMarkerFlags a toggle allows both.
void CProjectorView::ToggleClays() {
  const bool allow = !m_allowText;
  m_allowText = allow;
  m_allowClays = allow;
  Repaint();
}

void CProjectorView::Redraw() { Repaint(); }

void CProjectorView::SetShowShotAim(bool on) {
  if (on)
    m_idleFlags |= kShotAimPoints;
  else
    m_idleFlags &= ~static_cast<unsigned>(kShotAimPoints);
}

// ---- targets in flight ----------------------------------------------------------------------

void CProjectorView::Reset() {
  // Shots, path samples and the target masks survive a reset; ClearShots, ClearCounters and
  // ClearTargetHits remove those.
  m_shownBits = 0;
  m_hitMarkCount = 0;
  m_outsideBits = 0;
  m_textPosition[0] = m_textPosition[1] = -1;
  for (auto& path : m_paths) path.trap = 0;
  {
    // The block ends before Repaint, whose immediate paint composes a frame under this same lock.
    std::lock_guard<std::mutex> lock(m_drawLock);
    for (auto& slot : m_slots) {
      slot.colourIndex = 0;
      // A value not above 0 means no flight or break time: HasFlight and BrokenBy then answer
      // false.
      slot.breakSeconds = -1.0;
      slot.breakMs = 0;
    }
    m_recording = nullptr;
  }
  Repaint();
}

// Projects the launch into the slot and estimates the clay's size in pixels. A start or end point
// that cannot be projected ends the call with the projection's nonzero answer, before the slot's
// shown bit is set.
int CProjectorView::PrepareFlight(int slotNumber, const ProjectorLaunch& launch, CGameTarget* gameTarget) {
  // The slot is the steps' too (the projection lock is taken inside this one).
  std::lock_guard<std::mutex> lock(m_drawLock);
  ClaySlot& slot = m_slots[Slot(slotNumber)];
  const unsigned bit = slotNumber == 1 ? 2u : 1u;
  if (int e = ProjectPoint(launch.trap, launch.start, slot.start, true)) return e;
  // The second point is optional: if it cannot be projected, the start takes its place and the
  // flight is still prepared.
  if (ProjectPoint(launch.trap, launch.second, slot.second, true) != 0) slot.second = slot.start;
  // m_frame cannot be null at this point, because ProjectPoint would have answered 13 for the
  // start above.
  if (gameTarget != nullptr) {
    // The target stands at its start in the slot; its flight's time is the slot's break time.
    GameTargetFrameLocked(*m_frame, nullptr, launch.trap, slotNumber, gameTarget, launch.start, nullptr, 0, 0, 0);
    slot.breakSeconds = launch.time;
  }
  for (int i = 0; i < 3; ++i) slot.endPosition[i] = launch.end[i];
  ProjectRecord last{};
  if (int e = ProjectPoint(launch.trap, launch.end, slot.end, true, 0, &last)) return e;

  // The clay's size: how far its size moves the end point across and up, in pixels.
  const std::array<double, 4> rect = CurrentProjectionRect();
  const double width = m_width.load();
  const double height = m_height.load();
  float ub = last.u, vb = last.v;
  // The record holds the raw ceiling point, so it is unfolded here to be comparable with the
  // unfolded points below.
  if (last.surface != 0) UnfoldCeiling(ub, vb);
  double a = 0, b = 0;
  bool raisedOnCeiling = false;
  PixelPoint unused;
  float moved[3] = {launch.end[0] + static_cast<float>(launch.size), launch.end[1], launch.end[2]};
  ProjectRecord answer{};
  if (ProjectPoint(launch.trap, moved, unused, true, 0, &answer) == 0) {
    float u = answer.u, v = answer.v;
    if (answer.surface != 0) {
      UnfoldCeiling(u, v);
      // On the unfolded ceiling the sideways difference is scaled with the vertical pixel ratio,
      // on the wall with the horizontal one.
      a = std::fabs(u - ub) * height / (rect[1] - rect[3]);
    } else {
      a = std::fabs(u - ub) * width / (rect[2] - rect[0]);
    }
  }
  float raised[3] = {launch.end[0], launch.end[1], launch.end[2] + static_cast<float>(launch.size)};
  if (ProjectPoint(launch.trap, raised, unused, true, 0, &answer) == 0) {
    float u = answer.u, v = answer.v;
    raisedOnCeiling = answer.surface != 0;
    if (raisedOnCeiling) UnfoldCeiling(u, v);
    b = std::fabs(v - vb) * height / (rect[1] - rect[3]);
  }
  // A difference whose projection failed counts as 0. On the wall the larger one wins: with the
  // default rectangle and a 1000 x 800 window, 0.1 across is 43.5 pixels and 0.1 up is 48.8, so
  // the size is 48.
  const double size = raisedOnCeiling && launch.secondPlane == 0 ? std::min(a, b) : std::max(a, b);
  slot.size = Truncate(size);
  m_shownBits |= bit;
  slot.colourIndex = m_frame != nullptr && launch.trap == m_frame->TrapA() ? 0 : 1;
  auto inside = [&](PixelPoint p) { return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height; };
  // The bit is only ever added here; Reset clears it.
  if (!inside(slot.end) || !inside(slot.start)) m_outsideBits |= bit;
  return 0;
}

// The break time is stored even without a position, owner or frame; the break point then stays
// what it was.
void CProjectorView::BreakClay(int slotNumber, int flightMs, const float* shotPosition, int clayType) {
  std::lock_guard<std::mutex> lock(m_drawLock);
  ClaySlot& slot = m_slots[Slot(slotNumber)];
  slot.breakRect = PixelRect();
  if (shotPosition != nullptr && m_owner != nullptr && m_frame != nullptr) {
    slot.intensity = clayType == 2 ? 50 : 128;
    const int trap = slotNumber == 1 ? m_frame->TrapB() : m_frame->TrapA();
    ProjectPoint(trap, shotPosition, slot.breakPoint, true);
  }
  // Kept in both units: HasFlight and SampleClayPath read the seconds, BrokenBy compares the
  // milliseconds. 1250 ms is stored as 1.25 and 1250.
  slot.breakSeconds = flightMs / 1000.0;
  slot.breakMs = flightMs;
}

// A break at 0 ms does not count, since the seconds must be above 0.
bool CProjectorView::BrokenBy(int slotNumber, int nowMs) {
  std::lock_guard<std::mutex> lock(m_drawLock);
  const ClaySlot& slot = m_slots[Slot(slotNumber)];
  return slot.breakSeconds > 0 && nowMs >= slot.breakMs;
}

int CProjectorView::SampleClayPath(int slotNumber, double seconds) {
  if (m_owner == nullptr || m_frame == nullptr) return 0;
  ClayPath& path = m_paths[Slot(slotNumber)];
  path.trap = slotNumber == 1 ? m_frame->TrapB() : m_frame->TrapA();
  // A negative time asks for the whole flight: up to the break if the slot has one, else for the
  // duration the frame gives.
  if (seconds < 0) {
    seconds = m_slots[Slot(slotNumber)].breakSeconds;
    if (seconds <= 0) seconds = m_frame->SlotDuration(slotNumber);
  }
  // One sample per tenth of a second, the first at 0.1 s: 1.25 s gives 12 samples, up to 1.2 s.
  // The small addend keeps a product just below a whole number from losing its last sample.
  const int count = seconds > 0 ? static_cast<int>(std::floor(seconds * 10.0 + 1e-9)) : 0;
  path.samples.assign(static_cast<std::size_t>(count), std::array<double, 3>{});
  path.sampled.assign(static_cast<std::size_t>(count), false);
  for (int k = 0; k < count; ++k) {
    double position[3] = {};
    // A time without a state leaves its entry unsampled, so the index still tells the time. The
    // returned count includes such gaps.
    if (!m_owner->GetClayStateAtTime(path.trap, (k + 1) * 0.1, position)) continue;
    path.samples[static_cast<std::size_t>(k)] = {position[0], position[1], position[2]};
    path.sampled[static_cast<std::size_t>(k)] = true;
  }
  return count;
}

// Empties the samples and replay points of both paths and hides them; the trap of each path stays
// until Reset sets it to 0.
void CProjectorView::ClearCounters() {
  for (auto& path : m_paths) {
    path.samples.clear();
    path.sampled.clear();
    path.replay.clear();
  }
  m_pathBits = 0;
}

void CProjectorView::AddShot(int value, int trap, const double position[3]) {
  // The animation thread draws the shots too.
  std::lock_guard<std::mutex> lock(m_drawLock);
  // Further shots are dropped silently until ClearShots makes room.
  if (static_cast<int>(m_shots.size()) >= kMaxShots) return;
  Shot shot;
  // The target current at this moment is stored with the shot, and the shot filter is compared
  // with it later.
  shot.target = m_frame != nullptr ? m_frame->CurrentTarget() : 0;
  shot.trap = trap;
  shot.value = value;
  for (int i = 0; i < 3; ++i) shot.position[i] = position[i];
  const float room[3] = {static_cast<float>(position[0]), static_cast<float>(position[1]),
                         static_cast<float>(position[2])};
  // The answer is not checked: a shot that cannot be projected is still stored with its room
  // position. Taking the projection lock inside the draw lock follows the required order.
  ProjectPoint(trap, room, shot.point, true);
  m_shots.push_back(shot);
}

// The count becomes the highest index plus one. Index 4 after a count of 2 makes it 5, and marks 2
// and 3 then count with whatever values the array holds.
void CProjectorView::AddHitMark(int index, float x, float y, int value) {
  if (index < 0 || index >= kMaxHitMarks) return;
  m_hitMarks[static_cast<std::size_t>(index)] = HitMark{x, y, value};
  m_hitMarkCount = std::max(m_hitMarkCount, index + 1);
}

// Changes only marks below the count; a null point keeps the place and sets just the value.
void CProjectorView::UpdateHitMark(int index, const float* point, int value) {
  if (index < 0 || index >= m_hitMarkCount) return;
  HitMark& mark = m_hitMarks[static_cast<std::size_t>(index)];
  if (point != nullptr) {
    mark.x = point[0];
    mark.y = point[1];
  }
  mark.value = value;
}

void CProjectorView::SetAimPoint(double x, double y, bool show) {
  m_showAim = show;
  // The conversion wants v relative to the eye and adds the frame's eye height, so the shooter's
  // height is taken off y first.
  AngleToScreen(m_aimPoint, x, y - m_app.ShooterHeight);
  m_host.Invalidate(nullptr, false);
}

// Fills nine values, three axes each: centre, minimum, maximum. Traps at x = 2 and x = 6 give
// minimum 2, maximum 6 and centre 4. Traps without a position are skipped, and if none has one,
// the earlier minimum and maximum remain.
void CProjectorView::ComputeTrapExtent() {
  if (m_frame == nullptr) return;
  const int count = m_frame->CountTraps();
  bool first = true;
  for (int i = 0; i < count; ++i) {
    double p[3];
    if (!m_frame->TrapPosition(i, p)) continue;
    for (int axis = 0; axis < 3; ++axis) {
      const float value = static_cast<float>(p[axis]);
      float& low = m_trapExtent[3 + axis];
      float& high = m_trapExtent[6 + axis];
      low = first ? value : std::min(low, value);
      high = first ? value : std::max(high, value);
    }
    first = false;
  }
  for (int axis = 0; axis < 3; ++axis) m_trapExtent[axis] = (m_trapExtent[3 + axis] + m_trapExtent[6 + axis]) / 2;
}

// The hit bit is set in every case, even for a null target. A repaint is requested only for the
// first hit on a target that was placed.
void CProjectorView::SetTargetHit(int slotNumber, CGameTarget* target, bool redraw) {
  const unsigned bit = slotNumber == 1 ? 2u : 1u;
  bool placed = false, hit = false;
  PixelRect rect;
  {
    // The animation thread marks a target hit too; the repaint below takes the lock itself.
    std::lock_guard<std::mutex> lock(m_drawLock);
    placed = (m_placedMask & bit) != 0;
    hit = (m_hitMask & bit) != 0;
    m_hitMask |= bit;
    rect = m_slots[Slot(slotNumber)].targetRect;
  }
  if (target != nullptr && placed && !hit) m_host.Invalidate(&rect, redraw);
}

void CProjectorView::ClearTargetHits() {
  std::lock_guard<std::mutex> lock(m_drawLock);
  m_placedMask = 0;
  m_hitMask = 0;
  // The slots only borrow their targets, so the pointers are dropped along with the masks.
  for (auto& slot : m_slots) slot.gameTarget = nullptr;
}

void CProjectorView::InvalidateScoreLine() {
  // The left quarter of the bottom 50 rows: columns 0 to 250 and rows 750 to 800 in a 1000 x 800
  // window.
  const PixelRect band{0, m_height.load() - 50, m_width.load() / 4, m_height.load()};
  m_host.Invalidate(&band, false);
}

// ---- wall picture ------------------------------------------------------------------------------

int CProjectorView::LoadBackgroundImage(const CString& name, double /*angle*/, const PixelRect* source,
                                        PictureNameSource from, const WallAnchor* anchor) {
  m_host.DropBackgroundCache();
  WallPictureFolders folders;
  folders.installFolder = m_app.installFolder;
  folders.dataFolder = m_app.dataFolder;
  folders.wideScreen = m_app.ProjectorWideScreen != 0;
  const CString path = ResolveWallPicture(name, folders, from,
                                          [this](const CString& candidate) { return m_host.FileExists(candidate); });
  {
    // Released before SetBackgroundRect, which takes the same lock.
    std::lock_guard<std::mutex> lock(m_wallLock);
    m_wallPicture = path;
  }
  // With no such file the source rectangle of the earlier picture stays and no repaint is
  // requested.
  if (!m_host.FileExists(path)) return 0;
  // A copy, so the caller's rectangle is not moved. It is used unshifted when there is no anchor
  // or the anchor cannot be projected.
  PixelRect shifted = source != nullptr ? *source : PixelRect();
  PixelPoint projected;
  // The anchor's room position lands where the picture shows it.
  if (anchor != nullptr && !shifted.IsEmpty() && m_width.load() > 0 &&
      ProjectPoint(1, anchor->room, projected, true, 1) == 0)
    ShiftWallSource(shifted, projected, anchor->x, anchor->y, m_width.load(), m_height.load());
  SetBackgroundRect(&shifted);
  return 1;
}

void CProjectorView::ShowCurrentTargets(bool redraw) {
  if (m_frame == nullptr) return;
  ComputeTrapExtent();
  m_trapHouses->PlaceTrapHouses(m_frame->TrapA(), m_frame->TrapB(), -1, true);
  if (redraw) Repaint();
}

void CProjectorView::SetBackgroundRect(const PixelRect* source) {
  {
    // The lock covers just the assignment: the paint requested below may rebuild the cache, which
    // reads the source under this lock.
    std::lock_guard<std::mutex> lock(m_wallLock);
    m_wallSource = source != nullptr && !source->IsEmpty() ? *source : PixelRect();
  }
  m_host.DropBackgroundCache();
  Repaint();
}
