/*
 * Drives one 3D view: it loads a world into the engine binding, places the camera, answers keys
 * and mouse, and draws texts and buttons over the scene. Text setters store state and ask for a
 * repaint; the engine then calls back with the view's number, and DrawOverlay paints from that
 * state. Rectangles recorded while painting are what later mouse clicks are tested against. The
 * message numbers, the poster and the library path are shared by the views, and the notices that a
 * flight or a walk has ended are posted through them.
 */
#include "simulator/graph_view.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "common/utf.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/panels/text_table.h"

using namespace graph_view;

namespace {

// Both stay 0 until SetRegisteredMessages is called, and a message numbered 0 is not posted.
unsigned g_flightCompleteMessage = 0;
unsigned g_walkProgressMessage = 0;
SimulatorMessagePoster* g_poster = nullptr;

CString& LibraryPath() {
  static CString path;
  return path;
}

// The views by the number their overlay callback carries (a pointer does not fit its 32 bits in
// a 64-bit build).
std::mutex g_viewsLock;
// Built on first use, so it does not depend on the order in which static objects are initialised.
// Callers hold g_viewsLock.
std::map<std::uint32_t, GraphView*>& Views() {
  static std::map<std::uint32_t, GraphView*> views;
  return views;
}
std::uint32_t g_nextView = 1;

// A number that is no longer listed is ignored, as after the view's destructor has removed it. The
// lock covers the lookup alone: std::mutex is not recursive, and drawing code that came to
// FindView on this thread would lock it a second time.
void VKAPI OverlayThunk(void* /*window*/, void* dc, std::int32_t* rect, std::uint32_t code, std::uint32_t parameter) {
  GraphView* view = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_viewsLock);
    auto it = Views().find(parameter);
    if (it != Views().end()) view = it->second;
  }
  if (view) view->DrawOverlay(dc, rect, code);
}

// Engine timer thread: only posts.
void VKAPI WalkDone(void* window) {
  if (g_poster && g_walkProgressMessage) g_poster->PostWindowMessage(window, g_walkProgressMessage, 0, 0);
}

// The engine's text output onto the overlay's device context: the table measures and draws
// through the binding, and asks the device only for its handle.
class EngineTextDevice : public TextTableDevice {
 public:
  explicit EngineTextDevice(void* dc) : m_dc(dc) {}
  void* Handle() override { return m_dc; }
  void MeasureText(void*, const CString&, TableRect&) override {}
  void DrawText(void*, const CString&, const TableRect&, unsigned, std::uint32_t) override {}
  void FillBackground(const TableRect&) override {}
  void FillShading(const TableRect&) override {}
  void Line(int, int, int, int, std::uint32_t) override {}
  void Frame(const TableRect&, std::uint32_t) override {}
  void ResultBox(int, int, int, wchar_t) override {}
  bool ImageSize(const CString&, int&, int&) override { return false; }
  void DrawImage(const CString&, const TableRect&) override {}

 private:
  void* m_dc;
};

// The top bit, clear of the format flags below; it goes with the strings this view passes as
// UTF-16.
constexpr std::uint32_t kTextUtf16 = 0x80000000u;
// From here down the values equal the Windows text formats DT_WORDBREAK, DT_CALCRECT, DT_CENTER,
// DT_SINGLELINE and DT_VCENTER.
constexpr std::uint32_t kTextWordWrap = 0x10u;
constexpr std::uint32_t kTextMeasure = 0x400u;
constexpr std::uint32_t kTextCentre = 0x1u;
constexpr std::uint32_t kTextSingleLine = 0x20u;
constexpr std::uint32_t kTextMiddle = 0x4u;

}  // namespace

int GraphView::s_aimTrap = 200;

// The lock is released on return, so the caller has to make sure the view still lives while it
// uses the pointer.
GraphView* GraphView::FindView(std::uint32_t id) {
  std::lock_guard<std::mutex> hold(g_viewsLock);
  auto it = Views().find(id);
  return it == Views().end() ? nullptr : it->second;
}

void GraphView::PostFlightComplete(void* window) {
  if (g_poster && g_flightCompleteMessage) g_poster->PostWindowMessage(window, g_flightCompleteMessage, 0, 0);
}

void GraphView::SetRegisteredMessages(unsigned flightComplete, unsigned walkProgress) {
  g_flightCompleteMessage = flightComplete;
  g_walkProgressMessage = walkProgress;
}
unsigned GraphView::FlightCompleteMessage() { return g_flightCompleteMessage; }
unsigned GraphView::WalkProgressMessage() { return g_walkProgressMessage; }
const CString& GraphView::WorldLibraryPath() { return LibraryPath(); }

GraphView::GraphView(CAppData& app, SimulatorPlatform& platform, GraphViewHost& host)
    : m_app(app), m_platform(platform), m_host(host), m_engine(app, platform) {
  // A failed load does not stop construction; it is remembered here for EngineLoaded.
  m_engineLoaded = m_engine.Load() == 1;
  // Slots 2 and 3 are left to CreateFonts, which knows their height.
  m_fonts[0] = m_host.MakeFont(16, true);
  m_fonts[1] = m_host.MakeFont(13, false);
  m_fonts[4] = m_host.MakeFont(10, false);
  m_fonts[5] = m_host.MakeFont(28, true);
  // The first view fixes the shared library path; later views find it set and leave it.
  if (LibraryPath().IsEmpty()) LibraryPath() = m_app.installFolder + L"Layouts4\\general.wlf";
  // The static callbacks have no view to ask for a platform, so one is lent to them here.
  if (!g_poster) g_poster = &m_platform;
  m_objects.Init();
  m_objects.SetEngine(&m_engine);
  m_launch.size = kLaunchRecordSize;
  m_launch.head = 1;
  // Listed last: from here on an overlay callback can find this view, and its fonts and object
  // list are ready.
  std::lock_guard<std::mutex> hold(g_viewsLock);
  m_overlayId = g_nextView++;
  Views()[m_overlayId] = this;
}

