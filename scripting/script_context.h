// The owner of an engine's script context, with the few operations that talmic.h lacks.
#pragma once

#include <optional>
#include <string>

#include "platform/handles.h"
#include "scripting/critical_section.h"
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

// How a compile or a run ended. A mere refusal fails without raising an error.
struct Outcome {
  HRESULT hr;
  std::optional<ScriptFailure> failure;
};

class ScriptContext {
 public:
  // Replaces the context by a new one. A compile or a run that is under way keeps the old one alive
  // until it returns. After a failure everything answers E_HANDLE.
  HRESULT Create();

  TalContext Handle() const { return m_hContext.get(); }

  Outcome Compile(std::wstring_view code);
  Outcome Execute();
  Outcome CallProcedure(EntryHandle entry, VARIANT* result, std::span<VARIANT> arguments);

  // From any thread: ends the run under way with `reason` at its next poll. The run then answers
  // `reason` and reports nothing. False when no run is under way.
  bool Interrupt(HRESULT reason);

  std::optional<EntryHandle> LookupSymbol(std::wstring_view name);

  // Null ends the reports and clears the breakpoints, at which nobody would resume the run.
  void SetDebugNotify(InstructionObserver* observer);

 private:
  Context* Inner() const;

  Unique<TalContext, talFreeContext> m_hContext;
  CriticalSection m_cs;  // keeps the context that another thread interrupts from going meanwhile
};

}  // namespace talmic
