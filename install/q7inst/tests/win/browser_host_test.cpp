// The web browser control's host under Wine: the control made, in place in its window, its events
// connected and a navigation reported before it happens; failures undo what was made; the sink's
// and the UI handler's answers.
#include "browser_host.h"

#include <windows.h>
#include <exdispid.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_control.h"
#include "thread_windows.h"

namespace q7 {
namespace {

class Recorder : public IBrowserEvents {
 public:
  std::vector<std::wstring> before, complete;
  // Links are taken, pages are not.
  bool BeforeNavigate(const std::wstring& address) override {
    before.push_back(address);
    return address.rfind(L"q7inst:", 0) == 0;
  }
  void NavigateComplete(const std::wstring& address) override { complete.push_back(address); }
};

// Another sink on the control: the ids of every event it sends.
class Listener final : public IDispatch {
 public:
  std::vector<DISPID> ids;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2 ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  // Lives on the test's stack.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    ids.push_back(id);
    return S_OK;
  }
};

class BrowserHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    windowsBefore = testing::ThreadWindows();
    RECT area{0, 0, 500, 400};
    AdjustWindowRect(&area, WS_POPUP, FALSE);
    window = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, area.right - area.left, area.bottom - area.top,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    handler = ComRef<CMainDocHostUIHandler>(new CMainDocHostUIHandler);
    sink = ComRef<CMainDocSink>(new CMainDocSink(events));
    host = ComRef<CBrowserHost>(new CBrowserHost(window, *handler.Get()));
  }
  void TearDown() override {
    if (host) host->Close();
    host.Reset();
    sink.Reset();
    handler.Reset();
    if (window) DestroyWindow(window);
    EXPECT_EQ(testing::ThreadWindows(), windowsBefore) << "a window was left behind";
    CoUninitialize();
  }
  // References held on an object besides the test's own.
  template <class T>
  static ULONG OthersOn(T* object) {
    object->AddRef();
    return object->Release() - 1;
  }

  int windowsBefore = 0;
  HWND window = nullptr;
  Recorder events;
  ComRef<CMainDocHostUIHandler> handler;
  ComRef<CMainDocSink> sink;
  ComRef<CBrowserHost> host;
};

// What this Wine's control does (its HTML engine is switched off, so it renders no page and
// makes no document): it is made, activated in place in the window's client area, takes the sink
// on its events and reports a navigation before it happens, which the sink may cancel.
TEST_F(BrowserHost, TheControlInPlaceWithItsEvents) {
  ASSERT_EQ(host->Open(CLSID_WebBrowser, *sink.Get(), L"file:///C:/medium/index.html"), S_OK);
  ASSERT_NE(host->Browser(), nullptr);
  HWND control = GetWindow(window, GW_CHILD);
  ASSERT_NE(control, nullptr) << "the control has no window in the host's";
  RECT area{};
  GetWindowRect(control, &area);
  EXPECT_EQ(area.right - area.left, 500);
  EXPECT_EQ(area.bottom - area.top, 400);
  EXPECT_EQ(OthersOn(sink.Get()), 1u) << "advised: the control holds the sink";
  ASSERT_TRUE(testing::PumpUntil([&] { return !events.before.empty(); }));
  EXPECT_NE(events.before[0].find(L"index.html"), std::wstring::npos) << events.before[0].c_str();

  // A link is cancelled: the control does not go on to load it.
  Listener listener;
  DWORD cookie = 0;
  auto points = Query<IConnectionPointContainer>(host->Browser(), IID_IConnectionPointContainer);
  ComRef<IConnectionPoint> point;
  ASSERT_TRUE(points && SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, point.Out())));
  ASSERT_EQ(point->Advise(&listener, &cookie), S_OK);
  auto navigate = [&](const wchar_t* address) {
    VARIANT url;
    VariantInit(&url);
    url.vt = VT_BSTR;
    url.bstrVal = SysAllocString(address);
    EXPECT_EQ(host->Browser()->Navigate2(&url, nullptr, nullptr, nullptr, nullptr), S_OK);
    VariantClear(&url);
  };
  navigate(L"q7inst://setup/now");
  // The control takes its navigations in order: by the next one's report it went on with the
  // link's or dropped it.
  navigate(L"file:///C:/medium/porttype.html");
  ASSERT_TRUE(testing::PumpUntil([&] { return events.before.size() == 3; }));
  EXPECT_EQ(events.before[1], L"q7inst://setup/now");
  EXPECT_NE(events.before[2].find(L"porttype.html"), std::wstring::npos) << events.before[2].c_str();
  ASSERT_FALSE(listener.ids.empty());
  EXPECT_EQ(listener.ids[0], DISPID_BEFORENAVIGATE2);
  const auto page = std::find(listener.ids.begin() + 1, listener.ids.end(), DISPID_BEFORENAVIGATE2);
  EXPECT_EQ(std::count(listener.ids.begin(), page, DISPID_DOWNLOADBEGIN), 0) << "the link was loaded";
  point->Unadvise(cookie);

  // Closed while something else still holds the control: the sink hears no more of it.
  ComRef<IWebBrowser2> kept(host->Browser());
  host->Close();
  EXPECT_EQ(host->Browser(), nullptr);
  EXPECT_EQ(GetWindow(window, GW_CHILD), nullptr) << "the control's window stays";
  EXPECT_EQ(OthersOn(sink.Get()), 0u) << "unadvised";
  kept.Reset();
  EXPECT_EQ(OthersOn(host.Get()), 0u) << "the control still holds its site";
}

