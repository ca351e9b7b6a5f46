// The exports that run a script, plainly or under a debugger.

#include "host/boundary.h"

namespace talmic {
namespace {

// Nothing runs before a compile succeeds; one that fails later leaves the code before it.
bool HasCode(const Context& ctx) { return !ctx.program.Code().empty(); }

int SymbolOf(Context& ctx, const std::wstring& name) {
  const SymbolRecord* symbol = ctx.symbols.Lookup(name);
  return symbol ? symbol->nSelf : kNoSymbol;
}

HRESULT CallFunction(TalContext handle, HostText name, DISPPARAMS* arguments, VARIANT* result) {
  const Probes probes = {Probe().Arguments(arguments), OptionalOut(result)};
  return WithText(handle, name, probes, [&](Context& ctx, const std::wstring& procedure) {
    return ctx.program.CallProcedureByEntry(SymbolOf(ctx, procedure), arguments, result);
  });
}

// Runs `run(ctx, stop)` and tells the host where it stopped.
template <typename Run>
HRESULT Debug(TalContext handle, int* piece, int* line, Run run) {
  return WithContext(handle, {OptionalOut(piece), OptionalOut(line)}, [&](Context& ctx) {
    SourcePosition stop;
    const HRESULT hr = run(ctx, &stop);
    if (piece) *piece = stop.piece;
    if (line) *line = stop.line;
    return hr;
  });
}

HRESULT Step(TalContext handle, StepMode mode, int* piece, int* line) {
  return Debug(handle, piece, line, [&](Context& ctx, SourcePosition* stop) {
    return HasCode(ctx) ? ctx.program.Run(mode, stop) : E_SCRIPT_WRONG_STATE;
  });
}

HRESULT DebugFunction(TalContext handle, HostText name, DISPPARAMS* arguments, VARIANT* result,
                      int* piece, int* line) {
  return Debug(handle, piece, line, [&](Context& ctx, SourcePosition* stop) {
    const HRESULT hr =
        name ? FirstFailure({Probe().Arguments(arguments), OptionalOut(result)}) : E_INVALIDARG;
    if (FAILED(hr)) return hr;
    return ctx.program.DebugCall(SymbolOf(ctx, name.Wide()), arguments, result, stop);
  });
}

int ResolvePiece(const Context& ctx, int piece) {
  return piece == TAL_EDIT_WINDOW_PIECE ? ctx.nEditPiece : piece;
}

}  // namespace
}  // namespace talmic

using namespace talmic;

HRESULT WINAPI talExecute(TalContext handle) {
  return WithContext(handle, [](Context& ctx) {
    if (!HasCode(ctx)) return E_SCRIPT_WRONG_STATE;
    try {
      return ctx.program.Execute();
    } catch (const std::bad_alloc&) {
      return ctx.RaiseError(E_OUTOFMEMORY);
    } catch (...) {
      return ctx.RaiseError(E_FAIL);
    }
  });
}

HRESULT WINAPI talCallFunctionA(TalContext handle, const char* name, DISPPARAMS* arguments,
                                VARIANT* result) {
  return CallFunction(handle, name, arguments, result);
}

HRESULT WINAPI talCallFunctionW(TalContext handle, const wchar_t* name, DISPPARAMS* arguments,
                                VARIANT* result) {
  return CallFunction(handle, name, arguments, result);
}

HRESULT WINAPI talSetBreakpoint(TalContext handle, int piece, int line) {
  return WithCompiledContext(handle, [&](Context& ctx) {
    return ctx.program.SetBreakpoint(ResolvePiece(ctx, piece), line);
  });
}

HRESULT WINAPI talClearBreakpoint(TalContext handle, int piece, int line) {
  return WithCompiledContext(handle, [&](Context& ctx) {
    return ctx.program.ClearBreakpoint(ResolvePiece(ctx, piece), line);
  });
}

HRESULT WINAPI talDebugStep(TalContext handle, int* piece, int* line) {
  return Step(handle, StepMode::Over, piece, line);
}

HRESULT WINAPI talDebugStepInto(TalContext handle, int* piece, int* line) {
  return Step(handle, StepMode::Into, piece, line);
}

HRESULT WINAPI talDebugGo(TalContext handle, int* piece, int* line) {
  return Step(handle, StepMode::Go, piece, line);
}

HRESULT WINAPI talDebugFunctionA(TalContext handle, const char* name, DISPPARAMS* arguments,
                                 VARIANT* result, int* piece, int* line) {
  return DebugFunction(handle, name, arguments, result, piece, line);
}

HRESULT WINAPI talDebugFunctionW(TalContext handle, const wchar_t* name, DISPPARAMS* arguments,
                                 VARIANT* result, int* piece, int* line) {
  return DebugFunction(handle, name, arguments, result, piece, line);
}

HRESULT WINAPI talDebugReset(TalContext handle) {
  return WithContext(handle, [](Context& ctx) {
    ctx.program.Reset();
    return S_OK;
  });
}

HRESULT WINAPI talGetRuntimeInfo(TalContext handle, RuntimeInfo* info, DWORD) {
  return WithContext(handle, {Out(info)}, [&](Context& ctx) {
    const int ip = ctx.program.CurrentInstruction();
    const bool hasPosition = ip >= 0 && ip < ctx.program.GetPosition();
    if (ctx.state != ContextState::Compiled || !hasPosition) return E_SCRIPT_WRONG_STATE;
    const SourcePosition position = ctx.program.PositionOf(ip);
    info->instruction = ip;
    info->piece = position.piece;
    info->line = position.line;
    return S_OK;
  });
}

HRESULT WINAPI talEnumValidTokensW(TalContext handle, EnumTokensCallback callback, DWORD, DWORD) {
  return WithEntry(handle, [&](Context&) { return callback ? S_OK : E_INVALIDARG; });
}
