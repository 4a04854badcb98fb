// The rifle target end to end in this test's own process: the main frame on the real engine
// library and the emulated unit (VKGraph.dll and the stand-in FTD2xx.DLL beside the test, the
// shots put on the unit's imager through its control entry), with the ballistics library. The
// runner (check_rifle_record.py) reads the target history the frame appended with Python's struct
// module and compares it with the score card's shots this test leaves beside it. The same frame
// shows the too-far warning waiting on a launched clay of a trap discipline only.
#include <winsock2.h>
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/win/control_classes.h"
#include "app/win/main_frame.h"
#include "copy_tree.h"
#include "data/gun_details.h"
#include "data/user_details.h"
#include "data_folder_aside.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "modes/rifle_session.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "results/tests/wine_printer.h"
#include "sessions/too_far_timer.h"
#include "sessions/win/score_card_view.h"
#include "simunit_control.h"

namespace {

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path);
  return p.substr(0, p.find_last_of(L'\\') + 1);
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  return ok && written == bytes.size();
}

std::string ReadFileBytes(const std::wstring& path) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  std::string bytes(1 << 16, '\0');
  DWORD read = 0;
  ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(f);
  bytes.resize(read);
  return bytes;
}

std::wstring DataFolder() { return CommonDataFolder(L"Velkora") + L"\\"; }

// The program folder as installed: the real engine, the emulated unit's driver library, the
// ballistics library and the shipped content, once per run.
void Install() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::wstring here = ProgramFolder();
  std::wstring bin = here.substr(0, here.size() - 1);
  bin = bin.substr(0, bin.find_last_of(L'\\') + 1);
  for (const wchar_t* f : {L"Textor32.dll", L"VKGraph.dll", L"Trajex.dll", L"velkora.ccc", L"velkora.car",
                           L"vksound.wav", L"caldefaults.txt", L"caldefaultsnew.txt"})
    CopyFileW((bin + f).c_str(), (here + f).c_str(), FALSE);
  CopyFileW((bin + L"simunit\\FTD2xx.DLL").c_str(), (here + L"FTD2xx.DLL").c_str(), FALSE);
  for (const wchar_t* folder : {L"Messages", L"Layouts4", L"VKManual", L"Images", L"Game"})
    CopyTree(bin + folder, here + folder);
  TheAppModule().Init(GetModuleHandleW(nullptr));
  RegisterControlClasses();
  CreateDirectoryW(L"screenshots", nullptr);  // the cases' pictures, kept beside the test
}

// One command to the emulated unit; its answer's first line.
std::string Unit(const std::string& command) {
  HMODULE driver = GetModuleHandleW(L"FTD2xx.DLL");
  if (driver == nullptr) return "no unit library";
  auto control =
      reinterpret_cast<SimUnitControlFn>(reinterpret_cast<void*>(GetProcAddress(driver, kSimUnitControlName)));
  if (control == nullptr) return "no control entry";
  char answer[4096] = "";
  control(command.c_str(), answer, sizeof answer);
  std::string text(answer);
  return text.substr(0, text.find('\n'));
}

// The unit's first head looks for spots (its motion control's bit 0).
bool DetectingOnHeadOne() {
  const std::string state = Unit("state");
  const size_t at = state.find("motion=");
  return at != std::string::npos && (std::strtoul(state.c_str() + at + 7, nullptr, 16) & 1) != 0;
}

template <typename Done>
bool PumpUntil(Done done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return false;
    vk::testing::PumpMessages();
    Sleep(10);
  }
  return true;
}

