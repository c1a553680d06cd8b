// Resource and command ids of Tandrel.
#pragma once

#define IDR_MAINFRAME          128
#define IDD_TANDREL_DIALOG     102
#define IDC_MAIN_PLACEHOLDER   1000

#define ID_TRAY_CONFIG         32772
#define ID_TRAY_EXIT           32773
#define ID_HELP                0xE146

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
