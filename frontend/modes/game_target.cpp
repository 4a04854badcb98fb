#include "modes/game_target.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "data/gun_details.h"
#include "data/layout_text.h"
#include "data/world_definition.h"
#include "sessions/game_kinds.h"

namespace {

// Guards the release of a target's turned picture, which the projector's drawing thread and
// the window thread both reach.
std::mutex& RotatedPictureLock() {
  static std::mutex lock;
  return lock;
}

constexpr int kFramesPerSecond = 15;
constexpr double kTumbleDegreesPerSecond = 200;

}  // namespace

CGameTarget::CGameTarget(const GameModeContext& context, const CWorldDefinition* layout,
                         const std::vector<CString>* fields)
    : m_context(context) {
  RotatedPictureLock();
  if (fields == nullptr) return;
  ReadFields(layout, *fields);
  LoadImages();
}

CGameTarget::~CGameTarget() { FreeImages(); }

void CGameTarget::ReadFields(const CWorldDefinition* layout, const std::vector<CString>& fields) {
  auto text = [&](size_t i) { return i < fields.size() ? LayoutFieldText(fields[i]) : CString(); };
  auto number = [&](size_t i) { return LayoutDouble(text(i)); };
  const size_t count = fields.size();
  m_id = LayoutInt(text(1));
  m_trap = LayoutInt(text(2));
  m_name = text(3);
  m_startDelay = number(4);

  const CString radii = text(5);
  m_noHitRadius = radii.IsEmpty();
  const int slash = radii.Find(L'/');
  m_radius0 = LayoutDouble(slash >= 0 ? radii.Left(slash) : radii);
  m_radius1 = slash >= 0 ? LayoutDouble(radii.Mid(slash + 1)) : m_radius0;
  m_ownSet.AddCircle(static_cast<float>(number(9)), static_cast<float>(number(10)), static_cast<float>(m_radius0),
                     static_cast<float>(m_radius1));
  m_hitModel = &m_ownSet;
  const int second = slash >= 0 ? radii.Find(L'/', slash + 1) : -1;
  if (second >= 0 && layout != nullptr) {
    if (HitZoneItem* model = layout->FindHitZoneByName(radii.Mid(second + 1).GetString())) {
      if (CTargetShapeSet* set = model->AsShapeSet()) m_hitModel = set;
    }
  }

  m_imageName = text(6);
  m_frames = std::min(LayoutInt(text(7)), kMaxFrames);
  m_width = number(8);

  if (layout != nullptr) m_trapRecord = layout->GetTrap(m_trap);
  if (m_trapRecord != nullptr) {
    m_start[0] = static_cast<float>(m_trapRecord->x);
    m_start[1] = static_cast<float>(m_trapRecord->y);
    m_start[2] = static_cast<float>(m_trapRecord->z);
  }
  if (count >= 14) {
    for (size_t k = 0; k < 3; ++k) m_start[k] = static_cast<float>(number(11 + k));
  }
  if (count > 14) m_launchOffset = number(14);
  if (count > 15) m_bound1 = number(15);
  if (count > 16) m_bound2 = number(16);
  if (count > 17) m_angleA = number(17);
  if (count > 18) m_angleB = number(18);
  if (count > 19) m_factor = number(19);
  if (count > 20) m_fallImageName = text(20);
  if (count > 21) m_shotMode = LayoutInt(text(21));
  if (count > 22) ReadCodes(text(22));
}

void CGameTarget::ReadCodes(const CString& text) {
  if (!text.IsEmpty() && text[0] >= L'0' && text[0] <= L'9') {
    m_sequenceTotal = LayoutInt(text);
    return;
  }
  m_sequenceTotal = 0;
  if (text.IsEmpty()) return;
  m_codes.clear();
  const int n = text.GetLength();
  int i = 0;
  int stored = 0;
  while (i < n) {
    const wchar_t letter = text[i++];
    const int runLength = LayoutInt(text.Mid(i));
    while (i < n && text[i] >= L'0' && text[i] <= L'9') ++i;
    // The total of the runs saturates rather than wrapping; a run below 0 counts nothing.
    if (runLength > 0) m_sequenceTotal = m_sequenceTotal > INT_MAX - runLength ? INT_MAX : m_sequenceTotal + runLength;
    for (int k = 0; k < runLength && stored < kMaxCodes; ++k, ++stored) m_codes.push_back(static_cast<char>(letter));
    if (i < n && text[i] == L'+') {
      if (stored < kMaxCodes) {
        m_codes.push_back('+');
        ++stored;
      }
      ++i;
    }
  }
  m_codes.push_back('\0');
}

