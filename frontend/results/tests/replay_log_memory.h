// The replay log's files in memory, for the tests and the fuzz target: each file a byte string,
// and faults to order: an open that fails, a write that stops part-way (the bytes up to the limit
// land, as on a full disk), a removal that fails, a hook at each block read.
#pragma once
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "results/replay_log.h"

namespace vk::testing {

class MemoryReplayLogStorage : public ReplayLogStorage {
 public:
  std::map<std::wstring, std::string> files;
  int openError = 0;         // the next opens fail with it (0: they work)
  long long writeRoom = -1;  // bytes the writes may still add, -1 without limit
  int writeError = 28;       // what a write that runs out answers (ENOSPC)
  int removeError = 0;       // Remove fails with it
  bool truncateFails = false;
  std::function<void(long long bytesRead)> onRead;  // after each block read

  std::string& File(const wchar_t* path) { return files[path]; }
  bool Has(const wchar_t* path) const { return files.count(path) != 0; }

  std::unique_ptr<ReplayLogStream> Open(const CString& path, Mode mode, int& error) override;
  int Remove(const CString& path) override {
    if (removeError != 0) return removeError;
    return files.erase(path.GetString()) != 0 ? 0 : 2;
  }
};

class MemoryReplayLogStream : public ReplayLogStream {
 public:
  MemoryReplayLogStream(MemoryReplayLogStorage& storage, std::string& bytes) : m_storage(storage), m_bytes(bytes) {}
  std::int64_t Size() override { return static_cast<std::int64_t>(m_bytes.size()); }
  bool Seek(std::int64_t offset) override {
    if (offset < 0) return false;
    m_at = static_cast<std::size_t>(offset);
    return true;
  }
  std::int64_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = m_at >= m_bytes.size() ? 0 : std::min(size, m_bytes.size() - m_at);
    std::copy_n(m_bytes.data() + m_at, n, buffer);
    m_at += n;
    m_read += static_cast<long long>(n);
    if (n != 0 && m_storage.onRead) m_storage.onRead(m_read);
    return static_cast<std::int64_t>(n);
  }
  int Append(std::string_view bytes) override {
    std::size_t n = bytes.size();
    if (m_storage.writeRoom >= 0) n = std::min<std::size_t>(n, static_cast<std::size_t>(m_storage.writeRoom));
    m_bytes += bytes.substr(0, n);
    if (m_storage.writeRoom >= 0) m_storage.writeRoom -= static_cast<long long>(n);
    return n == bytes.size() ? 0 : m_storage.writeError;
  }
  bool Truncate(std::int64_t length) override {
    if (m_storage.truncateFails || length < 0) return false;
    m_bytes.resize(static_cast<std::size_t>(length));
    return true;
  }
  int Close() override { return 0; }

 private:
  MemoryReplayLogStorage& m_storage;
  std::string& m_bytes;
  std::size_t m_at = 0;
  long long m_read = 0;
};

inline std::unique_ptr<ReplayLogStream> MemoryReplayLogStorage::Open(const CString& path, Mode mode, int& error) {
  error = openError;
  if (openError != 0) return nullptr;
  const auto it = files.find(path.GetString());
  if (mode != kCreate && it == files.end()) {
    error = 2;
    return nullptr;
  }
  std::string& bytes = files[path.GetString()];
  if (mode == kCreate) bytes.clear();
  return std::make_unique<MemoryReplayLogStream>(*this, bytes);
}

}  // namespace vk::testing
