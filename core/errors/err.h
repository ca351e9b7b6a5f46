// The Err object: what a script knows of the last error, and how it raises its own.
#pragma once

#include <string_view>

#include "platform/bstr.h"
#include "platform/com/dual.h"
#include "resources/talmic_idl.h"

namespace talmic {

// Frees the texts and zeroes the record.
void ClearExcepInfo(EXCEPINFO& info);

// Gives an error of ours, known by its code, the description and source that it lacks.
void FillControlErrorTexts(EXCEPINFO& info);

// One for each context. It keeps its values from run to run.
class Err : public ComObject<Dual<_ErrObject>> {
 public:
  // Takes note of an error that the engine raised.
  void Record(long number, std::wstring_view description);

  // All that the script can read, to be put back after a call that is not the script's own.
  struct State {
    LONG number;
    Bstr source;
    Bstr description;
    Bstr helpFile;
    LONG helpContext;
  };
  State Save() const;  // throws std::bad_alloc
  void Restore(State state) noexcept;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** out) override;
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception, UINT* badArgument) override;

  STDMETHODIMP get_Number(LONG* value) override;
  STDMETHODIMP put_Number(LONG value) override;
  STDMETHODIMP get_Source(BSTR* value) override;
  STDMETHODIMP put_Source(BSTR value) override;
  STDMETHODIMP get_Description(BSTR* value) override;
  STDMETHODIMP put_Description(BSTR value) override;
  STDMETHODIMP get_HelpFile(BSTR* value) override;
  STDMETHODIMP put_HelpFile(BSTR value) override;
  STDMETHODIMP get_HelpContext(LONG* value) override;
  STDMETHODIMP put_HelpContext(LONG value) override;

  // Describes the error to the caller of Invoke and changes nothing here: it is the engine that,
  // seeing the call fail, calls Record.
  STDMETHODIMP Raise(LONG number, VARIANT source, VARIANT description, VARIANT helpFile,
                     VARIANT helpContext) override;
  STDMETHODIMP Clear() override;

 private:
  LONG m_nNumber = 0;  // up to 65,535, or a failure code that has no number
  Bstr m_bstrSource;
  Bstr m_bstrDescription;
  Bstr m_bstrHelpFile;
  LONG m_nHelpContext = 0;
  EXCEPINFO* m_pCallerInfo = nullptr;  // only while Invoke runs
};

}  // namespace talmic
