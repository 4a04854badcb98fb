/*
 * Turns the lines of a menu file into a tree of menus and items plus a table of cell layouts, and
 * answers lookups on both. The constructor settles on a path, fills in the default layouts and
 * then reads, in that order, because a '%' line overwrites just its own slot. ReadText cuts the
 * text into pieces and passes them to ReadPiece, along with the menu that following lines belong
 * to. The "*n" texts are stored raw and looked up when GetDisplayText is called.
 */
#include "sessions/arcade_menus.h"

#include <string>

#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "foundation/file_system.h"
#include "foundation/text_file.h"

namespace {

bool ArcadeMenuBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// A decimal number at position i (leading blanks and a sign allowed, as the C library reads
// it); 0 when there are no digits. i moves past what was read.
int ArcadeMenuNumber(const CString& text, int& i) {
  const int length = text.GetLength();
  while (i < length && ArcadeMenuBlank(text[i])) ++i;
  bool negative = false;
  if (i < length && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
  long long value = 0;
  for (; i < length && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    // Later digits are passed over but no longer counted once value reaches 100000000, so it stays
    // below 1000000000 and fits an int: "12345678901" gives 123456789.
    if (value < 100000000) value = value * 10 + (text[i] - L'0');
  }
  return static_cast<int>(negative ? -value : value);
}

// Takes i by value, for callers that do not need to know where the number ended.
int ArcadeMenuNumberAt(const CString& text, int i) { return ArcadeMenuNumber(text, i); }

// An item's value: command up to the first ':', display text after it.
void ArcadeMenuSplitItem(const CString& value, CString& command, CString& text) {
  // Only the first ':' splits: "[Layouts]:*2:Layouts" gives command "[Layouts]" and text
  // "*2:Layouts", whose own ':' is left for GetDisplayText.
  const int colon = value.Find(L':');
  if (colon < 0) {
    command = value;
    text.Empty();
  } else {
    command = value.Left(colon);
    text = value.Mid(colon + 1);
  }
}

}  // namespace

CArcadeMenu::CArcadeMenu(const wchar_t* text, const wchar_t* command)
    : text(text != nullptr ? text : L""), command(command != nullptr ? command : L"") {}

CArcadeMenu::~CArcadeMenu() = default;

CString CArcadeMenu::GetDisplayText(ArcadeTexts& section) const {
  if (text.IsEmpty() || text[0] != L'*') return text;
  // Reading stops at the first character that is no digit, so "*1:Choose" asks for message 1; a
  // '*' with no number asks for message 0.
  const int number = ArcadeMenuNumberAt(text, 1);
  CString message = section.Text(number);
  if (!message.IsEmpty()) return message;
  const int colon = text.Find(L':');
  return colon < 0 ? CString() : text.Mid(colon + 1);
}

CArcadeMenus::CArcadeMenus() : CArcadeMenu(nullptr, nullptr) { SetDefaultLayouts(); }

CArcadeMenus::CArcadeMenus(const CAppData& app) : CArcadeMenu(nullptr, nullptr) {
  FileSystem& files = app.Platform().Files();
  const CString candidates[] = {app.DataFilePath(L"wall.men"), app.InstallFilePath(L"wall.men"),
                                app.DataFilePath(L"arcade.men"), app.InstallFilePath(L"arcade.men")};
  for (const CString& candidate : candidates) {
    // Assigned before the test, so when no candidate exists m_path keeps the last one.
    m_path = candidate;
    if (!candidate.IsEmpty() && files.Exists(candidate)) break;
  }
  SetDefaultLayouts();
  ReadFile(app, m_path);
}

void CArcadeMenus::SetDefaultLayouts() {
  for (int n = 1; n <= kLayouts; ++n) {
    // By default n cells stand in one column of n rows; n counts from 1, the array from 0.
    m_layouts[n - 1] = {static_cast<std::uint16_t>(n), 1};
  }
}

int CArcadeMenus::GetRows(int n) const { return n >= 1 && n <= kLayouts ? m_layouts[n - 1].rows : 0; }

int CArcadeMenus::GetColumns(int n) const { return n >= 1 && n <= kLayouts ? m_layouts[n - 1].columns : 0; }

CArcadeMenu* CArcadeMenus::FindMenu(const wchar_t* name) const {
  if (name == nullptr) return nullptr;
  CString wanted = name;
  // Lets an item's command such as "[Layouts]" be passed in unchanged; whatever follows the ']' is
  // ignored.
  if (!wanted.IsEmpty() && wanted[0] == L'[') {
    wanted = wanted.Mid(1);
    const int end = wanted.Find(L']');
    if (end >= 0) wanted = wanted.Left(end);
  }
  // The first of several menus with the same name wins. The result stays owned by items.
  for (const auto& menu : items) {
    if (menu->name.CompareNoCase(wanted) == 0) return menu.get();
  }
  return nullptr;
}

bool CArcadeMenus::ReadFile(const CAppData& app, const CString& path) {
  std::string bytes;
  if (path.IsEmpty() || !app.Platform().Files().ReadAll(path, bytes)) return false;
  ReadText(bytes);
  return true;
}

void CArcadeMenus::ReadText(const std::string& bytes) {
  CTextFile file;
  file.OpenBytes(bytes);
  // Starts at null for each text, so entries ahead of the first '[' line are dropped. Menus from
  // an earlier call are kept and new ones are added behind them.
  CArcadeMenu* current = nullptr;
  for (CString line; file.ReadLine(line);) {
    // The file is read in pieces of kLinePiece characters: a longer line goes on as a line of
    // its own.
    for (int start = 0; start < line.GetLength(); start += kLinePiece) {
      ReadPiece(line.Mid(start, kLinePiece), current);
    }
  }
}

void CArcadeMenus::ReadPiece(const CString& piece, CArcadeMenu*& current) {
  if (piece.IsEmpty()) return;
  CString line = piece;
  const int end = line.FindOneOf(L"\r\n");
  if (end >= 0) line = line.Left(end);
  if (piece[0] == L'[') {
    CString name = line.Mid(1);
    const int close = name.Find(L']');
    if (close >= 0) name = name.Left(close);
    // "[]" starts no menu, and the lines after it still go to the previous one.
    if (name.IsEmpty()) return;
    auto menu = std::make_unique<CArcadeMenu>(nullptr, nullptr);
    menu->name = name;
    menu->owner = this;
    // The pointer stays valid when items grows, because the vector moves the unique_ptr and not
    // the menu itself.
    current = menu.get();
    items.push_back(std::move(menu));
    return;
  }
  if (piece[0] == L'%') {
    int i = 1;
    const int n = ArcadeMenuNumber(line, i);
    // In "%6 2x3" n is 6, the blank is at index 2, rows reads 2 from there, and columns reads 3
    // after the 'x'.
    const int blank = line.FindOneOf(L" \t");
    if (blank < 0) return;
    int j = blank;
    const int rows = ArcadeMenuNumber(line, j);
    const int x = line.Find(L'x', blank);
    if (x < 0) return;
    const int columns = ArcadeMenuNumberAt(line, x + 1);
    if (rows > 0 && columns > 0 && n >= 1 && n <= kLayouts) {
      m_layouts[n - 1] = {static_cast<std::uint16_t>(rows), static_cast<std::uint16_t>(columns)};
    }
    return;
  }
  if (current == nullptr || line.IsEmpty()) return;
  CString key = line;
  CString value;
  // An indented line has its first blank at index 0, which makes the key empty, so it matches
  // nothing below.
  const int blank = line.FindOneOf(L" \t");
  if (blank >= 0) {
    key = line.Left(blank);
    int start = blank;
    while (start < line.GetLength() && ArcadeMenuBlank(line[start])) ++start;
    value = line.Mid(start);
  }
  if (key.CompareNoCase(L"width") == 0) {
    // A "width" without a number stores 0, which differs from the -1 of a menu that has no such
    // line.
    current->width = ArcadeMenuNumberAt(value, 0);
  } else if (key.CompareNoCase(L"title") == 0) {
    current->text = value;
  } else if (key.CompareNoCase(L"item") == 0 || key.CompareNoCase(L"world") == 0) {
    // A value that begins with ':' has no command to carry out, so no item is made.
    if (!value.IsEmpty() && value[0] == L':') return;
    CString itemCommand, itemText;
    ArcadeMenuSplitItem(value, itemCommand, itemText);
    auto item = std::make_unique<CArcadeMenu>(itemText, itemCommand);
    item->flags = key.CompareNoCase(L"world") == 0 ? static_cast<unsigned>(kArcadeWorldItem) : 0u;
    item->owner = this;
    current->items.push_back(std::move(item));
  } else if (key.CompareNoCase(L"targets") == 0) {
    // The list flags add up: a menu with both "targets" and "guns" ends with 0x6.
    current->flags |= kArcadeTargets;
  } else if (key.CompareNoCase(L"guns") == 0) {
    current->flags |= kArcadeGuns;
  } else if (key.CompareNoCase(L"shortcuts") == 0) {
    current->flags |= kArcadeShortcuts;
  } else if (key.CompareNoCase(L"rounds") == 0) {
    current->flags |= kArcadeRounds;
  }
}
