/*
 * Carries out file operations directly on Win32 calls, opening files by path each time and keeping
 * no state between calls. The operations that change something return 0 or a Windows error code,
 * and LastError keeps a failure from looking like 0. New contents replace an old file in two
 * calls: WriteAll flushes them to a separate file, then MoveOver puts that file in the target's
 * place. AppendBytes reports where its bytes begin, which is the length Truncate needs to take
 * them off again.
 */
#include "foundation/win/win_file_system.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

namespace {

// Callers read 0 as success, so a failure for which Windows has set no error becomes
// ERROR_GEN_FAILURE.
int LastError() {
  DWORD e = GetLastError();
  return e ? static_cast<int>(e) : static_cast<int>(ERROR_GEN_FAILURE);
}

// Owns one file handle and closes it on every way out. It tests for INVALID_HANDLE_VALUE, not
// null, because that is what CreateFileW returns on failure.
class Handle {
 public:
  explicit Handle(HANDLE h) : m_h(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool Valid() const { return m_h != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return m_h; }
  // Lets a writer see a failed close, which the destructor would swallow. The handle is marked
  // invalid either way, so the destructor does not close it again.
  bool Close() {
    if (!Valid()) return true;
    BOOL ok = CloseHandle(m_h);
    m_h = INVALID_HANDLE_VALUE;
    return ok != FALSE;
  }

 private:
  HANDLE m_h;
};

}  // namespace

// True for a folder as well as a file; false whenever the attributes cannot be read.
bool WinFileSystem::Exists(const CString& path) {
  return !path.IsEmpty() && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// If the file cannot be opened, bytes keeps its old contents; if a later read fails, it holds the
// part read so far.
bool WinFileSystem::ReadAll(const CString& path, std::string& bytes) {
  if (path.IsEmpty()) return false;
  Handle f(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.Valid()) return false;
  bytes.clear();
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(f.get(), buffer, sizeof buffer, &got, nullptr)) return false;
    // A successful read of 0 bytes is the end of the file.
    if (got == 0) return true;
    bytes.append(buffer, got);
  }
}

// Creates the file or empties an existing one first, so a failure part way leaves incomplete
// contents at path.
int WinFileSystem::WriteAll(const CString& path, std::string_view bytes) {
  if (path.IsEmpty()) return ERROR_INVALID_NAME;
  Handle f(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.Valid()) return LastError();
  size_t done = 0;
  while (done < bytes.size()) {
    // At most 1 MiB a call, which also keeps the size within a DWORD: 2.5 MiB goes out as 1, 1 and
    // 0.5 MiB.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(f.get(), bytes.data() + done, chunk, &written, nullptr)) return LastError();
    // Without this, a write that succeeds but takes nothing would loop for ever.
    if (written == 0) return ERROR_WRITE_FAULT;
    done += written;
  }
  // On the disk before it takes the place of the old file.
  if (!FlushFileBuffers(f.get())) return LastError();
  if (!f.Close()) return LastError();
  return 0;
}

// Creates the file when it is missing. Readers may share it but other writers may not, so the end
// found here cannot be moved by another writer before the bytes go in.
int WinFileSystem::AppendBytes(const CString& path, std::string_view bytes, std::int64_t* offset) {
  if (offset != nullptr) *offset = -1;
  if (path.IsEmpty()) return ERROR_INVALID_NAME;
  Handle f(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr));
  if (!f.Valid()) return LastError();
  LARGE_INTEGER end{};
  if (!SetFilePointerEx(f.get(), LARGE_INTEGER{}, &end, FILE_END)) return LastError();
  // Set before the first write, so it is known even when a write fails: appending to a 100-byte
  // file gives 100, and Truncate to 100 undoes a partial append. It stays -1 if the end was never
  // found.
  if (offset != nullptr) *offset = end.QuadPart;
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(f.get(), bytes.data() + done, chunk, &written, nullptr)) return LastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    done += written;
  }
  return f.Close() ? 0 : LastError();
}

