// The dialog of the InputBox built-in.
#pragma once

#define IDD_INPUT_BOX 101
#define IDC_INPUT_ANSWER 1003
#define IDC_INPUT_PROMPT 1004
