// Where the install dialog's pages live: the site creates the page host in the dialog's client
// area for a start address and reports the browser's navigation events to the pages' logic.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "install_pages.h"

namespace q7 {

class IPageEvents {
 public:
  virtual ~IPageEvents() = default;
  virtual CInstallPages::Navigation BeforeNavigate(const std::string& address) = 0;
  virtual void NavigateComplete(const std::string& address) = 0;
};

class IPageSite {
 public:
  virtual ~IPageSite() = default;
  // The page host filling the dialog's client area, navigated to the address; null when it cannot
  // be created.
  virtual std::unique_ptr<IPageHost> Create(HWND dialog, const std::string& address, IPageEvents& events) = 0;
};

// The web browser control's site. This build does not host the control in place yet, so it
// creates no page host.
class CBrowserPageSite : public IPageSite {
 public:
  std::unique_ptr<IPageHost> Create(HWND dialog, const std::string& address, IPageEvents& events) override;
};

}  // namespace q7
