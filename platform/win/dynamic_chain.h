// CDynamicChain: message maps chained at run time. A window whose map ends in
// CHAIN_MSG_MAP_DYNAMIC(id) hands what it did not take to the map registered under that id,
// which handles it with its own object as the target (a designer object's messages go on to
// its World's map this way).
//
//   class CObject : public CWindowImpl<CObject>, public CDynamicChain {
//     BEGIN_MSG_MAP(CObject)
//       MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
//       CHAIN_MSG_MAP_DYNAMIC(1337)
//     END_MSG_MAP()
//   };
//   object.SetChainEntry(1337, &world);
#pragma once
#include <windows.h>

#include <vector>

#include "platform/win/msg_map.h"

class CDynamicChain {
 public:
  // Registers (or replaces) the map of an id; false for a null map.
  BOOL SetChainEntry(DWORD chainId, CMessageMap* map, DWORD msgMapId = 0) {
    if (map == nullptr) return FALSE;
    for (Entry& e : m_entries) {
      if (e.chainId == chainId) {
        e.map = map;
        e.msgMapId = msgMapId;
        return TRUE;
      }
    }
    m_entries.push_back({chainId, map, msgMapId});
    return TRUE;
  }
  BOOL RemoveChainEntry(DWORD chainId) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
      if (it->chainId == chainId) {
        m_entries.erase(it);
        return TRUE;
      }
    }
    return FALSE;
  }
  // The map of the id handles the message; FALSE when none is registered or it declines.
  BOOL CallChain(DWORD chainId, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) {
    for (const Entry& e : m_entries) {
      if (e.chainId == chainId) return e.map->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, e.msgMapId);
    }
    return FALSE;
  }

 private:
  struct Entry {
    DWORD chainId;
    CMessageMap* map;
    DWORD msgMapId;
  };
  std::vector<Entry> m_entries;
};

#define CHAIN_MSG_MAP_DYNAMIC(dynaChainID) \
  if (this->CallChain(dynaChainID, hWnd, uMsg, wParam, lParam, lResult)) return TRUE;
