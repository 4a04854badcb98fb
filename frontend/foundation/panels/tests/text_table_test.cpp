// The formatted text table on fake text metrics: parsing, prefixes, variables, measuring,
// result boxes, cell lookup, drawing through a recording device or the engine's text output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/panels/text_table.h"

namespace {

// Every character is 7 pixels wide and a line 10 high in font slot 0; font n (a small number
// given as the handle) makes lines 10 + n high. Text wraps at the rectangle's width.
class FakeDevice : public TextTableDevice {
 public:
  struct Call {
    std::string what;
    CString text;
    TableRect rect;
    unsigned format;
    std::uint32_t colour;
    void* font;
    int size;
  };
  std::vector<Call> calls;
  bool imageKnown = true;

  static int LineHeight(void* font) { return 10 + static_cast<int>(reinterpret_cast<std::intptr_t>(font)); }

  void* Handle() override { return this; }
  void MeasureText(void* font, const CString& text, TableRect& rect) override {
    const int width = rect.Width();
    const int chars = text.GetLength();
    int lines = 1;
    int used = chars * 7;
    if (width > 0 && used > width) {
      const int perLine = std::max(1, width / 7);
      lines = (chars + perLine - 1) / perLine;
      used = perLine * 7;
    }
    rect.right = rect.left + used;
    rect.bottom = rect.top + lines * LineHeight(font);
  }
  void DrawText(void* font, const CString& text, const TableRect& rect, unsigned format,
                std::uint32_t colour) override {
    calls.push_back(Call{"text", text, rect, format, colour, font, 0});
  }
  void FillBackground(const TableRect& rect) override {
    calls.push_back(Call{"background", L"", rect, 0, 0, nullptr, 0});
  }
  void FillShading(const TableRect& rect) override { calls.push_back(Call{"shading", L"", rect, 0, 0, nullptr, 0}); }
  void Line(int x1, int y1, int x2, int y2, std::uint32_t colour) override {
    calls.push_back(Call{"line", L"", TableRect{x1, y1, x2, y2}, 0, colour, nullptr, 0});
  }
  void Frame(const TableRect& rect, std::uint32_t colour) override {
    calls.push_back(Call{"frame", L"", rect, 0, colour, nullptr, 0});
  }
  void ResultBox(int x, int y, int n, wchar_t mark) override {
    calls.push_back(Call{"box", CString(mark), TableRect{x, y, x + n, y + n}, 0, 0, nullptr, n});
  }
  bool ImageSize(const CString&, int& width, int& height) override {
    width = 200;
    height = 100;
    return imageKnown;
  }
  void DrawImage(const CString& path, const TableRect& rect) override {
    calls.push_back(Call{"image", path, rect, 0, 0, nullptr, 0});
  }

  std::vector<Call> Of(const std::string& what) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.what == what) out.push_back(c);
    return out;
  }
};

// An engine whose text output measures like the fake device and records what it is asked.
class FakeEngineText : public SimulatorControlServices {
 public:
  struct Request {
    std::u16string text;
    TextRect rect;
    std::uint32_t flags;
    void* dc;
  };
  std::vector<Request> requests;
  std::uint16_t answer = 0;

