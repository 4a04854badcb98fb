// CTextTable: text laid out as a small table and drawn over a picture (score tables on the
// projected scene, messages over the 3D view, arcade menus).
//
//   CTextTable table(nullptr, L"*1*=Round {round}|#FF0000%1%/0x1\r\n-Total|12", 400);
//   table.AddVariable(L"round", L"3");  table.Reset(text, 0);
//   table.Measure(device, 0, 300);  table.Draw(device, dest, CTextTable::kBackground);
//
// Lines are rows, "|" separates cells, "{name}" inserts a variable (any case; an unknown one
// vanishes, an unclosed "{" ends the cell). A cell's prefix chooses its font slot "*2*", colour
// "#RRGGBB", kind "%1%" (0 text, 1 result boxes, 2 an image of the install folder's "Images\"),
// alignment "=" "<" ">", shading "~"; "-" does nothing and "$" ends the prefix.
//
// Measuring and drawing go through a TextTableDevice (GDI in win/text_table_gdi.h, a recording
// double in the tests), or, with an engine binding, the engine's text output onto its window.
// Portable.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/simulator_control_services.h"
#include "platform/core/cstring.h"

struct TableRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
};

// DrawText format bits the table uses.
namespace text_format {
constexpr unsigned kLeft = 0x0;
constexpr unsigned kCenter = 0x1;
constexpr unsigned kRight = 0x2;
constexpr unsigned kWordBreak = 0x10;
constexpr unsigned kCalcRect = 0x400;
constexpr unsigned kAlignMask = 0x3;
// The engine's text output: bit 31 marks UTF-16 text.
constexpr std::uint32_t kEngineMeasure = 0x80000410;
constexpr std::uint32_t kEngineDraw = 0x80000010;
}  // namespace text_format

// What a table measures and draws with. Fonts are the caller's handles (HFONT on Windows).
class TextTableDevice {
 public:
  virtual ~TextTableDevice() = default;
  // The device context handed to the engine's text output.
  virtual void* Handle() = 0;
  // Word-wrapped text in the font: rect's right and bottom become the text's extent.
  virtual void MeasureText(void* font, const CString& text, TableRect& rect) = 0;
  virtual void DrawText(void* font, const CString& text, const TableRect& rect, unsigned format,
                        std::uint32_t colour) = 0;
  // The translucent rounded background (ARGB 0xC0404040, corner radius 10).
  virtual void FillBackground(const TableRect& rect) = 0;
  // The light grey shading of a "~" cell.
  virtual void FillShading(const TableRect& rect) = 0;
  virtual void Line(int x1, int y1, int x2, int y2, std::uint32_t colour) = 0;
  virtual void Frame(const TableRect& rect, std::uint32_t colour) = 0;
  // One result box of size n at (x, y): white with a black outline, and the mark of the
  // character ('/', '0', 'x', '1', '2'; anything else an empty box).
  virtual void ResultBox(int x, int y, int n, wchar_t mark) = 0;
  // The image file's size in pixels; false when it cannot be read.
  virtual bool ImageSize(const CString& path, int& width, int& height) = 0;
  virtual void DrawImage(const CString& path, const TableRect& rect) = 0;
};

struct CellFormat {
  unsigned alignment = 0;           // text_format::kLeft, kCenter or kRight
  int font = 0;                     // slot 0 to 5
  int kind = 0;                     // 0 text, 1 result boxes, 2 image; 3 to 9 drawn as text
  bool shaded = false;              // light grey background, black text
  std::uint32_t colour = 0xFFFFFF;  // 0x00BBGGRR
  int textStart = 0;                // where the drawn text begins
};

// Reads a cell's prefix.
CellFormat ReadCellFormat(const CString& cell, std::uint32_t rowColour, unsigned defaultAlignment);

// The result boxes of a cell: box size, the first character shown and the first box's left.
struct ResultBoxRow {
  int size;
  int first;
  int left;
};
ResultBoxRow LayoutResultBoxes(int characters, const TableRect& cell, unsigned alignment);

