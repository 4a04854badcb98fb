// Property sheets and their pages.
//
//   class CMainPage : public CPropertyPageImpl<CMainPage> {
//   public:
//       enum { IDD = 301 };
//       BEGIN_MSG_MAP(CMainPage)
//           MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
//           CHAIN_MSG_MAP(CPropertyPageImpl<CMainPage>)
//       END_MSG_MAP()
//       BOOL OnApply();          // hides the default: TRUE accepts, FALSE keeps the sheet open
//   };
//   class CCalibrationSheet : public CPropertySheetImpl<CCalibrationSheet> { ... };
//   CCalibrationSheet sheet(L"Calibration");
//   sheet.AddPage(mainPage.Create());  sheet.AddPage(firmwarePage.Create());
//   INT_PTR r = sheet.DoModal(owner);   // 1 or more after OK, 0 after Cancel
//
// DoModal goes through the modal seam, so tests drive the live sheet. A page object is bound
// to its dialog from the dialog's first message (the sheet creates pages when first shown);
// the sheet object is bound to the sheet window as soon as it is initialised, and its map
// sees the sheet's messages before the sheet does.
//
// Page notifications map to virtual-free operations of the page class (hide to change):
// OnSetActive, OnKillActive, OnApply, OnReset, OnQueryCancel, OnWizardBack, OnWizardNext,
// OnWizardFinish, OnHelp.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <vector>

#include "platform/ui_seam.h"
#include "platform/win/dialog_impl.h"
#include "platform/win/window_impl.h"

template <class T, class TBase = CWindow>
class CPropertyPageImpl : public CDialogImplBaseT<TBase> {
 public:
  PROPSHEETPAGEW m_psp{};

  explicit CPropertyPageImpl(LPCWSTR title = nullptr) {
    m_psp.dwSize = sizeof(m_psp);
    m_psp.dwFlags = PSP_USECALLBACK;
    m_psp.hInstance = CWindow::InstanceOfThisModule();
    m_psp.pszTemplate = MAKEINTRESOURCEW(T::IDD);
    m_psp.pfnDlgProc = T::StartDialogProc;
    m_psp.pfnCallback = PageCallback;
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    if (title) SetTitle(title);
  }
  void SetTitle(LPCWSTR title) {
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = title;
  }
  HPROPSHEETPAGE Create() { return ::CreatePropertySheetPageW(&m_psp); }

  HWND GetPropertySheet() const { return ::GetParent(this->m_hWnd); }
  void SetModified(BOOL changed = TRUE) {
    ::SendMessageW(GetPropertySheet(), changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(this->m_hWnd),
                   0);
  }

  // Defaults; a page class hides the ones it needs.
  BOOL OnSetActive() { return TRUE; }   // FALSE: the page refuses to show
  BOOL OnKillActive() { return TRUE; }  // FALSE: the page keeps the focus (invalid input)
  BOOL OnApply() { return TRUE; }       // FALSE: the sheet stays open on this page
  void OnReset() {}
  BOOL OnQueryCancel() { return TRUE; }
  int OnWizardBack() { return 0; }
  int OnWizardNext() { return 0; }
  BOOL OnWizardFinish() { return TRUE; }
  void OnHelp() {}

  BEGIN_MSG_MAP(CPropertyPageImpl)
    MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
  END_MSG_MAP()

  LRESULT OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    auto* header = reinterpret_cast<LPNMHDR>(lParam);
    if (header->hwndFrom != GetPropertySheet()) {
      bHandled = FALSE;
      return 0;
    }
    T* self = static_cast<T*>(this);
    switch (header->code) {
      case PSN_SETACTIVE:
        return self->OnSetActive() ? 0 : -1;
      case PSN_KILLACTIVE:
        return !self->OnKillActive();
      case PSN_APPLY:
        return self->OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
      case PSN_RESET:
        self->OnReset();
        return 0;
      case PSN_QUERYCANCEL:
        return !self->OnQueryCancel();
      case PSN_WIZBACK:
        return self->OnWizardBack();
      case PSN_WIZNEXT:
        return self->OnWizardNext();
      case PSN_WIZFINISH:
        return !self->OnWizardFinish();
      case PSN_HELP:
        self->OnHelp();
        return 0;
      default:
        bHandled = FALSE;
        return 0;
    }
  }

 private:
  // Called just before the sheet creates this page's dialog.
  static UINT CALLBACK PageCallback(HWND, UINT msg, LPPROPSHEETPAGEW page) {
    if (msg == PSPCB_CREATE && page) {
      auto* self = reinterpret_cast<CPropertyPageImpl*>(page->lParam);
      vk::win::ParkCreatingObject(static_cast<CDialogImplBaseT<TBase>*>(self));
    }
    return 1;
  }
};

