/*
 * Keeps imported competitions as fixed-size, checksummed records in one file and turns them into
 * CCompetition objects for shooting, upload and export. The store owns the records; List marks
 * expired ones, hands out copies and drops finished records that have no upload pending. A
 * CCompetition holds such a copy and a plain pointer to the store: its round goes back by key
 * through AddScore, and Refresh then updates the copy. A changed record is sealed before it is
 * saved, since Load drops records whose checksum does not match. UploadScores clears the pending
 * flags after a successful send, while Export leaves them set.
 */
#include "sessions/competition.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <random>

#include "common/civil_days.h"
#include "common/hex.h"
#include "common/json/json.h"
#include "data/checksum.h"
#include "foundation/file_system.h"
#include "sessions/score_upload.h"
#include "sessions/session_frame.h"
#include "sessions/three_way.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::size_t kRecordSize = sizeof(CompetitionFileRecord);
constexpr std::size_t kExportHeader = 20;

// Copies text into a fixed field, cut to leave room for its terminator.
template <std::size_t N>
void CopyField(char (&field)[N], const std::string& text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}

template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  // The length is bounded by the field, so bytes read from a file without a terminator cannot run
  // on into the next field. The view points into the record and must not outlive it.
  return {field, strnlen(field, N)};
}

// The decimal number at the start of text, up to its first non-digit.
int LeadingNumber(const char* text) {
  int value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // Stopping here also keeps value far from overflowing an int, however many digits follow.
    if (value > 100000) break;  // no date field is that long
    value = value * 10 + (*text - '0');
  }
  return value;
}

// std::random_device throws when the system has no random source. That becomes false here, so
// Export can report NoRandomBytes instead of letting the exception out.
bool HostRandomBytes(std::uint8_t* buffer, std::size_t count) {
  try {
    std::random_device device;
    for (std::size_t i = 0; i < count; ++i) buffer[i] = static_cast<std::uint8_t>(device());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The layout text of a score upload: the path from its last backslash (kept), cut before a
// first dot that is not its first character.
CString UploadLayoutText(const CString& path) {
  const int slash = path.ReverseFind(L'\\');
  // Cutting at the backslash first keeps a dot in a folder name from ending the text early:
  // "C:\v1.2\Skeet.lay" becomes "\Skeet.lay" and then "\Skeet".
  CString text = slash >= 0 ? path.Mid(slash) : path;
  const int dot = text.Find(L'.');
  if (dot > 0) text = text.Left(dot);
  return text;
}

std::unique_ptr<CompetitionEnvironment> g_environment;
std::unique_ptr<CCompetitionStore> g_store;

}  // namespace

// ---- code page and clock -----------------------------------------------------------------

std::string Latin1CodePage::ToAnsi(const CString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.GetLength()));
  for (int i = 0; i < text.GetLength(); ++i) {
    // NOLINTNEXTLINE(bugprone-signed-char-misuse): a wide character, unsigned on Windows
    const auto c = static_cast<std::uint32_t>(text[i]);
    // Each wide character gives exactly one byte: U+00E9 becomes the byte E9, while U+0141 does
    // not fit and becomes '?', which FromAnsi cannot turn back.
    out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
  }
  return out;
}

CString Latin1CodePage::FromAnsi(std::string_view bytes) {
  CString text;
  // The step through unsigned char matters where char is signed: the byte E9 would otherwise be
  // sign-extended and arrive as U+FFE9 with a 16-bit wchar_t.
  for (char c : bytes) text += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return text;
}

std::int64_t SystemCompetitionClock::Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

namespace {

std::int64_t MakeLocalStandard(int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_isdst = 0;  // standard time, whatever the season
  const std::time_t seconds = std::mktime(&t);
  return seconds == static_cast<std::time_t>(-1) ? -1 : static_cast<std::int64_t>(seconds);
}

}  // namespace

