// The keyboard shortcut file through the system's profile functions, and the two shortcut
// dialogs driven as a user would: the save dialog's fields and rules, the select dialog's grid,
// its clicks and its keys (pressed through the system's input, caught by its keyboard hook).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shortcut_store.h"
#include "app/win/shortcut_dialogs.h"
#include "data/layout_services.h"
#include "foundation/app_data.h"
#include "foundation/profile_file.h"
#include "foundation/win/message_section.h"
#include "foundation/win/show_help.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"

namespace {

namespace t = vk::testing;

// The test program's folder, and the build's bin folder above it (the shipped messages).
std::wstring ShortcutTestFolder() {
  // A null module handle means the running program itself. The cut keeps the closing backslash, so
  // callers append names directly: C:\b\bin\tests\x.exe gives C:\b\bin\tests\.
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path);
  return p.substr(0, p.find_last_of(L'\\') + 1);
}

std::wstring ShortcutBinFolder() {
  std::wstring here = ShortcutTestFolder();
  here.pop_back();
  return here.substr(0, here.find_last_of(L'\\') + 1);
}

// The index order (65, 49, 90, 68) differs on purpose from the key order the select dialog shows.
// The numbers are character codes: 49 is '1', 65 is 'A', 90 is 'Z'. A shortcut with Accl=0 stands
// as "-" in the index. Shortcut68 is listed but has Key=0, so tests expect three usable shortcuts,
// not four.
const wchar_t kShortcutsFile[] =
    L"[Index]\r\nShortcut65=3\r\nShortcut49=-\r\nShortcut90=10\r\nShortcut68=-\r\n"
    L"[Shortcut49]\r\nName=Skeet one\r\nAccl=0\r\nKey=49\r\nLayout=skeet\r\nTarget=1\r\nUserId=2\r\nGunId=3\r\n"
    L"[Shortcut65]\r\nName=Trap A\r\nAccl=3\r\nKey=65\r\nLayout=trap-starter\r\nTarget=4\r\nUserId=7\r\nGunId=12\r\n"
    L"[Shortcut90]\r\nName=Sporting Z with a name long enough to wrap\r\nAccl=10\r\nKey=90\r\nLayout=sporting\r\n"
    L"Target=2\r\nUserId=-1\r\nGunId=-1\r\n"
    L"[Shortcut68]\r\nName=Gone D\r\nAccl=0\r\nKey=0\r\n";

// TheAppData's data folder moved to a temporary folder of its own for the case, with the
// shortcut file written there through the profile functions (as VK2 reads it).
class ShortcutWinTest : public ::testing::Test {
 protected:
  // TheAppData is shared by the whole test program, so its folder is kept here and put back after
  // each case.
  CString savedDataFolder;
  std::wstring folder;
  ShortcutProfileFiles files;

  void SetUp() override {
    // The cases compare dialog captions and box texts with their English wording, so the messages
    // must be loaded before a dialog is created.
    ASSERT_TRUE(LoadRootMessageSection(ShortcutBinFolder().c_str(), L"eng"));
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    // The process number keeps two test programs running at once apart. Cases within one program
    // use the same folder name one after the other, each removing it at its end.
    folder = std::wstring(temp) + L"vk_shortcuts_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    // Profile writes add to a file that already exists, so one left behind by an interrupted run
    // would mix its entries with the case's own.
    DeleteFileW((folder + L"velkora.sct").c_str());
    savedDataFolder = TheAppData.dataFolder;
    TheAppData.dataFolder = folder.c_str();
  }
  void TearDown() override {
    TheAppData.dataFolder = savedDataFolder;
    // The file goes before its folder, because RemoveDirectoryW only removes an empty one.
    DeleteFileW((folder + L"velkora.sct").c_str());
    RemoveDirectoryW(folder.c_str());
  }
  CString Path() const { return CString(folder.c_str()) + L"velkora.sct"; }
  // The text as profile sections, written entry by entry through the profile functions.
  void PutFile(const wchar_t* text) {
    // The text is parsed in memory first and then copied one entry at a time, so the system itself
    // creates the file. Only the sections named in the loop are copied: a test text with another
    // section, say Shortcut66, needs it added here or it is silently dropped.
    MemoryProfileFile memory{std::wstring(text)};
    ProfileFile& file = files.Open(Path());
    for (const wchar_t* section : {L"Index", L"Shortcut49", L"Shortcut65", L"Shortcut90", L"Shortcut68"})
      for (const CString& key : memory.SectionKeys(section))
        file.WriteString(section, key, memory.ReadString(section, key, L""));
  }
};

