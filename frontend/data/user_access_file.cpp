/*
 * Keeps access rights and counters in a file of 64-byte blocks: a checksummed header in block 0,
 * then one record per block. A change to an existing file reads it whole into a string, replaces
 * or appends a block there and gives the string to SaveFileSafely. The header values sit in one
 * cache for the whole process, while the level and the index of the current record belong to the
 * object. FindRecord sets that index, so a lookup such as CheckPassword or LoadUserLevel must come
 * before SetPassword, the counter methods or GetCharge. MakeKey makes the keys, ComparePassword
 * tests them, and a successful check may renew an outdated one.
 */
#include "data/user_access_file.h"

#include <cstring>

#include "data/checksum.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "foundation/md5.h"
#include "foundation/sha256.h"

namespace {

// The header values every access object shares: the first valid header read fills them.
struct HeaderCache {
  // -1 means not loaded yet. The getters test this field alone, so the other two must be filled
  // together with it, as Fill does.
  int accessMode = -1;
  int chargingFlag = -1;
  // 0 is also a legal value in a file, so it cannot tell whether the cache was loaded.
  std::uint32_t options = 0;
};
// Shared also by objects made for different paths: what one of them loads answers for the others
// until the cache is filled again or reset.
HeaderCache g_cache;
// Used twice: as the count of new keys and as the limit below which UpgradeRecord makes an
// existing key anew.
std::uint32_t g_newKeyIterations = kAccessKeyIterations;
// Not owned: whoever sets it must keep it alive until another pointer, or null, is set.
PasswordQuestions* g_questions = nullptr;

const wchar_t kDefaultPassword[] = L"quorbix";

std::uint32_t Crc(const void* data, int count) {
  CChecksum c;
  c.Update(data, count);
  return c.GetCrc32();
}

// False for fewer than 64 bytes, with header untouched. When the magic or checksum is wrong,
// header already holds the copied bytes, so callers must go by the result.
bool HeaderOf(const std::string& bytes, UserAccessHeader& header) {
  if (bytes.size() < sizeof header) return false;
  std::memcpy(&header, bytes.data(), sizeof header);
  return IsValidUserAccessHeader(header);
}

void Fill(HeaderCache& cache, const UserAccessHeader& header) {
  cache.accessMode = header.accessMode;
  cache.options = header.paymentOptions;
  cache.chargingFlag = header.chargingFlag;
}

// The division drops an incomplete last block: 200 bytes count as 3, and a block appended at index
// 3 starts at byte 192, over the 8 odd bytes.
int BlockCount(const std::string& bytes) { return static_cast<int>(bytes.size() / kUserAccessBlock); }

// Does no range check: n must be below BlockCount. Block 0 would come back as header bytes in the
// shape of a record.
UserAccessRecord RecordAt(const std::string& bytes, int n) {
  UserAccessRecord r{};
  std::memcpy(&r, bytes.data() + static_cast<size_t>(n) * kUserAccessBlock, sizeof r);
  return r;
}

// Grows the string when the block ends past it and fills a gap with zero bytes: block 3 put into
// 128 bytes makes 256, with block 2 all zero. It does not shrink the string.
void PutBlock(std::string& bytes, int n, const void* block) {
  const size_t at = static_cast<size_t>(n) * kUserAccessBlock;
  if (bytes.size() < at + kUserAccessBlock) bytes.resize(at + kUserAccessBlock, '\0');
  std::memcpy(&bytes[at], block, kUserAccessBlock);
}

// Bytes 32 to 63 are the scheme, iterations, salt and padding. MakeKey writes a nonzero scheme, so
// a record in the new form cannot pass.
bool IsOldRecord(const UserAccessRecord& r) {
  const auto* tail = reinterpret_cast<const unsigned char*>(&r) + 32;
  for (int i = 0; i < 32; ++i) {
    if (tail[i] != 0) return false;
  }
  return true;
}

// Compares without stopping at the first difference, so timing tells nothing of the key.
bool SameBytes(const unsigned char* a, const unsigned char* b, int n) {
  // A differing byte sets bits that later equal bytes cannot clear: 0x41 against 0x43 leaves 0x02,
  // and the result is false.
  unsigned difference = 0;
  for (int i = 0; i < n; ++i) difference |= static_cast<unsigned>(a[i] ^ b[i]);
  return difference == 0;
}

// The administrator record ignores userId, so callers pass 0 for it. For the two lower levels the
// id decides and the wanted level does not: a search for kLevelUser also finds a kLevelOne record.
// A record with another level matches nothing.
bool Matches(const UserAccessRecord& record, int userId, int wantedLevel) {
  if (record.level == kLevelAdministrator) return wantedLevel == kLevelAdministrator;
  if (record.level == kLevelUser || record.level == kLevelOne)
    return (wantedLevel == kLevelUser || wantedLevel == kLevelOne) && record.userId == userId;
  return false;
}

}  // namespace

