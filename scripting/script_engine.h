// What the Active Scripting object needs of a script engine. For use inside the library only.
#pragma once

#include <activscp.h>

#include <span>
#include <string>
#include <string_view>

#include "platform/com_ptr.h"

namespace talmic {

// Where the host keeps a script's text.
struct SourceOrigin {
  DWORD dwSourceContext = 0;  // the host's cookie for its document
  ULONG ulStartLine = 0;      // the number it gives the text's first line
};

// Stands for one of the script's procedures until the engine is reset.
using EntryHandle = int;

// Any operation may throw std::bad_alloc. The host may close or reset the engine from a script that
// it is running, so a caller holds a reference of its own. A script's error goes to the site once,
// and the operation that met it answers SCRIPT_E_REPORTED.
struct IScriptEngine : IUnknown {
  // Compiles a text and queues it; `run` then runs the oldest one. An engine takes one text until
  // it is reset, and answers E_SCRIPT_LIMIT to the next.
  virtual HRESULT AddScriptText(std::wstring_view code, const SourceOrigin& origin, bool run) = 0;

  // Makes the object a global of the script.
  virtual HRESULT AddNamedObject(const std::wstring& name, IDispatch* object) = 0;

  virtual HRESULT GetEntry(const std::wstring& name, EntryHandle& entry) = 0;

  // The arguments come last first, as IDispatch has them. `result` may be null.
  virtual HRESULT Call(EntryHandle entry, VARIANT* result, std::span<VARIANT> arguments) = 0;

  // The only operation that another thread may call: asks the run under way to end with `reason`.
  // S_OK when one was under way, S_FALSE when none is.
  virtual HRESULT Interrupt(HRESULT reason) = 0;

  // Replaces the one object whose members the script need not qualify; null removes it.
  virtual HRESULT SetDefaultDispatch(IDispatch* object) = 0;

  // Null takes the site away.
  virtual HRESULT SetSite(IActiveScriptSite* site) = 0;

  virtual HRESULT GetScriptDispatch(IDispatch** out) = 0;
  virtual HRESULT Init() = 0;

  // Forgets the compiled code and every object. Texts that have not run stay queued.
  virtual HRESULT Reset() = 0;

  // A new engine without debugging, which shares nothing with this one.
  virtual HRESULT Clone(IScriptEngine** out) = 0;

  // Runs the queued texts, up to the first that fails.
  virtual HRESULT RunAll() = 0;
};

}  // namespace talmic

__CRT_UUID_DECL(talmic::IScriptEngine, 0x329ee147, 0xc766, 0x4e3e, 0x81, 0x5a, 0x02, 0xba, 0x19,
                0x78, 0xe5, 0x7a)
