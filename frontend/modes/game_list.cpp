#include "modes/game_list.h"

#include "data/layout_text.h"
#include "foundation/text_list.h"
#include "sessions/game_kinds.h"

CString GameListEntry::GetDisplayName(GameListTexts& texts, const CString& language) const {
  if (name.IsEmpty()) return CString();
  if (name[0] == L'!' && name.GetLength() > 1) {
    bool digits = true;
    for (int i = 1; i < name.GetLength(); ++i) digits = digits && name[i] >= L'0' && name[i] <= L'9';
    if (digits) return texts.GetText(static_cast<unsigned>(LayoutInt(name.Mid(1))));
  }
  int start = 0;
  while (start <= name.GetLength()) {
    int end = name.Find(L';', start);
    if (end < 0) end = name.GetLength();
    const CString item = name.Mid(start, end - start);
    if (item.GetLength() >= 4 && item[3] == L'=' && item.Left(3).CompareNoCase(language) == 0) return item.Mid(4);
    start = end + 1;
  }
  return name;
}

int GameList::Read(const GameModeContext& context) {
  Clear();
  FileSystem& files = context.Files();
  std::string bytes;
  const CString data = context.DataFilePath(kFileName);
  if (data.IsEmpty() || !files.Exists(data) || !files.ReadAll(data, bytes)) {
    const CString installed = context.InstallFilePath(kFileName);
    if (installed.IsEmpty() || !files.ReadAll(installed, bytes)) return 0;
  }
  return ReadText(bytes);
}

namespace {

void ApplyGameListKey(GameListEntry& entry, const CString& key, const CString& value) {
  if (key == L"name")
    entry.name = value;
  else if (key == L"hr")
    entry.hr = static_cast<float>(LayoutDouble(value));
  else if (key == L"image")
    entry.image = value;
  else if (key == L"frames")
    entry.frames = LayoutInt(value);
  else if (key == L"cx")
    entry.cx = static_cast<float>(LayoutDouble(value));
  else if (key == L"hx")
    entry.hx = static_cast<float>(LayoutDouble(value));
  else if (key == L"hy")
    entry.hy = static_cast<float>(LayoutDouble(value));
  else if (key == L"fall")
    entry.fall = value;
}

}  // namespace

int GameList::ReadText(const std::string& bytes) {
  Clear();
  CTextFile file;
  file.OpenBytes(bytes);
  KeyedTextFile keyed(&file, -1);
  std::unique_ptr<GameListEntry> open;
  auto close = [&] {
    if (open && !open->name.IsEmpty()) m_entries.push_back(std::move(open));
    open.reset();
  };
  for (CString whole; file.ReadLine(whole);) {
    // A longer line is read in pieces, each taken as a line.
    for (int at = 0; at == 0 || at < whole.GetLength(); at += kLineLength - 1) {
      CString line = whole.Mid(at, kLineLength - 1);
      TrimLineEnd(line);
      if (!line.IsEmpty() && line[0] == L'[') {
        close();
        open = std::make_unique<GameListEntry>();
      } else if (open && keyed.ParseLine(line.GetString(), L'=')) {
        ApplyGameListKey(*open, keyed.key, keyed.value);
      }
    }
  }
  close();
  return Count();
}

GameListEntry& GameList::Add(const GameTargetKind& kind, const CString& name) {
  auto entry = std::make_unique<GameListEntry>();
  entry->name = name;
  entry->hr = kind.hr;
  entry->image = kind.image;
  entry->frames = kind.frames;
  entry->cx = kind.cx;
  entry->hx = kind.hx;
  entry->hy = kind.hy;
  if (kind.fall != nullptr) entry->fall = kind.fall;
  if (kind.subTarget != nullptr) entry->sizeText = std::make_unique<CString>(kind.subTarget);
  m_entries.push_back(std::move(entry));
  return *m_entries.back();
}

int GameList::FindByImage(const CString& image) const {
  for (int i = 0; i < Count(); ++i)
    if (m_entries[static_cast<size_t>(i)]->image == image) return i;
  return -1;
}

void AddBuiltInGameKinds(GameList& list) {
  for (const GameTargetKind& kind : kGameTargetKinds) {
    CString name;
    name.Format(L"!%d", kind.display);
    list.Add(kind, name);
  }
}
