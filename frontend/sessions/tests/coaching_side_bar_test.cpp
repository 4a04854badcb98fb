// The coaching side bar on real windows in a test window, over the shipped "Coaching\bh.dcs":
// each kind of page, the trap choices, the generic buttons, the release countdown, the scroll bar,
// the title's bold font; and the media player on a shipped sound. Screenshots are painted into
// memory (screenshots\coaching_*.png).
#include "sessions/win/coaching_side_bar.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"

namespace {

namespace t = vk::testing;

CString CoachingTestFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  CString folder = path;
  return folder.Left(folder.ReverseFind(L'\\') + 1);
}

struct SideBarFrame : CoachingFramePort {
  int trapA = 1, trapB = 0, kind = 0, firstTrapValue = 0;
  CString trapBName = L"High house";
  std::vector<std::pair<unsigned, std::intptr_t>> codes;
  std::vector<int> sliders;
  int TrapA() override { return trapA; }
  int TrapB() override { return trapB; }
  int TargetKind() override { return kind; }
  int CurrentTarget() override { return 1; }
  int FirstTrapValue() override { return firstTrapValue; }
  CString TrapName(int trap) override { return trap == trapB ? trapBName : CString(); }
  CString InstallFilePath(const CString& name) override { return CoachingTestFolder() + name; }
  // Nothing to do: the frame's stop motion is not part of the side bar's test.
  void SetStopMotionTrap(int) override {}
  bool GetStopMotionPosition(float position[3], int) override {
    position[0] = position[1] = position[2] = 1.0f;
    return true;
  }
  // Nothing to do: as above.
  void LeaveStopMotion() override {}
  void SetStopMotionSliders(int position) override { sliders.push_back(position); }
  void PostCoachingCode(unsigned code, std::intptr_t value) override { codes.emplace_back(code, value); }
  bool HasProjectorWindow() override { return false; }
  // Nothing to do: no projector in this test.
  void ProjectorBlankScreenOff() override {}
  bool HasProjectorViews() override { return false; }
  // Nothing to do: no projector in this test.
  void ResetTrack() override {}
  void AddHoldPoint(int, const float*) override {}
  void AddKillPoint(int, const float*) override {}
  void SetScoreCounts(int, int) override {}
  void RedrawProjectors(bool) override {}
  int Count(unsigned code) const {
    int n = 0;
    for (const auto& c : codes) n += c.first == code ? 1 : 0;
    return n;
  }
};

struct QuietMedia : CoachingMediaPort {
  std::vector<std::wstring> played;
  void PlayMedia(const CString& path) override { played.push_back(path.GetString()); }
};

class CoachingSideBarTest : public ::testing::Test {
 protected:
  HWND host = nullptr;
  CCoachingSideBar bar;
  SideBarFrame frame;
  QuietMedia media;
  std::uint32_t now = 5000;
  std::unique_ptr<CCoachingScript> script;

  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(CoachingTestFolder(), L"eng"));
    host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 280, 460, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(host, nullptr);
    bar.Messages().LoadSubSection(RootMessageSection, L"Coaching");
    ASSERT_NE(bar.Create(host), nullptr);
    ::MoveWindow(bar.m_hWnd, 0, 0, 270, 450, TRUE);
    ::ShowWindow(bar.m_hWnd, SW_SHOW);
    bar.tickCount = [this] { return now; };
  }
  void TearDown() override {
    script.reset();
    if (bar.m_hWnd) bar.DestroyWindow();
    if (host) DestroyWindow(host);
  }
  void Shipped() {
    script = std::make_unique<CCoachingScript>(frame, bar, media, L"bh.dcs");
    t::PumpMessages();
  }
  void FromText(const std::string& text) {
    script = std::make_unique<CCoachingScript>(frame, bar, media, nullptr);
    script->LoadText(text);
    script->GoToPage(1);
    t::PumpMessages();
  }
  HWND Item(int id) { return GetDlgItem(bar.m_hWnd, id); }
  std::wstring Text(int id) { return t::GetText(bar.m_hWnd, id); }
  // The classes of the page's controls, top to bottom.
  std::vector<std::wstring> Classes() {
    std::vector<std::wstring> names;
    for (int i = 0; i < bar.controlCount; ++i) {
      wchar_t name[64] = {};
      GetClassNameW(bar.Control(i), name, 64);
      names.emplace_back(name);
    }
    return names;
  }
  void Tick() { SendMessageW(bar.m_hWnd, WM_TIMER, kCoachReleaseTimer, 0); }
  void Screenshot(const char* name) {
    t::PumpMessages();
    CreateDirectoryW(L"screenshots", nullptr);
    EXPECT_TRUE(t::SavePrintedScreenshot(bar.m_hWnd, std::string("screenshots\\coaching_") + name + ".png"));
  }
};

