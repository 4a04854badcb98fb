// A stand-in for the D2XX driver library: the 25 entries the engine binds, answered by the
// emulated bridge and unit in this process, with the unit's tick run by a thread of its own
// while a device is open. The driver's received-character event is set whenever the unit has
// sent something. Its memories are kept in "simunit.dat" beside this library unless a test
// names another file.
//
// When the environment names a port (SIMUNIT_CONTROL_PORT), the library also listens on
// 127.0.0.1 for the unit's text commands, one a line, answered with the command's answer and a
// line ".": a script steers and watches the unit of a running program from outside. Commands
// named by SIMUNIT_COMMANDS (separated by ';') run once as the library loads, so a program that
// a test starts finds its unit already set up.
// winsock2.h before windows.h, which would bring the older socket header.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bridge.h"
#include "control.h"
#include "control_lines.h"
#include "simunit_control.h"

namespace {

using simunit::Bridge;

HMODULE g_module = nullptr;

Bridge& TheBridge() {
  static simunit::SteadyClock clock;
  static Bridge bridge(clock);
  return bridge;
}

// The unit's tick, while a device is open.
class Ticker {
 public:
  void Start() {
    if (thread_ != nullptr) return;
    stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, &Ticker::Run, this, 0, nullptr);
  }
  void Stop(bool wait) {
    if (thread_ == nullptr) return;
    SetEvent(stop_);
    // Closed from a library's unloading, the thread cannot end until the loader lets it go.
    if (wait) WaitForSingleObject(thread_, 200);
    CloseHandle(thread_);
    CloseHandle(stop_);
    thread_ = stop_ = nullptr;
  }

 private:
  // Sleeps until the next tick is due, rather than polling: an idle program's unit costs a
  // wake-up a tick. Everything else the unit says is announced by the call that made it.
  static DWORD WINAPI Run(void* self) {
    auto* t = static_cast<Ticker*>(self);
    DWORD wait = 0;
    while (WaitForSingleObject(t->stop_, wait) == WAIT_TIMEOUT) wait = std::max<DWORD>(TheBridge().Pump(), 1);
    return 0;
  }
  HANDLE thread_ = nullptr;
  HANDLE stop_ = nullptr;
};
Ticker g_ticker;

uint32_t Opened(uint32_t status) {
  if (status == simunit::kOk) g_ticker.Start();
  return status;
}

// The loopback control port: one client at a time, served by a thread of its own. The thread
// holds a reference to this library, so a program that frees the library keeps it (and the
// unit) until the process ends, when the port closes with it.
class ControlPort {
 public:
  void Start() {
    char value[16] = {};
    const DWORD n = GetEnvironmentVariableA("SIMUNIT_CONTROL_PORT", value, sizeof value);
    if (n == 0 || n >= sizeof value) return;
    char* end = nullptr;
    const unsigned long port = std::strtoul(value, &end, 10);
    if (end == value || *end != 0 || port == 0 || port > 65535) return;
    port_ = static_cast<u_short>(port);
    HANDLE thread = CreateThread(nullptr, 0, &ControlPort::Run, this, 0, nullptr);
    if (thread != nullptr) CloseHandle(thread);
  }

 private:
  static DWORD WINAPI Run(void* self) {
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ControlPort::Run), &pinned);
    static_cast<ControlPort*>(self)->Serve();
    FreeLibraryAndExitThread(pinned, 0);
  }

  void Serve() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    BOOL exclusive = TRUE;
    setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 2) != 0) {
      std::fprintf(stderr, "FTD2xx stand-in: cannot listen on 127.0.0.1:%u (error %d)\n", port_, WSAGetLastError());
      if (listener != INVALID_SOCKET) closesocket(listener);
      WSACleanup();
      return;
    }
    while (true) {
      SOCKET client = accept(listener, nullptr, nullptr);
      if (client == INVALID_SOCKET) break;
      ServeClient(client);
      closesocket(client);
    }
    closesocket(listener);
    WSACleanup();
  }

  static void ServeClient(SOCKET client) {
    simunit::ControlLines lines;
    char block[1024];
    int got;
    while ((got = recv(client, block, sizeof block, 0)) > 0) {
      for (const std::string& line : lines.Feed(block, static_cast<size_t>(got))) {
        if (line.empty()) continue;
        const std::string answer = line == simunit::ControlLines::kOverlong ? std::string("error line too long")
                                                                            : simunit::Control(TheBridge(), line);
        const std::string reply = simunit::ControlReply(answer);
        size_t sent = 0;
        while (sent < reply.size()) {
          const int n = send(client, reply.data() + sent, static_cast<int>(reply.size() - sent), 0);
          if (n <= 0) return;
          sent += static_cast<size_t>(n);
        }
      }
    }
  }

  u_short port_ = 0;
};
ControlPort g_controlPort;

std::string DefaultStore() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(g_module, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  std::string file(path, n);
  return file.substr(0, file.find_last_of("\\/") + 1) + "simunit.dat";
}

}  // namespace

