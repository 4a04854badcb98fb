// The layout chooser's list filled over 1,000 index entries with eleven category definitions
// (as the dialog opens), and refilled for a search text (as on every keystroke).
#include <benchmark/benchmark.h>

#include <map>

#include "memory_platform.h"
#include "sessions/layout_chooser.h"

namespace {

struct BenchIndex {
  vk::testing::StartedApp started;
  CLayoutIndex index{*started.app};
  std::map<unsigned, CString> texts;
  LayoutChooserList list{index, *started.app, [this](unsigned n) { return texts[n]; }};
  BenchIndex() {
    const wchar_t* prefixes[] = {L"skeet", L"trap-",   L"dtl",       L"sporting", L"game", L"rifle",
                                 L"ata-",  L"olympic", L"universal", L"double",   L"pond"};
    for (unsigned n = 0; n < 11; ++n) texts[200 + n] = CString(L"Category|") + prefixes[n] + L"!|x-" + prefixes[n];
    for (int i = 0; i < 1000; ++i) {
      LayoutIndexEntry* e = index.Append();
      e->path.Format(L"C:\\Layouts4\\%ls%d-layout.wdf", prefixes[i % 11], i);
      e->name.Format(L"%ls layout %d", prefixes[i % 11], i);
      e->kind = i % 10 == 0 ? kLayoutDesigned : kLayoutShipped;
    }
  }
};

int LayoutRows(const LayoutChooserList& list) {
  int n = 0;
  for (const ChooserRow& row : list.Rows()) n += row.IsLayout();
  return n;
}

// Every one of the 1,000 layouts listed (some under a category as well as under all).
void BM_FillList(benchmark::State& state) {
  BenchIndex b;
  for (auto _ : state) {
    if (b.list.Fill(nullptr) < 1000) {
      state.SkipWithError("layouts not counted");
      break;
    }
  }
  if (LayoutRows(b.list) < 1000) state.SkipWithError("layouts not listed");
}
BENCHMARK(BM_FillList);

// The 91 skeet layouts found, and nothing else.
void BM_FillListWithFilter(benchmark::State& state) {
  BenchIndex b;
  for (auto _ : state) {
    if (b.list.Fill(L"skt") <= 0) {
      state.SkipWithError("nothing found");
      break;
    }
  }
  for (const ChooserRow& row : b.list.Rows()) {
    if (row.IsLayout() && !b.list.IndexEntryOf(row.entry)->MatchesSearch(L"skt")) {
      state.SkipWithError("a layout that does not match");
      return;
    }
  }
  if (LayoutRows(b.list) < 91) state.SkipWithError("skeet layouts missing");
}
BENCHMARK(BM_FillListWithFilter);

}  // namespace
