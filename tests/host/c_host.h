// A host written in C. Each function plays one scenario through and reports what goes wrong.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

void DebugThreeCallsDeep(void);
void BindGlobalsOfEveryType(void);
void ReceiveEveryCallback(int wide);

// Supplied by the test program.
void ReportFailedCheck(const char* file, int line, const char* condition, const char* seen);

#ifdef __cplusplus
}
#endif
