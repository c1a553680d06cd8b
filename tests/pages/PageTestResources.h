// Ids of the page tests' own templates.
#pragma once

#define IDD_TEST_HOST       900
#define IDD_TEST_PAGE       901
#define IDC_TEST_FRAME      9000
#define IDC_TEST_PAGE_EDIT  9001
