// A replay log of 100,000 records on disk: the full scan that lists them, and every listed
// record read back whole at its offset (the report generator's filter over full records).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "results/replay_log.h"

namespace {

constexpr int kRecords = 100000;

const std::filesystem::path& LogFile() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path p = std::filesystem::temp_directory_path() / "vk_replay_bench.csv";
    std::string bytes =
        "\xEF\xBB\xBF"
        "DD,MM,YY,HH,MM,Layout,Station,Yardage,\r\n";
    CReplayShot shot;
    shot.day = 5;
    shot.month = 3;
    shot.year = 2024;
    shot.layoutName = L"Sporting, east.wdf";
    shot.record.shotTime = 0.8125f;
    shot.record.rangeAtImpact = 31.5f;
    for (int i = 0; i < kRecords; ++i) {
      shot.minute = i % 60;
      shot.stationPlace = 1 + i % 8;
      shot.record.barrel = static_cast<std::uint16_t>(1 + i % 2);
      bytes += CReplayLog::FormatRecord(shot);
      bytes += "\r\n";
    }
    std::FILE* file = std::fopen(p.string().c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return p;
  }();
  return path;
}

void ListRecords(benchmark::State& state) {
  CReplayLog log(CString::FromUtf8(LogFile().string()));
  for (auto _ : state) {
    ReplayLogEntryList list;
    if (log.ListRecords(list) != kRecords) state.SkipWithError("records lost");
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(LogFile()));
}
BENCHMARK(ListRecords)->Unit(benchmark::kMillisecond);

void ReadEveryRecord(benchmark::State& state) {
  CReplayLog log(CString::FromUtf8(LogFile().string()));
  ReplayLogEntryList list;
  log.ListRecords(list);
  for (auto _ : state) {
    std::unique_ptr<ReplayLogStream> stream;
    if (log.OpenForReading(stream) != 0) state.SkipWithError("no log");
    CReplayShot shot;
    float sum = 0;
    for (const auto& entry : list) {
      log.ReadRecordAt(*stream, *entry, shot);
      sum += shot.record.shotTime;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(ReadEveryRecord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