int CGameTarget::NextSequenceCode(int mode) {
  if (mode == 0) m_codePosition = 0;
  if (m_codes.empty() || m_codes[static_cast<size_t>(m_codePosition)] == '\0') return 'S';
  if (mode == 1 && m_codes[static_cast<size_t>(m_codePosition) + 1] != '\0') ++m_codePosition;
  return static_cast<signed char>(m_codes[static_cast<size_t>(m_codePosition)]);
}

void CGameTarget::CopyIdentity(const CGameTarget& other) {
  m_id = other.m_id;
  m_trap = other.m_trap;
  m_name = other.m_name;
  std::memcpy(m_start, other.m_start, sizeof m_start);
}

void CGameTarget::SetPicture(const CString& image, int frames, double width, double x, double y) {
  m_imageName = image;
  m_frames = std::min(frames, kMaxFrames);
  m_width = width;
  if (m_hitModel == nullptr) m_hitModel = &m_ownSet;
  m_ownSet.AddCircle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(m_radius0),
                     static_cast<float>(m_radius1));
  if (frames > 0) LoadImages();
}

void CGameTarget::SetAppearance(const CString& image, int frames, double width) {
  double x = 0, y = 0;
  m_ownSet.GetAimPoint(x, y);
  SetPicture(image, frames, width, x, y);
}

void CGameTarget::DropOwnFlight() {
  m_ownFlight.reset();
  m_flight = nullptr;
}

int CGameTarget::AttachFlight(const CWorldDefinition* layout) {
  DropOwnFlight();
  if (m_name.IsEmpty()) return -1;
  if (layout != nullptr) {
    for (int i = 0; i < layout->CountFlights(); ++i) {
      CGameFlight* flight = layout->GetFlight(i) ? layout->GetFlight(i)->AsGameFlight() : nullptr;
      if (flight != nullptr && flight->GetName() == m_name && flight->PointCount() > 0) {
        m_flight = flight;
        return flight->PointCount();
      }
    }
  }
  m_ownFlight = std::make_unique<CGameFlight>(m_context, m_name);
  m_flight = m_ownFlight.get();
  return m_flight->PointCount();
}

CGameFlight* CGameTarget::NewEmptyFlight() {
  DropOwnFlight();
  m_ownFlight = std::make_unique<CGameFlight>(m_context);
  m_flight = m_ownFlight.get();
  return m_flight;
}

void CGameTarget::SetFlightCopy(const CGameFlight* flight) {
  DropOwnFlight();
  if (flight == nullptr) return;
  m_ownFlight = std::make_unique<CGameFlight>(*flight);
  m_flight = m_ownFlight.get();
}

int CGameTarget::SaveFlight() {
  if (m_flight == nullptr || m_name.IsEmpty()) return -1;
  return m_flight->Write(m_name);
}

int CGameTarget::FillTargetRecord(TrapDefinition* definition) {
  definition->size = 70;
  definition->trap = static_cast<std::uint32_t>(m_trap);
  std::memcpy(definition->position, m_start, sizeof m_start);
  definition->lowest = static_cast<float>(m_angleA);   // offset 40
  definition->highest = static_cast<float>(m_angleB);  // offset 44
  definition->azimuthSpread = 0;                       // offset 48
  definition->flags = kTrapGamePath;
  return m_flight != nullptr ? 0 : -1;
}

const GameFlightHeader* CGameTarget::PrepareLaunch(double direction, double heading, double offset) {
  if (m_flight == nullptr) return nullptr;
  GameFlightHeader& record = m_flight->FlightRecord();
  m_direction = (m_bound2 - m_bound1) * 0.5 * direction + (m_bound1 + m_bound2) * 0.5;
  record.roll = 0;   // offset 80
  record.pitch = 0;  // offset 84
  record.yaw = static_cast<float>(m_direction);
  std::memcpy(record.offset, m_start, sizeof m_start);
  if (offset > 0 && m_launchOffset > 0) {
    record.offset[0] += static_cast<float>(std::cos(heading) * m_launchOffset * offset);
    record.offset[1] += static_cast<float>(std::sin(heading) * m_launchOffset * offset);
  }
  record.options |= kGamePathTurn;
  return &record;
}