const char kUsers[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n";

// The frame as start-up makes it, on the demonstration layout, beyond the screen's edge.
struct UnitFrame {
  vk::testing::UiRecorder ui;
  CMessageLoop loop;
  std::unique_ptr<CMainFrame> frame;

  // The layout: an installed one's file name.
  explicit UnitFrame(const std::string& settings, const std::string& layout = "demonstration.wdf") {
    Install();
    const std::wstring data = DataFolder();
    CreateDirectoryW(data.c_str(), nullptr);
    DeleteFileW((data + L"targetrecord.dat").c_str());
    WriteFileBytes(data + L"velkora.ini", "ShooterToWall=3.5\r\nSuppressWarnings=1\r\nProjectionSetup=1\r\nWDFName=" +
                                              layout + "\r\nTarget=1\r\n" + settings);
    WriteFileBytes(data + L"velkora.usf", kUsers);
    DeleteFileW((data + L"velkora.dua").c_str());
    CAppData& app = TheAppData;
    LoadRootMessageSection(app.installFolder, L"eng");
    app.SetDefaults(2);
    app.BuildFilePaths();
    app.ReadIniFile();
    app.ReadEquipmentFile();
    Users(app).DeleteAll();
    ReadUsersFile(app);
    TheAppModule().AddMessageLoop(&loop);
    frame = std::make_unique<CMainFrame>();
    frame->SimulatorBinding().Load();
    RECT r{3000, 0, 3900, 700};
    frame->CreateEx(nullptr, &r, WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE);
  }
  // A rifle among the current shooter's guns, for the rifle target's dialog to take.
  CGunDetails* AddRifle() {
    CGunDetails* rifle = frame->CurrentUser()->guns.Add(std::make_unique<CGunDetails>(TheAppData, gun::kRifle));
    rifle->GunID = 7;
    rifle->name = L"Tikka";
    return rifle;
  }
  ~UnitFrame() {
    if (frame->IsWindow()) frame->DestroyWindow();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    frame.reset();
    TheAppModule().RemoveMessageLoop();
  }
};

// Where the runner wants the history and the card's shots; the program folder without it.
std::wstring ExportFolder() {
  wchar_t path[MAX_PATH] = L"";
  if (GetEnvironmentVariableW(L"VELKORA_RIFLE_EXPORT", path, MAX_PATH) == 0) return ProgramFolder();
  return std::wstring(path) + L"\\";
}

// A shooter with a rifle: the rifle target command with its dialog typed (release by command,
// three shots, 50 m); the release command opens shooting; three spots on the unit's first
// imager give three marks on the card and three shots on the plate; the third ends the target
// with its text and one 72-byte record in "targetrecord.dat".
TEST(RifleTargetOnTheUnit, ThreeSpotsScoreAGroupThatTheTargetHistoryKeeps) {
  // Shots here come quicker than the double-shot filter's 200 ms allow.
  UnitFrame f("ViewState=3\r\nAlignBeforeRifleTarget=0\r\nImperialMeasures=0\r\nMinConsecutiveShotInterval=0\r\n");
  ASSERT_TRUE(f.frame->IsWindow());
  ASSERT_TRUE(f.frame->SimulatorOpened()) << "the emulated unit did not open";
  ASSERT_NE(f.frame->RifleSimulation(), nullptr) << "no ballistics library";
  ASSERT_NE(f.frame->CurrentUser(), nullptr);
  CGunDetails* rifle = f.AddRifle();
  f.ui.Drive([](HWND d) {
    vk::testing::SetText(d, 1378, L"50");
    vk::testing::SelectComboIndex(d, 1003, 1);  // the release command
    vk::testing::SetText(d, 1379, L"1");        // 1 m across
    vk::testing::SetText(d, 1381, L"3");
    return vk::testing::Click(d, IDOK);
  });
  f.frame->SendMessage(WM_COMMAND, 32999, 0);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, 334u);
  auto* session = dynamic_cast<CRifleShootingSession*>(f.frame->GetSession());
  ASSERT_NE(session, nullptr);
  ASSERT_EQ(f.frame->RifleSimulation()->triggerMode, 2);
  ASSERT_EQ(f.frame->RifleSimulation()->ShotsPerTarget(), 3);
  EXPECT_EQ(f.frame->CurrentGun(), rifle);
  vk::testing::PumpMessages();
  EXPECT_EQ(session->ShotIndex(), -1);
  // The rifle panel with the session: stop, next target available, the gun list the rifle alone;
  // its scale is the current target's stand's.
  CRiflePanelView& panel = f.frame->riflePanel;
  EXPECT_EQ(panel.GetDlgItemText(kRifleStartStop), CString(RootMessageSection.GetText(113)));
  EXPECT_TRUE(IsWindowEnabled(panel.GetDlgItem(kRifleNextTarget)));
  ASSERT_EQ(panel.SendDlgItemMessage(kRifleGuns, CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(panel.SendDlgItemMessage(kRifleGuns, CB_GETITEMDATA, 0, 0), reinterpret_cast<LRESULT>(rifle));
  // The stand list: the layout's stands, then the separator (layouts define no views).
  const int stands = f.frame->CurrentLayout().GetStandCount();
  ASSERT_GE(stands, 1);
  ASSERT_EQ(panel.SendDlgItemMessage(kRifleStands, CB_GETCOUNT, 0, 0), stands + 1);
  EXPECT_EQ(panel.SendDlgItemMessage(kRifleStands, CB_GETITEMDATA, 0, 0), -1);
  EXPECT_EQ(panel.SendDlgItemMessage(kRifleStands, CB_GETITEMDATA, stands - 1, 0), -stands);
  EXPECT_EQ(panel.SendDlgItemMessage(kRifleStands, CB_GETITEMDATA, stands, 0), 0);
  EXPECT_EQ(panel.SendDlgItemMessage(kRifleStands, CB_GETCURSEL, 0, 0), 0);
  panel.SendDlgItemMessage(kRifleScale, TBM_SETPOS, TRUE, 150);
  panel.SendMessage(WM_HSCROLL, SB_THUMBPOSITION, reinterpret_cast<LPARAM>(panel.GetDlgItem(kRifleScale)));
  const LayoutStand* stand = f.frame->CurrentLayout().GetTargetStand(f.frame->CycleState().currentTarget);
  ASSERT_NE(stand, nullptr);
  EXPECT_DOUBLE_EQ(stand->factor, 1.5);

  f.frame->SendMessage(WM_COMMAND, 32909, 0);  // the release
  ASSERT_TRUE(PumpUntil([&] { return session->ShotIndex() == 0; }, 5000));
  RifleTargetScore* group = session->CurrentGroup();
  ASSERT_NE(group, nullptr);

  const CScoreCard& card = f.frame->scoreCardView.Card();
  const int entries = card.GetCount();
  // Near the target's centre on the wall with the unit's default calibration, 8 pixels apart.
  const char* spots[] = {"spot 1 xy 383 330", "spot 1 xy 391 330", "spot 1 xy 383 338"};
  for (int i = 0; i < 3; ++i) {
    // The unit looks for the spot once the laser is on the target.
    ASSERT_TRUE(PumpUntil(DetectingOnHeadOne, 10000)) << Unit("state");
    ASSERT_EQ(Unit(spots[i]), "ok") << spots[i];
    ASSERT_TRUE(PumpUntil([&] { return group->Count() == i + 1; }, 10000)) << "shot " << i + 1;
    printf("shot %d: %.4f %.4f m\n", i + 1, group->Shot(i)[0], group->Shot(i)[1]);
  }
  // The target ended with the release command's text; the card shows the three marks.
  EXPECT_EQ(session->ShotIndex(), -1);
  EXPECT_STREQ(f.frame->statusBar.GetPaneText(kPaneDefault), RootMessageSection.GetText(684));
  ASSERT_GE(card.GetCount(), entries + 1);
  const ScoreCardEntry* line = card.GetEntry(card.GetCount() - 1);
  EXPECT_EQ(line->data, group);
  EXPECT_FALSE(group->Marks().IsEmpty());
  EXPECT_EQ(line->marks, group->Marks());
  EXPECT_EQ(f.frame->targetPlate.Session(), session);

  // The plate and the panel on the screen: the background and the first shot's red.
  f.frame->SetWindowPos(nullptr, 0, 0, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  f.frame->UpdateLayout();
  CTargetPlateView& plate = f.frame->targetPlate;
  plate.Repaint();
  plate.UpdateWindow();
  vk::testing::PumpMessages();
  EXPECT_TRUE(vk::testing::SaveScreenshot(f.frame->m_hWnd, "screenshots\\rifle_unit_frame.png"));
  RECT client{};
  plate.GetClientRect(&client);
  HDC dc = ::GetDC(plate.m_hWnd);
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0xE0, 0xF0, 0xFF));
  const int a = client.bottom / 2 / 2;  // half the plate's side
  const double diameter = f.frame->RifleSimulation()->targetDiameter;
  const int x = client.right / 2 + static_cast<int>(group->Shot(0)[0] * 2 * a / diameter);
  const int y = client.bottom / 2 + static_cast<int>(group->Shot(0)[1] * 2 * a / diameter);
  EXPECT_EQ(GetPixel(dc, x, y), RGB(0xFF, 0, 0)) << x << ", " << y;
  ::ReleaseDC(plate.m_hWnd, dc);

  // The history and the card's shots for the runner.
  const std::string history = ReadFileBytes(DataFolder() + L"targetrecord.dat");
  EXPECT_EQ(history.size(), 72u);
  const std::wstring out = ExportFolder();
  ASSERT_TRUE(WriteFileBytes(out + L"targetrecord.dat", history));
  std::string shots;
  char row[96];
  std::snprintf(row, sizeof row, "distance %.9g\n", f.frame->RifleSimulation()->targetDistance);
  shots += row;
  for (int i = 0; i < group->Count(); ++i) {
    std::snprintf(row, sizeof row, "shot %.9g %.9g\n", group->Shot(i)[0], group->Shot(i)[1]);
    shots += row;
  }
  ASSERT_TRUE(WriteFileBytes(out + L"rifle_card_shots.txt", shots));

  // The card's Print (on Wine's PostScript printer) and Save PDF, as its section buttons ask:
  // both pages are titled with the target's score ("score / most"), which the runner finds.
  const CString score = group->FormatScore();
  EXPECT_EQ(f.frame->RifleTargetScoreText(), score);
  const size_t boxes = f.ui.boxes().size();
  ASSERT_TRUE(
      vk::testing::InstallWinePrinter(vk::testing::LinuxPortPath(CString(out.c_str()), "rifle_card.ps"),
                                      CString::FromUtf8(VK_TEST_SOURCE_DIR "\\..\\results\\tests\\velkora_test.ppd")));
  f.ui.AnswerPrint(vk::testing::kWinePrinter);
  f.frame->scoreCardView.SendMessage(kSectionButtonMessage, kCardButtonPrint, 1);
  ASSERT_EQ(f.ui.prints().size(), 1u);
  f.ui.AnswerSaveFile(out + L"rifle_card");
  f.frame->scoreCardView.SendMessage(kSectionButtonMessage, kCardButtonSavePdf, 1);
  ASSERT_EQ(f.ui.saveFiles().size(), 1u);
  EXPECT_EQ(f.ui.boxes().size(), boxes) << "the print or the save failed";
  const std::string texts = score.ToUtf8() + "\n";
  for (const wchar_t* file : {L"rifle_card.ps.txt", L"rifle_card.pdf.txt"})
    ASSERT_TRUE(WriteFileBytes(out + file, texts));
  ASSERT_TRUE(WriteFileBytes(out + L"rifle_card.ps.plain", "ring scores, no kill marks\n"));

  // A sight adjustment typed last is kept for the next rifle target; the finished session takes
  // next target away, the stopped one gives the shooter's guns back to the list.
  panel.SetDlgItemText(kRifleAdjustX, L"-5");
  f.frame->FinishSession(true);
  EXPECT_FALSE(IsWindowEnabled(panel.GetDlgItem(kRifleNextTarget)));
  f.frame->SessionControl().EndSessionMode();
  EXPECT_FALSE(f.frame->TargetRun().SessionRunning());
  EXPECT_EQ(TheAppData.TargetAdjustX, -5);
  EXPECT_EQ(TheAppData.TargetAdjustY, 0);
  EXPECT_EQ(panel.SendDlgItemMessage(kRifleGuns, CB_GETCOUNT, 0, 0), 2);
  EXPECT_NE(f.frame->CurrentGun(), rifle);
}

// The rifle target command answered with a target 50 m away and the countdown trigger (its
// seconds; the shots a group takes when given): the session it started, or none.
CRifleShootingSession* StartCountdownTarget(UnitFrame& f, const wchar_t* seconds, const wchar_t* shots) {
  f.ui.Drive([seconds, shots](HWND d) {
    vk::testing::SetText(d, 1378, L"50");
    vk::testing::SelectComboIndex(d, 1003, 3);  // the countdown
    vk::testing::SetText(d, 1384, seconds);
    if (shots != nullptr) vk::testing::SetText(d, 1381, shots);
    return vk::testing::Click(d, IDOK);
  });
  f.frame->SendMessage(WM_COMMAND, 32999, 0);
  return dynamic_cast<CRifleShootingSession*>(f.frame->GetSession());
}

// The sections the rifle target hides (the target tools, the gun motion, the coaching) come back
// when the shoot command stops its session, with the form pane and without.
TEST(RifleTargetOnTheUnit, TheSectionsTheRifleTargetHidComeBackWhenTheShootCommandStopsIt) {
  for (const char* viewState : {"3", "2"}) {
    SCOPED_TRACE(viewState);
    UnitFrame f(std::string("ViewState=") + viewState +
                "\r\nShowCoaching=1\r\nAlignBeforeRifleTarget=0\r\nImperialMeasures=0\r\n");
    ASSERT_TRUE(f.frame->SimulatorOpened()) << "the emulated unit did not open";
    ASSERT_NE(f.frame->RifleSimulation(), nullptr) << "no ballistics library";
    f.frame->ShowWindow(SW_SHOWNOACTIVATE);
    CAccordionWindow& side = f.frame->sidePanel;
    const int hidden[] = {kSectionTargetTools, kSectionCoaching, kSectionGunMotion};
    for (int id : hidden) ASSERT_TRUE(side.IsSectionShown(id)) << id;
    f.AddRifle();
    f.ui.Drive([](HWND d) {
      vk::testing::SetText(d, 1378, L"50");
      vk::testing::SelectComboIndex(d, 1003, 1);  // released by the command
      return vk::testing::Click(d, IDOK);
    });
    f.frame->SendMessage(WM_COMMAND, 32999, 0);
    ASSERT_NE(dynamic_cast<CRifleShootingSession*>(f.frame->GetSession()), nullptr);
    ASSERT_TRUE(f.frame->TargetRun().SessionRunning());
    for (int id : hidden) EXPECT_FALSE(side.IsSectionShown(id)) << id;

    f.frame->SendMessage(WM_COMMAND, 32776, 0);  // the start/stop toggle
    vk::testing::PumpMessages();
    ASSERT_FALSE(f.frame->TargetRun().SessionRunning());
    EXPECT_EQ(f.frame->viewSplitter.GetSplitterPane(SPLIT_PANE_LEFT), f.frame->MainView().m_hWnd);
    for (int id : hidden) {
      EXPECT_TRUE(side.IsSectionShown(id)) << id;
      EXPECT_TRUE(side.FindSection(id)->IsWindowVisible()) << id;
    }
  }
}

// Trigger mode 4 with a countdown of eight seconds (the target's showing takes seconds under
// emulation): once the target is shown the plate counts down with its large number over the face,
// which goes when shooting opens, its font released then. The plate is printed into memory.
TEST(RifleTargetOnTheUnit, TheCountdownShowsOnThePlateAndItsFontGoesWhenShootingOpens) {
  UnitFrame f("ViewState=3\r\nAlignBeforeRifleTarget=0\r\nImperialMeasures=0\r\n");
  ASSERT_TRUE(f.frame->IsWindow());
  ASSERT_TRUE(f.frame->SimulatorOpened()) << "the emulated unit did not open";
  ASSERT_NE(f.frame->RifleSimulation(), nullptr) << "no ballistics library";
  ASSERT_NE(f.frame->CurrentUser(), nullptr);
  f.AddRifle();
  CRifleShootingSession* session = StartCountdownTarget(f, L"8", nullptr);
  ASSERT_NE(session, nullptr);
  ASSERT_EQ(f.frame->RifleSimulation()->triggerMode, 4);
  ASSERT_EQ(f.frame->RifleSimulation()->countdown, 8);
  f.frame->SetWindowPos(nullptr, 0, 0, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  f.frame->UpdateLayout();
  CTargetPlateView& plate = f.frame->targetPlate;
  ASSERT_EQ(plate.Session(), session);
  HFONT font = nullptr;
  ASSERT_TRUE(PumpUntil(
      [&] {
        plate.UpdateWindow();
        font = plate.CountdownFont();
        return font != nullptr && plate.Texts().countdown >= 1;
      },
      10000))
      << "shot index " << session->ShotIndex() << ", number " << plate.Texts().countdown;
  EXPECT_EQ(session->ShotIndex(), -1);
  EXPECT_LE(plate.Texts().countdown, 8);
  RECT client{};
  plate.GetClientRect(&client);
  LOGFONTW made{};
  ASSERT_EQ(GetObjectW(font, sizeof made, &made), static_cast<int>(sizeof made));
  EXPECT_EQ(made.lfHeight, -(2 * client.bottom / 3));
  std::vector<unsigned> counting, shooting;
  int width = 0;
  ASSERT_TRUE(vk::testing::SavePrintedScreenshot(plate, "screenshots\\rifle_plate_countdown.png", &counting, &width));
  EXPECT_EQ(session->ShotIndex(), -1) << "shooting opened before the plate was printed";

  ASSERT_TRUE(PumpUntil([&] { return session->ShotIndex() == 0; }, 15000));
  plate.UpdateWindow();
  EXPECT_EQ(plate.Texts().countdown, -1);
  EXPECT_EQ(plate.CountdownFont(), nullptr);
  EXPECT_EQ(GetObjectType(font), 0u);  // the font's handle is gone
  ASSERT_TRUE(vk::testing::SavePrintedScreenshot(plate, "screenshots\\rifle_plate_shooting.png", &shooting, &width));
  ASSERT_EQ(counting.size(), shooting.size());
  // The number lay over the plate's square; only the background stays as it was at the corner.
  const int side = client.bottom / 2;
  const int left = (client.right - side) / 2, top = (client.bottom - side) / 2;
  int changed = 0;
  for (int y = top; y < top + side; ++y)
    for (int x = left; x < left + side; ++x)
      changed += counting[static_cast<size_t>(y * width + x)] != shooting[static_cast<size_t>(y * width + x)] ? 1 : 0;
  EXPECT_GT(changed, side * side / 20) << changed << " of " << side * side;
  EXPECT_EQ(counting[static_cast<size_t>(3 * width + 3)], 0xE0F0FFu);
  EXPECT_EQ(shooting[static_cast<size_t>(3 * width + 3)], 0xE0F0FFu);
  // A printed plate without a number makes no font either.
  EXPECT_EQ(plate.CountdownFont(), nullptr);

  f.frame->FinishSession(true);
  f.frame->SessionControl().EndSessionMode();
  EXPECT_EQ(plate.CountdownFont(), nullptr);
}

// A rifle target on a layout with anchor points: while its session is attached the anchor points
// command (32908) and the room plan's anchor button are unavailable, and they are back once it
// stopped. The countdown's release shows a new target while a group is open: that group's two
// shots go to "targetrecord.dat" then, as a finished target's do.
TEST(RifleTargetOnTheUnit, TheAnchorsWaitForTheRifleTargetAndAGroupLeftOpenReachesTheHistory) {
  UnitFrame f("ViewState=3\r\nAlignBeforeRifleTarget=0\r\nImperialMeasures=0\r\nMinConsecutiveShotInterval=0\r\n",
              "sporting-anchors.wdf");
  ASSERT_TRUE(f.frame->IsWindow());
  ASSERT_TRUE(f.frame->SimulatorOpened()) << "the emulated unit did not open";
  ASSERT_NE(f.frame->RifleSimulation(), nullptr) << "no ballistics library";
  ASSERT_NE(f.frame->CurrentUser(), nullptr);
  ASSERT_GT(f.frame->CurrentLayout().GetAnchorPointCount(), 0);
  vk::testing::PumpMessages();
  const HWND anchorButton = f.frame->roomLayoutWindow.GetDlgItem(IDC_ROOM_ANCHOR_POINTS);
  ASSERT_NE(anchorButton, nullptr);
  EXPECT_EQ(f.frame->UIGetState(32908) & UPDUI_DISABLED, 0u);
  EXPECT_TRUE(IsWindowEnabled(anchorButton));

  f.AddRifle();
  CRifleShootingSession* session = StartCountdownTarget(f, L"2", L"5");
  ASSERT_NE(session, nullptr);
  ASSERT_EQ(f.frame->RifleSimulation()->triggerMode, 4);
  EXPECT_NE(f.frame->UIGetState(32908) & UPDUI_DISABLED, 0u);
  EXPECT_FALSE(IsWindowEnabled(anchorButton));

  // Shooting opens after the countdown; two shots of the five.
  ASSERT_TRUE(PumpUntil([&] { return session->ShotIndex() == 0; }, 20000));
  RifleTargetScore* group = session->CurrentGroup();
  ASSERT_NE(group, nullptr);
  const char* spots[] = {"spot 1 xy 383 330", "spot 1 xy 391 330"};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(PumpUntil(DetectingOnHeadOne, 10000)) << Unit("state");
    ASSERT_EQ(Unit(spots[i]), "ok") << spots[i];
    ASSERT_TRUE(PumpUntil([&] { return group->Count() == i + 1; }, 10000)) << "shot " << i + 1;
  }
  EXPECT_TRUE(ReadFileBytes(DataFolder() + L"targetrecord.dat").empty());
  // The release shows the next target: the open group ends with its two shots in the history.
  f.frame->SendMessage(WM_COMMAND, 32909, 0);
  ASSERT_TRUE(PumpUntil([&] { return session->ShotIndex() == -1; }, 10000));
  EXPECT_EQ(ReadFileBytes(DataFolder() + L"targetrecord.dat").size(), 48u + 2 * 8u);
  EXPECT_NE(f.frame->UIGetState(32908) & UPDUI_DISABLED, 0u);

  f.frame->FinishSession(true);
  f.frame->SessionControl().EndSessionMode();
  vk::testing::PumpMessages();
  EXPECT_EQ(f.frame->UIGetState(32908) & UPDUI_DISABLED, 0u);
  EXPECT_TRUE(IsWindowEnabled(anchorButton));
}

// The too-far warning ("TargetDistanceSound" 25 m) on the demonstration's going-away clay: the
// frame works out when the clay passes 25 m for every target, but only a trap discipline's launch
// (the layout's code "dtl") leaves its timer waiting to warn; a skeet field's (its name makes it
// one) leaves none.
TEST(TargetOnTheUnit, TheTooFarWarningWaitsOnlyAfterATrapDisciplinesLaunch) {
  Install();
  const std::wstring layouts = ProgramFolder() + L"Layouts4\\";
  const std::string demonstration = ReadFileBytes(layouts + L"demonstration.wdf");
  ASSERT_FALSE(demonstration.empty());
  ASSERT_TRUE(WriteFileBytes(layouts + L"skeet-demonstration.wdf", demonstration));
  ASSERT_TRUE(WriteFileBytes(layouts + L"dtl-demonstration.wdf", demonstration + "#DISCIPLINE dtl\r\n"));
  struct Case {
    const char* layout;
    bool warns;
  } cases[] = {{"dtl-demonstration.wdf", true}, {"skeet-demonstration.wdf", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.layout);
    UnitFrame f(
        "TargetDistanceSound=25\r\nTrapDelay=0\r\nRandomLaunchDelay=0\r\nVoiceReleaseDelay=0\r\n"
        "AutoReleaseInterval=0\r\n",
        k.layout);
    ASSERT_TRUE(f.frame->IsWindow());
    ASSERT_TRUE(f.frame->SimulatorOpened()) << "the emulated unit did not open";
    ASSERT_NE(f.frame->CurrentUser(), nullptr);
    f.frame->SendMessage(WM_COMMAND, 32775, 0);  // shoot the target
    ASSERT_TRUE(PumpUntil([&] { return f.frame->TargetRun().ReleasePending(); }, 10000));
    const CTooFarTimer* timer = f.frame->TooFarWarning();
    ASSERT_NE(timer, nullptr);
    EXPECT_GT(timer->GetWaitSeconds(), 0.0f);
    printf("%s: the clay passes 25 m at %.1f s\n", k.layout, timer->GetWaitSeconds());
    f.frame->SendMessage(WM_COMMAND, 32909, 0);  // the release
    ASSERT_TRUE(PumpUntil([&] { return f.frame->CycleState().flightsLaunched > 0; }, 10000));
    EXPECT_EQ(timer->HasWorker(), k.warns);
    f.frame->FinishSession(true);
    f.frame->SessionControl().EndSessionMode();
  }
}

// The projector window's view of this process (not the frame's embedded one).
HWND RifleProjectorView(HWND frame) {
  struct Find {
    HWND frame, found;
  } find{frame, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM p) WINAPI -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        if (w == f->frame || !IsWindowVisible(w)) return TRUE;
        for (const auto& child : vk::testing::VisibleChildrenOfClass(w, L"VKProjectorView")) f->found = child.window;
        return f->found == nullptr;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// The rifle target with the projector window shown: its view draws the rifle panel (the target's
// black disc in the panel's square of P = width / 4) from the running session while it runs (the
// projector's idle timer leaves it there), with the shot, and the live scene again once the
// session stopped. The view is painted into memory.
TEST(RifleTargetOnTheUnit, TheProjectorWindowShowsTheRifleTargetWhileItRuns) {
  UnitFrame f(
      "ViewState=3\r\nAlignBeforeRifleTarget=0\r\nImperialMeasures=0\r\nMinConsecutiveShotInterval=0\r\n"
      "ProjViewState=1\r\nProjViewLeft=40\r\nProjViewTop=40\r\nProjViewWidth=640\r\nProjViewHeight=480\r\n"
      "ProjectionViewStyle=1\r\n");
  ASSERT_TRUE(f.frame->IsWindow());
  ASSERT_TRUE(f.frame->SimulatorOpened()) << "the emulated unit did not open";
  ASSERT_NE(f.frame->RifleSimulation(), nullptr) << "no ballistics library";
  ASSERT_NE(f.frame->CurrentUser(), nullptr);
  vk::testing::PumpMessages();
  const HWND view = RifleProjectorView(f.frame->m_hWnd);
  ASSERT_NE(view, nullptr) << "no projector window";
  RECT client{};
  ::GetClientRect(view, &client);
  const int p = client.right / 4;
  const int a = (p - 40) / 2;  // the panel's target square is (20, 120) to (P - 20, P + 80)
  const int cx = p / 2, cy = p / 2 + 100;
  // A pixel of the target's black disc between its fourth (white) and fifth ring.
  const int px = cx, py = cy - a * 45 / 100;
  const auto painted = [&](const char* file) {
    std::vector<unsigned> pixels;
    int width = 0;
    EXPECT_TRUE(vk::testing::SavePrintedScreenshot(view, file, &pixels, &width));
    return width > px && static_cast<int>(pixels.size()) > py * width ? pixels[static_cast<size_t>(py * width + px)]
                                                                      : 0xFFFFFFFFu;
  };
  EXPECT_NE(painted("screenshots\\rifle_projector_before.png"), 0u);

  // Shown, so that its rifle target plate can be.
  f.frame->SetWindowPos(nullptr, 0, 0, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  f.AddRifle();
  f.ui.Drive([](HWND d) {
    vk::testing::SetText(d, 1378, L"50");
    vk::testing::SelectComboIndex(d, 1003, 1);  // the release command
    vk::testing::SetText(d, 1379, L"1");
    vk::testing::SetText(d, 1381, L"3");
    vk::testing::SelectComboIndex(d, 1004, 1);  // the aim point on the projector
    return vk::testing::Click(d, IDOK);
  });
  f.frame->SendMessage(WM_COMMAND, 32999, 0);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  auto* session = dynamic_cast<CRifleShootingSession*>(f.frame->GetSession());
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(f.frame->RifleSimulation()->aimDisplay, 1);
  // The projector's idle timer (47) leaves the wall to the target the plate shows.
  vk::testing::PumpMessages();
  ASSERT_TRUE(f.frame->targetPlate.IsWindowVisible());
  EXPECT_EQ(painted("screenshots\\rifle_projector_shown.png"), 0u) << px << ", " << py;
  f.frame->SendMessage(WM_TIMER, 47, 0);
  vk::testing::PumpMessages();
  EXPECT_EQ(painted("screenshots\\rifle_projector_idle_timer.png"), 0u) << px << ", " << py;
  f.frame->SendMessage(WM_COMMAND, 32909, 0);  // the release
  ASSERT_TRUE(PumpUntil([&] { return session->ShotIndex() == 0; }, 5000));
  ASSERT_TRUE(PumpUntil(DetectingOnHeadOne, 10000)) << Unit("state");
  ASSERT_EQ(Unit("spot 1 xy 383 330"), "ok");
  ASSERT_TRUE(
      PumpUntil([&] { return session->CurrentGroup() != nullptr && session->CurrentGroup()->Count() == 1; }, 10000));
  vk::testing::PumpMessages();
  EXPECT_EQ(painted("screenshots\\rifle_projector_target.png"), 0u) << px << ", " << py;

  f.frame->FinishSession(true);
  f.frame->SessionControl().EndSessionMode();
  vk::testing::PumpMessages();
  EXPECT_NE(painted("screenshots\\rifle_projector_after.png"), 0u);
}

}  // namespace
