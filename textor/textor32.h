// Textor32.dll, the message-text library: its exports and the records they take.
//
// Clients link the import library `textor32_import` (CMake alias `Textor32::import`), which binds
// every export by ordinal. Handles are 16-bit (0 is never a handle); message numbers are 16-bit;
// sizes count bytes including the ending zero. All exports are stdcall except GetMessagePrintf
// and TextorMsgBox, which take variable arguments: 32-bit slots read in the order of the
// message's directives (%d %i %u %x %c: low 16 bits; %ld %lu %lx: 32 bits; %s: text pointer;
// %m: a message number of the same section).
#pragma once
#include <windows.h>

#include <cstdarg>
#include <cstddef>

#include "textor/records.h"

// Argument of LoadMessageSection.
struct SectionLoadRequest {
  const char* path;     // message file
  const char* section;  // dotted section path, names in any case ("Velkora.Dialogs")
  WORD flags;           // TEXTOR_SHOW_LOAD_ERRORS: report load errors in message boxes
};

// One item of GetMessageItemList: "!n" in the text is replaced by item n (types: MessageItemType).
using TextorItem = textor::MessageItem;
using SystemPIDetails = textor::SystemPIDetails;

#if defined(_WIN32)
static_assert(sizeof(SectionLoadRequest) == 12, "the load request is three 32-bit slots");
static_assert(offsetof(SectionLoadRequest, section) == 4, "layout of the load request");
static_assert(offsetof(SectionLoadRequest, flags) == 8, "layout of the load request");
static_assert(sizeof(TextorItem) == 6, "an item is 6 bytes");
static_assert(sizeof(SystemPIDetails) == 338, "the details record is 338 bytes");
#endif

enum TextorConstants {
  TEXTOR_SHOW_LOAD_ERRORS = 1,
  TEXTOR_INTERFACE_VERSION = 0x0216,  // major 2, minor 22
};

#ifdef TEXTOR32_BUILD
#define TEXTOR32_API
#else
#define TEXTOR32_API __declspec(dllimport)
#endif

extern "C" {
TEXTOR32_API WORD WINAPI LoadMessageSection(const SectionLoadRequest* request);                // 2
TEXTOR32_API WORD WINAPI FreeMessageSection(WORD handle);                                      // 3
TEXTOR32_API int WINAPI GetMessageText(WORD handle, WORD n, char* buffer, WORD size);          // 4
TEXTOR32_API int WINAPI GetTextMessageLength(WORD handle, WORD n);                             // 5
TEXTOR32_API BOOL WINAPI SetDialogTextMessages(WORD handle, HWND dialog);                      // 6
TEXTOR32_API BOOL WINAPI SetMenuTextMessages(WORD handle, HMENU menu);                         // 7
TEXTOR32_API int WINAPI GetTextMessageRange(DWORD, DWORD, DWORD);                              // 8, retired
TEXTOR32_API int WINAPI GetMessageManagerVersion(void);                                        // 9
TEXTOR32_API int WINAPI GetErrorMessageText(DWORD, DWORD, DWORD);                              // 10, retired
TEXTOR32_API int WINAPI CMFMEnumDlgChildren(DWORD, DWORD);                                     // 11, retired
TEXTOR32_API int WINAPI CheckMessageFile(DWORD, DWORD);                                        // 12, retired
TEXTOR32_API int WINAPI GetMessageSections(DWORD, DWORD, DWORD);                               // 13, retired
TEXTOR32_API int WINAPI GetMessageFileLine(DWORD, DWORD, DWORD, DWORD);                        // 14, retired
TEXTOR32_API int __cdecl GetMessagePrintf(WORD handle, char* buffer, WORD size, WORD n, ...);  // 15
TEXTOR32_API int __cdecl TextorMsgBox(WORD handle, HWND owner, WORD textMessage, WORD captionMessage, UINT style,
                                      ...);  // 16
TEXTOR32_API int WINAPI GetMessageItemList(WORD handle, WORD n, char* buffer, WORD size, const TextorItem* items,
                                           WORD count);                             // 17
TEXTOR32_API BOOL WINAPI GetSystemPIDetails(WORD handle, SystemPIDetails* record);  // 18
TEXTOR32_API int WINAPI TextorMsgBoxV(WORD handle, HWND owner, WORD textMessage, WORD captionMessage, UINT style,
                                      va_list args);                                                    // 19
TEXTOR32_API int WINAPI GetMessagePrintfV(WORD handle, char* buffer, WORD size, WORD n, va_list args);  // 20
TEXTOR32_API WORD WINAPI LoadSubSection(WORD handle, const char* path);                                 // 21
TEXTOR32_API int WINAPI SetDlgItemMessage(WORD handle, HWND dialog, int item, WORD n);                  // 22
}
