/*
 * Runs the calibration of the projected picture against the laser as a machine of numbered steps.
 * SetStep enters a step and sets up its laser target, mark and buttons; OnShot turns a detected
 * shot into a reading and asks for the next step through Later, whose timer ends in OnTimer and
 * SetStep again. A full run follows kSequence with m_index, other starts keep m_index at -1. Begin
 * comes first, End detaches from the unit's events, and Finish hands rectangle and points to the
 * model. The level pattern's callback shares its state under g_levelLock.
 */
#include "projector/projection_calibration.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>

#include "data/layout_services.h"
#include "foundation/app_data.h"
#include "projector/projector_view.h"
#include "simulator/graph_view.h"
#include "simulator/layout_engine.h"

namespace {

constexpr unsigned kCalibrationLaunchTimer = 78;
// Grid cells of steps 3 to 10: column and row (-1 left or bottom, 0 centre, 1 right or top).
constexpr int kCalibrationCells[8][2] = {{-1, 1}, {-1, 0}, {-1, -1}, {0, 1}, {0, -1}, {1, 1}, {1, 0}, {1, -1}};
// The level line's x across the wall, by trunc(t x 1.3) & 7.
constexpr float kCalibrationLevelX[8] = {-0.8f, -0.4f, 0.0f, 0.4f, 0.8f, 0.4f, 0.0f, -0.4f};

// The engine's motion thread asks the level line's points while the dialog's window thread
// spins the height, stops the pattern or closes: the dialog it asks, the pattern's count and the
// height are read and written under this lock (and the lock is never held around an engine call).
std::mutex g_levelLock;
// Borrowed. Step 1 sets it; StopPattern(false) and the destructor clear it under the lock, so a
// callback already running finishes before the dialog goes away and a later one finds null.
ProjectionCalibrationCore* g_levelCore = nullptr;

// Answers 0 with a point filled in, 1 when there is none to give. It calls LevelPointLocked
// because std::mutex is not recursive: LevelPoint would lock again and hang.
std::int32_t VKAPI CalibrationLevelCallback(std::int32_t, PatternWayPoint* next, PatternWayPoint*, std::int32_t) {
  std::lock_guard<std::mutex> lock(g_levelLock);
  ProjectionCalibrationCore* core = g_levelCore;
  if (core == nullptr || next == nullptr) return 1;
  return core->LevelPointLocked(*next) ? 0 : 1;
}

// The text has to fit 256 wide characters, terminator included.
CString CalibrationFormat(const wchar_t* format, ...) {
  wchar_t buffer[256];
  va_list args;
  va_start(args, format);
  std::vswprintf(buffer, 256, format, args);
  va_end(args);
  return CString(buffer);
}

// Takes the leading number and ignores what follows: "1.5m" gives 1.5, while an empty or
// half-typed "-" gives 0.
double CalibrationNumber(const CString& text) {
  wchar_t* end = nullptr;
  const double v = std::wcstod(text.GetString(), &end);
  return end == text.GetString() ? 0.0 : v;
}

}  // namespace

ProjectionCalibrationCore::ProjectionCalibrationCore(CAppData& app, ProjectionDialogOwner& owner,
                                                     ProjectionCalibrationWindow& window)
    : m_app(app), m_owner(owner), m_window(window), m_points(app, false, nullptr) {}

ProjectionCalibrationCore::~ProjectionCalibrationCore() {
  std::lock_guard<std::mutex> lock(g_levelLock);
  if (g_levelCore == this) g_levelCore = nullptr;
}

double ProjectionCalibrationCore::LevelHeight() const {
  std::lock_guard<std::mutex> lock(g_levelLock);
  return m_levelHeight;
}

void ProjectionCalibrationCore::SetLevelHeight(double height) {
  std::lock_guard<std::mutex> lock(g_levelLock);
  m_levelHeight = height;
}

bool ProjectionCalibrationCore::PatternRunning() const {
  std::lock_guard<std::mutex> lock(g_levelLock);
  return m_patternFlag >= 0;
}

