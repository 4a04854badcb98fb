/*
 * Keeps one pixel offset per projected target and lets the user nudge the chosen one. Load parses
 * the layout's setting into m_slots and lists the targets that qualify; Select makes one current
 * and calls Show, which sets the laser spot and draws the picture; OnCommand changes the slot and
 * calls Show again. Load has to run before Select, because Show indexes m_slots by target number.
 * The layout's setting is not written until Save formats the slots.
 */
#include "projector/projected_targets.h"

#include <cwchar>
#include <string>

#include "data/world_definition.h"
#include "modes/game_target.h"

namespace {

// wcstol has to consume the whole text, so 12 passes and 12x fails. The range check keeps the cast
// to int exact, and out stays untouched on failure.
bool PrecisionNumber(const std::wstring& text, int& out) {
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  const long v = std::wcstol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != L'\0' || v < -1000000 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

// With targetCount 2 the text "0,0 3,-2" gives three slots: 0,0 then 3,-2 then 0,0. A negative
// count still gives slot 0.
std::vector<PrecisionOffset> ParsePrecision(const CString& text, int targetCount) {
  std::vector<PrecisionOffset> slots(static_cast<size_t>(targetCount < 0 ? 0 : targetCount) + 1);
  const std::wstring all(text.View());
  size_t at = 0;
  size_t slot = 0;
  while (at < all.size() && slot < slots.size()) {
    if (all[at] == L' ') {
      ++at;
      continue;
    }
    const size_t end = all.find(L' ', at);
    const std::wstring item = all.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
    at = end == std::wstring::npos ? all.size() : end;
    const size_t comma = item.find(L',');
    PrecisionOffset offset;
    // Parsed into a local first: in "5,x" the 5 is read before the x fails, and the slot must
    // still stay 0, 0.
    if (comma != std::wstring::npos && item.find(L',', comma + 1) == std::wstring::npos &&
        PrecisionNumber(item.substr(0, comma), offset.x) && PrecisionNumber(item.substr(comma + 1), offset.y)) {
      slots[slot] = offset;
    }
    // A malformed item uses up its slot too, so the pairs after it stay with their own targets.
    ++slot;
  }
  return slots;
}

CString FormatPrecision(const std::vector<PrecisionOffset>& slots) {
  std::wstring out;
  for (const PrecisionOffset& s : slots) {
    if (!out.empty()) out += L' ';
    out += std::to_wstring(s.x) + L',' + std::to_wstring(s.y);
  }
  return CString(out.c_str());
}

namespace {

// The layout's game target of the target on its trap, when the trap is not placed in the room
// (x, y and z all 0): such a target stands where its own start puts it, one place on the wall.
CGameTarget* ProjectedStaticTarget(const CWorldDefinition& layout, int n, int* trapOut) {
  const LayoutTarget* target = layout.GetTarget(n);
  if (target == nullptr) return nullptr;
  const LayoutTrap* trap = layout.GetTrap(target->firstTrap);
  if (trap == nullptr) return nullptr;
  if (trap->x != 0 || trap->y != 0 || trap->z != 0) return nullptr;
  GameRule* rule = layout.FindScoringRule(n, target->firstTrap);
  if (rule == nullptr) return nullptr;
  if (trapOut != nullptr) *trapOut = target->firstTrap;
  return rule->AsGameTarget();
}

}  // namespace

void ProjectedTargetsCore::Load() {
  CWorldDefinition& layout = m_host.Layout();
  const int count = layout.GetTargetCount();
  m_slots = ParsePrecision(layout.ReadSetting(nullptr, L"Precision", L""), count);
  m_entries.clear();
  for (int n = 1; n <= count; ++n) {
    if (ProjectedStaticTarget(layout, n, nullptr) == nullptr) continue;
    m_entries.push_back(Entry{n, CString(layout.GetTarget(n)->name)});
  }
}

void ProjectedTargetsCore::Select(int target) {
  m_selected = target;
  m_host.SelectTarget(target);
  Show();
}

void ProjectedTargetsCore::Show() {
  // ShowSpot is not asked when nothing is selected; an error from it hides the buttons and leaves
  // the picture undrawn.
  if (m_selected <= 0 || m_host.ShowSpot(m_selected) != 0) {
    m_window.ShowAdjustment(false);
    return;
  }
  m_window.ShowAdjustment(true);
  int trap = 0;
  if (CGameTarget* target = ProjectedStaticTarget(m_host.Layout(), m_selected, &trap)) {
    target->ResetFlightTime();
    m_host.DrawTarget(trap, *target, m_slots[static_cast<size_t>(m_selected)]);
  }
}

void ProjectedTargetsCore::OnCommand(int id) {
  if (m_selected <= 0 || static_cast<size_t>(m_selected) >= m_slots.size()) return;
  PrecisionOffset& offset = m_slots[static_cast<size_t>(m_selected)];
  switch (id) {
    case kTargetsUp:
      // Pixel rows grow downwards, so up lowers y.
      --offset.y;
      break;
    case kTargetsDown:
      ++offset.y;
      break;
    case kTargetsLeft:
      --offset.x;
      break;
    case kTargetsRight:
      ++offset.x;
      break;
    case kTargetsReset:
      offset = PrecisionOffset{};
      break;
    default:
      // An unknown id leaves before Show, so spot and picture are not requested again.
      return;
  }
  Show();
}

bool ProjectedTargetsCore::Save() {
  return m_host.Layout().WriteSettingText(nullptr, L"Precision", FormatPrecision(m_slots));
}

void ProjectedTargetsCore::Finish() {
  m_host.SelectTarget(-1);
  m_host.StopUnit();
}
