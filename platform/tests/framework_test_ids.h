// Resource ids of the framework's test dialogs (framework_test.rc).
#pragma once
#define IDD_FW_SAMPLE 100
#define IDD_FW_CONTROL 101
#define IDD_FW_PAGE1 102
#define IDD_FW_PAGE2 103
#define IDC_FW_NAME 1001
#define IDC_FW_KIND 1002
#define IDC_FW_CHECK 1003
#define IDC_FW_NESTED 1004
#define IDC_FW_CONTROL 1005
#define IDC_FW_VALUE 1006
// One number for several resources of the frame: CTestFrame passes it for its window class, its
// toolbar and its command images.
#define IDR_FW_FRAME 200
#define ID_FW_OPEN 40001
#define ID_FW_SAVE 40002
#define ID_FW_VIEW 40003
#define IDD_FW_TIPS 104
#define IDC_FW_TIPPED 1007