std::int64_t SystemCompetitionClock::LocalStandardMidnight(int year, int month, int day) {
  const std::int64_t seconds = MakeLocalStandard(year, month, day);
  if (seconds >= 0) return seconds;
  // Beyond what the C library's time can hold (2038 where it is 32 bits): the date in UTC
  // moved by the zone's standard offset as it stands today.
  const std::int64_t reference = MakeLocalStandard(2001, 1, 1);
  if (reference < 0) return -1;
  // One hour east of UTC, local midnight of 1 January 2001 comes 3600 seconds before UTC midnight,
  // so offsetEast is 3600 and is taken off the UTC date below. A zone west of UTC gives a negative
  // offset, which moves the result later.
  const std::int64_t offsetEast = vk::DaysFromCivil(2001, 1, 1) * kSecondsPerDay - reference;
  return vk::DaysFromCivil(year, month, day) * kSecondsPerDay - offsetEast;
}

std::int64_t CompetitionClosingMoment(const char closingDay[12], CompetitionClock& clock) {
  char text[13];
  // The field may fill all 12 bytes without a terminator, so it is copied into 13 and ended here
  // before the digits are read.
  std::memcpy(text, closingDay, 12);
  text[12] = 0;
  const int day = LeadingNumber(text);
  // Day, month and year are read at the fixed offsets 0, 3 and 6, so day and month need two
  // digits: "31.12.2025" gives 31, 12 and 2025. In "5.1.2025" the text at offset 3 starts with a
  // dot, the month reads as 0 and the day is refused.
  const int month = LeadingNumber(text + 3);
  const int year = LeadingNumber(text + 6);
  if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1970 || year > 9999) return -1;
  const std::int64_t midnight = clock.LocalStandardMidnight(year, month, day);
  // The closing day itself still counts, so the moment is the midnight that ends it. List treats a
  // competition as expired from this second on, and Copy gives the second before it as the last
  // valid one.
  return midnight < 0 ? -1 : midnight + kSecondsPerDay;
}

namespace {

bool ParseKey(const CString& text, std::uint8_t key[12]) {
  if (text.GetLength() != 24) return false;
  for (int i = 0; i < 12; ++i) {
    const int high = vk::HexDigit(text[2 * i]), low = vk::HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    key[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return true;
}

}  // namespace

void CompetitionExportKeyBytes(const CString& text, std::uint8_t key[12]) {
  // ParseKey may have written some bytes before it met a bad digit; parsing the default key
  // overwrites all 12. That second result is not checked, so the default must itself be 24 hex
  // digits.
  if (!ParseKey(text, key)) ParseKey(CString(kDefaultCompetitionExportKey), key);
}

// ---- CCompetition --------------------------------------------------------------------------

CCompetition::~CCompetition() { RecordRound(); }

// The shot log is left out on purpose of the copy's duties: the destructor records a round from
// its own log, so a copied log would be recorded a second time. Both objects share the same store
// pointer, and the store must outlive them.
std::unique_ptr<CCompetition> CCompetition::Clone() const {
  auto copy = std::make_unique<CCompetition>();
  copy->key = key;
  copy->name = name;
  copy->lastValidSecond = lastValidSecond;
  copy->roundsAllowed = roundsAllowed;
  copy->roundsShot = roundsShot;
  copy->layoutPath = layoutPath;
  copy->expired = expired;
  copy->started = started;
  copy->store = store;
  return copy;
}

// Also runs from the destructor, so a round with shots is kept when its competition is simply let
// go. A competition without a store, without shots or already expired records nothing.
void CCompetition::RecordRound() {
  if (store == nullptr || shotLog.GetShotCount() <= 0 || expired) return;
  store->AddScore(key, &shotLog, nullptr);
  store->Refresh(this);
}

void CCompetition::RecordRoundAndUpload(std::uint32_t serialNumber, const wchar_t* bestScoreText, const GunValues* gun,
                                        const ShooterValues* shooter) {
  if (store == nullptr || shotLog.GetShotCount() <= 0 || expired) return;
  // The upload reads the store's records, so the score has to be added first. It is tried only
  // when the score was saved and there is a serial number.
  if (store->AddScore(key, &shotLog, bestScoreText) && serialNumber != 0) {
    store->UploadScores(serialNumber, gun, shooter);  // a failed upload is sent again later
  }
  store->Refresh(this);
}

int CCompetition::CanShoot() const { return roundsShot < roundsAllowed || expired ? 1 : -1; }

bool CCompetition::MarkStarted() { return store != nullptr && store->MarkStarted(key); }

bool CCompetition::MarkRoundUnderWay() { return store != nullptr && store->MarkRoundUnderWay(key); }

// ---- CCompetitionList ----------------------------------------------------------------------

int CCompetitionList::LoadCurrent(CCompetitionStore& store) { return store.List(this, nullptr); }

// ---- CCompetitionStore ---------------------------------------------------------------------

CCompetitionStore::CCompetitionStore(CompetitionEnvironment environment) : m_env(std::move(environment)) {
  // Defaults fill only the gaps the caller left. The store owns these objects and m_env merely
  // points at them, so they live as long as the store does.
  if (m_env.clock == nullptr) {
    m_ownClock = std::make_unique<SystemCompetitionClock>();
    m_env.clock = m_ownClock.get();
  }
  if (m_env.codePage == nullptr) {
    m_ownCodePage = std::make_unique<Latin1CodePage>();
    m_env.codePage = m_ownCodePage.get();
  }
}

std::uint32_t CCompetitionStore::ComputeChecksum(const CompetitionFileRecord& record) const {
  CChecksum sum;
  // The sum covers the record's raw bytes up to the checksum field, padding included, followed by
  // the 12 seal bytes. Existing records therefore match only while the seal text stays the same.
  sum.Update(&record, static_cast<int>(offsetof(CompetitionFileRecord, checksum)));
  char seal[12] = {};
  const std::string text = m_env.codePage->ToAnsi(m_env.seal);
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 11), seal);  // the twelfth stays zero
  sum.Update(seal, 12);
  return sum.GetCrc32();
}

