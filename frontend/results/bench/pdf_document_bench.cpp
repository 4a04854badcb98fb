// A 50-page report written as a PDF, each page with its own font subset (Latin, Polish and Greek
// names): the time per page and the file's size.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "results/pdf_document.h"

namespace {

// Throws the bytes away and keeps only their total, so no disk time enters the measurement and no
// write fails here.
class CountingSink : public PdfSink {
 public:
  bool Write(const void*, size_t length) override {
    bytes += length;
    return true;
  }
  size_t bytes = 0;
};

// Answers every picture and rendered-text request with failure, so no picture pixels reach the
// report.
class NoPictures : public PdfPictures {
 public:
  bool LoadPicture(const CString&, PdfPixels&) override { return false; }
  bool RenderText(const CString&, int, PdfPixels&) override { return false; }
};

// Clears the page first because one list is reused for all 50 pages. The names rotate with the
// page number: row 0 of page 1 takes kNames[1], row 5 takes kNames[0]. Thirty rows bring in all
// six names five times.
void BuildPage(PageItemList& page, int number) {
  static const wchar_t* const kNames[] = {
      L"Anna Kowalska",
      L"\u0141ukasz W\u00f3jcik",
      L"Zofia \u017b\u00f3\u0142kiewska",
      L"\u039d\u03af\u03ba\u03bf\u03c2 \u03a0\u03b1\u03c0\u03b1\u03b4\u03cc\u03c0\u03bf\u03c5\u03bb\u03bf\u03c2",
      L"John Smith",
      L"\u0395\u03bb\u03ad\u03bd\u03b7 \u0393\u03b5\u03c9\u03c1\u03b3\u03af\u03bf\u03c5"};
  page.Clear();
  page.SetFont(2, 160);
  page.AddText((L"Results, page " + std::to_wstring(number)).c_str(), 50, 30, 900, 30, kPageAlignCentre);
  page.SetFont(1, 110);
  for (int row = 0; row < 30; ++row) {
    page.AddText(kNames[(row + number) % 6], 50, 100 + row * 28, 300, 20);
    // Marks 0, 4, 8 and so on up to 24 are '0', 7 of the 25; the last starts at x = 360 + 24 * 23
    // = 912.
    for (int k = 0; k < 25; ++k) page.AddScoreMark(k % 4 == 0 ? L'0' : L'/', 360 + k * 23, 100 + row * 28, 20, 20);
  }
}

void BM_FiftyPageReport(benchmark::State& state) {
  // The font is read once, before the timed loop. A file that cannot be opened yields an empty
  // vector, which ends the benchmark with an error.
  std::ifstream in(VK_DEJAVU_FONT, std::ios::binary);
  const std::vector<uint8_t> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (font.empty()) {
    state.SkipWithError("no font");
    return;
  }
  PageItemList page;
  size_t size = 0;
  for (auto _ : state) {
    // A new sink and document for each pass make the byte count that of one report, not a running
    // total.
    CountingSink sink;
    NoPictures pictures;
    CPdfDocument pdf(sink, pictures, font, false);
    bool ok = pdf.Begin(50);
    for (int p = 1; p <= 50; ++p) {
      BuildPage(page, p);
      // After the first failure the && skips further page writes and Finish, and the check below
      // reports it.
      ok = ok && pdf.WritePage(page);
    }
    ok = ok && pdf.Finish();
    size = sink.bytes;
    if (!ok || size == 0) {
      state.SkipWithError("the report was not written");
      break;
    }
  }
  // kIsRate divides by the measured time, giving pages per second: 10 passes in 2 seconds show
  // 250.
  state.counters["pages"] =
      benchmark::Counter(50.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["file_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_FiftyPageReport)->Unit(benchmark::kMillisecond);

}  // namespace
