#include "projector/projected_targets.h"

#include <cwchar>
#include <string>

namespace {

bool PrecisionNumber(const std::wstring& text, int& out) {
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  const long v = std::wcstol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != L'\0' || v < -1000000 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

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
    if (comma != std::wstring::npos && item.find(L',', comma + 1) == std::wstring::npos &&
        PrecisionNumber(item.substr(0, comma), offset.x) && PrecisionNumber(item.substr(comma + 1), offset.y)) {
      slots[slot] = offset;
    }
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
