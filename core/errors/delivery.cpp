// The output callback, the built-in message box and the run-time error dialog.
#include "core/errors/delivery.h"

#include "core/context.h"
#include "core/edit_window_link.h"
#include "core/errors/texts.h"
#include "platform/ansi_or_wide.h"
#include "platform/guard.h"
#include "platform/module.h"
#include "resources/runtime_error.h"

namespace talmic {
namespace {

// Carries an error or a Print message out of the engine and brings back one action. DeliverError
// asks the host's callback first. A box appears only when the answer is TAL_ACTION_SHOW_BOX, which
// also stands in for a callback that isn't set. Run-time errors owned by an edit window get the
// dialog with its choice of actions, and everything else gets a plain message box. Texts travel as
// borrowed pointers, so their owner must outlive the call.
struct DialogTexts {
  bool ansi;
  const wchar_t* title;
  const wchar_t* text;
};

INT_PTR InitRuntimeErrorDialog(HWND dialog, const DialogTexts& texts) {
  CallAW(texts.ansi, SetDlgItemTextA, SetDlgItemTextW, dialog, IDC_ERROR_TEXT, texts.text);
  CallAW(texts.ansi, SetWindowTextA, SetWindowTextW, dialog, texts.title);
  return TRUE;
}

// Escape and Help do nothing.
INT_PTR CALLBACK RuntimeErrorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto& texts = *reinterpret_cast<const DialogTexts*>(lParam);
    return GuardedOr<INT_PTR>(TRUE, [&] { return InitRuntimeErrorDialog(dialog, texts); });
  }
  if (message != WM_COMMAND) return FALSE;
  // The whole wParam is compared, notification code included, so a button's message matches only
  // when its high word is 0, as it is for BN_CLICKED.
  if (wParam != IDC_ERROR_DEBUG && wParam != IDC_ERROR_END && wParam != IDC_ERROR_CONTINUE) {
    return FALSE;
  }
  return EndDialog(dialog, wParam);
}

ErrorAction ShowRuntimeErrorDialog(const Context& ctx, const std::wstring& text) {
  const DialogTexts texts{ctx.bAnsi, ctx.szName.c_str(), text.c_str()};
  // The dialog procedure gets the address of a local, which holds because DialogBoxParam returns
  // only after the dialog has closed.
  const auto param = reinterpret_cast<LPARAM>(&texts);
  const INT_PTR button = ctx.bAnsi
                             ? DialogBoxParamA(g_hInstance, MAKEINTRESOURCEA(IDD_RUNTIME_ERROR),
                                               ctx.hwndOwner, RuntimeErrorDlgProc, param)
                             : DialogBoxParamW(g_hInstance, MAKEINTRESOURCEW(IDD_RUNTIME_ERROR),
                                               ctx.hwndOwner, RuntimeErrorDlgProc, param);
  if (button == IDC_ERROR_DEBUG) return TAL_ACTION_DEBUG;
  if (button == IDC_ERROR_END) return TAL_ACTION_END;
  // DialogBoxParam returns -1 when it can't create the dialog. The user then still sees the text,
  // in a plain box, and the answer is to continue.
  if (button < 0) MessageBoxW(GetFocus(), texts.text, texts.title, MB_OK);
  return TAL_ACTION_CONTINUE;
}

bool IsOwnedByEditWindow(const Context& ctx) {
  return g_pEditWindowLink && g_pEditWindowLink->IsEditWindow(ctx.hwndOwner);
}

ErrorAction ShowRuntimeErrorBox(const Context& ctx, const ErrorRecord& record, int number) {
  if (record.kind == TAL_KIND_RUNTIME_ERROR && IsOwnedByEditWindow(ctx)) {
    return ShowRuntimeErrorDialog(ctx, L"Run-time error '" + std::to_wstring(number) +
                                           L"':\r\n\r\n" + GetRuntimeErrorText(number) +
                                           DetailSuffix(record.hresult, record.detail));
  }
  const UINT icon = record.hresult == S_OK ? MB_ICONINFORMATION : MB_ICONEXCLAMATION;
  MessageBoxW(GetFocus(), record.message, ctx.szName.c_str(), icon);
  return TAL_ACTION_CONTINUE;
}

// The host gets a copy, so nothing that it does to the record or the context can harm the other.
ErrorAction AskHost(const Context& ctx, ErrorRecord record) {
  if (ctx.pfnOutputW) return ctx.pfnOutputW(&record);
  if (!ctx.pfnOutputA) return TAL_ACTION_SHOW_BOX;
  // The record only points at these converted locals, so the ANSI callback can use them until it
  // returns and no longer.
  const std::string detail = WideToAnsi(record.detail ? record.detail : L"");
  const std::string message = WideToAnsi(record.message);
  if (record.detail) record.detailA = detail.c_str();
  record.messageA = message.c_str();
  return ctx.pfnOutputA(&record);
}

}  // namespace

std::wstring DetailSuffix(HRESULT hr, const wchar_t* detail) {
  return hr == E_FAIL && detail ? L" <" + std::wstring(detail) + L">" : std::wstring();
}

ErrorAction DeliverError(Context& ctx, const ErrorRecord& record) {
  // Read before the host is asked, because its callback may run the engine again and change the
  // context's number.
  const int number = ctx.nErrorNumber;
  ErrorAction action = AskHost(ctx, record);
  if (action == TAL_ACTION_SHOW_BOX) action = ShowRuntimeErrorBox(ctx, record, number);
  if (record.kind != TAL_KIND_MESSAGE && IsOwnedByEditWindow(ctx)) {
    g_pEditWindowLink->ShowErrorPosition(ctx.hwndOwner, record.line - 1, record.column,
                                         record.length);
  }
  return action;
}

}  // namespace talmic
