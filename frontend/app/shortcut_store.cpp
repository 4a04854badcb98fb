/*
 * Keeps shortcuts in a profile file, one section per key plus an index section that lists those
 * sections. The store is itself the current record: loading and saving both overwrite its fields,
 * and the entry readers and writers work on whatever section was set last. Listing and accelerator
 * searches go through index names read once and held until FreeIndex. Opening the install folder's
 * copy redirects later access to that file and blocks writing.
 */
#include "app/shortcut_store.h"

#include "data/layout_services.h"
#include "foundation/app_data.h"
#include "foundation/number_text.h"
#include "foundation/profile_file.h"

namespace {

constexpr wchar_t kIndexSection[] = L"Index";
constexpr wchar_t kSectionPrefix[] = L"Shortcut";
// Must equal the length of kSectionPrefix, since index names are split at this position.
constexpr int kSectionPrefixLength = 8;
// How many characters a read keeps, as the file's readers have always read it.
constexpr int kTextLimit = 200;
constexpr int kNumberLimit = 32;
constexpr int kUsedLimit = 80;
constexpr int kAcceleratorLimit = 8;

CString ReadLimited(ProfileFile& file, const wchar_t* section, const wchar_t* key, int limit) {
  return file.ReadString(section, key, L"").Left(limit);
}

CString SectionOf(int key) { return kSectionPrefix + IntText(key); }

// The key number of an index key name ("Shortcut65": 65); -1 for a name of another kind.
int KeyOfIndexName(const CString& name) {
  // The bare prefix is refused too, as no number follows it.
  if (name.GetLength() <= kSectionPrefixLength || name.Left(kSectionPrefixLength).CompareNoCase(kSectionPrefix) != 0)
    return -1;
  return TextToInt(name.Mid(kSectionPrefixLength));
}

}  // namespace

