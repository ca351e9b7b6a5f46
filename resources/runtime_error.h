// The identifiers of the run-time error dialog.
#pragma once

#define IDD_RUNTIME_ERROR 102

#define IDC_ERROR_DEBUG 1
#define IDC_ERROR_END 3
#define IDC_ERROR_CONTINUE 5
#define IDC_ERROR_HELP 9
#define IDC_ERROR_TEXT 1004