// Asked true ends the pattern but leaves the callback's pointer; false detaches the dialog as
// well. The answer tells SetStep whether the unit needs stopping, which it does after the lock is
// released.
bool ProjectionCalibrationCore::StopPattern(bool asked) {
  std::lock_guard<std::mutex> lock(g_levelLock);
  const bool running = m_patternFlag >= 0;
  m_patternFlag = -1;
  if (!asked && g_levelCore == this) g_levelCore = nullptr;
  return running;
}

// Laser y values are relative to this height, room heights start at the floor. Adding V() turns a
// laser y into a room height: with 1.5, a laser y of 0.5 is 2.0 above the floor.
float ProjectionCalibrationCore::V() const { return m_app.ShooterHeight; }

// Limited to 1 or 2, so that loops over the heads stay within the two rows of centre, readings and
// m_aim.
int ProjectionCalibrationCore::Heads() const { return m_app.SimulatorHeadCount >= 2 ? 2 : 1; }

void ProjectionCalibrationCore::Begin(void* dialog, int start) {
  // Kept so that End can give the events back to the window that had them.
  m_savedEventWindow = SimEventState::Instance().EventWindow();
  SimEventState::Instance().SetEventWindow(dialog);
  for (int i = 0; i < 4; ++i) rect[i] = m_owner.Model().rect[i];
  const double x = m_app.SimulatorToRight;
  // The simulator's offset cancels out: with x 0.5 and 2 usable on either side this is 2.5 + 1.5 =
  // 4.
  m_span = (x + m_app.UsableWallLeft) + (m_app.UsableWallRight - x);
  m_vspan = static_cast<double>(m_app.CeilingHeight) - 0.5;
  centre[0][0] = 0;
  // Middle of the band from 0.5 above the floor to the ceiling, relative to the shooter height.
  // Ceiling 2.5 and shooter height 1.5 give a span of 2.0 and a centre of 0.0. Step 2 replaces it
  // with measured errors.
  centre[0][1] = static_cast<float>(m_vspan * 0.5 - V() + 0.5);
  // Set before SetStep, which looks at Sequence() to choose the buttons. The start value doubles
  // as the first step's number.
  m_index = start == kFull ? 0 : -1;
  SetStep(start);
  m_window.SetItemText(kCalibrationLevelEdit, CalibrationFormat(L"%0.2f", LevelHeight()));
}

void ProjectionCalibrationCore::End() {
  m_window.StopTimer(kStepTimer);
  m_window.StopTimer(kCalibrationLaunchTimer);
  StopPattern(false);
  SimEventState::Instance().SetEventWindow(m_savedEventWindow);
}

void ProjectionCalibrationCore::Finish(int start, int result) {
  // Closed on the level line, so the unit is still running the pattern.
  if (start == kFull && m_step == 1) StopUnit();
  if (result != 1) return;
  ProjectionModel& model = m_owner.Model();
  // Ended before any point was shot: the unit's saved points stay (an empty list would erase them).
  const bool shot = m_points.GetCount() > 0;
  if (start == kByPoints) {
    if (shot) model.SetPoints(m_points);
  } else if (start == kFull) {
    model.SetRect(rect[0], rect[1], rect[2], rect[3]);
    if (shot) model.SetPoints(m_points);
    model.Apply();
  } else {
    model.SetRect(rect[0], rect[1], rect[2], rect[3]);
  }
}

void ProjectionCalibrationCore::Banner(const CString& text) {
  if (CProjectorView* view = m_owner.ProjectorView()) view->ShowMessage(text.GetString(), 5, 0x100);
}

void ProjectionCalibrationCore::StopUnit() { m_owner.SimulatorView().SimStop(-1); }

void ProjectionCalibrationCore::ShotSound() {
  if (!m_app.ShotSoundFile.IsEmpty()) m_owner.SimulatorView().Engine().PlaySoundFile(m_app.ShotSoundFile);
}

// There is one pending step: a further call replaces it. A second shot during the wait therefore
// measures again and restarts the delay.
void ProjectionCalibrationCore::Later(int step, unsigned ms) {
  m_pending = step;
  m_window.StartTimer(kStepTimer, ms);
}

