/*
 * Implements the Windows side of the reader/writer lock by handing each call to the system's slim
 * lock, kept in the object's one pointer field.
 */
#include "platform/core/shared_mutex.h"

#include <windows.h>

namespace vk {

static_assert(sizeof(SRWLOCK) == sizeof(void*), "a slim lock is one pointer");

namespace {
// The header holds a plain void* and so needs no windows.h.
PSRWLOCK Srw(void** p) { return reinterpret_cast<PSRWLOCK>(p); }
}  // namespace

void SharedMutex::lock() { AcquireSRWLockExclusive(Srw(&srw_)); }
bool SharedMutex::try_lock() { return TryAcquireSRWLockExclusive(Srw(&srw_)) != 0; }
void SharedMutex::unlock() { ReleaseSRWLockExclusive(Srw(&srw_)); }
void SharedMutex::lock_shared() { AcquireSRWLockShared(Srw(&srw_)); }
bool SharedMutex::try_lock_shared() { return TryAcquireSRWLockShared(Srw(&srw_)) != 0; }
void SharedMutex::unlock_shared() { ReleaseSRWLockShared(Srw(&srw_)); }

}  // namespace vk