// The pointer goes into the record vector, so it is good only until a record is added or erased.
CompetitionFileRecord* CCompetitionStore::Find(std::uint32_t key) {
  for (CompetitionFileRecord& r : m_records) {
    if (r.key == key) return &r;
  }
  return nullptr;
}

bool CCompetitionStore::Load() {
  std::string bytes;
  if (m_env.files == nullptr || !m_env.files->ReadAll(FilePath(), bytes)) return false;
  m_records.clear();
  // A short last record is ignored; a record whose checksum fails is dropped.
  bool dropped = false;
  // With a record size of 100 and a file of 250 bytes, offsets 0 and 100 are read; at 200 a whole
  // record no longer fits and the loop ends.
  for (std::size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    CompetitionFileRecord record;
    std::memcpy(&record, bytes.data() + at, kRecordSize);
    if (record.checksum == ComputeChecksum(record)) {
      m_records.push_back(record);
    } else {
      dropped = true;
    }
  }
  m_droppedAtLoad = dropped;
  m_readBytes.clear();
  if (dropped) {
    // The bytes as read are held until they are written to the .bak file. The result of this first
    // attempt is not needed, because Save tries again and refuses to go on while it fails.
    m_readBytes = std::move(bytes);
    BackUpDropped();
  }
  return true;
}

bool CCompetitionStore::BackUpDropped() {
  if (!m_droppedAtLoad) return true;
  if (m_readBytes.empty()) return true;  // written already
  if (m_env.files->WriteAll(FilePath() + L".bak", m_readBytes) != 0) return false;
  m_readBytes.clear();
  m_readBytes.shrink_to_fit();
  return true;
}

bool CCompetitionStore::Save() {
  if (m_env.files == nullptr) return false;
  // The records a load dropped live only in the file as it was read: no save may replace it
  // before its copy is safe.
  if (!BackUpDropped()) return false;
  std::string bytes(m_records.size() * kRecordSize, '\0');
  if (!m_records.empty()) std::memcpy(bytes.data(), m_records.data(), bytes.size());
  const SaveResult saved = SaveFileSafely(*m_env.files, FilePath(), bytes, !m_droppedAtLoad);
  if (!saved.ok()) return false;
  // The records are safely in place: a file left visible is no failure of the save, and every
  // save hides it again.
  if (const int error = m_env.files->SetHidden(FilePath()); error != 0 && m_env.log) {
    CString note;
    note.Format(L"velkora.cmp could not be hidden (error %d); tried again at the next save", error);
    m_env.log(note);
  }
  return true;
}

