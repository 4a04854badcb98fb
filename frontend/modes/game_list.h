// The game kinds a game point offers (a bird, a rabbit, a paper target): read from the game list
// file "velkora.game", or the built-in kinds when the file gives none.
//
//   [pheasant]              a "[" line closes the entry being read and opens a new one
//   name=eng=Pheasant;ger=Fasan
//   image=pheasantlr        keys are exact and case-sensitive: name, hr, image, frames, cx,
//   frames=8                hx, hy, fall; "#" and "'" lines are comments
//   hr=0.06
//
// An entry is kept only when it has a name. A name "!n" is message n of the caller's section; a
// name of language items ("eng=...;ger=...") shows the item of the program's language.
#pragma once
#include <memory>
#include <vector>

#include "modes/game_context.h"
#include "platform/core/cstring.h"

struct GameTargetKind;

// Message texts of the section that shows the names.
class GameListTexts {
 public:
  virtual ~GameListTexts() = default;
  virtual CString GetText(unsigned n) = 0;
};

struct GameListEntry {
  CString name;
  float hr = 0;  // hit radius, m
  CString image;
  int frames = 0;
  float cx = 0;  // display width, m
  float hx = 0;  // hit circle centre, m
  float hy = 0;
  CString fall;  // picture after a hit; empty: none
  // The built-in kinds' hit text ("0.05/0.05/nato11a"): radii and hit model; null for none.
  std::unique_ptr<CString> sizeText;

  // The name as the kind list shows it; empty for an empty name.
  CString GetDisplayName(GameListTexts& texts, const CString& language) const;
};

class GameList {
 public:
  static constexpr wchar_t kFileName[] = L"velkora.game";
  static constexpr int kLineLength = 300;

  GameList() = default;
  GameList(const GameList&) = delete;
  GameList& operator=(const GameList&) = delete;

  // Clears the list and reads the file (the data folder's, else the installed one); the number
  // of entries, 0 when there is no file to read.
  int Read(const GameModeContext& context);
  // The entries of a file's text.
  int ReadText(const std::string& bytes);
  GameListEntry& Add(const GameTargetKind& kind, const CString& name);
  // The first entry whose image is exactly the name; -1 when none.
  int FindByImage(const CString& image) const;
  void Clear() { m_entries.clear(); }
  void Free() {
    m_entries.clear();
    m_entries.shrink_to_fit();
  }
  void Init() { m_entries.clear(); }

  int Count() const { return static_cast<int>(m_entries.size()); }
  const GameListEntry* Entry(int index) const {
    return index >= 0 && index < Count() ? m_entries[static_cast<size_t>(index)].get() : nullptr;
  }

 private:
  std::vector<std::unique_ptr<GameListEntry>> m_entries;
};

// The built-in kinds with the names "!200" onward, for a game point whose file gives none.
void AddBuiltInGameKinds(GameList& list);