// Moves m_index at once, unlike the callers that pass the next entry to Later and leave the move
// to OnTimer. At the table's end it does nothing.
void ProjectionCalibrationCore::NextEntry(unsigned ms) {
  if (m_index + 1 >= kSequenceLength) return;
  ++m_index;
  Later(kSequence[m_index], ms);
}

void ProjectionCalibrationCore::SetStep(int n) {
  m_step = n;
  CString text = m_window.Text(n + 140);
  // Point steps without a text of their own share that of step 30: step 33 looks up 173, then
  // falls back to 170.
  if (text.IsEmpty() && n >= 30 && n <= 45) text = m_window.Text(170);
  m_window.SetItemText(kCalibrationStepText, text);
  Banner(text);
  // Cancels a delayed step still waiting, for instance when the user pressed Next first: OnTimer
  // ignores a negative m_pending. It has to come before the branches below, which may call Later
  // themselves.
  m_pending = -1;
  if (Sequence()) {
    const int entry = kSequence[m_index];
    m_window.EnableItem(kCalibrationRoomCheck, entry == 61);
    for (int id : {static_cast<int>(kCalibrationLevelEdit), static_cast<int>(kCalibrationLevelSpin), 1696})
      m_window.EnableItem(id, entry == 1);
    for (int id : {1378, 1697, 1592, 1597, 1379, 1698, 1593, 1598, 1380, 1699, 1594, 1599, 1381, 1700, 1595, 1600})
      m_window.EnableItem(id, entry >= 50 && entry <= 52);
  }
  // Leaving the level line, or entering it again, ends the old pattern. Other step changes leave
  // the unit running.
  if (StopPattern(true)) StopUnit();
  GraphView& view = m_owner.SimulatorView();
  if (n == 1) {
    {
      // The flag has to be 0 before SimPattern, since LevelPointLocked refuses points while it is
      // negative. The block closes first because the engine may call back, and the callback takes
      // the same lock.
      std::lock_guard<std::mutex> lock(g_levelLock);
      m_patternFlag = 0;
      g_levelCore = this;
    }
    const std::uint16_t error = view.Engine().SimPattern(1, 2, 0, 0, 1.0f, &CalibrationLevelCallback, 0);
    if (error != 0)
      view.ReportEngineError(error, L"CProjectionCalibrationDlg PROJCAL_LEVEL_SIMULATOR");
    else
      m_window.StartTimer(kCalibrationLaunchTimer, 100);
  } else if (n == 2) {
    VKGraphLayoutEngine unit(view.Engine());
    m_points.ClearSimulatorLaserAdjust(unit);
    m_shotMask = 0;
    ShowCentre(0);
  } else if (n >= 3 && n <= 10) {
    AlignCorner(kCalibrationCells[n - 3][0], kCalibrationCells[n - 3][1]);
    // Stays disabled until OnShot has stored a reading for this corner or edge.
    m_window.EnableItem(kCalibrationNext, false);
  } else if (n == 11) {
    // Only the heads the unit has were measured: a single head's mean is of its own readings.
    const int heads = Heads();
    // Mean of one axis over the given steps and the heads: left readings of -2.1, -2.0 and -1.9
    // from a single head give -2.0.
    auto mean = [&](int axis, std::initializer_list<int> steps) {
      double sum = 0;
      for (int h = 0; h < heads; ++h)
        for (int s : steps) sum += readings[h][s][axis];
      return sum / (heads * static_cast<int>(steps.size()));
    };
    // The order is left, top, right, bottom. Each edge averages the three grid cells lying on it,
    // such as steps 3, 4 and 5 for the left. Top and bottom are heights above the floor, hence
    // V().
    rect[0] = mean(0, {3, 4, 5});
    rect[1] = mean(1, {3, 6, 8}) + V();
    rect[2] = mean(0, {8, 9, 10});
    rect[3] = mean(1, {5, 7, 10}) + V();
    m_points.DeleteAll();
    AddCornerPoints(0, rect[0], rect[1]);
    AddCornerPoints(2, rect[0], rect[3]);
    AddCornerPoints(5, rect[2], rect[1]);
    AddCornerPoints(7, rect[2], rect[3]);
    ShotSound();
    VKGraphLayoutEngine unit(view.Engine());
    // Sent before steps 12 to 15 point at the corners, so that those steps show the result with
    // the new points in the unit.
    m_points.SendToSimulator(unit, nullptr);
    m_window.EnableItem(1, true);
    Later(12, 100);
  } else if (n >= 12 && n <= 15) {
    // Goes top left, top right, bottom left, bottom right, three seconds each, and step 15 leads
    // on to 16.
    const double x = (n == 12 || n == 14) ? rect[0] : rect[2];
    const double y = (n == 12 || n == 13) ? rect[1] : rect[3];
    ShowPointThenNext(x, y - V(), n + 1);
  } else if (n == 16) {
    ShowCentre(1);
    // Without a shot within ten seconds the measuring starts over at step 2; a shot in step 16
    // accepts the result instead.
    Later(2, 10000);
  } else if (n >= 30 && n <= 45) {
    m_owner.SetMarkMode(0, 0, rect);
    m_owner.ShowFirstMark(true);
    m_window.EnableItem(kCalibrationDisplay, false);
    m_window.ShowItem(kCalibrationDisplay, false);
    m_window.EnableItem(1, true);
    ShowPoint(n - 30);
    // Taken after the point is shown, so that the guard time in OnShot counts from the moment the
    // new target is up.
    m_pointTick = m_window.TickCount();
    m_shotMask = 0;
  } else if (n == 46) {
    ShotSound();
    m_owner.ShowFirstMark(false);
    if (Sequence()) NextEntry(100);
  } else if (n == 47) {
    // Button 2 gets another label here, and OnCommand closes with result 1 instead of 2 while this
    // step is current.
    m_window.SetItemText(2, m_window.Text(22));
    m_window.EnableItem(kCalibrationNext, false);
  } else if (n == 50) {
    // Uses the middle of each edge as read by the first head: step 4 left, 6 top, 9 right, 7
    // bottom. When neither side reading is positive, as before any measuring, the rectangle from
    // Begin stays.
    if (readings[0][4][0] > 0 || readings[0][9][0] > 0) {
      rect[0] = readings[0][4][0];
      rect[1] = readings[0][6][1] + V();
      rect[2] = readings[0][9][0];
      rect[3] = readings[0][7][1] + V();
    }
    if (Sequence() && m_index + 1 < kSequenceLength) Later(kSequence[m_index + 1], 100);
    // Moves nothing; it is called to fill the edit fields, update the model and draw the mark.
    AdjustRect(0, 0, 0, 0);
    // Points measured for an earlier rectangle do not carry over. If none are shot afterwards,
    // Finish finds the list empty and keeps the saved ones.
    m_points.DeleteAll();
  } else if (n == 51 || n == 52) {
    m_window.EnableItem(kCalibrationDisplay, true);
    m_window.ShowItem(kCalibrationDisplay, true);
    MarkRect();
  }
}

