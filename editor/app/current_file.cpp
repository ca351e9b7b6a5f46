// Loading and saving the editor's text, with the dialogs and questions that go with it.
#include "editor/app/current_file.h"

#include <commdlg.h>

#include "editor/app/run_commands.h"
#include "editor/window/edit_messages.h"
#include "editor/window/editor_message.h"
#include "platform/scope.h"

namespace talmic {
namespace {

constexpr char kFileFilter[] =
    "Basic Files (*.bas)\0*.bas\0"
    "HTML Files (*.htm)\0*.htm\0"
    "Form Files (*.frm)\0*.frm\0"
    "All Files (*.*)\0*.*\0";

// The path that the user chooses in a common dialog; empty when it is cancelled.
std::string AskForPath(BOOL(WINAPI* dialog)(OPENFILENAMEA*), DWORD flags, HWND owner,
                       const std::string& current) {
  static DWORD filterIndex = 1;
  char path[MAX_PATH];
  lstrcpynA(path, current.c_str(), MAX_PATH);
  OPENFILENAMEA request{.lStructSize = sizeof request,
                        .hwndOwner = owner,
                        .lpstrFilter = kFileFilter,
                        .nFilterIndex = filterIndex,
                        .lpstrFile = path,
                        .nMaxFile = MAX_PATH,
                        .Flags = flags | OFN_HIDEREADONLY,
                        .lpstrDefExt = "bas"};
  if (!dialog(&request)) return "";
  filterIndex = request.nFilterIndex;
  return path;
}

// The file dialogs and the script's ChDir move the folder that a relative name starts from.
std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  return length > 0 && length < MAX_PATH ? full : path;
}

// `lead` and the file's name without its folder, or nothing for a new script.
std::string FileTitleAfter(const char* lead, const std::string& path) {
  char title[MAX_PATH];
  if (path.empty() || GetFileTitleA(path.c_str(), title, MAX_PATH) != 0) return "";
  return std::string(lead) + title;
}

bool SendFileMessage(HWND edit, UINT message, const std::string& path) {
  const OnExit restore([cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT))] { SetCursor(cursor); });
  return SUCCEEDED(SendMessageA(edit, message, reinterpret_cast<WPARAM>(path.c_str()), 0));
}

}  // namespace

CurrentFile::CurrentFile(HWND frame, HWND edit, HMENU fileMenu, ScriptEditorParams& params)
    : m_hFrame(frame), m_hEdit(edit), m_params(params) {
  m_recentFiles.LoadRecentFileList(fileMenu);
  const std::string startFile = params.szFile;
  SetFileName("");
  LoadScriptFile(startFile);
}

void CurrentFile::EditorFileNew() {
  if (!QuerySaveChanges()) return;
  EditorStopScript();
  SendMessageA(m_hEdit, EDM_NEWFILE, 0, 0);
  SendMessageA(m_hEdit, EM_SETMODIFY, FALSE, 0);
  SetFileName("");
}

void CurrentFile::EditorFileOpen() {
  if (m_bOpening) return;
  const ScopedValue opening(m_bOpening, true);
  if (!QuerySaveChanges()) return;
  LoadScriptFile(AskForPath(GetOpenFileNameA, OFN_CREATEPROMPT, m_hFrame, m_strPath));
}

void CurrentFile::EditorOpenRecentFile(UINT command) {
  // Saving reorders the list.
  const std::string path = m_recentFiles.PathOf(command);
  if (QuerySaveChanges()) LoadScriptFile(path);
}

bool CurrentFile::EditorFileSave() {
  return m_strPath.empty() ? EditorFileSaveAs() : SaveScriptFile(m_strPath);
}

bool CurrentFile::EditorFileSaveAs() {
  const std::string path = AskForPath(GetSaveFileNameA, OFN_OVERWRITEPROMPT, m_hFrame, m_strPath);
  return !path.empty() && SaveScriptFile(path);
}

bool CurrentFile::QuerySaveChanges() {
  if (!SendMessageA(m_hEdit, EM_GETMODIFY, 0, 0)) return true;
  const std::string question = "Save current changes" + FileTitleAfter(" in ", m_strPath) + "?";
  const int answer =
      MessageBoxA(m_hFrame, question.c_str(), kEditorTitle, MB_YESNOCANCEL | MB_ICONQUESTION);
  return answer == IDNO || (answer == IDYES && EditorFileSave());
}

void CurrentFile::LoadScriptFile(const std::string& path) {
  if (path.empty()) return;
  EditorStopScript();
  if (SendFileMessage(m_hEdit, EDM_LOADFILEA, path)) {
    SetFileName(FullPath(path));
  } else {
    EditorMessageBox(m_hFrame, "Could not read file " + path + "!");
  }
}

bool CurrentFile::SaveScriptFile(const std::string& path) {
  if (!SendFileMessage(m_hEdit, EDM_SAVEFILEA, path)) {
    EditorMessageBox(m_hEdit, "Could not write file " + path);
    return false;
  }
  SendMessageA(m_hEdit, EM_SETMODIFY, FALSE, 0);
  SetFileName(path);
  return true;
}

void CurrentFile::SetFileName(const std::string& path) {
  m_strPath = path;
  SetEditorTitle();
  if (!m_strPath.empty()) m_recentFiles.AddRecentFile(m_strPath);
}

void CurrentFile::SetEditorTitle() {
  lstrcpynA(m_params.szFile, m_strPath.c_str(), sizeof m_params.szFile);
  SetWindowTextA(m_hFrame, (kEditorTitle + FileTitleAfter(" - ", m_strPath)).c_str());
}

}  // namespace talmic
