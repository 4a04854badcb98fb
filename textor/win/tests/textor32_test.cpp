// Textor32.dll as its clients meet it: exports bound by ordinal, real dialogs and menus, message
// boxes captured through the box seam, the details key from the library's settings file.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/ui_recorder.h"
#include "textor/textor32.h"
#include "textor32_test_ids.h"

namespace {

using vk::testing::UiRecorder;
using vk::testing::Utf8;

std::string Fixture(const char* name) { return std::string(VK_TEST_SOURCE_DIR) + "\\tests\\fixtures\\" + name; }

// The file need not exist, so this also gives the path expected in the error text for a missing
// file. The length returned leaves out the ending zero.
std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  return std::string(full, n);
}

// A folder of the test's own under the temporary folder.
struct TempFolder {
  // The process id keeps test runs going on at the same time apart. A folder left over under the
  // same name is simply used again.
  explicit TempFolder(const char* name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    path = std::string(temp) + "textor32-" + name + "-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path.c_str(), nullptr);
  }
  // RemoveDirectoryA removes only an empty folder, so the files go first. A file put there by
  // other means than Write would keep the folder alive.
  ~TempFolder() {
    for (const std::string& file : written) DeleteFileA(file.c_str());
    RemoveDirectoryA(path.c_str());
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string file = path + "\\" + name;
    // The stream is a temporary and closes at the end of this statement, so the bytes are in the
    // file before its path is returned. Binary mode keeps "\n" from becoming "\r\n".
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    written.push_back(file);
    return file;
  }
  std::string path;
  std::vector<std::string> written;
};

// The exports, bound by ordinal as the front-end binds them.
struct Textor {
  HMODULE module = nullptr;
  template <typename F>
  F At(int ordinal) const {
    // The ordinal travels in the low word of the name pointer. F is taken from the header's
    // prototypes and so carries the calling convention; a type that doesn't fit the ordinal would
    // not be noticed by the compiler.
    return reinterpret_cast<F>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));
  }
  // Load errors are shown by default, so a load that fails by surprise leaves a box in the
  // recorder.
  WORD Load(const std::string& path, const char* section, WORD flags = 1) const {
    SectionLoadRequest request{path.c_str(), section, flags};
    return At<decltype(&LoadMessageSection)>(2)(&request);
  }
  WORD Free(WORD h) const { return At<decltype(&FreeMessageSection)>(3)(h); }
  std::string Text(WORD h, WORD n) const {
    char buffer[512];
    int length = At<decltype(&GetMessageText)>(4)(h, n, buffer, sizeof buffer);
    // Built from the returned length, not up to the first zero, so a wrong length shows up in the
    // comparison. Texts longer than 511 characters would arrive cut.
    return std::string(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
  }
};

// The DLL is loaded once for the suite. Each test gets its own handle on the "Dialog" section of
// the fixture file, and with it a reference that keeps this file loaded while the test runs.
class Textor32 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The tab control class must be registered before the test dialog is created, since a dialog
    // with a control of an unknown class is not created.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    textor.module = LoadLibraryA("Textor32.dll");
  }
  void SetUp() override {
    ASSERT_NE(textor.module, nullptr);
    path = Fixture("translate.cmf");
    handle = textor.Load(path, "Dialog");
    ASSERT_NE(handle, 0);
  }
  void TearDown() override { textor.Free(handle); }

  static Textor textor;
  std::string path;
  WORD handle = 0;
  // As a member it is built before SetUp runs, so it is already there when the fixture's section
  // is loaded.
  UiRecorder ui;
};
Textor Textor32::textor;

