// libFuzzer target: a filter list's REG_MULTI_SZ value as the registry gives it (any bytes of the
// value's length). The names read hold no terminator, and the lists written read back the same.
#include <string>

#include "fuzz_input.h"
#include "port_filters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string value(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> names = zeb::ReadMultiString(value.data(), value.size());
  for (const std::string& name : names) VK_FUZZ_CHECK(!name.empty() && name.find('\0') == std::string::npos);
  const std::vector<std::string> installed = zeb::FiltersWithOurs(names);
  VK_FUZZ_CHECK(!installed.empty() && installed[0] == zeb::kFilterName);
  const std::string written = zeb::MultiStringOf(installed);
  VK_FUZZ_CHECK(zeb::ReadMultiString(written.data(), written.size()) == installed);
  VK_FUZZ_CHECK(zeb::FiltersWithOurs(installed) == installed);
  return 0;
}