// The view leaves the list before its fonts are freed, so that an overlay callback looked up from
// then on does not reach it. Its object ids are dropped without deletions in the engine.
GraphView::~GraphView() {
  {
    std::lock_guard<std::mutex> hold(g_viewsLock);
    Views().erase(m_overlayId);
  }
  if (g_poster == &m_platform) g_poster = nullptr;
  for (void*& font : m_fonts) {
    if (font) m_host.FreeFont(font);
    font = nullptr;
  }
  m_objects.Free();
}

void* GraphView::Owner() {
  if (m_main && m_main->GetMainWindowHandle()) return m_main->GetMainWindowHandle();
  return m_host.ParentWindow();
}

// Posted messages may go to a different window than the one that owns message boxes, hence the
// separate handle; both fall back to the host's parent.
void* GraphView::MessageTarget() {
  if (m_main && m_main->GetMessageWindowHandle()) return m_main->GetMessageWindowHandle();
  return m_host.ParentWindow();
}

void GraphView::Post(unsigned message, std::uintptr_t wParam) {
  m_platform.PostWindowMessage(MessageTarget(), message, wParam, 0);
}

CString GraphView::RootText(unsigned n) const { return m_app.Platform().SectionText(nullptr, n); }

int GraphView::ReportEngineError(int error, const wchar_t* operation) {
  return m_engine.ReportEngineError(Owner(), error, operation);
}

// ---- set-up -------------------------------------------------------------------------------

void GraphView::CreateFonts(int height) {
  // Frees the old pair first, so it can be called again for a new height. Slot 3 is the bold one
  // of the two.
  for (int slot : {2, 3}) {
    if (m_fonts[slot]) m_host.FreeFont(m_fonts[slot]);
    m_fonts[slot] = m_host.MakeFont(height, slot == 3);
  }
}

bool GraphView::LoadWorld(const wchar_t* layout, int flags) {
  const CString before = m_host.CurrentFolder();
  m_host.SetCurrentFolder(m_app.installFolder + L"Layouts4");
  bool accepted = false;
  // The body runs once; the loop is there so that each failure can break out to the line that
  // restores the folder.
  do {
    // Kept after the first read. When the file gives nothing, loading goes on without it and the
    // next LoadWorld tries again.
    if (m_worldLibrary.empty()) m_app.Platform().Files().ReadAll(LibraryPath(), m_worldLibrary);
    std::string text;
    // With kWorldIsText the argument is the world itself and null counts as empty text; otherwise
    // it is a file name and null is a failure.
    if (flags & kWorldIsText) {
      if (!m_platform.ToAnsi(CString(layout ? layout : L""), text)) break;
    } else if (!layout || !m_app.Platform().Files().ReadAll(CString(layout), text)) {
      break;
    }
    ApplyWorldOptions(text, m_worldLibrary);
    const std::uint32_t error = m_engine.LoadWorld(Owner(), text.c_str(), std::uint16_t{34});
    accepted = error == 0;
  } while (false);
  // The world's files are found from "Layouts4"; the caller's folder is back on every path.
  m_host.SetCurrentFolder(before);
  // A refused world leaves the extent and m_preparedTraps as they were.
  if (!accepted) return false;
  // Stored as low X, high X, low Y, high Y, the order the front and above cameras rely on. If the
  // engine cannot tell the extent, the former one stays.
  SceneExtent extent{};
  if (m_engine.Extent(&extent) == 0) {
    m_extent[0] = extent.lowX;
    m_extent[1] = extent.highX;
    m_extent[2] = extent.lowY;
    m_extent[3] = extent.highY;
  }
  Repaint();
  m_preparedTraps = 0;
  return true;
}

// Room and shooter are both set before either error is reported, so a failing room does not keep
// the shooter out. The result is the room's code alone; code 53 gets no message from either call
// but is still returned for the room.
int GraphView::SetEnvironment(CGunDetails* gun, double eyeHeight) {
  PhysicalRecord physical{};
  m_app.GetPhysicalRecord(&physical);
  m_engine.SetPhysical(&physical);
  RoomRecord room{};
  m_app.GetRoomRecord(&room);
  const int roomError = m_engine.SetRoom(&room);
  const int shooterError = SetShooter(gun, 0, eyeHeight);
  if (roomError != 0 && roomError != 53) ReportEngineError(roomError, L"SetEnvironment [VKSetRoom]");
  if (shooterError != 0 && shooterError != 53) ReportEngineError(shooterError, L"SetEnvironment [VKSetShooter]");
  return roomError;
}

// Starts from the application's shooter record with room for four barrels, then lets the gun,
// flags and eye height change it before the engine sees it.
int GraphView::SetShooter(CGunDetails* gun, int flags, double eyeHeight) {
  ShooterRecord record{};
  BarrelEntry entries[4]{};
  m_app.GetShooterRecord(&record, entries, 4);
  ApplyGunToShooter(record, entries, gun, flags, eyeHeight);
  return m_engine.SetShooter(&record, entries);
}

namespace {
class ViewGunEngine : public GunEngine {
 public:
  explicit ViewGunEngine(GraphView& view) : m_view(view) {}
  std::uint16_t PointOfImpact(ShotRecord& shot, PoiRequest& request) override {
    // One PoiRequest type is read as the other, so their layouts have to stay identical.
    return m_view.Engine().PointOfImpact(&shot, reinterpret_cast<::PoiRequest*>(&request));
  }
  void ReportEngineError(int error, const wchar_t* operation) override { m_view.ReportEngineError(error, operation); }

 private:
  GraphView& m_view;
};
}  // namespace

