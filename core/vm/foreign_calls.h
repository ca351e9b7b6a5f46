// Calls that leave the script: into other libraries, the host and COM objects.
//
// Each raises its failures in the Context and assigns the call's value to `result`, an Empty
// Variant that nested calls use too, so last of all. An argument that does not hold its own value
// (Variable::HoldsOwnValue) is passed by reference.
#pragma once

#include "core/values/procedure.h"

namespace talmic {

// The names of a call's last arguments, in their order.
using ArgumentNames = std::span<const wchar_t* const>;

// A function named by Declare or by the host's type library. Named arguments are already in their
// places, which leaves null where one was left out.
void CallDeclared(Context& ctx, ProcedureDesc& desc, Arguments args, Variable& result);

// A procedure that the script never defined: the host's undefined-function callback.
void CallUndefined(Context& ctx, ProcedureDesc& desc, Arguments args, Variable& result);

// A late-bound member of the object in `object`.
void CallMember(Context& ctx, ProcedureDesc& desc, const Variable& object, Arguments args,
                ArgumentNames names, Variable& result);

}  // namespace talmic
