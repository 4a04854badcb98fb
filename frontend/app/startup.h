// VK2's start-up decisions that need no system: the file associations it writes, the options of
// its command line, the engine versions it accepts, the main window's first rectangle and the
// stored settings it mends before the window exists. The Win32 start-up (win/vk2_main.cpp) does
// what these say.
#pragma once
#include <vector>

#include "platform/core/cstring.h"

class CAppData;

// One entry written under HKEY_CLASSES_ROOT: the key's default value is the description; the
// key's "shell\open\command" gets the quoted program path and the argument; when an extension is
// given, HKEY_CLASSES_ROOT\extension gets the key's name.
struct FileAssociation {
  CString key;
  CString description;
  CString extension;  // empty: none
  CString argument;   // after the quoted program path
};

// The three entries of every start: "Velkora.Exercise" (".vkx"), "Velkora.World" (".wrc") and the
// program's "Applications\<file name>" entry.
std::vector<FileAssociation> FileAssociations(const CString& programFileName);

// The command a shell runs to open a file with the program. The path is quoted: unquoted, a path
// with blanks ("C:\Program Files\...") would start another program ("C:\Program").
CString AssociationCommand(const CString& programPath, const CString& argument);

// The program's file name: the path's last part.
CString ProgramFileName(const CString& programPath);

// Options are found as case-sensitive substrings anywhere in the command line.
bool HasCommandLineOption(const wchar_t* commandLine, const wchar_t* option);
inline constexpr wchar_t kAssociationsOption[] = L"/associations";

// The engine versions this program works with (major in the high word, minor in the low word).
inline constexpr unsigned kLowestEngineVersion = 0x40041;
inline constexpr unsigned kHighestEngineVersion = 0x8FFFF;
inline constexpr wchar_t kLowestEngineVersionText[] = L"4.0.65.0";
bool IsEngineVersionAccepted(unsigned version);

// The main window's first rectangle: the stored one when "WindowWidth" is above 0, else the
// system's choice.
struct StartupRect {
  bool systemChosen = true;
  int left = 0, top = 0, right = 0, bottom = 0;
};
StartupRect StartupWindowRect(const CAppData& app);

// The score-card service moved: its former host name in "OnlineScorecardsHost" becomes the
// current one, every occurrence.
inline constexpr wchar_t kFormerScorecardsHost[] = L"scores.velkora.example";
void ReplaceFormerScorecardsHost(CString& host);

// The stored user index, reset to 0 when it is negative or beyond the number of users.
int CheckedUserIndex(int user, int userCount);

// Start-up messages of the root message section (caption 500, error icon, no owner).
enum StartupMessage : unsigned {
  kStartupCaption = 500,
  kNoEngineLibrary = 501,
  kEngineVersionRefused = 502,
  kPathUnusable = 503,
  kEquipmentUnreadable = 504,
  kNoUsers = 519,
};
