/*
 * Copies a chosen ".wdf" file, or unpacks a package record by record, into the data folder's
 * "Imported" folder. In a package, an accepted name record arms the next payload record of its
 * sort, and a payload with no name waiting is read past. The readers consume their record's full
 * length, even for refused content, so that the loop stands at the next record header. Refused
 * names and failed writes are gathered and shown in one box after the loop.
 */
#include "designer/layout_import.h"

#include <algorithm>
#include <cstring>

#include "common/little_endian.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "foundation/file_system.h"

namespace {

// Root texts of the import.
constexpr unsigned kImportCaption = 402;
constexpr unsigned kImportFilter = 403;
constexpr unsigned kPackageUnopened = 630;
constexpr unsigned kNotAPackage = 631;
constexpr unsigned kFilesNotWritten = 632;
constexpr unsigned kCompetitionKnown = 634;

constexpr std::uint32_t kPackageMagic = 0x30435257;  // "WRC0"
constexpr int kLongestName = 259;
constexpr std::size_t kCompetitionSize = 20;

enum RecordType : std::uint32_t {
  kLayoutName = 1,
  kLayoutBytes = 2,
  kPictureName = 3,
  kPictureBytes = 4,
  kCompetition = 5,
};

// Puts items[0] to items[2] in place of the marks "!1" to "!3" in a root text; an empty item just
// removes its mark.
CString WithItems(CString text, const CString (&items)[3]) {
  for (int i = 0; i < 3; ++i) {
    CString mark;
    mark.Format(L"!%d", i + 1);
    text.Replace(mark, items[i]);
  }
  return text;
}

}  // namespace

// A ':' anywhere refuses the name, so "C:x" fails as "C:\x" does. "a\b/pic.bmp" yields "pic.bmp",
// "a\..\b" is refused at its second part, and "a\" is refused because its last part is empty.
CString ImportedFileName(const CString& name) {
  if (name.GetLength() > kLongestName || name.Find(L':') >= 0) return CString();
  CString last;
  int start = 0;
  const int n = name.GetLength();
  // Runs one step past the last character so that the final component is closed like the ones
  // before it.
  for (int i = 0; i <= n; ++i) {
    if (i < n && name[i] != L'\\' && name[i] != L'/') continue;
    const CString part = name.Mid(start, i - start);
    if (part == L"..") return CString();
    last = part;
    start = i + 1;
  }
  if (last.IsEmpty() || last == L"." || last == L"..") return CString();
  return last;
}

// Item 1 is m_packagePath, so ImportPackage sets that before anything can fail.
void CLayoutImport::ShowBox(void* owner, unsigned text, unsigned icon, const CString& item2, const CString& item3) {
  AppPlatform& platform = m_app.Platform();
  const CString items[3] = {m_packagePath, item2, item3};
  platform.ShowMessageBox(owner, WithItems(platform.SectionText(nullptr, text), items),
                          platform.SectionText(nullptr, kImportCaption), icon);
}

int CLayoutImport::Import(void* owner) {
  AppPlatform& platform = m_app.Platform();
  CString filter = platform.SectionText(nullptr, kImportFilter).Left(149);
  CString chosen;
  if (!m_port.ChooseFile(owner, platform.SectionText(nullptr, kImportCaption), filter, &chosen)) return kCancelled;
  const int slash = chosen.ReverseFind(L'\\');
  const int dot = chosen.ReverseFind(L'.');
  // The dot must come after the last backslash: "C:\v1.2\pack" has no extension and goes to the
  // package route.
  if (dot > slash && chosen.Mid(dot + 1).CompareNoCase(L"wdf") == 0) return CopyIntoImported(owner, chosen);
  return ImportPackage(owner, chosen);
}

int CLayoutImport::CopyIntoImported(void*, const CString& filePath) {
  FileSystem& files = m_app.Platform().Files();
  if (m_app.dataFolder.IsEmpty()) return 3;  // no data folder: the path cannot be found
  const CString folder = m_app.dataFolder + L"Imported";
  if (const int error = files.CreateFolder(folder)) return error;
  const CString target = folder + L"\\" + filePath.Mid(filePath.ReverseFind(L'\\') + 1);
  if (const int error = files.Copy(filePath, target, true)) return error;
  // Set only once the copy has succeeded, so GetPath never names a file that this call failed to
  // write.
  m_path = target;
  return 0;
}

// Reads and discards, as PackageStream has no seek. A length of 40000 takes reads of 16384, 16384
// and 7232 bytes.
bool CLayoutImport::Skip(PackageStream& stream, std::uint64_t length) {
  char buffer[kChunk];
  while (length > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, kChunk));
    const std::size_t got = stream.Read(buffer, want);
    length -= got;
    if (got < want) return false;
  }
  return true;
}

// The return value tells whether the stream can go on, fits whether the text was taken; a text
// that is too long can thus give true with fits false.
bool CLayoutImport::ReadPackageText(PackageStream& stream, std::uint32_t length, CString* text, bool* fits) {
  *fits = length <= static_cast<std::uint32_t>(kLongestName);
  if (!*fits) return Skip(stream, length);
  char bytes[kLongestName + 1];
  if (stream.Read(bytes, length) < length) return false;
  // The text ends at its first zero byte, or at length when it has none.
  const std::size_t used = std::find(bytes, bytes + length, '\0') - bytes;
  *text = m_port.FromAnsi(std::string_view(bytes, used));
  return true;
}