void SetPasswordQuestions(PasswordQuestions* questions) { g_questions = questions; }
PasswordQuestions* GetPasswordQuestions() { return g_questions; }

// Covers the 56 bytes before the checksum field. creationChecksum lies behind it and can be set
// later without making the header invalid, which CreateNew relies on.
std::uint32_t UserAccessHeaderChecksum(const UserAccessHeader& header) {
  return Crc(&header, static_cast<int>(offsetof(UserAccessHeader, checksum)));
}

bool IsValidUserAccessHeader(const UserAccessHeader& header) {
  return header.magic == kUserAccessMagic && header.checksum == UserAccessHeaderChecksum(header);
}

UserAccessFile::UserAccessFile(const CAppData& app, const AccessShooter* user)
    : UserAccessFile(app.Platform(), app.DataFilePath(L"velkora.dua"), user) {}

// Keeps a reference to the platform, which must outlive the object. No file is read here: the
// level stays kLevelNone and the record index 0 until a lookup.
UserAccessFile::UserAccessFile(AppPlatform& platform, const CString& path, const AccessShooter* user)
    : m_platform(platform), m_path(path) {
  SetCurrentUser(user);
}

void UserAccessFile::ResetCache() { g_cache = HeaderCache{}; }

void UserAccessFile::SetNewKeyIterations(std::uint32_t iterations) {
  // A count of 0 becomes 1 because ComparePassword refuses records below 1: a key stored with 0
  // would match no password.
  g_newKeyIterations = iterations < 1 ? 1 : iterations;
}

bool UserAccessFile::ReadFile(std::string& bytes) {
  bytes.clear();
  return m_platform.Files().ReadAll(m_path, bytes);
}

// Keeps the full result for LastWrite, since callers here pass on no more than success or failure.
bool UserAccessFile::WriteFile(const std::string& bytes) {
  m_lastWrite = SaveFileSafely(m_platform.Files(), m_path, bytes);
  return m_lastWrite.ok();
}

// Starts from an empty result so that no error number of an earlier save remains. The fixed false
// lets a caller return this call directly.
bool UserAccessFile::NotRead() {
  m_lastWrite = SaveResult{};
  m_lastWrite.step = SaveResult::ReadPrevious;
  m_lastWrite.path = m_path;
  m_lastWrite.stepPath = m_path;
  return false;
}

bool UserAccessFile::IsUnreadable() {
  std::string bytes;
  // A missing file is not an unreadable one and gives false. A file that exists has to be read in
  // full to find out, and LastWrite stays as it was when that works.
  if (!m_platform.Files().Exists(m_path) || ReadFile(bytes)) return false;
  NotRead();
  return true;
}

// Header and mode.

int UserAccessFile::LoadHeader() {
  std::string bytes;
  if (!ReadFile(bytes)) return kAccessFileUnreadable;
  UserAccessHeader header{};
  // A file that can be read but has no valid header also answers 0 and leaves the cache alone, so
  // the mode can still be -1 after a success.
  if (HeaderOf(bytes, header)) Fill(g_cache, header);
  return 0;
}

// Can return -1 when no valid header was found. Callers compare with 0, so an unknown mode is not
// taken for off, and the next call tries the file again.
int UserAccessFile::GetAccessMode() {
  if (g_cache.accessMode == -1) LoadHeader();
  return g_cache.accessMode;
}

std::uint32_t UserAccessFile::GetPaymentOptions() {
  if (g_cache.accessMode == -1) LoadHeader();
  return g_cache.options;
}

// GetAccessMode has to come first, because it fills the cache from which the options are then
// read.
bool UserAccessFile::ShootersPay() { return GetAccessMode() != 0 && (g_cache.options & kPayShootersPay) != 0; }

bool UserAccessFile::IsSecondFlagOn() { return GetAccessMode() != 0 && g_cache.chargingFlag > 0; }

// Without the flag, 0 can also mean that the header was not valid and nothing was written.
int UserAccessFile::WriteHeader(bool modeOn, bool chargingOn, std::uint32_t options) {
  bool written = false;
  return WriteHeader(modeOn, chargingOn, options, written);
}

