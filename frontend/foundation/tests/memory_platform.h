// Test side of the configuration object: a file system in memory that behaves like the
// Windows one where it matters (names without regard to case, a file needs its folder, copy
// without overwrite refuses an existing target) and can fail any step, and a platform whose
// folders, locale and year the test chooses.
#pragma once
#include <cstdint>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "foundation/calibration_values.h"

namespace vk::testing {

inline std::string U8(const CString& text) { return text.ToUtf8(); }

inline CalibrationPoint CalPoint(int x, int y, int kind) {
  CalibrationPoint p;
  p.x = x;
  p.y = y;
  p.kind = kind;
  return p;
}

class MemoryFileSystem : public FileSystem {
 public:
  enum class Op { Write, Copy, Replace, Remove, MakeFolder, Hide, Append, Truncate };
  // Called before each changing operation: a non-zero result is the error the step fails with.
  std::function<int(Op op, const CString& path)> fault;
  // When 0 or more: that many changing operations succeed, then the program "stops": every
  // later change fails and does nothing (as if the process had been killed).
  int changesBeforeStop = -1;
  // When 0 or more: the next append writes only that many bytes and fails (a full disk).
  int appendStopsAfter = -1;
  std::vector<std::pair<Op, CString>> log;  // every changing operation tried

  void AddFolder(const CString& path) { m_folders[KeyOf(path)] = Trimmed(path); }
  void AddFile(const CString& path, const std::string& bytes) {
    m_files[KeyOf(path)] = {path, bytes};
    m_times[KeyOf(path)] = ++m_clock;
  }
  void SetWriteTime(const CString& path, std::uint64_t time) { m_times[KeyOf(path)] = time; }
  // The file exists but cannot be read (locked by another program, no permission), as on Windows.
  void MakeUnreadable(const CString& path, bool unreadable = true) {
    if (unreadable)
      m_unreadable.insert(KeyOf(path));
    else
      m_unreadable.erase(KeyOf(path));
  }
  // The file is read-only, as on Windows: it is read and copied, but never written, replaced,
  // copied over or removed (access denied). A copy of it is a plain file, as the Windows file
  // system's Copy makes it.
  void MakeReadOnly(const CString& path, bool readOnly = true) {
    if (readOnly)
      m_readOnly.insert(KeyOf(path));
    else
      m_readOnly.erase(KeyOf(path));
  }
  bool IsReadOnly(const CString& path) const { return m_readOnly.count(KeyOf(path)) > 0; }
  bool HasFile(const CString& path) const { return m_files.count(KeyOf(path)) > 0; }
  std::string Bytes(const CString& path) const {
    auto it = m_files.find(KeyOf(path));
    return it == m_files.end() ? std::string() : it->second.second;
  }
  // Paths of all files, for checking that nothing else was written.
  std::vector<CString> FilePaths() const {
    std::vector<CString> out;
    out.reserve(m_files.size());
    for (const auto& f : m_files) out.push_back(f.second.first);
    return out;
  }