// Help pages the dialogs open, instead of a browser.
struct ShortcutHelpShell : HelpShell {
  std::vector<std::wstring> opened;
  // Creating the object puts it in place of the real shell and destroying it takes it out again,
  // so it must be alive while the dialog runs and only one should exist at a time.
  ShortcutHelpShell() { SetHelpShell(this); }
  ~ShortcutHelpShell() override { SetHelpShell(nullptr); }
  CString FindBrowser(const CString&) override { return L"browser.exe"; }
  std::intptr_t Open(const CString&, const CString& parameters) override {
    opened.emplace_back(parameters.GetString());
    return 42;
  }
  // Exactly one opening is asked for, so a Help click that opened its page twice would fail as
  // well.
  bool OpenedShortcutsPage() const { return opened.size() == 1 && opened[0].find(L"Shortcuts") != std::wstring::npos; }
};

// Everything a store reads back goes into one string, so two stores can be compared at once and a
// mismatch shows both in full. Each bracket holds section, name, layout, target, user, gun,
// accelerator and key, in that order.
std::string Describe(CShortcutStore& store) {
  std::string out;
  std::vector<ShortcutRecord> records;
  out += "listed " + std::to_string(store.AssignKeys(records, 16)) + ":";
  for (const ShortcutRecord& r : records)
    out += " [" + r.section.ToUtf8() + " " + r.name.ToUtf8() + " " + r.layout.ToUtf8() + " " +
           std::to_string(r.target) + " " + std::to_string(r.userId) + " " + std::to_string(r.gunId) + " " +
           std::to_string(r.accelerator) + " " + std::to_string(r.key) + "]";
  for (int a = 1; a <= 10; ++a) out += " F" + std::to_string(a) + "=" + std::to_string(store.FindKeyByAccelerator(a));
  // 'B' and 'C' are saved by no entry of the comparing test, so the answer for a free key is
  // compared too, not just the one for used keys.
  for (int key : {'1', 'A', 'B', 'C', 'Z'})
    out += std::string(" used") + char(key) + "=" + (store.IsKeyUsed(key) ? "1" : "0");
  return out;
}

