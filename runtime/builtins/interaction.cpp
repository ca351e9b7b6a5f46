#include "runtime/builtins/interaction.h"

#include "platform/ansi_or_wide.h"
#include "platform/handles.h"
#include "platform/html_dialog.h"
#include "runtime/input_box.h"
#include "runtime/keys/playback.h"
#include "runtime/script_editor_hook.h"

namespace talmic::builtins {
namespace {

// The first visible top-level window of the process that has a border or a caption.
HWND FindMainWindow(DWORD processId) {
  struct Search {
    DWORD processId;
    HWND found = nullptr;
  } search{processId};

  const auto visit = [](HWND window, LPARAM parameter) CALLBACK -> BOOL {
    auto& search = *reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    const bool framed = GetWindowLongA(window, GWL_STYLE) & WS_CAPTION;
    if (owner == search.processId && framed && IsWindowVisible(window)) search.found = window;
    return !search.found;
  };
  EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// No window has a title with a NUL, though Windows would find one by the part before it.
HWND FindByTitle(const Context& ctx, std::wstring_view title) {
  if (!IsWholeName(title)) return nullptr;
  return CallAW(ctx.bAnsi, FindWindowA, FindWindowW, nullptr, std::wstring(title).c_str());
}

void RaiseShellError(Context& ctx, DWORD error) {
  if (error == ERROR_FILE_NOT_FOUND) {
    ctx.RaiseRuntimeError(RuntimeError::FileNotFound);
  } else if (error == ERROR_PATH_NOT_FOUND) {
    ctx.RaiseRuntimeError(RuntimeError::PathNotFound);
  } else {
    ctx.RaiseError(E_FAIL);
  }
}

}  // namespace

void Print(BuiltinCall& call) {
  std::wstring line;
  std::wstring_view separator;
  for (const Variable* item : call.args) {
    line.append(separator).append(item->ToString(call.ctx).View());
    if (call.ctx.Failed()) return;
    separator = L" ";
  }
  call.ctx.ReportMessage(line);
}

void Beep() { MessageBeep(MB_OK); }

int16_t MsgBox(Context& ctx, const std::wstring& prompt, int16_t buttons,
               const std::optional<std::wstring>& title) {
  const HWND owner = ctx.hwndOwner ? ctx.hwndOwner : GetForegroundWindow();
  return MessageBoxW(owner, prompt.c_str(), title.value_or(ctx.szName).c_str(), buttons);
}

std::wstring InputBox(Context& ctx, const std::wstring& prompt,
                      const std::optional<std::wstring>& title, const std::wstring& answer,
                      std::optional<int16_t> x, std::optional<int16_t> y) {
  InputBoxDialog dialog{ctx.bAnsi, prompt, title.value_or(ctx.szName), answer, x, y};
  ctx.Check(dialog.Show(ctx.hwndOwner));
  return std::move(dialog.answer);
}

OwnedVariant ShowHtmlDialog(Context& ctx, const SystemName& url, Variable*) {
  const HtmlDialog dialog;
  OwnedVariant argument, result;
  if (dialog.IsAvailable() && dialog.CanResolveUrls()) {
    ctx.Check(dialog.Show(url.c_str(), &argument, nullptr, &result));
  } else {
    ctx.RaiseRuntimeError(RuntimeError::ErrorLoadingDll);
  }
  return result;
}

void RtlSendKeys(Context& ctx, std::wstring_view keys, int16_t) {
  const std::optional<KeyQueue> queue = ParseSendKeys(keys);
  if (!queue) {
    ctx.RaiseInvalidCall(1);
    return;
  }
  const PlaybackResult result = PlayKeys(*queue, ctx.bJournalHookIsSilent);
  if (result == PlaybackResult::Cancelled) ctx.RaiseRuntimeError(RuntimeError::UserInterrupt);
  if (result == PlaybackResult::Blocked) ctx.RaiseRuntimeError(RuntimeError::PermissionDenied);
}

// One editor is open at a time, and a script that it runs may not open another.
void ScriptEditor(Context& ctx, const SystemName& path) {
  if (!g_pfnRunScriptEditor) {
    ctx.RaiseRuntimeError(RuntimeError::NotSupported);
    return;
  }
  const HRESULT hr = g_pfnRunScriptEditor(WideToAnsi(path.text).c_str());
  if (hr == kEditorBusy) {
    ctx.RaiseRuntimeError(RuntimeError::CannotPerform);
  } else {
    ctx.Check(hr);
  }
}

int32_t Shell(Context& ctx, const SystemName& command, int16_t showCommand) {
  std::string commandLine = WideToAnsi(command.text);
  STARTUPINFOA startup{.cb = sizeof startup, .dwFlags = STARTF_USESHOWWINDOW};
  startup.wShowWindow = showCommand ? showCommand : SW_SHOW;
  PROCESS_INFORMATION started;
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started)) {
    RaiseShellError(ctx, GetLastError());
    return 0;
  }
  const UniqueHandle process(started.hProcess), thread(started.hThread);
  return started.dwProcessId;
}

void AppActivate(Context& ctx, const Value& window) {
  const HWND found =
      window.type == VT_BSTR ? FindByTitle(ctx, window.View()) : FindMainWindow(window.ToLong(ctx));
  if (found) {
    SetForegroundWindow(found);
  } else {
    ctx.RaiseRuntimeError(RuntimeError::InvalidCall);
  }
}

}  // namespace talmic::builtins