TEST_F(Textor32, ExportsByOrdinalAndByName) {
  // Indexed by ordinal: the two null entries stand for 0 and 1, so names[2] is the first export. A
  // new export goes at the end, together with the loop's upper bound and the check of the first
  // free ordinal below.
  const char* names[] = {nullptr,
                         nullptr,
                         "LoadMessageSection",
                         "FreeMessageSection",
                         "GetMessageText",
                         "GetTextMessageLength",
                         "SetDialogTextMessages",
                         "SetMenuTextMessages",
                         "GetTextMessageRange",
                         "GetMessageManagerVersion",
                         "GetErrorMessageText",
                         "CMFMEnumDlgChildren",
                         "CheckMessageFile",
                         "GetMessageSections",
                         "GetMessageFileLine",
                         "GetMessagePrintf",
                         "TextorMsgBox",
                         "GetMessageItemList",
                         "GetSystemPIDetails",
                         "TextorMsgBoxV",
                         "GetMessagePrintfV",
                         "LoadSubSection",
                         "SetDlgItemMessage"};
  for (int ordinal = 2; ordinal <= 22; ++ordinal) {
    FARPROC byOrdinal = GetProcAddress(textor.module, MAKEINTRESOURCEA(ordinal));
    ASSERT_NE(byOrdinal, nullptr) << ordinal;
    EXPECT_EQ(byOrdinal, GetProcAddress(textor.module, names[ordinal])) << names[ordinal];
  }
  // The ordinals on both sides of the range are free, so clients can rely on exactly 2 to 22.
  EXPECT_EQ(GetProcAddress(textor.module, MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(GetProcAddress(textor.module, MAKEINTRESOURCEA(23)), nullptr);
  EXPECT_EQ(textor.At<decltype(&GetMessageManagerVersion)>(9)(), 0x0216);
}

// Ordinals this executable imports from a library, and how many imports are by name.
std::pair<std::set<int>, int> ImportsOf(const char* library) {
  // Reads the import table of the running executable in memory, where every table address is an
  // offset from the module's base. The walk goes from the DOS header to the NT headers to one
  // descriptor for each imported library.
  const BYTE* base = reinterpret_cast<const BYTE*>(GetModuleHandleA(nullptr));
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::set<int> ordinals;
  int named = 0;
  // The table has no count; a descriptor with a zero Name ends it.
  for (auto d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
    // Compared without case, as the spelling of a library name in the table may differ from the
    // one asked for.
    if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), library) != 0) continue;
    // OriginalFirstThunk keeps the ordinals and names. The parallel FirstThunk table has been
    // overwritten by the loader with the functions' addresses and can't be used for this.
    auto thunk = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    for (; thunk->u1.AddressOfData; ++thunk) {
      // The top bit of an entry marks an import by ordinal, with the number in the low 16 bits;
      // otherwise the entry leads to a name.
      if (IMAGE_SNAP_BY_ORDINAL(thunk->u1.Ordinal))
        ordinals.insert(IMAGE_ORDINAL(thunk->u1.Ordinal));
      else
        ++named;
    }
  }
  return {ordinals, named};
}

TEST_F(Textor32, ImportLibraryBindsByOrdinal) {
  // Direct calls through the import library reach the same exports.
  SectionLoadRequest request{path.c_str(), "dialog", 1};
  // The section is asked for as "dialog" here and as "Dialog" in SetUp: case does not matter in
  // section names.
  WORD h = LoadMessageSection(&request);
  ASSERT_NE(h, 0);
  char text[64];
  EXPECT_EQ(GetMessageText(h, 201, text, sizeof text), 10);
  EXPECT_STREQ(text, "Label text");
  // "Printf 3 of five" has 16 characters; the ending zero is not counted.
  EXPECT_EQ(GetMessagePrintf(h, text, sizeof text, 300, 3, "five"), 16);
  EXPECT_STREQ(text, "Printf 3 of five");
  EXPECT_EQ(GetMessageManagerVersion(), 0x0216);
  EXPECT_EQ(FreeMessageSection(h), 0);

  auto imports = ImportsOf("Textor32.dll");
  EXPECT_EQ(imports.second, 0) << "imports by name";
  // These are the five functions called directly in this test. The other exports are used
  // elsewhere only inside decltype, which creates no import, so they can't be expected in the
  // table.
  for (int ordinal : {2, 3, 4, 9, 15}) EXPECT_EQ(imports.first.count(ordinal), 1u) << ordinal;
}