// The bits of barrels choose what is recalculated: 1 the first, 2 the second, 3 both. A negative
// firstFire takes the gun's own setting, and a shooter's eye height goes before the eyeHeight
// argument.
void GraphView::UpdatePoiAngles(CGunDetails* gun, CUserDetails* shooter, double eyeHeight, int barrels, int firstFire) {
  if (!gun) return;
  if (firstFire < 0) firstFire = gun->FirstFireBarrel;
  SetShooter(gun, 0, -1);
  const double eye = shooter ? shooter->GetEyeHeight(false) : eyeHeight;
  ViewGunEngine engine(*this);
  for (int barrel = 1; barrel <= 2; ++barrel) {
    if (!(barrels & barrel)) continue;
    // Barrel 1 fires from position 1 when it fires first; with FirstFireBarrel 2 the positions swap.
    const int position = barrel == 1 ? (firstFire == 1 ? 1 : 2) : (firstFire == 1 ? 2 : 1);
    // A barrel whose calculation fails keeps its former angles. lastPoi holds the result of the
    // latest call, so it is copied before the next barrel overwrites it.
    if (gun->RecalcPoi(barrel, position, eye, engine, gun->poiRequest) == 0) {
      gun->Barrel(barrel).poiAngle = gun->lastPoi[0];
      gun->horizontalPoiAngle[barrel - 1] = gun->lastPoi[1];
    }
  }
}

// quiet suppresses the message, not the result: the error code is returned either way.
int GraphView::SetV3Environment(bool quiet) {
  EnvironmentRecord& environment = m_app.GetEnvironmentRecord();
  const int error = m_engine.Environment(&environment, m_app.targetTable);
  if (error != 0 && !quiet) ReportEngineError(error, L"SetV3Environment");
  return error;
}

void GraphView::SetNorthAndTime() {
  m_engine.SetNorth(m_app.Orientation);
  SunPosition sun{};
  sun.latitude = m_app.Latitude;
  sun.nightElevation = -6.0f;
  sun.dayElevation = 10.0f;
  sun.speed = 0.0f;
  sun.day = static_cast<std::uint16_t>(m_app.Day);
  sun.month = static_cast<std::uint16_t>(m_app.Month);
  sun.year = static_cast<std::int16_t>(m_app.Year);
  sun.hour = static_cast<std::uint16_t>(m_app.Hour);
  sun.minute = static_cast<std::uint16_t>(m_app.Minute);
  sun.summerTime = 1;
  sun.updateInterval = 1;
  m_engine.SetTime(&sun);
}

void GraphView::SetWorldExtent(const CWorldDefinition& layout) {
  const int* limits = layout.GetLimits();
  // The limits have to come as low X, high X, low Y, high Y, as in LoadWorld.
  for (int i = 0; i < 4; ++i) m_extent[i] = static_cast<float>(limits[i]);
}

void GraphView::LoadDisplayOffsets() {
  // The sign turns round here: a SimulatorToRight of 0.5 is stored as -0.5.
  m_displayOffsets[0] = -m_app.SimulatorToRight;
  m_displayOffsets[1] = m_app.ShooterToWall;
}

// ask adds a warning box; the answer is false with or without it.
bool GraphView::IsSimulatorReady(bool ask) {
  if (m_engine.SimulatorReady) return true;
  if (ask) {
    m_app.Platform().ShowMessageBox(Owner(), RootText(517), RootText(1), msgbox::kIconWarning);
  }
  return false;
}

int GraphView::OpenSimulator(int flags) { return m_engine.OpenSimulator(flags); }

std::uint16_t GraphView::ReopenSimulator(std::uint16_t mode) {
  const std::uint16_t error = m_engine.ReopenSimulator(mode);
  // Follows the latest attempt, so a successful reopening clears it.
  m_simulatorClosed = error != 0;
  return error;
}

// ---- cameras ------------------------------------------------------------------------------

void GraphView::SetView() { m_engine.SetView(m_host.Window()); }

void GraphView::Render(int mode) {
  // A negative mode keeps the one set by an earlier call.
  if (mode >= 0) m_renderMode = mode;
  // An unpaced window is drawn only when asked; a paced one by the engine at its next tick.
  const std::int16_t now = m_renderMode == 0 ? 1 : 0;
  m_engine.RenderEx(m_host.Window(), now, static_cast<std::int16_t>(m_renderMode), &OverlayThunk, m_overlayId);
  if (m_renderMode != 0) m_host.Repaint();
}

void GraphView::Repaint() {
  // An unpaced view with a window is drawn at once. In the other cases the host is asked, since
  // the engine draws paced windows itself and without a window there is nothing to draw into.
  if (m_renderMode == 0 && m_host.Window())
    Render();
  else
    m_host.Repaint();
}

void GraphView::SetFrontView() {
  SetView();
  m_viewMode = kFrontView;
  // The camera stands 20 before the low Y edge at height 10 and looks at the ground in the middle.
  // For X 0 to 100 and Y 0 to 60 the eye is (50, -20, 10) and the view vector (0, 50, -10).
  const float x = (m_extent[0] + m_extent[1]) / 2;
  const float eyeY = m_extent[2] - 20;
  const float middleY = (m_extent[2] + m_extent[3]) / 2;
  m_engine.Eye(x, eyeY, 10.0f);
  m_engine.View(0.0f, middleY - eyeY, -10.0f);
  Render();
}

void GraphView::SetStandView() {
  SetView();
  m_viewMode = kStandView;
  // Without a main window there is no stand to ask for: the mode is noted but the camera stays
  // where it is.
  if (!m_main) return;
  SetCameraToStand(m_main->GetLayout(), m_main->GetCurrentStand(), m_main->GetCurrentStation(), m_main->GetShooter(1),
                   1.5);
}

