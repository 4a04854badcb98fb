// VK2.exe: the entry point, start-up in its fixed order, the single instance, the file
// associations, the message loop and the shutdown.
// winsock2.h before windows.h, which would bring the older socket header.
#include <winsock2.h>
// clang-format off
#include <windows.h>
// clang-format on
#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "app/win/control_classes.h"
#include "app/win/main_frame.h"
#include "data/checksum.h"
#include "designer/game.h"
#include "designer/layout_changes.h"
#include "data/user_access_file.h"
#include "data/world_definition.h"
#include "data/user_details.h"
#include "data/win/layout_services_win.h"
#include "data/win/set_password_dlg.h"
#include "foundation/app_data.h"
#include "foundation/controls/win/gdiplus_session.h"
#include "foundation/language.h"
#include "foundation/panels/win/panel_drawing.h"
#include "foundation/win/message_section.h"
#include "modes/win/game_pictures_win.h"
#include "projector/projector_panel.h"
#include "foundation/web_hosts.h"
#include "sessions/competition.h"
#include "sessions/score_upload.h"
#include "sessions/squad.h"
#include "sessions/win/competition_win.h"
#include "setup/win/calibration_sheet.h"
#include "platform/ui_seam.h"

namespace {

CString ModulePath() {
  wchar_t path[MAX_PATH * 2] = L"";
  DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  return CString(path, static_cast<int>(n));
}

// Creates or opens HKEY_CLASSES_ROOT\subkey and sets its default value to the text.
void SetClassesRootValue(const wchar_t* subkey, const wchar_t* text) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, subkey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  if (text)
    ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                     static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
  ::RegCloseKey(key);
}

void SetDefaultValue(HKEY key, const CString& text) {
  ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                   static_cast<DWORD>((text.GetLength() + 1) * sizeof(wchar_t)));
}

void WriteAssociationCommand(const FileAssociation& entry, const CString& modulePath) {
  HKEY progId = nullptr;
  if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, entry.key, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &progId, nullptr) !=
      ERROR_SUCCESS)
    return;
  HKEY keys[3] = {};
  const wchar_t* names[3] = {L"shell", L"open", L"command"};
  HKEY parent = progId;
  bool opened = true;
  for (int i = 0; i < 3 && opened; ++i) {
    opened = ::RegCreateKeyExW(parent, names[i], 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &keys[i], nullptr) ==
             ERROR_SUCCESS;
    parent = keys[i];
  }
  if (opened) {
    SetDefaultValue(progId, entry.description);
    SetDefaultValue(keys[2], AssociationCommand(modulePath, entry.argument));
    if (!entry.extension.IsEmpty()) SetClassesRootValue(entry.extension, entry.key);
  }
  for (HKEY k : keys)
    if (k) ::RegCloseKey(k);
  ::RegCloseKey(progId);
}

void RegisterFileAssociations() {
  const CString module = ModulePath();
  for (const FileAssociation& entry : FileAssociations(ProgramFileName(module))) WriteAssociationCommand(entry, module);
}

// The whole command line (program path included) to the running instance; it is handled before
// SendMessage returns, so the block is freed right after.
void SendCommandLineToInstance(CMainFrame& frame) {
  if (!frame.RunningInstanceWindow()) return;
  const wchar_t* line = ::GetCommandLineW();
  const size_t bytes = (wcslen(line) + 1) * sizeof(wchar_t);
  HGLOBAL block = ::GlobalAlloc(GPTR, bytes);
  if (!block) return;
  memcpy(block, line, bytes);
  COPYDATASTRUCT data{1, static_cast<DWORD>(bytes), block};
  ::SendMessageW(frame.RunningInstanceWindow(), WM_COPYDATA, reinterpret_cast<WPARAM>(frame.m_hWnd),
                 reinterpret_cast<LPARAM>(&data));
  ::GlobalFree(block);
}

