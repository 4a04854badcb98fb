/*
 * Runs a wizard that sets the wall edges, the picture's edges and its centre offset, then has the
 * shooter fire at a series of grid marks to collect laser-adjust points. Prepare copies the
 * owner's rectangle and event window, Begin starts the first step, SetStep drives the later ones,
 * and Finish stores the results or puts the old state back. On the first two steps a timer makes
 * the laser trace the outline being edited; from the centre step on the laser stands on single
 * points. Wall and picture sides are kept as distances to the left and right, while the model's
 * left edge is a signed coordinate, hence the sign changes between them.
 */
#include "projector/projection_setup.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "foundation/app_data.h"
#include "projector/projector_view.h"
#include "simulator/graph_view.h"
#include "simulator/layout_engine.h"

namespace {

// The controls that belong to one side; ShowGroups shows, hides and enables each set together.
constexpr int kSetupGroupTop[] = {1717, 1737, 1597, 1741};
constexpr int kSetupGroupBottom[] = {1723, 1738, 1598, 1742};
constexpr int kSetupGroupLeft[] = {1719, 1739, 1599, 1382};
constexpr int kSetupGroupRight[] = {1721, 1740, 1600, 1391};

// Reads the leading number and ignores what follows it; text without a number, such as an empty
// edit, counts as 0.
double SetupEditValue(const CString& text) {
  const wchar_t* s = text.GetString();
  wchar_t* end = nullptr;
  const double v = std::wcstod(s, &end);
  return end == s ? 0.0 : v;
}

CString SetupFormat(double value) {
  wchar_t buffer[64];
  std::swprintf(buffer, 64, L"%0.2f", value);
  return CString(buffer);
}

}  // namespace

ProjectionSetupCore::ProjectionSetupCore(CAppData& app, ProjectionDialogOwner& owner, ProjectionSetupWindow& window)
    : m_app(app), m_owner(owner), m_window(window), m_points(app, false, nullptr) {
  RoomRecord room{};
  m_app.GetRoomRecord(&room);
  wallLeft = room.leftEdge;
  wallRight = room.rightEdge;
  // wallTop is measured from the eye, not from the floor: a 2.75 m wall and an eye height of 1.5 m
  // give 1.25.
  wallTop = room.wallHeight - V();
  if ((m_app.ProjDisplayOptions & 1) != 0) {
    screenLeft = -m_app.ProjScreenLeft;
    screenTop = m_app.ProjScreenTop;
    screenRight = m_app.ProjScreenRight;
    screenBottom = m_app.ProjScreenBottom;
  }
  m_laser.laserMode = 1;
}

float ProjectionSetupCore::V() const { return m_app.ShooterHeight; }

int ProjectionSetupCore::Heads() const { return m_app.SimulatorHeadCount >= 2 ? 2 : 1; }

// One bit per side: 1 top, 2 bottom, 4 left, 8 right. The centre step needs only the top and
// bottom edits, which then hold dy and dx.
int ProjectionSetupCore::StageMask() const {
  if (m_step < 2) return 15;
  return m_step == 2 ? 3 : 0;
}

// Must run before Begin, which replaces the event window saved here. The rectangle is copied
// because later steps write trial values into the owner's model.
void ProjectionSetupCore::Prepare() {
  m_savedEventWindow = SimEventState::Instance().EventWindow();
  const double* rect = m_owner.Model().rect;
  for (int i = 0; i < 4; ++i) m_savedRect[i] = rect[i];
  screenLeft = -rect[ProjectionModel::kLeft];
  screenTop = rect[ProjectionModel::kTop];
  screenRight = rect[ProjectionModel::kRight];
  screenBottom = rect[ProjectionModel::kBottom];
  m_owner.HideOwner(true);
}

