// The Err object.
#include "core/errors/err.h"

#include <utility>

#include "core/errors/numbers.h"
#include "core/errors/texts.h"
#include "platform/guard.h"
#include "platform/variant.h"

namespace talmic {
namespace {

// Keeps the last error's values for the script and turns Raise into a COM exception. A raise
// passes through Invoke, which remembers the caller's EXCEPINFO in m_pCallerInfo. Raise fills that
// record and returns DISP_E_EXCEPTION, leaving the stored values alone until the engine calls
// Record. Numbers set by the script or the engine go through the same normalization, so a known
// failure code reads back as its short number.
constexpr LONG kMaxErrorNumber = 0xFFFF;

// The HRESULT 0x800A000D is negative as a LONG and becomes 13, while 13 itself passes unchanged. A
// negative code that has no number stays as it is.
LONG NormalizeNumber(LONG number) { return number < 0 ? ErrorNumberFromHResult(number) : number; }

HRESULT HandOutNumber(LONG number, LONG* out) {
  if (!out) return E_INVALIDARG;
  *out = number;
  return S_OK;
}

HRESULT HandOutText(const Bstr& text, BSTR* out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  return Guarded([&] {
    // A text that was never set is handed out as a null BSTR, which COM treats as an empty string.
    // Otherwise the caller gets a copy of its own to free.
    if (text.Get()) *out = Bstr(text.View()).Detach();
    return S_OK;
  });
}

HRESULT KeepText(Bstr& field, BSTR text) {
  return Guarded([&] {
    // The copy is built before the assignment, so the old text survives if building it throws.
    field = Bstr(BstrView(text));
    return S_OK;
  });
}

// A text that was never set stays so.
Bstr Copy(const Bstr& text) { return text.Get() ? Bstr(text.View()) : Bstr(); }

bool IsMissingArg(const VARIANT& argument) {
  // An argument may come wrapped in a reference to another VARIANT, so the test follows the
  // reference to the value inside.
  if (argument.vt == (VT_BYREF | VT_VARIANT)) return IsMissingArg(*argument.pvarVal);
  return argument.vt == VT_ERROR && argument.scode == DISP_E_PARAMNOTFOUND;
}

// Leaves `converted` zeroed when the argument is missing.
HRESULT ConvertOptional(VARIANT& argument, VARTYPE type, OwnedVariant& converted) {
  return IsMissingArg(argument) ? S_OK : VariantChangeType(&converted, &argument, 0, type);
}

}  // namespace

void ClearExcepInfo(EXCEPINFO& info) {
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  info = {};
}

void FillControlErrorTexts(EXCEPINFO& info) {
  if (HRESULT_FACILITY(info.scode) != FACILITY_CONTROL) return;
  const auto fill = [](BSTR& field, const wchar_t* text) {
    // SysStringLen gives 0 for null as well as for an empty string, so both are filled, and a text
    // that the raiser supplied is kept.
    if (SysStringLen(field) == 0) SysReAllocString(&field, text);
  };
  fill(info.bstrDescription, ErrorTextW(HRESULT_CODE(info.scode)));
  fill(info.bstrSource, L"Verdane Talmic runtime error");
}

void Err::Record(long number, std::wstring_view description) {
  // Only the number and the description change here; source, help file and help context keep their
  // earlier values.
  put_Number(number);
  m_bstrDescription = Bstr(description);
}

Err::State Err::Save() const {
  return {m_nNumber, Copy(m_bstrSource), Copy(m_bstrDescription), Copy(m_bstrHelpFile),
          m_nHelpContext};
}

// Moves the strings instead of copying them, so it allocates nothing and can run during cleanup.
// All that can fail has already happened in Save.
void Err::Restore(State state) noexcept {
  m_nNumber = state.number;
  m_bstrSource = std::move(state.source);
  m_bstrDescription = std::move(state.description);
  m_bstrHelpFile = std::move(state.helpFile);
  m_nHelpContext = state.helpContext;
}

HRESULT Err::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  const bool offered = iid == IID_IUnknown || iid == IID_IDispatch;
  return offered ? ComObject::QueryInterface(iid, out) : E_NOINTERFACE;
}

HRESULT Err::GetTypeInfoCount(UINT* count) {
  if (!count) return E_INVALIDARG;
  *count = 0;
  return S_OK;
}

HRESULT Err::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

