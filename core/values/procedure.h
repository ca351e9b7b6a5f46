// The description of anything that a script can call.
#pragma once

#include <windows.h>

#include <oleauto.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/handles.h"

namespace talmic {

class Context;
class Variable;

// The cells of a call's arguments, first to last. None is an alias.
using Arguments = std::span<Variable* const>;

struct BuiltinCall {
  Context& ctx;
  Arguments args;
  Variable& result;  // value slot 0, an Empty Variant; to be set last, as nested calls use it too
};
using BuiltinHandler = void (*)(BuiltinCall& call);

// What the built-ins keep from one call to the next, where a shortcut may change it too. It holds
// numbers only, so that a shortcut that is given it still can neither fail nor reach anything.
struct BuiltinState {
  uint32_t nRandom = 0;  // Rnd's generator
};

// The fast loop's way to a built-in whose arguments need no conversion: it puts the value in
// `result` and answers true, or changes nothing and answers false. It raises nothing, and neither
// runs the script nor asks the host.
using BuiltinShortcut = bool (*)(Arguments args, Variable& result, BuiltinState& state);

// How compiled code invokes a member: to call it, to call or read it, to assign it, to Set it.
inline constexpr WORD kMemberInvokeFlags[] = {DISPATCH_METHOD,
                                              DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                              DISPATCH_PROPERTYPUT, DISPATCH_PROPERTYPUTREF};

// The numbers are those of the compiled image.
enum class ProcedureKind : uint32_t {
  Undefined = 0,  // called, but not defined so far
  Builtin = 1,
  Script = 3,
  Library = 4,  // Declare with Lib
  Host = 5,     // Declare without Lib
  Member = 7,   // late-bound member of an object
};

// The result type of a function from a type library that returns a wide BSTR.
constexpr VARTYPE kWideStringResult = 254;

struct Parameter {
  VARTYPE type = VT_VARIANT;  // with VT_ARRAY for an array; of a script procedure: its cell's type
  bool bByVal = false;
  int nSlot = 0;      // of a script procedure: its cell, in the procedure's local range
  std::wstring name;  // for named arguments; a compiled image has none
};

// Tells one object from another without keeping it alive. The address alone would not do, as the
// next object made may get it.
struct ObjectIdentity {
  explicit ObjectIdentity(const IUnknown& object)
      : pAddress(&object), pMethods(*reinterpret_cast<const void* const*>(pAddress)) {}
  bool operator==(const ObjectIdentity&) const = default;

  const void* pAddress;
  const void* pMethods;
};

struct ProcedureDesc {
  ProcedureKind kind = ProcedureKind::Undefined;
  std::wstring name;
  VARTYPE resultType =
      VT_EMPTY;  // VT_EMPTY and VT_VOID: none; of a Member, VT_I2: a value is wanted
  std::vector<Parameter> params;
  int nFirstOptional = -1;  // a call needs this many arguments

  // Undefined: where it was first called.
  int nFirstPiece = 0;
  int nFirstLine = 0;

  // Builtin.
  BuiltinHandler pfnHandler = nullptr;
  BuiltinShortcut pfnShortcut = nullptr;  // none for most

  // Script. The Static variables are the slots from nFirstStatic up to the local range.
  int nEntry = 0;
  int nFirstStatic = 0;
  int nFirstLocal = 0;
  int nLocals = 0;

  // Library and Host. The module and the address are found on the first call.
  std::wstring alias;
  std::wstring library;
  UniqueLibrary hLibrary;
  void* pfnAddress = nullptr;

  // Member.
  int nObjectSlot = 0;
  DISPID dispid = DISPID_UNKNOWN;
  std::optional<ObjectIdentity> dispidSource;  // who gave `dispid`; none when the compiler did
  WORD wInvokeFlags = 0;                       // one of kMemberInvokeFlags

  bool HasResult() const { return resultType != VT_EMPTY && resultType != VT_VOID; }
  VARTYPE GetReturnType() const {
    return resultType == kWideStringResult ? VARTYPE{VT_BSTR} : resultType;
  }
  const std::wstring& GetAliasOrName() const { return alias.empty() ? name : alias; }
};

}  // namespace talmic
