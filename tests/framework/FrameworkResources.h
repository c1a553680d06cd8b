// Ids of the framework tests' templates.
#pragma once

#define IDD_FW_FORM       100
#define IDD_FW_PAGE       101
#define IDR_FW_MENU       200

// The message map tests write some of these ids as plain numbers, such as 1000 to 1009, so
// renumber both together.
#define IDC_FW_TEXT       1000
#define IDC_FW_NUMBER     1001
#define IDC_FW_CHECK      1002
#define IDC_FW_COMBO      1003
#define IDC_FW_LABEL      1004
#define IDC_FW_DRAWN      1005
#define IDC_FW_PICTURE    1006

#define ID_FW_FIRST       40001
#define ID_FW_SECOND      40002