void GraphView::SetAboveView() {
  SetView();
  m_viewMode = kAboveView;
  const float x = (m_extent[0] + m_extent[1]) / 2;
  const float y = (m_extent[2] + m_extent[3]) / 2;
  // The height equals the depth of the world: for Y 0 to 60 the eye hangs at 60 and looks straight
  // down to 0.
  const float height = m_extent[3] - m_extent[2];
  m_engine.Eye(x, y, height);
  m_engine.View(0.0f, 0.0f, -height);
  Render();
}

float GraphView::EyeHeightOf(const CWorldDefinition* layout, const CUserDetails* shooter) const {
  // The layout's own height counts when its anchor mode is 256 and this view has anchors;
  // otherwise the shooter's, or 1.6 without a shooter.
  if (layout && layout->GetAnchorMode() == 256 && m_anchorCount > 0)
    return static_cast<float>(layout->GetAnchorShooterHeight());
  return shooter ? static_cast<float>(shooter->GetEyeHeight(false)) : 1.6f;
}

// False, with eye and heading untouched, when the layout or the stand is missing.
bool GraphView::StandEye(const CWorldDefinition* layout, int stand, int station, const CUserDetails* shooter,
                         float eye[3], float& heading) const {
  if (!layout) return false;
  const LayoutStand* s = layout->GetStand(stand);
  if (!s) return false;
  eye[0] = static_cast<float>(s->x * s->factor);
  eye[1] = static_cast<float>(s->y * s->factor);
  // The factor scales the stand but not the eye height: z 2 with factor 0.5 and height 1.6 gives
  // 2.6.
  eye[2] = static_cast<float>(s->z * s->factor) + EyeHeightOf(layout, shooter);
  // A station's target gives the heading; with station 0 or an unknown target the stand's own
  // direction serves.
  const LayoutTarget* target = station > 0 ? layout->GetTarget(station) : nullptr;
  heading = static_cast<float>(target ? target->viewAngle : s->direction);
  return true;
}

void GraphView::SetCameraToStand(const CWorldDefinition* layout, int stand, int station, const CUserDetails* shooter,
                                 double forward) {
  m_viewMode = kStandView;
  float eye[3];
  float heading = 0;
  if (!StandEye(layout, stand, station, shooter, eye, heading)) return;
  const double radians = heading * 3.14159265358979323846 / 180.0;
  // Headings run in degrees from the Y axis towards X: 0 gives (0, 1) and 90 gives (1, 0). With
  // forward 1.5 a heading of 90 therefore adds 1.5 to X.
  const auto dx = static_cast<float>(std::sin(radians));
  const auto dy = static_cast<float>(std::cos(radians));
  if (forward > 0) {
    eye[0] += dx * static_cast<float>(forward);
    eye[1] += dy * static_cast<float>(forward);
  }
  // Sets the length of the view vector, not its direction: the trap distance for disciplines with
  // one of these flags, else 20.
  const float ahead = (layout->DisciplineFlags() & 0x1F0) ? static_cast<float>(layout->GetTrapStandDistance()) : 20.0f;
  // The stored eye includes the step forward.
  std::copy(eye, eye + 3, m_standEye);
  m_standHeading = heading;
  SetView();
  m_engine.Eye(eye[0], eye[1], eye[2]);
  m_engine.View(dx * ahead, dy * ahead, 0.0f);
  Render();
}

void GraphView::WalkToStand(const CWorldDefinition* layout, int fromStand, int fromStation, int toStand, int toStation,
                            const CUserDetails* shooter) {
  float from[3], to[3];
  float fromHeading = 0, toHeading = 0;
  // Both ends must exist before anything reaches the engine; otherwise the walk is left out and
  // the camera stays.
  if (!StandEye(layout, fromStand, fromStation, shooter, from, fromHeading) ||
      !StandEye(layout, toStand, toStation, shooter, to, toHeading))
    return;
  // The look-at point lies 2000 ahead at eye height, so the walk turns from one heading to the
  // other: from (0, 0) with heading 90 it is (2000, 0).
  auto ahead = [](const float eye[3], float heading, float out[3]) {
    const double r = heading * 3.14159265358979323846 / 180.0;
    out[0] = eye[0] + static_cast<float>(std::sin(r) * 2000.0);
    out[1] = eye[1] + static_cast<float>(std::cos(r) * 2000.0);
    out[2] = eye[2];
  };
  // Two points of three floats each, start then end; target is laid out the same way, and the
  // record's point counts must match.
  float camera[6] = {from[0], from[1], from[2], to[0], to[1], to[2]};
  float target[6];
  ahead(from, fromHeading, target);
  ahead(to, toHeading, target + 3);
  FlightPathRecord record{};
  record.flags = 1;
  record.cameraPoints = 2;
  record.targetPoints = 2;
  const std::int16_t counts[2] = {1, 1};
  SetView();
  if (m_engine.FlightPath(&record, camera, counts, target, counts, nullptr, nullptr) != 0) return;
  // Set before the flight starts and taken back if it cannot start. After a walk that ran,
  // OnWalkProgress clears it.
  m_walking = 1;
  if (m_engine.FlightAuto(m_host.Window(), 0.0f, 1.0f, 1.0f, &WalkDone) != 0) m_walking = 0;
}

void GraphView::StartAimView(const CWorldDefinition* layout) {
  if (!m_main) return;
  SetCameraToStand(layout, m_main->GetCurrentStand(), m_main->GetCurrentStation(), m_main->GetShooter(1), 1.5);
  // Both steps are relative to the camera that SetCameraToStand has just placed, so they have to
  // follow it.
  m_engine.Move(3.0f, -3.0f, 0.0f);
  m_engine.Pan(std::int16_t{0}, -45.0f);
  CallWorldFunction("Aim1", {1.0f});
  CallWorldFunction("Aim2", {1.0f});
  m_aimStart = m_host.TickCount();
  // 0 means that no aim run is on, so a tick count of 0 is stored as 1.
  if (m_aimStart == 0) m_aimStart = 1;
  m_aimSoundPlayed = false;
  m_host.StartTimer(kAimTimer, 100);
}

