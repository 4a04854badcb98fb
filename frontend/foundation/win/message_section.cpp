/*
 * Holds one section handle of the message library and turns the library's bytes into wide text. A
 * load must succeed first: it sets the handle and the code page with which Convert later reads
 * each fetched text. Results go to a returned string, the caller's buffer or one of the object's
 * two fixed buffers. Items are kept in the object and filled in by GetTextWithItems, so they are
 * set before it or ShowMessageBox runs. Windows and menus are translated by replacing labels that
 * are a '!' and a message number.
 */
#include "foundation/win/message_section.h"

#include <commctrl.h>

#include <cwchar>
#include <vector>

#include "foundation/language.h"
#include "platform/ui_seam.h"

CMessageSection RootMessageSection;

namespace {

// Byte text in the thread's ANSI code page; false when a character has no byte form.
bool ToAnsi(const wchar_t* text, std::string& out) {
  if (!text) return false;
  BOOL lost = FALSE;
  // Best-fit mapping is off because a look-alike character in a path would name another file; such
  // text is refused instead.
  int n = WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr, &lost);
  if (n <= 0 || lost) return false;
  out.assign(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text, -1, &out[0], n, nullptr, &lost);
  // The count includes the terminator, which a std::string does not need: "Gun" gives n = 4 and a
  // string of 3.
  out.resize(static_cast<size_t>(n - 1));
  return !lost;
}

// GetModuleHandleW takes no reference, so asking does not keep the library loaded.
bool LibraryLoaded() { return GetModuleHandleW(L"Textor32.dll") != nullptr; }

// '!' followed by a digit: the number after it (base prefixes as wcstoul with base 0).
bool Placeholder(const wchar_t* text, UINT& n) {
  if (text[0] != L'!' || !iswdigit(text[1])) return false;
  // Message numbers are 16 bits wide. Base 0 makes "!201" 201, but "!0x10" 16 and "!010" 8.
  n = static_cast<UINT>(std::wcstoul(text + 1, nullptr, 0)) & 0xFFFFu;
  return true;
}

}  // namespace

CMessageSection::CMessageSection() {
  m_text[0] = L'\0';
  m_altText[0] = L'\0';
  for (int i = 0; i < kItemCount; ++i) {
    m_items[i] = TextorItem{textor::kItemText, 0};
    m_hasCopy[i] = false;
  }
}

CMessageSection::~CMessageSection() { FreeHandle(); }

void CMessageSection::FreeHandle() {
  // Static sections go at process exit, maybe after the library.
  if (m_handle && LibraryLoaded()) FreeMessageSection(m_handle);
  // Cleared even when the library is gone, so a second call has nothing to free.
  m_handle = 0;
}

void CMessageSection::Reset() {
  FreeHandle();
  for (int i = 0; i < kItemCount; ++i) {
    // A text item may point into the copy cleared on the next line, so both go together.
    m_items[i] = TextorItem{textor::kItemText, 0};
    m_itemCopies[i].clear();
    m_hasCopy[i] = false;
  }
  m_text[0] = L'\0';
  m_altText[0] = L'\0';
}

// Copies the terminator too and checks no size: the callers' limits must fit the buffers. 2048
// bytes become at most 1023 characters and a terminator, exactly m_altText's 1024; 8192 bytes
// become at most 4095 and one, exactly m_text's 4096. Raise a limit only together with its buffer.
void CMessageSection::Store(wchar_t* buffer, const CString& text) {
  wmemcpy(buffer, text.GetString(), static_cast<size_t>(text.GetLength()) + 1);
}

bool CMessageSection::LoadFile(const wchar_t* path, const wchar_t* section, WORD flags, int codePage) {
  // Freed before the new load, so a failure leaves the section empty rather than showing the old
  // texts.
  FreeHandle();
  std::string p, s;
  bool hasPath = ToAnsi(path, p), hasSection = ToAnsi(section, s);
  // The request only points to the bytes of p and s, which therefore live until the load returns.
  SectionLoadRequest r{hasPath ? p.c_str() : nullptr, hasSection ? s.c_str() : nullptr, flags};
  m_handle = LoadMessageSection(&r);
  if (m_handle) m_codePage = codePage;
  return m_handle != 0;
}

bool CMessageSection::Load(const wchar_t* path, const wchar_t* section, WORD flags) {
  // Code page 0 makes Convert use the system's ANSI code page.
  return LoadFile(path, section, flags, 0);
}

bool CMessageSection::LoadUtf8(const wchar_t* path, const wchar_t* section, WORD flags) {
  return LoadFile(path, section, flags, CP_UTF8);
}

bool CMessageSection::LoadSubSection(const CMessageSection& parent, const wchar_t* path) {
  // This runs before the parent is looked at, so a section given as its own parent is freed and
  // the result is false.
  FreeHandle();
  if (!parent.m_handle) return false;
  std::string p;
  bool hasPath = ToAnsi(path, p);
  m_handle = ::LoadSubSection(parent.m_handle, hasPath ? p.c_str() : nullptr);
  // The bytes of a sub-section are encoded like its parent's.
  if (m_handle) m_codePage = parent.m_codePage;
  return m_handle != 0;
}

