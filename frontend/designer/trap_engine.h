// What a trap asks of the scene engine to check and sample its clay's flight. The program binds
// the engine library for each computation (a temporary binding, loaded and dropped after use);
// native tests bind the fake engine. Records are the engine's own (vkgraph.h).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/cstring.h"
#include "vkgraph.h"

struct ClayRecord;

namespace designer {

// One engine binding, loaded, for the span of one computation.
class TrapEngine {
 public:
  virtual ~TrapEngine() = default;
  virtual std::uint16_t SimStop() = 0;
  virtual std::uint16_t DefineTrap(const TrapDefinition& definition) = 0;
  virtual std::uint16_t CalibrateTrap(std::uint32_t trap, const ClayParameters& clay) = 0;
  virtual std::uint16_t LaunchTrap(std::uint32_t trap, LaunchRecord& launch) = 0;
  virtual std::uint16_t GetClayPositionEx(std::uint32_t trap, ClayPositionRecordEx& sample) = 0;
  // Where the shooter of the trap's target stands and looks (the position requests that show the
  // clay in the room ask from there).
  virtual std::uint16_t SetTrapView(std::uint32_t trap, const TrapViewRecord& view) = 0;
  virtual std::uint16_t FreeTrap(std::uint32_t trap) = 0;
};

class TrapEngineSource {
 public:
  virtual ~TrapEngineSource() = default;
  // A temporary binding with its library loaded; none when the library does not load.
  virtual std::unique_ptr<TrapEngine> OpenTemporary() = 0;
  // The binding of the main window's second 3D view (a temporary one without a main window).
  virtual std::unique_ptr<TrapEngine> OpenSecondView() = 0;
  // The configuration object's clay list.
  virtual const std::vector<std::unique_ptr<ClayRecord>>& Clays() = 0;
  // A box for a trap outside a World (one read from a layout line before it is placed), through
  // the modal seam; the button pressed.
  virtual int ShowMessageBox(const CString& text, const CString& caption, unsigned style) = 0;
};

}  // namespace designer