extern "C" {

uint32_t WINAPI FT_Open(int32_t index, void** handle) { return Opened(TheBridge().Open(index, handle)); }
uint32_t WINAPI FT_OpenEx(void* argument, uint32_t flags, void** handle) {
  return Opened(TheBridge().OpenEx(argument, flags, handle));
}
uint32_t WINAPI FT_Close(void* h) {
  uint32_t status = TheBridge().Close(h);
  if (!TheBridge().AnyOpen()) g_ticker.Stop(true);
  return status;
}
uint32_t WINAPI FT_ResetDevice(void* h) { return TheBridge().ResetDevice(h); }
uint32_t WINAPI FT_GetDeviceInfo(void* h, uint32_t* type, uint32_t* id, char* serial, char* description, void*) {
  return TheBridge().GetDeviceInfo(h, type, id, serial, description);
}
uint32_t WINAPI FT_GetQueueStatus(void* h, uint32_t* waiting) { return TheBridge().GetQueueStatus(h, waiting); }
uint32_t WINAPI FT_SetLatencyTimer(void* h, uint8_t ms) { return TheBridge().SetLatencyTimer(h, ms); }
uint32_t WINAPI FT_SetFlowControl(void* h, uint16_t flow, uint8_t, uint8_t) {
  return TheBridge().SetFlowControl(h, flow);
}
uint32_t WINAPI FT_SetBaudRate(void* h, uint32_t baud) { return TheBridge().SetBaudRate(h, baud); }
uint32_t WINAPI FT_SetDataCharacteristics(void* h, uint8_t bits, uint8_t stopBits, uint8_t parity) {
  return TheBridge().SetDataCharacteristics(h, bits, stopBits, parity);
}
uint32_t WINAPI FT_SetTimeouts(void* h, uint32_t readMs, uint32_t writeMs) {
  return TheBridge().SetTimeouts(h, readMs, writeMs);
}
uint32_t WINAPI FT_SetEventNotification(void* h, uint32_t mask, void* event) {
  return TheBridge().SetEventNotification(h, mask, [event] { SetEvent(static_cast<HANDLE>(event)); });
}
uint32_t WINAPI FT_ClrDtr(void* h) { return TheBridge().SetDtr(h, false); }
uint32_t WINAPI FT_SetDtr(void* h) { return TheBridge().SetDtr(h, true); }
uint32_t WINAPI FT_ClrRts(void* h) { return TheBridge().SetRts(h, false); }
uint32_t WINAPI FT_SetRts(void* h) { return TheBridge().SetRts(h, true); }
uint32_t WINAPI FT_Read(void* h, void* buffer, uint32_t count, uint32_t* got) {
  return TheBridge().Read(h, buffer, count, got);
}
uint32_t WINAPI FT_Write(void* h, void* buffer, uint32_t count, uint32_t* written) {
  return TheBridge().Write(h, buffer, count, written);
}
uint32_t WINAPI FT_Purge(void* h, uint32_t mask) { return TheBridge().Purge(h, mask); }
uint32_t WINAPI FT_EraseEE(void* h) { return TheBridge().EraseEE(h); }
uint32_t WINAPI FT_EE_Program(void* h, simunit::ProgramData* data) { return TheBridge().ProgramEE(h, data); }
uint32_t WINAPI FT_EE_Read(void* h, simunit::ProgramData* data) { return TheBridge().ReadEE(h, data); }
uint32_t WINAPI FT_CreateDeviceInfoList(uint32_t* count) { return TheBridge().CreateDeviceInfoList(count); }
uint32_t WINAPI FT_GetDeviceInfoList(simunit::DeviceNode* list, uint32_t* count) {
  return TheBridge().GetDeviceInfoList(list, count);
}
uint32_t WINAPI FT_CyclePort(void* h) { return TheBridge().CyclePort(h); }

int32_t WINAPI SimUnitControl(const char* command, char* answer, int32_t size) {
  std::string result = command == nullptr ? std::string("error no command") : simunit::Control(TheBridge(), command);
  if (answer != nullptr && size > 0) {
    size_t n = std::min(result.size(), static_cast<size_t>(size - 1));
    std::memcpy(answer, result.data(), n);
    answer[n] = 0;
  }
  return result.compare(0, 2, "ok") == 0 ? 0 : 1;
}

}  // extern "C"

namespace {
void RunStartCommands() {
  char value[1024] = {};
  const DWORD n = GetEnvironmentVariableA("SIMUNIT_COMMANDS", value, sizeof value);
  if (n == 0 || n >= sizeof value) return;
  std::string commands(value, n);
  size_t from = 0;
  while (from <= commands.size()) {
    const size_t end = std::min(commands.find(';', from), commands.size());
    const std::string command = commands.substr(from, end - from);
    if (!command.empty()) simunit::Control(TheBridge(), command);
    from = end + 1;
  }
}
}  // namespace

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = module;
    TheBridge().store().Attach(DefaultStore());
    RunStartCommands();
    g_controlPort.Start();  // its thread runs once the loader lets it
  } else if (reason == DLL_PROCESS_DETACH) {
    g_ticker.Stop(false);  // never wait for a thread under the loader lock
  }
  return TRUE;
}