bool ProjectionCalibrationCore::LevelPoint(PatternWayPoint& point) {
  std::lock_guard<std::mutex> lock(g_levelLock);
  return LevelPointLocked(point);
}

// The caller holds g_levelLock. m_patternFlag is both the running mark (negative means stopped)
// and the count of points handed out.
bool ProjectionCalibrationCore::LevelPointLocked(PatternWayPoint& point) {
  if (m_patternFlag < 0) return false;
  // The table repeats after eight entries: time 2.0 gives 2.6, index 2 and x 0.0; time 7.0 gives
  // 9.1, then 9 & 7 = 1 and x -0.4.
  const int index = static_cast<int>(point.time * 1.3f) & 7;
  point.point[0] = kCalibrationLevelX[index];
  point.point[1] = static_cast<float>(m_levelHeight - V());
  point.surface = 0;
  // The first point has the laser off and the later ones on, so the move to the line's start is
  // not drawn.
  point.laser = m_patternFlag > 0 ? 1 : 0;
  point.acceleration = 0;
  ++m_patternFlag;
  return true;
}

// Points each head at the same place and leaves m_laser describing it for head 1, because the next
// shot's error is measured against m_laser.
void ProjectionCalibrationCore::PointBoth(float x, float y) {
  m_laser = SimTargetRecord{};
  m_laser.x = x;
  m_laser.y = y;
  m_laser.laserMode = 1;
  m_laser.flags = 2;
  m_laser.options = 1;
  GraphView& view = m_owner.SimulatorView();
  for (int head = 1; head <= Heads(); ++head) {
    m_laser.head = static_cast<std::uint16_t>(head);
    const std::uint16_t error = view.SimTarget(&m_laser);
    if (error != 0) view.ReportEngineError(error, L"CProjectionCalibrationDlg::AlignCorner");
  }
  m_laser.head = 1;
  m_targetSet = true;
}

