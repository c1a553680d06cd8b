// Resource and command ids of Tandrel, in one block per window.
#pragma once

// ---- Main window (CTandrelDlg, template 102) ----
#define IDR_MAINFRAME          128
#define IDD_TANDREL_DIALOG     102
#define IDC_STATUS_BUTTON      1001
#define IDC_SURVEY_BUTTON      1002
#define IDC_PROFILE_BUTTON     1003
#define IDC_WPS_BUTTON         1004
#define IDC_PAGE_FRAME         1005
#define IDC_SOFTAP_BUTTON      1007
#define IDC_HELP_FRAME         1081

// ---- Main window: tray menu 157 ----
#define IDR_TRAY_MENU          157
#define ID_TRAY_CONFIG         32772
#define ID_TRAY_QUIT           32773

// ---- Main window: tray and adapter icons ----
#define IDI_ADAPTER            135
#define IDI_SIGNAL1            137
#define IDI_SIGNAL2            139
#define IDI_SIGNAL3            141
#define IDI_SIGNAL4            142
#define IDI_SIGNAL5            143
#define IDI_NO_LINK            144
#define IDI_COMPUTER           146
#define IDI_NO_ADAPTER         147
#define IDI_MESH               151
#define IDI_ADAPTER_OFF        152
#define IDI_SELECTED           153
#define IDI_SEARCHING          154
#define IDI_ACCESS_POINT       164

// ---- The pages and panels the main window creates ----
#define IDD_SURVEY_PAGE        101
#define IDD_STATUS_PAGE        130
#define IDD_PROFILE_PAGE       131
#define IDD_PROFILE_EDITOR     132
#define IDD_WPS_PAGE           136
#define IDD_HELP_PANEL         138
#define IDD_NO_ADAPTER_VIEW    140
#define IDD_SOFTAP_PAGE        162
#define IDD_PROGRESS           165

// ---- Profile editor (CNetworkProperty, template 132): what the main window touches ----
#define IDC_EDITOR_ADHOC       1078

// ---- Help panel (CHelp, template 138) ----
#define IDC_HELP_TEXT          1081
#define IDC_HELP_TITLE         1100

// ---- No-adapter view (CNoAdapterView, template 140) ----
#define IDC_NO_ADAPTER_LINE1   1101
#define IDC_NO_ADAPTER_LINE2   1102
#define IDC_NO_ADAPTER_LINE3   1104

// ---- Progress pop-up (CProgressDig, template 165) ----
#define IDC_PROGRESS_TEXT      1136
#define IDC_PROGRESS_BAR       1137
