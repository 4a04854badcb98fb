// Competitions: a layout shot for a fixed number of rounds until a closing day, each round's
// kill count kept and the best sent to the score service. The store keeps every competition in
// "velkora.cmp" in the data folder, one checksummed 1024-byte record each; CCompetition is an
// in-memory copy for the dialogs and the competition session. The checksum's fixed text and
// the export's cipher key only show tampering: anyone holding the program can compute them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/shot_log.h"
#include "foundation/app_data.h"
#include "platform/core/cstring.h"

class CJsonRoot;
class FileSystem;
struct GunValues;
struct ShooterValues;

#pragma pack(push, 1)
// The block a world resource file gives for a competition.
struct CompetitionDefinition {
  std::uint32_t key;
  std::uint32_t roundsAllowed;
  char closingDay[12];  // "dd/mm/yyyy", any separators, the rest zero
};

struct CompetitionFileRecord {
  std::uint32_t key;
  std::uint32_t roundsAllowed;  // at most kCompetitionScoreSlots
  std::int64_t closingMoment;   // seconds since 1970 UTC; shooting counts while now is below it
  std::uint32_t roundsShot;
  std::uint32_t scores[10];  // kill counts in the order shot
  std::uint32_t flags;       // CompetitionFlags
  char layoutPath[304];      // ANSI, zero-terminated: the ".comp" layout
  char layoutName[256];
  char bestScoreText[128];  // the score card's marks of the best round
  std::uint8_t reserved[268];
  std::uint32_t checksum;
};
#pragma pack(pop)
static_assert(sizeof(CompetitionDefinition) == 20, "definition size");
static_assert(offsetof(CompetitionDefinition, closingDay) == 8, "closing day");
static_assert(sizeof(CompetitionFileRecord) == 1024, "record size");
static_assert(offsetof(CompetitionFileRecord, closingMoment) == 8, "closing moment");
static_assert(offsetof(CompetitionFileRecord, roundsShot) == 16, "rounds shot");
static_assert(offsetof(CompetitionFileRecord, scores) == 20, "scores");
static_assert(offsetof(CompetitionFileRecord, flags) == 60, "flags");
static_assert(offsetof(CompetitionFileRecord, layoutPath) == 64, "layout path");
static_assert(offsetof(CompetitionFileRecord, layoutName) == 368, "layout name");
static_assert(offsetof(CompetitionFileRecord, bestScoreText) == 624, "best-score text");
static_assert(offsetof(CompetitionFileRecord, checksum) == 1020, "checksum");

constexpr std::uint32_t kCompetitionScoreSlots = 10;

enum CompetitionFlags : std::uint32_t {
  kCompetitionExpired = 0x1,
  kCompetitionStarted = 0x2,
  kCompetitionUploadPending = 0x4,
  kCompetitionRoundUnderWay = 0x8,
};

inline constexpr wchar_t kCompetitionStoreFile[] = L"velkora.cmp";

// The checksum's fixed text (the record mixes in a twelfth zero byte) and the export's cipher
// key are the settings CompetitionSeal and CompetitionExportKey.
inline constexpr const wchar_t* kDefaultCompetitionSeal = kCompetitionSealDefault;
inline constexpr const wchar_t* kDefaultCompetitionExportKey = kCompetitionExportKeyDefault;

// Conversions to and from the thread's ANSI code page.
class AnsiCodePage {
 public:
  virtual ~AnsiCodePage() = default;
  virtual std::string ToAnsi(const CString& text) = 0;
  virtual CString FromAnsi(std::string_view bytes) = 0;
};

// Latin-1 both ways, '?' for what it cannot hold: the portable stand-in of the ANSI code page.
class Latin1CodePage : public AnsiCodePage {
 public:
  std::string ToAnsi(const CString& text) override;
  CString FromAnsi(std::string_view bytes) override;
};

// The clock as the store reads it.
class CompetitionClock {
 public:
  virtual ~CompetitionClock() = default;
  // Seconds since 1970 UTC.
  virtual std::int64_t Now() = 0;
  // 00:00:00 of the day in local standard time (daylight saving never applied), as seconds
  // since 1970 UTC; -1 when the date cannot be represented.
  virtual std::int64_t LocalStandardMidnight(int year, int month, int day) = 0;
};