void ProjectionCalibrationCore::AlignCorner(int a, int b) {
  // Columns lie 0.4 of the span from the centre: a span of 4 gives 1.6 either side.
  double x = a * m_span / 2.5 + centre[0][0];
  double y = b * m_vspan * 0.5 + centre[0][1];
  const double x0 = m_app.SimulatorToRight;
  // The wall limits as seen from the simulator. Standing 0.5 to the right with 2 usable on both
  // sides, it reaches from -2.5 to 1.5, so a column at 1.6 is pulled in to 1.5.
  const double left = x0 + m_app.UsableWallLeft, right = m_app.UsableWallRight - x0;
  x = std::fmax(-left, std::fmin(x, right));
  // Keeps the point between the floor, which is -V(), and the ceiling.
  y = std::fmax(-static_cast<double>(V()), std::fmin(y, static_cast<double>(m_app.CeilingHeight) - V()));
  PointBoth(static_cast<float>(x), static_cast<float>(y));
}

// With f 0 the heads point at -0.5 and 0.5, so that each has its own spot to be shot at; otherwise
// they meet at 0. Also clears the centre errors measured before.
void ProjectionCalibrationCore::ShowCentre(int f) {
  std::memset(centre, 0, sizeof centre);
  GraphView& view = m_owner.SimulatorView();
  m_laser = SimTargetRecord{};
  m_laser.laserMode = 1;
  m_laser.flags = 2;
  m_laser.options = 1;
  for (int head = 1; head <= Heads(); ++head) {
    m_laser.head = static_cast<std::uint16_t>(head);
    m_laser.x = f == 0 ? (head == 1 ? -0.5f : 0.5f) : 0.0f;
    const std::uint16_t error = view.SimTarget(&m_laser);
    if (error != 0) view.ReportEngineError(error, L"CProjectionCalibrationDlg::ShowCentre");
  }
  m_laser.head = 1;
  m_laser.x = f == 0 ? -0.5f : 0.0f;
  m_targetSet = true;
  CProjectorView* projector = m_owner.ProjectorView();
  if (projector == nullptr) return;
  PixelPoint pixel;
  if (f == 0) {
    // The rectangle is not measured yet in step 2, so the mark goes to the window's middle. In
    // step 16 it is placed through the rectangle, which lets the user compare laser and picture.
    const PixelRect client = projector->Client();
    pixel = PixelPoint{client.right / 2, client.bottom / 2};
  } else {
    projector->AngleToScreen(pixel, 0, 0, rect, 1);
  }
  m_owner.SetMarkPixel(pixel.x, pixel.y);
}

// Puts the laser and the projected mark on the same grid cell; the gap seen between them is what
// the shot then measures.
void ProjectionCalibrationCore::ShowPoint(int i) {
  ProjectionModel::PlanePoint plane;
  PixelPoint pixel;
  m_owner.Model().CellToScreen(m_owner.ProjectorView(), i, &plane, &pixel);
  PointBoth(static_cast<float>(plane.x), static_cast<float>(plane.y));
  m_owner.SetMarkPixel(pixel.x, pixel.y);
  m_window.SetItemText(kCalibrationPointText, CalibrationFormat(L"Laser: %g,%g  Screen: %d,%d  Position: %d", plane.x,
                                                                plane.y, pixel.x, pixel.y, i));
}

