// The gun-motion view in a test window and the settings dialog driven as a user would: the status
// screens and the recordings' list (screenshots, pixels painted into a memory DC), the list's
// selection and the slider reaching the owner, the status button's announcement, the trigger app
// started through a handler registered for the test, and the dialog's OK and Cancel.
#include <winsock2.h>
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/win/message_section.h"
#include "gunmotion/rovazovez_recording.h"
#include "gunmotion/win/rovazovez_settings_dlg.h"
#include "gunmotion/win/rovazovez_view.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"

namespace view_win_test {

namespace t = vk::testing;

// Keeps everything up to and including the last backslash, so "C:\t\a.exe" has it at index 4 and
// Left(5) gives "C:\t\". Callers can append a file name directly. With no backslash ReverseFind
// gives -1 and the result is empty.
CString ViewTestFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  CString folder = path;
  return folder.Left(folder.ReverseFind(L'\\') + 1);
}

// Screenshots go to the test program's "screenshots" folder.
std::string ViewShot(const char* name) {
  // The result is ignored because the call fails when the folder already exists, which is the
  // normal case from the second screenshot on. The path is relative to the current directory,
  // unlike ViewTestFolder, which goes by the program's own path.
  CreateDirectoryA("screenshots", nullptr);
  return std::string("screenshots\\") + name;
}

// A fixed time, so the recordings made here don't depend on when the test runs.
struct ViewClockWin : RecordingClock {
  RecordingTime LocalNow() override { return RecordingTime{2026, 12, 15, 2, 6, 0, 0, 0}; }
};

// Stands in for the frame: it logs what the view reports and answers the view's questions from
// plain fields that a test can change between steps.
struct FakeViewOwner : RovAzovezViewOwner {
  std::vector<CRovAzovezRecording*> shown;
  std::vector<int> times;
  std::vector<int> orientations;
  bool triggerApp = true;
  int orientation = 2;
  // Keeps a bare pointer without owning it. The view deletes its recordings in ClearRecordings, so
  // entries may be dereferenced only before that.
  void ShowRovAzovezRecording(CRovAzovezRecording* recording) override { shown.push_back(recording); }
  void OnRovAzovezReplayTime(int timeMs) override { times.push_back(timeMs); }
  bool TriggerAppAvailable() override { return triggerApp; }
  int SensorOrientation() override { return orientation; }
  // Logs the value and also stores it, so a later SensorOrientation call answers with the user's
  // last choice, as a real setting would.
  void SetSensorOrientation(int value) override {
    orientations.push_back(value);
    orientation = value;
  }
};

// A live view with its owner. The owner is declared first because the view is built with a
// reference to it; members are destroyed in reverse order, so the owner outlives the view. The
// messages are loaded before Create, since the tests expect the texts right after construction.
struct ViewWindow {
  FakeViewOwner owner;
  CRovAzovezView view{owner};
  ViewWindow() {
    LoadRootMessageSection(ViewTestFolder(), L"eng");
    RECT rect = {40, 40, 40 + 200, 40 + 400};
    // Grows the rectangle by the border so that the client area is exactly 200 by 400. The pixel
    // positions and sizes expected in the tests rest on that, and the styles here must match the
    // ones given to Create.
    AdjustWindowRect(&rect, WS_POPUP | WS_BORDER, FALSE);
    view.Create(nullptr, &rect, L"Gun motion", WS_POPUP | WS_VISIBLE | WS_BORDER);
    t::PumpMessages();
  }
  ~ViewWindow() {
    // One test destroys the window itself, hence the check. Otherwise the window goes here, while
    // the view and its owner still exist to handle the messages of its destruction.
    if (view.IsWindow()) view.DestroyWindow();
  }
  HWND Item(int id) const { return ::GetDlgItem(view, id); }
  // Reads the item's own style bit instead of calling IsWindowVisible, which would also depend on
  // the parent windows. An item that doesn't exist gives 0 and so counts as hidden.
  bool Shown(int id) const { return (::GetWindowLongW(Item(id), GWL_STYLE) & WS_VISIBLE) != 0; }
  std::wstring Text(int id) const { return t::GetText(view, id); }
};

