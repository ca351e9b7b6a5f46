// The system's modal HTML dialog.
#pragma once

#include <windows.h>

#include <objidl.h>

#include "platform/handles.h"

namespace talmic {

// Keeps the two large libraries behind the dialog loaded for only as long as it lives.
class HtmlDialog {
 public:
  HtmlDialog();

  // Both libraries were loaded and the dialog's entry point was found.
  bool IsAvailable() const { return m_pfnShowDialog && m_urlLibrary; }
  bool CanResolveUrls() const { return m_pfnCreateMoniker != nullptr; }

  // Shows the page without an owner window; all but the URL may be null. E_FAIL when no moniker can
  // be made of the URL. Requires IsAvailable.
  HRESULT Show(const wchar_t* url, VARIANT* argument, const wchar_t* options,
               VARIANT* result) const;

 private:
  using ShowDialog = HRESULT(WINAPI*)(HWND, IMoniker*, VARIANT*, const wchar_t*, VARIANT*);
  using CreateMoniker = HRESULT(WINAPI*)(IMoniker*, const wchar_t*, IMoniker**);

  UniqueLibrary m_htmlLibrary;
  UniqueLibrary m_urlLibrary;
  ShowDialog m_pfnShowDialog = nullptr;
  CreateMoniker m_pfnCreateMoniker = nullptr;
};

}  // namespace talmic