void ProjectionCalibrationCore::ShowPointThenNext(double x, double y, int next) {
  PointBoth(static_cast<float>(x), static_cast<float>(y));
  Later(next, 3000);
}

// Adds one position per head for a corner. Each offset is the corner minus that head's own
// reading: a corner at -2.0 read as -2.1 gives 0.1.
void ProjectionCalibrationCore::AddCornerPoints(int cell, double x, double y) {
  // Grid cell 0 was measured in step 3, so cells 0, 2, 5 and 7 take the corner readings of steps
  // 3, 5, 8 and 10.
  const int s = cell + 3;
  VKGraphLayoutEngine unit(m_owner.SimulatorView().Engine());
  for (int h = 0; h < 2; ++h) {
    auto position = std::make_unique<CLaserPosition>(m_app);
    position->ReadAllFromSimulator(unit);
    position->x = static_cast<float>(x);
    position->y = static_cast<float>(y);
    position->kind = 1;
    position->offsetKind = 1;
    position->offsets[h][0] = static_cast<float>(x - readings[h][s][0]);
    position->offsets[h][1] = static_cast<float>(y - V() - readings[h][s][1]);
    m_points.Add(std::move(position));
  }
}

std::uint16_t ProjectionCalibrationCore::GetAimDistance(AimRequestEx& aim, const SimShotSlot& record) {
  return AimAtShot(m_owner.SimulatorView(), m_laser, record, aim, L"CProjectionCalibrationDlg::GetAimDistance");
}

void ProjectionCalibrationCore::OnShotMessage(std::uintptr_t wParam, std::intptr_t lParam) {
  SimShotSlot record{};
  // A record that can no longer be copied drops the message.
  if (!SimEventState::Instance().CopyPosted(lParam, record)) return;
  OnShot(static_cast<int>(wParam), record);
}

void ProjectionCalibrationCore::OnShot(int kind, const SimShotSlot& record) {
  const std::uint16_t headWord = record.U16(16);
  // A single-head unit files its shots under index 0 whatever the record says; with two heads,
  // word 2 is the second and other values count as the first.
  const int h = Heads() == 1 ? 0 : (headWord == 2 ? 1 : 0);
  if (m_step == 2) {
    // ShowCentre left m_laser on head 1's spot, so the spot of the head that fired has to be
    // restored before its error is measured.
    m_laser.x = h == 0 ? -0.5f : 0.5f;
    m_laser.y = 0;
    AimRequestEx aim{};
    // A shot 0.1 or more off sideways is ignored and does not count as this head's centre shot.
    if (GetAimDistance(aim, record) != 0 || std::fabs(aim.request.errorFirst) >= 0.1f) return;
    centre[h][0] = aim.request.errorFirst;
    centre[h][1] = aim.request.errorSecond;
    ShotSound();
    m_shotMask |= 1 << h;
    // A single-head unit is complete with head 1's bit.
    if (m_shotMask != (Heads() == 2 ? 3 : 1)) return;
    // Both errors of each head must be within 0.005. Otherwise the message names the head and the
    // step stays; the mask stays complete, so one better shot from that head is enough to pass.
    for (int head = 0; head < Heads(); ++head) {
      if (std::fabs(centre[head][0]) > 0.005f || std::fabs(centre[head][1]) > 0.005f) {
        Banner(m_window.Text(200, head + 1));
        return;
      }
    }
    Later(3, 3000);
  } else if (m_step >= 3 && m_step <= 10) {
    AimRequestEx aim{};
    if (GetAimDistance(aim, record) != 0) return;
    // In the sequence the first head alone is measured, and step 50 reads just its row.
    if (Sequence() && h != 0) return;
    // Laser target plus shot error: a target at 1.50 hit 0.03 to the right reads 1.53.
    readings[h][m_step][0] = m_laser.x + aim.request.errorFirst;
    readings[h][m_step][1] = m_laser.y + aim.request.errorSecond;
    if (!Sequence()) {
      Later(m_step + 1, 3000);
      ShotSound();
    } else if (m_index + 1 < kSequenceLength) {
      // m_index stays put here; OnTimer moves it when the step is due. Next is enabled meanwhile,
      // so the user need not wait.
      Later(kSequence[m_index + 1], 3000);
      ShotSound();
      m_window.EnableItem(kCalibrationNext, true);
    }
  } else if (m_step == 16) {
    m_window.PostCommand(1);
  } else if (m_step >= 30 && m_step <= 45) {
    // Shots fired too soon after the point appeared most likely belong to the previous one and are
    // ignored.
    if (kind != 1 || !m_targetSet || m_window.TickCount() - m_pointTick < kShotGuardMs) return;
    GraphView& view = m_owner.SimulatorView();
    if (AimAtShot(view, m_laser, record, m_aim[h], L"CProjectionCalibrationDlg::OnShotDetected") != 0) return;
    m_shotMask |= 1 << h;
    // Two heads both have to hit the point before it is recorded; a repeated shot from one head
    // just replaces its error.
    if (m_shotMask != 3 && Heads() == 2) return;
    VKGraphLayoutEngine unit(view.Engine());
    m_points.Add(MeasuredLaserPosition(m_app, unit, m_laser, m_aim[0].request, m_aim[1].request));
    SetStep(m_step + 1);
    // SetStep has already advanced m_step, so this holds right after the last point, number 45,
    // and the full list is sent once.
    if (m_step >= 46) m_points.SendToSimulator(unit, nullptr);
  }
}

