/*
 * Builds whole-file saves and record appends on the FileSystem interface, and holds two helpers
 * for file names and text bytes. Both writers clean up after a partial write themselves and hand
 * back the system's error number. SaveFailureStepMessage turns the step at which a save stopped
 * into a message number.
 */
#include "foundation/file_system.h"

#include "foundation/text_file.h"

SaveResult SaveFileSafely(FileSystem& files, const CString& path, std::string_view bytes, bool keepPrevious) {
  SaveResult result;
  result.path = path;
  if (path.IsEmpty()) {
    result.step = SaveResult::NoPath;
    return result;
  }
  const CString temporary = path + L".tmp";
  const CString backup = path + L".bak";
  // The error number is taken before Remove runs and the result of Remove is dropped, so the
  // caller sees why the step failed, not how the cleanup went.
  auto fail = [&](SaveResult::Step step, int error, const CString& stepPath) {
    result.step = step;
    result.error = error;
    result.stepPath = stepPath;
    // A half-written or unused new file must not linger; the file itself is untouched.
    files.Remove(temporary);
    return result;
  };

  if (int e = files.WriteAll(temporary, bytes)) return fail(SaveResult::WriteTemporary, e, temporary);
  if (keepPrevious && files.Exists(path)) {
    // Overwriting is needed because an earlier save has usually left a ".bak" behind.
    if (int e = files.Copy(path, backup, true)) return fail(SaveResult::KeepPrevious, e, backup);
  }
  if (int e = files.MoveOver(path, temporary)) return fail(SaveResult::PutInPlace, e, path);
  return result;
}

unsigned SaveFailureStepMessage(SaveResult::Step step) {
  switch (step) {
    case SaveResult::NoPath:
      return 2;
    case SaveResult::WriteTemporary:
      return 3;
    case SaveResult::KeepPrevious:
      return 4;
    case SaveResult::ReadPrevious:
      return 6;
    case SaveResult::Saved:
    case SaveResult::PutInPlace:
      break;
  }
  return 5;
}

int AppendWhole(FileSystem& files, const CString& path, std::string_view bytes, std::int64_t* offset) {
  // Stays -1 when AppendBytes fails before it learns the file's length; then there is no known
  // point to cut back to.
  std::int64_t start = -1;
  const int error = files.AppendBytes(path, bytes, &start);
  // A short record would be read as the start of the next one.
  if (error != 0 && start >= 0) files.Truncate(path, start);
  if (offset != nullptr) *offset = start;
  return error;
}

std::string Utf8TextFileBytes(const CString& text) {
  return std::string("\xEF\xBB\xBF") + CTextFile::Encode(text.View());
}

bool IsDeviceFileName(const CString& name) {
  // The first dot counts, not the last: "nul.tar.gz" has the base "nul".
  int end = name.Find(L'.');
  if (end < 0) end = name.GetLength();
  while (end > 0 && name[end - 1] == L' ') --end;
  CString base = name.Left(end);
  base.MakeUpper();
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
    if (base == device) return true;
  // The length test keeps "COM" and "COM10" ordinary names.
  if (base.GetLength() != 4 || !(base.Left(3) == L"COM" || base.Left(3) == L"LPT")) return false;
  const wchar_t digit = base[3];
  return (digit >= L'0' && digit <= L'9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}