TEST_F(CoachingSideBarTest, TheShippedScriptsPagesForASingle) {
  Shipped();
  ASSERT_FALSE(script->lines.empty()) << "Coaching\\bh.dcs is shipped beside the programs";
  EXPECT_EQ(script->currentPage, 1);
  // Page 1: title, picture, text, the sound played, two preview buttons, Next.
  EXPECT_NE(Item(kCoachFirstPicture), nullptr) << "coach_watch.png is shipped";
  EXPECT_EQ(media.played.size(), 1u);
  EXPECT_NE(media.played[0].find(L"Coaching\\coach_watch.wav"), std::wstring::npos);
  EXPECT_EQ(Text(kCoachPreviewButton), L"Watch the target");
  EXPECT_NE(Item(kCoachSpeedButton), nullptr);
  EXPECT_EQ(bar.previewSpeed, 50);
  EXPECT_TRUE(t::IsEnabled(bar.m_hWnd, kCoachNextButton));
  Screenshot("page1_single");

  t::Click(bar.m_hWnd, kCoachSpeedButton);
  EXPECT_EQ(frame.codes.back(), (std::pair<unsigned, std::intptr_t>{kCoachPreview, 50}));
  EXPECT_EQ(frame.Count(kCoachTakeHold), 1);
  t::Click(bar.m_hWnd, kCoachPreviewButton);
  EXPECT_EQ(frame.codes.back(), (std::pair<unsigned, std::intptr_t>{kCoachPreview, 0}));

  // Page 2: the slider moves the frozen clays; a single skips the trap choice (page 3) to the
  // hold point.
  t::Click(bar.m_hWnd, kCoachNextButton);
  EXPECT_EQ(script->currentPage, 2);
  const std::vector<std::wstring> classes = Classes();
  ASSERT_FALSE(classes.empty());
  int sliders = 0;
  HWND slider = nullptr;
  for (int i = 0; i < bar.controlCount; ++i)
    if (classes[i] == TRACKBAR_CLASSW) ++sliders, slider = bar.Control(i);
  ASSERT_EQ(sliders, 1);
  SendMessageW(slider, TBM_SETPOS, TRUE, 600);
  SendMessageW(bar.m_hWnd, WM_HSCROLL, SB_THUMBPOSITION, reinterpret_cast<LPARAM>(slider));
  EXPECT_EQ(frame.sliders, (std::vector<int>{600}));
  Screenshot("page2_slider");
  t::Click(bar.m_hWnd, kCoachNextButton);
  EXPECT_EQ(script->currentPage, 4);
  EXPECT_NE(Item(kCoachCheckHoldButton), nullptr);
  Screenshot("page4_hold");
  t::Click(bar.m_hWnd, kCoachCheckHoldButton);
  EXPECT_EQ(script->currentPage, 5);
  t::Click(bar.m_hWnd, kCoachCheckKillButton);
  // Pages 6 and 7 are for pairs.
  EXPECT_EQ(script->currentPage, 8);
  EXPECT_EQ(Text(kCoachFirstAnswer), L"I am ready");
  t::Click(bar.m_hWnd, kCoachFirstAnswer);
  EXPECT_EQ(script->currentPage, 9);
  EXPECT_EQ(Text(kCoachReleaseButton), L"Shoot (5 s countdown)");
  EXPECT_NE(Item(kCoachRestartButton), nullptr);
  Screenshot("page9_release");
  t::Click(bar.m_hWnd, kCoachNextButton);
  EXPECT_EQ(script->currentPage, 10);
  EXPECT_FALSE(script->holding);  // "WaitForShots"
  t::Click(bar.m_hWnd, kCoachRestartButton);
  EXPECT_EQ(script->currentPage, 1);
}

