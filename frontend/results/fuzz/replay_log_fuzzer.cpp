// The replay log's scan and record parser on any bytes: no read outside them, every record
// found by the list read back at its offset.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../tests/replay_log_memory.h"
#include "results/replay_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vk::testing::MemoryReplayLogStorage storage;
  storage.File(L"log.csv").assign(reinterpret_cast<const char*>(data), size);
  CReplayLog log(L"log.csv", nullptr, storage);
  ReplayLogEntryList list;
  const int count = log.ListRecords(list);
  if (count < 0 || list.size() > static_cast<std::size_t>(count)) __builtin_trap();
  std::unique_ptr<ReplayLogStream> stream;
  if (log.OpenForReading(stream) == 0)
    for (const auto& entry : list) {
      CReplayShot shot;
      if (log.ReadRecordAt(*stream, *entry, shot) != 1) __builtin_trap();
    }
  CReplayShot shot;
  for (int n = 1; n <= 3; ++n) log.Scan(n, &shot, nullptr);
  log.ParseLine(std::string_view(reinterpret_cast<const char*>(data), size), shot, false);
  return 0;
}
