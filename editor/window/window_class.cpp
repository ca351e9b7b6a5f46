// The edit window's class, a superclass of the rich edit, and how a window holds its record.
#include <windows.h>

#include <richedit.h>

#include <algorithm>
#include <string_view>

#include "core/errors/numbers.h"
#include "editor/window/script_edit.h"
#include "platform/guard.h"
#include "platform/module.h"
#include "talmic.h"

namespace talmic {
namespace {

// What the window's user data points to.
using Owner = std::shared_ptr<CScriptEdit>;

// Repeats the user data. Anybody's window may pass for an edit window by its class name, and only
// one with this property holds a record.
constexpr char kRecordProperty[] = "TalmicEdit42.Record";

// How the names of ActiveX controls' window classes begin.
constexpr std::string_view kControlClassPrefix = "ATL:";

constexpr LRESULT kRefuseCreation = -1;

HMODULE g_hRichEditLib = nullptr;  // set while the class is registered
WNDPROC g_pfnRichEditProc = nullptr;

// For the messages where an answer of 0 would claim a success.
bool AnswersHresult(UINT message) {
  constexpr UINT kMessages[] = {
      EDM_LOADFILE, EDM_LOADFILE_EX, EDM_LOADFILEA,    EDM_LOADFILEA_EX,  EDM_LOADFILEW,
      EDM_SAVEFILE, EDM_SAVEFILE_EX, EDM_SAVEFILEA,    EDM_SAVEFILEA_EX,  EDM_SAVEFILEW,
      EDM_NEWFILE,  EDM_BOOKMARKOP,  EDM_BREAKPOINTOP, EDM_ENUMBOOKMARKS, EDM_ENUMBREAKPOINTS};
  return std::ranges::count(kMessages, message);
}

Owner* FindOwner(HWND window) {
  auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  return owner && GetPropA(window, kRecordProperty) == owner ? owner : nullptr;
}

bool ScriptEditOnCreate(HWND window) {
  auto owner = std::make_unique<Owner>(std::make_shared<CScriptEdit>(window, g_pfnRichEditProc));
  if (FAILED((*owner)->OnCreate()) || !SetPropA(window, kRecordProperty, owner.get())) return false;
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner.release()));
  return true;
}

void ScriptEditOnDestroy(HWND window) {
  const std::unique_ptr<Owner> owner(static_cast<Owner*>(RemovePropA(window, kRecordProperty)));
  if (!owner) return;
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  (*owner)->OnDestroy();
}

LRESULT CALLBACK ScriptEditWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) ScriptEditOnDestroy(window);
  if (const Owner* owner = FindOwner(window)) {
    const Owner edit = *owner;
    const LRESULT failure = AnswersHresult(message) ? E_OUTOFMEMORY : 0;
    return GuardedOr(failure, [&] { return edit->HandleMessage(message, wParam, lParam); });
  }
  const LRESULT result = CallWindowProcA(g_pfnRichEditProc, window, message, wParam, lParam);
  if (message != WM_CREATE || result == kRefuseCreation) return result;
  return GuardedOr(false, [&] { return ScriptEditOnCreate(window); }) ? result : kRefuseCreation;
}

bool RegisterEditClass() {
  g_hRichEditLib = LoadLibraryA("RICHED20.DLL");
  WNDCLASSA windowClass;
  if (!g_hRichEditLib || !GetClassInfoA(nullptr, RICHEDIT_CLASSA, &windowClass)) return false;
  g_pfnRichEditProc = std::exchange(windowClass.lpfnWndProc, ScriptEditWndProc);
  windowClass.hInstance = g_hInstance;
  windowClass.lpszClassName = kEditWindowClass;
  return RegisterClassA(&windowClass);
}

}  // namespace

std::shared_ptr<CScriptEdit> GetScriptEdit(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  const Owner* owner = process == GetCurrentProcessId() ? FindOwner(window) : nullptr;
  return owner ? *owner : nullptr;
}

void TermTalmicEdit() {
  if (!g_hRichEditLib) return;
  UnregisterClassA(kEditWindowClass, g_hInstance);
  FreeLibrary(std::exchange(g_hRichEditLib, nullptr));
}

}  // namespace talmic

using namespace talmic;

HRESULT WINAPI talInitTalmicEdit(DWORD flags) {
  if (flags != 0) return E_INVALIDARG;
  if (g_hRichEditLib || RegisterEditClass()) return S_OK;
  const HRESULT hr = HResultFromLastError();
  TermTalmicEdit();
  return hr;
}

BOOL WINAPI talIsEditWindow(HWND window) {
  char name[20];
  const std::string_view className(name, GetClassNameA(window, name, sizeof name));
  return className == kEditWindowClass || className.starts_with(kControlClassPrefix);
}
