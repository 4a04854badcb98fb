/*
 * Keeps the list of known layouts, filled from an index file and then from scans of the shipped,
 * designed and imported folders. The index is read first, so that a scan can recognise an entry by
 * its path and keep its stored details while setting its kind. Entries still of kind
 * kLayoutFromIndexFile are left out by IndexBytes and LoadDetails. Names from the index and from
 * scans alike pass through DisplayNameFromFile, which relies on m_names.
 */
#include "designer/layout_index.h"

#include <cwctype>

#include "common/little_endian.h"
#include "common/utf.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "foundation/file_system.h"
#include "foundation/text_list.h"

namespace {

// Tags have a non-zero top byte. Text records have a zero one, as they hold the field in bits 16
// to 23 and the length below, and ReadIndexBytes tells the two apart by this.
constexpr std::uint32_t kTagEntry = 0xFFFFFFFFu;
constexpr std::uint32_t kTagOptions = 0xFFFFFFFEu;
constexpr std::uint32_t kTagWritten = 0xFFFFFFFDu;
constexpr std::uint32_t kTagOptions2 = 0xFFFFFFFCu;
enum IndexField : std::uint32_t { kFieldPath = 1, kFieldName = 2, kFieldDescription = 3 };

CString FileNamePart(const CString& path) { return path.Mid(path.ReverseFind(L'\\') + 1); }

CString CutWdf(const CString& name) {
  const int n = name.GetLength();
  if (n >= 4 && name.Right(4).CompareNoCase(L".wdf") == 0) return name.Left(n - 4);
  return name;
}

void PutLe32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The length has only 16 bits, so longer text is cut to 65535 units; otherwise it would spill into
// the field number. A name of 5 units gets the word 0x00020005, then 10 bytes with no terminator.
void PutText(std::string& out, std::uint32_t field, const CString& text) {
  std::u16string units = vk::Utf16(std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength())));
  if (units.size() > 0xFFFF) units.resize(0xFFFF);
  PutLe32(out, (field << 16) | static_cast<std::uint32_t>(units.size()));
  for (const char16_t u : units) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
}

}  // namespace

bool LayoutIndexEntry::MatchesSearch(const wchar_t* text) const { return CTextFilter(text).Matches(name, 0); }

// m_names serves here for its naming rules and texts; LoadDetails loads layouts into a separate
// CWorldDefinition.
CLayoutIndex::CLayoutIndex(CAppData& app)
    : m_app(app), m_indexPath(app.DataFilePath(L"layouts.idx")), m_names(std::make_unique<CWorldDefinition>(app)) {}

// Defined here, where CWorldDefinition is a complete type, as unique_ptr needs for deleting it.
CLayoutIndex::~CLayoutIndex() = default;

void CLayoutIndex::SetLayoutTexts(LayoutTexts& texts) { m_names->SetLayoutTexts(texts); }

// Whether to merge is settled before the first scan, by whether the index gave any entries.
// Without any, the scans skip the search by path and append each file they find.
void CLayoutIndex::Build() {
  ReadIndexFile();
  const bool merge = !m_entries.empty();
  ScanFolder(kLayoutShipped, CString(), merge);
  ScanFolder(kLayoutDesigned, m_app.dataFolder + L"CDLayouts\\", merge);
  ScanFolder(kLayoutImported, m_app.dataFolder + L"Imported\\", merge);
}

int CLayoutIndex::ReadIndexFile() {
  std::string bytes;
  if (m_app.Platform().Files().ReadAll(m_indexPath, bytes)) ReadIndexBytes(bytes);
  return -1;
}

