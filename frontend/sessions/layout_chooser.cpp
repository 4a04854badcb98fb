/*
 * Builds the chooser's rows in one pass over the recent layouts, the own layouts, the text-defined
 * categories and the full list, and answers questions about those rows. Rows hold bare pointers,
 * either to entries of the index or to relabelled copies owned by m_labels, so a caller that needs
 * the real entry goes through IndexEntryOf. Fill has to run again after a header is toggled, since
 * Toggle changes only the flag. The functions at the end work out button states, the Cancel rule
 * and the triangle from their arguments alone.
 */
#include "sessions/layout_chooser.h"

#include "foundation/app_data.h"

namespace {

constexpr unsigned kHeaderLabelBase = 120;      // + header id below 10
constexpr unsigned kCategoryMessageBase = 190;  // + header id 10 to 20
constexpr int kRecentLayouts = 10;
constexpr std::uint32_t kSelectableKinds = kLayoutShipped | kLayoutDesigned | kLayoutImported;

// Layouts that only the test plate and the training set open.
bool IsHiddenFromCategories(const LayoutIndexEntry& e) {
  // The plate's name must match whole, the training set's by its first 8 characters, so "Training
  // 2" is hidden too. Case is ignored.
  return e.name.CompareNoCase(L"testplate") == 0 || e.name.Left(8).CompareNoCase(L"training") == 0;
}

// Two's complement keeps just the lowest set bit: 6 (binary 110) gives 2, and 0 gives 0.
std::uint32_t LowestBit(std::uint32_t mask) { return mask & (~mask + 1); }

}  // namespace

// The index and the app are kept by reference and must outlive the list.
LayoutChooserList::LayoutChooserList(const CLayoutIndex& index, const CAppData& app, Texts texts)
    : m_index(index), m_app(app), m_texts(std::move(texts)) {}

int LayoutChooserList::Fill(const wchar_t* filter) {
  if (filter != nullptr && *filter == 0) filter = nullptr;
  m_rows.clear();
  // This frees the label copies, so entry pointers taken from labelled rows before this call are
  // no longer valid.
  m_labels.clear();
  int counted = 0;
  bool recentHeader = false;
  // The recent layouts end at the first whose file is gone.
  for (int i = 0; i < kRecentLayouts; ++i) {
    const CString* recent = m_app.GetRecentLayout(i, false);
    if (recent == nullptr) break;
    const LayoutIndexEntry* entry = m_index.FindByPath(*recent);
    // A recent layout that the index does not know is skipped without ending the list.
    if (entry == nullptr) continue;
    ++counted;
    if (!recentHeader) {
      AddHeader(kHeaderRecent);
      recentHeader = true;
    }
    if (m_collapsed[kHeaderRecent]) break;
    if (filter == nullptr || entry->MatchesSearch(filter)) m_rows.push_back(ChooserRow{0, entry});
  }
  counted += AddCategory(kLayoutDesigned, nullptr, filter, kHeaderOwn);
  for (int n = kFirstCategoryHeader; n <= kLastCategoryHeader; ++n) {
    const CString definition = m_texts(kCategoryMessageBase + static_cast<unsigned>(n));
    const int bar = definition.Find(L'|');
    if (bar >= 0) counted += AddCategory(kLayoutShipped | kLayoutImported, definition.Mid(bar + 1), filter, n);
  }
  // This header is added even when nothing follows it. AddCategory then gets header 0, which skips
  // its own header and collapse handling, hence the collapse test here.
  AddHeader(kHeaderAll);
  if (!m_collapsed[kHeaderAll]) counted += AddCategory(kLayoutShipped | kLayoutImported, nullptr, filter, 0);
  return counted;
}