// A start-up box: root message n (item 1 when given), caption 500, the error icon, no owner.
void ShowStartupMessage(unsigned n, const wchar_t* item = nullptr) {
  if (item) RootMessageSection.SetStringItem(1, item);
  const CString text = RootMessageSection.GetTextWithItems(n);
  const CString caption = RootMessageSection.GetAltText(kStartupCaption);
  vk::ui::ShowMessageBoxW(nullptr, text, caption, MB_OK | MB_ICONERROR);
}

bool InitApplication(CVKGraphFunc& engine, const wchar_t*) {
  CAppData& app = TheAppData;
  if (!engine.IsLoaded() && !engine.Load()) {
    ShowStartupMessage(kNoEngineLibrary);
    return false;
  }
  if (!IsEngineVersionAccepted(engine.Version())) {
    ShowStartupMessage(kEngineVersionRefused, kLowestEngineVersionText);
    return false;
  }
  RegisterControlClasses();
  if (!app.ReadEquipmentFile()) {
    ShowStartupMessage(kEquipmentUnreadable);
    return false;
  }
  const bool usersFileExisted = app.Platform().Files().Exists(app.usersFile);
  if (ReadUsersFile(app) <= 0) {
    ShowStartupMessage(kNoUsers);
    return false;
  }
  ReadSquadFile(app);
  CUserDetailsArray& users = Users(app);
  app.User = CheckedUserIndex(app.User, users.GetCount());
  app.CopyLayoutFolder();
  AccessShooter shooter;
  if (CUserDetails* user = users.Get(app.User)) {
    shooter.userId = user->UserID;
    shooter.name = user->name;
  }
  UserAccessFile access(app, &shooter);
  if (access.GetAccessMode() < 0) {
    std::vector<int> ids;
    for (int i = 0; i < users.GetCount(); ++i) ids.push_back(users.Get(i)->UserID);
    access.CreateNew(usersFileExisted ? 1 : 0, ids);
  }
  WSADATA wsa;
  ::WSAStartup(MAKEWORD(2, 2), &wsa);
  // The shipped layouts' custom settings are the data folder's profile files.
  WinProfileFileStore customSettings;
  LayoutChangeList changes;
  changes.push_back(std::make_unique<CLayoutChangeSetLaserStartPos>(app, &customSettings));
  ApplyLayoutChanges(app, changes);
  // The competition store of the data folder: imported layout packages hand it their competitions.
  static ThreadAnsiCodePage codePage;
  CompetitionEnvironment competitions;
  competitions.files = &app.Platform().Files();
  competitions.dataFolder = app.dataFolder;
  competitions.codePage = &codePage;
  competitions.readLayoutName = [&app](const CString& path, CString& name) {
    CWorldDefinition layout(app);
    if (!app.Platform().Files().Exists(path) || layout.Load(path, CWorldDefinition::kLoadKeepTilt) != 0) return false;
    name = layout.GetTitle();
    return true;
  };
  competitions.randomBytes = SystemRandomBytes;
  static SystemCompetitionClock competitionClock;
  competitions.clock = &competitionClock;
  if (!app.CompetitionSeal.IsEmpty()) competitions.seal = app.CompetitionSeal;
  if (!app.CompetitionExportKey.IsEmpty()) competitions.exportKey = app.CompetitionExportKey;
  // Scores go to the score service of the web-host settings.
  competitions.sendScores = [&app](const CJsonRoot& root) {
    return ScoreUpload::SendToScoreService(AppDataWebHosts(app), root);
  };
  competitions.log = [](const CString& note) { ::OutputDebugStringW(note + L"\n"); };
  SetCompetitionEnvironment(std::move(competitions));
  return true;
}

