// The life of an edit window's record, and which of its parts handles which message.
#include "editor/window/script_edit.h"

#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <bit>

#include "editor/window/coloring.h"
#include "editor/window/find_replace.h"

namespace talmic {
namespace {

// In characters, until the host sets another. The rich edit's own would hold only a short script.
constexpr LPARAM kDefaultTextLimit = 0x100000;

template <typename Pointer>
Pointer As(auto parameter) {
  return std::bit_cast<Pointer>(parameter);
}

}  // namespace

CScriptEdit::CScriptEdit(HWND window, WNDPROC baseProc)
    : m_hWnd(window), m_text(window, baseProc, [this](const LineEdit& edit) { OnEdited(edit); }) {}

HRESULT CScriptEdit::OnCreate() {
  const HRESULT hr = m_text.AttachTextObjectModel();
  if (FAILED(hr)) return hr;

  // The popups are children that lie over the text.
  SetWindowLongA(m_hWnd, GWL_STYLE, GetWindowLongA(m_hWnd, GWL_STYLE) | WS_CLIPCHILDREN);
  m_text.Send(EM_EXLIMITTEXT, 0, kDefaultTextLimit);
  m_text.SetTabStop(m_fTabStop);
  LoadTabWidthSetting();
  m_hoverTip.Create(m_hWnd);
  return S_OK;
}

void CScriptEdit::OnDestroy() {
  m_hoverTip.Destroy();
  m_text.Close();
}

LRESULT CScriptEdit::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  std::optional<LRESULT> result = HandleStandardMessage(message, wParam, lParam);
  if (!result) result = HandlePrivateMessage(message, wParam, lParam);
  if (!result) result = m_text.Send(message, wParam, lParam);
  if (m_bColorsDue) ColorVisibleLines();
  return *result;
}

std::optional<LRESULT> CScriptEdit::HandleStandardMessage(UINT message, WPARAM wParam,
                                                          LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      ColorVisibleLines();
      PaintMargin();
      return std::nullopt;
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
      HidePopups();
      return std::nullopt;
    case WM_SETTEXT:
      return OnSetText(As<const char*>(lParam));
    case EM_GETHANDLE:
      return As<LRESULT>(OnGetHandle());
    case EM_STREAMIN:
      return OnStreamIn(wParam, lParam);
    case EM_FINDTEXTEX:
      return m_text.Send(message, wParam | FR_DOWN, lParam);
    case EM_PASTESPECIAL:
      if (wParam != CF_TEXT && wParam != CF_UNICODETEXT) return std::nullopt;
      return SendMessageA(m_hWnd, WM_PASTE, 0, 0);
    case WM_KEYDOWN:
      return OnKeyDown(wParam, lParam);
    case WM_RBUTTONUP:
      ShowEditContextMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return m_text.Send(WM_MOUSEMOVE, wParam, lParam);

    // clang-format off
    case WM_SIZE:          OnSize(LOWORD(lParam), HIWORD(lParam));           return 0;
    case WM_SETFONT:       OnSetFont(As<HFONT>(wParam), lParam);             return 0;
    case WM_KILLFOCUS:     OnKillFocus(As<HWND>(wParam));                    return 0;
    case WM_COMMAND:       OnCommand(LOWORD(wParam), HIWORD(wParam));        return 0;
    case WM_NOTIFY:                                                          return 0;
    case EM_SETHANDLE:     OnSetHandle(As<HLOCAL>(wParam));                  return 0;
    case EM_REPLACESEL:    ForwardAndRecolorLines(message, wParam, lParam);  return 0;
    case WM_CUT:           OnCut();                                          return 0;
    case WM_COPY:          OnCopy();                                         return 0;
    case WM_PASTE:         OnPaste();                                        return 0;
    case WM_CHAR:          OnChar(wParam, lParam);                           return 0;
    case WM_MOUSEMOVE:     OnMouseMove(wParam, lParam);                      return 0;
    case WM_LBUTTONDOWN:   OnLButtonDown(wParam, lParam);                    return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(wParam, lParam);                  return 0;
    case WM_RBUTTONDOWN:   OnRButtonDown(wParam, lParam);                    return 0;
      // clang-format on
  }
  if (message != FindReplaceMessage()) return std::nullopt;
  return OnFindReplaceMessage(m_hWnd, *As<const FINDREPLACEA*>(lParam));
}

