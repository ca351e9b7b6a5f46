// The script editor as an ActiveX control: an edit window that fills the control's own window.
#pragma once

#include <windows.h>

#include <string>

#include "platform/com/control/ole_control.h"
#include "platform/com/dual.h"
#include "resources/talmic_idl.h"

namespace talmic {

class CActiveScriptEdit : public ComObject<Dual<ITalmicEdit>, OleControl, ISupportErrorInfo> {
 public:
  CActiveScriptEdit();

  // ITalmicEdit. Without a window the commands do nothing, and the two for files fail.
  STDMETHODIMP get_hWnd(LONG* window) override;
  STDMETHODIMP put_Text(BSTR text) override;  // S_FALSE when the container refuses
  STDMETHODIMP get_Text(BSTR* text) override;
  STDMETHODIMP LoadFile(BSTR path) override;
  STDMETHODIMP SaveFile(BSTR path) override;
  STDMETHODIMP Undo() override;
  STDMETHODIMP ShowFindDialog() override;
  STDMETHODIMP FindNext() override;
  STDMETHODIMP ShowReplaceDialog() override;
  STDMETHODIMP ToggleBreakpoint() override;
  STDMETHODIMP ClearAllBreakpoints() override;
  STDMETHODIMP ShowOptions() override;
  STDMETHODIMP get_TextSelection(ITextSelection** selection) override;
  STDMETHODIMP ColorRange(ITextRange*) override;  // colours the caret's line

  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID) override { return S_FALSE; }

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDraw(HDC dc, const RECT& bounds) override;
  HRESULT LoadProperties(IStream& stream) override;
  void SaveProperties(std::string& bytes) override;

  bool OnCreate();
  void OnDestroy();
  void OnSetFocus();
  void OnChange();
  void OnSelChange();

  void SetEditText(const std::wstring& text);
  bool IsTextLive() { return m_spTextDocument && IsUserMode(); }
  HRESULT ReadText(std::wstring& text);
  std::wstring CurrentText();  // throws std::bad_alloc

  HRESULT SendCommand(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  HRESULT SendFileCommand(UINT message, BSTR path);
  HRESULT RunCommand(void (*command)(HWND edit));

  // Both exist only while the control has its window.
  HWND m_ctlEdit = nullptr;
  CComPtr2<ITextDocument> m_spTextDocument;

  // The Text property whenever the edit window's text is not: without a window, or in design mode.
  std::wstring m_bstrText;
};

}  // namespace talmic
