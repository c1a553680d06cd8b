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
#define IDD_WPS_PAGE           136
#define IDD_HELP_PANEL         138
#define IDD_NO_ADAPTER_VIEW    140
#define IDD_SOFTAP_PAGE        162
#define IDD_PROGRESS           165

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

// Profile editor (dialog 132): the template's controls, the defaults of two settings-file
// switches, and the controls its simple view makes at run time.
#define IDD_NETWORK_PROPERTY        132
#define IDS_WPA2_ENABLE_DEFAULT     155
#define IDS_8021X_SHOW_DEFAULT      156
#define IDC_PROFILE_NAME_LABEL      1037
#define IDC_SSID_LABEL              1039
#define IDC_PROFILE_NAME            1040
#define IDC_SSID                    1041
#define IDC_CHANNEL                 1042
#define IDC_KEY_REQUIRED_TEXT       1044
#define IDC_AUTH                    1046
#define IDC_ENCRYPTION              1047
#define IDC_AUTH_LABEL              1048
#define IDC_ENCRYPTION_LABEL        1049
#define IDC_ASCII                   1050
#define IDC_KEY_TEXT                1051
#define IDC_PASSPHRASE              1052
#define IDC_KEY_INDEX_LABEL         1053
#define IDC_KEY_INDEX               1054
#define IDC_NETWORK_KEY_LABEL       1055
#define IDC_CONFIRM_KEY_LABEL       1056
#define IDC_NETWORK_KEY             1057
#define IDC_CONFIRM_KEY             1059
#define IDC_WEP_KEY                 1060
#define IDC_USER_NAME               1061
#define IDC_PASSWORD                1062
#define IDC_WEP_CONFIRM             1063
#define IDC_IDENTITY                1064
#define IDC_CERT                    1065
#define IDC_CERT_SETTINGS           1066
#define IDC_EAP_LABEL               1068
#define IDC_TUNNEL_LABEL            1069
#define IDC_USER_NAME_LABEL         1070
#define IDC_PASSWORD_LABEL          1071
#define IDC_IDENTITY_LABEL          1072
#define IDC_CERT_LABEL              1073
#define IDC_EAP                     1074
#define IDC_TUNNEL                  1075
#define IDC_KEY_LENGTH_LABEL        1077
#define IDC_ADHOC                   1078
#define IDC_KEY_LENGTH              1079
#define IDC_CHANNEL_LABEL           1089
#define IDC_EDITOR_CANCEL           1105
#define IDC_SECURITY_TITLE          1110
#define IDC_8021X_TITLE             1111
#define IDC_ADHOC_TEXT              1142
#define IDC_SIMPLE_SSID_LABEL       60000
#define IDC_SIMPLE_KEY_LABEL        60001
#define IDC_SIMPLE_SSID             60002
#define IDC_SIMPLE_KEY              60003
#define IDC_VIEW_TOGGLE             60004
#define IDC_SIMPLE_AUTH_LABEL       60005
#define IDC_SIMPLE_SECURITY         60006

// ---- WPS page (CWLanNormalSCPage, template 136) ----
#define IDC_WPS_PIN_GROUP           1080
#define IDC_WPS_PBC_GROUP           1082
#define IDC_WPS_PIN                 1084
#define IDC_WPS_PIN_HELP            1086
#define IDC_WPS_PIN_CODE            1088
#define IDC_WPS_PBC                 1090
#define IDC_WPS_PBC_HELP            1091
#define IDC_WPS_STATUS_GROUP        1092
#define IDC_WPS_RUN_HELP            1093
#define IDC_WPS_STATUS_LABEL        1094
#define IDC_WPS_STATUS              1095
#define IDC_WPS_COMPLETE_LABEL      1096
#define IDC_WPS_PROGRESS            1097
#define IDC_WPS_CANCEL              1099
#define IDC_WPS_PIN_TITLE           1107
#define IDC_WPS_PBC_TITLE           1108
#define IDC_WPS_STATUS_TITLE        1109

// Soft AP page (CSoftAP, template 162): its own controls beside the editor's key and
// security ids it shares, and the connection list's images.
#define IDB_CONNECTION_IMAGES       163
#define IDC_AP_SECURITY_TITLE       1043
#define IDC_AP_MODE                 1118
#define IDC_AP_CONNECTIONS          1119
#define IDC_AP_SERVER_IP            1121
#define IDC_AP_IP_LABEL             1134
#define IDC_AP_ICS_TITLE            1135
#define IDC_AP_MODE_TEXT            1140
#define IDC_AP_IP_TITLE             1141

// Profile list page (template 131), the duplicate's name prompt (134), the server-certificate
// dialog (161) and the list's images.
#define IDD_GET_PROFILE_NAME        134
#define IDD_CERTIFICATE             161
#define IDI_ADHOC                   148
#define IDI_DEFAULT_MARK            150   // the default profile's and the linked network's mark
#define IDC_PROFILE_LIST            1033
#define IDC_PROFILE_ADD             1034
#define IDC_PROFILE_REMOVE          1035
#define IDC_PROFILE_DUPLICATE       1036
#define IDC_PROFILE_EDIT            1038
#define IDC_PROFILE_TITLE           1087
#define IDC_VALIDATE_SERVER         1112
#define IDC_CONNECT_SERVERS         1113
#define IDC_SERVER_NAMES            1114
#define IDC_CA_LIST_TITLE           1116
#define IDC_CA_LIST                 1117

// ---- Site-survey page (CWLanAvailableNetworkPage, template 101) ----
#define IDI_MESH_CELL               149
#define IDC_SURVEY_LIST             1031
#define IDC_SURVEY_REFRESH          1032
#define IDC_SURVEY_TITLE            1085

// ---- Status page (CWLanGeneralPage, template 130): captions 1083, 1008-1020, values 1021-1030 ----
#define IDC_STATUS_SIGNAL           1014
#define IDC_STATUS_RENEW            1018
#define IDC_STATUS_LAYOUT           1019
