// A script error that knows its place in the host's document.
#pragma once

#include "scripting/script_error.h"

namespace talmic {

class CDebuggableTalmicScriptError : public CTalmicScriptError {
 public:
  using CTalmicScriptError::CTalmicScriptError;

  // The character counts from 0, and is -1 when only the line is known. E_UNEXPECTED for an error
  // without a place.
  STDMETHODIMP GetSourcePosition(DWORD* sourceContext, ULONG* line, LONG* character) override;
};

}  // namespace talmic
