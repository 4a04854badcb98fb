// Test side of the users list: a frame's current shooter and gun as the main frame keeps them. It
// watches the list from its start (before any panel) and, when its shooter or gun is removed,
// takes the list's first shooter with his first gun, or his first gun, as the frame does.
#pragma once
#include "data/gun_details.h"
#include "data/user_details.h"

namespace vk::testing {

class CurrentShooterWatch : private UserListWatcher {
 public:
  explicit CurrentShooterWatch(CUserDetailsArray& users) : m_users(users) { Watch(users); }

  CUserDetails* user = nullptr;
  CGunDetails* gun = nullptr;

 private:
  void OnUserLeaving(CUserDetails& leaving) override {
    if (user == &leaving) {
      user = m_users.Get(0);
      gun = user != nullptr ? user->guns.Get(0) : nullptr;
    } else if (leaving.HasGun(gun)) {
      gun = user != nullptr ? user->guns.Get(0) : nullptr;
    }
  }
  void OnGunLeaving(CUserDetails&, CGunDetails& leaving) override {
    if (gun == &leaving) gun = user != nullptr ? user->guns.Get(0) : nullptr;
  }

  CUserDetailsArray& m_users;
};

}  // namespace vk::testing
