// The editor control's window, its Text property and its commands.
#include "editor/control/active_script_edit.h"

#include <olectl.h>
#include <richedit.h>

#include "editor/window/edit_messages.h"
#include "editor/window/find_replace.h"
#include "platform/bstr.h"
#include "platform/com/out.h"
#include "platform/guard.h"
#include "platform/module.h"
#include "platform/rich_text.h"
#include "talmic.h"

namespace talmic {
namespace {

// The members of _ITalmicEditEvents.
constexpr DISPID kChangeEvent = 1;
constexpr DISPID kSelChangeEvent = 2;

constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                             ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN |
                             ES_DISABLENOSCROLL;
static_assert(kEditStyle == 0x50B030C4);
static_assert(OleControl::kMiscStatus == 131473, "edit_control.rgs has this number");

constexpr int kPictureMargin = 3;

}  // namespace

CActiveScriptEdit::CActiveScriptEdit() { SetClass(CLSID_TalmicEdit, DIID__ITalmicEditEvents); }

LRESULT CActiveScriptEdit::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate() ? 0 : -1;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_SIZE:
      SetWindowPos(m_ctlEdit, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam),
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    case WM_SETFOCUS:
      OleControl::HandleMessage(message, wParam, lParam);
      OnSetFocus();
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == EN_CHANGE) OnChange();
      return 0;
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lParam)->code == EN_SELCHANGE) OnSelChange();
      return 0;
    default:
      return OleControl::HandleMessage(message, wParam, lParam);
  }
}

bool CActiveScriptEdit::OnCreate() {
  if (FAILED(talInitTalmicEdit(0))) return false;
  RECT client;
  GetClientRect(Window(), &client);
  m_ctlEdit = CreateWindowExA(0, kEditWindowClass, nullptr, kEditStyle, 0, 0, client.right,
                              client.bottom, Window(), nullptr, g_hInstance, nullptr);
  if (!m_ctlEdit) return false;

  CComPtr2<IUnknown> richEdit;
  SendCommand(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(richEdit.Put()));
  m_spTextDocument = QueryAs<ITextDocument>(richEdit.Get(), IID_ITextDocument);
  SendCommand(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), FALSE);

  // Showing the text that the control already has is no change to tell of.
  SetEditText(m_bstrText);
  SendCommand(EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE);
  return true;
}

void CActiveScriptEdit::OnDestroy() {
  // The edit window is destroyed next whatever happens, so it is let go of even without memory.
  Guarded([&] {
    m_bstrText = CurrentText();
    return S_OK;
  });
  m_spTextDocument.Reset();
  m_ctlEdit = nullptr;
}

void CActiveScriptEdit::OnSetFocus() {
  if (m_ctlEdit && !IsChild(Window(), GetFocus())) SetFocus(m_ctlEdit);
}

void CActiveScriptEdit::OnChange() {
  m_bRequiresSave = true;
  FireEvent(kChangeEvent);
}

void CActiveScriptEdit::OnSelChange() { FireEvent(kSelChangeEvent); }

void CActiveScriptEdit::OnDraw(HDC dc, const RECT& bounds) {
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  Rectangle(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);

  const std::wstring text = CurrentText();
  RECT inside = bounds;
  InflateRect(&inside, -kPictureMargin, -kPictureMargin);
  SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), text.size(), &inside, DT_EXPANDTABS | DT_NOPREFIX);
}

HRESULT CActiveScriptEdit::LoadProperties(IStream& stream) {
  SIZEL extent;
  std::wstring text;
  if (const HRESULT hr = ReadProperty(stream, extent); FAILED(hr)) return hr;
  if (const HRESULT hr = ReadTextProperty(stream, text); FAILED(hr)) return hr;
  if (const HRESULT hr = put_Text(Bstr(text).Get()); FAILED(hr)) return hr;
  m_sizeExtent = extent;
  return S_OK;
}

void CActiveScriptEdit::SaveProperties(std::string& bytes) {
  AppendProperty(bytes, m_sizeExtent);
  AppendTextProperty(bytes, CurrentText());
}

// Starts a new undo history. Unlike WM_SETTEXT this does not pass through the ANSI code page.
void CActiveScriptEdit::SetEditText(const std::wstring& text) {
  const SETTEXTEX how{ST_DEFAULT, kUtf16CodePage};
  SendCommand(EM_SETTEXTEX, reinterpret_cast<WPARAM>(&how), reinterpret_cast<LPARAM>(text.c_str()));
  SendCommand(EDM_COLORIZE, tomStory);
}

