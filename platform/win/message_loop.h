// The message loop of a window thread, with message filters and idle handlers.
//
//   CMessageLoop loop;
//   TheAppModule().AddMessageLoop(&loop);   // so windows of this thread can find it
//   loop.AddMessageFilter(&frame);          // PreTranslateMessage: accelerators, dialog keys
//   loop.AddIdleHandler(&frame);            // OnIdle: command states after each burst
//   int code = loop.Run();                  // until WM_QUIT; its wParam is the result
//
// Filters are asked newest first; the first that returns TRUE takes the message (it is
// neither translated nor dispatched). Idle handlers run once each time the queue runs empty
// after a message that counts as activity (mouse moves without movement, paints and the
// caret's timer do not). Filters and handlers may add or remove themselves while called.
#pragma once
#include <windows.h>

#include <vector>

class CMessageFilter {
 public:
  virtual BOOL PreTranslateMessage(MSG* pMsg) = 0;

 protected:
  ~CMessageFilter() = default;
};

class CIdleHandler {
 public:
  virtual BOOL OnIdle() = 0;

 protected:
  ~CIdleHandler() = default;
};

class CMessageLoop {
 public:
  MSG m_msg{};

  virtual ~CMessageLoop() = default;

  BOOL AddMessageFilter(CMessageFilter* filter);
  BOOL RemoveMessageFilter(CMessageFilter* filter);
  BOOL AddIdleHandler(CIdleHandler* handler);
  BOOL RemoveIdleHandler(CIdleHandler* handler);

  int Run();

  // Handles what is queued now, then runs the idle handlers once; never waits. For tests
  // and for loops that interleave their own work. False once WM_QUIT was taken.
  BOOL RunPending();

  // True when the message ends an idle period (see above).
  static BOOL IsIdleMessage(const MSG* msg);

  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL OnIdle(int idleCount);

 private:
  std::vector<CMessageFilter*> m_filters;
  std::vector<CIdleHandler*> m_idleHandlers;
  POINT m_lastMouse{-1, -1};

  void Handle(MSG* msg);
};

// The program's module: its instance and the message loop of each window thread.
class CAppModule {
 public:
  HRESULT Init(HINSTANCE instance = nullptr);
  void Term();
  HINSTANCE GetModuleInstance() const { return m_instance; }
  HINSTANCE GetResourceInstance() const { return m_instance; }

  BOOL AddMessageLoop(CMessageLoop* loop);  // for the calling thread
  BOOL RemoveMessageLoop();
  CMessageLoop* GetMessageLoop(DWORD threadId = ::GetCurrentThreadId()) const;

 private:
  HINSTANCE m_instance = nullptr;
};

// The one module object of the process.
CAppModule& TheAppModule();
