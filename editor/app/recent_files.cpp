// The list of recent files. It lives on in the menu when the registry fails.
#include "editor/app/recent_files.h"

#include "editor/window/edit_messages.h"
#include "platform/handles.h"
#include "resources/editor_ids.h"

namespace talmic {
namespace {

constexpr size_t kMaxRecentFiles = IDM_RECENT_LAST - IDM_RECENT_FIRST + 1;
constexpr char kRecentFilesKey[] = "Recent File List";

UniqueKey CreateKey(HKEY parent, const char* name) {
  HKEY key = nullptr;
  RegCreateKeyExA(parent, name, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
  return UniqueKey(key);
}

UniqueKey OpenEditorRegistryKey() { return CreateKey(HKEY_CURRENT_USER, kEditorSettingsKey); }

std::vector<std::string> ReadPaths() {
  const UniqueKey settings = OpenEditorRegistryKey();
  HKEY opened = nullptr;
  RegOpenKeyExA(settings.get(), kRecentFilesKey, 0, KEY_READ, &opened);
  const UniqueKey list(opened);

  std::vector<std::string> paths;
  for (DWORD index = 0; list && index < kMaxRecentFiles; ++index) {
    char name[MAX_PATH];
    char path[MAX_PATH + 1] = "";  // a value need not be terminated
    DWORD nameSize = sizeof name, pathSize = MAX_PATH, type = REG_NONE;
    const LSTATUS status = RegEnumValueA(list.get(), index, name, &nameSize, nullptr, &type,
                                         reinterpret_cast<BYTE*>(path), &pathSize);
    if (status == ERROR_SUCCESS && type == REG_SZ && *path) paths.emplace_back(path);
  }
  return paths;
}

// A single ampersand would underline the letter after it.
std::string MenuText(const std::string& path) {
  std::string text;
  for (const char c : path) text.append(c == '&' ? 2 : 1, c);
  return text;
}

}  // namespace

void RecentFiles::LoadRecentFileList(HMENU fileMenu) {
  m_hFileMenu = fileMenu;
  m_nFirstItem = GetMenuItemCount(fileMenu) - 1;
  m_paths = ReadPaths();
  ShowInMenu();
}

void RecentFiles::AddRecentFile(const std::string& path) {
  std::erase(m_paths, path);
  m_paths.insert(m_paths.begin(), path);
  if (m_paths.size() > kMaxRecentFiles) m_paths.pop_back();
  ShowInMenu();
  Store();
}

std::string RecentFiles::PathOf(UINT command) const {
  const size_t index = command - IDM_RECENT_FIRST;
  return index < m_paths.size() ? m_paths[index] : "";
}

void RecentFiles::ShowInMenu() {
  while (GetMenuItemCount(m_hFileMenu) - 1 > m_nFirstItem) {
    DeleteMenu(m_hFileMenu, m_nFirstItem, MF_BYPOSITION);
  }
  UINT command = IDM_RECENT_FIRST;
  for (const std::string& path : m_paths) {
    InsertMenuA(m_hFileMenu, IDM_EXIT, MF_STRING, command++, MenuText(path).c_str());
  }
  if (!m_paths.empty()) InsertMenuA(m_hFileMenu, IDM_EXIT, MF_SEPARATOR, 0, nullptr);
}

// The key is made anew so that its values enumerate in the order of their names.
void RecentFiles::Store() const {
  const UniqueKey settings = OpenEditorRegistryKey();
  if (!settings) return;
  RegDeleteKeyA(settings.get(), kRecentFilesKey);
  const UniqueKey list = CreateKey(settings.get(), kRecentFilesKey);
  int number = 0;
  for (const std::string& path : m_paths) {
    RegSetValueExA(list.get(), std::to_string(++number).c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(path.c_str()), path.size() + 1);
  }
}

}  // namespace talmic
