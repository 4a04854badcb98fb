/*
 * Pumps a thread's window messages through the filters, then translation and dispatch, and calls
 * the idle handlers when the queue runs empty. Run blocks until WM_QUIT, while RunPending drains
 * the queue and returns; both pass messages to Handle and share m_msg. The filter and handler
 * lists have no lock, but a mutex guards the table from thread id to loop. These containers hold
 * bare pointers and own nothing, so an entry must be removed before its object is destroyed.
 */
#include "platform/win/message_loop.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

template <class T>
BOOL AddOnce(std::vector<T*>& list, T* item) {
  if (!item || std::find(list.begin(), list.end(), item) != list.end()) return FALSE;
  list.push_back(item);
  return TRUE;
}

template <class T>
BOOL RemoveOne(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return FALSE;
  list.erase(it);
  return TRUE;
}

std::mutex g_loopsLock;
std::map<DWORD, CMessageLoop*> g_loops;

}  // namespace

BOOL CMessageLoop::AddMessageFilter(CMessageFilter* filter) { return AddOnce(m_filters, filter); }
BOOL CMessageLoop::RemoveMessageFilter(CMessageFilter* filter) { return RemoveOne(m_filters, filter); }
BOOL CMessageLoop::AddIdleHandler(CIdleHandler* handler) { return AddOnce(m_idleHandlers, handler); }
BOOL CMessageLoop::RemoveIdleHandler(CIdleHandler* handler) { return RemoveOne(m_idleHandlers, handler); }

BOOL CMessageLoop::PreTranslateMessage(MSG* msg) {
  // A copy: a filter may remove itself (a modeless dialog closing) while it is asked.
  std::vector<CMessageFilter*> filters = m_filters;
  for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
    // An earlier filter may have removed this one, so the copied pointer is only compared here,
    // not dereferenced, until it is found in the live list.
    if (std::find(m_filters.begin(), m_filters.end(), *it) == m_filters.end()) continue;
    if ((*it)->PreTranslateMessage(msg)) return TRUE;
  }
  return FALSE;
}

BOOL CMessageLoop::OnIdle(int /*idleCount*/) {
  std::vector<CIdleHandler*> handlers = m_idleHandlers;
  for (CIdleHandler* h : handlers)
    if (std::find(m_idleHandlers.begin(), m_idleHandlers.end(), h) != m_idleHandlers.end()) h->OnIdle();
  // FALSE makes Run stop idling and wait; an override returning TRUE is called again with a higher
  // count while the queue stays empty.
  return FALSE;  // once per idle period
}

BOOL CMessageLoop::IsIdleMessage(const MSG* msg) {
  switch (msg->message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_PAINT:
    case 0x0118:  // the caret's blink timer
      return FALSE;
    default:
      return TRUE;
  }
}

void CMessageLoop::Handle(MSG* msg) {
  if (!PreTranslateMessage(msg)) {
    ::TranslateMessage(msg);
    ::DispatchMessageW(msg);
  }
}

int CMessageLoop::Run() {
  bool idle = true;
  int idleCount = 0;
  for (;;) {
    while (idle && !::PeekMessageW(&m_msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idleCount++)) idle = false;
    }
    BOOL got = ::GetMessageW(&m_msg, nullptr, 0, 0);
    if (got == -1) continue;
    if (!got) break;
    Handle(&m_msg);
    bool moved = true;
    if (m_msg.message == WM_MOUSEMOVE || m_msg.message == WM_NCMOUSEMOVE) {
      // With m_lastMouse at (10,20), another move at (10,20) gives false and does not restart
      // idling; (11,20) does.
      moved = m_msg.pt.x != m_lastMouse.x || m_msg.pt.y != m_lastMouse.y;
      m_lastMouse = m_msg.pt;
    }
    if (IsIdleMessage(&m_msg) || ((m_msg.message == WM_MOUSEMOVE || m_msg.message == WM_NCMOUSEMOVE) && moved)) {
      idle = true;
      idleCount = 0;
    }
  }
  return static_cast<int>(m_msg.wParam);
}

BOOL CMessageLoop::RunPending() {
  while (::PeekMessageW(&m_msg, nullptr, 0, 0, PM_REMOVE)) {
    // The quit message is already off the queue, so a later Run would not see it; its exit code
    // stays in m_msg.wParam.
    if (m_msg.message == WM_QUIT) return FALSE;
    Handle(&m_msg);
  }
  OnIdle(0);
  return TRUE;
}

HRESULT CAppModule::Init(HINSTANCE instance) {
  m_instance = instance ? instance : ::GetModuleHandleW(nullptr);
  return S_OK;
}

void CAppModule::Term() {
  std::lock_guard<std::mutex> lock(g_loopsLock);
  g_loops.clear();
}

BOOL CAppModule::AddMessageLoop(CMessageLoop* loop) {
  std::lock_guard<std::mutex> lock(g_loopsLock);
  // emplace does not replace: a second loop for the same thread gets FALSE and the first stays
  // registered.
  return g_loops.emplace(::GetCurrentThreadId(), loop).second ? TRUE : FALSE;
}

BOOL CAppModule::RemoveMessageLoop() {
  std::lock_guard<std::mutex> lock(g_loopsLock);
  return g_loops.erase(::GetCurrentThreadId()) ? TRUE : FALSE;
}

CMessageLoop* CAppModule::GetMessageLoop(DWORD threadId) const {
  std::lock_guard<std::mutex> lock(g_loopsLock);
  auto it = g_loops.find(threadId);
  return it == g_loops.end() ? nullptr : it->second;
}

CAppModule& TheAppModule() {
  static CAppModule module;
  return module;
}
