// The tests' layout target record: what the sessions and round lists only pass around.
#pragma once
#include "platform/core/cstring.h"

struct LayoutTarget {
  CString name;
  int station = 0;
  int trapA = 0;
  int trapB = 0;
  int firstTrap = -1;
  bool gameTargetA = false;  // a game target flies instead of clay A
  bool gameTargetB = false;
};