TEST_F(CoachingSideBarTest, TheTrapChoicesOfAPair) {
  frame.trapA = 3, frame.trapB = 4, frame.kind = 2, frame.firstTrapValue = 0;
  Shipped();
  t::Click(bar.m_hWnd, kCoachNextButton);
  t::Click(bar.m_hWnd, kCoachNextButton);
  ASSERT_EQ(script->currentPage, 3);
  // Trap A has no name: "Trap 1"; trap B its own.
  EXPECT_EQ(Text(kCoachTrapAChoice), L"Trap 1");
  EXPECT_EQ(Text(kCoachTrapBChoice), L"High house");
  // Next comes after the choice on this page: disabled until a trap is chosen.
  EXPECT_FALSE(t::IsEnabled(bar.m_hWnd, kCoachNextButton));
  Screenshot("page3_pair_choice");
  t::Click(bar.m_hWnd, kCoachTrapBChoice);
  EXPECT_TRUE(t::IsEnabled(bar.m_hWnd, kCoachNextButton));
  EXPECT_EQ(script->firstTrap, 4);
  EXPECT_EQ(script->trapIndex, 1);
  EXPECT_EQ(frame.codes.back().first, kCoachSelectTrap);
  t::Click(bar.m_hWnd, kCoachNextButton);
  t::Click(bar.m_hWnd, kCoachCheckHoldButton);
  t::Click(bar.m_hWnd, kCoachCheckKillButton);
  // A report pair: the second clay's hold point (page 6) and kill point (page 7).
  EXPECT_EQ(script->currentPage, 6);
  EXPECT_EQ(script->trapIndex, 0);  // "NextTarget" turned to the other trap
  t::Click(bar.m_hWnd, kCoachCheckHoldButton);
  EXPECT_EQ(script->currentPage, 7);
  EXPECT_EQ(script->trapIndex, 0);  // [!R] NextTarget does not turn back on a report pair
}

TEST_F(CoachingSideBarTest, TheFourthAnswerDoesNothing) {
  FromText("Page 1\nButton One\nButton Two\nButton Three\nButton Four\nPage 2\nText Next page\n");
  EXPECT_EQ(Text(kCoachFirstAnswer + 3), L"Four");
  t::Click(bar.m_hWnd, kCoachFirstAnswer + 3);
  EXPECT_EQ(script->currentPage, 1);
  t::Click(bar.m_hWnd, kCoachFirstAnswer + 2);
  EXPECT_EQ(script->currentPage, 2);
}

