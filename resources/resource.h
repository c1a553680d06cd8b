// Resource and command ids of Tandrel.
#pragma once

#define IDR_MAINFRAME          128
#define IDD_TANDREL_DIALOG     102
#define IDC_MAIN_PLACEHOLDER   1000

#define ID_TRAY_CONFIG         32772
#define ID_TRAY_EXIT           32773
#define ID_HELP                0xE146
