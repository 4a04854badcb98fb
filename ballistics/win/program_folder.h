// Files that belong to the installation (the libraries, pictures and fonts) are opened by
// their full path in the program's own folder, never through the current folder or the
// system's library search.
#pragma once

#include <string>

#include <windows.h>

namespace trajex {

// The folder of the running program, with a trailing backslash.
std::wstring ProgramFolder();

// fileName in the program's folder.
std::wstring BesideProgram(const wchar_t* fileName);

// Loads Trajex.DLL from the program's folder; null when it is not there.
HMODULE LoadTrajexBesideProgram();

}  // namespace trajex