// Builds a recording of 30 samples, 0.02 apart, from 0 to 0.58. The aim's first component falls
// from 0.3 to 0.3 - 0.015 * 29 = -0.135 while the third swings as a sine, so the trace has some
// extent in both directions. The caller owns the result, and the clock is passed on to the
// recording.
std::unique_ptr<CRovAzovezRecording> MakeRecording(RecordingClock& clock, const wchar_t* name, int mode, int shots) {
  auto rec = std::make_unique<CRovAzovezRecording>(name, clock);
  for (int i = 0; i < 30; ++i) {
    RovAzovezSample s{};
    s.time = 0.02 * i;
    s.pitch = 0.05 * std::sin(i * 0.3);
    s.heading = 0.3 - 0.02 * i;
    s.aim[0] = 0.3f - 0.015f * static_cast<float>(i);
    s.aim[1] = 0.9f;
    s.aim[2] = 0.2f * static_cast<float>(std::sin(i * 0.3));
    s.mode = mode;
    rec->AddSample(s, 0);
  }
  // Shots fall at 0.25 and, with two of them, at 0.65, which lies after the last sample at 0.58.
  // Only the first one gets 1 as its second argument.
  for (int k = 0; k < shots; ++k) rec->MarkShot(0.25 + 0.4 * k, k == 0 ? 1 : 0, nullptr, 0);
  // Called last, when the samples and shots are all in.
  rec->FindSteadyRange();
  return rec;
}