TEST_F(Textor32, TextsHandlesAndBufferChecks) {
  EXPECT_EQ(textor.Text(handle, 201), "Label text");
  auto getText = textor.At<decltype(&GetMessageText)>(4);
  auto length = textor.At<decltype(&GetTextMessageLength)>(5);
  char buffer[8] = "keep";
  // Size 0 leaves no room even for the ending zero, so nothing may be written and "keep" must
  // survive.
  EXPECT_EQ(getText(handle, 201, buffer, 0), 0);
  EXPECT_STREQ(buffer, "keep");
  // Six bytes hold five characters and the zero, so the text is cut rather than refused.
  EXPECT_EQ(getText(handle, 201, buffer, 6), 5);
  EXPECT_STREQ(buffer, "Label");

  // A buffer the caller cannot write, or that does not exist, gives 0 and no crash.
  char* readOnly = static_cast<char*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READONLY));
  EXPECT_EQ(getText(handle, 201, readOnly, 64), 0);
  char* freed = static_cast<char*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  VirtualFree(freed, 0, MEM_RELEASE);
  EXPECT_EQ(getText(handle, 201, freed, 64), 0);
  char* edge = static_cast<char*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  // Four bytes before the end of the page with a size of 8. VirtualAlloc hands out addresses in
  // steps of 64 KB, so the bytes behind this page belong to no other block. The whole stated size
  // is checked, not just the part the text needs.
  EXPECT_EQ(getText(handle, 201, edge + 4096 - 4, 8), 0);  // runs past the end of its memory
  // Size 4 ends exactly at the page's last byte: three characters and the zero.
  EXPECT_EQ(getText(handle, 201, edge + 4096 - 4, 4), 3);
  VirtualFree(edge, 0, MEM_RELEASE);
  VirtualFree(readOnly, 0, MEM_RELEASE);

  EXPECT_EQ(length(handle, 201), 10);
  // An unknown message gives -1, while an unknown handle gives 0, as the next check shows.
  EXPECT_EQ(length(handle, 999), -1);
  EXPECT_EQ(length(4321, 201), 0);
  EXPECT_EQ(getText(4321, 201, buffer, sizeof buffer), 0);

  auto loadSub = textor.At<decltype(&LoadSubSection)>(21);
  WORD sub = loadSub(handle, "sub");
  ASSERT_NE(sub, 0);
  EXPECT_EQ(textor.Text(sub, 1), "from the sub-section");
  // Address 16 lies in the lowest 64 KB, which Windows keeps unmapped, so it stands for a bad
  // pointer that is not null.
  EXPECT_EQ(loadSub(handle, reinterpret_cast<const char*>(16)), 0);
  EXPECT_EQ(textor.Free(sub), 0);
  // The number is no longer known after the first call, so it comes back unchanged, which is how a
  // failed free is reported.
  EXPECT_EQ(textor.Free(sub), sub);

  // Two levels are checked: a readable request whose path is not readable, then a request that
  // can't be read itself.
  SectionLoadRequest unreadable{reinterpret_cast<const char*>(16), "Dialog", 1};
  EXPECT_EQ(textor.At<decltype(&LoadMessageSection)>(2)(&unreadable), 0);
  EXPECT_EQ(textor.At<decltype(&LoadMessageSection)>(2)(reinterpret_cast<SectionLoadRequest*>(16)), 0);
  // Bad pointers are refused silently, even with the flag that asks for load errors.
  EXPECT_TRUE(ui.boxes().empty());
}

// Export 20 takes a va_list, which only a function with variable arguments can make, so this
// wrapper turns a plain call into one.
int PrintfV(WORD h, char* buffer, WORD size, WORD n, ...) {
  auto printfV = reinterpret_cast<decltype(&GetMessagePrintfV)>(
      GetProcAddress(GetModuleHandleA("Textor32.dll"), MAKEINTRESOURCEA(20)));
  va_list args;
  va_start(args, n);
  int length = printfV(h, buffer, size, n, args);
  va_end(args);
  return length;
}

