// "FONT" and the 3D text statements. Scene fonts are made from the graphics library's outline
// glyphs, which this build does not have yet; until they come, no font can be selected.
#include "world_run.h"

namespace vk::engine {

bool WorldRun::TextStatement(uint16_t token) { return Fail(kErrNoFontSelected); }

}  // namespace vk::engine
