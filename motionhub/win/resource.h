// Resource numbers of VKMotion.
#pragma once
#ifndef IDC_STATIC
#define IDC_STATIC -1
#endif
#define IDR_MAINFRAME 128
#define IDD_MAINDLG 129
#define IDD_ABOUTBOX 100
#define IDC_CONNECTIONS 1000
#define IDC_SENSORS 1001
#define IDC_SENSOR_DETAILS 1002
#define IDC_LOG 1006
#define IDC_PING 1007
#ifndef ID_APP_ABOUT
// Guarded because MFC's headers define this name too, and a differing redefinition would draw a
// compiler diagnostic.
#define ID_APP_ABOUT 0xE140
#endif
