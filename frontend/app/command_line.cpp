#include "app/command_line.h"

#include <cstring>
#include <cwchar>

#include "app/first_start.h"
#include "app/frame_ports.h"

int ParseOptionArgument(const wchar_t* atOption, wchar_t* buffer, int size) {
  if (size <= 0) return 0;
  buffer[0] = 0;
  if (atOption == nullptr) return 0;
  const wchar_t* p = atOption;
  while (*p != 0 && *p != L' ') ++p;
  while (*p == L' ') ++p;
  wchar_t end = L' ';
  if (*p == L'"') {
    end = L'"';
    ++p;
  }
  // At most kOptionArgumentSize characters are read, at most size - 1 kept.
  int kept = 0;
  for (int read = 0; *p != 0 && *p != end && read < kOptionArgumentSize; ++p, ++read)
    if (kept < size - 1) buffer[kept++] = *p;
  buffer[kept] = 0;
  return kept;
}

CString OptionValue(const wchar_t* commandLine, const wchar_t* option) {
  if (commandLine == nullptr) return CString();
  const wchar_t* at = std::wcsstr(commandLine, option);
  if (at == nullptr) return CString();
  wchar_t value[kOptionArgumentSize];
  const int n = ParseOptionArgument(at, value, kOptionArgumentSize);
  return CString(value, n);
}

std::optional<CString> CommandLineFromCopyData(std::uintptr_t dwData, std::uint32_t bytes, const void* data) {
  if (dwData != 1 || data == nullptr || bytes == 0 || bytes % sizeof(char16_t) != 0 || bytes > kMaxCopyDataBytes)
    return std::nullopt;
  // The block's bytes are copied out rather than read in place as wide characters: nothing is
  // assumed of the sender's alignment.
  const std::size_t count = bytes / sizeof(char16_t);
  CString text;
  const auto* raw = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < count; ++i) {
    char16_t c = 0;
    std::memcpy(&c, raw + i * sizeof c, sizeof c);
    if (c == 0) return text;
    text += static_cast<wchar_t>(c);
  }
  return std::nullopt;  // no terminating NUL within the block
}

FrameCommandLine::FrameCommandLine(FrameForCommandLine& frame, CAppData& app, CommandLinePort& port,
                                   DeviceCheckPort& deviceCheck)
    : m_frame(frame), m_app(app), m_port(port), m_deviceCheck(deviceCheck) {}

bool FrameCommandLine::ReadSettingsFile() {
  m_settingsWereRead = m_app.ReadIniFile();
  return m_settingsWereRead;
}

int FrameCommandLine::Apply(const wchar_t* text, int) {
  const CString line = text != nullptr ? CString(text) : m_port.ProgramCommandLine();
  const CString plan = OptionValue(line, kExerciseOption);
  if (!plan.IsEmpty()) m_port.OpenExercisePlan(plan);
  // Competitions arrive inside world resource files: the store takes no competition file.
  if (!OptionValue(line, kCompetitionOption).IsEmpty()) m_port.ShowWarning(kInvalidCompetitionText);
  const CString world = OptionValue(line, kWorldOption);
  if (!world.IsEmpty()) OpenWorldResource(world);
  bool passed = true;
  // A unit that reports firmware to be upgraded is used only after the upgrade.
  if (m_frame.SimulatorOpen()) {
    const unsigned status = m_deviceCheck.ReadUnitStatus();
    if ((status == 142 || status == 143) && m_deviceCheck.RunUpgradeFirmware(1) != 1) passed = false;
  }
  if (passed && !m_settingsWereRead) {
    RoomMetrics room = RoomMetricsOf(m_app);
    if (m_port.AskRoomMetrics(&room)) {
      StoreRoomMetrics(m_app, room);
      m_frame.ApplyCurrentShooter();
      m_port.ShowWelcome();
    } else {
      passed = false;
    }
  }
  if (passed) return 1;
  // The program ends as if its start had stopped: nothing is written, so a first start whose room
  // was not given asks again next time.
  m_frame.AbandonStart();
  return 0;
}

void FrameCommandLine::OpenWorldResource(const CString& path) {
  CString layoutPath;
  const CommandLinePort::WorldImport imported = m_port.ImportWorld(path, &layoutPath);
  if (imported == CommandLinePort::WorldImport::kNotImported) {
    m_port.ShowWarning(kInvalidWorldText);
    return;
  }
  OpenImportedWorld(imported, layoutPath);
}

void FrameCommandLine::OpenImportedWorld(CommandLinePort::WorldImport imported, const CString& layoutPath) {
  if (m_frame.SessionRefusesChange()) return;
  m_frame.StopTarget();
  m_frame.DeleteSceneObjects();
  m_frame.ClearViewMessages();
  m_port.LoadLayoutFile(layoutPath, 3);
  if (imported == CommandLinePort::WorldImport::kImportedWithCompetition) {
    m_frame.PostCommand(32917);
    m_port.BringToFront();
  }
}

void FrameCommandLine::OnCopyData(std::uintptr_t dwData, std::uint32_t bytes, const void* data, bool frameVisible) {
  if (!frameVisible) return;
  if (const std::optional<CString> line = CommandLineFromCopyData(dwData, bytes, data)) Apply(line->GetString(), 1);
}

void FrameCommandLine::OnImportWorld() {
  CString layoutPath;
  const CommandLinePort::WorldImport imported = m_port.ImportChosenWorld(&layoutPath);
  // Cancelled or failed: the import said why, and nothing changes here.
  if (imported == CommandLinePort::WorldImport::kNotImported) return;
  OpenImportedWorld(imported, layoutPath);
}
