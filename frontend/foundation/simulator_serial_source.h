// SimulatorSerialSource: the engine binding's query of the connected unit's serial number, for
// the parts of the foundation that name things after the unit (layout sharing).
#pragma once

class SimulatorSerialSource {
 public:
  virtual ~SimulatorSerialSource() = default;
  // False when no unit is connected.
  virtual bool GetUnitSerialNumber(int* serial) = 0;
};