  std::uint16_t DrawText(void* dc, void*, const void* text, TextRect* rect, std::int32_t,
                         std::uint32_t flags) override {
    std::u16string s;
    for (const auto* p = static_cast<const std::uint16_t*>(text); *p; ++p) s += static_cast<char16_t>(*p);
    requests.push_back(Request{s, *rect, flags, dc});
    if (answer) return answer;
    if (flags & 0x400) {
      rect->right = rect->left + static_cast<std::int32_t>(s.size()) * 7;
      rect->bottom = rect->top + 10;
    }
    return 0;
  }
  std::uint16_t SimReadServoOffsets(std::int16_t*) override { return 0; }
  std::uint16_t SimReadEEPROM(std::uint8_t*) override { return 0; }
  std::uint16_t SimReadFlash(std::uint16_t*, std::uint16_t*, std::uint8_t*, SimProgressCallback,
                             std::int32_t) override {
    return 0;
  }
  std::uint16_t SimWaitServos() override { return 0; }
  std::uint16_t SimWriteServoOffsets(const std::int16_t*) override { return 0; }
  std::uint16_t SimWriteEEPROM(std::uint16_t, std::uint16_t, const std::uint8_t*, SimProgressCallback,
                               std::int32_t) override {
    return 0;
  }
  std::uint16_t SimWriteFlash(std::uint16_t, const std::uint8_t*, SimProgressCallback, std::int32_t) override {
    return 0;
  }
  std::uint16_t Environment(const EnvironmentRecord*, const ServoCalibrationPoint*) override { return 0; }
  std::uint16_t SetSimulator(SimulatorRecord*, const ServoCalibrationPoint*) override { return 0; }
  std::uint32_t GetUnitSerialNumber() override { return 0; }
  int ReportEngineError(void*, int, const wchar_t*) override { return 0; }
  bool ApplyImagerResolution() override { return true; }
};

std::wstring W(const CString& s) { return std::wstring(s.GetString()); }

}  // namespace

TEST(TextTable, RowsCellsAndTheSpanningCell) {
  CTextTable t(nullptr, L"Name|Score\r\nTotal", 400);
  ASSERT_EQ(t.GetRowCount(), 2);
  EXPECT_EQ(t.GetColumnCount(), 2);
  EXPECT_EQ(t.GetCellCount(1), 1);
  FakeDevice dc;
  t.Measure(dc, 0, 0);
  // Widths as measured (no width limit): "Name" 28, "Score" 35; the single cell does not widen
  // its column but stretches across the table when drawn.
  EXPECT_EQ(t.GetColumnWidth(0), 28);
  EXPECT_EQ(t.GetColumnWidth(1), 35);
  EXPECT_EQ(t.GetTotalWidth(), 63);
  t.Draw(dc, TableRect{100, 50, 500, 300}, 0);
  const auto texts = dc.Of("text");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(W(texts[2].text), L"Total");
  EXPECT_EQ(texts[2].rect.left, 100);
  EXPECT_EQ(texts[2].rect.right, 163);
  EXPECT_EQ(texts[2].rect.top, 60);
  EXPECT_EQ(texts[1].rect.left, 128);
  EXPECT_EQ(texts[1].rect.top, 50);
  // Line endings: CR, LF and CR LF each end a row; an empty line is one empty cell.
  CTextTable lines(nullptr, L"a\rb\nc\r\n\r\nd", 0);
  EXPECT_EQ(lines.GetRowCount(), 5);
  EXPECT_EQ(lines.GetCellCount(3), 1);
  EXPECT_EQ(W(lines.GetCell(3, 0)), L"");
  EXPECT_EQ(W(lines.GetCell(4, 0)), L"d");
}