TEST_F(Textor32, PrintfExports) {
  auto format = textor.At<decltype(&GetMessagePrintf)>(15);
  char buffer[64];
  // The number directive reads the low 16 bits of its slot: 0x10007 prints as 7. The result has 12
  // characters up to "of " and 5 for "seven", 17 in all.
  EXPECT_EQ(format(handle, buffer, sizeof buffer, 300, 0x10007, "seven"), 17);
  EXPECT_STREQ(buffer, "Printf 7 of seven");
  EXPECT_EQ(PrintfV(handle, buffer, sizeof buffer, 300, 8, "eight"), 17);
  EXPECT_STREQ(buffer, "Printf 8 of eight");

  // A bad text pointer prints nothing instead of crashing.
  char* noAccess = static_cast<char*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS));
  // The rest of the message is still printed, so 12 characters remain: "Printf 9 of " with its
  // last blank.
  EXPECT_EQ(format(handle, buffer, sizeof buffer, 300, 9, noAccess), 12);
  EXPECT_STREQ(buffer, "Printf 9 of ");
  EXPECT_EQ(format(handle, buffer, sizeof buffer, 300, 9, reinterpret_cast<const char*>(16)), 12);
  VirtualFree(noAccess, 0, MEM_RELEASE);

  // A text that does not fit gives 0 and leaves the buffer alone.
  std::string big(300, 'b');
  std::strcpy(buffer, "untouched");
  // The text would need 312 characters and the buffer has 64 bytes. Unlike GetMessageText, which
  // cuts, the printf export refuses the whole text.
  EXPECT_EQ(format(handle, buffer, sizeof buffer, 300, 1, big.c_str()), 0);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(format(4321, buffer, sizeof buffer, 300, 1, "x"), 0);
}

TEST_F(Textor32, ItemLists) {
  auto items = textor.At<decltype(&GetMessageItemList)>(17);
  TempFolder folder("items");
  std::string file = folder.Write("items.cmf", "[A]\n1=!0 of !1, !2\n");
  WORD h = textor.Load(file, "A");
  ASSERT_NE(h, 0);
  const char* ten = "ten";
  LONG minusThree = -3;
  // An item is a type and a 32-bit value. Type 1 holds the number itself, type 0 a pointer to
  // text, type 7 a pointer to a signed 32-bit number. The casts to DWORD keep a pointer whole only
  // in a 32-bit process.
  TextorItem list[3] = {{1, 5},
                        {0, static_cast<DWORD>(reinterpret_cast<uintptr_t>(ten))},
                        {7, static_cast<DWORD>(reinterpret_cast<uintptr_t>(&minusThree))}};
  char buffer[64];
  EXPECT_EQ(items(h, 1, buffer, sizeof buffer, list, 3), 12);
  EXPECT_STREQ(buffer, "5 of ten, -3");
  EXPECT_EQ(items(h, 1, buffer, sizeof buffer, reinterpret_cast<TextorItem*>(16), 3), 0);
  TextorItem badPointer[1] = {{0, 16}};
  // The count is 1, so "!1" and "!2" have no item and become empty, as does "!0" with its
  // unreadable pointer. What is left of "!0 of !1, !2" is " of , ", 6 characters.
  EXPECT_EQ(items(h, 1, buffer, sizeof buffer, badPointer, 1), 6);
  EXPECT_STREQ(buffer, " of , ");
  textor.Free(h);
}

TEST_F(Textor32, MessageBoxesGoThroughTheSeam) {
  auto box = textor.At<decltype(&TextorMsgBox)>(16);
  // Sets the answer before the call, so the box returns IDNO without anyone pressing a button.
  ui.Answer(IDNO);
  // One argument list serves both messages, the caption first: it takes the 4, and the text goes
  // on with "x" and 0x10001. That the last prints as 65537 shows a directive that reads all 32
  // bits.
  EXPECT_EQ(box(handle, nullptr, 311, 310, MB_YESNO | MB_ICONQUESTION, 4, "x", 0x10001), IDNO);
  auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Utf8(boxes[0].caption), "Caption 4");
  EXPECT_EQ(Utf8(boxes[0].text), "Text x and 65537");
  EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));

  ui.Clear();
  std::string big(300, 'b');
  // A text too long to format gives 0 and no box at all, rather than a box with a cut text.
  EXPECT_EQ(box(handle, nullptr, 311, 310, MB_OK, 4, big.c_str(), 1), 0);
  EXPECT_EQ(box(4321, nullptr, 311, 310, MB_OK, 4, "x", 1), 0);
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(Textor32, RetiredExportsSaySo) {
  struct Case {
    int ordinal;
    const char* caption;
    int result;
  } cases[] = {
      {8, "GetTextMessageRange()", 0}, {10, "GetErrorMessageText()", 0}, {11, "CMFMEnumDlgChildren()", 0},
      {12, "CheckMessageFile()", 1},   {13, "GetMessageSections()", 0},  {14, "GetMessageFileLine()", 0},
  };
  for (const Case& c : cases) {
    ui.Clear();
    int result = 0;
    // A stdcall function removes its own arguments from the stack, so each call must pass as many
    // as the export declares: two for 11 and 12, four for 14, three for the rest. A wrong count
    // would leave the stack pointer off after the call.
    switch (c.ordinal) {
      case 11:
      case 12:
        result = textor.At<int(WINAPI*)(DWORD, DWORD)>(c.ordinal)(1, 2);
        break;
      case 14:
        result = textor.At<int(WINAPI*)(DWORD, DWORD, DWORD, DWORD)>(c.ordinal)(1, 2, 3, 4);
        break;
      default:
        result = textor.At<int(WINAPI*)(DWORD, DWORD, DWORD)>(c.ordinal)(1, 2, 3);
        break;
    }
    // Only CheckMessageFile answers 1; the other retired exports answer 0.
    EXPECT_EQ(result, c.result) << c.caption;
    auto boxes = ui.boxes();
    ASSERT_EQ(boxes.size(), 1u) << c.caption;
    EXPECT_EQ(Utf8(boxes[0].caption), c.caption);
    EXPECT_EQ(Utf8(boxes[0].text), "TEXTOR function no longer supported");
    EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(boxes[0].owner, nullptr);
  }
}

