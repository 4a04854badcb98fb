// Quillset's resources. The page's controls are numbered in the order of PageControl, from
// IDC_FIRST_CONTROL on, so a control's number and its place in the page map one to one.
#pragma once

#define IDD_QUILLSET 100

#define IDC_FIRST_CONTROL 1000
#define IDC_STATUS_TEXT 1000
#define IDC_SHOT_TEXT 1001
#define IDC_HINT_TEXT 1002
#define IDC_CONNECT_HUB 1003
#define IDC_MODE_LABEL 1004
#define IDC_MODE0 1005
#define IDC_MODE2 1006
#define IDC_MODE4 1007
#define IDC_CFG1_LABEL_A 1008
#define IDC_CFG1_LABEL_B 1009
#define IDC_CFG1_BOX 1010
#define IDC_CFG2_LABEL_A 1011
#define IDC_CFG2_LABEL_B 1012
#define IDC_CFG2_BOX 1013
#define IDC_AM_LABEL 1014
#define IDC_AM_BOX 1015
#define IDC_AW0_LABEL 1016
#define IDC_AW0_BOX 1017
#define IDC_AW1_LABEL 1018
#define IDC_AW1_BOX 1019
#define IDC_AW2_LABEL 1020
#define IDC_AW2_BOX 1021
#define IDC_ADVANCED 1022
#define IDC_VERSION_TEXT 1023
#define IDC_USE_UNIT 1024