// A control that cannot be made, one that cannot be activated in place and one that is no
// browser: the failure is returned and whatever was made is let go.
TEST_F(BrowserHost, FailuresUndoWhatWasMade) {
  constexpr CLSID kNoSuchClass = {0x6f1c2a3e, 0x7b4d, 0x4e5f, {0x9a, 0x61, 0x2c, 0x3d, 0x4e, 0x5f, 0x6a, 0x72}};
  EXPECT_EQ(host->Open(kNoSuchClass, *sink.Get(), L"q7inst://x"), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(host->Browser(), nullptr);

  struct Case {
    HRESULT activation, expected;
  } cases[] = {{E_ABORT, E_ABORT}, {S_OK, E_NOINTERFACE}};
  for (const Case& c : cases) {
    testing::FakeControlClass controls(c.activation);
    EXPECT_EQ(host->Open(testing::kFakeControl, *sink.Get(), L"q7inst://x"), c.expected);
    EXPECT_EQ(controls.calls, (std::vector<std::string>{"site", "verb -5", "close", "no site", "released"}));
    EXPECT_EQ(OthersOn(host.Get()), 0u);
    EXPECT_EQ(OthersOn(sink.Get()), 0u);
  }
  EXPECT_TRUE(events.before.empty());
}

// Builds the arguments of an event, last first as the control passes them.
struct Arguments {
  VARIANT address, inner[5];
  VARIANT_BOOL cancel = VARIANT_FALSE;
  std::vector<VARIANT> list;
  DISPPARAMS params{};

  explicit Arguments(const wchar_t* url) {
    VariantInit(&address);
    address.vt = VT_BSTR;
    address.bstrVal = SysAllocString(url);
    for (VARIANT& v : inner) VariantInit(&v);
  }
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;
  ~Arguments() { VariantClear(&address); }
  static VARIANT ByRef(VARIANT* to) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_VARIANT | VT_BYREF;
    v.pvarVal = to;
    return v;
  }
  DISPPARAMS* BeforeNavigate(IDispatch* browser) {
    list.assign(7, VARIANT{});
    list[0].vt = VT_BOOL | VT_BYREF;
    list[0].pboolVal = &cancel;
    for (int i = 1; i <= 4; ++i) list[i] = ByRef(&inner[i]);
    list[5] = ByRef(&address);
    list[6].vt = VT_DISPATCH;
    list[6].pdispVal = browser;
    return Params();
  }
  DISPPARAMS* NavigateComplete(IDispatch* browser) {
    list.assign(2, VARIANT{});
    list[0] = ByRef(&address);
    list[1].vt = VT_DISPATCH;
    list[1].pdispVal = browser;
    return Params();
  }
  DISPPARAMS* Params() {
    params.rgvarg = list.data();
    params.cArgs = static_cast<UINT>(list.size());
    return &params;
  }
};

