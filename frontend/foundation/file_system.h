// FileSystem: the few file operations the configuration object needs, behind one small
// interface so the readers and writers stay portable and tests can make any step fail.
// The Windows implementation is WinFileSystem (win/win_file_system.h).
//
// Paths are the program's own: folders end in '\'. Operations that can fail return 0 for
// success or the system's error number.
//
// SaveFileSafely replaces a file so that it is never missing and never half-written:
//
//   1. the new contents go to path + ".tmp" (written, flushed and closed);
//   2. the file as it was is copied to path + ".bak" (skipped when there is no file yet);
//   3. the ".tmp" file is moved over the file in one atomic step.
//
// A failure at any step stops the save, removes the ".tmp" file and is reported in the
// result; the file itself then still holds its previous contents. A crash between steps
// leaves the old file (before step 3) or the new one (after it).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/cstring.h"

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // True when a file or folder of that name exists.
  virtual bool Exists(const CString& path) = 0;
  // The whole file; false when it cannot be opened or read.
  virtual bool ReadAll(const CString& path, std::string& bytes) = 0;
  // Creates or truncates the file and writes the bytes through to the disk.
  virtual int WriteAll(const CString& path, std::string_view bytes) = 0;
  // Copies a file; without overwrite an existing target is an error.
  virtual int Copy(const CString& from, const CString& to, bool overwrite) = 0;
  // Moves the file over the target in one step (the target may or may not exist).
  virtual int MoveOver(const CString& target, const CString& replacement) = 0;
  virtual int Remove(const CString& path) = 0;
  // Creates a folder; one that exists already is no error.
  virtual int CreateFolder(const CString& path) = 0;
  // Names (without folder) of the files, not folders, in the folder that match a pattern
  // with '*' and '?' wildcards.
  virtual std::vector<CString> ListFiles(const CString& folder, const CString& pattern) = 0;
  // Names of the folders in the folder ("." and ".." left out).
  virtual std::vector<CString> ListFolders(const CString& folder) = 0;
  // The file's last-write time (100 ns units since 1601, as the system keeps it) when the file
  // can be opened for reading; false otherwise.
  virtual bool LastWriteTime(const CString& path, std::uint64_t* time) = 0;
  // Gives the file the hidden attribute; a file system without attributes answers 50 (not
  // supported), so a caller that needs it learns that it did not happen.
  virtual int SetHidden(const CString& path) = 0;
  // Writes the bytes at the end of the file, made when missing; offset gets the length the file
  // had before. A write that stops short answers its error with part of the bytes written.
  virtual int AppendBytes(const CString& path, std::string_view bytes, std::int64_t* offset) = 0;
  // Cuts the file back to length bytes.
  virtual int Truncate(const CString& path, std::int64_t length) = 0;

  static constexpr int kNotSupported = 50;
};

struct SaveResult {
  enum Step {
    Saved,           // everything done
    NoPath,          // the file has no path (its folder is unknown)
    WriteTemporary,  // writing path + ".tmp"
    KeepPrevious,    // copying the previous file to path + ".bak"
    PutInPlace,      // moving ".tmp" over the file
    ReadPrevious,    // reading the file as it is, whose lines the new contents keep
  };
  Step step = Saved;
  int error = 0;     // the system's error number of the failed step
  CString path;      // the file being saved
  CString stepPath;  // the file the failed step worked on

  bool ok() const { return step == Saved; }
};

// The message of section "FileErrors" that says which step failed (its "!1": the step's file).
unsigned SaveFailureStepMessage(SaveResult::Step step);

// Without keepPrevious step 2 is left out: ".bak" stays as it is (a caller keeping in it a file
// that holds more than the new contents).
SaveResult SaveFileSafely(FileSystem& files, const CString& path, std::string_view bytes, bool keepPrevious = true);

// Appends a record whole: a write that stops short is cut back off, so that the file is as it
// was and later records stay aligned. 0 with offset the record's start, or the error.
int AppendWhole(FileSystem& files, const CString& path, std::string_view bytes, std::int64_t* offset);

// A file name that Windows takes for a device whatever folder it stands in: CON, PRN, AUX, NUL,
// CONIN$, CONOUT$, COM0 to COM9 and LPT0 to LPT9 (with the superscripts 1 to 3 too), in any case,
// alone or before an extension, blanks before it ignored ("nul .txt", "Com1.wav").
bool IsDeviceFileName(const CString& name);

// The bytes of a text in the front-end's UTF-8 text mode: the byte-order mark, then the text
// with each "\n" as CR LF.
std::string Utf8TextFileBytes(const CString& text);