namespace vk::win {
// The sheet object whose sheet is being initialised on this thread.
inline void*& CreatingSheet() {
  thread_local void* sheet = nullptr;
  return sheet;
}
}  // namespace vk::win

template <class T, class TBase = CWindow>
class CPropertySheetImpl : public CWindowImplBaseT<TBase> {
 public:
  PROPSHEETHEADERW m_psh{};

  explicit CPropertySheetImpl(LPCWSTR title = nullptr, UINT startPage = 0, HWND parent = nullptr) {
    m_psh.dwSize = sizeof(m_psh);
    m_psh.dwFlags = PSH_USECALLBACK;
    m_psh.hwndParent = parent;
    m_psh.hInstance = CWindow::InstanceOfThisModule();
    m_psh.pszCaption = title;
    m_psh.nStartPage = startPage;
    m_psh.pfnCallback = SheetCallback;
  }

  BOOL AddPage(HPROPSHEETPAGE page) {
    if (!page) return FALSE;
    if (this->m_hWnd)
      return static_cast<BOOL>(::SendMessageW(this->m_hWnd, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(page)));
    m_pages.push_back(page);
    return TRUE;
  }
  int GetPageCount() const {
    return this->m_hWnd
               ? static_cast<int>(::SendMessageW(PropSheet_GetTabControl(this->m_hWnd), TCM_GETITEMCOUNT, 0, 0))
               : static_cast<int>(m_pages.size());
  }
  void SetTitle(LPCWSTR title) { m_psh.pszCaption = title; }
  void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
  void SetNoApplyButton() { m_psh.dwFlags |= PSH_NOAPPLYNOW; }
  BOOL SetActivePage(int index) {
    return static_cast<BOOL>(::SendMessageW(this->m_hWnd, PSM_SETCURSEL, static_cast<WPARAM>(index), 0));
  }
  int GetActiveIndex() const {
    return static_cast<int>(::SendMessageW(PropSheet_GetTabControl(this->m_hWnd), TCM_GETCURSEL, 0, 0));
  }
  HWND GetActivePage() const { return PropSheet_GetCurrentPageHwnd(this->m_hWnd); }
  void PressButton(int button) { ::SendMessageW(this->m_hWnd, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0); }

  // Modal run: 1 or more after OK, 0 after Cancel, -1 on failure. The pages given to
  // AddPage are used up.
  INT_PTR DoModal(HWND owner = ::GetActiveWindow()) {
    if (this->m_hWnd) return -1;
    Prepare(owner, false);
    vk::win::CreatingSheet() = this;
    INT_PTR r = vk::ui::RunModalPropertySheet(&m_psh);
    vk::win::CreatingSheet() = nullptr;
    m_pages.clear();
    return r;
  }
  // Modeless sheet; the caller destroys it.
  HWND Create(HWND owner = nullptr) {
    if (this->m_hWnd) return nullptr;
    Prepare(owner, true);
    vk::win::CreatingSheet() = this;
    INT_PTR r = ::PropertySheetW(&m_psh);
    vk::win::CreatingSheet() = nullptr;
    m_pages.clear();
    return r > 0 ? reinterpret_cast<HWND>(r) : nullptr;
  }

  BEGIN_MSG_MAP(CPropertySheetImpl)
  END_MSG_MAP()

 private:
  std::vector<HPROPSHEETPAGE> m_pages;

  void Prepare(HWND owner, bool modeless) {
    m_psh.hwndParent = owner;
    m_psh.nPages = static_cast<UINT>(m_pages.size());
    m_psh.phpage = m_pages.data();
    m_psh.dwFlags = modeless ? (m_psh.dwFlags | PSH_MODELESS) : (m_psh.dwFlags & ~PSH_MODELESS);
  }
  static int CALLBACK SheetCallback(HWND hWnd, UINT msg, LPARAM) {
    if (msg == PSCB_INITIALIZED) {
      auto* self = static_cast<CPropertySheetImpl*>(vk::win::CreatingSheet());
      vk::win::CreatingSheet() = nullptr;
      if (self) self->SubclassWindow(hWnd);
    }
    return 0;
  }
};