bool CCompetitionStore::Add(const CompetitionDefinition* definition, const CString& layoutPath) {
  if (definition == nullptr || Find(definition->key) != nullptr) return false;
  const std::int64_t closing = CompetitionClosingMoment(definition->closingDay, *m_env.clock);
  if (closing < 0) return false;  // a closing day that is no date
  CompetitionFileRecord record;
  // Zeroing the whole record also clears padding and unused text bytes, which go into the checksum
  // and into the file as they are.
  std::memset(&record, 0, sizeof record);
  record.key = definition->key;
  // Ten score slots: further rounds could not be kept.
  record.roundsAllowed = std::min(definition->roundsAllowed, kCompetitionScoreSlots);
  record.closingMoment = closing;
  CopyField(record.layoutPath, m_env.codePage->ToAnsi(layoutPath));
  CString name;
  if (m_env.readLayoutName && m_env.readLayoutName(layoutPath, name)) {
    CopyField(record.layoutName, m_env.codePage->ToAnsi(name));
  }
  Seal(record);
  m_records.push_back(record);
  if (!Save()) {
    m_records.pop_back();  // the import reports the failure; the competition must not appear later
    return false;
  }
  return true;
}

std::unique_ptr<CCompetition> CCompetitionStore::Copy(const CompetitionFileRecord& record) {
  auto c = std::make_unique<CCompetition>();
  // The copy carries the key rather than a pointer to the record, because List may erase or move
  // records while the copy is still in use.
  c->key = record.key;
  c->name = m_env.codePage->FromAnsi(FieldText(record.layoutName));
  c->lastValidSecond = record.closingMoment - 1;
  c->roundsAllowed = record.roundsAllowed;
  c->roundsShot = record.roundsShot;
  c->layoutPath = std::string(FieldText(record.layoutPath));
  c->expired = (record.flags & kCompetitionExpired) != 0;
  c->started = (record.flags & kCompetitionStarted) != 0;
  c->store = this;
  return c;
}

// Either list may be null; records are still marked and dropped, so a call for the current ones
// alone also removes finished ones. The return value counts the current list only.
int CCompetitionStore::List(CCompetitionList* current, CCompetitionList* finished) {
  const std::int64_t now = m_env.clock->Now();
  int finishedCount = 0;
  for (std::size_t i = 0; i < m_records.size();) {
    CompetitionFileRecord& r = m_records[i];
    // Expiry is stored as a flag, so setting the clock back later does not reopen the competition.
    // An expired record counts as finished below, which makes sure the new flag is saved.
    if (now >= r.closingMoment && (r.flags & kCompetitionExpired) == 0) {
      r.flags |= kCompetitionExpired;
      Seal(r);
    }
    const bool done = (r.flags & kCompetitionExpired) != 0 || r.roundsShot >= r.roundsAllowed;
    if (!done) {
      if (current != nullptr) current->Append(Copy(r));
      ++i;
      continue;
    }
    ++finishedCount;
    if (finished != nullptr) finished->Append(Copy(r));
    if ((r.flags & kCompetitionUploadPending) == 0) {
      // Erasing moves the next record to index i, so i stays put. The copy for the finished list
      // was taken before this, as r no longer refers to this record afterwards.
      m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;  // kept until its best score is uploaded
    }
  }
  if (finishedCount > 0) Save();
  return current != nullptr ? current->GetCount() : 0;
}