  bool Exists(const CString& path) override {
    return m_files.count(KeyOf(path)) > 0 || m_folders.count(KeyOf(path)) > 0;
  }
  bool ReadAll(const CString& path, std::string& bytes) override {
    auto it = m_files.find(KeyOf(path));
    if (it == m_files.end() || m_unreadable.count(KeyOf(path))) return false;
    bytes = it->second.second;
    return true;
  }
  int WriteAll(const CString& path, std::string_view bytes) override {
    if (int e = Change(Op::Write, path)) return e;
    if (!m_folders.count(FolderOf(path))) return kPathNotFound;
    if (IsReadOnly(path)) return kAccessDenied;
    m_files[KeyOf(path)] = {path, std::string(bytes)};
    m_hidden.erase(KeyOf(path));
    m_times[KeyOf(path)] = ++m_clock;
    return 0;
  }
  int Copy(const CString& from, const CString& to, bool overwrite) override {
    if (int e = Change(Op::Copy, to)) return e;
    auto it = m_files.find(KeyOf(from));
    if (it == m_files.end()) return kFileNotFound;
    if (!overwrite && m_files.count(KeyOf(to))) return kFileExists;
    if (!m_folders.count(FolderOf(to))) return kPathNotFound;
    if (m_files.count(KeyOf(to)) && IsReadOnly(to)) return kAccessDenied;
    m_files[KeyOf(to)] = {to, it->second.second};
    m_times[KeyOf(to)] = ++m_clock;
    return 0;
  }
  int MoveOver(const CString& target, const CString& replacement) override {
    if (int e = Change(Op::Replace, target)) return e;
    auto it = m_files.find(KeyOf(replacement));
    if (it == m_files.end()) return kFileNotFound;
    if (m_files.count(KeyOf(target)) && IsReadOnly(target)) return kAccessDenied;
    std::string bytes = std::move(it->second.second);
    m_files.erase(it);
    m_files[KeyOf(target)] = {target, std::move(bytes)};
    m_hidden.erase(KeyOf(target));
    MakeReadOnly(target, IsReadOnly(replacement));
    MakeReadOnly(replacement, false);
    return 0;
  }
  int Remove(const CString& path) override {
    if (int e = Change(Op::Remove, path)) return e;
    if (m_files.count(KeyOf(path)) && IsReadOnly(path)) return kAccessDenied;
    m_hidden.erase(KeyOf(path));
    return m_files.erase(KeyOf(path)) ? 0 : kFileNotFound;
  }
  int CreateFolder(const CString& path) override {
    if (m_folders.count(KeyOf(path))) return 0;
    if (int e = Change(Op::MakeFolder, path)) return e;
    if (!m_folders.count(FolderOf(path))) return kPathNotFound;
    m_folders[KeyOf(path)] = Trimmed(path);
    return 0;
  }
  std::vector<CString> ListFiles(const CString& folder, const CString& pattern) override {
    std::vector<CString> names;
    CString lowPattern = pattern;
    lowPattern.MakeLower();
    for (const auto& f : m_files) {
      if (FolderOf(f.second.first) != KeyOf(folder)) continue;
      CString name = f.second.first.Mid(f.second.first.ReverseFind(L'\\') + 1);
      CString low = name;
      if (Matches(low.MakeLower().GetString(), lowPattern.GetString())) names.push_back(name);
    }
    return names;
  }

  std::vector<CString> ListFolders(const CString& folder) override {
    std::vector<CString> names;
    for (const auto& f : m_folders) {
      if (f.first == KeyOf(folder) || FolderOf(f.second) != KeyOf(folder)) continue;
      names.push_back(f.second.Mid(f.second.ReverseFind(L'\\') + 1));
    }
    return names;
  }
  bool LastWriteTime(const CString& path, std::uint64_t* time) override {
    if (!m_files.count(KeyOf(path)) || m_unreadable.count(KeyOf(path))) return false;
    *time = m_times[KeyOf(path)];
    return true;
  }

