// The layout chooser's list without a window: which rows the list shows (header rows and layout
// rows, by the layout index, the recent layouts, the categories of the "OpenLayout" texts, the
// collapsed headers and the search text), which buttons are enabled, whether Cancel may end the
// dialog, and the points of a header's triangle.
//
//   LayoutChooserList list(index, app, texts);     // texts: message n of section "OpenLayout"
//   list.Fill(L"skt");
//   for (const ChooserRow& row : list.Rows()) ... row.header or row.entry ...
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "designer/layout_index.h"
#include "platform/core/cstring.h"

class CAppData;

// Header ids: 1 the recent layouts, 3 the own layouts, 4 every shipped and imported layout,
// 10 to 20 the categories of messages 200 to 210.
enum ChooserHeader : int {
  kHeaderRecent = 1,
  kHeaderOwn = 3,
  kHeaderAll = 4,
  kFirstCategoryHeader = 10,
  kLastCategoryHeader = 20,
};
inline constexpr int kChooserHeaders = 21;

// A row: a header (id 1 to 20, entry null) or a layout (header 0).
struct ChooserRow {
  int header = 0;
  const LayoutIndexEntry* entry = nullptr;
  bool IsLayout() const { return entry != nullptr; }
};

class LayoutChooserList {
 public:
  using Texts = std::function<CString(unsigned message)>;
  LayoutChooserList(const CLayoutIndex& index, const CAppData& app, Texts texts);

  // The rows again for the search text (null or empty: none); the number of layouts counted
  // (every recent layout found in the index counts, shown or not).
  int Fill(const wchar_t* filter);
  // The rows of one category: the index's entries of a kind in the mask that match the
  // prefixes (null: all) and the filter, under the header (0: none). The rows added; 0 when the
  // header is collapsed.
  int AddCategory(std::uint32_t mask, const wchar_t* prefixes, const wchar_t* filter, int header);

  const std::vector<ChooserRow>& Rows() const { return m_rows; }
  bool IsCollapsed(int header) const { return header >= 0 && header < kChooserHeaders && m_collapsed[header]; }
  void Toggle(int header) {
    if (header > 0 && header < kChooserHeaders) m_collapsed[header] = !m_collapsed[header];
  }
  // What a row shows: a layout's name; a header's label (message 120 + id below 10, else message
  // 190 + id up to its first '|', nothing when it has none or starts with it).
  CString RowText(const ChooserRow& row) const;
  // The first row that shows this entry (an entry of the index or one of its label copies).
  int FindRow(const LayoutIndexEntry* entry) const;
  // Takes out the rows of an entry removed from the index (and of its label copies).
  void RemoveRowsOf(const LayoutIndexEntry* entry);
  // The index entry a row's entry stands for (its copy's original for a labelled row).
  const LayoutIndexEntry* IndexEntryOf(const LayoutIndexEntry* entry) const;

 private:
  const CLayoutIndex& m_index;
  const CAppData& m_app;
  Texts m_texts;
  std::array<bool, kChooserHeaders> m_collapsed{};
  std::vector<ChooserRow> m_rows;
  // Copies of index entries under a derived label, with the entry each stands for.
  std::vector<std::pair<std::unique_ptr<LayoutIndexEntry>, const LayoutIndexEntry*>> m_labels;

  void AddHeader(int header) { m_rows.push_back(ChooserRow{header, nullptr}); }
};

// The buttons' states: OK with a valid preview and a layout row selected; New Layout with a
// frame; Edit with a frame, a valid preview and a selected "editable" layout; Delete as Edit for
// an own layout while the index holds more than one entry.
struct ChooserButtons {
  bool ok = false, newLayout = false, edit = false, remove = false;
};
ChooserButtons ChooserButtonStates(bool hasFrame, bool previewValid, const LayoutIndexEntry* selected, int indexCount);

// Cancel while the current layout's file is gone is refused (message 132) as long as the index
// offers a layout to choose instead; otherwise it ends the dialog.
bool ChooserCancelRefused(const CString& currentPath, bool currentExists, const CLayoutIndex& index);

// The triangle of a header row whose vertical centre is c: pointing right when collapsed, down
// when expanded.
struct ChooserPoint {
  int x, y;
};
std::array<ChooserPoint, 3> ChooserTriangle(bool collapsed, int c);
