// Resource ids of the controls' test dialogs.
#pragma once

#define IDD_PICTURE_TEST 700
#define IDC_PICTURE 1650
#define IDC_PICTURE_SELECT 1651
#define IDD_CELL_TEST 701
#define IDC_CELL_LIST 1660
#define IDC_CELL_OTHER 1661
#define IDB_TEST_PICTURE 702
#define IDD_REPEAT_TEST 703
#define IDC_REPEAT_BUTTON 1670