std::optional<LRESULT> CScriptEdit::HandlePrivateMessage(UINT message, WPARAM wParam,
                                                         LPARAM lParam) {
  const auto callback = As<IndicatorEnumProc>(wParam);
  // clang-format off
  switch (message) {
    case EDM_LOADFILEA:           return LoadFile(As<const char*>(wParam), 0);
    case EDM_LOADFILEA_EX:        return LoadFile(As<const char*>(wParam), lParam);
    case EDM_LOADFILEW:           return LoadFile(As<const wchar_t*>(wParam), lParam);
    case EDM_LOADFILE:            return LoadFile(As<const VARIANT*>(wParam), 0);
    case EDM_LOADFILE_EX:         return LoadFile(As<const VARIANT*>(wParam), lParam);
    case EDM_SAVEFILEA:
    case EDM_SAVEFILEA_EX:        return SaveFile(As<const char*>(wParam));
    case EDM_SAVEFILEW:           return SaveFile(As<const wchar_t*>(wParam));
    case EDM_SAVEFILE:
    case EDM_SAVEFILE_EX:         return SaveFile(As<const VARIANT*>(wParam));
    case EDM_BOOKMARKOP:          return OnIndicatorOp(m_Bookmarks, wParam, lParam);
    case EDM_BREAKPOINTOP:        return OnIndicatorOp(m_Breakpoints, wParam, lParam);
    case EDM_ENUMBOOKMARKS:       return EnumMarks(m_Bookmarks, callback, lParam);
    case EDM_ENUMBREAKPOINTS:     return EnumMarks(m_Breakpoints, callback, lParam);
    case EDM_CLEARALLBREAKPOINTS: return OnClearAllBreakpoints();
    case EDM_SETTYPELIB:          return SetTypeLibrary(As<ITypeLib*>(wParam));
    case EDM_SETCOLORS:           return As<LRESULT>(SetEditColors(As<void*>(lParam), wParam));
    case EDM_GETTEXTSELECTION:    return As<LRESULT>(CComPtr2(m_text.TextSelection()).Detach());
    case EDM_GETTABWIDTH:         return m_nTabWidth;

    case EDM_NEWFILE:             NewDocument();                                  return S_OK;
    case EDM_CLEARALLBOOKMARKS:   ClearMarks(m_Bookmarks);                        return 0;
    case EDM_SETTABWIDTH:         SetTabWidth(wParam);                            return 0;
    case EDM_SHOWOPTIONS:         ShowOptionsDialog();                            return 0;
    case EDM_COLORIZE:            OnColorize(wParam, lParam);                     return 0;
    case EDM_ATTACHCONTEXT:       AttachContext(As<TalContext>(wParam), lParam);  return 0;
    case EDM_SETGETTEXTMODE:      m_bHandleByGetText = wParam;                    return 0;
    case EDM_SETLIVECOLORING:     m_bResetColorOnTyping = !wParam;                return 0;
  }
  // clang-format on
  return std::nullopt;
}

std::wstring CScriptEdit::WatchedText() {
  m_text.Refresh();
  TextRange range = m_text.Selection();
  if (range.IsEmpty()) range = m_text.Lines().WordAt(range.start, kAlsoInNames);
  return std::wstring(m_text.Lines().Text(range));
}

void CScriptEdit::OnEdited(const LineEdit& edit) {
  ++m_nEdits;

  // It has this size already, unless memory ran out during an earlier edit.
  m_staleLines.resize(m_text.Lines().LineCount() - edit.insertedBreaks + edit.removedBreaks, true);
  const auto first = m_staleLines.begin() + (edit.firstLine - 1);
  m_staleLines.insert(m_staleLines.erase(first, first + edit.removedBreaks), edit.insertedBreaks,
                      true);
  MarkStale({edit.firstLine, edit.firstLine + edit.insertedBreaks});
  if (edit.removedBreaks == 0 && edit.insertedBreaks == 0) return;

  m_nPlainLine = kNoLine;
  m_Bookmarks.Follow(edit);
  m_Breakpoints.Follow(edit);
  InvalidateMargin();
}

void CScriptEdit::OnSize(int width, int height) {
  constexpr int kTextLeft = kMarginWidth + 1;
  RECT text{kTextLeft, 0, std::max(width, kTextLeft), height};

  // Some rich edits have followed the window already, and would lay out every line once more.
  RECT now{};
  m_text.Send(EM_GETRECT, 0, &now);
  if (now.left >= kMarginWidth && now.right == text.right && now.bottom == text.bottom) return;
  m_text.Send(EM_SETRECT, 0, &text);
}

HRESULT CScriptEdit::SetTypeLibrary(ITypeLib* library) {
  if (!library) return E_INVALIDARG;
  CComPtr2<ITypeInfo> functions;
  const HRESULT hr = library->GetTypeInfo(0, functions.Put());
  return FAILED(hr) ? hr : functions->GetTypeComp(m_pTypeComp.Put());
}

}  // namespace talmic
