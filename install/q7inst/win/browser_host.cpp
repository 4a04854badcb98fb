/*
 * Hosts a web browser control in a window and passes its navigation events on. Opening creates the
 * control, gives it this site, activates it in place and connects the event sink before the first
 * navigation starts, so that navigation is reported too. The sink checks the arguments of each
 * event it handles, takes the address out and asks the page host whether to cancel. Questions
 * about the look of the pages reach the site and go on to a separate UI handler. Control and site
 * hold references to each other, so Close must be called to let both go.
 */
#include "browser_host.h"

#include <exdispid.h>

namespace q7 {

namespace {

// The text of a BSTR held in a variant (by value or by reference); false for another type.
bool VariantText(const VARIANT& value, std::wstring* text) {
  BSTR bstr = nullptr;
  if (value.vt == VT_BSTR)
    bstr = value.bstrVal;
  else if (value.vt == (VT_BSTR | VT_BYREF) && value.pbstrVal)
    bstr = *value.pbstrVal;
  else
    return false;
  // A null BSTR is a valid empty string, hence the two fallbacks. The length comes from the BSTR
  // itself, so the text isn't cut at an embedded null.
  text->assign(bstr ? bstr : L"", bstr ? SysStringLen(bstr) : 0);
  return true;
}

// Checks the argument types of an event (the last argument first, as the control passes them):
// S_OK, or the type mismatch with the argument's position.
HRESULT CheckArguments(const DISPPARAMS& params, const VARTYPE* types, UINT count, UINT* argumentError) {
  if (params.cArgs != count || !params.rgvarg) return DISP_E_BADPARAMCOUNT;
  for (UINT i = 0; i < count; ++i) {
    const VARIANT& argument = params.rgvarg[i];
    // Types must match exactly; nothing is converted. A reference must also point somewhere, which
    // lets the callers dereference by-reference arguments without another test.
    if (argument.vt != types[i] || ((argument.vt & VT_BYREF) && !argument.byref)) {
      // The position is the index in rgvarg, which runs backwards: of seven arguments the first
      // has index 6 and the last index 0.
      if (argumentError) *argumentError = i;
      return DISP_E_TYPEMISMATCH;
    }
  }
  return S_OK;
}

}  // namespace

// --- CMainDocHostUIHandler

HRESULT CMainDocHostUIHandler::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDocHostUIHandler) {
    *object = static_cast<IDocHostUIHandler*>(this);
    // A pointer handed out by QueryInterface carries a reference that the caller releases.
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG CMainDocHostUIHandler::Release() {
  // The count is copied first, because the member is gone after the delete. As counting starts at
  // 0, a Release must have an AddRef before it.
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT CMainDocHostUIHandler::GetHostInfo(DOCHOSTUIINFO* info) {
  if (!info) return E_POINTER;
  // The flags are added to those already in the structure.
  info->dwFlags |= DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO;
  info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  return S_OK;
}

HRESULT CMainDocHostUIHandler::GetOptionKeyPath(LPOLESTR* key, DWORD) {
  // The out pointer is cleared so the caller never reads an unset one; S_FALSE leaves the browser
  // with its usual settings.
  if (key) *key = nullptr;
  return S_FALSE;
}

HRESULT CMainDocHostUIHandler::GetDropTarget(IDropTarget*, IDropTarget** target) {
  if (target) *target = nullptr;
  return E_NOTIMPL;
}

HRESULT CMainDocHostUIHandler::GetExternal(IDispatch** external) {
  if (external) *external = nullptr;
  return S_FALSE;
}

HRESULT CMainDocHostUIHandler::TranslateUrl(DWORD, LPWSTR, LPWSTR* out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT CMainDocHostUIHandler::FilterDataObject(IDataObject*, IDataObject** out) {
  if (out) *out = nullptr;
  return S_FALSE;
}

// --- CMainDocSink

HRESULT CMainDocSink::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  // The connection point asks for the events' own id when the sink is advised. That interface is a
  // pure dispatch interface, so the IDispatch pointer serves for it.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG CMainDocSink::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT CMainDocSink::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT CMainDocSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

// Turns an event into a call on the page host. The arguments are checked before any is read, and a
// refused one is reported by its index.
HRESULT CMainDocSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                             UINT* argumentError) {
  switch (id) {
    case DISPID_BEFORENAVIGATE2: {
      // (browser, address, flags, target frame, post data, headers, cancel)
      static const VARTYPE kTypes[7] = {VT_BOOL | VT_BYREF,
                                        VT_VARIANT | VT_BYREF,
                                        VT_VARIANT | VT_BYREF,
                                        VT_VARIANT | VT_BYREF,
                                        VT_VARIANT | VT_BYREF,
                                        VT_VARIANT | VT_BYREF,
                                        VT_DISPATCH};
      if (!params) return DISP_E_BADPARAMCOUNT;
      const HRESULT checked = CheckArguments(*params, kTypes, 7, argumentError);
      if (FAILED(checked)) return checked;
      std::wstring address;
      // The address is second of seven arguments, so its index is 7 - 2 = 5. The variant it refers
      // to has a type of its own, which is checked here.
      if (!VariantText(*params->rgvarg[5].pvarVal, &address)) {
        if (argumentError) *argumentError = 5;
        return DISP_E_TYPEMISMATCH;
      }
      // After Detach there is nobody to ask. The cancel flag is written only to cancel; otherwise
      // it keeps the value it came with.
      if (events_ && events_->BeforeNavigate(address)) *params->rgvarg[0].pboolVal = VARIANT_TRUE;
      return S_OK;
    }
    case DISPID_NAVIGATECOMPLETE2: {
      // (browser, address)
      static const VARTYPE kTypes[2] = {VT_VARIANT | VT_BYREF, VT_DISPATCH};
      if (!params) return DISP_E_BADPARAMCOUNT;
      const HRESULT checked = CheckArguments(*params, kTypes, 2, argumentError);
      if (FAILED(checked)) return checked;
      std::wstring address;
      // With two arguments the address, being the last, has index 0 and the browser index 1.
      if (!VariantText(*params->rgvarg[0].pvarVal, &address)) {
        if (argumentError) *argumentError = 0;
        return DISP_E_TYPEMISMATCH;
      }
      if (events_) events_->NavigateComplete(address);
      return S_OK;
    }
    case DISPID_NAVIGATEERROR:
      // Accepted without looking at the arguments.
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// --- CBrowserHost

CBrowserHost::CBrowserHost(HWND window, IDocHostUIHandler& handler) : window_(window), handler_(&handler) {}

// The caller must already hold a reference to this host: the temporary one taken in Close would
// otherwise be the last, and its release would delete the host.
HRESULT CBrowserHost::Open(const CLSID& control, IDispatch& sink, const std::wstring& address) {
  HRESULT result = CoCreateInstance(control, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, control_.OutVoid());
  if (FAILED(result)) return result;
  // The site is set before activation, because the control asks it for the window, the frame and
  // the UI handler while it is being activated.
  result = control_->SetClientSite(this);
  if (SUCCEEDED(result)) {
    // Client coordinates start at 0,0, so this rectangle covers the whole window inside its
    // borders.
    RECT area{};
    GetClientRect(window_, &area);
    result = control_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, window_, &area);
  }
  if (SUCCEEDED(result)) {
    browser_ = Query<IWebBrowser2>(control_.Get(), IID_IWebBrowser2);
    if (!browser_) result = E_NOINTERFACE;
  }
  if (SUCCEEDED(result)) {
    auto points = Query<IConnectionPointContainer>(control_.Get(), IID_IConnectionPointContainer);
    result = points ? points->FindConnectionPoint(DIID_DWebBrowserEvents2, events_.Out()) : E_NOINTERFACE;
    // The cookie is needed to disconnect again and counts only if Advise succeeded, which advised_
    // records for Close.
    if (SUCCEEDED(result)) result = events_->Advise(&sink, &cookie_);
    advised_ = SUCCEEDED(result);
  }
  if (FAILED(result)) {
    // Copes with any stage reached so far, since each part is tested before it is undone.
    Close();
    return result;
  }
  VARIANT url;
  VariantInit(&url);
  url.vt = VT_BSTR;
  url.bstrVal = SysAllocStringLen(address.data(), static_cast<UINT>(address.size()));
  // What becomes of the navigation the events tell.
  browser_->Navigate2(&url, nullptr, nullptr, nullptr, nullptr);
  // The address is only an input to the call, so the string allocated above is freed here.
  VariantClear(&url);
  return S_OK;
}

// May follow a failed Open or an earlier Close; parts that don't exist are passed over.
void CBrowserHost::Close() {
  // Kept alive until the end of this, whatever the control lets go of meanwhile.
  ComRef<CBrowserHost> self(this);
  // Disconnecting needs the connection point, so it comes before the reference to it is dropped.
  if (advised_) events_->Unadvise(cookie_);
  advised_ = false;
  events_.Reset();
  browser_.Reset();
  if (!control_) return;
  // The control leaves the window before it is closed, while its site can still answer it.
  if (auto inPlace = Query<IOleInPlaceObject>(control_.Get(), IID_IOleInPlaceObject)) inPlace->InPlaceDeactivate();
  control_->Close(OLECLOSE_NOSAVE);
  // Breaks the circle in which the control holds its site and the site holds the control; without
  // this neither count might reach 0.
  control_->SetClientSite(nullptr);
  control_.Reset();
}

HRESULT CBrowserHost::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  // Each base has its own pointer value, so the cast must fit the interface asked for. IUnknown is
  // always answered through the same base, as COM compares objects by that pointer.
  if (iid == IID_IUnknown || iid == IID_IOleClientSite)
    *object = static_cast<IOleClientSite*>(this);
  else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
    *object = static_cast<IOleInPlaceSite*>(this);
  else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
    *object = static_cast<IOleInPlaceFrame*>(this);
  else if (iid == IID_IDocHostUIHandler)
    *object = static_cast<IDocHostUIHandler*>(this);
  else
    *object = nullptr;
  if (!*object) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG CBrowserHost::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT CBrowserHost::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}

// The control is told that it stands alone, with no container whose other objects it could list.
HRESULT CBrowserHost::GetContainer(IOleContainer** container) {
  if (container) *container = nullptr;
  return E_NOINTERFACE;
}

HRESULT CBrowserHost::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = window_;
  return S_OK;
}

HRESULT CBrowserHost::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                       LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  // All five are filled in below, so none may be null.
  if (!frame || !document || !position || !clip || !info) return E_POINTER;
  *frame = this;
  // The frame is returned as a counted reference, which the control releases.
  AddRef();
  *document = nullptr;  // the frame's window is the document's too
  // Position and clip are both the full client area, so no part of the control is cut off.
  GetClientRect(window_, position);
  *clip = *position;
  info->fMDIApp = FALSE;
  info->hwndFrame = window_;
  info->haccel = nullptr;
  info->cAccelEntries = 0;
  return S_OK;
}

