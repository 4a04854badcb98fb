// UserAccessFile: access control and credit accounting in "velkora.dua" (data folder). A 64-byte
// header (access mode, payment option bits, charging flag, checksum) and 64-byte records (UserID,
// level, password key, credit and usage counters). Portable: the file goes through
// AppPlatform::Files(), read whole and written back safely.
//
// Passwords are never stored. A record holds a 16-byte PBKDF2-HMAC-SHA-256 key of the UTF-8
// password with its own random salt and iteration count. Records of older files hold the MD5 of
// the password's ANSI bytes (bytes 32-63 all zero); they are still checked, and rewritten in the
// new form at their first successful check.
//
//   UserAccessFile access(TheAppData, &shooter);
//   if (access.AskUserPasswordOrSet(nullptr) != 1) return;   // through PasswordQuestions
//   if (int charge = access.GetCharge(targets, clays)) ...   // the credit does not cover it
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/file_system.h"
#include "platform/core/cstring.h"

class AppPlatform;
class CAppData;

struct UserAccessHeader {
  std::uint32_t magic;           // kUserAccessMagic: the bytes "0Uk" "V"
  std::int32_t accessMode;       // 0 off, 1 on
  std::uint32_t paymentOptions;  // kPay* bits
  std::int32_t chargingFlag;     // 0 or 1
  std::uint8_t zero[40];
  std::uint32_t checksum;          // CChecksum of bytes 0-55
  std::uint32_t creationChecksum;  // CChecksum of the new file's first 128 bytes (this field 0); never read
};
static_assert(sizeof(UserAccessHeader) == 64, "one block");
static_assert(offsetof(UserAccessHeader, checksum) == 56 && offsetof(UserAccessHeader, creationChecksum) == 60,
              "checksums at the end of the block");

struct UserAccessRecord {
  std::int32_t userId;   // the shooter's UserID; 0 in the administrator record
  std::int32_t level;    // kLevelUser, kLevelOne or kLevelAdministrator
  std::uint8_t key[16];  // PBKDF2 key; in old records the MD5 of the ANSI password
  std::int32_t credit;   // minus the remaining credit; every charge is added
  std::int32_t usage;    // total charged so far
  std::uint32_t scheme;  // kAccessKeyScheme, or 0 in old records
  std::uint32_t iterations;
  std::uint8_t salt[16];
  std::uint8_t zero[8];
};
static_assert(sizeof(UserAccessRecord) == 64, "one block");
static_assert(offsetof(UserAccessRecord, key) == 8 && offsetof(UserAccessRecord, credit) == 24 &&
                  offsetof(UserAccessRecord, scheme) == 32 && offsetof(UserAccessRecord, iterations) == 36 &&
                  offsetof(UserAccessRecord, salt) == 40,
              "the record's fields at their file offsets");

constexpr std::uint32_t kUserAccessMagic = 0x566B5530;
constexpr std::uint32_t kAccessKeyScheme = 0x32424B50;  // "PBK2": PBKDF2-HMAC-SHA-256
// About a quarter of a second per check under Wine on the machine the count was chosen on.
constexpr std::uint32_t kAccessKeyIterations = 32000;
// A record claiming more is damaged or hostile: it never matches instead of stalling a check.
constexpr std::uint32_t kAccessKeyMaxIterations = 10000000;
constexpr int kUserAccessBlock = 64;

enum AccessLevel { kLevelNone = -1, kLevelUser = 0, kLevelOne = 1, kLevelAdministrator = 2 };
enum PaymentOption : std::uint32_t { kPayShootersPay = 1, kPayRefuseUncovered = 2, kPayPerClay = 4 };
// LoadHeader's answer when the file cannot be read.
constexpr int kAccessFileUnreadable = 2;
// Root message: the access file was damaged and made anew (caption: root message 1).
constexpr unsigned kAccessFileMadeAnewMessage = 533;

// The shooter an access object speaks for: his UserID and name.
struct AccessShooter {
  int userId = 0;
  CString name;
};

class UserAccessFile;
class ProjectorMessageTarget;

// The password dialogs, as the access file asks them; tests answer them.
class PasswordQuestions {
 public:
  virtual ~PasswordQuestions() = default;
  // The password dialog for a required level (0 own, 1, 2 administrator); its OK runs
  // UserAccessFile::CheckPassword. True when it ended with OK.
  virtual bool AskPassword(UserAccessFile& access, int level, ProjectorMessageTarget* projector) = 0;
  // The set-password dialog (prompt 120) for the shooter or none; true with the typed text.
  virtual bool AskNewPassword(const AccessShooter* shooter, CString& password) = 0;
};
// The process's questions (none: every question is refused).
void SetPasswordQuestions(PasswordQuestions* questions);
PasswordQuestions* GetPasswordQuestions();

class UserAccessFile {
 public:
  UserAccessFile(const CAppData& app, const AccessShooter* user);
  UserAccessFile(AppPlatform& platform, const CString& path, const AccessShooter* user);