// Gives the two offsets that LoadDisplayOffsets stored, not the size of the window.
void GraphView::GetViewSize(float& x, float& y) const {
  x = m_displayOffsets[0];
  y = m_displayOffsets[1];
}

// Reads m_flightTimes; an index other than 0 or 1 gives 0.
float GraphView::GetViewAngle(int index) const { return index == 0 || index == 1 ? m_flightTimes[index] : 0.0f; }

float GraphView::GetMaxViewAngle() const { return std::max(m_flightTimes[0], m_flightTimes[1]); }

// ---- scene objects ------------------------------------------------------------------------

int GraphView::CallWorldFunction(const char* function, const std::vector<float>& values, const CString* worldFile) {
  std::string path;
  // Without a world file the shared library is searched for the function. A path that cannot be
  // converted answers 63 without calling the engine.
  if (!m_platform.ToAnsi(worldFile ? *worldFile : LibraryPath(), path)) return 63;
  const std::uint32_t answer =
      m_engine.LoadWorldFunc(Owner(), path.c_str(), function, static_cast<std::uint16_t>(values.size()),
                             values.empty() ? nullptr : values.data(), std::uint16_t{0}, " ", std::uint16_t{1});
  return static_cast<int>(answer & 0xFFFF);  // the error; the line is in the high half
}

void GraphView::ShowShooter(const CWorldDefinition* layout, const CUserDetails* shooter, int stand, int station,
                            float value) {
  // The figure shown before is deleted first, so a view has at most one. It also goes when the new
  // one is not drawn, for want of a stand or with an eye height below 1.5.
  if (m_shooterShown) {
    m_engine.Delete(static_cast<std::uint32_t>(kShooterObject), 0u);
    m_shooterShown = false;
  }
  const LayoutStand* s = layout ? layout->GetStand(stand) : nullptr;
  if (s && shooter && shooter->GetEyeHeight(false) >= 1.5) {
    const LayoutTarget* target = station > 0 ? layout->GetTarget(station) : nullptr;
    const double heading = target ? target->viewAngle : s->direction;
    const std::vector<float> values = {static_cast<float>(s->x),
                                       static_cast<float>(s->y),
                                       static_cast<float>(s->z),
                                       static_cast<float>(heading),
                                       2.0f,
                                       value};
    // Noted on success alone, so the next call does not delete a figure that was never added.
    if (CallWorldFunction("AddShooter", values) == 0) m_shooterShown = true;
  }
  Repaint();
}

bool GraphView::AddStandMarker(int id, float x, float y) {
  // The list holds 240 ids; a marker beyond them is refused rather than left undeletable.
  if (static_cast<int>(m_standMarkers.size()) >= kMaxStandMarkers) return false;
  // The id is listed after the engine has accepted it, so RemoveStandMarkers deletes just what was
  // created.
  if (CallWorldFunction("AddStand", {static_cast<float>(id), x, y}) != 0) return false;
  m_engine.ShowObject(m_host.Window(), static_cast<std::uint32_t>(id), 0, std::int16_t{1});
  m_standMarkers.push_back(id);
  return true;
}

void GraphView::RemoveStandMarkers() {
  for (std::int32_t id : m_standMarkers) m_engine.Delete(static_cast<std::uint32_t>(id), 0u);
  m_standMarkers.clear();
}

void GraphView::ShowScene(float value) {
  CallWorldFunction("ShowScene", {value});
  Repaint();
}

// ---- texts --------------------------------------------------------------------------------

void GraphView::SetMessage(const wchar_t* result, const wchar_t* caption, unsigned flags) {
  // A caption message would hide the first result text, so it is dropped before a new result is
  // set.
  m_messageTitle.Empty();
  m_messageText.Empty();
  // The flag replaces the second text alone; the first text and the caption stay.
  if (flags & kShotSecondText) {
    m_resultTexts[1] = result ? result : L"";
  } else {
    m_resultTexts[0] = result ? result : L"";
    m_caption = (m_resultTexts[0].IsEmpty() || !caption) ? CString() : CString(caption);
  }
  if (m_resultTexts[0].IsEmpty() && m_resultTexts[1].IsEmpty()) {
    // Results appear and vanish at once: slide and goal are set together, so there is nothing left
    // for the slide timer to move.
    m_slide = m_slideGoal = 0;
    m_rects.messagePanel = TextRect{};
  } else {
    m_slide = m_slideGoal = 100;
  }
  // An old band would still catch clicks after its caption has gone.
  if (m_caption.IsEmpty()) m_rects.titleBand = TextRect{};
  Repaint();
}

void GraphView::ClearMessage() {
  m_resultMode = 0;
  // SetMessage with flags 0 touches the first text alone, so the second is emptied here.
  m_resultTexts[1].Empty();
  SetMessage(L"", nullptr, 0);
}

void GraphView::SetCaption(const wchar_t* text, const wchar_t* title, const wchar_t* caption, int direction, int step) {
  m_messageText = text ? text : L"";
  m_messageTitle = title ? title : L"";
  m_caption = caption ? caption : L"";
  // The message panel has no help box, so boxes left from a result panel would still take clicks.
  m_rects.helpBox[0] = m_rects.helpBox[1] = TextRect{};
  // direction alone decides the way, 1 towards 100 and anything else towards 0; the sign of step
  // is dropped. The slide timer does the moving and stops at the goal.
  m_slideGoal = direction == 1 ? 100 : 0;
  m_slideStep = std::abs(step);
  if (m_slide != m_slideGoal) m_host.StartTimer(kSlideTimer, 20);
  Repaint();
}

void GraphView::SetStatusText(const wchar_t* text) {
  m_statusText = text ? text : L"";
  Repaint();
}

void GraphView::ClearStatusText() { SetStatusText(L""); }

