// The token run and the value stack.

#include "scripting/interpreter.h"

#include <optional>

#include "platform/bstr.h"
#include "platform/com/out.h"
#include "platform/guard.h"
#include "scripting/call_stack.h"

namespace talmic {
namespace {

// Walks a block's tokens for the block's benefit, and separately keeps a bounded stack of values.
// Exec wraps source text in a new block while ExecBlock takes one from the caller; both then pass
// through ExecuteBlock to RunTokens, which reports each token against a one-frame call stack. Push
// and Pop work on the values, which a token run does not touch. These four run their work inside
// Perform, which drops the previous error, and Fail stores a new one for GetLastError to hand out.
constexpr size_t kMaxValues = 10'001;

// Nothing when the argument can be no file name.
std::optional<std::wstring_view> FileNameOf(const VARIANT& argument) {
  // An optional argument left out by a COM caller arrives as VT_ERROR, so it counts as no name. A
  // string passed by reference has another type and is refused.
  switch (argument.vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_ERROR:
    case VT_VOID:
      return L"<interactive input>";
    case VT_BSTR:
      // This is a view of the caller's string, good only while the argument lives, which in Exec
      // is the whole call.
      return BstrView(argument.bstrVal);
    default:
      return std::nullopt;
  }
}

}  // namespace

// The boundary of every call that can leave an error.
template <typename Body>
HRESULT CInterpreter::Perform(Body&& body) {
  m_lastError.Reset();
  return Guarded(body);
}

// Every error arises before a frame is pushed, so its call stack is an empty one.
HRESULT CInterpreter::Fail(std::wstring_view description) {
  const auto callStack = MakeComObject<CTalmicCallStack>();
  m_lastError = MakeComObject<CTalmicError>(callStack.Get(), description, E_FAIL);
  return m_lastError->SetComErrorInfo(__uuidof(Interpreter));
}

STDMETHODIMP CInterpreter::Exec(BSTR sourceCode, VARIANT fileName) {
  const auto name = FileNameOf(fileName);
  // Refused before Perform, so an earlier error stays available to GetLastError.
  if (!name) return DISP_E_TYPEMISMATCH;
  return Perform([&] {
    const auto block = MakeComObject<CSourceCodeBlock>();
    block->SetText(*name, BstrView(sourceCode));
    return ExecuteBlock(*block);
  });
}

STDMETHODIMP CInterpreter::ExecBlock(ULONG, IUnknown* pBlock) {
  const auto block = QueryAs<ISourceCodeBlock>(pBlock);
  if (!block) return E_NOINTERFACE;
  return Perform([&] { return ExecuteBlock(*block); });
}

HRESULT CInterpreter::ExecuteBlock(ISourceCodeBlock& block) {
  CComPtr2<IUnknown> whole;
  if (const HRESULT hr = block.GetCompleteChunk(whole.Put()); FAILED(hr)) return hr;
  const auto chunk = QueryAs<ISourceCodeBlockChunk>(whole.Get());
  return chunk ? RunTokens(*chunk) : E_NOINTERFACE;
}

HRESULT CInterpreter::RunTokens(ISourceCodeBlockChunk& chunk) {
  ISourceCodeBlockChunk::Position first, last;
  CComPtr2<ISourceCodeBlock> block;
  if (FAILED(chunk.GetFirstToken(&first)) || FAILED(chunk.GetLastToken(&last)) ||
      FAILED(chunk.GetBlock(block.Put()))) {
    return Fail(L"Internal Error getting tokens to execute");
  }

  const auto callStack = MakeComObject<CTalmicCallStack>();
  if (const HRESULT hr = callStack->Push(CreateStackFrame(this).Get()); FAILED(hr)) return hr;

  block->OnProcessBlock(callStack.Get());
  // The last position is one past the final token. When both are equal the loop does nothing, yet
  // the block is still told of the start and the end.
  for (const CComPtr2<IToken>& token : std::span(first, last)) {
    // The stack must name the token before the block hears of it, since whoever is notified may
    // read the current position from the stack.
    callStack->SetCurrentToken(token.Get());
    block->OnProcessToken(callStack.Get(), token.Get());
  }
  block->OnBlockDone(callStack.Get());
  return S_OK;
}

STDMETHODIMP CInterpreter::Push(VARIANT value) {
  return Perform([&] {
    // With 10,000 values held a push still succeeds and makes 10,001; the next one fails.
    if (m_values.size() == kMaxValues) return Fail(L"Stack overflow");
    OwnedVariant copy;
    // Copying into a local first means that a failed copy leaves the stack as it was.
    if (const HRESULT hr = VariantCopy(&copy, &value); FAILED(hr)) return hr;
    m_values.push_back(std::move(copy));
    return S_OK;
  });
}

STDMETHODIMP CInterpreter::Pop(VARIANT* pResult) {
  if (!pResult) return E_POINTER;
  return Perform([&] {
    if (m_values.empty()) return Fail(L"Stack underflow");
    // The caller must pass an initialised VARIANT, as its old content is released here. On
    // underflow it is left alone.
    VariantClear(pResult);
    *pResult = m_values.back().Detach();
    // Detach has handed the value to the caller, so this removes only an emptied slot.
    m_values.pop_back();
    return S_OK;
  });
}

STDMETHODIMP CInterpreter::Reset() {
  m_values.clear();
  m_lastError.Reset();
  return S_OK;
}

// Stays outside Perform, which would erase the very error being asked for. Reading does not clear
// it, so asking twice gives the same object.
STDMETHODIMP CInterpreter::GetLastError(VARIANT* pResult) {
  if (!pResult) return E_POINTER;
  VariantClear(pResult);
  if (!m_lastError) {
    pResult->vt = VT_NULL;
    return S_FALSE;
  }
  pResult->vt = VT_DISPATCH;
  return m_lastError.CopyTo(&pResult->pdispVal);
}

STDMETHODIMP CInterpreter::get_stacksize(ULONG* out) { return ReturnValue(m_values.size(), out); }

}  // namespace talmic
