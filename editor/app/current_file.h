// The file behind the editor's text, and the commands of the File menu.
#pragma once

#include <string>

#include "editor/app/recent_files.h"
#include "talmic.h"

namespace talmic {

// The name changes only when a load or a save has succeeded, so Save never writes over a file that
// the text did not come from.
class CurrentFile {
 public:
  // Opens the file that `params` names, and keeps that field and the frame's title up to date.
  CurrentFile(HWND frame, HWND edit, HMENU fileMenu, ScriptEditorParams& params);

  void EditorFileNew();
  void EditorFileOpen();
  void EditorOpenRecentFile(UINT command);

  // False when the text was not saved.
  bool EditorFileSave();
  bool EditorFileSaveAs();

  // Offers to save a changed text. False when the text must stay.
  bool QuerySaveChanges();

 private:
  void LoadScriptFile(const std::string& path);
  bool SaveScriptFile(const std::string& path);
  void SetFileName(const std::string& path);
  void SetEditorTitle();

  HWND m_hFrame;
  HWND m_hEdit;
  ScriptEditorParams& m_params;
  RecentFiles m_recentFiles;
  std::string m_strPath;  // empty for a new script
  bool m_bOpening = false;
};

}  // namespace talmic