void GraphView::SetTitleText(const wchar_t* text, int value) {
  m_titleText = text ? text : L"";
  // 0 keeps the former value, which goes out as the parameter of title band and help box clicks.
  if (value != 0) m_titleValue = value;
  Repaint();
}

void GraphView::SetOverlayMode(int mode, bool repaint) {
  m_resultMode = mode;
  if (repaint) Repaint();
}

CString GraphView::ShownResultText() const {
  if (m_resultMode <= 0) return CString();
  // Mirrors DrawOverlay: a caption message takes the place of the first text but not of the
  // second. With both texts shown, "A" and "B" give two lines.
  CString text = HasMessage() ? CString() : m_resultTexts[0];
  if (!m_resultTexts[1].IsEmpty()) {
    if (!text.IsEmpty()) text += L"\r\n";
    text += m_resultTexts[1];
  }
  return text;
}

void GraphView::HideResultText() {
  // The sign hides and the number survives: mode 2 becomes -2. A mode already negative is left
  // alone.
  if (m_resultMode > 0) m_resultMode = -m_resultMode;
  Repaint();
}

unsigned GraphView::SetSelection(unsigned mask) {
  // Returned so that the caller can put the old buttons back.
  const unsigned old = m_buttons;
  m_buttons = mask;
  Repaint();
  return old;
}

// ---- the overlay --------------------------------------------------------------------------

void GraphView::DrawShadedBox(void* dc, const TextRect& box) {
  // The shade fades with the slide: at 50 its alpha is 150 * 50 / 100 = 75.
  m_host.SetColour(0, 0, 0, 150 * m_slide / 100);
  m_engine.Rect(dc, &box, 10u, 10u);
}

// Measures the text, lets PlacePanel set the rectangles from that size, then draws box, text,
// caption band and help box in this order, so later parts lie on top. The drawn band and box are
// recorded for the mouse.
void GraphView::DrawPanel(TextTableDevice& dc, void* dcHandle, int width, int height, const CString& text, int mode,
                          bool second) {
  CTextTable table(&m_engine, text.GetString(), width - 100);
  table.installFolder = m_app.installFolder;
  for (int i = 0; i < 6; ++i) table.SetFont(i, m_fonts[i]);
  table.Measure(dc, 0, 0);  // natural widths: the panel is as wide as its text
  // The caption belongs to the first panel; a second one is drawn without it.
  const bool caption = !second && !m_caption.IsEmpty();
  const PanelPlace place =
      PlacePanel(width, height, table.GetTotalWidth(), table.GetTotalHeight(), caption, second, true);
  (void)mode;
  if (!place.shown) return;
  DrawShadedBox(dcHandle, place.box);
  m_host.SetColour(255, 255, 255, 240 * m_slide / 100);
  const TableRect destination{place.panel.left, place.panel.top, place.panel.right,
                              place.panel.top + table.GetTotalHeight()};
  table.Draw(dc, destination, 0);
  if (caption) {
    m_host.SetColour(0, 0, 255, 153);
    m_engine.Rect(dcHandle, &place.band, 0u, 0u);
    m_host.SetColour(255, 255, 255, 240 * m_slide / 100);
    const std::u16string wide = vk::Utf16(m_caption.View());
    // DrawText takes a rectangle it may write to and place is const, so it gets a copy; the same
    // goes for the help box.
    TextRect band = place.band;
    m_engine.DrawText(dcHandle, m_fonts[1], wide.c_str(), &band, 0,
                      kTextUtf16 | kTextCentre | kTextSingleLine | kTextMiddle);
    m_rects.titleBand = place.band;
  }
  // The help box: a white rounded square with a blue "?".
  m_host.SetColour(255, 255, 255, 255);
  m_engine.Rect(dcHandle, &place.help, 21u, 21u);
  m_host.SetColour(0, 0, 255, 255);
  const std::u16string mark = u"?";
  TextRect help = place.help;
  m_engine.DrawText(dcHandle, m_fonts[0], mark.c_str(), &help, 0,
                    kTextUtf16 | kTextCentre | kTextSingleLine | kTextMiddle);
  m_rects.helpBox[second ? 1 : 0] = place.help;
  // The second panel records its help box but leaves messagePanel to the first.
  if (!second) m_rects.messagePanel = place.panel;
}

void GraphView::DrawMessagePanel(TextTableDevice& dc, void* dcHandle, int width, int height) {
  // The title in the 16 px bold font, the text below it in the 13 px font.
  CString text;
  // The marks *0* and *1* pair with font slots 0 and 1, which are handed to the table below.
  if (!m_messageTitle.IsEmpty()) text += L"*0*" + m_messageTitle;
  if (!m_messageText.IsEmpty()) {
    if (!text.IsEmpty()) text += L"\r\n";
    text += L"*1*" + m_messageText;
  }
  CTextTable table(&m_engine, text.GetString(), width - 100);
  for (int i = 0; i < 6; ++i) table.SetFont(i, m_fonts[i]);
  table.Measure(dc, 0, 0);  // natural widths: the panel is as wide as its text
  const PanelPlace place =
      PlacePanel(width, height, table.GetTotalWidth(), table.GetTotalHeight(), false, false, false);
  if (!place.shown) return;
  DrawShadedBox(dcHandle, place.box);
  m_host.SetColour(255, 255, 255, 240 * m_slide / 100);
  table.Draw(dc, TableRect{place.panel.left, place.panel.top, place.panel.right, place.panel.bottom}, 0);
  m_rects.messagePanel = place.panel;
}

