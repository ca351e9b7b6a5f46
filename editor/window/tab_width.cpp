// The tab width: its measure in the window's font, its dialog and its place in the registry.
#include "editor/window/drawing.h"
#include "editor/window/script_edit.h"
#include "platform/handles.h"
#include "platform/module.h"
#include "resources/edit_window_ids.h"

namespace talmic {
namespace {

constexpr char kTabWidthValue[] = "TabWidth";
constexpr int kTwipsPerInch = 1440;

void SaveTabWidthSetting(DWORD width) {
  HKEY handle;
  if (RegOpenKeyA(HKEY_CURRENT_USER, kEditorSettingsKey, &handle) != ERROR_SUCCESS) return;
  const UniqueKey key(handle);
  RegSetValueExA(handle, kTabWidthValue, 0, REG_DWORD, reinterpret_cast<BYTE*>(&width),
                 sizeof width);
}

// Takes the width in use as its parameter and ends with the one chosen, or with 0 for none.
INT_PTR CALLBACK TabWidthDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetDlgItemInt(dialog, IDC_TAB_WIDTH, lParam, FALSE);
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_TAB_WIDTH)),
                 TRUE);
    return FALSE;
  }
  const int command = message == WM_COMMAND ? LOWORD(wParam) : 0;
  if (command != IDOK && command != IDCANCEL) return FALSE;
  EndDialog(dialog, command == IDOK ? GetDlgItemInt(dialog, IDC_TAB_WIDTH, nullptr, FALSE) : 0);
  return TRUE;
}

}  // namespace

void CScriptEdit::OnSetFont(HFONT font, LPARAM redraw) {
  const LRESULT modified = m_text.Send(EM_GETMODIFY);
  m_text.EnableUndo(false);
  m_text.Send(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);

  const WindowDC dc(m_hWnd);
  const SelectedObject selected(dc, font);
  TEXTMETRICA metrics;
  if (GetTextMetricsA(dc, &metrics)) {
    const int64_t twips = int64_t{m_nTabWidth} * metrics.tmAveCharWidth * kTwipsPerInch /
                          GetDeviceCaps(dc, LOGPIXELSX);
    m_nLineHeight = metrics.tmHeight;
    m_fTabStop = twips / kTwipsPerPoint;
    m_text.SetTabStop(m_fTabStop);
  }

  m_text.Send(EM_SETMODIFY, modified);
  m_text.EnableUndo(true);
  OnColorize(tomStory, 0);
}

void CScriptEdit::SetTabWidth(UINT width) {
  if (width == 0) return;
  m_fTabStop = width * (m_fTabStop / m_nTabWidth);
  m_nTabWidth = width;
  m_text.SetTabStop(m_fTabStop);
  InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CScriptEdit::LoadTabWidthSetting() {
  DWORD width;
  DWORD size = sizeof width;
  if (RegGetValueA(HKEY_CURRENT_USER, kEditorSettingsKey, kTabWidthValue, RRF_RT_REG_DWORD, nullptr,
                   &width, &size) == ERROR_SUCCESS) {
    SetTabWidth(width);
  }
}

void CScriptEdit::ShowOptionsDialog() {
  const INT_PTR chosen = DialogBoxParamA(g_hInstance, MAKEINTRESOURCEA(IDD_OPTIONS), m_hWnd,
                                         TabWidthDlgProc, m_nTabWidth);
  if (chosen > 0) SetTabWidth(chosen);
  SaveTabWidthSetting(m_nTabWidth);
}

}  // namespace talmic
