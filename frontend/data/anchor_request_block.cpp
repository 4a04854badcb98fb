/*
 * Builds and sends an anchor request: AddTargets fills a fixed-size entry array, SetLimits and
 * SetOptions fill the header, and ComputeTrap passes both to the context and copies two results
 * out. Entries, header and option flags persist between calls, so set them before the ComputeTrap
 * that should use them.
 */
#include "data/anchor_request_block.h"

#include <algorithm>

CAnchorRequestBlock::CAnchorRequestBlock(int capacity, double unitFactor)
    : m_entries(static_cast<size_t>(std::max(capacity, 0))), m_unitFactor(unitFactor) {
  m_header.size = sizeof(AnchorRequestHeader);
}

// Restarts the list, then reads numbers up to a zero, skipping those without an anchor. The mask's
// bits are positions in anchors, not target numbers: matches at positions 0 and 2 return 5.
int CAnchorRequestBlock::AddTargets(const std::uint16_t* numbers, const std::vector<AnchorPointValues>& anchors) {
  m_count = 0;
  m_flaggedCount = 0;
  int mask = 0;
  if (numbers == nullptr) {
    return mask;
  }
  for (; *numbers != 0; ++numbers) {
    const auto found = std::find_if(anchors.begin(), anchors.end(),
                                    [n = *numbers](const AnchorPointValues& a) { return a.number == n; });
    if (found == anchors.end()) {
      continue;
    }
    if (m_count < static_cast<int>(m_entries.size())) {
      AnchorRequestEntry& entry = m_entries[static_cast<size_t>(m_count++)];
      entry = AnchorRequestEntry{};
      entry.x = found->position[0];
      entry.y = found->position[1];
      entry.z = found->position[2];
      entry.alongWall = static_cast<float>(found->alongWall * m_unitFactor);
      entry.height = static_cast<float>(found->height);
      entry.wall = found->wall;
      if (found->flagged) {
        ++m_flaggedCount;
      }
    }
    // Set even when the entry array is full, so the mask can cover more anchors than m_count.
    mask |= 1 << (static_cast<int>(found - anchors.begin()) & 31);
  }
  return mask;
}

// Each character's code is one target number; a null text leaves the list empty and returns 0.
int CAnchorRequestBlock::AddTargets(const wchar_t* numbers, const std::vector<AnchorPointValues>& anchors) {
  std::vector<std::uint16_t> list;
  for (; numbers != nullptr && *numbers != 0; ++numbers) {
    list.push_back(static_cast<std::uint16_t>(*numbers));
  }
  list.push_back(0);
  return AddTargets(list.data(), anchors);
}

// An option whose bit is clear keeps its earlier value, but the flags themselves are replaced.
int CAnchorRequestBlock::SetOptions(int flags, double v8, double v16, double v32, double v64) {
  if (flags & 0x8) {
    m_header.options[0] = static_cast<float>(v8);
  }
  if (flags & 0x10) {
    m_header.options[1] = static_cast<float>(v16);
  }
  if (flags & 0x20) {
    m_header.options[2] = static_cast<float>(v32);
  }
  if (flags & 0x40) {
    m_header.options[3] = static_cast<float>(v64);
  }
  m_optionFlags = flags;
  return 0;
}

int CAnchorRequestBlock::SetLimits(double a, double b, double c, double d) {
  // Only the first and third limits are scaled, like alongWall in the entries.
  m_header.limit1 = static_cast<float>(a * m_unitFactor);
  m_header.limit2 = static_cast<float>(b);
  m_header.limit3 = static_cast<float>(c * m_unitFactor);
  m_header.limit4 = static_cast<float>(d);
  return 0;
}

int CAnchorRequestBlock::ComputeTrap(AnchorRequestContext& context, int trap, int index, double value, int standNumber,
                                     float out[2], int flags) {
  // A positive index is a target to look up; otherwise it is a negated station, so -3 means
  // station 3 and 0 is refused below.
  const int station = index > 0 ? context.GetTargetStation(index) : -index;
  m_header.flags = static_cast<std::uint16_t>(flags | m_optionFlags | 0x1800);
  m_header.value = static_cast<float>(value);
  if (station < 1 || station > context.GetStationCount()) {
    return kBadStation;
  }
  AnchorTrapView view{};
  view.size = sizeof(AnchorTrapView);
  if (!context.GetTrapStandPosition(standNumber, station, view.x, view.y, view.heading)) {
    return kBadStation;
  }
  view.value = static_cast<float>(value);
  // Without the trap's view the anchor call would place the trap from a stale one.
  if (const int error = context.SetTrapView(trap, view)) {
    return error;
  }
  // With a flagged entry the count becomes a code: -1 for one entry, -2 for more.
  int count = m_count;
  if (m_flaggedCount > 0) {
    count = m_count >= 2 ? -2 : -1;
  }
  const int result = context.Anchor(trap, count, m_entries.data(), &m_header);
  if (result == 0 && out != nullptr) {
    out[0] = m_header.results[0];
    out[1] = m_header.results[1];
  }
  return result;
}

const AnchorRequestEntry* CAnchorRequestBlock::GetEntry(int n) const {
  return n >= 0 && n < m_count ? &m_entries[static_cast<size_t>(n)] : nullptr;
}
