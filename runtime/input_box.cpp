#include "runtime/input_box.h"

#include "core/errors/numbers.h"
#include "platform/ansi_or_wide.h"
#include "platform/guard.h"
#include "platform/module.h"
#include "resources/input_box_ids.h"

namespace talmic {
namespace {

// What the dialog ends with.
constexpr INT_PTR kAnswered = 1;
constexpr INT_PTR kOutOfMemory = 2;

void Initialize(HWND window, const InputBoxDialog& box) {
  RECT place;
  GetWindowRect(window, &place);
  MoveWindow(window, box.x.value_or(place.left), box.y.value_or(place.top),
             place.right - place.left, place.bottom - place.top, FALSE);

  const auto setText = [&](HWND target, const std::wstring& text) {
    CallAW(box.bAnsi, SetWindowTextA, SetWindowTextW, target, text.c_str());
  };
  setText(window, box.title);
  setText(GetDlgItem(window, IDC_INPUT_PROMPT), box.prompt);
  setText(GetDlgItem(window, IDC_INPUT_ANSWER), box.answer);
  SetFocus(GetDlgItem(window, IDC_INPUT_ANSWER));
}

std::wstring TypedAnswer(HWND window) {
  const HWND edit = GetDlgItem(window, IDC_INPUT_ANSWER);
  std::wstring text(GetWindowTextLengthW(edit) + 1, L'\0');
  text.resize(GetWindowTextW(edit, text.data(), text.size()));
  return text;
}

INT_PTR CALLBACK InputBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrA(window, DWLP_USER, lParam);
  const bool closes =
      message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL);
  if (message != WM_INITDIALOG && !closes) return FALSE;

  auto& box = *reinterpret_cast<InputBoxDialog*>(GetWindowLongPtrA(window, DWLP_USER));
  const bool handled = GuardedOr(false, [&] {
    if (closes) {
      box.answer = LOWORD(wParam) == IDOK ? TypedAnswer(window) : std::wstring();
    } else {
      Initialize(window, box);
    }
    return true;
  });
  if (closes || !handled) EndDialog(window, handled ? kAnswered : kOutOfMemory);

  // To WM_INITDIALOG, FALSE says that the focus has been set.
  return closes;
}

}  // namespace

HRESULT InputBoxDialog::Show(HWND owner) {
  const auto self = reinterpret_cast<LPARAM>(this);
  const INT_PTR result = bAnsi ? DialogBoxParamA(g_hInstance, MAKEINTRESOURCEA(IDD_INPUT_BOX),
                                                 owner, InputBoxProc, self)
                               : DialogBoxParamW(g_hInstance, MAKEINTRESOURCEW(IDD_INPUT_BOX),
                                                 owner, InputBoxProc, self);
  if (result == kOutOfMemory) return E_OUTOFMEMORY;
  return result == kAnswered ? S_OK : HResultFromLastError();
}

}  // namespace talmic
