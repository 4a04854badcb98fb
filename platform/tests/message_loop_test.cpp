// The message loop: filters newest first, idle handlers after activity, WM_QUIT's code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/message_loop.h"
#include "platform/win/window_impl.h"

namespace {

// Window, filters and idle handler write to this one log, so it shows their order relative to each
// other. Each test clears it first.
std::vector<std::string> g_log;

class CCountingWindow : public CWindowImpl<CCountingWindow, CWindow, CNullTraits> {
 public:
  DECLARE_WND_CLASS(L"VkTestCountingWindow")
  BEGIN_MSG_MAP(CCountingWindow)
    MESSAGE_RANGE_HANDLER(WM_APP, WM_APP + 100, OnApp)
  END_MSG_MAP()
  LRESULT OnApp(UINT msg, WPARAM, LPARAM, BOOL&) {
    g_log.push_back("dispatched " + std::to_string(msg - WM_APP));
    return 0;
  }
};

class CFilter : public CMessageFilter {
 public:
  std::string name;
  UINT takes;                          // message it takes (0: none)
  CMessageLoop* removeFrom = nullptr;  // removes itself when first asked
  CFilter(std::string n, UINT t) : name(std::move(n)), takes(t) {}
  BOOL PreTranslateMessage(MSG* m) override {
    // System messages pass without being logged, since their number and timing would make the
    // expected log unreliable.
    if (m->message < WM_APP) return FALSE;
    g_log.push_back(name + " asked " + std::to_string(m->message - WM_APP));
    // Removal happens while the loop is still asking its filters, so the older filter must still
    // get its turn for this same message.
    if (removeFrom) {
      removeFrom->RemoveMessageFilter(this);
      removeFrom = nullptr;
    }
    // TRUE keeps the message from being dispatched. A takes of 0 matches nothing, because messages
    // below WM_APP have already returned.
    return m->message == takes;
  }
};

class CIdle : public CIdleHandler {
 public:
  HWND postTo = nullptr;  // on the first idle call: one more message, then the end
  BOOL OnIdle() override {
    g_log.push_back("idle");
    // Posted messages are retrieved before WM_QUIT, so message 3 is still dispatched before the
    // loop ends with 7. Clearing postTo limits this to one round.
    if (postTo) {
      ::PostMessageW(postTo, WM_APP + 3, 0, 0);
      ::PostQuitMessage(7);
      postTo = nullptr;
    }
    return FALSE;
  }
};

TEST(MessageLoop, FiltersNewestFirstAndIdleAfterActivity) {
  g_log.clear();
  CCountingWindow w;
  ASSERT_TRUE(w.Create(HWND_MESSAGE));
  CMessageLoop loop;
  CFilter older("older", WM_APP + 2), newer("newer", 0);
  newer.removeFrom = &loop;
  CIdle idle;
  EXPECT_TRUE(loop.AddMessageFilter(&older));
  EXPECT_TRUE(loop.AddMessageFilter(&newer));
  EXPECT_FALSE(loop.AddMessageFilter(&newer));  // once only
  EXPECT_TRUE(loop.AddIdleHandler(&idle));
  idle.postTo = w.m_hWnd;
  // Both messages are queued before Run starts, so the idle handler gets no turn between them.
  w.PostMessage(WM_APP + 1);
  w.PostMessage(WM_APP + 2);
  EXPECT_EQ(loop.Run(), 7);
  EXPECT_EQ(g_log, (std::vector<std::string>{
                       "newer asked 1",
                       "older asked 1",
                       "dispatched 1",
                       "older asked 2",  // newer removed itself; older takes 2: not dispatched
                       "idle",           // the queue ran empty
                       "older asked 3",
                       "dispatched 3",
                   }));
  w.DestroyWindow();
}

TEST(MessageLoop, RunPendingNeverWaitsAndModuleFindsTheThreadsLoop) {
  g_log.clear();
  CMessageLoop loop;
  CIdle idle;
  loop.AddIdleHandler(&idle);
  EXPECT_TRUE(loop.RunPending());  // empty queue: idle once, returns
  EXPECT_EQ(g_log, std::vector<std::string>{"idle"});
  EXPECT_TRUE(loop.RemoveIdleHandler(&idle));
  EXPECT_FALSE(loop.RemoveIdleHandler(&idle));
  ::PostQuitMessage(0);
  // A pending WM_QUIT shows as FALSE, whereas the empty queue above gave TRUE.
  EXPECT_FALSE(loop.RunPending());

  CAppModule& module = TheAppModule();
  EXPECT_EQ(module.GetMessageLoop(), nullptr);
  EXPECT_TRUE(module.AddMessageLoop(&loop));
  // The module returns the very loop that this thread registered, and nothing once it is removed.
  EXPECT_EQ(module.GetMessageLoop(), &loop);
  EXPECT_TRUE(module.RemoveMessageLoop());
  EXPECT_EQ(module.GetMessageLoop(), nullptr);
}

}  // namespace