TEST(TextTable, CellPrefixes) {
  struct Case {
    const wchar_t* cell;
    int font, kind;
    unsigned alignment;
    bool shaded;
    std::uint32_t colour;
    const wchar_t* drawn;
  } cases[] = {
      {L"*2*=#FF0000word", 2, 0, text_format::kCenter, false, 0x0000FF, L"word"},
      {L"#12", 0, 0, 0, false, 0xFFFFFF, L"#12"},     // too short for a colour: drawn as text
      {L"$*1*x", 0, 0, 0, false, 0xFFFFFF, L"*1*x"},  // "$" ends the prefix
      {L"*7*x", 0, 0, 0, false, 0xFFFFFF, L"*7*x"},   // no font slot 7
      {L"%1%<~/0x", 0, 1, text_format::kRight, true, 0xFFFFFF, L"/0x"},
      {L"%5%five", 0, 5, 0, false, 0xFFFFFF, L"five"},  // kinds 3 to 9 are drawn as text
      {L"-->Left", 0, 0, text_format::kLeft, false, 0xFFFFFF, L"Left"},
      {L"#00ff80g", 0, 0, 0, false, 0x80FF00, L"g"},  // lower case hex, BBGGRR
      {L"#zz0000g", 0, 0, 0, false, 0x000000, L"g"},  // not a hex digit: 0
  };
  for (const Case& c : cases) {
    const CellFormat f = ReadCellFormat(c.cell, 0xFFFFFF, 0);
    EXPECT_EQ(f.font, c.font) << W(c.cell);
    EXPECT_EQ(f.kind, c.kind) << W(c.cell);
    EXPECT_EQ(f.alignment, c.alignment) << W(c.cell);
    EXPECT_EQ(f.shaded, c.shaded) << W(c.cell);
    EXPECT_EQ(f.colour, c.colour) << W(c.cell);
    EXPECT_EQ(W(CString(c.cell).Mid(f.textStart)), c.drawn) << W(c.cell);
  }
  // Drawn: the word centred, red, in font slot 2.
  CTextTable t(nullptr, L"*2*=#FF0000word", 400);
  t.SetFont(2, reinterpret_cast<void*>(2));
  FakeDevice dc;
  t.Measure(dc, 0, 200);
  t.Draw(dc, TableRect{0, 0, 200, 100}, 0);
  const auto texts = dc.Of("text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(W(texts[0].text), L"word");
  EXPECT_EQ(texts[0].colour, 0x0000FFu);
  EXPECT_EQ(texts[0].format, text_format::kCenter | text_format::kWordBreak);
  EXPECT_EQ(texts[0].font, reinterpret_cast<void*>(2));
  EXPECT_EQ(t.GetRowHeight(0), 12);  // font 2's line
}

TEST(TextTable, Variables) {
  CTextTable t(nullptr, nullptr, 400);
  t.AddVariable(L"team", L"Blue");
  t.AddVariable(L"TEAM", L"Red");  // the first pair with the name wins
  t.AddVariable(L"long", std::wstring(5000, L'v').c_str());
  t.SetText(L"{TEAM} wins|a{nothing}b|x{open|{Team}{team}\r\n{long}");
  EXPECT_EQ(W(t.GetCell(0, 0)), L"Blue wins");
  EXPECT_EQ(W(t.GetCell(0, 1)), L"ab");
  EXPECT_EQ(W(t.GetCell(0, 2)), L"x");  // an unclosed brace ends the cell
  EXPECT_EQ(W(t.GetCell(0, 3)), L"BlueBlue");
  EXPECT_EQ(t.GetCell(1, 0).GetLength(), 5000);
  t.ClearVariables();
  t.SetCell(0, 0, L"{team}", 0);
  EXPECT_EQ(W(t.GetCell(0, 0)), L"");
}

TEST(TextTable, ResultBoxes) {
  struct Case {
    int characters, width;
    unsigned alignment;
    int size, first, left;
  } cases[] = {
      {10, 100, 0, 9, 3, 0},                      // 9 wide, only the last 7
      {3, 100, 0, 12, 0, 0},                      // room enough: 12
      {5, 85, 0, 11, 0, 0},                       // 5 * 13 + 20 = 85 fits at 11
      {3, 100, text_format::kCenter, 12, 0, 29},  // (100 - 42) / 2
      {3, 100, text_format::kRight, 12, 0, 58},
      {4, 19, 0, 9, 4, 0},  // under 20 pixels: none
  };
  for (const Case& c : cases) {
    const ResultBoxRow r = LayoutResultBoxes(c.characters, TableRect{0, 0, c.width, 30}, c.alignment);
    EXPECT_EQ(r.size, c.size) << c.characters << " in " << c.width;
    EXPECT_EQ(r.first, c.first) << c.characters << " in " << c.width;
    EXPECT_EQ(r.left, c.left) << c.characters << " in " << c.width;
  }
  // Drawn: ten boxes in a 100-pixel cell show the last seven, 9 wide, 11 apart; a space leaves a gap.
  CTextTable t(nullptr, L"%1%01234/x 21", 100);
  FakeDevice dc;
  t.Measure(dc, 0, 100);
  ASSERT_EQ(t.GetColumnWidth(0), 100);
  t.Draw(dc, TableRect{10, 20, 110, 100}, 0);
  const auto boxes = dc.Of("box");
  ASSERT_EQ(boxes.size(), 6u);  // "34/x 21" less the space
  EXPECT_EQ(W(boxes[0].text), L"3");
  EXPECT_EQ(boxes[0].size, 9);
  EXPECT_EQ(boxes[0].rect.left, 10);
  EXPECT_EQ(boxes[0].rect.top, 20);
  EXPECT_EQ(W(boxes[4].text), L"2");
  EXPECT_EQ(boxes[4].rect.left, 10 + 5 * 11);
  EXPECT_TRUE(dc.Of("text").empty());
  // A cell under 20 pixels draws none.
  CTextTable narrow(nullptr, L"%1%111|x", 400);
  FakeDevice dc2;
  narrow.Measure(dc2, 0, 30);
  narrow.Draw(dc2, TableRect{0, 0, 30, 30}, 0);
  EXPECT_TRUE(dc2.Of("box").empty());
}

TEST(TextTable, CellAtAndHitTest) {
  CTextTable t(nullptr, L"a|bb|ccc\r\n*3*d|e|f", 0);
  t.SetFont(3, reinterpret_cast<void*>(3));
  FakeDevice dc;
  t.Measure(dc, 0, 0);
  // Columns 7, 14, 21 wide; rows 10 and 13 high.
  EXPECT_EQ(t.CellAt(0, 0), 0);
  EXPECT_EQ(t.CellAt(6, 9), 0);
  EXPECT_EQ(t.CellAt(7, 0), 65536);
  EXPECT_EQ(t.CellAt(21, 10), 2 * 65536 + 1);
  EXPECT_EQ(t.CellAt(41, 22), 2 * 65536 + 1);
  EXPECT_EQ(t.CellAt(42, 0), -1);
  EXPECT_EQ(t.CellAt(0, 23), -1);
  EXPECT_EQ(t.CellAt(-1, 0), -1);
  const TableRect cell = t.GetCellRect(1, 2);
  EXPECT_EQ(cell.left, 21);
  EXPECT_EQ(cell.right, 42);
  EXPECT_EQ(cell.top, 10);
  EXPECT_EQ(cell.bottom, 23);
  int hit = -2;
  EXPECT_FALSE(t.HitTest(5, 5, TableRect{10, 10, 100, 100}, hit, false));
  EXPECT_TRUE(t.HitTest(17, 10, TableRect{10, 10, 100, 100}, hit, false));
  EXPECT_EQ(hit, 65536);
  const TableRect own{100, 100, 200, 200};
  t.SetRect(&own);
  EXPECT_TRUE(t.HitTest(100, 111, TableRect{0, 0, 10, 10}, hit, true));
  EXPECT_EQ(hit, 1);
}

TEST(TextTable, MeasuringLimitsTargetsAndTheBoundingRectangle) {
  // A width limit gives every cell the column share; a target width scales them.
  CTextTable t(nullptr, L"a|b\r\nlonger text here", 0);
  FakeDevice dc;
  t.Measure(dc, 0, 300);
  EXPECT_EQ(t.GetColumnWidth(0), 150);
  EXPECT_EQ(t.GetTotalWidth(), 300);
  t.Measure(dc, 150, 300);
  EXPECT_EQ(t.GetColumnWidth(0), 75);
  EXPECT_EQ(t.GetTotalWidth(), 150);
  // A bounding rectangle lower than the rows scales their heights; its width limits W.
  CTextTable tall(nullptr, L"1\r\n2\r\n3\r\n4", 0);
  const TableRect box{0, 0, 50, 20};
  tall.SetRect(&box);
  tall.Measure(dc, 0, 400);
  EXPECT_EQ(tall.GetRowHeight(0), 5);
  EXPECT_EQ(tall.GetTotalHeight(), 20);
  EXPECT_EQ(tall.GetColumnWidth(0), 50);
  // A framed row measures 20 narrower and 10 lower and adds them back; it draws an outline.
  CTextTable framed(nullptr, nullptr, 0);
  framed.CreateRows(1, 0);
  EXPECT_EQ(framed.GetMaximumWidth(), 800);
  framed.SetRow(0, L"abc", 0, CTextTable::kFramed);
  framed.Measure(dc, 0, 0);
  EXPECT_EQ(framed.GetColumnWidth(0), 21 + 20);
  EXPECT_EQ(framed.GetRowHeight(0), 20);
  dc.calls.clear();
  framed.Draw(dc, TableRect{0, 0, 100, 100}, CTextTable::kBackground);
  ASSERT_EQ(dc.Of("frame").size(), 1u);
  EXPECT_EQ(dc.Of("frame")[0].colour, 0xA0A0A0u);
  EXPECT_EQ(dc.Of("frame")[0].rect.left, 10);
  EXPECT_EQ(dc.Of("frame")[0].rect.top, 5);
  ASSERT_EQ(dc.Of("text").size(), 1u);
  EXPECT_EQ(dc.Of("text")[0].rect.left, 10);
  ASSERT_EQ(dc.Of("background").size(), 1u);
  EXPECT_EQ(dc.Of("background")[0].rect.left, -15);
  EXPECT_EQ(dc.Of("background")[0].rect.bottom, 110);
  // A cell measured 1000 high or more stays at zero.
  CTextTable huge(nullptr, std::wstring(2000, L'w').c_str(), 0);
  huge.Measure(dc, 0, 7);
  EXPECT_EQ(huge.GetColumnWidth(0), 0);
  EXPECT_EQ(huge.GetRowHeight(0), 10);
}

TEST(TextTable, UnderlinedShadedAndImages) {
  CTextTable t(nullptr, nullptr, 0);
  t.installFolder = L"C:\\VK";
  t.Reset(L"-Total|~12\r\n%2%logo.png", 200);
  EXPECT_EQ(t.GetRowFlags(0), static_cast<unsigned>(CTextTable::kUnderlined));
  FakeDevice dc;
  t.Measure(dc, 0, 200);
  t.Draw(dc, TableRect{0, 0, 200, 200}, 0);
  EXPECT_EQ(dc.Of("line").size(), 2u);
  ASSERT_EQ(dc.Of("shading").size(), 1u);
  const auto texts = dc.Of("text");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(W(texts[0].text), L"Total");  // the "-" is a prefix that does nothing
  EXPECT_EQ(texts[1].colour, 0u);         // shaded: black
  const auto images = dc.Of("image");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(W(images[0].text), L"C:\\VK\\Images\\logo.png");
  // 200 x 100 into the spanning cell, 200 wide and 10 high: limited by the height, centred.
  EXPECT_EQ(images[0].rect.Height(), 10);
  EXPECT_EQ(images[0].rect.Width(), 20);
  EXPECT_EQ(images[0].rect.left, 90);
}

TEST(TextTable, MoreThanTwentyRowsAfterReset) {
  std::wstring text;
  for (int i = 0; i < 30; ++i) text += L"-row " + std::to_wstring(i) + L"|x\r\n";
  CTextTable t(nullptr, nullptr, 0);
  t.Reset(text.c_str(), 0);
  EXPECT_EQ(t.GetMaximumWidth(), 400);
  ASSERT_EQ(t.GetRowCount(), 30);
  EXPECT_EQ(t.GetRowFlags(29), static_cast<unsigned>(CTextTable::kUnderlined));
  t.SetRowColour(29, 0x123456);
  FakeDevice dc;
  t.Measure(dc, 0, 400);
  EXPECT_EQ(t.GetTotalHeight(), 300);
  t.Draw(dc, TableRect{0, 0, 400, 400}, CTextTable::kCentreVertically);
  EXPECT_EQ(dc.Of("text").back().colour, 0x123456u);
  EXPECT_EQ(dc.Of("line").size(), 60u);
}

TEST(TextTable, SettingRowsAndCells) {
  CTextTable t(nullptr, nullptr, 0);
  t.CreateRows(2, 300);
  EXPECT_EQ(t.SetRow(5, L"x", 0, 0), -1);
  EXPECT_EQ(t.SetRow(0, L"a|b\r\nnext", 25, 0), 5);
  EXPECT_EQ(t.GetColumnCount(), 2);
  EXPECT_EQ(t.GetRowHeight(0), 25);
  t.SetCell(1, 3, L"d", CTextTable::kUnderlined);
  EXPECT_EQ(t.GetCellCount(1), 4);
  EXPECT_EQ(t.GetColumnCount(), 4);
  EXPECT_EQ(t.GetRowFlags(1), static_cast<unsigned>(CTextTable::kUnderlined));
  t.SetCellMarked(0, 1, true);
  EXPECT_EQ(W(t.GetCell(0, 1)), L"~b");
  t.SetCellMarked(0, 9, true);  // past the end: the last cell, appended
  EXPECT_EQ(W(t.GetCell(0, 9)), L"~~b");
  t.SetCellMarked(0, 1, false);
  EXPECT_EQ(W(t.GetCell(0, 1)), L"b");
  // Fixed row heights stay as set through measuring.
  FakeDevice dc;
  t.Measure(dc, 0, 0);
  EXPECT_EQ(t.GetRowHeight(0), 25);
  EXPECT_EQ(t.GetRowHeight(1), 0);
  t.Clear();
  EXPECT_EQ(t.GetRowCount(), 0);
  EXPECT_EQ(t.GetMaximumWidth(), 300);
}

TEST(TextTable, ThroughTheEngine) {
  FakeEngineText engine;
  CTextTable t(&engine, L"=Hé|b", 0);
  FakeDevice dc;
  t.Measure(dc, 0, 200);
  ASSERT_EQ(engine.requests.size(), 2u);
  EXPECT_EQ(engine.requests[0].flags, 0x80000410u);
  EXPECT_EQ(engine.requests[0].text, u"Hé");  // UTF-16, prefix removed
  EXPECT_EQ(engine.requests[0].rect.right, 100);
  EXPECT_EQ(engine.requests[0].rect.bottom, 1000);
  EXPECT_EQ(engine.requests[0].dc, static_cast<void*>(&dc));
  EXPECT_EQ(t.GetRowHeight(0), 10);
  engine.requests.clear();
  EXPECT_EQ(t.Draw(dc, TableRect{0, 0, 200, 50}, 0), 0);
  ASSERT_EQ(engine.requests.size(), 2u);
  EXPECT_EQ(engine.requests[0].flags, 0x80000011u);  // centred
  EXPECT_EQ(engine.requests[1].rect.left, 100);
  EXPECT_TRUE(dc.calls.empty());  // nothing else of the cell is drawn
  // The first failure is the answer; a failed measuring skips the cell.
  engine.answer = 47;
  EXPECT_EQ(t.Draw(dc, TableRect{0, 0, 200, 50}, 0), 47);
  t.Measure(dc, 0, 200);
  EXPECT_EQ(t.GetColumnWidth(0), 0);
  EXPECT_EQ(t.GetRowHeight(0), 10);
}

TEST(TextTable, HostileMarkup) {
  std::wstring text;
  for (int i = 0; i < 30; ++i) text += L"*5*#FFFFF|{unclosed\n";
  for (int i = 0; i < 200; ++i) text += L"%1%x|";
  text += L"\r\n{" + std::wstring(3000, L'n') + L"}|$$$|%9%|#|*|%|~~~~\n\n\r\r|||";
  CTextTable t(nullptr, nullptr, 0);
  t.AddVariable(std::wstring(3000, L'n').c_str(), std::wstring(4000, L'{').c_str());
  t.Reset(text.c_str(), -5);
  EXPECT_EQ(t.GetColumnCount(), 200);
  FakeDevice dc;
  for (int limit : {0, 1, 50, 100000}) {
    t.Measure(dc, 3, limit);
    t.Draw(dc, TableRect{-10, -10, 5, 5}, 3);
    EXPECT_GE(t.GetTotalHeight(), 0);
  }
  EXPECT_EQ(t.GetCell(31, 0).GetLength(), 4000);  // the value is not read again for variables
  EXPECT_EQ(t.CellAt(1 << 30, 1 << 30), -1);
}
