// What the projector's first-time page says about the monitors: message 304 when no projector
// monitor was found, 305 when one was found but fewer than two monitors are active (the desktop
// is not extended onto it), else 303.
#pragma once

inline int ProjectorFirstTimeMessage(bool projectorFound, int activeMonitors) {
  if (!projectorFound) return 304;
  return activeMonitors < 2 ? 305 : 303;
}
