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
    if (int e = files.Copy(path, backup, true)) return fail(SaveResult::KeepPrevious, e, backup);
  }
  if (int e = files.MoveOver(path, temporary)) return fail(SaveResult::PutInPlace, e, path);
  return result;
}

int AppendWhole(FileSystem& files, const CString& path, std::string_view bytes, std::int64_t* offset) {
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
