// libFuzzer target: device information records as the launcher reads them from a file. Reading
// stays within the bytes given, and what was read writes and reads back the same.
#include <vector>

#include "device_records.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);  // exactly the bytes given
  q7::DeviceValues values;
  bool ended = false;
  const size_t used = q7::ReadRecords(file.data(), file.size(), &values, &ended);
  VK_FUZZ_CHECK(used <= size);
  for (const auto& entry : values) VK_FUZZ_CHECK(entry.first >= 0 && entry.first < q7::kDeviceValueCount);
  std::vector<uint8_t> written(q7::WriteRecords(values, nullptr, 0));
  VK_FUZZ_CHECK(q7::WriteRecords(values, written.data(), written.size()) == written.size());
  q7::DeviceValues back;
  bool backEnded = false;
  VK_FUZZ_CHECK(q7::ReadRecords(written.data(), written.size(), &back, &backEnded) == written.size());
  VK_FUZZ_CHECK(backEnded && back == values);
  return 0;
}