void ProjectionSetupCore::Finish(int result) {
  m_owner.HideOwner(false);
  ProjectionModel& model = m_owner.Model();
  if (result == 1) {
    const float x = m_app.SimulatorToRight;
    m_app.CeilingHeight = wallTop + V();
    m_app.UsableWallLeft = wallLeft - x;
    // The right wall is shown as "UsableWallRight" - X, so it is stored back with X added.
    m_app.UsableWallRight = wallRight + x;
    // The centre offset moves both sides alike: distances 1.2 and 1.2 with dx 0.05 become edges
    // -1.15 and 1.25, still 2.4 m apart.
    model.SetRect(dx - screenLeft, dy + screenTop, dx + screenRight, dy + screenBottom);
    // OK (Enter) before the cross was shot keeps the unit's saved points: an empty list would erase them.
    if (m_points.GetCount() > 0) model.SetPoints(m_points);
    model.Apply();
  } else {
    model.SetRect(m_savedRect[0], m_savedRect[1], m_savedRect[2], m_savedRect[3]);
    if (m_roomSent) {
      // The walls were sent to the engine while typing: it gets the stored room back.
      RoomRecord room{};
      m_app.GetRoomRecord(&room);
      m_owner.SimulatorView().Engine().SetRoom(&room);
    }
  }
  SimEventState::Instance().SetEventWindow(m_savedEventWindow);
}

void ProjectionSetupCore::Begin(void* dialog) {
  m_step = kWalls;
  m_walkIndex = 0;
  m_highlightStart = m_highlightEnd = m_highlightRepeats = 0;
  ShowTexts();
  ShowGroups();
  m_window.StartTimer(kWalkTimer, kWalkMs);
  SimEventState::Instance().SetEventWindow(dialog);
}

void ProjectionSetupCore::End() { m_window.StopTimer(kWalkTimer); }

// Gives left, top, right and bottom in whole millimetres, relative to the eye. wallTop already
// counts from the eye, but the picture's heights count from the floor and lose the eye height
// here: with an eye at 1.5 m, a top of 2.25 m becomes 750. The walls' bottom is the floor, minus
// the eye height.
void ProjectionSetupCore::Outline(int out[4]) const {
  const double xmm = static_cast<double>(m_app.SimulatorToRight) * 1000;
  const double vmm = static_cast<double>(V()) * 1000;
  double r[4] = {};
  if (m_step == kWalls) {
    r[0] = xmm - static_cast<double>(wallLeft) * 1000;
    r[1] = static_cast<double>(wallTop) * 1000;
    r[2] = xmm + static_cast<double>(wallRight) * 1000;
    r[3] = -vmm;
  } else {
    r[0] = xmm - screenLeft * 1000;
    r[1] = -vmm + screenTop * 1000;
    r[2] = xmm + screenRight * 1000;
    r[3] = -vmm + screenBottom * 1000;
  }
  for (int i = 0; i < 4; ++i) out[i] = static_cast<int>(r[i]);
}

void ProjectionSetupCore::WriteEdit(int id, double value) { m_window.SetItemText(id, SetupFormat(value)); }

void ProjectionSetupCore::ShowTexts() {
  // Writing an edit can raise its change event; with the flag off ReadEdits ignores it, so
  // half-filled edits never overwrite the values being shown.
  m_editsLive = false;
  const int stage = Stage();
  if (stage == kCentre) {
    WriteEdit(kSetupTopEdit, dy);
    WriteEdit(kSetupBottomEdit, dx);
  } else if (stage < kCentre) {
    int o[4];
    Outline(o);
    const int xmm = static_cast<int>(static_cast<double>(m_app.SimulatorToRight) * 1000);
    const int vmm = static_cast<int>(static_cast<double>(V()) * 1000);
    // Undoes the offsets Outline added, so the edits show heights above the floor and distances to
    // each side.
    WriteEdit(kSetupTopEdit, (o[1] + vmm) / 1000.0);
    WriteEdit(kSetupLeftEdit, (xmm - o[0]) / 1000.0);
    WriteEdit(kSetupBottomEdit, (o[3] + vmm) / 1000.0);
    WriteEdit(kSetupRightEdit, (o[2] - xmm) / 1000.0);
  }
  // Each stage has its own block of ten messages: the third label of stage 1 is message 312. The
  // four label controls must keep consecutive ids.
  if (stage <= kCentre)
    for (int i = 0; i < 4; ++i) m_window.SetItemText(kSetupTopLabel + i, m_window.Text(300 + 10 * stage + i));
  static const wchar_t* const kPictures[] = {L"wall", L"screen", L"centre"};
  const wchar_t* picture = L"centre";
  int instruction = 289;
  if (stage <= kCentre) {
    picture = kPictures[stage];
    instruction = 280 + stage;
  } else if (m_step <= kLastCross) {
    picture = L"shoot_cross";
    instruction = 288;
  }
  m_window.ShowPicture(CString(L"Images\\projcal_") + picture + L".png");
  m_window.SetItemText(kSetupInstruction, m_window.Text(instruction));
  m_editsLive = true;
}