void ProjectionCalibrationCore::OnTimer(unsigned id) {
  // Stopped first, making each timer fire once; the step entered below may start it again.
  m_window.StopTimer(id);
  if (id == kCalibrationLaunchTimer) {
    // The pattern may have been stopped during the 100 ms before launch.
    if (!PatternRunning()) return;
    GraphView& view = m_owner.SimulatorView();
    const std::uint16_t error = view.Engine().SimLaunch();
    if (error != 0) view.ReportEngineError(error, L"CProjectionCalibrationDlg PROJCAL_LEVEL_SIMULATOR");
    return;
  }
  if (id != kStepTimer || m_pending < 0) return;
  const int step = m_pending;
  // A delayed step that is the table's next entry moves the sequence on with it.
  if (Sequence() && m_index + 1 < kSequenceLength && kSequence[m_index + 1] == step) ++m_index;
  SetStep(step);
}

// The arguments run left, right, top, bottom, while rect is stored left, top, right, bottom.
void ProjectionCalibrationCore::AdjustRect(double dl, double dr, double dt, double db) {
  // Setting an edit field's text can report a change back to OnEdit, which would read the other
  // fields before they are updated and replace the rectangle by values rounded to two decimals.
  m_busy = true;
  rect[0] += dl;
  rect[2] += dr;
  rect[1] += dt;
  rect[3] += db;
  m_window.SetItemText(kCalibrationTopEdit, CalibrationFormat(L"%0.2f", rect[1]));
  m_window.SetItemText(kCalibrationBottomEdit, CalibrationFormat(L"%0.2f", rect[3]));
  m_window.SetItemText(kCalibrationLeftEdit, CalibrationFormat(L"%0.2f", rect[0]));
  m_window.SetItemText(kCalibrationRightEdit, CalibrationFormat(L"%0.2f", rect[2]));
  m_busy = false;
  m_owner.Model().SetRect(rect[0], rect[1], rect[2], rect[3]);
  MarkRect();
}

void ProjectionCalibrationCore::MarkRect() { m_owner.SetMarkMode(3, m_step == 51 ? 1 : 2, rect); }