// DispInvoke turns every failure of a member into DISP_E_EXCEPTION. Only Raise means that.
HRESULT Err::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                    VARIANT* result, EXCEPINFO* exception, UINT* badArgument) {
  EXCEPINFO failure{};
  // Invoke can be entered again before it returns, so the outer caller's pointer is kept and put
  // back afterwards.
  EXCEPINFO* outerInfo = std::exchange(m_pCallerInfo, exception);
  // DispInvoke gets a local record. Given the caller's, it could overwrite what Raise has just put
  // there.
  HRESULT hr = Dual::Invoke(id, iid, locale, flags, params, result, &failure, badArgument);
  m_pCallerInfo = outerInfo;
  // When put_Number refuses 70000 with E_INVALIDARG, that code comes back here in failure.scode
  // and replaces DISP_E_EXCEPTION. After Raise the code is DISP_E_EXCEPTION itself, so the result
  // stays an exception.
  if (hr == DISP_E_EXCEPTION && FAILED(failure.scode)) hr = failure.scode;
  ClearExcepInfo(failure);
  return hr;
}

HRESULT Err::get_Number(LONG* value) { return HandOutNumber(m_nNumber, value); }

HRESULT Err::put_Number(LONG value) {
  if (value > kMaxErrorNumber) return E_INVALIDARG;
  m_nNumber = NormalizeNumber(value);
  return S_OK;
}

HRESULT Err::get_Source(BSTR* value) { return HandOutText(m_bstrSource, value); }
HRESULT Err::put_Source(BSTR value) { return KeepText(m_bstrSource, value); }
HRESULT Err::get_Description(BSTR* value) { return HandOutText(m_bstrDescription, value); }
HRESULT Err::put_Description(BSTR value) { return KeepText(m_bstrDescription, value); }
HRESULT Err::get_HelpFile(BSTR* value) { return HandOutText(m_bstrHelpFile, value); }
HRESULT Err::put_HelpFile(BSTR value) { return KeepText(m_bstrHelpFile, value); }
HRESULT Err::get_HelpContext(LONG* value) { return HandOutNumber(m_nHelpContext, value); }

HRESULT Err::put_HelpContext(LONG value) {
  m_nHelpContext = value;
  return S_OK;
}

HRESULT Err::Raise(LONG number, VARIANT source, VARIANT description, VARIANT helpFile,
                   VARIANT helpContext) {
  // The pointer is null when Raise is called outside Invoke, or when the caller of Invoke wants no
  // exception details. There is then nowhere to describe the error.
  if (number == 0 || number > kMaxErrorNumber || !m_pCallerInfo) return E_INVALIDARG;
  EXCEPINFO& info = *m_pCallerInfo;
  // Cleared before the conversions, so a failed one leaves no stray pointers in the caller's
  // record.
  info = {};

  OwnedVariant sourceText, descriptionText, helpFileText, helpContextNumber;
  // The first failed conversion stops the rest and becomes the result. Texts converted by then
  // still belong to the OwnedVariants, and the caller's record stays empty.
  HRESULT hr = ConvertOptional(source, VT_BSTR, sourceText);
  if (SUCCEEDED(hr)) hr = ConvertOptional(description, VT_BSTR, descriptionText);
  if (SUCCEEDED(hr)) hr = ConvertOptional(helpFile, VT_BSTR, helpFileText);
  if (SUCCEEDED(hr)) hr = ConvertOptional(helpContext, VT_I4, helpContextNumber);
  if (FAILED(hr)) return hr;

  // Detach passes ownership of each string to the caller's record. A missing argument left its
  // variant zeroed, so its field becomes null.
  info.bstrSource = sourceText.Detach().bstrVal;
  info.bstrDescription = descriptionText.Detach().bstrVal;
  info.bstrHelpFile = helpFileText.Detach().bstrVal;
  info.dwHelpContext = helpContextNumber.lVal;
  // Number 13 becomes 0x800A000D, and with no description given the next call adds "Type
  // mismatch". That call reads scode, so it has to come second.
  info.scode = HResultFromErrorNumber(NormalizeNumber(number));
  FillControlErrorTexts(info);
  return DISP_E_EXCEPTION;
}

HRESULT Err::Clear() {
  m_nNumber = m_nHelpContext = 0;
  for (Bstr* text : {&m_bstrSource, &m_bstrDescription, &m_bstrHelpFile}) *text = Bstr();
  return S_OK;
}

}  // namespace talmic