TEST_F(Textor32, LoadFailuresAreBoxed) {
  TempFolder folder("bad");
  std::string bad = folder.Write("bad.cmf", "[A]\nnot a message\n");
  std::string missing = folder.path + "\\missing.cmf";
  // The first case has flags 0 and still expects a box: errors in the file's text are shown
  // whatever the flags. Flags 0 silence only the file that isn't found, as the two cases for the
  // missing file show. The (2) is the Windows error code for a file not found.
  struct Case {
    std::string file;
    WORD flags;
    std::string text;  // empty: no box
  } cases[] = {
      {bad, 0, "Error on line 2 of " + FullPath(bad) + "\nMessage definition doesn't start with a number"},
      {missing, 0, ""},
      {missing, 1, "Message file not found: " + FullPath(missing) + " (2)"},
      {path, 1, "Top level section 'NONE' not found in " + FullPath(path)},
  };
  for (const Case& c : cases) {
    ui.Clear();
    // Only the last case asks for a section that isn't there. It is asked for as "none" and
    // reported as 'NONE', because names are upper-cased.
    EXPECT_EQ(textor.Load(c.file, c.text.find("'NONE'") != std::string::npos ? "none" : "A", c.flags), 0);
    auto boxes = ui.boxes();
    ASSERT_EQ(boxes.size(), c.text.empty() ? 0u : 1u) << c.text;
    if (c.text.empty()) continue;
    EXPECT_EQ(Utf8(boxes[0].caption), "Textor.DLL Section Load Failure");
    EXPECT_EQ(Utf8(boxes[0].text), c.text);
    EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_ICONERROR));
  }
}

