#include "core/vm/routine.h"

#include <algorithm>
#include <new>

#include "core/values/array.h"
#include "core/values/variable_store.h"

namespace talmic {
namespace {

bool IsPerActivation(const Variable& cell) {
  if (cell.GetProcedure() || cell.GetDialog()) return false;
  return cell.role == Role::Variable || cell.role == Role::Temporary;
}

VARTYPE ResultCellType(const ProcedureDesc& desc) {
  const VARTYPE type = desc.GetReturnType();
  return ElementSize(type, nullptr) != 0 ? type : VARTYPE{VT_VARIANT};
}

}  // namespace

Routine::Routine(ProcedureDesc& desc, VariableStore& store, const std::vector<bool>& scratch)
    : m_desc(desc) {
  const int first = desc.nFirstLocal;
  const bool inStore = first > 0 && desc.nLocals >= 0 && desc.nLocals <= store.Count() - first;
  m_cellOfSlot.resize(inStore ? desc.nLocals : 0);

  // A record's fields follow it, and are in the frame if it is.
  const Variable* record = nullptr;
  int recordCell = kNoCell;
  for (int slot = first; slot < first + std::ssize(m_cellOfSlot); ++slot) {
    Variable& pattern = store[slot];
    if (pattern.FieldOwner()) {
      if (pattern.FieldOwner() == record) AddLocal(slot, pattern, recordCell, false);
    } else if (IsPerActivation(pattern)) {
      AddLocal(slot, pattern, kNoCell, scratch[slot]);
      record = pattern.GetType() == VT_USERDEFINED ? &pattern : nullptr;
      recordCell = m_locals.size();
    }
  }

  for (const Parameter& parameter : desc.params) {
    const int cell = CellOf(parameter.nSlot);
    if (cell == kNoCell || store[parameter.nSlot].role != Role::Variable) return;
    if (store[parameter.nSlot].FieldOwner()) return;
    if (std::ranges::count(m_parameters, cell, &ParameterCell::nCell)) return;
    m_parameters.push_back({static_cast<uint16_t>(cell), parameter.bByVal});

    // A number passed by value is a copy that every call puts there.
    if (parameter.bByVal && HoldsOnlyNumbers(store[parameter.nSlot])) {
      std::erase(m_cellsToClear, cell);
    }
  }
}

void Routine::AddLocal(int slot, Variable& pattern, int recordCell, bool scratch) {
  m_locals.push_back({&pattern, recordCell});
  const uint16_t cell = m_locals.size();
  m_cellOfSlot[slot - m_desc.nFirstLocal] = cell;
  if (recordCell != kNoCell) return;

  if (!scratch) m_cellsToClear.push_back(cell);
  if ((pattern.GetType() & VT_ARRAY) && IsFixedArray(pattern.GetArray())) {
    m_fixedArrays.push_back(cell);
    SafeArrayDestroyData(pattern.GetArray());  // of the pattern only the bounds are needed
  }
}

int Routine::CellOf(int slot) const {
  const size_t index = static_cast<size_t>(slot) - m_desc.nFirstLocal;
  return index < m_cellOfSlot.size() && m_cellOfSlot[index] ? m_cellOfSlot[index] : kNoCell;
}

void Routine::AddFrame() {
  auto frame = std::make_unique<Variable[]>(FrameSize());
  frame[kResultCell].role = Role::Temporary;
  frame[kResultCell].SetType(ResultCellType(m_desc));

  Variable* cell = &frame[kResultCell];
  for (const auto& [pattern, recordCell] : m_locals) {
    ++cell;
    cell->nSymbol = pattern->nSymbol;
    cell->role = pattern->role;
    cell->SetType(pattern->GetType(), pattern->GetFixedLength(), pattern->GetRecordType());
    if (recordCell != kNoCell) cell->BindToField(frame[recordCell], pattern->FieldOffset());
  }

  if (m_spare.capacity() <= m_frames.size()) m_spare.reserve(2 * m_frames.size() + 1);
  m_frames.push_back(std::move(frame));
  m_spare.push_back(m_frames.back().get());
}

Variable* Routine::Acquire(Context& ctx) {
  if (m_spare.empty()) AddFrame();
  Variable* frame = m_spare.back();

  for (const uint16_t cell : m_fixedArrays) {
    const Variable& pattern = *m_locals[cell - 1].pPattern;
    const SAFEARRAY* shape = pattern.GetArray();
    frame[cell].Clear();  // an earlier attempt may have got this far
    if (!shape) continue;
    SAFEARRAY* array = nullptr;
    const VARTYPE element = pattern.GetBaseType();
    if (FAILED(CreateArray(element, pattern.GetRecordType(), AllBoundsOf(*shape), true, &array))) {
      throw std::bad_alloc();
    }
    frame[cell].AdoptArray(ctx, element, array);
  }
  m_spare.pop_back();
  return frame;
}

void Routine::Release(Variable* frame) noexcept {
  for (const uint16_t cell : m_cellsToClear) frame[cell].Clear();
  frame[kResultCell].Clear();
  Recycle(frame);
}

void Routine::Trim() noexcept {
  if (m_frames.size() <= 1) return;
  m_frames.resize(1);
  m_spare.assign(1, m_frames[0].get());
}

}  // namespace talmic
