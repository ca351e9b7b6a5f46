// Plain text on the clipboard.
#include "platform/clipboard.h"

#include <algorithm>
#include <cwchar>

#include "platform/handles.h"
#include "platform/scope.h"
#include "platform/text.h"

namespace talmic {
namespace {

template <typename Char>
bool Store(UINT format, const std::basic_string<Char>& text) {
  Unique<HGLOBAL, GlobalFree> block(GlobalAlloc(GHND, (text.size() + 1) * sizeof(Char)));
  if (!block) return false;
  std::ranges::copy(text, static_cast<Char*>(GlobalLock(block.get())));
  GlobalUnlock(block.get());
  return SetClipboardData(format, block.get()) && block.release();
}

}  // namespace

bool SetClipboardText(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return false;
  const OnExit close([] { CloseClipboard(); });
  if (!EmptyClipboard() || !Store(CF_UNICODETEXT, text)) return false;
  Store(CF_TEXT, WideToAnsi(text));
  return true;
}

std::wstring GetClipboardText(HWND owner) {
  if (!OpenClipboard(owner)) return {};
  const OnExit close([] { CloseClipboard(); });

  // Windows makes this form from the ANSI one when only that was stored.
  const HGLOBAL block = GetClipboardData(CF_UNICODETEXT);
  const auto* text = static_cast<const wchar_t*>(block ? GlobalLock(block) : nullptr);
  if (!text) return {};
  const OnExit unlock([&] { GlobalUnlock(block); });
  return {text, wcsnlen(text, GlobalSize(block) / sizeof(wchar_t))};
}

}  // namespace talmic