void ProjectionSetupCore::ShowGroups() {
  const int mask = StageMask();
  auto apply = [&](const int(&group)[4], int bit, bool enabled) {
    for (int id : group) {
      m_window.ShowItem(id, (mask & bit) != 0);
      m_window.EnableItem(id, (mask & bit) != 0 && enabled);
    }
  };
  apply(kSetupGroupTop, 1, true);
  apply(kSetupGroupBottom, 2, m_step != kWalls);  // the walls stand on the floor
  apply(kSetupGroupLeft, 4, true);
  apply(kSetupGroupRight, 8, true);
  m_window.EnableItem(kSetupBack, m_step > 0);
  m_window.EnableItem(kSetupNext, m_step < kDone);
  // Item 2 is the Cancel button; its text changes on the last step because Cancel then closes with
  // result 1 and the work is kept.
  m_window.SetItemText(2, m_window.Text(m_step < kDone ? 11 : 22));
}

// Makes the walk repeat one side three times, so the user sees which edge is being edited. A walk
// already on that side carries on from where it is.
void ProjectionSetupCore::Highlight(int start, int end) {
  m_highlightStart = start;
  m_highlightEnd = end;
  m_highlightRepeats = 3;
  if (m_walkIndex < start || m_walkIndex > end) m_walkIndex = start;
}

// Sends the laser to one of 16 outline points per tick, clockwise from the top left, four to a
// side: index 6 is halfway down the right side. The index ranges must match those ReadEdits passes
// to Highlight.
void ProjectionSetupCore::Walk() {
  int o[4];
  Outline(o);
  const int left = o[0], top = o[1], right = o[2], bottom = o[3];
  const int i = m_walkIndex;
  int x = left, y = top;
  if (i < 4) {
    x = left + (right - left) * i / 4;
  } else if (i < 8) {
    x = right;
    y = top - (i - 4) * (top - bottom) / 4;
  } else if (i < 12) {
    x = right - (right - left) * (i - 8) / 4;
    y = bottom;
  } else {
    y = bottom + (top - bottom) * (i - 12) / 4;
  }
  m_laser = SimTargetRecord{};
  m_laser.x = static_cast<float>(x / 1000.0);
  m_laser.y = static_cast<float>(y / 1000.0);
  m_laser.laserMode = 1;  // the trace must be seen
  m_laser.head = 1;
  m_laser.flags = static_cast<std::uint16_t>(i == m_highlightStart ? 2 : 0);
  m_owner.SimulatorView().SimTarget(&m_laser);
  ++m_walkIndex;
  // For the right side, indices 4 to 7, the index goes from 8 back to 4. After the third round the
  // start returns to 0, which gives the flag back to the first corner, and the walk goes on round
  // the whole outline.
  if (m_highlightRepeats > 0 && m_walkIndex > m_highlightEnd) {
    m_walkIndex = m_highlightStart;
    if (--m_highlightRepeats == 0) m_highlightStart = 0;
  }
  if (m_walkIndex > 15) m_walkIndex = 0;
}

