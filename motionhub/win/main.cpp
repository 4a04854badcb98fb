// VKMotion: the gun-motion hub as a program. Reads the command line, builds the agent and the
// server (ending quietly when another hub serves the port), registers the service with DNS-SD
// and runs the hub window until it is closed or a client sends "shutdown".
#include "bonjour_discovery.h"
#include "hub_agent.h"
#include "hub_command_line.h"
#include "hub_server.h"
#include "main_dlg.h"
#include "platform/ui_seam.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <filesystem>

namespace {

std::filesystem::path ProgramFolder() {
  wchar_t path[MAX_PATH * 4];
  DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
  return std::filesystem::path(std::wstring(path, n)).parent_path();
}

std::filesystem::path TempFolder() {
  wchar_t path[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, path);
  return std::filesystem::path(std::wstring(path, n));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);

  const HubCommandLine command = ParseHubCommandLine(GetCommandLineW());
  CRovAzovezAgent agent;
  CBonjourDiscovery dnssd;

  CRovAzovezServer::Options options;
  options.port = command.port;
  options.markerPath = TempFolder() / L"VKMotion.tmp";
  // The pages are found beside the program, whatever folder it was started from.
  options.publicFolder = ProgramFolder() / L"Public";
  std::unique_ptr<CRovAzovezServer> server = CRovAzovezServer::Create(options);
  if (!server) {
    CoUninitialize();
    return 0;  // another hub serves the port, or it cannot be bound
  }

  if (dnssd.Register(HubServiceType(command.suffix).ToUtf8().c_str(), server->GetPort(),
                     "Velkora gun motion service") != 0)
    vk::ui::ShowMessageBoxW(nullptr, L"Failed to register VKMotion service with Bonjour", L"VKMotion",
                            MB_OK | MB_ICONWARNING);

  // Commands and window are in place before the first client is read.
  agent.RegisterCommands(server.get());
  agent.StartThread();
  CMainDlg window(&agent, command.suffix);
  server->SetWindow(&window);
  server->Start();
  const INT_PTR result = window.DoModal(GetActiveWindow());

  // The server thread ends first, then the agent's; nothing is closed under a running thread.
  server->SetWindow(nullptr);
  server->Stop();
  agent.StopThread();
  server->DeleteMarkerFile();
  server.reset();
  CoUninitialize();
  return static_cast<int>(result);
}