bool CCompetitionStore::AddScore(std::uint32_t key, const CShotLog* round, const wchar_t* bestScoreText) {
  CompetitionFileRecord* r = Find(key);
  // This check comes before the loop and the write below, which both rely on roundsShot staying
  // within the score slots.
  if (r == nullptr || r->roundsShot >= kCompetitionScoreSlots) return false;
  const auto score = static_cast<std::uint32_t>(round != nullptr ? std::max(round->GetKillCount(), 0) : 0);
  std::uint32_t best = 0;
  for (std::uint32_t i = 0; i < r->roundsShot; ++i) best = std::max(best, r->scores[i]);
  r->flags &= ~static_cast<std::uint32_t>(kCompetitionRoundUnderWay);
  // The first round is marked for upload even with a score of 0; later ones only when they beat
  // the best so far. After 12 and 15, a round of 14 leaves the flag as it is, and 18 sets it.
  if (r->roundsShot == 0 || score > best) r->flags |= kCompetitionUploadPending;
  r->scores[r->roundsShot] = score;
  if (score > best && bestScoreText != nullptr) {
    const std::string text = m_env.codePage->ToAnsi(bestScoreText);
    if (text.size() < sizeof r->bestScoreText) CopyField(r->bestScoreText, text);
  }
  // The count goes up only after the score is in its slot: with two rounds shot, the third score
  // goes to index 2 and the count becomes 3.
  ++r->roundsShot;
  Seal(*r);
  return Save();
}

void CCompetitionStore::Refresh(CCompetition* competition) {
  // The record is looked up again by key, as List may have dropped it meanwhile; the competition
  // then keeps its last values.
  const CompetitionFileRecord* r = competition != nullptr ? Find(competition->key) : nullptr;
  if (r == nullptr) return;
  competition->roundsShot = r->roundsShot;
  competition->expired = (r->flags & kCompetitionExpired) != 0;
  competition->started = (r->flags & kCompetitionStarted) != 0;
}

// Bits are only added here. The round-under-way bit is cleared by AddScore and the upload bit by
// ClearPendingUploads.
bool CCompetitionStore::SetFlags(std::uint32_t key, std::uint32_t bits) {
  CompetitionFileRecord* r = Find(key);
  if (r == nullptr) return false;
  r->flags |= bits;
  Seal(*r);
  return Save();
}

bool CCompetitionStore::ClearPendingUploads() {
  for (CompetitionFileRecord& r : m_records) {
    r.flags &= ~static_cast<std::uint32_t>(kCompetitionUploadPending);
    Seal(r);
  }
  return Save();
}

int CCompetitionStore::CountPendingUploads() const {
  return static_cast<int>(std::count_if(m_records.begin(), m_records.end(), [](const CompetitionFileRecord& r) {
    return (r.flags & kCompetitionUploadPending) != 0 && r.roundsShot > 0;
  }));
}

int CCompetitionStore::BuildUploadJson(CJsonRoot* root, std::uint32_t serialNumber, const GunValues* gun,
                                       const ShooterValues* shooter) {
  CJsonNode* array = root->NewRootArray();
  for (const CompetitionFileRecord& r : m_records) {
    if ((r.flags & kCompetitionUploadPending) == 0 || r.roundsShot == 0) continue;
    std::uint32_t best = 0;
    // The limit keeps the loop inside the score array even if a stored count is larger than the
    // number of slots.
    for (std::uint32_t i = 0; i < std::min(r.roundsShot, kCompetitionScoreSlots); ++i)
      best = std::max(best, r.scores[i]);
    CJsonNode* entry = array->AddUnnamedObject();
    const CString text = m_env.codePage->FromAnsi(FieldText(r.bestScoreText));
    ScoreUpload::AddScore(entry, serialNumber, UploadLayoutText(m_env.codePage->FromAnsi(FieldText(r.layoutPath))),
                          static_cast<int>(best), text.GetString());
    ScoreUpload::AddGun(entry, gun);
    ScoreUpload::AddShooter(entry, shooter);
  }
  return GetCount();
}

int CCompetitionStore::UploadScores(std::uint32_t serialNumber, const GunValues* gun, const ShooterValues* shooter) {
  CJsonRoot root;
  const int n = BuildUploadJson(&root, serialNumber, gun, shooter);
  if (n == 0) return 0;
  if (!m_env.sendScores || m_env.sendScores(root) != 0) return n;  // sent again with the next upload
  // With the flags cleared, the next List is free to drop finished records that were kept only for
  // this upload.
  ClearPendingUploads();
  return 0;
}