// A window's drawing of one owner-drawn item into a memory bitmap: the view's own painter.
class MemoryPaint {
 public:
  MemoryPaint(int w, int h) : m_w(w), m_h(h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down, so row 0 is the top one and y * m_w + x finds a
    // pixel in the same coordinates the painter uses. At 32 bits a pixel the rows need no padding.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    m_dc = CreateCompatibleDC(nullptr);
    m_bitmap = CreateDIBSection(m_dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
    // The DC's first bitmap is kept because it must be selected back before ours can be deleted.
    m_old = SelectObject(m_dc, m_bitmap);
  }
  ~MemoryPaint() {
    // The order matters: a bitmap still selected into a DC can't be deleted. Deleting it also
    // frees the memory behind m_bits.
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  HDC Dc() const { return m_dc; }
  unsigned At(int x, int y) const {
    // GDI may batch its drawing; the flush makes sure it has reached the bitmap's memory before
    // that is read directly.
    GdiFlush();
    // The mask drops the unused top byte. What remains is 0xRRGGBB, the reverse of a COLORREF's
    // order, so dark red reads as 0x800000 here.
    return m_bits[y * m_w + x] & 0xFFFFFF;
  }
  // Counts the pixels of exactly this colour. The right and bottom edges are exclusive and cut to
  // the bitmap, so (0, 59, 200, 60) looks at row 59 alone; x0 and y0 must not be negative.
  int Count(unsigned rgb, int x0, int y0, int x1, int y1) const {
    GdiFlush();
    int n = 0;
    for (int y = y0; y < y1 && y < m_h; ++y)
      for (int x = x0; x < x1 && x < m_w; ++x) n += (m_bits[y * m_w + x] & 0xFFFFFF) == rgb;
    return n;
  }

 private:
  int m_w, m_h;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
  unsigned* m_bits = nullptr;
};

// Sends the view the message an owner-drawn control sends its parent, but with the memory DC in
// it. The rectangle is in the bitmap's coordinates, so the list's item 1 can be painted at the top
// as well. The data is the recording's pointer for a list item and 0 for the button.
void PaintItem(ViewWindow& w, MemoryPaint& paint, int ctlType, int id, int index, bool selected, const RECT& r,
               ULONG_PTR data) {
  DRAWITEMSTRUCT item{};
  item.CtlType = static_cast<UINT>(ctlType);
  item.CtlID = static_cast<UINT>(id);
  item.itemID = static_cast<UINT>(index);
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = selected ? ODS_SELECTED : 0;
  item.hwndItem = w.Item(id);
  item.hDC = paint.Dc();
  item.rcItem = r;
  item.itemData = data;
  // SendMessage returns only after the view has handled the message, so the pixels can be examined
  // at once.
  SendMessageW(w.view, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item));
}

TEST(RovAzovezViewWindow, TheStatusScreensFollowTheSensorList) {
  ViewWindow w;
  // Created: 661, the trigger app's button (the owner says it can run), no list.
  EXPECT_EQ(w.Text(kRovAzovezStatusId), std::wstring(RootMessageSection.GetText(661)));
  EXPECT_TRUE(w.Shown(kRovAzovezStatusId));
  EXPECT_TRUE(w.Shown(kRovAzovezTriggerAppId));
  EXPECT_EQ(w.Text(kRovAzovezTriggerAppId), L"Run Trigger Configuration app");
  EXPECT_FALSE(w.Shown(kRovAzovezListId));
  EXPECT_FALSE(w.Shown(kRovAzovezSliderId));

  w.view.ShowConnectionState(-1, 0);
  const std::wstring noHub = RootMessageSection.GetText(660);
  // Guards the comparison below, which two empty texts would pass.
  EXPECT_FALSE(noHub.empty());
  EXPECT_EQ(w.Text(kRovAzovezStatusId), noHub);
  EXPECT_TRUE(t::SaveScreenshot(w.view, ViewShot("gun_motion_no_hub.png")));

  // The status button's own painting: the view's grey and dark-grey text.
  MemoryPaint paint(200, 200);
  PaintItem(w, paint, ODT_BUTTON, kRovAzovezStatusId, 0, false, RECT{0, 0, 200, 200}, 0);
  EXPECT_EQ(paint.At(3, 3), 0xE0E0E0u);
  // The text must leave some pixels from row 30 down, and the next check wants none in rows 0 to
  // 28, which pins where the text begins.
  EXPECT_GT(paint.Count(0x404040, 10, 30, 200, 190), 0);
  EXPECT_EQ(paint.Count(0x404040, 0, 0, 200, 29), 0);
  // The background.
  MemoryPaint back(200, 400);
  // The erase message carries its DC in wParam, so the background is painted into the bitmap
  // instead of the window.
  SendMessageW(w.view, WM_ERASEBKGND, reinterpret_cast<WPARAM>(back.Dc()), 0);
  EXPECT_EQ(back.At(100, 300), 0xE0E0E0u);

  // One sensor of type bit 0: 662 and the radios, the setting's checked.
  w.owner.orientation = 2;
  w.view.ShowConnectionState(1, 1);
  EXPECT_EQ(w.Text(kRovAzovezStatusId), std::wstring(RootMessageSection.GetText(662)));
  // The loop counts on the four ids being consecutive.
  for (int id = kRovAzovezOrientation1Id; id <= kRovAzovezOrientation4Id; ++id) EXPECT_TRUE(w.Shown(id)) << id;
  EXPECT_EQ(IsDlgButtonChecked(w.view, kRovAzovezOrientation2Id), BST_CHECKED);
  CMessageSection section;
  section.LoadSubSection(RootMessageSection, L"RovAzovez");
  const std::wstring label = section.GetText(104);
  EXPECT_FALSE(label.empty());
  EXPECT_EQ(w.Text(kRovAzovezOrientation2Id), label);
  RECT radio{};
  GetWindowRect(w.Item(kRovAzovezOrientation1Id), &radio);
  // Turns screen coordinates into the view's client ones. The count of 2 converts both corners of
  // the rectangle, so the width of 180 is the client's 200 less 10 on either side.
  MapWindowPoints(nullptr, w.view, reinterpret_cast<POINT*>(&radio), 2);
  EXPECT_EQ(radio.left, 10);
  EXPECT_EQ(radio.top, 210);
  EXPECT_EQ(radio.right - radio.left, 180);
  EXPECT_TRUE(t::SaveScreenshot(w.view, ViewShot("gun_motion_one_sensor.png")));
  // A click on 11415 stores 4.
  t::Click(w.view, kRovAzovezOrientation4Id);
  // Has to stop the test on failure, since back() on an empty vector is undefined.
  ASSERT_FALSE(w.owner.orientations.empty());
  EXPECT_EQ(w.owner.orientations.back(), 4);

  // A sensor of type 2 only: 662 without the radios.
  w.view.ShowConnectionState(1, 2);
  EXPECT_EQ(w.Text(kRovAzovezStatusId), std::wstring(RootMessageSection.GetText(662)));
  for (int id = kRovAzovezOrientation1Id; id <= kRovAzovezOrientation4Id; ++id) EXPECT_FALSE(w.Shown(id)) << id;
  EXPECT_TRUE(t::SaveScreenshot(w.view, ViewShot("gun_motion_trigger_unit.png")));
}

TEST(RovAzovezViewWindow, RecordingsAreListedDrawnSelectedAndMovedInTime) {
  ViewWindow w;
  ViewClockWin clock;
  // Brings up the status screen with its radios first, so that the checks below see the first
  // recording hide them.
  w.view.ShowConnectionState(1, 1);
  w.view.SetRecording(MakeRecording(clock, L"Target 1", 0, 1));
  w.view.SetRecording(MakeRecording(clock, L"Target 2", 1, 2));
  w.view.SetRecording(MakeRecording(clock, L"Target 3", 0, 2));
  ASSERT_EQ(w.view.RecordingCount(), 3);
  EXPECT_TRUE(w.Shown(kRovAzovezListId));
  EXPECT_TRUE(w.Shown(kRovAzovezSliderId));
  EXPECT_FALSE(w.Shown(kRovAzovezStatusId));
  EXPECT_FALSE(w.Shown(kRovAzovezTriggerAppId));
  EXPECT_FALSE(w.Shown(kRovAzovezOrientation1Id));
  EXPECT_EQ(SendDlgItemMessageW(w.view, kRovAzovezListId, LB_GETITEMHEIGHT, 0, 0), 60);
  RECT list{};
  GetClientRect(w.Item(kRovAzovezListId), &list);
  // Room for six items of 60 pixels each.
  EXPECT_EQ(list.bottom, 360);
  EXPECT_EQ(SendDlgItemMessageW(w.view, kRovAzovezSliderId, TBM_GETRANGEMAX, 0, 0), 2500);
  EXPECT_EQ(SendDlgItemMessageW(w.view, kRovAzovezSliderId, TBM_GETPOS, 0, 0), 1000);
  // A later sensor list leaves the list.
  w.view.ShowConnectionState(0, 0);
  EXPECT_TRUE(w.Shown(kRovAzovezListId));
  EXPECT_FALSE(w.Shown(kRovAzovezStatusId));

  // The selection reaches the owner with its recording.
  SendDlgItemMessageW(w.view, kRovAzovezListId, LB_SETCURSEL, 1, 0);
  SendMessageW(w.view, WM_COMMAND, MAKEWPARAM(kRovAzovezListId, LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(w.Item(kRovAzovezListId)));
  // Exactly one call also shows that adding the three recordings reported nothing to the owner.
  ASSERT_EQ(w.owner.shown.size(), 1u);
  EXPECT_EQ(w.owner.shown[0], w.view.RecordingAt(1));
  EXPECT_EQ(w.owner.shown[0]->Name(), CString(L"Target 2"));
  t::PumpMessages();
  EXPECT_TRUE(t::SaveScreenshot(w.view, ViewShot("gun_motion_recordings.png")));

  // The slider's position is the owner's time.
  SendDlgItemMessageW(w.view, kRovAzovezSliderId, TBM_SETPOS, TRUE, 1500);
  // TBM_SETPOS sends no notification either. The scroll message carries the position in its high
  // word, which is 16 bits wide; 1500 fits.
  SendMessageW(w.view, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 1500),
               reinterpret_cast<LPARAM>(w.Item(kRovAzovezSliderId)));
  ASSERT_FALSE(w.owner.times.empty());
  EXPECT_EQ(w.owner.times.back(), 1500);

  // An item painted by the view: selected white, the grey plot box, the dark red trace inside it
  // (the mode-1 recording, whose aim directions lie around the box's centre).
  for (const bool selected : {true, false}) {
    // A fresh bitmap for each pass, so nothing of the selected painting is counted in the
    // unselected one.
    MemoryPaint paint(200, 60);
    PaintItem(w, paint, ODT_LISTBOX, kRovAzovezListId, 1, selected, RECT{0, 0, 200, 60},
              reinterpret_cast<ULONG_PTR>(w.view.RecordingAt(1)));
    // Column 190 lies right of the plot box and takes the selection's colour, while the box at (1,
    // 1) stays grey in both states.
    EXPECT_EQ(paint.At(190, 30), selected ? 0xFFFFFFu : 0xE0E0E0u) << selected;
    EXPECT_EQ(paint.At(1, 1), 0xC0C0C0u);
    EXPECT_GT(paint.Count(0x800000, 0, 0, 60, 60), 3);
    EXPECT_EQ(paint.Count(0x800000, 60, 0, 200, 60), 0);    // clipped to the box
    EXPECT_GT(paint.Count(0x000000, 0, 59, 200, 60), 150);  // the bottom line
  }
  // The mode-0 recording's points lie beyond the box's right edge: nothing of them outside it.
  MemoryPaint wide(200, 60);
  PaintItem(w, wide, ODT_LISTBOX, kRovAzovezListId, 0, false, RECT{0, 0, 200, 60},
            reinterpret_cast<ULONG_PTR>(w.view.RecordingAt(0)));
  EXPECT_EQ(wide.Count(0x800000, 60, 0, 200, 60), 0);
  EXPECT_EQ(wide.At(1, 1), 0xC0C0C0u);

  // Cleared: every item's recording deleted, the status area back with the kept list's text.
  w.view.ClearRecordings();
  EXPECT_EQ(w.view.RecordingCount(), 0);
  EXPECT_TRUE(w.Shown(kRovAzovezStatusId));
  EXPECT_FALSE(w.Shown(kRovAzovezListId));
  // The state (0, 0) that arrived while the list was up decides the text: 661, not the 662 of the
  // earlier (1, 1).
  EXPECT_EQ(w.Text(kRovAzovezStatusId), std::wstring(RootMessageSection.GetText(661)));
}

// The list as a full one answers: every item refused.
WNDPROC g_listProc = nullptr;
// Refuses both messages that add an item, so it doesn't matter which one the view uses. Everything
// else goes to the list's own procedure, so counts and item data still work.
LRESULT CALLBACK RefusingList(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == LB_ADDSTRING || message == LB_INSERTSTRING) return LB_ERRSPACE;
  return CallWindowProcW(g_listProc, window, message, wParam, lParam);
}