// Later records fill the entry that the last kTagEntry opened; text that comes before any entry is
// read past and dropped.
void CLayoutIndex::ReadIndexBytes(std::string_view bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const size_t size = bytes.size();
  size_t at = 0;
  LayoutIndexEntry* current = nullptr;
  // A record that the file cuts short ends the reading; what was read stays.
  while (at + 4 <= size) {
    const std::uint32_t word = vk::ReadLe32(p + at);
    at += 4;
    if ((word >> 24) != 0) {
      // A tag carries one 32-bit value, but an entry's kTagWritten carries two, low word first. An
      // unknown tag is passed over as having one value.
      const size_t payload = word == kTagWritten && current != nullptr ? 8 : 4;
      if (at + payload > size) break;
      const std::uint32_t value = vk::ReadLe32(p + at);
      if (word == kTagEntry) {
        current = Append();  // the stored kind waits for the folder scan
      } else if (current != nullptr && word == kTagOptions) {
        current->options = value;
      } else if (current != nullptr && word == kTagOptions2) {
        current->options2 = value;
      } else if (current != nullptr && word == kTagWritten) {
        current->written = value | (static_cast<std::uint64_t>(vk::ReadLe32(p + at + 4)) << 32);
      }
      at += payload;
      continue;
    }
    // The word 0x00020005 means field 2 with 5 units, so 10 bytes must follow. A zero unit ends
    // the text early, yet the position still moves on by the full count to reach the next record.
    const size_t units = word & 0xFFFF;
    const std::uint32_t field = (word >> 16) & 0xFF;
    if (at + units * 2 > size) break;
    std::u16string text;
    for (size_t i = 0; i < units; ++i) {
      const char16_t u = static_cast<char16_t>(vk::ReadLe16(p + at + i * 2));
      if (u == 0) break;
      text.push_back(u);
    }
    at += units * 2;
    if (current == nullptr) continue;
    const CString wide(vk::Wide(vk::Utf8(text)).c_str());
    if (field == kFieldPath) current->path = wide;
    if (field == kFieldName) current->name = DisplayNameFromFile(wide);
    if (field == kFieldDescription) current->description = wide;
  }
}

// Writes kTagEntry first for each entry, because ReadIndexBytes attaches what follows to it. An
// entry that no scan gave a kind is skipped, so a layout whose file has gone drops out of the
// index.
std::string CLayoutIndex::IndexBytes() const {
  std::string out;
  for (const auto& e : m_entries) {
    if (e->kind == kLayoutFromIndexFile) continue;
    PutLe32(out, kTagEntry);
    PutLe32(out, e->kind);
    PutLe32(out, kTagOptions);
    PutLe32(out, e->options);
    PutLe32(out, kTagWritten);
    PutLe32(out, static_cast<std::uint32_t>(e->written));
    PutLe32(out, static_cast<std::uint32_t>(e->written >> 32));
    PutLe32(out, kTagOptions2);
    PutLe32(out, e->options2);
    PutText(out, kFieldName, e->name);
    PutText(out, kFieldPath, e->path);
    PutText(out, kFieldDescription, e->description);
  }
  return out;
}

// Adds the folder's layouts and then those of its subfolders. An unknown kind, or a folder with
// neither layouts nor subfolders, gives -1; the recursive calls ignore that, so an empty subfolder
// does not stop the scan.
int CLayoutIndex::ScanFolder(std::uint32_t kind, const CString& folder, bool merge) {
  if (kind != kLayoutShipped && kind != kLayoutDesigned && kind != kLayoutImported) return -1;
  FileSystem& files = m_app.Platform().Files();
  CString searched = folder;
  CString prefix = folder;
  // An empty folder stands for the shipped layouts. Names are listed from "Layouts4\", but a file
  // of the same name in the language's folder is preferred: with language "de", "Layouts4.de\" is
  // tried first.
  if (folder.IsEmpty()) {
    searched = m_app.installFolder + L"Layouts4\\";
    prefix = m_app.installFolder + L"Layouts4." + m_app.language + L"\\";
  }
  const std::vector<CString> names = files.ListFiles(searched, L"*.wdf");
  const std::vector<CString> folders = files.ListFolders(searched);
  if (names.empty() && folders.empty()) return -1;
  for (const CString& name : names) {
    CString path = prefix + name;
    if (!files.Exists(path)) path = searched + name;
    if (merge) {
      if (LayoutIndexEntry* known = FindByPath(path)) {
        // Only the kind changes; the name, description and options read from the index stay.
        known->kind = kind;
        continue;
      }
    }
    LayoutIndexEntry* entry = Append();
    entry->path = path;
    entry->kind = kind;
    entry->name = DisplayNameFromFile(name);
  }
  // Folders whose names begin with "." are the system's or a tool's, not layouts.
  for (const CString& name : folders)
    if (!name.IsEmpty() && name[0] != L'.') ScanFolder(kind, searched + name + L"\\", merge);
  return Count();
}

