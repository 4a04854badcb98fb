// Message maps and CWindowImpl on real windows under Wine.
#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include "platform/win/window_impl.h"

namespace {

// Each number has its own role in the maps below: kDeclined appears in both, kBaseOnly only in the
// chained one, and kUnmapped in neither. Both ends of the range belong to it.
constexpr UINT kTaken = WM_APP + 1;
constexpr UINT kDeclined = WM_APP + 2;
constexpr UINT kBaseOnly = WM_APP + 3;
constexpr UINT kRangeFirst = WM_APP + 10;
constexpr UINT kRangeLast = WM_APP + 19;
constexpr UINT kUnmapped = WM_APP + 50;

// A message map without a window of its own, reached only through CHAIN_MSG_MAP. The log pointer
// must be set before a message gets here, which the derived constructor does.
class CBaseMap {
 public:
  std::vector<std::string>* log = nullptr;
  BEGIN_MSG_MAP(CBaseMap)
    MESSAGE_HANDLER(kBaseOnly, OnBase)
    MESSAGE_HANDLER(kDeclined, OnBase)
  END_MSG_MAP()
  LRESULT OnBase(UINT, WPARAM, LPARAM, BOOL&) {
    log->push_back("base");
    return 300;
  }
};

class CMappedWindow : public CWindowImpl<CMappedWindow, CWindow, CWinTraits<WS_POPUP, 0>>, public CBaseMap {
 public:
  DECLARE_WND_CLASS(L"VkTestMappedWindow")
  std::vector<std::string> calls;
  HWND handleAtNcCreate = nullptr;
  int finals = 0;

  CMappedWindow() { CBaseMap::log = &calls; }

  // Entries are tried from top to bottom and the first that fits takes the message, so the exact
  // id and code pairs stand above the broader entries. ALT_MSG_MAP starts a separate map; what
  // follows it is not part of the default one.
  BEGIN_MSG_MAP(CMappedWindow)
    MESSAGE_HANDLER(WM_NCCREATE, OnNcCreate)
    MESSAGE_HANDLER(kTaken, OnTaken)
    MESSAGE_HANDLER(kDeclined, OnDeclining)
    MESSAGE_RANGE_HANDLER(kRangeFirst, kRangeLast, OnRange)
    COMMAND_HANDLER(10, 5, OnCommandIdCode)
    COMMAND_ID_HANDLER(11, OnCommandId)
    COMMAND_RANGE_HANDLER(20, 29, OnCommandRange)
    COMMAND_CODE_HANDLER(77, OnCommandCode)
    NOTIFY_HANDLER(30, 7, OnNotifyIdCode)
    NOTIFY_CODE_HANDLER(8, OnNotifyCode)
    NOTIFY_ID_HANDLER(31, OnNotifyId)
    CHAIN_MSG_MAP(CBaseMap)
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(kTaken, OnAlt)
  END_MSG_MAP()

  LRESULT OnNcCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The handle is already set when this early message arrives, which is what the binding test
    // checks. If the 0 below counted as the answer, Windows would abandon the creation.
    handleAtNcCreate = m_hWnd;
    handled = FALSE;  // the default processing must still run
    return 0;
  }
  LRESULT OnTaken(UINT msg, WPARAM w, LPARAM, BOOL&) {
    calls.push_back("taken");
    // The current message must be available to a handler for as long as it runs.
    EXPECT_EQ(GetCurrentMessage()->message, msg);
    return static_cast<LRESULT>(w) + 1;
  }
  LRESULT OnDeclining(UINT, WPARAM, LPARAM, BOOL& handled) {
    calls.push_back("declining");
    handled = FALSE;
    return 999;  // ignored: the message goes on
  }
  LRESULT OnRange(UINT msg, WPARAM, LPARAM, BOOL&) {
    calls.push_back("range");
    return static_cast<LRESULT>(msg - kRangeFirst);
  }
  LRESULT OnCommandIdCode(WORD code, WORD id, HWND, BOOL&) {
    calls.push_back("cmd id+code");
    return id * 100 + code;
  }
  LRESULT OnCommandId(WORD code, WORD, HWND, BOOL&) {
    calls.push_back("cmd id");
    return code;
  }
  LRESULT OnCommandRange(WORD, WORD id, HWND, BOOL&) {
    calls.push_back("cmd range");
    return id;
  }
  LRESULT OnCommandCode(WORD, WORD id, HWND, BOOL&) {
    calls.push_back("cmd code");
    return id;
  }
  LRESULT OnNotifyIdCode(int id, LPNMHDR h, BOOL&) {
    calls.push_back("notify id+code");
    return id * 10 + static_cast<int>(h->code);
  }
  LRESULT OnNotifyCode(int id, LPNMHDR, BOOL&) {
    calls.push_back("notify code");
    return id;
  }
  LRESULT OnNotifyId(int, LPNMHDR h, BOOL&) {
    calls.push_back("notify id");
    return static_cast<LRESULT>(h->code);
  }
  LRESULT OnAlt(UINT, WPARAM, LPARAM, BOOL&) {
    calls.push_back("alt");
    return 5;
  }
  void OnFinalMessage(HWND) override { ++finals; }
};

