// The exercise form on its template in a window of the test's own, over a frame that records what
// the form asks of it. Its pictures are painted into memory (WM_PRINT), not read from the screen.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/win/control_classes.h"
#include "app/win/exercise_form_view.h"
#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/user_details.h"
#include "data/win/exercise_editor_dlgs.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "foundation/win/app_platform_win.h"

namespace t = vk::testing;

namespace {

class FormTestRandom : public RandomSource {
 public:
  int Next() override { return 0; }  // nothing to do: the form's exercises are never shot here
};

// Stands in for the frame the form talks to. The getters hand back what the case has set, except
// the training and the engine objects, which stay null; a member left null means the form sees no
// such shooter, gun, exercise, plan or layout. The commands do no work: they count the call or
// keep its argument for the expectations. The pointers are not owned, so the case keeps their
// objects alive.
struct RecordingFormFrame : ExerciseFormFrame {
  CUserDetails* user = nullptr;
  CGunDetails* gun = nullptr;
  CExercise* exercise = nullptr;
  ExercisePlan* plan = nullptr;
  CWorldDefinition* layout = nullptr;
  // Counts from 1, while the stands combo counts from 0: station 2 is expected at combo index 1.
  int station = 1;
  std::vector<int> sessions;
  // switchedTo starts at -1 because 0 is a valid exercise index, so an untouched value can be told
  // from a switch to the first exercise.
  int closes = 0, switchedTo = -1, applied = 0, muzzle = 0, addGun = 0, editGun = 0, autoRelease = 0;
  CUserDetails* shooterSet = nullptr;
  CGunDetails* gunSet = nullptr;

  CUserDetails* FormUser() override { return user; }
  CGunDetails* FormGun() override { return gun; }
  CExercise* FormExercise() override { return exercise; }
  ExercisePlan* FormPlan() override { return plan; }
  // The training's rounds are not what these cases look at.
  MultiShooterTraining* FormTraining() override { return nullptr; }
  EngineIdSource* FormEngineObjects() override { return nullptr; }
  const CWorldDefinition* FormLayout() override { return layout; }
  int FormStation() override { return station; }
  void StartOrStopSession(int type) override { sessions.push_back(type); }
  void CloseFormSession() override { ++closes; }
  void ApplyEditedExercise(const CExercise&) override { ++applied; }
  void SwitchToExercise(int index) override { switchedTo = index; }
  void SetFormShooter(CUserDetails* u, CGunDetails* g) override {
    shooterSet = u;
    gunSet = g;
  }
  void FormAlignMuzzle() override { ++muzzle; }
  void FormAddGun() override { ++addGun; }
  void FormEditGun() override { ++editGun; }
  void FormAutoRelease() override { ++autoRelease; }
};

// Every sub-dialog cancelled: the form's own cases open no editor.
struct CancelledEditorDialogs : ExerciseEditorDialogs {
  // 2 is IDCANCEL, the result a dialog gives when it is dismissed.
  int EditGun(HWND, CGunDetails&, double, unsigned) override { return 2; }
  int EditReleaseDelays(HWND) override { return 2; }
  int ChooseLayout(HWND, const CString&, CString&) override { return 2; }
  int DefineTrapLayout(HWND, TrapLayoutValues&, EngineIdSource*) override { return 2; }
  int Exchange(HWND, CString&, CString&) override { return 2; }
  bool SaveFile(OPENFILENAMEW&) override { return false; }
};

// A window and its visible descendants painted into a memory DC at an offset, each by WM_PRINT and
// WM_PRINTCLIENT
// (bottom of the z-order first, so that group boxes do not cover what they hold).
void PrintTree(HWND window, HDC memory, POINT at) {
  POINT origin{};
  // Moves the origin so that the window, which paints from its own 0,0, lands at its place in the
  // shared picture.
  SetViewportOrgEx(memory, at.x, at.y, &origin);
  // PRF_CLIENT is left out here, so the frame and background come first and the content is drawn
  // over them by the next message.
  SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(memory), PRF_NONCLIENT | PRF_ERASEBKGND);
  SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  SetViewportOrgEx(memory, origin.x, origin.y, nullptr);
  std::vector<HWND> children;
  // GetWindow starts at the top of the z-order, so the handles are gathered first and then walked
  // backwards.
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!IsWindowVisible(*it)) continue;
    RECT c{};
    GetWindowRect(*it, &c);
    // Two points convert the whole rectangle from screen to the parent's client coordinates. With
    // the parent at 10,20 a child at 5,7 is painted at 15,27.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&c), 2);
    PrintTree(*it, memory, POINT{at.x + c.left, at.y + c.top});
  }
}