// The C library's clock and time zone (TZ).
class SystemCompetitionClock : public CompetitionClock {
 public:
  std::int64_t Now() override;
  std::int64_t LocalStandardMidnight(int year, int month, int day) override;
};

// Bytes from the system's random source; false when it gave none.
using RandomByteSource = std::function<bool(std::uint8_t* buffer, std::size_t count)>;

// What the store needs of the program around it. Every member must outlive the store.
struct CompetitionEnvironment {
  FileSystem* files = nullptr;
  CString dataFolder;  // with its '\'
  CompetitionClock* clock = nullptr;
  AnsiCodePage* codePage = nullptr;
  CString seal = kDefaultCompetitionSeal;
  CString exportKey = kDefaultCompetitionExportKey;
  // The layout's name ("#NAME", else its file name); false when the layout cannot be loaded.
  std::function<bool(const CString& path, CString& name)> readLayoutName;
  // Posts the upload's JSON text as "data" to "/uploadscore"; 0 when the service took it.
  std::function<int(const CJsonRoot& root)> sendScores;
  RandomByteSource randomBytes;
  // Notes of what went wrong without failing (a file left visible); may be empty.
  std::function<void(const CString& note)> log;
};

class CCompetitionStore;

class CCompetition {
 public:
  CCompetition() = default;
  // An unfinished round (shots in the log, not expired) is stored as shot, without upload.
  ~CCompetition();
  CCompetition(const CCompetition&) = delete;
  CCompetition& operator=(const CCompetition&) = delete;

  std::unique_ptr<CCompetition> Clone() const;

  void RecordRound();
  void RecordRoundAndUpload(std::uint32_t serialNumber, const wchar_t* bestScoreText, const GunValues* gun,
                            const ShooterValues* shooter);
  // 1 while a round may be shot (or when expired, which the open dialog reports), else -1.
  int CanShoot() const;
  int GetRoundNumber() const { return static_cast<int>(roundsShot) + 1; }
  int GetRoundsAllowed() const { return static_cast<int>(roundsAllowed); }
  int GetScore() const { return shotLog.GetKillCount(); }
  bool MarkStarted();
  bool MarkRoundUnderWay();

  std::uint32_t key = 0;
  CString name;
  std::int64_t lastValidSecond = 0;
  std::uint32_t roundsAllowed = 0;
  std::uint32_t roundsShot = 0;
  std::string layoutPath;  // ANSI, as in the record
  bool expired = false;
  bool started = false;
  CShotLog shotLog;                    // the round being shot
  CCompetitionStore* store = nullptr;  // never owned; null for a copy made outside a store
};

class CCompetitionList {
 public:
  CCompetitionList() = default;
  CCompetitionList(const CCompetitionList&) = delete;
  CCompetitionList& operator=(const CCompetitionList&) = delete;

  // The store's current competitions; their number.
  int LoadCurrent(CCompetitionStore& store);
  void Clear() { m_items.clear(); }
  int GetCount() const { return static_cast<int>(m_items.size()); }
  CCompetition* Get(int n) const { return m_items[static_cast<std::size_t>(n)].get(); }
  void Append(std::unique_ptr<CCompetition> item) { m_items.push_back(std::move(item)); }

 private:
  std::vector<std::unique_ptr<CCompetition>> m_items;
};

// The outcome of an export, for the dialogs to show.
struct CompetitionExportResult {
  enum Outcome {
    Written,
    NothingToExport,  // the store holds no competition: no file
    NoRandomBytes,    // the system's random source failed: no file
    CannotWrite,      // the file could not be written: nothing left at the path
  };
  Outcome outcome = Written;
  int error = 0;  // the system's error number of CannotWrite
  bool ok() const { return outcome == Written; }
};

class CCompetitionStore {
 public:
  explicit CCompetitionStore(CompetitionEnvironment environment);
  CCompetitionStore(const CCompetitionStore&) = delete;
  CCompetitionStore& operator=(const CCompetitionStore&) = delete;

