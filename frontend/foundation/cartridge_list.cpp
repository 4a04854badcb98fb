/*
 * Reads a cartridge catalogue file into records and looks records up by key. Loading turns each
 * block of lines into one record, translating weight and size texts into indices through the "Gun"
 * messages, and numbers the records without an index once the whole file is read. Records are
 * appended, so loading twice without clearing holds the cartridges twice.
 */
#include "foundation/cartridge_list.h"

#include <map>

#include "foundation/app_platform.h"
#include "foundation/number_text.h"
#include "foundation/text_file.h"
#include "foundation/text_list.h"

// Only the message is cut at its blank, not the searched text, so "24" matches a message "24 g"
// but "24 g" does not.
int CCartridgeList::FindMessageIndex(const MessageText& section, unsigned first, int count, const CString& text,
                                     int def) {
  for (int i = 0; i < count; ++i) {
    CString m = section(first + static_cast<unsigned>(i));
    int blank = m.Find(L' ');
    if (blank > 0) m = m.Left(blank);
    if (m.CompareNoCase(text) == 0) return i;
  }
  return def;
}

// The list owns the record, so the pointer must not be used after the records are cleared. With
// equal keys the first wins.
const CartridgeRecord* CCartridgeList::FindEntryByKey(int index) const {
  for (const auto& r : records)
    if (r->Index == index) return r.get();
  return nullptr;
}

int CCartridgeList::Load(AppPlatform& platform, const CString& dataFolder, const CString& installFolder) {
  FileSystem& files = platform.Files();
  // Never a bare file name: that would be looked for in whatever the current folder is.
  CString path;
  // Both folders must end with a separator, since the file name is joined on directly.
  if (!dataFolder.IsEmpty() && files.Exists(dataFolder + L"velkora.car"))
    path = dataFolder + L"velkora.car";
  else if (!installFolder.IsEmpty())
    path = installFolder + L"velkora.car";
  std::string bytes;
  if (path.IsEmpty() || !files.ReadAll(path, bytes)) return static_cast<int>(records.size());
  // Each text is asked for once per reading, not once per cartridge.
  std::map<unsigned, CString> texts;
  MessageText gun = [&platform, &texts](unsigned n) {
    auto it = texts.find(n);
    if (it == texts.end()) it = texts.emplace(n, platform.SectionText(L"Gun", n)).first;
    return it->second;
  };

  CTextFile in;
  in.OpenBytes(bytes);
  const size_t firstNew = records.size();
  int nextIndex = 1;
  std::unique_ptr<CartridgeRecord> current;
  // A block without a model is dropped.
  auto finish = [&] {
    if (current && !current->model.IsEmpty()) records.push_back(std::move(current));
    current.reset();
  };
  for (CString line; in.ReadLine(line);) {
    TrimLineEnd(line);
    if (!line.IsEmpty() && line[0] == L'-') {
      finish();
      continue;
    }
    int eq = line.Find(L'=');
    if (eq < 1) continue;
    CString key = line.Left(eq);
    CString value = line.Mid(eq + 1);
    if (!current) current = std::make_unique<CartridgeRecord>();
    if (key == L"Name") {
      int blank = value.Find(L' ');
      if (blank >= 0) {
        current->make = value.Left(blank);
        current->model = value.Mid(blank + 1);
      } else {
        current->make.Empty();
        current->model = value;
      }
    } else if (key == L"ShotWeight") {
      // An unknown weight gives index 6, while a block with no ShotWeight line keeps the record's
      // 8.
      current->shotWeight = FindShotWeightIndex(gun, value);
    } else if (key == L"ShotSize") {
      current->shotSize = FindShotSizeIndex(gun, value);
    } else if (key == L"Velocity") {
      current->velocity = TextToReal(value);
    } else if (key == L"Index") {
      current->Index = TextToInt(value);
      if (current->Index >= nextIndex) nextIndex = current->Index + 1;
    }
  }
  finish();
  // Numbering waits until here so that a later explicit index counts: an unnumbered block followed
  // by one with Index=12 gets 13.
  for (size_t i = firstNew; i < records.size(); ++i)
    if (records[i]->Index < 0) records[i]->Index = nextIndex++;
  return static_cast<int>(records.size());
}