// Compares addresses, not contents. The entry is destroyed, so the caller's pointer must not be
// used after true; pointers to other entries stay valid.
bool CLayoutIndex::Remove(const LayoutIndexEntry* entry) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (it->get() == entry) {
      m_entries.erase(it);
      return true;
    }
  }
  return false;
}

// Ignores case, as Windows paths do, and gives the first match or null.
LayoutIndexEntry* CLayoutIndex::FindByPath(const CString& path) const {
  for (const auto& e : m_entries)
    if (e->path.CompareNoCase(path) == 0) return e.get();
  return nullptr;
}

LayoutIndexEntry* CLayoutIndex::FindByName(const CString& name) const {
  for (const auto& e : m_entries)
    if (e->name.CompareNoCase(name) == 0) return e.get();
  return nullptr;
}

// Each entry has its own allocation, so the pointer stays valid while the list grows.
LayoutIndexEntry* CLayoutIndex::Append() {
  m_entries.push_back(std::make_unique<LayoutIndexEntry>());
  return m_entries.back().get();
}

// A failed load returns its code before any field is touched, so the entry keeps its earlier
// details. A write time that cannot be read becomes 0.
int CLayoutIndex::LoadDetails(LayoutIndexEntry& entry) const {
  if (entry.kind == kLayoutFromIndexFile) return -1;
  CWorldDefinition layout(m_app);
  const int result = layout.Load(entry.path, CWorldDefinition::kLoadKeepTilt);
  if (result != CWorldDefinition::kLoadOk) return result;
  entry.name = layout.GetDisplayName();
  entry.description = layout.GetInfoText() + L"\r\n\r\n" + layout.GetSecondInfoText();
  entry.options = static_cast<std::uint32_t>(layout.DisciplineFlags());
  entry.options2 = static_cast<std::uint32_t>(layout.PlayOptions());
  if (!m_app.Platform().Files().LastWriteTime(entry.path, &entry.written)) entry.written = 0;
  return 0;
}

// The pattern lists prefixes separated by '|', tried from left to right without regard to case; a
// final '!' asks for a label. A null pattern matches everything and an empty one nothing. The
// label is written only when a prefix with '!' matches.
bool CLayoutIndex::MatchesCategory(const LayoutIndexEntry& entry, const wchar_t* pattern, bool useFileName,
                                   CString* label) const {
  if (pattern == nullptr) return true;
  if (*pattern == 0) return false;
  CString subject = entry.name;
  if (useFileName) {
    const int slash = entry.path.ReverseFind(L'\\');
    if (slash < 0) return false;
    subject = entry.path.Mid(slash + 1);
  }
  CString lowered = subject;
  lowered.MakeLower();
  CString rest = pattern;
  for (;;) {
    const int bar = rest.Find(L'|');
    CString prefix = bar < 0 ? rest : rest.Left(bar);
    const bool labelled = !prefix.IsEmpty() && prefix[prefix.GetLength() - 1] == L'!';
    if (labelled) prefix = prefix.Left(prefix.GetLength() - 1);
    prefix.MakeLower();
    // An empty prefix matches any subject, so a pattern ending in '|' accepts whatever the earlier
    // prefixes did not.
    if (lowered.Left(prefix.GetLength()) == prefix) {
      if (labelled && label != nullptr) {
        CString text;
        if (m_names->GetLayoutText(3, text, subject, nullptr)) {
          *label = text;
        } else {
          // Without a layout text the label comes from the rest of the subject: for "field-!" and
          // "Field-long-run.wdf", "long-run.wdf" loses its extension, becomes "long run" and ends
          // as "Long run".
          CString tail = subject.Mid(prefix.GetLength());
          const int dot = tail.ReverseFind(L'.');
          if (dot > 0) tail = tail.Left(dot);
          tail.Replace(L'-', L' ');
          if (!tail.IsEmpty()) tail.SetAt(0, static_cast<wchar_t>(std::towupper(static_cast<wint_t>(tail[0]))));
          *label = tail;
        }
      }
      return true;
    }
    if (bar < 0) return false;
    rest = rest.Mid(bar + 1);
  }
}

// Uses only the part after the last backslash, and cuts ".wdf" last, in case the name from m_names
// still ends in it.
CString CLayoutIndex::DisplayNameFromFile(const CString& fileName) const {
  CString name;
  m_names->GetLayoutDisplayName(name, FileNamePart(fileName));
  return CutWdf(name);
}