  // The process-wide cache of the header (mode -1, charging flag -1, options 0): for tests.
  static void ResetCache();
  // The iteration count of new keys (kAccessKeyIterations): tests make cheap keys.
  static void SetNewKeyIterations(std::uint32_t iterations);

  // Header and mode.
  int GetAccessMode();
  int LoadHeader();
  std::uint32_t GetPaymentOptions();
  bool ShootersPay();
  bool IsSecondFlagOn();
  int WriteHeader(bool modeOn, bool chargingOn, std::uint32_t options);
  // Options = bits, and the cached options outside the mask. True when the header was written
  // (false for a header that is not valid, or a failed write: the cache keeps its options).
  bool SetPaymentOptions(std::uint32_t bits, std::uint32_t mask);
  // A new file with the administrator record and one record per UserID in order, every
  // password "quorbix". A file it replaces is kept as ".bak" and the user is told. 0 on
  // success, else the system's error.
  int CreateNew(int mode, const std::vector<int>& userIds);

  // Records.
  bool FindRecord(UserAccessRecord* out, int userId, int wantedLevel);
  bool LoadUserLevel(int userId);
  bool LoadCurrentUserLevel();
  bool ReadRecord(UserAccessRecord* out, int n);
  bool WriteRecord(const UserAccessRecord& record, int n);
  int WriteUserRecord(const AccessShooter* user, const CString& password, int level);
  int SetPassword(const CString* password, int level);
  int SetLevel(int level) { return SetPassword(nullptr, level); }
  int ChangeAdministratorPassword(const CString& password);
  // While access control is off nobody logs in: the administrator record takes the password that
  // is to guard it once access control is turned on. 1 when written; 0 with access control on.
  int InitAdministratorPassword(const CString& password);
  // The administrator record still takes the built-in password of a new file.
  bool AdministratorTakesDefaultPassword();
  int GetCredits();
  int GetBalance();
  int SetCounter2(int value);
  int SetCounter1(int value);
  int AddCredits(int usage, int credit);
  // Why the last change of a record failed: the save's failed step and the system's error (step
  // ReadPrevious, error 0: the file as it is could not be read, so it was not written). Step
  // Saved after a change that was written.
  const SaveResult& LastWrite() const { return m_lastWrite; }
  // The file is there but cannot be read (in use, or no permission to read it); LastWrite then
  // says so, as no change can be written.
  bool IsUnreadable();
  // The highest UserID any record holds (0 when none): new shooters get ids above it.
  int HighestUserId();

  // Passwords and levels.
  // 0 when the password is the record's.
  int ComparePassword(const UserAccessRecord& record, const CString& password);
  int CheckPassword(const CString& password);
  bool IsAdministrator() const { return m_level == kLevelAdministrator; }
  bool IsLevel1() const { return m_level == kLevelOne; }
  bool IsLoggedIn() const { return m_level != kLevelNone; }
  int GetLevel() const { return m_level; }
  int GetRecordIndex() const { return m_recordIndex; }
  void SetCurrentUser(const AccessShooter* user);
  const wchar_t* GetUserName() const;
  const AccessShooter* GetCurrentUser() const { return m_hasUser ? &m_user : nullptr; }
  int AskAdministratorPassword(ProjectorMessageTarget* projector);
  int AskLevel1Password(ProjectorMessageTarget* projector);
  int AskUserPassword(ProjectorMessageTarget* projector);
  int AskUserPasswordOrSet(ProjectorMessageTarget* projector);

  // Charges.
  int GetChargeMode(int clays);
  int GetCharge(int perTarget, int perClay);

  // A record in the current form for the password: a new salt, the current iteration count.
  // False when the system gives no random bytes.
  bool MakeKey(UserAccessRecord& record, const CString& password);

 private:
  AppPlatform& m_platform;
  CString m_path;
  AccessShooter m_user;
  bool m_hasUser = false;
  int m_level = kLevelNone;
  int m_recordIndex = 0;
  SaveResult m_lastWrite;

  int WriteHeader(bool modeOn, bool chargingOn, std::uint32_t options, bool& written);
  bool ReadFile(std::string& bytes);
  bool WriteFile(const std::string& bytes);
  // A change given up because the file could not be read.
  bool NotRead();
  bool ReadCurrentRecord(UserAccessRecord& record);
  bool WriteCurrentRecord(const UserAccessRecord& record);
  int AskPassword(int level, ProjectorMessageTarget* projector);
  // After a successful check of an old record, or of a key of a lower count: the same record
  // with a new key.
  void UpgradeRecord(const UserAccessRecord& record, int n, const CString& password);
};

// Whether a header block is valid: the magic and the checksum of bytes 0-55.
bool IsValidUserAccessHeader(const UserAccessHeader& header);
std::uint32_t UserAccessHeaderChecksum(const UserAccessHeader& header);
