// The scenery kinds' makers: stands, trees, walls, fences and hills, registered with the object
// factory under their layout keywords. The designer registers them before it reads a layout.
#pragma once

namespace designer {

void RegisterSceneryKinds();

}  // namespace designer