CompetitionExportResult CCompetitionStore::Export(const CString& path, std::uint32_t serialNumber, const GunValues* gun,
                                                  const ShooterValues* shooter) {
  CompetitionExportResult result;
  CJsonRoot root;
  if (BuildUploadJson(&root, serialNumber, gun, shooter) == 0) {
    result.outcome = CompetitionExportResult::NothingToExport;
    return result;
  }
  std::uint8_t vector[12];
  // The conditional yields a temporary function object in either case; binding it to a const
  // reference keeps it alive to the end of the function.
  const RandomByteSource& random = m_env.randomBytes ? m_env.randomBytes : RandomByteSource(HostRandomBytes);
  if (!random(vector, sizeof vector)) {
    result.outcome = CompetitionExportResult::NoRandomBytes;
    return result;
  }
  std::uint8_t key[12];
  CompetitionExportKeyBytes(m_env.exportKey, key);
  const std::string file = EncipherCompetitionExport(m_env.codePage->ToAnsi(root.ToText()), vector, key);
  if (m_env.files == nullptr) {
    result.outcome = CompetitionExportResult::CannotWrite;
    return result;
  }
  // Written whole under another name, then put in place: never a partial file at the path.
  const CString temporary = path + L".tmp";
  int error = m_env.files->WriteAll(temporary, file);
  // The target is replaced only after the temporary file was written without error. If either step
  // fails, the temporary is removed and an existing export stays in place.
  if (error == 0) error = m_env.files->MoveOver(path, temporary);
  if (error != 0) {
    m_env.files->Remove(temporary);
    result.outcome = CompetitionExportResult::CannotWrite;
    result.error = error;
  }
  return result;
}

std::string EncipherCompetitionExport(std::string_view text, const std::uint8_t vector[12],
                                      const std::uint8_t key[12]) {
  // The cipher works on whole 12-byte blocks: 30 bytes of text get 6 zero bytes and make 36, a
  // file of 56 with the header. The outer remainder keeps a text that is already a multiple of 12
  // from gaining an extra block.
  const std::size_t padded = text.size() + (12 - text.size() % 12) % 12;
  std::string file(kExportHeader + padded, '\0');
  auto* bytes = reinterpret_cast<std::uint8_t*>(file.data());
  std::memcpy(bytes + 8, vector, 12);
  std::memcpy(bytes + kExportHeader, text.data(), text.size());
  CChecksum sum;  // over the padding too
  // The sum has to be taken before EncryptCbc, which overwrites the same bytes in place. It is
  // thus a checksum of the plain text, to be compared after deciphering.
  sum.Update(bytes + kExportHeader, static_cast<int>(padded));
  CThreeWayCipher::EncryptCbc(bytes + kExportHeader, vector, padded, key);
  const auto length = static_cast<std::uint32_t>(text.size());
  const std::uint32_t crc = sum.GetCrc32();
  for (int i = 0; i < 4; ++i) {
    // The header holds the text length at 0, the checksum at 4 and the vector at 8. Both numbers
    // go lowest byte first whatever the machine, so a length of 300 is stored as 2C 01 00 00. The
    // unpadded length tells a reader where the padding starts.
    bytes[i] = static_cast<std::uint8_t>(length >> (8 * i));
    bytes[4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  }
  return file;
}

// ---- the process's store -------------------------------------------------------------------

void SetCompetitionEnvironment(CompetitionEnvironment environment) {
  g_environment = std::make_unique<CompetitionEnvironment>(std::move(environment));
  // The next GetCompetitionStore builds a new store from this environment. CCompetition objects
  // from the old store must be gone by now, because their destructor may still call it.
  g_store.reset();
}

CCompetitionStore& GetCompetitionStore() {
  if (!g_store) {
    if (!g_environment) g_environment = std::make_unique<CompetitionEnvironment>();
    g_store = std::make_unique<CCompetitionStore>(*g_environment);
    // Without file access the store simply starts empty; a failed load is not reported here
    // either.
    if (g_environment->files != nullptr) g_store->Load();
  }
  return *g_store;
}
