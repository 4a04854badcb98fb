// Where the install dialog's pages live: the site creates the page host in the dialog's client
// area for a start address and reports the browser's navigation events to the pages' logic.
#pragma once

#include <windows.h>
#include <exdisp.h>

#include <memory>
#include <string>

#include "browser_host.h"
#include "html_doc.h"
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
  // The page host filling the dialog's client area, navigated to the address; null and the
  // failure when it cannot be created.
  virtual std::unique_ptr<IPageHost> Create(HWND dialog, const std::string& address, IPageEvents& events,
                                            HRESULT* error) = 0;
};

// The page host of the dialog: the web browser control in place, its events handed to the pages'
// logic, and its current document.
class CBrowserPage : public CHtmlDoc, private IBrowserEvents {
 public:
  explicit CBrowserPage(IPageEvents& events);
  ~CBrowserPage() override;

  // The control of the class in the dialog, navigated to the address.
  HRESULT Open(HWND dialog, const CLSID& control, const std::string& address);
  IWebBrowser2* Browser() const { return host_ ? host_->Browser() : nullptr; }
  // Without a document (a page still loading) the browser goes to the address, taken relative to
  // the page it was last sent to.
  void Navigate(const std::string& address) override;

 protected:
  // The browser's document, with the UI handler installed on it.
  ComRef<IHTMLDocument2> FetchDocument() override;
  bool BeforeNavigate(const std::wstring& address) override;
  void NavigateComplete(const std::wstring& address) override;

 private:
  IPageEvents& events_;
  ComRef<CMainDocHostUIHandler> handler_;
  ComRef<CMainDocSink> sink_;
  ComRef<CBrowserHost> host_;
  std::string page_;
};

// The web browser control's site: one CBrowserPage per dialog.
class CBrowserPageSite : public IPageSite {
 public:
  // control: the class of the control to host (the web browser).
  explicit CBrowserPageSite(const CLSID& control = CLSID_WebBrowser) : control_(control) {}
  std::unique_ptr<IPageHost> Create(HWND dialog, const std::string& address, IPageEvents& events,
                                    HRESULT* error) override;

 protected:
  virtual std::unique_ptr<CBrowserPage> MakePage(IPageEvents& events);

 private:
  CLSID control_;
};

}  // namespace q7