void GraphView::DrawButtonStrip(void* dc, int width) {
  const std::vector<StripButton> buttons = PlaceButtons(m_buttons, width);
  // Starts with its left edge at the full width so that the first button pulls it in. For width
  // 800 and a leftmost button at 700 the strip is 700 to 795.
  TextRect strip{width, 5, width - 5, 30};
  for (const StripButton& b : buttons) {
    strip.left = std::min(strip.left, b.rect.left);
    m_host.SetColour(0, 0, 128, 255);
    m_engine.Rect(dc, &b.rect, 5u, 5u);
    if (b.bit == kStandButton || b.bit == kAboveButton) {
      const CString image =
          m_app.installFolder + (b.bit == kStandButton ? L"Images\\standbtn.png" : L"Images\\abovebtn.png");
      m_host.DrawImage(image, b.rect);  // a bare navy square when it cannot be read
    } else {
      // Two corner symbols: 512 points to the top-left corner, 256 to the bottom-right one.
      const TextRect& r = b.rect;
      m_host.SetColour(255, 255, 255, 255);
      // The numbers go in fours, one line from x, y to x, y each: two short strokes form the
      // corner and the third is the diagonal.
      if (b.bit == kCornerButton512)
        m_host.DrawLines({r.left + 6, r.top + 14, r.left + 6, r.top + 6, r.left + 6, r.top + 6, r.left + 14, r.top + 6,
                          r.left + 6, r.top + 6, r.right - 6, r.bottom - 6});
      else
        m_host.DrawLines({r.right - 6, r.bottom - 14, r.right - 6, r.bottom - 6, r.right - 6, r.bottom - 6,
                          r.right - 14, r.bottom - 6, r.left + 6, r.top + 6, r.right - 6, r.bottom - 6});
    }
  }
  // Without buttons the strip is emptied, so that clicks no longer count as presses on it.
  m_rects.buttonStrip = buttons.empty() ? TextRect{} : strip;
}

int GraphView::DrawOverlay(void* dc, const std::int32_t* client, unsigned stage) {
  // Stage 2 releases the fonts made by CreateFonts. Clearing the slots keeps the destructor and
  // the next CreateFonts from freeing them twice.
  if (stage == 2) {
    for (int slot : {2, 3}) {
      if (m_fonts[slot]) m_host.FreeFont(m_fonts[slot]);
      m_fonts[slot] = nullptr;
    }
    return 0;
  }
  // Stages other than 0 and 2 draw nothing and answer their number less 2: 1 gives -1, 3 gives 1.
  if (stage != 0) return static_cast<int>(stage) - 2;
  int width = 0, height = 0;
  // Without a rectangle from the engine the host's client size is used.
  if (client) {
    width = client[2] - client[0];
    height = client[3] - client[1];
  } else {
    m_host.ClientSize(width, height);
  }
  EngineTextDevice device(dc);
  if (HasMessage()) {
    DrawMessagePanel(device, dc, width, height);
  } else if (!m_resultTexts[0].IsEmpty() && m_resultMode > 0) {
    DrawPanel(device, dc, width, height, m_resultTexts[0], m_resultMode, false);
  }
  if (!m_resultTexts[1].IsEmpty() && m_resultMode > 0) DrawPanel(device, dc, width, height, m_resultTexts[1], 2, true);
  if (!m_statusText.IsEmpty()) {
    const std::u16string wide = vk::Utf16(m_statusText.View());
    TextRect measured{90, 60, 420, 200};
    // This pass only measures and puts the text's lower edge into measured.bottom. With 140 there,
    // the shaded box reaches from 30 to 170, a margin of 30 around the text.
    m_engine.DrawText(dc, m_fonts[0], wide.c_str(), &measured, 0, kTextUtf16 | kTextWordWrap | kTextMeasure);
    // DrawShadedBox fades with m_slide, which is 0 when no panel is open. The status box needs the
    // full shade, so 100 is lent for the call and the real value put back.
    const int saved = m_slide;
    m_slide = 100;
    DrawShadedBox(dc, TextRect{60, 30, 450, measured.bottom + 30});
    m_slide = saved;
    m_host.SetColour(255, 255, 255, 255);
    TextRect box{90, 60, 420, measured.bottom};
    m_engine.DrawText(dc, m_fonts[0], wide.c_str(), &box, 0, kTextUtf16 | kTextWordWrap);
  }
  if (m_buttons > 0) DrawButtonStrip(dc, width);
  return 0;
}

// ---- keys, mouse, timers ------------------------------------------------------------------

void GraphView::MoveAndKeepAboveGround(float x, float y, float z) {
  SetView();
  m_engine.Move(x, y, z);
  ViewReport view{};
  // The record carries its own size, which has to be filled in before the engine is asked.
  view.size = sizeof view;
  // The move is made first and undone when the eye ends at height 0 or below. If the engine cannot
  // report the view, the move stands.
  if (m_engine.GetView(m_host.Window(), &view) == 0 && view.eye[2] <= 0) m_engine.Move(-x, -y, -z);
  Render();
}

void GraphView::OnKeyDown(unsigned key) {
  // The steps are updated before the key is looked up, so this press already moves by the new
  // ones; OnKeyUp adjusts them again.
  StepsAfterKeyDown(m_app.PCSpeed, m_moveStep, m_turnStep);
  const KeyAction a = ActionOfKey(key, m_moveStep, m_turnStep);
  switch (a.kind) {
    case KeyAction::kPivot:
      SetView();
      m_engine.Pivot(static_cast<std::int16_t>(a.axis), a.angle);
      MoveAndKeepAboveGround(0, 0, 0);
      break;
    case KeyAction::kPan:
      SetView();
      m_engine.Pan(static_cast<std::int16_t>(a.axis), a.angle);
      Render();
      break;
    case KeyAction::kPerspective:
      SetView();
      m_engine.SetPerspective(100.0f, 0.1f, 100.0f);
      Render();
      break;
    case KeyAction::kOrthographic:
      SetView();
      m_engine.SetOrthographic(100.0f, 0.1f, 100.0f);
      Render();
      break;
    case KeyAction::kMove:
      MoveAndKeepAboveGround(a.move[0], a.move[1], a.move[2]);
      break;
    case KeyAction::kRenderOnly:
      Render();
      break;
    case KeyAction::kNone:
      break;
  }
}