int LayoutChooserList::AddCategory(std::uint32_t mask, const wchar_t* prefixes, const wchar_t* filter, int header) {
  if (filter != nullptr && *filter == 0) filter = nullptr;
  int added = 0;
  for (int i = 0; i < m_index.Count(); ++i) {
    const LayoutIndexEntry* entry = m_index.Get(i);
    if ((entry->kind & mask) == 0) continue;
    CString label;
    if (!m_index.MatchesCategory(*entry, prefixes, true, prefixes != nullptr ? &label : nullptr)) continue;
    if (filter != nullptr && !entry->MatchesSearch(filter)) continue;
    if (IsHiddenFromCategories(*entry)) continue;
    // The header waits for the first entry that passes every test, so a category without matches
    // shows no header.
    if (added == 0 && header > 0 && header <= kLastCategoryHeader) {
      AddHeader(header);
      if (m_collapsed[static_cast<size_t>(header)]) return 0;
    }
    const LayoutIndexEntry* shown = entry;
    if (prefixes != nullptr && !label.IsEmpty()) {
      auto copy = std::make_unique<LayoutIndexEntry>(*entry);
      copy->name = label;
      // The copy's kind comes from the mask, not from the entry: it is the lowest kind bit the
      // category asked for.
      copy->kind = LowestBit(mask);
      shown = copy.get();
      // The row's pointer stays good because moving the unique_ptr, or growing the vector, does
      // not move the copy itself.
      m_labels.emplace_back(std::move(copy), entry);
    }
    m_rows.push_back(ChooserRow{0, shown});
    ++added;
  }
  return added;
}

CString LayoutChooserList::RowText(const ChooserRow& row) const {
  if (row.entry != nullptr) return row.entry->name;
  if (row.header <= 0) return CString();
  if (row.header < kFirstCategoryHeader) return m_texts(kHeaderLabelBase + static_cast<unsigned>(row.header));
  const CString definition = m_texts(kCategoryMessageBase + static_cast<unsigned>(row.header));
  const int bar = definition.Find(L'|');
  return bar > 0 ? definition.Left(bar) : CString();
}

const LayoutIndexEntry* LayoutChooserList::IndexEntryOf(const LayoutIndexEntry* entry) const {
  for (const auto& label : m_labels)
    if (label.first.get() == entry) return label.second;
  return entry;
}

int LayoutChooserList::FindRow(const LayoutIndexEntry* entry) const {
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].entry != nullptr && IndexEntryOf(m_rows[i].entry) == entry) return static_cast<int>(i);
  return -1;
}

void LayoutChooserList::RemoveRowsOf(const LayoutIndexEntry* entry) {
  // Walking backwards keeps the indexes still to be visited right after an erase. Header rows
  // stay, even with no layouts left below them.
  for (size_t i = m_rows.size(); i-- > 0;)
    if (m_rows[i].entry != nullptr && IndexEntryOf(m_rows[i].entry) == entry)
      m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(i));
}

ChooserButtons ChooserButtonStates(bool hasFrame, bool previewValid, const LayoutIndexEntry* selected, int indexCount) {
  ChooserButtons b;
  b.ok = previewValid && selected != nullptr;
  b.newLayout = hasFrame;
  // b.ok already implies a selected entry, so the pointer is not read when null; b.remove relies
  // on the same chain.
  b.edit = hasFrame && b.ok && (selected->options & kLayoutOptionEditable) != 0;
  b.remove = b.edit && selected->kind == kLayoutDesigned && indexCount > 1;
  return b;
}

bool ChooserCancelRefused(const CString& currentPath, bool currentExists, const CLayoutIndex& index) {
  if (currentPath.IsEmpty() || currentExists) return false;
  for (int i = 0; i < index.Count(); ++i)
    if ((index.Get(i)->kind & kSelectableKinds) != 0) return true;
  return false;
}

std::array<ChooserPoint, 3> ChooserTriangle(bool collapsed, int c) {
  // With c = 10 the collapsed points are (3,6), (9,10), (3,14); the expanded ones are (3,6),
  // (11,6), (7,13).
  if (collapsed) return {ChooserPoint{3, c - 4}, ChooserPoint{9, c}, ChooserPoint{3, c + 4}};
  return {ChooserPoint{3, c - 4}, ChooserPoint{11, c - 4}, ChooserPoint{7, c + 3}};
}
