// Resource ids of VK2.exe.
#pragma once

#define IDR_MAINFRAME 128
// The course designer's menu and accelerators.
#define IDR_DESIGNER 314
#define IDI_SHOT_STATUS 296
#define IDI_LINK_STATUS 297
#define IDI_NO_SIMULATOR 298
#define IDD_MAINFORM 201

// Commands of the frame (the framework's and the program's own).
#define ID_APP_EXIT 57665
#define ID_VIEW_TOOLBAR 0xE800
#define ID_VIEW_STATUS_BAR 0xE801
#define ID_SIMULATOR_CONNECT 32790
#define ID_SIMULATOR_CALIBRATE 32944
#define ID_VIEW_STAND 32856
#define ID_VIEW_SIDE_PANEL 32860
#define ID_TOOLS_ACCESS 32892
