// Windows of the frame whose own classes come with later work: each is an empty child window of
// its own class name, so the frame's tree, panes and side-panel sections are whole meanwhile.
#pragma once
#include <windows.h>

#include "platform/win/window_impl.h"

#define VK_STANDIN_WINDOW(theClass, className)                              \
  class theClass : public CWindowImpl<theClass> {                           \
   public:                                                                  \
    DECLARE_WND_CLASS_EX(className, CS_HREDRAW | CS_VREDRAW, COLOR_BTNFACE) \
    BEGIN_MSG_MAP(theClass)                                                 \
    END_MSG_MAP()                                                           \
  };

VK_STANDIN_WINDOW(CRoomLayoutWindow, L"VkRoomLayoutWindow")

#undef VK_STANDIN_WINDOW
