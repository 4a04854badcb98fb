/*
 * Turns paths, settings and version numbers into the values the start-up acts on. The functions
 * share no state and can be called in any order.
 */
#include "app/startup.h"

#include <cwchar>

#include "foundation/app_data.h"
#include "foundation/web_hosts.h"

std::vector<FileAssociation> FileAssociations(const CString& programFileName) {
  return {
      {L"Velkora.Exercise", L"Velkora Exercise", L".vkx", L" /Exercise \"%1\""},
      {L"Velkora.World", L"Velkora World Resources", L".wrc", L" /World \"%1\""},
      {CString(L"Applications\\") + programFileName, L"Velkora", CString(), CString()},
  };
}

// The argument brings its own leading blank, as those of FileAssociations do.
CString AssociationCommand(const CString& programPath, const CString& argument) {
  CString command = L"\"";
  command += programPath;
  command += L"\"";
  command += argument;
  return command;
}

CString ProgramFileName(const CString& programPath) {
  // Without any separator slash stays -1, and Mid(0) returns the whole path.
  int slash = programPath.ReverseFind(L'\\');
  const int forward = programPath.ReverseFind(L'/');
  if (forward > slash) slash = forward;
  return programPath.Mid(slash + 1);
}

bool HasCommandLineOption(const wchar_t* commandLine, const wchar_t* option) {
  // An empty option is refused because wcsstr would find it in every command line.
  return commandLine && option && *option && std::wcsstr(commandLine, option) != nullptr;
}

bool IsEngineVersionAccepted(unsigned version) {
  // The packed numbers compare directly: 0x40041 is 4.65, and 0x8FFFF admits every minor version
  // of 8.
  return version >= kLowestEngineVersion && version <= kHighestEngineVersion;
}

StartupRect StartupWindowRect(const CAppData& app) {
  StartupRect r;
  if (app.WindowWidth <= 0) return r;
  r.systemChosen = false;
  r.left = app.WindowLeft;
  r.top = app.WindowTop;
  r.right = app.WindowLeft + app.WindowWidth;
  r.bottom = app.WindowTop + app.WindowHeight;
  return r;
}

void ReplaceFormerScorecardsHost(CString& host) { host.Replace(kFormerScorecardsHost, kScorecardsHostDefault); }

int CheckedUserIndex(int user, int userCount) { return user < 0 || user > userCount ? 0 : user; }