// A recording the list does not take goes back to the caller whole, with the list as it was; the
// caller (the frame) keeps it and shows its trace.
TEST(RovAzovezViewWindow, ARecordingTheListRefusesComesBack) {
  ViewWindow w;
  ViewClockWin clock;
  w.view.ShowConnectionState(1, 1);
  // Null means that the view has taken the recording. This one goes in before the list starts
  // refusing.
  ASSERT_EQ(w.view.SetRecording(MakeRecording(clock, L"Target 1", 0, 1)), nullptr);
  const HWND list = w.Item(kRovAzovezListId);
  g_listProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RefusingList)));
  std::unique_ptr<CRovAzovezRecording> refused = MakeRecording(clock, L"Target 2", 1, 2);
  // The move empties the unique_ptr, so the address is noted first; comparing it shows that the
  // very same object comes back.
  CRovAzovezRecording* given = refused.get();
  std::unique_ptr<CRovAzovezRecording> back = w.view.SetRecording(std::move(refused));
  // The list's own procedure is put back before the first ASSERT, which could leave the test
  // early.
  SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_listProc));
  ASSERT_EQ(back.get(), given);
  EXPECT_EQ(back->Name(), CString(L"Target 2"));
  EXPECT_EQ(w.view.RecordingCount(), 1);
  EXPECT_EQ(w.view.RecordingAt(0)->Name(), CString(L"Target 1"));
  // Without its window the view takes none either.
  w.view.DestroyWindow();
  std::unique_ptr<CRovAzovezRecording> late = MakeRecording(clock, L"Target 3", 0, 1);
  CRovAzovezRecording* lateGiven = late.get();
  EXPECT_EQ(w.view.SetRecording(std::move(late)).get(), lateGiven);
}

