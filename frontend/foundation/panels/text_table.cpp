/*
 * Parses delimited text into rows of cells, measures the cells, and then answers geometry,
 * hit-test and drawing requests from the stored sizes. Text enters through the row parser, which
 * splits a line and replaces variables at once; the formatting prefix stays in the stored cell and
 * is read again by both measuring and drawing. Measuring fills the per-cell widths and heights and
 * the row heights that the geometry methods, hit testing and drawing share, so it has to run again
 * after the content changes and before the table is drawn. Clearing drops rows and sizes but keeps
 * fonts, variables, bounding rectangle and default alignment.
 */
#include "foundation/panels/text_table.h"

#include <algorithm>
#include <cstdint>

#include "common/hex.h"
#include "common/utf.h"

namespace {

// A character that is not a hex digit counts as 0.
int ColourDigit(wchar_t c) { return std::max(0, vk::HexDigit(c)); }

// Adds only the first count values, because the row arrays can be longer than the number of rows:
// a reset makes 20 entries whatever the text holds. The total is built in 64 bits and clamped, so
// large heights cannot wrap around.
int Sum(const std::vector<int>& values, size_t count) {
  std::int64_t s = 0;
  for (size_t i = 0; i < count && i < values.size(); ++i) s += values[i];
  return static_cast<int>(std::clamp<std::int64_t>(s, INT32_MIN, INT32_MAX));
}

}  // namespace

// Consumes prefix marks from the left until "$" or the first character that fits no mark. Marks
// may come in any order and a later one overrides an earlier one of its sort. For "*1*=Round" the
// font becomes 1, the alignment centred and textStart 4.
CellFormat ReadCellFormat(const CString& cell, std::uint32_t rowColour, unsigned defaultAlignment) {
  CellFormat f;
  f.alignment = defaultAlignment;
  f.colour = rowColour;
  const int n = cell.GetLength();
  int i = 0;
  while (i < n) {
    const wchar_t c = cell[i];
    // Only slots 0 to 5 match, which keeps the later index into the font array in range; "*7*" is
    // left as ordinary text and ends the prefix.
    if (c == L'*' && i + 2 < n && cell[i + 1] >= L'0' && cell[i + 1] <= L'5' && cell[i + 2] == L'*') {
      f.font = cell[i + 1] - L'0';
      i += 3;
    } else if (c == L'#' && n - i - 1 >= 6) {
      const int r = ColourDigit(cell[i + 1]) * 16 + ColourDigit(cell[i + 2]);
      const int g = ColourDigit(cell[i + 3]) * 16 + ColourDigit(cell[i + 4]);
      const int b = ColourDigit(cell[i + 5]) * 16 + ColourDigit(cell[i + 6]);
      // Red goes into the low byte, so "#FF8000" gives r 255, g 128, b 0 and the value 0x0080FF.
      f.colour = static_cast<std::uint32_t>(r | g << 8 | b << 16);
      i += 7;
    } else if (c == L'%' && i + 2 < n && cell[i + 1] >= L'0' && cell[i + 1] <= L'9' && cell[i + 2] == L'%') {
      f.kind = cell[i + 1] - L'0';
      i += 3;
    } else if (c == L'=') {
      f.alignment = text_format::kCenter;
      ++i;
    } else if (c == L'<') {
      f.alignment = text_format::kRight;
      ++i;
    } else if (c == L'>') {
      f.alignment = text_format::kLeft;
      ++i;
    } else if (c == L'~') {
      f.shaded = true;
      ++i;
    } else if (c == L'-') {
      // The dash that marks an underlined row is still in the first cell's text, so it is skipped
      // here and not drawn.
      ++i;
    } else if (c == L'$') {
      ++i;
      break;
    } else {
      break;
    }
  }
  f.textStart = i;
  return f;
}