const GameData* CGameTarget::GetLaunchRequest(const CGunDetails* gun) {
  if (m_flight == nullptr) return nullptr;
  GameData& record = m_flight->LaunchRecord();
  record.radius = static_cast<float>(gun != nullptr && gun->GunType != 0 ? m_radius1 : m_radius0);
  record.breakEnergy = 1.0F;  // offset 104
  return &record;
}

bool CGameTarget::HasMotion() const {
  return m_flight != nullptr && (m_start[2] > 2.0F || m_angleA > 0 || m_angleB > 0 || m_flight->HighestHeight() > 0);
}

CGameTarget::FlightState CGameTarget::FlightNow() const {
  const std::lock_guard<std::mutex> hold(m_flightLock);
  return m_state;
}

bool CGameTarget::HasStarted() const { return m_startDelay > 0 && FlightNow().elapsed > m_startDelay; }

void CGameTarget::ResetFlightTime() {
  const std::lock_guard<std::mutex> hold(m_flightLock);
  m_state = FlightState();
}

void CGameTarget::SetTargetRecord(LayoutTarget* target) {
  m_targetRecord = target;
  FollowTrap(0);
}

void CGameTarget::FollowTrap(double seconds) {
  const std::lock_guard<std::mutex> hold(m_flightLock);
  m_followDelay = seconds > 0 ? seconds : 0;
}

double CGameTarget::GetFollowDelay() const {
  const std::lock_guard<std::mutex> hold(m_flightLock);
  return m_followDelay;
}

void CGameTarget::SetFlightTime(double pairTime) {
  const std::lock_guard<std::mutex> hold(m_flightLock);
  const double t = m_followDelay > 0 ? std::max(pairTime - m_followDelay, 0.0) : pairTime;
  m_state.elapsed = t;
  if (m_state.fallEnd > 0 && m_state.landing < 0 && t > m_state.fallEnd && t > 0) m_state.landing = m_state.fallEnd = t;
}

void CGameTarget::SetFlightEndTime(double t) {
  const std::lock_guard<std::mutex> hold(m_flightLock);
  if (t > 0) m_state.landing = m_state.fallEnd = t;
}

void CGameTarget::Fall(double start, double end) {
  const std::lock_guard<std::mutex> hold(m_flightLock);
  m_state.fallStart = start;
  m_state.fallEnd = end;
}

bool CGameTarget::IsFalling() const {
  const FlightState s = FlightNow();
  return s.fallStart > 0 && !(s.landing > 0);
}

double CGameTarget::GetFallTime() const {
  const FlightState s = FlightNow();
  return s.fallStart > 0 ? s.elapsed - s.fallStart : s.elapsed;
}

double CGameTarget::GetElapsedTime() const { return FlightNow().elapsed; }
double CGameTarget::GetFallStart() const { return FlightNow().fallStart; }
double CGameTarget::GetLandingTime() const { return FlightNow().landing; }
double CGameTarget::GetFallEndTime() const { return FlightNow().fallEnd; }

double CGameTarget::GetImageHeight() {
  if (m_height < 0 && !m_images.empty() && m_images[0] && m_images[0]->Width() > 0)
    m_height = m_images[0]->Height() * m_width / m_images[0]->Width();
  return m_height < 0 ? m_width : m_height;
}

const GamePicture* CGameTarget::GetImage(int index, unsigned flags) const {
  const bool highlight = (!m_normalSelected || (flags & 2) != 0) && !m_highlights.empty();
  const auto& set = highlight ? m_highlights : m_images;
  if (set.empty() || index < 0 || index >= m_frames || static_cast<size_t>(index) >= set.size()) return nullptr;
  return set[static_cast<size_t>(index)].get();
}

