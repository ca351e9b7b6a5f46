// The files last opened or saved, as the File menu shows them and the registry keeps them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace talmic {

class RecentFiles {
 public:
  // Reads the list and shows it above the menu's Exit item.
  void LoadRecentFileList(HMENU fileMenu);

  // Puts the path first, in the menu and in the registry.
  void AddRecentFile(const std::string& path);

  // The path that a menu command stands for; empty when there is none.
  std::string PathOf(UINT command) const;

 private:
  void ShowInMenu();
  void Store() const;

  HMENU m_hFileMenu = nullptr;
  int m_nFirstItem = 0;              // the position in the menu of the newest file
  std::vector<std::string> m_paths;  // newest first
};

}  // namespace talmic
