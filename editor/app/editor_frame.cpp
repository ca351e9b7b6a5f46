// The editor frame's messages and menu commands.
#include "editor/app/editor_frame.h"

#include <richedit.h>

#include <algorithm>

#include "editor/app/run_commands.h"
#include "editor/window/edit_messages.h"
#include "editor/window/editor_message.h"
#include "editor/window/find_replace.h"
#include "platform/guard.h"
#include "platform/module.h"
#include "platform/window_class.h"
#include "resources/editor_ids.h"

namespace talmic {
namespace {

constexpr char kResourceName[] = "Editor";  // of the menu and of the accelerators
constexpr char kHelpFile[] = "talmic.hlp";
constexpr int kFrameExtraBytes = 12;

constexpr UINT_PTR kEditId = 1;
constexpr WPARAM kTextLimit = 0x100000;
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_MAXIMIZE | WS_VSCROLL | WS_HSCROLL |
                             ES_SAVESEL | ES_DISABLENOSCROLL | ES_NOHIDESEL | ES_AUTOHSCROLL |
                             ES_AUTOVSCROLL | ES_MULTILINE;
static_assert(kEditStyle == 0x5130A1C4);

// Positions in the menu bar.
enum Popup { kFileMenu = 0, kEditMenu = 1 };

// A command that is no more than a message to the edit window.
struct EditCommand {
  UINT command;
  UINT message;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

constexpr EditCommand kEditCommands[] = {
    {IDM_UNDO, WM_UNDO},
    {IDM_REDO, EM_REDO},
    {IDM_CUT, WM_CUT},
    {IDM_COPY, WM_COPY},
    {IDM_PASTE, WM_PASTE},
    {IDM_DELETE, WM_CLEAR},
    {IDM_SELECT_ALL, EM_SETSEL, 0, -1},
    {IDM_TOGGLE_BOOKMARK, EDM_BOOKMARKOP, iopToggle, kCaretLine},
    {IDM_NEXT_BOOKMARK, EDM_BOOKMARKOP, iopGotoNext, kCaretLine},
    {IDM_PREVIOUS_BOOKMARK, EDM_BOOKMARKOP, iopGotoPrevious, kCaretLine},
    {IDM_CLEAR_BOOKMARKS, EDM_CLEARALLBOOKMARKS},
    {IDM_TOGGLE_BREAKPOINT, EDM_BREAKPOINTOP, iopToggle, kCaretLine},
    {IDM_CLEAR_BREAKPOINTS, EDM_CLEARALLBREAKPOINTS},
};

void SendEditCommand(HWND edit, UINT command) {
  const auto found = std::ranges::find(kEditCommands, command, &EditCommand::command);
  if (found == std::end(kEditCommands)) return;
  SendMessageA(edit, found->message, found->wParam, found->lParam);
}

void EnableItems(HMENU menu, std::initializer_list<UINT> commands, bool enable) {
  for (const UINT command : commands) {
    EnableMenuItem(menu, command, enable ? MF_ENABLED : MF_GRAYED);
  }
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    SetDlgItemTextA(dialog, IDC_VERSION, talVersion(nullptr, nullptr));
    return TRUE;
  }
  const int button = LOWORD(wParam);
  return message == WM_COMMAND && (button == IDOK || button == IDCANCEL) &&
         EndDialog(dialog, button);
}

}  // namespace

EditorFrame::EditorFrame(ScriptEditorParams& params, CComPtr2<ITypeLib> library)
    : m_params(params), m_pTypeLib(std::move(library)) {}

// The window is still there when somebody else quit the loop. Destroying it posts the quit message
// again, for the host's own loop.
EditorFrame::~EditorFrame() {
  if (m_hWnd) DestroyWindow(m_hWnd);
}

HRESULT EditorFrame::Run(int showCommand) {
  static const WindowClass frameClass({.style = CS_HREDRAW | CS_VREDRAW,
                                       .lpfnWndProc = EditorFrameWndProc,
                                       .cbWndExtra = kFrameExtraBytes,
                                       .hInstance = g_hInstance,
                                       .hCursor = LoadCursorA(nullptr, IDC_ARROW),
                                       .lpszMenuName = kResourceName,
                                       .lpszClassName = kEditorTitle});
  if (!CreateWindowExA(0, frameClass.Name(), kEditorTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, g_hInstance,
                       this)) {
    return E_FAIL;
  }
  ShowWindow(m_hWnd, showCommand);
  UpdateWindow(m_hWnd);

  const HACCEL accelerators = LoadAcceleratorsA(g_hInstance, kResourceName);
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (g_hFindDlg && IsDialogMessageA(g_hFindDlg, &message)) continue;
    if (TranslateAcceleratorA(m_hWnd, accelerators, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return message.wParam;
}

LRESULT CALLBACK EditorFrame::EditorFrameWndProc(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
  EditorFrame* frame = WindowOwner<EditorFrame>(window, message, lParam);
  if (!frame) return DefWindowProcA(window, message, wParam, lParam);
  frame->m_hWnd = window;
  return GuardedOr<LRESULT>(message == WM_CREATE ? -1 : 0,
                            [&] { return frame->HandleMessage(message, wParam, lParam); });
}

LRESULT EditorFrame::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == FindReplaceMessage()) {
    return OnFindReplaceMessage(m_hEdit, *reinterpret_cast<FINDREPLACEA*>(lParam));
  }
  switch (message) {
    case WM_CREATE:
      return EditorOnCreate() ? 0 : -1;
    case WM_DESTROY:
      EditorOnDestroy();
      return 0;
    case WM_NCDESTROY:
      return DefWindowProcA(std::exchange(m_hWnd, nullptr), message, wParam, lParam);
    case WM_SIZE:
      EditorOnSize();
      return 0;
    case WM_SETFOCUS:
      SetFocus(m_hEdit);
      return 0;
    case WM_ACTIVATEAPP:
      SendMessageA(m_hEdit, EM_HIDESELECTION, !wParam, 0);
      return 0;
    case WM_CLOSE:
      if (m_file && m_file->QuerySaveChanges()) DestroyWindow(m_hWnd);
      return 0;
    case WM_QUERYENDSESSION:
      return !m_file || m_file->QuerySaveChanges();
    case WM_NOTIFY:
      EditorOnNotify(*reinterpret_cast<NMHDR*>(lParam));
      return 0;
    case WM_COMMAND:
      return m_file ? EditorOnCommand(LOWORD(wParam)) : 0;
    case WM_INITMENUPOPUP:
      EditorOnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
      return 0;
    case WM_MENUSELECT:
      m_bars.EditorMenuHelp(GetMenu(m_hWnd), wParam, lParam);
      return 0;
    default:
      return DefWindowProcA(m_hWnd, message, wParam, lParam);
  }
}

bool EditorFrame::EditorOnCreate() {
  m_bars.Create(m_hWnd);
  m_hEdit = CreateWindowExA(WS_EX_CLIENTEDGE, kEditWindowClass, nullptr, kEditStyle, 0, 0, 0, 0,
                            m_hWnd, reinterpret_cast<HMENU>(kEditId), g_hInstance, nullptr);
  if (!m_hEdit) {
    if (g_dwEditorFlags & TAL_EDITOR_SHOW_FAILURES) {
      EditorMessageBox(m_hWnd, "Failed to create Script Edit Window");
    }
    return false;
  }
  SendMessageA(m_hEdit, EM_SETEVENTMASK, 0, ENM_SELCHANGE);
  SendMessageA(m_hEdit, EM_LIMITTEXT, kTextLimit, 0);
  SendMessageA(m_hEdit, EDM_SETTYPELIB, reinterpret_cast<WPARAM>(m_pTypeLib.Get()), 0);
  SendMessageA(m_hEdit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), 0);

