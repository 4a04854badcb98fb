// The layouts' engine seam (data/layout_services.h) over a binding of the engine library: the
// room stands' anchor requests and the saved laser positions go to the engine's entries as they
// are, the unit's serial number and head count come from the open unit.
#pragma once
#include <cstdint>

#include "data/layout_services.h"
#include "simulator/vkgraph_func.h"

class VKGraphLayoutEngine : public LayoutEngine {
 public:
  // owner: the window the engine's error boxes belong to (may be null).
  explicit VKGraphLayoutEngine(CVKGraphFunc& engine, void* owner = nullptr) : m_engine(engine), m_owner(owner) {}

  std::uint16_t GetAnchorHeight(AnchorHeightRecord& request) override;
  std::uint16_t SetTrapView(std::uint32_t trap, const AnchorTrapView& view) override;
  std::uint16_t Anchor(std::uint32_t trap, std::int16_t count, AnchorRequestEntry* entries,
                       AnchorRequestHeader* header) override;
  std::uint16_t GetLaserPositionEx(LaserPositionExRecord& request) override;
  std::uint16_t SetLaserAdjust(std::uint16_t head, LaserAdjustEntry* entries, std::uint32_t count, std::int16_t replace,
                               std::uint32_t* refused) override;
  std::uint16_t GetLaserAdjust(std::uint16_t head, LaserAdjustEntry& query) override;
  void ReportEngineError(int error, const wchar_t* operation) override;
  std::uint32_t GetUnitSerialNumber() override;
  int GetHeadCount() override;

 private:
  CVKGraphFunc& m_engine;
  void* m_owner;
};
