// Variables passed by reference to code outside the engine.
#pragma once

#include "core/values/variable.h"
#include "platform/variant.h"

namespace talmic {

// A copy of a variable's value in OLE Automation's form, for a callee to change. The callee may
// re-enter the script, so it gets no address that the script could free.
class LentValue {
 public:
  // Copies the value converted to `type`, or whole for VT_VARIANT, and gives the copy's address.
  void* Lend(Context& ctx, Variable& cell, VARTYPE type);

  // Assigns the copy to the variable if the callee has changed it.
  void TakeBack(Context& ctx);

 private:
  bool HasChanged() const;

  Variable* m_pCell = nullptr;  // null while there is nothing to take back
  OwnedVariant m_copy;
  VARTYPE m_lentType = VT_EMPTY;
  int64_t m_lentBits = 0;
  String m_lentText;
};

// Assigns a value from outside as Variable::FromVariant does, but moves an array in.
void AdoptVariant(Context& ctx, OwnedVariant& value, Variable& cell);

}  // namespace talmic
