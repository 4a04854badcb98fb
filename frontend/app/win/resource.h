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
// The clay positions shown by the unit's lasers and the laser anchor adjustment: both need the
// unit, so the frame disables them when it is not open.
#define ID_CLAY_POSITIONS 32790
#define ID_LASER_ANCHOR_ADJUST 32944
#define ID_VIEW_STAND 32856
#define ID_VIEW_SIDE_PANEL 32860
#define ID_TOOLS_ACCESS 32892