// Shrinks the boxes from 12 to at most 9 less per box only as far as the cell demands, counting a
// gap of 2 after each box and 20 spare. For 20 characters in a width of 250, sizes 12, 11 and 10
// need 300, 280 and 260, so size 9 with 240 is chosen.
ResultBoxRow LayoutResultBoxes(int characters, const TableRect& cell, unsigned alignment) {
  const std::int64_t width = cell.Width();
  int n = 12;
  while (n > 9 && static_cast<std::int64_t>(characters) * (n + 2) + 20 > width) --n;
  int shown = characters;
  // When even size 9 is too wide, the leading characters are dropped and the last ones stay
  // visible. With 20 characters in a width of 200, (200 - 20) / 11 gives 16 shown, so first is 4.
  // The clamp yields 0 boxes for a cell narrower than 20.
  if (static_cast<std::int64_t>(characters) * (n + 2) + 20 > width)
    shown = std::clamp(static_cast<int>((width - 20) / (n + 2)), 0, characters);
  const int rowWidth = shown * (n + 2);
  int left = cell.left;
  if ((alignment & text_format::kAlignMask) == text_format::kCenter)
    left = cell.left + (cell.Width() - rowWidth) / 2;
  else if ((alignment & text_format::kAlignMask) == text_format::kRight)
    left = cell.right - rowWidth;
  return ResultBoxRow{n, characters - shown, left};
}

// No variables exist yet at this point, so names in braces vanish from text passed here; text that
// uses variables goes in after AddVariable. The row arrays are not made either, so these rows have
// no colours or flags of their own.
CTextTable::CTextTable(SimulatorControlServices* engine, const wchar_t* text, int maximumWidth)
    : m_engine(engine), m_maximumWidth(maximumWidth) {
  if (text) SetText(text);
}

void CTextTable::Clear() {
  m_rows.clear();
  m_columns = 0;
  m_cellWidths.clear();
  m_cellHeights.clear();
  m_measuredColumns = 0;
  m_rowHeights.clear();
  m_rowColours.clear();
  m_rowFlags.clear();
  // A negative value means that Measure works out the row heights itself.
  m_fixedRowHeights = -1;
}

void CTextTable::MakeRowArrays(size_t count) {
  m_rowHeights.assign(count, 0);
  m_rowColours.assign(count, 0xFFFFFF);
  m_rowFlags.assign(count, 0);
}

// Rows appended past the arrays get entries of their own (white, no flags), so a long text
// never reaches past them.
void CTextTable::GrowRowArrays() {
  // An empty colour array is the sign that the table works without per-row arrays, so none are
  // created here.
  if (m_rowColours.empty()) return;
  const size_t rows = m_rows.size();
  if (m_rowColours.size() < rows) m_rowColours.resize(rows, 0xFFFFFF);
  if (m_rowFlags.size() < rows) m_rowFlags.resize(rows, 0);
  if (m_rowHeights.size() < rows) m_rowHeights.resize(rows, 0);
}

// A positive width replaces the stored one, otherwise the stored one is kept, or 400 if there is
// none. Null text leaves the table empty and without row arrays.
void CTextTable::Reset(const wchar_t* text, int maximumWidth) {
  Clear();
  if (maximumWidth > 0)
    m_maximumWidth = maximumWidth;
  else if (m_maximumWidth <= 0)
    m_maximumWidth = 400;
  if (!text) return;
  MakeRowArrays(kResetRows);
  SetText(text);
}

// Makes rows without cells, to be filled by SetRow or SetCell; the column count stays 0 until
// then. A negative count is treated as 0.
void CTextTable::CreateRows(int count, int maximumWidth) {
  Clear();
  if (maximumWidth >= 1)
    m_maximumWidth = maximumWidth;
  else if (m_maximumWidth < 1)
    m_maximumWidth = 800;
  count = std::max(count, 0);
  m_rows.assign(static_cast<size_t>(count), std::vector<CString>());
  MakeRowArrays(static_cast<size_t>(count));
}

// Scans once from left to right and never rescans an inserted value, so braces inside a value come
// out as they are. Because it runs when a cell is stored, variables added later do not change
// cells already there.
CString CTextTable::Substitute(const CString& cell) const {
  CString out;
  int i = 0;
  const int n = cell.GetLength();
  while (i < n) {
    const int open = cell.Find(L'{', i);
    if (open < 0) {
      out += cell.Mid(i);
      break;
    }
    out += cell.Mid(i, open - i);
    const int close = cell.Find(L'}', open + 1);
    if (close < 0) break;  // an unclosed brace ends the cell
    const CString name = cell.Mid(open + 1, close - open - 1);
    // The first pair with the name wins, so adding a name again has no effect until the variables
    // are cleared.
    for (const Pair& p : m_variables) {
      if (p.name.CompareNoCase(name) == 0) {
        out += p.value;
        break;
      }
    }
    i = close + 1;
  }
  return out;
}

