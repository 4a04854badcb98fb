/*
 * Resets a shot by assigning a new one, so the constructor's record.size is set again.
 */
#include "results/replay_shot.h"

void CReplayShot::Clear() { *this = CReplayShot(); }