TEST_F(CoachingSideBarTest, TheReleaseCountdown) {
  FromText("Page 1\nReleaseButton 3\nPage 2\nReleaseButton 0\nPage 3\nReleaseButton\n");
  EXPECT_EQ(Text(kCoachReleaseButton), L"Shoot (3 s countdown)");
  t::Click(bar.m_hWnd, kCoachReleaseButton);
  EXPECT_TRUE(script->preparing);
  EXPECT_EQ(frame.codes.back().first, kCoachStartRelease);
  EXPECT_FALSE(t::IsEnabled(bar.m_hWnd, kCoachReleaseButton));
  now += 50;
  Tick();
  EXPECT_EQ(Text(kCoachReleaseButton), L"Get ready... 3");
  now += 1000;
  Tick();
  EXPECT_EQ(Text(kCoachReleaseButton), L"Get ready... 2");
  Screenshot("countdown");
  EXPECT_EQ(frame.Count(kCoachRelease), 0);
  now += 2000;
  Tick();
  EXPECT_EQ(frame.Count(kCoachRelease), 1);
  EXPECT_EQ(Text(kCoachReleaseButton), L"Shoot (3 s countdown)");
  EXPECT_TRUE(t::IsEnabled(bar.m_hWnd, kCoachReleaseButton));
  EXPECT_FALSE(KillTimer(bar.m_hWnd, kCoachReleaseTimer));  // the timer has ended

  // A 0-second countdown releases at the first tick.
  script->GoToPage(2);
  t::Click(bar.m_hWnd, kCoachReleaseButton);
  now += 50;
  Tick();
  EXPECT_EQ(frame.Count(kCoachRelease), 2);

  // An empty value counts 10 seconds; a page change ends a countdown that runs.
  script->GoToPage(3);
  EXPECT_EQ(Text(kCoachReleaseButton), L"Shoot (10 s countdown)");
  t::Click(bar.m_hWnd, kCoachReleaseButton);
  script->Restart();
  EXPECT_FALSE(KillTimer(bar.m_hWnd, kCoachReleaseTimer));  // Clear killed it
  now += 20000;
  Tick();  // a tick still queued finds no release button and releases nothing
  EXPECT_EQ(frame.Count(kCoachRelease), 2);
}

TEST_F(CoachingSideBarTest, TheRealTimerReleases) {
  bar.tickCount = [] { return static_cast<std::uint32_t>(GetTickCount()); };
  FromText("Page 1\nReleaseButton 0\n");
  t::Click(bar.m_hWnd, kCoachReleaseButton);
  const DWORD start = GetTickCount();
  while (frame.Count(kCoachRelease) == 0 && GetTickCount() - start < 5000) {
    t::PumpMessages();
    Sleep(10);
  }
  EXPECT_EQ(frame.Count(kCoachRelease), 1);
}