// Adds what the test needs beyond the dialog template before any text is replaced: the tabs and a
// window inside the tab control. WM_INITDIALOG arrives while the dialog is being created, so all
// of it exists when CreateDialogParamA returns.
INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  HWND tabs = GetDlgItem(dialog, IDC_TABS);
  // Two placeholders and one plain label, so that the test also sees a tab left alone.
  const char* labels[] = {"!203", "!204", "keep"};
  for (int i = 0; i < 3; ++i) {
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    // The cast is harmless for an insert, where the control only reads the text.
    item.pszText = const_cast<char*>(labels[i]);
    SendMessageA(tabs, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  // A grandchild: inside the tab control.
  CreateWindowExA(0, "STATIC", "!205", WS_CHILD | WS_VISIBLE, 4, 24, 120, 12, tabs, reinterpret_cast<HMENU>(77),
                  nullptr, nullptr);
  return TRUE;
}

std::string WindowText(HWND window) {
  char text[512] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string TabText(HWND tabs, int i) {
  char text[512] = "";
  TCITEMA item = {};
  item.mask = TCIF_TEXT;
  // For reading, the item needs both a buffer and its size in cchTextMax; without the size the
  // control can't tell how much it may write.
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(tabs, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  return text;
}

TEST_F(Textor32, DialogPlaceholdersAreReplaced) {
  // A modeless dialog, so the call returns at once and the test can work on its windows without a
  // message loop.
  HWND dialog =
      CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TRANSLATE), nullptr, TestDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  auto setTexts = textor.At<decltype(&SetDialogTextMessages)>(6);
  // Must come before the call with the real handle, while the caption is still its placeholder.
  EXPECT_FALSE(setTexts(4321, dialog));
  EXPECT_EQ(WindowText(dialog), "!200");  // an unknown handle changes nothing
  EXPECT_TRUE(setTexts(handle, dialog));

  struct Case {
    int id;
    const char* text;
  } cases[] = {
      {IDC_LABEL, "Label text"},      {IDC_BUTTON, "&Button"}, {IDC_EDIT, "!5"},
      {IDC_PLAIN, "plain"},           {IDC_TILDE, "Club "},    {IDC_NOTNUMBER, "!x12"},
      {IDC_OCTAL, "ten (octal 012)"},
  };
  EXPECT_EQ(WindowText(dialog), "Translated caption");
  for (const Case& c : cases) EXPECT_EQ(WindowText(GetDlgItem(dialog, c.id)), c.text) << c.id;
  HWND tabs = GetDlgItem(dialog, IDC_TABS);
  EXPECT_EQ(TabText(tabs, 0), "First tab");
  EXPECT_EQ(TabText(tabs, 1), "Second tab");
  EXPECT_EQ(TabText(tabs, 2), "keep");
  // The search goes below the dialog's direct children; this window belongs to the tab control.
  EXPECT_EQ(WindowText(GetDlgItem(tabs, 77)), "Nested child");

  auto setItem = textor.At<decltype(&SetDlgItemMessage)>(22);
  EXPECT_EQ(setItem(handle, dialog, IDC_PLAIN, 206), 1);
  EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_PLAIN)), "Item by number");
  // The call reports success, yet the Edit control receives the placeholder "!206" and not the
  // text of message 206.
  EXPECT_EQ(setItem(handle, dialog, IDC_EDIT, 206), 1);
  EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_EDIT)), "!206");  // Edit controls keep their text
  // The dialog has no control 4999, so nothing is set and the result is 0.
  EXPECT_EQ(setItem(handle, dialog, 4999, 206), 0);
  EXPECT_EQ(setItem(4321, dialog, IDC_PLAIN, 201), 0);
  DestroyWindow(dialog);
}

std::string MenuText(HMENU menu, int position) {
  char text[128] = "";
  // Read by position, since an item that opens a sub-menu can't be found by a command identifier
  // of its own.
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

TEST_F(Textor32, MenuPlaceholdersAreReplaced) {
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDM_TRANSLATE));
  ASSERT_NE(menu, nullptr);
  // Both sub-menu handles are taken before the texts are replaced, so the checks further down can
  // tell a kept sub-menu from one made anew.
  HMENU file = GetSubMenu(menu, 0);
  HMENU more = GetSubMenu(file, 3);
  EXPECT_TRUE(textor.At<decltype(&SetMenuTextMessages)>(7)(handle, menu));

  EXPECT_EQ(MenuText(menu, 0), "&File");
  EXPECT_EQ(MenuText(menu, 1), "Keep");
  EXPECT_EQ(MenuText(file, 0), "&Open");
  EXPECT_EQ(MenuText(file, 1), "!x");
  EXPECT_EQ(MenuText(file, 3), "&More");
  // This item sits two levels below the menu bar, so replacement must go down into sub-menus of
  // sub-menus.
  EXPECT_EQ(MenuText(more, 0), "&Checked item");
  // Sub-menus, identifiers and states stay.
  EXPECT_EQ(GetSubMenu(menu, 0), file);
  EXPECT_EQ(GetSubMenu(file, 3), more);
  EXPECT_EQ(GetMenuItemID(file, 0), static_cast<UINT>(IDM_FIRST));
  EXPECT_EQ(GetMenuItemID(more, 0), static_cast<UINT>(IDM_CHECKED));
  // Setting an item's text must not reset its state: the grayed, the checked and the separator
  // item are each looked at again.
  EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(more, 0, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_TRUE(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR);
  DestroyMenu(menu);
}