class CTextTable {
 public:
  enum DrawFlags { kBackground = 1, kCentreVertically = 2 };
  enum RowFlags { kUnderlined = 1, kFramed = 2 };
  static constexpr int kFontSlots = 6;
  static constexpr int kResetRows = 20;

  // The install folder, where kind-2 cells find "Images\<name>".
  CString installFolder;

  CTextTable(SimulatorControlServices* engine, const wchar_t* text, int maximumWidth);
  ~CTextTable() = default;
  CTextTable(const CTextTable&) = delete;
  CTextTable& operator=(const CTextTable&) = delete;

  void Reset(const wchar_t* text, int maximumWidth);
  void CreateRows(int count, int maximumWidth);
  void Clear();
  void SetText(const wchar_t* text);
  int SetRow(int row, const wchar_t* text, int height, unsigned flags);
  void SetCell(int row, int column, const wchar_t* text, unsigned flags);
  void SetCellMarked(int row, int column, bool marked);
  void AddVariable(const wchar_t* name, const wchar_t* value);
  void ClearVariables() { m_variables.clear(); }
  void SetFont(int slot, void* font);
  void SetRowColour(int row, std::uint32_t colour);
  void SetRowHeight(int row, int height);
  void SetRect(const TableRect* rect);
  // The bounding rectangle (empty when none is set).
  const TableRect& GetBoundingRect() const { return m_rect; }
  void SetDefaultAlignment(unsigned alignment) { m_defaultAlignment = alignment; }

  void Measure(TextTableDevice& dc, int targetWidth, int widthLimit);
  int Draw(TextTableDevice& dc, const TableRect& destination, int flags);

  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  int GetColumnCount() const { return m_columns; }
  int GetCellCount(int row) const;
  CString GetCell(int row, int column) const;
  unsigned GetRowFlags(int row) const;
  int GetRowHeight(int row) const;
  int GetMaximumWidth() const { return m_maximumWidth; }
  int GetColumnWidth(int column) const;
  int GetTotalWidth() const;
  int GetTotalHeight() const;
  TableRect GetCellRect(int row, int column) const;
  static void InflateMargin(TableRect& rect);
  bool HitTest(int x, int y, const TableRect& rect, int& result, bool useOwnRect) const;
  // column * 65536 + row, or -1.
  int CellAt(int x, int y) const;

 private:
  struct Pair {
    CString name, value;
  };
  std::vector<std::vector<CString>> m_rows;
  SimulatorControlServices* m_engine;
  int m_maximumWidth = 0;
  int m_columns = 0;
  std::vector<int> m_cellWidths;  // rows x columns of the last measuring
  std::vector<int> m_cellHeights;
  int m_measuredColumns = 0;
  std::vector<int> m_rowHeights;
  std::vector<std::uint32_t> m_rowColours;  // empty: no per-row arrays
  std::vector<unsigned> m_rowFlags;
  int m_fixedRowHeights = -1;
  unsigned m_defaultAlignment = 0;
  TableRect m_rect;
  void* m_fonts[kFontSlots] = {};
  std::vector<Pair> m_variables;

  void MakeRowArrays(size_t count);
  void GrowRowArrays();
  std::vector<CString> ParseRow(const wchar_t* text, size_t length, bool& underlined) const;
  CString Substitute(const CString& cell) const;
  int CellWidth(int row, int column) const;
  int CellHeight(int row, int column) const;
  std::uint32_t RowColour(int row) const;
  bool EngineText(TextTableDevice& dc, void* font, const CString& text, TableRect& rect, std::uint32_t flags,
                  std::uint16_t& error) const;
  void DrawResultBoxes(TextTableDevice& dc, const CString& marks, const TableRect& cell, unsigned alignment) const;
  void DrawImage(TextTableDevice& dc, const CString& name, const TableRect& cell) const;
};
