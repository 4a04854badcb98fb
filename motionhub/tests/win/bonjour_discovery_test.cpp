// CBonjourDiscovery under Wine: without "dnssd.dll" registration does nothing; with the stand-in
// library (bin/dnssd-standin) the call goes through as DNS-SD takes it and its error comes back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bonjour_discovery.h"

namespace {

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text(path, n);
  return text.substr(0, text.find_last_of(L'\\') + 1);
}

std::string RecordPath() {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + "dnssd_discovery_test.txt";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ExposedDiscovery : CBonjourDiscovery {};

TEST(BonjourDiscovery, WithoutTheLibraryRegistrationAnswersZero) {
  CBonjourDiscovery dnssd;
  ASSERT_FALSE(dnssd.IsLoaded());
  EXPECT_EQ(dnssd.Register("_vkmotion._tcp.", 11711, "Velkora gun motion service"), 0);
}

TEST(BonjourDiscovery, TheStandInRecordsTheRegistrationAndItsErrorComesBack) {
  const std::string record = RecordPath();
  std::remove(record.c_str());
  SetEnvironmentVariableA("DNSSD_STANDIN_RECORD", record.c_str());
  SetEnvironmentVariableA("DNSSD_STANDIN_ERROR", "42");
  ASSERT_TRUE(SetDllDirectoryW((ProgramFolder() + L"dnssd-standin").c_str()));
  {
    ExposedDiscovery dnssd;
    ASSERT_TRUE(dnssd.IsLoaded());
    EXPECT_EQ(dnssd.Register("_vkmotion-2._tcp.", 11711, "Velkora gun motion service"), 42);
    // The virtual answers keep what they were given and accept.
    EXPECT_EQ(dnssd.OnServiceFound(3, "n", "t", "d"), 0);
    EXPECT_EQ(dnssd.InterfaceIndex(), 3u);
    EXPECT_EQ(dnssd.OnServiceResolved(0x7f000001, 4242), 0);
    EXPECT_EQ(dnssd.Port(), 4242);
  }
  SetDllDirectoryW(nullptr);
  SetEnvironmentVariableA("DNSSD_STANDIN_ERROR", nullptr);
  // Flags 4, all interfaces, the type, the default domain, no host, the port, an empty TXT record
  // and a callback; the registration released with the object.
  EXPECT_EQ(ReadAll(record),
            "register|Velkora gun motion service|_vkmotion-2._tcp.||(null)|11711|flags=4|interface=0|txt=0|"
            "callback=1\ndeallocate|registration\n");
  std::remove(record.c_str());
}

}  // namespace