// Splits before substituting, so a "|" inside a variable's value does not start a new cell.
std::vector<CString> CTextTable::ParseRow(const wchar_t* text, size_t length, bool& underlined) const {
  std::vector<CString> cells;
  underlined = length > 0 && text[0] == L'-';
  size_t start = 0;
  // The index runs one past the last character so that the end of the line closes the final cell.
  for (size_t i = 0; i <= length; ++i) {
    if (i == length || text[i] == L'|') {
      // A trailing separator adds no empty cell, but inner ones do: "a|b|" gives two cells and
      // "a||b" three. An empty line still gives one empty cell, so a parsed row is never without
      // cells.
      if (i < length || i > start || cells.empty())
        cells.push_back(Substitute(CString(text + start, static_cast<int>(i - start))));
      start = i + 1;
    }
  }
  return cells;
}

// Appends to the existing rows. "\r\n" counts as one break and a lone "\r" or "\n" as one too; a
// blank line becomes a row, while a break at the very end adds none.
void CTextTable::SetText(const wchar_t* text) {
  if (!text) return;
  const wchar_t* p = text;
  while (*p) {
    const wchar_t* end = p;
    while (*end && *end != L'\r' && *end != L'\n') ++end;
    bool underlined = false;
    std::vector<CString> cells = ParseRow(p, static_cast<size_t>(end - p), underlined);
    m_columns = std::max(m_columns, static_cast<int>(cells.size()));
    m_rows.push_back(std::move(cells));
    // Must come before the flag is written, since the new row's index may lie just past the array.
    GrowRowArrays();
    if (underlined && !m_rowFlags.empty()) m_rowFlags[m_rows.size() - 1] |= kUnderlined;
    if (*end == L'\r' && end[1] == L'\n')
      p = end + 2;
    else if (*end)
      p = end + 1;
    else
      p = end;
  }
}

// Replaces one row with the first line of the text and returns the characters used, break
// included, so a caller can step through longer text: "ab\r\ncd" returns 4. It returns -1 for a
// row that does not exist. Row flags come only from the argument, and 0 keeps the present ones.
int CTextTable::SetRow(int row, const wchar_t* text, int height, unsigned flags) {
  if (row < 0 || row >= GetRowCount()) return -1;
  const wchar_t* p = text ? text : L"";
  const wchar_t* end = p;
  while (*end && *end != L'\r' && *end != L'\n') ++end;
  bool underlined = false;
  std::vector<CString> cells = ParseRow(p, static_cast<size_t>(end - p), underlined);
  m_columns = std::max(m_columns, static_cast<int>(cells.size()));
  m_rows[static_cast<size_t>(row)] = std::move(cells);
  if (height > 0) SetRowHeight(row, height);
  if (flags != 0 && static_cast<size_t>(row) < m_rowFlags.size()) m_rowFlags[static_cast<size_t>(row)] = flags;
  int consumed = static_cast<int>(end - p);
  if (*end == L'\r' && end[1] == L'\n')
    consumed += 2;
  else if (*end)
    consumed += 1;
  return consumed;
}

void CTextTable::SetCell(int row, int column, const wchar_t* text, unsigned flags) {
  if (row < 0 || row >= GetRowCount() || column < 0) return;
  // Missing cells before the column are filled with empty ones, after which the new cell is either
  // appended or replaces an existing one.
  std::vector<CString>& cells = m_rows[static_cast<size_t>(row)];
  while (static_cast<int>(cells.size()) < column) cells.emplace_back();
  const CString cell = Substitute(text ? text : L"");
  if (column >= static_cast<int>(cells.size()))
    cells.push_back(cell);
  else
    cells[static_cast<size_t>(column)] = cell;
  m_columns = std::max(m_columns, static_cast<int>(cells.size()));
  if (flags != 0 && static_cast<size_t>(row) < m_rowFlags.size()) m_rowFlags[static_cast<size_t>(row)] = flags;
}

