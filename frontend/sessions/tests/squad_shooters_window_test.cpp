// The squad shooters window on real windows, in a test window: the rows made and dropped with the
// squad, the scores, the current shooter's dark red band with his white name read back as pixels,
// and a screenshot.
#include "sessions/win/squad_shooters_window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "sessions/active_squad.h"
#include "squad_test_support.h"

namespace {

namespace t = vk::testing;

CString ShootersTestFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  CString folder = path;
  return folder.Left(folder.ReverseFind(L'\\') + 1);
}

struct CountedCommands : SquadShootersCommands {
  int runs = 0;
  void AnchorPointsAndRunTarget() override { ++runs; }
};

bool IsBand(COLORREF c) { return GetRValue(c) == 165 && GetGValue(c) == 1 && GetBValue(c) == 13; }
bool IsWhite(COLORREF c) { return GetRValue(c) > 240 && GetGValue(c) > 240 && GetBValue(c) > 240; }
bool IsGrey(COLORREF c) { return GetRValue(c) == 192 && GetGValue(c) == 192 && GetBValue(c) == 192; }

// What a rectangle of the window shows: band pixels, white pixels, grey pixels. The window and
// its labels are printed into memory, so that no other program's window on the shared screen
// can cover them.
struct Pixels {
  int band = 0, white = 0, grey = 0;
};
Pixels CountPixels(HWND window, RECT r) {
  RECT client{};
  GetClientRect(window, &client);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    RECT place{};
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    POINT before{};
    SetViewportOrgEx(memory, place.left, place.top, &before);
    SendMessageW(child, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
    SetViewportOrgEx(memory, before.x, before.y, nullptr);
  }
  Pixels p;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = GetPixel(memory, x, y);
      p.band += IsBand(c) ? 1 : 0;
      p.white += IsWhite(c) ? 1 : 0;
      p.grey += IsGrey(c) ? 1 : 0;
    }
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return p;
}

class SquadShootersWindowTest : public ::testing::Test {
 protected:
  t::SquadApp app;
  CSquad record;
  CActiveSquad squad;
  CountedCommands commands;
  HWND host = nullptr;
  std::unique_ptr<CSquadShootersWindow> window;

  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(ShootersTestFolder(), L"eng"));
    record.name = L"Tuesday";
    for (const wchar_t* name : {L"Ann Example", L"Bob Sample", L"Cleo Trial"}) {
      Users(*app.app).Add(std::make_unique<CUserDetails>(*app.app, name));
      record.AddMember(CString(name));
    }
    ASSERT_EQ(squad.LoadMembers(&record, Users(*app.app)), 3);
    host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 260, 300, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(host, nullptr);
    window = std::make_unique<CSquadShootersWindow>(commands);
    RECT r{0, 0, 260, 300};
    ASSERT_NE(window->Create(host, &r, nullptr, WS_CHILD | WS_VISIBLE), nullptr);
  }
  void TearDown() override {
    if (window->m_hWnd != nullptr) window->DestroyWindow();
    DestroyWindow(host);
  }
  std::string Text(int id) { return t::Utf8(t::GetText(window->m_hWnd, id)); }
  bool Exists(int id) { return GetDlgItem(window->m_hWnd, id) != nullptr; }
};

TEST_F(SquadShootersWindowTest, TheCurrentShooterStandsOnTheDarkRedBandWithHisScore) {
  window->ClearSelection();
  window->SetSquad(&squad, 1);
  EXPECT_EQ(window->GetRowCount(), 3);
  EXPECT_EQ(Text(9000), "Ann Example");
  EXPECT_EQ(Text(9004), "Cleo Trial");
  EXPECT_FALSE(Exists(9006));
  // Before the squad's start there are no statistics: the boxes stay as they are.
  window->ShowScores(&squad);
  EXPECT_EQ(Text(9001), "");

  squad.Start(nullptr);
  squad.ResetRound();
  squad.AddTargetResult(2, 1);  // Ann: 1 of 2
  window->ShowScores(&squad);
  EXPECT_EQ(Text(9001), "1 / 2");
  EXPECT_EQ(Text(9003), "0 / 0");

  window->SelectShooter(squad.GetMember(0), 0);
  EXPECT_EQ(window->GetCurrentRow(), 0);
  t::PumpMessages();
  // Row 0's band, left of its label (x 0 to 2) and under it (y 52 to 59): all dark red; the
  // label itself holds the white name on the band.
  const Pixels margin = CountPixels(window->m_hWnd, RECT{0, 0, 3, 60});
  EXPECT_EQ(margin.band, 3 * 60);
  const Pixels name = CountPixels(window->m_hWnd, RECT{3, 2, 171, 52});
  EXPECT_GT(name.white, 50);
  EXPECT_GT(name.band, 168 * 50 / 2);
  // Row 1 below: grey with a black name, no band.
  const Pixels below = CountPixels(window->m_hWnd, RECT{0, 60, 171, 120});
  EXPECT_EQ(below.band, 0);
  EXPECT_EQ(below.white, 0);
  EXPECT_GT(below.grey, 171 * 60 / 2);
  EXPECT_TRUE(t::SaveScreenshot(host, "squad_shooters.png"));

  // A shooter who is not in the squad changes nothing; the next member moves the band.
  CUserDetails stranger(*app.app, L"Dan");
  window->SelectShooter(&stranger, 1);
  EXPECT_EQ(window->GetCurrentRow(), 0);
  window->SelectShooter(squad.GetMember(2), 2);
  t::PumpMessages();
  EXPECT_EQ(CountPixels(window->m_hWnd, RECT{0, 0, 3, 60}).band, 0);
  EXPECT_EQ(CountPixels(window->m_hWnd, RECT{0, 120, 3, 180}).band, 3 * 60);
}

TEST_F(SquadShootersWindowTest, RowsFollowTheSquadAndKeepTheirPlaceWhenTheWindowChangesSize) {
  window->SetSquad(&squad, 1);
  RECT before{};
  GetWindowRect(GetDlgItem(window->m_hWnd, 9005), &before);
  window->SetWindowPos(nullptr, 0, 0, 120, 300, SWP_NOZORDER | SWP_NOMOVE);
  RECT after{};
  GetWindowRect(GetDlgItem(window->m_hWnd, 9005), &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.right, before.right);

  // A squad of two: row 2 goes; without flag 1 the staying rows keep their names.
  CSquad pair;
  pair.AddMember(CString(L"Cleo Trial"));
  pair.AddMember(CString(L"Ann Example"));
  CActiveSquad second;
  ASSERT_EQ(second.LoadMembers(&pair, Users(*app.app)), 2);
  window->SetSquad(&second, 0);
  EXPECT_EQ(window->GetRowCount(), 2);
  EXPECT_FALSE(Exists(9004));
  EXPECT_FALSE(Exists(9005));
  EXPECT_EQ(Text(9000), "Ann Example");
  window->SetSquad(&second, 1);
  EXPECT_EQ(Text(9000), "Cleo Trial");

  // No squad: no rows, the squad forgotten.
  window->SetSquad(nullptr, 1);
  EXPECT_EQ(window->GetRowCount(), 0);
  EXPECT_EQ(window->GetSquad(), nullptr);
  EXPECT_FALSE(Exists(9000));
  EXPECT_EQ(window->RefreshPlan(), -1);

  window->SendMessage(WM_COMMAND, MAKEWPARAM(CSquadShootersWindow::kAnchorPointsCommand, 1), 0);
  EXPECT_EQ(commands.runs, 1);
}

}  // namespace
