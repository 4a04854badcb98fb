// CMessageSection: the front-end's client of one section of a message file (Textor32).
//
//   CMessageSection texts;
//   texts.LoadSubSection(RootMessageSection, L"Gun");   // in the dialog's WM_INITDIALOG
//   texts.SetDialogTexts(m_hWnd);                        // "!201" labels become message 201
//   SetDlgItemText(1687, texts.GetText(184));
//   texts.SetStringItem(1, name);  CString s = texts.GetTextWithItems(195);   // "!1" = name
//   texts.ShowMessageBox(m_hWnd, 182, 1, MB_ICONEXCLAMATION);
//
// Texts are the library's bytes converted with the section's code page (UTF-8 for sections
// loaded with LoadUtf8, and for sub-sections of them). GetText returns a buffer of the object
// that the next GetText or GetTextWithItems overwrites; GetAltText has a buffer of its own.
// An empty section (nothing loaded, or a failed load) gives empty texts and translates
// nothing. Message boxes go through the modal seam.
#pragma once
#include <windows.h>

#include <string>

#include "platform/core/cstring.h"
#include "textor/textor32.h"

class CMessageSection {
 public:
  static constexpr int kItemCount = 20;

  CMessageSection();
  virtual ~CMessageSection();
  CMessageSection(const CMessageSection&) = delete;
  CMessageSection& operator=(const CMessageSection&) = delete;

  // Each load frees the section held before. Paths and section names go to the library in
  // the thread's ANSI code page (a text that cannot be converted goes as null).
  bool Load(const wchar_t* path, const wchar_t* section, WORD flags);
  bool LoadUtf8(const wchar_t* path, const wchar_t* section, WORD flags);
  bool LoadSubSection(const CMessageSection& parent, const wchar_t* path);

  WORD GetHandle() const { return m_handle; }
  bool IsLoaded() const { return m_handle != 0; }
  int GetCodePage() const { return m_codePage; }

  const wchar_t* GetText(UINT n);
  const wchar_t* GetAltText(UINT n);
  // Message n into the caller's buffer of sizeInBytes bytes; the library's result (0: none).
  int CopyText(UINT n, wchar_t* buffer, int sizeInBytes);
  // Message n with every "!i" replaced by item i; the text buffer holds it too.
  CString GetTextWithItems(UINT n);
  int ShowMessageBox(HWND owner, UINT textMessage, UINT captionMessage, WORD style);

  void SetStringItem(int i, const wchar_t* text);
  // The caller keeps the bytes alive until the text is fetched.
  void SetRawStringItem(int i, const char* text);
  void SetIntItem(int i, int value);
  void SetLongItem(int i, long value);
  void SetFloatItem(int i, double value, const wchar_t* format = nullptr);
  // Frees the section and the item copies; the object is as new.
  void Reset();

  void SetDialogTexts(HWND window);
  void TranslateWindow(HWND window);
  void SetMenuTexts(HMENU menu);

 private:
  WORD m_handle = 0;
  // Fixed buffers, so a pointer from GetText shows whatever the latest call put there.
  wchar_t m_text[4096];
  wchar_t m_altText[1024];
  int m_codePage = 0;
  TextorItem m_items[kItemCount];
  std::string m_itemCopies[kItemCount];
  bool m_hasCopy[kItemCount];

  bool LoadFile(const wchar_t* path, const wchar_t* section, WORD flags, int codePage);
  void FreeHandle();
  CString Convert(const char* bytes, int capacity) const;
  CString FetchText(UINT n, int size);
  static void Store(wchar_t* buffer, const CString& text);
  static BOOL CALLBACK TranslateChildWindowProc(HWND window, LPARAM self);
};

// The root section "Velkora" of the program's message file, loaded at start-up.
extern CMessageSection RootMessageSection;
// A root message as a text of its own (GetText's buffer is the next call's).
inline CString RootText(int n) { return CString(RootMessageSection.GetText(static_cast<UINT>(n))); }

// Loads RootMessageSection from the install folder's message file of the language (the
// English file when that language has none, or when it is not a plain code). False when
// nothing could be loaded.
bool LoadRootMessageSection(const CString& installFolder, const CString& language);

// After the settings are read: when "UserLanguage" names another plain language, the root
// section is loaded again in it, and on success it becomes the current language. A failed
// load leaves the root section empty (every load frees the section first). True when a load
// was made and succeeded.
bool ApplyUserLanguage(const CString& installFolder, const CString& userLanguage, CString& currentLanguage);