void ProjectionSetupCore::OnTimer(unsigned id) {
  // The laser belongs to the centre and the marks from kCentre on, so a late tick must not move
  // it.
  if (id == kWalkTimer && m_step < kCentre) Walk();
}

void ProjectionSetupCore::ReadEdits(int changed) {
  if (!m_editsLive) return;
  const double top = SetupEditValue(m_window.ItemText(kSetupTopEdit));
  const double bottom = SetupEditValue(m_window.ItemText(kSetupBottomEdit));
  const double left = SetupEditValue(m_window.ItemText(kSetupLeftEdit));
  const double right = SetupEditValue(m_window.ItemText(kSetupRightEdit));
  switch (changed) {
    case kSetupTopEdit:
      Highlight(0, 3);
      break;
    case kSetupRightEdit:
      Highlight(4, 7);
      break;
    case kSetupBottomEdit:
      Highlight(8, 11);
      break;
    case kSetupLeftEdit:
      Highlight(12, 15);
      break;
    default:
      break;
  }
  if (m_step == kWalls) {
    wallLeft = static_cast<float>(left);
    wallRight = static_cast<float>(right);
    // The edit holds the height above the floor; wallTop needs it from the eye.
    wallTop = static_cast<float>(top - static_cast<double>(V()));
    RoomRecord room{};
    m_app.GetRoomRecord(&room);
    // The stored record supplies the other fields. The engine gets the side walls 1 cm further out
    // than typed, while wallLeft and wallRight keep the typed values.
    room.leftWall = room.leftEdge = wallLeft + 0.01f;
    room.rightWall = room.rightEdge = wallRight + 0.01f;
    room.wallHeight = V() + wallTop;
    m_owner.SimulatorView().Engine().SetRoom(&room);
    // Tells Finish that a cancelled dialog has to send the stored room again.
    m_roomSent = true;
  } else if (m_step == kScreen) {
    screenTop = static_cast<float>(top);
    screenBottom = static_cast<float>(bottom);
    screenLeft = left;
    screenRight = right;
  } else if (m_step == kCentre) {
    // On this step the top edit is the vertical offset and the bottom edit the horizontal one, as
    // ShowTexts wrote them.
    dy = top;
    dx = bottom;
  }
}

void ProjectionSetupCore::OnEdit(int id) { ReadEdits(id); }

void ProjectionSetupCore::OnSpin(int id, int delta) {
  int edit = 0;
  switch (id) {
    case kSetupTopSpin:
      edit = kSetupTopEdit;
      break;
    case kSetupBottomSpin:
      edit = kSetupBottomEdit;
      break;
    case kSetupLeftSpin:
      edit = kSetupLeftEdit;
      break;
    case kSetupRightSpin:
      edit = kSetupRightEdit;
      break;
    default:
      return;
  }
  const double step = delta <= 0 ? 0.01 : -0.01;
  const double value = SetupEditValue(m_window.ItemText(edit)) + step;
  // The write is kept silent and ReadEdits is called once by hand, so one press is handled once.
  // The value read back is the text, rounded to two decimals.
  m_editsLive = false;
  WriteEdit(edit, value);
  m_editsLive = true;
  ReadEdits(edit);
  if (m_step == kCentre) ShowCentre();
}

// Sends m_laser as the caller left it, so its position and mode must be set first. The head number
// stays in the record, where OnShot checks it.
void ProjectionSetupCore::Point(int head) {
  m_laser.head = static_cast<std::uint16_t>(head);
  const std::uint16_t error = m_owner.SimulatorView().SimTarget(&m_laser);
  if (error != 0) m_owner.SimulatorView().ReportEngineError(error, L"CProjectionSetupDlg::SimTarget");
}