// Marking puts "~" in front, where ReadCellFormat accepts it before any other mark. Unmarking
// removes every "~" in the cell, including those in the visible text, so repeated marking is
// undone in one call.
void CTextTable::SetCellMarked(int row, int column, bool marked) {
  if (row < 0 || row >= GetRowCount() || column < 0) return;
  const std::vector<CString>& cells = m_rows[static_cast<size_t>(row)];
  CString text;
  if (!cells.empty()) text = cells[std::min(static_cast<size_t>(column), cells.size() - 1)];
  if (marked) {
    text = CString(L"~") + text;
  } else {
    CString plain;
    for (int i = 0; i < text.GetLength(); ++i)
      if (text[i] != L'~') plain += text[i];
    text = plain;
  }
  SetCell(row, column, text, 0);
}

void CTextTable::AddVariable(const wchar_t* name, const wchar_t* value) {
  if (name && value) m_variables.push_back(Pair{name, value});
}

void CTextTable::SetFont(int slot, void* font) {
  if (slot >= 0 && slot < kFontSlots) m_fonts[slot] = font;
}

// Has no effect while the table has no row arrays. The colour is the default for the row's cells;
// a "#" prefix still overrides it.
void CTextTable::SetRowColour(int row, std::uint32_t colour) {
  if (row >= 0 && static_cast<size_t>(row) < m_rowColours.size() && row < GetRowCount())
    m_rowColours[static_cast<size_t>(row)] = colour;
}

void CTextTable::SetRowHeight(int row, int height) {
  if (row < 0 || row >= GetRowCount()) return;
  if (m_rowHeights.size() < m_rows.size()) m_rowHeights.resize(m_rows.size(), 0);
  m_rowHeights[static_cast<size_t>(row)] = height;
  // Setting one height switches the whole table to fixed heights: Measure then keeps every row's
  // stored height until Clear is called.
  m_fixedRowHeights = height;
}

void CTextTable::SetRect(const TableRect* rect) { m_rect = rect ? *rect : TableRect{}; }

int CTextTable::GetCellCount(int row) const {
  return row >= 0 && row < GetRowCount() ? static_cast<int>(m_rows[static_cast<size_t>(row)].size()) : 0;
}

