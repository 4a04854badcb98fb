// CArcadeMenu, CArcadeMenus: the menus of arcade mode, read from the menu file ("wall.men" or
// "arcade.men") each time the arcade menu opens. The arcade game (arcade_game.h) shows them on
// the projector and carries out the item a shooter shoots at.
//
//   CArcadeMenus menus(app);                       // chooses the file and reads it
//   const CArcadeMenu* root = menus.FindMenu(L"Root");
//   for (const auto& item : root->items) Show(item->GetDisplayText(arcadeTexts));
//
// The file, UTF-8, one entry a line:
//   [Root]                      a menu named "Root" (the lines below belong to it)
//   %6 2x3                      6 cells are laid out 2 rows by 3 columns (any menu)
//   title *1:Choose             the title: message 1 of section "Arcade", else "Choose"
//   width 2                     columns of the table
//   item [Layouts]:*2:Layouts   command ":" display text
//   world skeet:Skeet           an item whose command is an installed layout's name
//   targets | guns | shortcuts | rounds   the menu first lists those
// Keys are read without regard to case; anything else is ignored. Portable.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/cstring.h"

class CAppData;
class CArcadeMenus;

// Flags of a menu (what it lists ahead of its items) and of an item.
enum ArcadeMenuFlags : unsigned {
  kArcadeWorldItem = 0x1,  // an item whose command names a layout
  kArcadeTargets = 0x2,
  kArcadeGuns = 0x4,
  kArcadeShortcuts = 0x8,
  kArcadeRounds = 0x10,
};

// The texts of section "Arcade" a menu's "*n" text stands for.
class ArcadeTexts {
 public:
  virtual ~ArcadeTexts() = default;
  // Message n of the section; empty when it has none.
  virtual CString Text(int n) = 0;
};

class CArcadeMenu {
 public:
  CArcadeMenu(const wchar_t* text, const wchar_t* command);
  virtual ~CArcadeMenu();
  CArcadeMenu(const CArcadeMenu&) = delete;
  CArcadeMenu& operator=(const CArcadeMenu&) = delete;

  // "*n..." is message n of the section, or, when that is empty, the part after the first ":";
  // any other text as it stands.
  CString GetDisplayText(ArcadeTexts& section) const;

  // A menu's items; in CArcadeMenus the menus of the file, in file order.
  std::vector<std::unique_ptr<CArcadeMenu>> items;
  int width = -1;  // columns; -1 when not given
  CString name;    // menus only
  CString text;    // a menu's title, an item's display text
  CString command;
  unsigned flags = 0;
  CArcadeMenus* owner = nullptr;
};

class CArcadeMenus : public CArcadeMenu {
 public:
  static constexpr int kLayouts = 25;
  // The characters a line is read in at most; a longer line goes on as the next one.
  static constexpr int kLinePiece = 299;

  // The first that exists of data "wall.men", install "wall.men", data "arcade.men", install
  // "arcade.men" is read; a missing or unreadable file leaves no menus.
  explicit CArcadeMenus(const CAppData& app);
  // Without a file: the default layouts and no menus.
  CArcadeMenus();

  // The menu of that name, any case; "[name]" (or "[name") is taken as name. Null when none.
  CArcadeMenu* FindMenu(const wchar_t* name) const;
  // The layout of n cells; 0 when n is not between 1 and 25.
  int GetRows(int n) const;
  int GetColumns(int n) const;
  // Reads the file's lines into menus and cell layouts; false when it cannot be read.
  bool ReadFile(const CAppData& app, const CString& path);
  // The same from text already read (one piece of at most kLinePiece characters at a time).
  void ReadText(const std::string& bytes);
  const CString& Path() const { return m_path; }

 private:
  struct CellLayout {
    std::uint16_t rows, columns;
  };
  void SetDefaultLayouts();
  void ReadPiece(const CString& piece, CArcadeMenu*& current);

  CString m_path;
  CellLayout m_layouts[kLayouts] = {};
};
