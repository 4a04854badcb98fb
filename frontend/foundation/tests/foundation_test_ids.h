// Resource ids of the foundation's test dialogs (foundation_test.rc).
#pragma once
// Numbers the sample dialog, its menu and its controls for both the resource script and the tests;
// the control ids must stay distinct, or a lookup by id could find the wrong control.
#define IDD_SAMPLE_GUN 500
#define IDR_SAMPLE_MENU 501
#define IDC_SG_GROUP 1387
#define IDC_SG_NAME_LABEL 1100
#define IDC_SG_NAME 1159
#define IDC_SG_GAUGE_LABEL 1101
#define IDC_SG_GAUGE 1047
#define IDC_SG_LENGTH_LABEL 1102
#define IDC_SG_LENGTH 1046
#define IDC_SG_LENGTH_UNIT 1142
#define IDC_SG_IMPERIAL 1103
#define IDC_SG_TABS 1104
#define IDC_SG_NOT_A_NUMBER 1105
#define IDC_SG_NO_MARK 1106
#define IDC_SG_OCTAL 1107
#define IDC_SG_EDIT_PLACEHOLDER 1108
#define IDC_SG_SHOTS 1109
#define IDC_SG_LIST 1110
#define IDC_SG_BELOW 1111
#define IDC_SG_UTF8 1112
#define IDC_SG_DROPDOWN 1113