bool IsShortcutKey(int key) { return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'); }

// Positions 0 to 9 give '0' to '9' and 10 to 35 give 'A' to 'Z', so position 12 is 'C'.
int ShortcutKeyAt(int position) { return position < 10 ? '0' + position : 'A' + (position - 10); }

CShortcutStore::CShortcutStore(CAppData& app, ProfileFileStore& files)
    : m_app(&app), m_files(&files), m_filePath(app.dataFolder + kShortcutFileName) {}

ProfileFile& CShortcutStore::File(const CString* file) const { return m_files->Open(file ? *file : m_filePath); }

int CShortcutStore::OpenReadOnly() {
  // Has to come before the flags are set, because FreeIndex clears m_readOnly; it also drops names
  // held from the previous file.
  FreeIndex();
  m_filePath = m_app->installFolder + kShortcutFileName;
  m_installCopy = true;
  m_readOnly = true;
  return ReadIndex();
}

int CShortcutStore::ReadIndex() {
  // The 0 here means nothing was read anew, not that the index is empty.
  if (m_indexHeld) return 0;
  m_indexKeys = File(nullptr).SectionKeys(kIndexSection);
  if (m_indexKeys.empty()) {
    // Writes to the install copy stay blocked even so, because the writers also test
    // m_installCopy.
    m_readOnly = false;
    return 0;
  }
  m_indexHeld = true;
  return static_cast<int>(m_indexKeys.size());
}

void CShortcutStore::FreeIndex() {
  m_indexKeys.clear();
  m_indexHeld = false;
  m_readOnly = false;
}

int CShortcutStore::LoadSection(const CString& sectionName, const CString* file) {
  section = sectionName;
  ReadString(L"Name", name, file);
  ReadString(L"Layout", layout, file);
  ReadInt(L"Target", target, file);
  ReadInt(L"UserId", userId, file);
  ReadInt(L"GunId", gunId, file);
  ReadInt(L"Key", key, file);
  ReadInt(L"Accl", accelerator, file);
  // The fields have been overwritten by now even when -1 is returned.
  return key == 0 ? -1 : 0;
}

int CShortcutStore::Load(int keyNumber) { return LoadSection(SectionOf(keyNumber)); }

void CShortcutStore::Save(const ShortcutSetup& setup, const CString& shortcutName, int shortcutAccelerator,
                          int shortcutKey) {
  if (m_readOnly || m_installCopy) return;
  section = SectionOf(shortcutKey);
  name = shortcutName;
  accelerator = shortcutAccelerator;
  key = shortcutKey;
  layout = setup.layout;
  target = setup.target;
  userId = setup.userId;
  gunId = setup.gunId;
  WriteString(L"Name", name);
  WriteInt(L"Accl", accelerator);
  WriteInt(L"Key", key);
  WriteString(L"Layout", layout);
  WriteInt(L"Target", target);
  WriteInt(L"UserId", userId);
  WriteInt(L"GunId", gunId);
  // The "-" keeps the entry of a shortcut without accelerator non-empty, which IsKeyUsed relies
  // on. Key 65 with accelerator 3 is indexed as Shortcut65=3.
  File(nullptr).WriteString(kIndexSection, section, accelerator == 0 ? CString(L"-") : IntText(accelerator));
}

int CShortcutStore::AssignKeys(std::vector<ShortcutRecord>& records, int maximum) {
  records.clear();
  ReadIndex();
  // Walking the key positions rather than the index makes the records come out in the order 0 to
  // 9, A to Z, whatever the file's order, and leaves out index names for other keys.
  for (int position = 0; position < kShortcutKeyCount && static_cast<int>(records.size()) < maximum; ++position) {
    const CString* entry = FindIndexEntry(ShortcutKeyAt(position));
    if (entry == nullptr) continue;
    // The push copies just the record part of the store, so the next LoadSection cannot change it.
    if (LoadSection(*entry) == 0) records.push_back(*this);
  }
  return static_cast<int>(records.size());
}

int CShortcutStore::FindKeyByAccelerator(int acceleratorNumber) {
  if (acceleratorNumber <= 0) return 0;
  ReadIndex();
  ProfileFile& file = File(nullptr);
  // Compares the Accl value in each section, not the one in the index. The first match ends the
  // search, and gives 0 if its name holds no positive key number.
  for (const CString& entry : m_indexKeys)
    if (TextToInt(ReadLimited(file, entry, L"Accl", kAcceleratorLimit)) == acceleratorNumber)
      return KeyOfIndexName(entry) > 0 ? KeyOfIndexName(entry) : 0;
  return 0;
}

bool CShortcutStore::IsKeyUsed(int keyNumber) {
  // Asks the file itself, not the held names, so a shortcut saved after ReadIndex is seen.
  return !ReadLimited(File(nullptr), kIndexSection, SectionOf(keyNumber), kUsedLimit).IsEmpty();
}

const CString* CShortcutStore::GetIndexEntry(int n) const {
  return n >= 0 && n < static_cast<int>(m_indexKeys.size()) ? &m_indexKeys[static_cast<size_t>(n)] : nullptr;
}

// The pointer leads into m_indexKeys and is good only until those names are cleared or read again.
const CString* CShortcutStore::FindIndexEntry(int keyNumber) const {
  for (const CString& entry : m_indexKeys)
    if (KeyOfIndexName(entry) == keyNumber) return &entry;
  return nullptr;
}

void CShortcutStore::ReadInt(const wchar_t* entry, int& value, const CString* file) {
  value = TextToInt(ReadLimited(File(file), section, entry, kNumberLimit));
}

void CShortcutStore::ReadString(const wchar_t* entry, CString& value, const CString* file) {
  value = ReadLimited(File(file), section, entry, kTextLimit);
}

int CShortcutStore::WriteInt(const wchar_t* entry, int value) { return WriteString(entry, IntText(value)); }

int CShortcutStore::WriteString(const wchar_t* entry, const CString& value) {
  if (m_readOnly || m_installCopy) return -1;
  return File(nullptr).WriteString(section, entry, value) ? 0 : -1;
}

SaveShortcutCheck CheckSaveShortcut(CShortcutStore& store, int accelerator, int key) {
  SaveShortcutCheck check;
  if (!IsShortcutKey(key)) return check;  // stays open, as for no key
  const int holder = accelerator > 0 ? store.FindKeyByAccelerator(accelerator) : 0;
  // A shortcut may keep its own accelerator: if key 65 holds accelerator 3, saving 3 to key 66 is
  // refused, while saving it to 65 goes on to the replace question.
  if (holder != 0 && holder != key) {
    store.Load(holder);
    check.kind = SaveShortcutCheck::kAcceleratorTaken;
    check.holder = store.name;
    return check;
  }
  if (!store.IsKeyUsed(key)) {
    check.kind = SaveShortcutCheck::kAccept;
    return check;
  }
  // Loads the old shortcut over the store's fields to get its name for the question.
  store.Load(key);
  check.kind = SaveShortcutCheck::kAskReplace;
  check.holder = store.name;
  return check;
}