TEST_F(BrowserHost, TheSinkTakesItsEventsAndRefusesWrongArguments) {
  IDispatch* browser = sink.Get();  // any dispatch object will do as the browser
  auto invoke = [&](DISPID id, DISPPARAMS* params, UINT* error = nullptr) {
    return sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, params, nullptr, nullptr, error);
  };
  {
    Arguments link(L"q7inst://setlang");
    EXPECT_EQ(invoke(DISPID_BEFORENAVIGATE2, link.BeforeNavigate(browser)), S_OK);
    EXPECT_EQ(link.cancel, VARIANT_TRUE);
    Arguments page(L"D:\\medium\\index.html");
    EXPECT_EQ(invoke(DISPID_BEFORENAVIGATE2, page.BeforeNavigate(browser)), S_OK);
    EXPECT_EQ(page.cancel, VARIANT_FALSE);
    EXPECT_EQ(invoke(DISPID_NAVIGATECOMPLETE2, page.NavigateComplete(browser)), S_OK);
  }
  EXPECT_EQ(events.before, (std::vector<std::wstring>{L"q7inst://setlang", L"D:\\medium\\index.html"}));
  EXPECT_EQ(events.complete, (std::vector<std::wstring>{L"D:\\medium\\index.html"}));

  events.before.clear();
  events.complete.clear();
  {
    Arguments a(L"q7inst://setlang");
    DISPPARAMS* params = a.BeforeNavigate(browser);
    params->cArgs = 6;
    EXPECT_EQ(invoke(DISPID_BEFORENAVIGATE2, params), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(invoke(DISPID_BEFORENAVIGATE2, nullptr), DISP_E_BADPARAMCOUNT);
    params = a.BeforeNavigate(browser);
    a.list[0].vt = VT_BOOL;  // the cancel flag by value
    UINT error = 99;
    EXPECT_EQ(invoke(DISPID_BEFORENAVIGATE2, params, &error), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(error, 0u);
    params = a.BeforeNavigate(browser);
    a.address.vt = VT_I4;  // an address that is no text
    EXPECT_EQ(invoke(DISPID_BEFORENAVIGATE2, params, &error), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(error, 5u);
    a.address.vt = VT_BSTR;
    params = a.NavigateComplete(browser);
    params->cArgs = 1;
    EXPECT_EQ(invoke(DISPID_NAVIGATECOMPLETE2, params), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(a.cancel, VARIANT_FALSE);
  }
  EXPECT_EQ(invoke(DISPID_NAVIGATEERROR, nullptr), S_OK);
  EXPECT_EQ(invoke(DISPID_DOCUMENTCOMPLETE, nullptr), DISP_E_MEMBERNOTFOUND);
  EXPECT_TRUE(events.before.empty());
  EXPECT_TRUE(events.complete.empty());

  sink->Detach();
  Arguments late(L"q7inst://setup");
  EXPECT_EQ(invoke(DISPID_BEFORENAVIGATE2, late.BeforeNavigate(browser)), S_OK);
  EXPECT_EQ(late.cancel, VARIANT_FALSE);
  EXPECT_TRUE(events.before.empty()) << "a detached sink tells nobody";
}

// The handler's answers, which the site gives the control too.
TEST_F(BrowserHost, TheUiHandlersAnswers) {
  auto fromSite = Query<IDocHostUIHandler>(host.Get(), IID_IDocHostUIHandler);
  ASSERT_TRUE(fromSite);
  for (IDocHostUIHandler* h : {static_cast<IDocHostUIHandler*>(handler.Get()), fromSite.Get()}) {
    POINT at{};
    EXPECT_EQ(h->ShowContextMenu(0, &at, nullptr, nullptr), S_OK) << "no menu";
    DOCHOSTUIINFO info{};
    info.cbSize = sizeof info;
    info.dwFlags = DOCHOSTUIFLAG_DIALOG;
    info.dwDoubleClick = DOCHOSTUIDBLCLK_SHOWCODE;
    EXPECT_EQ(h->GetHostInfo(&info), S_OK);
    EXPECT_EQ(info.dwFlags,
              static_cast<DWORD>(DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO));
    EXPECT_EQ(info.dwDoubleClick, static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT));
    EXPECT_EQ(h->ShowUI(0, nullptr, nullptr, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(h->HideUI(), S_OK);
    EXPECT_EQ(h->UpdateUI(), S_OK);
    EXPECT_EQ(h->EnableModeless(TRUE), S_OK);
    EXPECT_EQ(h->OnDocWindowActivate(TRUE), S_OK);
    EXPECT_EQ(h->OnFrameWindowActivate(TRUE), S_OK);
    EXPECT_EQ(h->ResizeBorder(nullptr, nullptr, TRUE), S_OK);
    MSG message{};
    EXPECT_EQ(h->TranslateAccelerator(&message, nullptr, 0), E_NOTIMPL);
    LPOLESTR key = reinterpret_cast<LPOLESTR>(1);
    EXPECT_EQ(h->GetOptionKeyPath(&key, 0), S_FALSE);
    EXPECT_EQ(key, nullptr);
    IDropTarget* drop = reinterpret_cast<IDropTarget*>(1);
    EXPECT_EQ(h->GetDropTarget(nullptr, &drop), E_NOTIMPL);
    EXPECT_EQ(drop, nullptr);
    IDispatch* external = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(h->GetExternal(&external), S_FALSE);
    EXPECT_EQ(external, nullptr) << "nothing offered to the pages' scripts";
    LPWSTR url = reinterpret_cast<LPWSTR>(1);
    EXPECT_EQ(h->TranslateUrl(0, nullptr, &url), E_NOTIMPL);
    EXPECT_EQ(url, nullptr);
    IDataObject* data = reinterpret_cast<IDataObject*>(1);
    EXPECT_EQ(h->FilterDataObject(nullptr, &data), S_FALSE);
    EXPECT_EQ(data, nullptr);
  }
}

}  // namespace
}  // namespace q7