// Unreadable is the answer both for a failed read and for a failed save. An invalid header gives 0
// with written still false.
int UserAccessFile::WriteHeader(bool modeOn, bool chargingOn, std::uint32_t options, bool& written) {
  written = false;
  std::string bytes;
  if (!ReadFile(bytes)) return kAccessFileUnreadable;
  UserAccessHeader header{};
  if (HeaderOf(bytes, header)) {
    header.accessMode = modeOn ? 1 : 0;
    header.paymentOptions = options;
    header.chargingFlag = chargingOn ? 1 : 0;
    // Must follow the three assignments above: a checksum of the old values would make the header
    // invalid at the next read.
    header.checksum = UserAccessHeaderChecksum(header);
    PutBlock(bytes, 0, &header);
    if (!WriteFile(bytes)) return kAccessFileUnreadable;
    written = true;
    Fill(g_cache, header);
    // An object without a current record takes up the administrator record here: FindRecord sets
    // the index and the level follows. An object that has a record keeps both.
    if (m_recordIndex == 0) {
      UserAccessRecord admin{};
      if (FindRecord(&admin, 0, kLevelAdministrator)) m_level = kLevelAdministrator;
    }
  }
  return 0;
}

// The cache takes the options only from a written header: a header that is not valid (or a
// failed write) leaves both the file and the cache as they were.
bool UserAccessFile::SetPaymentOptions(std::uint32_t bits, std::uint32_t mask) {
  if (g_cache.accessMode == -1) LoadHeader();
  // Cached options 5 with bits 2 and mask 6 give 2 | (5 & ~6) = 3. The bits are not cut to the
  // mask, so one outside it is set as well.
  const std::uint32_t options = bits | (g_cache.options & ~mask);
  bool written = false;
  WriteHeader(g_cache.accessMode > 0, g_cache.chargingFlag > 0, options, written);
  return written;
}

// Builds the whole file in memory first, so a failure to get random bytes leaves an existing file
// as it is. Neither the header cache nor LastWrite is changed.
int UserAccessFile::CreateNew(int mode, const std::vector<int>& userIds) {
  std::string bytes;
  UserAccessHeader header{};
  header.magic = kUserAccessMagic;
  header.accessMode = mode;
  header.checksum = UserAccessHeaderChecksum(header);
  UserAccessRecord admin{};
  admin.level = kLevelAdministrator;
  if (!MakeKey(admin, kDefaultPassword)) return kAccessFileUnreadable;
  PutBlock(bytes, 0, &header);
  PutBlock(bytes, 1, &admin);
  // Taken while the field itself is still 0 and both blocks are in place. The header then has to
  // be put a second time to carry the value.
  header.creationChecksum = Crc(bytes.data(), 2 * kUserAccessBlock);
  PutBlock(bytes, 0, &header);
  // Blocks 0 and 1 are taken: three ids go to blocks 2 to 4, and the file has 320 bytes.
  int n = 2;
  for (int id : userIds) {
    UserAccessRecord r{};
    r.userId = id;
    r.level = kLevelUser;
    if (!MakeKey(r, kDefaultPassword)) return kAccessFileUnreadable;
    PutBlock(bytes, n++, &r);
  }
  // Must be asked before the save, after which the file would be there in either case.
  const bool replaced = m_platform.Files().Exists(m_path);
  const SaveResult saved = SaveFileSafely(m_platform.Files(), m_path, bytes);
  // A failed save can carry error 0, which the caller would read as success, so another code
  // stands in for it.
  if (!saved.ok()) return saved.error != 0 ? saved.error : kAccessFileUnreadable;
  // Every password is the default again: whoever runs the venue must know, and the old file is
  // kept beside it as ".bak".
  if (replaced) {
    m_platform.ShowMessageBox(nullptr, m_platform.SectionText(nullptr, kAccessFileMadeAnewMessage),
                              m_platform.SectionText(nullptr, 1), msgbox::kOk | msgbox::kIconWarning);
  }
  return 0;
}

// Records.

