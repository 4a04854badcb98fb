// VKGraph's backups of the unit's memories (".VKM" files): the request record and the two
// exports, reached by ordinal only (211 and 212).
#pragma once

#include <cstddef>
#include <cstdint>

#include "vkgraph.h"

struct SimBackupRequest {
  int32_t size;  // 584 in the 32-bit library
  const char* fileName;
  uint16_t flags;  // bits 0-5 the sections, bit 15 an automatic backup of an older unit
  uint16_t done;   // out: a bit per section done
  SimOpenRecord open;
};
#if defined(_WIN32)
static_assert(sizeof(SimBackupRequest) == 584, "SimBackupRequest");
static_assert(offsetof(SimBackupRequest, open) == 12, "SimBackupRequest.open");
#endif

extern "C" {
uint16_t VKAPI VKSimSaveMemory(SimBackupRequest* request, SimProgressCallback progress, int32_t user);
uint16_t VKAPI VKSimRestoreMemory(SimBackupRequest* request, SimProgressCallback progress, int32_t user);
}
