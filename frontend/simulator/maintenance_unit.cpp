#include "simulator/maintenance_unit.h"

#include <atomic>
#include <string>

namespace {

// The engine's progress callback carries a 32-bit value: the bar of the one programming under
// way (programming runs on the window thread, one at a time) is kept here instead.
std::atomic<MaintenanceProgress*> g_bar{nullptr};
constexpr std::int32_t kBarValue = 270;

std::int32_t VKAPI ProgressThunk(std::int32_t user, std::int32_t phase, std::int32_t total, std::int32_t done) {
  MaintenanceProgress* bar = g_bar.load();
  if (user == kBarValue && bar != nullptr) {
    const int percent = ProgrammingProgress(phase, total, done);
    if (percent >= 0) bar->Show(percent);
  }
  return 0;
}

class BarInUse {
 public:
  explicit BarInUse(MaintenanceProgress& bar) { g_bar.store(&bar); }
  ~BarInUse() { g_bar.store(nullptr); }
  BarInUse(const BarInUse&) = delete;
  BarInUse& operator=(const BarInUse&) = delete;
};

}  // namespace

bool ViewMaintenanceUnit::IsOpen() { return m_view.Engine().SimulatorReady && m_view.Engine().IsUnitOpen(); }

std::uint16_t ViewMaintenanceUnit::GetFirmwareInfo(const CString& path, FirmwareInfoRecord* info) {
  std::string ansi;
  // A path the code page cannot hold reaches the engine as no name: it refuses that itself.
  if (!m_view.Engine().Platform().ToAnsi(path, ansi)) ansi.clear();
  return m_view.Engine().GetFirmwareInfo(ansi.c_str(), info);
}

std::uint16_t ViewMaintenanceUnit::DumpMemory(MaintenanceProgress& progress) {
  BarInUse bar(progress);
  return m_view.Engine().DumpSimulatorMemory(63, &ProgressThunk, kBarValue, nullptr);
}

std::uint16_t ViewMaintenanceUnit::ProgramController(const CString& path, MaintenanceProgress& progress) {
  BarInUse bar(progress);
  return m_view.ProgramAVR(path, &ProgressThunk, kBarValue);
}

std::uint16_t ViewMaintenanceUnit::ProgramImager(std::uint16_t head, const CString& path,
                                                 MaintenanceProgress& progress) {
  BarInUse bar(progress);
  return m_view.ProgramImager(head, path, &ProgressThunk, kBarValue);
}

std::uint16_t ViewMaintenanceUnit::WriteCalibration(CalibrationWriteRecord* request, MaintenanceProgress& progress) {
  BarInUse bar(progress);
  return m_view.Engine().SimWriteCalibration(request, &ProgressThunk, kBarValue);
}
