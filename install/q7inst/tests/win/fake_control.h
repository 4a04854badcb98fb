// A control registered for this process only (CoRegisterClassObject) that fails its in-place
// activation, or offers no browser: what the host does when a control is there but unusable.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

namespace q7::testing {

// {6F1C2A3E-7B4D-4E5F-9A61-2C3D4E5F6A71}
constexpr CLSID kFakeControl = {0x6f1c2a3e, 0x7b4d, 0x4e5f, {0x9a, 0x61, 0x2c, 0x3d, 0x4e, 0x5f, 0x6a, 0x71}};

// Stands in for an embeddable control and writes down what the host does to it. QueryInterface
// knows just IUnknown and IOleObject, so a host that gets past DoVerb still finds no browser
// interface. The log belongs to whoever creates the control and must outlive it, since the last
// Release writes to it.
class FakeControl final : public IOleObject {
 public:
  // activation: what DoVerb answers.
  FakeControl(HRESULT activation, std::vector<std::string>& calls) : activation_(activation), calls_(calls) {}
  virtual ~FakeControl() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = iid == IID_IUnknown || iid == IID_IOleObject ? static_cast<IOleObject*>(this) : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // The entry is added before the delete because calls_ is reached through the object. The count
  // is returned from a local for the same reason: references_ no longer exists once the object is
  // gone.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      calls_.push_back("released");
      delete this;
    }
    return left;
  }
  // Holds one reference on the current site. A host gives that reference back by passing null,
  // which is logged as "no site", so the log shows whether the host detached itself.
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override {
    if (site_) site_->Release();
    site_ = site;
    if (site_) site_->AddRef();
    calls_.push_back(site ? "site" : "no site");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override {
    *site = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close(DWORD) override {
    calls_.push_back("close");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  // Logs the verb before answering, so a refused activation leaves its trace too: verb -5 becomes
  // "verb -5".
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override {
    calls_.push_back("verb " + std::to_string(verb));
    return activation_;
  }
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

 private:
  HRESULT activation_;
  std::vector<std::string>& calls_;
  IOleClientSite* site_ = nullptr;
  // Starts at zero, so the creator must take the first reference, as CreateInstance does.
  ULONG references_ = 0;
};

// Registers kFakeControl while it lives; each control it makes answers DoVerb with activation.
class FakeControlClass final : public IClassFactory {
 public:
  // COM keeps a pointer to this object until the destructor revokes the cookie, and COM must
  // already be initialised on the thread. Multiple use lets one registration serve repeated
  // creations.
  explicit FakeControlClass(HRESULT activation) : activation_(activation) {
    CoRegisterClassObject(kFakeControl, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
  }
  // A copy would carry the same cookie and revoke the registration a second time.
  FakeControlClass(const FakeControlClass&) = delete;
  FakeControlClass& operator=(const FakeControlClass&) = delete;
  virtual ~FakeControlClass() { CoRevokeClassObject(cookie_); }

  // Shared by each control made here, in call order; controls hold a reference to it, so they have
  // to be released before this object goes.
  std::vector<std::string> calls;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = iid == IID_IUnknown || iid == IID_IClassFactory ? static_cast<IClassFactory*>(this) : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  // Lives on the test's stack.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Holds a reference of its own around the query. With a known interface the count goes 1, 2, 1
  // and the caller owns the rest; with an unknown one it goes 1, 0, so the control logs "released"
  // and deletes itself.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* control = new FakeControl(activation_, calls);
    control->AddRef();
    const HRESULT result = control->QueryInterface(iid, object);
    control->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  HRESULT activation_;
  DWORD cookie_ = 0;
};

}  // namespace q7::testing