bool UserAccessFile::FindRecord(UserAccessRecord* out, int userId, int wantedLevel) {
  // Cleared first, so a failed search leaves the object without a current record. Callers that
  // need their own record afterwards save the index and put it back.
  m_recordIndex = 0;
  std::string bytes;
  if (!ReadFile(bytes)) return false;
  UserAccessHeader header{};
  if (!HeaderOf(bytes, header)) return false;
  if (g_cache.accessMode == -1) Fill(g_cache, header);
  const int blocks = BlockCount(bytes);
  // Block 0 is the header. The first match ends the search, so a second record with the same id is
  // not reached.
  for (int n = 1; n < blocks; ++n) {
    const UserAccessRecord r = RecordAt(bytes, n);
    if (!Matches(r, userId, wantedLevel)) continue;
    if (out != nullptr) *out = r;
    m_recordIndex = n;
    return true;
  }
  return false;
}

// Asks for no password. The level can become kLevelOne, as Matches treats the two lower levels
// alike. On failure the level stays, but the record index is 0.
bool UserAccessFile::LoadUserLevel(int userId) {
  UserAccessRecord r{};
  if (!FindRecord(&r, userId, kLevelUser)) return false;
  m_level = r.level;
  return true;
}

bool UserAccessFile::LoadCurrentUserLevel() { return m_hasUser && LoadUserLevel(m_user.userId); }

bool UserAccessFile::ReadRecord(UserAccessRecord* out, int n) {
  std::string bytes;
  if (n < 0 || !ReadFile(bytes) || n >= BlockCount(bytes)) return false;
  if (out != nullptr) *out = RecordAt(bytes, n);
  return true;
}

bool UserAccessFile::WriteRecord(const UserAccessRecord& record, int n) {
  std::string bytes;
  // An unreadable file must not be written: the string would hold little more than this one block
  // and would replace the other records.
  if (n < 0 || !ReadFile(bytes)) return NotRead();
  PutBlock(bytes, n, &record);
  return WriteFile(bytes);
}

// Leaves the id, level and counters alone. The random bytes come before the first change, so a
// false result means an unchanged record.
bool UserAccessFile::MakeKey(UserAccessRecord& record, const CString& password) {
  std::uint8_t salt[16];
  if (!m_platform.RandomBytes(salt, sizeof salt)) return false;
  const std::string utf8 = password.ToUtf8();
  record.scheme = kAccessKeyScheme;
  // Stored with the key, and checks use the stored count, so a later change of the default leaves
  // existing keys valid.
  record.iterations = g_newKeyIterations;
  std::memcpy(record.salt, salt, sizeof salt);
  Pbkdf2HmacSha256(utf8, std::string_view(reinterpret_cast<const char*>(salt), sizeof salt), record.iterations,
                   record.key, sizeof record.key);
  std::memset(record.zero, 0, sizeof record.zero);
  return true;
}

int UserAccessFile::WriteUserRecord(const AccessShooter* user, const CString& password, int level) {
  // 0 stands for a refusal as well as for a failure. No search for an existing record with this id
  // is made here, so callers look first, as AskUserPasswordOrSet does.
  if (m_level == kLevelUser || user == nullptr) return 0;
  UserAccessRecord r{};
  r.userId = user->userId;
  r.level = level;
  if (!MakeKey(r, password)) return 0;
  std::string bytes;
  // A file whose size cannot be learned gets nothing: a guessed block could be a record in use.
  if (!ReadFile(bytes)) return 0;
  // The count of blocks is the index just past the last one: 320 bytes hold blocks 0 to 4, so the
  // record becomes block 5. The current record index does not move to it.
  PutBlock(bytes, BlockCount(bytes), &r);
  return WriteFile(bytes) ? 1 : 0;
}

// Index 0 is the header block and doubles as "no current record", so it must not be read as a
// record.
bool UserAccessFile::ReadCurrentRecord(UserAccessRecord& record) {
  return m_recordIndex > 0 && ReadRecord(&record, m_recordIndex);
}

bool UserAccessFile::WriteCurrentRecord(const UserAccessRecord& record) {
  return m_recordIndex > 0 && WriteRecord(record, m_recordIndex);
}

// A null password keeps the key, which is how SetLevel changes the level alone.
int UserAccessFile::SetPassword(const CString* password, int level) {
  UserAccessRecord r{};
  if (!ReadCurrentRecord(r)) return 0;
  if (password != nullptr && !MakeKey(r, *password)) return 0;
  // The administrator record keeps its level, and kLevelAdministrator as the argument changes no
  // level, so this method can neither take nor give administrator rights.
  if ((level == kLevelUser || level == kLevelOne) && r.level != kLevelAdministrator) r.level = level;
  return WriteCurrentRecord(r) ? 1 : 0;
}

