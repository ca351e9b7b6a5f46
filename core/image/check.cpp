// The checks that an image must pass before anything of it enters a context.
#include "core/image/check.h"

#include <algorithm>
#include <limits>

#include "core/context.h"
#include "core/values/array.h"
#include "core/vm/program.h"

namespace talmic {
namespace {

bool IsDataType(VARTYPE type) { return type == VT_USERDEFINED || ElementSize(type, nullptr) != 0; }

bool IsSoundArray(const ArrayImage& array, size_t elementSize) {
  const auto fitsLong = [](const SAFEARRAYBOUND& bound) {
    return int64_t{bound.lLbound} + bound.cElements - 1 <= std::numeric_limits<LONG>::max();
  };
  return array.bounds.empty() ||
         (array.nElementSize == elementSize && std::ranges::all_of(array.bounds, fitsLong));
}

class ImageChecker {
 public:
  ImageChecker(const Image& image, int firstSlot)
      : m_image(image),
        m_nFirstSlot(firstSlot),
        m_nSlots(firstSlot + image.values.size()),
        m_cells(image.values.size() + 1) {}

  bool Check() {
    if (m_nSlots > kNoOperand || m_image.code.size() > Program::kMaxInstructions) return false;
    const std::vector<uint16_t> pieces = WholePieces(m_image.code);
    if (!pieces.empty() && pieces.back() > Context::kMaxPieces) return false;
    for (size_t i = 0; i < m_image.values.size(); ++i) {
      if (!m_cells[i].bField && !CheckValue(i)) return false;
    }
    const auto checkProcedure = [&](const ValueImage& value) {
      return value.type != kProcedureType || CheckProcedure(value.procedure);
    };
    const auto checkInstruction = [&](const Instruction& each) { return CheckInstruction(each); };
    return std::ranges::all_of(m_image.values, checkProcedure) &&
           std::ranges::all_of(m_image.code, checkInstruction);
  }

 private:
  // What is known so far of a value's cell.
  struct Cell {
    bool bField = false;
    bool bInProcedure = false;
    bool bParameter = false;
  };

  bool CheckValue(size_t index) {
    const ValueImage& value = m_image.values[index];
    if (value.type == kProcedureType) return !value.bLiteral;
    if (value.type == kDialogType) return !value.bLiteral && CheckDialog(value.dialog);
    if (value.type == VT_NULL) return value.bLiteral;
    const VARTYPE element = value.type & ~VT_ARRAY;
    if (!IsDataType(element)) return false;
    if (!value.HasFields()) return IsSoundArray(value.array, ElementSize(element, nullptr));

    const std::optional<TypeDesc> type = LayOutRecord(std::span(m_image.values).subspan(index));
    if (!type) return false;
    std::fill_n(&m_cells[index + 1], type->nCells, Cell{.bField = true});
    return IsSoundArray(value.array, ElementSize(element, &*type));
  }

  bool CheckDialog(const DialogImage& dialog) const {
    return dialog.head.nEntries >= dialog.controls.size() &&
           dialog.head.nEntries <= DialogInfo::kMaxEntries &&
           DialogInfo{.dialogTemplate = dialog.dialogTemplate}.HasSoundTemplate() &&
           std::ranges::all_of(dialog.controls, [&](const DialogEntry& control) {
             return control.variable == 0 || IsField(control.variable);
           });
  }

  // A dialog keeps a control's value in a Variant of its own.
  bool IsField(int64_t slot) const {
    const int64_t index = slot - m_nFirstSlot;
    if (index < 0 || index >= std::ssize(m_image.values)) return false;
    const ValueImage& value = m_image.values[index];
    return value.type == VT_VARIANT && !value.bLiteral && !value.bByRef;
  }

  bool CheckProcedure(const ProcedureImage& procedure) {
    switch (procedure.head.kind) {
      case ProcedureKind::Undefined:
      case ProcedureKind::Library:
      case ProcedureKind::Host:
        return !procedure.name.empty();
      case ProcedureKind::Script:
        return !procedure.name.empty() && CheckScriptProcedure(procedure);
      case ProcedureKind::Member:
        return procedure.head.entry < m_nSlots &&
               std::ranges::count(kMemberInvokeFlags, procedure.head.extra) == 1;
      default:
        return false;
    }
  }

  bool CheckScriptProcedure(const ProcedureImage& procedure) {
    const ProcedureImage::Head& head = procedure.head;
    const int64_t firstLocal = int64_t{head.extra} - m_nFirstSlot;
    const int64_t end = firstLocal + head.address;
    if (head.entry >= m_image.code.size()) return false;
    if (head.resultType != VT_VOID && !IsDataType(head.resultType)) return false;
    if (!ClaimCells(firstLocal - head.target, firstLocal) || !ClaimCells(firstLocal, end)) {
      return false;
    }
    return std::ranges::all_of(procedure.parameters, [&](uint32_t word) {
      const int64_t index = int64_t{word & ~ProcedureImage::kByVal} - m_nFirstSlot;
      return index >= firstLocal && index < end && ClaimParameter(index);
    });
  }

  // No cell belongs to two procedures, and no record is parted from its fields.
  bool ClaimCells(int64_t first, int64_t end) {
    if (first < 0 || end > std::ssize(m_image.values)) return false;
    if (m_cells[first].bField || m_cells[end].bField) return false;
    return std::none_of(&m_cells[first], &m_cells[end],
                        [](Cell& cell) { return std::exchange(cell.bInProcedure, true); });
  }

  bool ClaimParameter(size_t index) {
    const ValueImage& value = m_image.values[index];
    const bool isVariable = IsDataType(BaseType(value.type)) && !value.bLiteral && !value.bByRef;
    return isVariable && !m_cells[index].bField && !std::exchange(m_cells[index].bParameter, true);
  }

  bool CheckInstruction(const Instruction& instruction) const {
    const OperandKinds kinds = OperandKindsOf(instruction.op);
    return kinds.bValid && CheckOperand(kinds.a, instruction.a) &&
           CheckOperand(kinds.b, instruction.b) && CheckOperand(kinds.c, instruction.c);
  }

  bool CheckOperand(OperandKind kind, uint16_t operand) const {
    switch (kind) {
      case OperandKind::Source:
      case OperandKind::Dest:
        return operand < m_nSlots || operand == kNoOperand;
      case OperandKind::Code:
        return operand <= m_image.code.size() || operand == kNoOperand;
      case OperandKind::Symbol:
        return false;  // an index into another context's table
      default:
        return true;
    }
  }

  const Image& m_image;
  const int m_nFirstSlot;
  const uint32_t m_nSlots;
  std::vector<Cell> m_cells;  // one for each value, and one past the last
};

}  // namespace

bool IsSoundImage(const Image& image, int firstSlot) {
  return ImageChecker(image, firstSlot).Check();
}

std::optional<TypeDesc> LayOutRecord(std::span<const ValueImage> values) {
  const RecordImage& record = values.front().record;
  if (record.offsets.size() >= values.size()) return std::nullopt;
  TypeDesc type;
  for (size_t i = record.offsets.size(); i > 0; --i) {
    const TypeMember member{.type = values[i].type, .nLength = values[i].nFixedLength};
    if (type.nSize != record.offsets[i - 1] || FAILED(type.AddMember(member))) return std::nullopt;
  }
  return type.nSize == record.nSize ? std::optional(std::move(type)) : std::nullopt;
}

}  // namespace talmic
