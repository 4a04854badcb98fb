// Resource numbers of the tools' dialogs (tools/tool_texts.h names them for the code).
#pragma once
#define IDI_TOOL 101
#define IDD_INTRODUCTION 102
#define IDD_PROGRESS 108
#define IDC_INTRODUCTION_TEXT 1000
#define IDC_PROGRESS_BAR 1001
#define IDC_BACKUP_LIST 1002
#define IDC_PHASE 1154
#define IDC_PAGES 1155
#define IDC_ACTION 1157