// Grants the control the rectangle it asks for. After Close there is no control, the query gives
// null and the call is refused.
HRESULT CBrowserHost::OnPosRectChange(LPCRECT position) {
  auto inPlace = Query<IOleInPlaceObject>(control_.Get(), IID_IOleInPlaceObject);
  return inPlace && position ? inPlace->SetObjectRects(position, position) : E_UNEXPECTED;
}

// This and the UI handler methods below pass the handler's answer back unchanged; handler_ holds a
// reference, so the handler lives at least as long as the site.
HRESULT CBrowserHost::ShowContextMenu(DWORD id, POINT* at, IUnknown* target, IDispatch* object) {
  return handler_->ShowContextMenu(id, at, target, object);
}

HRESULT CBrowserHost::GetHostInfo(DOCHOSTUIINFO* info) { return handler_->GetHostInfo(info); }

HRESULT CBrowserHost::ShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* target,
                             IOleInPlaceFrame* frame, IOleInPlaceUIWindow* document) {
  return handler_->ShowUI(id, active, target, frame, document);
}

HRESULT CBrowserHost::HideUI() { return handler_->HideUI(); }

HRESULT CBrowserHost::UpdateUI() { return handler_->UpdateUI(); }

HRESULT CBrowserHost::OnDocWindowActivate(BOOL activate) { return handler_->OnDocWindowActivate(activate); }

