#include "task_name.h"

#include <gtest/gtest.h>

namespace zeb {
namespace {

TEST(TaskName, TheStandardCheckValuePinsTheCrc) {
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32("", 0), 0u);
}

TEST(TaskName, FixedProgramAndArguments) {
  // The arguments' CRC starts its register from the program's result itself.
  const uint32_t program = Crc32("C:\\Velkora\\VK2.exe", 18);
  const uint32_t sum = Crc32("/first", 6, program);
  char expected[64];
  std::snprintf(expected, sizeof expected, "RunAsStdUser Task %lX", static_cast<unsigned long>(sum));
  EXPECT_EQ(TaskNameOf("C:\\Velkora\\VK2.exe", "/first"), expected);
  // Without arguments the second pass only inverts the register once more.
  EXPECT_EQ(TaskNameOf("123456789", ""), "RunAsStdUser Task 340BC6D9");
  // The same call gives the same task; others differ.
  EXPECT_EQ(TaskNameOf("a.exe", "x"), TaskNameOf("a.exe", "x"));
  EXPECT_NE(TaskNameOf("a.exe", "x"), TaskNameOf("a.exe", "y"));
  EXPECT_NE(TaskNameOf("a.exe", "x"), TaskNameOf("a.exex", ""));
}

}  // namespace
}  // namespace zeb
