// Script files as the edit window reads and writes them.
#pragma once

#include <windows.h>

#include <string>

namespace talmic {

// One of the two is filled.
struct ScriptFile {
  std::wstring text;  // lines end in CR
  std::string rtf;
};

// `openFlags` are those of ITextDocument::Open. A file that an edit window cannot hold whole is
// refused: one of more than `limit` characters, or with a zero character in it.
HRESULT ReadScriptFile(const std::wstring& path, UINT openFlags, UINT codePage, size_t limit,
                       ScriptFile& file);

// Writes ANSI text with CR LF. A write that fails leaves an older file whole.
HRESULT WriteScriptFile(const std::wstring& path, std::wstring_view text);

}  // namespace talmic