CString CMessageSection::Convert(const char* bytes, int capacity) const {
  UINT cp = m_codePage == CP_UTF8 ? CP_UTF8 : CP_ACP;
  int n = MultiByteToWideChar(cp, 0, bytes, -1, nullptr, 0);
  // The count includes the terminator: 1 is an empty text and 0 a failed conversion.
  if (n <= 1) return CString();
  std::vector<wchar_t> wide(static_cast<size_t>(n));
  MultiByteToWideChar(cp, 0, bytes, -1, wide.data(), n);
  // The destination holds capacity characters with the terminator: longer texts are cut.
  int length = n - 1;
  // With capacity 100, a text of 149 characters is cut to 99, or to 98 when the 99th is the first
  // half of a surrogate pair.
  if (length > capacity - 1) length = capacity - 1;
  if (length > 0 && wide[static_cast<size_t>(length) - 1] >= 0xD800 && wide[static_cast<size_t>(length) - 1] <= 0xDBFF)
    --length;  // never half a surrogate pair
  return CString(wide.data(), length);
}

CString CMessageSection::FetchText(UINT n, int size) {
  if (!m_handle) return CString();
  // One byte more than the library is told of stays zero, so Convert finds an end even when all
  // size bytes were filled.
  std::vector<char> bytes(static_cast<size_t>(size) + 1, '\0');
  int got = GetMessageText(m_handle, static_cast<WORD>(n), bytes.data(), static_cast<WORD>(size));
  if (got <= 0) return CString();
  return Convert(bytes.data(), size / 2);
}

const wchar_t* CMessageSection::GetText(UINT n) {
  // Without a section or a message this stores an empty text, so callers get a valid pointer and
  // not null.
  Store(m_text, FetchText(n, 2048));
  return m_text;
}

const wchar_t* CMessageSection::GetAltText(UINT n) {
  Store(m_altText, FetchText(n, 2048));
  return m_altText;
}

int CMessageSection::CopyText(UINT n, wchar_t* buffer, int sizeInBytes) {
  // Two bytes are the least that hold the terminator. From here on the buffer is a valid empty
  // text whatever fails.
  if (!buffer || sizeInBytes < 2) return 0;
  buffer[0] = L'\0';
  if (!m_handle) return 0;
  std::vector<char> bytes(static_cast<size_t>(sizeInBytes) + 1, '\0');
  // The size parameter is a WORD: without the limit, 70000 bytes would wrap round to 4464.
  int got = GetMessageText(m_handle, static_cast<WORD>(n), bytes.data(),
                           static_cast<WORD>(sizeInBytes > 0xFFFF ? 0xFFFF : sizeInBytes));
  if (got <= 0) return got;
  // Bytes are halved into characters: a buffer of 10 bytes takes 4 and the terminator. The
  // returned value stays the library's result, not this length.
  CString text = Convert(bytes.data(), sizeInBytes / 2);
  wmemcpy(buffer, text.GetString(), static_cast<size_t>(text.GetLength()) + 1);
  return got;
}

CString CMessageSection::GetTextWithItems(UINT n) {
  const int size = 8192;
  m_text[0] = L'\0';
  if (!m_handle) return CString();
  std::vector<char> bytes(static_cast<size_t>(size) + 1, '\0');
  // The items go in while the text is still bytes, so Convert reads them with the section's code
  // page as well.
  int got =
      GetMessageItemList(m_handle, static_cast<WORD>(n), bytes.data(), static_cast<WORD>(size), m_items, kItemCount);
  CString text = got > 0 ? Convert(bytes.data(), size / 2) : CString();
  Store(m_text, text);
  return text;
}

int CMessageSection::ShowMessageBox(HWND owner, UINT textMessage, UINT captionMessage, WORD style) {
  // Kept as a string of its own, because fetching the caption overwrites m_text.
  CString text = GetTextWithItems(textMessage);  // a box's "!1" shows the item set for it
  CString caption = GetText(captionMessage);
  return vk::ui::ShowMessageBoxW(owner, text, caption, style);
}

void CMessageSection::SetStringItem(int i, const wchar_t* text) {
  // Slots run from 0 to 19; another index is ignored, here and in the other setters.
  if (i < 0 || i >= kItemCount) return;
  m_itemCopies[i] = CString(text ? text : L"").ToUtf8();
  m_hasCopy[i] = true;
  // The address is taken after the assignment, which may move the string's bytes. Changing the
  // copy later means setting the item again.
  m_items[i] =
      TextorItem{textor::kItemText, static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(m_itemCopies[i].c_str()))};
}

