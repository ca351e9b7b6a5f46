// The exports that queue source and compile it.

#include <windows.h>

#include <richedit.h>
#include <tom.h>

#include <optional>

#include "core/errors/numbers.h"
#include "editor/window/script_edit.h"
#include "host/boundary.h"
#include "platform/bstr.h"
#include "platform/file.h"

namespace talmic {
namespace {

HRESULT AppendText(Context& ctx, std::wstring text) {
  return ctx.AppendSource({.text = std::move(text)});
}

HRESULT AddFile(Context& ctx, std::wstring path) {
  if (!File(ctx.bAnsi, path.c_str(), File::kRead)) return HResultFromLastError();
  return ctx.AppendSource({.file = std::move(path)});
}

// None when the window offers no Text Object Model, as the editor control's outer window does not.
std::optional<std::wstring> DocumentText(HWND window) {
  CComPtr2<IUnknown> richEdit;
  SendMessageA(window, EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(richEdit.Put()));
  const auto document = QueryAs<ITextDocument>(richEdit.Get(), IID_ITextDocument);
  CComPtr2<ITextRange> range;
  Bstr text;
  if (!document || FAILED(document->Range(0, MAXLONG, range.Put()))) return std::nullopt;
  if (FAILED(range->GetText(text.Put()))) return std::nullopt;
  return std::wstring(text.View());
}

HRESULT AppendEditText(Context& ctx, std::wstring text) {
  const HRESULT hr = AppendText(ctx, std::move(text));
  if (SUCCEEDED(hr)) ctx.nEditPiece = ctx.pieces.size();
  return hr;
}

HRESULT AppendWindowText(Context& ctx, HWND window) {
  std::string text(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0), '\0');
  const size_t length = GetWindowTextA(window, text.data(), text.size() + 1);
  if (length < text.size()) return ctx.RaiseError(E_SCRIPT_TOO_LARGE);
  return AppendEditText(ctx, AnsiToWide(text));
}

HRESULT AppendEditWindow(Context& ctx, HWND window) {
  if (!talIsEditWindow(window)) return E_INVALIDARG;
  auto text = DocumentText(window);
  if (!text) return AppendWindowText(ctx, window);

  const HRESULT hr = AppendEditText(ctx, std::move(*text));
  if (FAILED(hr)) return hr;
  const TalContext handle = &ctx;
  SendMessageA(window, EDM_ATTACHCONTEXT, reinterpret_cast<WPARAM>(handle), ctx.nEditPiece);
  return S_OK;
}

HRESULT Compile(Context& ctx) {
  if (ctx.state != ContextState::SourceAdded) return S_OK;
  if (const HRESULT hr = ctx.CompileQueuedSources(); FAILED(hr)) return hr;
  ApplyBreakpoints(ctx.hwndOwner, &ctx);
  return S_OK;
}

}  // namespace
}  // namespace talmic

using namespace talmic;

HRESULT WINAPI talAppendTextA(TalContext handle, const char* text) {
  return WithText(handle, text, AppendText);
}

HRESULT WINAPI talAppendTextW(TalContext handle, const wchar_t* text) {
  return WithText(handle, text, AppendText);
}

HRESULT WINAPI talAddFileA(TalContext handle, const char* path) {
  return WithText(handle, path, AddFile);
}

HRESULT WINAPI talAddFileW(TalContext handle, const wchar_t* path) {
  return WithText(handle, path, AddFile);
}

HRESULT WINAPI talAppendEditWindow(TalContext handle, HWND window) {
  return WithContext(handle, [&](Context& ctx) { return AppendEditWindow(ctx, window); });
}

HRESULT WINAPI talCompile(TalContext handle) { return WithContext(handle, Compile); }