HRESULT CBrowserHost::OnFrameWindowActivate(BOOL activate) { return handler_->OnFrameWindowActivate(activate); }

HRESULT CBrowserHost::ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frame) {
  return handler_->ResizeBorder(border, window, frame);
}

// The three-argument overload is for keys in the document; the frame's two-argument one answers
// separately.
HRESULT CBrowserHost::TranslateAccelerator(LPMSG message, const GUID* group, DWORD command) {
  return handler_->TranslateAccelerator(message, group, command);
}

HRESULT CBrowserHost::GetOptionKeyPath(LPOLESTR* key, DWORD reserved) {
  return handler_->GetOptionKeyPath(key, reserved);
}

HRESULT CBrowserHost::GetDropTarget(IDropTarget* target, IDropTarget** out) {
  return handler_->GetDropTarget(target, out);
}

HRESULT CBrowserHost::GetExternal(IDispatch** external) { return handler_->GetExternal(external); }

HRESULT CBrowserHost::TranslateUrl(DWORD translate, LPWSTR in, LPWSTR* out) {
  return handler_->TranslateUrl(translate, in, out);
}

HRESULT CBrowserHost::FilterDataObject(IDataObject* in, IDataObject** out) {
  return handler_->FilterDataObject(in, out);
}

}  // namespace q7