// The window painted into memory, written as a PNG file.
bool PrintToPng(HWND window, const std::string& path) {
  RECT r{};
  GetClientRect(window, &r);
  HDC screen = GetDC(window);
  HDC memory = CreateCompatibleDC(screen);
  // Made from the window's DC: a fresh memory DC holds a monochrome bitmap, so one compatible with
  // it would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
  ReleaseDC(window, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  PrintTree(window, memory, POINT{0, 0});
  // The system's own print of the window and its children over it, where it can.
  PrintWindow(window, memory, PW_CLIENTONLY);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = r.right;
  // A negative height asks for rows from the top down; a positive one would give the picture
  // upside down.
  info.bmiHeader.biHeight = -r.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<unsigned> pixels(static_cast<size_t>(r.right) * static_cast<size_t>(r.bottom));
  // GetDIBits requires that the bitmap is not selected into a device context, so it is taken out
  // first.
  SelectObject(memory, old);
  const int lines = GetDIBits(memory, bitmap, 0, static_cast<UINT>(r.bottom), pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  // Clears the unused top byte of the pixel: 0xFF102030 becomes 0x00102030.
  for (unsigned& p : pixels) p &= 0xFFFFFF;
  return lines == r.bottom && t::WritePng(path, r.right, r.bottom, pixels.data());
}

// Gives each case a real form inside a visible host window, with the recording frame and the
// cancelling editors behind it. The form is created before the case sets the frame's pointers, so
// a case fills the frame first and then calls the form method or sends the message that reads it.
class ExerciseForm : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shipped content is in the build's program folder, the parent of this test's own.
    CString here = WindowsAppPlatform::Instance().ProgramFolder();
    here = here.Left(here.GetLength() - 1);
    const CString content = here.Left(here.ReverseFind(L'\\') + 1);
    ASSERT_TRUE(LoadRootMessageSection(content, L"eng"));
    UseAppDataSettings();
    // TheAppData outlives the case, so the folder is kept for TearDown to put back.
    savedInstallFolder = TheAppData.installFolder;
    TheAppData.installFolder = content;
    // The picture controls' class, as the program registers it at start-up.
    static const bool registered = (RegisterControlClasses(), true);
    (void)registered;
    host = CreateWindowExW(0, L"STATIC", L"Exercise form", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                           1120, 190, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    form = std::make_unique<CExerciseFormView>(frame, TheAppData, editors);
    ASSERT_NE(form->Create(host), nullptr);
    RECT client{};
    GetClientRect(host, &client);
    form->MoveWindow(0, 0, client.right, client.bottom);
    form->ShowWindow(SW_SHOW);
  }
  // The form's window goes before its object, and both before the host, whose destruction would
  // take child windows with it. The checks matter because TearDown also runs after an ASSERT in
  // SetUp has stopped it halfway.
  void TearDown() override {
    if (form && form->m_hWnd) form->DestroyWindow();
    form.reset();
    if (host) DestroyWindow(host);
    TheAppData.installFolder = savedInstallFolder;
  }
  HWND Form() const { return form->m_hWnd; }
  std::wstring Root(UINT n) { return RootMessageSection.GetText(n); }

  RecordingFormFrame frame;
  CancelledEditorDialogs editors;
  HWND host = nullptr;
  CString savedInstallFolder;
  std::unique_ptr<CExerciseFormView> form;
  FormTestRandom random;
};

TEST_F(ExerciseForm, SquadModeHidesTheEditButtonAndNamesTheSquad) {
  form->SetPlanMode(false);
  EXPECT_EQ(t::GetText(Form(), kExerciseFormTitle), Root(161));
  EXPECT_EQ(t::GetText(Form(), kExerciseFormClose), Root(159));
  EXPECT_TRUE(t::IsVisible(Form(), kExerciseFormEdit));
  EXPECT_TRUE(t::IsEnabled(Form(), kExerciseFormEdit));
  form->SetPlanMode(true);
  EXPECT_EQ(t::GetText(Form(), kExerciseFormTitle), Root(166));
  EXPECT_EQ(t::GetText(Form(), kExerciseFormClose), Root(169));
  EXPECT_FALSE(t::IsVisible(Form(), kExerciseFormEdit));
  EXPECT_FALSE(t::IsEnabled(Form(), kExerciseFormEdit));
  // 1360 stands 8 pixels right of 1306.
  RECT title{}, second{};
  GetWindowRect(GetDlgItem(Form(), kExerciseFormTitle), &title);
  GetWindowRect(GetDlgItem(Form(), kExerciseFormSecondGroup), &second);
  EXPECT_EQ(second.left - title.right, 8);
}

TEST_F(ExerciseForm, StartAsksTheSessionOfTheModeCloseAndTheGunCommandsReachTheFrame) {
  form->SetPlanMode(false);
  // The session type depends on the mode at the time of the click: 3 in training, then 5 in squad
  // mode.
  t::Click(Form(), kExerciseFormStart);
  form->SetPlanMode(true);
  t::Click(Form(), kExerciseFormStart);
  t::Click(Form(), kExerciseFormClose);
  t::Click(Form(), kExerciseFormAlignMuzzle);
  t::Click(Form(), kExerciseFormLamp);
  ASSERT_EQ(frame.sessions.size(), 2u);
  EXPECT_EQ(frame.sessions[0], 3);
  EXPECT_EQ(frame.sessions[1], 5);
  EXPECT_EQ(frame.closes, 1);
  EXPECT_EQ(frame.autoRelease, 1);
  // Muzzle alignment is off without a shooter's guns.
  EXPECT_EQ(frame.muzzle, 0);
}

TEST_F(ExerciseForm, ARandomAngleExerciseShowsItsTrapAngleAFixedAngleOneNone) {
  CExercise e(TheAppData, random);
  e.ExerciseType = exercise::kRandomAngle;
  e.TargetSpeed = 1.25;
  e.TrapAngle = 17.14;
  form->ShowExercise(e);
  EXPECT_EQ(t::GetText(Form(), kExerciseFormSpeed), L"1.25");
  EXPECT_EQ(t::GetText(Form(), kExerciseFormAngle), L"17.14");
  e.ExerciseType = exercise::kFixedAngle;
  // Showing the exercise again with another type has to clear the 17.14 left in the field.
  form->ShowExercise(e);
  EXPECT_EQ(t::GetText(Form(), kExerciseFormAngle), L"");
}

TEST_F(ExerciseForm, AnExerciseChosenIsAskedNoKeepsTheEntryYesPassesItsIndex) {
  ExercisePlan plan(TheAppData, random, exercise::kTrapPlan);
  for (const wchar_t* name : {L"Left", L"Middle", L"Right"}) plan.AddExercise(plan.MakeExercise())->Name = name;
  CUserDetails user(TheAppData, L"Ann");
  frame.user = &user;
  frame.plan = &plan;
  frame.exercise = plan.GetExercise(1);
  form->SetPlanMode(false);
  form->FillTargetCombo();
  ASSERT_EQ(SendDlgItemMessageW(Form(), kExerciseFormTargets, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendDlgItemMessageW(Form(), kExerciseFormTargets, CB_GETCURSEL, 0, 0), 1);
  t::UiRecorder ui;
  // Answers are queued before the selections because the question is answered while
  // SelectComboIndex runs: No for the first, Yes for the second.
  ui.Answer(IDNO);
  ui.Answer(IDYES);
  t::SelectComboIndex(Form(), kExerciseFormTargets, 2);
  EXPECT_EQ(SendDlgItemMessageW(Form(), kExerciseFormTargets, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(frame.switchedTo, -1);
  t::SelectComboIndex(Form(), kExerciseFormTargets, 2);
  EXPECT_EQ(frame.switchedTo, 2);
  EXPECT_EQ(form->LastExerciseIndex(), 2);
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, Root(782));
  EXPECT_NE(boxes[0].text.find(L"Ann"), std::wstring::npos) << t::Utf8(boxes[0].text);
  EXPECT_NE(boxes[0].text.find(L"Right"), std::wstring::npos) << t::Utf8(boxes[0].text);
  EXPECT_EQ(boxes[0].style & MB_YESNO, static_cast<UINT>(MB_YESNO));
  ASSERT_TRUE(PrintToPng(Form(), "exercise_form_training.png"));
}

TEST_F(ExerciseForm, TheSessionMessagesRefillTheShooterAndTheStandsInASquad) {
  CUserDetails user(TheAppData, L"Bob");
  CGunDetails* own = user.guns.Add(std::make_unique<CGunDetails>(TheAppData, 0));
  own->name = L"Over and under";
  CUserDetails other(TheAppData, L"Cleo");
  CGunDetails* shared = other.guns.Add(std::make_unique<CGunDetails>(TheAppData, 0));
  shared->name = L"Club gun";
  shared->Sharing = 1;
  CWorldDefinition layout(TheAppData);
  ASSERT_EQ(layout.Load(TheAppData.installFolder + L"Layouts4\\default.wdf", 0), CWorldDefinition::kLoadOk);
  frame.user = &user;
  // The current gun belongs to Cleo, not to the shooter Bob, so the combo is expected to hold two
  // guns, his own and this one, with this one selected.
  frame.gun = shared;
  frame.layout = &layout;
  frame.station = 2;
  form->SetPlanMode(true);
  form->SendMessage(WM_USER + 112, 2 | 8, 0);
  EXPECT_EQ(t::GetText(Form(), kExerciseFormUsers), L"Bob");
  ASSERT_EQ(SendDlgItemMessageW(Form(), kExerciseFormGuns, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(t::GetText(Form(), kExerciseFormGuns), L"Club gun");
  EXPECT_TRUE(t::IsEnabled(Form(), kExerciseFormAlignMuzzle));
  EXPECT_GE(SendDlgItemMessageW(Form(), kExerciseFormTargets, CB_GETCOUNT, 0, 0), layout.GetStandCount());
  EXPECT_EQ(SendDlgItemMessageW(Form(), kExerciseFormTargets, CB_GETCURSEL, 0, 0), 1);
  // In a squad the gun stays the squad's.
  t::SelectComboIndex(Form(), kExerciseFormGuns, 0);
  EXPECT_EQ(frame.shooterSet, nullptr);
  // The first message carries the lamp's colour in wParam and its value in lParam; the second
  // carries the total in wParam.
  form->SendMessage(WM_USER + 110, RGB(0, 0, 255), 1500);
  form->SendMessage(WM_USER + 111, 3000, 0);
  EXPECT_EQ(form->Lamp().GetColour(), RGB(0, 0, 255));
  EXPECT_EQ(form->Lamp().GetValue(), 1500);
  EXPECT_EQ(form->Lamp().GetTotal(), 3000);
  form->SetShotNumber(4);
  EXPECT_EQ(t::GetText(Form(), kExerciseFormRound), L"4");
  ASSERT_TRUE(PrintToPng(Form(), "exercise_form_squad.png"));
  // In a training the gun chosen becomes the shooter's.
  form->SetPlanMode(false);
  // Same selection as in the squad part, but now the frame is told: Bob with his own gun, which is
  // entry 0.
  t::SelectComboIndex(Form(), kExerciseFormGuns, 0);
  EXPECT_EQ(frame.shooterSet, &user);
  EXPECT_EQ(frame.gunSet, own);
}

}  // namespace