void ProjectionSetupCore::ShowCentre() {
  ProjectionModel::PlanePoint plane;
  // On this step the model's rectangle is stored without the offsets, so they are added here,
  // once.
  m_owner.Model().CellToScreen(nullptr, -1, &plane, nullptr);
  m_laser = SimTargetRecord{};
  m_laser.x = static_cast<float>(plane.x + dx);
  m_laser.y = static_cast<float>(plane.y + dy);
  m_laser.laserMode = 1;
  m_laser.flags = 2;
  Point(1);
}

void ProjectionSetupCore::ShowPoint(int cell) {
  // A new mark starts with no head measured.
  m_shotMask = 0;
  m_laser = SimTargetRecord{};
  m_laser.flags = 2;
  ProjectionModel::PlanePoint plane;
  PixelPoint pixel;
  m_owner.Model().CellToScreen(m_owner.ProjectorView(), cell, &plane, &pixel);
  m_laser.x = static_cast<float>(plane.x);
  m_laser.y = static_cast<float>(plane.y);
  Point(1);
  if (Heads() == 2) {
    Point(2);
    // The record goes back to head 1 after head 2 has been pointed.
    m_laser.head = 1;
  }
  // The projected mark is placed on the same grid cell as the laser.
  m_owner.SetMarkPixel(pixel.x, pixel.y);
}

// Turns the side distances into signed edges. Without the centre offset it serves the centre step,
// where ShowCentre adds dx and dy itself; with it, the marks, which CellToScreen takes straight
// from the rectangle.
void ProjectionSetupCore::ModelRectFromScreen(bool withCentre) {
  const double ox = withCentre ? dx : 0, oy = withCentre ? dy : 0;
  m_owner.Model().SetRect(ox - screenLeft, oy + screenTop, ox + screenRight, oy + screenBottom);
}

void ProjectionSetupCore::LeaveBlankScreen() {
  if (CProjectorView* view = m_owner.ProjectorView()) view->SetBlankScreen(false, true);
}

void ProjectionSetupCore::SetStep(int step) {
  m_step = step;
  if (m_step <= kCentre) {
    m_owner.ShowFirstMark(false);
    m_owner.ShowSecondMark(false);
  }
  if (m_step == kScreen) {
    const bool empty = screenLeft == 0 && screenRight == 0;
    const bool wider =
        screenRight > static_cast<double>(wallRight) + 0.5 || screenLeft > static_cast<double>(wallLeft) + 0.5;
    // With no width yet, or a side more than 0.5 m beyond its wall, the picture starts from the
    // walls instead: half a metre inside each, 0.5 m above the floor, up to the wall's top. Walls
    // at 2 and 2.5 give sides of 1.5 and 2.
    if (empty || wider) {
      screenBottom = 0.5;
      screenLeft = static_cast<double>(wallLeft) - 0.5;
      screenRight = static_cast<double>(wallRight) - 0.5;
      screenTop = static_cast<double>(V()) + static_cast<double>(wallTop);
    }
  }
  if (m_step == kCentre) {
    m_window.StopTimer(kWalkTimer);
    ModelRectFromScreen(false);
    m_owner.ShowFirstMark(true);
    LeaveBlankScreen();
  }
  // Next only adds one, so step 3 after the centre stands for the first mark. The rectangle must
  // take in the offset before ShowPoint reads it below.
  if (m_step == 3) {
    m_step = kFirstCross;
    ModelRectFromScreen(true);
    m_owner.ShowFirstMark(false);
    LeaveBlankScreen();
  }
  GraphView& view = m_owner.SimulatorView();
  if (m_step <= kCentre) {
    m_walkIndex = 0;
    ShowTexts();
    if (m_step == kCentre) {
      view.ExerciseServos(1, 100000);
      m_window.Pause(1000);
      ShowCentre();
    }
  } else if (m_step <= kLastCross) {
    ShowTexts();
    ShowPoint(m_step - kFirstCross);
    // Starts the guard time during which OnShot ignores shots at the new mark.
    m_pointTick = m_window.TickCount();
    m_owner.ShowSecondMark(true);
  } else if (m_step == kDone) {
    ShowTexts();
    ShowPoint(-1);
    m_pointTick = m_window.TickCount();
    m_owner.ShowFirstMark(true);
    m_owner.ShowSecondMark(false);
    view.ExerciseServos(1, 100000);
    m_window.Pause(1000);
    // The rectangle already contains dx and dy here, so the centre is used as it is.
    ProjectionModel::PlanePoint plane;
    m_owner.Model().CellToScreen(nullptr, -1, &plane, nullptr);
    m_laser.x = static_cast<float>(plane.x);
    m_laser.y = static_cast<float>(plane.y);
    m_laser.laserMode = 1;
    Point(1);
  }
  ShowGroups();
}