  int AppendBytes(const CString& path, std::string_view bytes, std::int64_t* offset) override {
    if (offset != nullptr) *offset = -1;
    if (int e = Change(Op::Append, path)) return e;
    if (!m_folders.count(FolderOf(path))) return kPathNotFound;
    if (IsReadOnly(path)) return kAccessDenied;
    auto it = m_files.find(KeyOf(path));
    if (it == m_files.end()) it = m_files.emplace(KeyOf(path), std::make_pair(path, std::string())).first;
    if (offset != nullptr) *offset = static_cast<std::int64_t>(it->second.second.size());
    m_times[KeyOf(path)] = ++m_clock;
    if (appendStopsAfter >= 0 && static_cast<size_t>(appendStopsAfter) < bytes.size()) {
      it->second.second.append(bytes.substr(0, static_cast<size_t>(appendStopsAfter)));
      appendStopsAfter = -1;
      return kDiskFull;
    }
    it->second.second.append(bytes);
    return 0;
  }
  int Truncate(const CString& path, std::int64_t length) override {
    if (int e = Change(Op::Truncate, path)) return e;
    if (IsReadOnly(path)) return kAccessDenied;
    auto it = m_files.find(KeyOf(path));
    if (it == m_files.end()) return kFileNotFound;
    if (length < 0 || static_cast<size_t>(length) > it->second.second.size()) return kInvalidParameter;
    it->second.second.resize(static_cast<size_t>(length));
    return 0;
  }
  int SetHidden(const CString& path) override {
    if (int e = Change(Op::Hide, path)) return e;
    auto it = m_files.find(KeyOf(path));
    if (it == m_files.end()) return kFileNotFound;
    m_hidden.insert(KeyOf(path));
    return 0;
  }
  // Hidden until the file is written or replaced again, as a new file's attributes are its own.
  bool IsHidden(const CString& path) const { return m_hidden.count(KeyOf(path)) > 0; }

  static constexpr int kFileNotFound = 2;
  static constexpr int kPathNotFound = 3;
  static constexpr int kAccessDenied = 5;
  static constexpr int kFileExists = 80;
  static constexpr int kInvalidParameter = 87;
  static constexpr int kDiskFull = 112;
  static constexpr int kStopped = 1117;  // the "device" is gone: the program was stopped

 private:
  std::map<std::wstring, std::pair<CString, std::string>> m_files;
  std::map<std::wstring, CString> m_folders;  // key -> the path as given
  std::map<std::wstring, std::uint64_t> m_times;
  std::uint64_t m_clock = 0x01DB000000000000ull;  // every change one tick later
  std::set<std::wstring> m_hidden;
  std::set<std::wstring> m_unreadable;
  std::set<std::wstring> m_readOnly;

  int Change(Op op, const CString& path) {
    log.emplace_back(op, path);
    if (changesBeforeStop == 0) return kStopped;
    if (changesBeforeStop > 0) --changesBeforeStop;
    return fault ? fault(op, path) : 0;
  }
  static std::wstring KeyOf(const CString& path) {
    CString p = path;
    p.MakeLower();
    while (p.GetLength() > 1 && p[p.GetLength() - 1] == L'\\') p = p.Left(p.GetLength() - 1);
    return p.ToStdWString();
  }
  static CString Trimmed(CString p) {
    while (p.GetLength() > 1 && p[p.GetLength() - 1] == L'\\') p = p.Left(p.GetLength() - 1);
    return p;
  }
  static std::wstring FolderOf(const CString& path) {
    CString p = path;
    while (p.GetLength() > 1 && p[p.GetLength() - 1] == L'\\') p = p.Left(p.GetLength() - 1);
    int slash = p.ReverseFind(L'\\');
    return KeyOf(slash > 0 ? p.Left(slash) : CString());
  }
  static bool Matches(const wchar_t* s, const wchar_t* p) {
    if (!*p) return !*s;
    if (*p == L'*') return Matches(s, p + 1) || (*s && Matches(s + 1, p));
    return *s && (*p == L'?' || *p == *s) && Matches(s + 1, p + 1);
  }
};

class FakePlatform : public AppPlatform {
 public:
  CString programFolder = L"C:\\Program Files\\Velkora\\";
  CString commonData = L"C:\\ProgramData";  // empty: the system gives none
  CString userLanguage = L"eng";
  int country = 49;
  bool imperial = false;
  int year = 2026;
  int day = 14, month = 12;  // with year: the local date
  MemoryFileSystem files;
  std::map<std::pair<std::wstring, unsigned>, CString> texts;  // (section, number) -> text
  std::vector<SaveResult> saveFailures;
  std::vector<std::pair<CString, std::vector<FileLineProblem>>> damaged;
  // Message boxes: each one shown, and the answers for the next ones in order; a box beyond
  // them gets the first button of its style (OK, Yes, Retry, Cancel).
  struct Box {
    void* owner;
    CString text, caption;
    unsigned style;
  };
  std::vector<Box> boxes;
  std::deque<int> boxAnswers;

