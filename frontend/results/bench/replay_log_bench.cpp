// A replay log of 100,000 records on disk: the full scan that lists them, every listed record
// read back whole at its offset, and the report generator's filter that lists them all as rows
// with their statistics.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "designer/layout_target_names.h"
#include "foundation/app_data.h"
#include "memory_platform.h"
#include "results/replay_log.h"
#include "results/report_generator.h"
#include "results/results_report.h"

namespace {

constexpr int kRecords = 100000;

// The static's initialiser writes the file on the first call in the process; later calls only
// return the path. The benchmarks call it before their timed loops, so building the log is not
// measured.
const std::filesystem::path& LogFile() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path p = std::filesystem::temp_directory_path() / "vk_replay_bench.csv";
    // The byte order mark is a literal of its own because a hex escape takes as many hex digits as
    // follow: joined to the header text, \xBF would swallow the DD.
    std::string bytes =
        "\xEF\xBB\xBF"
        "DD,MM,YY,HH,MM,Layout,Station,Yardage,\r\n";
    CReplayShot shot;
    shot.day = 5;
    shot.month = 3;
    shot.year = 2024;
    // The name contains a comma, the character that also separates the header's columns.
    // ApplyFilter registers its station names under this same layout name.
    shot.layoutName = L"Sporting, east.wdf";
    // 0.8125 is 13/16 and so exact in binary, which lets ReadEveryRecord compare the value with
    // ==.
    shot.record.shotTime = 0.8125f;
    shot.record.rangeAtImpact = 31.5f;
    for (int i = 0; i < kRecords; ++i) {
      // Minutes cycle through 0 to 59, stations through 1 to 8 and barrels through 1 and 2: record
      // 9 has minute 9, station 2, barrel 2.
      shot.minute = i % 60;
      shot.stationPlace = 1 + i % 8;
      shot.record.barrel = static_cast<std::uint16_t>(1 + i % 2);
      bytes += CReplayLog::FormatRecord(shot);
      bytes += "\r\n";
    }
    // Binary mode keeps each "\r\n" as the two bytes built above; text mode on Windows would
    // expand the "\n" again.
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
    // The list is new in each pass, so filling it from empty is part of the measured time.
    ReplayLogEntryList list;
    if (log.ListRecords(list) != kRecords || list.size() != static_cast<size_t>(kRecords)) {
      state.SkipWithError("records lost");
      break;
    }
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(LogFile()));
}
BENCHMARK(ListRecords)->Unit(benchmark::kMillisecond);

void ReadEveryRecord(benchmark::State& state) {
  CReplayLog log(CString::FromUtf8(LogFile().string()));
  // Listed once outside the timed loop: the passes measure opening the log and reading at the
  // listed offsets, not the scan.
  ReplayLogEntryList list;
  if (log.ListRecords(list) != kRecords) {
    state.SkipWithError("records lost");
    return;
  }
  for (auto _ : state) {
    std::unique_ptr<ReplayLogStream> stream;
    if (log.OpenForReading(stream) != 0) {
      state.SkipWithError("no log");
      break;
    }
    CReplayShot shot;
    // Each record adds 1 only when the read returns 1 and the shot time matches, so one bad record
    // leaves the total short of kRecords.
    int read = 0;
    for (const auto& entry : list)
      read += log.ReadRecordAt(*stream, *entry, shot) == 1 && shot.record.shotTime == 0.8125f;
    if (read != kRecords) {
      state.SkipWithError("records not read back");
      break;
    }
  }
}
BENCHMARK(ReadEveryRecord)->Unit(benchmark::kMillisecond);

// Fixed answers keep the cost of text lookup and shot evaluation out of the filter's time.
class BenchTexts : public ReportGeneratorTexts {
 public:
  CString Text(int n) override { return n == 130 ? L"Kill" : L"Miss"; }
  bool Imperial() override { return false; }
  CString ShotResult(const CReplayShot&, int) override { return L"12 cm ahead"; }
};

void ApplyFilter(benchmark::State& state) {
  vk::testing::FakePlatform platform;
  CAppData app(platform);
  CReplayLog log(CString::FromUtf8(LogFile().string()));
  BenchTexts texts;
  LayoutTargetNameList stations(app);
  CTextList& names = stations.AddLayout(L"Sporting, east.wdf")->targetNames;  // no such file: names given here
  // Eight names, one for each station place the log's records use.
  for (const wchar_t* name : {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"}) names.Add(name);
  ReportGenerator generator(log, texts, stations, L"d/M/yyyy");
  // The scan runs once, untimed; each pass then filters the records it found.
  if (generator.Scan() != kRecords) {
    state.SkipWithError("records lost");
    return;
  }
  for (auto _ : state) {
    generator.ApplyFilter(ReportFilter());
    // The count must be exact after every pass, so rows left over from the previous pass would
    // fail here as surely as lost ones.
    if (generator.Rows().size() != static_cast<size_t>(kRecords)) {
      state.SkipWithError("rows lost");
      break;
    }
  }
}
BENCHMARK(ApplyFilter)->Unit(benchmark::kMillisecond);

}  // namespace