CString CTextTable::GetCell(int row, int column) const {
  if (column < 0 || column >= GetCellCount(row)) return CString();
  return m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

unsigned CTextTable::GetRowFlags(int row) const {
  return row >= 0 && static_cast<size_t>(row) < m_rowFlags.size() && row < GetRowCount()
             ? m_rowFlags[static_cast<size_t>(row)]
             : 0;
}

std::uint32_t CTextTable::RowColour(int row) const {
  return row >= 0 && static_cast<size_t>(row) < m_rowColours.size() ? m_rowColours[static_cast<size_t>(row)] : 0xFFFFFF;
}

int CTextTable::GetRowHeight(int row) const {
  return row >= 0 && static_cast<size_t>(row) < m_rowHeights.size() && row < GetRowCount()
             ? m_rowHeights[static_cast<size_t>(row)]
             : 0;
}

int CTextTable::CellWidth(int row, int column) const {
  if (row < 0 || column < 0 || column >= m_measuredColumns) return 0;
  // Uses the column count of the last measuring, not the current one, so a cell added since then
  // does not shift the indices; unmeasured cells read as 0.
  const size_t i = static_cast<size_t>(row) * static_cast<size_t>(m_measuredColumns) + static_cast<size_t>(column);
  return i < m_cellWidths.size() ? m_cellWidths[i] : 0;
}

int CTextTable::CellHeight(int row, int column) const {
  if (row < 0 || column < 0 || column >= m_measuredColumns) return 0;
  const size_t i = static_cast<size_t>(row) * static_cast<size_t>(m_measuredColumns) + static_cast<size_t>(column);
  return i < m_cellHeights.size() ? m_cellHeights[i] : 0;
}

// Changes rect only on success; on failure the engine's code is in error and the caller's rect is
// as before.
bool CTextTable::EngineText(TextTableDevice& dc, void* font, const CString& text, TableRect& rect, std::uint32_t flags,
                            std::uint16_t& error) const {
  // The engine takes UTF-16 whatever the width of wchar_t.
  const std::u16string wide = vk::Utf16(text.View());
  TextRect r{rect.left, rect.top, rect.right, rect.bottom};
  error = m_engine->DrawText(dc.Handle(), font, wide.c_str(), &r, 0, flags);
  if (error != 0) return false;
  rect = TableRect{r.left, r.top, r.right, r.bottom};
  return true;
}

// Sizes every cell, then fits the results to the bounding rectangle and the target width. A
// positive widthLimit gives all columns an equal share; otherwise each cell keeps its measured
// width. A limit of 300 with two columns stores 150 for each cell.
void CTextTable::Measure(TextTableDevice& dc, int targetWidth, int widthLimit) {
  if (!m_rect.IsEmpty()) widthLimit = std::min(widthLimit, m_rect.Width());
  const int rows = GetRowCount();
  const int columnWidth = m_columns > 0 ? widthLimit / m_columns : 400;
  m_measuredColumns = m_columns;
  const size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(m_columns);
  m_cellWidths.assign(cells, 0);
  m_cellHeights.assign(cells, 0);
  const bool fixed = m_fixedRowHeights >= 0;
  if (!fixed)
    m_rowHeights.assign(static_cast<size_t>(rows), 0);
  else if (m_rowHeights.size() < static_cast<size_t>(rows))
    m_rowHeights.resize(static_cast<size_t>(rows), 0);

  for (int r = 0; r < rows; ++r) {
    const std::vector<CString>& row = m_rows[static_cast<size_t>(r)];
    const int n = static_cast<int>(row.size());
    const bool framed = (GetRowFlags(r) & kFramed) != 0;
    int rowHeight = 10;
    for (int c = 0; c < n; ++c) {
      // The wrapping width is divided by this row's own cell count, so a single-cell row wraps
      // over the full width. The 1000 is a ceiling: a cell that comes back that high is treated as
      // unmeasured and keeps size 0.
      TableRect rect{0, 0, (widthLimit >= 1 ? widthLimit : m_maximumWidth) / n, 1000};
      const CellFormat format = ReadCellFormat(row[static_cast<size_t>(c)], RowColour(r), m_defaultAlignment);
      void* font = m_fonts[format.font];
      int extraWidth = 0, extraHeight = 0;
      // The frame's space is taken away before wrapping and added back afterwards, matching the
      // insets that Draw applies to framed rows.
      if (framed) {
        rect.right -= 20;
        rect.bottom -= 10;
        extraWidth = 20;
        extraHeight = 10;
      }
      const CString text = row[static_cast<size_t>(c)].Mid(format.textStart);
      if (m_engine) {
        std::uint16_t error = 0;
        if (!EngineText(dc, font, text, rect, text_format::kEngineMeasure, error)) continue;
      } else {
        dc.MeasureText(font, text, rect);
      }
      const int height = rect.Height();
      if (height >= 1000) continue;
      const size_t i = static_cast<size_t>(r) * static_cast<size_t>(m_columns) + static_cast<size_t>(c);
      m_cellWidths[i] = widthLimit > 0 ? columnWidth : rect.Width() + extraWidth;
      m_cellHeights[i] = height;
      rowHeight = std::max(rowHeight, height + extraHeight);
    }
    if (!fixed) m_rowHeights[static_cast<size_t>(r)] = rowHeight;
  }

  const int sum = Sum(m_rowHeights, static_cast<size_t>(rows));
  // Rows too tall for the bounding rectangle shrink in proportion: heights 30, 30 and 40 in a
  // height of 50 become 15, 15 and 20. Division rounds down, so the new sum never exceeds the
  // rectangle.
  if (!m_rect.IsEmpty() && m_rect.Height() < sum && sum > 0) {
    for (int r = 0; r < rows; ++r) {
      int& h = m_rowHeights[static_cast<size_t>(r)];
      h = static_cast<int>(static_cast<std::int64_t>(h) * m_rect.Height() / sum);
    }
  }

  // Stretches or shrinks the stored widths so that the total meets the target, or the bounding
  // rectangle's width if that is smaller. With a total of 300 and a target of 150, a column of 100
  // becomes 50.
  if (targetWidth >= 1) {
    const int target = m_rect.Width() > 0 && m_rect.Width() < targetWidth ? m_rect.Width() : targetWidth;
    const int total = GetTotalWidth();
    if (total != 0) {
      for (int& w : m_cellWidths) w = static_cast<int>(static_cast<std::int64_t>(w) * target / total);
    }
  }
}

int CTextTable::GetColumnWidth(int column) const {
  int widest = 0;
  for (int r = 0; r < GetRowCount(); ++r) {
    // A lone cell in a table of several columns spans the table, so its width must not widen the
    // first column.
    if (m_columns > 1 && GetCellCount(r) < 2) continue;
    widest = std::max(widest, CellWidth(r, column));
  }
  return widest;
}

int CTextTable::GetTotalWidth() const {
  std::int64_t total = 0;
  for (int c = 0; c < m_columns; ++c) total += GetColumnWidth(c);
  // Spanning rows left out of the column widths are counted here, so the total is at least as wide
  // as the widest of them.
  if (m_columns > 1) {
    for (int r = 0; r < GetRowCount(); ++r)
      if (GetCellCount(r) == 1) total = std::max<std::int64_t>(total, CellWidth(r, 0));
  }
  return static_cast<int>(std::min<std::int64_t>(total, INT32_MAX));
}

int CTextTable::GetTotalHeight() const { return Sum(m_rowHeights, m_rows.size()); }

// The rectangle is relative to the table's top left corner; Draw adds the destination's position.
TableRect CTextTable::GetCellRect(int row, int column) const {
  TableRect r;
  for (int i = 0; i < row && i < GetRowCount(); ++i) r.top += GetRowHeight(i);
  r.bottom = r.top + GetRowHeight(row);
  for (int c = 0; c < column && c < m_columns; ++c) r.left += GetColumnWidth(c);
  r.right = r.left + GetColumnWidth(column);
  return r;
}

// Applies the same margins, 15 at the sides and 10 above and below, that Draw gives its
// background.
void CTextTable::InflateMargin(TableRect& rect) {
  rect.left -= 15;
  rect.right += 15;
  rect.top -= 10;
  rect.bottom += 10;
}

// The right and bottom edges lie outside. On false, result is untouched; on true it can still be
// -1, when the point is in the rectangle but beyond the last row or column.
bool CTextTable::HitTest(int x, int y, const TableRect& rect, int& result, bool useOwnRect) const {
  const TableRect& r = useOwnRect && !m_rect.IsEmpty() ? m_rect : rect;
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return false;
  result = CellAt(x - r.left, y - r.top);
  return true;
}

int CTextTable::CellAt(int x, int y) const {
  int row = -1;
  int top = 0;
  for (int r = 0; r < GetRowCount(); ++r) {
    const int h = GetRowHeight(r);
    if (y >= top && y < top + h) {
      row = r;
      break;
    }
    top += h;
  }
  int column = -1;
  int left = 0;
  // The column comes from the column widths alone, so a point in a spanning row can report a
  // column above 0 although the row has one cell.
  for (int c = 0; c < m_columns; ++c) {
    const int w = GetColumnWidth(c);
    if (x >= left && x < left + w) {
      column = c;
      break;
    }
    left += w;
  }
  if (row < 0 || column < 0) return -1;
  // Column 2 in row 3 gives 131075; dividing by 65536 gives the column and the remainder the row.
  return column * 65536 + row;
}

void CTextTable::DrawResultBoxes(TextTableDevice& dc, const CString& marks, const TableRect& cell,
                                 unsigned alignment) const {
  const ResultBoxRow boxes = LayoutResultBoxes(marks.GetLength(), cell, alignment);
  int x = boxes.left;
  for (int i = boxes.first; i < marks.GetLength(); ++i) {
    // A space draws nothing but still takes up its place.
    if (marks[i] != L' ') dc.ResultBox(x, cell.top, boxes.size, marks[i]);
    x += boxes.size + 2;
  }
}

void CTextTable::DrawImage(TextTableDevice& dc, const CString& name, const TableRect& cell) const {
  CString folder = installFolder;
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != L'\\') folder += L'\\';
  const CString path = folder + L"Images\\" + name;
  int w = 0, h = 0;
  if (!dc.ImageSize(path, w, h) || w <= 0 || h <= 0 || cell.Width() <= 0) return;
  int width = cell.Width();
  // The image first fills the cell's width, and only if that makes it too tall is it fitted to the
  // height, keeping its proportions. A 200 by 100 image in a 100 by 30 cell would be 50 high, so
  // it becomes 60 by 30 and starts 20 from the left.
  int height = static_cast<int>(static_cast<std::int64_t>(h) * width / w);
  if (height > cell.Height()) {
    height = cell.Height();
    width = static_cast<int>(static_cast<std::int64_t>(w) * height / h);
  }
  const int left = cell.left + (cell.Width() - width) / 2;
  dc.DrawImage(path, TableRect{left, cell.top, left + width, cell.top + height});
}