  FakePlatform() {
    files.AddFolder(L"C:");
    files.AddFolder(L"C:\\Program Files");
    files.AddFolder(programFolder);
    files.AddFolder(L"C:\\ProgramData");
  }

  CString ProgramFolder() override { return programFolder; }
  bool CommonDataFolder(CString& folder, CString& problem) override {
    if (commonData.IsEmpty()) {
      problem = L"the shared application data folder (not given by the system)";
      return false;
    }
    folder = commonData;
    return true;
  }
  CString UserLanguage() override { return userLanguage; }
  int UserCountry() override { return country; }
  bool UsesImperialMeasures() override { return imperial; }
  int CurrentYear() override { return year; }
  void LocalDate(int& d, int& m, int& y) override {
    d = day;
    m = month;
    y = year;
  }
  FileSystem& Files() override { return files; }
  // Root texts are those of section L"".
  CString SectionText(const wchar_t* section, unsigned n) override {
    auto it = texts.find({section ? section : L"", n});
    return it == texts.end() ? CString() : it->second;
  }
  int ShowMessageBox(void* owner, const CString& text, const CString& caption, unsigned style) override {
    boxes.push_back({owner, text, caption, style});
    if (!boxAnswers.empty()) {
      int answer = boxAnswers.front();
      boxAnswers.pop_front();
      return answer;
    }
    switch (style & 0xF) {
      case msgbox::kYesNo:
      case 0x3:  // yes, no, cancel
        return msgbox::kIdYes;
      case msgbox::kRetryCancel:
        return msgbox::kIdRetry;
      case msgbox::kCancelTryContinue:
        return msgbox::kIdCancel;
      default:
        return msgbox::kIdOk;
    }
  }
  // No random generator: callers meet the failure they must handle.
  bool RandomBytes(void*, size_t) override { return false; }
  // Latin-1 as the code page: the characters below 256 kept, the others '?'.
  std::string AnsiBytes(const CString& text) override {
    std::string bytes;
    for (int i = 0; i < text.GetLength(); ++i) {
      const wchar_t c = text[i];
      bytes += static_cast<char>(static_cast<unsigned>(c) < 256 ? c : L'?');
    }
    return bytes;
  }
  void ReportSaveFailure(const SaveResult& result) override { saveFailures.push_back(result); }
  void ReportDamagedLines(const CString& path, const std::vector<FileLineProblem>& problems) override {
    damaged.emplace_back(path, problems);
  }
};

// A file of the source tree, by its path from the foundation's folder ("tests/x.ini",
// "../../content/velkora.ccc").
inline std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(VK_TEST_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string ShippedFile(const char* name) { return SourceFile(std::string("../../content/") + name); }

// The bytes of a text file in the front-end's text mode, made here by hand: the byte-order
// mark, each line feed as CR LF.
inline std::string TextModeBytes(const std::string& text) {
  std::string out = "\xEF\xBB\xBF";
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A configuration object as at start-up (defaults, paths, the data folder made) on a fake
// platform; Restart gives a second one on the same files, as at the program's next start.
struct StartedApp {
  FakePlatform platform;
  std::unique_ptr<CAppData> app;
  explicit StartedApp(int country = 49, bool imperial = false,
                      const std::function<void(FakePlatform&)>& install = nullptr) {
    platform.country = country;
    platform.imperial = imperial;
    if (install) install(platform);
    app = Restart();
  }
  std::unique_ptr<CAppData> Restart() {
    auto next = std::make_unique<CAppData>(platform);
    next->SetDefaults(2);
    next->BuildFilePaths();
    return next;
  }
};

}  // namespace vk::testing