// Cuts at length bytes from the start; a length beyond the end extends the file instead. A missing
// file is an error and is not created.
int WinFileSystem::Truncate(const CString& path, std::int64_t length) {
  if (path.IsEmpty()) return ERROR_INVALID_NAME;
  Handle f(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.Valid()) return LastError();
  LARGE_INTEGER at{};
  at.QuadPart = length;
  if (!SetFilePointerEx(f.get(), at, nullptr, FILE_BEGIN) || !SetEndOfFile(f.get())) return LastError();
  return f.Close() ? 0 : LastError();
}

int WinFileSystem::Copy(const CString& from, const CString& to, bool overwrite) {
  // CopyFile refuses to overwrite a hidden file; a hidden file's copy is hidden again.
  const DWORD target = GetFileAttributesW(to);
  // INVALID_FILE_ATTRIBUTES has all bits set, so it must be ruled out before a single attribute is
  // tested.
  if (overwrite && target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_HIDDEN))
    SetFileAttributesW(to, target & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  // CopyFileW's last argument means "fail if it exists", hence the inversion.
  if (!::CopyFileW(from, to, overwrite ? FALSE : TRUE)) return LastError();
  // The copy is the program's own (a backup it replaces at the next save): it does not keep the
  // source's read-only attribute.
  const DWORD copied = GetFileAttributesW(to);
  if (copied != INVALID_FILE_ATTRIBUTES && (copied & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(to, copied & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  return 0;
}

int WinFileSystem::MoveOver(const CString& target, const CString& replacement) {
  // Windows refuses to replace a read-only file; Wine would replace it. The user's read-only
  // file stays as it is on both.
  const DWORD existing = GetFileAttributesW(target);
  if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY)) return ERROR_ACCESS_DENIED;
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails, so the replacement must be on
  // the target's volume.
  return MoveFileExW(replacement, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : LastError();
}

int WinFileSystem::SetHidden(const CString& path) {
  const DWORD a = GetFileAttributesW(path);
  if (a == INVALID_FILE_ATTRIBUTES) return LastError();
  // The other attributes are kept by adding the bit to those just read.
  return SetFileAttributesW(path, a | FILE_ATTRIBUTE_HIDDEN) ? 0 : LastError();
}

int WinFileSystem::Remove(const CString& path) { return DeleteFileW(path) ? 0 : LastError(); }

// Makes one level only; the parent must exist. A folder that is already there counts as success, a
// file of that name does not.
int WinFileSystem::CreateFolder(const CString& path) {
  if (CreateDirectoryW(path, nullptr)) return 0;
  // Saved before GetFileAttributesW, which can overwrite the thread's last error.
  int e = LastError();
  DWORD a = GetFileAttributesW(path);
  if (e == ERROR_ALREADY_EXISTS && a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  return e;
}

// Gives bare names without the folder. The folder and pattern are joined as they are, so folder
// must end with a separator. No match and a failed search both give an empty list.
std::vector<CString> WinFileSystem::ListFiles(const CString& folder, const CString& pattern) {
  std::vector<CString> names;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(folder + pattern, &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return names;
}

std::vector<CString> WinFileSystem::ListFolders(const CString& folder) {
  std::vector<CString> names;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(folder + L"*", &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    // Windows lists the folder itself and its parent as entries; a caller that walked down into
    // them would never finish.
    const bool dots = std::wcscmp(found.cFileName, L".") == 0 || std::wcscmp(found.cFileName, L"..") == 0;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !dots) names.emplace_back(found.cFileName);
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return names;
}

// Gives the FILETIME as one 64-bit number, high half first, so times compare as plain integers:
// high 1 and low 5 give 4294967301. *time is written only on success, and a file already open
// elsewhere for reading or writing gives false.
bool WinFileSystem::LastWriteTime(const CString& path, std::uint64_t* time) {
  // Opened as the layout index has always opened it: for reading, shared with no one.
  HANDLE f = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  FILETIME written;
  const BOOL ok = GetFileTime(f, nullptr, nullptr, &written);
  CloseHandle(f);
  if (!ok) return false;
  *time = (static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  return true;
}