// Builds one record of a details file: the length in one byte, a zero byte, then the text with
// each byte XORed with the key, which repeats every 8 bytes. "North Range" gets the length 11, and
// its 'N' becomes 0x4E ^ 0x10 = 0x5E. Texts must stay below 256 characters for the length to fit.
std::string Scrambled(const std::string& text, const unsigned char key[8]) {
  std::string out = text;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % 8]);
  return std::string(1, static_cast<char>(out.size())) + '\0' + out;
}

TEST_F(Textor32, DetailsKeyIsASettingOfTheLibrary) {
  char dll[MAX_PATH];
  GetModuleFileNameA(textor.module, dll, MAX_PATH);
  std::string ini = dll;
  // The settings file lies beside the DLL actually loaded, so its folder is taken from the
  // module's path; the + 1 keeps the backslash.
  ini = ini.substr(0, ini.find_last_of('\\') + 1) + "Textor32.ini";
  const unsigned char key[8] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
  TempFolder folder("details");
  std::string file = folder.Write("m.cmf", "[A]\n1=Welcome to ~\n");
  // Two records, name and then file path. The key starts again at its first byte for each one,
  // which is why they are scrambled separately.
  folder.Write("SYSTEM.@PI", Scrambled("North Range", key) + Scrambled("range.dat", key));

  auto details = textor.At<decltype(&GetSystemPIDetails)>(18);
  struct Case {
    const char* setting;  // null: no settings file
    bool matches;
  } cases[] = {{"1032547698BADCFE", true}, {nullptr, false}, {"not a key", false}};
  for (const Case& c : cases) {
    if (c.setting) WritePrivateProfileStringA("Details", "Key", c.setting, ini.c_str());
    // The setting is read at each load, so it must be written before this call; handles loaded
    // earlier would not show it.
    WORD h = textor.Load(file, "A");
    ASSERT_NE(h, 0);
    SystemPIDetails record;
    // Succeeds in all three cases: a wrong key does not make the call fail, it only leaves a name
    // that doesn't match.
    EXPECT_TRUE(details(h, &record));
    EXPECT_EQ(std::string(record.name) == "North Range", c.matches) << (c.setting ? c.setting : "none");
    // The "~" in a message stands for the name from the details, so the text comes out right only
    // with the right key.
    EXPECT_EQ(textor.Text(h, 1) == "Welcome to North Range", c.matches);
    if (c.matches) {
      // The record holds just "range.dat"; the path comes back completed with the folder of the
      // message file.
      EXPECT_EQ(std::string(record.filePath), FullPath(folder.path + "\\range.dat"));
      EXPECT_EQ(std::string(record.detailsPath), FullPath(folder.path + "\\SYSTEM.@PI"));
    }
    textor.Free(h);
    // Windows may hold profile settings in memory, and a call with three nulls writes them out. It
    // comes before the delete so that the next case starts without a settings file.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());  // flush
    DeleteFileA(ini.c_str());
  }
  SystemPIDetails record;
  EXPECT_FALSE(details(handle, &record));  // no details file beside the fixture
  EXPECT_FALSE(details(handle, reinterpret_cast<SystemPIDetails*>(16)));
  EXPECT_FALSE(details(4321, &record));
}

// Four threads open, read and free handles on the same file, so they all change the same handle
// table and the same reference count.
TEST_F(Textor32, CallsFromSeveralThreadsAreSerialised) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        WORD h = textor.Load(path, "Dialog");
        WORD sub = textor.At<decltype(&LoadSubSection)>(21)(h, "Sub");
        // Mistakes are counted and not asserted inside the threads, so each thread runs to its end
        // and the total is checked after the joins.
        if (textor.Text(h, 202) != "&Button" || textor.Text(sub, 1) != "from the sub-section") ++wrong;
        // Each handle has its own reference on the file, so every free must succeed on its own and
        // give 0.
        if (textor.Free(sub) != 0 || textor.Free(h) != 0) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  // The fixture's own handle must still work after 4 x 200 x 2 = 1600 frees by the threads; one
  // reference too many given back would have taken its file away.
  EXPECT_EQ(textor.Text(handle, 201), "Label text");
}

}  // namespace
