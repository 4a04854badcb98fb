// The replay log's files through the C library: binary streams, so the log's bytes are exactly
// what CReplayLog writes (its own line ends and byte-order mark).
#include <cerrno>
#include <cstdio>

#include "results/replay_log.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

class StdioReplayLogStream : public ReplayLogStream {
 public:
  explicit StdioReplayLogStream(std::FILE* file) : m_file(file) {}
  ~StdioReplayLogStream() override { Close(); }
  StdioReplayLogStream(const StdioReplayLogStream&) = delete;
  StdioReplayLogStream& operator=(const StdioReplayLogStream&) = delete;

  // The place stays where it was.
  std::int64_t Size() override {
    const std::int64_t at = Tell();
    if (at < 0 || !SeekTo(0, SEEK_END)) return -1;
    const std::int64_t size = Tell();
    // Going back to the old place is part of the job: if that fails the result is -1, although the
    // size is known.
    return SeekTo(at, SEEK_SET) ? size : -1;
  }
  bool Seek(std::int64_t offset) override { return SeekTo(offset, SEEK_SET); }
  std::int64_t Read(char* buffer, std::size_t size) override {
    const std::size_t got = std::fread(buffer, 1, size, m_file);
    // Zero bytes without an error is the end of the file; bytes got before an error are still
    // returned as a short count.
    if (got == 0 && std::ferror(m_file)) return -1;
    return static_cast<std::int64_t>(got);
  }
  int Append(std::string_view bytes) override {
    // Moving to the end also gives the repositioning that C requires between a read and a write on
    // an update stream.
    if (!SeekTo(0, SEEK_END)) return Failed();
    errno = 0;
    const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), m_file);
    // Without the flush a full disk might show up in a later call, after this one had returned 0.
    if (written != bytes.size() || std::fflush(m_file) != 0) return Failed();
    return 0;
  }
  bool Truncate(std::int64_t length) override {
    // Buffered bytes go out first, since the cut is made on the descriptor beneath the stream and
    // a later flush could lengthen the file again.
    std::fflush(m_file);
#ifdef _WIN32
    return _chsize_s(_fileno(m_file), length) == 0;
#else
    return ftruncate(fileno(m_file), static_cast<off_t>(length)) == 0;
#endif
  }
  int Close() override {
    // A second call, such as the destructor's after an explicit Close, does nothing.
    if (m_file == nullptr) return 0;
    errno = 0;
    const int result = std::fclose(m_file);
    m_file = nullptr;
    return result == 0 ? 0 : Failed();
  }

 private:
  std::FILE* m_file;

  bool SeekTo(std::int64_t offset, int origin) {
#ifdef _WIN32
    return _fseeki64(m_file, offset, origin) == 0;
#else
    return fseeko(m_file, static_cast<off_t>(offset), origin) == 0;
#endif
  }
  std::int64_t Tell() {
#ifdef _WIN32
    return _ftelli64(m_file);
#else
    return ftello(m_file);
#endif
  }
  // EIO stands in when errno is 0, so that a failure is not returned as 0, which means success.
  static int Failed() { return errno != 0 ? errno : EIO; }
};

class StdioReplayLogStorage : public ReplayLogStorage {
 public:
  std::unique_ptr<ReplayLogStream> Open(const CString& path, Mode mode, int& error) override {
    errno = 0;
#ifdef _WIN32
    // Update mode needs an existing file; the last choice creates the file or empties an old one.
    const wchar_t* how = mode == kRead ? L"rb" : mode == kUpdate ? L"r+b" : L"wb";
    std::FILE* file = _wfopen(path.GetString(), how);
#else
    const char* how = mode == kRead ? "rb" : mode == kUpdate ? "r+b" : "wb";
    std::FILE* file = std::fopen(path.ToUtf8().c_str(), how);
#endif
    if (file == nullptr) {
      error = errno != 0 ? errno : ENOENT;
      return nullptr;
    }
    error = 0;
    return std::make_unique<StdioReplayLogStream>(file);
  }
  int Remove(const CString& path) override {
    errno = 0;
#ifdef _WIN32
    const int result = _wremove(path.GetString());
#else
    const int result = std::remove(path.ToUtf8().c_str());
#endif
    return result == 0 ? 0 : (errno != 0 ? errno : EIO);
  }
};

}  // namespace

ReplayLogStorage& SystemReplayLogStorage() {
  static StdioReplayLogStorage storage;
  return storage;
}