int UserAccessFile::ChangeAdministratorPassword(const CString& password) {
  if (m_level != kLevelAdministrator || m_recordIndex <= 0) return 0;
  return SetPassword(&password, kLevelAdministrator);
}

int UserAccessFile::InitAdministratorPassword(const CString& password) {
  // An unknown mode, -1, is refused just like access control that is on.
  if (GetAccessMode() != 0) return 0;
  // The object's own record stays the current one.
  const int kept = m_recordIndex;
  const int written = FindRecord(nullptr, 0, kLevelAdministrator) ? SetPassword(&password, kLevelAdministrator) : 0;
  m_recordIndex = kept;
  return written;
}

bool UserAccessFile::AdministratorTakesDefaultPassword() {
  const int kept = m_recordIndex;
  UserAccessRecord r{};
  // Also false when no administrator record can be read, so false alone does not prove that the
  // password was changed.
  const bool builtIn = FindRecord(&r, 0, kLevelAdministrator) && ComparePassword(r, kDefaultPassword) == 0;
  m_recordIndex = kept;
  return builtIn;
}

// Gives the field with its stored sign: 20 of remaining credit comes back as -20. 0 also stands
// for no current record.
int UserAccessFile::GetCredits() {
  UserAccessRecord r{};
  return ReadCurrentRecord(r) ? r.credit : 0;
}

int UserAccessFile::GetBalance() {
  UserAccessRecord r{};
  return ReadCurrentRecord(r) ? r.usage : 0;
}

// Replaces the credit field, where AddCredits adds to it. SetCounter1 does the same for the usage
// field.
int UserAccessFile::SetCounter2(int value) {
  UserAccessRecord r{};
  if (!ReadCurrentRecord(r)) return 0;
  r.credit = value;
  return WriteCurrentRecord(r) ? 1 : 0;
}

int UserAccessFile::SetCounter1(int value) {
  UserAccessRecord r{};
  if (!ReadCurrentRecord(r)) return 0;
  r.usage = value;
  return WriteCurrentRecord(r) ? 1 : 0;
}

int UserAccessFile::AddCredits(int usage, int credit) {
  UserAccessRecord r{};
  if (!ReadCurrentRecord(r)) {
    // LastWrite reports a failed read also when there is simply no current record.
    NotRead();
    return 0;
  }
  // The counters wrap as the file's 32-bit fields do, without undefined arithmetic.
  r.usage = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.usage) + static_cast<std::uint32_t>(usage));
  r.credit = static_cast<std::int32_t>(static_cast<std::uint32_t>(r.credit) + static_cast<std::uint32_t>(credit));
  return WriteCurrentRecord(r) ? 1 : 0;
}

// The administrator record holds id 0 and so does not raise the result. An unreadable file or an
// invalid header gives 0 too.
int UserAccessFile::HighestUserId() {
  std::string bytes;
  if (!ReadFile(bytes)) return 0;
  UserAccessHeader header{};
  if (!HeaderOf(bytes, header)) return 0;
  int highest = 0;
  for (int n = 1; n < BlockCount(bytes); ++n) {
    const UserAccessRecord r = RecordAt(bytes, n);
    if (r.userId > highest) highest = r.userId;
  }
  return highest;
}

// Passwords and levels.

int UserAccessFile::ComparePassword(const UserAccessRecord& record, const CString& password) {
  if (record.scheme == kAccessKeyScheme) {
    // The count comes from the file and sets how long the derivation runs, so it is checked before
    // the work begins.
    if (record.iterations < 1 || record.iterations > kAccessKeyMaxIterations) return 1;
    std::uint8_t key[16];
    const std::string utf8 = password.ToUtf8();
    Pbkdf2HmacSha256(utf8, std::string_view(reinterpret_cast<const char*>(record.salt), sizeof record.salt),
                     record.iterations, key, sizeof key);
    return SameBytes(key, record.key, sizeof key) ? 0 : 1;
  }
  if (!IsOldRecord(record)) return 1;  // a form this program does not know
  unsigned char digest[kMd5DigestSize];
  MD5Digest(m_platform.AnsiBytes(password), digest);
  return SameBytes(digest, record.key, kMd5DigestSize) ? 0 : 1;
}

