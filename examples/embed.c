// A whole host: runs the script file named on its command line, or else a script of its own.

#include <stdio.h>

#include "talmic.h"

static const char kOwnScript[] = "Dim price As Double\nPrint \"With tax:\", price * 1.2\n";

static ErrorAction CALLBACK OnOutput(ErrorRecord* record) {
  puts(record->messageA);  // A line of Print output, or an error.
  return TAL_ACTION_CONTINUE;
}

int main(int argc, char** argv) {
  OleInitialize(NULL);  // For the objects that scripts make, such as CreateObject's.
  TalContext script;
  if (FAILED(talCreateContextA("Demo", NULL, NULL, &script))) return 1;
  talRegisterOutputCallbackA(script, OnOutput);
  HRESULT hr = argc > 1 ? talAddFileA(script, argv[1]) : talAppendTextA(script, kOwnScript);
  if (SUCCEEDED(hr)) hr = talCompile(script);
  if (SUCCEEDED(hr)) {
    talSetGlobalDoubleVarA(script, "price", 50);  // DISP_E_UNKNOWNNAME where there is none.
    hr = talExecute(script);                      // With tax: 60
  }
  talFreeContext(script);
  OleUninitialize();
  return FAILED(hr);
}