// The same saves through the profile functions on a file and through the file in memory read
// back the same shortcuts, names outside the system's code page included.
TEST_F(ShortcutWinTest, TheProfileFunctionsReadBackWhatTheFileInMemoryReadsBack) {
  MemoryProfileFileStore memory;
  // At 250 characters the name is longer than the 200 a store reads back, so both kinds of file
  // must cut it at the same place. The table below keeps only a pointer into it, so it must
  // outlive the table.
  const std::wstring longName(250, L'n');
  struct Save {
    ShortcutSetup setup;
    const wchar_t* name;
    int accelerator;
    int key;
  } saves[] = {
      {{L"trap-starter", 4, 7, 12}, L"Trap, Ann", 3, 'A'}, {{L"skeet", 1, -1, -1}, L"Skeet = one; two", 0, '1'},
      {{L"sporting", 2, 3, 4}, longName.c_str(), 10, 'Z'}, {{L"sporting", 2, 3, 4}, L"Zo\u00EB \u0141ukasz", 0, 'Q'},
      {{L"skeet", 5, 6, 7}, L"Trap, Ann again", 3, 'A'},  // replaced
  };
  // Each save gets new stores, so no index held in memory carries over and every save has to find
  // the earlier ones in the file. The fifth reuses 'A', which is why five saves leave four
  // shortcuts.
  for (const Save& s : saves) {
    CShortcutStore onDisk(TheAppData, files);
    onDisk.Save(s.setup, s.name, s.accelerator, s.key);
    CShortcutStore inMemory(TheAppData, memory);
    inMemory.Save(s.setup, s.name, s.accelerator, s.key);
  }
  CShortcutStore onDisk(TheAppData, files);
  CShortcutStore inMemory(TheAppData, memory);
  const std::string read = Describe(onDisk);
  EXPECT_EQ(read, Describe(inMemory));
  // Equal strings could also be equally wrong, so this pins one record: the second save under 'A'
  // has replaced the name, layout and numbers of the first, and kept accelerator 3.
  EXPECT_NE(read.find("[Shortcut65 Trap, Ann again skeet 5 6 7 3 65]"), std::string::npos) << read;
  EXPECT_NE(read.find("listed 4:"), std::string::npos) << read;
  // The file is where VK2 keeps it, in the profile functions' Unicode form, and lists the key
  // without an accelerator as "-".
  HANDLE handle = CreateFileW(Path(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  BYTE start[2] = {};
  DWORD got = 0;
  ReadFile(handle, start, 2, &got, nullptr);
  CloseHandle(handle);
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(start[0], 0xFF);
  EXPECT_EQ(start[1], 0xFE);
  wchar_t value[16] = L"";
  // The entry is read straight from the system here, without the store, so the stored form itself
  // is checked.
  GetPrivateProfileStringW(L"Index", L"Shortcut49", L"", value, 16, Path());
  EXPECT_STREQ(value, L"-");
}

TEST_F(ShortcutWinTest, TheSaveDialogShowsTheSetUpAndRefusesWhatTheRulesRefuse) {
  PutFile(kShortcutsFile);
  // This makes 'B' a used key without an accelerator, so the replacement question can come up with
  // no accelerator conflict beside it.
  CShortcutStore(TheAppData, files).Save({L"skeet", 1, 2, 3}, L"Skeet B", 0, 'B');
  CSaveShortcutDlg dlg(TheAppData, files);
  // The names must be set before DoModal, since the dialog builds its suggested shortcut name from
  // them, joined by commas.
  dlg.m_shown = {L"trap-starter", L"Station 2", L"Ann", L"Miroku"};
  std::wstring name, key, entry0, entry3, entry10, typed;
  // The flags and numbers start at values the checks below reject, okCleared at true for instance,
  // so a callback that never ran cannot pass.
  int entries = 0, selected = -1;
  bool okAtStart = false, okCleared = true, okTyped = false, screenshot = false, openAfterNo = false,
       openAfterTaken = false;
  ShortcutHelpShell help;
  t::UiRecorder ui;
  ui.Answer(IDNO);  // the replacement of "B" refused
  // DoModal blocks until the dialog ends, so the user's steps are registered beforehand and run
  // while it is open. The callback captures by reference, and the checks wait until DoModal has
  // returned.
  ui.Drive([&](HWND w) {
    t::Click(w, IDC_SHORTCUT_HELP);
    name = t::GetText(w, IDC_SHORTCUT_NAME);
    key = t::GetText(w, IDC_SHORTCUT_KEY);
    entries = static_cast<int>(SendDlgItemMessageW(w, IDC_SHORTCUT_ACCELERATOR, CB_GETCOUNT, 0, 0));
    selected = static_cast<int>(SendDlgItemMessageW(w, IDC_SHORTCUT_ACCELERATOR, CB_GETCURSEL, 0, 0));
    // CB_GETLBTEXT takes no buffer size, so the buffer must hold the longest entry and its closing
    // null; "Shift+Alt+F10" needs 14 characters.
    wchar_t text[64] = L"";
    SendDlgItemMessageW(w, IDC_SHORTCUT_ACCELERATOR, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    entry0 = text;
    SendDlgItemMessageW(w, IDC_SHORTCUT_ACCELERATOR, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text));
    entry3 = text;
    SendDlgItemMessageW(w, IDC_SHORTCUT_ACCELERATOR, CB_GETLBTEXT, 10, reinterpret_cast<LPARAM>(text));
    entry10 = text;
    okAtStart = t::IsEnabled(w, IDOK);
    t::SetText(w, IDC_SHORTCUT_KEY, L"");
    okCleared = t::IsEnabled(w, IDOK);
    // SetText gives back what the field then holds, which is how the test sees the typed "z"
    // turned into "Z".
    typed = t::SetText(w, IDC_SHORTCUT_KEY, L"z");
    okTyped = t::IsEnabled(w, IDOK);
    // Waiting messages are handled first, so that the dialog has painted itself before the picture
    // is taken.
    t::PumpMessages();
    screenshot = t::SaveScreenshot(w, "save_shortcut.png");
    // A used key asks first; No keeps the dialog.
    t::SetText(w, IDC_SHORTCUT_KEY, L"B");
    t::Click(w, IDOK);
    openAfterNo = IsWindowVisible(w) != FALSE;
    // A free key with another's accelerator: refused with its name.
    t::SetText(w, IDC_SHORTCUT_KEY, L"C");
    // The list index equals the accelerator number because entry 0 is "None". Index 3 is therefore
    // Shift+Alt+F3, which Trap A holds.
    t::SelectComboIndex(w, IDC_SHORTCUT_ACCELERATOR, 3);
    t::Click(w, IDOK);
    openAfterTaken = IsWindowVisible(w) != FALSE;
    // A key no shortcut can have stays open without a word.
    t::SetText(w, IDC_SHORTCUT_KEY, L"!");
    t::Click(w, IDOK);
    t::SetText(w, IDC_SHORTCUT_KEY, L"C");
    t::SelectComboIndex(w, IDC_SHORTCUT_ACCELERATOR, 4);
    t::SetText(w, IDC_SHORTCUT_NAME, L"Club trap");
    // 'C' and accelerator 4 are both free, so this click gets through without a box and ends the
    // dialog.
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), 1);
  EXPECT_TRUE(help.OpenedShortcutsPage());
  ASSERT_EQ(ui.modals().size(), 1u);
  EXPECT_EQ(ui.modals()[0].resource, 298u);
  EXPECT_EQ(t::Utf8(ui.modals()[0].caption), "Save as a shortcut");
  EXPECT_EQ(t::Utf8(name), "trap-starter, Station 2, Ann, Miroku");
  // The field starts at "A" although Trap A holds that key, and OK is enabled all the same. The
  // button only goes grey when the field is emptied; a used key is dealt with on the click.
  EXPECT_EQ(key, L"A");
  EXPECT_EQ(entries, 11);
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(entry0, L"None");
  EXPECT_EQ(entry3, L"Shift+Alt+F3");
  EXPECT_EQ(entry10, L"Shift+Alt+F10");
  EXPECT_TRUE(okAtStart);
  EXPECT_FALSE(okCleared);
  EXPECT_EQ(typed, L"Z");
  EXPECT_TRUE(okTyped);
  EXPECT_TRUE(screenshot);
  EXPECT_TRUE(openAfterNo);
  EXPECT_TRUE(openAfterTaken);
  const std::vector<t::RecordedBox> boxes = ui.boxes();
  // Five OK clicks were not needed for two boxes: the "!" and the final accepted choice must have
  // shown none. The count is asserted because the lines below index into the list.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(t::Utf8(boxes[0].text), "The shortcut Skeet B is already kept under this key. Do you want to replace it?");
  // The low four bits of a message box style choose its buttons. Icon and default button bits
  // share the same number and have to be masked off before comparing.
  EXPECT_EQ(boxes[0].style & 0xF, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(t::Utf8(boxes[1].text),
            "The shortcut Trap A already runs with this Shift+Alt key. Please choose another one, or none.");
  EXPECT_EQ(boxes[1].style & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_EQ(t::Utf8(boxes[1].caption), "Save as a shortcut");
  EXPECT_EQ(dlg.m_name.ToUtf8(), "Club trap");
  EXPECT_EQ(dlg.m_accelerator, 4);
  EXPECT_EQ(dlg.m_key, 'C');
}

TEST_F(ShortcutWinTest, TheSaveDialogReplacesAUsedKeyAfterYes) {
  PutFile(kShortcutsFile);
  CSaveShortcutDlg dlg(TheAppData, files);
  t::UiRecorder ui;
  ui.Answer(IDYES);
  ui.Drive([&](HWND w) {
    t::SetText(w, IDC_SHORTCUT_KEY, L"A");
    // Accelerator 3 belongs to the very shortcut being replaced, so it does not count as taken.
    // The single box checked below is the replacement question.
    t::SelectComboIndex(w, IDC_SHORTCUT_ACCELERATOR, 3);  // its own accelerator
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), 1);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_NE(ui.boxes()[0].text.find(L"Trap A"), std::wstring::npos);
  EXPECT_EQ(dlg.m_key, 'A');
  EXPECT_EQ(dlg.m_accelerator, 3);
}

// The pixels of a child window as the screen shows it.
std::vector<COLORREF> ShortcutButtonPixels(HWND dialog, int id) {
  // The button is copied once into a memory bitmap and read from there, row by row from the top
  // left. A client rectangle starts at 0, 0, so right and bottom are its width and height.
  HWND button = GetDlgItem(dialog, id);
  RECT r{};
  GetClientRect(button, &r);
  HDC screen = GetDC(button);
  HDC memory = CreateCompatibleDC(screen);
  // The bitmap is made to match the screen's context, not the memory one: a new memory context
  // holds a monochrome bitmap, and matching that would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, r.right, r.bottom, screen, 0, 0, SRCCOPY);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < r.bottom; ++y)
    for (int x = 0; x < r.right; ++x) pixels.push_back(GetPixel(memory, x, y));
  // A bitmap cannot be deleted while it is selected, so the old one goes back in first. The
  // created context is deleted, while the one from GetDC is released.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(button, screen);
  return pixels;
}

int CountColour(const std::vector<COLORREF>& pixels, COLORREF colour) {
  int n = 0;
  // Only exact matches count; the blended shades at the edges of smoothed text are left out.
  for (COLORREF p : pixels) n += p == colour ? 1 : 0;
  return n;
}

TEST_F(ShortcutWinTest, TheSelectDialogListsTheShortcutsInKeyOrderAndTheRestEmpty) {
  PutFile(kShortcutsFile);
  CSelectShortcutDlg dlg(TheAppData, files);
  std::vector<std::string> names;
  int buttons = 0, whiteInNamed = -1, whiteInEmpty = 0, blackInNamed = 0;
  bool screenshot = false, hooked = false;
  ShortcutHelpShell help;
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    t::Click(w, IDC_SHORTCUT_HELP);
    for (const ShortcutRecord& e : dlg.Entries()) names.push_back(e.name.ToUtf8());
    // All button ids are checked, so buttons without a shortcut must be visible too: 16 in all for
    // three shortcuts.
    for (int id = IDC_SHORTCUT_FIRST_BUTTON; id <= IDC_SHORTCUT_LAST_BUTTON; ++id)
      buttons += t::IsVisible(w, id) ? 1 : 0;
    hooked = CSelectShortcutDlg::InstalledHook() != nullptr;
    t::PumpMessages();
    screenshot = t::SaveScreenshot(w, "select_shortcut.png");
    const std::vector<COLORREF> named = ShortcutButtonPixels(w, IDC_SHORTCUT_FIRST_BUTTON);
    whiteInNamed = CountColour(named, RGB(255, 255, 255));
    blackInNamed = CountColour(named, RGB(0, 0, 0));
    // The file has three usable shortcuts on buttons 0 to 2, so the button at offset 3 is the
    // first empty one.
    whiteInEmpty = CountColour(ShortcutButtonPixels(w, IDC_SHORTCUT_FIRST_BUTTON + 3), RGB(255, 255, 255));
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), 2);
  EXPECT_TRUE(help.OpenedShortcutsPage());
  ASSERT_EQ(ui.modals().size(), 1u);
  EXPECT_EQ(ui.modals()[0].resource, 299u);
  EXPECT_EQ(t::Utf8(ui.modals()[0].caption), "Run a shortcut");
  // "D" is listed but its Key is 0: absent.
  EXPECT_EQ(names, (std::vector<std::string>{"Skeet one", "Trap A", "Sporting Z with a name long enough to wrap"}));
  EXPECT_EQ(buttons, 16);
  EXPECT_TRUE(screenshot);
  EXPECT_TRUE(hooked);
  // A named button shows black but no pure white, and an empty one shows white. The two counts
  // together tell the drawing styles apart.
  EXPECT_EQ(whiteInNamed, 0);
  EXPECT_GT(blackInNamed, 0);
  EXPECT_GT(whiteInEmpty, 20);
  // The hook must be gone once DoModal returns, or it would go on receiving keys for a dialog that
  // no longer exists.
  EXPECT_EQ(CSelectShortcutDlg::InstalledHook(), nullptr);
  EXPECT_EQ(dlg.Store().key, 0);
}

TEST_F(ShortcutWinTest, ASelectDialogClickChoosesThatShortcut) {
  PutFile(kShortcutsFile);
  CSelectShortcutDlg dlg(TheAppData, files);
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    t::Click(w, IDC_SHORTCUT_FIRST_BUTTON + 5);  // no shortcut: nothing
    // Had the empty button ended the dialog, IDABORT would be returned instead of a second click.
    // Offset 1 is the second shortcut in key order ('1', 'A', 'Z'), hence Trap A.
    return IsWindowVisible(w) ? t::Click(w, IDC_SHORTCUT_FIRST_BUTTON + 1) : IDABORT;
  });
  EXPECT_EQ(dlg.DoModal(nullptr), 1);
  EXPECT_EQ(dlg.Store().key, 'A');
  EXPECT_EQ(dlg.Store().name.ToUtf8(), "Trap A");
  EXPECT_EQ(dlg.Store().layout.ToUtf8(), "trap-starter");
  EXPECT_EQ(dlg.Store().target, 4);
}

