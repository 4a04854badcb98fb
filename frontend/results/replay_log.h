// CReplayLog: the replay log "replayv4.csv" of the data folder, one line per shot the 3D view
// showed. The main frame replays its records, the report generator scans it whole.
//
// The file: UTF-8 text with the byte-order mark; line 0 the header "DD,MM,YY,HH,MM,Layout,
// Station,Yardage,", record n on line n. A record is 75 comma-separated fields: the date and
// time, the layout's name (in double quotes when it holds a comma), station, yardage, UserID,
// GunID, the choke key of the barrel that fired, the station's place, the four launch
// variations, the simulator's shot words and the engine's evaluation record field by field.
//
// The file is opened and closed within each operation: nothing stays open between calls, so a
// log may be made for one call (the 3D view's writes) or kept (replay mode, the generator).
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/cstring.h"
#include "results/replay_shot.h"

class CAppData;
class CUserDetails;
class CUserDetailsArray;

// ---- the file underneath: the C library's files in the program, memory in tests -----------

class ReplayLogStream {
 public:
  virtual ~ReplayLogStream() = default;
  // The file's size; the place to read from stays.
  virtual std::int64_t Size() = 0;
  virtual bool Seek(std::int64_t offset) = 0;
  // Up to size bytes from the current place: the count read, 0 at the end, -1 when it failed.
  virtual std::int64_t Read(char* buffer, std::size_t size) = 0;
  // Writes at the end: 0, or the system's error number when not every byte was written.
  virtual int Append(std::string_view bytes) = 0;
  // Cuts the file back to a length (a line that could not be written whole is taken out).
  virtual bool Truncate(std::int64_t length) = 0;
  // 0, or the system's error number when what was written could not be flushed.
  virtual int Close() = 0;
};

class ReplayLogStorage {
 public:
  enum Mode {
    kRead,    // an existing file
    kUpdate,  // an existing file, read and written
    kCreate,  // a new, empty file (one that exists is emptied)
  };
  virtual ~ReplayLogStorage() = default;
  // Null with the system's error number (2 for a missing file) when it cannot be opened.
  virtual std::unique_ptr<ReplayLogStream> Open(const CString& path, Mode mode, int& error) = 0;
  // 0 or the system's error number.
  virtual int Remove(const CString& path) = 0;
};

// The C library's files (wide paths on Windows, UTF-8 paths elsewhere).
ReplayLogStorage& SystemReplayLogStorage();

// ---- what a full scan gives per record ----------------------------------------------------

struct ReplayLogEntry {
  CUserDetails* shooter = nullptr;  // null when the UserID is no longer known; not owned
  CString layoutName;
  std::int64_t fileTime = 0;  // local date and time in 100 ns units from 1601, seconds 0
  int pairPlace = 1;          // 1 first shot, 2 second shot of a pair
  int barrel = 0;             // the barrel that fired
  int stationPlace = 0;       // the station's place in the layout's list, from 1
  int gunId = -1;             // -1 when the record has no known gun
  std::int64_t offset = 0;    // of the record's line in the file
};
using ReplayLogEntryList = std::vector<std::unique_ptr<ReplayLogEntry>>;

// Where a replayed shot goes: the main frame loads the shot's layout, then shows the shot.
class ReplayTarget {
 public:
  virtual ~ReplayTarget() = default;
  virtual void LoadReplayLayout(const CReplayShot& shot) = 0;
  virtual void ShowReplayedShot(const CReplayShot& shot) = 0;
};

class CReplayLog : public ReplayLogWriter {
 public:
  static constexpr const char* kHeader = "DD,MM,YY,HH,MM,Layout,Station,Yardage,";
  static constexpr const wchar_t* kFileName = L"replayv4.csv";
  static constexpr int kFieldCount = 75;
  static constexpr std::size_t kBlockSize = 16384;
  static constexpr std::size_t kLineLimit = 2000;  // a line's bytes beyond it are dropped

  // The log of a file. The configuration gives the shooters that records name and the chokes;
  // without it records read back without shooter and gun.
  explicit CReplayLog(const CString& path, const CAppData* app = nullptr,
                      ReplayLogStorage& storage = SystemReplayLogStorage());
  // The data folder's "replayv4.csv".
  explicit CReplayLog(const CAppData& app, ReplayLogStorage& storage = SystemReplayLogStorage());
  ~CReplayLog() override = default;
  CReplayLog(const CReplayLog&) = delete;
  CReplayLog& operator=(const CReplayLog&) = delete;

  static CString DataFolderPath(const CAppData& app);
  const CString& Path() const { return m_path; }

  // Appends one record (a missing file is made with the header first). 0, or the system's
  // error number when the record could not be written whole: then the file is as it was.
  int AppendShot(const CReplayShot* shot) override;
  // Deletes the file and makes it anew with the header only: 1, or 0 when it could not be
  // deleted (then nothing is made).
  int Reset();
  // The file open for ReadRecordAt; 0 or the system's error number.
  int OpenForReading(std::unique_ptr<ReplayLogStream>& stream);
  // The record at a scanned entry's offset, fully parsed: 1, or -1 when it cannot be read.
  int ReadRecordAt(ReplayLogStream& stream, const ReplayLogEntry& entry, CReplayShot& shot);

  // Read by a scan after each line: the scan stops and answers -1. A cancel made before the
  // scan began stops the next scan; each scan that stops takes its cancel.
  void CancelScan() { m_cancel = true; }
  // The whole file into the list (the list's entries are replaced): the number of records.
  int ListRecords(ReplayLogEntryList& list);
  // n -1: a full scan (with a list, every record summarised); the number of records, -1 when
  // the file cannot be read or the scan was cancelled. n from 1: record n, parsed into the
  // shot when one is given; 1, or -1 when there is no such record or its line is empty.
  int Scan(int n, CReplayShot* shot, ReplayLogEntryList* list);
  // Fills the shot from a record's line (UTF-8); header-only takes the fields the list shows.
  void ParseLine(std::string_view line, CReplayShot& shot, bool headerOnly);

  // Record n (-1 the last) to the frame: its layout, then the shot. False when not found.
  bool ReplayShot(ReplayTarget& frame, int n);

  // A record's line as AppendShot writes it, without its line end.
  static std::string FormatRecord(const CReplayShot& shot);

  int LastRecord() const { return m_lastRecord; }
  int RecordCount() const { return m_recordCount; }
  // The file's size and the bytes read so far by the scan in progress, for its progress bar.
  std::int64_t FileSize() const { return m_fileSize; }
  std::int64_t BytesRead() const { return m_bytesRead; }

 private:
  int m_lastRecord = -1;
  std::atomic<int> m_recordCount{-1};
  std::atomic<std::int64_t> m_fileSize{-1};
  std::atomic<std::int64_t> m_bytesRead{0};
  CString m_path;
  std::atomic<bool> m_cancel{false};
  int m_lastBarrel = 0;     // of the record parsed last
  int m_lastPairPlace = 0;  // and its place in a pair
  const CAppData* m_app;
  ReplayLogStorage* m_storage;

  int WriteNewFile(std::string_view firstLine);
  void ParseFields(std::string_view line, CReplayShot& shot, bool headerOnly) const;
  void TrackPair(int barrel);
};
