// Custom control classes named by dialog templates: one object per window, freed with it.
#include <gtest/gtest.h>

#include "framework_test_ids.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "platform/win/control_impl.h"
#include "platform/win/dialog_impl.h"

namespace {

// The constructor and destructor keep these counts, and g_refuse makes WM_CREATE fail. They
// outlast a single test, so each test sets the counts back to 0 first.
int g_alive = 0;
int g_created = 0;
bool g_refuse = false;

// The tests never construct this class themselves: creating a window of its window class makes the
// object, and the counts show when it comes and goes.
class CTestControl : public CWindowsControl {
 public:
  DECLARE_CONTROL_CLASS(CTestControl, L"VKTESTCONTROLCLASS", COLOR_APPWORKSPACE)
  explicit CTestControl(HWND h) : CWindowsControl(h) {
    ++g_alive;
    ++g_created;
  }
  ~CTestControl() override { --g_alive; }
  BEGIN_MSG_MAP(CTestControl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_APP, OnAsk)
    MESSAGE_HANDLER(WM_APP + 1, OnSelfDestroy)
  END_MSG_MAP()
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) { return g_refuse ? -1 : 0; }
  // Doubling proves that the parameter arrives and the result gets back: 21 gives 42.
  LRESULT OnAsk(UINT, WPARAM w, LPARAM, BOOL&) { return static_cast<LRESULT>(w) * 2; }
  LRESULT OnSelfDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    ::DestroyWindow(m_hWnd);
    return g_alive;  // still alive while its handler runs
  }
};

class CHostDlg : public CDialogImpl<CHostDlg> {
 public:
  enum { IDD = IDD_FW_CONTROL };
  BEGIN_MSG_MAP(CHostDlg)
  END_MSG_MAP()
};

TEST(WindowsControlImpl, RegistersOnceAndLivesExactlyAsLongAsItsWindow) {
  ATOM first = CTestControl::RegisterControlClass();
  ASSERT_NE(first, 0);
  // A second registration has to give the same atom, not fail because the name is taken.
  EXPECT_EQ(CTestControl::RegisterControlClass(), first);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  ASSERT_TRUE(GetClassInfoExW(CWindow::InstanceOfThisModule(), L"VKTESTCONTROLCLASS", &wc));
  // A global class can be found by name from other modules, not only by the one that registered
  // it.
  EXPECT_TRUE(wc.style & CS_GLOBALCLASS);

  vk::testing::UiRecorder ui;
  g_alive = g_created = 0;
  int answer = 0;
  // The driver runs while the dialog is open, so the control from the template already exists.
  ui.Drive([&](HWND dlg) {
    EXPECT_EQ(g_alive, 1);
    answer = static_cast<int>(SendDlgItemMessageW(dlg, IDC_FW_CONTROL, WM_APP, 21, 0));
    return IDOK;
  });
  CHostDlg host;
  EXPECT_EQ(host.DoModal(nullptr), IDOK);
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(g_created, 1);
  EXPECT_EQ(g_alive, 0);  // freed when the dialog closed
}

TEST(WindowsControlImpl, RefusedOrSelfDestroyedControlsAreFreed) {
  CTestControl::RegisterControlClass();
  g_alive = g_created = 0;
  g_refuse = true;
  // A result of -1 from WM_CREATE makes Windows destroy the window and return null, so one object
  // was made and none may be left.
  EXPECT_EQ(CWindow().Create(L"VKTESTCONTROLCLASS", nullptr, nullptr, nullptr, WS_POPUP), nullptr);
  g_refuse = false;
  EXPECT_EQ(g_created, 1);
  EXPECT_EQ(g_alive, 0);

  CWindow w;
  ASSERT_TRUE(w.Create(L"VKTESTCONTROLCLASS", nullptr, nullptr, nullptr, WS_POPUP));
  // The 1 is the count read inside the handler after DestroyWindow; the object may go only once
  // that handler has returned.
  EXPECT_EQ(w.SendMessage(WM_APP + 1), 1);
  EXPECT_FALSE(w.IsWindow());
  EXPECT_EQ(g_alive, 0);
}

}  // namespace
