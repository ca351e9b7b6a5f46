// The slot table of a Context. Instructions name their operands by slot number.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "core/values/procedure.h"
#include "core/values/record.h"
#include "core/values/variable.h"

namespace talmic {

// Cells, descriptors and types never move and live as long as the store. A cell in a procedure's
// local range is only the pattern of its activations' cells: see Program::CellOf.
class VariableStore {
 public:
  // Where a call leaves its value, and an instruction's name for the running Function's result.
  static constexpr int kResultSlot = 0;

  explicit VariableStore(Context& ctx);
  ~VariableStore();

  int Count() const { return m_cells.size(); }
  Variable& operator[](int slot) { return m_cells[slot]; }
  const Variable& operator[](int slot) const { return m_cells[slot]; }

  // Each adder gives the new slot. When an operand could not hold its number, the adder raises
  // "Cannot run script larger than 64k" and gives kResultSlot, so the slot can always be indexed.

  // Types are as for Variable::SetType. A record, or an array of records, is followed by the cells
  // of its fields, the last member first.
  int AddSlot(VARTYPE type, int symbol, uint16_t fixedLength = 0,
              const TypeDesc* recordType = nullptr);
  int AddTemporary(VARTYPE type = VT_VARIANT, const TypeDesc* recordType = nullptr);

  // A constant, declared with its value's type; Empty and Null are Variants.
  int AddLiteral(const Value& value, int symbol = Variable::kUnnamed);

  // A procedure that is not defined yet, first called at the Context's current position.
  int AddProcedure(std::wstring_view name, int symbol = Variable::kUnnamed);
  int AddDialog(std::shared_ptr<DialogInfo> dialog, int symbol);

  // The cell of a member of the record in `recordSlot`.
  int FieldSlot(int recordSlot, const TypeMember& member) const;

  TypeDesc& NewTypeDesc(int symbol);
  const TypeDesc* FindTypeDesc(int symbol) const;  // the newest of that name, or null

  // Gives up every value, so that objects are released while their Context is still whole.
  void ClearValues() noexcept;

 private:
  bool HasRoom(int cells);
  void AddFields(Variable& record, const TypeDesc& type, size_t offset);

  Context& m_ctx;
  std::deque<TypeDesc> m_types;
  std::deque<ProcedureDesc> m_procedures;
  std::vector<std::shared_ptr<DialogInfo>> m_dialogs;
  std::deque<Variable> m_cells;
};

}  // namespace talmic