void CMessageSection::SetRawStringItem(int i, const char* text) {
  if (i < 0 || i >= kItemCount) return;
  m_items[i] = TextorItem{textor::kItemText, static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(text))};
}

void CMessageSection::SetIntItem(int i, int value) {
  if (i < 0 || i >= kItemCount) return;
  // A negative value keeps its bit pattern: -1 is passed as 0xFFFFFFFF.
  m_items[i] = TextorItem{textor::kItemLong, static_cast<std::uint32_t>(value)};
}

// A long has 32 bits on Windows, so the cast loses nothing.
void CMessageSection::SetLongItem(int i, long value) { SetIntItem(i, static_cast<int>(value)); }

void CMessageSection::SetFloatItem(int i, double value, const wchar_t* format) {
  CString s;
  // The number travels as text: 1.5 becomes "1.50" by default. A caller's format must take exactly
  // one double.
  s.Format(format ? format : L"%0.2f", value);
  SetStringItem(i, s);
}

void CMessageSection::SetDialogTexts(HWND window) {
  if (!m_handle || !window) return;
  // UTF-8 texts have to pass through Convert and the wide window calls, so they are set here; for
  // other sections the library does the whole dialog.
  if (m_codePage == CP_UTF8) {
    TranslateWindow(window);
    // The enumeration also reaches children of children, so nested dialogs are translated too.
    EnumChildWindows(window, TranslateChildWindowProc, reinterpret_cast<LPARAM>(this));
  } else {
    SetDialogTextMessages(m_handle, window);
  }
}

BOOL CALLBACK CMessageSection::TranslateChildWindowProc(HWND window, LPARAM self) {
  reinterpret_cast<CMessageSection*>(self)->TranslateWindow(window);
  // FALSE would end the enumeration at this window.
  return TRUE;
}

void CMessageSection::TranslateWindow(HWND window) {
  wchar_t cls[256] = L"";
  GetClassNameW(window, cls, 256);
  // The text of an edit control is its content, so a typed "!5" must stay.
  if (lstrcmpiW(cls, L"Edit") == 0) return;
  UINT n = 0;
  // Each tab has a label of its own, which the window text does not give.
  if (lstrcmpiW(cls, L"SysTabControl32") == 0) {
    int count = static_cast<int>(SendMessageW(window, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[512] = L"";
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = 512;
      if (!SendMessageW(window, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item))) continue;
      if (!Placeholder(text, n)) continue;
      item.mask = TCIF_TEXT;
      // The message is handled before SendMessageW returns, so the next tab can reuse GetText's
      // buffer.
      item.pszText = const_cast<LPWSTR>(GetText(n));
      SendMessageW(window, TCM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    return;
  }
  wchar_t text[512] = L"";
  GetWindowTextW(window, text, 512);
  if (Placeholder(text, n)) SetWindowTextW(window, GetText(n));
}

void CMessageSection::SetMenuTexts(HMENU menu) {
  // A section that is not loaded has no texts: the menu keeps its own.
  if (!m_handle || !menu) return;
  // The loop has no count: asking for a position past the last item fails and ends it.
  for (UINT pos = 0;; ++pos) {
    wchar_t text[200] = L"";
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
    mii.dwTypeData = text;
    mii.cch = 200;
    if (!GetMenuItemInfoW(menu, pos, TRUE, &mii)) break;
    // Separators, bitmaps and owner-drawn items have no string to replace.
    if ((mii.fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW)) == 0 && text[0] == L'!') {
      // The limit of 200 bytes leaves at most 99 characters. The number is read as decimal here,
      // so "!010" is message 10.
      CString s = FetchText(static_cast<UINT>(_wtoi(text + 1)), 200);
      MENUITEMINFOW set{};
      set.cbSize = sizeof(set);
      // Only the string is set; the item's identifier, state and submenu stay.
      set.fMask = MIIM_STRING;
      set.dwTypeData = const_cast<LPWSTR>(s.GetString());
      SetMenuItemInfoW(menu, pos, TRUE, &set);
    }
    if (mii.hSubMenu) SetMenuTexts(mii.hSubMenu);
  }
}

bool LoadRootMessageSection(const CString& installFolder, const CString& language) {
  // The function passed in tells which candidate files exist; a folder of that name does not
  // count.
  CString path = MessageFileForLanguage(installFolder, language, [](const CString& p) {
    DWORD a = GetFileAttributesW(p);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
  });
  return RootMessageSection.LoadUtf8(path, L"Velkora", TEXTOR_SHOW_LOAD_ERRORS);
}

bool ApplyUserLanguage(const CString& installFolder, const CString& userLanguage, CString& currentLanguage) {
  CString language = UserLanguageToLoad(userLanguage, currentLanguage);
  // Nothing to change: the root section keeps its texts. A failed load also gives false but
  // empties it, and IsLoaded tells the two apart.
  if (language.IsEmpty()) return false;
  if (!LoadRootMessageSection(installFolder, language)) return false;
  currentLanguage = language;
  return true;
}
