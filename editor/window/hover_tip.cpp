// The tooltip window behind the hover tip.
#include "editor/window/hover_tip.h"

#include <windowsx.h>

#include "platform/module.h"

namespace talmic {
namespace {

constexpr UINT_PTR kToolId = 1;
constexpr int kToolReach = 6;  // pixels on each side of the mouse
constexpr LPARAM kShowAfterMs = 10;
constexpr LPARAM kHideAfterMs = 3000;

}  // namespace

void HoverTip::Create(HWND owner) {
  InitCommonControls();
  m_hToolTip.reset(CreateWindowA(TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner,
                                 nullptr, g_hInstance, nullptr));

  // The size that every version of the common controls accepts.
  m_tool = {.cbSize = TTTOOLINFOA_V2_SIZE, .hwnd = owner, .uId = kToolId, .hinst = g_hInstance};
  SendTool(TTM_ADDTOOLA);
  SendMessageA(m_hToolTip.get(), TTM_SETDELAYTIME, TTDT_AUTOPOP, kHideAfterMs);
  SendMessageA(m_hToolTip.get(), TTM_SETDELAYTIME, TTDT_INITIAL, kShowAfterMs);
  SendMessageA(m_hToolTip.get(), TTM_SETDELAYTIME, TTDT_RESHOW, kShowAfterMs);
}

void HoverTip::Follow(WPARAM keys, LPARAM point, const std::string& text) {
  const int x = GET_X_LPARAM(point);
  const int y = GET_Y_LPARAM(point);
  m_tool.rect =
      text.empty() ? RECT{} : RECT{x - kToolReach, y - kToolReach, x + kToolReach, y + kToolReach};
  SendTool(TTM_NEWTOOLRECTA);
  if (!text.empty() && text != m_text) {
    m_text = text;
    SendTool(TTM_UPDATETIPTEXTA);
  }

  const DWORD onScreen = GetMessagePos();
  MSG move{m_tool.hwnd,
           WM_MOUSEMOVE,
           keys,
           point,
           static_cast<DWORD>(GetMessageTime()),
           {GET_X_LPARAM(onScreen), GET_Y_LPARAM(onScreen)}};
  SendMessageA(m_hToolTip.get(), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
}

void HoverTip::SendTool(UINT message) {
  m_tool.lpszText = m_text.data();
  SendMessageA(m_hToolTip.get(), message, 0, reinterpret_cast<LPARAM>(&m_tool));
}

}  // namespace talmic
