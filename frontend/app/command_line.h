// The files a command line or a second instance hands to VK2: the option values of the command
// line, the command line out of a second instance's WM_COPYDATA block, and FrameCommandLine, the
// frame's part that opens them and runs the start-up checks after them. It reaches the rest of the
// frame through FrameForCommandLine, which FrameCore hands it.
//
//   if (frame.CommandLinePart().Apply(nullptr, 1) == 0) return;  // the start-up checks failed
#pragma once
#include <cstdint>
#include <optional>

#include "platform/core/cstring.h"

class CAppData;
class DeviceCheckPort;
struct RoomMetrics;

// The buffer an option's value is read into (the value keeps at most one character less).
inline constexpr int kOptionArgumentSize = 260;

// The value behind an option; atOption points at the option's text. After the option comes the
// first blank, then blanks; a value beginning with '"' runs to the next '"' (both dropped), any
// other value to the next blank. The scan stops at the end of the text; at most size - 1
// characters are kept, followed by a NUL. Returns the value's length (0: the option is ignored).
int ParseOptionArgument(const wchar_t* atOption, wchar_t* buffer, int size);

// The value of an option found anywhere in the command line (case-sensitive); empty when the
// option is absent or has no value.
CString OptionValue(const wchar_t* commandLine, const wchar_t* option);

inline constexpr wchar_t kExerciseOption[] = L"/Exercise";
inline constexpr wchar_t kCompetitionOption[] = L"/Competition";
inline constexpr wchar_t kWorldOption[] = L"/World";

// A second instance's command line out of a WM_COPYDATA block. Any local process can send one,
// so the block is checked before it is read as text: dwData 1, a byte count that is even, not 0
// and at most 64 KiB, and a NUL among its characters. Anything else gives nothing.
inline constexpr std::uint32_t kMaxCopyDataBytes = 64 * 1024;
std::optional<CString> CommandLineFromCopyData(std::uintptr_t dwData, std::uint32_t bytes, const void* data);

// The command line's fixed warnings (English, not message-file texts).
inline constexpr wchar_t kInvalidCompetitionText[] = L"Invalid competition file";
inline constexpr wchar_t kInvalidWorldText[] = L"Invalid world resource file";

// What opening the command line's files and a first start ask of the window side.
class CommandLinePort {
 public:
  virtual ~CommandLinePort() = default;
  // The program's own command line.
  virtual CString ProgramCommandLine() = 0;
  // A warning box over the frame with a fixed English text (caption root message 1).
  virtual void ShowWarning(const wchar_t* text) = 0;
  // The exercise plan imported into the data folder and opened as the current plan; the import
  // reports its own errors.
  virtual void OpenExercisePlan(const CString& path) = 0;
  enum class WorldImport { kNotImported, kImported, kImportedWithCompetition };
  // The world resource imported into the layout library; layoutPath gets the layout it brought.
  virtual WorldImport ImportWorld(const CString& path, CString* layoutPath) = 0;
  // The room dialog of a first start: false when cancelled, else true with the distances typed.
  virtual bool AskRoomMetrics(RoomMetrics* room) = 0;
  // The welcome dialog after the room.
  virtual void ShowWelcome() = 0;
  // The frame to the foreground (a competition came with an imported world resource).
  virtual void BringToFront() = 0;
  // The world resource's layout loaded (LoadLayoutFile with flags 3); false when it did not load.
  virtual bool LoadLayoutFile(const CString& path, int flags) = 0;
  // The import's own file dialog (a world resource, or a layout copied into "Imported\"); not
  // imported when cancelled or when the import failed (it said why itself).
  virtual WorldImport ImportChosenWorld(CString* layoutPath) = 0;
};

// What the command line's part asks of the rest of the frame.
class FrameForCommandLine {
 public:
  virtual ~FrameForCommandLine() = default;
  virtual bool SimulatorOpen() = 0;
  // A session is current and refuses a change of layout now.
  virtual bool SessionRefusesChange() = 0;
  // What runs stopped and the views cleared before an imported layout is loaded.
  virtual void StopTarget() = 0;
  virtual void DeleteSceneObjects() = 0;
  virtual void ClearViewMessages() = 0;
  // WM_COMMAND posted to the frame.
  virtual void PostCommand(unsigned id) = 0;
  // The current shooter and gun applied again, the simulator view's environment with them (the
  // room of a first start changed it).
  virtual void ApplyCurrentShooter() = 0;
  // The start-up checks failed: the unit is closed and the creation counts as not complete, so
  // nothing is written at the end.
  virtual void AbandonStart() = 0;
};

// The command line's files opened and the start-up checks after them; a second instance's
// command line; the import command's world.
class FrameCommandLine {
 public:
  FrameCommandLine(FrameForCommandLine& frame, CAppData& app, CommandLinePort& port, DeviceCheckPort& deviceCheck);
  FrameCommandLine(const FrameCommandLine&) = delete;
  FrameCommandLine& operator=(const FrameCommandLine&) = delete;

  // The command line's files opened ("/Exercise", "/Competition", "/World", in that order), then
  // the start-up checks (a required firmware upgrade; on a first start the room and the welcome).
  // text null: the program's own command line. 0 when the checks failed: the unit is closed and
  // start-up ends the program.
  int Apply(const wchar_t* text, int mode);
  // WM_COPYDATA: a second instance's command line, taken only from a well-formed block and while
  // the frame is visible (start-up finished).
  void OnCopyData(std::uintptr_t dwData, std::uint32_t bytes, const void* data, bool frameVisible);
  // Command 32975: a world resource or layout chosen in the import's own dialog.
  void OnImportWorld();
  // Start-up's read of "velkora.ini" into the settings, before the window is made; false on a
  // first start (no file read), after which Apply asks for the room.
  bool ReadSettingsFile();

 private:
  // "/World": the import, then (unless a session refuses) its layout made current.
  void OpenWorldResource(const CString& path);
  // An imported world's layout made current, unless a session refuses (the command line's and
  // the import command's common end).
  void OpenImportedWorld(CommandLinePort::WorldImport imported, const CString& layoutPath);

  FrameForCommandLine& m_frame;
  CAppData& m_app;
  CommandLinePort& m_port;
  DeviceCheckPort& m_deviceCheck;
  bool m_settingsWereRead = true;
};
