/*
 * Supplies two kinds of RecordFile, one over a C stdio stream and one over the program's
 * FileSystem, with a factory for each. The stdio kind leaves the repair of a short write to
 * rifle::AppendRecord, which uses its Length and Truncate; the other relies on AppendWhole for
 * that.
 */
#include "modes/rifle_history_file.h"

#include <cstdio>
#include <string>

#include "foundation/file_system.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

class StdioRecordFile : public RecordFile {
 public:
  explicit StdioRecordFile(std::FILE* file) : m_file(file) {}
  ~StdioRecordFile() override { std::fclose(m_file); }
  // The object owns the stream, and a copy would close it a second time.
  StdioRecordFile(const StdioRecordFile&) = delete;
  StdioRecordFile& operator=(const StdioRecordFile&) = delete;

  int64_t Length() override {
    if (std::fseek(m_file, 0, SEEK_END) != 0) return -1;
    return std::ftell(m_file);
  }
  bool Append(std::string_view bytes) override {
    const size_t written = std::fwrite(bytes.data(), 1, bytes.size(), m_file);
    // fwrite may only have filled the buffer; the flush makes a failed disk write show up here.
    return std::fflush(m_file) == 0 && written == bytes.size();
  }
  bool Truncate(int64_t length) override {
    // The cut works on the descriptor beneath the stream, so bytes still buffered must go out
    // first or they could be written after it.
    std::fflush(m_file);
#ifdef _WIN32
    return _chsize_s(_fileno(m_file), length) == 0;
#else
    return ftruncate(fileno(m_file), static_cast<off_t>(length)) == 0;
#endif
  }

 private:
  std::FILE* m_file;
};

// The length is not asked: AppendWhole cuts a short write back off itself.
class FileSystemRecordFile : public RecordFile {
 public:
  FileSystemRecordFile(FileSystem& files, const CString& path) : m_files(files), m_path(path) {}

  // rifle::AppendRecord takes -1 as unknown and skips its own Truncate.
  int64_t Length() override { return -1; }  // not known here; never asked (see above)
  bool Append(std::string_view bytes) override {
    return AppendWhole(m_files, m_path, bytes, nullptr) == 0;  // whole, through the program's files
  }
  bool Truncate(int64_t length) override {
    return m_files.Truncate(m_path, length) == 0;  // cut back through the program's files
  }

 private:
  FileSystem& m_files;
  CString m_path;
};

}  // namespace

// Nothing is opened here, so the result is never null and a bad path shows only when Append
// returns false.
std::unique_ptr<RecordFile> OpenAppendRecordFile(FileSystem& files, const CString& path) {
  return std::make_unique<FileSystemRecordFile>(files, path);
}

std::unique_ptr<RecordFile> OpenAppendRecordFile(const CString& path) {
#ifdef _WIN32
  std::FILE* file = _wfopen(path.GetString(), L"a+b");
#else
  std::FILE* file = std::fopen(path.ToUtf8().c_str(), "a+b");
#endif
  if (file == nullptr) return nullptr;
  return std::make_unique<StdioRecordFile>(file);
}