TEST_F(CoachingSideBarTest, ScrollBarAndLimits) {
  FromText("Page 1\nText Short\n");
  SCROLLBARINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetScrollBarInfo(bar.m_hWnd, OBJID_VSCROLL, &info));
  EXPECT_NE(info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE, 0u) << "nothing to scroll: disabled";
  SendMessageW(bar.m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(bar.scrollPos, 0);

  std::string page = "Page 1\n";
  for (int i = 0; i < 25; ++i) page += "Button Answer " + std::to_string(i) + "\n";
  FromText(page);
  EXPECT_EQ(bar.controlCount, CCoachingSideBar::kMaxControls);  // lines beyond 20 make nothing
  EXPECT_EQ(bar.contentHeight, 6 + 20 * 28 + 8);
  ASSERT_TRUE(GetScrollBarInfo(bar.m_hWnd, OBJID_VSCROLL, &info));
  EXPECT_EQ(info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE, 0u);
  RECT client{};
  GetClientRect(bar.m_hWnd, &client);
  const int r = bar.contentHeight - client.bottom;
  SendMessageW(bar.m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(bar.scrollPos, r / 10);
  EXPECT_EQ(GetScrollPos(bar.m_hWnd, SB_VERT), r / 10);
  RECT first{};
  GetWindowRect(bar.Control(0), &first);
  MapWindowPoints(nullptr, bar.m_hWnd, reinterpret_cast<POINT*>(&first), 2);
  EXPECT_EQ(first.top, 6 - r / 10);  // the controls moved up with the content
  SendMessageW(bar.m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  SendMessageW(bar.m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  SendMessageW(bar.m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(bar.scrollPos, r);
  Screenshot("scrolled");
}

TEST_F(CoachingSideBarTest, TheTitlesBoldFontIsTaller) {
  FromText("Page 1\nTitle Coaching\nText Coaching\nGraphic missing.png\nText After the gap\n");
  ASSERT_EQ(bar.controlCount, 3);
  RECT title{}, text{}, after{};
  GetClientRect(bar.Control(0), &title);
  GetClientRect(bar.Control(1), &text);
  EXPECT_GE(title.bottom * 4, text.bottom * 5) << title.bottom << " against " << text.bottom;
  LOGFONTW lf{};
  GetObjectW(bar.BoldFont(), sizeof lf, &lf);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  // The picture that did not load leaves its 28 pixels.
  GetWindowRect(bar.Control(1), &text);
  GetWindowRect(bar.Control(2), &after);
  EXPECT_EQ(after.top - text.bottom, 8 + 28);
}

TEST_F(CoachingSideBarTest, PicturesAreCentred) {
  FromText("Resources Coaching\\\nPage 1\nGraphic coach_hold.png\n");
  HWND picture = Item(kCoachFirstPicture);
  ASSERT_NE(picture, nullptr);
  RECT r{}, client{};
  GetWindowRect(picture, &r);
  MapWindowPoints(nullptr, bar.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  GetClientRect(bar.m_hWnd, &client);
  EXPECT_LE(std::abs((r.left - 6) - (client.right - 6 - r.right)), 1);
  std::vector<unsigned> pixels;
  int width = 0;
  CreateDirectoryW(L"screenshots", nullptr);
  ASSERT_TRUE(t::SavePrintedScreenshot(bar.m_hWnd, "screenshots\\coaching_picture.png", &pixels, &width));
  // The picture paints something other than the panel's colour inside its place.
  const unsigned face = GetSysColor(COLOR_BTNFACE);
  const unsigned faceRgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
  int other = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) other += pixels[static_cast<size_t>(y * width + x)] != faceRgb ? 1 : 0;
  EXPECT_GT(other, 100);
}

// A PCM wave file's length from its header (byte rate at 28, the data after the 44-byte header).
DWORD WaveLengthMs(const CString& path) {
  FILE* f = _wfopen(path.GetString(), L"rb");
  if (f == nullptr) return 0;
  unsigned char header[44] = {};
  const size_t got = std::fread(header, 1, sizeof header, f);
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  if (got != sizeof header) return 0;
  const DWORD byteRate = header[28] | (header[29] << 8) | (header[30] << 16) | (static_cast<DWORD>(header[31]) << 24);
  return byteRate == 0 ? 0 : static_cast<DWORD>((size - 44) * 1000.0 / byteRate);
}

TEST(CoachingMedia, AShippedSoundReturnsWithinItsLength) {
  CMciMediaPlayer player;
  const CString sound = CoachingTestFolder() + L"Coaching\\coach_ready.wav";
  ASSERT_NE(GetFileAttributesW(sound.GetString()), INVALID_FILE_ATTRIBUTES);
  // The first sound also starts the system's media player: its time is that start.
  DWORD start = GetTickCount();
  player.PlayMedia(sound);
  const DWORD first = GetTickCount() - start;
  start = GetTickCount();
  player.PlayMedia(sound);
  const DWORD took = GetTickCount() - start;
  // Played or passed over, the call comes back within the sound's length and a margin.
  EXPECT_LT(took, WaveLengthMs(sound) + 3000u);
  EXPECT_NE(player.lastResult, 0);
  // What happened, for the notes (Wine's "mpegvideo" device may or may not play).
  CreateDirectoryW(L"screenshots", nullptr);
  if (FILE* f = _wfopen(L"screenshots\\coaching_sound.txt", L"w")) {
    std::fprintf(f, "sound of %lu ms; first %lu ms; again: %s in %lu ms\n",
                 static_cast<unsigned long>(WaveLengthMs(sound)), static_cast<unsigned long>(first),
                 player.lastResult == 1    ? "played"
                 : player.lastResult == -1 ? "not opened"
                                           : "opened, not played",
                 static_cast<unsigned long>(took));
    std::fclose(f);
  }
  CMciMediaPlayer missing;
  missing.PlayMedia(CoachingTestFolder() + L"Coaching\\no such sound.wav");
  EXPECT_EQ(missing.lastResult, -1);
}

}  // namespace