// Both buttons are followed to their effect outside the view: the first by receiving its datagrams
// on a loopback socket, the second by a file that the registered handler writes.
TEST(RovAzovezViewWindow, TheStatusButtonAnnouncesAndTheTriggerAppStarts) {
  WSADATA wsa;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
  SOCKET listener = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still 0 here, so the system picks a free one, and getsockname then tells which.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  int len = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  // Ten seconds in milliseconds: a datagram that never comes ends recv with an error instead of
  // hanging the test.
  DWORD wait = 10000;
  setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);

  ViewWindow w;
  TriggerAppBeaconTarget target;
  target.ip = 0x7f000001;
  target.port = ntohs(a.sin_port);
  target.holdMs = 0;
  w.view.SetBeaconTarget(target);
  // The socket is already bound, so datagrams sent before the first recv wait in its buffer.
  t::Click(w.view, kRovAzovezStatusId);
  std::vector<std::string> got;
  for (int i = 0; i < 2; ++i) {
    char buffer[64];
    const int n = recv(listener, buffer, sizeof buffer, 0);
    // Each recv yields one datagram. A timeout gives -1 and adds nothing, so the comparison below
    // fails with the shorter list.
    if (n > 0) got.emplace_back(buffer, static_cast<size_t>(n));
  }
  closesocket(listener);
  EXPECT_EQ(got, (std::vector<std::string>{"0 ?", "DVelkora4"}));

  // "velkoratrigger://" through a handler of this user's classes that leaves a marker file.
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // GetTempPathW's result ends with a backslash, so the name is simply appended.
  const std::wstring marker = std::wstring(temp) + L"velkoratrigger_opened.txt";
  // A marker left from an earlier run would pass for this one's.
  DeleteFileW(marker.c_str());
  // The user's own classes are where the trigger app registers; Wine's classes root reads only the
  // machine's, so the handler is written there too.
  const std::wstring command = L"cmd.exe /c echo opened>\"" + marker + L"\"";
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, L"Software\\Classes\\velkoratrigger", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // The presence of this value is what makes Windows treat the class as a URL scheme. The size
    // counts the terminator alone.
    RegSetValueExW(key, L"URL Protocol", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(root, L"Software\\Classes\\velkoratrigger\\shell\\open\\command", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // A null name writes the key's default value, where the shell looks for the command. The size
    // is in bytes and includes the terminator.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }
  w.owner.triggerApp = true;
  w.view.ShowConnectionState(0, 0);
  ASSERT_TRUE(w.Shown(kRovAzovezTriggerAppId));
  t::Click(w.view, kRovAzovezTriggerAppId);
  bool opened = false;
  // The handler runs in a process of its own, so its file is polled for, up to 300 times 100 ms,
  // or 30 seconds.
  for (int i = 0; i < 300 && !opened; ++i) {
    opened = GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!opened) Sleep(100);
  }
  EXPECT_TRUE(opened);
  DeleteFileW(marker.c_str());
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\velkoratrigger");
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\velkoratrigger");

  // Without the app on this computer the button stays hidden.
  w.owner.triggerApp = false;
  w.view.ShowConnectionState(0, 0);
  EXPECT_FALSE(w.Shown(kRovAzovezTriggerAppId));
}

