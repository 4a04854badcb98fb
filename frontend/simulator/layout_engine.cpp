/*
 * Passes the layouts' requests on to the engine binding and returns its status words unchanged.
 * Nothing is cached or checked here, so each result reflects the engine at the moment of the call.
 * Anchor records are recast in place, while the trap view is copied into the engine's own record
 * type first.
 */
#include "simulator/layout_engine.h"

#include <cstring>

#include "foundation/app_data.h"

// The anchor records are the engine's own under the data module's names (the engine's header
// declares them without their fields): the same bytes go through.

std::uint16_t VKGraphLayoutEngine::GetAnchorHeight(AnchorHeightRecord& request) {
  return m_engine.GetAnchorHeight(reinterpret_cast<AnchorHeightRequest*>(&request));
}

std::uint16_t VKGraphLayoutEngine::SetTrapView(std::uint32_t trap, const AnchorTrapView& view) {
  TrapViewRecord record{};
  // Compares sizes only: two fields swapped in one of the structs would still compile and reach
  // the engine exchanged, so keep both declarations in step.
  static_assert(sizeof record == sizeof view, "the trap view record");
  std::memcpy(&record, &view, sizeof record);
  return m_engine.SetTrapView(trap, &record);
}

std::uint16_t VKGraphLayoutEngine::Anchor(std::uint32_t trap, std::int16_t count, AnchorRequestEntry* entries,
                                          AnchorRequestHeader* header) {
  return m_engine.Anchor(trap, count, reinterpret_cast<AnchorPoint*>(entries),
                         reinterpret_cast<AnchorRequest*>(header));
}

std::uint16_t VKGraphLayoutEngine::GetLaserPositionEx(LaserPositionExRecord& request) {
  return m_engine.GetLaserPositionEx(&request);
}

std::uint16_t VKGraphLayoutEngine::SetLaserAdjust(std::uint16_t head, LaserAdjustEntry* entries, std::uint32_t count,
                                                  std::int16_t replace, std::uint32_t* refused) {
  return m_engine.SetLaserAdjust(head, entries, count, replace, refused);
}

std::uint16_t VKGraphLayoutEngine::GetLaserAdjust(std::uint16_t head, LaserAdjustEntry& query) {
  return m_engine.GetLaserAdjust(head, &query);
}

void VKGraphLayoutEngine::ReportEngineError(int error, const wchar_t* operation) {
  // The stored owner is added here, so callers pass just the error and the operation.
  m_engine.ReportEngineError(m_owner, error, operation);
}

std::uint32_t VKGraphLayoutEngine::GetUnitSerialNumber() { return m_engine.GetUnitSerialNumber(); }

int VKGraphLayoutEngine::GetHeadCount() { return m_engine.App().SimulatorHeadCount; }
