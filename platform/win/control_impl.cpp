#include "platform/win/control_impl.h"

#include <algorithm>

namespace {

thread_local std::vector<void*> t_running;  // one entry per handler in progress
thread_local std::vector<void*> t_deleted;  // destroyed while a handler ran

}  // namespace

namespace vk::win {

void EnterControl(void* object) { t_running.push_back(object); }

bool LeaveControl(void* object) {
    auto it = std::find(t_running.rbegin(), t_running.rend(), object);
    if (it != t_running.rend()) t_running.erase(std::next(it).base());
    return IsInControl(object);
}

bool IsInControl(void* object) { return std::find(t_running.begin(), t_running.end(), object) != t_running.end(); }

void MarkControlDeleted(void* object) { t_deleted.push_back(object); }

bool TakeControlDeleted(void* object) {
    auto it = std::find(t_deleted.begin(), t_deleted.end(), object);
    if (it == t_deleted.end()) return false;
    t_deleted.erase(it);
    return true;
}

}  // namespace vk::win