// Leaves out the paragraph mark that ends every document, or each save, and each Text set to
// what it read, would add a line.
HRESULT CActiveScriptEdit::ReadText(std::wstring& text) {
  if (!IsTextLive()) {
    text = m_bstrText;
    return S_OK;
  }
  CComPtr2<ITextRange> story;
  Bstr whole;
  HRESULT hr = m_spTextDocument->Range(0, MAXLONG, story.Put());
  if (SUCCEEDED(hr)) hr = story->GetText(whole.Put());
  if (FAILED(hr)) return hr;
  std::wstring_view view = whole.View();
  if (view.ends_with(L'\r')) view.remove_suffix(1);
  text = view;
  return S_OK;
}

std::wstring CActiveScriptEdit::CurrentText() {
  std::wstring text;
  if (FAILED(ReadText(text))) throw std::bad_alloc();
  return text;
}

STDMETHODIMP CActiveScriptEdit::put_Text(BSTR text) {
  return Guarded([&] {
    const CComPtr2<ITalmicEdit> keepAlive(this);
    if (!FireOnRequestEdit(DISPID_TEXT)) return S_FALSE;
    m_bstrText = BstrView(text);
    SetEditText(m_bstrText);
    m_bRequiresSave = true;
    FireOnChanged(DISPID_TEXT);
    FireViewChange();
    SendOnDataChange();
    return S_OK;
  });
}

STDMETHODIMP CActiveScriptEdit::get_Text(BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  return Guarded([&] {
    std::wstring current;
    const HRESULT hr = ReadText(current);
    return FAILED(hr) ? hr : ReturnText(current, text);
  });
}

STDMETHODIMP CActiveScriptEdit::get_hWnd(LONG* window) {
  return ReturnValue(HandleToLong(m_ctlEdit), window);
}

STDMETHODIMP CActiveScriptEdit::get_TextSelection(ITextSelection** selection) {
  if (!selection) return E_POINTER;
  const LRESULT answer = m_ctlEdit ? SendMessageA(m_ctlEdit, EDM_GETTEXTSELECTION, 0, 0) : 0;
  *selection = reinterpret_cast<ITextSelection*>(answer);
  return S_OK;
}

HRESULT CActiveScriptEdit::SendCommand(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_ctlEdit) SendMessageA(m_ctlEdit, message, wParam, lParam);
  return S_OK;
}

HRESULT CActiveScriptEdit::SendFileCommand(UINT message, BSTR path) {
  if (!m_ctlEdit) return OLE_E_NOT_INPLACEACTIVE;
  const HRESULT hr = SendMessageA(m_ctlEdit, message, reinterpret_cast<WPARAM>(path), 0);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CActiveScriptEdit::RunCommand(void (*command)(HWND edit)) {
  return Guarded([&] {
    if (m_ctlEdit) command(m_ctlEdit);
    return S_OK;
  });
}

STDMETHODIMP CActiveScriptEdit::LoadFile(BSTR path) { return SendFileCommand(EDM_LOADFILEW, path); }

STDMETHODIMP CActiveScriptEdit::SaveFile(BSTR path) { return SendFileCommand(EDM_SAVEFILEW, path); }

STDMETHODIMP CActiveScriptEdit::Undo() { return SendCommand(EM_UNDO); }

STDMETHODIMP CActiveScriptEdit::ShowFindDialog() { return RunCommand(EditorShowFindDialog); }

STDMETHODIMP CActiveScriptEdit::FindNext() { return RunCommand(EditorFindNext); }

STDMETHODIMP CActiveScriptEdit::ShowReplaceDialog() { return RunCommand(EditorShowReplaceDialog); }

STDMETHODIMP CActiveScriptEdit::ToggleBreakpoint() {
  return SendCommand(EDM_BREAKPOINTOP, iopToggle, kCaretLine);
}

STDMETHODIMP CActiveScriptEdit::ClearAllBreakpoints() {
  return SendCommand(EDM_CLEARALLBREAKPOINTS);
}

STDMETHODIMP CActiveScriptEdit::ShowOptions() { return SendCommand(EDM_SHOWOPTIONS); }

STDMETHODIMP CActiveScriptEdit::ColorRange(ITextRange*) {
  return SendCommand(EDM_COLORIZE, tomLine);
}

}  // namespace talmic