// The buffer grows with the bytes that arrive, not with the length the record states. A payload
// cut short still returns WriteAll's result; the caller's next header read then ends the loop.
int CLayoutImport::WritePackagePayload(PackageStream& stream, std::uint32_t length, const CString& target) {
  std::string payload;
  char buffer[kChunk];
  std::uint32_t left = length;
  while (left > 0) {
    const std::size_t want = std::min<std::size_t>(left, kChunk);
    const std::size_t got = stream.Read(buffer, want);
    payload.append(buffer, got);
    left -= static_cast<std::uint32_t>(got);
    if (got < want) break;  // the package ends: what came is written
  }
  return m_app.Platform().Files().WriteAll(target, payload);
}

int CLayoutImport::ImportPackage(void* owner, const CString& packagePath) {
  m_packagePath = packagePath;
  int error = 0;
  std::unique_ptr<PackageStream> stream = m_port.OpenPackage(packagePath, &error);
  if (stream == nullptr) {
    CString number;
    number.Format(L"%d", error);
    ShowBox(owner, kPackageUnopened, kWarning, number, CString());
    return 0;
  }
  std::uint8_t header[16];
  // The magic is compared as a little-endian word: bytes 57 52 43 30 read as 0x30435257.
  if (stream->Read(header, sizeof header) < sizeof header || vk::ReadLe32(header) != kPackageMagic ||
      vk::ReadLe32(header + 4) != 0) {
    ShowBox(owner, kNotAPackage, kWarning, CString(), CString());
    return 0;
  }
  FileSystem& files = m_app.Platform().Files();
  const CString imported = m_app.dataFolder + L"Imported\\";
  const CString views = imported + L"Views\\";
  files.CreateFolder(m_app.dataFolder + L"Imported");
  files.CreateFolder(m_app.dataFolder + L"Imported\\Views");

  std::vector<CString> failed;
  CString layoutName;
  CString pictureName;
  bool haveLayoutName = false;
  bool havePictureName = false;
  bool competition = false;
  std::uint8_t record[kCompetitionSize] = {};
  for (;;) {
    std::uint8_t head[16];
    // Fewer than 16 bytes left is the normal end of a package.
    if (stream->Read(head, sizeof head) < sizeof head) break;
    const std::uint32_t type = vk::ReadLe32(head);
    const std::uint32_t length = vk::ReadLe32(head + 4);
    bool more = true;
    switch (type) {
      case kLayoutName:
      case kPictureName: {
        CString text;
        bool fits = false;
        more = ReadPackageText(*stream, length, &text, &fits);
        if (!more) break;
        // A refused name leaves its flag false, so the payload that follows is skipped. An
        // overlong text was never read and is listed by its size, such as "(a name of 300 bytes)".
        CString name = fits ? ImportedFileName(text) : CString();
        if (name.IsEmpty()) {
          CString shown = text;
          if (!fits) shown.Format(L"(a name of %u bytes)", length);
          failed.push_back(shown);
        }
        (type == kLayoutName ? layoutName : pictureName) = name;
        (type == kLayoutName ? haveLayoutName : havePictureName) = !name.IsEmpty();
        break;
      }
      case kLayoutBytes:
        if (!haveLayoutName) {
          more = Skip(*stream, length);
          break;
        }
        {
          // The suffix depends on record order: only a competition record that came before the
          // layout's bytes adds ".comp".
          const CString target = imported + layoutName + (competition ? L".comp" : L"");
          if (WritePackagePayload(*stream, length, target) == 0) {
            m_path = target;
          } else {
            failed.push_back(target);
          }
        }
        // A name serves one payload; a second one needs a new name record.
        haveLayoutName = false;
        break;
      case kPictureBytes:
        if (!havePictureName) {
          more = Skip(*stream, length);
          break;
        }
        if (WritePackagePayload(*stream, length, views + pictureName) != 0) failed.push_back(pictureName);
        havePictureName = false;
        break;
      case kCompetition: {
        // A 12-byte record leaves the last 8 bytes zero; a 32-byte one keeps 20 and skips 12.
        const std::size_t kept = std::min<std::size_t>(length, kCompetitionSize);
        std::memset(record, 0, sizeof record);
        more = stream->Read(record, kept) == kept && Skip(*stream, length - kept);
        competition = true;
        break;
      }
      default:
        more = Skip(*stream, length);
        break;
    }
    if (!more) break;
  }
  // Releases the package before a box waits for the user.
  stream.reset();

  // With anything in the list, the competition is not handed to the store. AddCompetition stands
  // last in the other condition so that it runs only when a layout path is there to go with the
  // record.
  if (!failed.empty()) {
    CString list;
    for (const CString& name : failed) list += (list.IsEmpty() ? L"" : L"\r\n") + name;
    ShowBox(owner, kFilesNotWritten, kWarning, CString(), list);
  } else if (competition && !m_path.IsEmpty() && !m_port.AddCompetition(record, m_path)) {
    ShowBox(owner, kCompetitionKnown, kInformation, CString(), CString());
  }
  return competition ? 1 : 0;
}