  // Sized first, so that a long text is laid out only once.
  EditorOnSize();
  m_file.emplace(m_hWnd, m_hEdit, GetSubMenu(GetMenu(m_hWnd), kFileMenu), m_params);
  return true;
}

void EditorFrame::EditorOnDestroy() {
  // A frame that failed to open has no loop to take the quit message.
  if (!m_file) return;
  PostQuitMessage(0);
  EditorStopScript();
}

void EditorFrame::EditorOnSize() {
  RECT client;
  GetClientRect(m_hWnd, &client);
  const RECT rest = m_bars.Arrange(client.right, client.bottom);
  MoveWindow(m_hEdit, 0, rest.top, rest.right, std::max(rest.bottom - rest.top, 0L), TRUE);
  m_bars.EditorShowCaretPosition(m_hEdit);
}

void EditorFrame::EditorOnNotify(NMHDR& header) {
  if (header.code == EN_SELCHANGE) m_bars.EditorShowCaretPosition(m_hEdit);
  if (header.code == TBN_GETINFOTIPA) FillButtonTip(reinterpret_cast<NMTBGETINFOTIPA&>(header));
}

void EditorFrame::EditorOnInitMenuPopup(HMENU popup) {
  const HMENU bar = GetMenu(m_hWnd);
  if (popup == GetSubMenu(bar, kEditMenu)) return UpdateEditMenu(popup);
  ModifyMenuA(bar, IDM_START, MF_STRING, IDM_START,
              HasEditorRun() ? "&Continue\tF5" : "&Start\tF5");
  CheckToolbarItem();
}

