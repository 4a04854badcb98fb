#include "designer/scenery_kinds.h"

#include "designer/fence.h"
#include "designer/hill.h"
#include "designer/stand.h"
#include "designer/tree.h"
#include "designer/wall.h"

namespace designer {

void RegisterSceneryKinds() {
  WorldObject::RegisterMaker(L"stand", &Stand::Make);
  WorldObject::RegisterMaker(L"tree", &Tree::Make);
  WorldObject::RegisterMaker(L"wall", &Wall::Make);
  WorldObject::RegisterMaker(L"fence", &Fence::Make);
  WorldObject::RegisterMaker(L"hill", &Hill::Make);
}

}  // namespace designer