// Returns 0, or the first error from the engine; later cells are still drawn after an error.
int CTextTable::Draw(TextTableDevice& dc, const TableRect& destination, int flags) {
  TableRect d = destination;
  // A bounding rectangle narrower than the destination replaces it, position included, with its
  // bottom held to the destination's.
  if (!m_rect.IsEmpty() && m_rect.Width() < d.Width())
    d = TableRect{m_rect.left, m_rect.top, m_rect.right, std::min(m_rect.bottom, destination.bottom)};
  if (flags & kBackground) dc.FillBackground(TableRect{d.left - 15, d.top - 10, d.right + 15, d.bottom + 10});

  int result = 0;
  const int totalWidth = GetTotalWidth();
  for (int r = 0; r < GetRowCount(); ++r) {
    const std::vector<CString>& row = m_rows[static_cast<size_t>(r)];
    const unsigned rowFlags = GetRowFlags(r);
    for (int c = 0; c < static_cast<int>(row.size()); ++c) {
      TableRect cell = GetCellRect(r, c);
      cell.left += d.left;
      cell.right += d.left;
      cell.top += d.top;
      cell.bottom += d.top;
      if (row.size() == 1 && m_columns > 1) cell.right = cell.left + totalWidth;
      // Kept before the centring and the frame's inset change the cell, because the frame is drawn
      // around the full cell.
      const TableRect whole = cell;
      const CellFormat format = ReadCellFormat(row[static_cast<size_t>(c)], RowColour(r), m_defaultAlignment);
      const CString text = row[static_cast<size_t>(c)].Mid(format.textStart);
      // A text 20 high in a row from 100 to 140 starts at (240 - 20) / 2 = 110. The shading, boxes
      // and image start from this top as well.
      if (flags & kCentreVertically) cell.top = (cell.top + cell.bottom - CellHeight(r, c)) / 2;
      if (rowFlags & kFramed) {
        cell.left += 10;
        cell.right -= 10;
      }
      void* font = m_fonts[format.font];
      if (m_engine) {
        std::uint16_t error = 0;
        TableRect rect = cell;
        if (!EngineText(dc, font, text, rect, format.alignment | text_format::kEngineDraw, error) && result == 0)
          result = error;
        // With an engine only the text is put out; shading, result boxes, images, underlines and
        // frames need the device path below.
        continue;
      }
      std::uint32_t colour = format.colour;
      if (format.shaded) {
        dc.FillShading(cell);
        colour = 0;
      }
      if (format.kind == 1)
        DrawResultBoxes(dc, text, cell, format.alignment);
      else if (format.kind == 2)
        DrawImage(dc, text, cell);
      else
        dc.DrawText(font, text, cell, format.alignment | text_format::kWordBreak, colour);
      if (rowFlags & kUnderlined) dc.Line(cell.left, cell.bottom - 1, cell.right, cell.bottom - 1, 0xFFFFFF);
      if (rowFlags & kFramed)
        dc.Frame(TableRect{whole.left + 10, whole.top + 5, whole.right - 10, whole.bottom - 5}, 0xA0A0A0);
    }
  }
  return result;
}
