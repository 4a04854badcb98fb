/*
 * Turns the split fields of layout lines into plain records and chooses the factory that makes
 * them. A factory set by the program is used through a shared pointer that is not owned; while
 * that is null, the plain factory answers.
 */
#include "data/layout_items.h"

#include <atomic>

#include "data/layout_text.h"

CAnnouncementItem::CAnnouncementItem(const std::vector<CString>& fields) {
  if (fields.size() > 1) {
    const CString& numbers = fields[1];
    int pos = 0;
    // The position turns negative when no number is left and is tested before the part is used, so
    // "3/5" adds 3 and 5 and nothing after them.
    for (CString part = numbers.Tokenize(L"/", pos); pos >= 0; part = numbers.Tokenize(L"/", pos)) {
      m_targets.push_back(LayoutInt(part));
    }
  }
  for (size_t i = 2; i < fields.size(); ++i) m_texts.push_back(fields[i]);
}

bool CAnnouncementItem::CoversTarget(int target) const {
  for (int t : m_targets) {
    if (t == target) return true;
  }
  return false;
}

PlainGameRule::PlainGameRule(const std::vector<CString>& fields) : m_fields(fields) {
  // A field beyond the end of a short line reads as an empty string instead of indexing past the
  // vector.
  auto field = [&](size_t i) { return i < fields.size() ? fields[i] : CString(); };
  m_target = LayoutInt(field(1));
  m_trap = LayoutInt(field(2));
  m_name = field(3);
  m_imageName = field(6);
  const CString radii = field(5);
  const int first = radii.Find(L'/');
  const int second = first >= 0 ? radii.Find(L'/', first + 1) : -1;
  // For "4/6/hen" the slashes are at 1 and 3, so the name is "hen"; with fewer than two slashes it
  // stays empty.
  if (second >= 0) m_hitModel = radii.Mid(second + 1);
}

namespace {

class PlainItemFactory : public LayoutItemFactory {
 public:
  std::unique_ptr<GameRule> MakeGameRule(CWorldDefinition&, const std::vector<CString>& fields) override {
    return std::make_unique<PlainGameRule>(fields);
  }
  std::unique_ptr<GameFlightItem> MakeFlight(const CString& name, const CString& definition) override {
    return std::make_unique<PlainGameFlight>(name, definition);
  }
  std::unique_ptr<HitZoneItem> MakeHitZone(const std::vector<CString>& fields) override {
    return std::make_unique<PlainHitZone>(fields);
  }
  std::unique_ptr<LayoutPanel> MakeDrawItem(const std::vector<CString>& fields) override {
    return std::make_unique<PlainPanel>(fields);
  }
};

}  // namespace

LayoutItemFactory& PlainLayoutItems() {
  static PlainItemFactory factory;
  return factory;
}

namespace {
std::atomic<LayoutItemFactory*> g_defaultItems{nullptr};
}  // namespace

void SetDefaultLayoutItems(LayoutItemFactory* factory) { g_defaultItems = factory; }

LayoutItemFactory& DefaultLayoutItems() {
  // Loaded once, so the null test and the dereference use the same pointer even if another thread
  // sets a factory in between.
  LayoutItemFactory* factory = g_defaultItems;
  return factory != nullptr ? *factory : PlainLayoutItems();
}