void ProjectionCalibrationCore::OnSpin(int id, int delta) {
  // The up arrow reports a negative delta, so up adds 0.01.
  const double d = delta <= 0 ? 0.01 : -0.01;
  switch (id) {
    case kCalibrationLevelSpin:
      // Takes effect with the next point the engine asks for; the pattern is not restarted.
      SetLevelHeight(LevelHeight() + d);
      m_window.SetItemText(kCalibrationLevelEdit, CalibrationFormat(L"%0.2f", LevelHeight()));
      break;
    case kCalibrationTopSpin:
      AdjustRect(0, 0, d, 0);
      break;
    case kCalibrationBottomSpin:
      AdjustRect(0, 0, 0, d);
      break;
    case kCalibrationLeftSpin:
      AdjustRect(d, 0, 0, 0);
      break;
    case kCalibrationRightSpin:
      AdjustRect(0, d, 0, 0);
      break;
    default:
      break;
  }
}

void ProjectionCalibrationCore::OnEdit(int id) {
  if (id == kCalibrationLevelEdit) {
    SetLevelHeight(CalibrationNumber(m_window.ItemText(id)));
    return;
  }
  // The four edge fields must keep consecutive ids from top to right for this range test to work.
  if (id < kCalibrationTopEdit || id > kCalibrationRightEdit || m_busy || (m_step != 51 && m_step != 52)) return;
  // Unlike AdjustRect, the fields are not written back, so the user's typing is left as it is.
  rect[1] = CalibrationNumber(m_window.ItemText(kCalibrationTopEdit));
  rect[3] = CalibrationNumber(m_window.ItemText(kCalibrationBottomEdit));
  rect[0] = CalibrationNumber(m_window.ItemText(kCalibrationLeftEdit));
  rect[2] = CalibrationNumber(m_window.ItemText(kCalibrationRightEdit));
  m_owner.Model().SetRect(rect[0], rect[1], rect[2], rect[3]);
  MarkRect();
}

void ProjectionCalibrationCore::OnCommand(int id) {
  switch (id) {
    case kCalibrationBack:
      if (!Sequence() || m_index <= 0) return;
      if (m_step == 51 || m_step == 52) {
        // The display button belongs to steps 51 and 52, so going back from them hides it and
        // removes the rectangle mark.
        m_window.EnableItem(kCalibrationDisplay, false);
        m_window.ShowItem(kCalibrationDisplay, false);
        m_owner.SetMarkMode(0, 0, rect);
      }
      --m_index;
      SetStep(kSequence[m_index]);
      m_window.EnableItem(kCalibrationBack, m_index > 0);
      // After SetStep, because measuring steps disable Next; a step reached by going back may be
      // passed again without a new shot.
      m_window.EnableItem(kCalibrationNext, true);
      m_window.SetItemText(2, m_window.Text(11));
      break;
    case kCalibrationNext:
      if (!Sequence() || m_index + 1 >= kSequenceLength) return;
      ++m_index;
      SetStep(kSequence[m_index]);
      m_window.EnableItem(kCalibrationBack, true);
      break;
    case kCalibrationDisplay:
      if (m_step != 51 && m_step != 52) return;
      // Switched without SetStep, so m_index stays on the same table entry and Back and Next
      // continue from there.
      m_step = m_step == 51 ? 52 : 51;
      MarkRect();
      break;
    case kCalibrationSkip:
      // Moves on without adding a position for this point.
      if (m_step >= 30 && m_step <= 45) SetStep(m_step + 1);
      break;
    case kCalibrationRoomCheck:
      m_window.RefreshRoom();
      if (m_window.AskRoomIsRight())
        m_window.PostCommand(kCalibrationNext);
      else
        m_window.OpenConfiguration();
      break;
    case 1:
      StopUnit();
      m_window.Close(1);
      break;
    case 2:
      StopUnit();
      // Step 47 comes when the work is done, so the same button then ends with 1, the result
      // Finish requires before it hands anything over.
      m_window.Close(m_step == 47 ? 1 : 2);
      break;
    case 9:
      m_window.ShowHelp(L"ProjectorCalibration");
      break;
    default:
      break;
  }
}