std::shared_ptr<const GamePicture> CGameTarget::GetImageAt(double t, unsigned flags) {
  const int index = m_frames > 0 ? static_cast<int>(t * kFramesPerSecond) % m_frames : 0;
  const bool highlight = (!m_normalSelected || (flags & 2) != 0) && !m_highlights.empty();
  const auto& set = highlight ? m_highlights : m_images;
  std::shared_ptr<GamePicture> frame;
  if (index >= 0 && static_cast<size_t>(index) < set.size()) frame = set[static_cast<size_t>(index)];
  const double fallStart = GetFallStart();
  if (!(fallStart > 0 && (flags & 1) == 0 && HasMotion())) return frame;

  const std::shared_ptr<GamePicture> source = m_fallPicture ? m_fallPicture : frame;
  if (!source || source->Width() == 0) {
    const std::lock_guard<std::mutex> guard(RotatedPictureLock());
    return m_rotated;
  }
  {
    const std::lock_guard<std::mutex> guard(RotatedPictureLock());
    m_rotated.reset();
  }
  const int width = 3 * source->Width() / 2, height = 3 * source->Height() / 2;
  if (width == 0 || height == 0) return nullptr;
  std::shared_ptr<GamePicture> turned = source->TurnedCopy(width, height, (t - fallStart) * kTumbleDegreesPerSecond);
  const std::lock_guard<std::mutex> guard(RotatedPictureLock());
  m_rotated = turned;
  return turned;
}

CString CGameTarget::PicturePath(const CString& file) const {
  return m_context.InstallFilePath(CString(kGameImageFolder) + file);
}

bool CGameTarget::GetImageFileName(int index, CString& path) const {
  if (!IsSafeGameName(m_imageName)) return false;
  if (m_frames <= 1) {
    path = PicturePath(m_imageName + L".png");
    return true;
  }
  if (index < 0 || index >= m_frames) return false;
  CString file;
  file.Format(L"%ls_%d.png", m_imageName.GetString(), index + 1);
  path = PicturePath(file);
  return true;
}

void CGameTarget::LoadImages() {
  if (m_frames <= 0 || !m_images.empty()) return;
  GamePictures& pictures = m_context.Pictures();
  for (int i = 0; i < m_frames; ++i) {
    CString path;
    // A name that would leave the pictures' folder loads as a missing file.
    m_images.push_back(GetImageFileName(i, path) ? std::shared_ptr<GamePicture>(pictures.Load(path)) : nullptr);
  }
  if (!m_fallImageName.IsEmpty() && m_fallImageName != L"*" && IsSafeGameName(m_fallImageName))
    m_fallPicture = pictures.Load(PicturePath(m_fallImageName + L".png"));
}

void CGameTarget::BuildHighlightImages() {
  if (!m_highlights.empty()) return;
  for (const auto& image : m_images)
    m_highlights.push_back(image ? std::shared_ptr<GamePicture>(image->HighlightCopy()) : nullptr);
}

void CGameTarget::ShowHighlightImages() {
  BuildHighlightImages();
  m_normalSelected = false;
}

void CGameTarget::FreeImages() {
  m_images.clear();
  m_highlights.clear();
  {
    const std::lock_guard<std::mutex> guard(RotatedPictureLock());
    m_rotated.reset();
  }
  m_fallPicture.reset();
}

void CGameTarget::ShotPoint(const ShotRecord& shot, float& x, float& y) {
  const double dx = static_cast<double>(shot.patternCentre[0]) - shot.clayAtImpact[0];
  const double dy = static_cast<double>(shot.patternCentre[1]) - shot.clayAtImpact[1];
  const double dz = static_cast<double>(shot.patternCentre[2]) - shot.clayAtImpact[2];
  // The shooter looks along the shot's direction; his right is that direction turned a quarter
  // clockwise in the floor's plane.
  double fx = shot.shotDirection[0], fy = shot.shotDirection[1];
  const double length = std::hypot(fx, fy);
  if (length > 0) {
    fx /= length;
    fy /= length;
  } else {
    fx = 0;
    fy = 1;
  }
  x = static_cast<float>(dx * fy - dy * fx);
  y = static_cast<float>(dz);
}

int CGameTarget::TestShot(const ShotRecord& shot, int radiusSet) {
  if (m_hitModel == nullptr) return -1;
  float x = 0, y = 0;
  ShotPoint(shot, x, y);
  const int zone = m_hitModel->FindNearestZone(x, y, radiusSet, nullptr, nullptr);
  if (zone < 0) return -1;
  const CTargetShape& shape = *m_hitModel->Zone(zone);
  double aimX = 0, aimY = 0;
  m_hitModel->GetAimPoint(aimX, aimY);
  float rim[2] = {0, 0};
  double distance =
      shape.GetDistance(x, y, static_cast<float>(aimX), static_cast<float>(aimY), radiusSet, nullptr, rim);
  if (shape.GetKind() == CTargetShape::kCircle) distance -= std::hypot(rim[0], rim[1]);
  return distance <= shot.patternRadius ? 1 : 0;
}
