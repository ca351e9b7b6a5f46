#include "platform/html_dialog.h"

#include "platform/com_ptr.h"

namespace talmic {

HtmlDialog::HtmlDialog() : m_htmlLibrary(LoadLibraryA("MSHTML.DLL")) {
  if (!m_htmlLibrary) return;
  m_pfnShowDialog = FindExport<ShowDialog>(m_htmlLibrary.get(), "ShowHTMLDialog");

  m_urlLibrary.reset(LoadLibraryA("URLMON.DLL"));
  if (!m_urlLibrary) return;
  m_pfnCreateMoniker = FindExport<CreateMoniker>(m_urlLibrary.get(), "CreateURLMoniker");
}

HRESULT HtmlDialog::Show(const wchar_t* url, VARIANT* argument, const wchar_t* options,
                         VARIANT* result) const {
  CComPtr2<IMoniker> moniker;
  if (CanResolveUrls()) m_pfnCreateMoniker(nullptr, url, moniker.Put());
  if (!moniker) return E_FAIL;
  return m_pfnShowDialog(nullptr, moniker.Get(), argument, options, result);
}

}  // namespace talmic
