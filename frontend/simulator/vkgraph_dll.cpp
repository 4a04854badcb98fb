/*
 * Looks up the engine library's exports, stores them in a typed table and defines the operations
 * that need more than plain forwarding. BindEntries fills m_entries, and the operations call
 * through it. A null pointer there makes an operation answer kMissingEntry, except in RenderEx,
 * which falls back to Render.
 */
#include "simulator/vkgraph_dll.h"

#include <string_view>

namespace {

// The counts are sums written out as "0 +1 +1 ...": no parentheses around the terms.
#define VK_COUNT_ENTRY(name, operation, required, forwarding) +1            // NOLINT(bugprone-macro-parentheses)
// Each row adds its own flag, +1 or +0, so the sum is the number of required entries.
#define VK_COUNT_REQUIRED(name, operation, required, forwarding) +required  // NOLINT(bugprone-macro-parentheses)
// Adding or removing a row breaks the build until the count is changed too, and so does changing a
// required flag.
static_assert(0 VKGRAPH_ENTRIES(VK_COUNT_ENTRY) == kVKGraphEntryCount, "the entry table");
static_assert(0 VKGRAPH_ENTRIES(VK_COUNT_REQUIRED) == 25, "the required entries");
#undef VK_COUNT_REQUIRED
#undef VK_COUNT_ENTRY

// Both comparisons are false for NaN, so a coordinate that is not a number is refused as well.
bool Inside(float v) { return v > -CVKGraphDLL::kLookLimit && v < CVKGraphDLL::kLookLimit; }

}  // namespace

CVKGraphDLL::CVKGraphDLL(ModuleLoader& loader, const wchar_t* library) : CLoadDLL(loader, library) {}

// Every row is tried even after a required one is missing, and the table is stored either way. The
// answer 0 is what reports it as incomplete.
int CVKGraphDLL::BindEntries() {
  EntryTable table;
  bool complete = true;
#define VK_BIND(name, operation, required, forwarding)                                                          \
  {                                                                                                             \
    void* address =                                                                                             \
        std::string_view(#name) == "VKSimSaveMemory" ? GetEntryByOrdinal(kSaveMemoryOrdinal) : GetEntry(#name); \
    table.name = reinterpret_cast<decltype(table.name)>(address);                                               \
    if ((required) && !address) complete = false;                                                               \
  }
  VKGRAPH_ENTRIES(VK_BIND)
#undef VK_BIND
  m_entries = table;
  return complete ? 1 : 0;
}

std::uint16_t CVKGraphDLL::Look(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ) {
  // The target's coordinates are not tested, and the range test comes before the entry test, so a
  // bad eye answers 0 even without VKLook.
  if (!Inside(eyeX) || !Inside(eyeY) || !Inside(eyeZ)) return 0;
  if (!m_entries.VKLook) return kMissingEntry;
  return m_entries.VKLook(eyeX, eyeY, eyeZ, targetX, targetY, targetZ);
}

std::uint16_t CVKGraphDLL::RenderEx(void* window, std::int16_t renderNow, std::int16_t mode, OverlayCallback callback,
                                    std::uint32_t parameter) {
  if (m_entries.VKRenderEx) return m_entries.VKRenderEx(window, renderNow, mode, callback, parameter);
  return Render(window);
}

std::uint16_t CVKGraphDLL::SimTarget(const SimTargetRecord* target) {
  // A null target skips the laser request, which reads its fields, but is still handed to
  // VKSimTarget.
  if (m_entries.VKGetLaserPositionEx && target) {
    LaserPositionExRecord request{};
    request.size = sizeof request;
    request.u = target->x;
    request.v = target->y;
    request.head = target->head;
    m_entries.VKGetLaserPositionEx(&request);
  }
  if (!m_entries.VKSimTarget) return kMissingEntry;
  return m_entries.VKSimTarget(target);
}

std::uint16_t CVKGraphDLL::PrepareStreams(std::uint16_t count) {
  if (!m_entries.VKPrepareStreams) return kMissingEntry;
  return m_entries.VKPrepareStreams(count);
}

std::uint16_t CVKGraphDLL::SimStop(int) {
  if (!m_entries.VKSimStop) return kMissingEntry;
  return m_entries.VKSimStop();
}

std::uint16_t CVKGraphDLL::SimBackupMemory(SimBackupRequest* request, SimProgressCallback progress, std::int32_t user) {
  if (!m_entries.VKSimSaveMemory) return kMissingEntry;
  return m_entries.VKSimSaveMemory(request, progress, user);
}