// One message and what should come of it. The results are computed from the ids and codes, so a
// handler given wrong arguments fails even if the right one was called.
struct Sent {
  const char* what;
  UINT msg;
  WPARAM wParam;
  UINT notifyId;  // for WM_NOTIFY: header id and code
  UINT notifyCode;
  const char* handler;  // the log entry expected, "" for none
  LRESULT result;
};

TEST(MessageMap, EntriesMatchInOrderAndDeclinedMessagesGoOn) {
  // Command 10 with code 77 misses the exact entry for 10 and 5 and falls to the entry for code
  // 77, which returns the id 10. Notification 30 with code 7 gives 30 * 10 + 7 = 307, while code 8
  // goes to the code entry.
  const Sent cases[] = {
      {"plain message", kTaken, 41, 0, 0, "taken", 42},
      {"declined, then chained base", kDeclined, 0, 0, 0, "declining,base", 300},
      {"only in the chained map", kBaseOnly, 0, 0, 0, "base", 300},
      {"message range", kRangeFirst + 3, 0, 0, 0, "range", 3},
      {"command id and code", WM_COMMAND, MAKEWPARAM(10, 5), 0, 0, "cmd id+code", 1005},
      {"command id, other code falls to code entry", WM_COMMAND, MAKEWPARAM(10, 77), 0, 0, "cmd code", 10},
      {"command id, any code", WM_COMMAND, MAKEWPARAM(11, 9), 0, 0, "cmd id", 9},
      {"command range", WM_COMMAND, MAKEWPARAM(25, 0), 0, 0, "cmd range", 25},
      {"command nobody takes", WM_COMMAND, MAKEWPARAM(40, 1), 0, 0, "", 0},
      {"notify id and code", WM_NOTIFY, 30, 30, 7, "notify id+code", 307},
      {"notify code", WM_NOTIFY, 30, 30, 8, "notify code", 30},
      {"notify id", WM_NOTIFY, 31, 31, 12, "notify id", 12},
      {"unmapped message: default processing", kUnmapped, 0, 0, 0, "", 0},
  };
  CMappedWindow w;
  ASSERT_TRUE(w.Create(nullptr, nullptr, L"mapped"));
  for (const Sent& c : cases) {
    w.calls.clear();
    // The header may live on the stack because SendMessage returns only after the handlers are
    // done with it.
    NMHDR h{w.m_hWnd, c.notifyId, c.notifyCode};
    LPARAM l = c.msg == WM_NOTIFY ? reinterpret_cast<LPARAM>(&h) : 0;
    LRESULT r = w.SendMessage(c.msg, c.wParam, l);
    std::string got;
    // Joins the calls with commas, so a declined message shows its whole path as "declining,base".
    for (const auto& s : w.calls) got += (got.empty() ? "" : ",") + s;
    EXPECT_EQ(got, c.handler) << c.what;
    EXPECT_EQ(r, c.result) << c.what;
  }
  // The alternate map answers only when asked for it.
  LRESULT alt = 0;
  // The last argument picks the map. Map 1 does not include the chain to CBaseMap, so kBaseOnly
  // goes unanswered there.
  EXPECT_TRUE(w.ProcessWindowMessage(w.m_hWnd, kTaken, 0, 0, alt, 1));
  EXPECT_EQ(alt, 5);
  EXPECT_FALSE(w.ProcessWindowMessage(w.m_hWnd, kBaseOnly, 0, 0, alt, 1));
  w.DestroyWindow();
}

