// The layout chooser on real windows under Wine, with the real engine's 3D preview: over the
// shipped layouts beside this program and the own and imported layouts of the data folder that
// each case writes. Run by scripts/compose-views.py, which puts the preview's picture into the
// screenshot.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "app/win/layout_preview_view.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "sessions/win/open_layout_dlg.h"

namespace {

// The result ends in a backslash, so callers append a file or folder name directly. The folder is
// shared by the machine's users and outlives the program, which is why each case fills it and
// empties it again.
std::wstring ChooserDataFolder() {
  wchar_t path[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
  return std::wstring(path) + L"\\Velkora\\";
}

// Writes the bytes as they are, with no line-end translation, and replaces an existing file of
// that name. The folder must already exist, since CreateFileW does not make one.
void WriteChooserFile(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

// ---- the layout chooser -------------------------------------------------------------------

// The chooser over the installed layouts and the data folder's own and imported ones.
struct ChooserFolders {
  std::wstring own = ChooserDataFolder() + L"CDLayouts\\";
  std::wstring imported = ChooserDataFolder() + L"Imported\\";
  std::wstring shipped;
  // The order matters: `shipped` is built from the install folder and must be set before
  // ReadShipped, which puts it in front of the name. Emptying the recent list leaves just the
  // entries a case adds itself.
  ChooserFolders() {
    CAppData& app = TheAppData;
    LoadRootMessageSection(app.installFolder, L"eng");
    app.SetDefaults(2);
    app.BuildFilePaths();
    app.recentLayouts.RemoveAll();
    shipped = std::wstring(app.installFolder.GetString()) + L"Layouts4\\";
    // The parent comes first because CreateDirectoryW makes only the last folder of a path. On a
    // folder that is already there it fails, and that result is ignored on purpose.
    CreateDirectoryW(ChooserDataFolder().c_str(), nullptr);
    for (const std::wstring& folder : {own, imported}) CreateDirectoryW(folder.c_str(), nullptr);
    const std::string text = ReadShipped(L"default.wdf");
    WriteChooserFile(own + L"my-course.wdf", "#OPTIONS editable\r\n" + text);
    // Differs from the shipped new-layout.wdf only in folder and letter case, so the last test can
    // tell which of the two New Layout picks.
    WriteChooserFile(own + L"New-Layout.wdf", "#OPTIONS editable\r\n" + text);
    WriteChooserFile(imported + L"skeet-practice.wdf", text);
  }
  // Empties both folders of whatever files they hold, not just those written here, and leaves the
  // folders standing. The "." and ".." entries come up too, but DeleteFileW does not remove
  // directories.
  ~ChooserFolders() {
    for (const std::wstring& folder : {own, imported}) {
      WIN32_FIND_DATAW found;
      HANDLE h = FindFirstFileW((folder + L"*").c_str(), &found);
      if (h == INVALID_HANDLE_VALUE) continue;
      do {
        // DeleteFileW refuses a read-only file, such as the locked.wdf of the delete test, so the
        // attribute is cleared first.
        SetFileAttributesW((folder + found.cFileName).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW((folder + found.cFileName).c_str());
      } while (FindNextFileW(h, &found));
      FindClose(h);
    }
    // TheAppData is global: an entry left here would show up in the next case's recent group.
    TheAppData.recentLayouts.RemoveAll();
  }
  // Reads at most 1 MiB (1 << 20 bytes) in one call, then cuts the buffer to the count really
  // read, so no zero padding reaches the copies made from it.
  std::string ReadShipped(const wchar_t* name) const {
    HANDLE f = CreateFileW((shipped + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string bytes(1 << 20, '\0');
    DWORD read = 0;
    ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(f);
    bytes.resize(read);
    return bytes;
  }
};

int ChooserRowCount(HWND dlg) { return static_cast<int>(SendDlgItemMessageW(dlg, IDC_OPEN_LIST, LB_GETCOUNT, 0, 0)); }
// A row carries one of two things in its item data: a small header number such as kHeaderRecent,
// or the address of its LayoutIndexEntry.
LPARAM ChooserRowData(HWND dlg, int row) {
  return static_cast<LPARAM>(SendDlgItemMessageW(dlg, IDC_OPEN_LIST, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
}
// Windows maps nothing in the lowest 64 KB, so a value below 0x10000 cannot be an entry's address
// and is taken as a header. LB_ERR (-1), returned for a row that does not exist, is also below it
// as a signed number, so a bad row gives null too.
const LayoutIndexEntry* ChooserRowEntry(HWND dlg, int row) {
  const LPARAM data = ChooserRowData(dlg, row);
  return data >= 0x10000 ? reinterpret_cast<const LayoutIndexEntry*>(data) : nullptr;
}
// Ignores case, as Windows paths do, and gives the topmost row if a path is listed more than once;
// -1 when it is not listed.
int ChooserFindRow(HWND dlg, const std::wstring& path) {
  for (int i = 0; i < ChooserRowCount(dlg); ++i)
    if (const LayoutIndexEntry* e = ChooserRowEntry(dlg, i); e && e->path.CompareNoCase(path.c_str()) == 0) return i;
  return -1;
}
int ChooserFindHeader(HWND dlg, int header) {
  for (int i = 0; i < ChooserRowCount(dlg); ++i)
    if (ChooserRowData(dlg, i) == header) return i;
  return -1;
}

// The driver works the open dialog and stores what it sees in locals, which are checked once
// DoModal has returned. The locals start at values the checks reject (okBefore true, okAfter
// false, searchedRow -2), so a driver that leaves early fails the test.
TEST(LayoutChooser, HeadersPreviewSearchCollapseAndDoubleClick) {
  ChooserFolders folders;
  const std::wstring mine = folders.own + L"my-course.wdf";
  // Gives the recent group its one layout, so row 0 is the recent header and row 1 this layout. It
  // has to be in the list before the dialog opens.
  TheAppData.AddRecentLayout(mine.c_str());
  CLayoutPreviewView preview(TheAppData);
  COpenLayoutDlg dlg(TheAppData, preview);
  vk::testing::UiRecorder ui;
  std::string problem;
  bool shot = false, okBefore = true, okAfter = false;
  COLORREF headerPixel = 0, trianglePixel = 0;
  bool whiteText = false, recentStays = false;
  int rowsBefore = 0, rowsCollapsed = 0, searchedRow = -2;
  std::wstring searchedName;
  ui.Drive([&](HWND w) {
    okBefore = vk::testing::IsEnabled(w, IDOK);
    rowsBefore = ChooserRowCount(w);
    // The header of every shipped and imported layout, then the first shipped layout previewed.
    const int all = ChooserFindHeader(w, kHeaderAll);
    // Without the expected rows the later steps mean nothing, so the dialog is cancelled.
    if (ChooserRowData(w, 0) != kHeaderRecent) return IDCANCEL;
    const int first = ChooserFindRow(w, folders.shipped + L"default.wdf");
    if (all < 0 || first < 0) return IDCANCEL;
    vk::testing::SelectListIndex(w, IDC_OPEN_LIST, first);
    okAfter = vk::testing::IsEnabled(w, IDOK);
    vk::testing::PumpMessages();
    shot = vk::testing::SaveScreenshotWithViews(w, L"VkGraphView", "open_layout.png", &problem);
    // The recent header row as the list paints it: green, a light-grey triangle, white text. Painted
    // into a memory picture, not read from the screen, where another program's window may lie over it.
    const HWND list = GetDlgItem(w, IDC_OPEN_LIST);
    // Selecting the shipped layout may have scrolled the list; row 0 must be in view for its
    // rectangle to lie inside the picture.
    SendMessageW(list, LB_SETTOPINDEX, 0, 0);
    RECT client{}, r{};
    GetClientRect(list, &client);
    SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    const int height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC copy = CreateCompatibleDC(screen);
    // As large as the list's client area, so the item rectangle's coordinates hold unchanged in
    // the picture.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(copy, bitmap);
    SendMessageW(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(copy), PRF_CLIENT | PRF_ERASEBKGND);
    // Sampled near the right edge and just under the top, away from triangle and text, to get the
    // plain background. The triangle is sampled 5 pixels in at half height, y = 10 for a 20-pixel
    // row at the top.
    headerPixel = GetPixel(copy, r.right - 3, r.top + 1);
    trianglePixel = GetPixel(copy, r.left + 5, r.top + height / 2);
    // Looks through the 100 columns from x = 20 for one pure white pixel. Both loops stop at the
    // first hit, so a later pixel cannot reset the flag.
    for (int x = r.left + 20; x < r.left + 120 && x < r.right && !whiteText; ++x)
      for (int y = r.top; y < r.bottom && !whiteText; ++y) whiteText = GetPixel(copy, x, y) == RGB(255, 255, 255);
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    SelectObject(copy, old);
    DeleteObject(bitmap);
    DeleteDC(copy);
    ReleaseDC(nullptr, screen);
    // A click released on the recent header collapses it: the header stays, its layout goes.
    vk::testing::SelectListIndex(w, IDC_OPEN_LIST, 0);
    // The list is still scrolled to the top, so the point (5, 5) falls on row 0.
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    vk::testing::PumpMessages();
    rowsCollapsed = ChooserRowCount(w);
    recentStays = ChooserRowData(w, 0) == kHeaderRecent && ChooserRowEntry(w, 1) == nullptr;
    // Typing "skt" selects the first layout row.
    vk::testing::SetText(w, IDC_OPEN_FILTER, L"skt");
    // "skt" is not a piece of "Skeet practice"; its letters merely occur there in that order, so
    // the filter has to match loosely. With no selection this is -1.
    searchedRow = static_cast<int>(SendDlgItemMessageW(w, IDC_OPEN_LIST, LB_GETCURSEL, 0, 0));
    // A layout row above the selection turns searchedRow into -1, which ends the loop and also
    // makes the entry lookup below give null. A header at row 0 and the selection at row 1 leaves
    // it at 1.
    for (int i = 0; i < searchedRow; ++i)
      if (ChooserRowEntry(w, i) != nullptr) searchedRow = -1;  // not the first layout row
    if (const LayoutIndexEntry* e = ChooserRowEntry(w, searchedRow)) searchedName = e->name.GetString();
    // A double click accepts it.
    vk::testing::Notify(w, IDC_OPEN_LIST, LBN_DBLCLK);
    return 0;  // ended by the double click
  });
  EXPECT_EQ(dlg.DoModal(nullptr, true, 7), 1);
  ASSERT_EQ(ui.modals().size(), 1U);
  EXPECT_EQ(ui.modals()[0].resource, 306U);
  EXPECT_EQ(vk::testing::Utf8(ui.modals()[0].caption), "Open layout");
  EXPECT_FALSE(okBefore);
  EXPECT_TRUE(okAfter);
  EXPECT_TRUE(shot) << problem;
  EXPECT_EQ(headerPixel, RGB(24, 95, 33));
  EXPECT_EQ(trianglePixel, RGB(192, 192, 192));
  EXPECT_TRUE(whiteText);
  EXPECT_GT(rowsBefore, 10);
  // Exactly one row less: the single recent layout is hidden.
  EXPECT_EQ(rowsCollapsed, rowsBefore - 1);
  EXPECT_TRUE(recentStays);
  EXPECT_GT(searchedRow, 0);
  // The file holds the same text as default.wdf, so this name follows from the file name, as "My
  // course" does for my-course.wdf.
  EXPECT_EQ(searchedName, L"Skeet practice");
  EXPECT_EQ(dlg.m_chosenPath, CString((folders.imported + L"skeet-practice.wdf").c_str()));
  EXPECT_EQ(dlg.m_chosenKind, 4);
  EXPECT_EQ(dlg.m_openMode, 0);
  // The accepted layout is now at the front, ahead of my-course.wdf, which was added before the
  // dialog opened.
  ASSERT_NE(TheAppData.GetRecentLayout(0, false), nullptr);
  EXPECT_EQ(*TheAppData.GetRecentLayout(0, false), dlg.m_chosenPath);
}

// The good layout is selected first and the broken one second; only in that order does the last
// previewed path show that the broken file did not replace it.
TEST(LayoutChooser, ABrokenLayoutDisablesOkAndThePreviewKeepsTheLastLayout) {
  ChooserFolders folders;
  const std::wstring broken = folders.own + L"broken.wdf";
  WriteChooserFile(broken, "#Version 2\r\nnot a layout\r\n");
  const std::wstring mine = folders.own + L"my-course.wdf";
  CLayoutPreviewView preview(TheAppData);
  COpenLayoutDlg dlg(TheAppData, preview);
  vk::testing::UiRecorder ui;
  bool okGood = false, editGood = false, deleteGood = false, okBroken = true, editBroken = true, deleteBroken = true;
  CString last;
  ui.Drive([&](HWND w) {
    vk::testing::SelectListIndex(w, IDC_OPEN_LIST, ChooserFindRow(w, mine));
    okGood = vk::testing::IsEnabled(w, IDOK);
    editGood = vk::testing::IsEnabled(w, IDC_OPEN_EDIT);
    deleteGood = vk::testing::IsEnabled(w, IDC_OPEN_DELETE);
    vk::testing::SelectListIndex(w, IDC_OPEN_LIST, ChooserFindRow(w, broken));
    okBroken = vk::testing::IsEnabled(w, IDOK);
    editBroken = vk::testing::IsEnabled(w, IDC_OPEN_EDIT);
    deleteBroken = vk::testing::IsEnabled(w, IDC_OPEN_DELETE);
    last = dlg.LastPreviewed();
    return vk::testing::Click(w, IDCANCEL);
  });
  // 2 is IDCANCEL; the 1 expected in other cases is IDOK.
  EXPECT_EQ(dlg.DoModal(nullptr, true, 7), 2);
  EXPECT_TRUE(okGood);
  EXPECT_TRUE(editGood);
  EXPECT_TRUE(deleteGood);
  EXPECT_FALSE(okBroken);
  EXPECT_FALSE(editBroken);
  EXPECT_FALSE(deleteBroken);
  EXPECT_EQ(last, CString(mine.c_str()));
}

// The read-only attribute makes the second deletion fail, so one run covers both outcomes: the
// first file and its row vanish, the second keeps both.
TEST(LayoutChooser, DeleteRemovesTheFileAndItsRowsOrSaysItCannot) {
  ChooserFolders folders;
  const std::wstring mine = folders.own + L"my-course.wdf";
  const std::wstring locked = folders.own + L"locked.wdf";
  WriteChooserFile(locked, "#OPTIONS editable\r\n" + folders.ReadShipped(L"default.wdf"));
  SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY);
  CLayoutPreviewView preview(TheAppData);
  COpenLayoutDlg dlg(TheAppData, preview);
  vk::testing::UiRecorder ui;
  // One Yes for each of the two confirmations, queued before the dialog opens because the boxes
  // come up inside the driver's clicks.
  ui.Answer(IDYES);
  ui.Answer(IDYES);
  int rowAfter = 0, lockedAfter = -1;
  bool okAfter = true;
  ui.Drive([&](HWND w) {
    vk::testing::SelectListIndex(w, IDC_OPEN_LIST, ChooserFindRow(w, mine));
    vk::testing::Click(w, IDC_OPEN_DELETE);
    rowAfter = ChooserFindRow(w, mine);
    okAfter = vk::testing::IsEnabled(w, IDOK);
    vk::testing::SelectListIndex(w, IDC_OPEN_LIST, ChooserFindRow(w, locked));
    vk::testing::Click(w, IDC_OPEN_DELETE);
    lockedAfter = ChooserFindRow(w, locked);
    return vk::testing::Click(w, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(nullptr, true, 7), 2);
  EXPECT_EQ(GetFileAttributesW(mine.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(rowAfter, -1);
  EXPECT_FALSE(okAfter);
  EXPECT_NE(GetFileAttributesW(locked.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_GE(lockedAfter, 0);
  // In order: the question for my-course, the question for locked, then the message that locked
  // could not be deleted.
  ASSERT_EQ(ui.boxes().size(), 3U);
  EXPECT_NE(ui.boxes()[0].text.find(L"My course"), std::wstring::npos);
  // The mask leaves out other style bits such as icons. MB_DEFBUTTON2 makes No the default, so a
  // stray Enter deletes nothing.
  EXPECT_EQ(ui.boxes()[0].style & (MB_YESNO | MB_DEFBUTTON2), static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
  EXPECT_NE(ui.boxes()[2].text.find(L"could not be deleted"), std::wstring::npos);
}

TEST(LayoutChooser, CancelOnAGoneLayoutIsRefusedAndNewLayoutAndEditAskForTheDesigner) {
  ChooserFolders folders;
  {
    CLayoutPreviewView preview(TheAppData);
    COpenLayoutDlg dlg(TheAppData, preview);
    // No such file is written, so the dialog opens with a current layout that no longer exists.
    dlg.m_currentPath = (ChooserDataFolder() + L"gone.wdf").c_str();
    vk::testing::UiRecorder ui;
    bool open = false;
    ui.Drive([&](HWND w) {
      vk::testing::Click(w, IDCANCEL);
      vk::testing::Click(w, IDCANCEL);
      // Read after two refused cancels, each of which shows one box; choosing an existing layout
      // and pressing OK is then the way out.
      open = IsWindow(w) && IsWindowVisible(w);
      vk::testing::SelectListIndex(w, IDC_OPEN_LIST, ChooserFindRow(w, folders.shipped + L"default.wdf"));
      return vk::testing::Click(w, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(nullptr, true, 7), 1);
    EXPECT_TRUE(open);
    ASSERT_EQ(ui.boxes().size(), 2U);
    EXPECT_NE(ui.boxes()[1].text.find(L"gone.wdf"), std::wstring::npos);
    EXPECT_EQ(ui.boxes()[1].style & MB_ICONEXCLAMATION, static_cast<UINT>(MB_ICONEXCLAMATION));
  }
  // Both buttons end the dialog with 1 like OK, but with open mode 2 where the double click gave
  // 0. The same row is selected for both, which shows that New Layout ignores the selection.
  for (int button : {IDC_OPEN_NEW, IDC_OPEN_EDIT}) {
    CLayoutPreviewView preview(TheAppData);
    COpenLayoutDlg dlg(TheAppData, preview);
    vk::testing::UiRecorder ui;
    ui.Drive([&](HWND w) {
      vk::testing::SelectListIndex(w, IDC_OPEN_LIST, ChooserFindRow(w, folders.own + L"my-course.wdf"));
      return vk::testing::Click(w, button);
    });
    EXPECT_EQ(dlg.DoModal(nullptr, true, 7), 1) << button;
    EXPECT_EQ(dlg.m_openMode, 2) << button;
    // New Layout starts from the shipped new layout (the first of that name), Edit from the selection.
    const std::wstring expected =
        button == IDC_OPEN_NEW ? folders.shipped + L"new-layout.wdf" : folders.own + L"my-course.wdf";
    // Letter case is ignored, so the folder alone separates the shipped new-layout.wdf from the
    // own New-Layout.wdf.
    EXPECT_EQ(dlg.m_chosenPath.CompareNoCase(expected.c_str()), 0)
        << button << ": " << std::wstring(dlg.m_chosenPath.GetString());
  }
}

}  // namespace