  // Reads the file; false, keeping the records in memory, when it cannot be read.
  bool Load();
  // Replaces the file safely and hides it; false when the file could not be replaced (it then
  // holds its previous contents; the records in memory keep the change). Hiding it is not part
  // of success: a file left visible is noted and hidden at the next save.
  // A load that dropped damaged records writes the file as it was read to "velkora.cmp.bak" at
  // once; the saves of that run leave the copy alone, and none is made while the copy cannot be
  // written. The copy is kept until the first save of a run whose load dropped nothing.
  bool Save();
  // False when a competition with the key is stored already (nothing changes then) or the
  // save failed. Rounds beyond the ten score slots are not allowed.
  bool Add(const CompetitionDefinition* definition, const CString& layoutPath);
  // Copies of the competitions that can still be shot into current, of the finished ones into
  // finished (may be null); finished records with nothing to upload leave the store. The size
  // of current.
  int List(CCompetitionList* current, CCompetitionList* finished);
  // Stores the round's kill count in the next slot; false when the key is unknown, every slot
  // is used or the save failed.
  bool AddScore(std::uint32_t key, const CShotLog* round, const wchar_t* bestScoreText);
  void Refresh(CCompetition* competition);
  bool SetFlags(std::uint32_t key, std::uint32_t bits);
  bool MarkStarted(std::uint32_t key) { return SetFlags(key, kCompetitionStarted); }
  bool MarkRoundUnderWay(std::uint32_t key) { return SetFlags(key, kCompetitionRoundUnderWay); }
  bool ClearPendingUploads();
  int CountPendingUploads() const;
  // The pending best scores as an array of score uploads; the number of records in the store.
  int BuildUploadJson(CJsonRoot* root, std::uint32_t serialNumber, const GunValues* gun, const ShooterValues* shooter);
  // 0 when nothing was stored or the upload succeeded; else the number of records.
  int UploadScores(std::uint32_t serialNumber, const GunValues* gun, const ShooterValues* shooter);
  // The pending scores, enciphered, written to path.
  CompetitionExportResult Export(const CString& path, std::uint32_t serialNumber, const GunValues* gun,
                                 const ShooterValues* shooter);
  // Competition files opened directly are not a format of this system.
  bool ImportFile(const CString& path) { return false; }

  int GetCount() const { return static_cast<int>(m_records.size()); }
  const CompetitionFileRecord& GetRecord(int n) const { return m_records[static_cast<std::size_t>(n)]; }
  // The checksum the record should carry.
  std::uint32_t ComputeChecksum(const CompetitionFileRecord& record) const;
  CString FilePath() const { return m_env.dataFolder + kCompetitionStoreFile; }
  AnsiCodePage& CodePage() const { return *m_env.codePage; }

 private:
  CompetitionFileRecord* Find(std::uint32_t key);
  void Seal(CompetitionFileRecord& record) const { record.checksum = ComputeChecksum(record); }
  std::unique_ptr<CCompetition> Copy(const CompetitionFileRecord& record);

  CompetitionEnvironment m_env;
  std::unique_ptr<CompetitionClock> m_ownClock;  // when the environment gave none
  std::unique_ptr<AnsiCodePage> m_ownCodePage;
  std::vector<CompetitionFileRecord> m_records;
  bool m_droppedAtLoad = false;  // the last load dropped damaged records
  std::string m_readBytes;       // what that load read, while ".bak" does not hold it yet
  bool BackUpDropped();          // ".bak" holds the file as that load read it
};

// The store of the process, made and loaded by the first call after SetCompetitionEnvironment.
void SetCompetitionEnvironment(CompetitionEnvironment environment);
CCompetitionStore& GetCompetitionStore();

// The closing moment of a definition's closing day: the midnight that ends it, local standard
// time; -1 when the date cannot be represented.
std::int64_t CompetitionClosingMoment(const char closingDay[12], CompetitionClock& clock);
// The export file of an ANSI text: its length, the CRC-32 of the zero-padded text, the vector,
// then the padded text enciphered in chained blocks.
std::string EncipherCompetitionExport(std::string_view text, const std::uint8_t vector[12], const std::uint8_t key[12]);
// The export key setting as the cipher's 12 bytes; the default key when the text is not 24 hex
// digits.
void CompetitionExportKeyBytes(const CString& text, std::uint8_t key[12]);
