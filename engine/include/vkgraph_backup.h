// VKGraph's backups of the unit's memories (".VKM" files): the request record and the two
// exports, reached by ordinal only (211 and 212).
#pragma once

#include <cstddef>
#include <cstdint>

#include "vkgraph.h"

// SimBackupRequest is declared in vkgraph.h, where the engine binding reads it too.
#if defined(_WIN32)
static_assert(sizeof(SimBackupRequest) == 584, "SimBackupRequest");
static_assert(offsetof(SimBackupRequest, open) == 12, "SimBackupRequest.open");
#endif

extern "C" {
uint16_t VKAPI VKSimSaveMemory(SimBackupRequest* request, SimProgressCallback progress, int32_t user);
uint16_t VKAPI VKSimRestoreMemory(SimBackupRequest* request, SimProgressCallback progress, int32_t user);
}
