// The edit window's Options dialog.
#pragma once

#define IDD_OPTIONS 104
#define IDC_TAB_WIDTH 1003
