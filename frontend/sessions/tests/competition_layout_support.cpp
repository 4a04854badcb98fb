// A real layout for the competition dialogs' Windows test, made apart from the fake frame (whose
// stand-in layout records have the real ones' names).
#include <memory>

#include "data/world_definition.h"

std::shared_ptr<CWorldDefinition> MakeCompetitionTestLayout(CAppData& app) {
  return std::make_shared<CWorldDefinition>(app);
}
