/*
 * Hands out the cells of a program by slot number, along with the procedures, dialogs and record
 * types that they point to. The adders go through AddSlot, which checks for room and appends the
 * cell; they then set its role and content. A record's cell is followed by the cells of its
 * fields, which FieldSlot finds by arithmetic. Fields keep the address of their record, so a cell
 * must never move once it is added.
 */
#include "core/values/variable_store.h"

#include <algorithm>

#include "core/context.h"

namespace talmic {

VariableStore::VariableStore(Context& ctx) : m_ctx(ctx) {
  m_cells.emplace_back().role = Role::Temporary;
}

VariableStore::~VariableStore() = default;

bool VariableStore::HasRoom(int cells) {
  return m_ctx.Check(Count() + cells <= kNoOperand ? S_OK : E_SCRIPT_TOO_LARGE);
}

int VariableStore::AddSlot(VARTYPE type, int symbol, uint16_t fixedLength,
                           const TypeDesc* recordType) {
  const bool hasFields = BaseType(type) == VT_USERDEFINED && recordType;
  // Room for the record and its fields is checked at once, so a record is never added by halves.
  if (!HasRoom(1 + (hasFields ? recordType->nCells : 0))) return kResultSlot;

  const int slot = Count();
  Variable& cell = m_cells.emplace_back();
  cell.nSymbol = symbol;
  cell.SetType(type, fixedLength, recordType);
  if (hasFields) AddFields(cell, *recordType, 0);
  return slot;
}

// Every field, however deeply nested, is bound straight to the outermost record.
void VariableStore::AddFields(Variable& record, const TypeDesc& type, size_t offset) {
  for (auto member = type.members.rbegin(); member != type.members.rend(); ++member) {
    Variable& field = m_cells.emplace_back();
    field.nSymbol = member->nSymbol;
    field.SetType(member->type, member->nLength, member->pNested);
    // SetType must come first, as the binding takes its stored type from the declared type and
    // length.
    field.BindToField(record, offset + member->nOffset);
    if (member->pNested) AddFields(record, *member->pNested, offset + member->nOffset);
  }
}

// Members are added last to first, each followed by its own fields. Take a record in slot 10 with
// a Long, a record of two fields and a Long, so nCells is 5: the first member is in 10 + 5 - 0 - 0
// = 15, the second in 10 + 5 - 1 - 2 = 12.
int VariableStore::FieldSlot(int recordSlot, const TypeMember& member) const {
  const int nested = member.pNested ? member.pNested->nCells : 0;
  return recordSlot + m_cells[recordSlot].GetRecordType()->nCells - member.nCellsBefore - nested;
}

int VariableStore::AddTemporary(VARTYPE type, const TypeDesc* recordType) {
  const int slot = AddSlot(type, Variable::kUnnamed, 0, recordType);
  m_cells[slot].role = Role::Temporary;
  return slot;
}

int VariableStore::AddLiteral(const Value& value, int symbol) {
  // Empty and Null are values that only a Variant can hold.
  const int slot = AddSlot(value.type <= VT_NULL ? VARTYPE{VT_VARIANT} : value.type, symbol);
  if (slot == kResultSlot) return slot;
  m_cells[slot].role = Role::Constant;
  m_cells[slot].Assign(m_ctx, value);
  return slot;
}

int VariableStore::AddProcedure(std::wstring_view name, int symbol) {
  const int slot = AddSlot(VT_VARIANT, symbol);
  if (slot == kResultSlot) return slot;
  ProcedureDesc& procedure = m_procedures.emplace_back();
  procedure.name = name;
  procedure.nFirstPiece = m_ctx.nCurrentPiece;
  procedure.nFirstLine = m_ctx.nLine;
  m_cells[slot].role = Role::Shared;
  m_cells[slot].SetProcedure(procedure);
  return slot;
}

int VariableStore::AddDialog(std::shared_ptr<DialogInfo> dialog, int symbol) {
  const int slot = AddSlot(VT_VARIANT, symbol);
  if (slot == kResultSlot) return slot;
  m_cells[slot].role = Role::Shared;
  // The cell keeps a bare pointer; the shared_ptr in m_dialogs keeps the dialog alive.
  m_cells[slot].SetDialog(*m_dialogs.emplace_back(std::move(dialog)));
  return slot;
}

TypeDesc& VariableStore::NewTypeDesc(int symbol) {
  return m_types.emplace_back(TypeDesc{.nSymbol = symbol});
}

const TypeDesc* VariableStore::FindTypeDesc(int symbol) const {
  // Searching from the back lets the latest of several types with the same symbol win.
  const auto found =
      std::ranges::find(m_types.rbegin(), m_types.rend(), symbol, &TypeDesc::nSymbol);
  return found == m_types.rend() ? nullptr : &*found;
}

void VariableStore::ClearValues() noexcept {
  // By number, as an object that is released may make its host add a slot.
  for (int slot = 0; slot < Count(); ++slot) m_cells[slot].Clear();
}

}  // namespace talmic
