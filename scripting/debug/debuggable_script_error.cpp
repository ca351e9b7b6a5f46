// From the current token of an error's call stack to the host's position.

#include "scripting/debug/debuggable_script_error.h"

#include "platform/com/out.h"
#include "scripting/debug/debug_token.h"

namespace talmic {
namespace {

// Null when there is none.
CComPtr2<IToken> CurrentTokenOf(ITalmicError& error) {
  CComPtr2<IUnknown> unknown;
  CComPtr2<IToken> token;
  // Neither call's result is read; the caller judges by the token pointer alone.
  error.GetCallStack(unknown.Put());
  if (const auto stack = QueryAs<ITalmicCallStack>(unknown.Get())) {
    stack->GetCurrentToken(token.Put());
  }
  return token;
}

}  // namespace

STDMETHODIMP CDebuggableTalmicScriptError::GetSourcePosition(DWORD* sourceContext, ULONG* line,
                                                             LONG* character) {
  const auto token = CurrentTokenOf(*m_pfe);
  const auto debugToken = QueryAs<IDebugToken>(token.Get());
  // Covers both a missing token and one that does not offer IDebugToken, and leaves the outputs
  // unwritten.
  if (!debugToken) return E_UNEXPECTED;

  SourceOrigin origin;
  TokenPlace place;
  debugToken->GetTokenRange(&origin);
  token->get_lineno(&place.lineno);
  token->get_column(&place.column);
  ReturnIfWanted(origin.dwSourceContext, sourceContext);
  ReturnIfWanted(origin.ulStartLine + place.lineno - 1, line);
  // Columns count from 1, so column 5 gives 4, and a column of 0 gives the -1 that means only the
  // line is known.
  ReturnIfWanted(place.column - 1, character);
  return S_OK;
}

}  // namespace talmic
