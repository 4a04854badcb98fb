// ProjectorMessageTarget: a text shown on the projector's wall picture, so that a shooter at the
// wall sees what the front-end waits for (a password, for one). The projector window implements
// it; dialogs that take one may be given none.
#pragma once
#include "platform/core/cstring.h"

class ProjectorMessageTarget {
 public:
  virtual ~ProjectorMessageTarget() = default;
  // Shows the text until cleared or replaced; flags as the projector view takes them.
  virtual void ShowMessage(const CString& text, unsigned flags) = 0;
  virtual void ClearMessage() = 0;
};