// Each row opens the dialog on a stored value, may click a radio and closes it with a button. The
// values don't follow the ids' order: 1 is radio 1744, 2 is 1746 and 4 is 1745. So the second row
// opens with 1746 checked, clicks 1745 and reads 4 after OK. The results 1 and 2 are IDOK and
// IDCANCEL.
TEST(RovAzovezSettingsDialog, OpensOnTheSettingAndGivesTheChoiceBack) {
  LoadRootMessageSection(ViewTestFolder(), L"eng");
  struct Case {
    const char* what;
    int stored;
    int click;  // 0: none
    int button;
    int checkedOnOpen;  // 0: none
    INT_PTR result;
    int after;
  } cases[] = {
      {"2 opens on 1746", 2, 0, IDOK, 1746, 1, 2},       {"1745 and OK give 4", 2, 1745, IDOK, 1746, 1, 4},
      {"Cancel keeps 2", 2, 1745, IDCANCEL, 1746, 2, 2}, {"a stored 7 checks none and OK gives 1", 7, 0, IDOK, 0, 1, 1},
      {"1 opens on 1744", 1, 1746, IDOK, 1744, 1, 2},
  };
  for (const Case& c : cases) {
    CRovAzovezSettingsDlg dlg(nullptr, c.stored);
    // Stays -1 if the callback never runs, which tells that apart from 0, no radio checked.
    int checked = -1;
    std::wstring caption, label;
    // Starts as true because only the first row takes a screenshot; the others must pass the check
    // below.
    bool screenshot = true;
    t::UiRecorder ui;
    // Set up before DoModal, which doesn't return until the dialog is closed. The callback runs in
    // between and reaches these locals by reference.
    ui.Drive([&](HWND w) {
      checked = 0;
      for (const int id : {1744, 1745, 1746})
        if (IsDlgButtonChecked(w, id) == BST_CHECKED) checked = id;
      label = t::GetText(w, 1746);
      if (c.stored == 2 && c.click == 0) {
        t::PumpMessages();
        screenshot = t::SaveScreenshot(w, ViewShot("gun_motion_settings.png"));
      }
      // The radio comes before the button, since the button's click closes the dialog.
      if (c.click != 0) t::Click(w, c.click);
      return t::Click(w, c.button);
    });
    EXPECT_EQ(dlg.DoModal(nullptr), c.result) << c.what;
    // Stops the test when no dialog was recorded, because the checks below read element 0.
    ASSERT_EQ(ui.modals().size(), 1U) << c.what;
    EXPECT_EQ(ui.modals()[0].resource, 335U) << c.what;
    CMessageSection section;
    section.LoadSubSection(RootMessageSection, L"RovAzovez");
    EXPECT_EQ(t::Utf8(ui.modals()[0].caption), t::Utf8(std::wstring(section.GetText(1)))) << c.what;
    EXPECT_EQ(label, std::wstring(section.GetText(104))) << c.what;
    EXPECT_EQ(checked, c.checkedOnOpen) << c.what;
    EXPECT_FALSE(label.empty() || label[0] == L'!') << c.what;
    EXPECT_TRUE(screenshot) << c.what;
    if (c.result == 1) EXPECT_EQ(dlg.Orientation(), c.after) << c.what;
    // After Cancel the dialog still holds the stored value, although a radio was clicked.
    if (c.result == 2) EXPECT_EQ(dlg.Orientation(), c.stored) << c.what;
  }
}

}  // namespace view_win_test
