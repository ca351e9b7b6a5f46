// Reads a registry script into a tree of keys, then adds or removes that tree.

#include "platform/com/registrar.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/handles.h"
#include "platform/module.h"

namespace talmic {
namespace {

// Deleting a tree asks for more rights to its parent than reading and writing give, yet a shared
// parent such as CLSID need not grant them all.
constexpr REGSAM kAccess = MAXIMUM_ALLOWED;

enum class Removal { WhenEmpty, Never, Forced };

struct NamedValue {
  std::wstring name;  // empty for the key's default value
  std::wstring text;
};

struct Key {
  std::wstring name;
  Removal removal = Removal::WhenEmpty;
  std::vector<NamedValue> values;
  std::vector<Key> subkeys;
};

// Words are set apart by white space, or stand in single quotes.
class ScriptParser {
 public:
  ScriptParser(std::string_view script, std::span<const Replacement> replacements)
      : m_rest(script), m_replacements(replacements) {}

  std::optional<Key> Parse() {
    Key root;
    if (Accept("HKCR") && ParseContents(root) && Peek().empty()) return root;
    return std::nullopt;
  }

 private:
  bool ParseContents(Key& key) {
    if (Accept("=") && !ParseValue(key, L"")) return false;
    if (!Accept("{")) return true;
    while (!Accept("}")) {
      if (Peek().empty() || !ParseEntry(key)) return false;
    }
    return true;
  }

  bool ParseEntry(Key& parent) {
    if (Accept("val")) {
      std::wstring name = TakeText();
      return Accept("=") && ParseValue(parent, std::move(name));
    }
    Key& key = parent.subkeys.emplace_back();
    if (Accept("NoRemove")) key.removal = Removal::Never;
    if (Accept("ForceRemove")) key.removal = Removal::Forced;
    key.name = TakeText();
    return !key.name.empty() && ParseContents(key);
  }

  bool ParseValue(Key& key, std::wstring name) {
    if (!Accept("s")) return false;
    key.values.push_back({std::move(name), TakeText()});
    return true;
  }

  std::string_view Peek() {
    constexpr std::string_view kBlanks = " \t\r\n";
    m_rest.remove_prefix(std::min(m_rest.find_first_not_of(kBlanks), m_rest.size()));
    if (m_rest.starts_with('\'')) return m_rest.substr(0, m_rest.find('\'', 1) + 1);
    return m_rest.substr(0, m_rest.find_first_of(kBlanks));
  }

  bool Accept(std::string_view word) {
    if (Peek() != word) return false;
    m_rest.remove_prefix(word.size());
    return true;
  }

  // Variables are replaced only in a finished word, so no path can change a script's meaning.
  std::wstring TakeText() {
    std::string_view word = Peek();
    m_rest.remove_prefix(word.size());
    if (word.starts_with('\'')) word = word.substr(1, word.size() - 2);
    std::wstring text(word.begin(), word.end());
    for (const auto& [variable, replacement] : m_replacements) {
      if (const size_t at = text.find(variable); at != text.npos) {
        return text.replace(at, variable.size(), replacement);
      }
    }
    return text;
  }

  std::string_view m_rest;
  std::span<const Replacement> m_replacements;
};

LSTATUS AddKey(HKEY parent, const Key& key) {
  if (key.removal == Removal::Forced) RegDeleteTreeW(parent, key.name.c_str());
  HKEY handle = nullptr;
  LSTATUS status = RegCreateKeyExW(parent, key.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   kAccess, nullptr, &handle, nullptr);
  const UniqueKey opened(handle);
  for (const auto& [name, text] : key.values) {
    if (status != ERROR_SUCCESS) return status;
    status = RegSetValueExW(opened.get(), name.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(text.c_str()),
                            (text.size() + 1) * sizeof(wchar_t));
  }
  for (const Key& subkey : key.subkeys) {
    if (status != ERROR_SUCCESS) return status;
    status = AddKey(opened.get(), subkey);
  }
  return status;
}

bool HasSubkeys(HKEY key) {
  DWORD count = 0;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr);
  return count != 0;
}

LSTATUS RemoveKey(HKEY parent, const Key& key) {
  HKEY handle = nullptr;
  LSTATUS status = RegOpenKeyExW(parent, key.name.c_str(), 0, kAccess, &handle);
  const UniqueKey opened(handle);
  if (status != ERROR_SUCCESS) return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
  if (key.removal == Removal::Forced) return RegDeleteTreeW(parent, key.name.c_str());
  for (const Key& subkey : key.subkeys) {
    status = RemoveKey(opened.get(), subkey);
    if (status != ERROR_SUCCESS) return status;
  }
  if (key.removal == Removal::Never || HasSubkeys(opened.get())) return ERROR_SUCCESS;
  return RegDeleteKeyW(parent, key.name.c_str());
}

std::string_view LoadScript(UINT resourceId) {
  const HRSRC resource = FindResourceW(g_hInstance, MAKEINTRESOURCEW(resourceId), L"REGISTRY");
  if (!resource) return {};
  return {static_cast<const char*>(LockResource(LoadResource(g_hInstance, resource))),
          SizeofResource(g_hInstance, resource)};
}

}  // namespace

HRESULT RunRegistryScript(UINT resourceId, Registration action,
                          std::span<const Replacement> replacements) {
  const std::optional<Key> root = ScriptParser(LoadScript(resourceId), replacements).Parse();
  if (!root) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
  const auto apply = action == Registration::Add ? AddKey : RemoveKey;
  for (const Key& key : root->subkeys) {
    const LSTATUS status = apply(HKEY_CLASSES_ROOT, key);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  }
  return S_OK;
}

}  // namespace talmic
