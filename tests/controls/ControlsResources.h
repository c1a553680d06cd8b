// Ids of the control tests' page.
#pragma once

#define IDD_CT_PAGE       100

#define IDC_CT_LABEL      1000
#define IDC_CT_FIELD      1001
#define IDC_CT_HEX        1002
#define IDC_CT_COMBO      1003
#define IDC_CT_GROUP      1004
#define IDC_CT_FLAT       1005
#define IDC_CT_BUTTON     1006
