#include <stdio.h>

#include "talmic.h"

static ErrorAction CALLBACK OnOutput(ErrorRecord* record) {
  puts(record->messageA);  // A line of Print output, or an error.
  return TAL_ACTION_CONTINUE;
}

int main(void) {
  TalContext script;
  if (FAILED(talCreateContextA("Demo", NULL, NULL, &script))) return 1;
  talRegisterOutputCallbackA(script, OnOutput);
  talAppendTextA(script, "Dim price As Double\nPrint \"With tax:\", price * 1.2\n");

  HRESULT hr = talCompile(script);
  if (SUCCEEDED(hr)) hr = talSetGlobalDoubleVarA(script, "price", 50);
  if (SUCCEEDED(hr)) hr = talExecute(script);  // With tax: 60
  talFreeContext(script);
  return FAILED(hr);
}