int RunApplication(const wchar_t* commandLine, int show) {
  CAppData& app = TheAppData;
  RegisterFileAssociations();
  if (HasCommandLineOption(commandLine, kAssociationsOption)) return 0;

  CMessageLoop loop;
  TheAppModule().AddMessageLoop(&loop);
  vk::controls::EnsureGdiplusStarted();
  // Every layout the program loads holds the real game targets, flights and hit zones.
  auto gameModes = std::make_unique<WinGameModes>(app);
  // The course designer reads and places game points with the same game kinds.
  designer::RegisterGameKind(gameModes->Context());
  // and its "#DRAW" lines the projector's coloured panels.
  ProjectorLayoutItems projectorItems(DefaultLayoutItems());
  SetDefaultLayoutItems(&projectorItems);
  // Every password question of the access file goes through the password dialogs from here on.
  WinPasswordQuestions passwordQuestions;
  SetPasswordQuestions(&passwordQuestions);
  // A layout's own settings (hold points, view angles) go to its ".custom" file in the data
  // folder, not only to memory: before the frame makes its layout.
  InstallSystemLayoutServices();
  auto frame = std::make_unique<CMainFrame>();
  BuildChecksumTables();
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  HMODULE richEdit = ::LoadLibraryW(L"Riched32.dll");
  bool winsock = false;
  int result = 0;

  app.language = LanguageFromCommandLine(commandLine, app.language);
  bool textsLoaded = LoadRootMessageSection(app.installFolder, app.language);
  app.SetDefaults(2);
  CString missing;
  if (!app.BuildFilePaths(&missing)) {
    if (textsLoaded) {
      missing.TrimLeft(L"\r\n");
      ShowStartupMessage(kPathUnusable, missing);
    }
  } else {
    const bool settingsRead = frame->CommandLinePart().ReadSettingsFile();
    if (settingsRead) {
      const CString userLanguage = UserLanguageToLoad(app.UserLanguage, app.language);
      if (!userLanguage.IsEmpty()) {
        textsLoaded = LoadRootMessageSection(app.installFolder, userLanguage);
        if (textsLoaded) app.language = userLanguage;
      }
    }
    ReplaceFormerScorecardsHost(app.OnlineScorecardsHost);
    if (!textsLoaded) {
      // No texts: nothing can be said.
    } else if (frame->FindOtherInstance()) {
      SendCommandLineToInstance(*frame);
    } else if (settingsRead && !app.Reprogram.IsEmpty() && RunCalibrationSheet(nullptr, app) == 0) {
      // A pending reprogramming: the calibration sheet first, and the program ends when it is
      // closed without a change.
    } else if ((winsock = InitApplication(frame->SimulatorBinding(), commandLine))) {
      const StartupRect stored = StartupWindowRect(app);
      RECT rect{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
      if (!stored.systemChosen) rect = RECT{stored.left, stored.top, stored.right, stored.bottom};
      const bool maximized = app.WindowMaximized != 0;
      if (frame->CreateEx(nullptr, stored.systemChosen ? nullptr : &rect, WS_OVERLAPPEDWINDOW,
                          WS_EX_APPWINDOW | WS_EX_WINDOWEDGE)) {
        if (frame->CommandLinePart().Apply(nullptr, 1)) {
          frame->ShowWindow(maximized ? SW_SHOWMAXIMIZED : show);
          frame->PostMessage(kAfterShowMessage, 0, 0);
          result = loop.Run();
        } else {
          frame->DestroyWindow();
        }
      }
    }
  }

  frame.reset();
  gameModes.reset();
  SetPasswordQuestions(nullptr);
  if (winsock) ::WSACleanup();
  if (richEdit) ::FreeLibrary(richEdit);
  // The panels keep their pictures per thread until the thread ends, after GDI+ would be gone.
  panel_drawing::ForgetImages();
  vk::controls::ShutdownGdiplus();
  FreeChecksumTables();
  TheAppModule().RemoveMessageLoop();
  return result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show) {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_COOL_CLASSES};
  ::InitCommonControlsEx(&controls);
  TheAppModule().Init(instance);
  const int result = RunApplication(commandLine ? commandLine : L"", show);
  TheAppModule().Term();
  ::CoUninitialize();
  return result;
}