void UserAccessFile::UpgradeRecord(const UserAccessRecord& record, int n, const CString& password) {
  // MD5-era records, and keys of a lower count than this program makes, are made anew.
  const bool weaker = record.scheme == kAccessKeyScheme && record.iterations < g_newKeyIterations;
  // Runs while the checked password is at hand, since a new key cannot be derived from the old
  // one.
  if (!IsOldRecord(record) && !weaker) return;
  UserAccessRecord upgraded = record;
  std::string bytes;
  // A failure is not reported: the record keeps its old key, which still works, and the next
  // successful check tries again.
  if (!MakeKey(upgraded, password) || n < 0 || !ReadFile(bytes)) return;
  PutBlock(bytes, n, &upgraded);
  if (!WriteFile(bytes)) return;
  // The save kept the file as it was in ".bak", with the old key that the upgrade was to end:
  // the backup becomes the upgraded file, or goes when it cannot.
  FileSystem& files = m_platform.Files();
  const CString backup = m_path + L".bak";
  if (files.WriteAll(backup, bytes) != 0) files.Remove(backup);
}

// The administrator record is tried first, so its password gives that level even when the current
// user has the same one. UpgradeRecord needs the index FindRecord has just set. A result of -1
// leaves m_level unchanged.
int UserAccessFile::CheckPassword(const CString& password) {
  UserAccessRecord r{};
  if (FindRecord(&r, 0, kLevelAdministrator) && ComparePassword(r, password) == 0) {
    UpgradeRecord(r, m_recordIndex, password);
    m_level = kLevelAdministrator;
    return m_level;
  }
  if (m_hasUser && FindRecord(&r, m_user.userId, kLevelUser) && ComparePassword(r, password) == 0) {
    UpgradeRecord(r, m_recordIndex, password);
    m_level = r.level;
    return m_level;
  }
  return -1;
}

// Copies the user, so the caller's object may go afterwards. The level and record index stay as
// they are until the next lookup.
void UserAccessFile::SetCurrentUser(const AccessShooter* user) {
  m_hasUser = user != nullptr;
  m_user = user != nullptr ? *user : AccessShooter{};
}

// Points into the object's own copy of the name, so it must not be kept beyond the next
// SetCurrentUser.
const wchar_t* UserAccessFile::GetUserName() const { return m_hasUser ? m_user.name.GetString() : nullptr; }

// 1 means go on, 2 means refused, which is also the answer when no questions are set.
int UserAccessFile::AskPassword(int level, ProjectorMessageTarget* projector) {
  if (GetAccessMode() == 0) return 1;
  // A header that cannot be read counts as access control on.
  return g_questions != nullptr && g_questions->AskPassword(*this, level, projector) ? 1 : 2;
}

int UserAccessFile::AskAdministratorPassword(ProjectorMessageTarget* projector) {
  return AskPassword(kLevelAdministrator, projector);
}

int UserAccessFile::AskLevel1Password(ProjectorMessageTarget* projector) { return AskPassword(kLevelOne, projector); }

int UserAccessFile::AskUserPassword(ProjectorMessageTarget* projector) { return AskPassword(kLevelUser, projector); }

int UserAccessFile::AskUserPasswordOrSet(ProjectorMessageTarget* projector) {
  if (AskUserPassword(projector) == 2) return 2;
  // An administrator goes on to the next line, which makes the shooter's own record current. With
  // access control off no check has set a level, and the same line loads it by id.
  if (m_level == kLevelUser || m_level == kLevelOne) return 1;
  if (LoadCurrentUserLevel()) return 1;
  CString password;
  if (g_questions == nullptr || !g_questions->AskNewPassword(GetCurrentUser(), password)) return 2;
  return WriteUserRecord(GetCurrentUser(), password, kLevelUser) == 1 ? 1 : 2;
}

// Charges.

int UserAccessFile::GetChargeMode(int clays) {
  // With access control on, 25 clays give 25 under kPayPerClay and 1 without it.
  if (GetAccessMode() == 0) return 0;
  return (g_cache.options & kPayPerClay) != 0 ? clays : 1;
}

// A nonzero result is a charge that the credit does not cover, so 0 means that play may go on.
int UserAccessFile::GetCharge(int perTarget, int perClay) {
  if (GetAccessMode() == 0 || (g_cache.options & kPayRefuseUncovered) == 0) return 0;
  UserAccessRecord r{};
  if (!ReadCurrentRecord(r)) return 0;
  const int charge = (g_cache.options & kPayPerClay) != 0 ? perClay : perTarget;
  // Credit is stored negative: at -20 a charge of 25 leaves 5 and is returned, while a charge of
  // 20 leaves 0 and passes. The wide type keeps the sum from overflowing.
  return static_cast<long long>(r.credit) + charge > 0 ? charge : 0;
}