TEST(WindowImpl, ObjectIsBoundFromTheFirstMessageAndReleasedAfterTheLast) {
  CMappedWindow w;
  HWND h = w.Create(nullptr, nullptr, L"life");
  ASSERT_TRUE(h);
  EXPECT_EQ(w.handleAtNcCreate, h);
  EXPECT_EQ(w.m_hWnd, h);
  EXPECT_EQ(CWindow(h).GetWindowText().ToStdWString(), L"life");  // WM_NCCREATE's default ran
  ::DestroyWindow(h);
  // The final message has run by the time DestroyWindow returns, and it has cleared the handle so
  // that the object can be used again.
  EXPECT_EQ(w.finals, 1);
  EXPECT_EQ(w.m_hWnd, nullptr);
  // The object can make a new window afterwards.
  ASSERT_TRUE(w.Create(nullptr, nullptr, L"again"));
  w.DestroyWindow();
  EXPECT_EQ(w.finals, 2);
}

// Destroys itself from a handler; the final message must wait for the handler to return.
class CSelfDestroying : public CWindowImpl<CSelfDestroying, CWindow, CWinTraits<WS_POPUP, 0>> {
 public:
  DECLARE_WND_CLASS(L"VkTestSelfDestroying")
  std::vector<std::string>* log;
  bool refuseCreate = false;
  explicit CSelfDestroying(std::vector<std::string>* l) : log(l) {}
  BEGIN_MSG_MAP(CSelfDestroying)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_APP, OnClose)
  END_MSG_MAP()
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) { return refuseCreate ? -1 : 0; }
  LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&) {
    log->push_back("handler");
    // The window's last messages arrive nested inside this call. The handler uses its members
    // afterwards, so OnFinalMessage, which deletes the object, must not run yet.
    DestroyWindow();
    log->push_back("handler after destroy");
    return 0;
  }
  void OnFinalMessage(HWND) override {
    log->push_back("final");
    // Objects of this class must come from new, and their creator must not touch them once the
    // window is gone.
    delete this;
  }
};

TEST(WindowImpl, FinalMessageRunsAfterTheOutermostHandler) {
  // Owned by the test and not by the window object, since it is read after that object has deleted
  // itself.
  std::vector<std::string> log;
  auto* w = new CSelfDestroying(&log);
  HWND h = w->Create(nullptr);
  ASSERT_TRUE(h);
  ::SendMessageW(h, WM_APP, 0, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"handler", "handler after destroy", "final"}));
  EXPECT_FALSE(::IsWindow(h));
}

TEST(WindowImpl, RefusedCreationFailsAndStillReleasesTheObject) {
  std::vector<std::string> log;
  auto* w = new CSelfDestroying(&log);
  w->refuseCreate = true;
  EXPECT_EQ(w->Create(nullptr), nullptr);
  // The -1 from WM_CREATE makes Windows destroy the half-made window, so the final message still
  // runs. The caller gets a null handle and must not delete the object again.
  EXPECT_EQ(log, (std::vector<std::string>{"final"}));  // deleted itself
}

// Takes over an edit control: sees its messages first, the edit does the rest.
class CUpperEdit : public CWindowImpl<CUpperEdit> {
 public:
  int chars = 0;
  BEGIN_MSG_MAP(CUpperEdit)
    MESSAGE_HANDLER(WM_CHAR, OnChar)
  END_MSG_MAP()
  LRESULT OnChar(UINT msg, WPARAM w, LPARAM l, BOOL&) {
    ++chars;
    // Passes the changed character to the edit's own procedure directly. The message counts as
    // handled afterwards, so the original character is not entered as well.
    return DefWindowProc(msg, static_cast<WPARAM>(towupper(static_cast<wint_t>(w))), l);
  }
};

class CSuperEdit : public CWindowImpl<CSuperEdit> {
 public:
  DECLARE_WND_SUPERCLASS(L"VkTestSuperEdit", L"EDIT")
  int setTexts = 0;
  BEGIN_MSG_MAP(CSuperEdit)
    MESSAGE_HANDLER(WM_SETTEXT, OnSetText)
  END_MSG_MAP()
  LRESULT OnSetText(UINT, WPARAM, LPARAM, BOOL& handled) {
    ++setTexts;
    // Declining passes the message on to the EDIT procedure, which stores the text. Without this
    // the control would stay empty.
    handled = FALSE;
    return 0;
  }
};