void GraphView::OnKeyUp(unsigned /*key*/) { StepsAfterKeyUp(m_app.PCSpeed, m_moveStep, m_turnStep); }

void GraphView::OnLButtonDown(int x, int y) {
  m_host.TakeFocus();
  m_lastMouse[0] = x;
  m_lastMouse[1] = y;
  m_pressedOn = kNoArea;
  // The areas are tried in a fixed order, title band, help boxes, buttons, and the first hit is
  // remembered for OnLButtonUp.
  if (!IsEmpty(m_rects.titleBand) && Contains(m_rects.titleBand, x, y))
    m_pressedOn = kTitleArea;
  else if (Contains(m_rects.helpBox[0], x, y) || Contains(m_rects.helpBox[1], x, y))
    m_pressedOn = kHelpArea;
  else if (!IsEmpty(m_rects.buttonStrip) && Contains(m_rects.buttonStrip, x, y))
    m_pressedOn = kButtonArea;
  m_dragging = true;
  // With the mouse captured, the release arrives here even when it happens outside the window, and
  // so ends the drag.
  m_host.CaptureMouse();
}

void GraphView::OnMouseMove(int x, int y, unsigned keys) {
  if (!m_dragging || !(keys & kMouseLeft)) return;
  // Last minus current position: 10 pixels to the right give dx = -10, a pan of -1.0 or, with
  // Ctrl, a sideways move of -0.3.
  const int dx = m_lastMouse[0] - x;
  const int dy = m_lastMouse[1] - y;
  if (keys & kMouseControl) {
    MoveAndKeepAboveGround(static_cast<float>(dx) * 0.03f, 0, static_cast<float>(dy) * 0.03f);
  } else if (keys & kMouseShift) {
    // 20 pixels upwards give dy = 20 and a move of 20 * 6 / 120 = 1 along Y.
    MoveAndKeepAboveGround(0, static_cast<float>(dy) * 6.0f / 120.0f, 0);
  } else {
    SetView();
    m_engine.Pan(std::int16_t{0}, static_cast<float>(dx) * 0.1f);
    Render();
    m_engine.Pan(std::int16_t{1}, static_cast<float>(dy) * 0.1f);
    Render();
  }
  // Each move is measured from the previous one, so the steps add up to the whole drag.
  m_lastMouse[0] = x;
  m_lastMouse[1] = y;
}

void GraphView::OnLButtonUp(int x, int y) {
  // A click counts when it is released on the kind of area it was pressed on; dragging off cancels
  // it.
  const int pressed = m_pressedOn;
  m_pressedOn = kNoArea;
  if (m_dragging) {
    m_dragging = false;
    m_host.ReleaseMouse();
  }
  int width = 0, height = 0;
  m_host.ClientSize(width, height);
  switch (pressed) {
    case kTitleArea:
      if (Contains(m_rects.titleBand, x, y) && m_main)
        Post(kTitleBandMessage, static_cast<std::uintptr_t>(m_titleValue));
      break;
    case kHelpArea:
      if ((Contains(m_rects.helpBox[0], x, y) || Contains(m_rects.helpBox[1], x, y)) && m_main)
        Post(kHelpBoxMessage, static_cast<std::uintptr_t>(m_titleValue));
      break;
    case kButtonArea:
      // 0 means that no button lies there and nothing is posted. Unlike the other two, this
      // message does not need a main window.
      if (const unsigned bit = ButtonAt(m_buttons, width, x, y)) Post(kButtonMessage, bit);
      break;
    default:
      break;
  }
}

// Windows reports 120 for one wheel notch, so a notch moves the camera by 1 along Y.
void GraphView::OnMouseWheel(int delta) { MoveAndKeepAboveGround(0, static_cast<float>(delta) / 120.0f, 0); }

void GraphView::OnLButtonDblClk() {
  if (m_main)
    SetStandView();
  else
    SetFrontView();
}

void GraphView::OnTimer(unsigned id) {
  if (id == kSlideTimer) {
    m_slide = NextSlide(m_slide, m_slideGoal, m_slideStep);
    if (m_slide == m_slideGoal) m_host.StopTimer(kSlideTimer);
    Repaint();
  } else if (id == kAimTimer) {
    std::uint16_t changed = 0;
    m_engine.Animate(&changed);
    if (changed) Render();
    // The shot is heard once, at the first tick at least 4500 ms after the start; the flag is set
    // even when no sound file is configured.
    if (!m_aimSoundPlayed && m_aimStart && m_host.TickCount() - m_aimStart >= 4500) {
      m_aimSoundPlayed = true;
      if (!m_app.ShotSoundFile.IsEmpty()) m_host.PlaySoundFile(m_app.ShotSoundFile);
    }
    std::int16_t animating = 1;
    // The aim run ends when the engine reports that nothing is animating; if it cannot answer, the
    // timer goes on. Clearing m_aimStart marks the run as over before the camera returns to the
    // stand.
    if (m_engine.ModelStatus(0u, &animating) == 0 && animating == 0) {
      m_host.StopTimer(kAimTimer);
      m_aimStart = 0;
      SetStandView();
    }
  }
}

void GraphView::OnFlightComplete() {
  if (m_following) {
    // The followed flight's last picture stays for a second before the camera returns to the view
    // noted in m_followReturnMode.
    m_host.Pause(1000);
    m_viewMode = m_followReturnMode;
    m_following = 0;
    switch (m_viewMode) {
      case kStandView:
        SetStandView();
        break;
      case kAboveView:
        SetAboveView();
        break;
      default:
        SetFrontView();
        break;
    }
  }
  Render();
}

// Handles the message WalkDone posts and clears the mark set by WalkToStand.
void GraphView::OnWalkProgress() { m_walking = 0; }
