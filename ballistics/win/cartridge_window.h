// The cartridge views' window side: a view takes the caller's window over by subclassing it,
// paints it with OpenGL from the window's own thread, and paces its frames from a render thread
// of its own that posts WM_USER+1.
#pragma once

#include "ballistics/view_list.h"

#include <windows.h>

namespace trajex {

class WinViewPlatform : public IViewPlatform {
 public:
  std::unique_ptr<CartridgeView> Attach(void* window, const void* viewData, const std::vector<uint8_t>& stamp,
                                        unsigned stampSerial, const BulletData& bullet,
                                        const CaseData& caseData) override;
};

// Milliseconds of the views' clock.
int64_t ViewClockMs();

}  // namespace trajex