void ProjectionSetupCore::OnShotMessage(std::uintptr_t wParam, std::intptr_t lParam) {
  if (wParam != 1) return;
  SimShotSlot record{};
  // A record that can't be copied is dropped, and the step stays as it is.
  if (!SimEventState::Instance().CopyPosted(lParam, record)) return;
  OnShot(record);
}

std::uint16_t ProjectionSetupCore::Measure(int head, const SimShotSlot& record) {
  return AimAtShot(m_owner.SimulatorView(), m_laser, record, m_aim[head], L"CProjectionCalibrationDlg::OnShotDetected");
}

// Collects one measurement per head for the current mark, then stores a point and moves on. With
// two heads, a shot seen by head 2 sets the mask to 2 and one by head 1 completes it to 3. A
// second shot for the same head replaces its first measurement, and a failed one leaves the mask
// unchanged.
void ProjectionSetupCore::OnShot(const SimShotSlot& record) {
  if (m_step < kFirstCross || m_step > kLastCross || m_laser.head == 0) return;
  // Unsigned subtraction keeps the guard right when the tick count wraps.
  if (m_window.TickCount() - m_pointTick < kShotGuardMs) return;
  std::uint16_t headWord = 0;
  std::memcpy(&headWord, record.bytes + 16, 2);
  // A single-head unit uses slot 0 whatever the record says.
  const int h = Heads() == 1 ? 0 : (headWord == 2 ? 1 : 0);
  if (Measure(h, record) != 0) return;
  m_shotMask |= 1 << h;
  if (m_shotMask == 3 || Heads() == 1) {
    VKGraphLayoutEngine unit(m_owner.SimulatorView().Engine());
    m_points.Add(MeasuredLaserPosition(m_app, unit, m_laser, m_aim[0].request, m_aim[1].request));
    ++m_step;
    if (m_step > kLastCross) {
      if (!m_app.ShotSoundFile.IsEmpty()) m_owner.SimulatorView().Engine().PlaySoundFile(m_app.ShotSoundFile);
      SetStep(kDone);
    } else {
      // Shows the next mark, and through ShowPoint clears the mask for it.
      SetStep(m_step);
    }
  }
}

void ProjectionSetupCore::Back() {
  if (m_step <= 0) return;
  int step = m_step - 1;
  m_walkIndex = 0;
  // Steps 3 to 29 are not used, so going back from the first mark lands on the centre.
  if (step >= 3 && step <= 29) step = kCentre;
  SetStep(step);
  // Entering the centre step stopped the timer, so the trace has to be started again.
  if (m_step == kScreen) m_window.StartTimer(kWalkTimer, kWalkMs);
}

// Also skips a mark that was not shot; no point is stored for it.
void ProjectionSetupCore::Next() {
  if (m_step < kDone) SetStep(m_step + 1);
}

void ProjectionSetupCore::Ok() {
  m_owner.SimulatorView().SimStop(-1);
  m_window.Close(1);
}

void ProjectionSetupCore::Cancel() {
  m_owner.SimulatorView().SimStop(-1);
  // Once all steps are done, closing counts as OK, so Finish stores the results.
  m_window.Close(m_step == kDone ? 1 : 2);
}

void ProjectionSetupCore::Help() { m_window.ShowHelp(L"ProjectorCalibration2"); }
