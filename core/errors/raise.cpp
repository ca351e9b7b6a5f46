// Records the first error of a call into the engine, words it and has it delivered.
#include "core/context.h"
#include "core/errors/delivery.h"
#include "core/errors/err.h"
#include "core/errors/numbers.h"
#include "core/errors/texts.h"
#include "platform/scope.h"

namespace talmic {
namespace {

WORD KindOf(HRESULT hr) {
  constexpr HRESULT kNamesASymbol = 0x8000;
  switch (hr) {
    case S_OK:
      return TAL_KIND_MESSAGE;
    case E_SCRIPT_RUNTIME:
      return TAL_KIND_RUNTIME_ERROR;
    case DISP_E_UNKNOWNNAME:
    case E_SCRIPT_NO_PROCEDURE:
    case E_SCRIPT_CANNOT_COMPLETE:
      return TAL_KIND_SYMBOL_ERROR;
    default:
      return hr & kNamesASymbol ? TAL_KIND_SYMBOL_ERROR : TAL_KIND_ERROR;
  }
}

// Needs no memory, so the status is recorded even when no text can be.
void SetErrorRecord(Context& ctx, HRESULT hr) {
  ctx.errorRecord = {.context = &ctx,
                     .kind = KindOf(hr),
                     .hresult = hr,
                     .piece = static_cast<WORD>(ctx.nCurrentPiece),
                     .line = static_cast<DWORD>(ctx.nLine),
                     .message = GetRuntimeErrorText(static_cast<int>(RuntimeError::OutOfMemory)),
                     .onError = ctx.bOnErrorArmed,
                     .excepInfo = &ctx.excepInfo};
  ctx.nErrorAction = TAL_ACTION_CONTINUE;
}

// An object says what went wrong by a code or by a number of its own.
long NumberOfException(const EXCEPINFO& info) {
  return info.scode ? HResultToRuntimeError(info.scode, info.scode) : info.wCode;
}

long NumberOf(const Context& ctx, HRESULT hr) {
  if (hr == E_SCRIPT_RUNTIME) return ctx.nErrorNumber;
  if (hr == DISP_E_EXCEPTION) return NumberOfException(ctx.excepInfo);
  return HResultToRuntimeError(hr, 0);
}

std::wstring DescriptionOf(const Context& ctx, const wchar_t* detail) {
  const HRESULT hr = ctx.Status();
  const long number = ctx.nErrorNumber;
  if (number == 0) return GetCompileErrorText(hr, detail ? detail : L"");
  if (number < 0 && HRESULT_FACILITY(number) == FACILITY_NULL && detail) return detail;
  const std::wstring_view given = BstrView(ctx.excepInfo.bstrDescription);
  if (hr == DISP_E_EXCEPTION && !given.empty()) return std::wstring(given);
  return GetRuntimeErrorText(number);
}

ErrorTexts DescribeError(Context& ctx, const wchar_t* detail) {
  ErrorRecord& record = ctx.errorRecord;
  const bool running = ctx.state == ContextState::Compiled || ctx.program.IsRunning();
  if (record.hresult == DISP_E_EXCEPTION && !detail) detail = ctx.excepInfo.bstrDescription;
  ctx.nErrorNumber = running ? NumberOf(ctx, record.hresult) : 0;
  record.number = ctx.nErrorNumber;
  if (ctx.nErrorNumber != 0 && record.line != 0) record.kind = TAL_KIND_RUNTIME_ERROR;

  // A script that tests Err must see a failure even when that has no number.
  const std::wstring description = DescriptionOf(ctx, detail);
  if (running && ctx.pErr) {
    ctx.pErr->Record(ctx.nErrorNumber ? ctx.nErrorNumber : record.hresult, description);
  }

  std::wstring place;
  if (record.line != 0) place = L" on line: " + std::to_wstring(record.line);
  ErrorTexts texts{.message = L"Error" + place + L" - " + description};
  if (detail) texts.detail = detail;
  if (ctx.nErrorNumber != 0) texts.message += DetailSuffix(record.hresult, detail);
  return texts;
}

ErrorTexts DescribeSyntaxError(Context& ctx, const wchar_t* expected) {
  ErrorRecord& record = ctx.errorRecord;
  const auto [column, token] = ctx.syntaxSpan;
  ctx.nErrorNumber = 0;
  if (column >= 0) {
    record.column = column;
    record.length = token.size();
  }
  if (!expected) {
    record.kind = TAL_KIND_SYMBOL_ERROR;
    return {std::wstring(token), L"Compile error:\n\nSyntax error\n"};
  }
  return {expected, L"Syntax Error on line: " + std::to_wstring(record.line) + L" - Expected: " +
                        expected + L"\n"};
}

// The host may call into the engine meanwhile, which would clear or replace the error.
void Deliver(Context& ctx, ErrorTexts texts, bool silently) {
  ErrorRecord record = ctx.errorRecord;
  const int number = ctx.nErrorNumber;
  const OnExit keep([&] {
    ctx.errorTexts = std::move(texts);
    PointAtTexts(record, ctx.errorTexts);
    ctx.errorRecord = record;
    ctx.nErrorNumber = number;
  });
  PointAtTexts(record, texts);
  if (!silently) ctx.nErrorAction = DeliverError(ctx, record);
}

// Always delivered, whatever handler is armed.
void SyntaxError(Context& ctx, const wchar_t* expected) {
  Deliver(ctx, DescribeSyntaxError(ctx, expected), false);
}

}  // namespace

HRESULT Context::RaiseError(HRESULT hr, const wchar_t* detail) {
  if (Failed()) return Status();
  SetErrorRecord(*this, hr);
  const OnExit emptyExcepInfo([&] {
    if (hr == DISP_E_EXCEPTION) ClearExcepInfo(excepInfo);
  });
  try {
    // A moniker answers with the same code, but at run time there is no token to show.
    if (hr == E_SCRIPT_SYNTAX && !program.IsRunning()) {
      SyntaxError(*this, detail);
    } else {
      const bool silently = bOnErrorArmed && !HasOption(TAL_OPTION_REPORT_HANDLED);
      Deliver(*this, DescribeError(*this, detail), silently);
    }
  } catch (const std::bad_alloc&) {
    // The error stands without its texts.
  }
  return hr;
}

HRESULT Context::RaiseRuntimeError(RuntimeError number, const wchar_t* detail) {
  if (Failed()) return Status();
  nErrorNumber = static_cast<int>(number);
  return RaiseError(E_SCRIPT_RUNTIME, detail);
}

HRESULT Context::RaiseInvalidCall(int argument) {
  nErrorArg = argument;
  return RaiseRuntimeError(RuntimeError::InvalidCall);
}

HRESULT Context::RaiseLastWin32Error(const wchar_t* detail) {
  return RaiseError(HResultFromLastError(), detail);
}

HRESULT Context::RaiseLimit(Limit limit) {
  const LimitError error = DescribeLimit(limit);
  return RaiseError(error.hr, error.text);
}

bool Context::CheckInvoke(IDispatch& object, DISPID id, WORD flags, DISPPARAMS& params,
                          VARIANT* result) {
  EXCEPINFO info{};  // not the Context's own: the object may run more of the script
  UINT badArgument = 0;
  ForgetErrorNumber();
  const HRESULT hr = object.Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, flags, &params, result,
                                   &info, &badArgument);
  if (SUCCEEDED(hr)) return true;
  if (hr == DISP_E_EXCEPTION && !Failed()) {
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    std::swap(excepInfo, info);
  }
  ClearExcepInfo(info);
  return Check(hr);
}

void Context::ReportMessage(std::wstring_view text) {
  if (Failed()) return;
  const std::wstring terminated(text);
  SetErrorRecord(*this, S_OK);
  ErrorRecord record = errorRecord;
  record.detail = record.message = terminated.c_str();
  nErrorAction = DeliverError(*this, record);
}

}  // namespace talmic
