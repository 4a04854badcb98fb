// RSTCLS64: restarts the Ports-class devices for the 64-bit device stack, for the 32-bit plug-in
// that cannot do so itself on 64-bit Windows. An optional first argument names one port whose
// properties are changed instead. Exit code: 1 when a restart is needed, 0 when not, else the
// Windows error of the change that failed.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "class_restart.h"
#include "setupapi_ports.h"

int main() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::string port;
  if (arguments && count > 1) {
    char name[64] = "";
    WideCharToMultiByte(CP_ACP, 0, arguments[1], -1, name, sizeof name, nullptr, nullptr);
    name[sizeof name - 1] = '\0';
    port = name;
  }
  if (arguments) LocalFree(arguments);
  zeb::CSetupApiPorts ports;
  return static_cast<int>(zeb::RestartProgramExitCode(ports, port.c_str()));
}