// A key pressed and released through the system's input; its messages handled until the dialog
// ends or the input has surely been read.
void PressShortcutKey(HWND dialog, WORD key) {
  // Press and release go in one SendInput call, so no other input comes between them and no key
  // stays down. Virtual key codes of letters equal their capitals, so 'Z' can be passed as it is.
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_KEYBOARD;
  input[0].ki.wVk = input[1].ki.wVk = key;
  input[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, input, sizeof(INPUT));
  // The loop allows at least 100 ms, 20 rounds of 5 ms, for the input to arrive. It stops early
  // once the dialog is gone; a key without a shortcut uses all the rounds.
  for (int i = 0; i < 20 && IsWindowVisible(dialog); ++i) {
    t::PumpMessages();
    Sleep(5);
  }
}

// Keys pressed while the dialog is in front reach it through its keyboard hook; a second run
// installs the hook again.
TEST_F(ShortcutWinTest, AShortcutsKeyChoosesItAndAKeyWithoutOneLeavesTheDialogOpen) {
  PutFile(kShortcutsFile);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    CSelectShortcutDlg dlg(TheAppData, files);
    bool hooked = false, openAfterB = false;
    t::UiRecorder ui;
    ui.Drive([&](HWND w) {
      hooked = CSelectShortcutDlg::InstalledHook() != nullptr;
      // Input from SendInput goes to the window in front, so the dialog has to be there first.
      // With the focus on Cancel, the key is aimed at a child button rather than the dialog
      // itself.
      SetForegroundWindow(w);
      SetFocus(GetDlgItem(w, IDCANCEL));
      t::PumpMessages();
      PressShortcutKey(w, 'B');
      openAfterB = IsWindowVisible(w) != FALSE;
      PressShortcutKey(w, 'Z');
      return IDABORT;  // only when the key did not end it
    });
    EXPECT_EQ(dlg.DoModal(nullptr), 1);
    EXPECT_TRUE(hooked);
    EXPECT_TRUE(openAfterB);
    EXPECT_EQ(dlg.Store().key, 'Z');
    EXPECT_EQ(dlg.Store().layout.ToUtf8(), "sporting");
    EXPECT_EQ(CSelectShortcutDlg::InstalledHook(), nullptr);
  }
}

TEST_F(ShortcutWinTest, EnterEndsTheSelectDialogWithoutAChoice) {
  PutFile(kShortcutsFile);
  CSelectShortcutDlg dlg(TheAppData, files);
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    // The dialog manager turns Enter into this command, so sending it directly tests the same path
    // without depending on the keyboard focus.
    SendMessageW(w, WM_COMMAND, IDOK, 0);
    return IDABORT;
  });
  // The result is 1, just as after a real choice. A caller can only tell the two apart by the key
  // of 0 or the empty layout.
  EXPECT_EQ(dlg.DoModal(nullptr), 1);
  EXPECT_EQ(dlg.Store().key, 0);
  EXPECT_TRUE(dlg.Store().layout.IsEmpty());
}

}  // namespace
