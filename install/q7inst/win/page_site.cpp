/*
 * Hosts the web browser control as the dialog's page and passes its navigation events to the
 * pages' logic. The site makes a page and opens it; from then on the browser's events arrive as
 * wide addresses, are converted to UTF-8 and answered by IPageEvents. A new page drops the cached
 * document, so the next use fetches the current one.
 */
#include "page_site.h"

#include <mshtmhst.h>

#include "win_profile.h"

namespace q7 {

CBrowserPage::CBrowserPage(IPageEvents& events)
    : events_(events), handler_(new CMainDocHostUIHandler), sink_(new CMainDocSink(*this)) {}

CBrowserPage::~CBrowserPage() {
  // The sink is reference-counted and may outlive this object, so it is cut off before closing can
  // raise more events.
  sink_->Detach();
  if (host_) host_->Close();
}

HRESULT CBrowserPage::Open(HWND dialog, const CLSID& control, const std::string& address) {
  page_ = address;
  host_ = ComRef<CBrowserHost>(new CBrowserHost(dialog, *handler_.Get()));
  const HRESULT result = host_->Open(control, *sink_.Get(), Wide(address));
  // Without a host Browser() gives null, which the other methods test for.
  if (FAILED(result)) host_.Reset();
  return result;
}

void CBrowserPage::Navigate(const std::string& address) {
  if (Document()) {
    CHtmlDoc::Navigate(address);
    return;
  }
  IWebBrowser2* browser = Browser();
  if (!browser) return;
  // Remembered, so the next relative address is resolved against this one.
  page_ = PageAddress(page_, address);
  VARIANT url;
  VariantInit(&url);
  url.vt = VT_BSTR;
  url.bstrVal = SysAllocString(Wide(page_).c_str());
  browser->Navigate2(&url, nullptr, nullptr, nullptr, nullptr);
  VariantClear(&url);
}

ComRef<IHTMLDocument2> CBrowserPage::FetchDocument() {
  ComRef<IDispatch> dispatch;
  IWebBrowser2* browser = Browser();
  if (!browser || FAILED(browser->get_Document(dispatch.Out()))) return {};
  auto document = Query<IHTMLDocument2>(dispatch.Get(), IID_IHTMLDocument2);
  // The handler belongs to a document, not to the browser, so each newly fetched one gets it.
  if (auto custom = Query<ICustomDoc>(document.Get(), __uuidof(ICustomDoc))) custom->SetUIHandler(handler_.Get());
  return document;
}

bool CBrowserPage::BeforeNavigate(const std::wstring& address) {
  const std::string text = Utf8(address);
  // The result tells the browser whether to cancel: true stops the navigation. Only NewPage
  // changes page_, the base for relative addresses.
  switch (events_.BeforeNavigate(text)) {
    case CInstallPages::Navigation::Cancel:
      return true;
    case CInstallPages::Navigation::NewPage:
      Clear();
      page_ = text;
      return false;
    case CInstallPages::Navigation::Go:
      return false;
  }
  return false;
}

void CBrowserPage::NavigateComplete(const std::wstring& address) {
  Clear();  // the browser's document is the new page's from now on
  events_.NavigateComplete(Utf8(address));
}

std::unique_ptr<CBrowserPage> CBrowserPageSite::MakePage(IPageEvents& events) {
  return std::make_unique<CBrowserPage>(events);
}

std::unique_ptr<IPageHost> CBrowserPageSite::Create(HWND dialog, const std::string& address, IPageEvents& events,
                                                    HRESULT* error) {
  std::unique_ptr<CBrowserPage> page = MakePage(events);
  const HRESULT result = page->Open(dialog, control_, address);
  if (error) *error = result;
  // The failed page is destroyed on return; the caller learns the reason only through error.
  if (FAILED(result)) return nullptr;
  return page;
}

}  // namespace q7