void EditorFrame::UpdateEditMenu(HMENU menu) {
  DWORD start = 0, end = 0;
  SendMessageA(m_hEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  EnableItems(menu, {IDM_UNDO}, SendMessageA(m_hEdit, EM_CANUNDO, 0, 0));
  EnableItems(menu, {IDM_REDO}, SendMessageA(m_hEdit, EM_CANREDO, 0, 0));
  EnableItems(menu, {IDM_PASTE}, IsClipboardFormatAvailable(CF_TEXT));
  EnableItems(menu, {IDM_CUT, IDM_COPY, IDM_DELETE}, start != end);
  EnableItems(menu, {IDM_FIND, IDM_FIND_NEXT, IDM_REPLACE}, !g_hFindDlg);
}

void EditorFrame::CheckToolbarItem() {
  CheckMenuItem(GetMenu(m_hWnd), IDM_TOOLBAR, m_bars.IsToolbarShown() ? MF_CHECKED : MF_UNCHECKED);
}

HRESULT EditorFrame::EditorOnCommand(UINT command) {
  switch (command) {
    case IDM_SAVE:
      return m_file->EditorFileSave() ? S_OK : E_FAIL;
    case IDM_SAVE_AS:
      return m_file->EditorFileSaveAs() ? S_OK : E_FAIL;
    case IDM_START:
      return EditorStartScript(m_params, m_hEdit);
    case IDM_STEP_INTO:
      return EditorStepInto(m_params, m_hEdit);
    case IDM_STEP_OVER:
      return EditorStepOver(m_params, m_hEdit);
    case IDM_END:
      EditorStopScript();
      break;
    case IDM_QUICK_WATCH:
      EditorQuickWatch(m_hEdit);
      break;
    case IDM_NEW:
      m_file->EditorFileNew();
      break;
    case IDM_OPEN:
      m_file->EditorFileOpen();
      break;
    case IDM_EXIT:
      SendMessageA(m_hWnd, WM_CLOSE, 0, 0);
      break;
    case IDM_FIND:
      EditorShowFindDialog(m_hWnd);
      break;
    case IDM_FIND_NEXT:
      EditorFindNext(m_hEdit);
      break;
    case IDM_REPLACE:
      EditorShowReplaceDialog(m_hWnd);
      break;
    case IDM_GO_TO:
      EditorGoToLine(m_hEdit);
      break;
    case IDM_TOOLBAR:
      m_bars.ToggleToolbar();
      CheckToolbarItem();
      EditorOnSize();
      break;
    case IDM_HELP:
      WinHelpA(m_hWnd, kHelpFile, HELP_FINDER, 0);
      break;
    case IDM_ABOUT:
      ShowAboutBox();
      break;
    default:
      if (command >= IDM_RECENT_FIRST && command <= IDM_RECENT_LAST) {
        m_file->EditorOpenRecentFile(command);
      } else {
        SendEditCommand(m_hEdit, command);
      }
  }
  return S_OK;
}

void EditorFrame::ShowAboutBox() {
  if (m_params.pfnAbout && m_params.pfnAbout(m_hWnd, AboutDlgProc) == S_OK) return;
  DialogBoxParamA(g_hInstance, "AboutBox", m_hWnd, AboutDlgProc, 0);
}

}  // namespace talmic