TEST(WindowImpl, SubclassedAndSuperclassedControlsKeepTheirBehaviour) {
  CWindow edit;
  RECT r{0, 0, 200, 24};
  ASSERT_TRUE(edit.Create(L"EDIT", nullptr, &r, L"", WS_POPUP | ES_AUTOHSCROLL));
  CUpperEdit upper;
  ASSERT_TRUE(upper.SubclassWindow(edit));
  // The temporary object is refused because the window already belongs to upper.
  EXPECT_FALSE(CUpperEdit().SubclassWindow(edit));  // one object per window
  for (wchar_t c : std::wstring(L"ab")) edit.SendMessage(WM_CHAR, c, 1);
  EXPECT_EQ(upper.chars, 2);
  EXPECT_EQ(edit.GetWindowText().ToStdWString(), L"AB");
  EXPECT_EQ(upper.UnsubclassWindow(), edit.m_hWnd);
  // After unsubclassing, the edit works alone again: the c stays lower case and the count stays at
  // 2.
  edit.SendMessage(WM_CHAR, L'c', 1);
  EXPECT_EQ(upper.chars, 2);
  EXPECT_EQ(edit.GetWindowText().ToStdWString(), L"ABc");
  edit.DestroyWindow();

  CSuperEdit super;
  ASSERT_TRUE(super.Create(nullptr, &r, L"", WS_POPUP | ES_AUTOHSCROLL));
  super.SetWindowText(L"typed");
  EXPECT_EQ(super.setTexts, 1);
  EXPECT_EQ(super.GetWindowText().ToStdWString(), L"typed");
  // A plain window would answer this message with 0, so a positive limit shows that EDIT's
  // procedure is at work underneath.
  EXPECT_EQ(super.SendMessage(EM_GETLIMITTEXT) > 0, true);  // a real edit control
  super.DestroyWindow();
}

// Reflection: the parent sends a child's notifications back to the child.
class CReflectingChild : public CWindowImpl<CReflectingChild> {
 public:
  DECLARE_WND_CLASS(L"VkTestReflectingChild")
  std::vector<std::string> log;
  // These entries match the reflected forms of the messages, not plain WM_COMMAND or WM_NOTIFY.
  // The default entry comes last so that it answers only what the two above leave.
  BEGIN_MSG_MAP(CReflectingChild)
    REFLECTED_COMMAND_CODE_HANDLER(3, OnCommand)
    REFLECTED_NOTIFY_CODE_HANDLER(4, OnNotify)
    DEFAULT_REFLECTION_HANDLER()
  END_MSG_MAP()
  LRESULT OnCommand(WORD code, WORD id, HWND, BOOL&) {
    log.push_back("command " + std::to_string(id) + "/" + std::to_string(code));
    return 0;
  }
  LRESULT OnNotify(int, LPNMHDR h, BOOL&) {
    log.push_back("notify " + std::to_string(h->idFrom));
    // The value travels back through the parent to the sender, where the test finds it.
    return 17;
  }
};

class CReflectingParent : public CWindowImpl<CReflectingParent, CWindow, CWinTraits<WS_POPUP, 0>> {
 public:
  DECLARE_WND_CLASS(L"VkTestReflectingParent")
  BEGIN_MSG_MAP(CReflectingParent)
    REFLECT_NOTIFICATIONS()
  END_MSG_MAP()
};

TEST(WindowImpl, ReflectedNotificationsReachTheChildsMap) {
  CReflectingParent parent;
  ASSERT_TRUE(parent.Create(nullptr));
  CReflectingChild child;
  RECT r{0, 0, 10, 10};
  ASSERT_TRUE(child.Create(parent, &r, nullptr, 0, 0, 66));
  // The child's handle in lParam tells the parent where to send the command back; for WM_NOTIFY it
  // is hwndFrom in the header.
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(66, 3), reinterpret_cast<LPARAM>(child.m_hWnd));
  NMHDR h{child.m_hWnd, 66, 4};
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 66, reinterpret_cast<LPARAM>(&h)), 17);
  // A reflected command that the child's map does not take is answered by default.
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(66, 9), reinterpret_cast<LPARAM>(child.m_hWnd));
  // The command with code 9 left no entry, as neither handler matches it.
  EXPECT_EQ(child.log, (std::vector<std::string>{"command 66/3", "notify 66"}));
  parent.DestroyWindow();
  EXPECT_EQ(child.m_hWnd, nullptr);  // went with its parent
}

}  // namespace
