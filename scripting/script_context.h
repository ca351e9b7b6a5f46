// The engine's script context, with the few operations on it that talmic.h lacks.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "scripting/script_engine.h"
#include "talmic.h"

namespace talmic {

class Context;
class InstructionObserver;

// An error that the compiler or the running script raised.
struct ScriptFailure {
  HRESULT code;
  std::wstring message;
  ULONG line;    // from 1; 0 when unknown
  ULONG column;  // likewise
};

// A shared owner. Whoever runs script code does so through a copy, which keeps the context alive
// if the host closes or resets the engine meanwhile.
class ScriptContext {
 public:
  // Replaces the context by a new one. After a failure everything answers E_HANDLE.
  HRESULT Create();

  TalContext Handle() const { return m_hContext.get(); }

  HRESULT Compile(const std::wstring& code) const;

  std::optional<EntryHandle> FindEntry(const std::wstring& name) const;

  HRESULT Call(EntryHandle entry, VARIANT* result, std::span<VARIANT> arguments) const;

  // Null ends the reports.
  void SetDebugNotify(InstructionObserver* observer) const;

  // Hands over the recorded error, if any. It is then forgotten, so that it does not also end a
  // run that waits for the failed one.
  std::optional<ScriptFailure> TakeFailure() const;

 private:
  Context* Inner() const;

  std::shared_ptr<TalContextRecord> m_hContext;
};

}  // namespace talmic
